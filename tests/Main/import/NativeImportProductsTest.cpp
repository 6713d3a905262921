// A native import that creates products from its lines and lowers their stock, through the product
// definitions and stock control on the import's own connection.
#include "NativeImportFixture.h"

#include "Main/catalog/AddressRules.h"
#include "Main/catalog/ReorderLevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::DelimitedText;
using vqtest::ExportRow;

// Rows are keyed by these heading names, so a name changed here has to change in ProductItem too.
const std::vector<std::string> kProductsColumns = {
    "Order ID", "Invoice Customer", "SKU", "Item title", "Item quantity", "Item total", "Payment status"};

// One product line of an order. Customer, total and payment status are fixed, so rows differ only
// in order number, product and quantity, and two rows with the same order number make one order.
ExportRow ProductItem(const char* order, const char* sku, const char* title, const char* quantity) {
    return {{"Order ID", order},     {"Invoice Customer", "Ann Smith"}, {"SKU", sku},
            {"Item title", title},   {"Item quantity", quantity},       {"Item total", "10.00"},
            {"Payment status", "10"}};
}

class NativeImportProductsTest : public vqtest::NativeImportFileTest {
protected:
    void SetUp() override {
        // GoogleTest runs only the most derived SetUp, so the base's has to be called here, and
        // before the inserts that follow.
        NativeImportFileTest::SetUp();
        // A product the shop has already, kept in stock on its default platform row.
        Exec("insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, nOutOfStockLvl, "
             "sSupplier, nSellPackSize) values (7, 'MUG', 'EAN7', 1, 10, 0, 'Potter', 1)");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle) "
             "values (70, 7, 0, 0, 'Mug')");
        // Import hands these settings to the run as they stand, so a test that wants others
        // changes them before it calls Import. The fixture is built anew for each test, so a
        // change does not carry over.
        settings.createProducts = true;
        settings.updateStock = true;
    }
    Result Import(const char* file, const std::vector<ExportRow>& rows) {
        return Run(WriteFile(file, DelimitedText(kProductsColumns, rows)), settings);
    }
    // Gives the product's nID as text, ready to be joined into further SQL. The SKU goes between
    // the quotes as it is, so callers pass codes without an apostrophe.
    CString ProductOf(const char* sku) {
        return Value(CString("select nID from TProductMain where sSKU = '") + sku + "'");
    }

    Settings settings;
};

TEST_F(NativeImportProductsTest, LinesCreateAndLinkTheirProductsAndLowerStock) {
    const auto first = Import(
        "first.csv", {ProductItem("N1", "MUG", "Mug", "3"), ProductItem("N1", "NEW-1", "Bob's lamp", "2")});
    ASSERT_TRUE(first.ok);
    // Orders are counted, not rows: both rows belong to N1.
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.newProducts, 1) << "the mug was there already";
    EXPECT_EQ(Count("TProductMain"), "2");

    const CString lamp = ProductOf("NEW-1");
    // The number is pasted into the queries below, and an empty one would leave them ending in
    // "nID = ", so the test stops here.
    ASSERT_FALSE(lamp.IsEmpty());
    EXPECT_EQ(Line("N1", "NEW-1", "nProductSeq"), lamp);
    EXPECT_EQ(Line("N1", "MUG", "nProductSeq"), "7");
    EXPECT_EQ(Value("select sTitle from TProductMinor where nID = " + lamp), "Bob's lamp")
        << "one apostrophe";
    EXPECT_EQ(Value("select sFennick from TProductMain where nID = " + lamp), "NEW-1")
        << "the line's code is the channel's code of the product";
    // 10 in stock less the 3 ordered.
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "7");
    EXPECT_EQ(Value("select sSupplier from TProductMain where nID = 7"), "Potter")
        << "a product that is there keeps what the line does not carry";
    EXPECT_FALSE(Logged("Products are not created")) << "no stand-in left";

    // Another order for the same products finds them.
    const auto second = Import(
        "second.csv", {ProductItem("N2", "NEW-1", "Bob's lamp", "1"), ProductItem("N2", "MUG", "Mug", "4")});
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.newProducts, 0);
    EXPECT_EQ(Count("TProductMain"), "2");
    // Finding the lamp again must not give it a second platform row either.
    EXPECT_EQ(Count("TProductMinor", "nID = " + lamp), "1");
    EXPECT_EQ(Line("N2", "NEW-1", "nProductSeq"), lamp);
    // The second run starts from what the first one left: 7 less 4.
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "3");
}

