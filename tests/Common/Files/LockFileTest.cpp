/*
 * Checks CLockFile, through which programs on several PCs share the lock file LDODR.LDF, with one
 * slot of key and owner for each lock held. The tests build files from SlotRow lists with FileOf,
 * run SyncSlot on them and compare the result through Decoded or byte by byte. SyncSlot's three
 * flags ask for a shared take, a release or a listing. It returns 0 for success, 1 when the file
 * cannot be opened, 2 when it is full, 3 when another owner holds the key and 4 after a listing.
 * The last tests run child processes against each other.
 */
#include "Common/Files/LockFile.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Win/System.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 288 bytes: 257 for the key and 31 for the owner.
constexpr int kLockSlot = CLockFile::kLockSlotSize;

std::string LockScrambled(const std::string& plain) {
    CString out;
    ScrambleText(CString(plain), out);
    return out.str();
}

// One lock slot as the other programs write it: scrambled key at 0, scrambled owner at 257.
std::string LockSlot(const std::string& key, const std::string& owner) {
    // The zero fill matters: the fields are compared to their full width, and Decoded needs a zero
    // byte to find where a text ends.
    std::string slot(kLockSlot, '\0');
    slot.replace(0, LockScrambled(key).size(), LockScrambled(key));
    slot.replace(257, LockScrambled(owner).size(), LockScrambled(owner));
    return slot;
}

struct SlotRow {
    std::string key;
    std::string owner;
};

// A file of n slots is n * 288 + 1 bytes long. The default last byte is not zero, so it differs
// from the zero byte that a growing file ends with.
std::string FileOf(const std::vector<SlotRow>& slots, char trailing = '\x5a') {
    std::string bytes;
    for (const SlotRow& s : slots)
        bytes += LockSlot(s.key, s.owner);
    return bytes + trailing;
}

// LockSlot-by-slot view of a file for readable failures; the trailing byte is left out.
std::vector<std::string> Decoded(const std::string& bytes) {
    std::vector<std::string> slots;
    // Only whole slots count: 289 bytes give one slot, and a file of 1 byte or none gives an empty
    // list.
    for (size_t at = 0; at + kLockSlot <= bytes.size(); at += kLockSlot) {
        CString key, owner;
        // Going through c_str() drops the padding, since the new text ends at the first zero byte
        // of the field.
        UnscrambleText(CString(bytes.substr(at, 257).c_str()), key);
        UnscrambleText(CString(bytes.substr(at + 257, 31).c_str()), owner);
        slots.push_back(key.str() + "@" + owner.str());
    }
    return slots;
}

void SetOldTime(const std::string& path) {
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

long ModifiedSeconds(const std::string& path) {
    struct stat info = {};
    stat(path.c_str(), &info);
    return static_cast<long>(info.st_mtim.tv_sec);
}

class LockFileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Folder());
    }
    std::string Folder() const { return Path("shared"); }
    std::string LockPath() const { return Folder() + "/LDODR.LDF"; }
    bool Exists() const { return fs::exists(LockPath()); }
};

