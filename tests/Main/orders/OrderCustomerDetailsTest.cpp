/*
 * Tests how an order's invoice and delivery customers are loaded, saved, searched for and turned
 * into address text, mostly against a test site database. The fixture stores one order that links
 * two of three customers, so the third shows whether a save reaches a row it should not. Rows go
 * in as bound values and come back as one '|'-joined text, so a single comparison covers the
 * columns of kColumns in order. The address test needs no database and fills a customer in memory.
 */
#include "Main/orders/OrderCustomerDetails.h"

#include "Common/Database/DBAccess.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Customer = COrderCustomerDetails::Customer;

// Each text is the tag plus its column index ("inv0", "inv1"), so a value in the wrong column or
// from the wrong customer shows in a comparison. The search cases rely on this too: "inv0" is a
// buyer id and "INV1" meets a name.
Customer MakeCustomer(const std::string& tag) {
    Customer customer;
    for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i)
        customer[static_cast<size_t>(i)] = (tag + std::to_string(i)).c_str();
    return customer;
}

class OrderCustomerDetailsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        Customer(10, 0, MakeCustomer("inv"));
        Customer(11, 1, MakeCustomer("del"));
        // Has the delivery type but no order points at it, so a save of order 3 must leave it
        // alone while a search of type 1 still finds it.
        Customer(12, 1, MakeCustomer("other"));
        Exec(
            "insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum) values (3, 10, 11, 'S-3')");
    }
    // Inside the fixture this method hides the Customer alias above, which is why the type is
    // written out in full here and in the tests.
    void Customer(long seq, int type, const COrderCustomerDetails::Customer& texts) {
        CString columns = "nCustSeq, nType";
        std::vector<CRecordset::Cell> values = {static_cast<long long>(seq), static_cast<long long>(type)};
        CString marks = "?, ?";
        // Each turn adds one column, one mark and one value, which keeps the three in step after
        // the sequence and type.
        for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i) {
            columns += CString(", ") + COrderCustomerDetails::kColumns[i];
            marks += ", ?";
            values.emplace_back(texts[static_cast<size_t>(i)].str());
        }
        // A failed assertion ends only this helper; the caller carries on with the failure
        // recorded.
        ASSERT_TRUE(
            Db().ExecuteBound("insert into TCustomer (" + columns + ") values (" + marks + ")", values));
    }
    // Builds the same '|'-separated layout in SQL that Joined builds in memory. In standard SQL
    // one null makes the whole || result null, so this suits rows whose columns were all written.
    std::string Stored(long seq) {
        CString columns;
        for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i)
            columns += CString(i ? " || '|' || " : "") + COrderCustomerDetails::kColumns[i];
        CString sql;
        sql.Format("select %s from TCustomer where nCustSeq = %ld", columns.GetString(), seq);
        return Value(sql).str();
    }
    static std::string Joined(const COrderCustomerDetails::Customer& customer) {
        std::string text;
        for (size_t i = 0; i < customer.size(); ++i)
            text += (i ? "|" : "") + customer[i].str();
        return text;
    }
};

TEST_F(OrderCustomerDetailsTest, LoadsBothCustomersAndWritesThemBackThroughTheOrdersLinks) {
    COrderCustomerDetails::Customer invoice, delivery;
    CString salesNum;
    ASSERT_TRUE(COrderCustomerDetails::Load(Db(), 3, invoice, delivery, salesNum));
    EXPECT_EQ(Joined(invoice), Joined(MakeCustomer("inv")));
    EXPECT_EQ(Joined(delivery), Joined(MakeCustomer("del")));
    EXPECT_EQ(salesNum.str(), "S-3");

    // The quote must survive as plain text, and the emptied address line must replace "del" text
    // already stored rather than be skipped.
    invoice[COrderCustomerDetails::kName] = "Pat O'Brien";
    delivery[COrderCustomerDetails::kAddress3] = "";
    ASSERT_TRUE(COrderCustomerDetails::Save(Db(), 3, invoice, delivery));
    // The page keeps plain text: a second save stores the quote once still.
    ASSERT_TRUE(COrderCustomerDetails::Save(Db(), 3, invoice, delivery));
    EXPECT_EQ(Stored(10), Joined(invoice));
    EXPECT_EQ(Stored(11), Joined(delivery));
    // Customer 12 shares its type with 11, so a save choosing rows by type instead of by the
    // order's links would show here.
    EXPECT_EQ(Stored(12), Joined(MakeCustomer("other")));
    // The save must rewrite the linked rows, not point the order at new ones.
    EXPECT_EQ(Value("select nInvoiceSeq || ',' || nDeliverySeq from TOrder where nOrderSeq = 3"), "10,11");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderCustomerDetailsTest, AnOrderThatCannotBeReadGivesEmptyTexts) {
    COrderCustomerDetails::Customer invoice = MakeCustomer("x"), delivery = MakeCustomer("y");
    CString salesNum = "old";
    EXPECT_FALSE(COrderCustomerDetails::Load(Db(), 404, invoice, delivery, salesNum));
    // One bar fewer than there are columns is what Joined gives when every text is empty, so the
    // old "x" texts are gone even though Load failed.
    EXPECT_EQ(Joined(invoice), std::string(COrderCustomerDetails::kColumnCount - 1, '|'));
    EXPECT_TRUE(salesNum.IsEmpty());
}

