/*
 * Builds the picking list, the sales report and the profit report by filling HTML template pieces
 * and appending them to a batch file. GetSort has to keep the rows of one entry together, because
 * AddRow compares a row only with the entry before it. AddRow opens an entry when the product,
 * group or currency changes and adds the row's money to that entry and to its currency.
 * WriteProductTotal closes an entry at the next change, or from Finish for the last one. Finish
 * then writes the footers from the currency totals and prints or previews the file.
 */
#include "Main/documents/OrderReports.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Database/SubstData.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/BatchPrintFile.h"
#include "Main/documents/ReportText.h"
#include "Main/documents/ValueFormats.h"
#include "Main/orders/WendleOrdersDlg.h"

namespace {

// A product's lines sort together whichever column keys it: lines keyed by item id (no SKU, no
// title) would otherwise interleave by date and make an entry, with the product's whole quantity,
// each time their item id came round again.
const char* const kProductSort = "[TOrderLine].[sSKU],[TOrderLine].[sItemTitle],[TOrderLine].[sItemID]";
const char* const kDateSort = "[TOrder].[sOrderDate]";
// Only the money reports sort by currency, since a picking entry may hold lines of several
// currencies.
const char* const kCurrencySort = "[TOrder].[sCurrency]";

// The template piece files of a report kind; null where the kind has no such piece.
struct PieceSet {
    const char* header;
    // The picking list writes this piece when orders are left out, the profit report when they are
    // included; the sales report does not use it.
    const char* productHeader;
    // Opens an entry when orders are listed, and in the sales report with or without them.
    const char* productWithOrders;
    const char* productWithoutOrders;
    const char* orderHeader;
    const char* orderDetail;
    // Closes an entry of the money reports, once the entry's rows have been added up.
    const char* productTotal;
    const char* footer;
};

// The names bind to the members by position, so a member added to PieceSet shifts them unless all
// four sets follow.
const PieceSet kPicking = {"PickingListHeader",
                           "PickingListProductHeader",
                           "PickingListProduct",
                           "PickingListProductDetail",
                           "PickingListOrderHeader",
                           "PickingListOrderDetail",
                           nullptr,
                           "PickingListFooter"};
// There are no order pieces here, so including orders changes just the product piece and drops the
// product header.
const PieceSet kPickingCompact = {"PickingListHeaderC",
                                  "PickingListProductHeaderC",
                                  "PickingListProductC",
                                  "PickingListProductDetailC",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  "PickingListFooterC"};
// Both product slots name the same piece, and Piece treats the empty product header like a null
// one.
const PieceSet kSales = {
    "SalesHeader",       "",           "SalesProduct", "SalesProduct", "SalesOrderHeader", "SalesOrderDetail",
    "SalesProductTotal", "SalesFooter"};
// No piece opens an entry here: a product's part of the profit report is its total piece, written
// after its rows are summed.
const PieceSet kProfit = {"ProfitHeader", "ProfitProductHeader", nullptr,       nullptr, nullptr,
                          nullptr,        "ProfitProductTotal",  "ProfitFooter"};

// How a row's product is found: the line column that holds the key and the product column it
// matches ("TProductMinor.sTitle" for titles; the main table has no title).
struct ProductKey {
    CString value;
    const char* lineColumn;
    const char* productColumn;
};

// Takes the first filled one of SKU, title and item id, the same order of columns as in
// kProductSort, so that rows with equal keys come together. A row without SKU but with the title
// Blue Mug is keyed by sItemTitle. If all three are empty, the key is an empty item id.
ProductKey KeyOfRow(const CSubstData& row) {
    if (!row.m_sSKU.IsEmpty())
        return {row.m_sSKU, "sSKU", "[TProductMain].[sSKU]"};
    if (!row.m_sItemTitle.IsEmpty())
        return {row.m_sItemTitle, "sItemTitle", "[TProductMinor].[sTitle]"};
    // The cost price lookup matches an item id against the product SKUs; AddRow skips the bin and
    // stock lookup for such a key.
    return {row.m_sItemID, "sItemID", "[TProductMain].[sSKU]"};
}

// The table and row condition a grouping field's value is read from, by the section its name
// names; empty for a field that cannot be looked up.
struct GroupSource {
    const char* table;
    // A printf format that takes one long; the enum below tells GroupValue which of the row's ids
    // to put in.
    const char* condition;
    enum { Order, Line, Product } id;
};

// Searches for each section text anywhere in the name, with case, and takes the first hit. A name
// holding "OrderDetail" thus stops at the TOrderLine section and does not get as far as the plain
// "Order" one. On false, source is left as it was.
bool GroupSourceOfName(const CString& name, GroupSource& source) {
    struct Section {
        const char* text;
        GroupSource source;
    };
    // The longer names first: "OrderDetail" also holds "Order".
    static const Section kSections[] = {
        {"Payment Details", {"TOrder", "nOrderSeq = %ld", GroupSource::Order}},
        {"Custom Value : Entered", {"TCustomValues", "nOrderSeq = %ld", GroupSource::Order}},
        {"OrderDetail", {"TOrderLine", "nOrderLineSeq = %ld", GroupSource::Line}},
        {"Invoice",
         {"TOrder INNER JOIN TCustomer AS Invoice ON TOrder.nInvoiceSeq = Invoice.nCustSeq",
          "nOrderSeq = %ld", GroupSource::Order}},
        {"Delivery",
         {"TOrder INNER JOIN TCustomer AS Delivery ON TOrder.nDeliverySeq = Delivery.nCustSeq",
          "nOrderSeq = %ld", GroupSource::Order}},
        {"Memo", {"TOrder", "nOrderSeq = %ld", GroupSource::Order}},
        {"Product",
         {"TProductMain INNER JOIN TProductMinor ON TProductMain.nID = TProductMinor.nID",
          "TProductMain.nID = %ld", GroupSource::Product}},
        {"Order", {"TOrder", "nOrderSeq = %ld", GroupSource::Order}},
    };
    for (const Section& section : kSections) {
        if (name.Find(section.text) >= 0) {
            source = section.source;
            return true;
        }
    }
    return false;
}

CString Count(long value) {
    return FormatLong(value, "%ld");
}

// The entries at the front of OrderMacroValues that come before the address: the date, the order
// number in two forms and the invoice number in two forms. AddRow inserts the quantities at this
// position, so a macro added to that front part means raising the count.
constexpr size_t kOrderNumberMacros = 5;

} // namespace

