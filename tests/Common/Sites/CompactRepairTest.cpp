/*
 * Checks compaction and repair of the order database and the restoring of a backup, on a real
 * SQLite file in a site folder. Compaction first makes sure nobody else has the file open, then
 * makes a zipped backup, repairs, and puts a compacted copy in place. Restoring checks the source,
 * swaps it in, upgrades it to the current level and puts the old file back if that fails. The
 * fixture's own connection counts as a user of the file, so tests close it before such a run and
 * open it again to look at the rows. File names carry the time, which a fake clock sets and the
 * faked pauses move on.
 */
#include "Common/Sites/CompactRepair.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/Database.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Looks 50 times a second for a file that another process uses as a signal, and gives up after
// about the given number of seconds.
bool WaitForCompactPath(const std::string& path, int seconds) {
    for (int i = 0; i < seconds * 50; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Opens the database file, reads it, says so through a file and keeps it open until told to stop.
VQ_CHILD(hold_order_database_open) {
    // The arguments are the database file, the journal mode, the file that reports readiness and
    // the file that asks for the end.
    CDatabase db;
    db.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + args.at(0) + ";JournalMode=" + args.at(1)).c_str());
    db.SetStatementRewriter(nullptr);
    // The file has really been read by the time the ready file appears. Merely opening the
    // connection would not be enough in write-ahead mode, where the first read is what makes it
    // visible to others.
    db.ExecuteSQL("SELECT COUNT(*) FROM TOrder");
    vqtest::WriteWholeFile(args.at(2), "ready");
    // The connection lives until this function returns, so the wait is what keeps the database
    // open. A status of 1 means that nobody asked it to stop within 60 seconds.
    return WaitForCompactPath(args.at(3), 60) ? 0 : 1;
}

