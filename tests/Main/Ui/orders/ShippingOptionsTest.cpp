// The shipping-status page offscreen: it shows the orders object's values, the comments follow
// their box, and OK gives the edited values back to the object.
#include "Main/Ui/orders/ShippingOptions.h"

#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using vqtest::Click;

// The default courier is a global, so it is set before each test and emptied after it; otherwise
// "Royal Mail" or "DPD" would still be there for whatever runs next.
class ShippingOptionsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        g_sDefaultCourier = "Royal Mail";
    }
    void TearDown() override {
        g_sDefaultCourier.Empty();
        UiTest::TearDown();
    }
};

TEST_F(ShippingOptionsTest, CommentsFollowTheirBoxAndOkGivesTheValuesBack) {
    CWendleOrdersDlg window;
    CShippingOptionValues shipping = window.GetShippingOptions();
    shipping.bShippingRemoteEnabled = true;
    shipping.bShippingRemoteCommentEnabled = true;
    // Positions count from 0: 2 means the third comment is next, which the page shows by checking
    // IDC_SHIPPING_NEXT3.
    shipping.nShippingNextRemoteComment = 2;
    shipping.sShippingComments[5] = "sixth";
    window.SetShippingOptions(shipping);
    CShippingOptions page;
    page.LoadFrom(window);
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    // The hook has to be set before DoModal, because the lambda runs while the sheet is open and
    // plays the user. Its click on IDOK is what ends the dialog.
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_TRUE(page.m_bInitialised);
        EXPECT_EQ(page.GetDlgItemText(IDC_SHIPPING_COURIER), "Royal Mail");
        // Comment 6 sits in its own edit, out of id order.
        EXPECT_EQ(page.GetDlgItemText(IDC_SHIPPING_COMMENT6), "sixth");
        EXPECT_TRUE(page.IsDlgButtonChecked(IDC_SHIPPING_NEXT3));
        EXPECT_TRUE(page.GetDlgItem(IDC_SHIPPING_COMMENT1)->IsWindowEnabled());

        // The box was loaded as checked, so this click clears it.
        Click(page, IDC_SHIPPING_COMMENTS_ON);
        for (int i = 0; i < CShippingOptions::kCommentCount; ++i) {
            EXPECT_FALSE(page.GetDlgItem(CShippingOptions::kCommentIds[i])->IsWindowEnabled()) << i;
            EXPECT_FALSE(page.GetDlgItem(CShippingOptions::kNextIds[i])->IsWindowEnabled()) << i;
        }
        EXPECT_TRUE(page.GetDlgItem(IDC_SHIPPING_COURIER)->IsWindowEnabled());
        EXPECT_EQ(page.GetDlgItemText(IDC_SHIPPING_COMMENT6), "sixth") << "texts stay";

        // Typing stops at 80 characters.
        auto* edit = static_cast<QLineEdit*>(page.GetDlgItem(IDC_SHIPPING_COMMENT10)->GetWidget());
        edit->setText("");
        // Ninety single insertions act like key presses; the last ten must be dropped.
        for (int i = 0; i < 90; ++i)
            edit->insert("x");
        EXPECT_EQ(edit->text().size(), 80);
        page.SetDlgItemText(IDC_SHIPPING_COURIER, "DPD");
        // This button is one of those just disabled, so the click must not move the position from
        // 2 to 4.
        Click(page, IDC_SHIPPING_NEXT5);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    // Values reach the page through LoadFrom before the sheet opens and leave it through StoreInto
    // after it closes with OK.
    page.StoreInto(window);
    const CShippingOptionValues& stored = window.GetShippingOptions();
    EXPECT_FALSE(stored.bShippingRemoteCommentEnabled);
    EXPECT_TRUE(stored.bShippingRemoteEnabled);
    EXPECT_EQ(g_sDefaultCourier, "DPD");
    // Index 9 is the tenth comment, cut to 80 of the 90 letters.
    EXPECT_EQ(stored.sShippingComments[9], CString('x', 80));
    EXPECT_EQ(stored.sShippingComments[5], "sixth");
    // The radio buttons were disabled: the position stays as it was.
    EXPECT_EQ(stored.nShippingNextRemoteComment, 2);
}

} // namespace
