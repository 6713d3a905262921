// The quick setup wizard on a real site database, offscreen: the pages the feature mask gives, a
// walk through every page with Back and Next, the company row, the documents' settings, the label
// pictures and their macros, the e-mail checks and the tracking page's address and password.
#include "Main/Ui/mail/Wizard97Sheet.h"

#include "Common/Files/PrintToFolder.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/HyperLink.h"
#include "Main/Ui/mail/WizardDialogIds.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/UiDisplay.h"
#include "support/FakeDesktop.h"
#include "support/SiteDatabase.h"
#include "support/SmtpSetup.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// The orders object's site the wizard is opened for.
const char kSite[] = "My Shop";

// Runs the setup wizard and its single pages against a real database and settings store. Tests of
// the whole wizard build a CWizard97Sheet, install a modal hook that clicks Back, Next, Finish or
// Cancel while DoModal runs, and afterwards read what was stored. Tests of one page build the page
// alone and call its load and save methods directly, without a window. The recurring rule is that
// pages hold their values until Finish, so checks on the store come before and after that click.
class SetupWizardTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        // The hook is removed first, as it may still refer to a sheet that is gone. Widgets
        // waiting for deletion are then deleted explicitly, before the base fixture is torn down.
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    CString Read(const char* subkey, const CString& name) {
        CRegistryKey key;
        return key.ReadString(RegKeyOrderProcessing, subkey, name, "<none>");
    }
    // The default of -99 marks an absent number. -1 would not do, because one of the e-mail cases
    // expects exactly -1 to be stored as the port.
    long ReadNumber(const char* subkey, const CString& name) {
        CRegistryKey key;
        return key.ReadLong(RegKeyOrderProcessing, subkey, name, -99);
    }
    // A base picture of a postage class in the program folder's "Templates".
    void BasePicture(const char* name) {
        // Succeeds as well when the folder is already there, so several pictures can be made one
        // after the other.
        std::filesystem::create_directories(ProgramFolder() + "/Templates");
        QImage image(420, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(ProgramFolder() + "/Templates/" + name), "JPG"));
    }
    bool ProgramFileExists(const std::string& name) {
        return std::filesystem::exists(ProgramFolder() + "/" + name);
    }
    // The field is put between the quotes as it is, so it must not contain an apostrophe; the test
    // with such a field name writes its own queries with the apostrophe doubled.
    CString MacroValue(const char* field) {
        return Value(CString("SELECT sValue FROM TText WHERE sField = '") + field + "'");
    }
    // Next through every page from the first and Finish; `onEmailPage` looks at the e-mail page.
    void FinishWithoutAChange(const std::function<void(CInterior3&)>& onEmailPage) {
        vqtest::FakeDesktop desktop;
        // A fixed printer list keeps the printer boxes, and what Finish stores from them,
        // independent of the machine the test runs on.
        desktop.printers = {"Laser"};
        CWizard97Sheet sheet(11, kSite, "Quick Setup Wizard");
        CWnd::SetModalHook([&](CWnd& window) {
            while (sheet.GetActivePage() != &sheet.m_Completion) {
                // Remembered so that a page which refuses Next is noticed; the loop would
                // otherwise click on the same page forever.
                const int before = sheet.GetActiveIndex();
                // Called before Next leaves the page, so the callback sees the boxes as they were
                // loaded.
                if (sheet.GetActivePage() == &sheet.m_Interior3)
                    onEmailPage(sheet.m_Interior3);
                Click(window, ID_WIZNEXT);
                ASSERT_NE(sheet.GetActiveIndex(), before) << "a page refused Next";
            }
            Click(window, ID_WIZFINISH);
        });
        EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
        // The lambda refers to `sheet` and `onEmailPage`, which end with this call, while the test
        // may go on to open another window.
        CWnd::SetModalHook(nullptr);
    }
};

TEST_F(SetupWizardTest, TheFeatureMaskLeavesOutTheCompanyAndTrackingPages) {
    struct Case {
        DWORD mask;
        bool company;
        bool tracking;
    } cases[] = {{0, false, false}, {11, true, true}, {8, true, false}, {2, false, true}, {7, false, true}};
    // The cases show which bits matter: 8 brings the company page and 2 the tracking page. 11 is 8
    // + 2 + 1 and gives both, 7 is 4 + 2 + 1 and gives tracking alone. The other four pages are
    // there in every case, so a wizard has between four and six pages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        CWizard97Sheet sheet(c.mask, kSite, "Quick Setup Wizard");
        std::vector<CPropertyPage*> expected{&sheet.m_IntroPage};
        if (c.company)
            expected.push_back(&sheet.m_Interior1);
        expected.push_back(&sheet.m_Interior2);
        expected.push_back(&sheet.m_Interior3);
        if (c.tracking)
            expected.push_back(&sheet.m_Interior4);
        expected.push_back(&sheet.m_Completion);
        // Asserted before the loop, which indexes `expected` with the sheet's page count.
        ASSERT_EQ(sheet.GetPageCount(), static_cast<int>(expected.size()));
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            EXPECT_EQ(sheet.GetPage(i), expected[static_cast<size_t>(i)]) << i;
        EXPECT_TRUE(sheet.IsWizard());
    }
}

