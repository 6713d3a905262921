// Orders that no file brought, written into a real site database: refunds of existing orders and
// orders typed in through the add-order wizard, each whole or not at all.
#include "NativeImportFixture.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds orders to CNativeImport from values in memory and reads the order, line, customer, custom
// value and product tables back with SQL to see what was stored. The builders make a customer, an
// item and a whole wizard order, and the first fixture stocks one product and passes that order to
// AddOrderFromFields. The refund fixture builds on it: it places an order the same way, overwrites
// amounts and numbers by SQL, then calls CreateRefundOrder with the order's sequence number. Both
// calls return the new sequence number, or -1 on failure. Failures are provoked with unique
// indexes, and row counts taken before and after show that nothing was kept.
AddedOrderCustomer AddedCustomer(const char* name, const char* buyerID) {
    AddedOrderCustomer customer;
    customer.name = name;
    customer.buyerID = buyerID;
    customer.email = CString(buyerID) + "@example.com";
    customer.tel = "01234 567890";
    customer.address1 = "1 Mill's Lane";
    customer.address2 = "Upper, Town";
    customer.county = "Kent";
    customer.postCode = "CT1 1AA";
    customer.country = "United Kingdom";
    customer.company = "O'Brien & Sons";
    customer.vatNumber = "GB123";
    customer.fax = "01234 000000";
    return customer;
}

// The total is the gross amount for the whole quantity, and price and tax are worked out from it.
// The quantity divides the total, so it must not be zero. Item("MUG", 2, 20) gives a price of 10
// each.
AddedOrderItem Item(const char* sku, long quantity, double total) {
    AddedOrderItem item;
    item.itemID = CString("ID-") + sku;
    item.sku = sku;
    item.title = CString("Bob's ") + sku;
    item.quantity = quantity;
    item.total = total;
    item.price = total / quantity;
    item.vatRate = 20;
    // At 20% VAT a gross amount is six fifths of the net one, so the tax inside it is a sixth:
    // 12.00 holds 2.00.
    item.tax = total / 6;
    item.weight = 0.5;
    return item;
}

// The totals are fixed numbers that agree with the two items below and are not recalculated. A
// test that changes the items or one amount leaves the other totals as they are.
AddedOrderValues WizardOrder(const char* invoiceNumber) {
    AddedOrderValues values;
    values.invoice = AddedCustomer("Dee O'Neil", "dee");
    values.delivery = AddedCustomer("Sam Smith", "sam");
    values.invoiceNumber = invoiceNumber;
    values.subTotal = 30;
    values.subTotalTax = 5;
    values.postage = 4.5;
    values.postageTax = 0.75;
    values.insurance = 1.25;
    // Gross amounts added up: 30 for the items, 4.50 postage and 1.25 insurance. The taxes are
    // already inside them.
    values.grandTotal = 35.75;
    values.totalTax = 5.75;
    values.paymentMethod = "Cheque";
    values.postalService = "First Class";
    values.purchaseOrderNum = "PO-9";
    values.weight = 1.5;
    values.totalItems = 3;
    values.shippingInstructions = "Leave by the shed, it's open";
    values.courier = "Parcel Co";
    values.trackingID = "TRK1";
    values.trackingInfo = "Two boxes";
    // A pound sign in UTF-8 followed by a word: only the sign should reach the order.
    values.currency = "\xC2\xA3 Sterling";
    values.items = {Item("MUG", 2, 20), Item("PLATE", 1, 10)};
    return values;
}

