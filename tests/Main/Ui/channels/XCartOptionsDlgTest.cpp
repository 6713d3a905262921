// The X-Cart options window: it opens with the values the importer reads for the type, refuses a
// first gift column outside 1 to 40 without storing anything, and what it stores is what the
// importer's settings reader gives next: the prefix a file name chooses among them.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/XCartOptionsDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vqtest::Click;

// Opens the window for a settings number, lets a test edit it inside the modal hook and presses
// OK, then compares the registry and what XCartSettings::Load returns. OpenAndConfirm cancels a
// window that OK left open, so a result of IDCANCEL means the values were refused. The registry
// lasts from one round of a loop to the next, and the saving test builds on that.
class XCartOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    int OpenAndConfirm(long number, const std::function<void(CWnd&)>& edit) {
        CXCartOptionsDlg dialog(number);
        CWnd::SetModalHook([&](CWnd& window) {
            // Copied out here because the window can be asked only while it is open.
            caption = Text(window.GetWindowText());
            edit(window);
            Click(window, IDOK);
            // Still open means OK was refused; without this Cancel DoModal would not return.
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        const int result = dialog.DoModal();
        CWnd::SetModalHook(nullptr);
        return result;
    }
    // A missing value gives -1, which keeps "never written" apart from a stored 0.
    static long StoredLong(const char* name) {
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", name, -1);
    }
    std::string caption;
};

TEST_F(XCartOptionsDlgTest, RefusesAFirstGiftColumnOutsideOneToForty) {
    for (const char* value : {"0", "41"}) {
        SCOPED_TRACE(value);
        const size_t shown = boxes.Shown().size();
        const int result = OpenAndConfirm(2, [&](CWnd& window) {
            // The click toggles. Gifts start switched off in both rounds because the refused first
            // round stored nothing.
            Click(window, IDC_XCOPT_USE_GIFTS);
            window.SetDlgItemText(IDC_XCOPT_GIFTS_CUSTOM, value);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown()[shown].text, CXCartOptionsDlg::kGiftColumnRefused);
        EXPECT_EQ(StoredLong("XCartUseGifts2"), -1) << "nothing written";
        EXPECT_EQ(StoredLong("XCartUseGiftsCustom2"), -1);
        EXPECT_EQ(StoredLong("SettingsUpgraded12"), -1);
    }
    EXPECT_EQ(caption, "X-Cart Options");
}

TEST_F(XCartOptionsDlgTest, OpensWithTheStoredValuesAndSavesWhatTheImporterReads) {
    // Stored without a settings number although type 2 is opened: until SettingsUpgraded12 is set,
    // type 2 reads the unnumbered values.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "XCartOPrefix4", "SHOP5-");
    StoreFlag("XCartNotesAsShipping", false);
    for (const char* value : {"1", "40"}) {
        SCOPED_TRACE(value);
        const int result = OpenAndConfirm(2, [&](CWnd& window) {
            // Only the first round checks the opening state and clicks the two boxes. In the
            // second they open ticked from the first save, and another click would switch them
            // off.
            if (std::string(value) == "1") {
                EXPECT_EQ(Text(window.GetDlgItemText(IDC_XCOPT_FILENAME0)), "orders1");
                EXPECT_EQ(Text(window.GetDlgItemText(IDC_XCOPT_PREFIX4)), "SHOP5-");
                EXPECT_FALSE(Checked(window, IDC_XCOPT_NOTES_AS_SHIPPING));
                EXPECT_EQ(Text(window.GetDlgItemText(IDC_XCOPT_GIFTS_CUSTOM)), "10");
                EXPECT_FALSE(Enabled(window, IDC_XCOPT_FILENAME3));
                Click(window, IDC_XCOPT_USE_MAPPING);
                EXPECT_TRUE(Enabled(window, IDC_XCOPT_FILENAME3));
                window.SetDlgItemText(IDC_XCOPT_FILENAME3, "shopb");
                window.SetDlgItemText(IDC_XCOPT_PREFIX3, "SB");
                Click(window, IDC_XCOPT_USE_GIFTS);
            }
            window.SetDlgItemText(IDC_XCOPT_GIFTS_CUSTOM, value);
        });
        EXPECT_EQ(result, IDOK);
        // Both ends of the range are accepted.
        EXPECT_EQ(StoredLong("XCartUseGiftsCustom2"), std::stol(value));
    }
    EXPECT_EQ(StoredLong("SettingsUpgraded12"), 1);
    const XCartSettings two = XCartSettings::Load(2);
    EXPECT_TRUE(two.useMapping);
    EXPECT_TRUE(two.useGifts);
    EXPECT_FALSE(two.notesAsShipping);
    // "shopb" matches "ShopB_orders.csv" whatever the case, and the prefix seeded at index 4
    // answers for "orders5.csv", just as index 0 shows "orders1".
    EXPECT_EQ(two.OrderPrefix("ShopB_orders.csv").value_or("none"), "SB");
    EXPECT_EQ(two.OrderPrefix("orders5.csv").value_or("none"), "SHOP5-");
    EXPECT_FALSE(two.OrderPrefix("other.csv").has_value());
    EXPECT_FALSE(XCartSettings::Load(0).useMapping) << "the unnumbered values stay";
}

} // namespace
