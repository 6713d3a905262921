// Shop exports read through the native importer: each file is written in the export's own
// columns, read by its format's preset header, and checked by the orders, lines and customers
// it leaves in the site.
#include "NativeImportFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::DelimitedText;
using vqtest::ExportRow;
using vqtest::HeadingNames;

// The export's header is replaced whole by the preset, so for the layouts read by position its
// names are placeholders; a file whose header were read as it stands would import nothing.
std::string PositionalExport(long format, const std::vector<ExportRow>& rows, char delimiter = ',') {
    // The delimiter has to be the one the preset heading is written with, or the heading would not
    // split into its columns. The names found are also the keys the rows must use.
    const std::vector<std::string> names = HeadingNames(GetShopFormatPreset(format).heading, delimiter);
    // Written first with the real names, so that each value lands in the column its key stands
    // for; only then is the header line exchanged.
    std::string text = DelimitedText(names, rows, delimiter);
    // Becomes "Field 1,Field 2,Field 3" and so on, one name for each preset column, with no
    // delimiter before the first.
    std::string header;
    for (size_t i = 0; i < names.size(); ++i)
        header += (i ? std::string(1, delimiter) : std::string()) + "Field " + std::to_string(i + 1);
    // The cut starts at the first line break and keeps it, so the new header needs none of its
    // own. This relies on the header line ending in CR LF and on no heading name containing one.
    return header + text.substr(text.find("\r\n"));
}

// The preset header stands in for this one when the file is read, so the order of the names
// matters as much as their number: an entry added, dropped or moved would shift the values after
// it into other fields.
const std::vector<std::string> kMagentoColumns = {"Order Number",
                                                  "Order Date",
                                                  "Order Status",
                                                  "Order Purchased From",
                                                  "Order Payment Method",
                                                  "Order Shipping Method",
                                                  "Order Subtotal",
                                                  "Order Tax",
                                                  "Order Shipping",
                                                  "Order Discount",
                                                  "Order Grand Total",
                                                  "Order Paid",
                                                  "Order Refunded",
                                                  "Order Due",
                                                  "Total Qty Items Ordered",
                                                  "Customer Name",
                                                  "Customer Email",
                                                  "Shipping Name",
                                                  "Shipping Company",
                                                  "Shipping Street",
                                                  "Shipping Zip",
                                                  "Shipping City",
                                                  "Shipping State",
                                                  "Shipping State Name",
                                                  "Shipping Country",
                                                  "Shipping Country Name",
                                                  "Shipping Phone Number",
                                                  "Billing Name",
                                                  "Billing Company",
                                                  "Billing Street",
                                                  "Billing Zip",
                                                  "Billing City",
                                                  "Billing State",
                                                  "Billing State Name",
                                                  "Billing Country",
                                                  "Billing Country Name",
                                                  "Billing Phone Number",
                                                  "Order Item Increment",
                                                  "Item Name",
                                                  "Item Status",
                                                  "Item SKU",
                                                  "Item Options",
                                                  "Item Original Price",
                                                  "Item Price",
                                                  "Item Qty Ordered",
                                                  "Item Qty Invoiced",
                                                  "Item Qty Shipped",
                                                  "Item Qty Canceled",
                                                  "Item Qty Refunded",
                                                  "Item Tax",
                                                  "Item Discount",
                                                  "Item Total"};

// Read by name: the order here is the shop's, with a column of its own that no list keeps.
const std::vector<std::string> kEkmColumns = {"OrderNumber",
                                              "OrderDate",
                                              "OrderGateway",
                                              "CustomerID",
                                              "TotalTax",
                                              "TotalDelivery",
                                              "TotalDiscounts",
                                              "SubTotal",
                                              "TotalCost",
                                              "BillingEmailAddress",
                                              "BillingFirstName",
                                              "BillingLastName",
                                              "BillingCompanyName",
                                              "BillingAddress1",
                                              "BillingAddress2",
                                              "BillingTown",
                                              "BillingCounty",
                                              "BillingCountry",
                                              "BillingPostCode",
                                              "BillingTelephone",
                                              "ShippingCompany",
                                              "ShippingFirstName",
                                              "ShippingLastName",
                                              "ShippingAddress1",
                                              "ShippingAddress2",
                                              "ShippingTown",
                                              "ShippingCounty",
                                              "ShippingCountry",
                                              "ShippingPostCode",
                                              "DeliveryMethod",
                                              "Discounts",
                                              "CheckoutFields",
                                              "Notes",
                                              "Status",
                                              "TransactionID",
                                              "TransactionStatus",
                                              "OrderStatusColour",
                                              "ProductID",
                                              "ProductName",
                                              "ProductCode",
                                              "ProductOptions",
                                              "ProductPrice",
                                              "ProductDiscount",
                                              "ProductDelivery",
                                              "ProductQuantity",
                                              "ProductRRP"};

