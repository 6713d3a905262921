// The order-list window's close over a real site: the exit backup by "DBMainMode", the backup
// window's OK (a copy of the site's database that opens with every order, zipped or not, never
// replacing an earlier one), its Cancel and a failed backup (the window stays and nothing is saved),
// File > Back up Database, and the list's state after each way of closing and a new start.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "OrderListWindowSite.h"

#include "../../orders/WendleOrdersTestSupport.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/BackupDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Common/Ui/SiteNameDlg.h"
#include "Common/Ui/SitesDialogIds.h"
#include "Common/Ui/SitesDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Db/Database.h"
#include "Platform/Ui/WindowHandles.h"
#include "support/ScriptedMessageBoxes.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the user does in the backup window.
struct ClBackupAnswer {
    int button = IDOK;
    // Typed into the folder box; empty leaves it as it came.
    std::string folder;
    bool zip = false;
    // Run after the window has closed, before the backup is taken (a drive pulled out).
    std::function<void()> afterClose;
};

class OrderListWndCloseTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        fs::create_directories(Folder());
        CWnd::SetModalHook([this](CWnd& dialog) {
            auto* backup = dynamic_cast<CBackupDlg*>(&dialog);
            if (!backup) {
                others.push_back(dialog.GetWindowText().str());
                dialog.EndModalLoop(IDCANCEL);
                return;
            }
            ++backupWindows;
            offeredFolder = backup->GetDlgItemText(IDC_BACKUP_FOLDER).str();
            if (!answer.folder.empty())
                backup->SetDlgItemText(IDC_BACKUP_FOLDER, answer.folder.c_str());
            backup->CheckDlgButton(IDC_BACKUP_ZIP, answer.zip ? BST_CHECKED : BST_UNCHECKED);
            vqtest::Click(*backup, answer.button);
            if (backup->IsWindowVisible())
                vqtest::Click(*backup, IDCANCEL);
            if (answer.afterClose)
                answer.afterClose();
        });
    }

    std::string Folder() const { return Path("backups"); }

    void SetBackupMode(long mode, const char* folder = nullptr, bool changedOnly = false) {
        COrderBackupSettings backup = orders->GetBackupSettings();
        backup.nDBMainMode = mode;
        backup.nDBMainDays = 7;
        backup.sDBBPath = folder ? folder : Folder().c_str();
        backup.bDBMainChanged = changedOnly;
        orders->SetBackupSettings(backup);
    }

    // The caption's close, as the user clicks it.
    void CloseByCaption() {
        window->GetWidget()->close();
        vqtest::ProcessPendingEvents();
    }

    QAction* MenuItem(int command) {
        for (QAction* top : window->GetMenuBar()->actions())
            for (QAction* item : top->menu()->actions())
                if (item->data().toInt() == command)
                    return item;
        return nullptr;
    }

    bool WindowEnded() { return window->GetResult() != -1; }

    // A window of its own over the named site, as the program opens one.
    void OpenOnSite(const char* site, long features = 7307198) {
        if (window)
            window->DestroyWindow();
        window.reset();
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->SetSiteSettings({site, site, true});
        vqtest::ChangeFeatures(*orders, features, 11);
        ASSERT_GT(orders->LoadViewsSilently(), 0);
        SetBackupMode(0);
        OpenWindow();
    }

    // A new home's settings over the program folder, the window's start asking as the user sees it.
    void StartAsANewHome() {
        LeaveSite();
        g_bBatchCommand = false;
        CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "CheckForViewsOnStart", false);
    }

    // Every item of the menu bar as it shows, each menu opened as the user opens it (its own
    // update runs then): the command's id, or 0 for a submenu, with its text and whether it is
    // enabled.
    struct ShownItem {
        int command;
        std::string text;
        bool enabled;
    };
    std::vector<ShownItem> OpenEveryMenu() {
        std::vector<ShownItem> items;
        std::function<void(QMenu&)> walk = [&](QMenu& menu) {
            menu.popup(QPoint(0, 0));
            vqtest::ProcessPendingEvents();
            for (QAction* action : menu.actions()) {
                if (action->isSeparator())
                    continue;
                items.push_back({action->menu() ? 0 : action->data().toInt(), action->text().toStdString(),
                                 action->isEnabled()});
                if (action->menu() && action->isEnabled())
                    walk(*action->menu());
            }
            menu.hide();
        };
        for (QAction* top : window->GetMenuBar()->actions())
            walk(*top->menu());
        return items;
    }

    std::string SitesFolder() const { return ProgramFolder() + "/websites"; }

    // File > Sites..., New..., a name, OK, OK: the way the no-site box names. A new site is a copy
    // of the master database the installation brings. The window's windows are recorded by caption.
    void MakeSiteFromTheMenu(const char* name, std::vector<std::string>& opened) {
        fs::create_directories(ProgramFolder() + "/Master");
        fs::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/Master/VQ_Orders.mdb",
                      ProgramFolder() + "/Master/VQ_Orders.mdb", fs::copy_options::overwrite_existing);
        CWnd::SetModalHook([&opened, name](CWnd& dialog) {
            opened.push_back(dialog.GetWindowText().str());
            if (dynamic_cast<CSiteNameDlg*>(&dialog)) {
                dialog.SetDlgItemText(IDC_SITE_NAME, name);
                vqtest::Click(dialog, IDOK);
            } else if (auto* chooser = dynamic_cast<CSitesDlg*>(&dialog)) {
                vqtest::Click(*chooser, IDC_SITES_CREATE);
                vqtest::Click(*chooser, IDOK);
            } else {
                dialog.EndModalLoop(IDCANCEL);
            }
        });
        MenuItem(ID_ORDERS_SITES)->trigger();
        vqtest::ProcessPendingEvents();
    }

    std::vector<std::string> Backups() { return vqtest::ListTree(Folder()); }

    // The orders in a backup file, unpacked first when it is a zip of one database.
    std::string OrdersInBackup(const std::string& name) {
        std::string database = Folder() + "/" + name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") {
            CStringArray files;
            const std::string into = Path("unpacked/" + name);
            EXPECT_EQ(ExtractZip(database.c_str(), into.c_str(), files, false, true), ZipDone);
            EXPECT_EQ(files.GetSize(), 1);
            database = into + "/VQ_Orders.mdb";
        }
        return vqtest::OrdersInDatabaseFile(database);
    }

    ClBackupAnswer answer;
    int backupWindows = 0;
    std::string offeredFolder;
    std::vector<std::string> others;
};

