// The order-list window's menu bar and toolbar over a real site: every item, chosen as a user would,
// reaches a handler that does something (opens a window, asks, prints, runs the document engine,
// shows a menu, refills the list or ends the window). The quick setup wizard, driven page by page
// from the menu, and the command-line help over the page the build delivers.
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/SitesDialogIds.h"
#include "Main/Ui/import/OrderImportWindowInstall.h"
#include "Main/Ui/mail/Wizard97Sheet.h"
#include "Main/Ui/mail/WizardDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/documents/StockReports.h"
#include "Main/documents/ValueFormats.h"
#include "Main/mail/TrackOptions.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/OrderServices.h"
#include "MainProgram/MainProgramApp.h"
#include "MainProgram/MainProgramCommandLine.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Ui/Menu.h"
#include "support/FakeDesktop.h"
#include "support/HelpRecording.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBrowser>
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
    // Keeps the mode and drops the other arguments. Nothing is rendered or printed, so a command
    // that runs documents shows up only as one more entry in `runs`.
    void ProcessDocuments(CWendleOrdersDlg&, int mode, const CString&, const CString&, long) override {
        runs.push_back(mode);
    }
    void LoadMacros(CWendleOrdersDlg&) override {}
    // Grows through the whole test. Choose notes the size before a command and reads only the
    // entries after it, so nothing needs clearing between commands.
    std::vector<int> runs;
};

// One choosable command. The action still belongs to its menu or toolbar, so an MwItem must not be
// used once the window is gone.
struct MwItem {
    QAction* action;
    // "File > Sites...", the toolbar's tip for a button.
    std::string path;
};

// Walks depth first and appends leaves only. A submenu's own action is not recorded but lengthens
// the prefix for what lies under it. The texts keep their mnemonic ampersands, so a path under
// Help starts "&Help > ".
void MwCollect(QMenu& menu, const std::string& prefix, std::vector<MwItem>& items) {
    for (QAction* action : menu.actions()) {
        const std::string text = prefix + action->text().toStdString();
        if (action->menu())
            MwCollect(*action->menu(), text + " > ", items);
        else if (!action->isSeparator())
            items.push_back({action, text});
    }
}

