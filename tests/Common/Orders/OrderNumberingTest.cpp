/*
 * Checks how invoice numbers and product ids are counted up and handed out without giving one
 * number to two callers. NextInvoiceNumber works out the successor as text. AllocateNextId takes a
 * lock record in the site's folder, starts from the number stored in TCompany or from the caller's
 * counter, steps past numbers found in TOrder and stores where the next call starts. The
 * allocation fixture records the faked waits and lets a test act during one. Table rows run in
 * turn on one database, so what one row leaves behind reaches the next unless it is written again.
 */
#include "Common/Orders/OrderNumbering.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Files/LockFile.h"
#include "Common/Files/NamedMutex.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/System.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// NextInvoiceNumber sees a new step at its next call, so a test may change it between two calls.
void SetInvoiceStep(DWORD step) {
    CRegistryKey().WriteDword(RegKeyOrderProcessing, "\\FNKD", "InvoiceSeqInc", step);
}

// ---- successor of a counter ---------------------------------------------------------------------

class NextInvoiceNumberTest : public vqtest::SandboxTest {};

TEST_F(NextInvoiceNumberTest, TheTailGrowsInItsWidthBehindTheKeptPrefix) {
    struct Case {
        const char* counter;
        const char* next;
    };
    // The tail runs from the first digit to the end of the text, and its value is read up to the
    // first character that is no digit. INV-0009/2024 has the tail 0009/2024, 9 characters wide
    // with the value 9, so 10 is padded to 9 digits and the /2024 is lost. A counter without a
    // digit gets a 1 appended.
    const std::vector<Case> cases{
        {"00000001", "00000002"},
        {"INV00099", "INV00100"},
        {"99", "100"},    // outgrows its width
        {"A1B2", "A002"}, // tail 1B2: value 1, width 3
        {"ABC", "ABC1"},
        {"", "1"},
        {" SKU000001", " SKU000002"}, // level 23's blank stays in the prefix
        {"SKU000009", "SKU000010"},
        {"0", "1"},
        {"INV-0009/2024", "INV-000000010"},
        {"X99999999999999999999999", "X100000000000000000000000"}, // wider than any integer
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(NextInvoiceNumber(c.counter, false), c.next) << c.counter;
        EXPECT_STREQ(NextInvoiceNumber(c.counter, true), c.next) << c.counter << ": the default step is 1";
    }
}

TEST_F(NextInvoiceNumberTest, TheConfiguredStepAppliesOnlyWhenAsked) {
    struct Case {
        DWORD step;
        const char* counter;
        const char* withStep;
    };
    // The step is added to the tail's value: INV95 with step 10 gives 105, one digit wider than
    // the old tail. A step of -5 is stored as the DWORD 4294967291, so it has to be taken as
    // signed to count as below 1 and be replaced by 1.
    const std::vector<Case> cases{
        {10, "00000001", "00000011"},
        {10, "INV95", "INV105"},
        {3, "SKU000001", "SKU000004"},
        // A step below 1 would hand the same or an older number out again.
        {0, "00000001", "00000002"},
        {static_cast<DWORD>(-5), "00000007", "00000008"},
    };
    for (const Case& c : cases) {
        SetInvoiceStep(c.step);
        EXPECT_STREQ(NextInvoiceNumber(c.counter, true), c.withStep) << c.counter << " step " << long(c.step);
    }
    // The loop ends with a step of -5, which acts as 1 anyway. Only a step such as 10 can show
    // that the call without the flag ignores the setting.
    SetInvoiceStep(10);
    EXPECT_STREQ(NextInvoiceNumber("00000001", false), "00000002") << "product ids always step by 1";
}

// ---- allocation over a site's order database -----------------------------------------------------

class AllocateNextIdTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override { SiteDatabaseTest::SetUp(); }
    void TearDown() override { SiteDatabaseTest::TearDown(); }

    CString Folder() const { return CString(ProgramFolder().c_str()); }

    // Orders whose invoice or sales numbers are in use.
    void WriteOrders(const std::vector<std::pair<const char*, const char*>>& numbers) {
        // Emptying the table first lets nOrderSeq count from 1 again for each row without meeting
        // a key of the row before.
        Exec("DELETE FROM TOrder");
        long seq = 1;
        for (const auto& [invoice, sales] : numbers) {
            CString sql;
            sql.Format("INSERT INTO TOrder (nOrderSeq, sInvoiceNumber, sSalesNum) VALUES (%ld, '%s', '%s')",
                       seq++, EscapeSqlQuotes(invoice), EscapeSqlQuotes(sales));
            Exec(sql);
        }
    }
    // Updates the company row and never inserts one, so it has no effect once TCompany is empty.
    // Both values go into the statement as they stand; the case with a quote therefore passes it
    // as the caller's counter and leaves the stored values empty.
    void SetStored(const char* invoiceId, const char* productId) {
        CString sql;
        sql.Format("UPDATE TCompany SET sInvoiceID = '%s', sProductID = '%s'", invoiceId, productId);
        Exec(sql);
    }
    CString Stored(bool invoice) {
        return Value(invoice ? "SELECT sInvoiceID FROM TCompany" : "SELECT sProductID FROM TCompany");
    }

    // One entry for each faked wait, in milliseconds. The entry is added before onPause runs, so
    // onPause gets 1 at the first wait.
    std::vector<DWORD> pauses;
    // A test that captures its locals by reference here must reset this before they go out of
    // scope.
    std::function<void(int)> onPause;
    // Declared after pauses and onPause: members are destroyed in reverse order, and the callback
    // uses both.
    vqtest::FakeSleep sleeps{[this](DWORD ms) {
        pauses.push_back(ms);
        if (onPause)
            onPause(static_cast<int>(pauses.size()));
    }};
};

// The start is the stored number, or the caller's counter when nothing is stored. In the first row
// 00000005 is taken as an invoice number and 00000006 as a sales number, so 00000007 goes out and
// its successor 00000008 is stored. Both columns of TOrder count for both kinds of id.
TEST_F(AllocateNextIdTest, HandsOutTheFirstNumberNoOrderUsesAndKeepsTheNextOneInTheCompanyRecord) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> orders; // invoice and sales numbers in use
        const char* storedInvoice;
        const char* storedProduct;
        const char* counter;
        bool invoice;
        // When false, TCompany is neither the start nor updated: the caller's 00000003 is in use,
        // 00000004 goes out, and the stored 00000050 stays.
        bool companyRecord;
        // When true, the caller's counter is the start even if a number is stored, higher or
        // lower. The number found is then stored itself and not its successor, so the next
        // ordinary call can still hand it out.
        bool keepGiven;
        bool passDatabase;
        const char* handedOut;
        const char* storedAfter; // of the selected counter
    };
    // clang-format off
    const std::vector<Case> cases{
        // name, orders, stored invoice / product, counter, invoice, company record, keep given, pass database,
        // handed out, stored after
        {"the stored number moves past orders using it", {{"00000005", ""}, {"", "00000006"}},
         "00000005", "SKU000001", "00000001", true, true, false, false, "00000007", "00000008"},
        {"a given database is used as well", {{"00000005", ""}, {"", "00000006"}},
         "00000005", "SKU000001", "00000001", true, true, false, true, "00000007", "00000008"},
        {"a push keeps the caller's higher counter", {},
         "00000001", "SKU000003", "SKU000010", false, true, true, false, "SKU000010", "SKU000010"},
        {"a push moves past a number in use", {{"", "SKU000010"}},
         "00000001", "SKU000003", "SKU000010", false, true, true, true, "SKU000011", "SKU000011"},
        {"a push of an unused lower counter gives it back", {},
         "00000009", "SKU000003", "00000004", true, true, true, false, "00000004", "00000004"},
        {"without the company record only the orders count", {{"00000003", ""}},
         "00000050", "SKU000001", "00000003", true, false, false, false, "00000004", "00000050"},
        {"nothing stored: the caller's counter starts", {{"INV007", ""}},
         "", "", "INV007", true, true, false, false, "INV008", "INV009"},
        {"a stored product id keeps its leading blank", {},
         "00000001", " SKU000001", "SKU000040", false, true, false, false, " SKU000001", " SKU000002"},
        {"product ids are checked against the orders too", {{"SKU000001", ""}, {"", "SKU000002"}},
         "00000001", "SKU000001", "", false, true, false, false, "SKU000003", "SKU000004"},
        {"a quote in a counter is a character like any other", {{"O'Neill01", ""}},
         "", "", "O'Neill01", true, true, false, false, "O'Neill02", "O'Neill03"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOrders(c.orders);
        SetStored(c.storedInvoice, c.storedProduct);
        CString number = AllocateNextId(c.passDatabase ? &Db() : nullptr, c.counter, c.invoice,
                                        c.companyRecord, Folder(), c.keepGiven);
        EXPECT_STREQ(number, c.handedOut);
        EXPECT_STREQ(Stored(c.invoice), c.storedAfter);
        // Both counters live in the same company row, so the update must write one column and
        // leave the other.
        EXPECT_STREQ(Stored(!c.invoice), c.invoice ? c.storedProduct : c.storedInvoice)
            << "the other counter";
    }
    // Nobody else holds the record in these rows, so an allocation has no reason to wait or to
    // report anything.
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/LDODR.LDF")) << "the lock was given up";
}