// The settings are copied once, so a change in the window during a run does not reach a report
// already started. Members that a mode does not set here keep their defaults from the class; the
// profit report, for one, has no grouping.
COrderReport::COrderReport(CWendleOrdersDlg& window, CDBAccess& database, int mode)
    : m_Window(window), m_Database(database), m_nMode(mode) {
    const CReportContentOptions& contents = window.GetReportContents();
    if (IsPicking()) {
        // The default 0 sorts by product and gives one entry per product. Any other value makes
        // AddRow write an entry for each row.
        m_nSortBy = CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\PickingList", "ReportsSortBy", 0);
        m_bCompact = contents.bPickingCompact;
        m_bIncludeOrders = contents.bPickingIncludeOrders;
        m_bIncludeTime = contents.bPickingIncludeTime;
    } else if (mode == kSalesReport) {
        m_bIncludeOrders = contents.bSalesIncludeOrders;
        m_bIncludeTime = contents.bSalesIncludeTime;
        m_sGroupingName = contents.sSalesGroupingName;
        // A non-empty text is what turns grouping on. It serves as the sort column in GetSort and
        // as the selected column in GroupValue.
        m_sGroupingSQL = contents.sSalesGroupingSQL;
    } else {
        // The profit set has no order pieces, so this flag only decides whether the product header
        // is written.
        m_bIncludeOrders = contents.bProfitIncludeOrders;
    }
}

bool COrderReport::IncludesOrders() const {
    return m_bIncludeOrders;
}

