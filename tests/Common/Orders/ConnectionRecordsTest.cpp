/*
 * Checks how connection records, texts that begin with #, get numbers and are found again by them.
 * GetConnectionId looks a record up and, if it is new, stores it scrambled in TConnect under the
 * highest number plus one, holding a lock that other programs respect. GetConnectionName goes the
 * other way through a cache that lives until ClearConnectionNameCache. The tests therefore write
 * and read the table directly as well, to tell what is stored from what is cached. The last test
 * runs several processes against one table.
 */
#include "Common/Orders/ConnectionRecords.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/LockFile.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

CString ScrambledRecord(const CString& record) {
    CString scrambled;
    ScrambleTextReversed(record, scrambled);
    return scrambled;
}

class ConnectionRecordsTest : public vqtest::SiteDatabaseTest {
protected:
    // The cache outlives a single test, so it is cleared on both sides: names left over from an
    // earlier test would otherwise be returned without a look at the new table.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        ClearConnectionNameCache();
    }
    void TearDown() override {
        ClearConnectionNameCache();
        SiteDatabaseTest::TearDown();
    }

    // A row as another program wrote it.
    void WriteRow(long number, const CString& record) {
        // The record can stand between quotes as it is, because scrambling turns a short text into
        // hex digits, even when it contains an apostrophe. The insert goes past GetConnectionId,
        // so the cache learns nothing of the row.
        CString sql;
        sql.Format("INSERT INTO TConnect (nConnectID, sConnect) VALUES (%ld, '%s')", number,
                   ScrambledRecord(record));
        Exec(sql);
    }
    CString StoredRecord(long number) {
        // Reads the table and not the cache. A number without a row comes out as an empty text,
        // which the test with several programs uses to skip unused numbers.
        CString sql;
        sql.Format("SELECT sConnect FROM TConnect WHERE nConnectID = %ld", number);
        CString plain;
        UnscrambleTextReversed(Value(sql), plain);
        return plain;
    }
    CString Rows() { return Value("SELECT count(*) FROM TConnect"); }

    int pauses = 0;
    std::function<void(int)> onPause;
    // Stands in for the real sleep, so that waiting for a lock takes no time and can be counted.
    // It is declared after the two members its function uses, which makes them exist before it and
    // outlast it.
    vqtest::FakeSleep sleeps{[this](DWORD) {
        ++pauses;
        if (onPause)
            onPause(pauses);
    }};
};

TEST_F(ConnectionRecordsTest, TextsThatAreNotConnectionRecordsGetNoNumberAndWriteNothing) {
    // The # has to be the very first character: a leading space or a # further on is not enough.
    for (const char* text : {"", "eBay account", " #[User=x]", "x#", "[#]"}) {
        EXPECT_EQ(GetConnectionId(nullptr, text), -1) << text;
        EXPECT_EQ(GetConnectionId(&Db(), text), -1) << text;
    }
    EXPECT_STREQ(Rows(), "0");
    EXPECT_EQ(GetConnectionId(nullptr, "#"), 1) << "a lone # is a record";
}

TEST_F(ConnectionRecordsTest, EachDistinctRecordIsStoredOnceUnderTheNextNumber) {
    struct Step {
        const char* record;
        long number;
        bool clearFirst;
    };
    const std::vector<Step> steps{
        {"#[Account=shop-a]", 1, false},
        {"#[Account=shop-b]", 2, false},
        {"#[Account=shop-a]", 1, false},
        {"#[Account=SHOP-A]", 3, false}, // exact comparison, whatever the collation of the table
        {"#[User=O'Neill][Password=x'y]", 4, false},
        // After a clear the cache is filled from the table again.
        {"#[Account=shop-b]", 2, true},
        {"#[User=O'Neill][Password=x'y]", 4, false},
        {"#[Account=shop-c]", 5, false},
    };
    for (const Step& s : steps) {
        if (s.clearFirst)
            ClearConnectionNameCache();
        EXPECT_EQ(GetConnectionId(&Db(), s.record), s.number) << s.record;
    }
    EXPECT_STREQ(Rows(), "5");
    EXPECT_STREQ(Value("SELECT count(DISTINCT nConnectID) FROM TConnect"), "5");
    // The same record scrambles to the same text, so the stored form can be compared directly.
    EXPECT_STREQ(Value("SELECT sConnect FROM TConnect WHERE nConnectID = 1"),
                 ScrambledRecord("#[Account=shop-a]"));
    EXPECT_STREQ(StoredRecord(4), "#[User=O'Neill][Password=x'y]");
    EXPECT_EQ(Value("SELECT sConnect FROM TConnect WHERE nConnectID = 4").Find("Neill"), -1)
        << "kept scrambled";
    // Nobody else holds the lock here, so storing must succeed without a single wait.
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ConnectionRecordsTest, NumbersFollowTheHighestInTheTableWhoeverWroteIt) {
    // The numbers leave gaps and are written out of order: the next one is 8, after the highest,
    // and neither a free lower number nor the row count plus one.
    WriteRow(7, "#[Account=old]");
    WriteRow(3, "#[Account=older]");
    EXPECT_EQ(GetConnectionId(nullptr, "#[Account=older]"), 3);
    EXPECT_EQ(GetConnectionId(nullptr, "#[Account=new]"), 8);
    // Another program adds a row after this one filled its cache.
    WriteRow(9, "#[Account=elsewhere]");
    // The cache still ends at 8, so a number taken from it would be 9 and collide with the row
    // just written. 10 shows that the highest number is read from the table when a record is
    // stored.
    EXPECT_EQ(GetConnectionId(nullptr, "#[Account=newer]"), 10);
    EXPECT_STREQ(StoredRecord(10), "#[Account=newer]");
}

