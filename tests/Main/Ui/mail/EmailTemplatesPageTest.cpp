// The customer e-mail templates page offscreen in a sheet over a real site database: the list and
// its enable rules, add, edit and delete through the template dialog, OK writing the templates,
// and the test command filling the template for the sample order.
#include "Main/Ui/mail/EmailTemplatesPage.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/LocalTestSendDlg.h"
#include "Main/Ui/mail/CustomerEmailDlg.h"
#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives the templates page as a user would and checks both what it shows and what it stores. A
// test prepares the `templates` object, then hands RunPage a callback that works on the open page
// and the button that ends the sheet. One modal hook receives the sheet and the windows opened
// from it, and a test that presses a button opening a dialog puts its handler in `nested`
// beforehand. Stored results are read after the sheet has closed, through a freshly built
// CEmailCustomersPage.
class EmailTemplatesPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // The optional puts off construction until the base SetUp has run. The constructor loads
        // the stored templates, as the add, edit and delete test relies on, and a plain member
        // would be constructed with the fixture, before any SetUp.
        templates.emplace();
        templates->m_sSiteName = "My Shop";
    }
    void TearDown() override {
        // The hook goes first because its lambda refers to locals of RunPage that no longer exist.
        // The templates object is destroyed while the base fixture is still set up, and
        // deleteLater requests are flushed by hand since no event loop is left running to carry
        // them out.
        CWnd::SetModalHook(nullptr);
        templates.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // Shows the page in a sheet; `work` runs on it, then the sheet ends with `button`. Windows the
    // page opens go to `nested`.
    void RunPage(const std::function<void(CEmailTemplatesPage&)>& work, int button) {
        // Declared before the sheet, so it is destroyed after it: the sheet is given a pointer to
        // this page and must not outlive it.
        CEmailTemplatesPage page(*templates);
        CPropertySheet sheet("Options");
        sheet.AddPage(&page);
        CWnd::SetModalHook([&](CWnd& window) {
            // Hint windows are dealt with before the check on `nested`, so a hint that pops up
            // during a test is closed with OK and does not count as an unexpected dialog.
            if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&window)) {
                hints.push_back(hint->m_strMessage.str());
                hint->EndDialog(IDOK);
                return;
            }
            if (&window != &sheet) {
                // A window no test has prepared for fails here with its title. The assertion
                // leaves the hook, not the test.
                ASSERT_TRUE(nested) << window.GetWindowText().str();
                nested(window);
                return;
            }
            // A button pressed inside `work` can open a modal window, which re-enters this hook
            // while the outer call is still on the stack. That is why the sheet is told apart from
            // other windows by address.
            work(page);
            if (button == IDOK)
                sheet.PressButton(PSBTN_OK);
            else
                sheet.EndDialog(IDCANCEL);
        });
        sheet.DoModal();
    }
    static std::vector<std::string> Names(const CEmailTemplatesPage& page) {
        std::vector<std::string> names;
        for (int i = 0; i < page.m_lbTemplates.GetCount(); ++i)
            names.push_back(page.m_lbTemplates.GetText(i).str());
        return names;
    }
    static bool Enabled(CEmailTemplatesPage& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    // Sets the row and then sends the LBN_SELCHANGE that a click would cause, so the page's own
    // handler brings the message text and the buttons in line with the new row.
    static void Select(CEmailTemplatesPage& page, int entry) {
        page.m_lbTemplates.SetCurSel(entry);
        CNotify change;
        change.id = IDC_EMAIL_TEMPLATES_LIST;
        change.code = LBN_SELCHANGE;
        page.Notify(change);
    }
    // Insists that the button is enabled, since a click on a disabled one would do nothing and the
    // test would go on with a wrong picture. The pending events are run so that the checks after
    // it see the finished state.
    static void Press(CEmailTemplatesPage& page, int id) {
        ASSERT_TRUE(Enabled(page, id)) << id;
        vqtest::Click(page, id);
        vqtest::ProcessPendingEvents();
    }

    std::optional<CEmailCustomersPage> templates;
    // Stays in force until it is replaced, so a test that opens a second kind of dialog, or
    // expects other contents, must assign it again before the next press.
    std::function<void(CWnd&)> nested;
    std::vector<std::string> hints;
};

TEST_F(EmailTemplatesPageTest, TheListShowsTheTemplatesAndASampleCannotBeDeleted) {
    const std::string message = Path("shipped.txt");
    vqtest::WriteWholeFile(message, "Your order has gone");
    templates->m_Templates[1].MessageFile = message.c_str();
    templates->m_Templates[2].Sample = true;
    // Makes the page open on row 1, so the preview and the Delete button are checked once without
    // any selection message having been sent.
    templates->m_nCurrentTemplate = 1;
    const int count = templates->m_nTemplates;
    ASSERT_GE(count, 3);
    RunPage(
        [&](CEmailTemplatesPage& page) {
            ASSERT_EQ(static_cast<int>(Names(page).size()), count);
            EXPECT_EQ(Names(page)[1], templates->m_Templates[1].Name.str());
            EXPECT_EQ(page.GetSelectedTemplate(), 1);
            EXPECT_EQ(page.GetDlgItemText(IDC_EMAIL_TEMPLATES_TEXT).str(), "Your order has gone");
            EXPECT_TRUE(Enabled(page, IDC_EMAIL_TEMPLATES_DELETE));
            Select(page, 2);
            EXPECT_FALSE(Enabled(page, IDC_EMAIL_TEMPLATES_DELETE));
            EXPECT_TRUE(Enabled(page, IDC_EMAIL_TEMPLATES_EDIT));
            // The pause numbers only while pausing is ticked.
            EXPECT_EQ(Enabled(page, IDC_EMAIL_TEMPLATES_SECONDS), templates->m_bPauseOnSend != FALSE);
            Press(page, IDC_EMAIL_TEMPLATES_PAUSE);
            // Compares with the unchanged `templates`, because the tick lives in the page until
            // OK. If m_bPauseOnSend is FALSE, the box is first disabled and the click enables it;
            // if TRUE, the other way round.
            EXPECT_EQ(Enabled(page, IDC_EMAIL_TEMPLATES_SECONDS), templates->m_bPauseOnSend == FALSE);
        },
        IDCANCEL);
}