// Each test gets a site database, a clock at 14:05:02 on 31 March 2009 and a list box for the
// run's log lines.
class CompactRepairTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        g_Log.SetListBox(nullptr);
    }
    // The log is global, so a test that fails half-way must not leave its list box or the silent
    // setting to the next one.
    void TearDown() override {
        g_Log.SetListBox(nullptr);
        g_Log.SetSilent(false);
        SiteDatabaseTest::TearDown();
    }

    std::string SiteFolder() const { return ProgramFolder() + "/websites/My Shop"; }
    // The stamped path without its extension. A run starts at second 02 and pauses twice for a
    // second, so Timed(2) is the backup, Timed(3) the compacted copy and Timed(4) the old file
    // moved aside.
    std::string Timed(int second) const {
        char name[64];
        std::snprintf(name, sizeof name, "/VQ_Orders_200903311405%02d", second);
        return SiteFolder() + name;
    }

    // Orders with long notes, so that deleting some leaves free pages behind.
    void AddOrders(int first, int count) {
        Exec("BEGIN TRANSACTION");
        // Each note is 2000 characters of one letter, so 400 orders hold about 800,000 characters.
        // The sales number is padded with zeros, which makes its text order the same as its number
        // order.
        for (int i = first; i < first + count; ++i) {
            CString sql;
            sql.Format("INSERT INTO TOrder (nOrderSeq, sSalesNum, mNotes) VALUES (%d, 'S%05d', '%s')", i, i,
                       std::string(2000, static_cast<char>('a' + i % 26)).c_str());
            Exec(sql);
        }
        Exec("COMMIT");
    }
    // What the rows hold, so that a lost or changed row shows.
    CString Fingerprint() {
        // Orders 1 to 100 as AddOrders makes them give 100/5050/200000/S00100.
        return Value("SELECT COUNT(*) FROM TOrder") + "/" + Value("SELECT SUM(nOrderSeq) FROM TOrder") + "/" +
               Value("SELECT SUM(LENGTH(mNotes)) FROM TOrder") + "/" +
               Value("SELECT MAX(sSalesNum) FROM TOrder");
    }
    // The fixture's own connection would count as another user of the file.
    void CloseOwn() { Db().GetDatabase().Close(); }
    // Connects afresh, so what is read afterwards comes from the file that now stands at the
    // site's path, not from the one that was replaced.
    void OpenOwn() { Db().GetDatabase().OpenEx(CDBAccess::BuildDefaultConnect()); }

    // Closes the fixture's connection for the run, as it would otherwise be refused, and leaves it
    // open again whatever the result. A test that wants the bytes of the file afterwards has to
    // close it once more.
    bool RunCompaction(bool startUpMode = false) {
        CloseOwn();
        bool ok = CompactAndRepairOrderDatabase(&list, startUpMode);
        OpenOwn();
        return ok;
    }
    // Looks for the text anywhere in a line, so time stamps and indents do not matter.
    bool HasLine(const std::string& text) const {
        for (const CString& line : list.Lines())
            if (std::string(line.GetString()).find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string LastLine() const { return list.Lines().empty() ? "" : list.Lines().back().GetString(); }

    vqtest::FakeClock clock{2009, 3, 31, 14, 5, 2};
    std::vector<DWORD> pauses;
    // Notes each pause instead of waiting, and moves the clock on by it. It refers to pauses and
    // clock, so it has to be declared after them.
    vqtest::FakeSleep sleeps{[this](DWORD ms) { pauses.push_back(ms); }, &clock};
    CMemoryListBox list;
};

TEST_F(CompactRepairTest, CompactionKeepsEveryRowShrinksTheFileAndLeavesOnlyTheBackupZip) {
    // Three quarters of the orders are deleted again. SQLite keeps the freed pages in the file, so
    // the file stays large until it is compacted.
    AddOrders(1, 400);
    Exec("DELETE FROM TOrder WHERE nOrderSeq > 100");
    CString before = Fingerprint();
    ASSERT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "100");
    CloseOwn();
    // Measured with the connection closed, since closing the last one lets SQLite write a
    // write-ahead log back into the file.
    auto oldSize = fs::file_size(SiteFile());

    ASSERT_TRUE(RunCompaction());
    auto newSize = fs::file_size(SiteFile());
    // With 100 of 400 orders left, the new file must be less than half the size of the old one.
    EXPECT_LT(newSize * 2, oldSize);
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_EQ(Value("PRAGMA integrity_check"), "ok");

    // Names are stamped to the second, so without a pause before each new name the files of one
    // run would collide.
    EXPECT_EQ(pauses, (std::vector<DWORD>{1000, 1000}));
    std::vector<std::string> expected{"VQ_Orders.mdb", "VQ_Orders_20090331140502.zip"};
    std::vector<std::string> left;
    // The connection that RunCompaction opened again may have its -wal and -shm files beside the
    // database, and these are not leftovers of the run.
    for (const std::string& name : vqtest::ListTree(SiteFolder()))
        if (name.find("VQ_Orders") == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            left.push_back(name);
    EXPECT_EQ(left, expected) << "the compacted copy and the old file are gone";

    for (const std::string& line :
         std::vector<std::string>{"Starting Compact and Repair", "Zipped OK!", "Repaired OK!",
                                  "Compacting database to: " + Timed(3) + ".mdb", "to : " + Timed(4) + ".mdb",
                                  "Database copied (and successfully compacted))"})
        EXPECT_TRUE(HasLine(line)) << line;
    EXPECT_NE(LastLine().find("Completed Compact and Repair"), std::string::npos);
    EXPECT_EQ(LastLine().find("with errors"), std::string::npos);
    EXPECT_EQ(g_Log.GetListBox(), nullptr) << "the run log gets its own box back";
    EXPECT_FALSE(g_Log.IsSilent());

    // The percentage is the part saved of the old size: from 0.80 to 0.20 MBytes it would be
    // 75.00% smaller.
    double oldMb = oldSize / 1048576.0, newMb = newSize / 1048576.0;
    CString closing;
    closing.Format("Your database is now %.2f MBytes in size (%.2f%% smaller)", newMb,
                   (oldMb - newMb) * 100 / oldMb);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, closing.GetString());
}

// The index is damaged while the table's rows stay whole, which is the kind of harm that
// rebuilding can put right without loss.
TEST_F(CompactRepairTest, RepairRebuildsADamagedIndexAndKeepsTheRows) {
    AddOrders(1, 50);
    Exec("CREATE INDEX ixSalesNum ON TOrder (sSalesNum)");
    CString before = Fingerprint();
    CloseOwn();
    {
        // Point the index at another column behind SQLite's back.
        CDatabase raw;
        raw.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + SiteFile()).c_str());
        raw.SetStatementRewriter(nullptr);
        // SQLite refuses changes to sqlite_master unless this is on. The update alters the index's
        // definition but not its entries, which still hold sales numbers, so the two no longer
        // agree.
        raw.ExecuteSQL("PRAGMA writable_schema = ON");
        raw.ExecuteSQL("UPDATE sqlite_master SET sql = 'CREATE INDEX ixSalesNum ON TOrder (nOrderSeq)' "
                       "WHERE name = 'ixSalesNum'");
    }
    OpenOwn();
    // Makes sure that the damage is there, as the checks after the run would prove nothing
    // otherwise.
    ASSERT_NE(Value("PRAGMA integrity_check"), "ok");

    ASSERT_TRUE(RunCompaction());
    EXPECT_TRUE(HasLine("Repaired OK!"));
    EXPECT_EQ(Value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_EQ(Value("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = 'S00042'"), "42");
}

