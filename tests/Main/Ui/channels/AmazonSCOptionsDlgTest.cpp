// The Seller Central options window: it refuses a gift-message column outside 1 to 50 and stores
// nothing, stores the seven values under the type's numbered names (which the importer then
// reads), shows a stored list of country codes as the default names, and enables the VAT split
// only when the type adjusts for VAT.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/AmazonSCOptionsDlg.h"
#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Common/Helpers/TextHelpers.h"
#include "Main/import/NativeImportOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using vqtest::Click;

// Stored reads each of these under its plain and its numbered form. The last is a flag that the
// window's save sets, not an option, and its 2 belongs to the name: for type 3 the numbered form
// is SettingsUpgraded23.
const char* const kValueNames[] = {"AmazonSCCustomNum",         "AmazonSCAddInShipping",
                                   "AmazonDefaultAddressLine3", "AmazonSCNoSplitVAT",
                                   "AmazonSCNoSplitLocations",  "AmazonSCSplitCountryCodes",
                                   "AmazonSCSplitVAT",          "SettingsUpgraded2"};

// Drives the window through the modal hook and reads the registry directly, so the checks on
// stored values do not depend on the window's own loading.
class AmazonSCOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    // Opens the window for the type, lets `edit` work on it, confirms and then cancels (a window
    // that refused stays open); the dialog's result.
    int OpenAndConfirm(bool vat, long number, const std::function<void(CWnd&)>& edit) {
        CAmazonSCOptionsDlg dialog(vat, number);
        // DoModal returns only once the window closes, so the hook has to be set first and do its
        // work from inside.
        CWnd::SetModalHook([&](CWnd& window) {
            caption = Text(window.GetWindowText());
            edit(window);
            Click(window, IDOK);
            // Still open after OK means the window refused. Cancelling then lets DoModal return,
            // so a refusal comes back as IDCANCEL and an accepted save as IDOK.
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        const int result = dialog.DoModal();
        // The hook holds `edit` by reference; left in place, it would run for a later modal window
        // after `edit` is gone.
        CWnd::SetModalHook(nullptr);
        return result;
    }
    // Every value as stored under both names, "-" for none.
    static std::map<std::string, std::string> Stored(long number) {
        std::map<std::string, std::string> values;
        CRegistryKey registry;
        for (const char* name : kValueNames) {
            const bool list = std::string(name).find("Locations") != std::string::npos ||
                              std::string(name).find("CountryCodes") != std::string::npos;
            for (const CString& stored : {CString(name), AppendIndexIfAbove(name, number, 0)}) {
                if (list) {
                    values[stored.GetString()] =
                        registry.ReadString(RegKeyOrderProcessing, "\\FNKD", stored, "-").GetString();
                } else {
                    // -1 marks a missing value, so a stored -1 would look like none, while a
                    // stored 0 stays distinct and comes back as "0".
                    const long value = registry.ReadLong(RegKeyOrderProcessing, "\\FNKD", stored, -1);
                    values[stored.GetString()] = value == -1 ? "-" : std::to_string(value);
                }
            }
        }
        return values;
    }
    // Title of the window opened last, kept here because the dialog is gone once OpenAndConfirm
    // returns.
    std::string caption;
};

TEST_F(AmazonSCOptionsDlgTest, RefusesAGiftMessageColumnOutsideOneToFifty) {
    CRegistryKey registry;
    registry.WriteLong(RegKeyOrderProcessing, "\\FNKD", "AmazonSCCustomNum", 7);
    registry.WriteString(RegKeyOrderProcessing, "\\FNKD", "AmazonSCNoSplitLocations", "Sark");
    // Taken after the seeding and over both forms of each name, so the comparison catches a
    // changed value as well as one newly added under number 3.
    const auto before = Stored(3);
    // The nearest values outside the range on either side; the next test saves 50, the upper bound
    // itself.
    for (const char* value : {"0", "51"}) {
        SCOPED_TRACE(value);
        // Boxes add up over the loop, so this count is also the index of the box the refusal
        // should add.
        const size_t shown = boxes.Shown().size();
        const int result = OpenAndConfirm(true, 3, [&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_CUSTOM_NUM)), "7");
            // These edits are pending when OK is clicked, so a window that stored them before
            // checking the column would fail the comparison with `before`.
            Click(window, IDC_AMZOPT_ADD_SHIPPING);
            Click(window, IDC_AMZOPT_SPLIT_VAT);
            window.SetDlgItemText(IDC_AMZOPT_CUSTOM_NUM, value);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown()[shown].text,
                  "The Gift Message custom value must be between 1 and 50 (inclusive)");
        EXPECT_EQ(Stored(3), before) << "nothing written";
    }
    EXPECT_EQ(caption, "Amazon Seller Central Options");
}