TEST_F(ConnectionRecordsTest, NamesComeFromTheCacheUntilItIsCleared) {
    WriteRow(1, "#[Account=a]");
    WriteRow(3, "#[Account=c]");
    struct Ask {
        long number;
        const char* name;
    };
    // Numbers without a row give an empty name. Asking for 1 again after the misses shows that a
    // miss does not disturb the names already known.
    const std::vector<Ask> asks{
        {1, "#[Account=a]"}, {2, ""}, {3, "#[Account=c]"}, {0, ""}, {-1, ""}, {99, ""}, {1, "#[Account=a]"},
        {1, "#[Account=a]"}};
    for (const Ask& a : asks)
        EXPECT_STREQ(GetConnectionName(a.number), a.name) << a.number;

    // Asked again, a name does not come from the table, whichever number was asked in between.
    Exec("UPDATE TConnect SET sConnect = '" + ScrambledRecord("#[Account=z]") + "' WHERE nConnectID = 1");
    // The order 1, 3, 1 matters: a cache that kept just the last name would have to read number 1
    // again and would return the changed record.
    EXPECT_STREQ(GetConnectionName(1), "#[Account=a]");
    EXPECT_STREQ(GetConnectionName(3), "#[Account=c]");
    EXPECT_STREQ(GetConnectionName(1), "#[Account=a]");
    // Cleared when another database comes into use: not even the last name asked for survives.
    ClearConnectionNameCache();
    EXPECT_STREQ(GetConnectionName(1), "#[Account=z]");
    EXPECT_TRUE(LoadConnectionNames());
}

