// The order-list window's database upkeep offscreen over a real site: the restore command from a
// backup the import made or a plain copy of the file, a file that holds no order database refused,
// and the compact-and-repair window opened while the window shows the site.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "OrderListWindowSite.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/CompactRepair.h"
#include "Common/Ui/RepairDlg.h"
#include "Common/Ui/RestoreDlg.h"
#include "Common/Ui/SitesDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/import/ImportBackup.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/RunListRows.h"
#include "support/UiTestSupport.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each test drives the window by posting a menu command and then pumping events. Dialogs that open
// meanwhile are worked by a modal hook, and message boxes take the answers queued in boxes. The
// test's own connection from Db() counts as a user of the database file, so it is closed around
// steps that replace, copy, compact or read that file and opened again before the next query.
class OrderListWndDatabaseTest : public vqtest::OrderListWindowSite {
protected:
    // The pauses of the compaction and of the restore's file names move the fixture's clock.
    void SetUp() override {
        // The base set-up comes first because databaseSleeps takes the address of the fixture's
        // clock.
        OrderListWindowSite::SetUp();
        databaseSleeps.emplace(std::function<void(DWORD)>{}, &*clock);
    }
    void TearDown() override {
        // Dropped before the base tear-down, while the clock it points to is still there.
        databaseSleeps.reset();
        OrderListWindowSite::TearDown();
    }
    // Removes all orders but the first five, and shows the list as it is then.
    void LoseOrders() {
        // Order lines go before their orders, so no line is left without its order between the two
        // statements.
        Exec("DELETE FROM TOrderLine WHERE nOrderSeq > 5");
        Exec("DELETE FROM TOrder WHERE nOrderSeq > 5");
        // The deletes bypass the window, so its list is stale until this refill. A failed
        // assertion below leaves just this helper, and the calling test goes on.
        window->PostCommand(ID_ORDERS_REFILL_LIST);
        vqtest::ProcessPendingEvents();
        ASSERT_EQ(window->GetRowCount(), 5);
    }
    // The restore command with this file typed in its window, and the question answered.
    void RestoreFrom(const std::string& source, int answer) {
        Db().GetDatabase().Close();
        // The hook holds source by reference and runs while the posted command is processed below,
        // so it is removed before this method returns.
        CWnd::SetModalHook([&](CWnd& shown) {
            ASSERT_NE(dynamic_cast<CRestoreDlg*>(&shown), nullptr) << shown.GetWindowText().GetString();
            shown.SetDlgItemText(IDC_RESTORE_FILE, source.c_str());
            vqtest::Click(shown, IDOK);
        });
        // Queued before the command is processed, because the question comes up inside that
        // processing.
        boxes.Answer(answer);
        window->PostCommand(ID_ORDERS_RESTORE_DATABASE);
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());
    }
    std::string SiteFolderOfList() const { return ProgramFolder() + "/websites/My Shop"; }

    // Optional, so that it can start after the base set-up and end before the base tear-down
    // instead of living as long as the fixture.
    std::optional<vqtest::FakeSleep> databaseSleeps;
};