// In the money reports the currency has to come before the date. Sorted by date first, a product
// sold in GBP, USD and GBP again would make three entries instead of two.
CString COrderReport::GetSort(bool& joinProducts) const {
    joinProducts = false;
    if (IsPicking() && m_nSortBy != 0) {
        // Set for each nonzero choice, so that the cases below can name product columns.
        joinProducts = true;
        const CString rest = CString(",") + kProductSort + "," + kDateSort;
        switch (m_nSortBy) {
        case 1:
            return "[TProductMain].[sBinLocation]" + rest;
        case 2:
            // Val compares the bins as numbers: as text, 10 sorts before 9, while here 9 comes
            // first. The iif turns a null bin into an empty text beforehand, since Val does not
            // accept null.
            return "Val(iif(isnull(sBinLocation), '',sBinLocation))" + rest;
        case 3:
            // Rows of one product may lie apart in this sort, which works because each row is an
            // entry of its own here.
            return "[Delivery].[sCompany],[Delivery].[sName],[sOrderDate]";
        default:
            return "[TOrder].[nOrderSeq]";
        }
    }
    if (IsPicking())
        return CString(kProductSort) + "," + kDateSort;
    // The money reports take each currency's lines of a product (or group) together.
    if (IsGrouped())
        return m_sGroupingSQL + "," + kCurrencySort + "," + kProductSort + "," + kDateSort;
    return CString(kProductSort) + "," + kCurrencySort + "," + kDateSort;
}

// A null or empty name gives an empty text, so callers can pass an unused slot of a PieceSet
// without testing it. The template is read again on each call, and the date macros are filled in
// before the caller replaces its own.
CString COrderReport::Piece(const char* name) const {
    if (!name || !*name)
        return CString();
    CString text = ReadFileText(GetProgramPath(CString("Templates\\") + name + ".html"));
    ReplaceDateMacros(text);
    return text;
}

// Leaves the batch file alone for an empty text, which is how a piece the report kind does not
// have drops out.
void COrderReport::WritePiece(const CString& batchFile, CString text) const {
    if (!text.IsEmpty())
        WriteDocumentFile(batchFile, text);
}

// Compact counts for the picking list alone. A mode that is neither sales nor profit gets a
// picking set.
static const PieceSet& PiecesOf(int mode, bool compact) {
    if (mode == COrderReport::kSalesReport)
        return kSales;
    if (mode == COrderReport::kProfitReport)
        return kProfit;
    return compact ? kPickingCompact : kPicking;
}

// Runs one query per row to read the grouping column. If the grouping name matches no section, it
// returns the current group value: AddRow then sees no change of group, and the rows stay in one
// group that only a new currency splits.
CString COrderReport::GroupValue(const CSubstData& row) const {
    GroupSource source{};
    if (!GroupSourceOfName(m_sGroupingName, source))
        return m_sGroupValue;
    // The id has to fit the condition of the source. The invoice and delivery customers are
    // reached through TOrder, so they too are looked up by the order's id.
    const long id = source.id == GroupSource::Line      ? row.m_nOrderLineSeq
                    : source.id == GroupSource::Product ? row.m_nProductSeq
                                                        : row.m_nOrderSeq;
    CString condition;
    condition.Format(source.condition, id);
    CString sql;
    sql.Format("SELECT %s FROM %s WHERE %s", static_cast<const char*>(m_sGroupingSQL), source.table,
               static_cast<const char*>(condition));
    return QueryValueText(m_Database, sql);
}

// Slots are handed out as the currencies first turn up in the rows, and Finish writes the footers
// in that order. The texts have to be equal to the letter, so "GBP" and "gbp" would take two
// slots.
int COrderReport::CurrencySlot(const CString& currency) {
    for (int i = 0; i < m_nCurrencyCount; ++i) {
        if (m_Currencies[i].text == currency)
            return i;
    }
    if (m_nCurrencyCount < kCurrencyCount) {
        m_Currencies[m_nCurrencyCount].text = currency;
        return m_nCurrencyCount++;
    }
    // The table is full: the rows add to the last currency rather than go missing from the totals.
    return kCurrencyCount - 1;
}