TEST_F(SetupWizardTest, WalkingThroughWritesTheCompanyOnceAndEveryPageItsSettings) {
    vqtest::FakeDesktop desktop;
    desktop.printers = {"Laser", "Labels"};
    {
        CRegistryKey key;
        // Stored before the wizard is built, so the invoice box must open on this printer although
        // "Laser" comes first in the list, while the packing list box has nothing stored and falls
        // back to the first.
        key.WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", "Labels");
    }
    const CString companyBefore = Value("SELECT sCompany FROM TCompany");
    CWizard97Sheet sheet(11, kSite, "Quick Setup Wizard");
    CWnd::SetModalHook([&](CWnd& window) {
        auto enabled = [&](int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); };
        EXPECT_FALSE(enabled(ID_WIZBACK));
        Click(window, ID_WIZNEXT);
        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Interior1);
        EXPECT_TRUE(enabled(ID_WIZBACK));
        EXPECT_FALSE(enabled(ID_WIZFINISH));
        // The apostrophe has to survive both the later pages and the SQL that Finish runs. The web
        // site and the address typed here are the source of the defaults checked on the e-mail and
        // tracking pages.
        sheet.m_Interior1.SetDlgItemText(IDC_WIZ_CO_COMPANY, "O'Brien Ltd");
        sheet.m_Interior1.SetDlgItemText(IDC_WIZ_CO_WEBSITE, "shop.example");
        sheet.m_Interior1.SetDlgItemText(IDC_WIZ_CO_EMAIL, "sales@shop.example");
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(Value("SELECT sCompany FROM TCompany"), companyBefore) << "nothing is stored before Finish";
        // Goes back to change the name a second time. Later pages must work from the newest text,
        // and the company page having been left twice must still give a single row at the end.
        Click(window, ID_WIZBACK);
        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Interior1);
        sheet.m_Interior1.SetDlgItemText(IDC_WIZ_CO_COMPANY, "O'Brien Trading");
        Click(window, ID_WIZNEXT);
        EXPECT_EQ(Value("SELECT sCompany FROM TCompany"), companyBefore);

        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Interior2);
        EXPECT_EQ(sheet.m_Interior2.GetDlgItemText(IDC_WIZ_TPL_INV_PRINTER), "Labels");
        EXPECT_EQ(sheet.m_Interior2.GetDlgItemText(IDC_WIZ_TPL_PACK_PRINTER), "Laser")
            << "none stored: the first";
        EXPECT_FALSE(sheet.m_Interior2.GetDlgItem(IDC_WIZ_TPL_PPI_NUMBER)->IsWindowEnabled());
        // Ticked to see the number box open up, then unticked again, so the walk goes on without a
        // label picture.
        Click(sheet.m_Interior2, IDC_WIZ_TPL_USE_PPI);
        EXPECT_TRUE(sheet.m_Interior2.GetDlgItem(IDC_WIZ_TPL_PPI_NUMBER)->IsWindowEnabled());
        Click(sheet.m_Interior2, IDC_WIZ_TPL_USE_PPI);
        Click(window, ID_WIZNEXT);

        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Interior3);
        // Made from the name typed two pages earlier, although the database still holds the old
        // company: the pages pass unsaved values on to one another.
        EXPECT_EQ(sheet.m_Interior3.GetDlgItemText(IDC_WIZ_MAIL_NAME), "O'Brien Trading Customer Services");
        EXPECT_EQ(sheet.m_Interior3.GetDlgItemText(IDC_WIZ_MAIL_REPLY), "sales@shop.example");
        EXPECT_FALSE(sheet.m_Interior3.GetDlgItem(IDC_WIZ_MAIL_HOST)->IsWindowEnabled());
        // The server boxes follow this choice, but the user name needs the login box ticked as
        // well and so stays disabled here.
        Click(sheet.m_Interior3, IDC_WIZ_MAIL_SMTP);
        EXPECT_TRUE(sheet.m_Interior3.GetDlgItem(IDC_WIZ_MAIL_HOST)->IsWindowEnabled());
        EXPECT_FALSE(sheet.m_Interior3.GetDlgItem(IDC_WIZ_MAIL_USERNAME)->IsWindowEnabled());
        // Sender and reply address were filled in from the company page, so the host is the first
        // thing missing and its message is the one shown.
        Click(window, ID_WIZNEXT);
        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Interior3) << "no host: refused";
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "You must enter a host name");
        sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_HOST, "smtp.shop.example");
        Click(window, ID_WIZNEXT);

        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Interior4);
        // Derived from the "shop.example" typed on the company page, with the scheme put before it
        // and "/track" after it.
        EXPECT_EQ(sheet.m_Interior4.GetDlgItemText(IDC_WIZ_TRK_WEBSITE), "http://shop.example/track");
        EXPECT_FALSE(sheet.m_Interior4.GetDlgItem(IDC_WIZ_TRK_LABEL1)->GetWidget()->isHidden());
        EXPECT_EQ(sheet.m_Interior4.GetDlgItemText(IDC_WIZ_TRK_PASSWORD), "") << "none stored";
        Click(window, ID_WIZNEXT);

        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Completion);
        EXPECT_TRUE(enabled(ID_WIZFINISH));
        EXPECT_FALSE(enabled(ID_WIZNEXT)) << "no page after the last";
        EXPECT_EQ(sheet.m_Completion.IsDlgButtonChecked(IDC_WIZ_DONE_MESSAGES), 1u) << "none stored: ticked";
        // Unticks the box. The stored value is the reverse of the tick, which is why
        // FutureMessages is expected to be 1 after Finish.
        Click(sheet.m_Completion, IDC_WIZ_DONE_MESSAGES);
        Click(window, ID_WIZFINISH);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    // The company row is rewritten, not added to, even though its page was passed twice.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TCompany"), "1");
    EXPECT_EQ(Value("SELECT sCompany FROM TCompany"), "O'Brien Trading");
    CRegistryKey key;
    EXPECT_EQ(key.ReadLong(RegKeyUtilities, "\\Fennick Order Processing", "FutureMessages", -1), 1);
    EXPECT_EQ(ReadNumber("\\Email Server", "EMailType"), 1);
    EXPECT_EQ(Read("\\Email Server", "SMTPHost"), "smtp.shop.example");
    EXPECT_EQ(Read("\\TrackOrders\\My Shop", "Website"), "http://shop.example/track");
    EXPECT_EQ(Read("\\Invoice Options", "ReportPrinter"), "Labels");
    EXPECT_EQ(Read("\\Packing List Options", "ReportPrinter"), "Laser");
    // No per-site switch stored: the plain name, which the documents read.
    EXPECT_EQ(Read("\\Invoice Options", "ReportTemplate"), "Templates\\InvoiceStandard.html");
}

// Every page changed up to where the wizard is left: Cancel, the window's close, or the e-mail
// page's test message then Cancel leave the settings store as it was, byte for byte, and the
// company row too; Finish stores every page's values together.
TEST_F(SetupWizardTest, CancelKeepsNothingAndFinishKeepsEveryPage) {
    vqtest::FakeDesktop desktop;
    desktop.printers = {"Laser"};
    Exec("DELETE FROM TCompany");
    // The two id columns are not set by the wizard here; they are in the row so that the Finish
    // case can show that saving the company leaves them as they were.
    Exec("INSERT INTO TCompany (sCompany, sInvoiceID, sProductID) VALUES ('Before Ltd', 'INV-7', 'P-3')");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", "Laser");
    // Every key and value of both programs' settings, each value's type and bytes as stored (the
    // store's file itself is rewritten by the database engine while nothing changes).
    auto storeBytes = [&] {
        std::string all;
        for (int program : {RegKeyOrderProcessing, RegKeyUtilities}) {
            std::vector<RegistryTreeKey> tree;
            EXPECT_TRUE(CRegistryKey().ReadTree(program, tree));
            for (const RegistryTreeKey& key : tree)
                for (const RegistryValue& value : key.values)
                    all += std::to_string(program) + key.strSubkey.GetString() + "|" +
                           value.strName.GetString() + "|" + std::to_string(value.dwType) + ":" + value.data +
                           "\n";
        }
        return all;
    };
    enum Leave { kCancel, kClose, kTestThenCancel, kFinish };
    struct Case {
        const char* what;
        int lastPage; // index of the page the wizard is left on
        Leave leave;
    } cases[] = {
        {"Cancel on the company page", 1, kCancel},
        {"Cancel on the documents page", 2, kCancel},
        {"Cancel on the e-mail page", 3, kCancel},
        {"the window's close on the tracking page", 4, kClose},
        {"Cancel on the last page", 5, kCancel},
        {"a test message, then Cancel", 3, kTestThenCancel},
        {"Finish", 5, kFinish},
    };
    // Finish comes last because it is the case that alters the store. The snapshots are taken anew
    // for every case, so each is compared with its own starting state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = storeBytes();
        const CString companyBefore = Value("SELECT sCompany || '/' || sInvoiceID FROM TCompany");
        int tests = 0;
        CWizard97Sheet sheet(11, kSite, "Quick Setup Wizard");
        CWnd::SetModalHook([&](CWnd& window) {
            // The test message opens a second modal window through this same hook, which is told
            // from the wizard by its address. It is counted, checked against the snapshot and
            // cancelled.
            if (&window != &sheet) {
                // The test message's window: nothing stored before it sends.
                ++tests;
                EXPECT_EQ(storeBytes(), before);
                Click(window, IDCANCEL);
                return;
            }
            // Page 0 is the introduction, so the first Next leads to page 1. Each page is changed
            // right after arrival; the one the wizard is left on therefore holds changes that no
            // Next has yet taken over.
            for (int page = 1; page <= c.lastPage; ++page) {
                Click(window, ID_WIZNEXT);
                if (sheet.GetActiveIndex() != page) {
                    ADD_FAILURE() << "page " << page - 1 << " refused Next";
                    Click(window, IDCANCEL);
                    return;
                }
                if (page == 1)
                    sheet.m_Interior1.SetDlgItemText(IDC_WIZ_CO_COMPANY, "After Ltd");
                if (page == 2)
                    Click(sheet.m_Interior2, IDC_WIZ_TPL_INV_STAT1);
                if (page == 3) {
                    Click(sheet.m_Interior3, IDC_WIZ_MAIL_SMTP);
                    sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_HOST, "127.0.0.1");
                    sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_PORT, "40001");
                    sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_NAME, "After Ltd");
                    sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_REPLY, "sales@after.example");
                }
                if (page == 4)
                    sheet.m_Interior4.SetDlgItemText(IDC_WIZ_TRK_SERVER, "ftp.shop.example");
                if (page == 5)
                    Click(sheet.m_Completion, IDC_WIZ_DONE_MESSAGES);
            }
            // The test window has been opened and cancelled by the time this click returns, and
            // the wizard itself is then left with Cancel below.
            if (c.leave == kTestThenCancel)
                Click(sheet.m_Interior3, IDC_WIZ_MAIL_TEST);
            if (c.leave == kClose)
                window.GetWidget()->close();
            else
                Click(window, c.leave == kFinish ? ID_WIZFINISH : IDCANCEL);
        });
        // Closing the window has to report IDCANCEL, just as the Cancel button does.
        EXPECT_EQ(sheet.DoModal(), c.leave == kFinish ? ID_WIZFINISH : IDCANCEL);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(tests, c.leave == kTestThenCancel ? 1 : 0);
        if (c.leave != kFinish) {
            EXPECT_EQ(storeBytes(), before) << "the settings store changed";
            EXPECT_EQ(Value("SELECT sCompany || '/' || sInvoiceID FROM TCompany"), companyBefore);
            continue;
        }
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TCompany"), "1");
        // The new name stands beside the old ids, which shows an update of the existing row.
        EXPECT_EQ(Value("SELECT sCompany || '/' || sInvoiceID || '/' || sProductID FROM TCompany"),
                  "After Ltd/INV-7/P-3");
        // From the stationery button clicked on page 2, index 1.
        EXPECT_EQ(ReadNumber("\\Invoice Options", "ReportPaperType"), 1);
        EXPECT_EQ(ReadNumber("\\Email Server", "SMTPPort"), 40001);
        const CEmailSetup mailer(RegKeyOrderProcessing, kSite, false);
        // Read through the mailer's own class too, so the port is right in the form that sending
        // uses and not just as a stored number.
        EXPECT_EQ(mailer.GetSMTPPort(), 40001);
        EXPECT_EQ(Read("\\TrackOrders\\My Shop", "Ftp Server"), "ftp.shop.example");
        EXPECT_EQ(CRegistryKey().ReadLong(RegKeyUtilities, CCompletion::kSubkey, CCompletion::kValue, -1), 1);
    }
}

