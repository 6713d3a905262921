// The order-tracking page and the snippet window offscreen: the stored values show without the
// password, a refused web address keeps the page open, and the snippet is copied.
#include "Main/Ui/mail/TrackOptionsPage.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/Ui/mail/TrackingHtmlDlg.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using vqtest::Click;

// Saves tracking options for "My Shop" before each test, then drives the real dialogs through a
// modal hook. The hook is set before DoModal and does its checks and clicks while the window is
// open, so DoModal returns only once a click inside it has ended the dialog. What the page stored
// is then read back through a fresh CTrackOptions, and the snippet is compared with the clipboard.
class TrackOptionsPageTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        CTrackOptions stored("My Shop");
        stored.m_sFtpServer = "ftp.example";
        stored.m_sPasswordBox = "secret";
        // The password goes in through the box text with this flag set; the first test reads it
        // back from m_sPassword.
        stored.m_bPasswordEdited = true;
        stored.m_sWebsite = "http://shop.example/track";
        ASSERT_TRUE(stored.SaveSettings());
    }
};

TEST_F(TrackOptionsPageTest, ShowsTheValuesRefusesAnAddressAndKeepsTheUntouchedPassword) {
    // After the window services, which install the real message box.
    vqtest::ScriptedMessageBoxes boxes;
    CTrackOptionsPage page("My Shop");
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_EQ(page.GetDlgItemText(IDC_TRACK_SERVER), "ftp.example");
        // Twelve X's stand in for the six-letter "secret", so the mask doesn't give away the
        // length.
        EXPECT_EQ(page.GetDlgItemText(IDC_TRACK_PASSWORD), "XXXXXXXXXXXX");
        EXPECT_EQ(page.GetDlgItemText(IDC_TRACK_LABEL2),
                  "The directory must only be used for Order Tracking (i.e. create a new directory)");
        page.SetDlgItemText(IDC_TRACK_WEBSITE, "https://shop.example");
        Click(dialog, IDOK);
        // Refused: still open.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  "The Website address for Order Tracking Details must start with 'http://'");
        page.SetDlgItemText(IDC_TRACK_WEBSITE, "http://shop.example/orders");
        page.SetDlgItemText(IDC_TRACK_SERVER, "ftp2.example");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    CTrackOptions stored("My Shop");
    EXPECT_EQ(stored.m_sWebsite, "http://shop.example/orders");
    EXPECT_EQ(stored.m_sFtpServer, "ftp2.example");
    // The password box was never typed in, so the mask must not have been saved over "secret".
    EXPECT_EQ(stored.m_sPassword, "secret");
}

TEST_F(TrackOptionsPageTest, TheSnippetWindowShowsAndCopiesTheSnippet) {
    CTrackingHtmlDlg dialog("http://shop.example/track", "/srv/OrderTrackingFailed.html");
    CWnd::SetModalHook([&](CWnd& window) {
        // The hint after copying, when the desktop shows one.
        if (&window != &dialog) {
            static_cast<CDialog&>(window).EndDialog(IDOK);
            return;
        }
        const CString shown = window.GetDlgItemText(IDC_TRACKING_HTML_TEXT);
        EXPECT_EQ(shown, dialog.m_sHtml);
        // The web address is joined to the file name alone; the "/srv" folder does not appear in
        // the expected link.
        EXPECT_NE(shown.Find("http://shop.example/track/OrderTrackingFailed.html"), -1);
        Click(window, IDC_TRACKING_HTML_COPY);
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), dialog.m_sHtml.str());
}

} // namespace