TEST_F(OrderListWndCloseTest, TheCloseBacksUpByTheModeThenSavesAndEnds) {
    struct Row {
        const char* what;
        long mode;
        const char* lastCheck; // null: none stored
        int backups;
    };
    const Row rows[] = {
        {"every close", 0, "[2026][3][14][9][0][0]", 1},
        {"by days, eight days since the last check", 1, "[2026][3][6][9][30][15]", 1},
        {"by days, never checked", 1, nullptr, 1},
        {"by days, three days since", 1, "[2026][3][11][9][30][15]", 0},
        {"never", 2, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        backupWindows = 0;
        CRegistryKey registry;
        registry.WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate",
                             row.lastCheck ? row.lastCheck : "");
        registry.WriteLong(RegKeyOrderProcessing, "", "RecordType", -7);
        SetBackupMode(row.mode);
        if (window)
            window->DestroyWindow();
        OpenWindow();
        CloseByCaption();
        EXPECT_EQ(backupWindows, row.backups);
        ASSERT_EQ(Backups().size(), static_cast<size_t>(row.backups));
        if (row.backups) {
            EXPECT_EQ(Backups()[0], "VQ_Orders My Shop 2026-03-14 09-30-15.mdb");
        }
        EXPECT_TRUE(WindowEnded());
        EXPECT_NE(registry.ReadLong(RegKeyOrderProcessing, "", "RecordType", -7), -7)
            << "the list state is saved";
        const CString stamp = registry.ReadString(RegKeyOrderProcessing, "", "LastExitCheckDate", "");
        if (row.mode == 1)
            EXPECT_EQ(stamp, FormatTimeStamp(CTime(2026, 3, 14, 9, 30, 15)))
                << "every close in mode 1 stamps";
        else
            EXPECT_EQ(stamp, row.lastCheck ? row.lastCheck : "");
    }
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_F(OrderListWndCloseTest, BackupsZippedOrNotHoldEveryOrderAndNoneReplacesAnother) {
    SetBackupMode(0, ".");
    OpenWindow();
    QAction* item = MenuItem(ID_ORDERS_BACKUP_DATABASE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "&Back up Database...");
    answer.folder = Folder();
    struct Row {
        bool zip;
        const char* made;
    };
    const Row rows[] = {{false, "VQ_Orders My Shop 2026-03-14 09-30-15.mdb"},
                        {false, "VQ_Orders My Shop 2026-03-14 09-30-15-2.mdb"},
                        {true, "VQ_Orders My Shop 2026-03-14 09-30-15-3.zip"},
                        {true, "VQ_Orders My Shop 2026-03-14 09-30-15-4.zip"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.made);
        answer.zip = row.zip;
        item->trigger();
        vqtest::ProcessPendingEvents();
        EXPECT_FALSE(WindowEnded()) << "the command does not close";
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str(),
                  "The order database was backed up to " + Folder() + "/" + row.made);
        // Seen whole, folder and all.
        const auto* bar = qobject_cast<QLabel*>(window->GetDlgItem(IDC_ORDERS_INFO_BAR)->GetWidget());
        ASSERT_NE(bar, nullptr);
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->text()), bar->contentsRect().width());
        EXPECT_EQ(OrdersInBackup(row.made), std::to_string(vqtest::kOrderListSiteOrders));
    }
    EXPECT_EQ(offeredFolder, Folder()) << "the folder chosen last comes back";
    EXPECT_EQ(Backups().size(), 4u);
    CRegistryKey registry;
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "", "DBBPath", ""), Folder().c_str());
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "DBMainZip", -1), 1);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "DBMainMode", -1), 0);
    EXPECT_EQ(orders->GetBackupSettings().sDBBPath, Folder().c_str());
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_F(OrderListWndCloseTest, ACancelledOrFailedBackupKeepsTheWindowOpenAndSavesNothing) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate", "[2026][1][1][0][0][0]");
    SetBackupMode(1);
    OpenWindow();
    // Mode 1 notes every close, whatever comes of it.
    auto settingsBut = [] {
        auto values = vqtest::AllRegistryValues();
        values.erase(vqtest::OrderKeyValue("", "LastExitCheckDate"));
        return values;
    };
    const auto before = settingsBut();
    window->m_cbRecordType.SetCurSel(0);

    answer.button = IDCANCEL;
    CloseByCaption();
    EXPECT_EQ(backupWindows, 1);
    EXPECT_FALSE(WindowEnded());
    EXPECT_FALSE(orders->IsClosing());
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(settingsBut(), before);

    // The folder goes between the window's check and the copy, as a pulled-out drive does.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate", "[2026][1][1][0][0][0]");
    answer = ClBackupAnswer{};
    answer.afterClose = [this] { fs::remove_all(Folder()); };
    CloseByCaption();
    EXPECT_EQ(backupWindows, 2);
    EXPECT_FALSE(WindowEnded());
    EXPECT_FALSE(orders->IsClosing());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string said = boxes.Shown()[0].text;
    EXPECT_EQ(said.rfind("The order database could not be backed up to " + Folder() + ".", 0), 0u) << said;
    EXPECT_NE(said.find("The window stays open"), std::string::npos) << said;
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "LastExitCheckDate", ""),
              "[2026][1][1][0][0][0]")
        << "the backup is still due at the next close";
    // The window's own values were confirmed with OK and are kept; nothing else is saved.
    auto kept = settingsBut();
    for (const char* name : {"DBBPath", "DBMainDays", "DBMainChanged", "DBMainMode", "DBMainZip"})
        EXPECT_EQ(kept.erase(vqtest::OrderKeyValue("", name)), 1u) << name;
    EXPECT_EQ(kept, before) << "neither the list state nor the other settings are saved";

    // With the folder back the close goes through.
    fs::create_directories(Folder());
    answer = ClBackupAnswer{};
    CloseByCaption();
    EXPECT_TRUE(WindowEnded());
    EXPECT_EQ(Backups().size(), 1u);
}