TEST_F(LockFileTest, FirstTakeWritesOneSlotByteForByte) {
    // The plain texts are cut so that the scrambled ones keep their ending zero byte, and never
    // inside a character.
    const std::string accent = "\xc3\xa9";
    struct Row {
        std::string key, owner;
        std::string storedKey, storedOwner;
    };
    // A key is cut to 128 bytes and an owner to 15, so A-NAME-OF-20-CHARS-- is stored as
    // A-NAME-OF-20-CH. In the last row the accent takes 2 bytes: a cut of the 127 + 2 = 129 bytes
    // at 128 would split it, so the whole character goes and 127 remain, just as 14 remain of the
    // owner's 16.
    const std::vector<Row> rows = {
        {"MyShop1042", "PC-A", "MyShop1042", "PC-A"},
        {"COMPANY", "WORKSTATION-015", "COMPANY", "WORKSTATION-015"},
        {"", "PC-A", "", "PC-A"},
        {std::string(128, 'k'), "PC-A", std::string(128, 'k'), "PC-A"},
        {std::string(200, 'k'), "A-NAME-OF-20-CHARS--", std::string(128, 'k'), "A-NAME-OF-20-CH"},
        {std::string(127, 'k') + accent, std::string(14, 'p') + accent, std::string(127, 'k'),
         std::string(14, 'p')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key + " / " + row.owner);
        {
            CLockFile lock("LDODR", 30, 20);
            lock.SetSlotText(CString(row.owner));
            ASSERT_EQ(lock.SyncSlot(CString(Folder()), CString(row.key), false, false, false), 0);
            std::string bytes = vqtest::ReadWholeFile(LockPath());
            ASSERT_EQ(bytes.size(), 289u);
            std::string key = LockScrambled(row.storedKey), owner = LockScrambled(row.storedOwner);
            EXPECT_EQ(bytes.substr(0, key.size()), key);
            EXPECT_EQ(bytes.substr(key.size(), 257 - key.size()), std::string(257 - key.size(), '\0'));
            EXPECT_EQ(bytes.substr(257, owner.size()), owner);
            EXPECT_EQ(bytes.substr(257 + owner.size(), 31 - owner.size()),
                      std::string(31 - owner.size(), '\0'));
            // The object keeps the cut name as well. The file gives back only the shortened one,
            // so a comparison with the full name would miss the own slot.
            EXPECT_EQ(lock.GetSlotText(), CString(row.storedOwner));
        }
        EXPECT_FALSE(Exists()) << "the destructor releases the only slot";
    }
}

TEST_F(LockFileTest, OwnerIsThisComputerFromConstruction) {
    CLockFile lock("LDODR", 30, 20);
    EXPECT_EQ(lock.GetSlotText(), GetThisComputerName());
    ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
    std::string owner = LockScrambled(GetThisComputerName().str());
    EXPECT_EQ(vqtest::ReadWholeFile(LockPath()).substr(257, owner.size() + 1), owner + '\0');
}

