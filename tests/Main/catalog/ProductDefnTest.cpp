#include "Main/catalog/ProductDefn.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class ProductDefnTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
        g_nNewProductsAdded = 0;
    }
    void TearDown() override {
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }
    int LogCount(const std::string& text) const {
        int count = 0;
        for (const CString& line : list.Lines())
            count += std::string(line.GetString()).find(text) != std::string::npos;
        return count;
    }
    std::string Text(const CString& sql) { return std::string(Value(sql).GetString()); }

    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
};

using Fields = std::map<int, CString>;
using Checks = std::vector<std::pair<const char*, const char*>>;

void Fill(CProductDefn& defn, const Fields& fields) {
    for (const auto& [index, text] : fields)
        defn.Field(index) = text;
}

// Products 3 and 7 with platform rows; 7 has stock 10, supplier, pack size 6 and an eBay code.
const std::vector<const char*> kTwoProducts{
    "insert into TProductMain (nID, sSKU, sEAN, nCurrentStock, sSupplier, nSellPackSize, sEbay, dWeight) "
    "values (3, 'THREE', 'EAN3', 1, 'S3', 1, '', 1.5)",
    "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, sDescription) values (1, 3, 0, "
    "'Three', '')",
    "insert into TProductMain (nID, sSKU, sEAN, nCurrentStock, sSupplier, nSellPackSize, sEbay, dWeight) "
    "values (7, 'SEVEN', 'EAN7', 10, 'S7', 6, 'EB7', 2.5)",
    "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, sDescription) values (2, 7, 0, "
    "'Seven', "
    "'Desc7')",
};

