// The main program's host over a real site: the window opens on "Last Site"; another site chosen in
// the sites window (File > Sites) saves the settings, ends the window and the next one opens on that
// site, which is then the program's "Last Site". The start restores what the store holds of the
// list (highlight choice, font) and a close without a change writes it back as it was.
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/SiteNameDlg.h"
#include "Common/Ui/SitesDialogIds.h"
#include "Common/Ui/SitesDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/Ui/orders/SettingsFileDlg.h"
#include "Main/mail/TrackOptions.h"
#include "Main/orders/OrderOptionValues.h"
#include "Main/orders/OrderServices.h"
#include "MainProgram/MainProgramApp.h"
#include "support/ScriptedMessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class MsNoDocuments : public COrderDocumentService {
public:
    void ProcessDocuments(CWendleOrdersDlg&, int, const CString&, const CString&, long) override {}
    void LoadMacros(CWendleOrdersDlg&) override { ++macroLoads; }
    int macroLoads = 0;
};

// The menu bar's item with this command.
QAction* MsMenuItem(CWendleOrdersWnd& window, int command) {
    for (QAction* top : window.GetMenuBar()->actions())
        for (QAction* item : top->menu()->actions())
            if (item->data().toInt() == command)
                return item;
    return nullptr;
}

// Every value each progress bar takes once shown.
class MsProgressValues : public QObject {
public:
    MsProgressValues() { QCoreApplication::instance()->installEventFilter(this); }
    ~MsProgressValues() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = qobject_cast<QProgressBar*>(watched);
        if (bar && event->type() == QEvent::Show && m_bars.insert(bar).second)
            QObject::connect(bar, &QProgressBar::valueChanged, this,
                             [this](int value) { values.push_back(value); });
        return false;
    }
    std::vector<int> values;

private:
    std::set<QProgressBar*> m_bars;
};

class MainProgramSiteTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        // The program sets no batch value.
        g_bBatchCommand = false;
        SetOrderDocumentService(&documents);
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
        // No backup at the close here: the close's backup has tests of its own.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
        AddSite("Second Shop");
        OrderListStart::RecordFirstStartDone("Second Shop");
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        OrderListWindowSite::TearDown();
    }

    MsNoDocuments documents;
    vqtest::ScriptedMessageBoxes boxes;
};

// The site used last has gone since: the window opens on the first site there is by name, once a
// box has said which site is missing and which one opens.
TEST_F(MainProgramSiteTest, AStoredSiteRemovedSinceOpensTheFirstSiteThereAndSaysSo) {
    const CSiteSession noSite;
    const CSiteSession::ScopedCurrent started(noSite);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Gone Shop");
    std::vector<std::string> windowSites;
    CWnd::SetModalHook([&](CWnd& dialog) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&dialog)) {
            hint->EndDialog(IDOK);
            return;
        }
        auto* orders = dynamic_cast<CWendleOrdersWnd*>(&dialog);
        ASSERT_NE(orders, nullptr) << dialog.GetWindowText().str();
        vqtest::ProcessPendingEvents();
        windowSites.push_back(orders->GetOrders().SiteName().str());
        EXPECT_EQ(orders->GetRowCount(), vqtest::kOrderListSiteOrders) << "the site's orders are listed";
        orders->GetWidget()->close();
    });
    EXPECT_EQ(CMainProgramApp::RunOrdersWindow(), IDCANCEL);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(windowSites, std::vector<std::string>{"My Shop"});
    std::vector<std::string> said;
    for (const auto& box : boxes.Shown())
        said.push_back(box.text);
    EXPECT_EQ(said, std::vector<std::string>{"The site \"Gone Shop\" is not in " + GetSitesFolder().str() +
                                             " any more. The order list opens on \"My Shop\"."});
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", ""), "My Shop");
}

