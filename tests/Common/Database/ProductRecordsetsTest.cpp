/*
 * Runs CDBProductDetails against rows that the tests insert themselves into TProductMain and
 * TProductMinor, two tables tied by nID. One test reads the joined rows through the recordset's
 * members, the other reads one joined row through GetFieldText. The second is driven by a single
 * list of column names: a column's position gives its index, its table and, for numbers, its
 * stored value, and its first letter gives the format expected back.
 */
#include "Common/Database/DBProductDetails.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The columns behind GetFieldText's indices 0 to 86, in order.
const std::vector<std::string> kFieldColumns = [] {
    // Position is the meaning here: an entry moved or left out shifts every later index. These
    // first 25 take indices 0 to 24, the images below 25 to 29.
    std::vector<std::string> columns{"sSKU",
                                     "sEAN",
                                     "sTitle",
                                     "sDescription",
                                     "dPrice",
                                     "dShipCost",
                                     "dVATRate",
                                     "dWeight",
                                     "sCurrency",
                                     "sType",
                                     "dCostPrice",
                                     "dShipCostPrice",
                                     "sBinLocation",
                                     "bUseStockControl",
                                     "nCurrentStock",
                                     "nSiteStock",
                                     "nReorderStockLvl",
                                     "nOutOfStockLvl",
                                     "sSupplier",
                                     "sNotes",
                                     "nSellingPlatform",
                                     "sBrand",
                                     "sManufacturer",
                                     "sProductType",
                                     "sCondition"};
    for (int i = 1; i <= 5; ++i)
        columns.push_back("sImage" + std::to_string(i));
    // Indices 30 to 38. ASIN, at 38, has no type letter in front, so the test has to name it
    // wherever it looks at the first letter.
    for (const char* c : {"sSearchTerms", "sWebPage", "sCategory", "sSellingFormat", "sDuration",
                          "sAvailability", "dOriginalPrice", "sShippingDest", "ASIN"})
        columns.push_back(c);
    for (int i = 1; i <= 20; ++i)
        columns.push_back("sCustVal" + std::to_string(i));
    // Indices 59 to 86, after sCustVal1 to sCustVal20 at 39 to 58. nID comes last, at 86.
    for (const char* c : {"sCorvex",        "sAmazon_mp",    "sAmazon_sc",         "sCube_cart",
                          "sEbay",          "sEbid",         "sFennick",           "sOscommerce",
                          "sPlaytrade",     "sRoman_cart",   "sEdirectory",        "sInterspire",
                          "sXCart",         "sSupplier2",    "sSupplier3",         "bUseStockDays",
                          "nLeadTimeDays",  "nReorderDays",  "nStockCalcMode",     "nStockCalcDays",
                          "nStockPackSize", "bAddLeadTime",  "nMinimumLevel",      "nSellPackSize",
                          "sComponentID",   "sComponentQty", "bComponentsOnOrder", "nID"})
        columns.push_back(c);
    return columns;
}();

// TProductMinor's fields among them; the others are TProductMain's.
bool IsMinorField(size_t index) {
    // The tables are interleaved: nCurrentStock at 14 belongs to TProductMain, nSiteStock at 15 to
    // TProductMinor. The long run goes from nSellingPlatform at 20 to sCustVal20 at 58.
    return (index >= 2 && index <= 6) || index == 8 || index == 15 || (index >= 20 && index <= 58);
}

// Rows are linked only by the id passed in: AddMinor with the id of an earlier AddProduct gives
// that product a platform row, and subId tells such rows apart.
class ProductRecordsetsTest : public vqtest::SiteDatabaseTest {
protected:
    void AddProduct(long id, const char* sku) {
        CString sql;
        sql.Format("INSERT INTO TProductMain (nID, sSKU, nState) VALUES (%ld, '%s', 0)", id, sku);
        Exec(sql);
    }
    void AddMinor(long subId, long id, int platform, const char* title) {
        CString sql;
        sql.Format(
            "INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle, nState) VALUES (%ld, %ld, "
            "%d, '%s', 0)",
            subId, id, platform, title);
        Exec(sql);
    }
};

