// Templates filled for orders of a real site database and compared with their golden files. The
// sandbox folder stands as "@SANDBOX@" in templates and golden files. VQ_UPDATE_GOLDEN=1 rewrites
// the golden files (check the difference before committing them).
#include "Main/documents/OrderMacroExpander.h"

#include "Common/Files/DocumentPrinting.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Ends in a slash because template and golden file names are appended to it directly.
const std::string kDocumentsFolder = std::string(VQ_FIXTURES_FOLDER) + "/documents/";
using vqtest::kPound;

// Replaces from left to right and resumes after the inserted text, so a replacement that contains
// the searched text is not replaced again. Doubling quotes relies on this: in "O'B" the quote at 1
// becomes two and the search goes on at 3. The searched text must not be empty, or the loop would
// never end.
std::string ReplaceEvery(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Gives each test a database with one order, key 1, and a fixed clock. A test loads the order with
// Load, turns a template into text with Fill and hands that to ExpectGolden. Amounts, names and
// dates inserted in SetUp can appear in the golden files, so a change there may call for new ones.
class OrderDocumentsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // Leaves the company inserted next as the only row, whatever the table held before.
        Exec("DELETE FROM TCompany");
        Exec("INSERT INTO TCompany (sCompany, sPhone) VALUES ('Wendle & Co', '0113 000')");
        Exec(
            "INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sAddress1, sAddress3, sPostCode, "
            "sCountry, sCompany) VALUES (10, 0, 0, 'Ann Buyer', 'ann@example.com', 'Flat 12 Long Road', "
            "'Leeds', "
            "'LS1 1AA', 'United Kingdom', 'Ann''s Crafts')");
        // The delivery customer differs from the invoice customer in name, address and country, so
        // output that mixes up the two shows. France also meets the condition of the first message
        // text below.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sAddress1, sAddress3, sPostCode, "
             "sCountry) "
             "VALUES (11, 1, 0, 'Bob Receiver', '9 Rue Haute', 'Paris', '75001', 'France')");
        // The supplier, and a buyer whose id is the product's second supplier text.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sBuyerID, sAddress1, sPostCode, "
             "sCountry) "
             "VALUES (20, 2, 0, 'Acme Supplies', 'Acme', '1 Mill Lane', 'M1 1AA', 'UK')");
        // Has type 0 where Acme has type 2, so a supplier lookup that went by sBuyerID alone would
        // wrongly find this row.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sBuyerID) VALUES (21, 0, 0, 'Not A "
             "Supplier', 'Best')");
        CString order;
        // The amounts agree with the two order lines: 15 + 5 = 20 subtotal, 3 + 1 = 4 tax, and 20
        // + 4 + 3.5 postage = 27.5, fully paid. Invoice status 1 and packing list status 0 decide
        // the outcome of the reprint test. A literal percent sign in this text would have to be
        // doubled, as it is a format string.
        order.Format(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "dSubTotal, dSubTotalTax, dTotalPnP, dGrandTotal, dTotalPaid, sPaymentMethod, "
            "nPaymentStatus, sOrderDate, sInvoiceNumber, mNotes, sCurrency, sPostalService, "
            "nInvoiceStatus, nPackingListStatus) VALUES (1, 10, 11, 0, 'Corvex', '123456789012', 20, 4, "
            "3.5, 27.5, 27.5, 'Card', 10, '2024/03/05 14:07', 'INV7', 'Ring twice', '%s', 'Royal Mail', "
            "1, 0)",
            kPound);
        Exec(order);
        Exec("INSERT INTO TCustomValues (nOrderSeq, C1) VALUES (1, 'Gift wrap')");
        Exec("INSERT INTO TProductMain (nID, sSKU, dWeight, nCurrentStock, sSupplier, sSupplier2) VALUES "
             "(500, "
             "'MUG-1', 0.35, 12, 'Acme', 'Best')");
        Exec("INSERT INTO TProductMinor (nID, sTitle, dPrice, sCurrency, sImage1, sCustVal2) VALUES (500, "
             "'Mug', "
             "7.5, 'GBP ', '/img/mug.jpg', 'Blue')");
        Exec(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, nQty, "
            "dPrice, dTax, dTotal, nShipped) VALUES (1, 101, 'Mug, blue', 'I1', 'MUG-1', 500, 2, 7.5, 3, 15, "
            "2)");
        Exec(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, nQty, "
            "dPrice, dTax, dTotal, nShipped) VALUES (1, 102, 'Gift card', 'I2', 'GC', 0, 1, 5, 1, 5, 1)");
        // Two rows share this key: this one depends on the delivery country, the next has no
        // condition. The value holds a key of its own as well as markup.
        Exec("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
             "('[%MSG_TEXT%]', "
             "'Merci <b>[%DEL_CUST_NAME%]</b>', '', 0, 'Delivery Country', 'France')");
        Exec("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
             "('[%MSG_TEXT%]', "
             "'Thank you', '', 0, '', '')");
        Exec("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES ('[%LOGO%]', "
             "'/no/such/logo.png', '', 1, '', '')");
        Exec("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES ('[%WEB%]', "
             "'example.com/logo.png', '', 2, '', '')");
        // Templates can name this file as @SANDBOX@/footer.htm, since Fill puts in the real folder
        // before expanding.
        vqtest::WriteWholeFile(Temp() + "/footer.htm", "<hr>Footer of [%COMPANY_NAME%]");
    }

    // The record holds what the database contained at the time of the call, so a test that alters
    // rows must do so first.
    OrderSubstRecord Load(long orderSeq) {
        OrderSubstRecord record;
        LoadOrderSubstData(orderSeq, record, 2, CString(), {}, false, false, 0);
        return record;
    }

    // Swaps the sandbox mark for the real folder before expansion, so that file references work,
    // and back afterwards, so that golden files don't depend on where the sandbox lies.
    std::string Fill(const std::string& templateName, const OrderSubstRecord& record, int reprintKind) {
        const std::string text =
            ReplaceEvery(vqtest::ReadWholeFile(kDocumentsFolder + templateName), "@SANDBOX@", Temp());
        const CString out = ExpandOrderMacros(CString(text), record, true, 600, 800, 40, false, true,
                                              "<b>[%%]</b>", 1, reprintKind, 2, 20, false);
        return ReplaceEvery(out.GetString(), Temp(), "@SANDBOX@");
    }

    // Cuts the name at its first dot: "invoice.htm" is compared with "invoice.golden.htm". A
    // mismatch doesn't end the test, so a loop over templates reports every one that differs.
    void ExpectGolden(const std::string& templateName, const std::string& output) {
        const std::string golden =
            kDocumentsFolder + templateName.substr(0, templateName.find('.')) + ".golden.htm";
        // The temporary stream is closed at the end of this statement, before the file is read
        // back below. Binary mode keeps line ends as they are.
        if (const char* update = std::getenv("VQ_UPDATE_GOLDEN"); update && std::string(update) == "1")
            std::ofstream(golden, std::ios::binary) << output;
        EXPECT_EQ(output, vqtest::ReadWholeFile(golden)) << templateName;
    }

    // Stands one day after the order date, so a date taken from the clock can be told from the
    // order's and stays the same on each run.
    vqtest::FakeClock clock{2024, 3, 6, 9, 30};
};

