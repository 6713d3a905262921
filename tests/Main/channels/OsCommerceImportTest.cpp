#include "Main/channels/OsCommerceImport.h"

#include "ChannelImportFixture.h"

#include <gtest/gtest.h>

namespace {

using vqtest::OsCommerceFile;
using vqtest::OsCommerceRow;

constexpr const char* kOsCommerceTotals =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|nTotalItems";
constexpr const char* kOsCommerceLine =
    "sItemID|sSKU|sItemTitle|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
constexpr const char* kOsCommerceCustomer =
    "sName|sBuyerID|sCompany|sTel|sEmail|sAddress1|sAddress2|sAddress3|sAddress4|"
    "sCounty|sPostCode|sCountry";

class OsCommerceImportTest : public vqtest::ChannelImportTest {
protected:
    void UseSettings(long taxModel, long dateFormat = 1, const char* paidStatus = "Processing",
                     long number = 0) {
        OsCommerceSettings settings;
        settings.taxModel = taxModel;
        settings.dateFormat = dateFormat;
        settings.paidStatus = paidStatus;
        settings.Save(number);
    }
};

// One order of one row through the three tax models and a model the window does not offer; the
// file's own rates, no VAT percentage of the import type.
TEST_F(OsCommerceImportTest, TaxModels) {
    struct Case {
        const char* what;
        long taxModel;
        vqtest::ExportRow row;
        std::string totals;
        std::string line;
    };
    // 10.00 net at 20%, postage 3.00 with 0.50 VAT in it: 10.00 + 2.50 + 2.50 = 15.00.
    const vqtest::ExportRow balanced = {{"ProductTax", "20"}, {"Tax", "2.50"}, {"Total", "15.00"}};
    // Subtotal 0: the export gives only Total, the product price with its VAT.
    const vqtest::ExportRow totalOnly = {
        {"ProductTax", "20"}, {"ProductPrice", "12.00"}, {"Subtotal", "0"}, {"Tax", "0"}, {"Total", "15.00"}};
    const Case cases[] = {
        {"0, totals tax inclusive", 0, balanced, "10.00|2.00|2.50|0.50|15.00|2.50|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|2.00|2.50|0.50|10.00|0"},
        // Postage stays whole and the 0.50 the lines leave over goes to the VAT. Here and below
        // the reconciliation gives the last line what the order has more: its postage and VAT.
        {"1, values tax exclusive", 1, balanced, "10.00|1.50|3.00|0.50|15.00|2.00|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|1.50|3.00|0.50|10.00|0"},
        // Subtotal and Tax always from Total: 12.00 and 2.50, the goods then less the lines' VAT.
        {"2, totals inclusive with items exclusive", 2, balanced, "10.00|2.00|2.50|0.50|15.00|2.50|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|2.00|2.50|0.50|10.00|0"},
        {"7 behaves as 1", 7, balanced, "10.00|1.50|3.00|0.50|15.00|2.00|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|1.50|3.00|0.50|10.00|0"},
        // Recomputed from Total: the 12.00 price holds its VAT and loses it.
        {"0 with only a Total", 0, totalOnly, "10.00|2.00|2.50|0.50|15.00|2.50|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|2.00|2.50|0.50|10.00|0"},
        {"1 with only a Total", 1, totalOnly, "10.00|1.50|3.00|0.50|15.00|2.00|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|1.50|3.00|0.50|10.00|0"},
        {"7 with only a Total", 7, totalOnly, "10.00|1.50|3.00|0.50|15.00|2.00|1",
         "P1|SHIRT-1|Shirt|1|10.00|20.00|1.50|3.00|0.50|10.00|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        UseSettings(c.taxModel);
        const vqtest::ChannelRunResult result =
            Run<COsCommerceImport>(WriteFile("os.csv", OsCommerceFile({OsCommerceRow("1001", c.row)})));
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(OrderRow("1001", kOsCommerceTotals), c.totals);
        EXPECT_EQ(LineRows("1001", kOsCommerceLine), std::vector<std::string>{c.line});
    }
}

// The discount line comes first, without product lookup; its VAT at the import's percentage, or
// with none at the first row's rate.
TEST_F(OsCommerceImportTest, DiscountLines) {
    struct Case {
        const char* what;
        long taxModel;
        double vat;
        vqtest::ExportRow row;
        std::string totals;
        std::vector<std::string> lines;
    };
    // 30.00 with its VAT, 5.00 off: the VAT of 20% is taken out of the price and put on top of
    // the discount. Tax 4.17 holds less VAT than the lines: the postage comes to 0.
    const vqtest::ExportRow gross = {{"ProductPrice", "30.00"}, {"Discount", "5.00"}, {"Subtotal", "30.00"},
                                     {"Tax", "4.17"},           {"Shipping", "0"},    {"Total", "25.00"}};
    // 25.00 net at 20%, 5.00 off: 20.00 and 4.00 VAT.
    const vqtest::ExportRow net = {{"ProductPrice", "25.00"}, {"ProductTax", "20"}, {"Discount", "5.00"},
                                   {"Subtotal", "25.00"},     {"Tax", "4.00"},      {"Shipping", "0"},
                                   {"Total", "24.00"}};
    const Case cases[] = {
        {"at 20 per cent",
         0,
         20,
         gross,
         "20.83|4.00|0.00|0.17|25.00|4.17|2",
         {"DSCNT|DSCNT|Discount|1|-5.00|20.00|-1.00|0.00|0.00|-5.00|0",
          "P1|SHIRT-1|Shirt|1|25.83|20.00|5.00|0.00|0.17|25.83|0"}},
        // Never the Tax amount (4.00) read as a rate.
        {"at 0 per cent, the first row's rate",
         0,
         0,
         net,
         "20.00|4.00|0.00|0.00|24.00|4.00|2",
         {"DSCNT|DSCNT|Discount|1|-5.00|20.00|-1.00|0.00|0.00|-5.00|0",
          "P1|SHIRT-1|Shirt|1|25.00|20.00|5.00|0.00|0.00|25.00|0"}},
        {"at 0 per cent on rows without a rate",
         0,
         0,
         {{"ProductPrice", "25.00"},
          {"Discount", "5.00"},
          {"Subtotal", "25.00"},
          {"Shipping", "0"},
          {"Total", "20.00"}},
         "20.00|0.00|0.00|0.00|20.00|0.00|2",
         {"DSCNT|DSCNT|Discount|1|-5.00|0.00|0.00|0.00|0.00|-5.00|0",
          "P1|SHIRT-1|Shirt|1|25.00|0.00|0.00|0.00|0.00|25.00|0"}},
        // The goods are the lines less the discount, once.
        {"tax model 1",
         1,
         0,
         net,
         "20.00|4.00|0.00|0.00|24.00|4.00|2",
         {"DSCNT|DSCNT|Discount|1|-5.00|20.00|-1.00|0.00|0.00|-5.00|0",
          "P1|SHIRT-1|Shirt|1|25.00|20.00|5.00|0.00|0.00|25.00|0"}},
    };
    // The discount line's quantity of 1 counts among the order's items, as the base counts them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        UseSettings(c.taxModel);
        vqtest::ChannelRunOptions options;
        options.vatPercentage = c.vat;
        const vqtest::ChannelRunResult result = Run<COsCommerceImport>(
            WriteFile("os.csv", OsCommerceFile({OsCommerceRow("1001", c.row)})), options);
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(OrderRow("1001", kOsCommerceTotals), c.totals);
        EXPECT_EQ(LineRows("1001", kOsCommerceLine), c.lines);
        EXPECT_EQ(CountOf("TProductMain"), "0") << "the discount line makes no product";
    }
}

TEST_F(OsCommerceImportTest, ConsecutiveRowsMakeOneOrder) {
    const vqtest::ExportRow order = {{"Subtotal", "35.00"}, {"Total", "38.00"}};
    auto row = [&](const std::string& number, const vqtest::ExportRow& item) {
        vqtest::ExportRow changes = order;
        for (const auto& [column, value] : item)
            changes[column] = value;
        return OsCommerceRow(number, changes);
    };
    const std::string file = OsCommerceFile({
        row("1001", {{"ProductRef", "P1"}, {"Attributes", "Size: L"}}),
        row("1001",
            {{"ProductRef", "P2"}, {"ProductModel", "HAT-2"}, {"ProductName", "Hat"}, {"ProductQty", "2"}}),
        row("1001", {{"ProductRef", "P3"},
                     {"ProductModel", "SOCK-3"},
                     {"ProductName", "Socks"},
                     {"ProductPrice", "5.00"}}),
        // An empty ProductRef ends the order's lines.
        row("1002", {{"ProductRef", "P4"}}),
        row("1002", {{"ProductRef", ""}, {"ProductModel", "GONE"}}),
        row("1002", {{"ProductRef", "P6"}, {"ProductModel", "GONE-TOO"}}),
    });
    vqtest::ChannelRunOptions verbose;
    verbose.verbose = true;
    const vqtest::ChannelRunResult result = Run<COsCommerceImport>(WriteFile("os.csv", file), verbose);
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(StoredOrders(), "1001,1002");
    EXPECT_EQ(LineRows("1001", kOsCommerceLine),
              (std::vector<std::string>{
                  "P1|SHIRT-1|Shirt-Size: L|1|10.00|0.00|0.00|0.00|0.00|10.00|0",
                  "P2|HAT-2|Hat|2|10.00|0.00|0.00|0.00|0.00|20.00|0",
                  "P3|SOCK-3|Socks|1|5.00|0.00|0.00|3.00|0.00|5.00|0",
              }));
    EXPECT_EQ(OrderRow("1001", kOsCommerceTotals), "35.00|0.00|3.00|0.00|38.00|0.00|4");
    EXPECT_EQ(LineRows("1002", "sSKU"), std::vector<std::string>{"SHIRT-1"});
    EXPECT_EQ(CountOf("TCustomValues"), "0");
    // Each order its own invoice and delivery customer ("OtherUniqueCustomer" is on by default).
    EXPECT_EQ(CountOf("TCustomer"), "4");
    EXPECT_EQ(result.log.back(), "Validating orderlines against main orders");

    EXPECT_EQ(OrderRow("1001", "sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sSalesSource|sListedOn|"
                               "sPaymentMethod|sPostalService|sCurrency|sOrderDate|sPaymentDate|sInvoiceDate|"
                               "sDispatchDate|nPaymentStatus|nShippedStatus|dInsurance"),
              "1001|1001|1001|1001|osCommerce|osCommerce|PayPal|Royal Mail|\xC2\xA3|2009/12/25 10:30|"
              "2009/12/25 10:30|2009/12/25 10:30||10|0|0.00");
    EXPECT_EQ(CustomerRow("1001", 0, kOsCommerceCustomer),
              "Bill Payer|Bill Payer|Payer Ltd|01227 000000|bill@example.com|"
              "1 High St|Northgate|Canterbury||Kent|CT1 1AB|United Kingdom");
    EXPECT_EQ(CustomerRow("1001", 1, kOsCommerceCustomer),
              "Dee Lane|Bill Payer||01227 000000|dee@example.com|2 Low Rd|"
              "Eastry|Sandwich||Kent|CT13 0AA|United Kingdom");
}

// An amount, rate or quantity that is not a number refuses its order by name rather than reading
// as 0, on any row the order reads; a row after the order's last line is not read.
TEST_F(OsCommerceImportTest, AValueThatIsNotANumberRefusesItsOrder) {
    struct Case {
        const char* column;
        const char* text;
        // On the order's second row.
        bool secondRow;
    };
    const Case cases[] = {
        {"Subtotal", "ten", false},      {"Tax", "n/a", false},          {"Shipping", "3,00", false},
        {"Total", "thirteen", false},    {"Discount", "none", false},    {"ProductPrice", "10.00 GBP", false},
        {"ProductTax", "VAT", false},    {"ProductQty", "three", false}, {"ProductQty", "three", true},
        {"ProductPrice", "1.5.2", true},
    };
    // Order 1002's second row ends its lines when its ProductRef is empty.
    const auto file = [](const std::string& name, const vqtest::ExportRow& first,
                         const vqtest::ExportRow& second, const vqtest::ExportRow& third) {
        vqtest::ExportRow row2 = second;
        row2["ProductRef"] = "P2";
        vqtest::ExportRow row3 = third;
        row3["ProductRef"] = "";
        return std::make_pair(name, OsCommerceFile({OsCommerceRow("1001"), OsCommerceRow("1002", first),
                                                    OsCommerceRow("1002", row2), OsCommerceRow("1002", row3),
                                                    OsCommerceRow("1003")}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.secondRow ? " on the second row" : ""));
        const vqtest::ExportRow bad = {{c.column, c.text}};
        const auto [goodName, goodText] = file("good.csv", {}, {}, {});
        const auto [badName, badText] = file("bad.csv", c.secondRow ? vqtest::ExportRow{} : bad,
                                             c.secondRow ? bad : vqtest::ExportRow{}, {});
        ExpectNumberRefused<COsCommerceImport>(
            WriteFile(goodName, goodText), WriteFile(badName, badText), "1002", 3,
            "Order 1002 not imported - " + std::string(c.column) + " \"" + c.text + "\" is not a number");
    }
    // A row after the last line is not read: its quantity in words is no fault.
    const auto [goodName, goodText] = file("good.csv", {}, {}, {});
    const auto [badName, badText] = file("bad.csv", {}, {}, {{"ProductQty", "three"}});
    ExpectNumberRefused<COsCommerceImport>(WriteFile(goodName, goodText), WriteFile(badName, badText), "1002",
                                           3, std::string());
}

// With the paid-only flag: PaidStatus first, then the words that say the order is not paid.
TEST_F(OsCommerceImportTest, PaidStatuses) {
    struct Case {
        const char* paidStatus;
        const char* status;
        bool taken;
    };
    const Case cases[] = {
        {"Processing", "processing", true}, {"Processing", "PROCESSING", true},
        {"Processing", "Pending", false},   {"Processing", "awaiting pending payment", false},
        {"Processing", "Cancelled", false}, {"Processing", "canceled by buyer", false},
        {"Processing", "Delivered", true},  {"Pending Paid", "pending paid", true},
    };
    vqtest::ChannelRunOptions paidOnly;
    paidOnly.paidOnly = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paidStatus) + " / " + c.status);
        Exec("delete from TOrder");
        UseSettings(0, 1, c.paidStatus);
        const vqtest::ChannelRunResult result = Run<COsCommerceImport>(
            WriteFile("os.csv", OsCommerceFile({OsCommerceRow("1001", {{"OrderStatus", c.status}})})),
            paidOnly);
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, c.taken ? 1 : 0);
        EXPECT_EQ(CountOf("TOrder"), c.taken ? "1" : "0");
    }
}