// The columns are written in this order, and a row's keys must match the names to the letter, long
// ones included. The test fills only some of them.
const std::vector<std::string> kPayPalColumns = {"Date",
                                                 "Time",
                                                 "Time Zone",
                                                 "Name",
                                                 "Type",
                                                 "Status",
                                                 "Currency",
                                                 "Gross",
                                                 "Fee",
                                                 "Net",
                                                 "From Email Address",
                                                 "To Email Address",
                                                 "Transaction ID",
                                                 "Shipping Address",
                                                 "Address Status",
                                                 "Item Title",
                                                 "Item ID",
                                                 "Postage and Packaging Amount",
                                                 "Insurance Amount",
                                                 "Sales Tax",
                                                 "Reference Txn ID",
                                                 "Invoice Number",
                                                 "Receipt ID",
                                                 "Balance",
                                                 "Address Line 1",
                                                 "Address Line 2/District/Neighbourhood",
                                                 "Town/City",
                                                 "State/Province/Region/County/Territory/Prefecture/Republic",
                                                 "Postcode",
                                                 "Country",
                                                 "Contact Phone Number",
                                                 "Subject",
                                                 "Postal Address"};

// Adds nothing to the fixture but a suite name of its own. Each test picks its format or settings
// first, then writes a file, runs the import and reads back what was stored.
class NativeImportShopsTest : public vqtest::NativeImportFileTest {};

// Magento repeats the order number on a row for each item. The first row carries the order's
// fields and the first item, the second row another item, and the import has to join them into one
// order with two lines.
TEST_F(NativeImportShopsTest, MagentoRowsOfOneOrderBecomeItsLines) {
    // The columns are matched by position, so a list of another length than the preset would put
    // values into the wrong fields and make the checks below meaningless.
    EXPECT_EQ(HeadingNames(GetShopFormatPreset(kFormatMagento).heading).size(), kMagentoColumns.size());
    UseShopFormat(kFormatMagento);
    // "Order Subtotal" is left out on purpose of the checks below: the 20.00 expected for it can
    // then only come from the lines.
    ExportRow order = {{"Order Number", "100000051"},
                       {"Order Date", "21 Mar 2024 10:15"},
                       {"Order Status", "processing"},
                       {"Order Payment Method", "PayPal"},
                       {"Order Shipping Method", "Royal Mail"},
                       {"Order Tax", "4.00"},
                       {"Order Shipping", "5.00"},
                       {"Order Grand Total", "29.00"},
                       {"Customer Email", "ann@example.com"},
                       {"Shipping Name", "Bob Smith"},
                       {"Shipping Street", "2 Low Lane"},
                       {"Shipping Zip", "AB1 2CD"},
                       {"Shipping Country", "GB"},
                       {"Shipping Country Name", "United Kingdom"},
                       {"Billing Name", "Ann Smith"},
                       {"Billing Street", "1 High St"},
                       {"Billing Zip", "XY9 8ZW"},
                       {"Billing Country Name", "United Kingdom"},
                       {"Item Name", "Mug"},
                       {"Item SKU", "MUG"},
                       {"Item Price", "10.00"},
                       {"Item Qty Ordered", "1"},
                       {"Item Tax", "2.00"},
                       {"Item Total", "10.00"}};
    // Carries a billing name that differs from the first row's, to show that a later row of the
    // same order adds its item and nothing else.
    ExportRow second = {{"Order Number", "100000051"}, {"Billing Name", "Not read"},
                        {"Item Name", "Plate"},        {"Item SKU", "PLT"},
                        {"Item Price", "5.00"},        {"Item Qty Ordered", "2"},
                        {"Item Tax", "2.00"},          {"Item Total", "10.00"}};
    // The order of the rows matters, since the order's own fields are taken from the first.
    const auto result = Run(WriteFile("magento.csv", DelimitedText(kMagentoColumns, {order, second})));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 1);
    // Lines gives each line as SKU, title and quantity with bars between them.
    EXPECT_EQ(Lines("100000051"), (std::vector<std::string>{"MUG|Mug|1", "PLT|Plate|2"}));
    // The number after the order picks the address: 0 is the invoice customer, 1 the delivery
    // customer.
    EXPECT_EQ(Customer("100000051", 0, "sName"), "Ann Smith") << "the second row's order fields are not read";
    EXPECT_EQ(Customer("100000051", 0, "sAddress1"), "1 High St");
    EXPECT_EQ(Customer("100000051", 1, "sName"), "Bob Smith");
    EXPECT_EQ(Customer("100000051", 1, "sPostCode"), "AB1 2CD");
    EXPECT_EQ(Customer("100000051", 1, "sCountry"), "United Kingdom");
    EXPECT_EQ(Order("100000051", "sPaymentMethod"), "PayPal");
    EXPECT_EQ(Order("100000051", "nPaymentStatus"), "10") << "a payment method makes a Magento order paid";
    // The file's own taxes: no rate, the item taxes kept, the totals summed from the parts.
    EXPECT_DOUBLE_EQ(Money(Line("100000051", "PLT", "dPrice")), 5.00);
    // Two plates at 5.00.
    EXPECT_DOUBLE_EQ(Money(Line("100000051", "PLT", "dTotal")), 10.00);
    EXPECT_DOUBLE_EQ(Money(Line("100000051", "MUG", "dTax")), 2.00);
    // 10.00 for the mug and 10.00 for the plates.
    EXPECT_DOUBLE_EQ(Money(Order("100000051", "dSubTotal")), 20.00);
    // The two item taxes of 2.00 added up, which agrees with the file's "Order Tax".
    EXPECT_DOUBLE_EQ(Money(Order("100000051", "dSubTotalTax")), 4.00);
    // The postage is stored as given, with no tax taken out of it, unlike the EKM orders below.
    EXPECT_DOUBLE_EQ(Money(Order("100000051", "dTotalPnP")), 5.00);
    // 20.00 of goods, 4.00 tax and 5.00 postage.
    EXPECT_DOUBLE_EQ(Money(Order("100000051", "dGrandTotal")), 29.00);
}

