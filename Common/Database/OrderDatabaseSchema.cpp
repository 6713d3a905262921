/*
 * Holds the order database's schema as one list of columns and derives two things from it: the
 * CREATE TABLE statements of the base tables, and the columns a given database lacks. Each entry
 * has a level, 0 for the base tables and higher for later additions, and may have a second level
 * at which it changed. BuildSchema fills the list once; ColumnsByTable filters and groups it for
 * both uses. CreateBaseOrderTables makes only the level 0 columns, and FindMissingOrderColumns
 * probes a range of levels and reports what cannot be read, changing nothing.
 */
#include "Common/Database/OrderDatabaseSchema.h"

#include "Common/Database/DBAccess.h"

#include <deque>
#include <string>

namespace {

// The order of the calls counts: tables are created and probed in the order they first appear
// here, and their columns in the order listed.
std::vector<OrderSchemaColumn> BuildSchema() {
    std::vector<OrderSchemaColumn> columns;
    // Without the last two arguments a column belongs to the base tables and has not changed
    // since. A new column for existing databases needs a level above 0, or it would be put into
    // the CREATE TABLE statements as well.
    auto add = [&](const char* table, const char* column, const char* type, int level = 0,
                   int changedAt = 0) {
        columns.push_back({table, column, type, level, changedAt});
    };
    // Names of numbered columns live as long as the table; a deque never moves what it holds.
    static std::deque<std::string> names;
    // Adds one column for each number from first to last, both included: "sImage", 1, 5 gives
    // sImage1 to sImage5.
    auto numbered = [&](const char* table, const char* stem, int first, int last, const char* type,
                        int level) {
        for (int n = first; n <= last; ++n) {
            // The schema keeps the pointer from c_str(). A short string may hold its characters
            // inside the object itself, so moving the strings, as a growing vector would, could
            // leave earlier entries pointing at nothing.
            names.push_back(stem + std::to_string(n));
            add(table, names.back().c_str(), type, level);
        }
    };

    // TOrder: the order importer's INSERT order first, then the others.
    add("TOrder", "sSalesSource", "varchar(50)");
    add("TOrder", "sSalesNum", "varchar(50)");
    add("TOrder", "nInvoiceSeq", "long");
    add("TOrder", "nDeliverySeq", "long");
    add("TOrder", "dSubTotalTax", "double");
    add("TOrder", "dTotalPnP", "double");
    add("TOrder", "dTotalPnPTax", "double");
    add("TOrder", "dInsurance", "double");
    add("TOrder", "dGrandTotal", "double");
    add("TOrder", "sPaymentMethod", "varchar(50)");
    add("TOrder", "sOrderDate", "varchar(50)");
    add("TOrder", "sCheckoutDate", "varchar(50)");
    add("TOrder", "sPaymentDate", "varchar(50)");
    add("TOrder", "sDispatchDate", "varchar(50)");
    add("TOrder", "sInvoiceDate", "varchar(50)");
    add("TOrder", "sInvoiceNumber", "varchar(50)");
    // Level 0 with a change at 20: the column is created with the base table in the type given
    // here, and is probed for a range that covers either 0 or 20.
    add("TOrder", "sFeedbackLeft", "varchar(255)", 0, 20);
    add("TOrder", "sFeedbackReceived", "varchar(255)", 0, 20);
    add("TOrder", "mNotes", "memo");
    add("TOrder", "sListedOn", "varchar(50)");
    add("TOrder", "sPostalService", "varchar(50)");
    add("TOrder", "sTransactionID", "varchar(50)");
    add("TOrder", "sOrderID", "varchar(50)");
    add("TOrder", "sCurrency", "varchar(50)");
    add("TOrder", "sVATNumber", "varchar(50)");
    add("TOrder", "nOrderSeq", "long");
    add("TOrder", "nColourSeq", "long");
    add("TOrder", "sPaypalID", "varchar(50)");
    add("TOrder", "sPurchaseOrderNum", "varchar(50)");
    add("TOrder", "dWeight", "double");
    add("TOrder", "nState", "long");
    add("TOrder", "sArchive", "text");
    add("TOrder", "nPaymentStatus", "long");
    add("TOrder", "nShippedStatus", "long");
    add("TOrder", "dSubTotal", "double");
    add("TOrder", "dInsuranceTax", "double");
    add("TOrder", "nTotalItems", "long");
    add("TOrder", "nFees", "double");
    add("TOrder", "dTotalTax", "double");
    add("TOrder", "sShippingInstructions", "TEXT(255)", 0, 10);
    add("TOrder", "nInvoiceStatus", "long");
    add("TOrder", "nPackingListStatus", "long");
    // From here levels above 0 appear among the base columns. CreateBaseOrderTables leaves these
    // out, so a new TOrder has no sImportDate until it is added separately.
    add("TOrder", "sImportDate", "varchar(50)", 3);
    add("TOrder", "sSalesName", "varchar(50)", 21);
    add("TOrder", "sCourier", "varchar(50)", 24);
    add("TOrder", "sTrackingID", "varchar(100)", 24);
    add("TOrder", "sTrackingInfo", "varchar(100)", 24);
    add("TOrder", "nConnectID", "long", 24);
    // In Access SQL counter is the self-numbering type, so an INSERT need not supply a value.
    add("TOrder", "ID", "counter");
    add("TOrder", "bEmailSent", "Bit", 1);
    add("TOrder", "bEmailFeedback", "Bit", 1);
    add("TOrder", "bEmailExtra1", "Bit", 1);
    add("TOrder", "bEmailExtra2", "Bit", 1);
    add("TOrder", "nOrderType", "int", 3);
    add("TOrder", "sOrderChangeDate", "varchar(50)", 11);
    add("TOrder", "sInvoicePrintDate", "varchar(50)", 11);
    add("TOrder", "sPackingListPrintDate", "varchar(50)", 11);
    add("TOrder", "dTotalPaid", "double", 13);
    add("TOrder", "sPurchaseOrderPrintDate", "varchar(50)", 16);
    add("TOrder", "nPurchaseOrderStatus", "long", 16);
    add("TOrder", "dOriginalGrandTotal", "double", 16);
    // 1: the order was stored before the stock record (TOrderStock) was kept.
    add("TOrder", "bStockNotRecorded", "short", 28);

    add("TOrderLine", "sItemID", "text");
    // Changed at level 15. ExchangeOrderLineItem reads this memo with a limit of 1024 characters.
    add("TOrderLine", "sItemTitle", "memo", 0, 15);
    add("TOrderLine", "sSKU", "text");
    add("TOrderLine", "nQty", "long");
    add("TOrderLine", "dPrice", "double");
    add("TOrderLine", "dVAT", "double");
    add("TOrderLine", "dTax", "double");
    add("TOrderLine", "dPnP", "double");
    add("TOrderLine", "dPnPTax", "double");
    add("TOrderLine", "dTotal", "double");
    add("TOrderLine", "nOrderSeq", "long");
    add("TOrderLine", "nOrderLineSeq", "long");
    add("TOrderLine", "nProductSeq", "long");
    add("TOrderLine", "dWeight", "double");
    add("TOrderLine", "nShipped", "long");
    add("TOrderLine", "sTransID", "varchar(50)", 18);

    add("TCustomer", "sName", "varchar(255)");
    add("TCustomer", "sTel", "varchar(100)");
    add("TCustomer", "sEmail", "varchar(255)");
    numbered("TCustomer", "sAddress", 1, 4, "varchar(255)", 0);
    add("TCustomer", "sCounty", "varchar(100)");
    add("TCustomer", "sPostCode", "varchar(50)");
    add("TCustomer", "sCountry", "varchar(50)");
    add("TCustomer", "sVATNumber", "varchar(50)");
    add("TCustomer", "nCustSeq", "long");
    add("TCustomer", "nState", "long");
    add("TCustomer", "sArchive", "text");
    add("TCustomer", "sBuyerID", "varchar(50)");
    add("TCustomer", "sCompany", "varchar(255)");
    // Not a base column, though CFNKDAddress binds it: that recordset needs a TCustomer brought up
    // to level 14, where sCode and sNotes come in.
    add("TCustomer", "sFax", "varchar(50)", 2);
    add("TCustomer", "nType", "long");
    add("TCustomer", "sCode", "varchar(50)", 14);
    add("TCustomer", "sNotes", "memo", 14);
    add("TCustomer", "ID", "counter");

    add("TCustomValues", "nOrderSeq", "long");
    // Fifty columns, C1 to C50, beside the order's number.
    numbered("TCustomValues", "C", 1, 50, "text", 0);

    add("TCompany", "ID", "counter");
    add("TCompany", "sSellerID", "text");
    add("TCompany", "sContactName", "text");
    add("TCompany", "sCompany", "text");
    add("TCompany", "sPhone", "text");
    add("TCompany", "sFax", "varchar(50)", 2);
    add("TCompany", "sEmail", "text");
    add("TCompany", "sWebsite", "text");
    add("TCompany", "sVat", "text");
    add("TCompany", "sReg", "text");
    numbered("TCompany", "sAddress", 1, 4, "text", 0);
    add("TCompany", "sCounty", "text");
    add("TCompany", "sPostcode", "text");
    add("TCompany", "sCountry", "text");
    add("TCompany", "sInvoiceID", "varchar(50)", 23);
    add("TCompany", "sProductID", "varchar(50)", 23);

    add("TColour", "nColourSeq", "long");
    add("TColour", "nRGB", "long");
    add("TColour", "sName", "TEXT(255)");

    add("TText", "ID", "counter");
    add("TText", "sField", "text");
    add("TText", "sValue", "memo");
    add("TText", "sDesc", "text");
    add("TText", "nType", "long");
    add("TText", "sCheckField", "varchar(50)", 7);
    add("TText", "sCheckValue", "varchar(255)", 7);

    // Every column of this table has level 24, so the base statements do not create it. In a
    // database without the table, a check that covers 24 lists all three columns.
    add("TConnect", "nID", "long", 24);
    add("TConnect", "nConnectID", "long", 24);
    add("TConnect", "sConnect", "memo", 24);

    // The orders an unattended import brought whose order steps have not all run yet.
    add("TOrderStepsWaiting", "nOrderSeq", "long", 25);
    add("TOrderStepsWaiting", "sImportType", "varchar(255)", 25);
    add("TOrderStepsWaiting", "nRuns", "long", 25);

    // An order a move copied here, under the move's name and the source's number for it, written
    // in the copy's own transaction: a move cut short knows its copies whatever their sales numbers.
    add("TMovedOrders", "nOrderSeq", "long", 27);
    add("TMovedOrders", "sMove", "varchar(255)", 27);
    add("TMovedOrders", "nSourceOrderSeq", "long", 27);

    // The stock an order's lines took from a product row (nQty units; negative: given back by an
    // edit), held while bGivenBack is 0; a delete gives it back and sets 1, an undelete takes it
    // again. Orders stored before this table have bStockNotRecorded 1 and move stock by their lines.
    // A row of bGivenBack 2 holds the order's mark for moves in nQty; the record of an order moved
    // to another site stays behind with nOrderSeq the mark, negated, until the order comes back.
    add("TOrderStock", "nOrderSeq", "long", 28);
    add("TOrderStock", "nProductSeq", "long", 28);
    add("TOrderStock", "nSubID", "long", 28);
    add("TOrderStock", "nQty", "long", 28);
    add("TOrderStock", "bGivenBack", "short", 28);

    // The product tables start at level 4 and are absent from the base statements too. Columns
    // with higher levels came to an existing table.
    add("TProductMain", "nID", "long", 4);
    add("TProductMain", "sSKU", "varchar(255)", 4);
    add("TProductMain", "sEAN", "varchar(50)", 4);
    add("TProductMain", "dWeight", "double", 4);
    add("TProductMain", "sType", "varchar(100)", 4);
    add("TProductMain", "dCostPrice", "double", 4);
    add("TProductMain", "sBinLocation", "varchar(100)", 4);
    add("TProductMain", "bUseStockControl", "short", 4);
    add("TProductMain", "nCurrentStock", "long", 4);
    add("TProductMain", "nReorderStockLvl", "long", 4);
    add("TProductMain", "nOutOfStockLvl", "long", 4);
    add("TProductMain", "sSupplier", "varchar(255)", 4);
    add("TProductMain", "sNotes", "memo", 4);
    add("TProductMain", "nState", "int", 5);
    add("TProductMain", "dShipCostPrice", "double", 6);
    // The pointers kept are those of string literals, which last as long as the program, so these
    // names need no place in the deque.
    for (const char* channel : {"sCorvex", "sAmazon_mp", "sAmazon_sc", "sCube_cart", "sEbay", "sEbid",
                                "sFennick", "sOscommerce", "sPlaytrade", "sRoman_cart"})
        add("TProductMain", channel, "varchar(30)", 8);
    add("TProductMain", "sEdirectory", "varchar(30)", 9);
    add("TProductMain", "sInterspire", "varchar(30)", 9);
    add("TProductMain", "sSupplier2", "varchar(255)", 12);
    add("TProductMain", "sSupplier3", "varchar(255)", 12);
    add("TProductMain", "sXCart", "varchar(30)", 12);
    add("TProductMain", "bUseStockDays", "short", 17);
    add("TProductMain", "nLeadTimeDays", "long", 17);
    add("TProductMain", "nReorderDays", "long", 17);
    add("TProductMain", "nStockCalcMode", "long", 17);
    add("TProductMain", "nStockCalcDays", "long", 17);
    add("TProductMain", "nStockPackSize", "long", 17);
    add("TProductMain", "bAddLeadTime", "short", 17);
    add("TProductMain", "nMinimumLevel", "long", 17);
    add("TProductMain", "nSellPackSize", "long", 19);
    add("TProductMain", "sComponentID", "varchar(255)", 22);
    add("TProductMain", "sComponentQty", "varchar(255)", 22);
    add("TProductMain", "bComponentsOnOrder", "short", 22);

    add("TProductMinor", "sTitle", "varchar(255)", 4);
    add("TProductMinor", "sDescription", "memo", 4);
    add("TProductMinor", "dPrice", "double", 4);
    add("TProductMinor", "dShipCost", "double", 4);
    add("TProductMinor", "dVATRate", "double", 4);
    add("TProductMinor", "sCurrency", "varchar(10)", 4);
    add("TProductMinor", "nSellingPlatform", "short", 4);
    add("TProductMinor", "sBrand", "varchar(100)", 4);
    add("TProductMinor", "sManufacturer", "varchar(100)", 4);
    add("TProductMinor", "sProductType", "varchar(100)", 4);
    add("TProductMinor", "sCondition", "varchar(50)", 4);
    numbered("TProductMinor", "sImage", 1, 5, "memo", 4);
    add("TProductMinor", "sSearchTerms", "memo", 4);
    add("TProductMinor", "sWebPage", "memo", 4);
    add("TProductMinor", "sCategory", "varchar(200)", 4);
    add("TProductMinor", "sSellingFormat", "varchar(100)", 4);
    add("TProductMinor", "sDuration", "varchar(50)", 4);
    add("TProductMinor", "sAvailability", "varchar(100)", 4);
    add("TProductMinor", "dOriginalPrice", "double", 4);
    add("TProductMinor", "sShippingDest", "varchar(100)", 4);
    add("TProductMinor", "ASIN", "varchar(100)", 4);
    numbered("TProductMinor", "sCustVal", 1, 20, "memo", 4);
    // Together with nID this tells the platform rows of one product apart; nID alone repeats when
    // a product is sold on several platforms.
    add("TProductMinor", "nSubID", "long", 4);
    add("TProductMinor", "nID", "long", 4);
    add("TProductMinor", "nSiteStock", "long", 5);
    add("TProductMinor", "nState", "int", 5);
    return columns;
}

// The pointers lead into the list held by GetOrderSchemaColumns, which is never changed once
// built, so they stay valid.
struct TableColumns {
    CString table;
    std::vector<const OrderSchemaColumn*> columns;
};

// The schema's columns that pass the test, by table in the order the tables first come.
template <typename Test> std::vector<TableColumns> ColumnsByTable(Test test) {
    std::vector<TableColumns> tables;
    for (const OrderSchemaColumn& column : GetOrderSchemaColumns()) {
        if (!test(column))
            continue;
        // Looks for the table among those already met. If there is none, i equals the size, and
        // the entry appended next stands at exactly that index. A table's columns therefore come
        // together even if they are not adjacent in the schema.
        size_t i = 0;
        // The left side is a CString, so the text is compared and not the addresses of two
        // literals.
        while (i < tables.size() && tables[i].table != column.table)
            ++i;
        if (i == tables.size())
            tables.push_back({column.table, {}});
        tables[i].columns.push_back(&column);
    }
    return tables;
}

// "a, b" or, with the types, "a long, b text".
CString JoinColumns(const TableColumns& table, bool withTypes) {
    CString joined;
    for (const OrderSchemaColumn* column : table.columns) {
        // The separator goes in only once there is something before it, so the list has no leading
        // comma.
        joined += (joined.IsEmpty() ? "" : ", ") + CString(column->column);
        if (withTypes)
            joined += CString(" ") + column->type;
    }
    return joined;
}

// A table with no level 0 column gets no statement, which leaves seven tables, TOrder to TText.
// TColour gives "CREATE TABLE TColour (nColourSeq long, nRGB long, sName TEXT(255))".
std::vector<CString> BuildBaseTableSql() {
    std::vector<CString> statements;
    for (const TableColumns& t : ColumnsByTable([](const OrderSchemaColumn& c) { return c.level == 0; }))
        statements.push_back("CREATE TABLE " + t.table + " (" + JoinColumns(t, true) + ")");
    return statements;
}

// A database error here means the column cannot be read; nothing is reported.
bool CanRead(CDBAccess& database, const CString& table, const CString& columns) {
    // The condition is false for every row, so the query fetches no data however large the table
    // is, yet the database must still resolve the table and each column name.
    return database.Execute("SELECT " + columns + " FROM " + table + " WHERE 1 = 0", true);
}

} // namespace

