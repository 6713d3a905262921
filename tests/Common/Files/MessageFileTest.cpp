/*
 * Drives CMessageFile against a notice file in a sandbox folder and checks the raw bytes, the
 * listing and the returned status. The file is a row of fixed-size slots plus one closing byte,
 * each slot holding a scrambled key and a scrambled text. A post adds a slot, a listing pass fills
 * the owner list, and a removal pass takes out the notice equal to the slot text. Destroying the
 * object removes that notice too, so code that wants a notice to stay must change the slot text
 * first. The last tests have several child processes share one file.
 */
#include "Common/Files/MessageFile.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Win/SharedFile.h"
#include "Platform/Win/System.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kNoticeSlot = CMessageFile::kNoticeSlotSize;

std::string NoticeScrambled(const std::string& plain) {
    CString out;
    ScrambleText(CString(plain), out);
    return out.str();
}

// Builds the slot expected on disk: zero-filled, with the key field at 0 and the text field at
// 257. Each replace swaps as many bytes as it inserts, so the length stays kNoticeSlot only while
// both scrambled strings fit their fields.
std::string NoticeSlot(const std::string& key, const std::string& text) {
    std::string slot(kNoticeSlot, '\0');
    slot.replace(0, NoticeScrambled(key).size(), NoticeScrambled(key));
    slot.replace(257, NoticeScrambled(text).size(), NoticeScrambled(text));
    return slot;
}

// The notices of a file (second fields), in file order.
std::vector<std::string> Notices(const std::string& bytes) {
    std::vector<std::string> notices;
    // The bound skips the closing byte: with 545 bytes and 544-byte slots, offset 0 is read and
    // offset 544 ends the loop.
    for (size_t at = 0; at + kNoticeSlot <= bytes.size(); at += kNoticeSlot) {
        CString text;
        // The text field runs to the end of the slot (257 + 287 = 544). Going through c_str() ends
        // the text at its first zero byte, which drops the padding.
        UnscrambleText(CString(bytes.substr(at + 257, 287).c_str()), text);
        notices.push_back(text.str());
    }
    return notices;
}

std::vector<std::string> Listed(const CMessageFile& notices) {
    std::vector<std::string> texts;
    for (int i = 0; i < notices.GetOwnerList().GetSize(); ++i)
        texts.push_back(notices.GetOwnerList()[i].str());
    return texts;
}

class MessageFileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Folder());
    }
    std::string Folder() const { return Path("shared"); }
    std::string NoticePath() const { return Folder() + "/LDNBK.LDF"; }

    // Posts a notice and keeps it there, as the scheduler does.
    int Post(const std::string& text) {
        CMessageFile notices("LDNBK", 30, 20);
        int status = notices.WriteComputerSlot(CString(Folder()), CString(text));
        // The destructor would take out the notice matching the slot text, so the text is changed
        // to one that was not posted.
        notices.SetSlotText(GetThisComputerName() + "_");
        return status;
    }
};