// An EKM order is one row however many products it has. The product columns hold a value for each
// product, split at colons, and the options are split at bars; values in the same place belong to
// the same line. The prices include VAT, which the import takes out at a rate worked out from the
// order's totals.
TEST_F(NativeImportShopsTest, EkmPowershopSpreadsItsProductColumnsOverLines) {
    UseShopFormat(kFormatEkmPowershop);
    // Two products in one row: the first parts make 2 red mugs at 30.00, the second parts one
    // plate at 36.00. With 24.00 delivery that is 60 + 36 + 24 = 120.00, the TotalCost, so the
    // expected figures below add up exactly.
    ExportRow first = {{"OrderNumber", "EKM1"},
                       {"OrderGateway", "PayPal"},
                       {"CustomerID", "77"},
                       {"TotalTax", "20.00"},
                       {"TotalDelivery", "24.00"},
                       {"TotalCost", "120.00"},
                       {"BillingEmailAddress", "ann@example.com"},
                       {"BillingFirstName", "Ann"},
                       {"BillingLastName", "Smith"},
                       {"BillingAddress1", "1 High St"},
                       {"BillingCountry", "United Kingdom"},
                       {"ShippingFirstName", "Bob"},
                       {"ShippingLastName", "Jones"},
                       {"ShippingAddress1", "2 Low Lane"},
                       {"ShippingCountry", "United Kingdom"},
                       {"TransactionStatus", "Success"},
                       {"OrderStatusColour", "green"},
                       {"ProductID", "11:12"},
                       {"ProductName", "Mug:Plate"},
                       {"ProductCode", "MUG:PLT"},
                       {"ProductOptions", "Red|[No Options]"},
                       {"ProductPrice", "30.00:36.00"},
                       {"ProductQuantity", "2:1"}};
    // Has a gateway but neither a transaction status nor a status colour, and a single product, so
    // none of its product columns contains a separator.
    ExportRow unpaid = {{"OrderNumber", "EKM2"},    {"OrderGateway", "Card"},
                        {"TotalTax", "2.00"},       {"TotalCost", "12.00"},
                        {"BillingLastName", "Lee"}, {"ProductID", "13"},
                        {"ProductName", "Cup"},     {"ProductCode", "CUP"},
                        {"ProductPrice", "12.00"},  {"ProductOptions", "[No Options]"},
                        {"ProductQuantity", "1"}};
    const auto result = Run(WriteFile("ekm.csv", DelimitedText(kEkmColumns, {first, unpaid})));
    ASSERT_TRUE(result.ok);
    // Two rows, two orders; the three products only show in the lines.
    EXPECT_EQ(result.count, 2);

    // An option is added to the title after a space, while "[No Options]" counts as none and
    // leaves "Plate" as it is.
    EXPECT_EQ(Lines("EKM1"), (std::vector<std::string>{"MUG|Mug Red|2", "PLT|Plate|1"}));
    EXPECT_EQ(Lines("EKM2"), (std::vector<std::string>{"CUP|Cup|1"}));
    // The second part of "11:12", in step with the second product code.
    EXPECT_EQ(Line("EKM1", "PLT", "sItemID"), "12");
    for (const char* sku : {"MUG", "PLT"})
        EXPECT_DOUBLE_EQ(Money(Line("EKM1", sku, "dWeight")), 0.0)
            << sku << ": the options column is no weight";

    // First and last name come in separate columns and are joined with a space, for the invoice
    // and the delivery customer alike.
    EXPECT_EQ(Customer("EKM1", 0, "sName"), "Ann Smith");
    EXPECT_EQ(Customer("EKM1", 0, "sFax"), "") << "the first name's column is emptied";
    EXPECT_EQ(Customer("EKM1", 1, "sName"), "Bob Jones");
    EXPECT_EQ(Customer("EKM1", 1, "sAddress1"), "2 Low Lane");
    EXPECT_EQ(Order("EKM1", "nPaymentStatus"), "10");
    // Here 6 stands against the 10 of the paid order. The Magento test differs: there the payment
    // method is enough for 10.
    EXPECT_EQ(Order("EKM2", "nPaymentStatus"), "6") << "a payment method alone does not make it paid";

    // Retail prices, the rate from the order's totals, and postage split because a total tax is given.
    EXPECT_DOUBLE_EQ(Money(Line("EKM1", "MUG", "dPrice")), 25.00);
    EXPECT_DOUBLE_EQ(Money(Line("EKM1", "MUG", "dTotal")), 50.00);
    // The tax is for the whole line, not for one mug: 20% of 50.00.
    EXPECT_DOUBLE_EQ(Money(Line("EKM1", "MUG", "dTax")), 10.00);
    // The file gives no rate. It is the total tax over the total without tax: 20 / (120 - 20).
    EXPECT_DOUBLE_EQ(Money(Line("EKM1", "MUG", "dVAT")), 20.00);
    // 36.00 / 1.2.
    EXPECT_DOUBLE_EQ(Money(Line("EKM1", "PLT", "dPrice")), 30.00);
    // 50.00 for the mugs and 30.00 for the plate.
    EXPECT_DOUBLE_EQ(Money(Order("EKM1", "dSubTotal")), 80.00);
    // The delivery of 24.00 is split at the same rate, 24 / 1.2 = 20.00, and the other 4.00 is its
    // tax.
    EXPECT_DOUBLE_EQ(Money(Order("EKM1", "dTotalPnP")), 20.00);
    EXPECT_DOUBLE_EQ(Money(Order("EKM1", "dTotalPnPTax")), 4.00);
    // 10.00 on the mugs and 6.00 on the plate.
    EXPECT_DOUBLE_EQ(Money(Order("EKM1", "dSubTotalTax")), 16.00);
    // 16.00 on the goods and 4.00 on the postage, which gives back the file's TotalTax.
    EXPECT_DOUBLE_EQ(Money(Order("EKM1", "dTotalTax")), 20.00);
    // 80.00 goods, 20.00 postage and 20.00 tax come back to the file's TotalCost, so nothing is
    // lost in splitting the prices.
    EXPECT_DOUBLE_EQ(Money(Order("EKM1", "dGrandTotal")), 120.00);
}