// "Only when the database has changed": a close over the database as the last backup left it makes
// no copy and says so; a change brings the next copy; the menu's command copies regardless.
TEST_F(OrderListWndCloseTest, OnlyWhenChangedSkipsTheCloseBackupOfAnUnchangedDatabase) {
    struct Row {
        const char* what;
        bool changeAnOrder;
        bool byMenu;
        size_t backups;
    };
    const Row rows[] = {{"first close", false, false, 1},
                        {"nothing changed", false, false, 1},
                        {"an order changed", true, false, 2},
                        {"nothing changed again", false, false, 2},
                        {"the menu's command", false, true, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.changeAnOrder) {
            ASSERT_TRUE(Db().ExecuteBound("UPDATE TOrder SET dTotalPaid = dTotalPaid + 1 WHERE nOrderSeq = ?",
                                          {CRecordset::Cell(1LL)}));
        }
        SetBackupMode(0, nullptr, true);
        if (window)
            window->DestroyWindow();
        OpenWindow();
        if (row.byMenu) {
            answer.folder = Folder();
            MenuItem(ID_ORDERS_BACKUP_DATABASE)->trigger();
            vqtest::ProcessPendingEvents();
        } else {
            CloseByCaption();
            EXPECT_TRUE(WindowEnded());
        }
        EXPECT_EQ(Backups().size(), row.backups);
        if (!row.byMenu && row.backups == Backups().size() &&
            std::string(row.what).rfind("nothing", 0) == 0) {
            EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str(),
                      "The order database has not changed since its last backup: no backup was made");
        }
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// The list's state after a close by each way and a new start over the same settings, as the
// program starts (the settings loaded, then the views).
TEST_F(OrderListWndCloseTest, EveryWayOfClosingBringsTheListStateBackAtTheNextStart) {
    enum class Way { Caption, FileExit, SiteChange };
    struct Row {
        const char* what;
        Way way;
    };
    AddSite("Second Shop");
    const Row rows[] = {
        {"caption", Way::Caption}, {"File > Exit", Way::FileExit}, {"another site", Way::SiteChange}};
    for (int n = 1; n <= 3; ++n) {
        const Row& row = rows[n - 1];
        SCOPED_TRACE(row.what);
        // Each row its own choices, so that none passes on what the one before saved.
        const int width0 = 100 + n * 10, width1 = 60 + n * 5;
        SetBackupMode(2);
        OpenWindow();
        window->m_cbView.SetCurSel(1);
        window->OnViewChange();
        window->m_cbRecordType.SetCurSel(n);
        window->m_cbFilterField.SetCurSel(n);
        window->OnFilterFieldChange();
        window->m_cbHighlightFilter.SetCurSel(n);
        window->m_cbDateChoice.SetCurSel(n + 1);
        ASSERT_GT(window->m_cbEmailTemplate.GetCount(), 3);
        window->m_cbEmailTemplate.SetCurSel(n);
        window->m_OrderList.SetColumnWidth(0, width0);
        window->m_OrderList.SetColumnWidth(1, width1);

        switch (row.way) {
        case Way::Caption:
            CloseByCaption();
            break;
        case Way::FileExit:
            MenuItem(ID_ORDERS_EXIT)->trigger();
            vqtest::ProcessPendingEvents();
            break;
        case Way::SiteChange:
            CWnd::SetModalHook([](CWnd& dialog) {
                auto* sites = dynamic_cast<CSitesDlg*>(&dialog);
                ASSERT_NE(sites, nullptr);
                sites->m_cbLocalSites.SetCurSel(sites->m_cbLocalSites.FindStringExact(-1, "Second Shop"));
                vqtest::Click(*sites, IDOK);
            });
            MenuItem(ID_ORDERS_SITES)->trigger();
            vqtest::ProcessPendingEvents();
            EXPECT_EQ(window->GetResult(), CWendleOrdersWnd::kSiteChangedResult);
            break;
        }
        ASSERT_TRUE(WindowEnded());

        window->DestroyWindow();
        window.reset();
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->LoadSettings(0);
        ASSERT_GT(orders->LoadViewsChecked(), 0);
        orders->LoadColourList();
        OpenWindow();
        EXPECT_EQ(window->m_cbView.GetCurSel(), 1);
        EXPECT_EQ(orders->GetOrderList().m_nCurrentView, 1);
        EXPECT_EQ(window->m_cbRecordType.GetCurSel(), n);
        EXPECT_EQ(window->m_cbFilterField.GetCurSel(), n);
        EXPECT_EQ(window->m_cbHighlightFilter.GetCurSel(), n);
        EXPECT_EQ(window->m_cbDateChoice.GetCurSel(), n + 1);
        EXPECT_EQ(window->m_cbEmailTemplate.GetCurSel(), n);
        EXPECT_EQ(window->m_OrderList.GetColumnWidth(0), width0);
        EXPECT_EQ(window->m_OrderList.GetColumnWidth(1), width1);

        // The next row starts from the first site with the views as the fixture wrote them.
        window->DestroyWindow();
        window.reset();
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->LoadSettings(0);
        ASSERT_GT(orders->LoadViewsChecked(), 0);
        orders->LoadColourList();
        CRegistryKey registry;
        for (const char* name : {"RecordType", "FilterField", "HighlightFilter", "DateChoiceFilter",
                                 "EmailTemplate", "CurrentView"})
            registry.WriteLong(RegKeyOrderProcessing, "", name, 0);
        orders->GetOrderList().m_nCurrentView = 0;
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// A start whose site cannot be opened: a site of the folder gone (the window's own words), or no
// site in the program folder at all, as in a new installation or a new home where nobody made one
// (what is missing and how to make it). Either way one box and nothing else: no database error, no
// tips; the list stays empty, and the close asks for no backup, ends the window and leaves the stored
// site as it was. The Sites window then makes the first site and the window opens on it.
TEST_F(OrderListWndCloseTest, AStartWithoutItsSiteSaysSoOnceAndClosesWithoutABackup) {
    StartAsANewHome();
    CRegistryKey registry;
    const std::string sites = SitesFolder();
    struct Row {
        const char* what;
        const char* site;
        bool noSites;
        std::string caption;
        std::string said;
    };
    const Row rows[] = {
        {"a site gone from a folder with others", "Closed Shop", false,
         "Fennick Order Processing - Closed Shop",
         "A Local site can't be accessed, please create a new site or select another"},
        {"no site in the program folder", "Website1", true, "Fennick Order Processing - no site yet",
         "There is no site yet in " + sites +
             ". A site holds the orders of one shop.\n\nTo make one, choose File > Sites..., press New..., "
             "type the site's name and press OK, then OK in the Sites window to open it."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.noSites)
            fs::remove_all(sites);
        const CString stored = registry.ReadString(RegKeyOrderProcessing, "", "Last Site", "(none)");
        const size_t before = boxes.Shown().size();
        OpenOnSite(row.site);
        std::vector<std::string> said;
        for (size_t i = before; i < boxes.Shown().size(); ++i)
            said.push_back(boxes.Shown()[i].text);
        EXPECT_EQ(said, std::vector<std::string>{row.said});
        EXPECT_FALSE(window->IsSiteAccessible());
        EXPECT_EQ(window->GetWindowText().str(), row.caption);
        EXPECT_EQ(window->GetRowCount(), 0);

        CloseByCaption();
        EXPECT_TRUE(WindowEnded());
        EXPECT_EQ(backupWindows, 0);
        EXPECT_EQ(boxes.Shown().size(), before + 1) << boxes.Shown().back().text;
        EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "", "Last Site", "(none)"), stored)
            << "a site never reached is no choice of the user's";
    }
    EXPECT_TRUE(others.empty()) << others.front();

    OpenOnSite("Website1");
    std::vector<std::string> opened;
    const size_t before = boxes.Shown().size();
    MakeSiteFromTheMenu("Corner Shop", opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"Sites", "New Site"}));
    EXPECT_EQ(window->GetResult(), CWendleOrdersWnd::kSiteChangedResult);
    EXPECT_EQ(boxes.Shown().size(), before) << boxes.Shown().back().text;
    ASSERT_TRUE(fs::exists(sites + "/Corner Shop/VQ_Orders.mdb"));
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "", "Last Site", ""), "Corner Shop");
    // The window opens again on it, as the program does after a change of site (quietly: its first
    // start's questions have tests of their own).
    g_bBatchCommand = true;
    OrderListStart::RecordFirstStartDone("Corner Shop");
    OpenOnSite("Corner Shop");
    EXPECT_TRUE(window->IsSiteAccessible());
    EXPECT_EQ(window->GetWindowText().str(), "Fennick Order Processing - Corner Shop");
    EXPECT_EQ(boxes.Shown().size(), before) << boxes.Shown().back().text;
}