// Each case holds the database open in another way and runs the compaction meanwhile. The run must
// end with one message, no copy made and not a byte of the database changed.
TEST_F(CompactRepairTest, ADatabaseSomeoneHasOpenIsRefusedBeforeAnythingIsCopied) {
    AddOrders(1, 20);
    struct Case {
        const char* name;
        // Gets the step to carry out and must call it while the database is held open.
        std::function<void(const std::function<void()>&)> whileOpen;
    };
    // Builds a holder for one journal mode. The lambda it returns is called long after this call
    // has ended, so it keeps its own copy of the journal pointer.
    auto inOtherProcess = [this](const char* journal) {
        return [this, journal](const std::function<void()>& run) {
            std::string ready = Path(std::string("ready-") + journal),
                        done = Path(std::string("done-") + journal);
            // Written by the thread and read after join, so no lock is needed.
            int status = -1;
            std::thread child([&] {
                status =
                    vqtest::RunChildren({{"hold_order_database_open", {SiteFile(), journal, ready, done}}});
            });
            // If the child never gets ready, the step is skipped, but the done file is still
            // written and the thread joined. The assertion comes after that, because leaving with
            // the thread unjoined would end the whole test program.
            bool started = WaitForCompactPath(ready, 30);
            if (started)
                run();
            vqtest::WriteWholeFile(done, "done");
            child.join();
            ASSERT_TRUE(started);
            EXPECT_EQ(status, 0);
        };
    };
    std::vector<Case> cases{
        {"a connection of this process", [](const std::function<void()>& run) { run(); }},
        {"another process reading in write-ahead mode", inOtherProcess("WAL")},
        // In rollback-journal mode an idle connection holds no lock at all.
        {"another process idle in rollback-journal mode", inOtherProcess("DELETE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ResetContent();
        // A fresh set of boxes for each case, so that exactly one can be expected each time.
        vqtest::ScriptedMessageBoxes caseBoxes;
        bool thisProcess = std::string(c.name) == "a connection of this process";
        // In the first case the fixture's connection is itself the other user. In the others it is
        // closed, so that the child process alone is the reason for the refusal.
        if (!thisProcess)
            CloseOwn();
        std::string bytes;
        // Starts as true, so a case in which the compaction was never run fails the check below.
        bool ok = true;
        c.whileOpen([&] {
            // Read while held: a holder in rollback-journal mode rewrites the header when it opens.
            bytes = vqtest::ReadWholeFile(SiteFile());
            ok = CompactAndRepairOrderDatabase(&list, false);
            std::string after = vqtest::ReadWholeFile(SiteFile());
            EXPECT_TRUE(after == bytes) << "the database file changed";
        });
        if (!thisProcess)
            OpenOwn();
        EXPECT_FALSE(ok);
        ASSERT_EQ(caseBoxes.Shown().size(), 1u);
        EXPECT_NE(caseBoxes.Shown()[0].text.find("another application has the database open"),
                  std::string::npos);
        EXPECT_FALSE(HasLine("Copying existing database"));
        EXPECT_NE(LastLine().find("Completed Compact and Repair (with errors)"), std::string::npos);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "20");
        // The underscore after the name marks a stamped copy, so the database itself does not
        // match.
        for (const std::string& name : vqtest::ListTree(SiteFolder()))
            EXPECT_EQ(name.find("VQ_Orders_"), std::string::npos) << name;
    }
}

// Without a backup there must be no repair, as a repair that goes wrong could not be undone.
TEST_F(CompactRepairTest, AFailedBackupStopsBeforeTheRepair) {
    AddOrders(1, 10);
    // A folder where the backup copy should go makes the copy fail.
    vqtest::WriteWholeFile(Timed(2) + ".mdb/in-the-way", "x");
    // The bytes are read with no connection open, both here and after the run, so that they are
    // compared in the same state.
    CloseOwn();
    std::string bytes = vqtest::ReadWholeFile(SiteFile());

    EXPECT_FALSE(RunCompaction());
    EXPECT_TRUE(HasLine("Copying Failed!"));
    EXPECT_FALSE(HasLine("Repairing database"));
    EXPECT_NE(LastLine().find("Completed Compact and Repair (with errors)"), std::string::npos);
    CloseOwn();
    EXPECT_TRUE(vqtest::ReadWholeFile(SiteFile()) == bytes) << "the database file changed";
    // The first pause comes after the backup, so a run that stopped there has none.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(CompactRepairTest, StartUpModeTakesTheLastDatabaseUsedAndABareNameBacksUpUnderRepaired) {
    AddOrders(1, 30);
    CString before = Fingerprint();
    // A bare name without a folder, as start-up mode reads it from the registry. There is no
    // folder to take the backup's place from, so the backup goes to Repaired under the websites
    // folder.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastDatabaseUsed", "VQ_Orders.mdb");
    std::string repaired = ProgramFolder() + "/websites/Repaired";
    ASSERT_FALSE(fs::exists(repaired));
    fs::path previous = fs::current_path();
    // The bare name is resolved against the current folder, so that has to be the site's folder
    // during the run. It belongs to the whole process and is put back before the checks.
    fs::current_path(SiteFolder());

    bool ok = RunCompaction(true);
    fs::current_path(previous);

    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.Shown().empty()) << "no closing box at start-up";
    EXPECT_TRUE(fs::exists(repaired + "/VQ_Orders_20090331140502.zip"));
    EXPECT_EQ(Fingerprint(), before);

    struct Case {
        CString path, folder;
    };
    // A path with a folder keeps its backup in that folder, and a bare name gives the Repaired
    // folder.
    for (const Case& c : std::vector<Case>{{"/data/shop/VQ_Orders.mdb", "/data/shop"},
                                           {"VQ_Orders.mdb", CString(repaired.c_str())}}) {
        EXPECT_EQ(GetBackupFolder(c.path), c.folder);
    }
}