// Built at the first call and shared from then on. BuildSchema runs once, so the numbered names
// are stored once as well.
const std::vector<OrderSchemaColumn>& GetOrderSchemaColumns() {
    static const std::vector<OrderSchemaColumn> columns = BuildSchema();
    return columns;
}

const std::vector<CString>& GetBaseOrderTableSql() {
    static const std::vector<CString> statements = BuildBaseTableSql();
    return statements;
}

// Returns true only if every statement succeeded. A table that exists already makes its own CREATE
// TABLE fail and the result false, but the other tables are still attempted.
bool CreateBaseOrderTables(CDBAccess& database) {
    bool ok = true;
    // Execute stands to the left of &&, so it runs even when ok is already false; the other way
    // round, the first failure would skip the remaining tables.
    for (const CString& statement : GetBaseOrderTableSql())
        ok = database.Execute(statement, true) && ok;
    return ok;
}

// Both ends of the range are included, and a fromLevel above toLevel gives an empty list. For 28
// to 28 the columns checked are TOrder.bStockNotRecorded and the five of TOrderStock.
CStringArray FindMissingOrderColumns(CDBAccess& database, int fromLevel, int toLevel) {
    auto inRange = [&](int level) { return level >= fromLevel && level <= toLevel; };
    auto wanted = [&](const OrderSchemaColumn& c) {
        // A changedAt of 0 means no change and must not be taken for a level. Without the test, a
        // range starting at 0 would take in every unchanged column, for example those of TConnect
        // from level 24.
        return inRange(c.level) || (c.changedAt != 0 && inRange(c.changedAt));
    };
    CStringArray missing;
    for (const TableColumns& t : ColumnsByTable(wanted)) {
        // One probe for the whole table; only when it fails is each column asked for on its own.
        if (CanRead(database, t.table, JoinColumns(t, false)))
            continue;
        // If the table itself is missing, each single probe fails too, so all its wanted columns
        // are listed, as "TConnect.nID" and so on.
        for (const OrderSchemaColumn* column : t.columns)
            if (!CanRead(database, t.table, column->column))
                missing.Add(t.table + "." + column->column);
    }
    return missing;
}
