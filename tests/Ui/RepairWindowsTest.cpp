// The compact-and-repair and restore windows offscreen over a real site database: the statistics,
// a compaction from the window with its lines in the window's list, the database version set by
// hand, and the restore window's checks and file chooser.
#include "Common/Ui/RepairDlg.h"
#include "Common/Ui/RestoreDlg.h"

#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/CompactRepair.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/DatabaseVersionDlg.h"
#include "Common/Ui/SitesDialogIds.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiMessageBox.h"
#include "Platform/Win/MessageBox.h"
#include "support/FakeClock.h"
#include "support/RunListRows.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the repair and restore windows over a site database. A test queues one function per modal
// window it expects, in the order of opening, and the modal hook hands each window to the function
// at the front of the queue.
class RepairWindowsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        vqtest::ScreenshotFolder() = Path("screenshots");
        // The folder must exist before the tests save screenshots into it.
        std::filesystem::create_directories(vqtest::ScreenshotFolder());
        g_Log.SetListBox(nullptr);
        CWnd::SetModalHook([this](CWnd& window) {
            // A window nobody queued a function for fails the test and names itself by its title.
            ASSERT_FALSE(windows.empty()) << window.GetWindowText().GetString();
            auto next = windows.front();
            // Taken off the queue before it is called, because the function may click a button
            // that opens a further modal window. That window enters this hook again and must find
            // the next function, not the same one.
            windows.pop_front();
            next(window);
        });
    }
    void TearDown() override {
        // The hooks, the log's list box and its silent mode are global, so they are put back
        // before the database is torn down; the modal hook also refers to this fixture.
        CWnd::SetModalHook(nullptr);
        SetFileDialogHandler(nullptr);
        g_Log.SetListBox(nullptr);
        g_Log.SetSilent(false);
        SiteDatabaseTest::TearDown();
    }

    // Orders with long notes; deleting most of them leaves free pages for the compaction.
    void AddRepairRows() {
        // One transaction around the 200 inserts, so they are committed together.
        Exec("BEGIN TRANSACTION");
        for (int i = 1; i <= 200; ++i) {
            CString sql;
            // The note is one letter repeated 3000 times, picked by the row number: row 1 gets
            // 'b', row 25 'z', row 26 'a'.
            sql.Format("INSERT INTO TOrder (nOrderSeq, sSalesNum, mNotes) VALUES (%d, 'R%04d', '%s')", i, i,
                       std::string(3000, static_cast<char>('a' + i % 26)).c_str());
            Exec(sql);
        }
        Exec("COMMIT");
        // Rows 1 to 12 stay. The 188 deleted ones held 188 * 3000 = 564000 characters of notes,
        // about 0.54 MBytes, enough to show in a size text with two decimals.
        Exec("DELETE FROM TOrder WHERE nOrderSeq > 12");
        for (int i = 1; i <= 4; ++i) {
            CString sql;
            sql.Format("INSERT INTO TCustomer (nCustSeq, sName) VALUES (%d, 'Customer %d')", i, i);
            Exec(sql);
        }
        Exec("INSERT INTO TProductMain (nID) VALUES (1)");
    }
    static std::string SizeText(const std::string& file) {
        CString text;
        // 1048576 is 1024 * 1024, so a file of 1572864 bytes reads "1.50 MBytes". The text has to
        // match what the window shows, as the two are compared as strings.
        text.Format("%.2f MBytes", std::filesystem::file_size(file) / 1048576.0);
        return text.GetString();
    }
    static std::vector<std::string> ListLines(CWnd& window, int id) {
        // Pending events are handled first, so the rows are read from an up-to-date list.
        vqtest::ProcessPendingEvents();
        return vqtest::RunListRows(static_cast<QListWidget*>(window.GetDlgItem(id)->GetWidget()));
    }

    std::deque<std::function<void(CWnd&)>> windows;
    vqtest::FakeClock repairClock{2026, 12, 16, 9, 0, 0};
    // Takes the address of the clock, which is therefore declared before it.
    vqtest::FakeSleep repairSleeps{{}, &repairClock};
};

