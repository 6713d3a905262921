// The windows that e-mailing customers asks through, offscreen.
#include "Main/Ui/mail/OrderMailWindows.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/mail/ResultsCapture.h"
#include "Platform/Ui/Dialog.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using vqtest::Click;

// Checks the windows behind the e-mailing code by letting a modal hook play the user: it reads the
// controls, changes them and ends the window. The first test calls COrderMailWindows directly; the
// other two install the windows globally and reach them through the log and a CResultsCapture.
// Those two must take the installed windows out again at their end, since the registration
// outlives the test.
class OrderMailWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        CWnd::SetModalHook({});
        UiTest::TearDown();
    }
};

TEST_F(OrderMailWindowsTest, TheAddressWindowHandsBackWhatItShowsOnlyAfterOk) {
    COrderMailWindows windows;
    // The same edits are made in both passes and just the closing button differs. After OK the
    // prompt holds the edited address, subject and message; after Cancel it must still hold the
    // values set here, which is why it is built anew in each pass.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        OrderMailPrompt prompt;
        prompt.withMessage = true;
        prompt.customer = "Ann Buyer";
        prompt.order = "S-1";
        prompt.address = "ann@example.com";
        prompt.subject = "Your order S-1";
        prompt.message = "Dear Ann";
        CWnd::SetModalHook([&](CWnd& w) {
            EXPECT_EQ(w.GetDlgItemText(IDC_ENTER_CUSTOMER), "Ann Buyer");
            EXPECT_EQ(w.GetDlgItemText(IDC_ENTER_ADDRESS), "ann@example.com");
            EXPECT_EQ(w.GetDlgItemText(IDC_ENTER_MESSAGE), "Dear Ann");
            w.SetDlgItemText(IDC_ENTER_ADDRESS, "other@example.com");
            w.SetDlgItemText(IDC_ENTER_SUBJECT, "Changed");
            w.SetDlgItemText(IDC_ENTER_MESSAGE, "Dear Ann, changed");
            Click(w, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(windows.EnterName(prompt), ok);
        EXPECT_EQ(prompt.address, ok ? "other@example.com" : "ann@example.com");
        EXPECT_EQ(prompt.subject, ok ? "Changed" : "Your order S-1");
        EXPECT_EQ(prompt.message, ok ? "Dear Ann, changed" : "Dear Ann");
    }
}

TEST_F(OrderMailWindowsTest, TheInstalledResultsWindowShowsTheLinesUnderItsOwnCaption) {
    InstallOrderMailWindows();
    CStringArray lines;
    lines.Add("Email successfully sent");
    CString caption;
    int rows = 0;
    CWnd::SetModalHook([&](CWnd& w) {
        caption = w.GetWindowText();
        rows = static_cast<int>(w.GetWidget()->findChildren<QListWidget*>().value(0)->count());
        dynamic_cast<CDialog&>(w).EndDialog(IDOK);
    });
    ASSERT_TRUE(HasResultsWindow());
    // The capture has to exist before the line is logged, as it collects what the log receives
    // during its lifetime.
    CResultsCapture capture;
    g_Log.AddLine("Email successfully sent");
    capture.ShowResults(CString());
    EXPECT_EQ(caption, "Results from Emailing");
    EXPECT_EQ(rows, 1);
    // Both registrations are process-wide; left in place, they would let later tests in the same
    // program open real windows.
    SetResultsWindow(nullptr);
    SetOrderMailPrompts(nullptr);
}

// In an unattended run nobody could read the results window: it is not opened, and its lines
// reach the run's own list once the capture ends.
TEST_F(OrderMailWindowsTest, AnUnattendedRunsResultsGoToItsOwnList) {
    InstallOrderMailWindows();
    bool opened = false;
    CWnd::SetModalHook([&](CWnd& w) {
        opened = true;
        dynamic_cast<CDialog&>(w).EndDialog(IDOK);
    });
    CMemoryListBox list;
    // Declared outside the inner block so that the list is still attached to the log when the
    // capture ends and passes its line on. Inside the block the list counts 0, after it 1.
    CLogFile::ScopedListBox toList(g_Log, &list);
    {
        // Comes before the capture, so it is destroyed after it: the run still counts as
        // unattended while the captured lines are handed over.
        CLogFile::ScopedUnattended unattended(g_Log);
        CResultsCapture capture;
        g_Log.AddLine("Email successfully sent");
        capture.ShowResults(CString());
        EXPECT_EQ(list.GetCount(), 0) << "captured, not yet the run's";
    }
    EXPECT_FALSE(opened);
    ASSERT_EQ(list.GetCount(), 1);
    // Searches for the text instead of comparing the whole entry, so anything the log puts around
    // the message does not matter.
    EXPECT_NE(list.GetText(0).Find("Email successfully sent"), -1) << list.GetText(0).GetString();
    SetResultsWindow(nullptr);
    SetOrderMailPrompts(nullptr);
}

} // namespace
