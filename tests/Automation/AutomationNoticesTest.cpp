/*
 * Checks how automation notices move through a message file: commands are scanned and acted on,
 * while status and new-order notices are written, replaced and removed. A test posts from a child
 * process, calls the object under test in its own process, then reads the file back and compares
 * it with the counters of a fake window or the lines of an in-memory log. Commands lie in the
 * storefront folder, whose path comes from the registry; status and order notices lie in the
 * program folder. The fixture must have set up both folders, the registry value and the log before
 * a notice is posted.
 */
#include "Automation/AutomationNotices.h"

#include "Common/Files/MessageFile.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The main program: posts a notice and leaves it in the file when it ends.
VQ_CHILD(post_notice) {
    CMessageFile notices("LDNBK", 30, 20);
    const int status = notices.WriteComputerSlot(args.at(0).c_str(), args.at(1).c_str());
    notices.SetSlotText(GetThisComputerName() + "_");
    // The status of the write becomes the child's exit code, which Post requires to be 0.
    return status;
}

// Answers come from plain fields that a test sets, and requests are counted. A switch really flips
// the state, so a second scan meets the scheduler as the first one left it.
class FakeSchedulerWindow : public CNoticeCommands {
public:
    bool IsRunInProgress() const override { return running; }
    bool IsSchedulerOn() const override { return on; }
    void RunDefaultTask() override {
        // Counted before the hook runs, so a scan nested in the hook that started another run
        // would show up as 2.
        ++defaultRuns;
        if (onRun)
            onRun();
    }
    void StartPauseScheduler() override {
        on = !on;
        ++switches;
    }

    bool running = false;
    bool on = true;
    int defaultRuns = 0;
    int switches = 0;
    std::function<void()> onRun;
};

class AutomationNoticesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        storefront = Path("storefront");
        std::filesystem::create_directories(storefront);
        std::filesystem::create_directories(ProgramFolder());
        CRegistryKey().WriteString(RegKeyStorefront, "\\Original\\InstallRoot", "", storefront.c_str());
        // The log is global and outlives the fixture, so the earlier list is kept here and put
        // back in TearDown, before the member list is destroyed.
        previousList = g_Log.SetListBox(&list);
    }
    void TearDown() override {
        g_Log.SetListBox(previousList);
        // Indent takes a change, not a level: adding the negated current level brings it to 0,
        // even when a test stopped halfway.
        g_Log.Indent(-g_Log.GetIndent());
        SandboxTest::TearDown();
    }

    // A failed ASSERT_EQ returns from this helper but not from the test that called it, which goes
    // on without its notice.
    static void Post(const std::string& folder, const std::string& text) {
        ASSERT_EQ(vqtest::RunChildren({{"post_notice", {folder, text}}}), 0);
    }
    // Reads without consuming: the callback copies the texts, leaves the flags alone and returns
    // an empty optional. Tests rely on this when they scan again after a read.
    static std::vector<std::string> Notices(const std::string& folder) {
        std::vector<std::string> found;
        CMessageFile reader("LDNBK", 30, 20);
        reader.ReplaceNotices(folder.c_str(), [&](const std::vector<CString>& texts, std::vector<bool>&) {
            for (const CString& text : texts)
                found.emplace_back(text.GetString());
            return std::optional<CString>();
        });
        return found;
    }
    // Matches part of a line, so indentation or other text around the message doesn't matter.
    bool Logged(const char* text) const {
        for (const CString& line : list.Lines())
            if (line.Find(text) >= 0)
                return true;
        return false;
    }

    std::string storefront;
    CMemoryListBox list;
    CRunListBox* previousList = nullptr;
    FakeSchedulerWindow window;
    // Must stay declared after window, which its constructor takes; members are built in this
    // order and destroyed in reverse.
    CAutomationNotices notices{window};
};