// One pass over a file that other programs wrote, by the owner PC-A.
TEST_F(LockFileTest, PassesOverExistingSlots) {
    enum Kind { Take, TakeShared, Release, List };
    const std::string keepTrailing = "keep";
    struct Row {
        const char* name;
        std::vector<SlotRow> before;
        Kind kind;
        std::string key;
        int status;
        // The other owner who stands in the way when the status is 3. A full file names nobody,
        // and the listing leaves the owner of the last slot, PC-C.
        std::string holder;
        // Empty with unchanged: the bytes and the time stamp stay; empty otherwise: deleted.
        std::vector<SlotRow> after;
        // True also checks the time stamp. False checks the contents alone, so a rewrite with the
        // same slots is not told apart from none.
        bool unchanged;
    };
    std::vector<SlotRow> thirty;
    // Thirty slots of other owners fill the file: a take then gives 2, though a release still
    // succeeds with thirty or even thirty-one.
    for (int i = 0; i < 30; ++i)
        thirty.push_back({"O" + std::to_string(i), "PC-" + std::to_string(i)});
    std::vector<SlotRow> thirtyOne = thirty;
    thirtyOne.push_back({"O30", "PC-30"});
    // An unshared take drops the owner's other slots and puts the new one last: K1@PC-A, X@PC-B
    // becomes X@PC-B, K2@PC-A. Keys and owners are compared with case, so PC-A finds K held by
    // pc-a. In the blocked release the object has not yet taken a key, so its stored key is empty;
    // PC-B's slot with an empty key matches it, and the release returns 3 with PC-A's slot still
    // there.
    const std::vector<Row> rows = {
        {"held elsewhere", {{"X", "PC-C"}, {"K", "PC-B"}}, Take, "K", 3, "PC-B", {}, true},
        {"shared take keeps the other owner",
         {{"K", "PC-B"}},
         TakeShared,
         "K",
         0,
         "",
         {{"K", "PC-B"}, {"K", "PC-A"}},
         false},
        {"a second key gives up the first",
         {{"K1", "PC-A"}, {"X", "PC-B"}},
         Take,
         "K2",
         0,
         "",
         {{"X", "PC-B"}, {"K2", "PC-A"}},
         false},
        {"already held: no rewrite", {{"X", "PC-B"}, {"K", "PC-A"}}, Take, "K", 0, "", {}, true},
        {"case counts in keys", {{"k", "PC-B"}}, Take, "K", 0, "", {{"k", "PC-B"}, {"K", "PC-A"}}, false},
        {"case counts in owners", {{"K", "pc-a"}}, Take, "K", 3, "pc-a", {}, true},
        {"thirty others: full", thirty, Take, "K", 2, "", {}, true},
        {"thirty others: a release still rewrites", thirty, Release, "", 0, "", thirty, false},
        {"more than the maximum: nothing of others is dropped", thirtyOne, Release, "", 0, "", thirtyOne,
         false},
        {"release drops every own slot",
         {{"K1", "PC-A"}, {"X", "PC-B"}, {"K2", "PC-A"}},
         Release,
         "",
         0,
         "",
         {{"X", "PC-B"}},
         false},
        {"release of the only slot deletes the file", {{"K1", "PC-A"}}, Release, "", 0, "", {}, false},
        {"release blocked by another owner of the stored key",
         {{"", "PC-B"}, {"K", "PC-A"}},
         Release,
         "",
         3,
         "PC-B",
         {},
         true},
        {"list reads owners in file order",
         {{"A", "PC-B"}, {"B", "PC-A"}, {"C", "PC-C"}},
         List,
         "",
         4,
         "PC-C",
         {},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = FileOf(row.before);
        vqtest::WriteWholeFile(LockPath(), before);
        // Has to follow the write, which sets the current time itself.
        SetOldTime(LockPath());
        CLockFile lock("LDODR", 30, 20);
        lock.SetSlotText("PC-A");
        // Release passes an empty folder and works in the one stored here.
        lock.SetFolder(CString(Folder()));
        int status = 0;
        switch (row.kind) {
        case Take:
        case TakeShared:
            status = lock.SyncSlot(CString(Folder()), CString(row.key), row.kind == TakeShared, false, false);
            break;
        case Release:
            status = lock.SyncSlot("", "", false, true, false);
            break;
        case List:
            status = lock.SyncSlot(CString(Folder()), "", false, false, true);
            break;
        }
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(lock.GetHolder(), CString(row.holder));
        if (row.kind == List) {
            std::vector<std::string> owners;
            for (int i = 0; i < lock.GetOwnerList().GetSize(); ++i)
                owners.push_back(lock.GetOwnerList()[i].str());
            EXPECT_EQ(owners, (std::vector<std::string>{"PC-B", "PC-A", "PC-C"}));
        }
        if (row.unchanged) {
            EXPECT_EQ(vqtest::ReadWholeFile(LockPath()), before);
            EXPECT_EQ(ModifiedSeconds(LockPath()), 1000000000L);
        } else if (row.after.empty()) {
            EXPECT_FALSE(Exists());
        } else {
            std::string after = vqtest::ReadWholeFile(LockPath());
            ASSERT_EQ(after.size(), row.after.size() * kLockSlot + 1);
            EXPECT_EQ(Decoded(after), Decoded(FileOf(row.after)));
            // The decoded lists come first for a readable message; this compares the padding too.
            // The last byte is left out, as it depends on whether the file grew or shrank.
            EXPECT_EQ(after.substr(0, after.size() - 1), FileOf(row.after).substr(0, after.size() - 1));
        }
        // Keep the file as the row left it for the check above; the next row writes its own.
        lock.SetSlotText("nobody");
        // The lock's destructor runs only after this, and under the new owner name it has no slot
        // to release.
        fs::remove(LockPath());
    }
}

TEST_F(LockFileTest, TrailingByteFollowsTheLength) {
    // Shrinking leaves the byte that stood there (here the first byte of the dropped slot);
    // growing adds a zero byte; a short tail after the slots is not a slot.
    std::string before = FileOf({{"X", "PC-B"}, {"K", "PC-A"}});
    vqtest::WriteWholeFile(LockPath(), before);
    {
        CLockFile lock("LDODR", 30, 20);
        lock.SetSlotText("PC-A");
        lock.SetFolder(CString(Folder()));
        ASSERT_EQ(lock.SyncSlot("", "", false, true, false), 0);
    }
    // Two slots and a last byte made 577 bytes. After the release X fills offsets 0 to 287 and the
    // file ends with offset 288, where K's slot used to begin.
    EXPECT_EQ(vqtest::ReadWholeFile(LockPath()), LockSlot("X", "PC-B") + LockScrambled("K")[0]);

    // 388 bytes: one slot and a tail of 100, too short for a second. The new slot covers the tail,
    // and the last byte, at offset 576, lies past the old end.
    vqtest::WriteWholeFile(LockPath(), LockSlot("X", "PC-B") + std::string(100, '\x33'));
    CLockFile lock("LDODR", 30, 20);
    lock.SetSlotText("PC-A");
    ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
    EXPECT_EQ(vqtest::ReadWholeFile(LockPath()), LockSlot("X", "PC-B") + LockSlot("K", "PC-A") + '\0');
}

TEST_F(LockFileTest, EmptyFolderTouchesNoFile) {
    const std::vector<std::string> before = vqtest::ListTree(Temp());
    CLockFile lock("LDODR", 30, 20);
    EXPECT_EQ(lock.SyncSlot("", "K", false, false, false), 0);
    EXPECT_EQ(lock.SyncSlot("", "K", false, false, false), 0);
    // Without a folder even a listing returns 0, not 4.
    EXPECT_EQ(lock.SyncSlot("", "", false, false, true), 0);
    EXPECT_EQ(lock.SyncSlot("", "", false, true, false), 0);
    EXPECT_EQ(lock.GetOwnerList().GetSize(), 0);
    EXPECT_EQ(vqtest::ListTree(Temp()), before);
    EXPECT_FALSE(fs::exists("/LDODR.LDF"));
    EXPECT_FALSE(fs::exists("LDODR.LDF"));
}

TEST_F(LockFileTest, ListingAMissingLockFileLeavesAnEmptyOne) {
    CLockFile lock("LDODR", 30, 20);
    lock.SetFolder(CString(Folder()));
    // The listing creates the file but has no slot to write, so nothing is added, not even the
    // trailing byte.
    EXPECT_EQ(lock.SyncSlot(CString(Folder()), "", false, false, true), 4);
    EXPECT_EQ(lock.GetOwnerList().GetSize(), 0);
    EXPECT_EQ(vqtest::ReadWholeFile(LockPath()), "");
    // The empty file reads as no slots.
    CLockFile other("LDODR", 30, 20);
    other.SetSlotText("PC-B");
    EXPECT_EQ(other.SyncSlot(CString(Folder()), "K", false, false, false), 0);
    EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf({{"K", "PC-B"}})));
}