// Two sites number their records each in its own table: a record met in both is stored in both,
// and a number reads as the record of the site it is asked in, without a clear between them.
TEST_F(ConnectionRecordsTest, EachSiteKeepsItsOwnRecordsAndNumbers) {
    const CSiteSession other = AddSite("Other Shop");
    EXPECT_EQ(GetConnectionId(nullptr, "#[Account=a]"), 1);
    {
        // Until this scope ends, a null database and GetConnectionName refer to the other site.
        CSiteSession::ScopedCurrent otherCurrent(other);
        EXPECT_EQ(GetConnectionId(nullptr, "#[Account=b]"), 1);
        // The first site already has this record as 1. Here 1 belongs to another record, so
        // finding it in a cache shared by the sites would give the wrong number.
        EXPECT_EQ(GetConnectionId(nullptr, "#[Account=a]"), 2) << "stored in this site's table too";
        EXPECT_STREQ(GetConnectionName(1), "#[Account=b]");
    }
    EXPECT_STREQ(GetConnectionName(1), "#[Account=a]");
    EXPECT_EQ(GetConnectionId(nullptr, "#[Account=b]"), 2);
    EXPECT_STREQ(StoredRecord(1), "#[Account=a]");
    EXPECT_STREQ(StoredRecord(2), "#[Account=b]");
    CDBAccess otherDb(other);
    EXPECT_STREQ(QueryValueText(otherDb, "SELECT count(*) FROM TConnect"), "2");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ConnectionRecordsTest, ARecordThatCouldNotBeStoredGetsNoNumberAndIsNotCached) {
    struct Case {
        const char* name;
        const char* breakTable;
        const char* mendTable;
    };
    // The two cases fail at different steps: without the table even reading fails, while with the
    // trigger the reading works and just the insert is refused. A null breakTable selects the
    // trigger.
    const std::vector<Case> cases{
        {"the table cannot be read", "DROP TABLE TConnect",
         "CREATE TABLE TConnect (nID long, nConnectID long, sConnect memo)"},
        {"the insert fails", nullptr, "DROP TRIGGER RefuseConnect"},
    };
    g_Log.SetSilent(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with this record cached as 1 and its row deleted. Without the
        // clear, GetConnectionId would return 1 at once and never reach the failing step.
        ClearConnectionNameCache();
        if (c.breakTable) {
            Exec(c.breakTable);
        } else {
            // Past the database access class, whose statement splitting a trigger body would not survive.
            sqlite3* file = nullptr;
            ASSERT_EQ(sqlite3_open(SiteFile().c_str(), &file), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(file,
                                   "CREATE TRIGGER RefuseConnect BEFORE INSERT ON TConnect "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(file);
        }
        EXPECT_EQ(GetConnectionId(nullptr, "#[Account=a]"), -1);
        EXPECT_STREQ(GetConnectionName(1), "");
        Exec(c.mendTable);
        // Still the same cache: the record was not remembered under a number without a row.
        EXPECT_EQ(GetConnectionId(nullptr, "#[Account=a]"), 1);
        EXPECT_STREQ(StoredRecord(1), "#[Account=a]");
        EXPECT_STREQ(Rows(), "1");
        // Empties the table so that the next case can expect number 1 again.
        Exec("DELETE FROM TConnect");
    }
}

TEST_F(ConnectionRecordsTest, ANewRecordWaitsForAnotherPCAndIsNotStoredUnguarded) {
    struct Case {
        const char* name;
        int releasedAfterPause; // 0: never
        int pauses;
        long number;
    };
    // If the lock stays held, the call gives up after kLockRecordRetries pauses and returns -1. If
    // it is released during the second pause, the next attempt gets it and the record becomes
    // number 1.
    const std::vector<Case> cases{
        {"held throughout", 0, kLockRecordRetries, -1},
        {"released during the wait", 2, 2, 1},
    };
    const CString folder(ProgramFolder().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pauses = 0;
        // Plays the other PC by taking the same lock record in the same folder under its own slot
        // text.
        CLockFile otherPC(kOrderLockFileName, 30, 20);
        otherPC.SetSlotText("OTHER-PC");
        ASSERT_EQ(otherPC.SyncSlot(folder, kConnectLockRecord, false, false, false), CLockFile::kSyncDone);
        // Runs inside the faked sleep, so the release falls between two attempts. The count starts
        // at 1, which is why 0 can stand for never.
        onPause = [&](int count) {
            if (count == c.releasedAfterPause)
                otherPC.SyncSlot("", "", false, true, false);
        };
        EXPECT_EQ(GetConnectionId(nullptr, "#[Account=a]"), c.number);
        // The function refers to locals of this loop pass, so it must be gone before they are.
        onPause = nullptr;
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_STREQ(Rows(), c.number > 0 ? "1" : "0");
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// ---- several programs at once ---------------------------------------------------------------------

constexpr int kRecordsPerProgram = 12;

// args: results file, program number. Every program meets records of its own and records that the
// others meet too; each line of the results is "<number> <record>".
VQ_CHILD(store_connection_records) {
    // A child is a process of its own with its own cache, so the programs can agree on numbers
    // through nothing but the table and the lock.
    vqtest::ChildSite site;
    std::ofstream results(args.at(0));
    for (int i = 0; i < kRecordsPerProgram; ++i) {
        // Of the numbers 0 to 11, the four divisible by 3 give records common to all programs, and
        // the other eight carry the program's number. The texts contain no spaces, so the parent
        // can read each line back with >>.
        std::string record = i % 3 == 0 ? "#[Shared=" + std::to_string(i) + "]"
                                        : "#[Account=" + args.at(1) + "-" + std::to_string(i) + "]";
        long number = GetConnectionId(nullptr, record.c_str());
        if (number <= 0)
            return 2;
        results << number << " " << record << "\n";
    }
    return results.good() ? 0 : 3;
}

TEST_F(ConnectionRecordsTest, ProgramsStoringRecordsAtOnceNeverGiveTwoRecordsOneNumber) {
    const int programs = 3;
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    for (int p = 1; p <= programs; ++p)
        children.push_back(
            {"store_connection_records", {Path("records" + std::to_string(p)), std::to_string(p)}});
    ASSERT_EQ(vqtest::RunChildren(children), 0);

    std::map<long, std::string> stored;
    // Three programs with 12 records each can store 36 rows at most, so 100 leaves ample room.
    for (long number = 1; number <= 100; ++number) {
        CString record = StoredRecord(number);
        if (!record.IsEmpty())
            stored[number] = record.GetString();
    }
    EXPECT_STREQ(Value("SELECT count(*) FROM TConnect"),
                 Value("SELECT count(DISTINCT nConnectID) FROM TConnect"));
    // Equal counts show that no row has a number outside the range searched or a record that reads
    // as empty.
    EXPECT_EQ(std::to_string(stored.size()), std::string(Rows()));
    std::set<std::string> met;
    for (int p = 1; p <= programs; ++p) {
        std::ifstream in(Path("records" + std::to_string(p)));
        long number = 0;
        std::string record;
        int lines = 0;
        while (in >> number >> record) {
            ++lines;
            met.insert(record);
            // A number that has no row gets an empty entry from the map, so it fails here as a
            // mismatch.
            EXPECT_EQ(stored[number], record) << "program " << p << " was given " << number;
        }
        EXPECT_EQ(lines, kRecordsPerProgram);
    }
    // Each program's own records, and the shared ones at least once (twice is harmless).
    EXPECT_EQ(met.size(), size_t(programs * 8 + 4));
    // With three programs there are 3 * 8 + 4 = 28 distinct records. The upper bound of 36 is
    // reached when each program has stored its own copy of the four shared ones.
    EXPECT_GE(stored.size(), met.size());
    EXPECT_LE(stored.size(), size_t(programs * kRecordsPerProgram));
}

} // namespace