// Prints the entry that has just ended from m_Product, m_sKey, m_sTitle and m_nCurrency, so it has
// to run before AddRow puts the next entry's values there. In a grouped report the key and title
// are those of the group's first row.
void COrderReport::WriteProductTotal(const CString& batchFile) const {
    CString text = Piece(PiecesOf(m_nMode, m_bCompact).productTotal);
    if (text.IsEmpty())
        return;
    // m_nCurrency is -1 until the first entry opens, and the test keeps that from being used as an
    // index.
    const CString currency = HtmlText(m_nCurrency >= 0 ? m_Currencies[m_nCurrency].text : CString());
    const Totals& t = m_Product;
    ReplaceMacrosOnce(text, {{"[%SALES_PRODUCT%]", FormatMoney(t.sales, currency)},
                             {"[%SALES_PRODUCT_TAX%]", FormatMoney(t.salesTax, currency)},
                             {"[%SALES_PRODUCT_SHIPPING%]", FormatMoney(t.shipping, currency)},
                             {"[%SALES_PRODUCT_SHIPPING_TAX%]", FormatMoney(t.shippingTax, currency)},
                             {"[%SALES_PRODUCT_TOTAL_TAX%]", FormatMoney(t.totalTax, currency)},
                             {"[%SALES_PRODUCT_TOTAL%]", FormatMoney(t.total, currency)},
                             {"[%SALES_PRODUCT_GRAND_TOTAL%]", FormatMoney(t.grandTotal, currency)},
                             {"[%COSTS_PRODUCT%]", FormatMoney(t.costs, currency)},
                             {"[%PROFITS_PRODUCT%]", FormatMoney(t.profits, currency)},
                             {"[%QTY_PRODUCTS%]", Count(t.quantity)},
                             {"[%ITEM_SKU%]", HtmlText(m_sKey)},
                             {"[%ITEM_TITLE%]", HtmlText(m_sTitle)}});
    WritePiece(batchFile, text);
}

