// The eBay options window: it refuses a custom label column outside 1 to 50 and stores nothing,
// what it stores goes under the type's numbered names, which the importer of that type then reads
// while the unnumbered ones stay for type 0, and its first save leaves the other eBay types
// reading what they read before.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/EbayOptionsDlg.h"
#include "Main/import/OrderImport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

class EbayOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    // Opens the window for the type, lets `edit` work on it, confirms and then cancels (a window
    // that refused stays open); the dialog's result.
    int OpenAndConfirm(long number, const std::function<void(CWnd&)>& edit) {
        CEbayOptionsDlg dialog(true, number, others);
        CWnd::SetModalHook([&](CWnd& window) {
            caption = Text(window.GetWindowText());
            edit(window);
            Click(window, IDOK);
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        const int result = dialog.DoModal();
        CWnd::SetModalHook(nullptr);
        return result;
    }
    static long StoredLong(const char* name, long fallback) {
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", name, fallback);
    }
    std::string caption;
    // The settings numbers of the table's other eBay types.
    std::vector<long> others;
};

// The settings number an eBay import of the type works with, as the import base decides it.
class CEbayNumber : public COrderImport {
public:
    CEbayNumber(long settingsNumber, CDBAccess* db)
        : COrderImport(false, CString(), 0, settingsNumber, false, false, 0.0, 0, false, nullptr, nullptr,
                       false, false, false, CString(), "My Shop", false, db) {}
    bool Import(long&) override { return true; }
    long Number() const { return m_nSettingsNumber; }
};

TEST_F(EbayOptionsDlgTest, RefusesACustomLabelColumnOutsideOneToFifty) {
    for (const char* value : {"0", "51"}) {
        SCOPED_TRACE(value);
        const size_t shown = boxes.Shown().size();
        const int result = OpenAndConfirm(2, [&](CWnd& window) {
            Click(window, IDC_EBAYOPT_ADD_USER_ID);
            window.SetDlgItemText(IDC_EBAYOPT_CUSTOM_FIELD, value);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown()[shown].text, "Custom Label value must be between 1 and 50 (inclusive)");
        EXPECT_EQ(StoredLong("EbayAddUserID2", -1), -1) << "nothing written";
        EXPECT_EQ(StoredLong("EbayCustomFieldValue2", -1), -1);
        EXPECT_EQ(StoredLong("SettingsUpgraded0", -1), -1);
    }
    EXPECT_EQ(caption, "eBay Options");
}

TEST_F(EbayOptionsDlgTest, SavesUnderTheTypesNumberedNames) {
    // Before the first save the window shows the unnumbered values.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "EbayStoreCurrencyID", 7);
    for (const char* value : {"1", "50"}) {
        SCOPED_TRACE(value);
        const int result = OpenAndConfirm(2, [&](CWnd& window) {
            if (std::string(value) == "1") {
                EXPECT_EQ(Text(window.GetDlgItemText(IDC_EBAYOPT_STORE_CURRENCY_ID)), "7");
                Click(window, IDC_EBAYOPT_ADD_USER_ID);
                Click(window, IDC_EBAYOPT_CUSTOM_SKU);
            }
            window.SetDlgItemText(IDC_EBAYOPT_CUSTOM_FIELD, value);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(StoredLong("EbayCustomFieldValue2", -1), std::stol(value));
    }
    EXPECT_EQ(StoredLong("SettingsUpgraded0", 0), 1);
    EXPECT_EQ(StoredLong("EbayAddUserID2", -1), 1);
    EXPECT_EQ(StoredLong("EbayCustomSKUHandling2", -1), 0);
    EXPECT_EQ(StoredLong("EbayStoreCurrencyID2", -1), 7);
    EXPECT_EQ(StoredLong("EbayAddUserID", -1), -1) << "the unnumbered names stay as they were";
    const EbayImportSettings two = EbayImportSettings::Load(2);
    EXPECT_TRUE(two.addUserId);
    EXPECT_FALSE(EbayImportSettings::Load(0).addUserId);
}

TEST_F(EbayOptionsDlgTest, FirstSaveLeavesTheOtherTypesReadingWhatTheyRead) {
    auto importReads = [&](long number) {
        CEbayNumber base(number, &Db());
        const EbayImportSettings s = EbayImportSettings::Load(base.Number());
        return std::to_string(s.addUserId) + "|" + std::to_string(s.customFieldValue) + "|" +
               Text(s.dontSplitVatLocations) + "|" + std::to_string(s.checkQuotes);
    };
    EbayImportSettings shared;
    shared.addUserId = true;
    shared.customFieldValue = 9;
    shared.dontSplitVatLocations = "Jersey";
    shared.Save(0, {});
    // Left by an older program; nobody reads it before the upgrade.
    EbayImportSettings stale;
    stale.customFieldValue = 40;
    stale.Save(6, {});
    StoreFlag("SettingsUpgraded0", false);
    others = {0, 4, 6};
    std::vector<std::string> before;
    for (long number : others)
        before.push_back(importReads(number));
    ASSERT_EQ(before[2], "1|9|Jersey|0");

    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        std::string shown;
        const int result = OpenAndConfirm(2, [&](CWnd& window) {
            shown = Text(window.GetDlgItemText(IDC_EBAYOPT_CUSTOM_FIELD));
            Click(window, IDC_EBAYOPT_CHECK_QUOTES);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown, "9") << "the unnumbered value before the first save, its own after";
        EXPECT_EQ(importReads(2), save ? "1|9|Jersey|0" : "1|9|Jersey|1");
        for (size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(importReads(others[i]), before[i]) << "type " << others[i];
        // Once the flag is set the unnumbered values are type 0's alone.
        EbayImportSettings().Save(0, {});
        before[0] = "0|1|Guernsey,Jersey,Alderney|0";
    }
}

} // namespace