// Product ONE has no platform row and must drop out of the join, while TWO has two and must come
// back twice with the same SKU.
TEST_F(ProductRecordsetsTest, TheJoinGivesOneRowPerPlatformRowAndNoneWithout) {
    AddProduct(1, "ONE");
    AddProduct(2, "TWO");
    AddMinor(10, 2, 0, "two default");
    AddMinor(11, 2, 2, "two on platform 2");
    CDBProductDetails rs(&Db().GetDatabase());
    // Set before Open, which builds the query from it. Without a sort the database may return the
    // two rows in either order, and the comparison below depends on order.
    rs.m_strSort = "nSubID";
    rs.Open();
    std::vector<std::string> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back(std::string(rs.m_sSKU) + "/" + std::to_string(rs.m_nSellingPlatform) + "/" +
                       std::to_string(rs.m_nSubID));
    EXPECT_EQ(rows, (std::vector<std::string>{"TWO/0/10", "TWO/2/11"}));
}

// Stores a value of its own kind in each column, then compares GetFieldText for every index with
// the text worked out from the same name and index. A swapped pair of text columns, for instance,
// shows up as the wrong name.
TEST_F(ProductRecordsetsTest, FieldTextFollowsTheProductFileHeadingsAndFormats) {
    ASSERT_EQ(kFieldColumns.size(), 87u);
    // Every column a value that tells it apart: texts their name, numbers their index.
    CString mainNames = "nState", mainValues = "0", minorNames = "nSubID,nState", minorValues = "40,0";
    for (size_t i = 0; i < kFieldColumns.size(); ++i) {
        const std::string& column = kFieldColumns[i];
        CString value;
        // nID must come before the letter rules, which would store its index 86 and leave the main
        // row without the partner inserted below with 7.
        if (column == "nID")
            value = "7";
        else if (column[0] == 's' || column == "ASIN")
            value.Format("'%s text'", column.c_str());
        else if (column[0] == 'd')
            value.Format("%zu.5", i);
        else if (column[0] == 'b')
            value = column == "bUseStockDays" ? "0" : "2";
        else
            value.Format("%zu", i);
        CString& names = IsMinorField(i) ? minorNames : mainNames;
        CString& values = IsMinorField(i) ? minorValues : mainValues;
        // The comma can always go in front, because both lists start with a column already in
        // them.
        names += ",";
        names += column.c_str();
        values += ",";
        values += value;
    }
    Exec("INSERT INTO TProductMain (" + mainNames + ") VALUES (" + mainValues + ")");
    // nID is written out here because the loop puts it, as index 86, only in the TProductMain
    // list.
    Exec("INSERT INTO TProductMinor (nID," + minorNames + ") VALUES (7," + minorValues + ")");

    CDBProductDetails rs(&Db().GetDatabase());
    // Both tables have an nID, so the filter has to say which one it means.
    rs.m_strFilter = "[TProductMain].[nID] = 7";
    rs.Open();
    ASSERT_FALSE(rs.IsEOF());
    for (size_t i = 0; i < kFieldColumns.size(); ++i) {
        const std::string& column = kFieldColumns[i];
        SCOPED_TRACE(column);
        std::string expected;
        // The two named b columns are tested ahead of the general b rule, which would expect 1 for
        // them. Examples: dPrice at index 4 is stored as 4.5 and read as 4.50, bUseStockControl is
        // stored as 2 and read as 1.
        if (column == "nID")
            expected = "7";
        else if (column[0] == 's' || column == "ASIN")
            expected = column + " text";
        else if (column[0] == 'd')
            expected = std::to_string(i) + ".50"; // two places
        else if (column == "bAddLeadTime")
            expected = "2"; // its number, not a flag
        else if (column == "bUseStockDays")
            expected = "0";
        else if (column[0] == 'b')
            expected = "1"; // 2 stored, a flag shown
        else
            expected = std::to_string(i);
        EXPECT_EQ(std::string(rs.GetFieldText(static_cast<int>(i))), expected);
    }
    // 87 is the first index past the list. Indices outside it, negative ones included, give an
    // empty text.
    for (int outside : {87, 88, 1000, -1})
        EXPECT_TRUE(rs.GetFieldText(outside).IsEmpty()) << outside;
}

} // namespace