TEST_F(LockFileTest, RepeatedTakesOnlyLookForTheFile) {
    CLockFile lock("LDODR", 30, 20);
    lock.SetSlotText("PC-A");
    ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
    // Another PC takes the key over behind our back; only a full pass can notice.
    vqtest::WriteWholeFile(LockPath(), FileOf({{"K", "PC-B"}}));
    // After a full pass, 21 repeats with the same arguments only check that the file exists, and
    // they still answer 0 although PC-B now holds K. The 22nd reads the slots again and returns 3.
    for (int call = 1; call <= 21; ++call)
        ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0) << call;
    EXPECT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 3);
    EXPECT_EQ(lock.GetHolder(), "PC-B");
    // Any change of folder or key makes a full pass at once.
    EXPECT_EQ(lock.SyncSlot(CString(Folder()), "K2", false, false, false), 0);
    EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf({{"K", "PC-B"}, {"K2", "PC-A"}})));
    vqtest::WriteWholeFile(LockPath(), FileOf({{"K2", "PC-B"}}));
    // The added slash names the same folder, but the argument is a different text, which is enough
    // for a full pass. It finds that PC-B has taken K2.
    EXPECT_EQ(lock.SyncSlot(CString(Folder()) + "/", "K2", false, false, false), 3);
}

TEST_F(LockFileTest, QuickLooksNeverReportALostSlotAsHeld) {
    struct Row {
        const char* name;
        std::vector<SlotRow> others;
        void (*between)(CLockFile&, const std::string& folder, const std::string& path);
        std::vector<SlotRow> slotsBetween;
    };
    const std::vector<Row> rows = {
        {"the file was deleted",
         {{"X", "PC-B"}},
         [](CLockFile&, const std::string&, const std::string& path) { fs::remove(path); },
         {}},
        {"the key was released with the same arguments",
         {{"X", "PC-B"}},
         [](CLockFile& lock, const std::string& folder, const std::string&) {
             // The release names the same folder and key as the takes before and after it, so the
             // object has to remember that it gave the slot up and must not answer the next take
             // from a quick look. X keeps the file in place, so finding the file proves nothing.
             ASSERT_EQ(lock.SyncSlot(CString(folder), "K", false, true, false), 0);
         },
         {{"X", "PC-B"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vqtest::WriteWholeFile(LockPath(), FileOf(row.others));
        CLockFile lock("LDODR", 30, 20);
        lock.SetSlotText("PC-A");
        ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
        row.between(lock, Folder(), LockPath());
        EXPECT_EQ(Decoded(Exists() ? vqtest::ReadWholeFile(LockPath()) : ""),
                  Decoded(FileOf(row.slotsBetween)));
        EXPECT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
        std::vector<SlotRow> expected = row.slotsBetween;
        expected.push_back({"K", "PC-A"});
        EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf(expected)));
        lock.SetSlotText("nobody");
        fs::remove(LockPath());
    }
}

TEST_F(LockFileTest, DestructorReleasesUnlessTheSlotTextChanged) {
    vqtest::WriteWholeFile(LockPath(), FileOf({{"X", "PC-B"}}));
    {
        CLockFile lock("LDODR", 30, 20);
        lock.SetSlotText("PC-A");
        ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
    }
    EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf({{"X", "PC-B"}})));
    {
        CLockFile lock("LDODR", 30, 20);
        lock.SetSlotText("PC-A");
        ASSERT_EQ(lock.SyncSlot(CString(Folder()), "K", false, false, false), 0);
        // The destructor releases the slots of the current owner name. No slot belongs to PC-A_,
        // so K@PC-A outlives the object.
        lock.SetSlotText("PC-A_");
    }
    EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf({{"X", "PC-B"}, {"K", "PC-A"}})));
    // Taking over: release another PC's slots by naming that PC.
    CLockFile lock("LDODR", 30, 20);
    lock.SetSlotText("PC-B");
    // This object has made no take, so the release needs the folder from here.
    lock.SetFolder(CString(Folder()));
    EXPECT_EQ(lock.SyncSlot("", "", false, true, false), 0);
    EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf({{"K", "PC-A"}})));
}