TEST_F(AllocateNextIdTest, ANumberHandedOutIsNotHandedOutAgainUntilItIsGivenBack) {
    // A new site's company record as the upgrade wrote it.
    ASSERT_STREQ(Stored(true), "00000001");
    SetInvoiceStep(10);
    // No order uses these numbers, so the stored counter alone keeps them apart: 00000001 goes out
    // and 00000011 is stored, then 00000011 goes out and 00000021 is stored.
    EXPECT_STREQ(AllocateNextId(nullptr, "", true, true, Folder(), false), "00000001");
    EXPECT_STREQ(AllocateNextId(nullptr, "", true, true, Folder(), false), "00000011");
    EXPECT_STREQ(AllocateNextId(nullptr, "", false, true, Folder(), false), "SKU000001");
    EXPECT_STREQ(AllocateNextId(nullptr, "", false, true, Folder(), false), "SKU000002")
        << "products step by 1";
    // An import that used none of its numbers pushes its counter back.
    EXPECT_STREQ(AllocateNextId(nullptr, "00000011", true, true, Folder(), true), "00000011");
    // The push stored 00000011 itself, so this call hands it out once more and moves the counter
    // on to 00000021.
    EXPECT_STREQ(AllocateNextId(nullptr, "", true, true, Folder(), false), "00000011");
    EXPECT_STREQ(Stored(true), "00000021");
}

// Without a row there is no stored number to read or update, so the caller's 00000020 is the
// start; it is in use and 00000021 goes out. The missing row is neither added nor reported, which
// leaves the orders as the one guard against a repeat.
TEST_F(AllocateNextIdTest, ASiteWithoutCompanyRowHandsOutTheCallersCounter) {
    Exec("DELETE FROM TCompany");
    WriteOrders({{"00000020", ""}});
    EXPECT_STREQ(AllocateNextId(nullptr, "00000020", true, true, Folder(), false), "00000021");
    EXPECT_STREQ(Value("SELECT count(*) FROM TCompany"), "0");
    EXPECT_TRUE(boxes.Shown().empty());
}

// The query fails because the table is gone. The stored 00000005 then counts as free and goes out,
// and 00000006 is stored; the message box is the sign that the orders could not be asked.
TEST_F(AllocateNextIdTest, AFailedOrderQueryReadsAsNoOrderAndIsReported) {
    SetStored("00000005", "SKU000001");
    Exec("DROP TABLE TOrder");
    EXPECT_STREQ(AllocateNextId(&Db(), "", true, true, Folder(), false), "00000005");
    EXPECT_STREQ(Stored(true), "00000006");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().front().text.find("Unable to run the SQL"), std::string::npos);
}

