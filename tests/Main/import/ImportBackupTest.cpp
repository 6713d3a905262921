/*
 * Backs up a sandbox site's order database with BackupOrderDatabase and checks the run log, the
 * archive names and the rows inside the zipped copy. The fixture fixes the clock, so the dated
 * names are known in advance, and its helpers run the backup, unpack an archive and query the
 * copy. One test also starts a child process that commits orders while the backup runs. Parent and
 * child talk through two files: the child reports its commit count in one, and the appearance of
 * the other ends it.
 */
#include "Main/import/ImportBackup.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Platform/Db/Database.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every note has this length, so the summed length in a copy shows whether any note was cut: 200
// orders must give 600000.
constexpr int kNoteLength = 3000;

bool Exists(const std::string& path) {
    return fs::exists(path);
}

// args: database file, progress file, stop file. Commits one order at a time and, after each
// commit, writes how many are committed; stops when the stop file appears.
VQ_CHILD(commit_orders_one_by_one) {
    CDatabase db;
    db.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + args.at(0)).c_str());
    db.SetStatementRewriter(nullptr);
    // The upper bound ends the child even if the stop file never appears.
    for (int number = 1; number <= 100000 && !Exists(args.at(2)); ++number) {
        CString sql;
        sql.Format("INSERT INTO TOrder (nOrderSeq, sSalesNum, mNotes) VALUES (%d, 'S%06d', '%s')", number,
                   number, std::string(kNoteLength, static_cast<char>('a' + number % 26)).c_str());
        db.ExecuteSQL(sql);
        // The count is written to a side file, closed at the end of this statement, and then
        // renamed into place, so a reader never meets a half-written number. It follows the
        // commit, so it can be one behind the database.
        std::ofstream(args.at(1) + ".part", std::ios::trunc) << number;
        fs::rename(args.at(1) + ".part", args.at(1));
    }
    return 0;
}

class ImportBackupTest : public vqtest::SiteDatabaseTest {
protected:
    std::string Folder() const { return Path("backups"); }
    // The suffix starts right after the seconds: ".mdb" for the copy, ".zip" for the first
    // archive, "2.zip" for the second in the same second.
    std::string Backup(const std::string& suffix) const {
        return Folder() + "/BackupMy ShopV1_20240301093005" + suffix;
    }

    // The run log's lines, indent included.
    std::vector<std::string> Run(bool& ok, const std::string& folder) {
        // Declared outside the block because the lines are read after the box and both log guards
        // are gone.
        CStringArray memory;
        {
            // The run log keeps lines only while it has a box to show them in.
            CMemoryListBox box;
            // Made after the box and so destroyed before it; the log never points at a box that no
            // longer exists.
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            ok = BackupOrderDatabase(folder.c_str(), "My Shop");
        }
        std::vector<std::string> lines;
        for (int i = 0; i < memory.GetSize(); ++i)
            lines.push_back(memory[i].GetString());
        return lines;
    }

    // Unpacks the archive, which must hold exactly "VQ_Orders.mdb", and opens the database in it.
    std::string Unpack(const std::string& zip, const std::string& into) {
        CStringArray files;
        EXPECT_EQ(ExtractZip(zip.c_str(), into.c_str(), files, false, true), ZipDone);
        std::vector<std::string> names;
        for (int i = 0; i < files.GetSize(); ++i)
            names.push_back(files[i].GetString());
        EXPECT_EQ(names, std::vector<std::string>{into + "/VQ_Orders.mdb"});
        return into + "/VQ_Orders.mdb";
    }

    // First column of the first row as text, or an empty string when the query gives no row.
    static CString Query(CDatabase& db, const char* sql) {
        CRecordset rows(&db);
        rows.Open(CRecordset::forwardOnly, sql);
        CString value;
        if (!rows.IsEOF())
            rows.GetFieldValue(static_cast<short>(0), value);
        return value;
    }

    // Gives the 20240301093005 in the names, the same for each backup a test makes.
    vqtest::FakeClock clock{2024, 3, 1, 9, 30, 5};
};