TEST_F(AmazonSCOptionsDlgTest, SavesUnderTheTypesNumberedNamesWhichTheImporterThenReads) {
    // Before the first save the window shows the unnumbered values, and the defaults.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "AmazonSCCustomNum", 12);
    // A numbered value present before the type's first save must be ignored: the window shows 12,
    // not 40, and the save then replaces 40 with 50.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "AmazonSCCustomNum3", 40);
    const int result = OpenAndConfirm(true, 3, [&](CWnd& window) {
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_CUSTOM_NUM)), "12");
        EXPECT_FALSE(Checked(window, IDC_AMZOPT_ADD_SHIPPING));
        EXPECT_TRUE(Checked(window, IDC_AMZOPT_ADDRESS_LINE3));
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_NO_SPLIT_LOCATIONS)), "Guernsey,Jersey,Alderney");
        window.SetDlgItemText(IDC_AMZOPT_CUSTOM_NUM, "50");
        Click(window, IDC_AMZOPT_ADD_SHIPPING);
        // This box starts ticked, so the click clears it and the save has to store an explicit 0
        // rather than leave the value missing.
        Click(window, IDC_AMZOPT_ADDRESS_LINE3);
        Click(window, IDC_AMZOPT_NO_SPLIT);
        window.SetDlgItemText(IDC_AMZOPT_NO_SPLIT_LOCATIONS, "Sark,Herm");
        Click(window, IDC_AMZOPT_SPLIT_VAT);
        window.SetDlgItemText(IDC_AMZOPT_VAT_COUNTRIES, "France,Germany");
    });
    EXPECT_EQ(result, IDOK);
    // Eight names in two forms give sixteen entries. The options go only to the numbered names, so
    // the plain 12 survives, while the flag is set only under its plain name.
    // AmazonDefaultAddressLine33 is the name's own 3 followed by the type's number.
    const std::map<std::string, std::string> expected = {
        {"AmazonSCCustomNum", "12"},        {"AmazonSCCustomNum3", "50"},
        {"AmazonSCAddInShipping", "-"},     {"AmazonSCAddInShipping3", "1"},
        {"AmazonDefaultAddressLine3", "-"}, {"AmazonDefaultAddressLine33", "0"},
        {"AmazonSCNoSplitVAT", "-"},        {"AmazonSCNoSplitVAT3", "1"},
        {"AmazonSCNoSplitLocations", "-"},  {"AmazonSCNoSplitLocations3", "Sark,Herm"},
        {"AmazonSCSplitCountryCodes", "-"}, {"AmazonSCSplitCountryCodes3", "France,Germany"},
        {"AmazonSCSplitVAT", "-"},          {"AmazonSCSplitVAT3", "1"},
        {"SettingsUpgraded2", "1"},         {"SettingsUpgraded23", "-"},
    };
    EXPECT_EQ(Stored(3), expected);
    // What the importer of the type reads from now on; another type keeps the unnumbered values.
    const AmazonSCImportSettings three = AmazonSCImportSettings::Load(3);
    EXPECT_EQ(three.customNum, 50);
    EXPECT_TRUE(three.addInShipping);
    EXPECT_FALSE(three.defaultAddressLine3);
    EXPECT_EQ(Text(three.noSplitLocations), "Sark,Herm");
    EXPECT_EQ(AmazonSCImportSettings::Load(0).customNum, 12);

    // Opened again, the window shows the numbered values.
    OpenAndConfirm(true, 3, [&](CWnd& window) {
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_CUSTOM_NUM)), "50");
        EXPECT_TRUE(Checked(window, IDC_AMZOPT_SPLIT_VAT));
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_VAT_COUNTRIES)), "France,Germany");
    });
}

TEST_F(AmazonSCOptionsDlgTest, StoredCountryCodesShowAndSaveAsTheDefaultNames) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "AmazonSCSplitCountryCodes", "BE,BG,CZ,DK");
    OpenAndConfirm(true, 0, [&](CWnd& window) {
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_VAT_COUNTRIES)), kNativeDefaultVatCountries);
    });
    // Confirming writes the shown text back, so the codes are replaced in the store although
    // nothing was edited.
    EXPECT_EQ(
        Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\FNKD", "AmazonSCSplitCountryCodes", "")),
        kNativeDefaultVatCountries);
    // A list of names is shown as typed, not upper-cased.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "AmazonSCSplitCountryCodes", "France,BE");
    OpenAndConfirm(true, 0, [&](CWnd& window) {
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMZOPT_VAT_COUNTRIES)), "France,BE");
    });
}

TEST_F(AmazonSCOptionsDlgTest, TheVatSplitOnlyWhenTheTypeAdjustsForVat) {
    // The round without VAT comes first and is confirmed too, so the second round also checks that
    // it left nothing ticked: both lists must start disabled again.
    for (bool vat : {false, true}) {
        SCOPED_TRACE(vat);
        OpenAndConfirm(vat, 0, [&](CWnd& window) {
            EXPECT_EQ(Enabled(window, IDC_AMZOPT_SPLIT_VAT), vat);
            EXPECT_EQ(Enabled(window, IDC_AMZOPT_NO_SPLIT), vat);
            EXPECT_FALSE(Enabled(window, IDC_AMZOPT_VAT_COUNTRIES));
            EXPECT_FALSE(Enabled(window, IDC_AMZOPT_NO_SPLIT_LOCATIONS));
            // Without VAT this box is disabled, so the click must change nothing; with VAT it
            // enables the country list and leaves the locations list to its own box.
            Click(window, IDC_AMZOPT_SPLIT_VAT);
            EXPECT_EQ(Enabled(window, IDC_AMZOPT_VAT_COUNTRIES), vat);
            EXPECT_FALSE(Enabled(window, IDC_AMZOPT_NO_SPLIT_LOCATIONS));
            Click(window, IDC_AMZOPT_NO_SPLIT);
            EXPECT_EQ(Enabled(window, IDC_AMZOPT_NO_SPLIT_LOCATIONS), vat);
            EXPECT_TRUE(Enabled(window, IDC_AMZOPT_CUSTOM_NUM));
        });
    }
}

} // namespace