// By keyboard: each new page takes the focus to its first box (not Next, which brought it); Tab from
// its last box goes on to the wizard's buttons.
TEST_F(SetupWizardTest, EachPageTakesTheFocusAtItsFirstBoxAndTabGoesOnFromItsLast) {
    CWizard97Sheet sheet(11, kSite, "Quick Setup Wizard");
    CWnd::SetModalHook([&](CWnd& window) {
        window.GetWidget()->activateWindow();
        for (int page = 1; page < sheet.GetPageCount(); ++page) {
            SCOPED_TRACE(page);
            // The e-mail page would refuse Next once SMTP is chosen without these entries. They
            // are made when the loop is about to leave it, so its focus was already checked in the
            // pass before.
            if (sheet.GetActivePage() == &sheet.m_Interior3) {
                // A host for the checks Next makes; the server's own boxes come before it.
                Click(sheet.m_Interior3, IDC_WIZ_MAIL_SMTP);
                sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_HOST, "smtp.shop.example");
                sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_NAME, "Shop");
                sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_REPLY, "sales@shop.example");
            }
            Click(window, ID_WIZNEXT);
            if (sheet.GetActiveIndex() != page) {
                ADD_FAILURE() << "page " << page - 1 << " refused Next";
                break;
            }
            QWidget* area = sheet.GetActivePage()->GetWidget();
            std::vector<QWidget*> boxes;
            // Direct children come in the order they were created, and the checks take the first
            // and last that Tab can reach. Controls created in another order than they are meant
            // to be visited would make this test fail.
            for (QWidget* control : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisible())
                    boxes.push_back(control);
            // A page with nothing to type in or tick has no first box to check.
            if (boxes.empty())
                continue;
            QWidget* focus = window.GetWidget()->focusWidget();
            EXPECT_EQ(focus, boxes.front()) << (focus ? focus->metaObject()->className() : "no focus");
            // Puts the focus on the last box directly, so a single Tab decides whether the way
            // leads out to the wizard's buttons or back to the top of the page.
            boxes.back()->setFocus();
            vqtest::PressKey(boxes.back(), Qt::Key_Tab);
            focus = window.GetWidget()->focusWidget();
            EXPECT_TRUE(focus && !area->isAncestorOf(focus))
                << "Tab stayed on the page: " << (focus ? focus->metaObject()->className() : "no focus");
        }
        Click(window, IDCANCEL);
    });
    sheet.DoModal();
}

TEST_F(SetupWizardTest, EveryPageKeepsItsControlsAndTheirTextsInsideIt) {
    Exec("DELETE FROM TCompany");
    // A long company name, to put the company box and the texts made from it to the test.
    Exec("INSERT INTO TCompany (sCompany, sWebsite) VALUES ('Greenleaf Garden Supplies Ltd', "
         "'greenleaf.example')");
    CWizard97Sheet sheet(11, kSite, "Quick Setup Wizard");
    CWnd::SetModalHook([&](CWnd& window) {
        for (int step = 0; step < sheet.GetPageCount(); ++step) {
            CPropertyPage* page = sheet.GetActivePage();
            ASSERT_EQ(page, sheet.GetPage(step));
            QWidget* area = page->GetWidget();
            // Geometry is relative to the parent widget, so it can be compared with the page's
            // rectangle for direct children but not for widgets nested deeper.
            for (QWidget* control : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (control->isHidden())
                    continue;
                const std::string what = std::to_string(step) + ": " + control->metaObject()->className() +
                                         " " + control->objectName().toStdString();
                EXPECT_TRUE(area->rect().contains(control->geometry())) << what;
                // A one-line text that does not fit is cut off.
                auto* label = qobject_cast<QLabel*>(control);
                auto* button = qobject_cast<QAbstractButton*>(control);
                // For push buttons the drawn text is measured against the width, without the "&",
                // which marks the access key and takes no room. Other buttons and one-line labels
                // are compared through their size hint; labels that wrap or hold a line break may
                // be wider in the hint than on the page and are left out.
                if (auto* push = qobject_cast<QPushButton*>(control)) {
                    const QString text = push->text().remove('&');
                    EXPECT_LE(push->fontMetrics().horizontalAdvance(text), push->width()) << what;
                } else if ((label && !label->wordWrap() && !label->text().contains('\n')) || button) {
                    EXPECT_LE(control->sizeHint().width(), control->width())
                        << what << " " << (label ? label->text() : button->text()).toStdString();
                }
            }
            if (page == &sheet.m_Interior1) {
                // The whole name shows, from its first letter.
                auto* name = qobject_cast<QLineEdit*>(page->GetDlgItem(IDC_WIZ_CO_COMPANY)->GetWidget());
                ASSERT_NE(name, nullptr);
                EXPECT_EQ(name->text().toStdString(), "Greenleaf Garden Supplies Ltd");
                // Asks for more than 8 pixels to spare beyond the text, so that the inner margins
                // of the box do not cut the name.
                EXPECT_LT(name->fontMetrics().horizontalAdvance(name->text()),
                          name->contentsRect().width() - 8);
            }
            vqtest::SaveScreenshot(window.GetWidget(), "setup-wizard-page-" + std::to_string(step));
            Click(window, ID_WIZNEXT);
        }
        Click(window, IDCANCEL);
    });
    sheet.DoModal();
}

