/*
 * Runs product definitions against a real site database and reads the stored rows back with plain
 * SQL. A definition holds numbered text fields; Save finds, updates or adds the product and its
 * platform row from them, while AddFromOrderLine and SaveImportRow start from an order line or a
 * file row instead. The tests pin down which product is found, which columns an update may touch,
 * how numbers are given out and whose transaction the writes belong to. Log lines are caught in a
 * memory list, and the last test starts two child processes that create products at the same time.
 */
#include "Main/catalog/ProductDefn.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "support/ChildProcess.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Adds a captured log to the site database fixture. The list is declared before the object that
// attaches it to g_Log, so it outlives that object even if TearDown is not reached.
class ProductDefnTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
        // The counter is a global that earlier tests in the same process may have raised, so exact
        // counts need it set back here.
        g_nNewProductsAdded = 0;
    }
    void TearDown() override {
        // The log lets go of the list first, before the base class takes the site down.
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }
    // Counts the lines that contain the text; a line holding it twice still counts once.
    int LogCount(const std::string& text) const {
        int count = 0;
        for (const CString& line : list.Lines())
            count += std::string(line.GetString()).find(text) != std::string::npos;
        return count;
    }
    // Returns a std::string so that EXPECT_EQ compares the characters and prints them on failure.
    std::string Text(const CString& sql) { return std::string(Value(sql).GetString()); }

    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
};

using ProductFields = std::map<int, CString>;
using Checks = std::vector<std::pair<const char*, const char*>>;

