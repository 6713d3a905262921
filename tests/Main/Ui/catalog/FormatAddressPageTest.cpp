// The address rules page in the order options sheet, offscreen: it shows the stored rules, keeps
// the two boxes of a pair apart, edits the word lists, and stores only on OK.
#include "Main/Ui/catalog/FormatAddressPage.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/ListEditDlg.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Checks the address rules from both ends: values put in the registry must show as ticks, and
// clicks must come back as stored values. Each test puts the page in a property sheet and installs
// a modal hook, which does the clicking while DoModal runs. The hook also gets the list editor
// that the page opens, so it first asks which window it has. What was stored is read after DoModal
// returns.
const CString kFormatAddressSubkey = "\\Format Address";

using vqtest::Click;

class FormatAddressPageTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
};

TEST_F(FormatAddressPageTest, ShowsTheStoredRulesKeepsPairsApartAndStoresThemOnOk) {
    CRegistryKey key;
    // The name pair is seeded as 0 and 1, the reverse of the 1 and 0 expected at the end, so the
    // final values can't be leftovers of the seed.
    key.WriteLong(RegKeyOrderProcessing, kFormatAddressSubkey, "Name del cap", 0);
    key.WriteLong(RegKeyOrderProcessing, kFormatAddressSubkey, "Name del upper", 1);
    CFormatAddressPage page;
    CPropertySheet sheet("Order Options");
    sheet.AddPage(&page);
    // Clicking the edit button further down opens the list editor inside that click, so this
    // lambda is entered a second time before the first call has finished.
    CWnd::SetModalHook([&](CWnd& window) {
        if (dynamic_cast<CListEditDlg*>(&window)) {
            auto* prefixes = static_cast<QListWidget*>(window.GetDlgItem(IDC_PREFIX_LIST)->GetWidget());
            prefixes->setCurrentRow(0);
            Click(window, IDC_PREFIX_REMOVE);
            Click(window, IDOK);
            return;
        }
        for (const auto& role : CFormatAddressPage::kFlagIds)
            for (const auto& pair : role)
                for (int id : pair)
                    EXPECT_NE(page.GetDlgItem(id), nullptr) << id;
        EXPECT_TRUE(page.IsDlgButtonChecked(IDC_NAME_DEL_UPPER));
        EXPECT_FALSE(page.IsDlgButtonChecked(IDC_NAME_DEL_CAP));
        // The test wrote nothing for these three, so they show the rules that hold when no value
        // is stored.
        EXPECT_TRUE(page.IsDlgButtonChecked(IDC_POSTCODE_INV_UPPER));
        EXPECT_TRUE(page.IsDlgButtonChecked(IDC_ADD1_DEL_CAP));
        EXPECT_TRUE(page.IsDlgButtonChecked(IDC_FORMAT_INCLUDE_ALL));

        Click(page, IDC_NAME_DEL_CAP);
        EXPECT_FALSE(page.IsDlgButtonChecked(IDC_NAME_DEL_UPPER)) << "one box of a pair clears the other";
        Click(page, IDC_COUNTRY_INV_UPPER);
        EXPECT_FALSE(page.IsDlgButtonChecked(IDC_COUNTRY_INV_CAP));
        Click(page, IDC_CITY_DEL_CAP); // unticked: both of the pair off
        Click(page, IDC_FORMAT_EDIT_LISTS);
        EXPECT_TRUE(page.IsModified());
        Click(window, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);

    // A fresh object loads the rules from the registry, so the page's own members can't hide a
    // value that was not stored.
    CAddressRules stored;
    stored.LoadRules();
    EXPECT_EQ(stored.m_nCapitalise[CAddressRules::Name][CAddressRules::Delivery], 1);
    EXPECT_EQ(stored.m_nUpperCase[CAddressRules::Name][CAddressRules::Delivery], 0);
    EXPECT_EQ(stored.m_nUpperCase[CAddressRules::Country][CAddressRules::Invoice], 1);
    EXPECT_EQ(stored.m_nCapitalise[CAddressRules::Country][CAddressRules::Invoice], 0);
    EXPECT_EQ(stored.m_nCapitalise[CAddressRules::City][CAddressRules::Delivery], 0);
    EXPECT_EQ(stored.m_nUpperCase[CAddressRules::City][CAddressRules::Delivery], 0);
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, kFormatAddressSubkey, "Part Exceptions", "-"),
              "[Mc][O']");
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, kFormatAddressSubkey, "Whole Exceptions", "-"),
              "[UK]");
}

TEST_F(FormatAddressPageTest, CancelStoresNothing) {
    CFormatAddressPage page;
    CPropertySheet sheet("Order Options");
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& window) {
        Click(page, IDC_NAME_INV_UPPER);
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The default comes back just when the value is absent; a stored tick would read as 0 or 1.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, kFormatAddressSubkey, "Name inv upper", 12345),
              12345);
}

} // namespace