// The steps run in a fixed order: header, cost prices, the change to a new entry, the totals, then
// the order detail. The comparisons need the former entry's key, group and currency, which are
// replaced only inside the brk block.
void COrderReport::AddRow(const CSubstData& row, const CString& batchFile, const CString& lineCondition,
                          const CString& lineFilter) {
    const PieceSet& pieces = PiecesOf(m_nMode, m_bCompact);
    // A report added to a file that already holds a document skips the product header along with
    // the header.
    if (m_bFirstRow && !BatchFileHasDocument(batchFile)) {
        WritePiece(batchFile, Piece(pieces.header));
        if ((IsPicking() && !IncludesOrders()) || (m_nMode == kProfitReport && IncludesOrders()))
            WritePiece(batchFile, Piece(pieces.productHeader));
    }

    const CString groupValue = IsGrouped() ? GroupValue(row) : CString();
    const ProductKey key = KeyOfRow(row);
    // m_sKey still holds the former entry's key here. In an ungrouped report sorted by product
    // this makes one pair of price queries per product rather than one per row.
    if (m_bFirstRow || key.value != m_sKey) {
        // The key is put between single quotes in the SQL, so a quote inside it, as in Men's Hat,
        // would end the text early if it were not escaped.
        const CString quoted = EscapeSqlQuotes(key.value);
        CString sql;
        sql.Format("SELECT dCostPrice FROM TProductMain INNER JOIN TProductMinor ON [TProductMain].[nID] = "
                   "[TProductMinor].[nID] WHERE %s = '%s'",
                   key.productColumn, static_cast<const char*>(quoted));
        m_dCostPrice = QueryDoubleValue(m_Database, sql);
        sql.Format(
            "SELECT dShipCostPrice FROM TProductMain INNER JOIN TProductMinor ON [TProductMain].[nID] = "
            "[TProductMinor].[nID] WHERE %s = '%s'",
            key.productColumn, static_cast<const char*>(quoted));
        m_dShipCostPrice = QueryDoubleValue(m_Database, sql);
    }

    const bool discount = IsDiscountLine(row.m_sItemID);
    // Sorted by anything but product, the rows of a product no longer stand together, so each row
    // becomes an entry of its own.
    const bool lineEntries = IsPicking() && m_nSortBy != 0;
    // A sales or profit entry holds one currency: a product sold in two gets an entry in each, so
    // that no total, the product's or the currency's, adds one currency's money to another's.
    const bool newCurrency = !IsPicking() && row.m_sCurrency != m_sCurrency;
    // In a grouped report a new product does not end the entry; only a new group value or currency
    // does.
    const bool brk = m_bFirstRow || lineEntries || newCurrency ||
                     (IsGrouped() ? groupValue != m_sGroupValue : key.value != m_sKey);
    if (brk) {
        // The first row has no former entry to close, and the picking sets have no total piece.
        if (!m_bFirstRow && !IsPicking())
            WriteProductTotal(batchFile);
        m_sKey = key.value;
        m_sGroupValue = groupValue;
        m_sTitle = row.m_sItemTitle;
        m_sCurrency = row.m_sCurrency;
        m_nCurrency = CurrencySlot(row.m_sCurrency);

        // The entry's quantities count the lines its totals count: a money report's, those of its
        // currency.
        CString entryLines = lineFilter;
        // For an order in GBP this adds AND nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE
        // sCurrency = 'GBP'). The subquery is needed because the sums read TOrderLine alone. For
        // an empty currency null is asked for separately, since = does not match null in SQL.
        if (!IsPicking()) {
            CString currency;
            if (row.m_sCurrency.IsEmpty())
                currency = "(sCurrency = '' OR IsNull(sCurrency))";
            else
                currency.Format("sCurrency = '%s'",
                                static_cast<const char*>(EscapeSqlQuotes(row.m_sCurrency)));
            entryLines.AppendFormat(" AND nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE %s)",
                                    static_cast<const char*>(currency));
        }
        const CString quoted = EscapeSqlQuotes(key.value);
        CString sql;
        // The sums come from the database and not from the rows, because the entry piece is
        // written before the entry's later rows arrive. entryLines goes last, as each part of it
        // brings its own AND.
        sql.Format("SELECT SUM(nQty) FROM TOrderLine WHERE %s  AND %s = '%s' %s",
                   static_cast<const char*>(lineCondition), key.lineColumn, static_cast<const char*>(quoted),
                   static_cast<const char*>(entryLines));
        const long quantity = m_Database.QueryLong(sql);
        sql.Format("SELECT SUM(nShipped) FROM TOrderLine WHERE %s  AND %s = '%s' %s",
                   static_cast<const char*>(lineCondition), key.lineColumn, static_cast<const char*>(quoted),
                   static_cast<const char*>(entryLines));
        const long shipped = m_Database.QueryLong(sql);

        const char* entryPiece = (IncludesOrders() || m_nMode == kSalesReport) ? pieces.productWithOrders
                                                                               : pieces.productWithoutOrders;
        // Groups use a piece that stands in no PieceSet, in place of the product piece chosen
        // above.
        if (IsGrouped())
            entryPiece = "SalesOtherField";
        CString text = Piece(entryPiece);
        if (!text.IsEmpty()) {
            CString bin;
            CString needed;
            // For an item id key nothing is looked up, and the bin and stock macros are replaced
            // by empty text.
            if (CString(key.lineColumn) != "sItemID") {
                // A title key finds its product through the platform row that holds the title.
                const CString from =
                    CString(key.lineColumn) == "sSKU"
                        ? CString("TProductMain")
                        : CString("TProductMain INNER JOIN TProductMinor ON [TProductMain].[nID] "
                                  "= [TProductMinor].[nID]");
                sql.Format("select sBinLocation from %s where %s = '%s'", static_cast<const char*>(from),
                           key.productColumn, static_cast<const char*>(quoted));
                bin = QueryValueText(m_Database, sql);
                sql.Format("select nCurrentStock from %s where %s = '%s'", static_cast<const char*>(from),
                           key.productColumn, static_cast<const char*>(quoted));
                // A stock of -4 prints as 4 needed, while zero or more prints nothing. atol reads
                // an empty text as 0, so a product without a stock value prints nothing either.
                const long stock = atol(QueryValueText(m_Database, sql));
                if (stock < 0)
                    needed = Count(-stock);
            }
            // The item id macro is listed in two spellings, with and without the second percent
            // sign.
            MacroValues values = {{"[%ITEM_SKU%]", HtmlText(row.m_sSKU)},
                                  {"[%ITEM_ID]", HtmlText(row.m_sItemID)},
                                  {"[%ITEM_ID%]", HtmlText(row.m_sItemID)},
                                  {"[%ITEM_TITLE%]", HtmlText(row.m_sItemTitle)},
                                  {"[%PAYMENT_METHOD%]", HtmlText(row.m_sPaymentMethod)},
                                  {"[%POSTAL_SERVICE%]", HtmlText(row.m_sPostalService)},
                                  {"[%DELIVERY_INSTRUCTIONS%]", HtmlText(row.m_sShippingInstructions)},
                                  {"[%COURIER%]", HtmlText(row.m_sCourier)},
                                  {"[%TRACKING_ID%]", HtmlText(row.m_sTrackingID)},
                                  {"[%TRACKING_INFO%]", HtmlText(row.m_sTrackingInfo)},
                                  {"[%NOTES%]", HtmlText(row.m_mNotes)},
                                  {"[%PO_NUMBER%]", HtmlText(row.m_sPurchaseOrderNum)},
                                  {"[%LISTED_ON%]", HtmlText(row.m_sListedOn)}};
            const MacroValues order = OrderMacroValues(row);
            values.insert(values.end(), order.begin(), order.begin() + kOrderNumberMacros);
            // An entry for a single row lists that row's own quantities first. The product's sums
            // follow further down under the same macro names, so the order of these insertions
            // matters.
            if (lineEntries) {
                values.push_back({"[%ITEM_QTY%]", Count(row.m_nQty)});
                values.push_back({"[%ITEM_SHIPPED_QTY%]", Count(row.m_nShipped)});
            }
            values.insert(values.end(), order.begin() + kOrderNumberMacros, order.end());
            values.push_back({"[%GROUP_BY%]", HtmlText(m_sGroupingName)});
            values.push_back({"[%GROUP_BY_VALUE%]", HtmlText(groupValue)});
            values.push_back({"[%ITEM_BIN%]", HtmlText(bin)});
            values.push_back({"[%ITEM_STOCK_NEEDED%]", needed});
            // A discount's entry is money alone: its count would read as items.
            const bool discountEntry = discount && !IsGrouped();
            values.push_back({"[%ITEM_QTY%]", discountEntry ? CString() : Count(quantity)});
            values.push_back({"[%ITEM_SHIPPED_QTY%]", discountEntry ? CString() : Count(shipped)});
            ReplaceMacrosOnce(text, values);
            WritePiece(batchFile, text);
        }
        // Opens the entry's list of orders, so it has to come after the entry piece and before the
        // first order detail.
        if (IncludesOrders())
            WritePiece(batchFile, Piece(pieces.orderHeader));
        // Cleared only now, after WriteProductTotal has used the former entry's figures. The
        // currency totals are not cleared, as they run on to the footer.
        m_Product = Totals();
    }
    m_bFirstRow = false;

    // The index is set by the time a row gets here, because the first row always opens an entry.
    Totals& currency = m_Currencies[m_nCurrency].totals;
    // A row of 3 items with total 30, tax 6, postage 4, postage tax 0.80 and a cost price of 5
    // adds 34 to total, 6.80 to totalTax, 40.80 to grandTotal, 15 to costs and 15 to profits. Tax
    // and postage are no part of profits.
    for (Totals* t : {&m_Product, &currency}) {
        t->sales += row.m_dTotal;
        t->salesTax += row.m_dTax;
        t->shipping += row.m_dPnP;
        t->shippingTax += row.m_dPnPTax;
        t->total += row.m_dTotal + row.m_dPnP;
        t->totalTax += row.m_dTax + row.m_dPnPTax;
        t->grandTotal += row.m_dTotal + row.m_dTax + row.m_dPnP + row.m_dPnPTax;
        t->costs += row.m_nQty * m_dCostPrice;
        t->shippingCosts += row.m_nQty * m_dShipCostPrice;
        t->profits += row.m_dTotal - row.m_nQty * m_dCostPrice;
        // A discount line counts in the money above but not as an item.
        t->quantity += discount ? 0 : row.m_nQty;
    }
    // Insurance is the order's and on none of its lines: each order's counts once, with the
    // postage, in its currency's totals.
    if (!IsPicking() && m_InsuredOrders.insert(row.m_nOrderSeq).second) {
        // An order of three lines with an insurance of 2.50 adds 2.50 and not 7.50, since insert
        // succeeds only for the first of them. m_Product leaves insurance out, so the entry totals
        // can add up to less than the footer.
        currency.shipping += row.m_dInsurance;
        currency.shippingTax += row.m_dInsuranceTax;
        currency.total += row.m_dInsurance;
        currency.totalTax += row.m_dInsuranceTax;
        currency.grandTotal += row.m_dInsurance + row.m_dInsuranceTax;
    }

    if (IncludesOrders()) {
        CString detail = Piece(pieces.orderDetail);
        if (!detail.IsEmpty()) {
            MacroValues values = OrderMacroValues(row);
            // The quantities go in behind the order and invoice numbers and ahead of the address,
            // the same place as in the entry's list.
            values.insert(values.begin() + kOrderNumberMacros,
                          {{"[%ITEM_QTY%]", discount ? CString() : Count(row.m_nQty)},
                           {"[%ITEM_SHIPPED_QTY%]", discount ? CString() : Count(row.m_nShipped)}});
            ReplaceMacrosOnce(detail, values);
            WritePiece(batchFile, detail);
        }
    }
}

