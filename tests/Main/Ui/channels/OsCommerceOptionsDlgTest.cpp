// The osCommerce/CRE options window: it opens with the three values the import of the type reads,
// lists the tax models in the order of their values, stores what that import reads next, keeps a
// code it has no row for, and its first save leaves the other osCommerce types reading what they
// read before.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/OsCommerceOptionsDlg.h"
#include "Main/channels/OsCommerceSettings.h"
#include "Main/import/OrderImport.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Click;

constexpr long kOsCommerceChannel = 7;

// The settings number an osCommerce import of the type works with, as the import base decides it.
class COsCommerceNumber : public COrderImport {
public:
    COsCommerceNumber(long settingsNumber, CDBAccess* db)
        : COrderImport(false, CString(), 0, settingsNumber, false, false, 0.0, kOsCommerceChannel, false,
                       nullptr, nullptr, false, false, false, CString(), "My Shop", false, db) {}
    bool Import(long&) override { return true; }
    long Number() const { return m_nSettingsNumber; }
};

std::string Show(const OsCommerceSettings& s) {
    return std::string(s.paidStatus.GetString()) + "|" + std::to_string(s.taxModel) + "|" +
           std::to_string(s.dateFormat);
}

class OsCommerceOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    std::string ImportReads(long settingsNumber) {
        COsCommerceNumber base(settingsNumber, &Db());
        return Show(OsCommerceSettings::Load(base.Number()));
    }
    static QComboBox* Combo(CWnd& window, int id) {
        return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
    }
};

TEST_F(OsCommerceOptionsDlgTest, OpensWithWhatTheImportReadsAndStoresWhatItReadsNext) {
    const OsCommerceSettings shared{"Paid", 2, 0};
    const struct {
        const char* name;
        bool upgraded;
        long number;
        OsCommerceSettings own;
        // What the window shows: the status, the tax model row, the date row (-1 none).
        int modelRow;
        int dateRow;
        // The edits: a status, a row of each list (-1 leaves the list alone).
        const char* status;
        int newModelRow;
        int newDateRow;
        const char* stored;
    } cases[] = {
        {"type 0 before the upgrade", false, 0, {}, 2, 0, "Shipped", 1, 1, "Shipped|1|1"},
        // The numbered values lie unused until the flag is set.
        {"type 2 before the upgrade", false, 2, {"Old", 1, 1}, 2, 0, "Complete", 0, -1, "Complete|0|0"},
        {"type 2 after the upgrade",
         true,
         2,
         {"Processing", 1, 1},
         1,
         1,
         "Processing",
         2,
         0,
         "Processing|2|0"},
        // Codes the lists have no row for stay as they are unless a row is picked.
        {"an unknown tax model and a year-first code 3",
         true,
         3,
         {"Done", 7, 3},
         -1,
         1,
         "Done",
         -1,
         -1,
         "Done|7|3"},
        {"the unknown codes replaced", true, 3, {"Done", 7, 3}, -1, 1, "Done", 0, 0, "Done|0|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFlag("SettingsUpgraded7", c.upgraded);
        shared.Save(0);
        StoreFlag("SettingsUpgraded7", c.upgraded);
        if (c.number > 0)
            c.own.Save(c.number);
        StoreFlag("SettingsUpgraded7", c.upgraded);
        const std::string before = ImportReads(c.number);
        const std::string unnumberedBefore = ImportReads(0);

        COsCommerceOptionsDlg dialog(c.number, {});
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetWindowText()), "osCommerce Options");
            QComboBox* models = Combo(window, IDC_OSCOPT_TAX_MODEL);
            ASSERT_EQ(models->count(), 3);
            EXPECT_EQ(models->itemText(0).toStdString(), "Totals are Tax inclusive");
            EXPECT_EQ(models->itemText(1).toStdString(), "Values are Tax exclusive");
            EXPECT_EQ(models->itemText(2).toStdString(), "Totals are Tax inclusive, Items Tax exclusive");
            const std::string shownStatus = Text(window.GetDlgItemText(IDC_OSCOPT_PAID_STATUS));
            EXPECT_EQ(shownStatus, before.substr(0, before.find('|')));
            EXPECT_EQ(models->currentIndex(), c.modelRow);
            EXPECT_EQ(Combo(window, IDC_OSCOPT_DATE_FORMAT)->currentIndex(), c.dateRow);
            window.SetDlgItemText(IDC_OSCOPT_PAID_STATUS, c.status);
            if (c.newModelRow >= 0)
                models->setCurrentIndex(c.newModelRow);
            if (c.newDateRow >= 0)
                Combo(window, IDC_OSCOPT_DATE_FORMAT)->setCurrentIndex(c.newDateRow);
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(ImportReads(c.number), c.stored);
        if (c.number > 0) {
            EXPECT_EQ(ImportReads(0), unnumberedBefore);
        }
    }
}

TEST_F(OsCommerceOptionsDlgTest, FirstSaveLeavesTheOtherTypesReadingWhatTheyRead) {
    StoreFlag("SettingsUpgraded7", false);
    OsCommerceSettings{"Paid", 1, 0}.Save(0);
    // Left by an older program; nobody reads it before the upgrade.
    OsCommerceSettings{"Stale", 2, 1}.Save(6);
    StoreFlag("SettingsUpgraded7", false);
    const std::vector<long> others = {0, 4, 6};
    std::vector<std::string> before;
    for (long number : others)
        before.push_back(ImportReads(number));
    ASSERT_EQ(before[2], "Paid|1|0");

    for (int save = 0; save < 2; ++save) {
        COsCommerceOptionsDlg dialog(2, others);
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_OSCOPT_PAID_STATUS, save ? "Second" : "First");
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(ImportReads(2), save ? "Second|1|0" : "First|1|0");
        for (size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(ImportReads(others[i]), before[i]) << "type " << others[i] << ", save " << save;
        // Once the flag is set the unnumbered values are type 0's alone.
        OsCommerceSettings{"Changed", 0, 1}.Save(0);
        before[0] = "Changed|0|1";
    }
}

} // namespace