// Runs four one-line orders through the working out of the rate: one that is exact, one that is
// nearly a known rate, and two that fall back on the stored percentage.
TEST_F(NativeImportShopsTest, EkmPowershopRateComesFromTheOrdersTotals) {
    UseShopFormat(kFormatEkmPowershop);
    // Set before the run, and to a rate that no order's totals give, so a price worked out with
    // the fallback cannot be mistaken for one with the order's own rate.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "VAT percentage", "25.0");
    // The totals are text because they go into the file as written; price and vat are what the
    // stored line should then show. In R175 the tax is 17.44 on 100.00, yet the rate becomes 17.5,
    // so the price is 117.44 / 1.175 = 99.95 and not 100.00. NOTAX and ALLTAX use the stored 25%:
    // 12.00 / 1.25 = 9.60 and 5.00 / 1.25 = 4.00.
    struct Case {
        const char* order;
        const char* totalTax;
        const char* grandTotal;
        double price;
        double vat;
    };
    // The price is the whole order, VAT included. A rate that comes out 0 (and one that cannot be
    // worked out, the grand total all tax) is the stored VAT percentage, and the line shows none.
    const Case cases[] = {
        {"R20", "20.00", "120.00", 100.00, 20.0},
        {"R175", "17.44", "117.44", 99.95, 17.5},
        {"NOTAX", "0.00", "12.00", 9.60, 0.0},
        {"ALLTAX", "5.00", "5.00", 4.00, 0.0},
    };
    // The grand total serves as the product price too, with quantity 1 and no delivery, so the
    // line's price depends on nothing but the rate.
    std::vector<ExportRow> rows;
    for (const Case& c : cases)
        rows.push_back({{"OrderNumber", c.order},
                        {"TotalTax", c.totalTax},
                        {"TotalCost", c.grandTotal},
                        {"BillingLastName", "Lee"},
                        {"ProductName", "Lamp"},
                        {"ProductCode", "LAMP"},
                        {"ProductPrice", c.grandTotal},
                        {"ProductOptions", "[No Options]"},
                        {"ProductQuantity", "1"}});
    const auto result = Run(WriteFile("ekm-rates.csv", DelimitedText(kEkmColumns, rows)));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 4);
    for (const Case& c : cases) {
        // Names the order in a failure message, since the same two checks run for each case.
        SCOPED_TRACE(c.order);
        // Compared with a small tolerance, as the price comes out of a division.
        EXPECT_NEAR(Money(Line(c.order, "LAMP", "dPrice")), c.price, 0.001);
        EXPECT_NEAR(Money(Line(c.order, "LAMP", "dVAT")), c.vat, 0.001);
    }
}