// The order's date and numbers (kOrderNumberMacros of them), then its delivery address.
MacroValues COrderReport::OrderMacroValues(const CSubstData& row) const {
    const CSubstData::Customer& d = row.m_Delivery;
    return {{"[%ORD_DATE%]", HtmlText(FormatStoredDate(row.m_sOrderDate, m_bIncludeTime))},
            {"[%ORD_NUM%]", HtmlText(row.m_sSalesNum)},
            {"[%ORD_NUM_FORMATTED%]", HtmlText(FormatWithDashGroups(row.m_sSalesNum))},
            {"[%INVOICE_NUM%]", HtmlText(row.m_sInvoiceNumber)},
            {"[%INVOICE_NUM_FORMATTED%]", HtmlText(FormatWithDashGroups(row.m_sInvoiceNumber))},
            {"[%DEL_CUST_NAME%]", HtmlText(d.m_sName)},
            {"[%DEL_COMPANY%]", HtmlText(d.m_sCompany)},
            {"[%DEL_TEL_NUM%]", HtmlText(d.m_sTel)},
            {"[%DEL_FAX_NUM%]", HtmlText(d.m_sFax)},
            {"[%DEL_EMAIL%]", HtmlText(d.m_sEmail)},
            {"[%DEL_ADD_LINE1%]", HtmlText(d.m_sAddress1)},
            {"[%DEL_ADD_LINE2%]", HtmlText(d.m_sAddress2)},
            {"[%DEL_ADD_LINE3%]", HtmlText(d.m_sAddress3)},
            {"[%DEL_ADD_LINE4%]", HtmlText(d.m_sAddress4)},
            {"[%DEL_COUNTY%]", HtmlText(d.m_sCounty)},
            {"[%DEL_POSTCODE%]", HtmlText(d.m_sPostCode)},
            {"[%DEL_COUNTRY%]", HtmlText(d.m_sCountry)},
            {"[%DEL_BUYER_ID%]", HtmlText(d.m_sBuyerID)},
            {"[%DEL_CODE%]", HtmlText(d.m_sCode)}};
}

