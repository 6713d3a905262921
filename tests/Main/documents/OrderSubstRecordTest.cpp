/*
 * Checks how one stored order is turned into the texts its documents print, and how a customer's
 * address becomes a list of lines. A database fixture writes a known order. The first test then
 * walks a table of cases: it rewrites the order, applies the case's own SQL, loads a fresh record,
 * and compares both the returned flag and the record. A second test makes the query fail to see
 * what stays in the record. The address cases need no database and call the line builder directly
 * on customers made in memory.
 */
#include "Main/documents/OrderSubstRecord.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Orders/ViewField.h"
#include "support/AfxText.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::kPound;

using vqtest::Text;

using vqtest::Items;

// One row of the load table. The rows are filled by position, so a new or moved member means
// changing every row. The check runs whatever the expected result is, because a load that returns
// false may still have filled the record.
struct LoadCase {
    const char* name;
    std::vector<const char*> statements; // run after the common order is written
    // WriteOrder stores order 1 alone, so 2 stands for an order that does not exist.
    long orderSeq;
    int countryMode;
    // SQL added to the loader's condition, so it opens with AND. Naming the product table here
    // also decides whether the supplier columns are read.
    const char* extraFilter;
    bool pricesIncludeVAT;
    bool euAddressForm;
    bool result;
    std::function<void(const OrderSubstRecord&)> check;
};

// Holds the order rows and the view fields that the load tests share. Field definitions are built
// once per test, while the rows can be rewritten as often as a test needs.
class OrderSubstRecordTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // A global keeps its value from one test to the next in the same process, so it is set to
        // a known start here.
        g_nFindObjectIndex = 0;
        // Field definitions: fixed value 1 (68), custom values 7 and 9 (125, 127); 69, 120 and 126
        // are missing.
        for (long id : {68L, 125L, 127L}) {
            auto field =
                std::make_unique<CViewField>(id, CString("F"), 0, 0, CString(), 0, 1, 0, 0, false, false, 0);
            // Index 3 matches the view number passed as the loader's last argument. Index 0 gets a
            // different text, so a loader reading the wrong view would fail the comparison.
            field->m_strViewValues[3].Format("view 3 of %ld", id);
            field->m_strViewValues[0] = "view 0";
            fieldStore.push_back(std::move(field));
        }
        // The store follows the order of the ids above, so element 1 is field 125. Reordering the
        // ids would give "Gift" to another field.
        fieldStore[1]->m_strViewValues[3] = "Gift";
        for (auto& field : fieldStore)
            fields.push_back(field.get());
        // Gives a test that does not call WriteOrder itself an order to load.
        WriteOrder();
    }

    // The loader reads through a connection of its own, so every case starts from a fresh copy.
    void WriteOrder() {
        // Emptying the tables first undoes what an earlier case changed, such as deleted custom
        // values or cleared shipped flags, and keeps the inserts below from adding the same order
        // twice.
        for (const char* table :
             {"TCustomer", "TOrder", "TCustomValues", "TProductMain", "TProductMinor", "TOrderLine"})
            Exec(CString("DELETE FROM ") + table);
        // Order 1: invoice customer 10, delivery customer 11, two lines written out of order.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sTel, sFax, sEmail, sAddress1, "
             "sAddress2, "
             "sAddress3, sAddress4, sCounty, sPostCode, sCountry, sBuyerID, sCode, sCompany, sVATNumber) "
             "VALUES "
             "(10, 0, 0, 'Ann Buyer', 'T1', 'F1', '  ann@example.com ', '1 High St', 'Flat 2', 'Leeds', "
             "'Leeds', "
             "'Yorks', 'LS1 1AA', 'United Kingdom', 'ann99', 'C10', 'Ann Co', 'GB123')");
        // Company, second and fourth address lines and county are left out on purpose: the
        // delivery address must then come to four lines, with no blanks for the missing parts.
        Exec(
            "INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sAddress1, sAddress3, sPostCode, "
            "sCountry, sVATNumber) VALUES (11, 1, 0, 'Bob Receiver', 'bob@example.com', '9 Rue Haute', "
            "'Paris', "
            "'75001', 'France', 'FR9')");
        CString order;
        // This text is a format string whose %s takes the currency sign, so a literal percent sign
        // added here would have to be doubled. The amounts agree with each other: 10 + 3 + 1 net
        // plus 2 + 0.6 + 0.2 tax gives 16.8.
        order.Format(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesName, "
            "sSalesNum, dSubTotal, dSubTotalTax, dTotalPnP, dTotalPnPTax, dInsurance, dInsuranceTax, "
            "dGrandTotal, dTotalPaid, sPaymentMethod, nPaymentStatus, sOrderDate, sCheckoutDate, "
            "sPaymentDate, sDispatchDate, sInvoiceDate, sInvoiceNumber, mNotes, sCurrency, sVATNumber, "
            "dWeight, sCourier, sTrackingID) VALUES (1, 10, 11, 0, 'Corvex', 'Shop', 'S-1', 10, 2, 3, "
            "0.6, 1, 0.2, 16.8, 16.8, 'Card', 10, '2024/03/05 14:07', '2024/03/05 00:00', 'not a date', "
            "'', '2024/02/31 10:00', 'INV7', 'Leave by the door', '%s', 'ORDERVAT', 1.5, 'Post', 'TR1')",
            kPound);
        Exec(order);
        // Columns count from C1 but the record's array from 0, so C1 is read back at index 0 and
        // C8 at index 7. The other values stay unset and must fall back to the field definitions.
        Exec("INSERT INTO TCustomValues (nOrderSeq, C1, C8) VALUES (1, 'own 1', 'own 8')");
        Exec("INSERT INTO TProductMain (nID, sSupplier, sSupplier2, sSupplier3) VALUES (500, 'Acme', 'Best', "
             "'Core')");
        Exec("INSERT INTO TProductMinor (nID) VALUES (500)");
        // Product 0 has no row in the product tables, so this line shows what happens to a line
        // without a product. A quantity of 4 with a tax of 2 makes the tax per piece 0.50.
        Exec(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, nQty, "
            "dPrice, dVAT, dTax, dTotal, dWeight, nShipped) VALUES (1, 102, 'Second', 'I2', 'K2', 0, 4, 5, "
            "20, 2, 20, 0.25, 1)");
        // The quantity of 0 tests the price per piece, where the tax is shared out over the
        // quantity.
        Exec(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, nQty, "
            "dPrice, dVAT, dTax, dTotal, dWeight, nShipped) VALUES (1, 101, 'First', 'I1', 'K1', 500, 0, 5, "
            "20, "
            "1, 5, 1, 0)");
    }

    // Owns the fields. The plain pointers in the list below point into these objects, so an entry
    // must not be removed while that list is in use.
    std::vector<std::unique_ptr<CViewField>> fieldStore;
    std::vector<CViewField*> fields;
};