TEST_F(RepairWindowsTest, TheWindowShowsTheStatisticsAndCompactsKeepingEveryRow) {
    AddRepairRows();
    // The compaction refuses to run while the database is open, so the fixture's own connection is
    // closed first. The size is measured after that.
    Db().GetDatabase().Close();
    const std::string sizeBefore = SizeText(SiteFile());
    std::vector<std::string> lines;
    std::string sizeAfterRun;

    // Queued before DoModal, since the function runs inside that call. Texts and list lines are
    // copied out here because the window's controls are not available once it has closed.
    windows.push_back([&](CWnd& window) {
        EXPECT_EQ(window.GetDlgItemText(IDC_REPAIR_CUSTOMERS), "4");
        EXPECT_EQ(window.GetDlgItemText(IDC_REPAIR_ORDERS), "12");
        EXPECT_EQ(window.GetDlgItemText(IDC_REPAIR_PRODUCTS), "1");
        EXPECT_EQ(window.GetDlgItemText(IDC_REPAIR_SIZE), sizeBefore.c_str());
        CString level;
        level.Format("%d", kOrderDatabaseLevel);
        EXPECT_EQ(window.GetDlgItemText(IDC_REPAIR_LEVEL), level);
        vqtest::Grab(window, "repair-215");
        vqtest::Click(window, IDC_REPAIR_COMPACT);
        lines = ListLines(window, IDC_REPAIR_LOG);
        sizeAfterRun = window.GetDlgItemText(IDC_REPAIR_SIZE).GetString();
        vqtest::Grab(window, "repair-215-after");
        vqtest::Click(window, IDOK);
    });
    CRepairDlg dialog(false);
    EXPECT_EQ(dialog.DoModal(), IDOK);

    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("Starting Compact and Repair"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("Completed Compact and Repair"), std::string::npos);
    // A run that failed also ends with a "Completed" line, so the absence of "with errors" is
    // checked separately.
    EXPECT_EQ(lines.back().find("with errors"), std::string::npos) << lines.back();
    EXPECT_EQ(sizeAfterRun, SizeText(SiteFile())) << "the window shows the compacted size";
    EXPECT_NE(sizeAfterRun, sizeBefore);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // A result of 0 from find means that the text begins with these words; what follows them is
    // left open.
    EXPECT_EQ(boxes.Shown()[0].text.find("Your database is now"), 0u) << boxes.Shown()[0].text;
    // The window must take its list away from the log when it closes, or later log lines would go
    // to a control that is gone.
    EXPECT_EQ(g_Log.GetListBox(), nullptr);

    CDBAccess after;
    EXPECT_EQ(after.QueryLong("SELECT COUNT(*) FROM TOrder"), 12);
    // A row count alone would miss damaged notes, so their lengths are added up as well: 12 * 3000
    // = 36000.
    EXPECT_EQ(after.QueryLong("SELECT SUM(LENGTH(mNotes)) FROM TOrder"), 12 * 3000);
    EXPECT_EQ(after.QueryLong("SELECT COUNT(*) FROM TCustomer"), 4);
}