TEST_F(SetupWizardTest, EnterGoesOnFromTheFirstPageAndTheLastPageHasNoNext) {
    CWizard97Sheet sheet(11, kSite, "Quick Setup Wizard");
    CWnd::SetModalHook([&](CWnd& window) {
        auto enabled = [&](int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); };
        // The event lives on the stack and is delivered with sendEvent, which does not take
        // ownership, so the same object can be used again on the last page.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(window.GetWidget(), &enter);
        // Enter must act as Next on the first page. Had it acted as a closing button, the sheet
        // would no longer be in its modal loop and the rest of the walk would mean nothing.
        ASSERT_TRUE(window.ContinueModal()) << "Enter on the first page closed the wizard";
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_Interior1);
        while (sheet.GetActivePage() != &sheet.m_Completion && sheet.GetActiveIndex() < sheet.GetPageCount())
            Click(window, ID_WIZNEXT);
        ASSERT_EQ(sheet.GetActivePage(), &sheet.m_Completion);
        EXPECT_FALSE(enabled(ID_WIZNEXT));
        EXPECT_TRUE(enabled(ID_WIZFINISH));
        EXPECT_TRUE(enabled(ID_WIZBACK));
        // There Enter finishes.
        QApplication::sendEvent(window.GetWidget(), &enter);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
}

TEST_F(SetupWizardTest, ThePrinterBoxesOfferKeepingThePdfsInAFolder) {
    vqtest::FakeDesktop desktop;
    desktop.printers = {"Laser"};
    const std::string folder = ProgramFolder() + "/printed";
    // Selecting an entry in code does not emit `activated` in Qt, so the signal is emitted by hand
    // to make the page react as it would to a user's pick.
    auto choose = [](CWnd& page, int id, const char* text) {
        auto* combo = static_cast<QComboBox*>(page.GetDlgItem(id)->GetWidget());
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    // The cases build on one another and must keep their order. The first is refused and stores
    // nothing, so the second still opens on "Laser"; the second stores the folder, which the third
    // finds and leaves alone; the fourth picks a printer, and the folder is emptied. "/set/below"
    // is swapped for the real folder of this run.
    struct Case {
        const char* what;
        const char* invoiceChoice; // chosen on the invoice box
        const char* folder;        // typed into the folder box; nullptr leaves it
        const char* shownBefore;   // the packing list box on arrival
        const char* kept;          // "PrintToFolder" afterwards
    } cases[] = {
        {"PDFs chosen", kKeepAsPdfChoice, nullptr, "Laser", ""},
        {"PDFs in a folder", kKeepAsPdfChoice, "/set/below", "Laser", "/set/below"},
        {"shown again, left alone", nullptr, nullptr, kKeepAsPdfChoice, "/set/below"},
        {"a printer again", "Laser", nullptr, kKeepAsPdfChoice, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message boxes add up over the cases, so the number before each one is needed to tell
        // whether this case showed another.
        const size_t boxesBefore = boxes.Shown().size();
        bool refused = false;
        // Mask 0 leaves out the company and tracking pages: one Next reaches the documents page,
        // and from there two more lead through the e-mail page to the last one.
        CWizard97Sheet sheet(0, kSite, "Quick Setup Wizard");
        CWnd::SetModalHook([&](CWnd& window) {
            Click(window, ID_WIZNEXT);
            CInterior2& page = sheet.m_Interior2;
            ASSERT_EQ(sheet.GetActivePage(), &page);
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_TPL_PACK_PRINTER), c.shownBefore);
            if (c.invoiceChoice)
                choose(page, IDC_WIZ_TPL_INV_PRINTER, c.invoiceChoice);
            // The choice holds for both kinds of document.
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_TPL_PACK_PRINTER),
                      page.GetDlgItemText(IDC_WIZ_TPL_INV_PRINTER));
            const bool pdfs = page.GetDlgItemText(IDC_WIZ_TPL_INV_PRINTER) == kKeepAsPdfChoice;
            EXPECT_EQ(page.GetDlgItem(IDC_WIZ_TPL_PDF_FOLDER)->IsWindowEnabled() != 0, pdfs);
            if (c.folder)
                page.SetDlgItemText(IDC_WIZ_TPL_PDF_FOLDER,
                                    CString(c.folder) == "/set/below" ? folder.c_str() : c.folder);
            Click(window, ID_WIZNEXT);
            refused = sheet.GetActivePage() == &page;
            // The choice is stored on Finish.
            if (!refused) {
                Click(window, ID_WIZNEXT);
                Click(window, ID_WIZFINISH);
            }
            // A refused wizard is still open here and has to be cancelled for DoModal to return.
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        sheet.DoModal();
        const std::string kept = CString(c.kept) == "/set/below" ? folder : c.kept;
        EXPECT_EQ(ReadPrintToFolder(), kept.c_str());
        // No folder: the page stays, and says why.
        const std::string chosen = c.invoiceChoice ? c.invoiceChoice : "";
        // A refusal needs both the PDF choice made in this case and no folder given. The third
        // case gives no folder either, but the stored one is already in the box, so it passes.
        EXPECT_EQ(refused, chosen == kKeepAsPdfChoice && !c.folder);
        EXPECT_EQ(boxes.Shown().size(), boxesBefore + (refused ? 1 : 0));
        if (refused) {
            EXPECT_EQ(boxes.Shown().back().text, "Please choose the folder to keep the PDF files in.");
        }
        // The PDF choice is no printer's name.
        if (chosen == "Laser") {
            EXPECT_EQ(Read("\\Invoice Options", "ReportPrinter"), "Laser");
        }
        EXPECT_NE(Read("\\Invoice Options", "ReportPrinter"), kKeepAsPdfChoice);
        EXPECT_NE(Read("\\Packing List Options", "ReportPrinter"), kKeepAsPdfChoice);
    }
}

TEST_F(SetupWizardTest, TheCompletionPageStoresWhetherMessagesKeepShowing) {
    struct Case {
        long stored; // -1: absent
        bool startsTicked;
        bool finishTicked;
        long expected;
    } cases[] = {{-1, true, true, 0}, {1, false, false, 1}, {1, false, true, 0}, {0, true, false, 1}};
    // The stored number is the reverse of the tick: 0 keeps the messages, 1 stops them, and an
    // absent value counts as keeping them. The absent case has to come first, since each case
    // leaves a value behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CRegistryKey key;
        if (c.stored >= 0)
            key.WriteLong(RegKeyUtilities, CCompletion::kSubkey, CCompletion::kValue, c.stored);
        CCompletion page;
        EXPECT_EQ(page.m_bShowMessages != 0, c.startsTicked);
        // Sets the member directly and calls OnWizardFinish without a window, so the test covers
        // the storing alone.
        page.m_bShowMessages = c.finishTicked;
        EXPECT_TRUE(page.OnWizardFinish());
        EXPECT_EQ(key.ReadLong(RegKeyUtilities, CCompletion::kSubkey, CCompletion::kValue, -1), c.expected);
        // The scheduler's own switch lies elsewhere and is left alone.
        EXPECT_EQ(
            key.ReadLong(RegKeyUtilities, "\\Automation for Fennick Order Processing", "FutureMessages", -1),
            -1);
    }
}