// Gives each test a site with one stocked product, and helpers that place an order and read its
// rows back by sequence number. Sales numbers would not do as a key, since several orders may
// share one.
class NativeImportAddTest : public vqtest::NativeImportFileTest {
protected:
    // The base set-up runs first because the program folder and the database used below come from
    // the base fixture.
    void SetUp() override {
        NativeImportFileTest::SetUp();
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini",
                               "[Import]\r\nType1=eBay\r\nType2=Amazon\r\nType3=Three\r\nType4=Four\r\n"
                               "Type5=Five\r\nType6=Six\r\nType7=Native File\r\n");
        // The type names sit in a global list that outlives a test, so it is emptied here and
        // again in TearDown. Names from another test then cannot stand in for the ones just
        // written to the file.
        g_OrderTypeNameList.RemoveAll();
        // A product the shop keeps in stock.
        Exec("insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, nOutOfStockLvl, "
             "sSupplier, nSellPackSize) values (7, 'MUG', 'EAN7', 1, 10, 0, 'Potter', 1)");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle) "
             "values (70, 7, 0, 0, 'Mug')");
    }
    void TearDown() override {
        g_OrderTypeNameList.RemoveAll();
        NativeImportFileTest::TearDown();
    }

    // Builds a new importer for each call, so no state of the importer itself carries over from
    // one order to the next. What carries over is the database and newProducts, which the importer
    // gets by address.
    std::unique_ptr<CNativeImport> Make(const CString& currency = CString()) {
        return std::make_unique<CNativeImport>(false, currency, 0, 0, "My Shop", false, true, "Section", "",
                                               false, false, 0.0, true, nullptr, &newProducts, false,
                                               CString(), false, false, &Db());
    }
    // An empty currency means that the importer has no default of its own. The order's own
    // currency text travels in values.
    long Add(const AddedOrderValues& values, const CString& currency = CString()) {
        return Make(currency)->AddOrderFromFields(values);
    }
    // Amounts as two-decimal text.
    static CString Column(const char* column) {
        const std::string name = column;
        // Reading amounts as fixed text lets the tests compare strings: a stored 4.5 comes back as
        // 4.50. The choice goes by the column's first letter, with nFees as the one amount that
        // starts otherwise. An expression that starts with another letter passes through
        // unchanged.
        if (name[0] == 'd' || name == "nFees")
            return CString("printf('%.2f', ") + column + ")";
        return column;
    }
    CString OfSeq(long orderSeq, const char* column) {
        return Value("select " + Column(column) +
                     " from TOrder where nOrderSeq = " + FormatLongText(orderSeq));
    }
    // Meant for orders with a single line, such as refunds. A wizard order has two lines, and the
    // query does not say which of them it wants.
    CString LineOfSeq(long orderSeq, const char* column) {
        return Value("select " + Column(column) +
                     " from TOrderLine where nOrderSeq = " + FormatLongText(orderSeq));
    }
    // The argument which names the TOrder column that points at the customer, nInvoiceSeq or
    // nDeliverySeq. The column is read as it is, without the two-decimal formatting of the other
    // helpers.
    CString CustomerOfSeq(long orderSeq, const char* which, const char* column) {
        return Value(CString("select c.") + column + " from TCustomer c, TOrder o where c.nCustSeq = o." +
                     which + " and o.nOrderSeq = " + FormatLongText(orderSeq));
    }
    // Copies the text of the boxes shown since the test began, so a caller interested in one step
    // must remember how many there were before it.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }

    // Kept in the fixture because importers hold its address; it has to outlive each one that Make
    // returns.
    long newProducts = 0;
};

