// The windows that e-mailing customers asks through, offscreen.
#include "Main/Ui/OrderMailWindows.h"

#include "Main/Ui/MainDialogIds.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

// Drives the window through the Qt widget behind its control, so the click reaches the handlers a
// user's click would reach. The static_cast is unchecked, so id must name a button. A missing
// control fails the assertion, which leaves this helper only; the calling test runs on.
void Click(CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    static_cast<QAbstractButton*>(control->GetWidget())->click();
}

class OrderMailWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        // The hook a test sets captures that test's locals by reference, so it must not outlive
        // the test.
        CWnd::SetModalHook({});
        UiTest::TearDown();
    }
};

TEST_F(OrderMailWindowsTest, TheAddressWindowHandsBackWhatItShowsOnlyAfterOk) {
    COrderMailWindows windows;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        OrderMailPrompt prompt;
        prompt.withMessage = true;
        prompt.customer = "Ann Buyer";
        prompt.order = "S-1";
        prompt.address = "ann@example.com";
        prompt.subject = "Your order S-1";
        prompt.message = "Dear Ann";
        // Set before EnterName, since it acts while that call is still running. All three texts
        // are edited on both passes, and only the closing button differs.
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

} // namespace