TEST_F(SetupWizardTest, StationeryPicksTheTemplateUnderThePerSiteOrPlainNames) {
    struct Case {
        DWORD useDifferent;
        const char* storedTemplate;
        int stationeryAtStart;
        int stationery;
        const char* invoiceTemplate;
        const char* packingTemplate;
    } cases[] = {
        {1, "Templates\\Old.html", 0, 1, "Templates\\InvoiceDocWallets.html",
         "Templates\\PackingListDocWallets.html"},
        {0, "Templates\\Old.html", 0, 2, "Templates\\InvoiceTessal.html",
         "Templates\\PackingListTessal.html"},
        // Left as it was: whatever is stored stays, even a template none of the choices names.
        {1, "Templates\\Mine.html", 1, 1, "Templates\\Mine.html", "Templates\\Mine.html"},
        {0, "Templates\\Mine.html", 2, 2, "Templates\\Mine.html", "Templates\\Mine.html"},
        {1, "Templates\\Mine.html", 2, 0, "Templates\\InvoiceStandard.html",
         "Templates\\PackingListStandard.html"},
    };
    // The stationery number picks a pair of templates: 0 Standard, 1 DocWallets, 2 Tessal. The
    // templates are rewritten when the number differs from the one loaded; in the third case it
    // goes from 1 to 1 and "Mine.html" stays, in the last from 2 to 0 and the standard pair
    // replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stationery);
        // With the per-site switch on, the site's name is appended to the value names, as in
        // "ReportTemplateMy Shop"; with it off, the plain "ReportTemplate" is used.
        const CString suffix = c.useDifferent ? "My Shop" : "";
        CRegistryKey key;
        for (const char* subkey : {"\\Invoice Options", "\\Packing List Options"}) {
            key.WriteDword(RegKeyOrderProcessing, subkey, "UseDifferentReport", c.useDifferent);
            key.WriteString(RegKeyOrderProcessing, subkey, "ReportTemplate" + suffix, c.storedTemplate);
            key.WriteLong(RegKeyOrderProcessing, subkey, "ReportPaperType" + suffix, c.stationeryAtStart);
        }
        CInterior2 page(kSite);
        // Has to run before the choice is changed, as saving compares with the values loaded here.
        page.LoadSettings();
        EXPECT_EQ(page.m_nInvoiceStationery, c.stationeryAtStart);
        page.m_nInvoiceStationery = c.stationery;
        page.m_nPackingListStationery = c.stationery;
        page.SaveSettingsAndPictures();
        EXPECT_EQ(Read("\\Invoice Options", "ReportTemplate" + suffix), c.invoiceTemplate);
        EXPECT_EQ(Read("\\Packing List Options", "ReportTemplate" + suffix), c.packingTemplate);
        EXPECT_EQ(ReadNumber("\\Invoice Options", "ReportPaperType" + suffix), c.stationery);
    }
}

TEST_F(SetupWizardTest, ThePPIPictureIsMadeUnderTheNextFreeNameOnlyWhenSomethingChanged) {
    // Two base pictures are made and no more. The one for class 1 is left out on purpose, for the
    // last step of this test.
    BasePicture("VQ_1stppi.jpg");
    BasePicture("VQ_24ppi.jpg");
    // The fresh database's placeholder counts as no picture yet.
    Exec("DELETE FROM TText WHERE sField = '[%LABEL_PPI%]'");
    Exec("INSERT INTO TText (sField, sValue, sDesc, nType) VALUES ('[%LABEL_PPI%]', '/x/blank.gif', 'old', "
         "1)");
    {
        CRegistryKey key;
        // A stored number is what makes the page open with PPI ticked.
        key.WriteString(RegKeyOrderProcessing, "\\PPI", "PPICode", "HQ 1");
    }
    CInterior2 page(kSite);
    page.LoadSettings();
    EXPECT_TRUE(page.m_bUsePPI);
    page.SaveSettingsAndPictures();
    // The file name is "PPI", the number and then a counter: "HQ 1" with counter 0 gives "PPIHQ
    // 10.jpg". The trailing 0 does not belong to the number.
    EXPECT_TRUE(ProgramFileExists("PPIHQ 10.jpg")) << "unchanged number, placeholder macro";
    EXPECT_EQ(MacroValue("[%LABEL_PPI%]"), GetProgramPath("PPIHQ 10.jpg"));
    EXPECT_EQ(Value("SELECT sDesc FROM TText WHERE sField = '[%LABEL_PPI%]'"), CInterior2::kPPIDescription);

    // The macro now names a real picture: leaving without a change makes none.
    CInterior2 reopened(kSite);
    reopened.LoadSettings();
    reopened.SaveSettingsAndPictures();
    EXPECT_FALSE(ProgramFileExists("PPIHQ 11.jpg"));

    // Only the class changes: the same number on the other base, the next free name.
    reopened.m_nPPIClass = 3;
    // The name with counter 0 is taken by the first picture, so this one gets 1, and the macro
    // moves on to it.
    reopened.SaveSettingsAndPictures();
    EXPECT_TRUE(ProgramFileExists("PPIHQ 11.jpg"));
    EXPECT_EQ(MacroValue("[%LABEL_PPI%]"), GetProgramPath("PPIHQ 11.jpg"));
    // Leaving again compares with the values the page opened with: another picture.
    reopened.SaveSettingsAndPictures();
    EXPECT_TRUE(ProgramFileExists("PPIHQ 12.jpg"));
    // Three pictures have been made, yet the macro's row was updated each time and not added
    // again.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TText WHERE sField = '[%LABEL_PPI%]'"), "1");

    // Typed text never leads out of the program folder.
    reopened.m_strPPINumber = "../../evil";
    reopened.SaveSettingsAndPictures();
    EXPECT_TRUE(ProgramFileExists("PPI.._.._evil0.jpg"));
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/../../evil0.jpg"));

    // A class without its base picture: told, and the macro stays.
    reopened.m_strPPINumber = "HQ 2";
    reopened.m_nPPIClass = 1;
    // The failed picture must not disturb the macro, which goes on naming the last one made
    // successfully.
    const size_t shown = boxes.Shown().size();
    reopened.SaveSettingsAndPictures();
    ASSERT_EQ(boxes.Shown().size(), shown + 1);
    EXPECT_EQ(boxes.Shown().back().text,
              "Can't open the PPI file '" +
                  std::string(GetProgramPath("Templates/VQ_2ndppi.jpg").GetString()) + "'");
    EXPECT_EQ(MacroValue("[%LABEL_PPI%]"), GetProgramPath("PPI.._.._evil0.jpg"));
}

