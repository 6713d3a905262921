/*
 * Checks how notices that other programs leave in shared files become order indicators, a status
 * text and messages for one computer. The parse tests feed ParseNotices and SiteCount hand-made
 * entries, and the timer tests step CNoticeTimer by calling Tick directly. The file tests have a
 * child process post real entries and then read them through CNoticeReader, ReadNotices and
 * TakeUserMessages. The posting has to be finished before the reading starts, so both file tests
 * run the child first.
 */
#include "Main/orders/OrderNoticeReader.h"

#include "Common/Files/MessageFile.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace {
// The file's own namespace: its using-directive must not reach the other files of its unit.
namespace order_notice_test {

using namespace OrderNotices;

// The site count entries with the file's single bytes 0xA7 and 0xAC.
CString kNrCounts(std::initializer_list<std::pair<const char*, long>> sites) {
    // Shop with 7 and MyShop with 3 become Shop, byte A7, 7, byte AC, MyShop, byte A7, 3, byte AC,
    // so a site's name begins at the start of the text or right after an AC.
    CString text;
    for (const auto& [site, count] : sites)
        text.AppendFormat("%s\xA7%ld\xAC", site, count);
    return text;
}

// Another program posting notices in a file: args are the file name, the folder and the texts.
int kNrPostNotices(const std::vector<std::string>& args) {
    CMessageFile file(args[0].c_str(), 30, 20);
    // The texts start at index 2, after the file name and the folder. A post that fails ends the
    // child with 1, where the tests expect 0.
    for (size_t i = 2; i < args.size(); ++i) {
        if (file.WriteComputerSlot(args[1].c_str(), args[i].c_str()) != 0)
            return 1;
        // Keeps the posted slot when this program ends.
        file.SetSlotText(("kept_" + std::to_string(i)).c_str());
    }
    return 0;
}
// Both RunChildren calls ask for the child by this name, so the three texts must stay the same.
const vqtest::ChildRegistration kNrPostChild("order_list_post_notices", kNrPostNotices);

TEST(OrderNoticeParseTest, CountsPerSiteAndTheStatus) {
    const std::vector<CString> entries = {"!RVT2!||Downloading orders",
                                          "!ORDS!||" + kNrCounts({{"Shop", 7}, {"MyShop", 3}}),
                                          "!FNCN!||" + kNrCounts({{"Shop", 2}}), "PC-9||message", "nothing"};
    // Without recordOnly, a count that differs from the one before shows its indicator and After
    // keeps the old count: with 7 and 1 before, and 7 and 2 in the entries, just the changed
    // orders show and After stays 7 and 1. With recordOnly, After takes 7 and 2 and nothing shows.
    // A count without an entry for the site stays as it was.
    const struct {
        const char* what;
        const char* site;
        bool recordOnly;
        Counts before;
        bool showNew;
        bool showChanged;
        long afterNew;
        long afterChanged;
    } cases[] = {
        {"first read shows both", "Shop", false, {}, true, true, -1, -1},
        {"record-only records and hides", "Shop", true, {}, false, false, 7, 2},
        {"equal counts hide", "Shop", false, {7, 2}, false, false, 7, 2},
        {"one count moved", "Shop", false, {7, 1}, false, true, 7, 1},
        {"another site's entry only", "MyShop", false, {3, -1}, false, false, 3, -1},
        {"a site without entries", "Other", false, {}, false, false, -1, -1},
    };
    for (const auto& row : cases) {
        const Result result = ParseNotices(entries, row.site, row.recordOnly, row.before);
        EXPECT_EQ(result.bShowNewOrders, row.showNew) << row.what;
        EXPECT_EQ(result.bShowChangedOrders, row.showChanged) << row.what;
        EXPECT_EQ(result.After.nNewOrders, row.afterNew) << row.what;
        EXPECT_EQ(result.After.nChangedOrders, row.afterChanged) << row.what;
        // The status belongs to no site, so even the row for Other expects it. The assert keeps
        // the next line from reading an empty optional.
        ASSERT_TRUE(result.Status) << row.what;
        EXPECT_EQ(*result.Status, "Downloading orders");
    }
    // Only the site's whole name is its entry.
    EXPECT_FALSE(SiteCount(kNrCounts({{"My Shop", 3}}), "Shop"));
    // A plain text search for Shop would stop inside My Shop and give 3.
    EXPECT_EQ(SiteCount(kNrCounts({{"My Shop", 3}, {"Shop", 8}}), "Shop"), 8);
    EXPECT_EQ(SiteCount(kNrCounts({{"Shop", 8}, {"My Shop", 3}}), "My Shop"), 3);
    EXPECT_EQ(SiteCount(kNrCounts({{"A", 12}, {"B", 4}}), "B"), 4);
    EXPECT_FALSE(SiteCount(kNrCounts({{"A", 12}}), "B"));
    // A change in "My Shop" is none in "Shop".
    const Result other =
        ParseNotices({"!ORDS!||" + kNrCounts({{"My Shop", 4}}), "!FNCN!||" + kNrCounts({{"My Shop", 5}})},
                     "Shop", false, {});
    EXPECT_FALSE(other.bShowNewOrders);
    EXPECT_FALSE(other.bShowChangedOrders);
}

TEST(OrderNoticeTimerTest, CycleStartsTheReaderAtMidCycleAndReadsMessagesOnce) {
    CNoticeTimer timer;
    std::string readers, messages;
    for (int tick = 0; tick < 20; ++tick) {
        const TimerStep step = timer.Tick(true, 10);
        readers += step.bStartReader ? 'R' : '.';
        messages += step.bReadUserMessages ? 'M' : '.';
    }
    // Counting from 0 with a cycle of 10, messages are read at ticks 0 and 10 and the reader
    // starts at 6 and 16, so the two jobs fall on different ticks.
    EXPECT_EQ(readers, "......R.........R...");
    EXPECT_EQ(messages, "M.........M.........");

    // A cycle of one tick has no middle, so both jobs are due each time.
    CNoticeTimer everyTick;
    for (int tick = 0; tick < 4; ++tick) {
        const TimerStep step = everyTick.Tick(true, 1);
        EXPECT_TRUE(step.bStartReader) << tick;
        EXPECT_TRUE(step.bReadUserMessages) << tick;
    }
}

TEST(OrderNoticeTimerTest, InfoBarTicksAndBulkActions) {
    CNoticeTimer timer;
    timer.ShowInfoFor(kStatusTicks);
    // The later call decides: the bar is cleared on the third tick from here, and the fourth does
    // not ask for it again.
    timer.ShowInfoFor(3);
    EXPECT_FALSE(timer.Tick(true, 10).bClearInfoBar);
    EXPECT_FALSE(timer.Tick(true, 10).bClearInfoBar);
    EXPECT_TRUE(timer.Tick(true, 10).bClearInfoBar);
    EXPECT_FALSE(timer.Tick(true, 10).bClearInfoBar);
    // One more live tick would clear the bar. Passing false holds that back for 12 ticks, longer
    // than a whole cycle of 10, and the countdown still stands at 1.
    timer.ShowInfoFor(1);
    for (int tick = 0; tick < 12; ++tick) {
        const TimerStep step = timer.Tick(false, 10);
        EXPECT_FALSE(step.bClearInfoBar || step.bStartReader || step.bReadUserMessages);
    }
    EXPECT_EQ(timer.InfoBarTicks(), 1);
}

class OrderNoticeFilesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Folder());
    }
    std::string Folder() const { return Path("data"); }
};

