// The PlayTrade options window: it opens with the values the importer reads for the type, checks
// nothing, and what it stores under the type's numbered names is what the importer of that type
// reads next, while the unnumbered ones stay for the others.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/PlayTradeOptionsDlg.h"
#include "Main/channels/PlayTradeImport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vqtest::Click;

// What the importer takes from the settings.
class CPlayTradeSettingsReader : public CPlayTradeImport {
public:
    using CPlayTradeImport::CPlayTradeImport;
    std::string Read() {
        // The settings are read here and not on construction, so the members printed below mean
        // nothing until this call has run.
        ReadSettings();
        return "convert=" + std::to_string(m_bConvertToGbp) + " split=" + std::to_string(m_bSplitVat) +
               " countries=" + m_strVatCountries.GetString() + " dont=" + std::to_string(m_bDontSplitVat) +
               " locations=" + m_strDontSplitVatLocations.GetString();
    }
};

class PlayTradeOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    // Cancel is clicked only if the window is still open after OK, so a refusal ends as IDCANCEL
    // instead of leaving the dialog running.
    int OpenAndConfirm(long number, bool vatApplies, const std::function<void(CWnd&)>& edit) {
        CPlayTradeOptionsDlg dialog(vatApplies, number);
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
    static std::string ImporterReads(long number) {
        // No import is run, only the settings are read, so the file name is just there to fill the
        // values.
        OrderImporterValues values;
        values.site = "My Shop";
        values.settingsNumber = number;
        values.fileName = "unused.txt";
        CPlayTradeSettingsReader reader(values);
        return reader.Read();
    }
    std::string caption;
};

TEST_F(PlayTradeOptionsDlgTest, OpensWithTheStoredValuesAndSavesWhatTheImporterReads) {
    // Both values go under the unnumbered names, yet the window for type 2 must show them, as its
    // numbered names are not in use before the first save.
    StoreFlag("PlayTradeConvertToGBP", true);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "PlaytradeDontSplitVatLocations", "Sark");
    const int result = OpenAndConfirm(2, true, [&](CWnd& window) {
        EXPECT_TRUE(Checked(window, IDC_PTOPT_CONVERT_GBP)) << "the unnumbered values before the first save";
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_PTOPT_DONT_SPLIT_LOCATIONS)), "Sark");
        EXPECT_FALSE(Enabled(window, IDC_PTOPT_VAT_COUNTRIES));
        Click(window, IDC_PTOPT_SPLIT_VAT);
        EXPECT_TRUE(Enabled(window, IDC_PTOPT_VAT_COUNTRIES));
        // The gap and the made-up country show that the list is stored unchecked: it is read back
        // as ",IRELAND,,NO CHECK,".
        window.SetDlgItemText(IDC_PTOPT_VAT_COUNTRIES, "Ireland,,no check");
        // The box was ticked, so this click clears it, giving convert=0 for type 2 while type 0
        // keeps convert=1.
        Click(window, IDC_PTOPT_CONVERT_GBP);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, "PlayTrade Options");
    // The locations were never edited, so finding SARK here shows that the save also writes the
    // values the window merely opened with.
    EXPECT_EQ(ImporterReads(2), "convert=0 split=1 countries=,IRELAND,,NO CHECK, dont=0 locations=,SARK,");
    // Eighteen characters cover both flags and the space after them, so split=0 is matched to its
    // end.
    EXPECT_EQ(ImporterReads(0).substr(0, 18), "convert=1 split=0 ") << "the unnumbered values stay";
    EXPECT_TRUE(ChannelSettingsUpgraded(3));
}

TEST_F(PlayTradeOptionsDlgTest, WithoutVatTheSplitCannotBeChosen) {
    // The result is not looked at, as the checks run inside the hook before OK is clicked.
    // Currency conversion has nothing to do with VAT and stays available.
    OpenAndConfirm(0, false, [&](CWnd& window) {
        EXPECT_FALSE(Enabled(window, IDC_PTOPT_SPLIT_VAT));
        EXPECT_FALSE(Enabled(window, IDC_PTOPT_DONT_SPLIT));
        EXPECT_TRUE(Enabled(window, IDC_PTOPT_CONVERT_GBP));
    });
}

} // namespace