// Over the pictures the build delivers: each class's picture gets the number where its base leaves
// room, and the macro names it; the links open the delivered page.
TEST_F(SetupWizardTest, TheDeliveredBasePicturesGiveEveryClassItsPictureAndTheMacro) {
    const std::filesystem::path delivered(VQ_PROGRAMS_FOLDER);
    // Copied into the test's program folder because the pages resolve the base pictures and the
    // help page from there and write the new pictures there too.
    std::filesystem::copy(delivered / "Templates", ProgramFolder() + "/Templates",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(delivered / "Help", ProgramFolder() + "/Help",
                          std::filesystem::copy_options::recursive);
    struct Made {
        int ppiClass;
        std::string picture;
        std::string macro;
    };
    std::vector<Made> made;
    // Each class chosen in a wizard of its own, finished: the picture is made as Finish stores.
    for (int ppiClass = 0; ppiClass < 5; ++ppiClass) {
        CWizard97Sheet sheet(0, kSite, "Quick Setup Wizard");
        CWnd::SetModalHook([&](CWnd& window) {
            Click(window, ID_WIZNEXT);
            CInterior2& page = sheet.m_Interior2;
            if (sheet.GetActivePage() != &page) {
                ADD_FAILURE() << "not on the documents page";
                Click(window, IDCANCEL);
                return;
            }
            for (int id : {IDC_WIZ_TPL_LINK1, IDC_WIZ_TPL_LINK2}) {
                auto* link = dynamic_cast<CHyperLink*>(page.GetDlgItem(id));
                ASSERT_NE(link, nullptr);
                EXPECT_EQ(link->GetURL(), GetProgramPath("Help/LabelPictures.html"));
                EXPECT_TRUE(std::filesystem::is_regular_file(link->GetURL().GetString()));
            }
            // The box opens ticked once a number has been stored, and a plain click would then
            // untick it.
            if (!page.IsDlgButtonChecked(IDC_WIZ_TPL_USE_PPI))
                Click(page, IDC_WIZ_TPL_USE_PPI);
            page.SetDlgItemText(IDC_WIZ_TPL_PPI_NUMBER, "HQ12345");
            auto* classes = dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_WIZ_TPL_PPI_CLASS));
            if (classes)
                classes->SetCurSel(ppiClass);
            const size_t shown = boxes.Shown().size();
            // Stops at the last page, or as soon as a page refuses Next, so that a refusal cannot
            // keep the loop running.
            while (window.ContinueModal() && sheet.GetActivePage() != &sheet.m_Completion) {
                const int before = sheet.GetActiveIndex();
                Click(window, ID_WIZNEXT);
                if (sheet.GetActiveIndex() == before)
                    break;
            }
            Click(window, ID_WIZFINISH);
            EXPECT_EQ(boxes.Shown().size(), shown) << "nothing to tell";
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
        CWnd::SetModalHook(nullptr);
        // Read straight after this wizard, because the next one points the same macro at its own
        // picture.
        made.push_back({ppiClass, "PPIHQ12345" + std::to_string(ppiClass) + ".jpg",
                        MacroValue("[%LABEL_PPI%]").GetString()});
    }
    ASSERT_EQ(made.size(), 5u);
    for (const Made& m : made) {
        SCOPED_TRACE(m.ppiClass);
        EXPECT_EQ(m.macro, GetProgramPath(m.picture.c_str()).GetString());
        int left = 0;
        // PPIBasePicture also sets `left`, the column where the number starts for this class,
        // which the pixel count below depends on.
        const QImage base(CInterior2::PPIBasePicture(m.ppiClass, left).GetString());
        const QImage picture(QString::fromStdString(m.macro));
        ASSERT_FALSE(base.isNull());
        ASSERT_EQ(picture.size(), base.size());
        // The number's place is blank on the base and written on in the picture.
        auto dark = [&](const QImage& image) {
            int count = 0;
            for (int y = 83; y < 83 + 17; ++y)
                for (int x = left; x < left + 90; ++x)
                    count += qGray(image.pixel(x, y)) < 128;
            return count;
        };
        EXPECT_EQ(dark(base), 0);
        EXPECT_GT(dark(picture), 100);
    }
}

// The page the step's links open names the picture macros in the numbered form our label
// templates use, each of them, so that a template of one's own can do the same.
TEST_F(SetupWizardTest, TheLabelPicturesPageNamesThePictureMacrosAsOurLabelTemplatesUseThem) {
    const std::string page = vqtest::ReadWholeFile(VQ_PROGRAMS_FOLDER "/Help/LabelPictures.html");
    // Matches the numbered form such as "[%LABEL_LOGO#1#%]", and not the plain "[%LABEL_LOGO%]".
    const std::regex numbered(R"(\[%LABEL_(LOGO|PPI)#[0-9]+#%\])");
    for (const char* file : {"InvoiceTessal.html", "PackingListTessal.html", "PurchaseOrderTessal.html"}) {
        SCOPED_TRACE(file);
        const std::string labels =
            vqtest::ReadWholeFile(std::string(VQ_FIXTURES_FOLDER "/../../Templates/") + file);
        // A set, so a macro that stands in a template more than once counts once: two kinds times
        // four labels makes 8.
        std::set<std::string> used;
        for (auto m = std::sregex_iterator(labels.begin(), labels.end(), numbered);
             m != std::sregex_iterator(); ++m)
            used.insert(m->str());
        // Both pictures on each of the sheet's four labels.
        EXPECT_EQ(used.size(), 8u);
        // The help page is searched for the macros of label 1 alone, as an example of the form; it
        // need not list the other numbers.
        for (const char* first : {"[%LABEL_LOGO#1#%]", "[%LABEL_PPI#1#%]"}) {
            EXPECT_TRUE(used.count(first)) << first;
            EXPECT_NE(page.find(first), std::string::npos) << first;
        }
    }
}

TEST_F(SetupWizardTest, TheLogoIsShrunkAndRegistered) {
    const std::string source = Path("my logo.png");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(source), "PNG"));
    CInterior2 page(kSite);
    page.LoadSettings();
    page.m_bUseLogo = TRUE;
    page.m_strLogoFile = source.c_str();
    page.SaveSettingsAndPictures();
    // The proportions are kept: 200 by 100 becomes 60 by 30, both sides times 0.3. The name is the
    // first free one for the base "Logo".
    EXPECT_EQ(QImage(GetProgramPath("Logo0.jpg").GetString()).size(), QSize(60, 30));
    EXPECT_EQ(MacroValue("[%LABEL_LOGO%]"), GetProgramPath("Logo0.jpg"));
    // The setting keeps the file the user chose, while the macro names the shrunken copy.
    EXPECT_EQ(Read("\\Logo", "Filename"), source.c_str());
}

TEST_F(SetupWizardTest, TheNextFreePictureNameCountsPerBase) {
    const CString base = (ProgramFolder() + "/PPIAB").c_str();
    CString last;
    EXPECT_EQ(CInterior2::NextFreePictureName(base, last), base + "0.jpg");
    for (const char* name : {"PPIAB0.jpg", "PPIAB1.jpg", "PPIAB3.jpg"})
        vqtest::WriteWholeFile(ProgramFolder() + "/" + name, "x");
    // 0, 1 and 3 are taken, so the first gap, 2, is used and not the number after the highest. The
    // other base below has no files yet and starts at 0 again.
    EXPECT_EQ(CInterior2::NextFreePictureName(base, last), base + "2.jpg");
    EXPECT_EQ(CInterior2::NextFreePictureName((ProgramFolder() + "/PPICD").c_str(), last),
              CString((ProgramFolder() + "/PPICD0.jpg").c_str()));
}

TEST_F(SetupWizardTest, SetLabelMacroQuotesEveryValueAndKeepsTheRowsCondition) {
    struct Case {
        const char* existing; // the row's INSERT values after sField, or nullptr for none
        // Two rows of one field differ in their condition columns. The row that comes first by ID
        // is to be changed, and the one with 'Second' must keep its value.
        const char* otherRow; // a second row of the same field that must not change
    } cases[] = {
        {nullptr, nullptr},
        {"'old', 'old desc', 0, NULL, NULL", nullptr},
        {"'old', 'old desc', 0, 'Shipping Method', 'O''Neil''s First'",
         "'other', 'x', 0, 'Shipping Method', 'Second'"},
    };
    const CString value = "/pics/O'Brien's logo.jpg";
    const CString description = "The seller's logo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing ? c.existing : "none");
        // The field name is LBL'X; the doubled apostrophe is its spelling inside an SQL string.
        // Rows of the case before are removed so that the count at the end is this case's own.
        Exec("DELETE FROM TText WHERE sField = 'LBL''X'");
        if (c.existing)
            Exec(CString("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
                         "('LBL''X', ") +
                 c.existing + ")");
        if (c.otherRow)
            Exec(CString("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
                         "('LBL''X', ") +
                 c.otherRow + ")");
        ASSERT_TRUE(CInterior2::SetLabelMacro("LBL'X", description, value));
        // Ordering by ID makes the query look at the row inserted first, which is the one
        // SetLabelMacro is expected to update.
        EXPECT_EQ(Value("SELECT sValue FROM TText WHERE sField = 'LBL''X' ORDER BY ID"), value);
        EXPECT_EQ(Value("SELECT sDesc FROM TText WHERE sField = 'LBL''X' ORDER BY ID"), description);
        EXPECT_EQ(Value("SELECT nType FROM TText WHERE sField = 'LBL''X' ORDER BY ID"), "1");
        if (c.otherRow) {
            EXPECT_EQ(Value("SELECT sValue FROM TText WHERE sCheckValue = 'Second'"), "other");
        }
        // The call adds a row when there was none and otherwise updates, so one row is left in the
        // first two cases and two in the last.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TText WHERE sField = 'LBL''X'"), c.otherRow ? "2" : "1");
    }
}