// A PinnacleCart order is one row too, but each further product takes the next seven columns,
// whatever those are called in the preset. The test fills one row to its last column and ends
// another early at a group without a SKU.
TEST_F(NativeImportShopsTest, PinnacleCartProductGroupsRunOnIntoTheExtraFields) {
    const std::vector<std::string> heading = HeadingNames(GetShopFormatPreset(kFormatPinnacleCart).heading);
    // The group positions worked out below hold only for a layout of this width, so a changed
    // preset stops the test here.
    ASSERT_EQ(heading.size(), 204u);
    UseShopFormat(kFormatPinnacleCart);
    // The products after the first, seven columns each: SKU, ID, title, quantity, price, weight,
    // options, from "Custom:Entered val. 2" on through the extra fields.
    std::vector<std::string> groupColumns;
    // Starts at 2 because "Custom:Entered val. 1" holds the first product's options. This gives 47
    // columns, and with the 120 extra fields 167: room for 23 whole groups of seven and six
    // columns more.
    for (int i = 2; i <= 48; ++i)
        groupColumns.push_back("Custom:Entered val. " + std::to_string(i));
    for (int i = 1; i <= 120; ++i)
        groupColumns.push_back("ExtraField" + std::to_string(i));
    // Writes one further product into a row. The group counts from 0 and the product from 1, since
    // the first product of the order is item 0 in its own columns: group 6 is "Item 7" with ID 7.
    auto addGroup = [&](ExportRow& row, int group, const std::string& sku) {
        const std::string n = std::to_string(group + 1);
        // In the order of the seven columns; the loop below places them by index alone.
        const std::string values[] = {sku, n, "Item " + n, "1", "1.00", "0.25", "opt" + n};
        // The check against the number of columns matters only for the last group: 7 * 23 + 6 is
        // 167, one past the last index of 166, so the options of group 23 are left out.
        for (int j = 0; j < 7; ++j)
            if (7 * group + j < static_cast<int>(groupColumns.size()))
                row[groupColumns[7 * group + j]] = values[j];
    };
    // The first product has named columns of its own, apart from its options. Both orders start
    // from this row, with the same totals and therefore the same VAT rate.
    auto firstProduct = [](const std::string& order) {
        return ExportRow{{"Order ID", order},
                         {"Invoice Customer", "Ann Smith"},
                         {"Total Tax", "20.00"},
                         {"Grand total", "120.00"},
                         {"Item ID", "1"},
                         {"SKU", "S0"},
                         {"Item title", "Item 0"},
                         {"Item quantity", "1"},
                         {"Item price", "10.00"},
                         {"Item weight", "0.5"},
                         {"Custom:Entered val. 1", "Gift wrap"}};
    };
    // Every column filled: 24 groups, the last without room for its options.
    ExportRow full = firstProduct("P1");
    // Groups 0 to 23 give the SKUs S1 to S24.
    for (int group = 0; group < 24; ++group)
        addGroup(full, group, "S" + std::to_string(group + 1));
    // The third group has no SKU: the products end there.
    ExportRow gap = firstProduct("P2");
    addGroup(gap, 0, "S1");
    addGroup(gap, 1, "S2");
    // The group's other six values are filled, so it is the missing SKU alone that ends the list.
    // S4 behind it is a complete product and must still not appear.
    addGroup(gap, 2, "");
    addGroup(gap, 3, "S4");

    // The placeholder header makes the test depend on the preset: the names in the file say
    // nothing about where a product group lies.
    const auto result = Run(WriteFile("pinnacle.csv", PositionalExport(kFormatPinnacleCart, {full, gap})));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 2);

    const std::vector<std::string> lines = Lines("P1");
    // The first product and 24 groups. An assertion that stops the test, because the lines are
    // read by index up to 24 below.
    ASSERT_EQ(lines.size(), 25u);
    // Options follow the title after " : ". For this product they come from "Custom:Entered val.
    // 1".
    EXPECT_EQ(lines[0], "S0|Item 0 : Gift wrap|1");
    EXPECT_EQ(lines[6], "S6|Item 6 : opt6|1") << "the last group wholly in the custom columns";
    EXPECT_EQ(lines[7], "S7|Item 7 : opt7|1") << "a group from \"Custom:Entered val. 44\" to \"ExtraField2\"";
    // With no options there is no " : " after the title either.
    EXPECT_EQ(lines[24], "S24|Item 24|1") << "the columns end before its options";
    // Taken from a group that crosses from the custom columns into the extra fields, so its ID,
    // weight and price show that the seven columns stay in step there.
    EXPECT_EQ(Line("P1", "S7", "sItemID"), "7");
    EXPECT_DOUBLE_EQ(Money(Line("P1", "S7", "dWeight")), 0.25);
    EXPECT_DOUBLE_EQ(Money(Line("P1", "S7", "dPrice")), 1.00);
    // S1 and S2 come before the gap and are kept.
    EXPECT_EQ(Lines("P2"), (std::vector<std::string>{"S0|Item 0 : Gift wrap|1", "S1|Item 1 : opt1|1",
                                                     "S2|Item 2 : opt2|1"}));
    EXPECT_EQ(Count("TCustomValues"), "0") << "the custom columns hold products here";

    // Rate from tax and grand total (20 on 100); prices exclude VAT, so the tax is added on.
    EXPECT_DOUBLE_EQ(Money(Line("P1", "S0", "dVAT")), 20.0);
    // The price stays as the file has it, where the EKM import would divide it by 1.2.
    EXPECT_DOUBLE_EQ(Money(Line("P1", "S0", "dPrice")), 10.00);
    // 20% of 10.00, for a quantity of 1.
    EXPECT_DOUBLE_EQ(Money(Line("P1", "S0", "dTax")), 2.00);
}

