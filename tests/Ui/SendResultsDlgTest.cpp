// The results window, offscreen: it lists the caller's lines, takes the caller's title and copies
// every line with its line end.
#include "Common/Ui/SendResultsDlg.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Platform/Ui/QtText.h"
#include "support/FakeDesktop.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class SendResultsDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    // The cast is unchecked and the looked-up control is used straight away, so the id must belong
    // to a button in this window.
    static void Click(CWnd& window, int id) {
        static_cast<QAbstractButton*>(window.GetDlgItem(id)->GetWidget())->click();
    }
};

TEST_F(SendResultsDlgTest, ListsTheLinesAndCopiesThemWithLineEnds) {
    vqtest::FakeDesktop desktop;
    const struct {
        std::vector<const char*> lines;
        const char* title;
        const char* caption;
        const char* clipboard;
    } cases[] = {
        {{"Connecting to 127.0.0.1", "530 Login incorrect."},
         "Remote file upload results",
         "Remote file upload results",
         "Connecting to 127.0.0.1\r\n530 Login incorrect.\r\n"},
        {{}, "", "Results from Emailing", ""},
    };
    for (const auto& c : cases) {
        CStringArray lines;
        for (const char* line : c.lines)
            lines.Add(line);
        // Neither row expects this text, so the row without lines shows that Copy really wrote an
        // empty string instead of leaving the clipboard alone.
        desktop.clipboard = "untouched";
        // No list can count -1 items, so the empty row, which expects 0, still fails if the hook
        // never saw the dialog.
        int listed = -1;
        CString caption;
        int assistant = 0;
        CSendResultsDlg dialog(&lines, c.title);
        // The hook serves two windows and tells them apart by address. Clicking Copy brings up the
        // second one, so the hook is entered again from inside its own first call; the inner call
        // closes the message, then the outer one goes on to press OK.
        CWnd::SetModalHook([&](CWnd& window) {
            if (&window != &dialog) {
                ++assistant;
                EXPECT_EQ(window.GetDlgItemText(IDC_MESSAGE_TEXT),
                          "The results can now be pasted into another application");
                Click(window, IDOK);
                return;
            }
            listed =
                static_cast<QListWidget*>(window.GetDlgItem(IDC_SEND_RESULTS_LIST)->GetWidget())->count();
            window.GetWindowText(caption);
            Click(window, IDC_SEND_RESULTS_COPY);
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(listed, static_cast<int>(c.lines.size()));
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(desktop.clipboard, c.clipboard);
        EXPECT_EQ(assistant, 1);
        // The hook holds references to locals of this pass, so it is removed before they go out of
        // scope.
        CWnd::SetModalHook(nullptr);
    }
}

} // namespace