TEST_F(MainProgramSiteTest, AnotherSiteChosenInTheSitesWindowReopensTheWindowOnIt) {
    // As in the program, no site is current before the window makes its own.
    const CSiteSession noSite;
    const CSiteSession::ScopedCurrent started(noSite);
    std::vector<std::string> windowSites;
    int sitesWindows = 0;
    CWnd::SetModalHook([&](CWnd& dialog) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&dialog)) {
            hint->EndDialog(IDOK);
            return;
        }
        if (auto* sites = dynamic_cast<CSitesDlg*>(&dialog)) {
            ++sitesWindows;
            EXPECT_EQ(sites->m_cbLocalSites.GetLBText(sites->m_cbLocalSites.GetCurSel()), "My Shop");
            sites->m_cbLocalSites.SetCurSel(sites->m_cbLocalSites.FindStringExact(-1, "Second Shop"));
            vqtest::Click(*sites, IDOK);
            return;
        }
        auto* orders = dynamic_cast<CWendleOrdersWnd*>(&dialog);
        ASSERT_NE(orders, nullptr) << dialog.GetWindowText().str();
        // The rows come with the posted refill.
        vqtest::ProcessPendingEvents();
        windowSites.push_back(orders->GetOrders().SiteName().str());
        // A first start lists all orders; the second site has none.
        EXPECT_EQ(orders->GetRowCount(), windowSites.size() == 1 ? vqtest::kOrderListSiteOrders : 0)
            << "the site's orders are listed";
        if (windowSites.size() == 1) {
            QAction* item = MsMenuItem(*orders, ID_ORDERS_SITES);
            ASSERT_NE(item, nullptr);
            item->trigger();
        } else {
            orders->GetWidget()->close();
        }
    });
    EXPECT_EQ(CMainProgramApp::RunOrdersWindow(), CWendleOrdersWnd::kSiteChangedResult);
    EXPECT_EQ(sitesWindows, 1);
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", ""), "Second Shop");
    EXPECT_NE(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "LastPageShown", -1), -1)
        << "the settings were saved before the window ended";

    EXPECT_EQ(CMainProgramApp::RunOrdersWindow(), IDCANCEL);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(windowSites, (std::vector<std::string>{"My Shop", "Second Shop"}));
    EXPECT_EQ(documents.macroLoads, 2) << "each window's site loads its option pages";
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// The open site renamed in the sites window, which is then cancelled: the window follows the new
// name at once (it opens again on it), every setting kept under the site's name is found under the
// new one by the programs that read it, nothing is written under the old name again, and File > Save
// Settings holds the site's settings under the new name only.
TEST_F(MainProgramSiteTest, RenamingTheOpenSiteTakesItsSettingsAndTheWindowFollowsAtOnce) {
    const CSiteSession noSite;
    const CSiteSession::ScopedCurrent started(noSite);
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Second Shop");
    CTrackOptions tracking("Second Shop");
    tracking.m_sWebsite = "http://garden.example";
    tracking.m_sFtpServer = "ftp.garden.example";
    ASSERT_TRUE(tracking.SaveSettings());
    const auto invoiceOptions = [](const char* site) {
        CReportPageSettings page("Invoice", "Invoice Options", "Templates\\InvoiceStandard.html", 1);
        page.m_strSiteName = site;
        page.LoadSettings();
        return page;
    };
    CReportPageSettings invoice = invoiceOptions("Second Shop");
    invoice.m_bUseDifferentReport = true;
    invoice.m_strTemplate = "Templates\\Garden.html";
    invoice.SaveSettings();
    registry.WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, "UseDifferentSender", 1);
    registry.WriteString(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPNameSecond Shop", "Garden sender");
    registry.WriteLong(RegKeyOrderProcessing, "\\FNKD", "Last TypeSecond Shop", 3);
    registry.WriteString(RegKeyOrderProcessing, "\\Scheduler Options", "TaskSite0", "Second Shop");
    const std::string saved = Path("settings.zvs");

    std::vector<std::string> windowSites, captions, sitesListed;
    CWnd::SetModalHook([&](CWnd& dialog) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&dialog)) {
            hint->EndDialog(IDOK);
            return;
        }
        if (auto* name = dynamic_cast<CSiteNameDlg2*>(&dialog)) {
            EXPECT_EQ(name->GetDlgItemText(IDC_SITE_NAME), "Second Shop");
            name->SetDlgItemText(IDC_SITE_NAME, "Garden Annex");
            vqtest::Click(*name, IDOK);
            return;
        }
        if (auto* sites = dynamic_cast<CSitesDlg*>(&dialog)) {
            vqtest::Click(*sites, IDC_SITES_RENAME);
            for (int i = 0; i < sites->m_cbLocalSites.GetCount(); ++i)
                sitesListed.push_back(sites->m_cbLocalSites.GetLBText(i).str());
            EXPECT_EQ(sites->m_cbLocalSites.GetLBText(sites->m_cbLocalSites.GetCurSel()), "Garden Annex");
            vqtest::Click(*sites, IDCANCEL);
            return;
        }
        if (auto* file = dynamic_cast<CSettingsFileDlg*>(&dialog)) {
            file->SetDlgItemText(IDC_SETTINGS_FILE, saved.c_str());
            vqtest::Click(*file, IDOK);
            return;
        }
        auto* orders = dynamic_cast<CWendleOrdersWnd*>(&dialog);
        if (!orders) {
            // The quick setup wizard of a site's first start, say: the site's settings were lost.
            ADD_FAILURE() << "unexpected window " << dialog.GetWindowText().str();
            dialog.EndModalLoop(IDCANCEL);
            return;
        }
        vqtest::ProcessPendingEvents();
        windowSites.push_back(orders->GetOrders().SiteName().str());
        captions.push_back(orders->GetWindowText().str());
        QAction* item =
            MsMenuItem(*orders, windowSites.size() == 1 ? ID_ORDERS_SITES : ID_ORDERS_SAVE_SETTINGS);
        ASSERT_NE(item, nullptr);
        item->trigger();
        if (windowSites.size() > 1) {
            // The command comes posted; the close after it.
            vqtest::ProcessPendingEvents();
            orders->GetWidget()->close();
        }
    });
    EXPECT_EQ(CMainProgramApp::RunOrdersWindow(), CWendleOrdersWnd::kSiteChangedResult);
    EXPECT_EQ(CMainProgramApp::RunOrdersWindow(), IDCANCEL);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(sitesListed, (std::vector<std::string>{"Garden Annex", "My Shop"}));
    EXPECT_EQ(windowSites, (std::vector<std::string>{"Second Shop", "Garden Annex"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Fennick Order Processing - Second Shop",
                                                  "Fennick Order Processing - Garden Annex"}));

    // What reads the settings finds them under the new name.
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "", "Last Site", ""), "Garden Annex");
    EXPECT_EQ(CTrackOptions("Garden Annex").m_sWebsite, "http://garden.example");
    EXPECT_EQ(CTrackOptions("Garden Annex").m_sFtpServer, "ftp.garden.example");
    EXPECT_EQ(CTrackOptions("Second Shop").m_sFtpServer, "");
    EXPECT_EQ(CEmailSetup(RegKeyOrderProcessing, "Garden Annex", false).GetSenderName(), "Garden sender");
    EXPECT_EQ(invoiceOptions("Garden Annex").m_strTemplate, "Templates\\Garden.html");
    EXPECT_EQ(invoiceOptions("Second Shop").m_strTemplate, "Templates\\InvoiceStandard.html");
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\FNKD", "Last TypeGarden Annex", 0), 3);
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\Scheduler Options", "TaskSite0", ""),
              "Garden Annex");
    EXPECT_FALSE(OrderListStart::IsFirstStart("Garden Annex")) << "the site's first start was done before";

    for (const auto& box : boxes.Shown())
        EXPECT_EQ(box.text.find("The settings were saved to "), 0u) << box.text;
    // The saved file: the site's keys under the new name, none under the old.
    std::filesystem::create_directories(Path("unpacked"));
    CStringArray files;
    ASSERT_EQ(ExtractZip(saved.c_str(), Path("unpacked").c_str(), files, false, true), ZipDone);
    const std::string ini = vqtest::ReadWholeFile(Path("unpacked/Reg_Settings.ini"));
    EXPECT_NE(ini, "");
    EXPECT_EQ(ini.find("Second Shop"), std::string::npos) << ini;
    std::set<std::string> lines;
    std::istringstream text(ini);
    for (std::string line; std::getline(text, line);)
        lines.insert(line.substr(0, line.find_last_not_of("\r") + 1));
    for (const char* key : {"FNKD|\\Garden Annex", "FNKD|\\TrackOrders\\Garden Annex"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.size() > std::strlen(key) && line.rfind("Key", 0) == 0 &&
                                           line.substr(line.find('=') + 1) == key;
                                }))
            << key << "\n"
            << ini;
    EXPECT_EQ(lines.count("Last Site=sz:Garden Annex"), 1u) << ini;
}