TEST_F(LockFileTest, FileThatCannotBeOpenedGivesUpAfterTwentyAttempts) {
    CLockFile lock("LDODR", 30, 20);
    std::vector<DWORD> pauses;
    {
        vqtest::FakeSleep sleeps([&](DWORD ms) { pauses.push_back(ms); });
        EXPECT_EQ(lock.SyncSlot(CString(Path("missing-folder")), "K", false, false, false), 1);
    }
    EXPECT_EQ(pauses, std::vector<DWORD>(19, 500)) << "nineteen pauses between twenty attempts";
    EXPECT_FALSE(fs::exists(Path("missing-folder")));
    // The destructor's release would wait as long again.
    lock.SetFolder("");
}

// Children stand for PCs: each names its own owner.

VQ_CHILD(lock_take_release) {
    const CString folder(args[0].c_str());
    const std::string owner = args[1];
    const int rounds = std::stoi(args[2]);
    CLockFile lock("LDODR", 30, 20);
    lock.SetSlotText(CString(owner));
    for (int round = 0; round < rounds; ++round) {
        CString key;
        // The owner is part of the key, as in ShopPC-A0 to ShopPC-A2, so no other child asks for
        // it and a status other than 0 is a failure.
        key.Format("Shop%s%d", owner.c_str(), round % 3);
        if (lock.SyncSlot(folder, key, false, false, false) != 0)
            return 10;
        // The slot must be in the file exactly once, whatever the others did meanwhile.
        CLockFile reader("LDODR", 30, 20);
        reader.SetSlotText(CString(owner + "-reader"));
        reader.SetFolder(folder);
        if (reader.SyncSlot(folder, "", false, false, true) != 4)
            return 11;
        int mine = 0;
        for (int i = 0; i < reader.GetOwnerList().GetSize(); ++i)
            mine += reader.GetOwnerList()[i] == CString(owner);
        // 0 would mean that the slot was lost to another program's write, 2 that it was written
        // twice.
        if (mine != 1)
            return 12;
        if (lock.SyncSlot("", "", false, true, false) != 0)
            return 13;
    }
    return 0;
}