TEST_F(OrderCustomerDetailsTest, FindsCustomersOfTheTypeByBuyerIdCompanyOrName) {
    COrderCustomerDetails::Customer quoted = MakeCustomer("q");
    quoted[COrderCustomerDetails::kCompany] = "O'Hara Ltd";
    Customer(13, 0, quoted);
    COrderCustomerDetails::Customer polish = MakeCustomer("pl");
    polish[COrderCustomerDetails::kName] = "\xC5\x81ucja \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"; // Łucja Żółć
    polish[COrderCustomerDetails::kCompany] = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD & ZO\xC3\x8B"; // Иван & ZOË
    Customer(15, 0, polish);
    // Nothing set at all.
    Exec("insert into TCustomer (nCustSeq, nType) values (14, 0)");
    // Whole vectors are compared, so Find must give the sequences in this order without repeats.
    // Customer 14 has type 0 but no texts, and so is absent even from the empty search.
    struct Case {
        int type;
        const char* text;
        std::vector<long> found;
    } cases[] = {
        {0, "inv0", {10}},     // buyer id
        {0, "INV1", {10}},     // name, case ignored
        {0, "'hara", {13}},    // company, a quote is a plain character
        {1, "0", {11, 12}},    // anywhere in the text
        {1, "inv", {}},        // wrong type
        {0, "", {10, 13, 15}}, // everyone with a buyer id, company or name
        {0, "\xC5\x82ucja \xC5\xBC\xC3\x93\xC5\x81\xC4\x86", {15}}, // łucja żÓŁĆ: every letter's case ignored
        {0, "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD & zo\xC3\xAB", {15}}, // иван & zoë
        {0, "x' OR '1'='1", {}},
    };
    for (const Case& c : cases) {
        std::vector<COrderCustomerDetails::Found> found;
        ASSERT_TRUE(COrderCustomerDetails::Find(Db(), c.type, c.text, found)) << c.text;
        std::vector<long> seqs;
        for (const auto& customer : found)
            seqs.push_back(customer.nCustSeq);
        EXPECT_EQ(seqs, c.found) << c.text;
    }
    std::vector<COrderCustomerDetails::Found> found;
    // Each result carries the customer's full texts as well as its number.
    ASSERT_TRUE(COrderCustomerDetails::Find(Db(), 0, "hara", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Joined(found[0].texts), Joined(quoted));
}

TEST(OrderCustomerDetailsAddress, SkipsEmptyLinesAndAddsContactDetailsOnRequest) {
    COrderCustomerDetails::Customer customer;
    customer[COrderCustomerDetails::kBuyerID] = "pat1";
    customer[COrderCustomerDetails::kName] = "Pat";
    customer[COrderCustomerDetails::kAddress1] = "1 High St";
    customer[COrderCustomerDetails::kAddress2] = "Lane End";
    customer[COrderCustomerDetails::kPostCode] = "AB1 2CD";
    customer[COrderCustomerDetails::kCountry] = "UK";
    customer[COrderCustomerDetails::kTel] = "0123";
    customer[COrderCustomerDetails::kVATNumber] = "GB1";
    // Company and the third address line were never set and leave no blank line. Each line kept,
    // the last included, ends in \r\n.
    EXPECT_EQ(COrderCustomerDetails::AddressText(customer, false).str(),
              "pat1\r\nPat\r\n1 High St\r\nLane End\r\nAB1 2CD\r\nUK\r\n");
    EXPECT_EQ(COrderCustomerDetails::AddressText(customer, true).str(),
              "pat1\r\nPat\r\n1 High St\r\nLane End\r\nAB1 2CD\r\nUK\r\n0123\r\nGB1\r\n");
}

} // namespace
