// The main program's host over a real site: the window opens on "Last Site"; another site chosen in
// the sites window (File > Sites) saves the settings, ends the window and the next one opens on that
// site, which is then the program's "Last Site".
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/SitesDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/orders/OrderServices.h"
#include "MainProgram/MainProgramApp.h"
#include "support/ScriptedMessageBoxes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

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

} // namespace