TEST_F(LockFileTest, ProgramsTakingAndReleasingAtOnceLoseNoSlot) {
    // Releases delete the file when it empties, so the others keep meeting a deleted file.
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    for (const char* owner : {"PC-A", "PC-B", "PC-C", "PC-D", "PC-E", "PC-F"})
        children.push_back({"lock_take_release", {Folder(), owner, "150"}});
    ASSERT_EQ(vqtest::RunChildren(children), 0);
    EXPECT_FALSE(Exists()) << "every child released its slot when it ended";
}

// Opens and closes the file for each line, so the line is written out when the call returns and
// lands after those of the other processes. The order of the journal is thereby the order of
// events.
void AppendLine(const std::string& path, const std::string& line) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
}

// The child takes a key that the others want too, notes in the journal when it enters and leaves,
// and releases. Codes 20 to 22 name the step that failed.
VQ_CHILD(lock_same_order) {
    const CString folder(args[0].c_str());
    const std::string owner = args[1];
    const int rounds = std::stoi(args[2]);
    const std::string journal = args[3];
    CLockFile lock("LDODR", 30, 20);
    lock.SetSlotText(CString(owner));
    for (int round = 0; round < rounds; ++round) {
        int tries = 0;
        int status;
        // 3 is the expected answer while another child holds the key. 5000 tries with 2 ms between
        // them allow about 10 seconds or more before the child gives up.
        while ((status = lock.SyncSlot(folder, "MyShop1042", false, false, false)) == 3) {
            if (++tries > 5000)
                return 20;
            Sleep(2);
        }
        if (status != 0)
            return 21;
        AppendLine(journal, "+" + owner);
        Sleep(3);
        // Has to come before the release: afterwards another child could write its + line first,
        // and the pairs would look broken although the lock held.
        AppendLine(journal, "-" + owner);
        if (lock.SyncSlot("", "", false, true, false) != 0)
            return 22;
    }
    return 0;
}

