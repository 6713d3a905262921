// The order-list window's menu bar and toolbar over a real site: every item, chosen as a user would,
// reaches a handler that does something (opens a window, asks, prints, runs the document engine,
// shows a menu, refills the list or ends the window).
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/import/OrderImportWindowInstall.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/documents/StockReports.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Ui/Menu.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Notes each document run's mode.
class MwRecordingDocuments : public COrderDocumentService {
public:
    void ProcessDocuments(CWendleOrdersDlg&, int mode, const CString&, const CString&, long) override {
        runs.push_back(mode);
    }
    void LoadMacros(CWendleOrdersDlg&) override {}
    std::vector<int> runs;
};

struct MwItem {
    QAction* action;
    // "File > Sites...", the toolbar's tip for a button.
    std::string path;
};

void MwCollect(QMenu& menu, const std::string& prefix, std::vector<MwItem>& items) {
    for (QAction* action : menu.actions()) {
        const std::string text = prefix + action->text().toStdString();
        if (action->menu())
            MwCollect(*action->menu(), text + " > ", items);
        else if (!action->isSeparator())
            items.push_back({action, text});
    }
}

class OrderListWndMenuTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        SetOrderDocumentService(&documents);
        InstallOrderImportWindow();
        // The hints of a user's session come up as windows too.
        g_bBatchCommand = false;
        // The exit ends the window without a backup (the backup window is the menu's own item).
        COrderBackupSettings backup = orders->GetBackupSettings();
        backup.nDBMainMode = 2;
        orders->SetBackupSettings(backup);
        CBaseWendleOrders& list = orders->GetOrderList();
        list.m_ViewRecords[0].ExportFile = Path("orders.csv").c_str();
        list.m_ViewRecords[1].ExportFile = Path("lines.csv").c_str();
        list.m_ViewRecords[1].Exportable = true;
        std::filesystem::create_directories(Path("bin"));
        vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
        path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
        previousPrintHook = SetHtmlPrintHook([this](const HtmlPrintJob&) {
            effects.push_back("printed");
            return HtmlPrintResult();
        });
        CMenu::SetTrackHook([this](const CMenu&) {
            effects.push_back("menu");
            return 0u;
        });
        CWnd::SetModalHook([this](CWnd& dialog) {
            effects.push_back("window " + dialog.GetWindowText().str());
            dialog.EndModalLoop(IDCANCEL);
        });
    }
    void TearDown() override {
        CMenu::SetTrackHook(nullptr);
        SetHtmlPrintHook(previousPrintHook);
        SetOrderDocumentService(nullptr);
        OrderListWindowSite::TearDown();
    }

    // Chooses the item and says what it did.
    std::string Choose(const MwItem& item) {
        effects.clear();
        const size_t boxesBefore = boxes.Shown().size();
        const size_t runsBefore = documents.runs.size();
        const size_t opensBefore = vqtest::StandInRuns(Path("bin"), "xdg-open").size();
        // A refill makes the rows' records anew.
        if (window->GetRowCount() > 0)
            window->GetRowData(0)->m_nColour = 12345;
        window->SetRowTicked(1, true);
        const CString exportedBefore = window->GetLastExportFile();
        orders->GetOrderList().m_bViewsChanged = false;
        item.action->trigger();
        vqtest::ProcessPendingEvents();
        for (size_t i = boxesBefore; i < boxes.Shown().size(); ++i)
            effects.push_back("box " + boxes.Shown()[i].text);
        for (size_t i = runsBefore; i < documents.runs.size(); ++i)
            effects.push_back("documents mode " + std::to_string(documents.runs[i]));
        if (vqtest::StandInRuns(Path("bin"), "xdg-open").size() > opensBefore)
            effects.push_back("opened");
        if (window->GetLastExportFile() != exportedBefore && !window->GetLastExportFile().IsEmpty())
            effects.push_back("exported");
        if (orders->GetOrderList().m_bViewsChanged)
            effects.push_back("views changed");
        if (window->GetResult() != -1)
            effects.push_back("ended");
        else if (window->GetRowCount() > 0 && window->GetRowData(0)->m_nColour != 12345)
            effects.push_back("refilled");
        std::string said;
        for (const std::string& effect : effects)
            said += (said.empty() ? "" : " | ") + effect;
        return said;
    }

    MwRecordingDocuments documents;
    vqtest::ScriptedMessageBoxes boxes;
    vqtest::ScopedEnv path;
    HtmlPrintHook previousPrintHook;
    std::vector<std::string> effects;
};

