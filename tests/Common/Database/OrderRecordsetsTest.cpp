/*
 * Tests the order database's recordset classes by writing known rows to the site database and
 * reading them back through each class. The schema list drives both directions: InsertStatement
 * writes what ValueOf computes, and ExpectBoundValues asks ValueOf again for the value expected in
 * a bound member, so writing and checking cannot drift apart. EveryOrderRecordset is the shared
 * catalogue of classes, walked by the reading, read-only and missing-data-source tests. The
 * remaining tests cover filters and sorts, optional joins, adding and changing rows, and the
 * cutting of long text. Data goes in before a recordset is opened, and switches such as
 * m_bOuterJoins are set before Open.
 */
#include "Common/Database/AllData.h"
#include "Common/Database/ConnectionTable.h"
#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Database/DBProductDetailsPricing.h"
#include "Common/Database/DBProductDetailsSmall.h"
#include "Common/Database/DBProductDetailsStock.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Database/OrderColours.h"
#include "Common/Database/OrderData.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderItemRec.h"
#include "Common/Database/OrderLineDetail.h"
#include "Common/Database/OrderMemo.h"
#include "Common/Database/PaymentMethodsSet.h"
#include "Common/Database/ReportText.h"
#include "Common/Database/SubstData.h"
#include "Common/Database/WOCustom.h"
#include "Common/Database/WendleOrderRS.h"
#include "Common/Database/WendleOrderSet.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One row of a table of the order database, filled in every column: text columns hold
// "<column>:<tag>", numbers a value made of the row's number and the column's place, so that a value
// read back tells which table row and column it came from. Keys are given, so that the joins meet.
struct TableRow {
    // Compared exactly, case included, with the table names of the schema list; a name that is not
    // there gives no columns at all.
    const char* table;
    // Ends each text value of the row. Rows of the same table need different tags, as with inv and
    // del, or a swap between them would not show.
    const char* tag;
    // Becomes the thousands of each computed number, so it has to differ from row to row for a
    // value to reveal its origin.
    int number;
    // Column name to fixed number. An entry replaces the computed number only; the text form of a
    // column is made from the tag whatever stands here.
    std::map<std::string, long> keys;
};

// Counter is kept apart from Integer because the database hands out those numbers, so a test can
// neither write nor predict them. None means that the table lacks the column.
enum class ColumnKind { Text, Integer, Real, Counter, None };

// Sorts a schema type by its lower-cased name. The text test looks for a part of the name, so
// varchar(255) matches with its length attached, while counter, memo and double must match whole.
// Whatever is left, Bit and short included, counts as Integer, so a type with another literal form
// needs its own branch before the last return.
ColumnKind KindOfType(const std::string& accessType) {
    std::string type;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char c : accessType)
        type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == "counter")
        return ColumnKind::Counter;
    if (type.find("char") != std::string::npos || type.find("text") != std::string::npos || type == "memo")
        return ColumnKind::Text;
    if (type == "double")
        return ColumnKind::Real;
    return ColumnKind::Integer;
}

// One value in all its forms at once. The kind says which form the database column holds; a text
// member bound to a numeric column is compared with number turned into digits.
struct ColumnValue {
    ColumnKind kind = ColumnKind::None;
    std::string text;
    long number = 0;
    double real = 0;
};

// The value the row holds in a column; kind None when the table has no such column.
ColumnValue ValueOf(const TableRow& row, const std::string& column) {
    // Counts the columns of this table only, from 1 and in schema order. A column added to the
    // schema shifts the numbers of those after it, but equally for the written and the expected
    // value.
    int place = 0;
    for (const OrderSchemaColumn& c : GetOrderSchemaColumns()) {
        if (std::string(c.table) != row.table)
            continue;
        // Counted before the name is compared, so that on a match it already includes the column
        // found.
        ++place;
        if (std::string(c.column) != column)
            continue;
        ColumnValue value;
        value.kind = KindOfType(c.type);
        // Key columns take the given number instead of a computed one, since the joins need equal
        // values in different tables.
        if (auto key = row.keys.find(column); key != row.keys.end()) {
            value.number = key->second;
            value.real = key->second;
        } else {
            // For kLine, number 4, the third column of its table gets 4 * 1000 + 3 = 4003, or
            // 4003.25 as a real. The quarter is exact in binary and survives the two decimals of
            // the INSERT, so the value read back can be compared without rounding.
            value.number = row.number * 1000 + place;
            value.real = value.number + 0.25;
        }
        value.text = column + ":" + row.tag;
        // Flags hold 0 or 1 only.
        std::string type = c.type;
        // Comes after the key lookup and so has the last word: a column of these types holds the
        // parity of its place, 1 for odd and 0 for even.
        if (type == "Bit" || type == "short")
            value.number = place % 2;
        return value;
    }
    // Reached for a column the table does not have. ExpectBoundValues relies on this answer to
    // tell which of several sources owns a column.
    return ColumnValue();
}

// Builds the INSERT from the schema list, with names and values gathered in the same pass so that
// they stay paired. Going through ValueOf for each literal is what lets a later call of ValueOf
// predict what a recordset must read.
CString InsertStatement(const TableRow& row) {
    CString names, values;
    for (const OrderSchemaColumn& c : GetOrderSchemaColumns()) {
        if (std::string(c.table) != row.table)
            continue;
        ColumnValue value = ValueOf(row, c.column);
        CString literal;
        switch (value.kind) {
        case ColumnKind::None:
        case ColumnKind::Counter:
            // Moves on to the next schema column, not just out of the switch. A counter column is
            // thus left out of both lists and the database numbers it.
            continue;
        case ColumnKind::Text:
            literal.Format("'%s'", value.text.c_str());
            break;
        case ColumnKind::Integer:
            literal.Format("%ld", value.number);
            break;
        case ColumnKind::Real:
            literal.Format("%.2f", value.real);
            break;
        }
        // The separator depends on the list being empty, not on the column's index, so a skipped
        // first column leaves no leading comma.
        names += (names.IsEmpty() ? "" : ", ") + CString(c.column);
        values += (values.IsEmpty() ? "" : ", ") + literal;
    }
    return "INSERT INTO " + CString(row.table) + " (" + names + ") VALUES (" + values + ")";
}

