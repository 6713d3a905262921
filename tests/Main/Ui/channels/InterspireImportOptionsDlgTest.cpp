// The Interspire options window: it opens with the values the importer reads for the type, saves
// its four values unchecked under the type's numbered names, and the importer of that type reads
// them next.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/InterspireImportOptionsDlg.h"
#include "Main/channels/InterspireImport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqtest::Click;

class CInterspireSettingsReader : public CInterspireImport {
public:
    using CInterspireImport::CInterspireImport;
    std::string Read() const {
        return "split=" + std::to_string(m_bSplitVat) + " countries=" + m_strVatCountries.GetString() +
               " dont=" + std::to_string(m_bDontSplitVat) +
               " locations=" + m_strDontSplitVatLocations.GetString();
    }
};

class InterspireImportOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    static std::string ImporterReads(long number) {
        OrderImporterValues values;
        values.site = "My Shop";
        values.settingsNumber = number;
        values.fileName = "unused.csv";
        return CInterspireSettingsReader(values).Read();
    }
};

TEST_F(InterspireImportOptionsDlgTest, OpensWithTheStoredValuesAndSavesWhatTheImporterReads) {
    StoreFlag("InterspireDontSplitVat", true);
    const std::string before = ImporterReads(3);
    EXPECT_EQ(before.substr(0, 7), "split=0");
    CInterspireImportOptionsDlg dialog(true, 3);
    std::string caption;
    CWnd::SetModalHook([&](CWnd& window) {
        caption = Text(window.GetWindowText());
        EXPECT_TRUE(Checked(window, IDC_ISOPT_DONT_SPLIT));
        EXPECT_TRUE(Enabled(window, IDC_ISOPT_DONT_SPLIT_LOCATIONS));
        EXPECT_FALSE(Enabled(window, IDC_ISOPT_VAT_COUNTRIES));
        Click(window, IDC_ISOPT_SPLIT_VAT);
        window.SetDlgItemText(IDC_ISOPT_VAT_COUNTRIES, "");
        window.SetDlgItemText(IDC_ISOPT_DONT_SPLIT_LOCATIONS, "Jersey");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(caption, "Interspire Options");
    EXPECT_TRUE(boxes.Shown().empty()) << "nothing is checked, an empty list neither";
    EXPECT_TRUE(ChannelSettingsUpgraded(10));
    // An empty country list reads as the default list, as every channel's does.
    EXPECT_EQ(ImporterReads(3).substr(0, 17), "split=1 countries");
    EXPECT_NE(ImporterReads(3).find("dont=1 locations=,JERSEY,"), std::string::npos) << ImporterReads(3);
    EXPECT_EQ(ImporterReads(0), before) << "the unnumbered values stay";
}

} // namespace