TEST_F(OrderListWndDatabaseTest, RestoreBringsBackEveryOrderOfABackupAndRefillsTheList) {
    OpenWindow();
    ASSERT_EQ(window->GetRowCount(), 50);
    const std::string backups = Path("backups");
    std::filesystem::create_directories(backups);
    // Counts and sums stand in for a row by row comparison. LoseOrders takes the leading count
    // from 50 to 5, so a restore that did nothing cannot match.
    const CString fingerprint =
        Value("SELECT COUNT(*) || '/' || SUM(nOrderSeq) || '/' || SUM(dGrandTotal) FROM TOrder") + "/" +
        Value("SELECT COUNT(*) FROM TOrderLine");
    ASSERT_TRUE(BackupOrderDatabase(backups.c_str(), "My Shop"));
    // Exactly one file must be there, since the next line takes the first name found as the
    // backup.
    ASSERT_EQ(vqtest::ListTree(backups).size(), 1u);
    const std::string zip = backups + "/" + vqtest::ListTree(backups).front();
    Db().GetDatabase().Close();
    const std::string copy = Path("copy.mdb");
    std::filesystem::copy_file(SiteFile(), copy);
    Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());

    struct ListRestoreCase {
        const char* name;
        std::string source;
    };
    // The second case starts from the database the first one restored, so it also shows that a
    // restored file can be changed and restored over again.
    for (const ListRestoreCase& c :
         std::vector<ListRestoreCase>{{"the import's backup zip", zip}, {"a plain copy of the file", copy}}) {
        SCOPED_TRACE(c.name);
        LoseOrders();
        // The list of boxes grows over both cases, so each case counts from here: with 2 shown
        // before, its question is at index 2 and its result at index 3.
        const size_t shownBefore = boxes.Shown().size();
        RestoreFrom(c.source, IDYES);

        EXPECT_EQ(Value("SELECT COUNT(*) || '/' || SUM(nOrderSeq) || '/' || SUM(dGrandTotal) FROM TOrder") +
                      "/" + Value("SELECT COUNT(*) FROM TOrderLine"),
                  fingerprint);
        EXPECT_EQ(window->GetRowCount(), 50) << "the list shows the restored orders";
        ASSERT_EQ(boxes.Shown().size(), shownBefore + 2);
        EXPECT_NE(boxes.Shown()[shownBefore].text.find("[My Shop]"), std::string::npos);
        EXPECT_EQ(boxes.Shown()[shownBefore + 1].text, "The database has been restored from " + c.source);
        EXPECT_EQ(orders->GetBackupSettings().sDatabaseToRestoreFrom, c.source.c_str());
    }
    // Each restore kept the database it replaced.
    int kept = 0;
    // The live VQ_Orders.mdb does not match, because the prefix ends in an underscore. Two
    // restores must leave two files, so their names have to differ.
    for (const std::string& name : vqtest::ListTree(SiteFolderOfList()))
        kept += name.find("VQ_Orders_") == 0 ? 1 : 0;
    EXPECT_EQ(kept, 2);
}

TEST_F(OrderListWndDatabaseTest, RestoreRefusesAFileWithoutOrdersAndLeavesTheDatabaseAsItWas) {
    OpenWindow();
    const std::string junk = Path("junk.mdb");
    vqtest::WriteWholeFile(junk, std::string(20000, 'J'));
    const std::string other = Path("other.mdb");
    {
        // The block ends this connection before the restore looks at the file. Creating a table
        // makes SQLite write a real database, one that opens but has no order tables.
        CDatabase foreign;
        foreign.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + other).c_str());
        foreign.ExecuteSQL("CREATE TABLE Notes (sText TEXT)");
    }
    struct RefusedCase {
        const char* name;
        std::string source;
        int answer;
        const char* words; // in the last box; empty: no box after the question
    };
    // The last case reuses the file of the second, so the answer No is all that differs: one box
    // is shown instead of two.
    const std::vector<RefusedCase> cases = {
        {"a file of junk", junk, IDYES, "is not an order database"},
        {"a SQLite file of another program", other, IDYES, "is not an order database"},
        {"the question answered No", other, IDNO, ""}};
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Db().GetDatabase().Close();
        // Whole bytes are compared rather than rows, so a file rewritten with the same orders
        // would fail too.
        const std::string bytes = vqtest::ReadWholeFile(SiteFile());
        Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());
        const size_t shownBefore = boxes.Shown().size();

        RestoreFrom(c.source, c.answer);

        // RestoreFrom has opened the connection again, so it is closed once more before the file
        // is read.
        Db().GetDatabase().Close();
        EXPECT_TRUE(vqtest::ReadWholeFile(SiteFile()) == bytes) << "the database file changed";
        Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());
        ASSERT_EQ(boxes.Shown().size(), shownBefore + (*c.words ? 2 : 1));
        if (*c.words) {
            const std::string& text = boxes.Shown().back().text;
            EXPECT_EQ(text.find("The database was not restored."), 0u) << text;
            EXPECT_NE(text.find(c.words), std::string::npos) << text;
        }
        EXPECT_EQ(OrderRowCount(), 50);
        EXPECT_EQ(window->GetRowCount(), 50);
    }
    // A kept copy such as VQ_Orders_ plus more text would be reported here, while names that
    // merely continue VQ_Orders.mdb pass.
    for (const std::string& name : vqtest::ListTree(SiteFolderOfList()))
        EXPECT_TRUE(name.find("VQ_") != 0 || name.find("VQ_Orders.mdb") == 0) << name << " left behind";
}