TEST_F(NativeImportProductsTest, WithoutCreatingProductsStockFollowsTheChannelCode) {
    // The mug of SetUp has no channel code. With this one the file can name the product by F-MUG,
    // which is not its SKU.
    Exec("update TProductMain set sFennick = 'F-MUG' where nID = 7");
    settings.createProducts = false;
    const auto result = Import(
        "orders.csv", {ProductItem("N1", "F-MUG", "Mug", "2"), ProductItem("N1", "NONE", "None", "1")});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.newProducts, 0);
    // The line for NONE matches no product and, with creation off, adds none.
    EXPECT_EQ(Count("TProductMain"), "1");
    EXPECT_EQ(Line("N1", "MUG", "nProductSeq"), "7") << "the channel's code turned into the shop's SKU";
    // updateStock is still on from SetUp, so the matched line takes its 2 from the 10.
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "8");
}

TEST_F(NativeImportProductsTest, AnImportRunThenResetsReorderLevelsAndReCasesItsCustomers) {
    // The mug counts its stock days: its reorder level follows what sells, at least 5.
    Exec("update TProductMain set nOutOfStockLvl = 8, bUseStockDays = 1, nStockCalcMode = 0, nReorderDays = "
         "30, "
         "nMinimumLevel = 5, nReorderStockLvl = 0 where nID = 7");
    ExportRow lower = ProductItem("N1", "MUG", "Mug", "3");
    // Only the mug's row has the odd casing. The lamp's row of the same order says "Ann Smith", so
    // the name stored below shows that the first row's is kept.
    lower["Invoice Customer"] = "ann SMITH";
    const auto result = Import("orders.csv", {lower, ProductItem("N1", "LAMP", "Lamp", "1")});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.newProducts, 1);
    const CString lamp = ProductOf("LAMP");
    ASSERT_FALSE(lamp.IsEmpty());
    EXPECT_EQ(Line("N1", "LAMP", "nProductSeq"), lamp);
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "7");
    EXPECT_EQ(result.stockUpdated, "7") << "7 left is at or below the out-of-stock level of 8";

    // The reorder step of the run, over the products the orders drew on.
    CReorderLevels levels(Db(), StockSettings{0, false});
    // The products are passed as one string of numbers, each with a comma before it. The import
    // must have run first, since the step works on the 7 it left in stock.
    EXPECT_STREQ(levels.CalculateReorderLevels(true, "," + lamp + ",7"), "")
        << "7 in stock is above the new out-of-stock level";
    // The level rises from 0 to the minimum of 5, and the 3 sold do not take it higher.
    EXPECT_EQ(Value("select nReorderStockLvl from TProductMain where nID = 7"), "5");
    EXPECT_EQ(Value("select nOutOfStockLvl from TProductMain where nID = 7"), "5")
        << "the out-of-stock level comes down to the new reorder level";
    EXPECT_TRUE(Logged("1 products need their stock updating"));
    EXPECT_TRUE(Logged("Completed Automatic Stock Reorder Levels Calculations"));

    // The next step is told which orders to work on by this string, so an empty one ends the test.
    ASSERT_FALSE(result.importedOrders.IsEmpty());
    EXPECT_EQ(result.importedOrders, Order("N1", "nOrderSeq"));
    EXPECT_EQ(Customer("N1", 0, "sName"), "ann SMITH") << "stored as the file gave it";
    CAddressRules rules;
    // Switches capitalising on for the invoice name alone. Each word then gets a capital and the
    // rest in lower case, so "ann SMITH" turns into "Ann Smith".
    rules.m_nCapitalise[CAddressRules::Name][CAddressRules::Invoice] = 1;
    EXPECT_TRUE(rules.FormatOrderAddresses(&Db(), result.importedOrders));
    EXPECT_EQ(Customer("N1", 0, "sName"), "Ann Smith");
}

} // namespace