TEST_F(OrderDocumentsTest, TemplatesFilledForAnOrderMatchTheirGoldenFiles) {
    const OrderSubstRecord record = Load(1);
    // Stops here if the two order lines weren't loaded, rather than failing on each template.
    ASSERT_EQ(record.ItemIDs.GetSize(), 2);
    struct Case {
        const char* templateName;
        int reprintKind;
    };
    for (const Case& c : std::vector<Case>{{"invoice.htm", 1},
                                           {"packing.htm", 2},
                                           {"lines22.htm", 0},
                                           {"products.htm", 0},
                                           {"blocks.htm", 0}}) {
        SCOPED_TRACE(c.templateName);
        ExpectGolden(c.templateName, Fill(c.templateName, record, c.reprintKind));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderDocumentsTest, AHostileOrderPrintsAsPlainText) {
    // The file must really exist, otherwise its text would be missing from the output for the
    // wrong reason.
    vqtest::WriteWholeFile(Temp() + "/secret.txt", "TOP SECRET");
    CString notes;
    // Format turns each doubled percent sign into one, so the notes hold [%ORD_NUM%], a real key.
    notes.Format("#=#%s/secret.txt#=# #=# [%%ORD_NUM%%] #!#<!>DELETE FROM TOrder#!# [%%COMPANY_NAME%%]",
                 Temp().c_str());
    Exec("UPDATE TOrder SET sSalesNum = 'O''Brien''s 1', mNotes = '" +
         CString(ReplaceEvery(notes.GetString(), "'", "''")) + "' WHERE nOrderSeq = 1");
    Exec("UPDATE TCustomer SET sName = '<script>alert(1)</script>' WHERE nCustSeq = 10");
    Exec("UPDATE TProductMain SET sSupplier = 'Acme'' OR ''1''=''1' WHERE nID = 500");
    // Counted before loading, so the comparison at the end covers both the load and the expansion.
    const CString before = Value("SELECT COUNT(*) FROM TOrder");

    const OrderSubstRecord record = Load(1);
    const std::string out = Fill("hostile.htm", record, 1);
    ExpectGolden("hostile.htm", out);
    // These checks don't rest on the golden file, which matches any output in a run that rewrites
    // it.
    EXPECT_EQ(out.find("<script>"), std::string::npos);
    EXPECT_EQ(out.find("TOP SECRET"), std::string::npos);
    // Keys inside the notes stay texts.
    EXPECT_NE(out.find("[%ORD_NUM%] #!#&lt;!&gt;DELETE FROM TOrder#!# [%COMPANY_NAME%]"), std::string::npos);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), before);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderDocumentsTest, ReprintMarkFollowsTheDocumentsPrintStatus) {
    const OrderSubstRecord record = Load(1);
    struct Case {
        int kind;
        long orderSeq; // 0: the loaded order's
        std::string expected;
    };
    // The status goes by the order's key: sales numbers may repeat.
    for (const Case& c : std::vector<Case>{{1, 0, "[Reprint]"}, {2, 0, "[]"}, {0, 0, "[]"}, {1, 999, "[]"}}) {
        // A fresh copy for each case, so a changed key doesn't carry over to the next.
        OrderSubstRecord r = record;
        // Only the key changes: with 999, which has no row, the sales number is still that of
        // order 1, yet no mark may appear.
        if (c.orderSeq)
            r.OrderSeq = c.orderSeq;
        // The outer brackets are plain text around the key, so an empty mark shows as "[]".
        EXPECT_EQ(FinishOrderMacroText(ExpandOrderMacros(ValueText("[[%REPRINT%]]"), r,
                                                         [&] {
                                                             OrderMacroOptions o;
                                                             o.reprintKind = c.kind;
                                                             return o;
                                                         }()),
                                       true)
                      .GetString(),
                  c.expected);
    }
}

} // namespace