TEST_F(EmailTemplatesPageTest, AddEditAndDeleteChangeTheListAndOnlyOkWritesThem) {
    const int count = templates->m_nTemplates;
    RunPage(
        [&](CEmailTemplatesPage& page) {
            nested = [](CWnd& window) {
                // A cast to a reference throws when the window is of another class, so the test
                // fails instead of filling in the wrong dialog.
                auto& dialog = dynamic_cast<CCustomerEmailDlg&>(window);
                EXPECT_EQ(dialog.m_sName.str(), "");
                dialog.m_sName = "Back in stock";
                dialog.m_sSubject = "Good news";
                dialog.EndDialog(IDOK);
            };
            Press(page, IDC_EMAIL_TEMPLATES_ADD);
            EXPECT_EQ(Names(page).back(), "Back in stock");
            // Rows count from 0, so the added template, appended after `count` existing ones, has
            // the index `count`.
            EXPECT_EQ(page.GetSelectedTemplate(), count);
            EXPECT_TRUE(Enabled(page, IDC_EMAIL_TEMPLATES_DELETE));

            Select(page, 0);
            nested = [](CWnd& window) {
                auto& dialog = dynamic_cast<CCustomerEmailDlg&>(window);
                dialog.m_sName = "Renamed";
                dialog.EndDialog(IDOK);
            };
            Press(page, IDC_EMAIL_TEMPLATES_EDIT);
            EXPECT_EQ(Names(page)[0], "Renamed");
            EXPECT_EQ(page.GetSelectedTemplate(), 0);

            // The last one goes: the one before it is selected.
            Select(page, count);
            // The first press is declined and must change nothing. With 5 templates at the start
            // there are 6 after Add, still 6 after No, 5 after the first Yes with row 4 selected,
            // and 4 after the second.
            boxes.Answer(IDNO);
            Press(page, IDC_EMAIL_TEMPLATES_DELETE);
            EXPECT_EQ(static_cast<int>(Names(page).size()), count + 1);
            boxes.Answer(IDYES);
            Press(page, IDC_EMAIL_TEMPLATES_DELETE);
            EXPECT_EQ(static_cast<int>(Names(page).size()), count);
            EXPECT_EQ(page.GetSelectedTemplate(), count - 1);
            // This one removes a template that was there from the start. Without it the stored
            // number would equal the original, and the final count could not show that OK had
            // written anything.
            boxes.Answer(IDYES);
            Press(page, IDC_EMAIL_TEMPLATES_DELETE);
        },
        IDOK);
    // A new object reads the database again, so these checks cover what was written and not what
    // the page still holds in memory.
    CEmailCustomersPage stored;
    EXPECT_EQ(stored.m_nTemplates, count - 1);
    EXPECT_EQ(stored.m_Templates[0].Name.str(), "Renamed");
    // One question for each press of Delete, the declined one included.
    EXPECT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure that you want to delete this template?");
}

TEST_F(EmailTemplatesPageTest, TestFillsTheTemplateForTheSampleOrder) {
    const std::string message = Path("received.html");
    vqtest::WriteWholeFile(message, "<HTML>Dear [%INV_CUST_NAME%], we have order [%ORD_NUM%] of "
                                    "[%ORD_DATE%] for [%ORD_GRAND_TOTAL%]</HTML>");
    templates->m_Templates[0].MessageFile = message.c_str();
    templates->m_Templates[0].Subject = "Order [%ORD_NUM%] & more";
    templates->m_nCurrentTemplate = 0;
    std::string subject, body;
    RunPage(
        [&](CEmailTemplatesPage& page) {
            // The filled texts are copied out while the send dialog exists; it is then cancelled,
            // so no message goes out.
            nested = [&](CWnd& window) {
                auto& send = dynamic_cast<CLocalTestSendDlg&>(window);
                subject = send.m_sSubject.str();
                body = send.m_sBody.str();
                send.EndDialog(IDCANCEL);
            };
            Press(page, IDC_EMAIL_TEMPLATES_TEST);
        },
        IDCANCEL);
    // The subject is plain text, so its "&" stays as typed, while in the HTML body below the pound
    // sign of the total arrives as an entity.
    EXPECT_EQ(subject, "Order 100123 & more");
    EXPECT_EQ(body,
              "<HTML>Dear Joan Sample, we have order 100123 of 22 Mar 2005 09:14 for &pound;142.70</HTML>");
}

} // namespace