// Makes a backup by compacting, spoils the current rows, and restores from the zip. The database
// that was replaced is then restored in its turn.
TEST_F(CompactRepairTest, ABackupIsRestoredWithEveryRowAndTheReplacedFileIsKept) {
    AddOrders(1, 60);
    CString before = Fingerprint();
    ASSERT_TRUE(RunCompaction());
    std::string zip = Timed(2) + ".zip";
    ASSERT_TRUE(fs::exists(zip));

    // Leaves 5 of 60 orders with altered sales numbers, so the fingerprint can match again only if
    // the rows come from the backup.
    Exec("DELETE FROM TOrder WHERE nOrderSeq > 5");
    Exec("UPDATE TOrder SET sSalesNum = 'changed'");
    ASSERT_NE(Fingerprint(), before);
    CloseOwn();
    // The replaced database is kept under the time of the restore, so the new time gives it a name
    // that no file of the compaction has.
    clock.Set(2009, 4, 1, 9, 0, 0);

    CString reason;
    ASSERT_TRUE(RestoreOrderDatabase(Site(), zip.c_str(), reason)) << reason.GetString();
    OpenOwn();
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_TRUE(fs::exists(SiteFolder() + "/VQ_Orders_20090401090000.mdb"))
        << "the replaced database is kept";
    for (const std::string& name : vqtest::ListTree(SiteFolder()))
        EXPECT_EQ(name.find("VQ_Restore_"), std::string::npos) << name;

    // A plain database file restores as well.
    CloseOwn();
    CString keptReason;
    EXPECT_TRUE(
        RestoreOrderDatabase(Site(), (SiteFolder() + "/VQ_Orders_20090401090000.mdb").c_str(), keptReason));
    OpenOwn();
    // The five orders that were left before the first restore show that the kept file was the
    // replaced database.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "5");
}