TEST_F(OrderSubstRecordTest, LoadsTheOrderAsItsDocumentsShowIt) {
    // Expected when no line matches: the record stays blank, even the customer's name, although in
    // the shipped-filter case the order and its customers do exist.
    auto empty = [](const OrderSubstRecord& r) {
        EXPECT_TRUE(r.Invoice.sName.IsEmpty());
        EXPECT_TRUE(r.SalesNum.IsEmpty());
        EXPECT_EQ(r.ItemTitles.GetSize(), 0);
        EXPECT_EQ(r.InvoiceAddress.GetSize(), 0);
        EXPECT_TRUE(r.CustomValues[0].IsEmpty());
    };
    // A std::string, so that the sign can be joined to an amount with +. The checks capture it by
    // value and so hold their own copy.
    const std::string pound = kPound;
    const std::vector<LoadCase> cases{
        {"no such order", {}, 2, 0, "", false, false, false, empty},
        {"nothing shipped under the shipped filter",
         {"UPDATE TOrderLine SET nShipped = 0"},
         1,
         0,
         " AND [TOrderLine].[nShipped] > 0",
         false,
         false,
         false,
         empty},
        {"the shipped filter keeps the shipped line",
         {},
         1,
         0,
         " AND [TOrderLine].[nShipped] > 0",
         false,
         false,
         true,
         [](const OrderSubstRecord& r) {
             EXPECT_EQ(Items(r.ItemTitles), (std::vector<std::string>{"Second"}));
         }},
        {"an invoice e-mail of blanks",
         {"UPDATE TCustomer SET sEmail = '   ' WHERE nCustSeq = 10"},
         1,
         0,
         "",
         false,
         false,
         false,
         [](const OrderSubstRecord& r) {
             // The address is trimmed before it is tested, so three blanks count as no address and
             // the load returns false.
             EXPECT_TRUE(r.Invoice.sEmail.IsEmpty());
             EXPECT_EQ(Text(r.Invoice.sName), "Ann Buyer") << "the record is filled all the same";
             EXPECT_EQ(r.ItemTitles.GetSize(), 2);
         }},
        {"texts, net amounts, status, dates",
         {},
         1,
         0,
         "",
         false,
         false,
         true,
         [pound](const OrderSubstRecord& r) {
             EXPECT_EQ(Text(r.Invoice.sEmail), "ann@example.com");
             EXPECT_EQ(Text(r.Invoice.sCompany), "Ann Co");
             EXPECT_EQ(Text(r.Invoice.sBuyerID), "ann99");
             EXPECT_EQ(Text(r.Delivery.sName), "Bob Receiver");
             EXPECT_EQ(Text(r.SalesSource) + Text(r.SalesName) + Text(r.SalesNum), "CorvexShopS-1");
             EXPECT_EQ(Text(r.SubTotal), pound + "10.00");
             EXPECT_EQ(Text(r.SubTotalTax), pound + "2.00");
             EXPECT_EQ(Text(r.TotalPnP), pound + "3.00");
             EXPECT_EQ(Text(r.TotalPnPTax), pound + "0.60");
             EXPECT_EQ(Text(r.Insurance), pound + "1.00");
             EXPECT_EQ(Text(r.InsuranceTax), pound + "0.20");
             // The sum of the three taxes: 2.00 + 0.60 + 0.20.
             EXPECT_EQ(Text(r.TotalTax), pound + "2.80");
             EXPECT_EQ(Text(r.GrandTotal), pound + "16.80");
             EXPECT_EQ(Text(r.TotalPaid), pound + "16.80");
             // The sum of the three net amounts: 10.00 + 3.00 + 1.00.
             EXPECT_EQ(Text(r.TotalNoTax), pound + "14.00");
             EXPECT_EQ(Text(r.PaymentMethod), "Card");
             // Stored as 10, which has a word. The later case with 7 shows that a number without
             // one is printed as it is.
             EXPECT_EQ(Text(r.PaymentStatus), "Paid");
             EXPECT_EQ(Text(r.OrderDate), "05 Mar 2024 14:07");
             EXPECT_EQ(Text(r.CheckoutDate), "05 Mar 2024") << "midnight shows no time";
             EXPECT_EQ(Text(r.PaymentDate), "not a date");
             EXPECT_EQ(Text(r.DispatchDate), "");
             EXPECT_EQ(Text(r.InvoiceDate), "2024/02/31 10:00") << "a day the month lacks stays as stored";
             EXPECT_EQ(Text(r.InvoiceNumber), "INV7");
             EXPECT_EQ(Text(r.Notes), "Leave by the door");
             EXPECT_EQ(Text(r.Currency), pound);
             EXPECT_EQ(Text(r.VATNumber), "ORDERVAT");
             EXPECT_EQ(Text(r.InvoiceVATNumber), "GB123");
             EXPECT_EQ(Text(r.DeliveryVATNumber), "FR9");
             EXPECT_EQ(Text(r.Weight), "1.50");
             EXPECT_EQ(Text(r.Courier) + Text(r.TrackingID), "PostTR1");
         }},
        {"prices with VAT",
         {},
         1,
         0,
         "",
         true,
         false,
         true,
         [pound](const OrderSubstRecord& r) {
             // Each amount has its own tax added: 10 + 2, 3 + 0.60 and 1 + 0.20. The tax texts
             // themselves stay the same as in the net case.
             EXPECT_EQ(Text(r.SubTotal), pound + "12.00");
             EXPECT_EQ(Text(r.SubTotalTax), pound + "2.00");
             EXPECT_EQ(Text(r.TotalPnP), pound + "3.60");
             EXPECT_EQ(Text(r.Insurance), pound + "1.20");
             EXPECT_EQ(Text(r.TotalTax), pound + "2.80");
             EXPECT_EQ(Text(r.TotalNoTax), pound + "14.00") << "never with tax";
             // The tax is stored per line, so the price takes its share per piece: 5 + 1/1 = 6.00
             // for the first line and 5 + 2/4 = 5.50 for the second.
             EXPECT_EQ(Items(r.ItemPrices), (std::vector<std::string>{pound + "6.00", pound + "5.50"}))
                 << "a quantity of 0 counts as 1";
             // Totals take the whole tax of the line: 5 + 1 and 20 + 2.
             EXPECT_EQ(Items(r.ItemTotals), (std::vector<std::string>{pound + "6.00", pound + "22.00"}));
             EXPECT_EQ(Items(r.ItemTaxes), (std::vector<std::string>{pound + "1.00", pound + "2.00"}));
         }},
        {"lines in line order, suppliers only with the products joined",
         {},
         1,
         0,
         "",
         false,
         false,
         true,
         [pound](const OrderSubstRecord& r) {
             EXPECT_EQ(Items(r.ItemTitles), (std::vector<std::string>{"First", "Second"}));
             EXPECT_EQ(Items(r.ItemIDs), (std::vector<std::string>{"I1", "I2"}));
             EXPECT_EQ(Items(r.ItemSKUs), (std::vector<std::string>{"K1", "K2"}));
             // A fatal check, since the next line reads element 0. It leaves just this lambda, and
             // the loop goes on with the next case.
             ASSERT_EQ(r.ItemProductSeqs.GetSize(), 2);
             EXPECT_EQ(r.ItemProductSeqs[0], 500u);
             // The quantity is printed as stored. Counting 0 as 1 applies to the price calculation
             // alone.
             EXPECT_EQ(Items(r.ItemQtys), (std::vector<std::string>{"0", "4"}));
             EXPECT_EQ(Items(r.ItemPrices), (std::vector<std::string>{pound + "5.00", pound + "5.00"}));
             // A rate reads as a rate, never as money.
             EXPECT_EQ(Items(r.ItemVATRates), (std::vector<std::string>{"20%", "20%"}));
             EXPECT_EQ(Items(r.ItemTotals), (std::vector<std::string>{pound + "5.00", pound + "20.00"}));
             EXPECT_EQ(Items(r.ItemWeights), (std::vector<std::string>{"1.00", "0.25"}));
             EXPECT_EQ(Items(r.ItemShipped), (std::vector<std::string>{"0", "1"}));
             // Product 500 does have suppliers, but without the join they stay empty. There is
             // still one entry per line, so the item arrays keep the same length and can be read
             // by one index.
             EXPECT_EQ(Items(r.ItemSuppliers1), (std::vector<std::string>{"", ""}));
         }},
        {"a filter naming the products joins them",
         {},
         1,
         0,
         " AND ([TProductMain].[nID] IS NULL OR [TProductMain].[nID] > 0)",
         false,
         false,
         true,
         [](const OrderSubstRecord& r) {
             // The second line has no product row and still appears, thanks to the IS NULL part of
             // the filter and a join that keeps unmatched lines.
             EXPECT_EQ(Items(r.ItemSuppliers1), (std::vector<std::string>{"Acme", ""}));
             EXPECT_EQ(Items(r.ItemSuppliers2), (std::vector<std::string>{"Best", ""}));
             EXPECT_EQ(Items(r.ItemSuppliers3), (std::vector<std::string>{"Core", ""}));
         }},
        {"custom and fixed values",
         {},
         1,
         0,
         "",
         false,
         false,
         true,
         [](const OrderSubstRecord& r) {
             EXPECT_EQ(Text(r.CustomValues[0]), "own 1");
             // Index i belongs to field 119 + i: 6 to 125, 7 to 126 and 8 to 127. Fixed values
             // start at field 68 with index 0.
             EXPECT_EQ(Text(r.CustomValues[6]), "Gift") << "empty: the current view's value of field 125";
             EXPECT_EQ(Text(r.CustomValues[7]), "own 8") << "the order's own value wins over field 126";
             EXPECT_EQ(Text(r.CustomValues[8]), "view 3 of 127");
             EXPECT_EQ(Text(r.CustomValues[1]), "") << "field 120 is not in the list";
             EXPECT_EQ(Text(r.FixedValues[0]), "view 3 of 68");
             EXPECT_EQ(Text(r.FixedValues[1]), "") << "field 69 is not in the list";
             EXPECT_FALSE(r.CustomValueFromField[0]);
             EXPECT_TRUE(r.CustomValueFromField[6]);
             EXPECT_FALSE(r.CustomValueFromField[7]);
             // The flag says that the order has no value of its own, not that a field supplied
             // one: it is true here although the text is empty.
             EXPECT_TRUE(r.CustomValueFromField[1]);
         }},
        {"an order without custom values",
         {"DELETE FROM TCustomValues"},
         1,
         0,
         "",
         false,
         false,
         true,
         [](const OrderSubstRecord& r) {
             EXPECT_EQ(Text(r.CustomValues[0]), "");
             // A missing row in the custom values table does not make the load fail. It acts like
             // a row of empty values, so the field's text is used.
             EXPECT_EQ(Text(r.CustomValues[6]), "Gift");
         }},
        {"a payment status without words",
         {"UPDATE TOrder SET nPaymentStatus = 7"},
         1,
         0,
         "",
         false,
         false,
         true,
         [](const OrderSubstRecord& r) { EXPECT_EQ(Text(r.PaymentStatus), "7"); }},
        {"both addresses, country mode 1, European form",
         {},
         1,
         1,
         "",
         false,
         true,
         true,
         [](const OrderSubstRecord& r) {
             // Leeds is stored in two address columns but printed once, and mode 1 drops the
             // kingdom. The European form was asked for, yet a United Kingdom address keeps town
             // and postcode on separate lines.
             EXPECT_EQ(Items(r.InvoiceAddress),
                       (std::vector<std::string>{"Ann Buyer", "Ann Co", "1 High St", "Flat 2", "Leeds",
                                                 "Yorks", "LS1 1AA"}));
             EXPECT_EQ(Items(r.DeliveryAddress),
                       (std::vector<std::string>{"Bob Receiver", "9 Rue Haute", "75001 Paris", "France"}));
         }},
        {"order data is read as it is, never as SQL",
         {"UPDATE TOrder SET sSalesNum = 'O''Brien; DROP TABLE TOrder', mNotes = '<script>x</script>'"},
         1,
         0,
         "",
         false,
         false,
         true,
         [](const OrderSubstRecord& r) {
             // The doubled quote in the statement is SQL's way to write one quote, so a single one
             // is stored and must come back.
             EXPECT_EQ(Text(r.SalesNum), "O'Brien; DROP TABLE TOrder");
             EXPECT_EQ(Text(r.Notes), "<script>x</script>");
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOrder();
        for (const char* statement : c.statements)
            Exec(statement);
        // A new record for each case, as the loader can leave earlier contents in place when it
        // finds nothing or fails.
        OrderSubstRecord record;
        EXPECT_EQ(LoadOrderSubstData(c.orderSeq, record, c.countryMode, c.extraFilter, fields,
                                     c.pricesIncludeVAT, c.euAddressForm, 3),
                  c.result);
        c.check(record);
    }
    // Covers the cases above that return false too: a missing order, an empty filter result or a
    // blank e-mail shows no message box.
    EXPECT_TRUE(boxes.Shown().empty());
    // Reads what the last case left behind, the one whose sales number contains DROP TABLE. Cases
    // added after it would rewrite the order before this count.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "1");
}

TEST_F(OrderSubstRecordTest, AFailureKeepsWhatWasReadAndIsReported) {
    OrderSubstRecord record;
    // Set before the load, so that the test can tell a record left alone from one that was
    // cleared.
    record.Invoice.sEmail = " kept ";
    // The filter names a column that does not exist, so the query itself fails, unlike a query
    // that finds no rows.
    EXPECT_FALSE(LoadOrderSubstData(1, record, 0, "AND no_such_column = 1", fields, false, false, 3));
    // The blanks are gone, so the address is trimmed even after a failed read. The result is false
    // all the same: a usable address does not hide the failure.
    EXPECT_EQ(Text(record.Invoice.sEmail), "kept");
    EXPECT_TRUE(record.Invoice.sName.IsEmpty());
    EXPECT_FALSE(boxes.Shown().empty()) << "the failure is reported";
}

// One customer and the exact lines expected for it, in print order. Blank parts have no entry, so
// an extra empty line fails the comparison.
struct AddressCase {
    const char* name;
    OrderSubstRecord::Customer customer;
    // Mode 0 prints the country as stored. Mode 1 leaves out "United Kingdom". Mode 2 also leaves
    // out GB and UK, ignoring case and surrounding blanks, but not GBR.
    int countryMode;
    bool euAddressForm;
    std::vector<std::string> lines;
};

// Builds a customer with a name, a street and the given parts. Company and second address line
// stay empty unless the caller sets them, so most cases expect no line for them.
OrderSubstRecord::Customer Address(const char* country, const char* address3 = "Town",
                                   const char* address4 = "", const char* county = "",
                                   const char* postCode = "PC") {
    OrderSubstRecord::Customer c;
    c.sName = "Name";
    c.sAddress1 = "Street";
    c.sAddress3 = address3;
    c.sAddress4 = address4;
    c.sCounty = county;
    c.sPostCode = postCode;
    c.sCountry = country;
    return c;
}

// Uses TEST without the fixture, as the line builder works from the customer alone. The suite
// needs its own name because GoogleTest does not let TEST and TEST_F share one.
TEST(OrderAddressLinesTest, CountryModesAndTheEuropeanForm) {
    OrderSubstRecord::Customer full = Address("United Kingdom", "Town", "Area", "Shire");
    full.sCompany = "Firm";
    full.sAddress2 = "Flat 1";
    // The European form puts postcode, town, fourth line and county on one line, joined by single
    // spaces: "12345", "Town", "Area" and "Land" give "12345 Town Area Land". Empty or repeated
    // parts leave no extra space, and if all are empty the line is dropped. The country decides as
    // well as the flag: the USA and the United Kingdom keep separate lines.
    const std::vector<AddressCase> cases{
        {"every line, mode 0 keeps the kingdom",
         full,
         0,
         false,
         {"Name", "Firm", "Street", "Flat 1", "Town", "Area", "Shire", "PC", "United Kingdom"}},
        {"mode 1 leaves the kingdom out",
         Address("United Kingdom"),
         1,
         false,
         {"Name", "Street", "Town", "PC"}},
        {"mode 2 leaves the kingdom out",
         Address("united kingdom"),
         2,
         false,
         {"Name", "Street", "Town", "PC"}},
        {"mode 2 leaves GB out", Address(" gb "), 2, false, {"Name", "Street", "Town", "PC"}},
        {"mode 2 leaves UK out", Address("UK"), 2, false, {"Name", "Street", "Town", "PC"}},
        {"mode 1 keeps GB as stored", Address(" gb "), 1, false, {"Name", "Street", "Town", "PC", " gb "}},
        {"mode 2 keeps GBR", Address("GBR"), 2, false, {"Name", "Street", "Town", "PC", "GBR"}},
        {"mode 1 keeps France", Address("France"), 1, false, {"Name", "Street", "Town", "PC", "France"}},
        {"the town once when repeated",
         Address("France", "Town", "Town"),
         0,
         false,
         {"Name", "Street", "Town", "PC", "France"}},
        {"no country line for an empty country", Address(""), 0, false, {"Name", "Street", "Town", "PC"}},
        {"European form: postcode and town on one line",
         Address("France", "T", "", "", "P"),
         1,
         true,
         {"Name", "Street", "P T", "France"}},
        {"European form joins the four parts",
         Address("Germany", "Town", "Area", "Land", "12345"),
         0,
         true,
         {"Name", "Street", "12345 Town Area Land", "Germany"}},
        {"European form skips a repeated town",
         Address("Spain", "Town", "Town", "", "28001"),
         0,
         true,
         {"Name", "Street", "28001 Town", "Spain"}},
        {"European form with neither postcode nor town",
         Address("France", "", "", "", ""),
         1,
         true,
         {"Name", "Street", "France"}},
        {"European form not for the USA",
         Address("USA", "T", "", "", "P"),
         1,
         true,
         {"Name", "Street", "T", "P", "USA"}},
        {"European form not for the kingdom",
         Address("United Kingdom", "T", "", "", "P"),
         1,
         true,
         {"Name", "Street", "T", "P"}},
    };
    for (const AddressCase& c : cases) {
        // Declared inside the loop so that lines from one case cannot carry over into the next.
        CStringArray lines;
        BuildAddressLines(c.customer, c.countryMode, c.euAddressForm, lines);
        EXPECT_EQ(Items(lines), c.lines) << c.name;
    }
}

} // namespace