// The order 1 with its two customers, one line of product 5, its custom values, a colour and a
// connection record.
const TableRow kInvoice{"TCustomer", "inv", 1, {{"nCustSeq", 10}, {"nType", 0}, {"nState", 0}}};
// Shares its table with kInvoice. Key 11 against 10 and the tag are what prove that a join reached
// the right customer.
const TableRow kDelivery{"TCustomer", "del", 2, {{"nCustSeq", 11}, {"nType", 1}, {"nState", 0}}};
const TableRow kOrder{"TOrder", "order", 3, {{"nOrderSeq", 1}, {"nInvoiceSeq", 10}, {"nDeliverySeq", 11}}};
// Meets the order through nOrderSeq 1, and the product rows through nProductSeq 5, which equals
// the nID of kProduct and kMinor.
const TableRow kLine{"TOrderLine", "line", 4, {{"nOrderSeq", 1}, {"nOrderLineSeq", 100}, {"nProductSeq", 5}}};
const TableRow kCustom{"TCustomValues", "cv", 5, {{"nOrderSeq", 1}}};
const TableRow kProduct{"TProductMain", "prod", 6, {{"nID", 5}}};
const TableRow kMinor{"TProductMinor", "minor", 7, {{"nID", 5}}};
const TableRow kColour{"TColour", "colour", 8, {{"nColourSeq", 3}}};
const TableRow kConnect{"TConnect", "conn", 9, {{"nConnectID", 1}}};
const TableRow kText{"TText", "text", 10, {{"nType", 2}}};

// Aliases and tables of a recordset's FROM clause, each with the row it meets.
using Sources = std::map<std::string, const TableRow*>;

// Takes off one pair of enclosing brackets and returns a bare name unchanged. The length test
// comes first because front and back are undefined on an empty string.
std::string Unbracket(std::string name) {
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        return name.substr(1, name.size() - 2);
    return name;
}

// Checks every bound member of an open recordset against the row its column comes from.
void ExpectBoundValues(CRecordset& rs, const Sources& sources) {
    // Running the field exchange once more collects the column name, kind and member address of
    // each binding. The addresses point into the recordset, so it must stay alive and on the row
    // being checked.
    CFieldExchange fx(&rs);
    rs.DoFieldExchange(&fx);
    for (const CFieldBinding& field : fx.m_fields) {
        std::string name = field.name.GetString();
        SCOPED_TRACE(name);
        std::string alias, column;
        // Splits only at a dot that follows a closing bracket. In [TOrder].[sCurrency] the match
        // is at index 7, so the first 8 characters are the alias and the column begins at index 9.
        // A name without an alias falls through to the other branch.
        if (size_t dot = name.find("]."); dot != std::string::npos) {
            alias = Unbracket(name.substr(0, dot + 1));
            column = Unbracket(name.substr(dot + 2));
        } else {
            column = Unbracket(name);
        }
        ColumnValue expected;
        int found = 0;
        for (const auto& [sourceAlias, row] : sources) {
            // With an alias only that source is asked. Without one they all are, so a bare name
            // present in two joined tables is counted twice and fails below.
            if (!alias.empty() && sourceAlias != alias)
                continue;
            ColumnValue value = ValueOf(*row, column);
            if (value.kind != ColumnKind::None) {
                expected = value;
                ++found;
            }
        }
        // Zero means an unknown alias or column, two or more an ambiguous one. This and the other
        // ASSERT checks leave only this function: the rest of the recordset's fields go unchecked,
        // but the calling test goes on.
        ASSERT_EQ(found, 1) << "the column must name exactly one source";
        switch (field.kind) {
        case FieldKind::Text:
            // A text member may be bound to a numeric column, as the order key of COrderMemo is.
            // It must then hold the digits, for example 1 for order 1.
            if (expected.kind == ColumnKind::Text)
                EXPECT_STREQ(*static_cast<CString*>(field.value), expected.text.c_str());
            else
                EXPECT_EQ(std::string(*static_cast<CString*>(field.value)), std::to_string(expected.number));
            break;
        case FieldKind::Long:
            // The database chose this number, so it can only be checked for being positive.
            if (expected.kind == ColumnKind::Counter) {
                EXPECT_GT(*static_cast<long*>(field.value), 0) << "numbered by the database";
                break;
            }
            ASSERT_EQ(expected.kind, ColumnKind::Integer);
            EXPECT_EQ(*static_cast<long*>(field.value), expected.number);
            break;
        case FieldKind::Int:
            ASSERT_EQ(expected.kind, ColumnKind::Integer);
            EXPECT_EQ(*static_cast<int*>(field.value), expected.number);
            break;
        case FieldKind::Double:
            ASSERT_EQ(expected.kind, ColumnKind::Real);
            EXPECT_DOUBLE_EQ(*static_cast<double*>(field.value), expected.real);
            break;
        // Reached when a recordset binds a kind that has no comparison here. It fails on purpose,
        // so that such a member cannot pass unchecked.
        default:
            ADD_FAILURE() << "no such kind among the order database's recordsets";
        }
    }
}

class OrderRecordsetsTest : public vqtest::SiteDatabaseTest {
protected:
    // Writes ten rows whose keys meet, so that with nothing else in the tables each join yields a
    // single row. Several tests count on that when they open without a filter and expect one row
    // or edit the first.
    void WriteOrderOne() {
        for (const TableRow* row : {&kInvoice, &kDelivery, &kOrder, &kLine, &kCustom, &kProduct, &kMinor,
                                    &kColour, &kConnect, &kText})
            Exec(InsertStatement(*row));
    }
};

// One recordset class, or one class in a certain mode, with what it must report and where its
// columns come from.
struct RecordsetCase {
    const char* name;
    // Builds a new object on each call, so that no test inherits the filter or the open state left
    // by another.
    std::function<std::unique_ptr<CRecordset>()> make;
    // Both field counts are kept because a switch set after construction can change the number
    // bound at Open: CSubstData with products goes from 130 to 133.
    UINT fieldsAtConstruction;
    UINT fieldsWhenOpen;
    // Narrows the result to the single row the test needs. CFNKDAddress needs it because TCustomer
    // holds two customers, and COrderLineDetail because its filter also carries the join
    // condition.
    const char* filter;
    Sources sources;
};

// Gives each class a plain function of the same signature, returning the base pointer, so that
// different classes fit in one list.
template <class Set> std::unique_ptr<CRecordset> Make() {
    return std::make_unique<Set>();
}