// Each bad source must be refused with a reason, with the current file the same to the byte and no
// VQ_Restore_ working file left behind.
TEST_F(CompactRepairTest, ABadBackupLeavesTheCurrentDatabaseUntouched) {
    AddOrders(1, 15);
    CString before = Fingerprint();
    CloseOwn();
    std::string bytes = vqtest::ReadWholeFile(SiteFile());

    // Writes the content to a file, packs it under the entry name and returns the path of the zip.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto zipOf = [this](const std::string& name, const std::string& entry, const std::string& content) {
        std::string file = Path(entry);
        vqtest::WriteWholeFile(file, content);
        CString source = file.c_str();
        EXPECT_EQ(AddFileToZip(source, Path(name).c_str(), false, true, entry.c_str()), ZipDone);
        return Path(name);
    };
    std::string notAnOrderDatabase = Path("other.mdb");
    {
        CDatabase other;
        other.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + notAnOrderDatabase).c_str());
        other.ExecuteSQL("CREATE TABLE Something (nID LONG)");
    }
    std::string truncated = Path("truncated.zip");
    {
        // whole.zip is a good backup and is used again at the end. Half of it still begins like a
        // zip but has lost its end, where the directory of a zip is.
        std::string whole = vqtest::ReadWholeFile(zipOf("whole.zip", "VQ_Orders.mdb", bytes));
        vqtest::WriteWholeFile(truncated, whole.substr(0, whole.size() / 2));
    }
    struct Case {
        const char* name;
        std::string source;
    };
    std::vector<Case> cases{
        {"a zip of junk named as the database", zipOf("junk.zip", "VQ_Orders.mdb", std::string(9000, 'J'))},
        {"a zip without a database", zipOf("readme.zip", "readme.txt", "nothing here")},
        {"a zip cut short", truncated},
        {"a text file named as a zip",
         [&] {
             vqtest::WriteWholeFile(Path("text.zip"), "not a zip");
             return Path("text.zip");
         }()},
        {"a database file that is junk",
         [&] {
             vqtest::WriteWholeFile(Path("junk.mdb"), std::string(9000, 'J'));
             return Path("junk.mdb");
         }()},
        {"a database without the order tables", notAnOrderDatabase},
        {"a database with an order table and nothing else",
         [&] {
             std::string lone = Path("lone.mdb");
             CDatabase other;
             other.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + lone).c_str());
             other.ExecuteSQL("CREATE TABLE TOrder (ID INTEGER, nOrderSeq INTEGER, sSalesNum TEXT)");
             return lone;
         }()},
        {"a missing file", Path("missing.zip")},
    };
    // The reason is new for each case, so a message from the case before cannot satisfy the check
    // that one was given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString reason;
        EXPECT_FALSE(RestoreOrderDatabase(Site(), c.source.c_str(), reason));
        EXPECT_FALSE(reason.IsEmpty());
        EXPECT_TRUE(vqtest::ReadWholeFile(SiteFile()) == bytes) << "the database file changed";
        for (const std::string& name : vqtest::ListTree(SiteFolder()))
            EXPECT_EQ(name.find("VQ_Restore_"), std::string::npos) << name;
    }
    OpenOwn();
    EXPECT_EQ(Fingerprint(), before);

    // Nor is a good backup put in place while the database is open.
    CString reason;
    // The fixture's connection is open now, and that is the one thing wrong here, as the zip holds
    // the very bytes of the current database.
    EXPECT_FALSE(RestoreOrderDatabase(Site(), Path("whole.zip").c_str(), reason));
    EXPECT_NE(std::string(reason.GetString()).find("open"), std::string::npos);
}

// A copy of the site's file as an older program left it: at level 24, without the table that
// level 25 makes, or with that table in a shape the level cannot work with.
std::string OlderOrderDatabase(const std::string& from, const std::string& to, const char* stepsTable) {
    // Copies the one file, so the caller has to close the database first. The target must not
    // exist yet, or copy_file throws.
    fs::copy_file(from, to);
    CDatabase old;
    old.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + to).c_str());
    old.SetStatementRewriter(nullptr);
    old.ExecuteSQL("DROP TABLE TOrderStepsWaiting");
    // With null the table stays missing and level 25 can make it. With a statement, the table it
    // creates stands in the way.
    if (stepsTable)
        old.ExecuteSQL(stepsTable);
    old.ExecuteSQL("UPDATE ZV_PROD_VER SET ZVVersion = 24 WHERE ZVProduct = 'FNKD'");
    // Leaving write-ahead mode makes SQLite write its log into the file, so the file is complete
    // by itself when it is zipped or restored.
    old.ExecuteSQL("PRAGMA journal_mode = DELETE");
    return to;
}