TEST_F(NativeImportAddTest, WizardOrderIsWrittenWithItsCustomersLinesAndStock) {
    // The clock is fixed before the order is placed, because the order, checkout and invoice dates
    // are taken from it. The stored text stops at the minute, so the 7 seconds do not show.
    vqtest::FakeClock clock(2026, 3, 4, 15, 6, 7);
    AddedOrderValues values = WizardOrder("INV-100");
    AddedOrderItem removed = Item("GONE", 1, 99);
    removed.deleted = true;
    // The deleted item goes between the two kept ones, so the importer has to skip it and still
    // carry on to PLATE.
    values.items.insert(values.items.begin() + 1, removed);

    const long seq = Add(values);
    // Stops here on failure: with -1 as the key, the queries below would find no order and bury
    // the real cause.
    ASSERT_GT(seq, 0);
    // The amounts are the wizard's own, stored as given. The one invoice number fills the sales,
    // invoice, transaction and order number columns alike.
    const std::vector<std::pair<const char*, const char*>> expected = {
        // Typed in by hand: no channel's or file's name.
        {"sSalesSource", "Manual"},
        {"sSalesNum", "INV-100"},
        {"sInvoiceNumber", "INV-100"},
        {"sTransactionID", "INV-100"},
        {"sOrderID", "INV-100"},
        {"dSubTotal", "30.00"},
        {"dSubTotalTax", "5.00"},
        {"dTotalPnP", "4.50"},
        {"dTotalPnPTax", "0.75"},
        {"dInsurance", "1.25"},
        {"dInsuranceTax", "1.25"},
        {"dGrandTotal", "35.75"},
        {"dTotalTax", "5.75"},
        {"sPaymentMethod", "Cheque"},
        {"sPostalService", "First Class"},
        {"sPurchaseOrderNum", "PO-9"},
        {"nTotalItems", "3"},
        {"sShippingInstructions", "Leave by the shed, it's open"},
        {"sCourier", "Parcel Co"},
        {"sTrackingID", "TRK1"},
        {"sTrackingInfo", "Two boxes"},
        {"sCurrency", "\xC2\xA3"},
        {"sOrderDate", "2026/03/04 15:06"},
        {"sCheckoutDate", "2026/03/04 15:06"},
        {"sInvoiceDate", "2026/03/04 15:06"},
        {"sPaymentDate", ""},
        {"sDispatchDate", ""},
        {"mNotes", ""},
        {"nPaymentStatus", "6"},
        {"nShippedStatus", "0"},
        {"nInvoiceStatus", "0"},
        {"nPackingListStatus", "0"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(OfSeq(seq, column), value) << column;

    // The apostrophes and the comma in these values must come back unchanged, so they must neither
    // end an SQL string nor split a field.
    EXPECT_EQ(CustomerOfSeq(seq, "nInvoiceSeq", "sName"), "Dee O'Neil");
    EXPECT_EQ(CustomerOfSeq(seq, "nInvoiceSeq", "sCompany"), "O'Brien & Sons");
    EXPECT_EQ(CustomerOfSeq(seq, "nInvoiceSeq", "sAddress2"), "Upper, Town");
    // The two customers are separate rows, told apart by nType: 0 for the invoice customer and 1
    // for the delivery customer.
    EXPECT_EQ(CustomerOfSeq(seq, "nInvoiceSeq", "nType"), "0");
    EXPECT_EQ(CustomerOfSeq(seq, "nDeliverySeq", "sName"), "Sam Smith");
    EXPECT_EQ(CustomerOfSeq(seq, "nDeliverySeq", "nType"), "1");

    EXPECT_EQ(Count("TOrderLine", "nOrderSeq = " + FormatLongText(seq)), "2") << "the deleted item stays out";
    EXPECT_EQ(Count("TOrderLine", "sSKU = 'GONE'"), "0");
    // The SKU alone is enough to find the line, as this is the only order the test places.
    EXPECT_EQ(Value("select sItemTitle from TOrderLine where sSKU = 'MUG'"), "Bob's MUG");
    EXPECT_EQ(Value("select nQty from TOrderLine where sSKU = 'MUG'"), "2");
    EXPECT_EQ(Value("select nShipped from TOrderLine where sSKU = 'MUG'"), "0");
    // The line is tied to the stocked product through its SKU, and that product's stock falls by
    // the quantity sold: 10 - 2 = 8.
    EXPECT_EQ(Value("select nProductSeq from TOrderLine where sSKU = 'MUG'"), "7");
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "8");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(NativeImportAddTest, WizardCurrencyTakesALeadingSignElseTheImportDefault) {
    // text is the currency typed into the wizard, importCurrency is the default given to the
    // importer, and stored is what the order must hold.
    struct Case {
        const char* text;
        const char* importCurrency;
        const char* stored;
    };
    // A sign at the start of the text wins over the importer's default, as with the pound against
    // "$". A code such as USD or GBP is not a sign, so the default is used. The pound takes two
    // bytes and the euro three, so cutting off just the first byte would not pass.
    const Case cases[] = {
        {"\xC2\xA3 Pounds", "$", "\xC2\xA3"},
        {"$ Dollars", "", "$"},
        {"\xE2\x82\xAC Euro", "", "\xE2\x82\xAC"},
        {"USD", "$", "$"},
        {"GBP", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"", "$", "$"},
        {"", "", "\xC2\xA3"}, // no import currency set: the pound
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbers the orders C1 to C7, one for each case.
        AddedOrderValues values = WizardOrder(("C" + std::to_string(++n)).c_str());
        values.currency = c.text;
        const long seq = Add(values, c.importCurrency);
        ASSERT_GT(seq, 0) << c.text;
        EXPECT_EQ(OfSeq(seq, "sCurrency"), c.stored) << "[" << c.text << "]";
    }
}

// The wizard never treats a known number as an update. Both orders carry INV-7, so only their
// sequence numbers tell them apart.
TEST_F(NativeImportAddTest, WizardOrderWithANumberThatExistsIsAnotherOrder) {
    const long first = Add(WizardOrder("INV-7"));
    AddedOrderValues again = WizardOrder("INV-7");
    again.grandTotal = 99;
    const long second = Add(again);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(OfSeq(first, "dGrandTotal"), "35.75") << "the first order is not overwritten";
    EXPECT_EQ(OfSeq(second, "dGrandTotal"), "99.00");
}

TEST_F(NativeImportAddTest, WizardFailureShowsWhyAndLeavesNothingOfTheOrder) {
    // This order supplies the rows that the later attempts collide with. The counts are taken
    // after it, so they are what must remain after each failure.
    ASSERT_GT(Add(WizardOrder("BASE")), 0);
    const CString orders = Count("TOrder");
    const CString customers = Count("TCustomer");
    const CString lines = Count("TOrderLine");
    // The BASE order has already taken two, so this is 8. A failed order must not take two more.
    const CString stock = Value("select nCurrentStock from TProductMain where nID = 7");

    // Each fault is a unique index that the BASE order's own rows stand against.
    struct Case {
        const char* what;
        const char* refused;
        // The importer's own messages, in order. A refused customer or order ends the attempt with
        // one message, while the lines are tried one after the other and give one each.
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a customer", "TCustomer (sName)", {"There was a problem adding the invoice or delivery customer"}},
        {"the order", "TOrder (sSalesNum)", {"There was a problem adding order details"}},
        // Both lines are refused: each is named, and the order is not kept without them.
        {"the lines",
         "TOrderLine (sSKU)",
         {"There was a problem adding items ordered details",
          "There was a problem adding items ordered details"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index can be built because the BASE rows hold no duplicates in that column. The same
        // order placed again is then refused at exactly that table.
        Exec(CString("create unique index uxTestFault on ") + c.refused);
        const size_t before = boxes.Shown().size();
        EXPECT_EQ(Add(WizardOrder("BASE")), -1);
        const std::vector<std::string> shown = Shown();
        ASSERT_GE(shown.size(), before);
        // The boxes pile up over the cases, so only those added since this attempt are looked at.
        std::vector<std::string> added(shown.begin() + static_cast<long>(before), shown.end());
        // A database error may be reported before the importer's own box.
        std::vector<std::string> own;
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for the prefix.
        for (const std::string& text : added)
            if (text.rfind("There was a problem", 0) == 0)
                own.push_back(text);
        EXPECT_EQ(own, c.shown);
        // Rows written before the refused one must go too. When the order is refused its customers
        // are already in, and when the lines are refused so is the order.
        EXPECT_EQ(Count("TOrder"), orders);
        EXPECT_EQ(Count("TCustomer"), customers);
        EXPECT_EQ(Count("TOrderLine"), lines);
        EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), stock);
        // Removed before the next case, which creates an index of the same name and must fail at
        // its own table only.
        Exec("drop index uxTestFault");
    }
}

// A refunded order as the wizard leaves it, then given the amounts and values of a case.
class NativeRefundTest : public NativeImportAddTest {
protected:
    // The line's 17.5 rate and 0.75 weight differ from what Item sets, so a refund that copies
    // them can be recognised. The sales, invoice, transaction and order numbers are made different
    // from each other for the same reason.
    long Refunded(double subTotalTax, double totalTax, double grandTotal) {
        AddedOrderValues values = WizardOrder("1234");
        values.items = {Item("MUG", 1, 10)};
        values.items[0].vatRate = 17.5;
        values.items[0].weight = 0.75;
        const long seq = Add(values);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_GT(seq, 0);
        CString sql;
        sql.Format("update TOrder set dSubTotalTax = %.2f, dTotalTax = %.2f, dGrandTotal = %.2f, "
                   "sInvoiceNumber = 'INV-1234', sTransactionID = 'T-1', sOrderID = 'O-1', "
                   "sDispatchDate = '2026/01/02 10:00', nConnectID = 7, mNotes = 'Fragile' "
                   "where nOrderSeq = %ld",
                   subTotalTax, totalTax, grandTotal, seq);
        Exec(sql);
        return seq;
    }
    // The amount is passed as a positive number and stored as a negative one. The result is the
    // refund's sequence number, or -1.
    long Refund(long refundedSeq, double amount, bool shipped = false, const CString& prefix = "R") {
        return Make()->CreateRefundOrder(refundedSeq, amount, "Refund", "REFUND", prefix, shipped);
    }
};

// The rate comes from the refunded order's taxes and is then moved to a standard one. A gross
// amount splits as net = amount / (1 + rate / 100): 11.75 at 17.5% is 10.00 net and 1.75 VAT.
TEST_F(NativeRefundTest, AmountSplitsByTheRefundedOrdersSnappedRate) {
    struct Case {
        const char* what;
        double subTotalTax, totalTax, grandTotal, amount;
        const char* net;
        const char* vat;
    };
    // The rate in each name is the tax over the grand total less tax: 8 / (108 - 8) is 8%, taken
    // as 5%. The move is not simply to the nearest rate, as 1.5 becomes 20. Without subtotal tax
    // the rate is 0, even where there is a total tax.
    const Case cases[] = {
        {"rate 20", 2, 2, 12, 12, "-10.00", "-2.00"},
        {"no subtotal tax", 0, 2, 12, 12, "-12.00", "0.00"},
        {"rate 1.5 snaps to 20", 1.5, 1.5, 101.5, 12, "-10.00", "-2.00"},
        {"rate 8 snaps to 5", 8, 8, 108, 21, "-20.00", "-1.00"},
        {"rate 0.5 snaps to 0", 0.5, 0.5, 100.5, 12, "-12.00", "0.00"},
        {"rate 17 snaps to 17.5", 17, 17, 117, 11.75, "-10.00", "-1.75"},
        {"part of the order", 2, 2, 12, 6, "-5.00", "-1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case refunds an order of its own, so the amounts set for one do not touch another.
        const long seq = Refund(Refunded(c.subTotalTax, c.totalTax, c.grandTotal), c.amount);
        ASSERT_GT(seq, 0);
        EXPECT_DOUBLE_EQ(AfxAtof(OfSeq(seq, "dGrandTotal")), -c.amount);
        EXPECT_EQ(OfSeq(seq, "dSubTotal"), c.net);
        EXPECT_EQ(OfSeq(seq, "dSubTotalTax"), c.vat);
        EXPECT_EQ(OfSeq(seq, "dTotalTax"), c.vat);
        EXPECT_EQ(LineOfSeq(seq, "dPrice"), c.net);
        EXPECT_EQ(LineOfSeq(seq, "dTotal"), c.net);
        EXPECT_EQ(LineOfSeq(seq, "dTax"), c.vat);
        // The line keeps the rate of the line it refunds, 17.5, even where the amount was split at
        // another rate.
        EXPECT_EQ(LineOfSeq(seq, "dVAT"), "17.50") << "the refunded order's first line's rate";
    }
}

TEST_F(NativeRefundTest, RefundCopiesTheOrderUnderThePrefix) {
    vqtest::FakeClock clock(2026, 5, 6, 7, 8, 9);
    const long refunded = Refunded(2, 2, 12);
    // The doubled apostrophe is SQL's way of writing one, so the stored value is Nan's. The comma
    // and the apostrophe must both survive the copy.
    Exec("insert into TCustomValues (nOrderSeq, C1, C50) values (" + FormatLongText(refunded) +
         ", 'Gift, wrapped', 'Nan''s')");

    // Passing true makes it a shipped refund, which sets the shipped status and keeps the refunded
    // order's dispatch date.
    const long seq = Refund(refunded, 12, true);
    ASSERT_GT(seq, 0);
    ASSERT_NE(seq, refunded);
    // Postage and insurance go to zero and the shipping instructions are blanked, while weight,
    // courier, tracking and notes are carried over. The prefix goes in front of all four numbers.
    // The dispatch date lies months before the clock, which shows that it is copied.
    const std::vector<std::pair<const char*, const char*>> expected = {
        // The refunded order's, which was typed in by hand.
        {"sSalesSource", "Manual"},
        {"sSalesNum", "R1234"},
        {"sInvoiceNumber", "RINV-1234"},
        {"sTransactionID", "RT-1"},
        {"sOrderID", "RO-1"},
        {"dTotalPnP", "0.00"},
        {"dTotalPnPTax", "0.00"},
        {"dInsurance", "0.00"},
        {"dInsuranceTax", "0.00"},
        {"nFees", "0.00"},
        {"sPaymentMethod", "Cheque"},
        {"sOrderDate", "2026/05/06 07:08"},
        {"sCheckoutDate", "2026/05/06 07:08"},
        {"sInvoiceDate", "2026/05/06 07:08"},
        {"sPaymentDate", ""},
        {"sShippingInstructions", ""},
        {"sDispatchDate", "2026/01/02 10:00"},
        {"mNotes", "Fragile"},
        {"sPostalService", "First Class"},
        {"sCurrency", "\xC2\xA3"},
        {"sPurchaseOrderNum", "PO-9"},
        {"dWeight", "1.50"},
        {"sCourier", "Parcel Co"},
        {"sTrackingID", "TRK1"},
        {"nConnectID", "7"},
        {"nPaymentStatus", "6"},
        {"nShippedStatus", "1"},
        {"nTotalItems", "1"},
        {"nColourSeq", "-1"},
        {"nInvoiceStatus", "0"},
        {"nPackingListStatus", "0"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(OfSeq(seq, column), value) << column;

    for (const char* which : {"nInvoiceSeq", "nDeliverySeq"})
        for (const char* column : {"sName", "sCompany", "sAddress2", "sPostCode", "sBuyerID"})
            EXPECT_EQ(CustomerOfSeq(seq, which, column), CustomerOfSeq(refunded, which, column))
                << which << " " << column;
    // The comparison above would also pass if both lookups came back empty, so one name is checked
    // against its known value.
    EXPECT_EQ(CustomerOfSeq(seq, "nInvoiceSeq", "sName"), "Dee O'Neil");

    EXPECT_EQ(Value("select C1 from TCustomValues where nOrderSeq = " + FormatLongText(seq)),
              "Gift, wrapped");
    EXPECT_EQ(Value("select C50 from TCustomValues where nOrderSeq = " + FormatLongText(seq)), "Nan's");

    EXPECT_EQ(Count("TOrderLine", "nOrderSeq = " + FormatLongText(seq)), "1");
    EXPECT_EQ(LineOfSeq(seq, "sItemID"), "REFUND");
    EXPECT_EQ(LineOfSeq(seq, "sSKU"), "REFUND");
    // The title is the text passed in, with the refunded order's invoice number, not its sales
    // number, in brackets.
    EXPECT_EQ(LineOfSeq(seq, "sItemTitle"), "Refund [INV-1234]");
    EXPECT_EQ(LineOfSeq(seq, "nQty"), "1");
    EXPECT_EQ(LineOfSeq(seq, "dPnP"), "0.00");
    // Product and weight come from the refunded order's line, although the SKU is the refund's
    // own.
    EXPECT_EQ(LineOfSeq(seq, "nProductSeq"), "7");
    EXPECT_EQ(LineOfSeq(seq, "dWeight"), "0.75");
    EXPECT_EQ(LineOfSeq(seq, "nShipped"), "0");
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "9")
        << "a refund leaves the stock as it is";

    // The refunded order stays as it was.
    EXPECT_EQ(OfSeq(refunded, "sSalesNum"), "1234");
    EXPECT_EQ(OfSeq(refunded, "dGrandTotal"), "12.00");
}

// The amounts of 5 and 7 together make up the order's 12. Without the shipped flag the dispatch
// date stays blank, although the refunded order has one.
TEST_F(NativeRefundTest, UnshippedRefundAndASecondRefundOfOneOrder) {
    const long refunded = Refunded(0, 0, 12);
    const long first = Refund(refunded, 5);
    const long second = Refund(refunded, 7);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second) << "no refund overwrites another";
    EXPECT_EQ(OfSeq(first, "nShippedStatus"), "0");
    EXPECT_EQ(OfSeq(first, "sDispatchDate"), "");
    EXPECT_EQ(OfSeq(first, "dGrandTotal"), "-5.00");
    EXPECT_EQ(OfSeq(second, "dGrandTotal"), "-7.00");
    EXPECT_EQ(Count("TCustomValues", "nOrderSeq = " + FormatLongText(first)), "0") << "none to copy";
}

// Each refund is its own document: its sales and invoice numbers are held by no other order of the
// site, live or deleted, in either column; from the second refund of an order on they carry "-2",
// "-3"... (transaction and order IDs alike), and a long number is cut so that the mark still fits.
TEST_F(NativeRefundTest, EachRefundGetsNumbersNoOtherOrderHolds) {
    const long refunded = Refunded(0, 0, 12);
    struct Case {
        const char* what;
        const char* before; // SQL run first, or null
        const char* prefix;
        const char* numbers; // sales, invoice, transaction and order numbers
    };
    // The cases build on each other, as each refund stays in the table and the order of the list
    // matters. One mark serves all four numbers: RINV-1234-5 being taken moves the sales number on
    // to -6 as well. A new prefix starts again without a mark.
    const Case cases[] = {
        {"the first refund", nullptr, "R", "R1234 RINV-1234 RT-1 RO-1"},
        {"the second", nullptr, "R", "R1234-2 RINV-1234-2 RT-1-2 RO-1-2"},
        {"a deleted order's sales number is passed over",
         "insert into TOrder (nOrderSeq, sSalesNum, sInvoiceNumber, nState) values (9001, 'R1234-3', 'D', 1)",
         "R", "R1234-4 RINV-1234-4 RT-1-4 RO-1-4"},
        {"an invoice number that another order holds as its sales number",
         "insert into TOrder (nOrderSeq, sSalesNum, sInvoiceNumber, nState) values (9002, 'RINV-1234-5', "
         "'E', 0)",
         "R", "R1234-6 RINV-1234-6 RT-1-6 RO-1-6"},
        {"a sales number that another order holds as its invoice number",
         "insert into TOrder (nOrderSeq, sSalesNum, sInvoiceNumber, nState) values (9003, 'F', 'R1234-7', 0)",
         "R", "R1234-8 RINV-1234-8 RT-1-8 RO-1-8"},
        {"another prefix", nullptr, "CR-", "CR-1234 CR-INV-1234 CR-T-1 CR-O-1"},
        {"no prefix: the refunded order holds the number itself", nullptr, "",
         "1234-2 INV-1234-2 T-1-2 O-1-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            Exec(c.before);
        const long seq = Refund(refunded, 1, false, c.prefix);
        ASSERT_GT(seq, 0);
        // The joined expression starts with an s, so Column leaves it alone, and one comparison
        // covers all four numbers.
        EXPECT_EQ(
            OfSeq(seq, "sSalesNum || ' ' || sInvoiceNumber || ' ' || sTransactionID || ' ' || sOrderID"),
            c.numbers);
    }
    // Looks at the whole table, deleted orders included: no sales number may occur twice.
    EXPECT_EQ(
        Value("select count(*) from (select sSalesNum from TOrder group by sSalesNum having count(*) > 1)"),
        "0");

    // Numbers of the column's full 50 characters: the mark replaces the end.
    const std::string fifty(50, '9');
    Exec(("update TOrder set sSalesNum = '" + fifty + "', sInvoiceNumber = '" + fifty +
          "' where nOrderSeq = " + std::to_string(refunded))
             .c_str());
    const long first = Refund(refunded, 1);
    const long second = Refund(refunded, 1);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // The prefix makes 51 characters, so the last 9 is dropped. With a mark, 1 + 47 + 2 again
    // makes 50.
    EXPECT_EQ(OfSeq(first, "sSalesNum"), ("R" + fifty.substr(0, 49)).c_str());
    EXPECT_EQ(OfSeq(second, "sSalesNum"), ("R" + fifty.substr(0, 47) + "-2").c_str());
    // Sales and invoice number may be equal within one order; only other orders' numbers count as
    // taken.
    EXPECT_EQ(OfSeq(second, "sInvoiceNumber"), ("R" + fifty.substr(0, 47) + "-2").c_str());
}

TEST_F(NativeRefundTest, RefundThatCannotBeWrittenLeavesNothing) {
    const long refunded = Refunded(2, 2, 12);
    const CString orders = Count("TOrder");
    const CString customers = Count("TCustomer");

    EXPECT_EQ(Refund(refunded + 1000, 12), -1) << "no such order";
    EXPECT_EQ(Count("TOrder"), orders);

    // The line is refused by the database after the order and its custom values were written.
    Exec("insert into TCustomValues (nOrderSeq, C1) values (" + FormatLongText(refunded) + ", 'x')");
    Exec("create unique index uxTestSku on TOrderLine (sSKU)");
    // The order's single line now holds the SKU that the refund's line will use, so the index
    // refuses that line.
    Exec("update TOrderLine set sSKU = 'REFUND'");
    EXPECT_EQ(Refund(refunded, 12), -1);
    EXPECT_EQ(Count("TOrder"), orders);
    EXPECT_EQ(Count("TCustomer"), customers);
    // The one row left is the refunded order's own; the copy made for the refund is gone.
    EXPECT_EQ(Count("TCustomValues"), "1");
    // The number is free again, so a later attempt would not have to pass over it.
    EXPECT_EQ(Count("TOrder", "sSalesNum = 'R1234'"), "0");
}

} // namespace

namespace {

TEST_F(NativeRefundTest, OrderWithoutLinesIsRefundedWithoutAProduct) {
    const long refunded = Refunded(2, 2, 12);
    // Only the line goes; the order keeps its amounts and its customers.
    Exec("delete from TOrderLine");
    const long seq = Refund(refunded, 12);
    ASSERT_GT(seq, 0);
    // The split needs only the order's own taxes: 2 on 10 is 20%, so 12 becomes 10.00 net.
    EXPECT_EQ(OfSeq(seq, "dSubTotal"), "-10.00");
    EXPECT_EQ(LineOfSeq(seq, "dPrice"), "-10.00");
    // With no line to copy from, the product and the line's VAT rate are both 0, although the
    // amount itself was split at 20%.
    EXPECT_EQ(LineOfSeq(seq, "nProductSeq"), "0");
    EXPECT_EQ(LineOfSeq(seq, "dVAT"), "0.00");
    EXPECT_EQ(CustomerOfSeq(seq, "nInvoiceSeq", "sName"), "Dee O'Neil");
}

} // namespace