bool COrderReport::Finish(const CString& batchFile, CRendererSession* session, const CString& keepName) {
    const PieceSet& pieces = PiecesOf(m_nMode, m_bCompact);
    if (IsPicking()) {
        WritePiece(batchFile, Piece(pieces.footer));
    } else {
        // No later row has closed the last entry, so its total is written here. Without any rows
        // there is no entry to close.
        if (!m_bFirstRow)
            WriteProductTotal(batchFile);
        const CString copy = Piece(pieces.footer);
        CString footer;
        // Without any rows one footer is still written, with zero totals and no currency.
        const int count = m_nCurrencyCount > 0 ? m_nCurrencyCount : 1;
        for (int i = 0; i < count; ++i) {
            // Only the last copy may close the document. With three currencies the closing tags
            // are stripped twice, before the second and the third copy are added.
            if (i > 0)
                StripHtmlClosingTags(footer);
            footer += copy;
            const CString currency = HtmlText(m_nCurrencyCount > 0 ? m_Currencies[i].text : CString());
            const Totals t = m_nCurrencyCount > 0 ? m_Currencies[i].totals : Totals();
            // The copies share their macro names, so each is filled before the next is appended.
            // TOTAL_PROFITS adds what is left of the shipping to the goods' profit: profits 15,
            // shipping 4 and shipping costs 1 give 18. Insurance is part of shipping here and so
            // raises both shipping profit and total.
            ReplaceMacrosOnce(
                footer,
                {{"[%TOTAL_SALES_PRODUCT%]", FormatMoney(t.sales, currency)},
                 {"[%TOTAL_SALES_PRODUCT_TAX%]", FormatMoney(t.salesTax, currency)},
                 {"[%TOTAL_SALES_PRODUCT_SHIPPING%]", FormatMoney(t.shipping, currency)},
                 {"[%TOTAL_SALES_PRODUCT_SHIPPING_TAX%]", FormatMoney(t.shippingTax, currency)},
                 {"[%TOTAL_SALES_PRODUCT_TOTAL_TAX%]", FormatMoney(t.totalTax, currency)},
                 {"[%TOTAL_SALES_PRODUCT_TOTAL%]", FormatMoney(t.total, currency)},
                 {"[%TOTAL_SALES_PRODUCT_GRAND_TOTAL%]", FormatMoney(t.grandTotal, currency)},
                 {"[%TOTAL_COSTS_PRODUCT%]", FormatMoney(t.costs, currency)},
                 {"[%TOTAL_COSTS_PRODUCT_SHIPPING%]", FormatMoney(t.shippingCosts, currency)},
                 {"[%TOTAL_PROFITS_PRODUCT%]", FormatMoney(t.profits, currency)},
                 {"[%TOTAL_PROFITS_PRODUCT_SHIPPING%]", FormatMoney(t.shipping - t.shippingCosts, currency)},
                 {"[%TOTAL_PROFITS%]", FormatMoney(t.profits + t.shipping - t.shippingCosts, currency)},
                 {"[%TOTAL_QTY_PRODUCTS%]", Count(t.quantity)}});
        }
        WritePiece(batchFile, footer);
    }

    CRegistryKey registry;
    const CString subkey = ReportSettingsSubkey(m_nMode);
    const CString printer = registry.ReadString(RegKeyOrderProcessing, subkey, "ReportPrinter", "");
    const bool preview = registry.ReadBool(RegKeyOrderProcessing, subkey, "PrintPreview", false);
    const long mode = registry.ReadLong(RegKeyOrderProcessing, subkey, "ModePrintDialog", 0);
    // False here means that nothing was printed, not that opening the file failed.
    if (preview) {
        ShellOpenFile(batchFile);
        return false;
    }
    return PrintHtmlFile(batchFile, printer, static_cast<int>(mode), session, keepName);
}
