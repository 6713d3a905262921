// The customer page's e-mail over a real site database and a local SMTP server (aiosmtpd): one
// mail to the order's customer, and the memo question only where the template notes the memo.
#include "Main/orders/OrderCustomerMail.h"

#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/orders/OrderMemoEditor.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class OrderCustomerMailTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        if (!vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "aiosmtpd is not installed";
        vqtest::ResetOrderWindowGlobals();
        listBox.emplace(g_Log, &list);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 1);
        InstallOrderDocumentEngine();
        InstallOrderMail();
        vqtest::WriteWholeFile(ProgramFolder() + "/Message.txt",
                               "Dear [%INV_CUST_NAME%],\r\nit is on its way.");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sBuyerID, sAddress1, sCountry) "
             "VALUES (10, 0, 0, 'Ann Buyer', 'ann@example.com', 'ann1', '1 Road', 'United Kingdom')");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sBuyerID, sAddress1, sCountry) "
             "VALUES (11, 1, 0, 'Dan Delivery', 'dan@example.com', 'dan1', '2 Road', 'United Kingdom')");
        Exec(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "dGrandTotal, sCurrency, nOrderType, nInvoiceStatus, nPackingListStatus, nPurchaseOrderStatus, "
            "nPaymentStatus, nShippedStatus, bEmailSent, mNotes) VALUES (4, 10, 11, 0, '', 'S-4', 10, 'GBP', "
            "0, 0, 0, 0, 0, 0, 0, 'Rang')");
        Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nQty, dPrice, "
             "dTax, "
             "dTotal, nShipped) VALUES (4, 40, 'Item', 'I1', 'P1', 1, 5, 0, 5, 1)");

        fs::create_directories(Path("mail"));
        vqtest::SmtpServerOptions options;
        options.mailFolder = Path("mail");
        options.commandLog = Path("mail/commands.log");
        server = vqtest::StartSmtpServer(options);
        CEmailSetup setup(RegKeyOrderProcessing, "", false);
        setup.m_nEmailType = CEmailSetup::kSmtp;
        setup.m_strHost = "127.0.0.1";
        setup.m_nPort = static_cast<short>(server->Port());
        setup.m_strSenderName = "Quarrow Shop";
        setup.m_strReplyAddress = "shop@example.com";
        setup.m_bNeedUserName = FALSE;
        setup.m_nSmtpTimeout = 2;
        ASSERT_TRUE(setup.Save());

        // Template 0 writes nothing into the memo; template 1 adds a note once sent.
        CEmailCustomersPage page;
        page.m_nTemplates = 0;
        EmailTemplateRecord plain;
        plain.Name = "Dispatched";
        plain.Subject = "Order [%ORD_NUM%]";
        plain.MessageFile = (ProgramFolder() + "/Message.txt").c_str();
        page.AddTemplate(plain);
        EmailTemplateRecord noting = plain;
        noting.Name = "Dispatched, noted";
        noting.AddToMemo = true;
        noting.AddToMemoText = "Dispatch mail sent";
        page.AddTemplate(noting);
        page.m_bConfirm = FALSE;
        page.SaveTemplates();

        window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(0);
        window->SetSilent(true);
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        SetOrderEmailSender(nullptr);
        SetOrderMailService(nullptr);
        window.reset();
        server.reset();
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        SiteDatabaseTest::TearDown();
    }
    std::vector<std::string> Mails() const {
        std::vector<std::string> mails;
        for (int n = 1; fs::exists(Path("mail/" + std::to_string(n) + ".eml")); ++n)
            mails.push_back(vqtest::ReadWholeFile(Path("mail/" + std::to_string(n) + ".env")));
        return mails;
    }
    // Sends a template as the page does, with the memo page's text typed but not yet saved.
    void Send(int templateIndex, bool memoChanged, int answer) {
        if (answer)
            boxes.Answer(answer);
        COrderMemoEditor memo(4);
        ASSERT_TRUE(memo.Load(Db()));
        saved.reset();
        ASSERT_TRUE(COrderCustomerMail::Send(
            *window, 4, templateIndex, memoChanged,
            [&] {
                return memo.Save(Db(), memo.GetLoadedMemo() + "\r\nWants it Friday") ==
                       COrderMemoEditor::SaveResult::Saved;
            },
            [&](bool wasSaved) { saved = wasSaved; }));
    }
    int MemoQuestions() const {
        int count = 0;
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            count += box.text == COrderCustomerMail::kMemoQuestion;
        return count;
    }

    vqtest::FakeClock clock{2026, 5, 6, 9, 30};
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    std::unique_ptr<vqtest::LoopbackServer> server;
    std::unique_ptr<CWendleOrdersDlg> window;
    std::optional<bool> saved;
};

TEST_F(OrderCustomerMailTest, ATemplateThatNotesNothingSendsWithoutTheMemoQuestion) {
    Send(0, true, 0);
    EXPECT_EQ(MemoQuestions(), 0);
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("ann@example.com"), std::string::npos) << mails[0];
    EXPECT_EQ(saved, std::optional<bool>(false));
    EXPECT_EQ(Value("select mNotes from TOrder where nOrderSeq = 4"), "Rang");
}

TEST_F(OrderCustomerMailTest, ANotingTemplateAsksOnlyAfterAMemoEditAndSavesTheMemoFirst) {
    Send(1, false, 0);
    EXPECT_EQ(MemoQuestions(), 0);

    Send(1, true, IDYES);
    EXPECT_EQ(MemoQuestions(), 1);
    EXPECT_EQ(saved, std::optional<bool>(true));
    EXPECT_EQ(Mails().size(), 2u);
    // The typed text went in before the mail's note, so the second note follows it.
    const std::string memo = Value("select mNotes from TOrder where nOrderSeq = 4").str();
    const size_t typed = memo.find("Wants it Friday");
    ASSERT_NE(typed, std::string::npos) << memo;
    EXPECT_LT(memo.find("Dispatch mail sent"), typed) << memo;
    EXPECT_NE(memo.find("Dispatch mail sent", typed), std::string::npos) << memo;
}

} // namespace
