// The custom value number window: it shows the field's name and the number it was given, refuses a
// column outside 1 to 50 and stays open, and hands back what was entered after OK.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/CustomNumberDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Click;

class CustomNumberDlgTest : public vqtest::ChannelWindowTest {};

TEST_F(CustomNumberDlgTest, RefusesAColumnOutsideOneToFiftyAndKeepsTheNumberGiven) {
    // 0 and 51 are the nearest values on either side of the range, so a limit that is off by one
    // is caught.
    for (const char* entered : {"0", "51", "999"}) {
        SCOPED_TRACE(entered);
        CCustomNumberDlg dialog;
        dialog.m_nNumber = 7;
        dialog.m_sLabel = "Gift message";
        // Counted before the dialog opens, so the check below finds this pass's message and proves
        // there was just one, even if earlier passes left theirs in the list.
        const size_t shown = boxes.Shown().size();
        bool stayedOpen = false;
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_CUSTNUM_LABEL)), "Gift message");
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_CUSTNUM_NUMBER)), "7");
            window.SetDlgItemText(IDC_CUSTNUM_NUMBER, entered);
            Click(window, IDOK);
            // Still true after OK only if the window refused the entry. Cancel then ends the
            // dialog, which is why DoModal gives IDCANCEL.
            stayedOpen = window.ContinueModal();
            if (stayedOpen)
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown()[shown].text, "The custom value must be between 1 and 50 (inclusive)");
        // The refused entry must not reach the member, so the caller still has the 7 it passed in.
        EXPECT_EQ(dialog.m_nNumber, 7);
    }
}

TEST_F(CustomNumberDlgTest, HandsBackTheNumberEntered) {
    // Both ends of the range are accepted, and 12 confirms that a number left as it was comes back
    // unchanged.
    const struct {
        long given;
        const char* entered;
        long back;
    } cases[] = {{0, "1", 1}, {3, "50", 50}, {12, "12", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        CCustomNumberDlg dialog;
        dialog.m_nNumber = c.given;
        // Windows static text normally takes an ampersand as a shortcut marker, so the label has
        // to be shown and returned with it intact.
        dialog.m_sLabel = "Engraving & text";
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_CUSTNUM_LABEL)), "Engraving & text");
            window.SetDlgItemText(IDC_CUSTNUM_NUMBER, c.entered);
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(dialog.m_nNumber, c.back);
        EXPECT_EQ(Text(dialog.m_sLabel), "Engraving & text");
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CustomNumberDlgTest, StartsAtZeroWithNoLabel) {
    CCustomNumberDlg dialog;
    EXPECT_EQ(dialog.m_nNumber, 0);
    EXPECT_TRUE(dialog.m_sLabel.IsEmpty());
}

} // namespace
