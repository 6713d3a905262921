// The customer page's e-mail buttons in an order sheet with its memo page, over a real site
// database and a local SMTP server (aiosmtpd): the templates listed, one mail a click, and the memo
// question only for a template that notes the memo, whose Yes saves the typed memo first and shows
// the memo with the mail's note after. This process is "PCA".
#include "Main/Ui/orders/DetailsCustomerPage.h"

#include "../../orders/CustomerMailSite.h"
#include "../../orders/WendleOrdersTestSupport.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/orders/OrderCustomerMail.h"
#include "Main/orders/OrderServices.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Joins the order window's pages to the real mail and document services, so a click on the page
// ends as a file in the mail folder and a note in the database, which the test then reads back.
class DetailsCustomerMailTest : public vqtest::CustomerMailSite {
protected:
    void SetUp() override {
        CustomerMailSite::SetUp();
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does. TearDown must therefore cope with an optional that was never filled and services
        // that were never installed.
        if (!vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "aiosmtpd is not installed";
        vqtest::UiApplication();
        env.Set("VQ_COMPUTER_NAME", "PCA");
        std::filesystem::create_directories(Path("data"));
        vqtest::ResetOrderWindowGlobals();
        listBox.emplace(g_Log, &list);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 1);
        CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "IncludeNameAndTime", false);
        // These two calls install process-wide services for the mail buttons. TearDown sets them
        // back to null so that the next test starts without them.
        InstallOrderDocumentEngine();
        InstallOrderMail();
        SeedCustomerMailSite();
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        // The services are cleared before the window and the server are reset, so none is still
        // installed while those objects go away.
        SetOrderDocumentService(nullptr);
        SetOrderEmailSender(nullptr);
        SetOrderMailService(nullptr);
        window.reset();
        server.reset();
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        // Delivers the pending deleteLater calls, which would otherwise wait for an event loop,
        // while the site still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CustomerMailSite::TearDown();
    }
    // Counts the files 1.eml, 2.eml and so on, up to the first number that is not there. With
    // 1.eml and 2.eml in the folder the result is 2.
    size_t Mails() const {
        size_t count = 0;
        while (std::filesystem::exists(Path("mail/" + std::to_string(count + 1) + ".eml")))
            ++count;
        return count;
    }
    int MemoQuestions() const {
        int count = 0;
        // Each comparison adds 0 or 1, so other message boxes leave the count as it is.
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            count += box.text == COrderCustomerMail::kMemoQuestion;
        return count;
    }
    OrderPageContext Context(COrderDetailsSheet& sheet) {
        OrderPageContext context;
        context.nOrderSeq = 4;
        context.sOrderCondition = " [TOrder].[nOrderSeq] = 4";
        context.sDataFolder = Path("data").c_str();
        context.sSiteName = "My Shop";
        context.bEditFeature = true;
        // Both pages get the flag of the same sheet, so an order taken on the memo page is taken
        // for the customer page as well.
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }

    vqtest::ScopedEnv env;
    vqtest::FakeClock clock{2026, 5, 6, 9, 30};
    // Must stay declared before the scope below, which holds its address: members are destroyed in
    // reverse order, so the list outlives the scope.
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
};

// The whole sequence runs in one open sheet: a plain mail with an unsaved memo, then a noting mail
// answered with Yes, then OK. The numbers of mails and questions are checked after each click,
// which ties every change to its button.
TEST_F(DetailsCustomerMailTest, EachClickSendsOneMailAndOnlyANotingTemplateAsksAboutTheMemo) {
    COrderDetailsSheet sheet("Order");
    CDetailsCustomerPage customer(window.get(), Context(sheet));
    CDetailsMemoPage memo(Context(sheet));
    customer.SetMemoPage(&memo);
    sheet.AddPage(&customer);
    sheet.AddPage(&memo);
    std::vector<std::string> templates;
    std::string memoShown;
    CWnd::SetModalHook([&](CWnd& dialog) {
        auto* deliveryTemplates =
            static_cast<QComboBox*>(customer.GetDlgItem(IDC_CUST_DEL_TEMPLATE)->GetWidget());
        // The names are collected here because the combo box exists while the sheet is open. Index
        // 0 is the plain template and index 1 the one that notes the memo.
        for (int i = 0; i < deliveryTemplates->count(); ++i)
            templates.push_back(deliveryTemplates->itemText(i).toStdString());

        // A plain template never asks, even with the memo typed in.
        sheet.SetActivePage(1);
        vqtest::Click(memo, IDC_ORDER_DETAILS_CHANGE);
        auto* memoText = static_cast<QPlainTextEdit*>(memo.GetDlgItem(IDC_MEMO_TEXT)->GetWidget());
        memoText->setFocus();
        // The cursor goes to the end so that the text is added to the stored "Rang" and gives
        // "Rang - wants it Friday".
        memoText->moveCursor(QTextCursor::End);
        memoText->insertPlainText(" - wants it Friday");
        sheet.SetActivePage(0);
        vqtest::Click(customer, IDC_CUST_EMAIL_INVOICE);
        EXPECT_EQ(MemoQuestions(), 0);
        EXPECT_EQ(Mails(), 1u);
        // The typing is still there to be saved.
        EXPECT_EQ(memoText->toPlainText().toStdString(), "Rang - wants it Friday");

        deliveryTemplates->setCurrentIndex(1);
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        boxes.Answer(IDYES);
        vqtest::Click(customer, IDC_CUST_EMAIL_DELIVERY);
        EXPECT_EQ(MemoQuestions(), 1);
        EXPECT_EQ(Mails(), 2u);
        memoShown = memoText->toPlainText().toStdString();
        vqtest::Click(dialog, IDOK);
        // If OK was refused the sheet is cancelled, so DoModal returns and the check for IDOK
        // fails instead of the test hanging.
        if (dialog.ContinueModal())
            vqtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(templates, (std::vector<std::string>{"Dispatched", "Dispatched, noted"}));
    // The typed memo went in before the mail's note, and the page shows both.
    const std::string stored = Value("select mNotes from TOrder where nOrderSeq = 4").str();
    // The second search starts where the typed memo was found, so a mail note standing before it
    // would not count.
    const size_t typed = stored.find("Rang - wants it Friday");
    ASSERT_NE(typed, std::string::npos) << stored;
    EXPECT_NE(stored.find("Dispatch mail sent", typed), std::string::npos) << stored;
    std::string shownAsStored = stored;
    // The database text has CRLF line ends and the text box gives LF. Erasing one character at
    // each match drops just the carriage return: "a\r\nb" becomes "a\nb".
    for (size_t at; (at = shownAsStored.find("\r\n")) != std::string::npos;)
        shownAsStored.erase(at, 1);
    EXPECT_EQ(memoShown, shownAsStored);
    // The templates chosen are the next page's.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\LastOrderCustomer",
                                      "InvoiceCustomerEmailTemplate", -7),
              0);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\LastOrderCustomer",
                                      "DeliveryCustomerEmailTemplate", -7),
              1);
}

} // namespace