TEST_F(MessageFileTest, PostedNoticeCarriesItsTextInBothFields) {
    struct Row {
        std::string text, storedKey, storedText;
    };
    // The key field keeps 128 characters and the text field 143. The 143-character row just fits
    // the text and loses 15 characters from its key; the 300-character row is cut in both, still
    // with status 0.
    const std::vector<Row> rows = {
        {"!RVT2!||Idle", "!RVT2!||Idle", "!RVT2!||Idle"},
        {"PC-B||PC-A~~Can you close order 1042?", "PC-B||PC-A~~Can you close order 1042?",
         "PC-B||PC-A~~Can you close order 1042?"},
        {std::string(143, 'n'), std::string(128, 'n'), std::string(143, 'n')},
        {std::string(300, 'n'), std::string(128, 'n'), std::string(143, 'n')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        ASSERT_EQ(Post(row.text), 0);
        std::string bytes = vqtest::ReadWholeFile(NoticePath());
        ASSERT_EQ(bytes.size(), 545u);
        EXPECT_EQ(bytes.substr(0, 544), NoticeSlot(row.storedKey, row.storedText));
        // Searches from the end of the scrambled text to the end of the file, so leftovers in the
        // padding and a non-zero closing byte both fail.
        EXPECT_EQ(bytes.substr(257 + NoticeScrambled(row.storedText).size()).find_first_not_of('\0'),
                  std::string::npos);
        // Each row needs a fresh file: a second slot would make 1089 bytes instead of 545.
        fs::remove(NoticePath());
    }
}

TEST_F(MessageFileTest, SameTextIsOneSlotAndTheFileHoldsThirty) {
    ASSERT_EQ(Post("!ORDS!||MyShop"), 0);
    ASSERT_EQ(Post("!ORDS!||MyShop"), 0);
    EXPECT_EQ(Notices(vqtest::ReadWholeFile(NoticePath())), std::vector<std::string>{"!ORDS!||MyShop"});
    // The first text already has its slot, so 29 more fill the thirty.
    for (int i = 1; i < 30; ++i)
        ASSERT_EQ(Post("PC-B||PC-A~~message " + std::to_string(i)), 0) << i;
    const std::string full = vqtest::ReadWholeFile(NoticePath());
    EXPECT_EQ(full.size(), 30u * kNoticeSlot + 1);
    // Status 2 means that no slot was free; the file must then stay byte for byte as it was.
    EXPECT_EQ(Post("PC-B||PC-A~~one too many"), 2);
    EXPECT_EQ(vqtest::ReadWholeFile(NoticePath()), full);
    EXPECT_EQ(Post("!ORDS!||MyShop"), 0) << "a text already there needs no free slot";
}

TEST_F(MessageFileTest, ListingAMissingFileCreatesNothing) {
    CMessageFile notices("LDNBK", 30, 20);
    notices.SetFolder(CString(Folder()));
    // A listing pass returns 4 even when it finds notices, as the next test shows, so 4 does not
    // tell a missing file from a read one.
    EXPECT_EQ(notices.SyncSlot(CString(Folder()), "", false, false, true), 4) << "status stays as built";
    EXPECT_EQ(notices.GetOwnerList().GetSize(), 0);
    EXPECT_FALSE(fs::exists(NoticePath()));
}

TEST_F(MessageFileTest, ReaderTakesOutWhatItRead) {
    ASSERT_EQ(Post("!RVT2!||Running"), 0);
    ASSERT_EQ(Post("PC-B||PC-A~~hello"), 0);
    CMessageFile reader("LDNBK", 30, 20);
    reader.SetFolder(CString(Folder()));
    ASSERT_EQ(reader.SyncSlot(CString(Folder()), "", false, false, true), 4);
    EXPECT_EQ(Listed(reader), (std::vector<std::string>{"!RVT2!||Running", "PC-B||PC-A~~hello"}));
    // With two notices listed, the holder is the last one read.
    EXPECT_EQ(reader.GetHolder(), "PC-B||PC-A~~hello");

    // Removal takes two steps: set the slot text to the notice, then run a pass with the fourth
    // argument true. Notices with other texts stay.
    reader.SetSlotText("PC-B||PC-A~~hello");
    EXPECT_EQ(reader.SyncSlot("", "", false, true, false), 0);
    EXPECT_EQ(Notices(vqtest::ReadWholeFile(NoticePath())), std::vector<std::string>{"!RVT2!||Running"});

    // Posting the same text again after it was read brings it back, with no quick look.
    CMessageFile writer("LDNBK", 30, 20);
    ASSERT_EQ(writer.WriteComputerSlot(CString(Folder()), "!ORDS!||MyShop"), 0);
    reader.SetSlotText("!ORDS!||MyShop");
    ASSERT_EQ(reader.SyncSlot("", "", false, true, false), 0);
    ASSERT_EQ(writer.WriteComputerSlot(CString(Folder()), "!ORDS!||MyShop"), 0);
    EXPECT_EQ(Notices(vqtest::ReadWholeFile(NoticePath())),
              (std::vector<std::string>{"!RVT2!||Running", "!ORDS!||MyShop"}));

    // Leaves the writer's own notice as the only one in the file.
    reader.SetSlotText("!RVT2!||Running");
    ASSERT_EQ(reader.SyncSlot("", "", false, true, false), 0);
    reader.SetSlotText("nothing");
    // The writer did not change its slot text: its destructor takes its notice out, and the
    // file, now empty, goes.
}

TEST_F(MessageFileTest, WriterDestroyedWithItsTextTakesTheNoticeOut) {
    {
        // The write leaves the posted text as the slot text, and nothing changes it before the
        // inner scope ends, so the destructor finds the notice. It is the only one, so the file
        // goes with it.
        CMessageFile writer("LDNBK", 30, 20);
        ASSERT_EQ(writer.WriteComputerSlot(CString(Folder()), "!FNKD!||SRT"), 0);
        ASSERT_TRUE(fs::exists(NoticePath()));
    }
    EXPECT_FALSE(fs::exists(NoticePath()));
}

TEST_F(MessageFileTest, ListWaitsForAPassInProgress) {
    ASSERT_EQ(Post("!RVT2!||Running"), 0);
    CSharedFile other;
    ASSERT_TRUE(other.OpenExclusive(CString(NoticePath()), 1, 0));
    // The other pass ends during the reader's third pause; until then a reader that does not wait
    // would see the file mid-rewrite.
    int pauses = 0;
    // The reader's own pauses drive this callback, so the file is released without a second
    // thread. It acts on the third pause alone, because the file is closed after that. It captures
    // the file and the counter by reference, so both are declared before it.
    vqtest::FakeSleep sleeps([&](DWORD) {
        if (++pauses != 3)
            return;
        other.SeekToBegin();
        // Idle replaces Running, so the listing shows whether the reader read before or after the
        // rewrite.
        std::string bytes = NoticeSlot("!RVT2!||Idle", "!RVT2!||Idle") + '\0';
        other.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        other.SetLength(bytes.size());
        other.Close();
    });
    CMessageFile reader("LDNBK", 30, 20);
    reader.SetFolder(CString(Folder()));
    EXPECT_EQ(reader.SyncSlot(CString(Folder()), "", false, false, true), 4);
    EXPECT_GE(pauses, 3) << "the reader went on before the other pass ended";
    EXPECT_EQ(Listed(reader), std::vector<std::string>{"!RVT2!||Idle"});
}

// Children stand for programs on different PCs.

VQ_CHILD(post_notices) {
    const CString folder(args[0].c_str());
    const std::string owner = args[1];
    const int count = std::stoi(args[2]);
    for (int i = 0; i < count; ++i) {
        // Destroyed at the end of each round, which is why the slot text is changed below once the
        // post has succeeded.
        CMessageFile notices("LDNBK", 30, 20);
        CString text;
        text.Format("!ORDS!||%s-%d", owner.c_str(), i);
        int status;
        int tries = 0;
        // A full file waits for the reader to take notices out.
        while ((status = notices.WriteComputerSlot(folder, text)) == 2) {
            // 3000 waits of 5 ms give the reader about 15 seconds for each notice before the child
            // gives up with 40. Statuses other than 0 and 2 end it with 41.
            if (++tries > 3000)
                return 40;
            Sleep(5);
        }
        if (status != 0)
            return 41;
        notices.SetSlotText(CString(owner + "_"));
    }
    return 0;
}

VQ_CHILD(read_notices) {
    const CString folder(args[0].c_str());
    const size_t expected = std::stoul(args[1]);
    const std::string out = args[2];
    CMessageFile reader("LDNBK", 30, 20);
    reader.SetFolder(folder);
    std::set<std::string> seen;
    // Runs until enough distinct texts were seen, since one round may find none or many. The round
    // limit turns a lost notice into exit code 50 instead of an endless loop.
    for (int round = 0; seen.size() < expected; ++round) {
        if (round > 20000)
            return 50;
        reader.SyncSlot(folder, "", false, false, true);
        // Walks a copy, because the removal passes below run on the same reader that owns the
        // list.
        CStringArray texts;
        texts.Append(reader.GetOwnerList());
        for (int i = 0; i < texts.GetSize(); ++i) {
            // A notice read twice was not taken out, or was posted twice.
            if (!seen.insert(texts[i].str()).second)
                return 51;
            reader.SetSlotText(texts[i]);
            // The removal must succeed before the next listing, or the same text would come back
            // and end the child with 51.
            if (reader.SyncSlot("", "", false, true, false) != 0)
                return 52;
        }
        Sleep(2);
    }
    reader.SetSlotText("nothing");
    std::ostringstream lines;
    // The set gives the texts sorted, whatever order they arrived in, so the parent can compare
    // the output exactly.
    for (const std::string& text : seen)
        lines << text << "\n";
    vqtest::WriteWholeFile(out, lines.str());
    return 0;
}

TEST_F(MessageFileTest, ProgramsPostingAndReadingAtOnceLoseNothing) {
    // Sixty notices through a file of thirty slots.
    const std::vector<std::string> owners = {"PC-A", "PC-B", "PC-C"};
    const int each = 20;
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    for (const std::string& owner : owners)
        children.push_back({"post_notices", {Folder(), owner, std::to_string(each)}});
    children.push_back({"read_notices", {Folder(), std::to_string(owners.size() * each), Path("read.txt")}});
    ASSERT_EQ(vqtest::RunChildren(children), 0);
    std::ostringstream expected;
    // Sorted as strings, like the reader's output: "PC-A-10" comes before "PC-A-2" in both.
    std::set<std::string> texts;
    for (const std::string& owner : owners)
        for (int i = 0; i < each; ++i)
            texts.insert("!ORDS!||" + owner + "-" + std::to_string(i));
    for (const std::string& text : texts)
        expected << text << "\n";
    EXPECT_EQ(vqtest::ReadWholeFile(Path("read.txt")), expected.str());
    EXPECT_FALSE(fs::exists(NoticePath())) << "the reader emptied the file";
}

VQ_CHILD(post_same_notice) {
    const CString folder(args[0].c_str());
    CMessageFile notices("LDNBK", 30, 20);
    // Three children with thirty posts each make 90. If repeats took slots of their own, the
    // thirty would run out and a write would return 2, ending the child with 60.
    for (int i = 0; i < 30; ++i) {
        if (notices.WriteComputerSlot(folder, "!RVT2!||Running") != 0)
            return 60;
    }
    // Without this, a child that finishes would take the shared notice out with it.
    notices.SetSlotText("kept_");
    return 0;
}

TEST_F(MessageFileTest, ProgramsPostingOneTextAtOnceMakeOneSlot) {
    ASSERT_EQ(vqtest::RunChildren({{"post_same_notice", {Folder()}},
                                   {"post_same_notice", {Folder()}},
                                   {"post_same_notice", {Folder()}}}),
              0);
    // Compares the whole file, so a second slot fails as surely as a wrong text.
    EXPECT_EQ(vqtest::ReadWholeFile(NoticePath()), NoticeSlot("!RVT2!||Running", "!RVT2!||Running") + '\0');
}

} // namespace