// Turns the effects of a command into words. The hooks set in SetUp write to `effects` while the
// command runs, and Choose adds what it finds by comparing counters and flags from before and
// after.
class OrderListWndMenuTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        // The service is handed over as a pointer to a fixture member, so TearDown takes it back
        // before the fixture is destroyed.
        SetOrderDocumentService(&documents);
        InstallOrderImportWindow();
        // The hints of a user's session come up as windows too.
        g_bBatchCommand = false;
        // The exit ends the window without a backup (the backup window is the menu's own item).
        COrderBackupSettings backup = orders->GetBackupSettings();
        backup.nDBMainMode = 2;
        orders->SetBackupSettings(backup);
        CBaseWendleOrders& list = orders->GetOrderList();
        // Both views write inside the sandbox, and to different files, so an export changes the
        // window's last export file, which is what Choose compares.
        list.m_ViewRecords[0].ExportFile = Path("orders.csv").c_str();
        list.m_ViewRecords[1].ExportFile = Path("lines.csv").c_str();
        // Marks the second view for quick export. Without it the item kQuickExportFirst + 1, which
        // MwExpected lists, would have no view behind it.
        list.m_ViewRecords[1].Exportable = true;
        std::filesystem::create_directories(Path("bin"));
        vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
        path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
        // The hook takes the place of real printing and answers with a default result. The one it
        // replaces is kept so that TearDown can put it back.
        previousPrintHook = SetHtmlPrintHook([this](const HtmlPrintJob&) {
            effects.push_back("printed");
            return HtmlPrintResult();
        });
        // A tracked popup would wait for a user. The hook notes it and returns 0, so no command
        // follows from the popup.
        CMenu::SetTrackHook([this](const CMenu&) {
            effects.push_back("menu");
            return 0u;
        });
        // Ends each modal window at once with Cancel, after noting its title. Without it the walk
        // would stop at the first dialog. A window with an empty title still leaves "window ",
        // which is enough for the entries that expect just "window".
        CWnd::SetModalHook([this](CWnd& dialog) {
            effects.push_back("window " + dialog.GetWindowText().str());
            dialog.EndModalLoop(IDCANCEL);
        });
    }
    // The menu and print hooks capture `this`, so they go while the fixture is still whole, and
    // the base class, which set up the site first, is torn down last.
    void TearDown() override {
        CMenu::SetTrackHook(nullptr);
        SetHtmlPrintHook(previousPrintHook);
        SetOrderDocumentService(nullptr);
        OrderListWindowSite::TearDown();
    }

    // Chooses the item and says what it did.
    std::string Choose(const MwItem& item) {
        // Anything the hooks noted since the last command is dropped, so that the answer speaks of
        // this item alone.
        effects.clear();
        // Boxes, document runs and xdg-open runs pile up over the test. The counts taken here mark
        // where this command's share begins.
        const size_t boxesBefore = boxes.Shown().size();
        const size_t runsBefore = documents.runs.size();
        const size_t opensBefore = vqtest::StandInRuns(Path("bin"), "xdg-open").size();
        // A refill makes the rows' records anew.
        if (window->GetRowCount() > 0)
            window->GetRowData(0)->m_nColour = 12345;
        // Ticked anew for each item, since an earlier command may have refilled the list. The
        // quick export counts on exactly one ticked order: its box must say "The 1 selected orders
        // were exported".
        window->SetRowTicked(1, true);
        const CString exportedBefore = window->GetLastExportFile();
        // The flag is cleared first, so finding it set afterwards means this command changed the
        // views.
        orders->GetOrderList().m_bViewsChanged = false;
        // QAction::trigger does nothing on a disabled action, so such an item would come back with
        // an empty answer.
        item.action->trigger();
        // Lets work that the command queued finish before the counters are read again.
        vqtest::ProcessPendingEvents();
        for (size_t i = boxesBefore; i < boxes.Shown().size(); ++i)
            effects.push_back("box " + boxes.Shown()[i].text);
        for (size_t i = runsBefore; i < documents.runs.size(); ++i)
            effects.push_back("documents mode " + std::to_string(documents.runs[i]));
        // Compares counts only, so several launches by one command still give a single "opened".
        if (vqtest::StandInRuns(Path("bin"), "xdg-open").size() > opensBefore)
            effects.push_back("opened");
        // Needs a name that is both new and not empty: a second export in a row to the same file
        // would not be reported here.
        if (window->GetLastExportFile() != exportedBefore && !window->GetLastExportFile().IsEmpty())
            effects.push_back("exported");
        if (orders->GetOrderList().m_bViewsChanged)
            effects.push_back("views changed");
        // A result of -1 means the window has not been ended. Once it has, the rows are left
        // alone. Otherwise a first row that lost the marker colour 12345 was built anew, which is
        // how a refill is seen.
        if (window->GetResult() != -1)
            effects.push_back("ended");
        else if (window->GetRowCount() > 0 && window->GetRowData(0)->m_nColour != 12345)
            effects.push_back("refilled");
        // Joins the effects as "window Sites | refilled". What the hooks noted comes first, then
        // boxes, documents and the rest, so the order is by kind and not strictly by time.
        std::string said;
        for (const std::string& effect : effects)
            said += (said.empty() ? "" : " | ") + effect;
        return said;
    }

    MwRecordingDocuments documents;
    vqtest::ScriptedMessageBoxes boxes;
    vqtest::ScopedEnv path;
    HtmlPrintHook previousPrintHook;
    // Written by the hooks during a command and by Choose after it.
    std::vector<std::string> effects;
};