TEST_F(SetupWizardTest, TheTrackingAddressIsDerivedFromTheCompanyWebSite) {
    struct Case {
        const char* company;
        const char* website;
        bool derived;
    } cases[] = {
        {"", "http://", false},
        {"www.shop.example", "http://www.shop.example/track", true},
        {"https://shop.example", "https://shop.example", false},
        {"http://shop.example/", "http://shop.example/", false},
        {"ab", "http://ab/track", true},
        {"htt", "http://htt/track", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        // Starts as the opposite of what is expected, so the check fails if the method does not
        // set it.
        bool derived = !c.derived;
        EXPECT_EQ(CInterior4::DeriveWebsite(c.company, derived), c.website);
        EXPECT_EQ(derived, c.derived);
    }
}

TEST_F(SetupWizardTest, TheTrackingPasswordIsKeptUnlessRetypedAndNeverShown) {
    struct Case {
        const char* stored;  // empty: none
        const char* retyped; // nullptr: the box left alone
        const char* shown;
        const char* kept;
    } cases[] = {
        {"secret", nullptr, "XXXXXXXXXXXX", "secret"},
        {"secret", "n3w", "XXXXXXXXXXXX", "n3w"},
        // The placeholder tells nothing of the length.
        {"a-much-longer-secret", nullptr, "XXXXXXXXXXXX", "a-much-longer-secret"},
        // None stored: an empty box, and nothing made up is stored from it.
        {"", nullptr, "", ""},
        {"", "typed", "", "typed"},
    };
    // Both stored passwords, 6 and 20 characters long, show the same twelve X. The box holds real
    // text only after the user has typed in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + "/" + (c.retyped ? c.retyped : "-"));
        CRegistryKey key;
        CString scrambled;
        // With no password the scrambled text stays empty, and that is what gets written.
        if (*c.stored)
            ScrambleTextReversed(c.stored, scrambled);
        key.WriteString(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Password", scrambled);
        CInterior4 page(kSite);
        page.LoadSettings();
        EXPECT_EQ(page.m_strPasswordShown, c.shown);
        if (c.retyped) {
            page.m_strPasswordShown = c.retyped;
            // This flag tells the page that the box holds a new password. Unless it is set, the
            // page keeps the stored one and the placeholder is not saved as if it were a password.
            page.m_bPasswordEdited = true;
        }
        page.SaveSettings();
        const CString stored = Read("\\TrackOrders\\My Shop", "Password");
        if (*c.kept) {
            // Compares the raw stored text with the plain password; unscrambling it below must
            // then give the password back.
            EXPECT_NE(stored, c.kept) << "scrambled";
        }
        CString plain;
        UnscrambleTextReversed(stored, plain);
        EXPECT_EQ(plain, c.kept);
    }
}

TEST_F(SetupWizardTest, TheEmailChecksRunOnlyForSMTPAndStopAtTheFirstFault) {
    struct Case {
        int mailType;
        const char* sender;
        const char* reply;
        const char* host;
        int port;
        bool needLogin;
        const char* user;
        const char* password;
        const char* refusal; // nullptr: saved
    } cases[] = {
        {1, "", "", "", -1, true, "", "", "You must enter a name of the sender.\nFor example: John Smith"},
        {1, "Shop", "", "", -1, false, "", "",
         "You must enter a reply address.\nFor example: sales@yourcompany.co.uk"},
        {1, "Shop", "a@b", "", -1, false, "", "", "You must enter a host name"},
        {1, "Shop", "a@b", "smtp", -1, false, "", "", "Invalid port number. The default value is 25"},
        {1, "Shop", "a@b", "smtp", 25, true, "me", "", "You must enter a user name and password"},
        {1, "Shop", "a@b", "smtp", 0, true, "me", "pw", nullptr},
        {0, "", "", "", -1, true, "", "", nullptr},
    };
    // Each SMTP case fills in one thing more than the one before, so the next check is the one
    // that fails: sender, reply address, host, port, login. The first has everything wrong and
    // still shows a single message. Port 0 passes, and type 0 is saved without checks, even with
    // port -1 and an empty login.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal ? c.refusal : "saved");
        CRegistryKey key;
        // Written again for each case, so a refused page that had saved something would have
        // replaced this marker.
        key.WriteString(RegKeyOrderProcessing, CInterior3::kSubkey, "SMTPHost", "before");
        CInterior3 page(kSite);
        page.m_nMailType = c.mailType;
        page.m_strSenderName = c.sender;
        page.m_strReplyAddress = c.reply;
        page.m_strHost = c.host;
        page.m_nPort = c.port;
        page.m_bNeedUName = c.needLogin;
        page.m_strUserName = c.user;
        page.m_strPassword = c.password;
        const size_t shown = boxes.Shown().size();
        EXPECT_EQ(page.CheckAndSave(), c.refusal == nullptr);
        if (c.refusal) {
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_EQ(boxes.Shown().back().text, c.refusal);
            EXPECT_EQ(Read(CInterior3::kSubkey, "SMTPHost"), "before") << "nothing written";
        } else {
            EXPECT_EQ(boxes.Shown().size(), shown);
            // An empty text reads back as the default, so the default here is empty.
            EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, CInterior3::kSubkey, "SMTPHost", ""),
                      CString(c.host));
            EXPECT_EQ(ReadNumber(CInterior3::kSubkey, "SMTPPort"), c.port);
            CString plain;
            UnscrambleTextReversed(Read(CInterior3::kSubkey, "Password"), plain);
            EXPECT_EQ(plain, c.password);
        }
    }
}

// The e-mail page opens on the set-up the mailer sends with (written by the "Email setup" window
// or the site tool), and passing every page and Finish leaves that set-up as it was: the server,
// the per-site sender, the login, and a server kept while the default mail program is chosen.
TEST_F(SetupWizardTest, TheEmailPageOpensOnTheMailersSetupAndFinishingUnchangedKeepsIt) {
    struct Case {
        const char* what;
        int type;
        int sameSettings;
        BOOL differentSender;
        DWORD storedPort; // as the store holds it
        int port;         // as it reads
        bool login;
        BOOL ssl;
    } cases[] = {
        {"SMTP with a login and TLS", 1, 0, FALSE, 587, 587, true, TRUE},
        {"SMTP, sender per site (compact form)", 1, 0, TRUE, 2525, 2525, false, FALSE},
        {"SMTP, sender per site (site list), port saved sign-widened", 1, 1, FALSE, 0xFFFF9C40u, 40000, false,
         TRUE},
        {"default mail program, a server kept", 0, 0, FALSE, 2526, 2526, true, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the set-up of the case before, so that no per-site sender or login is carried
        // over.
        CRegistryKey().DeleteKey(RegKeyUtilities, CEmailSetup::kSubkey);
        CEmailSetup stored(RegKeyUtilities, kSite, false);
        stored.m_nEmailType = c.type;
        stored.m_nSameSettings = c.sameSettings;
        stored.m_bUseDifferentSender = c.differentSender;
        stored.m_strHost = "smtp.mailer.example";
        stored.m_strSenderName = "Mailer Sender";
        stored.m_strReplyAddress = "mailer@shop.example";
        stored.m_bNeedUserName = c.login ? TRUE : FALSE;
        stored.m_strUserName = "mailer";
        stored.m_strPassword = "Ma1l'pw";
        stored.m_nAuthenticationType = 3;
        stored.m_bSSL = c.ssl;
        ASSERT_TRUE(stored.Save());
        // Written after Save, which stores a port of its own, so that the raw form of this case is
        // the one the wizard finds.
        CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPPort", c.storedPort);
        if (c.sameSettings || c.differentSender) {
            // The site's own sender is the one shown; the plain one belongs to no site.
            CRegistryKey().WriteString(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPName", "Plain");
        }
        // Taken after the direct writes above, so the comparison at the end starts from exactly
        // what the wizard finds.
        const std::map<std::string, std::string> before = vqtest::StoredMailValues();

        FinishWithoutAChange([&](CInterior3& page) {
            EXPECT_EQ(page.IsDlgButtonChecked(c.type == 1 ? IDC_WIZ_MAIL_SMTP : IDC_WIZ_MAIL_MAPI), 1u);
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MAIL_HOST), "smtp.mailer.example");
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MAIL_PORT), CString(std::to_string(c.port).c_str()));
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MAIL_NAME), "Mailer Sender");
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MAIL_REPLY), "mailer@shop.example");
            EXPECT_EQ(page.IsDlgButtonChecked(IDC_WIZ_MAIL_NEED_UNAME), c.login ? 1u : 0u);
            EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MAIL_USERNAME), "mailer");
            EXPECT_EQ(page.IsDlgButtonChecked(IDC_WIZ_MAIL_SSL), c.ssl ? 1u : 0u);
        });

        std::map<std::string, std::string> after = vqtest::StoredMailValues();
        std::map<std::string, std::string> expected = before;
        // True for the sign-widened port alone. Finish rewrites it as 40000, so it is checked by
        // itself and taken out of both maps, and the remaining values must be equal.
        if (c.storedPort != static_cast<DWORD>(c.port)) {
            // The one value saved anew: as the port it was.
            EXPECT_EQ(CRegistryKey().ReadDword(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPPort", 0),
                      static_cast<DWORD>(c.port));
            after.erase("SMTPPort");
            expected.erase("SMTPPort");
        }
        EXPECT_EQ(after, expected);
        const CEmailSetup mailer(RegKeyUtilities, kSite, false);
        EXPECT_EQ(mailer.GetConnectionType(), c.type);
        EXPECT_EQ(mailer.GetSMTPPort(), c.port);
        EXPECT_EQ(mailer.GetSenderName(), "Mailer Sender");
        // Without a login the mailer gives an empty password although one was set, while the
        // comparison of the stored values shows that the wizard has not altered it.
        EXPECT_EQ(mailer.GetPassword(), c.login ? "Ma1l'pw" : "");
    }
}