// DateFormat, and the options of an import type with settings number 2 read under their numbered
// names once saved.
TEST_F(OsCommerceImportTest, DateFormats) {
    struct Case {
        long dateFormat;
        long settingsNumber;
        const char* orderDate;
        const char* stored;
        const char* paymentDate;
    };
    const Case cases[] = {
        {0, 0, "25/12/2009 10:30:00", "2009/12/25 10:30", "2009/12/25 10:30"},
        {1, 0, "2009-12-25 10:30:00", "2009/12/25 10:30", "2009/12/25 10:30"},
        {0, 2, "25/12/2009 10:30:00", "2009/12/25 10:30", "2009/12/25 10:30"},
        // No date at all: the order is refused rather than stored with it.
        {1, 0, "Pending", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderDate);
        Exec("delete from TOrder");
        // Settings number 0 keeps the other format, so a numbered read shows.
        UseSettings(0, c.settingsNumber ? 1 : c.dateFormat, "Processing", 0);
        if (c.settingsNumber)
            UseSettings(0, c.dateFormat, "Processing", c.settingsNumber);
        vqtest::ChannelRunOptions options;
        options.settingsNumber = c.settingsNumber;
        const vqtest::ChannelRunResult result = Run<COsCommerceImport>(
            WriteFile("os.csv", OsCommerceFile({OsCommerceRow("1001", {{"OrderDate", c.orderDate}})})),
            options);
        ASSERT_EQ(result.ok, c.paymentDate != nullptr) << result.Log();
        if (!c.paymentDate) {
            EXPECT_EQ(Value("select count(*) from TOrder"), "0");
            EXPECT_NE(result.Log().find("Order 1001 not imported - OrderDate \"Pending\" is not a date"),
                      std::string::npos)
                << result.Log();
        } else if (c.stored) {
            EXPECT_EQ(OrderRow("1001", "sOrderDate|sInvoiceDate|sPaymentDate"),
                      std::string(c.stored) + "|" + c.stored + "|" + c.paymentDate);
        } else {
            EXPECT_EQ(OrderRow("1001", "sPaymentDate"), c.paymentDate);
        }
    }
}

} // namespace