// Without a site only what needs none acts. The menus grey the rest as they open, the toolbar and
// the window's buttons are grey, and a command that still arrives (a key, a posted command, an
// assistive tool's press) repeats the start's words, never a database error and never a window
// over the missing database. A site made from File > Sites enables everything again.
TEST_F(OrderListWndCloseTest, WithoutASiteOnlyTheCommandsThatNeedNoneAct) {
    StartAsANewHome();
    fs::remove_all(SitesFolder());
    constexpr long kEveryFeature = 0x7FFFFFFF;
    OpenOnSite("Website1", kEveryFeature);
    ASSERT_FALSE(window->IsSiteAccessible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string noSite = boxes.Shown()[0].text;

    std::set<int> commands;
    std::set<std::string> shownEnabled;
    for (const ShownItem& item : OpenEveryMenu()) {
        SCOPED_TRACE(item.text);
        if (item.command == 0) {
            EXPECT_FALSE(item.enabled) << "the Quick Export views need the site";
            continue;
        }
        commands.insert(item.command);
        EXPECT_EQ(item.enabled, !CWendleOrdersWnd::NeedsSite(item.command));
        if (item.enabled)
            shownEnabled.insert(item.text);
    }
    EXPECT_EQ(shownEnabled, (std::set<std::string>{"&Sites...", "SQL Server &Login...",
                                                   "Restore Se&ttings...", "E&xit", "&Command Line..."}));
    for (QAction* button : window->GetToolBar()->actions()) {
        if (button->isSeparator())
            continue;
        EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
        commands.insert(button->data().toInt());
    }
    for (QPushButton* button : window->GetWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        // The hidden ones have no command.
        if (button->isHidden())
            continue;
        const int id = ControlIdOf(button);
        EXPECT_FALSE(button->isEnabled() && CWendleOrdersWnd::NeedsSite(id)) << button->text().toStdString();
        commands.insert(id);
    }
    // What keys and the list's right-click menu post.
    for (int id : {ID_ORDERS_CLICKED_DETAILS, ID_ORDERS_SHOW_DETAILS, IDC_ORDERS_DELETE, IDC_ORDERS_FIND,
                   ID_ORDERS_ISSUE_REFUND, ID_ORDERS_COPY_CELL, ID_ORDERS_FILTER_CELL_EQUALS,
                   ID_ORDERS_ROW_COLOUR_FIRST, ID_ORDERS_QUICK_EXPORT_TICKS,
                   static_cast<int>(OrderListExport::kQuickExportFirst)})
        commands.insert(id);
    // The close has tests of its own.
    commands.erase(ID_ORDERS_EXIT);
    commands.erase(IDCANCEL);

    for (int command : commands) {
        SCOPED_TRACE(command);
        const size_t before = boxes.Shown().size();
        others.clear();
        window->PostCommand(command);
        vqtest::ProcessPendingEvents();
        ASSERT_FALSE(WindowEnded());
        std::vector<std::string> said;
        for (size_t i = before; i < boxes.Shown().size(); ++i)
            said.push_back(boxes.Shown()[i].text);
        if (CWendleOrdersWnd::NeedsSite(command)) {
            EXPECT_EQ(said, std::vector<std::string>{noSite});
            EXPECT_TRUE(others.empty()) << others.front();
        } else {
            EXPECT_TRUE(said.empty()) << said.front();
        }
    }
    EXPECT_EQ(backupWindows, 0);

    std::vector<std::string> opened;
    MakeSiteFromTheMenu("Corner Shop", opened);
    ASSERT_EQ(window->GetResult(), CWendleOrdersWnd::kSiteChangedResult);
    g_bBatchCommand = true;
    OrderListStart::RecordFirstStartDone("Corner Shop");
    OpenOnSite("Corner Shop", kEveryFeature);
    ASSERT_TRUE(window->IsSiteAccessible());
    for (const ShownItem& item : OpenEveryMenu())
        EXPECT_TRUE(item.enabled || item.text == "(no quick export views)") << item.text;
    for (QAction* button : window->GetToolBar()->actions())
        EXPECT_TRUE(button->isSeparator() || button->isEnabled()) << button->toolTip().toStdString();
    for (int id : {IDC_ORDERS_HIGHLIGHT_COLOURS, IDC_ORDERS_FIND, IDC_ORDERS_EXPORT_SETTINGS})
        EXPECT_TRUE(window->GetDlgItem(id)->IsWindowEnabled()) << id;
}

} // namespace