TEST_F(AllocateNextIdTest, ARecordHeldByAnotherPCIsWaitedForAndNeverUsedUnguarded) {
    struct Case {
        const char* name;
        int releasedAfterPause; // 0: never
        size_t pauses;
        const char* handedOut;
        const char* storedAfter;
    };
    // Released at the third pause: the next attempt gets the record, so the stored 00000050 goes
    // out. Never released: after kLockRecordRetries pauses the company record is left alone, and
    // the caller's 00000003, which an order uses, leads to 00000004.
    const std::vector<Case> cases{
        {"released during the wait", 3, 3, "00000050", "00000051"},
        {"held throughout: orders only", 0, kLockRecordRetries, "00000004", "00000050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through both rows, so the waits of the first must not count in the
        // second.
        pauses.clear();
        WriteOrders({{"00000003", ""}});
        SetStored("00000050", "SKU000001");
        // Plays another machine inside this process: the slot text makes its owner differ from
        // ours.
        CLockFile otherPC(kOrderLockFileName, 30, 20);
        otherPC.SetSlotText("OTHER-PC");
        ASSERT_EQ(otherPC.SyncSlot(Folder(), kCompanyLockRecord, false, false, false), CLockFile::kSyncDone);
        const std::string before = vqtest::ReadWholeFile(ProgramFolder() + "/LDODR.LDF");
        // Runs inside AllocateNextId, between two attempts. SyncSlot with its fourth argument true
        // gives the slot up. The count starts at 1, so a releasedAfterPause of 0 matches no pause.
        onPause = [&](int count) {
            if (count == c.releasedAfterPause)
                otherPC.SyncSlot("", "", false, true, false);
        };
        EXPECT_STREQ(AllocateNextId(nullptr, "00000003", true, true, Folder(), false), c.handedOut);
        // The callback refers to c and otherPC, which both end with this pass of the loop.
        onPause = nullptr;
        EXPECT_STREQ(Stored(true), c.storedAfter);
        EXPECT_EQ(pauses.size(), c.pauses);
        EXPECT_TRUE(
            std::all_of(pauses.begin(), pauses.end(), [](DWORD ms) { return ms == kLockRecordPauseMs; }));
        if (c.releasedAfterPause == 0) {
            EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/LDODR.LDF"), before)
                << "the other PC's slot stays";
            EXPECT_NE(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").find("(held by OTHER-PC)"),
                      std::string::npos);
            // Given up by hand, so that the check with the third PC depends on our slot being gone
            // and not on this one.
            otherPC.SyncSlot("", "", false, true, false);
        }
        // Our slot went with the call: a third PC takes the record at once.
        CLockFile thirdPC(kOrderLockFileName, 30, 20);
        thirdPC.SetSlotText("THIRD-PC");
        EXPECT_EQ(thirdPC.SyncSlot(Folder(), kCompanyLockRecord, false, false, false), CLockFile::kSyncDone);
    }
}

// The name is put in lower case. If that changes nothing, a * goes in front and the text is cut to
// the 15 characters of MAX_COMPUTERNAME_LENGTH: 123456789012345 becomes * and its first 14 digits.
// The main program signs its slots with the plain name, so an equal text would make the two look
// like one owner.
TEST(AllocationOwnerText, NeverEqualsAComputerNameAndFitsTheOwnerField) {
    struct Case {
        const char* computerName;
        const char* owner;
    };
    const std::vector<Case> cases{
        {"SHOP-PC", "shop-pc"},
        {"WAREHOUSE-PC-01", "warehouse-pc-01"},
        // Without a letter the small form would be the name itself.
        {"1234-5678", "*1234-5678"},
        {"123456789012345", "*12345678901234"},
        {"", "*"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(AllocationOwnerText(c.computerName), c.owner) << c.computerName;
        EXPECT_LE(AllocationOwnerText(c.computerName).GetLength(), static_cast<int>(MAX_COMPUTERNAME_LENGTH));
    }
}

// An order slot as the main program writes it: key the site name and the order number, owner the
// bare computer name, both scrambled and zero-padded.
std::string MainProgramOrderSlot(const CString& orderKey) {
    // The slot starts as zeros, which gives both fields their padding. Each replace takes out as
    // many bytes as it puts in, so the size stays kLockSlotSize. The scrambled key has to fit into
    // kKeyFieldSize, or the owner would overwrite its end.
    std::string slot(CLockFile::kLockSlotSize, '\0');
    CString key, owner;
    ScrambleText(orderKey, key);
    ScrambleText(GetThisComputerName(), owner);
    slot.replace(0, key.str().size(), key.str());
    slot.replace(CLockFile::kKeyFieldSize, owner.str().size(), owner.str());
    return slot;
}

// The slots of a lock file, without the byte that ends it (a rewrite leaves any value there).
std::string LockFileSlots(const std::string& path) {
    std::string bytes = vqtest::ReadWholeFile(path);
    // The remainder of 1 is the end byte. A wrong size is recorded without stopping the test, and
    // the cut below still returns whole slots.
    EXPECT_EQ(bytes.size() % CLockFile::kLockSlotSize, 1u) << path;
    return bytes.substr(0, bytes.size() - bytes.size() % CLockFile::kLockSlotSize);
}

// Starts with an order slot of this PC in the lock file and runs each kind of allocation against
// it. The allocation has to add a slot of its own and afterwards remove that one alone.
TEST_F(AllocateNextIdTest, AnAllocationKeepsTheOrderThisPCHasOpenInTheMainProgram) {
    const std::string lockPath = ProgramFolder() + "/LDODR.LDF";
    const std::string orderSlot = MainProgramOrderSlot("My Shop1042");
    struct Case {
        const char* name;
        std::function<bool()> allocate;
    };
    // Each lambda also checks the value it got, so a row fails when the allocation was refused,
    // even if the order slot is intact. The stored counters are empty here, which makes the
    // caller's counter the first number.
    const std::vector<Case> cases{
        {"invoice number",
         [&] { return AllocateNextId(nullptr, "00000001", true, true, Folder(), false) == "00000001"; }},
        {"product id",
         [&] { return AllocateNextId(nullptr, "SKU000001", false, true, Folder(), false) == "SKU000001"; }},
        {"connection record", [] { return GetConnectionId(nullptr, "#[Account=a]") == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStored("", "");
        // Written anew for each row: one slot and one end byte, the shape that LockFileSlots
        // expects.
        vqtest::WriteWholeFile(lockPath, orderSlot + '\x5A');
        EXPECT_TRUE(c.allocate());
        EXPECT_TRUE(pauses.empty());
        // The file has to outlive the allocation because the order slot is still in it; when no
        // slot is left, it is removed.
        ASSERT_TRUE(fs::exists(lockPath));
        EXPECT_EQ(LockFileSlots(lockPath), orderSlot) << "the order slot stays";
    }

    // While an allocation holds the record, the main program of this PC waits for it as for
    // another PC, and the order slot stays beside it.
    {
        // Declared before the lock file and so destroyed after it. The end of this block gives
        // both up, the slot first.
        CNamedMutex programsOfThisPC(kAllocationMutexName);
        CLockFile allocation(kOrderLockFileName, 30, 20);
        ASSERT_TRUE(TakeAllocationLock(programsOfThisPC, allocation, Folder(), kCompanyLockRecord));
        CLockFile mainProgram(kOrderLockFileName, 30, 20);
        // The answer is kSyncKeyHeld although both sides run on one PC, because the record is held
        // under the text from AllocationOwnerText and not under the plain computer name.
        EXPECT_EQ(mainProgram.SyncSlot(Folder(), kCompanyLockRecord, false, false, false),
                  CLockFile::kSyncKeyHeld);
        mainProgram.SetFolder("");
        EXPECT_STREQ(mainProgram.GetHolder(), AllocationOwnerText(GetThisComputerName()));
        // Two whole slots: the order's at its old place and the allocation's behind it.
        const std::string during = LockFileSlots(lockPath);
        EXPECT_EQ(during.size(), 2u * CLockFile::kLockSlotSize);
        EXPECT_EQ(during.substr(0, CLockFile::kLockSlotSize), orderSlot);
    }
    EXPECT_EQ(LockFileSlots(lockPath), orderSlot);
    ClearConnectionNameCache();
}

// ---- several programs at once ---------------------------------------------------------------------

constexpr int kNumbersPerProgram = 15;

// args: lock folder, results file, program number, "invoice" (each number goes into an order at once,
// as the order pages do) or "product" (nothing uses the numbers).
VQ_CHILD(allocate_numbers) {
    // This body runs in a process of its own and reports through its exit code: 2 when no number
    // came, 3 when the order could not be written, 4 when the results file failed, and 0
    // otherwise.
    vqtest::ChildSite site;
    const bool invoice = args.at(3) == "invoice";
    std::ofstream results(args.at(1));
    for (int i = 0; i < kNumbersPerProgram; ++i) {
        // The counter is passed empty, so the start can come only from the company record that the
        // programs share.
        CString number = AllocateNextId(nullptr, "", invoice, true, args.at(0).c_str(), false);
        if (number.IsEmpty())
            return 2;
        if (invoice) {
            CDBAccess db(true);
            CString sql;
            // The key is 1000 times the program number plus the pass, so program 2 writes 2000 to
            // 2014 and no two programs meet on a key.
            sql.Format("INSERT INTO TOrder (nOrderSeq, sInvoiceNumber) VALUES (%d, '%s')",
                       std::stoi(args.at(2)) * 1000 + i, EscapeSqlQuotes(number));
            if (!db.Execute(sql))
                return 3;
        }
        results << number.GetString() << "\n";
    }
    return results.good() ? 0 : 4;
}

// Starts three processes on one site and compares what they wrote with the full run of numbers.
// This covers both ways a broken lock would show: a number given out twice and a number skipped.
TEST_F(AllocateNextIdTest, ProgramsAllocatingAtOnceNeverShareANumberAndLoseNone) {
    struct Case {
        const char* mode;
        const char* prefix;
        int width;
    };
    // The rows use different columns of the company row, so the product ids still start at
    // SKU000001 after the invoice row has moved its own counter.
    const std::vector<Case> cases{{"invoice", "", 8}, {"product", "SKU", 6}};
    const int programs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<std::pair<std::string, std::vector<std::string>>> children;
        for (int p = 1; p <= programs; ++p)
            children.push_back({"allocate_numbers",
                                {ProgramFolder(), Path(std::string(c.mode) + std::to_string(p)),
                                 std::to_string(p), c.mode}});
        // Ends the test when a child failed, because its results file would be short and the
        // checks below would report the wrong cause.
        ASSERT_EQ(vqtest::RunChildren(children), 0);
        std::set<std::string> expected, handedOut;
        // Three programs with 15 numbers each must yield exactly 1 to 45. The * in the format
        // takes the width from the arguments, so 7 becomes 00000007 or SKU000007.
        for (int n = 1; n <= programs * kNumbersPerProgram; ++n) {
            CString number;
            number.Format("%s%0*d", c.prefix, c.width, n);
            expected.insert(number.GetString());
        }
        int count = 0;
        for (int p = 1; p <= programs; ++p) {
            std::ifstream in(Path(std::string(c.mode) + std::to_string(p)));
            // The count goes up for each line read, repeated or not, while the set keeps distinct
            // numbers. A repeat shows at the insert, a gap in the comparison with expected.
            for (std::string line; std::getline(in, line); ++count)
                EXPECT_TRUE(handedOut.insert(line).second) << line << " was handed out twice";
        }
        EXPECT_EQ(count, programs * kNumbersPerProgram);
        EXPECT_EQ(handedOut, expected) << "none skipped";
        CString next;
        // After 45 numbers the stored counter must stand at 46, that is 00000046 or SKU000046. An
        // update overwritten by another program would leave it lower.
        next.Format("%s%0*d", c.prefix, c.width, programs * kNumbersPerProgram + 1);
        EXPECT_STREQ(Stored(std::string(c.mode) == "invoice"), next);
    }
    // Only the invoice children insert orders, 3 times 15; the product children leave TOrder as it
    // is.
    EXPECT_STREQ(Value("SELECT count(*) FROM TOrder"), "45");
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/LDODR.LDF")) << "every program gave its slot up";
}

} // namespace
