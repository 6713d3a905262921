// The money of native orders: the rate, VAT split out of prices, discount, postage, insurance and
// the totals, as a native file states them and the site keeps them.
#include "NativeImportFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using vqtest::DelimitedText;
using vqtest::ExportRow;

// Writes small native files, imports them and compares the stored money with expected amounts.
// Most checks are table-driven: a case holds a VAT rate, the file's rows and a list of SQL
// statements with their results, and one parameterised test runs them all. AmountsRow fills in
// what a row needs to count as an order, and the two macros build the statements. A separate test
// at the end imports orders first and then runs an update file over them twice, as updates need
// existing orders to work on.
struct Expect {
    // A statement giving one amount, and that amount.
    const char* sql;
    double value;
};

// One import and what it must leave behind. The rows share one order ID, so they form a single
// order however many there are.
struct AmountCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // The rate handed to the import settings. Whether it is used depends on the file: a tax amount
    // of its own turns it off.
    double vatPercentage;
    // Written to the NativeRetailPrices option before the import; the cases below all leave it
    // off.
    bool retailPrices;
    std::vector<ExportRow> rows;
    std::vector<Expect> expect;
};

// CTest names the case by this, not by the bytes of the struct.
void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.name;
}

// The native columns the cases use, in no particular order: the file is read by name.
const std::vector<std::string> kAmountsColumns = {
    "Order ID",      "Invoice Customer", "SubTotal tax", "Total P&P", "Total P&P tax", "Insurance",
    "Insurance Tax", "Total Tax",        "Grand total",  "Discount",  "Item ID",       "SKU",
    "Item title",    "Item quantity",    "Item price",   "Item tax",  "Item total",    "VAT rate",
    "Item weight",   "Total weight"};

// Takes the fields by value, so the caller's row is not changed.
ExportRow AmountsRow(const char* order, ExportRow fields) {
    // Assignment overwrites an order ID that the fields already hold, whereas emplace on the next
    // line adds the customer only if none is given.
    fields["Order ID"] = order;
    fields.emplace("Invoice Customer", "Ann Smith");
    return fields;
}

// Both macros join string literals at compile time, so their arguments must be literals too.
// Neither statement names an order, which is enough while a case imports just one; within it a SKU
// must not occur twice.
#define LINE(column, sku) "select " column " from TOrderLine where sSKU = '" sku "'"
#define ORDER(column) "select " column " from TOrder"

class NativeImportAmountsTest : public vqtest::NativeImportFileTest,
                                public ::testing::WithParamInterface<AmountCase> {};