TEST_F(OrderNoticeFilesTest, ReaderThreadHandsBackWhatAnotherProgramPosted) {
    const std::string counts = ("!ORDS!||" + kNrCounts({{"My Shop", 4}})).GetString();
    ASSERT_EQ(
        vqtest::RunChildren({{"order_list_post_notices", {"LDNBK", Folder(), "!RVT2!||Importing", counts}}}),
        0);
    std::mutex lock;
    std::condition_variable posted;
    std::vector<Result> results;
    CNoticeReader reader;
    // The reader calls this from its own thread, so the list is filled under the lock.
    auto post = [&](const Result& result) {
        std::lock_guard<std::mutex> guard(lock);
        results.push_back(result);
        posted.notify_all();
    };
    ASSERT_TRUE(reader.Start(Folder().c_str(), "My Shop", false, Counts{}, post));
    // The list is read below without the lock and must already hold its one result, so Stop has to
    // wait for the running read to end.
    reader.Stop();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].bShowNewOrders);
    EXPECT_FALSE(results[0].bShowChangedOrders);
    EXPECT_EQ(results[0].Status.value_or(""), "Importing");

    // Another site sees no indicator; a record-only read records the count.
    EXPECT_FALSE(ReadNotices(Folder().c_str(), "Other Shop", false, Counts{}).bShowNewOrders);
    EXPECT_EQ(ReadNotices(Folder().c_str(), "My Shop", true, Counts{}).After.nNewOrders, 4);
}

TEST_F(OrderNoticeFilesTest, UserMessagesOnlyForThisComputerExactly) {
    // An entry is the computer, two bars, the sender, two tildes and the text. The second names
    // the same computer in lower case, which must not match.
    ASSERT_EQ(vqtest::RunChildren({{"order_list_post_notices",
                                    {"LPMBK", Folder(), "DESK1||TILL~~Call the <b>courier</b>",
                                     "desk1||TILL~~wrong case", "OFFICE||TILL~~not for us"}}}),
              0);
    const std::vector<UserMessage> messages = TakeUserMessages(Folder().c_str(), "DESK1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].strSender, "TILL");
    EXPECT_EQ(messages[0].strText, "Call the <b>courier</b>");
    EXPECT_EQ(messages[0].strEntry, "DESK1||TILL~~Call the <b>courier</b>");
    EXPECT_TRUE(TakeUserMessages(Folder().c_str(), "DESK1").empty()) << "a message is shown once";
    // Taking the messages for DESK1 left those for other computers in the file.
    EXPECT_EQ(TakeUserMessages(Folder().c_str(), "OFFICE").size(), 1u);
}

} // namespace order_notice_test
} // namespace