// The first archive takes the plain dated name; the second finds it taken and gets a 2 straight
// after the seconds, hence 202403010930052.
TEST_F(ImportBackupTest, TwoBackupsInOneSecondGetTwoArchivesWithOneEntryEach) {
    fs::create_directories(Folder());
    Exec("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (7, 'S7')");
    bool ok = false;
    std::vector<std::string> lines = Run(ok, Folder());
    EXPECT_TRUE(ok);
    const std::string database = Db().GetDatabaseFileName().GetString();
    EXPECT_EQ(lines, (std::vector<std::string>{"Backing up existing database",
                                               "     Database found to backup: " + database,
                                               "     Database backed-up to: " + Backup(".mdb"),
                                               "     Zipping up " + Backup(".mdb"), "     Zipped OK!"}));
    // Compares the files themselves, since the logged path may be spelled differently from the
    // site's.
    EXPECT_TRUE(fs::equivalent(database, SiteFile()));

    Exec("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (8, 'S8')");
    lines = Run(ok, Folder());
    EXPECT_TRUE(ok);
    EXPECT_EQ(lines.at(2), "     Database backed-up to: " + Backup(".mdb")) << "the same dated name again";

    const std::vector<std::string> left = vqtest::ListTree(Folder());
    EXPECT_EQ(left, (std::vector<std::string>{"BackupMy ShopV1_20240301093005.zip",
                                              "BackupMy ShopV1_202403010930052.zip"}))
        << "the copies are gone once zipped";
    // Order 8 was added between the backups, so the counts 1 and 2 show that each archive holds
    // the state of its own run.
    const std::vector<std::pair<std::string, std::string>> expected = {{".zip", "1"}, {"2.zip", "2"}};
    for (const auto& [suffix, orders] : expected) {
        SCOPED_TRACE(suffix);
        std::string unpacked = Unpack(Backup(suffix), Path("unpacked" + orders));
        CDatabase copy;
        copy.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + unpacked).c_str());
        copy.SetStatementRewriter(nullptr);
        EXPECT_EQ(std::string(Query(copy, "SELECT COUNT(*) FROM TOrder")), orders);
    }
}

// The target folder is never created, so the copy step fails. The flag starts as true, so the
// false must come from the call.
TEST_F(ImportBackupTest, AFailedCopyIsLoggedWithItsReasonAndLeavesNoArchive) {
    bool ok = true;
    std::vector<std::string> lines = Run(ok, Path("no such folder"));
    EXPECT_FALSE(ok);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Backing up existing database");
    EXPECT_EQ(lines[2], "     Database backed-up to: " + Path("no such folder") +
                            "/BackupMy ShopV1_20240301093005.mdb");
    // The search is a prefix test: it accepts a match at position 0 only. The reason between the
    // brackets is not compared, only that the line closes with one.
    EXPECT_EQ(lines[3].rfind("     Failed to copy database. Is database in use? [", 0), 0u) << lines[3];
    EXPECT_EQ(lines[3].back(), ']');
    EXPECT_EQ(g_Log.GetIndent(), 0);
    EXPECT_FALSE(Exists(Path("no such folder")));
    EXPECT_TRUE(boxes.Shown().empty()) << "the outcome goes to the run log only";
}

TEST_F(ImportBackupTest, ABackupWhileAnotherProgramWritesHoldsEveryCommittedOrderWhole) {
    fs::create_directories(Folder());
    const std::string progress = Path("progress"), stop = Path("stop");
    pid_t writer = vqtest::StartChild("commit_orders_one_by_one", {SiteFile(), progress, stop});
    // Before the child has written its first count the file is missing, the read fails and the
    // result is 0.
    auto committed = [&] {
        std::ifstream in(progress);
        int count = 0;
        in >> count;
        return count;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (committed() < 200 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int before = committed();
    ASSERT_GE(before, 200) << "the writer did not get going";

    bool ok = false;
    Run(ok, Folder());
    // Read before the stop file is written, so it bounds what the backup can hold: orders
    // committed later cannot be in the copy.
    const int after = committed();
    vqtest::WriteWholeFile(stop, "stop");
    int status = 0;
    // The child is reaped before the backup's result is asserted, so a failed backup does not
    // leave it running.
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(ok);
    EXPECT_GT(after, before) << "the writer went on during the backup";

    std::string unpacked = Unpack(Backup(".zip"), Path("unpacked"));
    CDatabase copy;
    copy.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + unpacked).c_str());
    copy.SetStatementRewriter(nullptr);
    EXPECT_EQ(std::string(Query(copy, "PRAGMA integrity_check")), "ok");
    const int rows = atoi(Query(copy, "SELECT COUNT(*) FROM TOrder"));
    EXPECT_GE(rows, before) << "an order committed before the backup is missing";
    // One more than reported is allowed: the child may have committed an order whose count was not
    // yet in the progress file.
    EXPECT_LE(rows, after + 1);
    // Whole orders, numbered without a gap: no commit is torn or lost from the middle.
    EXPECT_EQ(atoi(Query(copy, "SELECT MAX(nOrderSeq) FROM TOrder")), rows);
    EXPECT_EQ(atol(Query(copy, "SELECT SUM(LENGTH(mNotes)) FROM TOrder")),
              static_cast<long>(rows) * kNoteLength);
}

} // namespace