// A DLR notice is used up even when busy, with a log line instead of a run. PWS and SRT wait in
// the file while a run blocks a needed switch, but are dropped without a switch if the scheduler
// already stands as asked, as with SRT when busy and on. An unknown command, or one without the ~~
// part, stays.
TEST_F(AutomationNoticesTest, CommandNoticeIsHandledAsTheSchedulerStandsAllows) {
    struct Case {
        const char* notice;
        bool running;
        bool on;
        int defaultRuns;
        int switches;
        bool left;
        // Null means that no line beyond the common heading is checked.
        const char* line;
    };
    const Case cases[] = {
        {"!FNKD!||DLR~~FRONTDESK", false, true, 1, 0, false,
         "Default task has been requested to be run by FRONTDESK"},
        {"!FNKD!||DLR~~FRONTDESK", true, true, 0, 0, false, "Task can not be run as Automation is busy"},
        {"!FNKD!||PWS~~FRONTDESK", false, true, 0, 1, false, nullptr},
        {"!FNKD!||PWS~~FRONTDESK", true, true, 0, 0, true, nullptr},
        {"!FNKD!||PWS~~FRONTDESK", false, false, 0, 0, false, nullptr},
        {"!FNKD!||SRT~~FRONTDESK", false, false, 0, 1, false, nullptr},
        {"!FNKD!||SRT~~FRONTDESK", true, false, 0, 0, true, nullptr},
        {"!FNKD!||SRT~~FRONTDESK", true, true, 0, 0, false, nullptr},
        {"!FNKD!||XYZ~~FRONTDESK", false, true, 0, 0, true, nullptr},
        {"!FNKD!||DLR", false, true, 0, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.notice) + (c.running ? " busy" : " idle") + (c.on ? " on" : " paused"));
        // The cases share one fixture, so a notice left by one case or a line it logged would
        // falsify the next.
        std::filesystem::remove(storefront + "/LDNBK.LDF");
        list.ResetContent();
        // Assigns into the same object, so the notices member goes on working with this window
        // while counters and hook start afresh.
        window = FakeSchedulerWindow();
        window.running = c.running;
        window.on = c.on;
        Post(storefront, c.notice);
        // A level other than 0 shows that the scan restores its caller's indent rather than just
        // clearing it.
        g_Log.Indent(2);

        notices.ScanCommandNotices();

        EXPECT_EQ(window.defaultRuns, c.defaultRuns);
        EXPECT_EQ(window.switches, c.switches);
        EXPECT_EQ(Notices(storefront),
                  c.left ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
        EXPECT_TRUE(Logged("Batch Order Processing tasks found"));
        if (c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
        EXPECT_EQ(g_Log.GetIndent(), 2);
        g_Log.Indent(-2);
    }
}

// The first scan passes over two notices that aren't commands, takes DLR and stops, leaving SRT
// for the second scan. The two others keep their place throughout.
TEST_F(AutomationNoticesTest, OneCommandIsHandledPerScanAndOtherNoticesStay) {
    // Paused, so that SRT has something to switch; DLR runs nonetheless.
    window.on = false;
    Post(storefront, "!RVT2!||Scheduler not running");
    Post(storefront, "FRONTDESK||BACKOFFICE~~lunch?");
    Post(storefront, "!FNKD!||DLR~~FRONTDESK");
    Post(storefront, "!FNKD!||SRT~~BACKOFFICE");

    notices.ScanCommandNotices();
    EXPECT_EQ(window.defaultRuns, 1);
    EXPECT_EQ(window.switches, 0);
    EXPECT_EQ(Notices(storefront),
              (std::vector<std::string>{"!RVT2!||Scheduler not running", "FRONTDESK||BACKOFFICE~~lunch?",
                                        "!FNKD!||SRT~~BACKOFFICE"}));
    notices.ScanCommandNotices();
    EXPECT_EQ(window.defaultRuns, 1);
    EXPECT_EQ(window.switches, 1);
    EXPECT_EQ(Notices(storefront).size(), 2u);
    EXPECT_EQ(g_Log.GetIndent(), 0);
}

TEST_F(AutomationNoticesTest, TickDuringACommandsRunStartsNoSecondScan) {
    Post(storefront, "!FNKD!||DLR~~FRONTDESK");
    Post(storefront, "!FNKD!||DLR~~BACKOFFICE");
    // Re-enters the scan while the first command is still running. The nested call must return
    // without touching the BACKOFFICE notice, or the count would reach 2.
    window.onRun = [&] { notices.ScanCommandNotices(); };
    notices.ScanCommandNotices();
    EXPECT_EQ(window.defaultRuns, 1);
    EXPECT_EQ(Notices(storefront), std::vector<std::string>{"!FNKD!||DLR~~BACKOFFICE"});
}

// The folder and its notice exist, but the emptied registry value no longer leads the scan there,
// so the notice stays.
TEST_F(AutomationNoticesTest, WithoutAStorefrontFolderNothingIsHandled) {
    CRegistryKey().WriteString(RegKeyStorefront, "\\Original\\InstallRoot", "", "");
    Post(storefront, "!FNKD!||DLR~~FRONTDESK");
    notices.ScanCommandNotices();
    EXPECT_EQ(window.defaultRuns, 0);
    EXPECT_EQ(Notices(storefront).size(), 1u);
}

TEST_F(AutomationNoticesTest, StatusNoticeIsReplacedAndRemovedAtShutdown) {
    const std::string program = ProgramFolder();
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 3
    // would become part of the \xA7 character.
    Post(program, "!ORDS!||Shop\xA7"
                  "3\xAC");
    notices.UpdateStatusNotice("Scheduler not running", false);
    notices.UpdateStatusNotice("Next run scheduled for 09:30", false);
    EXPECT_EQ(Notices(program), (std::vector<std::string>{"!ORDS!||Shop\xA7"
                                                          "3\xAC",
                                                          "!RVT2!||Next run scheduled for 09:30"}));

    // With true the status notice is taken out and none is written, while the orders notice beside
    // it stays.
    notices.UpdateStatusNotice("", true);
    EXPECT_EQ(Notices(program), std::vector<std::string>{"!ORDS!||Shop\xA7"
                                                         "3\xAC"});

    CString folder;
    // Fetching also removes the notice, and folder receives the place where it was found.
    EXPECT_STREQ(notices.GetPendingNotices("!ORDS!", folder), "!ORDS!||Shop\xA7"
                                                              "3\xAC");
    EXPECT_STREQ(folder, program.c_str());
    EXPECT_TRUE(Notices(program).empty());
}

// An entry is name, \xA7, number, \xAC. Each site named in the run text loses its old entry and
// gets a new one at the end, numbered one above the counter: with A 7 and C 3 pending and counter
// 0, a run naming A and B gives C 3, A 1, B 2. Names must match whole, so Shop leaves MyShop and
// Shop2 alone. After 5001 the numbering restarts at 1.
TEST_F(AutomationNoticesTest, NewOrdersNoticeKeepsOneNumberedEntryPerSite) {
    const std::string a = "There are orders to Process for [";
    struct Case {
        const char* name;
        // Without a value nothing is posted beforehand, so the update starts with no message file.
        std::optional<std::string> pending;
        std::string runText;
        long counter;
        std::optional<std::string> notice;
        long counterAfter;
    };
    const Case cases[] = {
        {"two sites", std::nullopt, a + "A]\r\n" + a + "B]", 0,
         "!ORDS!||A\xA7"
         "1\xAC"
         "B\xA7"
         "2\xAC",
         2},
        {"older entry cut",
         "!ORDS!||A\xA7"
         "7\xAC"
         "C\xA7"
         "3\xAC",
         a + "A] x " + a + "B]", 0,
         "!ORDS!||C\xA7"
         "3\xAC"
         "A\xA7"
         "1\xAC"
         "B\xA7"
         "2\xAC",
         2},
        {"shorter name inside a longer",
         "!ORDS!||MyShop\xA7"
         "4\xAC",
         a + "Shop]", 0,
         "!ORDS!||MyShop\xA7"
         "4\xAC"
         "Shop\xA7"
         "1\xAC",
         1},
        {"longer name after the shorter",
         "!ORDS!||MyShop\xA7"
         "4\xAC"
         "Shop\xA7"
         "5\xAC",
         a + "Shop]", 8,
         "!ORDS!||MyShop\xA7"
         "4\xAC"
         "Shop\xA7"
         "9\xAC",
         9},
        {"name that starts another",
         "!ORDS!||Shop2\xA7"
         "4\xAC",
         a + "Shop]", 0,
         "!ORDS!||Shop2\xA7"
         "4\xAC"
         "Shop\xA7"
         "1\xAC",
         1},
        {"counter wraps", std::nullopt, a + "A]" + a + "B]", 5000,
         "!ORDS!||A\xA7"
         "5001\xAC"
         "B\xA7"
         "1\xAC",
         1},
        {"unclosed name ends the search", std::nullopt, a + "A]" + a + "B", 0,
         "!ORDS!||A\xA7"
         "1\xAC",
         1},
        {"empty name skipped", std::nullopt, a + "]" + a + "A]", 0,
         "!ORDS!||A\xA7"
         "1\xAC",
         1},
        {"no orders, no notice", std::nullopt, "Run completed successfully", 0, std::nullopt, 0},
        {"no orders, pending kept",
         "!ORDS!||A\xA7"
         "2\xAC",
         "Run completed", 0,
         "!ORDS!||A\xA7"
         "2\xAC",
         0},
    };
    const std::string program = ProgramFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(program + "/LDNBK.LDF");
        if (c.pending)
            Post(program, *c.pending);
        // The same notices object serves every case and carries its counter along, so it is set
        // anew before each update.
        notices.SetNewOrderCounter(c.counter);

        notices.UpdateNewOrdersNotice(c.runText.c_str());

        EXPECT_EQ(Notices(program),
                  c.notice ? std::vector<std::string>{*c.notice} : std::vector<std::string>{});
        // The counter moves only for sites that got an entry: an empty name uses up no number, and
        // a run without orders leaves it as it was.
        EXPECT_EQ(notices.GetNewOrderCounter(), c.counterAfter);
    }
}

} // namespace