// The window's own connections are closed between actions, so its compact runs to the closing
// box; a connection another program keeps open (the test's own here) refuses it.
TEST_F(OrderListWndDatabaseTest, TheCompactCommandRunsWhileTheWindowShowsTheSiteUnlessAnotherHoldsIt) {
    OpenWindow();
    struct CompactCase {
        const char* name;
        bool otherHolder;
        const char* box;  // the start of the last box
        const char* line; // in the last line of the window's log
    };
    const std::vector<CompactCase> cases = {
        {"only the window", false, "Your database is now ", "Completed Compact and Repair"},
        {"another program holds the file", true, "You cannot compact and repair the order database",
         "with errors"}};
    for (const CompactCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.otherHolder)
            Db().GetDatabase().Close();
        // Confirms the starting state, so that the outcome below can be put down to the open
        // connection.
        EXPECT_EQ(DatabaseFileInUse(SiteFile().c_str()), c.otherHolder);
        std::vector<std::string> lines;
        CWnd::SetModalHook([&](CWnd& shown) {
            ASSERT_NE(dynamic_cast<CRepairDlg*>(&shown), nullptr) << shown.GetWindowText().GetString();
            EXPECT_EQ(shown.GetDlgItemText(IDC_REPAIR_ORDERS), "50");
            vqtest::Click(shown, IDC_REPAIR_COMPACT);
            // Events are pumped inside the dialog so that the log is complete, and its rows are
            // copied out before OK closes the window.
            vqtest::ProcessPendingEvents();
            lines =
                vqtest::RunListRows(static_cast<QListWidget*>(shown.GetDlgItem(IDC_REPAIR_LOG)->GetWidget()));
            vqtest::Click(shown, IDOK);
        });
        const size_t shownBefore = boxes.Shown().size();
        window->PostCommand(ID_ORDERS_COMPACT_DATABASE);
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        if (!c.otherHolder)
            Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());

        // The number of boxes is left open; the last one must be new, and it tells the outcome.
        ASSERT_GT(boxes.Shown().size(), shownBefore);
        EXPECT_EQ(boxes.Shown().back().text.find(c.box), 0u) << boxes.Shown().back().text;
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.line), std::string::npos) << lines.back();
        EXPECT_EQ(OrderRowCount(), 50);
    }
}

TEST_F(OrderListWndDatabaseTest, TheWindowRecordsItsDatabaseForTheNextCompactionAtStart) {
    OpenWindow();
    const CString recorded = CRegistryKey().ReadString(RegKeyOrderProcessing, "", "LastDatabaseUsed", "");
    ASSERT_FALSE(recorded.IsEmpty());
    // Compares the files themselves, so a different spelling of the same path passes.
    EXPECT_TRUE(std::filesystem::equivalent(recorded.GetString(), SiteFile())) << recorded.GetString();
    // The window and then the test's connection let go of the file, as an open connection would
    // make the compaction fail.
    window->DestroyWindow();
    window.reset();
    Db().GetDatabase().Close();

    EXPECT_TRUE(CompactOrderDatabaseAtStart());
    Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect());
    EXPECT_EQ(OrderRowCount(), 50);
}

} // namespace