TEST_F(ProductDefnTest, SaveFindsUpdatesOrInsertsAsTheFieldsSay) {
    struct Case {
        const char* name;
        std::vector<const char*> setup;
        Fields fields;
        bool onlySet, update;
        long channel;
        bool relativeStock;
        const char* autoSKU;
        long expected;
        Checks checks;
        const char* autoSKUAfter = "";
    };
    const std::vector<Case> cases{
        {"the first product of an empty table is 1",
         {},
         {{1, "A"}, {3, "Ay"}},
         false,
         false,
         -1,
         false,
         "",
         1,
         {{"select count(*) from TProductMinor where nID = 1 and nSellingPlatform = 0", "1"}}},
        {"a new one the highest plus 1 after gaps",
         kTwoProducts,
         {{1, "NEW"}},
         false,
         false,
         -1,
         false,
         "",
         8,
         {{"select sSKU from TProductMain where nID = 8", "NEW"},
          {"select nSellPackSize from TProductMain where nID = 8", "0"}}},
        {"quotes leave the SKU",
         {},
         {{1, "O'K'"}},
         false,
         false,
         -1,
         false,
         "",
         1,
         {{"select sSKU from TProductMain where nID = 1", "OK"}}},
        {"found by SKU and left alone",
         kTwoProducts,
         {{1, "SEVEN"}, {17, "New supplier"}},
         false,
         false,
         -1,
         false,
         "",
         7,
         {{"select sSupplier from TProductMain where nID = 7", "S7"}}},
        {"eBay ignores the EAN and finds by title",
         kTwoProducts,
         {{2, "EAN3"}, {3, "Seven"}},
         false,
         false,
         0,
         false,
         "",
         7,
         {{"select count(*) from TProductMain", "2"}}},
        {"another channel finds by EAN",
         kTwoProducts,
         {{2, "EAN3"}, {3, "Seven"}},
         false,
         false,
         4,
         false,
         "",
         3,
         {}},
        {"found by description", kTwoProducts, {{4, "Desc7"}}, false, false, -1, false, "", 7, {}},
        {"nothing to find by saves nothing",
         kTwoProducts,
         {{5, "9.99"}},
         false,
         true,
         -1,
         false,
         "",
         -1,
         {{"select count(*) from TProductMain", "2"},
          {"select dPrice from TProductMinor where nID = 3", ""}}},
        {"a channel code found in the code column",
         kTwoProducts,
         {{1, "EB7"}, {17, "Changed"}},
         true,
         true,
         0,
         false,
         "",
         7,
         {{"select sSKU from TProductMain where nID = 7", "SEVEN"},
          {"select sSupplier from TProductMain where nID = 7", "Changed"}}},
        {"a channel code that is a SKU updates without rewriting it",
         kTwoProducts,
         {{1, "THREE"}, {17, "Changed"}},
         true,
         true,
         0,
         false,
         "",
         3,
         {{"select sSKU from TProductMain where nID = 3", "THREE"},
          {"select sEbay from TProductMain where nID = 3", "THREE"},
          {"select sSupplier from TProductMain where nID = 3", "Changed"}}},
        {"a new channel product keeps its code",
         {},
         {{1, "CODE"}},
         false,
         false,
         2,
         false,
         "",
         1,
         {{"select sAmazon_sc from TProductMain where nID = 1", "CODE"},
          {"select sSKU from TProductMain where nID = 1", "CODE"}}},
        {"the automatic SKU",
         {},
         {{3, "No SKU"}},
         false,
         false,
         -1,
         false,
         "SKU00001",
         1,
         {{"select sSKU from TProductMain where nID = 1", "SKU00001"}},
         "SKU00002"},
        {"no automatic SKU",
         {},
         {{3, "No SKU"}},
         false,
         false,
         -1,
         false,
         "",
         1,
         {{"select sSKU from TProductMain where nID = 1", ""}}},
        {"only set fields leave the others",
         kTwoProducts,
         {{1, "SEVEN"}, {8, "0.127"}},
         true,
         true,
         -1,
         false,
         "",
         7,
         {{"select dWeight from TProductMain where nID = 7", "0.13"},
          {"select nCurrentStock from TProductMain where nID = 7", "10"},
          {"select sSupplier from TProductMain where nID = 7", "S7"},
          {"select sTitle from TProductMinor where nID = 7", "Seven"}}},
        {"every field written without only set",
         kTwoProducts,
         {{1, "SEVEN"}, {8, "0.127"}},
         false,
         true,
         -1,
         false,
         "",
         7,
         {{"select nCurrentStock from TProductMain where nID = 7", "0"},
          {"select sSupplier from TProductMain where nID = 7", ""},
          {"select sTitle from TProductMinor where nID = 7", ""}}},
        {"a signed stock adds to the stock",
         kTwoProducts,
         {{1, "SEVEN"}, {14, "+5"}},
         true,
         true,
         -1,
         true,
         "",
         7,
         {{"select nCurrentStock from TProductMain where nID = 7", "15"}}},
        {"a signed stock takes from the stock",
         kTwoProducts,
         {{1, "SEVEN"}, {14, "-12"}},
         true,
         true,
         -1,
         true,
         "",
         7,
         {{"select nCurrentStock from TProductMain where nID = 7", "-2"}}},
        {"a signed stock is the stock of a new product",
         {},
         {{1, "N"}, {14, "-2"}},
         true,
         true,
         -1,
         true,
         "",
         1,
         {{"select nCurrentStock from TProductMain where nID = 1", "-2"}}},
        {"by number: a missing one is added with it",
         kTwoProducts,
         {{0, "50"}, {1, "FIFTY"}},
         false,
         true,
         -1,
         false,
         "",
         50,
         {{"select sSKU from TProductMain where nID = 50", "FIFTY"}}},
        {"by number: -1 takes the next",
         kTwoProducts,
         {{0, "-1"}, {1, "NEXT"}},
         false,
         true,
         -1,
         false,
         "",
         8,
         {}},
        {"by number: one that is not is refused",
         kTwoProducts,
         {{0, "0 OR 1=1"}, {1, "SEVEN"}, {17, "X"}},
         true,
         true,
         -1,
         false,
         "",
         -1,
         {{"select count(*) from TProductMain where sSupplier = 'X'", "0"},
          {"select count(*) from TProductMain", "2"}}},
        {"a new platform row beside the default one",
         kTwoProducts,
         {{1, "SEVEN"}, {19, "3"}, {3, "Seven on 3"}},
         false,
         false,
         -1,
         false,
         "",
         7,
         {{"select sTitle from TProductMinor where nID = 7 and nSellingPlatform = 3", "Seven on 3"},
          {"select nSubID from TProductMinor where nSellingPlatform = 3", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from TProductMinor");
        Exec("delete from TProductMain");
        for (const char* sql : c.setup)
            Exec(sql);
        CString autoSKU = c.autoSKU;
        CProductDefn defn(&autoSKU, &Db(), true);
        Fill(defn, c.fields);
        EXPECT_EQ(defn.Save(c.onlySet, false, c.update, c.channel, c.relativeStock), c.expected);
        for (const auto& [sql, expected] : c.checks)
            EXPECT_EQ(Text(sql), expected) << sql;
        if (c.autoSKU[0])
            EXPECT_STREQ(autoSKU, c.autoSKUAfter);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