// The window's messages reach the person who pressed its button as boxes, through the real
// handler, though the run is silent so that its reports land in its list; none of them is a list
// line. The compaction at start-up, which nobody watches, writes them as lines.
TEST_F(RepairWindowsTest, TheWindowsMessagesAreRealBoxesAndAtStartUpLines) {
    AddRepairRows();
    RequestOffscreenDisplay(true);
    // Puts the real box handler in place and keeps the scripted one it displaced. The destructor
    // gives it back even when a failed assertion leaves the test early.
    struct RealBoxes {
        RealBoxes() : scripted(SetMessageBoxHandler(UiMessageBox)) {}
        ~RealBoxes() { SetMessageBoxHandler(scripted); }
        MessageBoxHandler scripted;
    } realBoxes;
    // Answers each box as a person would, once it is up.
    std::vector<std::string> shown;
    // A real box holds up the code that opened it until it is answered, so the answer has to come
    // from a timer that fires inside the box's own event loop.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer also fires when no box is up or when one is not yet drawn; the next tick, 10
        // ms later, looks again.
        if (!box || !box->isVisible())
            return;
        shown.push_back(box->text().toStdString());
        vqtest::SaveScreenshot(box, "repair-box-" + std::to_string(shown.size()));
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();

    struct BoxCase {
        const char* name;
        bool databaseOpen;
        const char* box;
    };
    // The order matters: the second case closes the database and it stays closed for the rest of
    // the loop, so the case that needs it open has to come first.
    const std::vector<BoxCase> cases = {
        {"another user has the database open", true, "You cannot compact and repair the order database"},
        {"the compaction worked", false, "Your database is now "},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        if (!c.databaseOpen)
            Db().GetDatabase().Close();
        std::vector<std::string> lines;
        windows.push_back([&](CWnd& window) {
            vqtest::Click(window, IDC_REPAIR_COMPACT);
            lines = ListLines(window, IDC_REPAIR_LOG);
            vqtest::Click(window, IDOK);
        });
        CRepairDlg dialog(false);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].find(c.box), 0u) << shown[0];
        ASSERT_FALSE(lines.empty());
        // The message belongs in the box, so no line of the list may repeat it.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(c.box), std::string::npos) << line;
        // Compares two truth values: the last line speaks of errors exactly when the database was
        // open.
        EXPECT_EQ(lines.back().find("with errors") != std::string::npos, c.databaseOpen) << lines.back();
    }
    EXPECT_TRUE(boxes.Shown().empty()) << "the scripted answers stood aside";

    shown.clear();
    // Opened again so that the compaction at start-up meets the same obstacle as the first case.
    // It has to report failure, and its message must turn up in the log file without a box.
    Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());
    // The start-up compaction has no window to pick a file in and learns the database from this
    // value.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastDatabaseUsed", SiteFile().c_str());
    EXPECT_FALSE(CompactOrderDatabaseAtStart());
    EXPECT_TRUE(shown.empty());
    const std::string log = vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt");
    EXPECT_NE(log.find("You cannot compact and repair the order database"), std::string::npos) << log;
}

TEST_F(RepairWindowsTest, TheVersionButtonStoresTheLevelAndSaysToRestart) {
    struct VersionCase {
        const char* name;
        int answer;
        long storedAfter;
        bool restartMessage;
    };
    const std::vector<VersionCase> cases = {{"OK with 20", IDOK, 20, true},
                                            {"Cancel", IDCANCEL, kOrderDatabaseLevel, false}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case; otherwise the 20 from the first case would still be there
        // when Cancel is tried.
        ASSERT_TRUE(SetStoredOrderDatabaseLevel(kOrderDatabaseLevel));
        std::vector<std::string> hints;
        std::string shownLevel;
        CString current;
        current.Format("%d", kOrderDatabaseLevel);
        // The functions are queued in the order the windows open: the repair window first, then
        // the version window its button brings up, then the restart message if one is due. The
        // latter two run during the click in the first.
        windows.push_back([&](CWnd& window) {
            vqtest::Click(window, IDC_REPAIR_LEVEL);
            // Read once the click has returned, when the version window is closed and the label
            // shows the outcome.
            shownLevel = window.GetDlgItemText(IDC_REPAIR_LEVEL).GetString();
            vqtest::Click(window, IDOK);
        });
        windows.push_back([&](CWnd& window) {
            // The cast to a reference throws if the window that opened is of another type, so a
            // wrong order of windows does not pass unnoticed.
            auto& version = dynamic_cast<CDatabaseVersionDlg&>(window);
            EXPECT_EQ(version.GetDlgItemText(IDC_DATABASE_VERSION), current);
            version.SetDlgItemText(IDC_DATABASE_VERSION, "20");
            vqtest::Click(version, c.answer);
        });
        // Nothing is queued for Cancel, so a restart message there would fail in the modal hook.
        if (c.restartMessage)
            windows.push_back([&](CWnd& window) {
                auto& hint = dynamic_cast<CAssistantMessageDlg&>(window);
                hints.push_back(hint.m_strMessage.GetString());
                hint.EndDialog(IDOK);
            });
        CRepairDlg dialog(false);
        dialog.DoModal();
        // A function left over means that an expected window did not open. The queue is then
        // emptied so that it cannot answer a window of the next case.
        EXPECT_TRUE(windows.empty());
        windows.clear();

        EXPECT_EQ(GetStoredOrderDatabaseLevel(), c.storedAfter);
        EXPECT_EQ(shownLevel, std::to_string(c.storedAfter));
        if (c.restartMessage) {
            EXPECT_EQ(hints, std::vector<std::string>{kRestartForLevelMessage});
        }
    }
}