TEST_F(MainProgramSiteTest, TheStartRestoresTheHighlightChoiceAndTheListFontAndACloseKeepsThem) {
    const CSiteSession noSite;
    const CSiteSession::ScopedCurrent started(noSite);
    CRegistryKey registry;
    registry.WriteLong(RegKeyOrderProcessing, "", "HighlightFilter", 2);
    registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LSize", "17");
    registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", "700");
    registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LFont", "DejaVu Serif");
    MsProgressValues progress;
    std::vector<int> startProgress;
    size_t fields = 0;
    CWnd::SetModalHook([&](CWnd& dialog) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&dialog)) {
            hint->EndDialog(IDOK);
            return;
        }
        auto* orders = dynamic_cast<CWendleOrdersWnd*>(&dialog);
        ASSERT_NE(orders, nullptr) << dialog.GetWindowText().str();
        vqtest::ProcessPendingEvents();
        startProgress = progress.values;
        fields = orders->GetOrders().GetOrderList().m_arrViewFields.size();
        EXPECT_EQ(orders->m_cbHighlightFilter.GetCurSel(), 2);
        EXPECT_EQ(orders->GetOrders().GetControls().nHighlightFilter, 2);
        const QFontInfo font(orders->m_OrderList.GetWidget()->font());
        EXPECT_EQ(font.family().toStdString(), "DejaVu Serif");
        EXPECT_EQ(font.pixelSize(), 17);
        EXPECT_EQ(font.weight(), QFont::Bold);
        orders->GetWidget()->close();
    });
    EXPECT_EQ(CMainProgramApp::RunOrdersWindow(), IDCANCEL);
    CWnd::SetModalHook(nullptr);

    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "HighlightFilter", -5), 2);
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LSize", ""), "17");
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", ""), "700");
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LFont", ""), "DejaVu Serif");
    // The start's bar moved a step for each field of the views as they were read, then to its end.
    ASSERT_GT(fields, 10u);
    std::vector<int> expected;
    for (size_t field = 1; field <= fields; ++field)
        expected.push_back(static_cast<int>(field));
    expected.push_back(523);
    std::vector<int> moved;
    for (int value : startProgress)
        if (value > 0)
            moved.push_back(value);
    EXPECT_EQ(moved, expected);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

} // namespace
