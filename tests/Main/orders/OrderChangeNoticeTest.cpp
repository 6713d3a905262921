/*
 * Checks how changed orders are counted per site in a single notice of a shared message file, both
 * as notices and as raw bytes. The fixture posts starting notices, the call under test raises the
 * site's entry in the count notice, and a fresh reader lists what the file then holds. The later
 * tests cover the limits: the slot's size, missing arguments, a full file, a file held open
 * elsewhere and several programs counting at once.
 */
#include "Main/orders/OrderChangeNotice.h"

#include "Common/Files/MessageFile.h"
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Win/SharedFile.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSlot = CMessageFile::kNoticeSlotSize;

// "§" and "¬" of the examples, as the single bytes the file carries.
std::string Bytes(std::string text) {
    // The search resumes at the byte just put in, and 0xA7 can't begin the pair it looks for, so
    // the loop moves on and ends. Each replacement shortens the text by one byte, which matters
    // because a slot's room is measured in bytes.
    for (size_t at = 0; (at = text.find("\xC2\xA7", at)) != std::string::npos;)
        text.replace(at, 2, "\xA7");
    for (size_t at = 0; (at = text.find("\xC2\xAC", at)) != std::string::npos;)
        text.replace(at, 2, "\xAC");
    return text;
}

std::string ScrambledNotice(const std::string& plain) {
    CString out;
    ScrambleText(CString(plain), out);
    return out.str();
}

std::string Slot(const std::string& text) {
    std::string slot(kSlot, '\0');
    // The scrambled text stands in the slot twice, at 0 and at 257, with zero bytes around it.
    // Each replace takes out as many bytes as it puts in, so the slot keeps its size.
    slot.replace(0, ScrambledNotice(text).size(), ScrambledNotice(text));
    slot.replace(257, ScrambledNotice(text).size(), ScrambledNotice(text));
    return slot;
}

class OrderChangeNoticeTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Folder());
    }
    std::string Folder() const { return Path("data"); }
    std::string NoticePath() const { return Folder() + "/LDNBK.LDF"; }

    // A notice in the file, as any program posts it and keeps it there.
    void Post(const std::string& text) {
        CMessageFile notices("LDNBK", 30, 20);
        ASSERT_EQ(notices.WriteComputerSlot(CString(Folder()), CString(text)), 0) << text;
        notices.SetSlotText("kept_");
    }

    // Every notice of the file, in file order.
    std::vector<std::string> Notices() {
        // A new object reads the file afresh, so the list shows what is stored and not what a
        // poster still has in memory.
        CMessageFile notices("LDNBK", 30, 20);
        notices.SetFolder(CString(Folder()));
        notices.SyncSlot(CString(Folder()), "", false, false, true);
        std::vector<std::string> texts;
        for (int i = 0; i < notices.GetOwnerList().GetSize(); ++i)
            texts.push_back(notices.GetOwnerList()[i].str());
        return texts;
    }
};