// The names of a Storefront order are spread over several columns: title and first names in custom
// ones, last names in the customer ones. The import joins them, and the file is delimited by
// semicolons, which the test also puts inside an address.
TEST_F(NativeImportShopsTest, StorefrontOnlineNamesAreTitleFirstAndLastName) {
    const std::vector<std::string> heading =
        HeadingNames(GetShopFormatPreset(kFormatStorefrontOnline).heading, ';');
    // Rows are keyed by preset names and read back by position, so the layout's width is checked
    // before anything is built on it.
    ASSERT_EQ(heading.size(), 115u);
    UseShopFormat(kFormatStorefrontOnline);
    // title and deliveryLast go into the file, while invoiceName and deliveryName are what should
    // be stored.
    struct Case {
        const char* order;
        const char* title;
        const char* invoiceName;
        const char* deliveryLast;
        const char* deliveryName;
    };
    // SF1 has all the parts; its title goes before the invoice name only. SF2 lacks the title,
    // which must leave no space at the front, and the delivery last name. The first name "Bob" is
    // still in its file, but without a last name the delivery customer takes the invoice name.
    const Case cases[] = {
        {"SF1", "Dr", "Dr Kim Lee", "Ray", "Bob Ray"},
        {"SF2", "", "Kim Lee", "", "Kim Lee"},
    };
    // "Invoice Customer" holds just the last name here. The semicolon in the address would push
    // the later values one column on if the field were not quoted.
    std::vector<ExportRow> rows;
    for (const Case& c : cases)
        rows.push_back({{"Order ID", c.order},
                        {"Custom:Entered val. 1", c.title},
                        {"Custom:Entered val. 2", "Kim"},
                        {"Invoice Customer", "Lee"},
                        {"Invoice Address line 1", "1 High St; rear"},
                        {"Custom:Entered val. 4", "Bob"},
                        {"Delivery Customer", c.deliveryLast},
                        {"Total P&P", "6.00"},
                        {"Total P&P tax", "1.00"},
                        {"Item ID", "1"},
                        {"SKU", "LAMP"},
                        {"Item title", "Lamp"},
                        {"Item quantity", "1"},
                        {"Item price", "12.00"},
                        {"Item total", "12.00"},
                        {"VAT rate", "20"},
                        {"Item tax", "2.00"}});
    // The semicolon is given here to split the preset heading and to write the file, both by the
    // same character.
    const auto result =
        Run(WriteFile("storefront.csv", PositionalExport(kFormatStorefrontOnline, rows, ';')));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(Customer(c.order, 0, "sName"), c.invoiceName);
        EXPECT_EQ(Customer(c.order, 1, "sName"), c.deliveryName);
        EXPECT_EQ(Customer(c.order, 0, "sAddress1"), "1 High St; rear") << "a quoted delimiter";
    }
    EXPECT_EQ(Count("TCustomValues"), "0") << "the name columns are no custom values";

    // Retail prices: the postage and the price lose the tax the file gives.
    EXPECT_DOUBLE_EQ(Money(Order("SF1", "dTotalPnP")), 5.00);
    EXPECT_DOUBLE_EQ(Money(Order("SF1", "dTotalPnPTax")), 1.00);
    // 12.00 less the item tax of 2.00.
    EXPECT_DOUBLE_EQ(Money(Line("SF1", "LAMP", "dPrice")), 10.00);
    EXPECT_DOUBLE_EQ(Money(Line("SF1", "LAMP", "dTotal")), 10.00);
    EXPECT_DOUBLE_EQ(Money(Line("SF1", "LAMP", "dTax")), 2.00);
    // The file's own "VAT rate" column; no rate has to be worked out from the totals.
    EXPECT_DOUBLE_EQ(Money(Line("SF1", "LAMP", "dVAT")), 20.0);
    // 2.00 on the item and 1.00 on the postage.
    EXPECT_DOUBLE_EQ(Money(Order("SF1", "dTotalTax")), 3.00);
    // 10.00 + 5.00 + 3.00, the same as the 12.00 and 6.00 the file gives with tax included.
    EXPECT_DOUBLE_EQ(Money(Order("SF1", "dGrandTotal")), 18.00);
}