// Each command and what choosing it must do, in the words of Choose; a command that is not here
// fails the walk, so a new item comes with its expectation.
const std::map<int, std::string>& MwExpected() {
    // Built once, on the first call. The key is the command id, so a command found on both the
    // menu and the toolbar shares one entry. The text need only occur within the answer: "window"
    // accepts any window, and extra effects do no harm.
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
        {ID_ORDERS_PICKING_LIST_PRINT, "documents mode 8"},
        {ID_ORDERS_PICKING_LIST_PREVIEW, "documents mode 8"},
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
        {ID_ORDERS_STOCK_SETTINGS, "window Product Stock Settings"},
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
        {ID_ORDERS_IMPORT_ORDERS, "window Import Orders"},
        {ID_ORDERS_QUICK_SETUP, "window Quick Setup Wizard"},
        {ID_ORDERS_COMMAND_LINE_HELP, "window Command Line Help"},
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
        // Must follow aboutToShow, or the entries a menu adds on opening would be missing from the
        // walk.
        MwCollect(*top->menu(), top->text().toStdString() + " > ", items);
    }
    // A button that repeats a menu command is walked as well, so both routes to the handler are
    // tried.
    ASSERT_NE(window->GetToolBar(), nullptr);
    for (QAction* button : window->GetToolBar()->actions())
        if (!button->isSeparator())
            items.push_back({button, "toolbar " + button->text().toStdString()});
    // The exit ends the walk.
    std::stable_partition(items.begin(), items.end(),
                          [](const MwItem& item) { return item.action->data().toInt() != ID_ORDERS_EXIT; });

    std::set<int> walked;
    // The exit items have been moved to the end because the window keeps its result: after an
    // exit, Choose would answer "ended" for whatever came next.
    for (const MwItem& item : items) {
        // Each action carries its command id as its data. An action without one gives 0, which has
        // no expectation and so fails.
        const int command = item.action->data().toInt();
        SCOPED_TRACE(item.path + " (" + std::to_string(command) + ")");
        EXPECT_TRUE(item.action->isEnabled());
        const std::string said = Choose(item);
        const auto expected = MwExpected().find(command);
        if (expected == MwExpected().end()) {
            ADD_FAILURE() << "no expectation; it did: " << said;
            continue;
        }
        EXPECT_FALSE(said.empty()) << "it does nothing";
        EXPECT_NE(said.find(expected->second), std::string::npos) << said;
        // Counted as walked even if the answer was wrong, so the check below reports only commands
        // that were never found.
        walked.insert(command);
    }
    // The other direction: an entry in the table whose command has left both the menu and the
    // toolbar fails too.
    for (const auto& [command, what] : MwExpected())
        EXPECT_TRUE(walked.count(command)) << command << " is on neither the menu nor the toolbar";
}

// The menu bar's item of `command`.
QAction* MwMenuItem(QMenuBar& bar, int command) {
    // Gives the first match, or null if the command is absent, so callers check before they
    // trigger. It does not send aboutToShow, so entries a menu adds on opening may not be found.
    // The prefix is empty because the path is not used.
    std::vector<MwItem> items;
    for (QAction* top : bar.actions())
        if (top->menu())
            MwCollect(*top->menu(), "", items);
    for (const MwItem& item : items)
        if (item.action->data().toInt() == command)
            return item.action;
    return nullptr;
}

// F1 in the order-list window and in a window its menu opens, as the application gets the key,
// opens each window's help page.
TEST_F(OrderListWndMenuTest, F1InTheWindowAndTheWindowsItOpensOpensTheirPages) {
    vqtest::HelpRecordingApp<CMainProgramApp> app;
    OpenWindow();
    // The key goes to a child control and not to the window itself, so it has to find its way up
    // to the window's help as it would for a user.
    vqtest::PressKey(vqtest::FirstFocusControl(window->GetWidget()), Qt::Key_F1);
    // Replaces the fixture's hook for this test. F1 has to be pressed in here, while the window is
    // up; the Cancel then lets the command return.
    CWnd::SetModalHook([&](CWnd& shown) {
        vqtest::PressKey(vqtest::FirstFocusControl(shown.GetWidget()), Qt::Key_F1);
        shown.EndModalLoop(IDCANCEL);
    });
    QAction* compact = MwMenuItem(*window->GetMenuBar(), ID_ORDERS_COMPACT_DATABASE);
    ASSERT_NE(compact, nullptr);
    compact->trigger();
    vqtest::ProcessPendingEvents();
    // Whole vectors are compared, so a missing page, a page opened twice or the wrong order fails.
    EXPECT_EQ(app.ids, (std::vector<UINT>{IDD_ORDERS, IDD_REPAIR}));
    EXPECT_EQ(app.pages, (std::vector<CString>{"OrderList.html", "Upkeep.html"}));
}