TEST_F(OrderChangeNoticeTest, EachCallRaisesTheSiteCountInTheOneNotice) {
    struct Row {
        const char* name;
        std::vector<std::string> before;
        const char* site;
        std::vector<std::string> after;
    };
    // After the marker and "||" each entry is a name, §, a count and ¬. The count is raised from
    // what its leading digits give: " 12ab" is 12 and becomes 13, "x" is 0 and becomes 1. Of two
    // count notices the second is lost with its Shop2 count of 9, and the new notice goes after
    // the others.
    const std::vector<Row> rows = {
        {"empty file", {}, "Website1", {"!FNCN!||Website1§1¬"}},
        {"second count", {"!FNCN!||Website1§1¬"}, "Website1", {"!FNCN!||Website1§2¬"}},
        {"the counted site moves to the end",
         {"!FNCN!||Website1§3¬Shop2§1¬"},
         "Website1",
         {"!FNCN!||Shop2§1¬Website1§4¬"}},
        {"a new site is added at the end", {"!FNCN!||Shop2§1¬"}, "Website1", {"!FNCN!||Shop2§1¬Website1§1¬"}},
        // Only a whole name is the site's entry: another site's counts never move.
        {"a site at the end of another's name",
         {"!FNCN!||My Shop§5¬"},
         "Shop",
         {"!FNCN!||My Shop§5¬Shop§1¬"}},
        {"a site at the end of an earlier site's name",
         {"!FNCN!||My Shop§5¬Shop§2¬"},
         "Shop",
         {"!FNCN!||My Shop§5¬Shop§3¬"}},
        {"a site whose name holds another's", {"!FNCN!||Shop§4¬"}, "My Shop", {"!FNCN!||Shop§4¬My Shop§1¬"}},
        {"a count that is no number", {"!FNCN!||Website1§x¬"}, "Website1", {"!FNCN!||Website1§1¬"}},
        {"a count read as far as its digits",
         {"!FNCN!||Website1§ 12ab¬"},
         "Website1",
         {"!FNCN!||Website1§13¬"}},
        {"an entry without its end", {"!FNCN!||Website1§7"}, "Website1", {"!FNCN!||Website1§7Website1§1¬"}},
        {"the count wraps as a 32-bit number",
         {"!FNCN!||Website1§2147483647¬"},
         "Website1",
         {"!FNCN!||Website1§-2147483648¬"}},
        {"notices of other kinds stay",
         {"!ORDS!||Refresh", "!FNCN!||Website1§1¬", "PC-7||PC-2~~Hello", "no separator"},
         "Website1",
         {"!ORDS!||Refresh", "PC-7||PC-2~~Hello", "no separator", "!FNCN!||Website1§2¬"}},
        {"two notices: both go, the first one's counts are carried on",
         {"!FNCN!||Website1§4¬", "!FNKD!||Other", "!FNCN!||Shop2§9¬"},
         "Website1",
         {"!FNKD!||Other", "!FNCN!||Website1§5¬"}},
        {"a marker must stand alone before the separator",
         {"x!FNCN!||Website1§4¬"},
         "Website1",
         {"x!FNCN!||Website1§4¬", "!FNCN!||Website1§1¬"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(NoticePath());
        for (const std::string& text : row.before)
            Post(Bytes(text));
        EXPECT_TRUE(PostOrderChangeNotice(CString(Folder()), row.site));
        std::vector<std::string> expected;
        for (const std::string& text : row.after)
            expected.push_back(Bytes(text));
        EXPECT_EQ(Notices(), expected);
    }
}

TEST_F(OrderChangeNoticeTest, TheNoticeSlotIsByteExact) {
    ASSERT_TRUE(PostOrderChangeNotice(CString(Folder()), "Website1"));
    ASSERT_TRUE(PostOrderChangeNotice(CString(Folder()), "Shop2"));
    // The literals are split because a hex escape takes in every hex digit that follows, so the
    // digit 1 would otherwise become part of 0xA7.
    const std::string notice = "!FNCN!||Website1\xA7"
                               "1\xACShop2\xA7"
                               "1\xAC";
    // The second call replaced the notice: two posts leave one slot and a closing zero byte.
    EXPECT_EQ(vqtest::ReadWholeFile(NoticePath()), Slot(notice) + '\0');
}

TEST_F(OrderChangeNoticeTest, ALongNoticeGivesUpWholeEntriesFromItsFront) {
    // Entries of 30 bytes: four of them fill a slot's 128 exactly.
    auto site = [](char letter) { return std::string(27, letter); };
    // 27 letters, §, one digit and ¬ make 30 bytes; with 8 bytes of marker and separator, four
    // entries come to 128.
    auto entry = [&](char letter, int count) {
        return site(letter) + "\xA7" + std::to_string(count) + "\xAC";
    };
    struct Row {
        const char* name;
        std::string before;
        char counted;
        std::string after;
    };
    // In the last row 9 becomes 10, so A's entry has 31 bytes and the notice would need 8 + 90 +
    // 31 = 129. Dropping B brings it to 99. A has already moved to the end, so its raised count is
    // not what is lost.
    const std::vector<Row> rows = {
        {"a fifth site pushes out the oldest", entry('A', 1) + entry('B', 1) + entry('C', 1) + entry('D', 1),
         'E', entry('B', 1) + entry('C', 1) + entry('D', 1) + entry('E', 1)},
        {"counting a site again moves it without loss",
         entry('A', 1) + entry('B', 1) + entry('C', 1) + entry('D', 1), 'A',
         entry('B', 1) + entry('C', 1) + entry('D', 1) + entry('A', 2)},
        // One digit more is one byte too many: a whole entry goes, never part of one.
        {"a longer count", entry('A', 9) + entry('B', 1) + entry('C', 1) + entry('D', 1), 'A',
         entry('C', 1) + entry('D', 1) + entry('A', 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(NoticePath());
        Post("!FNCN!||" + row.before);
        ASSERT_TRUE(PostOrderChangeNotice(CString(Folder()), CString(site(row.counted))));
        EXPECT_EQ(Notices(), std::vector<std::string>{"!FNCN!||" + row.after});
    }
}

TEST_F(OrderChangeNoticeTest, ASiteTooLongForASlotPostsNothingAndKeepsTheOldNotice) {
    Post(Bytes("!FNCN!||Shop2§3¬"));
    // 8 bytes of marker and separator, 118 letters, §, 1 and ¬ make 129, one more than fits. The
    // old notice must survive this refusal.
    EXPECT_FALSE(PostOrderChangeNotice(CString(Folder()), CString(std::string(118, 'S'))));
    EXPECT_EQ(Notices(), std::vector<std::string>{Bytes("!FNCN!||Shop2§3¬")});
    // One byte shorter fits, alone.
    EXPECT_TRUE(PostOrderChangeNotice(CString(Folder()), CString(std::string(117, 'S'))));
    // The 117-letter entry fills the 128 bytes, so Shop2's entry had to go.
    EXPECT_EQ(Notices(), std::vector<std::string>{"!FNCN!||" + std::string(117, 'S') + "\xA7" + "1\xAC"});
}

TEST_F(OrderChangeNoticeTest, NothingIsPostedWithoutAFolderOrASiteOrRoom) {
    EXPECT_FALSE(PostOrderChangeNotice("", "Website1"));
    EXPECT_FALSE(PostOrderChangeNotice(CString(Folder()), ""));
    EXPECT_FALSE(fs::exists(NoticePath()));

    // A full file: thirty notices of other kinds, none of them taken out.
    for (int i = 0; i < 30; ++i)
        Post("!ORDS!||" + std::to_string(i));
    const std::string full = vqtest::ReadWholeFile(NoticePath());
    EXPECT_FALSE(PostOrderChangeNotice(CString(Folder()), "Website1"));
    EXPECT_EQ(vqtest::ReadWholeFile(NoticePath()), full);
}

TEST_F(OrderChangeNoticeTest, AFileHeldElsewhereIsLeftAsItWas) {
    Post(Bytes("!FNCN!||Website1§1¬"));
    const std::string before = vqtest::ReadWholeFile(NoticePath());
    int pauses = 0;
    // Counts the waits between attempts instead of sitting them out.
    vqtest::FakeSleep sleep([&](DWORD) { ++pauses; });
    CSharedFile holder;
    ASSERT_TRUE(holder.OpenExclusive(CString(NoticePath()), 1, 0));
    EXPECT_FALSE(PostOrderChangeNotice(CString(Folder()), "Website1"));
    EXPECT_GT(pauses, 1) << "the write's attempts";
    holder.Close();
    EXPECT_EQ(vqtest::ReadWholeFile(NoticePath()), before);
}

// Runs as a program of its own with the folder, the site and the number of calls as arguments. One
// failed call ends it with 60, so the parent's check for 0 shows a refused post apart from a lost
// count.
VQ_CHILD(count_order_changes) {
    const CString folder(args[0].c_str());
    const int times = std::stoi(args[2]);
    for (int i = 0; i < times; ++i) {
        if (!PostOrderChangeNotice(folder, CString(args[1])))
            return 60;
    }
    return 0;
}

TEST_F(OrderChangeNoticeTest, ProgramsCountingAtOnceLoseNoCount) {
    // Three programs with 25 calls each must add up to 75 for Website1, beside 25 for Shop2. If
    // another program could write between one's reading and writing, counts would be lost, so both
    // have to happen as one step.
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    for (int i = 0; i < 3; ++i)
        children.push_back({"count_order_changes", {Folder(), "Website1", "25"}});
    children.push_back({"count_order_changes", {Folder(), "Shop2", "25"}});
    ASSERT_EQ(vqtest::RunChildren(children), 0);
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    // Searched for instead of compared whole, because the order of the two entries depends on
    // which site was counted last.
    EXPECT_NE(notices[0].find("Website1\xA7"
                              "75\xAC"),
              std::string::npos)
        << notices[0];
    EXPECT_NE(notices[0].find("Shop2\xA7"
                              "25\xAC"),
              std::string::npos)
        << notices[0];
}

} // namespace