// A PayPal export lists money going either way. A received payment becomes an order with its
// transaction ID as the order number, and a refund is passed over without counting as a removed
// line.
TEST_F(NativeImportShopsTest, PayPalImportsOnlyPaymentsReceived) {
    UseShopFormat(kFormatPayPal);
    ExportRow payment = {{"Date", "21/03/2024"},
                         {"Time", "10:15:00"},
                         {"Time Zone", "GMT"},
                         {"Name", "Kim Lee"},
                         {"Type", "Web Accept Payment Received"},
                         {"Status", "Completed"},
                         {"Currency", "GBP"},
                         {"Gross", "24.00"},
                         {"Fee", "-0.90"},
                         {"Net", "23.10"},
                         {"From Email Address", "kim@example.com"},
                         {"Transaction ID", "TX1"},
                         {"Item Title", "Mug"},
                         {"Item ID", "M1"},
                         {"Balance", "123.10"},
                         {"Address Line 1", "Flat 2"},
                         {"Postcode", "AB1 2CD"},
                         {"Postal Address", "Flat 2, High Road"}};
    // Copied from the payment, so the refund differs only in type, transaction ID and the sign of
    // its gross. Its own ID keeps it from being taken for another row of TX1.
    ExportRow refund = payment;
    refund["Type"] = "Refund";
    refund["Transaction ID"] = "TX2";
    refund["Gross"] = "-24.00";
    vqtest::NativeImportFileTest::Settings settings;
    // The payment's "Sales Tax" is left empty, so the rate for splitting the gross is given with
    // the settings.
    settings.vatPercentage = 20.0;
    const auto result =
        Run(WriteFile("paypal.csv", DelimitedText(kPayPalColumns, {payment, refund})), settings);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(Count("TOrder"), "1");
    // Looking up an order that was not stored gives an empty value, which shows that it is TX2
    // that was left out.
    EXPECT_EQ(Order("TX2", "nOrderSeq"), "");
    EXPECT_TRUE(Logged("Order ignored, no payment received"));
    EXPECT_TRUE(Logged("1 items successfully processed. 0 lines removed"))
        << "a skipped payment is not removed";

    EXPECT_EQ(Customer("TX1", 0, "sName"), "Flat 2 Kim Lee");
    EXPECT_EQ(Customer("TX1", 0, "sEmail"), "kim@example.com");
    // The item ID serves as the SKU, and the quantity is 1 though the export has no column for it.
    EXPECT_EQ(Lines("TX1"), (std::vector<std::string>{"M1|Mug|1"}));
    // No status has to be read for this: a payment that was received makes the order paid.
    EXPECT_EQ(Order("TX1", "nPaymentStatus"), "10");
    // The fee keeps the minus sign it has in the file.
    EXPECT_NEAR(Money(Order("TX1", "nFees")), -0.90, 0.001);
    // The gross is the grand total, and the sub-total and its tax are split out of it.
    EXPECT_DOUBLE_EQ(Money(Order("TX1", "dGrandTotal")), 24.00);
    // 24.00 / 1.2, with the remaining 4.00 as the tax.
    EXPECT_DOUBLE_EQ(Money(Order("TX1", "dSubTotal")), 20.00);
    EXPECT_DOUBLE_EQ(Money(Order("TX1", "dSubTotalTax")), 4.00);
}