TEST_F(LockFileTest, OneOrderIsHeldByOneProgramAtATime) {
    const std::string journal = Path("journal.txt");
    const int rounds = 25;
    // Another PC's slot keeps the file in place between the takes.
    vqtest::WriteWholeFile(LockPath(), FileOf({{"MyShop99", "PC-Z"}}));
    ASSERT_EQ(vqtest::RunChildren({{"lock_same_order", {Folder(), "PC-A", std::to_string(rounds), journal}},
                                   {"lock_same_order", {Folder(), "PC-B", std::to_string(rounds), journal}},
                                   {"lock_same_order", {Folder(), "PC-C", std::to_string(rounds), journal}}}),
              0);
    std::ifstream in(journal);
    std::string enter, leave;
    int held = 0;
    // Lines are read in pairs. +PC-A must be followed by -PC-A; +PC-A and then +PC-B would mean
    // that PC-B entered before PC-A left.
    while (std::getline(in, enter)) {
        ASSERT_TRUE(std::getline(in, leave));
        ASSERT_EQ(enter[0], '+');
        ASSERT_EQ(leave, "-" + enter.substr(1)) << "two programs held the order at once";
        ++held;
    }
    EXPECT_EQ(held, 3 * rounds);
    EXPECT_EQ(Decoded(vqtest::ReadWholeFile(LockPath())), Decoded(FileOf({{"MyShop99", "PC-Z"}})));
}

// The child tries the key once, publishes its status and holder, and stays until the others have
// done so too.
VQ_CHILD(lock_once) {
    const CString folder(args[0].c_str());
    const std::string owner = args[1];
    const size_t children = std::stoul(args[2]);
    const std::string results = args[3];
    CLockFile lock("LDODR", 30, 20);
    lock.SetSlotText(CString(owner));
    int status = lock.SyncSlot(folder, "MyShop7", false, false, false);
    vqtest::WriteWholeFile(results + "/" + owner + ".tmp",
                           std::to_string(status) + " " + lock.GetHolder().str());
    // The rename makes the finished file appear in one step, so a waiting program does not count a
    // half-written result.
    fs::rename(results + "/" + owner + ".tmp", results + "/" + owner);
    // Hold on until every program has tried.
    for (int wait = 0; wait < 3000; ++wait) {
        size_t done = 0;
        for (const auto& entry : fs::directory_iterator(results))
            done += entry.path().extension() != ".tmp";
        // Leaving earlier would run the destructor and free the key, and a late child could then
        // win as well. The pauses add up to 30 seconds (3000 * 10 ms) before the child gives up
        // with code 30.
        if (done == children)
            return 0;
        Sleep(10);
    }
    return 30;
}

TEST_F(LockFileTest, ProgramsTakingOneOrderAtOnceHaveOneWinner) {
    const std::string results = Path("results");
    fs::create_directories(results);
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    const std::vector<std::string> owners = {"PC-A", "PC-B", "PC-C", "PC-D", "PC-E"};
    for (const std::string& owner : owners)
        children.push_back({"lock_once", {Folder(), owner, std::to_string(owners.size()), results}});
    ASSERT_EQ(vqtest::RunChildren(children), 0);
    std::string winner;
    std::vector<std::string> holders;
    for (const std::string& owner : owners) {
        std::string result = vqtest::ReadWholeFile(results + "/" + owner);
        if (result == "0 ") {
            EXPECT_TRUE(winner.empty()) << winner << " and " << owner << " both won";
            winner = owner;
        } else {
            ASSERT_EQ(result.substr(0, 2), "3 ") << owner;
            holders.push_back(result.substr(2));
        }
    }
    ASSERT_FALSE(winner.empty());
    // Each of the four losers must name the winner: if PC-C was first, the others have written 3
    // PC-C.
    EXPECT_EQ(holders, std::vector<std::string>(owners.size() - 1, winner));
}

} // namespace