TEST_F(OrderListWndMenuTest, TheSetupWizardsSettingsReachWhatTheDocumentsTrackingAndMessagesRead) {
    vqtest::FakeDesktop desktop;
    // The test picks "Labels" for invoices only. "Laser", first in the list, is what the packing
    // lists are expected to end up with untouched.
    desktop.printers = {"Laser", "Labels"};
    COrderFeatures features = orders->GetFeatures();
    features.nFeaturesAvailable2 = 11;
    // Set before OpenWindow, so the window is built with these features in force.
    orders->SetFeatures(features);
    // The mailer's own settings, as the "Email setup" window keeps them.
    {
        CEmailSetup mailer(36, "My Shop", false);
        mailer.m_nEmailType = CEmailSetup::kSmtp;
        // A different host from the one typed in the wizard later, so the mailer's check at the
        // end can pass only if the wizard's value replaced this one.
        mailer.m_strHost = "smtp.mailer.example";
        ASSERT_TRUE(mailer.Save());
    }
    OpenWindow();
    QAction* item = MwMenuItem(*window->GetMenuBar(), ID_ORDERS_QUICK_SETUP);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Quick Setup &Wizard...");

    // Without the per-site switch the documents read the plain names; with it, the site's.
    struct Case {
        bool perSite;
        // The control ids to click on the wizard's documents page; the two template names below
        // are what those clicks must store. The second case swaps the choices, so values left over
        // from the first cannot pass.
        int invoiceStationery;
        int packingListStationery;
        const char* invoiceTemplate;
        const char* packingListTemplate;
    } cases[] = {
        {false, IDC_WIZ_TPL_INV_STAT1, IDC_WIZ_TPL_PACK_STAT2, "Templates\\InvoiceDocWallets.html",
         "Templates\\PackingListTessal.html"},
        {true, IDC_WIZ_TPL_INV_STAT2, IDC_WIZ_TPL_PACK_STAT1, "Templates\\InvoiceTessal.html",
         "Templates\\PackingListDocWallets.html"},
    };
    // The order matters: the second case turns the per-site switch on in the registry and nothing
    // turns it off again, so the case without it has to run first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perSite);
        if (c.perSite) {
            CRegistryKey key;
            for (const char* subkey : {"\\Invoice Options", "\\Packing List Options"})
                key.WriteDword(RegKeyOrderProcessing, subkey, "UseDifferentReport", 1);
        }
        // An ASSERT inside the hook leaves only the lambda, not the test. This flag, set on the
        // hook's last line, tells the test whether the wizard was driven to its end.
        bool finished = false;
        CWnd::SetModalHook([&](CWnd& dialog) {
            auto* sheet = dynamic_cast<CWizard97Sheet*>(&dialog);
            ASSERT_NE(sheet, nullptr) << dialog.GetWindowText().str();
            // Next and Finish belong to the sheet, the fields to its pages. After each Next the
            // active page is checked, so a page that refuses to be left is caught there and not by
            // a later field.
            vqtest::Click(dialog, ID_WIZNEXT);
            ASSERT_EQ(sheet->GetActivePage(), &sheet->m_Interior1);
            CInterior1& company = sheet->m_Interior1;
            // The ampersand and the apostrophes are deliberate test values: they must come back
            // unchanged from the settings and from the company macros.
            company.SetDlgItemText(IDC_WIZ_CO_COMPANY, "Hedge & Holly's");
            company.SetDlgItemText(IDC_WIZ_CO_ADDRESS1, "1 O'Neil Lane");
            company.SetDlgItemText(IDC_WIZ_CO_POSTCODE, "AB1 2CD");
            company.SetDlgItemText(IDC_WIZ_CO_PHONE, "01234 567890");
            company.SetDlgItemText(IDC_WIZ_CO_EMAIL, "sales@hedge.example");
            company.SetDlgItemText(IDC_WIZ_CO_WEBSITE, "www.hedge.example");
            company.SetDlgItemText(IDC_WIZ_CO_VAT, "GB 123");
            vqtest::Click(dialog, ID_WIZNEXT);

            ASSERT_EQ(sheet->GetActivePage(), &sheet->m_Interior2);
            CInterior2& documents = sheet->m_Interior2;
            auto* invoicePrinters =
                qobject_cast<QComboBox*>(documents.GetDlgItem(IDC_WIZ_TPL_INV_PRINTER)->GetWidget());
            ASSERT_NE(invoicePrinters, nullptr);
            // findText gives -1 for an unknown name, which would clear the selection; the check
            // for "Labels" after the wizard would then fail.
            invoicePrinters->setCurrentIndex(invoicePrinters->findText("Labels"));
            vqtest::Click(documents, c.invoiceStationery);
            vqtest::Click(documents, c.packingListStationery);
            vqtest::Click(dialog, ID_WIZNEXT);

            ASSERT_EQ(sheet->GetActivePage(), &sheet->m_Interior3);
            vqtest::Click(sheet->m_Interior3, IDC_WIZ_MAIL_SMTP);
            // Only the host is typed. The sender name and reply address checked later are expected
            // to follow from the company page: "Hedge & Holly's" becomes "Hedge & Holly's Customer
            // Services".
            sheet->m_Interior3.SetDlgItemText(IDC_WIZ_MAIL_HOST, "smtp.hedge.example");
            vqtest::Click(dialog, ID_WIZNEXT);

            ASSERT_EQ(sheet->GetActivePage(), &sheet->m_Interior4);
            CInterior4& tracking = sheet->m_Interior4;
            tracking.SetDlgItemText(IDC_WIZ_TRK_SERVER, "ftp.hedge.example");
            tracking.SetDlgItemText(IDC_WIZ_TRK_USERNAME, "tracker");
            tracking.SetDlgItemText(IDC_WIZ_TRK_PASSWORD, "Tr4ck'pw");
            tracking.SetDlgItemText(IDC_WIZ_TRK_DIRECTORY, "track");
            tracking.SetDlgItemText(IDC_WIZ_TRK_WEBSITE, "https://hedge.example/track");
            // A click toggles the box, so it is clicked only if ticked. That leaves it off from
            // either starting state, which matters in the second case, where the first has already
            // stored it as off.
            if (tracking.IsDlgButtonChecked(IDC_WIZ_TRK_PASSIVE))
                vqtest::Click(tracking, IDC_WIZ_TRK_PASSIVE);
            vqtest::Click(dialog, ID_WIZNEXT);

            ASSERT_EQ(sheet->GetActivePage(), &sheet->m_Completion);
            // Clicked only when ticked, for the same reason: the second pass may find it already
            // clear.
            if (sheet->m_Completion.IsDlgButtonChecked(IDC_WIZ_DONE_MESSAGES))
                vqtest::Click(sheet->m_Completion, IDC_WIZ_DONE_MESSAGES);
            vqtest::Click(dialog, ID_WIZFINISH);
            finished = true;
        });
        item->trigger();
        vqtest::ProcessPendingEvents();
        ASSERT_TRUE(finished);
        // The hook refers to `finished` and `c`, which end with this round of the loop, so it must
        // not outlive them.
        CWnd::SetModalHook(nullptr);

        // The documents: the company macros, and the print settings the orders object took again.
        EXPECT_EQ(
            ReplaceCompanyMacros("[%COMPANY_NAME%]|[%COMPANY_ADD1%]|[%COMPANY_POST_CODE%]|[%COMPANY_TEL%]|"
                                 "[%COMPANY_EMAIL%]|[%COMPANY_WEBSITE%]|[%COMPANY_VAT%]"),
            "Hedge & Holly's|1 O'Neil Lane|AB1 2CD|01234 567890|sales@hedge.example|www.hedge.example|GB "
            "123");
        EXPECT_EQ(orders->GetCompanyDetails().strCompany, "Hedge & Holly's");
        // Read from the orders object already in use, not from a new one, so this shows that it
        // took up the settings without a restart.
        const COrderDocumentOptions& options = orders->GetDocumentOptions();
        EXPECT_EQ(options.InvoiceOptions.m_bUseDifferentReport, c.perSite);
        EXPECT_EQ(options.InvoiceOptions.m_strPrinter, "Labels");
        EXPECT_EQ(options.InvoiceOptions.m_strTemplate, CString(c.invoiceTemplate));
        EXPECT_EQ(options.PackingListOptions.m_strPrinter, "Laser");
        EXPECT_EQ(options.PackingListOptions.m_strTemplate, CString(c.packingListTemplate));

        // The tracking upload of the site.
        CTrackOptions upload("My Shop");
        // `upload` is made after the wizard has closed, so its values come from what was stored
        // for the site and not from the wizard's pages.
        EXPECT_EQ(upload.m_sFtpServer, "ftp.hedge.example");
        EXPECT_EQ(upload.m_sUsername, "tracker");
        EXPECT_EQ(upload.m_sPassword, "Tr4ck'pw");
        EXPECT_EQ(upload.m_sFtpDirectory, "track");
        EXPECT_EQ(upload.m_sWebsite, "https://hedge.example/track");
        EXPECT_FALSE(upload.m_bPassiveFTP);

        // The main program's assistant messages: none from now on.
        EXPECT_TRUE(CAssistantMessageStore(CMainProgramApp::kAppName).ReadFutureMessagesOff());

        // The mailer sends with what the wizard's e-mail page set.
        CEmailSetup mailer(36, "My Shop", false);
        EXPECT_EQ(mailer.GetSMTPServer(), "smtp.hedge.example");
        EXPECT_EQ(mailer.GetConnectionType(), CEmailSetup::kSmtp);
        EXPECT_EQ(mailer.GetSenderName(), "Hedge & Holly's Customer Services");
        EXPECT_EQ(mailer.GetReplyAddress(), "sales@hedge.example");
        // A page made without its sheet reads the settings back, which shows that the wizard,
        // opened again, would start from what it saved.
        CInterior3 page("My Shop");
        page.LoadSettings();
        EXPECT_EQ(page.m_strHost, "smtp.hedge.example");
        EXPECT_EQ(page.m_nMailType, 1);
        EXPECT_EQ(page.m_strSenderName, "Hedge & Holly's Customer Services");
        EXPECT_EQ(page.m_strReplyAddress, "sales@hedge.example");
    }
}