TEST_F(RepairWindowsTest, TheRestoreWindowChecksThePathAndBrowsesFromTheSiteFolder) {
    const std::string existing = Path("backup.zip");
    vqtest::WriteWholeFile(existing, "zip");
    struct RestoreCase {
        std::string typed;
        const char* message; // empty: the window closes with OK
    };
    const std::vector<RestoreCase> cases = {{"", "Please enter a file to restore from"},
                                            {Path("missing.zip"), "The file does not exist"},
                                            {existing, ""}};
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh set of scripted answers per case, so the count of boxes starts at zero.
        vqtest::ScriptedMessageBoxes restoreBoxes;
        bool stayedOpen = false;
        windows.push_back([&](CWnd& window) {
            window.SetDlgItemText(IDC_RESTORE_FILE, c.typed.c_str());
            vqtest::Click(window, IDOK);
            // Still true after OK when the window has refused the path; it then has to be ended by
            // hand, or it would go on waiting for an answer.
            stayedOpen = window.ContinueModal();
            if (stayedOpen) {
                vqtest::Grab(window, "restore-203");
                dynamic_cast<CDialog&>(window).EndDialog(IDCANCEL);
            }
        });
        CRestoreDlg dialog("/data/shop");
        const INT_PTR result = dialog.DoModal();
        if (*c.message) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(restoreBoxes.Shown().size(), 1u);
            EXPECT_EQ(restoreBoxes.Shown()[0].text, c.message);
            // The low four bits of a box type hold its buttons; the mask leaves out the icon and
            // other flags.
            EXPECT_EQ(restoreBoxes.Shown()[0].type & 0xF, static_cast<UINT>(MB_OKCANCEL));
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.m_strPath, c.typed.c_str());
            EXPECT_TRUE(restoreBoxes.Shown().empty());
        }
    }

    // Browsing starts in the folder while no path is typed, else at the path.
    std::vector<FileDialogRequest> requests;
    // Plays the file chooser: notes what it was asked, picks the existing file and returns true
    // for a choice made.
    SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        requests.push_back(request);
        chosen = existing.c_str();
        return true;
    });
    std::string shown;
    windows.push_back([&](CWnd& window) {
        // Two clicks in a row cover both starting points. The first finds the path empty and
        // starts in the folder; its answer fills the path, from which the second one starts.
        vqtest::Click(window, IDC_RESTORE_BROWSE);
        vqtest::Click(window, IDC_RESTORE_BROWSE);
        shown = window.GetDlgItemText(IDC_RESTORE_FILE).GetString();
        dynamic_cast<CDialog&>(window).EndDialog(IDCANCEL);
    });
    CRestoreDlg browsing("/data/shop");
    browsing.DoModal();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].open);
    // The folder given to the window, followed by "/.".
    EXPECT_EQ(requests[0].initialPath, "/data/shop/.");
    EXPECT_EQ(requests[1].initialPath, existing.c_str());
    EXPECT_EQ(requests[0].defaultExtension, "*.mdb");
    EXPECT_EQ(requests[0].filter, "MDB Files (*.mdb)|*.mdb|ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|");
    // Only these two flags are compared, so others may be set as well.
    EXPECT_EQ(requests[0].flags & (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_EQ(shown, existing);
}

TEST_F(RepairWindowsTest, TheStartUpModeCompactsTheLastDatabaseUsedWithoutAWindowOrABox) {
    AddRepairRows();
    Db().GetDatabase().Close();
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastDatabaseUsed", SiteFile().c_str());
    // Compared in bytes here, as no window gives a size text.
    const auto before = std::filesystem::file_size(SiteFile());

    // No function is queued for a window, so one that opened would fail in the modal hook. The
    // result is true for a compaction that worked, against false when the database is in use.
    EXPECT_TRUE(CompactOrderDatabaseAtStart());
    EXPECT_LT(std::filesystem::file_size(SiteFile()), before);
    EXPECT_TRUE(boxes.Shown().empty());
    CDBAccess after;
    EXPECT_EQ(after.QueryLong("SELECT COUNT(*) FROM TOrder"), 12);
}

} // namespace