std::vector<RecordsetCase> EveryOrderRecordset() {
    // The two customers stand under the aliases the joins give them, not under TCustomer, since
    // one table takes part twice.
    const Sources order{{"Invoice", &kInvoice},
                        {"Delivery", &kDelivery},
                        {"TOrder", &kOrder},
                        {"TOrderLine", &kLine},
                        {"TCustomValues", &kCustom}};
    // A copy, so that the product tables are added for one case only. In the other cases a column
    // bound from them would be found in no source and fail.
    Sources withProducts = order;
    withProducts["TProductMain"] = &kProduct;
    withProducts["TProductMinor"] = &kMinor;
    return {
        {"CAllData", Make<CAllData>, 143, 143, "", order},
        {"CAllData with outer joins",
         [] {
             auto rs = std::make_unique<CAllData>();
             // Set through the derived type before the pointer is turned into the base type, which
             // no longer shows the member.
             rs->m_bOuterJoins = TRUE;
             return std::unique_ptr<CRecordset>(std::move(rs));
         },
         143, 143, "", order},
        {"COrderData", Make<COrderData>, 2, 2, "", {{"TOrder", &kOrder}}},
        {"CConnectionTable", Make<CConnectionTable>, 3, 3, "", {{"TConnect", &kConnect}}},
        {"CFNKDAddress", Make<CFNKDAddress>, 20, 20, "nCustSeq = 10", {{"TCustomer", &kInvoice}}},
        {"COrderColours", Make<COrderColours>, 4, 4, "", {{"TColour", &kColour}}},
        {"COrderItemRec", Make<COrderItemRec>, 15, 15, "", {{"TOrderLine", &kLine}}},
        {"COrderLineDetail",
         Make<COrderLineDetail>,
         37,
         37,
         "TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = 1",
         {{"TOrder", &kOrder}, {"TOrderLine", &kLine}}},
        {"COrderMemo", Make<COrderMemo>, 2, 2, "", {{"TOrder", &kOrder}}},
        {"CWOCustom", Make<CWOCustom>, 51, 51, "", {{"TCustomValues", &kCustom}}},
        {"CWendleOrderRS", Make<CWendleOrderRS>, 4, 4, "", {{"TOrder", &kOrder}}},
        {"CWendleOrderSet", Make<CWendleOrderSet>, 3, 3, "", {{"TOrder", &kOrder}}},
        {"CReportText", Make<CReportText>, 7, 7, "", {{"TText", &kText}}},
        {"CSubstData", Make<CSubstData>, 130, 130, "", order},
        {"CSubstData with products",
         [] {
             auto rs = std::make_unique<CSubstData>();
             // Set after construction, so the constructor still reports 130 fields and the three
             // supplier fields join only at Open.
             rs->m_bWithProducts = TRUE;
             return std::unique_ptr<CRecordset>(std::move(rs));
         },
         130, 133, "", withProducts},
        {"CDBProductDetails",
         Make<CDBProductDetails>,
         90,
         90,
         "[TProductMain].[nID] = 5",
         {{"TProductMain", &kProduct}, {"TProductMinor", &kMinor}}},
        {"CDBProductDetailsSmall",
         Make<CDBProductDetailsSmall>,
         2,
         2,
         "sSKU = 'sSKU:prod'",
         {{"TProductMain", &kProduct}}},
        {"CDBProductDetailsStock",
         Make<CDBProductDetailsStock>,
         16,
         16,
         "nID in (5)",
         {{"TProductMain", &kProduct}}},
        {"CDBProductDetailsPricing", Make<CDBProductDetailsPricing>, 4, 4, "", {{"TProductMinor", &kMinor}}},
    };
}

// Opens a recordset with a filter and sort and gives one key text per row.
template <class Set, class Key>
std::function<std::vector<std::string>(const char*, const char*)>
Reader(Key key, std::function<void(Set&)> prepare = {}) {
    // Captures the key and prepare functions by value, because the reader returned outlives this
    // call. A new Set is made at each reading, so cases sharing a reader do not share a filter or
    // sort.
    return [=](const char* filter, const char* sort) {
        Set rs;
        // An empty function counts as false and is skipped. The preparation runs ahead of Open
        // because it sets the switches that shape the query.
        if (prepare)
            prepare(rs);
        rs.m_strFilter = filter;
        rs.m_strSort = sort;
        rs.Open();
        std::vector<std::string> rows;
        // Open stands on the first row, or at the end when nothing matches, which gives an empty
        // list. The rows are kept in the order read, so comparing the lists checks the sort as
        // well.
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(key(rs));
        return rows;
    };
}

// ---- reading -----------------------------------------------------------------------------------