// A port the page reads back is the port that was saved, above 32767 too, and one an older save
// kept widened from 16 signed bits is taken as that port, not refused as negative.
TEST_F(SetupWizardTest, TheEmailPageTakesEveryPortAndSavesItAsItsNumber) {
    struct Case {
        DWORD stored;
        const char* shown;
        DWORD saved;
    } cases[] = {
        {25, "25", 25},          {32767, "32767", 32767}, {32768, "32768", 32768},
        {40000, "40000", 40000}, {65535, "65535", 65535}, {0xFFFF9C40u, "40000", 40000},
    };
    // The limits of 16 bits are covered from both sides: 32767 and 32768 lie around the point
    // where a signed number would turn negative, and 65535 is the largest port. The last case is
    // the widened form, which is shown and saved as 40000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CEmailSetup stored(RegKeyUtilities, kSite, false);
        stored.m_nEmailType = CEmailSetup::kSmtp;
        stored.m_strHost = "smtp.shop.example";
        stored.m_strSenderName = "Shop";
        stored.m_strReplyAddress = "shop@shop.example";
        ASSERT_TRUE(stored.Save());
        CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPPort", c.stored);
        const size_t shown = boxes.Shown().size();
        FinishWithoutAChange(
            [&](CInterior3& page) { EXPECT_EQ(page.GetDlgItemText(IDC_WIZ_MAIL_PORT), c.shown); });
        EXPECT_EQ(boxes.Shown().size(), shown) << "nothing refused";
        // Finish writes the port under both programs' settings, although it was set up under one
        // of them.
        for (int product : {int(RegKeyUtilities), int(RegKeyOrderProcessing)})
            EXPECT_EQ(CRegistryKey().ReadDword(product, CInterior3::kSubkey, "SMTPPort", 0), c.saved)
                << product;
    }
    // Beyond 16 bits the box is refused before any check.
    CWizard97Sheet sheet(0, kSite, "Quick Setup Wizard");
    bool stayed = false;
    vqtest::FakeDesktop desktop;
    desktop.printers = {"Laser"};
    CWnd::SetModalHook([&](CWnd& window) {
        while (sheet.GetActivePage() != &sheet.m_Interior3)
            Click(window, ID_WIZNEXT);
        // One more than 65535. The page must stay open with a single message, although the default
        // mail program is chosen and its settings would pass the checks on host and sender.
        sheet.m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_PORT, "65536");
        Click(window, ID_WIZNEXT);
        stayed = sheet.GetActivePage() == &sheet.m_Interior3;
        Click(window, IDCANCEL);
    });
    // Counted before DoModal, during which the hook does its work and the message appears.
    const size_t shown = boxes.Shown().size();
    sheet.DoModal();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.Shown().size(), shown + 1);
}

// With the default mail program the server's boxes are disabled, and drawn so: on the page's face
// colour, not white like a box to type in, also when they are empty.
TEST_F(SetupWizardTest, TheServerBoxesOfTheDefaultMailProgramAreDisabledAndLookIt) {
    CWizard97Sheet sheet(0, kSite, "Quick Setup Wizard");
    vqtest::FakeDesktop desktop;
    desktop.printers = {"Laser"};
    CWnd::SetModalHook([&](CWnd& window) {
        while (sheet.GetActivePage() != &sheet.m_Interior3)
            Click(window, ID_WIZNEXT);
        CInterior3& page = sheet.m_Interior3;
        ASSERT_EQ(page.IsDlgButtonChecked(IDC_WIZ_MAIL_MAPI), 1u);
        const QColor face = page.GetWidget()->palette().color(QPalette::Window);
        // Base is asked for in the Active group by name, so the colour of an enabled box is
        // compared whether or not the page is active at the moment.
        const QColor white = page.GetWidget()->palette().color(QPalette::Active, QPalette::Base);
        // If the two colours were the same, the checks below would pass without telling enabled
        // and disabled boxes apart.
        ASSERT_NE(face, white);
        // The right end of a box, inside its frame, where no text reaches.
        auto background = [&](int id) {
            QWidget* box = page.GetDlgItem(id)->GetWidget();
            // Draws the widget into a picture, so the colour that is painted gets checked and not
            // merely the one set in its palette.
            const QImage picture = box->grab().toImage();
            return QColor(picture.pixel(picture.width() - 5, picture.height() / 2));
        };
        const int boxes[] = {IDC_WIZ_MAIL_HOST,  IDC_WIZ_MAIL_PORT,     IDC_WIZ_MAIL_NAME,
                             IDC_WIZ_MAIL_REPLY, IDC_WIZ_MAIL_USERNAME, IDC_WIZ_MAIL_PASSWORD};
        for (int id : boxes) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled());
            EXPECT_EQ(background(id), face);
        }
        vqtest::SaveScreenshot(window.GetWidget(), "setup-wizard-mail-default-program");
        // Two clicks are needed: SMTP opens the server and sender boxes, and the user name and
        // password open when the login box is ticked too.
        Click(page, IDC_WIZ_MAIL_SMTP);
        Click(page, IDC_WIZ_MAIL_NEED_UNAME);
        for (int id : boxes) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(page.GetDlgItem(id)->IsWindowEnabled());
            EXPECT_EQ(background(id), white);
        }
        Click(window, IDCANCEL);
    });
    sheet.DoModal();
}

TEST_F(SetupWizardTest, SenderDetailsAreNamedPerSiteOnlyWhenTheyDifferPerSite) {
    // With the switch at 1 the sender goes to "SMTPNameMy Shop" and "SMTPReplyMy Shop", with 0 to
    // the plain names. The texts differ between the passes, so a value left by the first cannot
    // satisfy the second.
    for (DWORD perSite : {0u, 1u}) {
        SCOPED_TRACE(perSite);
        CRegistryKey key;
        key.WriteDword(RegKeyOrderProcessing, CInterior3::kSubkey, "UseDifferentSender", perSite);
        CInterior3 page(kSite);
        page.LoadSettings();
        // Type 0 skips the SMTP checks, so no host or port has to be set; the sender details are
        // saved all the same.
        page.m_nMailType = 0;
        page.m_strSenderName = perSite ? "Site sender" : "Plain sender";
        page.m_strReplyAddress = perSite ? "site@x" : "plain@x";
        ASSERT_TRUE(page.CheckAndSave());
        EXPECT_EQ(Read(CInterior3::kSubkey, perSite ? "SMTPNameMy Shop" : "SMTPName"), page.m_strSenderName);
        EXPECT_EQ(Read(CInterior3::kSubkey, perSite ? "SMTPReplyMy Shop" : "SMTPReply"),
                  page.m_strReplyAddress);
        EXPECT_EQ(ReadNumber(CInterior3::kSubkey, "UseDifferentSender"), static_cast<long>(perSite))
            << "the page never writes the switch";
    }
}

} // namespace