TEST_F(CompactRepairTest, AnOlderBackupIsBroughtToTheCurrentLevelWithEveryOrder) {
    AddOrders(1, 40);
    CString before = Fingerprint();
    CloseOwn();
    std::string old = OlderOrderDatabase(SiteFile(), Path("older.mdb"), nullptr);
    OpenOwn();
    // The copy was taken with 40 orders. Emptying the current database afterwards means that any
    // order found later has come from the backup.
    Exec("DELETE FROM TOrder");
    CloseOwn();

    CString reason;
    ASSERT_TRUE(RestoreOrderDatabase(Site(), old.c_str(), reason)) << reason.GetString();
    OpenOwn();
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_EQ(GetStoredOrderDatabaseLevel(), kOrderDatabaseLevel);
    // The query works only if the table that the older copy lacked has been made by the upgrade.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrderStepsWaiting"), "0");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// Here the failure comes after the swap: the file passes as an order database, but the upgrade
// from 24 to 25 fails. The restore has to undo the swap and not leave a half-upgraded file in use.
TEST_F(CompactRepairTest, ARestoredDatabaseThatCannotBeUpgradedIsTakenOutAndTheOldOnePutBack) {
    AddOrders(1, 12);
    CloseOwn();
    // The level's table is there already with one column of three: the level cannot complete.
    std::string stuck = OlderOrderDatabase(SiteFile(), Path("stuck.mdb"),
                                           "CREATE TABLE TOrderStepsWaiting (nOrderSeq INTEGER)");
    std::string zip = Path("stuck.zip");
    CString packed = stuck.c_str();
    ASSERT_EQ(AddFileToZip(packed, zip.c_str(), false, true, "VQ_Orders.mdb"), ZipDone);
    // What the file must be again after the failed restore.
    std::string bytes = vqtest::ReadWholeFile(SiteFile());

    CString reason;
    EXPECT_FALSE(RestoreOrderDatabase(Site(), zip.c_str(), reason));
    EXPECT_NE(std::string(reason.GetString()).find("stopped at 24"), std::string::npos) << reason.GetString();
    EXPECT_TRUE(vqtest::ReadWholeFile(SiteFile()) == bytes)
        << "the database put back is not the one replaced";
    // No stamped copy and no working file may remain, so VQ_Orders.mdb is the one name allowed to
    // begin with VQ_.
    for (const std::string& name : vqtest::ListTree(SiteFolder()))
        EXPECT_TRUE(name.find("VQ_") != 0 || name == "VQ_Orders.mdb") << name << " left behind";
    ASSERT_FALSE(boxes.Shown().empty()) << "the failed level is reported";
    EXPECT_NE(boxes.Shown()[0].text.find("level 25"), std::string::npos) << boxes.Shown()[0].text;
    OpenOwn();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "12");
}

// An empty message means that the path will do. The check goes no further than the file being
// there: one that holds a single letter passes, and its content is left for the restore to judge.
TEST_F(CompactRepairTest, RestorePathChecks) {
    vqtest::WriteWholeFile(Path("backup.zip"), "x");
    struct Case {
        std::string path, message;
    };
    for (const Case& c : std::vector<Case>{{"", "Please enter a file to restore from"},
                                           {Path("missing.zip"), "The file does not exist"},
                                           {Path("backup.zip"), ""}})
        EXPECT_EQ(CheckRestorePath(c.path.c_str()), c.message.c_str()) << c.path;
}

// The counts come back as text, and the size in units of 1048576 bytes with two decimals.
TEST_F(CompactRepairTest, StatisticsAndTheSchemaLevelSetByHand) {
    AddOrders(1, 5);
    for (int i = 1; i <= 3; ++i) {
        CString sql;
        sql.Format("INSERT INTO TCustomer (nCustSeq, sName) VALUES (%d, 'C%d')", i, i);
        Exec(sql);
    }
    Exec("INSERT INTO TProductMain (nID) VALUES (1)");
    Exec("INSERT INTO TProductMain (nID) VALUES (2)");

    OrderDatabaseStatistics statistics;
    ASSERT_TRUE(ReadOrderDatabaseStatistics(statistics));
    EXPECT_EQ(statistics.strCustomers, "3");
    EXPECT_EQ(statistics.strOrders, "5");
    EXPECT_EQ(statistics.strProducts, "2");
    CString size;
    size.Format("%.2f MBytes", fs::file_size(SiteFile()) / 1048576.0);
    EXPECT_EQ(statistics.strSize, size);

    EXPECT_EQ(GetStoredOrderDatabaseLevel(), kOrderDatabaseLevel);
    // Changes the stored number alone, while the tables stay as they are at the current level.
    ASSERT_TRUE(SetStoredOrderDatabaseLevel(20));
    EXPECT_EQ(GetStoredOrderDatabaseLevel(), 20);
    // A lowered level makes the next upgrade run the levels above it again.
    UpgradeOrderDatabase();
    EXPECT_EQ(GetStoredOrderDatabaseLevel(), kOrderDatabaseLevel);
    // The levels that run again meet tables that exist already, and have to cope with that without
    // reporting an error.
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
