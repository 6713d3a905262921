// The custom value caption window and the saved-filter window offscreen: each shows what its
// opener filled in, gives back what was typed after OK, and keeps its texts to their lengths.
#include "Main/Ui/orders/CustomValueDlg.h"
#include "Main/Ui/orders/CustomValueEntryDlg.h"

#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Platform/Ui/EditLimit.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>
#include <string>

namespace {

using vqtest::Click;

// The tests play the user through CWnd::SetModalHook: DoModal hands the open window to the hook,
// which reads the controls, types and clicks a button, and the checks on the dialog's members
// follow once DoModal has returned.
class CustomValueDialogsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference, so an empty hook has to replace them
        // before another test opens a window.
        CWnd::SetModalHook({});
        UiTest::TearDown();
    }
};

TEST_F(CustomValueDialogsTest, TheCaptionWindowGivesBackTheTypedCaptionWithinItsLength) {
    CCustomValueEntryDlg dialog;
    dialog.m_sText = "Custom:Entered val.3";
    std::string shown;
    int limit = 0;
    // The controls are read while the window is open and the findings carried out in locals. The
    // limit is asked of the QLineEdit itself, so it shows what the user can really type.
    CWnd::SetModalHook([&](CWnd& window) {
        shown = window.GetDlgItemText(IDC_CUSTOM_ENTRY_TEXT).str();
        limit = EditLimitOf(static_cast<QLineEdit*>(window.GetDlgItem(IDC_CUSTOM_ENTRY_TEXT)->GetWidget()));
        window.SetDlgItemText(IDC_CUSTOM_ENTRY_TEXT, "Gift note");
        Click(window, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "Custom:Entered val.3");
    EXPECT_EQ(limit, CCustomValueEntryDlg::kTextLength);
    EXPECT_EQ(dialog.m_sText.str(), "Gift note");

    // A second dialog shows the other way out: after Cancel the member still holds "kept",
    // although "dropped" stood in the control.
    CCustomValueEntryDlg cancelled;
    cancelled.m_sText = "kept";
    CWnd::SetModalHook([&](CWnd& window) {
        window.SetDlgItemText(IDC_CUSTOM_ENTRY_TEXT, "dropped");
        Click(window, IDCANCEL);
    });
    ASSERT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.m_sText.str(), "kept");
}

TEST_F(CustomValueDialogsTest, TheSavedFilterWindowGivesBackItsSqlAndName) {
    CCustomValueDlg dialog;
    dialog.m_sFilterSql = "[TOrder].[nPaymentStatus] = 6";
    dialog.m_sFilterName = "Unpaid";
    std::string shownSql, shownName;
    int limit = 0;
    CWnd::SetModalHook([&](CWnd& window) {
        shownSql = window.GetDlgItemText(IDC_CUSTOM_FILTER_SQL).str();
        shownName = window.GetDlgItemText(IDC_CUSTOM_FILTER_NAME).str();
        limit = EditLimitOf(static_cast<QLineEdit*>(window.GetDlgItem(IDC_CUSTOM_FILTER_NAME)->GetWidget()));
        // The SQL carries a doubled quote and the name a single one, and both must come back
        // character for character, with no quoting added or removed.
        window.SetDlgItemText(IDC_CUSTOM_FILTER_SQL, "[TOrder].[sCourier] = 'Jo''s'");
        window.SetDlgItemText(IDC_CUSTOM_FILTER_NAME, "Jo's parcels");
        Click(window, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shownSql, "[TOrder].[nPaymentStatus] = 6");
    EXPECT_EQ(shownName, "Unpaid");
    EXPECT_EQ(limit, CCustomValueDlg::kNameLength);
    EXPECT_EQ(dialog.m_sFilterSql.str(), "[TOrder].[sCourier] = 'Jo''s'");
    EXPECT_EQ(dialog.m_sFilterName.str(), "Jo's parcels");
}

} // namespace