TEST_P(NativeImportAmountsTest, FileAmountsBecomeTheOrdersMoney) {
    const AmountCase& c = GetParam();
    // Set before Run, so that the import starts with the case's option already in place.
    SetOption("NativeRetailPrices", c.retailPrices ? 1 : 0);
    Settings settings;
    settings.vatPercentage = c.vatPercentage;
    const auto result = Run(WriteFile("orders.csv", DelimitedText(kAmountsColumns, c.rows)), settings);
    ASSERT_TRUE(result.ok);
    // Rows with the same order ID count as one order, so a file with two item rows still gives 1.
    EXPECT_EQ(result.count, 1);
    // The tolerance is well under a penny, so amounts must be stored rounded: a discount of 5 /
    // 1.2 = 4.1667 would not pass for 4.17.
    for (const Expect& e : c.expect)
        EXPECT_NEAR(Money(Value(e.sql)), e.value, 0.001) << e.sql;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeImportAmountsTest,
    ::testing::Values(
        // The configured rate splits VAT out of an item total that includes it.
        AmountCase{"RateSplitsTheItemTotal",
                   20.0,
                   false,
                   {AmountsRow("A1", {{"SubTotal tax", "0"},
                                      {"Total P&P tax", "0"},
                                      {"Insurance Tax", "0"},
                                      {"SKU", "LAMP"},
                                      {"Item quantity", "1"},
                                      {"Item total", "12.00"}})},
                   {{LINE("dTotal", "LAMP"), 10.00},
                    {LINE("dPrice", "LAMP"), 10.00},
                    {LINE("dTax", "LAMP"), 2.00},
                    {LINE("dVAT", "LAMP"), 20.0},
                    {ORDER("dSubTotal"), 10.00},
                    {ORDER("dSubTotalTax"), 2.00},
                    {ORDER("dGrandTotal"), 12.00}}},
        // A tax of its own in the file: no rate, nothing split, the item tax as the file gives it.
        AmountCase{"FileTaxesTurnTheRateOff",
                   20.0,
                   false,
                   {AmountsRow("A1", {{"SubTotal tax", "1.00"},
                                      {"SKU", "LAMP"},
                                      {"Item quantity", "1"},
                                      {"Item total", "12.00"}})},
                   {{LINE("dTotal", "LAMP"), 12.00},
                    {LINE("dTax", "LAMP"), 0.0},
                    {LINE("dVAT", "LAMP"), 0.0},
                    {ORDER("dSubTotal"), 12.00}}},
        // The file's total tax wins over the items' taxes.
        AmountCase{"TotalTaxSetsTheSubTotalTax",
                   0.0,
                   false,
                   {AmountsRow("A1", {{"Total Tax", "5.00"},
                                      {"Total P&P", "4.00"},
                                      {"Total P&P tax", "1.00"},
                                      {"SKU", "LAMP"},
                                      {"Item quantity", "1"},
                                      {"Item price", "20.00"},
                                      {"Item tax", "0.50"}})},
                   {{ORDER("dSubTotalTax"), 4.00},
                    {ORDER("dTotalTax"), 5.00},
                    {ORDER("dTotalPnP"), 4.00},
                    {ORDER("dTotalPnPTax"), 1.00}}},
        // A missing price comes from the total, a missing total from the price.
        AmountCase{"PriceAndTotalFillEachOther",
                   0.0,
                   false,
                   {AmountsRow("A1", {{"SKU", "BOWL"}, {"Item quantity", "3"}, {"Item total", "30.00"}}),
                    AmountsRow("A1", {{"SKU", "CUP"}, {"Item quantity", "2"}, {"Item price", "4.00"}})},
                   {{LINE("dPrice", "BOWL"), 10.00},
                    {LINE("dTotal", "BOWL"), 30.00},
                    {LINE("dPrice", "CUP"), 4.00},
                    {LINE("dTotal", "CUP"), 8.00},
                    {ORDER("dSubTotal"), 38.00},
                    {ORDER("nTotalItems"), 5}}},
        // The discount line is negative and has its VAT split out like any price.
        AmountCase{"DiscountLineWithVat",
                   20.0,
                   false,
                   {AmountsRow("A1", {{"Discount", "5.00"},
                                      {"SKU", "LAMP"},
                                      {"Item quantity", "1"},
                                      {"Item price", "10.00"}})},
                   {{LINE("dPrice", "DSCNT"), -4.17},
                    {LINE("dTotal", "DSCNT"), -4.17},
                    {LINE("dTax", "DSCNT"), -0.83},
                    {LINE("dVAT", "DSCNT"), 20.0},
                    {LINE("nQty", "DSCNT"), 1},
                    {LINE("dPrice", "LAMP"), 8.33},
                    {ORDER("dSubTotal"), 4.16},
                    {ORDER("dSubTotalTax"), 0.84}}},
        // Without a total weight, the order weighs what its items do.
        AmountCase{"WeightFromTheItems",
                   0.0,
                   false,
                   {AmountsRow("A1", {{"SKU", "BOWL"}, {"Item quantity", "1"}, {"Item weight", "0.75"}}),
                    AmountsRow("A1", {{"SKU", "CUP"}, {"Item quantity", "1"}, {"Item weight", "0.75"}})},
                   {{LINE("dWeight", "CUP"), 0.75}, {ORDER("dWeight"), 1.50}}},
        AmountCase{"TotalWeightIsKept",
                   0.0,
                   false,
                   {AmountsRow("A1", {{"Total weight", "2.5"},
                                      {"SKU", "BOWL"},
                                      {"Item quantity", "1"},
                                      {"Item weight", "0.75"}})},
                   {{ORDER("dWeight"), 2.50}}},
        // Insurance and postage add to the grand total with their taxes.
        AmountCase{"InsuranceAndPostageInTheGrandTotal",
                   0.0,
                   false,
                   {AmountsRow("A1", {{"Insurance", "3.00"},
                                      {"Insurance Tax", "0.50"},
                                      {"Total P&P", "4.00"},
                                      {"Total P&P tax", "0.80"},
                                      {"SKU", "LAMP"},
                                      {"Item quantity", "2"},
                                      {"Item price", "5.00"},
                                      {"Item tax", "1.00"}})},
                   {{ORDER("dInsurance"), 3.00},
                    {ORDER("dInsuranceTax"), 0.50},
                    {ORDER("dTotalTax"), 2.30},
                    {ORDER("dGrandTotal"), 19.30}}}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

// For tests that import more than one file into the same site, which the one-file cases above
// cannot express.
class NativeImportUpdateAmountsTest : public vqtest::NativeImportFileTest {
protected:
    // Uses the same full column list for each file, whatever the rows fill in.
    std::string File(const char* name, const std::vector<ExportRow>& rows) {
        return WriteFile(name, DelimitedText(kAmountsColumns, rows));
    }
};

TEST_F(NativeImportUpdateAmountsTest, UpdateOnlyWritesInsuranceThatIsGivenAndReplacesTheDiscount) {
    // Both orders start with an insurance of 2.00, but only A1 has a discount, so there is one
    // discount line to replace.
    ASSERT_TRUE(
        Run(File(
                "orders.csv",
                {AmountsRow(
                     "A1",
                     {{"Insurance", "2.00"}, {"Discount", "5.00"}, {"SKU", "LAMP"}, {"Item price", "10.00"}}),
                 AmountsRow("B1", {{"Insurance", "2.00"}, {"SKU", "LAMP"}, {"Item price", "10.00"}})}))
            .ok);
    ASSERT_EQ(Count("TOrderLine", "sItemID = 'DSCNT'"), "1");
    // Taken after the first import, as the update must add none to it.
    const CString customers = Count("TCustomer");

    Settings update;
    update.updateOnly = true;
    // A1 changes both amounts. B1 brings only its order ID and the customer name that AmountsRow
    // adds, so it shows what an update leaves alone.
    const std::string changes =
        File("changes.csv",
             {AmountsRow("A1", {{"Insurance", "3.00"}, {"Discount", "6.00"}}), AmountsRow("B1", {})});
    // The second run repeats the same file. A discount that was added instead of replaced would
    // show up as a further line.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto result = Run(changes, update);
        ASSERT_TRUE(result.ok);
        // Both orders count in each run, even B1, which brings no amounts, and A1 the second time,
        // when its values are already stored.
        EXPECT_EQ(result.count, 2) << "updates count as imported";
        EXPECT_DOUBLE_EQ(Money(Order("A1", "dInsurance")), 3.00);
        // A missing insurance must not be taken for zero, which would wipe the 2.00 from the first
        // import.
        EXPECT_DOUBLE_EQ(Money(Order("B1", "dInsurance")), 2.00) << "none given, none written";
        EXPECT_EQ(Count("TOrderLine", "sItemID = 'DSCNT'"), "1") << "the discount line is replaced";
        // The new discount stands alone: -6.00, not the old -5.00 and not the two added together.
        EXPECT_DOUBLE_EQ(Money(Line("A1", "DSCNT", "dTotal")), -6.00);
        // The two are the LAMP lines of the first import, one for each order.
        EXPECT_EQ(Count("TOrderLine", "sItemID <> 'DSCNT'"), "2") << "no item lines in an update";
        // The update rows do carry a customer name, and it must still create no customer row.
        EXPECT_EQ(Count("TCustomer"), customers) << "no customers in an update";
    }
}

} // namespace

// The file's own macros end here: test files are compiled together in batches.
#undef LINE
#undef ORDER