// CubeCart is chosen by a flag in the settings and not by a shop format. The file's own heading
// names must be used even where a replacement heading is configured, and a registry option turns
// its per-unit item totals into line totals.
TEST_F(NativeImportShopsTest, CubeCartKeepsTheFilesHeaderAndCanScaleItemTotals) {
    vqtest::NativeImportFileTest::Settings settings;
    settings.cubeCart = true;
    settings.dateLayout = 9;
    // A heading configured for the type would read every column as "NA".
    for (bool cubeCart : {true, false}) {
        // Options are stored under the type these settings describe, so the loop writes the
        // heading for both values of the flag. The file's names must then win whichever of the two
        // is looked up.
        vqtest::NativeImportFileTest::Settings names;
        names.cubeCart = cubeCart;
        // The switch and the heading go together. The heading has six entries, as many as the file
        // has columns, so using it would lose every field.
        SetOption("NativeImportUseNewHeading", 1, names);
        SetOption("NativeImportNewHeading", "NA,NA,NA,NA,NA,NA", names);
    }
    // Has to be set before the run, which then multiplies the item total by the quantity.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "CubeCartQtyAdjust", 1);
    // There is neither a SKU nor a unit price among the columns, so the import has to get both
    // from the item ID and the item total.
    const std::vector<std::string> columns = {"Order ID",   "Invoice Customer", "Item ID",
                                              "Item title", "Item quantity",    "Item total"};
    ExportRow row = {{"Order ID", "CC1"},    {"Invoice Customer", "Ann Smith"},
                     {"Item ID", "7"},       {"Item title", "Pen"},
                     {"Item quantity", "3"}, {"Item total", "5.00"}};
    const auto result = Run(WriteFile("cubecart.csv", DelimitedText(columns, {row})), settings);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, 1);
    // The item ID 7 stands in the SKU's place, and is what the line is looked up by below.
    EXPECT_EQ(Lines("CC1"), (std::vector<std::string>{"7|Pen|3"}));
    EXPECT_EQ(Customer("CC1", 0, "sName"), "Ann Smith");
    // The file's item total is per unit.
    EXPECT_DOUBLE_EQ(Money(Line("CC1", "7", "dPrice")), 5.00);
    // 3 pens at 5.00. Without the option's scaling the file's 5.00 would be the total of all
    // three.
    EXPECT_DOUBLE_EQ(Money(Line("CC1", "7", "dTotal")), 15.00);
    // The order has a single line, so its sub-total follows the scaled total.
    EXPECT_DOUBLE_EQ(Money(Order("CC1", "dSubTotal")), 15.00);
}

} // namespace