// Sets just the listed fields and leaves the others empty. A save with onlySet depends on that
// difference, since it passes over empty fields.
void Fill(CProductDefn& defn, const ProductFields& fields) {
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

// Each case starts from emptied tables, fills a definition, saves it once and then compares the
// returned product number and the results of its queries.
TEST_F(ProductDefnTest, SaveFindsUpdatesOrInsertsAsTheFieldsSay) {
    struct Case {
        const char* name;
        std::vector<const char*> setup;
        ProductFields fields;
        // These are the first and third arguments of Save. With onlySet, empty fields leave their
        // columns alone; without update, a product that is found keeps its values.
        bool onlySet, update;
        // The sales channel whose code field 1 carries, or -1 for none, when field 1 is simply the
        // SKU. The cases show channel 0 using the column sEbay and channel 2 sAmazon_sc.
        long channel;
        bool relativeStock;
        // The next automatic SKU, given to a new product that has none. Save moves it on through
        // the pointer, so SKU00001 becomes SKU00002; an empty text means no automatic SKU.
        const char* autoSKU;
        // The product number Save returns, or -1 when nothing could be saved.
        long expected;
        Checks checks;
        const char* autoSKUAfter = "";
    };
    // The field numbers used here are 0 product number, 1 SKU, 2 EAN, 3 title, 4 description, 5
    // price, 8 weight, 14 stock, 17 supplier and 19 platform. As kTwoProducts ends at number 7, a
    // new product there becomes 8. The signed cases start from product 7's stock of 10: +5 gives
    // 15 and -12 gives -2, so stock may go below zero.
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
        // Emptying both tables restarts the numbering, which is why cases without setup expect
        // product 1.
        Exec("delete from TProductMinor");
        Exec("delete from TProductMain");
        for (const char* sql : c.setup)
            Exec(sql);
        // A copy for each case, because Save may change the text it is given.
        CString autoSKU = c.autoSKU;
        CProductDefn defn(&autoSKU, &Db(), true);
        Fill(defn, c.fields);
        EXPECT_EQ(defn.Save(c.onlySet, false, c.update, c.channel, c.relativeStock), c.expected);
        for (const auto& [sql, expected] : c.checks)
            EXPECT_EQ(Text(sql), expected) << sql;
        // Only cases that supply an automatic SKU state what it should be afterwards.
        if (c.autoSKU[0]) {
            EXPECT_STREQ(autoSKU, c.autoSKUAfter);
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The fifteen texts of an imported order line.
CStringArray OrderLine(const char* itemId, const char* title, const char* sku, const char* price = "4.5",
                       const char* weight = "0.25") {
    // The positions that the tests check are 0 item ID, 1 title, 2 SKU or channel code, 4 price, 5
    // VAT rate, 7 shipping cost and 12 weight. Price and weight can be set by the caller, the
    // other figures are fixed.
    CStringArray line;
    for (const char* text :
         {itemId, title, sku, "2", price, "20", "0.9", "1.25", "0", "9.00", "1", "", weight, "0", ""})
        line.Add(text);
    return line;
}

// The same line is handed in twice by separate definitions: the first adds the product and its
// platform row, the second has to find both.
TEST_F(ProductDefnTest, AnOrderLineCreatesItsProductOnceAndCountsIt) {
    CString autoSKU;
    long id = 0;
    CProductDefn first(&autoSKU, &Db(), true);
    EXPECT_STREQ(
        first.AddFromOrderLine(OrderLine("ITEM1", "Blue mug", "MUG-1  "), "GBP", "", id, 4, false, 3.456),
        "MUG-1");
    EXPECT_EQ(id, 1);
    // The item ID lands in sEAN and the code in sFennick, the column of channel 4. The code keeps
    // its trailing spaces there, while the returned SKU has lost them. The cost 3.456 is stored
    // rounded to two places as 3.46.
    const Checks created{{"select sEAN from TProductMain where nID = 1", "ITEM1"},
                         {"select sFennick from TProductMain where nID = 1", "MUG-1  "},
                         {"select nSellPackSize from TProductMain where nID = 1", "1"},
                         {"select dCostPrice from TProductMain where nID = 1", "3.46"},
                         {"select dWeight from TProductMain where nID = 1", "0.25"},
                         {"select sTitle from TProductMinor where nID = 1", "Blue mug"},
                         {"select dPrice from TProductMinor where nID = 1", "4.5"},
                         {"select dShipCost from TProductMinor where nID = 1", "1.25"},
                         {"select dVATRate from TProductMinor where nID = 1", "20.0"},
                         {"select sCurrency from TProductMinor where nID = 1", "GBP"}};
    for (const auto& [sql, expected] : created)
        EXPECT_EQ(Text(sql), expected) << sql;
    // One product raises the counter by one, although two rows were written for it.
    EXPECT_EQ(g_nNewProductsAdded, 1);
    EXPECT_EQ(LogCount("New Product added(Blue mug)"), 1);
    EXPECT_EQ(LogCount("New Additional Product Details added(Blue mug)"), 1);

    // A fresh definition carries nothing over from the first, so the product can only be found
    // through the database.
    CProductDefn again(&autoSKU, &Db(), true);
    EXPECT_STREQ(
        again.AddFromOrderLine(OrderLine("ITEM1", "Blue mug", "MUG-1  "), "GBP", "", id, 4, false, -1.0),
        "MUG-1");
    EXPECT_EQ(id, 1);
    // Finding an existing product must not count as adding one.
    EXPECT_EQ(g_nNewProductsAdded, 1);
    EXPECT_EQ(LogCount("Product already exists (Blue mug)"), 1);
    EXPECT_EQ(LogCount("Product details already exists (Blue mug)"), 1);
    EXPECT_EQ(Text("select count(*) from TProductMain"), "1");
}

TEST_F(ProductDefnTest, AnOrderLineUpdateWritesOnlyWhatTheLineCarries) {
    for (const char* sql : kTwoProducts)
        Exec(sql);
    // Gives the platform row values that an order line has no place for, so that an update which
    // blanked them would be noticed.
    Exec("update TProductMinor set sBrand = 'Acme', sCustVal1 = 'kept' where nID = 3");
    CString autoSKU;
    long id = 0;
    CProductDefn defn(&autoSKU, &Db(), false);
    // The eBay code is not in sEbay but is product 3's SKU.
    EXPECT_STREQ(
        defn.AddFromOrderLine(OrderLine("ITEM9", "New title", "THREE", "7.25"), "EUR", "", id, 0, true, -1.0),
        "THREE");
    EXPECT_EQ(id, 3);
    // The first six values are not the line's to change, the last four come from it. The pack size
    // proves little here, because new products from order lines get 1 as well; product 7 below
    // settles it with 6.
    const Checks kept{{"select sSKU from TProductMain where nID = 3", "THREE"},
                      {"select nCurrentStock from TProductMain where nID = 3", "1"},
                      {"select sSupplier from TProductMain where nID = 3", "S3"},
                      {"select nSellPackSize from TProductMain where nID = 3", "1"},
                      {"select sBrand from TProductMinor where nID = 3", "Acme"},
                      {"select sCustVal1 from TProductMinor where nID = 3", "kept"},
                      {"select sEAN from TProductMain where nID = 3", "ITEM9"},
                      {"select sTitle from TProductMinor where nID = 3", "New title"},
                      {"select dPrice from TProductMinor where nID = 3", "7.25"},
                      {"select sCurrency from TProductMinor where nID = 3", "EUR"}};
    for (const auto& [sql, expected] : kept)
        EXPECT_EQ(Text(sql), expected) << sql;
    // Product 7's pack size 6 survives an update too.
    EXPECT_STREQ(defn.AddFromOrderLine(OrderLine("I7", "Seven", "EB7"), "GBP", "", id, 0, true, -1.0),
                 "SEVEN");
    // The same definition has now taken a second line. Pack size and stock are still those of
    // product 7, so nothing left from product 3 was written into it.
    EXPECT_EQ(Text("select nSellPackSize from TProductMain where nID = 7"), "6");
    EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 7"), "10");
}

TEST_F(ProductDefnTest, ChannelCodesTranslateToTheShopSKU) {
    for (const char* sql : kTwoProducts)
        Exec(sql);
    // No automatic SKU is passed, since a lookup creates no product.
    CProductDefn defn(nullptr, &Db(), false);
    // A code is looked up only in its own channel's column: EB7 is SEVEN on channel 0 but unknown
    // on 4, -1 and 13. An unknown code comes back as it was given. The last code would match any
    // row if it were pasted into the query as SQL; coming back unchanged shows that it was
    // compared as a value.
    struct Case {
        long channel;
        const char* code;
        const char* sku;
    } const cases[] = {
        {0, "EB7", "SEVEN"},
        {0, "EB8", "EB8"},
        {4, "EB7", "EB7"},
        {-1, "EB7", "EB7"},
        {0, "", ""},
        {13, "EB7", "EB7"},
        {0, "' OR ''='", "' OR ''='"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(defn.FindSKUByPlatformCode(c.channel, c.code, c.code), c.sku)
            << c.channel << " " << c.code;
}

// Writes every field of the product's row by the file's headings, as the product export does.
CStringArray ProductExportRow(CDatabase& database, long id) {
    // Reads only the first record, so a product with several platform rows still gives one row. A
    // product that is not there gives a row of empty texts with the full number of columns, which
    // keeps later access by index valid.
    CDBProductDetails rs(&database);
    rs.m_strFilter.Format("[TProductMain].[nID] = %ld", id);
    rs.Open();
    CStringArray row;
    for (int i = 0; i < kProductFileColumns; ++i)
        row.Add(rs.IsEOF() ? CString() : rs.GetFieldText(i));
    return row;
}

// Saves a product with every field filled, exports it, deletes it and imports the exported row.
// Comparing two exports, not the fields, leaves room for the formatting that storage applies.
TEST_F(ProductDefnTest, AnExportedRowReadBackByNumberGivesTheSameRow) {
    CString autoSKU;
    CProductDefn defn(&autoSKU, &Db(), false);
    // Each field gets a text with its own number, so two columns swapped on the way out or in
    // would differ.
    for (int i = 1; i < CProductDefn::kFieldCount; ++i)
        defn.Field(i).Format("t%d", i);
    // These fields take numbers, so the texts above are replaced for them.
    const int numbers[] = {5,  6,  7,  8,  11, 13, 14, 15, 16, 19, 35, 59,
                           60, 76, 77, 78, 79, 80, 81, 82, 83, 84, 87};
    // Makes every number odd, and thus never 0: field 6 and field 7 both get 7, while field 8 gets
    // 9.
    for (int i : numbers)
        defn.Field(i).Format("%d", i % 2 ? i : i + 1);
    defn.Field(5) = "3.5";
    defn.Field(13) = "1";
    defn.Field(76) = "0";
    defn.Field(87) = "1";
    // Field 58 is the number of the platform row. Left empty, it lets the new row take the next
    // free number.
    defn.Field(58) = "";
    ASSERT_EQ(defn.Save(false, false, false, -1, false), 1);
    CStringArray exported = ProductExportRow(Db().GetDatabase(), 1);
    // Starts with one empty heading and opens another at each comma, so the count is the commas
    // plus one. Quotes are not treated specially, so a comma inside a heading would split it.
    std::vector<std::string> headings{""};
    for (const char* c = kProductFileHeading; *c; ++c)
        if (*c == ',')
            headings.emplace_back();
        else
            headings.back().push_back(*c);
    ASSERT_EQ(headings.size(), static_cast<size_t>(kProductFileColumns));
    // Anchors the positions: price at index 4, and the product number at 86, the last of the 87
    // columns.
    EXPECT_EQ(headings[4], "Price");
    EXPECT_EQ(headings[86], "ID");
    // The price went in as 3.5 and is exported with two decimals.
    EXPECT_STREQ(exported.GetAt(4), "3.50");

    // With the tables empty, the import cannot find product 1 and has to add it again under the
    // number in the row.
    Exec("delete from TProductMinor");
    Exec("delete from TProductMain");
    CProductDefn import(&autoSKU, &Db(), false);
    long id = 0;
    // Mode 2 goes by the number in column 86. The result is the SKU, here field 1's text t1, and
    // the product number comes back through id.
    EXPECT_STREQ(import.SaveImportRow(exported, 2, false, id), "t1");
    EXPECT_EQ(id, 1);
    CStringArray again = ProductExportRow(Db().GetDatabase(), 1);
    ASSERT_EQ(again.GetSize(), exported.GetSize());
    for (int i = 0; i < kProductFileColumns; ++i)
        EXPECT_STREQ(again.GetAt(i), exported.GetAt(i)) << "column " << i;
}

// Modes compared: 0 leaves a found product alone, 1 updates the one with the row's SKU, and 2
// updates the one with the row's number.
TEST_F(ProductDefnTest, ImportModesAndShortRows) {
    for (const char* sql : kTwoProducts)
        Exec(sql);
    auto row = [](const char* sku, const char* stock, const char* platform, const char* id) {
        CStringArray r;
        for (int i = 0; i < kProductFileColumns; ++i)
            r.Add("");
        // File columns do not sit at a fixed distance from field numbers: SKU is column 0 and
        // field 1, stock is 14 in both, platform is column 20 and field 19, and the product number
        // is column 86 and field 0.
        r.SetAt(0, sku);
        r.SetAt(2, "Row title");
        r.SetAt(14, stock);
        r.SetAt(20, platform);
        r.SetAt(86, id);
        return r;
    };
    long id = 0;
    CString autoSKU;
    // Tests that count "added" or "already exists" lines pass true here. Refused rows are logged
    // with false as well, as further below.
    CProductDefn mode0(&autoSKU, &Db(), true);
    // Mode 0: the product stays, its missing platform row is added.
    EXPECT_STREQ(mode0.SaveImportRow(row("SEVEN", "99", "2", ""), 0, true, id), "SEVEN");
    EXPECT_EQ(id, 7);
    // The row's 99 is ignored, because this mode does not update a product it finds.
    EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 7"), "10");
    EXPECT_EQ(Text("select sTitle from TProductMinor where nID = 7 and nSellingPlatform = 2"), "Row title");
    EXPECT_EQ(LogCount("Product already exists (Row title)"), 1);

    CProductDefn mode1(&autoSKU, &Db(), false);
    EXPECT_STREQ(mode1.SaveImportRow(row("SEVEN", "+5", "0", "3"), 1, true, id), "SEVEN")
        << "ID read in mode 2 only";
    // The signed figure moved the stock of product 7 from 10 to 15, although the row's last column
    // names product 3.
    EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 7"), "15");

    CProductDefn mode2(&autoSKU, &Db(), false);
    // Found by its number, the product can take a new SKU, which the other two modes would treat
    // as another product. The empty stock column leaves the stored 1 in place.
    EXPECT_STREQ(mode2.SaveImportRow(row("RENAMED", "", "0", "3"), 2, true, id), "RENAMED");
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 3"), "1");

    CStringArray shortRow = row("SHORT", "1", "0", "");
    // Cuts off the last column, the one with the product number. The row is refused as a whole: an
    // empty SKU, -1 as the number, one log line and nothing stored.
    shortRow.SetSize(86);
    CProductDefn shortDefn(&autoSKU, &Db(), false);
    EXPECT_STREQ(shortDefn.SaveImportRow(shortRow, 2, true, id), "");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(LogCount("Product row has 86 columns, 87 needed"), 1);
    EXPECT_EQ(Text("select count(*) from TProductMain where sSKU = 'SHORT'"), "0");
    EXPECT_TRUE(boxes.Shown().empty());
}

// The sign decides: +5 and -12 change the stored figure, while a plain 4 replaces it.
TEST_F(ProductDefnTest, ASignedStockFigureMovesTheStoredStock) {
    struct Case {
        const char* name;
        const char* setup;
        const char* stock;
        bool callerTransaction;
        const char* expected;
    };
    // All cases start from product 7's stock of 10 unless their setup changes it, so -2 inside the
    // caller's transaction gives 8. A null stock is taken as 0, so +3 gives 3 and not null.
    const Case cases[] = {
        {"plus adds", "", "+5", false, "15"},
        {"minus takes", "", "-12", false, "-2"},
        {"no sign sets", "", "4", false, "4"},
        {"empty stock counts as 0", "update TProductMain set nCurrentStock = null where nID = 7", "+3", false,
         "3"},
        {"inside the caller's transaction", "", "-2", true, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from TProductMinor");
        Exec("delete from TProductMain");
        for (const char* sql : kTwoProducts)
            Exec(sql);
        if (*c.setup)
            Exec(c.setup);
        CStringArray row;
        for (int i = 0; i < kProductFileColumns; ++i)
            row.Add("");
        row.SetAt(0, "SEVEN");
        row.SetAt(14, c.stock);
        // The test opens the transaction itself, as a caller importing many rows might, and the
        // save has to work within it.
        if (c.callerTransaction) {
            ASSERT_TRUE(Db().GetDatabase().BeginWriteTrans());
        }
        long id = 0;
        CString autoSKU;
        CProductDefn defn(&autoSKU, &Db(), false);
        EXPECT_STREQ(defn.SaveImportRow(row, 1, true, id), "SEVEN");
        EXPECT_EQ(id, 7);
        if (c.callerTransaction) {
            // Still pending means that the save did not commit on the caller's behalf.
            EXPECT_TRUE(Db().GetDatabase().IsTransactionPending());
            Db().GetDatabase().CommitTrans();
        }
        EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 7"), c.expected);
        // Product 3 keeps its 1, so the change reached only the row that was found.
        EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 3"), "1");
    }
}

// Puts text full of SQL into every field and saves twice. The texts must come back as plain data,
// cut to their column's length, with no apostrophe lost or doubled by either save; only the SKU
// drops its apostrophes.
TEST_F(ProductDefnTest, HostileTextsAreStoredAsCutWithOneApostropheAfterTwoSaves) {
    for (const char* sql : kTwoProducts)
        Exec(sql);
    // 254 letters and an apostrophe make exactly 255 characters, so the apostrophe is the last one
    // that fits and "tail" is cut off. Doubling it for SQL before cutting would split the pair at
    // that very place.
    const CString longTitle = CString(std::string(254, 'x').c_str()) + "'";
    const CString injection = "'; delete from TProductMain; --";
    CString autoSKU;
    CProductDefn defn(&autoSKU, &Db(), true);
    for (int i = 1; i < CProductDefn::kFieldCount; ++i)
        defn.Field(i) = injection;
    defn.Field(3) = longTitle + "tail";
    defn.Field(58) = "";
    // The first pass adds product 8, the second must find and update it. A second pass that added
    // a row would raise the count to 4.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(defn.Save(false, false, true, -1, true), 8);
        EXPECT_EQ(Text("select count(*) from TProductMain"), "3");
        EXPECT_EQ(Text("select sSKU from TProductMain where nID = 8"), "; delete from TProductMain; --");
        EXPECT_EQ(Text("select sTitle from TProductMinor where nID = 8"), std::string(longTitle))
            << "cut at 255";
        EXPECT_EQ(Text("select sEAN from TProductMain where nID = 8"), "'; delete from TProductMain; --");
        // Cut to ten characters, the space after "delete" included. The eBay code below is cut to
        // 30 of the text's 31, so it loses the last dash.
        EXPECT_EQ(Text("select sCurrency from TProductMinor where nID = 8"), "'; delete ");
        EXPECT_EQ(Text("select sCustVal20 from TProductMinor where nID = 8"), std::string(injection));
        EXPECT_EQ(Text("select sEbay from TProductMain where nID = 8"), "'; delete from TProductMain; -");
        // A stock text that is no number counts as 0, and the second pass leaves it at 0.
        EXPECT_EQ(Text("select nCurrentStock from TProductMain where nID = 8"), "0");
        EXPECT_EQ(Text("select sSKU from TProductMain where nID = 7"), "SEVEN") << "nothing else changed";
        EXPECT_EQ(Text("select sTitle from TProductMinor where nID = 3"), "Three");
    }
    // The ID of a row is a number or the row is refused.
    CProductDefn byId(&autoSKU, &Db(), false);
    // A valid row of product 7 with just the number and the supplier changed, so the number is the
    // only reason to refuse it.
    CStringArray row = ProductExportRow(Db().GetDatabase(), 7);
    row.SetAt(86, "0 OR 1=1");
    row.SetAt(18, "Changed");
    long id = 0;
    EXPECT_STREQ(byId.SaveImportRow(row, 2, false, id), "");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(LogCount("Product ID (0 OR 1=1) is not a record number"), 1);
    // If the text had reached a query as a condition, it would have matched every product and
    // given them all this supplier.
    EXPECT_EQ(Text("select count(*) from TProductMain where sSupplier = 'Changed'"), "0");
    EXPECT_TRUE(boxes.Shown().empty());
}

// Save takes part in a transaction the caller has open and leaves its end to the caller; without
// one it opens and commits its own.
TEST_F(ProductDefnTest, NewProductsGoInsideTheCallersOpenTransaction) {
    CString autoSKU;
    {
        CProductDefn defn(&autoSKU, &Db(), false);
        defn.Field(1) = "TX";
        ASSERT_TRUE(Db().GetDatabase().BeginWriteTrans());
        EXPECT_EQ(defn.Save(false, false, false, -1, false), 1);
        EXPECT_TRUE(Db().GetDatabase().IsTransactionPending()) << "the caller's transaction stays open";
        // Undoing the caller's transaction must take both the product and its platform row with
        // it, as the two counts below check.
        Db().GetDatabase().Rollback();
    }
    EXPECT_EQ(Text("select count(*) from TProductMain"), "0");
    EXPECT_EQ(Text("select count(*) from TProductMinor"), "0");
    // Without one, the definition's own short transaction commits.
    CProductDefn defn(&autoSKU, &Db(), false);
    defn.Field(1) = "TX";
    // The number is 1 again, because the rolled-back product left nothing behind.
    EXPECT_EQ(defn.Save(false, false, false, -1, false), 1);
    EXPECT_FALSE(Db().GetDatabase().IsTransactionPending());
    // Reads through a second access object, so the row is seen from outside the one that wrote it.
    CDBAccess other(true);
    EXPECT_EQ(QueryValueText(other, "select sSKU from TProductMain where nID = 1"), "TX");
}

TEST_F(ProductDefnTest, SaveMinorNeedsAProduct) {
    for (const char* sql : kTwoProducts)
        Exec(sql);
    CString autoSKU;
    CProductDefn defn(&autoSKU, &Db(), false);
    defn.Field(3) = "Row";
    // A first argument of -1 means that the product number is in field 0, which is still empty
    // here, so no row is written. An explicit 0 is no product either.
    EXPECT_EQ(defn.SaveMinor(-1, false, true), -1) << "no number in field 0";
    EXPECT_EQ(defn.SaveMinor(0, false, true), -1);
    defn.Field(0) = "7";
    // The result is the platform row's number, not the product's. No platform is set, so platform
    // 0 is used.
    EXPECT_EQ(defn.SaveMinor(-1, true, true), 2) << "the default row of product 7";
    EXPECT_EQ(Text("select sTitle from TProductMinor where nSubID = 2"), "Row");
    // The description field is empty and onlySet is true, so the stored text stays.
    EXPECT_EQ(Text("select sDescription from TProductMinor where nSubID = 2"), "Desc7");
    defn.Field(58) = "1";
    defn.Field(3) = "By sub id";
    // With a row number in field 58, that row is the one written. Field 0 still says 7, but the
    // explicit 3 comes first, and row 1 belongs to product 3.
    EXPECT_EQ(defn.SaveMinor(3, true, true), 1);
    EXPECT_EQ(Text("select sTitle from TProductMinor where nSubID = 1"), "By sub id");
}

} // namespace

// args: SKU prefix, count, "trans" to save each product inside a transaction of the caller's own
// (as an import writes its orders).
VQ_CHILD(create_products) {
    // Runs in a process of its own. Each step that can fail has its own exit code: 2 for beginning
    // the transaction, 3 for the save and 4 for the commit.
    vqtest::ChildSite site;
    const int count = std::stoi(args.at(1));
    // Any other word leaves each save to its own transaction.
    const bool inTransaction = args.at(2) == "trans";
    CDBAccess db(true);
    CString autoSKU;
    for (int i = 0; i < count; ++i) {
        CProductDefn defn(&autoSKU, &db, false);
        // Prefix and counter give A0, A1 and so on. Two children with different prefixes never
        // share a SKU, so each save has to create a product and cannot find one of the other's.
        defn.Field(CProductDefn::fieldSKU) = CString((args.at(0) + std::to_string(i)).c_str());
        if (inTransaction && !db.GetDatabase().BeginWriteTrans())
            return 2;
        if (defn.Save(false, false, false, -1, false) <= 0)
            return 3;
        if (inTransaction && !db.GetDatabase().CommitTrans())
            return 4;
    }
    return 0;
}

namespace {

// A new number is the highest plus 1, so two processes that read the same highest would give the
// same number unless reading and inserting happen under one write lock. One child saves within the
// caller's transaction and the other with the definition's own, so both ways meet.
TEST_F(ProductDefnTest, TwoProgramsCreatingProductsAtOnceGiveNoNumberTwice) {
    constexpr int kEach = 100;
    ASSERT_EQ(vqtest::RunChildren({{"create_products", {"A", std::to_string(kEach), "trans"}},
                                   {"create_products", {"B", std::to_string(kEach), "own"}}}),
              0);
    // 200 rows with 200 different numbers: no product was lost and none shares its number. The
    // platform rows are held to the same count.
    EXPECT_EQ(Text("select count(*) from TProductMain"), std::to_string(2 * kEach));
    EXPECT_EQ(Text("select count(distinct nID) from TProductMain"), std::to_string(2 * kEach));
    EXPECT_EQ(Text("select count(distinct nSubID) from TProductMinor"), std::to_string(2 * kEach));
    // Counts products with no platform row or more than one, which would mean that a row was
    // attached to the wrong product.
    EXPECT_EQ(
        Text("select count(*) from TProductMain m where (select count(*) from TProductMinor n where n.nID = "
             "m.nID) <> 1"),
        "0");
}

} // namespace