// Each command and what choosing it must do, in the words of Choose; a command that is not here
// fails the walk, so a new item comes with its expectation.
const std::map<int, std::string>& MwExpected() {
    static const std::map<int, std::string> expected = {
        {ID_ORDERS_SITES, "window Sites"},
        {ID_ORDERS_SQL_LOGIN, "window Enterprise Login Details"},
        {ID_ORDERS_ADD_ORDER, "window Add Order"},
        {ID_ORDERS_PRINT_LIST, "box Do you want to just print the selected orders?"},
        {ID_ORDERS_COMPACT_DATABASE, "window Compact and Repair"},
        {ID_ORDERS_RESTORE_DATABASE, "window Restore Database"},
        {ID_ORDERS_EXIT, "ended"},
        {ID_ORDERS_SAVE_SETTINGS, "window Save Settings"},
        {ID_ORDERS_RESTORE_SETTINGS, "window Restore Settings"},
        {ID_ORDERS_GENERATE_SUPPLIERS, "window Generate Suppliers"},
        {ID_ORDERS_BACKUP_DATABASE, "window Database Backup"},
        {ID_ORDERS_MENU_PRINT_INVOICES, "documents mode 1"},
        {ID_ORDERS_MENU_PRINT_PACKING_LISTS, "documents mode 1"},
        {ID_ORDERS_PREVIEW_INVOICES, "documents mode 2"},
        {ID_ORDERS_PREVIEW_PACKING_LISTS, "documents mode 2"},
        {ID_ORDERS_PRINT_PURCHASE_ORDERS, "documents mode 1"},
        {ID_ORDERS_PREVIEW_PURCHASE_ORDERS, "documents mode 2"},
        {ID_ORDERS_SALES_REPORT_PRINT, "documents mode 9"},
        {ID_ORDERS_SALES_REPORT_PREVIEW, "documents mode 9"},
        {ID_ORDERS_PROFIT_REPORT_PRINT, "documents mode 10"},
        {ID_ORDERS_PROFIT_REPORT_PREVIEW, "documents mode 10"},
        {IDC_ORDERS_MOVE, "window Move Orders"},
        {ID_ORDERS_AUTO_MOVE, "window Move Orders Automatically"},
        {IDC_ORDERS_HIGHLIGHT_COLOURS, "window Highlight"},
        {ID_ORDERS_CUSTOMERS, "window Customer"},
        {ID_ORDERS_SUPPLIERS, "window Supplier"},
        {ID_ORDERS_PRODUCT_MANAGER, "window Product"},
        {ID_ORDERS_SETUP_FIELDS, "window Field Selection"},
        {ID_ORDERS_IMPORT_VIEW, "window Import View"},
        {ID_ORDERS_EXPORT_VIEW, "window Export View"},
        {ID_ORDERS_REFILL_LIST, "refilled"},
        {ID_ORDERS_EXPORT_CURRENT_VIEW, "exported"},
        {ID_ORDERS_CHANGE_EXPORT_OPTIONS, "window"},
        {ID_ORDERS_ADD_QUICK_EXPORT, "views changed"},
        // The second view, "Lines", is the site's quick-export view.
        {static_cast<int>(OrderListExport::kQuickExportFirst) + 1, "box The 1 selected orders were exported"},
        {ID_STOCK_REPORT_PRINT, "printed"},
        {ID_STOCK_REPORT_PREVIEW, "opened"},
        {ID_OUT_OF_STOCK_REPORT_PRINT, "printed"},
        {ID_OUT_OF_STOCK_REPORT_PREVIEW, "opened"},
        {ID_REORDER_REPORT_PRINT, "printed"},
        {ID_REORDER_REPORT_PREVIEW, "opened"},
        {ID_STOCK_VALUATION_REPORT_PRINT, "printed"},
        {ID_STOCK_VALUATION_REPORT_PREVIEW, "opened"},
        {ID_ORDERS_OPTIONS, "window Options"},
        {ID_ORDERS_EMAIL_TEMPLATES, "window E-mail Templates"},
        {ID_ORDERS_SYS_FEATURES, "window Available Features"},
        {ID_ORDERS_SYS_MESSAGES, "window"},
        {ID_ORDERS_EXPORT_MENU, "menu"},
        // The two commands that do nothing.
        {ID_ORDERS_NOTHING1, ""},
        {ID_ORDERS_NOTHING2, ""},
        {ID_ORDERS_IMPORT_ORDERS, "window Import Orders"},
    };
    return expected;
}

TEST_F(OrderListWndMenuTest, EveryMenuItemAndToolbarButtonDoesItsCommand) {
    OpenWindow();
    QMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<MwItem> items;
    // A quick export is offered with some order ticked.
    window->SetRowTicked(1, true);
    for (QAction* top : bar->actions()) {
        ASSERT_NE(top->menu(), nullptr) << top->text().toStdString();
        // Opening a menu fills what it lists as it opens (the quick-export views).
        emit top->menu()->aboutToShow();
        MwCollect(*top->menu(), top->text().toStdString() + " > ", items);
    }
    ASSERT_NE(window->GetToolBar(), nullptr);
    for (QAction* button : window->GetToolBar()->actions())
        if (!button->isSeparator())
            items.push_back({button, "toolbar " + button->text().toStdString()});
    // The exit ends the walk.
    std::stable_partition(items.begin(), items.end(),
                          [](const MwItem& item) { return item.action->data().toInt() != ID_ORDERS_EXIT; });

    std::set<int> walked;
    for (const MwItem& item : items) {
        const int command = item.action->data().toInt();
        SCOPED_TRACE(item.path + " (" + std::to_string(command) + ")");
        EXPECT_TRUE(item.action->isEnabled());
        const std::string said = Choose(item);
        const auto expected = MwExpected().find(command);
        if (expected == MwExpected().end()) {
            ADD_FAILURE() << "no expectation; it did: " << said;
            continue;
        }
        if (expected->second.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(expected->second), std::string::npos) << said;
        }
        walked.insert(command);
    }
    for (const auto& [command, what] : MwExpected())
        EXPECT_TRUE(walked.count(command)) << command << " is on neither the menu nor the toolbar";
}

} // namespace