TEST_F(OrderRecordsetsTest, EveryRecordsetReadsEachColumnIntoItsMemberOverTheSiteDatabase) {
    // All tables are filled once; the cases only read, so they can share the rows.
    WriteOrderOne();
    for (const RecordsetCase& c : EveryOrderRecordset()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRecordset> rs = c.make();
        EXPECT_EQ(rs->m_nFields, c.fieldsAtConstruction);
        EXPECT_EQ(rs->m_nDefaultType, static_cast<UINT>(CRecordset::snapshot));
        EXPECT_STREQ(rs->GetDefaultConnect(), "ODBC;DSN=ZV_MyShop30");
        rs->m_strFilter = c.filter;
        // No connection given: the recordset opens the current site's own.
        ASSERT_NO_THROW(rs->Open());
        // The members bound and the columns the query returned must agree in number. Columns are
        // matched to members by position, so a difference would leave values in the wrong member.
        EXPECT_EQ(rs->m_nFields, c.fieldsWhenOpen);
        EXPECT_EQ(rs->GetODBCFieldCount(), static_cast<short>(c.fieldsWhenOpen));
        // Stops the test here when the count is not one, since the members checked next have
        // meaning only on a current row.
        ASSERT_EQ(rs->GetRecordCount(), 1);
        ExpectBoundValues(*rs, c.sources);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderRecordsetsTest, SameNamedColumnsOfJoinedTablesReachTheirOwnMembers) {
    WriteOrderOne();
    CAllData all;
    all.Open();
    ASSERT_FALSE(all.IsEOF());
    EXPECT_STREQ(all.m_Invoice.m_sName, "sName:inv");
    EXPECT_STREQ(all.m_Delivery.m_sName, "sName:del");
    EXPECT_EQ(all.m_Delivery.m_nType, 1);
    EXPECT_STREQ(all.m_Invoice.m_sVATNumber, "sVATNumber:inv");
    EXPECT_STREQ(all.m_sVATNumber, "sVATNumber:order");
    EXPECT_STREQ(all.m_sArchive, "sArchive:order");
    EXPECT_EQ(all.m_nOrderSeq, 1);
    // Both tables have a dWeight column. The order is row 3 and the line row 4, so the values lie
    // about a thousand apart and would be equal only if both members read the same column.
    EXPECT_NE(all.m_dWeight, all.m_dLineWeight);
    EXPECT_DOUBLE_EQ(all.m_dLineWeight, ValueOf(kLine, "dWeight").real);
    // The array counts from 0 and the columns from 1: m_C[0] is C1 and m_C[49] is C50.
    EXPECT_STREQ(all.m_C[0], "C1:cv");
    EXPECT_STREQ(all.m_C[49], "C50:cv");

    CSubstData subst;
    // The product join brings in further columns named like those of the order and its line, which
    // makes this the harder mode for the checks below.
    subst.m_bWithProducts = TRUE;
    subst.Open();
    ASSERT_FALSE(subst.IsEOF());
    EXPECT_STREQ(subst.m_Invoice.m_sCode, "sCode:inv");
    EXPECT_STREQ(subst.m_Delivery.m_sFax, "sFax:del");
    EXPECT_STREQ(subst.m_sCurrency, "sCurrency:order") << "not the product's currency";
    EXPECT_STREQ(subst.m_sSKU, "sSKU:line") << "not the product's SKU";
    EXPECT_DOUBLE_EQ(subst.m_dPrice, ValueOf(kLine, "dPrice").real) << "not the product's price";
    EXPECT_STREQ(subst.m_sSupplier, "sSupplier:prod");
    EXPECT_STREQ(subst.m_sSupplier3, "sSupplier3:prod");
    EXPECT_EQ(subst.m_nOrderLineSeq, 100);
}

TEST_F(OrderRecordsetsTest, TheCallersFiltersAndSortsRunOnTheSiteDatabase) {
    Exec("INSERT INTO TCustomer (nCustSeq, sName, nType, nState) VALUES (10, 'Ann', 0, 0)");
    Exec("INSERT INTO TCustomer (nCustSeq, sName, nType, nState) VALUES (11, 'Bob', 1, 0)");
    Exec("INSERT INTO TCustomer (nCustSeq, sName, nType, nState) VALUES (12, 'Acme', 2, 0)");
    // Has the supplier type 2 but state 1, so the supplier lookup has a row to leave out.
    Exec("INSERT INTO TCustomer (nCustSeq, sName, nType, nState) VALUES (13, 'Gone Ltd', 2, 1)");
    // The three orders share their customers and differ in state: 0 for orders 1 and 2, 1 for
    // order 3. The purge and recalculation filters depend on that.
    for (int order : {1, 2, 3}) {
        CString sql;
        sql.Format(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "sOrderID) VALUES (%d, 10, 11, %d, 'Corvex', 'S%d', 'O%d')",
            order, order == 3 ? 1 : 0, order, order);
        Exec(sql);
    }
    // Lines written out of order, so that a missing sort shows.
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemID, nQty) VALUES (1, 102, 'B', 1)");
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemID, nQty) VALUES (1, 101, 'A', 2)");
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemID, nQty) VALUES (3, 103, 'C', 1)");
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemID, nQty) VALUES (2, 104, 'D', 0)");

    struct Case {
        const char* name;
        std::function<std::vector<std::string>(const char* filter, const char* sort)> read;
        const char* filter;
        const char* sort;
        std::vector<std::string> rows;
    };
    // Joins the order number and the item, so line A of order 1 reads 1A. That is enough to show
    // which rows came back and in which sequence.
    auto orderAndItem = [](auto& rs) { return std::to_string(rs.m_nOrderSeq) + rs.m_sItemID.GetString(); };
    auto allData = Reader<CAllData>(orderAndItem, [](CAllData& rs) { rs.m_bOuterJoins = TRUE; });
    auto lineDetail = Reader<COrderLineDetail>(orderAndItem);
    auto substData = Reader<CSubstData>(orderAndItem);
    auto addresses = Reader<CFNKDAddress>([](CFNKDAddress& rs) { return std::string(rs.m_sName); });
    auto orderSet = Reader<CWendleOrderSet>([](CWendleOrderSet& rs) { return std::string(rs.m_sOrderID); });
    auto orderData = Reader<COrderData>([](COrderData& rs) { return std::string(rs.m_sSalesNum); });
    // The expected rows follow from the data above. Import recalculation asks for orders 1 and 3,
    // but order 3 has state 1, which leaves 1A and 1B. Macros with a condition drops B, whose
    // quantity is 1 and not above 1. Order commands sorts by line number, so 3C (103) comes before
    // 2D (104). COrderLineDetail is the one whose filter has to spell out the join between line
    // and order.
    const std::vector<Case> cases{
        {"importer",
         allData,
         "TOrder.nOrderSeq in (1,2)",
         "TOrder.nOrderSeq, TOrderLine.nOrderLineSeq",
         {"1A", "1B", "2D"}},
        {"importer, one order", allData, "TOrder.nOrderSeq = 3", "", {"3C"}},
        {"import recalculation",
         lineDetail,
         "TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq in (1,3) AND TOrder.nState = 0",
         "TOrderLine.nOrderLineSeq",
         {"1A", "1B"}},
        {"postage distribution",
         lineDetail,
         "TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = 3",
         "",
         {"3C"}},
        {"macros", substData, "[TOrder].[nOrderSeq] = 1 ", "TOrderLine.nOrderLineSeq", {"1A", "1B"}},
        {"macros with a condition",
         substData,
         "[TOrder].[nOrderSeq] = 1 AND TOrderLine.nQty > 1",
         "TOrderLine.nOrderLineSeq",
         {"1A"}},
        {"order commands",
         substData,
         "[TOrder].[nOrderSeq] in (2,3)",
         "TOrderLine.nOrderLineSeq",
         {"3C", "2D"}},
        {"weight recalculation",
         substData,
         "TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = 2",
         "",
         {"2D"}},
        {"supplier lookup", addresses, "[nType] = 2 AND [nState] = 0", "", {"Acme"}},
        {"purge", orderSet, "nState = 1", "", {"O3"}},
        {"storefront import", orderData, "sSalesSource = 'Corvex'", "sSalesNum DESC", {"S3", "S2", "S1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows;
        // Rejected SQL arrives as an exception, which ends the test under the name of the case.
        // The list is declared outside the macro so that it is still in scope for the comparison.
        ASSERT_NO_THROW(rows = c.read(c.filter, c.sort));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(OrderRecordsetsTest, AllDataGivesOrdersWithoutLinesOrCustomersOnlyWithOuterJoins) {
    WriteOrderOne();
    // Order 2 has customers but no line; order 3 has neither.
    Exec("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, mNotes) "
         "VALUES (2, 10, 11, 'S2', 'memo 2')");
    // Customers 98 and 99 do not exist, so both customer joins find nothing for this order.
    Exec("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum) VALUES (3, 98, 99, 'S3')");
    struct Case {
        long order;
        BOOL outerJoins;
        long rows;
    };
    // Order 1 is complete and gives one row either way, which shows that the outer joins add no
    // extra row. Orders 2 and 3 appear only with them.
    const std::vector<Case> cases{{1, FALSE, 1}, {1, TRUE, 1},  {2, FALSE, 0},
                                  {2, TRUE, 1},  {3, FALSE, 0}, {3, TRUE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << (c.outerJoins ? " outer" : " inner"));
        CAllData rs;
        rs.m_bOuterJoins = c.outerJoins;
        rs.m_strFilter.Format("TOrder.nOrderSeq = %ld", c.order);
        rs.Open();
        ASSERT_EQ(rs.GetRecordCount(), c.rows);
        // Without a row there is nothing to compare, and order 1 has real values in the fields
        // expected to be blank below.
        if (c.rows == 0 || c.order == 1)
            continue;
        EXPECT_EQ(rs.m_nOrderSeq, c.order);
        CString salesNum;
        salesNum.Format("S%ld", c.order);
        EXPECT_STREQ(rs.m_sSalesNum, salesNum);
        // The columns of a join that found nothing are null and must reach the members as empty
        // text and zero.
        EXPECT_STREQ(rs.m_sItemID, "");
        EXPECT_STREQ(rs.m_sItemTitle, "");
        EXPECT_EQ(rs.m_nQty, 0);
        EXPECT_EQ(rs.m_dPrice, 0);
        EXPECT_STREQ(rs.m_C[0], "");
        // Order 2 keeps its customers although it has no line: one missing join must not blank the
        // others.
        EXPECT_STREQ(rs.m_Invoice.m_sName, c.order == 2 ? "sName:inv" : "");
        EXPECT_STREQ(rs.m_Delivery.m_sName, c.order == 2 ? "sName:del" : "");
    }
}

TEST_F(OrderRecordsetsTest, SubstDataBindsTheSuppliersOnlyWithTheProducts) {
    WriteOrderOne();
    // A second line whose product is unknown still gives its row, without suppliers.
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemID, nProductSeq) VALUES (1, 101, 'X', 77)");
    CSubstData rs;
    rs.m_strSort = "TOrderLine.nOrderLineSeq";
    EXPECT_EQ(rs.m_nFields, CSubstData::kFieldCount);

    rs.m_bWithProducts = TRUE;
    rs.Open();
    EXPECT_EQ(rs.m_nFields, 133u);
    ASSERT_EQ(rs.GetRecordCount(), 2);
    EXPECT_STREQ(rs.m_sSupplier, "sSupplier:prod");
    EXPECT_STREQ(rs.m_sSupplier2, "sSupplier2:prod");
    // Moves from a row with suppliers to one without. The null columns must clear the members, or
    // the second line would show the first one's supplier.
    rs.MoveNext();
    EXPECT_EQ(rs.m_nOrderLineSeq, 101);
    EXPECT_STREQ(rs.m_sSupplier, "");
    EXPECT_STREQ(rs.m_sItemID, "X");
    // Fills the supplier members again just before closing, so that the check after reopening has
    // old text to find if it was not cleared.
    rs.MoveFirst();
    ASSERT_STREQ(rs.m_sSupplier3, "sSupplier3:prod");
    rs.Close();

    // Opened again without the products, nothing of the earlier suppliers is left.
    rs.m_bWithProducts = FALSE;
    // The same object is opened a second time. The count must fall from 133 back to 130, and so
    // must the number of columns queried.
    rs.Open();
    EXPECT_EQ(rs.m_nFields, 130u);
    EXPECT_EQ(rs.GetODBCFieldCount(), 130);
    ASSERT_EQ(rs.GetRecordCount(), 2);
    EXPECT_STREQ(rs.m_sItemID, "sItemID:line");
    // The current line does have a product with suppliers, so blank members prove that they were
    // reset and not merely read from an empty row.
    for (const CString* supplier : {&rs.m_sSupplier, &rs.m_sSupplier2, &rs.m_sSupplier3})
        EXPECT_STREQ(*supplier, "");
}

// A product has a platform row for each platform it sells on; its order line is one row still,
// read with the row of the lowest sub id (one written without a sub id counts as 0).
TEST_F(OrderRecordsetsTest, SubstDataReadsALineOnceWhateverTheNumberOfItsProductsPlatformRows) {
    WriteOrderOne();
    // Reads the product key back as text, 5 here, so that it can be put straight into the
    // statements below.
    const CString product = Value("SELECT nProductSeq FROM TOrderLine");
    struct Case {
        const char* firstSubId;
        const char* secondSubId;
        const char* kept;
    };
    // In 1/9 the first row is kept, and in 7/3 the second, which shows that the lowest sub id
    // decides and not the order of writing. In NULL/2 the missing id counts as 0, less than 2, so
    // the first is kept.
    for (const Case& c : {Case{"1", "9", "first"}, Case{"7", "3", "second"}, Case{"NULL", "2", "first"}}) {
        SCOPED_TRACE(std::string(c.firstSubId) + "/" + c.secondSubId);
        // Removes the platform row of WriteOrderOne and those of the previous case, leaving just
        // the two under test.
        Exec("DELETE FROM TProductMinor");
        Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle) VALUES (" +
             CString(c.firstSubId) + ", " + product + ", 0, 'first'), (" + CString(c.secondSubId) + ", " +
             product + ", 2, 'second')");
        CSubstData rs;
        rs.m_bWithProducts = TRUE;
        // The platform row's columns as a document's sort and filter name them.
        rs.m_strSort = "[TProductMinor].[sTitle]";
        // Asks for the title of the row that should be kept. Had the join chosen the other one,
        // the filter would leave no row at all.
        rs.m_strFilter = CString("[TProductMinor].[sTitle] = '") + c.kept + "'";
        rs.Open();
        EXPECT_EQ(rs.GetRecordCount(), 1);
        EXPECT_STREQ(rs.m_sSupplier, "sSupplier:prod");
        rs.Close();
        // Reads again without the filter, which could itself have hidden a duplicate. Two platform
        // rows must still give the line once.
        rs.m_strFilter.Empty();
        rs.Open();
        EXPECT_EQ(rs.GetRecordCount(), 1);
        rs.Close();
    }
}

TEST_F(OrderRecordsetsTest, OrderColoursFollowWhereTheOrdersLive) {
    // Each of the three colour tables gets one row with its own id, 3, 4 or 5, so the id read back
    // tells which table was used.
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 255, 'Urgent')");
    Exec("CREATE TABLE OrderColor (nID long, nRGB long, sStatus varchar(50), sName varchar(50))");
    Exec("INSERT INTO OrderColor (nID, nRGB, sStatus, sName) VALUES (4, 65280, 'Shipped', 'Green')");
    Exec("CREATE TABLE ZV_OrderColor (nID long, nRGB long, sStatus varchar(50), sName varchar(50))");
    Exec("INSERT INTO ZV_OrderColor (nID, nRGB, sStatus, sName) VALUES (5, 16711680, 'Held', 'Blue')");
    struct Case {
        int storefrontVersion;
        long id;
        long rgb;
        const char* status;
        const char* name;
    };
    // Versions 20 and 19, and 7 and 6, stand on either side of a change of table. From 20 the
    // order database's TColour is read, as for 30; 19 down to 7 use OrderColor, as 75 does; and 6
    // uses ZV_OrderColor.
    const std::vector<Case> cases{
        {30, 3, 255, "Urgent", "Urgent"}, // the order database's own: the name twice
        {20, 3, 255, "Urgent", "Urgent"},   {75, 4, 65280, "Shipped", "Green"},
        {19, 4, 65280, "Shipped", "Green"}, {7, 4, 65280, "Shipped", "Green"},
        {6, 5, 16711680, "Held", "Blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "storefront version " << c.storefrontVersion);
        // Done before the recordset is built and opened, so that it meets the version of this
        // case.
        SetStorefrontVersion(c.storefrontVersion, true);
        // The site's database keeps its name: the version picks the table, not the data source.
        COrderColours rs(&Db().GetDatabase());
        rs.Open();
        ASSERT_EQ(rs.GetRecordCount(), 1);
        EXPECT_EQ(rs.m_nColourSeq, c.id);
        EXPECT_EQ(rs.m_nRGB, c.rgb);
        EXPECT_STREQ(rs.m_sStatus, c.status);
        EXPECT_STREQ(rs.m_sName, c.name);
    }
}

// ---- writing -----------------------------------------------------------------------------------

TEST_F(OrderRecordsetsTest, RecordsetsOverOneTableAddAndChangeRows) {
    WriteOrderOne();
    // The writing recordsets are handed this open database instead of opening the site's
    // connection for themselves.
    CDatabase& db = Db().GetDatabase();
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* query;
        const char* expected;
    };
    // The cases run in turn on the same data, and their order matters. Some open without a filter
    // and change the first row, which is the intended one only while the table holds a single row:
    // the rename comes before the second colour is added, and the changes to order 1 before the
    // storefront order.
    const std::vector<Case> cases{
        {"a connection record is added",
         [&] {
             CConnectionTable rs(&db);
             rs.Open();
             // AddNew starts a blank record and Update writes it. The members have to be assigned
             // between the two, because AddNew clears what they held.
             rs.AddNew();
             rs.m_nConnectID = 2;
             rs.m_sConnect = "#second record";
             rs.Update();
         },
         "SELECT sConnect FROM TConnect WHERE nConnectID = 2", "#second record"},
        {"a supplier is added",
         [&] {
             CFNKDAddress rs(&db);
             rs.Open();
             rs.AddNew();
             rs.m_nCustSeq = 12;
             rs.m_sName = "Acme";
             rs.m_sNotes = "pays late";
             rs.m_nType = 2;
             rs.m_nState = 0;
             rs.Update();
         },
         "SELECT sName & '/' & sNotes & '/' & nType FROM TCustomer WHERE nCustSeq = 12", "Acme/pays late/2"},
        {"a customer's telephone is changed",
         [&] {
             CFNKDAddress rs(&db);
             rs.m_strFilter = "nCustSeq = 11";
             rs.Open();
             // Edit works on the current row, so the filter and Open must have reached customer 11
             // first. Only what is assigned between Edit and Update is changed.
             rs.Edit();
             rs.m_sTel = "0123 456";
             rs.Update();
         },
         "SELECT sTel FROM TCustomer WHERE nCustSeq = 11", "0123 456"},
        {"a note is appended to the memo",
         [&] {
             COrderMemo rs(&db);
             rs.m_strFilter = "nOrderSeq = 1";
             rs.Open();
             rs.Edit();
             rs.m_mNotes += "\r\n2026/05/01 14:30 Paid";
             rs.Update();
         },
         "SELECT mNotes FROM TOrder WHERE nOrderSeq = 1", "mNotes:order\r\n2026/05/01 14:30 Paid"},
        {"a colour is renamed through its name",
         [&] {
             COrderColours rs(&db);
             rs.Open();
             rs.Edit();
             // With this table m_sStatus is read from the name column too and still holds the old
             // text. Updating must store the new name and not let the other member put the old one
             // back.
             rs.m_sName = "Rush";
             rs.Update();
         },
         "SELECT sName FROM TColour WHERE nColourSeq = 3", "Rush"},
        {"a colour is added",
         [&] {
             COrderColours rs(&db);
             rs.Open();
             rs.AddNew();
             rs.m_nColourSeq = 4;
             // Equals 65280, the number the query gives back in decimal.
             rs.m_nRGB = 0x00FF00;
             rs.m_sName = "Green";
             rs.Update();
         },
         "SELECT sName & '/' & nRGB FROM TColour WHERE nColourSeq = 4", "Green/65280"},
        {"a line is marked shipped",
         [&] {
             COrderItemRec rs(&db);
             rs.m_strFilter = "nOrderSeq = 1";
             rs.Open();
             rs.Edit();
             // The query compares the two columns inside the database, which answers 1 for equal,
             // so the test needs no fixed quantity.
             rs.m_nShipped = rs.m_nQty;
             rs.Update();
         },
         "SELECT nShipped = nQty FROM TOrderLine WHERE nOrderLineSeq = 100", "1"},
        {"a refund line is added",
         [&] {
             COrderItemRec rs(&db);
             rs.Open();
             rs.AddNew();
             rs.m_nOrderSeq = 2;
             rs.m_nOrderLineSeq = 200;
             rs.m_sItemTitle = "Refund";
             rs.m_dTotal = -4.5;
             rs.Update();
         },
         "SELECT sItemTitle & '/' & dTotal FROM TOrderLine WHERE nOrderLineSeq = 200", "Refund/-4.5"},
        {"a custom value is set",
         [&] {
             CWOCustom rs(&db);
             rs.m_strFilter = "nOrderSeq = 1";
             rs.Open();
             rs.Edit();
             // Index 20 is column C21, as the array counts from 0.
             rs.m_C[20] = "Delivered";
             rs.Update();
         },
         "SELECT C21 FROM TCustomValues WHERE nOrderSeq = 1", "Delivered"},
        {"an order is marked deleted",
         [&] {
             CWendleOrderSet rs(&db);
             rs.Open();
             rs.Edit();
             rs.m_nState = 1;
             rs.Update();
         },
         "SELECT nState FROM TOrder WHERE nOrderSeq = 1", "1"},
        {"an order's customers are changed",
         [&] {
             CWendleOrderRS rs(&db);
             rs.Open();
             rs.Edit();
             // Only the delivery key is assigned. The result 10/10 shows that the invoice key kept
             // its value of 10.
             rs.m_nDeliverySeq = 10;
             rs.Update();
         },
         "SELECT nInvoiceSeq & '/' & nDeliverySeq FROM TOrder WHERE nOrderSeq = 1", "10/10"},
        {"a storefront order is added",
         [&] {
             COrderData rs(&db);
             rs.Open();
             rs.AddNew();
             rs.m_sSalesSource = "Corvex";
             rs.m_sSalesNum = "S9";
             rs.Update();
         },
         "SELECT COUNT(*) FROM TOrder WHERE sSalesSource = 'Corvex' AND sSalesNum = 'S9'", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_THROW(c.write());
        EXPECT_STREQ(Value(c.query), c.expected);
    }

    // The joined recordsets are read-only.
    for (const RecordsetCase& c : EveryOrderRecordset()) {
        std::string name = c.name;
        // A result other than 0 means that the name does not begin with that text. Testing the
        // beginning keeps the variants with outer joins and with products in the check.
        if (name.find("CAllData") != 0 && name.find("CSubstData") != 0 && name != "COrderLineDetail")
            continue;
        SCOPED_TRACE(name);
        std::unique_ptr<CRecordset> rs = c.make();
        rs->m_strFilter = c.filter;
        rs->Open();
        EXPECT_FALSE(rs->CanUpdate());
        EXPECT_FALSE(rs->CanAppend());
        // CanUpdate and CanAppend only report the state; the attempt itself must be refused too,
        // before any member is changed.
        EXPECT_THROW(rs->Edit(), CDBException);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// ---- buffer lengths ----------------------------------------------------------------------------

TEST_F(OrderRecordsetsTest, LongValuesAreCutToTheBufferWithoutSplittingACharacter) {
    WriteOrderOne();
    // A text column, the row that holds it, the length in bytes at which its member cuts, and a
    // function that reads the member through a new recordset.
    struct Case {
        const char* name;
        const char* table;
        const char* column;
        const char* where;
        int length;
        std::function<CString()> read;
    };
    auto open = [](CRecordset& rs, const char* filter) {
        rs.m_strFilter = filter;
        rs.Open();
    };
    // The functions run later, once for each stored value, after the UPDATE. Each builds its own
    // recordset and returns the text by value, since the recordset is gone when the call ends.
    const std::vector<Case> cases{
        {"CAllData memo", "TOrder", "mNotes", "nOrderSeq = 1", 20000,
         [&] {
             CAllData rs;
             open(rs, "");
             return rs.m_mNotes;
         }},
        {"CAllData item title", "TOrderLine", "sItemTitle", "nOrderLineSeq = 100", 1024,
         [&] {
             CAllData rs;
             open(rs, "");
             return rs.m_sItemTitle;
         }},
        {"CAllData delivery name", "TCustomer", "sName", "nCustSeq = 11", 255,
         [&] {
             CAllData rs;
             open(rs, "");
             return rs.m_Delivery.m_sName;
         }},
        {"CSubstData memo", "TOrder", "mNotes", "nOrderSeq = 1", 20000,
         [&] {
             CSubstData rs;
             open(rs, "");
             return rs.m_mNotes;
         }},
        {"CSubstData item title", "TOrderLine", "sItemTitle", "nOrderLineSeq = 100", 1024,
         [&] {
             CSubstData rs;
             rs.m_bWithProducts = TRUE;
             open(rs, "");
             return rs.m_sItemTitle;
         }},
        {"CSubstData supplier", "TProductMain", "sSupplier2", "nID = 5", 255,
         [&] {
             CSubstData rs;
             rs.m_bWithProducts = TRUE;
             open(rs, "");
             return rs.m_sSupplier2;
         }},
        {"COrderLineDetail shipping instructions", "TOrder", "sShippingInstructions", "nOrderSeq = 1", 256,
         [&] {
             COrderLineDetail rs;
             open(rs, "TOrderLine.nOrderSeq = TOrder.nOrderSeq");
             return rs.m_sShippingInstructions;
         }},
        {"COrderLineDetail item title", "TOrderLine", "sItemTitle", "nOrderLineSeq = 100", 1024,
         [&] {
             COrderLineDetail rs;
             open(rs, "TOrderLine.nOrderSeq = TOrder.nOrderSeq");
             return rs.m_sItemTitle;
         }},
        {"COrderItemRec item title", "TOrderLine", "sItemTitle", "nOrderLineSeq = 100", 1024,
         [&] {
             COrderItemRec rs;
             open(rs, "");
             return rs.m_sItemTitle;
         }},
        {"COrderMemo memo", "TOrder", "mNotes", "nOrderSeq = 1", 20000,
         [&] {
             COrderMemo rs;
             open(rs, "nOrderSeq = 1");
             return rs.m_mNotes;
         }},
        {"CConnectionTable record", "TConnect", "sConnect", "nConnectID = 1", 5000,
         [&] {
             CConnectionTable rs;
             open(rs, "");
             return rs.m_sConnect;
         }},
        {"CFNKDAddress notes", "TCustomer", "sNotes", "nCustSeq = 10", 10000,
         [&] {
             CFNKDAddress rs;
             open(rs, "nCustSeq = 10");
             return rs.m_sNotes;
         }},
        {"CFNKDAddress telephone", "TCustomer", "sTel", "nCustSeq = 10", 255,
         [&] {
             CFNKDAddress rs;
             open(rs, "nCustSeq = 10");
             return rs.m_sTel;
         }},
        {"CWOCustom last value", "TCustomValues", "C50", "nOrderSeq = 1", 255,
         [&] {
             CWOCustom rs;
             open(rs, "");
             return rs.m_C[49];
         }},
        {"COrderColours name", "TColour", "sName", "nColourSeq = 3", 255,
         [&] {
             COrderColours rs;
             open(rs, "");
             return rs.m_sName;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string e = "\xC3\xA9"; // two bytes
        const size_t length = static_cast<size_t>(c.length);
        // Within this loop the name Value means this pair of texts and hides the function that
        // runs a query.
        struct Value {
            std::string stored;
            std::string read;
        };
        // With a length of 255: 265 letters are cut to 255; 253 letters and the two-byte character
        // make exactly 255 and stay whole; after 254 letters that character would need bytes 255
        // and 256, so the text ends at 254.
        const std::vector<Value> values{
            {std::string(length + 10, 'a'), std::string(length, 'a')},
            {std::string(length - 2, 'a') + e, std::string(length - 2, 'a') + e}, // fills the buffer
            // The last character would straddle the end of the buffer: it goes whole.
            {std::string(length - 1, 'a') + e + "tail", std::string(length - 1, 'a')},
        };
        for (const Value& value : values) {
            CString sql;
            sql.Format("UPDATE %s SET %s = '%s' WHERE %s", c.table, c.column, value.stored.c_str(), c.where);
            Exec(sql);
            CString read = c.read();
            // Lengths are counted in bytes on both sides, so half a character left at the end
            // shows up as one byte too many.
            EXPECT_EQ(static_cast<size_t>(read.GetLength()), value.read.size());
            // Compared as a condition, so that a failure prints the short message and not texts of
            // up to 20000 characters.
            EXPECT_TRUE(read == value.read.c_str()) << "the text read is not the whole-character cut";
        }
    }
}

TEST_F(OrderRecordsetsTest, AMemoWrittenWholeIsReadBackCutToItsBuffer) {
    WriteOrderOne();
    // Goes 500 past what the member can take in when reading, to show that the limit does not
    // apply to writing.
    std::string memo(COrderMemo::kNotesLength + 500, 'm');
    {
        // The inner block ends the life of the writing recordset before the text is measured and
        // read again.
        COrderMemo rs;
        rs.m_strFilter = "nOrderSeq = 1";
        rs.Open();
        EXPECT_STREQ(rs.m_nOrderSeq, "1") << "the order key is read as text";
        rs.Edit();
        rs.m_mNotes = memo.c_str();
        ASSERT_TRUE(rs.Update());
    }
    // The length is taken inside the database, so no read buffer is involved: 20000 + 500 shows
    // that the whole memo was stored.
    EXPECT_STREQ(Value("SELECT Len(mNotes) FROM TOrder WHERE nOrderSeq = 1"), "20500");
    COrderMemo rs;
    rs.m_strFilter = "nOrderSeq = 1";
    rs.Open();
    // A reader gets only the first part. Editing the memo from such a reading would start from the
    // shortened text.
    EXPECT_EQ(rs.m_mNotes.GetLength(), COrderMemo::kNotesLength);
}

// ---- other databases and failures --------------------------------------------------------------

TEST_F(OrderRecordsetsTest, PaymentMethodsAreReadFromTheStorefrontConnection) {
    // This data source is separate from the site's, so the test has to create it along with its
    // table before a recordset can read it.
    ASSERT_TRUE(CreateSQLiteDataSource("VQOPCRV", Path("CorvexCatalog.mdb").c_str(), ""));
    CDBAccess store(false, "ODBC;DSN=VQOPCRV");
    ASSERT_TRUE(store.IsOpen());
    ASSERT_TRUE(
        store.Execute("CREATE TABLE PaymentMethods (nID long, bInBuilt Bit, bEnabled Bit, bDefault Bit, "
                      "bAllLocations Bit, nSort long, bDescriptionInPrompts Bit, nPromptPhase long, "
                      "nPromptID long, sDescription varchar(255), bCustomerUseOnly Bit, "
                      "sPreprocessedMethodName varchar(255))"));
    ASSERT_TRUE(
        store.Execute("INSERT INTO PaymentMethods VALUES (3, 0, 0, 0, 0, 1, 0, 0, 0, 'Cheque', 1, 'CHQ')"));
    ASSERT_TRUE(
        store.Execute("INSERT INTO PaymentMethods VALUES (2, 0, 0, 0, 0, 2, 0, 0, 0, 'Old', 0, 'OLD')"));
    // The three rows are written as 3, 2, 1, so the sort has work to do. This one has 3, 4 and 5
    // in its number columns, which would expose members bound to each other's column.
    ASSERT_TRUE(
        store.Execute("INSERT INTO PaymentMethods VALUES (1, 1, 1, 1, 1, 3, 1, 4, 5, 'Card', 0, 'CARD')"));

    // Given the storefront's database explicitly, unlike the order recordsets, which find the
    // site's connection when none is passed.
    CPaymentMethodsSet rs(&store.GetDatabase());
    // Row 1 passes as enabled and row 3 as for customer use only. Row 2 is neither and drops out,
    // leaving two rows that the sort puts as 1, 3.
    rs.m_strFilter = "bEnabled = TRUE OR bCustomerUseOnly = TRUE";
    rs.m_strSort = "nID";
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 2);
    EXPECT_EQ(rs.m_nID, 1);
    EXPECT_STREQ(rs.m_sDescription, "Card");
    EXPECT_EQ(rs.m_bInBuilt, TRUE);
    EXPECT_EQ(rs.m_bDefault, TRUE);
    EXPECT_EQ(rs.m_bAllLocations, TRUE);
    EXPECT_EQ(rs.m_bDescriptionInPrompts, TRUE);
    EXPECT_EQ(rs.m_bCustomerUseOnly, FALSE);
    EXPECT_EQ(rs.m_nSort, 3);
    EXPECT_EQ(rs.m_nPromptPhase, 4);
    EXPECT_EQ(rs.m_nPromptID, 5);
    EXPECT_STREQ(rs.m_sPreprocessedMethodName, "CARD");
    rs.MoveNext();
    EXPECT_EQ(rs.m_nID, 3);
    EXPECT_EQ(rs.m_bEnabled, FALSE);
    EXPECT_EQ(rs.m_bCustomerUseOnly, TRUE);
    EXPECT_EQ(rs.m_nFields, 12u);
}

TEST_F(OrderRecordsetsTest, WithoutTheSiteDataSourceNoRecordsetOpens) {
    const CSiteSession other = MakeSiteSession("Other Shop");
    // The object restores nothing until it goes out of scope, so it needs a name that lasts to the
    // end of the test. The session is declared before it and therefore outlives it.
    CSiteSession::ScopedCurrent otherCurrent(other);
    for (const RecordsetCase& c : EveryOrderRecordset()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRecordset> rs = c.make();
        // A failed Open must surface as an exception and leave the recordset closed, so a caller
        // cannot go on reading as if the table were merely empty.
        EXPECT_THROW(rs->Open(), CDBException);
        EXPECT_FALSE(rs->IsOpen());
    }
    EXPECT_TRUE(boxes.Shown().empty()) << "the caller reports it";
}

TEST_F(OrderRecordsetsTest, AddressFieldTextsFollowTheCustomerExportColumns) {
    Exec("INSERT INTO TCustomer (nCustSeq, sName, sBuyerID, sCompany, sAddress1, sAddress2, sAddress3, "
         "sAddress4, "
         "sCounty, sPostCode, sCountry, sVATNumber, sFax, sTel, sEmail, nType, sCode, sNotes) VALUES (10, "
         "'Name', "
         "'ID', 'Company', 'A1', 'A2', 'A3', 'A4', 'County', 'PC', 'Country', 'VAT', 'Fax', 'Tel', 'Email', "
         "2, "
         "'Code', 'Notes')");
    CFNKDAddress rs;
    rs.Open();
    ASSERT_FALSE(rs.IsEOF());
    // The position in this list is the index given to GetFieldText: 0 is the name, 16 the notes.
    // Index 14 is the numeric type, expected as the text 2.
    const std::vector<std::string> exported{"Name", "ID",     "Company", "A1",      "A2",   "A3",
                                            "A4",   "County", "PC",      "Country", "VAT",  "Fax",
                                            "Tel",  "Email",  "2",       "Code",    "Notes"};
    // Starts one below the valid range of 0 to 16 and ends two above it. Indexes -1, 17 and 18
    // must give empty text.
    for (int index = -1; index <= 18; ++index) {
        SCOPED_TRACE(index);
        std::string expected = index >= 0 && index < 17 ? exported[index] : "";
        EXPECT_EQ(std::string(rs.GetFieldText(index)), expected);
    }
}

} // namespace