TEST_F(OrderListWndMenuTest, TheHelpMenuShowsTheDeliveredPageWithEverySwitchTheProgramReads) {
    // The page is put in the sandbox's program folder before the command is chosen. copy_file
    // throws if the source is missing or the target already exists, and that fails the test.
    std::filesystem::create_directories(ProgramFolder() + "/Help");
    std::filesystem::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/Help/FennickOrdersCL.html",
                               ProgramFolder() + "/Help/FennickOrdersCL.html");
    OpenWindow();
    QAction* item = MwMenuItem(*window->GetMenuBar(), ID_ORDERS_COMMAND_LINE_HELP);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->parent(), nullptr);
    EXPECT_EQ(qobject_cast<QMenu*>(item->parent())->title().toStdString(), "&Help");
    // Filled by the hook. It stays empty if the window never opens or has no text browser, and the
    // check after the trigger catches both.
    QString page;
    CWnd::SetModalHook([&](CWnd& dialog) {
        auto* browser = dialog.GetWidget()->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        // Plain text, so the pattern below sees the words as a reader does, without the page's
        // markup.
        page = browser->toPlainText();
        vqtest::Click(dialog, IDOK);
    });
    item->trigger();
    vqtest::ProcessPendingEvents();
    ASSERT_FALSE(page.isEmpty());

    // Every switch the page names as a word ("-S", not "-M:" or "-1") is one the parser knows, and
    // each it knows is named: a new switch needs its line on the page.
    std::set<std::string> named;
    QRegularExpressionMatchIterator words =
        QRegularExpression("(?<!\\S)-([A-Za-z]+)(?!\\S)").globalMatch(page);
    // The capture leaves out the hyphen, so "-S" is stored as "S", the form in which the parser's
    // names are compared. The set folds a switch named several times into one.
    while (words.hasNext())
        named.insert(words.next().captured(1).toStdString());
    std::set<std::string> known;
    for (const CString& name : MainProgramSwitchNames())
        known.insert(name.GetString());
    EXPECT_EQ(named, known) << page.toStdString();
    // The example has to appear word for word. Its -S, -E, -I and -X also match the pattern above,
    // so each must be a switch the parser knows.
    EXPECT_TRUE(page.contains("VQ_FNKD -S \"My Shop\" -E -I -X")) << "the example";
}

} // namespace
