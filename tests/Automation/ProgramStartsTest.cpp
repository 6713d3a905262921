#include "Automation/ProgramStarts.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"

#include "RunListLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Runs = std::vector<std::vector<std::string>>;

// The scoped helpers are optionals so that SetUp can create them once the sandbox exists and
// TearDown can release them before it goes.
class ProgramStartsTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(ProgramFolder());
        fs::create_directories(Path("bin"));
        env.emplace();
        env->Set("PATH", Path("bin") + ":" + std::getenv("PATH"));
        toBox.emplace(g_Log, &box);
        silent.emplace(g_Log);
        // Brings the indent to 0 whatever an earlier test left in the global log, because Logged
        // compares whole lines.
        g_Log.Indent(-g_Log.GetIndent());
    }
    void TearDown() override {
        // Released in the reverse order of SetUp, so each helper puts back what it found while the
        // ones made before it are still in place.
        silent.reset();
        toBox.reset();
        env.reset();
        SandboxTest::TearDown();
    }
    // The stand-in copied under a name into a folder.
    static void Install(const std::string& folder, const std::string& name) {
        // Without the overwrite option a second install under the same name would throw.
        fs::copy_file(VQ_STANDIN_PROGRAM, folder + "/" + name, fs::copy_options::overwrite_existing);
    }
    // Polls as timer 5 does, on a condition with a limit.
    static bool WaitForEnd(CProgramStarts& programs) {
        // A child that hangs makes this return false after 30 seconds instead of blocking the test
        // run. The steady clock keeps the limit true when the system time is changed.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!programs.HasProgramEnded()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::vector<std::string> Lines() const { return RunListLines(box); }
    bool Logged(const std::string& text) const {
        for (const std::string& line : Lines())
            if (line == text)
                return true;
        return false;
    }

    // Declared before toBox, which is given its address: members are destroyed in reverse order,
    // so the box outlives its user.
    CMemoryListBox box;
    std::optional<vqtest::ScopedEnv> env;
    std::optional<CLogFile::ScopedListBox> toBox;
    std::optional<CLogFile::ScopedSilent> silent;
    vqtest::ScriptedMessageBoxes boxes;
};

// Each placeholder is known in three spellings: first letter capital, all small, all capitals. A
// mixed one such as <FRom> stays in the line as text. <Window> turns into two switches, -W with
// 4711 and -I with 2, and neighbouring placeholders are filled without a blank between them.
TEST(ProgramStartsPlaceholders, ThreeSpellingsAreFilledAndOthersLeft) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"prog <From> <To> <Site>", "prog 2024/03/05 09:00 2024/03/05 09:06 Shop"},
        {"prog <from> <to> <site>", "prog 2024/03/05 09:00 2024/03/05 09:06 Shop"},
        {"prog <FROM> <TO> <SITE>", "prog 2024/03/05 09:00 2024/03/05 09:06 Shop"},
        {"prog <FRom> <sITE> <tO>", "prog <FRom> <sITE> <tO>"},
        {"prog <Window>", "prog -W \"4711\" -I \"2\""},
        {"prog <window><WINDOW>", "prog -W \"4711\" -I \"2\"-W \"4711\" -I \"2\""},
        {"prog \"<Site>\" <Site>x", "prog \"Shop\" Shopx"},
        {"prog", "prog"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            CProgramStarts::FillPlaceholders(c.line, "2024/03/05 09:00", "2024/03/05 09:06", "Shop", 4711, 2),
            c.expected)
            << c.line;
    // A value is put in as it is, never searched for placeholders of its own.
    EXPECT_EQ(
        CProgramStarts::FillPlaceholders("prog <site> <To>", "<window>", "<From>", "<To> <SITE>", 4711, 2),
        "prog <To> <SITE> <From>");
}

TEST(ProgramStartsOrderProcessorLine, SwitchesFollowTheTasksRules) {
    struct Case {
        bool deliveries;
        bool otherRules;
        const char* tail;
    };
    // The blanks around the place of -D stay when it is left out: with neither switch the line
    // ends in two blanks, and with -N alone two blanks stand before it.
    const Case cases[] = {
        {false, false, "-O \"12,13\"  "},
        {true, false, "-O \"12,13\" -D "},
        {false, true, "-O \"12,13\"  -N"},
        {true, true, "-O \"12,13\" -D -N"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProgramStarts::OrderProcessorLine(-5, 3, "My Shop", "12,13", c.deliveries, c.otherRules),
                  CString("\"VQ_OrderProcessor\" -W \"-5\" -B -I \"3\" -S \"My Shop\" ") + c.tail);
}

TEST_F(ProgramStartsTest, EachValueIsOneArgumentAndNeverInterpreted) {
    Install(ProgramFolder(), "recorder");
    CProgramStarts programs;
    // Would create up to three files if a shell ever read the line.
    const char* const site = "Shop; touch injected; $(touch injected2) `touch injected3`";
    ASSERT_EQ(programs.StartProgram("recorder <From> <To> <SITE> \"a b\" c\\\"d <Window>", "2024/03/05 09:00",
                                    "2024/03/05 09:06", site, 77),
              CProgramStarts::PollMs);
    ASSERT_TRUE(WaitForEnd(programs));
    const Runs runs = vqtest::StandInRuns(ProgramFolder(), "recorder");
    ASSERT_EQ(runs.size(), 1u);
    // Quotes group and then vanish, so "a b" arrives as a b, while the escaped quote in c\"d is
    // kept as a character. <Window> gives four arguments, which makes nine in all.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"2024/03/05 09:00", "2024/03/05 09:06", site, "a b", "c\"d",
                                                 "-W", "77", "-I", "0"}));
    // Both folders are searched because touch with a bare name writes into whatever folder the
    // child works in.
    for (const char* name : {"injected", "injected2", "injected3"}) {
        EXPECT_FALSE(fs::exists(Path(name))) << name;
        EXPECT_FALSE(fs::exists(ProgramFolder() + "/" + name)) << name;
    }
    // The log shows the task line with its values filled in but its quotes and backslashes as
    // typed, not the split arguments.
    EXPECT_TRUE(Logged("recorder 2024/03/05 09:00 2024/03/05 09:06 " + std::string(site) +
                       " \"a b\" c\\\"d -W \"77\" -I \"0\""));
    EXPECT_TRUE(Logged("Waiting for program to complete ..."));
    EXPECT_TRUE(boxes.Shown().empty());
}

// A site name is one argument wherever the task line puts it, whatever quotes, blanks or shell
// syntax it holds: it can neither end its argument and add one of its own, nor run anything.
TEST_F(ProgramStartsTest, ASiteNameCannotChangeTheProgramsArguments) {
    Install(ProgramFolder(), "rec");
    // The first name would close its quotes and add --delete-all if it were pasted in before the
    // line is split. The one ending in a backslash could escape a closing quote in the same way.
    // The last holds placeholder names, which have to arrive as plain text.
    const std::string sites[] = {
        "A\" \"--delete-all", "A\"\" --delete-all",   "My Shop",       "C:\\Shops\\", "$(touch injected)",
        "`touch injected`",   "Shop; touch injected", "<Window> <To>",
    };
    // Pairs a task line with a function that builds the expected arguments for a given site, so
    // four lines and eight sites make 32 runs.
    struct Line {
        const char* task;
        std::vector<std::string> (*arguments)(const std::string& site);
    };
    const Line lines[] = {
        {"rec --site \"<Site>\" --end",
         [](const std::string& s) {
             return std::vector<std::string>{"--site", s, "--end"};
         }},
        {"rec --site <Site> --end",
         [](const std::string& s) {
             return std::vector<std::string>{"--site", s, "--end"};
         }},
        {"rec --site=<Site> --end",
         [](const std::string& s) {
             // A value joined to other text stays in that argument even without quotes: My Shop
             // gives the single argument --site=My Shop.
             return std::vector<std::string>{"--site=" + s, "--end"};
         }},
        {"rec \"--site=<site>\" <Window> \"x <SITE> y\"",
         [](const std::string& s) {
             return std::vector<std::string>{"--site=" + s, "-W", "77", "-I", "0", "x " + s + " y"};
         }},
    };
    for (const Line& line : lines) {
        for (const std::string& site : sites) {
            SCOPED_TRACE(std::string(line.task) + " with " + site);
            // Drops the record of the previous round, so that a count of one below speaks for this
            // start alone.
            fs::remove(ProgramFolder() + "/rec.runs");
            CProgramStarts programs;
            programs.StartProgram(line.task, "2024/03/05 09:00", "2024/03/05 09:06", site.c_str(), 77);
            ASSERT_TRUE(WaitForEnd(programs));
            const Runs runs = vqtest::StandInRuns(ProgramFolder(), "rec");
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0], line.arguments(site));
        }
    }
    // One look after the loops is enough, since a file made by any of the runs would still be
    // there.
    EXPECT_FALSE(fs::exists(Path("injected")));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/injected"));
}

TEST_F(ProgramStartsTest, BareNamesComeFromTheProgramFolderBeforePath) {
    struct Case {
        bool inProgramFolder;
        bool onPath;
        const char* ran; // folder whose copy ran; empty: none
    };
    const Case cases[] = {
        {true, true, "program"},
        {false, true, "bin"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        for (const std::string& folder : {ProgramFolder(), Path("bin")}) {
            // Copies and records both go, or the last case would find the copy that the second one
            // put in bin.
            fs::remove(folder + "/tool");
            fs::remove(folder + "/tool.runs");
        }
        if (c.inProgramFolder)
            Install(ProgramFolder(), "tool");
        if (c.onPath)
            Install(Path("bin"), "tool");
        // Logged searches the whole box, so a failure line from an earlier case would count for
        // this one.
        box.ResetContent();
        CProgramStarts programs;
        EXPECT_EQ(programs.StartProgram("tool x", "", "", "", 0), CProgramStarts::PollMs)
            << "the run always polls, even when nothing started";
        ASSERT_TRUE(WaitForEnd(programs));
        EXPECT_EQ(vqtest::StandInRuns(ProgramFolder(), "tool").size(),
                  std::string(c.ran) == "program" ? 1u : 0u);
        EXPECT_EQ(vqtest::StandInRuns(Path("bin"), "tool").size(), std::string(c.ran) == "bin" ? 1u : 0u);
        // *c.ran is 0 just for the empty string, so the failure line is expected in the third case
        // and must be absent in the others.
        EXPECT_EQ(Logged("Unable to run the program"), *c.ran == 0) << c.ran;
    }
}

TEST_F(ProgramStartsTest, ADocumentIsOpenedWithTheDesktopsProgramAndNothingElseIs) {
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
    vqtest::WriteWholeFile(ProgramFolder() + "/report.txt", "text");
    struct Case {
        const char* line;
        bool opened;
    };
    // The whole line has to name an existing file: "report.txt extra" begins with one and is still
    // refused.
    const Case cases[] = {
        {"report.txt", true},
        {"missing.txt", false},
        {"report.txt extra", false},
        {"no-such-command /w", false},
    };
    for (const Case& c : cases) {
        fs::remove(Path("bin/xdg-open.runs"));
        box.ResetContent();
        CProgramStarts programs;
        programs.StartProgram(c.line, "", "", "", 0);
        ASSERT_TRUE(WaitForEnd(programs));
        const Runs runs = vqtest::StandInRuns(Path("bin"), "xdg-open");
        if (c.opened) {
            ASSERT_EQ(runs.size(), 1u) << c.line;
            // The task line gives a bare name, but the desktop's program receives the full path in
            // the program folder.
            EXPECT_EQ(runs[0], (std::vector<std::string>{ProgramFolder() + "/report.txt"}));
        } else {
            EXPECT_TRUE(runs.empty()) << c.line;
        }
        EXPECT_EQ(Logged("Unable to run the program"), !c.opened) << c.line;
    }
}

TEST_F(ProgramStartsTest, EmptyCommandLineStartsNothing) {
    CProgramStarts programs;
    // Returning 0 rather than PollMs tells the caller there is nothing to poll for; no failure is
    // logged either.
    EXPECT_EQ(programs.StartProgram("", "", "", "", 0), 0u);
    EXPECT_TRUE(box.GetCount() == 0);
}

TEST_F(ProgramStartsTest, OrderProcessorGetsItsValuesAsSeparateArguments) {
    Install(ProgramFolder(), "VQ_OrderProcessor");
    struct Case {
        bool deliveries;
        bool otherRules;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, true, {"-D", "-N"}},
        {false, true, {"-N"}},
    };
    for (const Case& c : cases) {
        fs::remove(ProgramFolder() + "/VQ_OrderProcessor.runs");
        CProgramStarts programs;
        ASSERT_EQ(programs.StartOrderProcessor(c.deliveries, c.otherRules, 99, "My \"Shop\"; x", "4,5", true),
                  CProgramStarts::PollMs);
        ASSERT_TRUE(WaitForEnd(programs));
        const Runs runs = vqtest::StandInRuns(ProgramFolder(), "VQ_OrderProcessor");
        ASSERT_EQ(runs.size(), 1u);
        // The switches follow the order list, each on its own condition. The doubled blank that
        // the text form has before a lone -N must not show up as an empty argument.
        std::vector<std::string> expected = {"-W", "99", "-B", "-I", "0", "-S", "My \"Shop\"; x",
                                             "-O", "4,5"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(runs[0], expected);
    }
}

TEST_F(ProgramStartsTest, OrderProcessorIsSkippedOrReportedAndTheRunGoesOn) {
    CProgramStarts programs;
    // A downloading task whose import brought nothing.
    EXPECT_EQ(programs.StartOrderProcessor(false, false, 1, "My Shop", "", true), 0u);
    EXPECT_TRUE(Logged("No orders to process"));
    // Not installed: reported, nothing to wait for.
    box.ResetContent();
    // With false the empty list does not stop the start, which then fails because this test
    // installs no order processor.
    EXPECT_EQ(programs.StartOrderProcessor(false, false, 1, "My Shop", "", false), 0u);
    EXPECT_TRUE(Logged("Unable to run Order Processor, please check that they are installed correctly"));
    // No child is being waited for after a failed start, so the answer is true at once.
    EXPECT_TRUE(programs.HasProgramEnded());
}

// Past what one argument may hold, the list goes in a file of the program folder, named by "-L"
// and removed once the program has ended; a short list stays in "-O".
TEST_F(ProgramStartsTest, ALongOrderListGoesInAFileRemovedWhenTheProgramEnds) {
    Install(ProgramFolder(), "VQ_OrderProcessor");
    std::string ids;
    for (int id = 1; id <= 30000; ++id)
        ids += (id > 1 ? "," : "") + std::to_string(id);
    // Guards the test's own premise: the numbers 1 to 30000 take 138,894 digits and 29,999 commas,
    // 168,893 characters against a limit of 131,072.
    ASSERT_GT(ids.size(), 128u * 1024u);
    CProgramStarts programs;
    ASSERT_EQ(programs.StartOrderProcessor(true, false, 7, "My Shop", ids.c_str(), true), CProgramStarts::PollMs);
    std::vector<std::string> listFiles;
    // The folder has to be searched before WaitForEnd, because the file is removed once the end is
    // noticed. Its full name is not known beforehand, hence the search by prefix.
    for (const auto& entry : fs::directory_iterator(ProgramFolder()))
        if (entry.path().filename().string().rfind("_OrderIds", 0) == 0)
            listFiles.push_back(entry.path().string());
    ASSERT_EQ(listFiles.size(), 1u);
    EXPECT_EQ(vqtest::ReadWholeFile(listFiles[0]), ids);
    ASSERT_TRUE(WaitForEnd(programs));
    const Runs runs = vqtest::StandInRuns(ProgramFolder(), "VQ_OrderProcessor");
    ASSERT_EQ(runs.size(), 1u);
    const std::string name = fs::path(listFiles[0]).filename().string();
    // After -L comes the file name without its folder.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"-W", "7", "-B", "-I", "0", "-S", "My Shop", "-L", name, "-D"}));
    EXPECT_TRUE(Logged("\"VQ_OrderProcessor\" -W \"7\" -B -I \"0\" -S \"My Shop\" -L \"" + name + "\" -D "));
    EXPECT_FALSE(fs::exists(listFiles[0]));
}

// A program that cannot be started fails the run: its line, then one the run is judged by.
TEST_F(ProgramStartsTest, AProgramThatCannotStartFailsTheRun) {
    std::string ids;
    for (int id = 1; id <= 30000; ++id)
        ids += (id > 1 ? "," : "") + std::to_string(id);
    // Holds each start as a function, so three different calls go through the same checks.
    struct Case {
        const char* what;
        std::function<void(CProgramStarts&)> start;
        const char* line;
    };
    const Case cases[] = {
        {"order processor", [](CProgramStarts& p) { p.StartOrderProcessor(false, true, 1, "My Shop", "4,5", true); },
         "Unable to run Order Processor, please check that they are installed correctly"},
        {"order processor with a list file",
         [&](CProgramStarts& p) { p.StartOrderProcessor(false, true, 1, "My Shop", ids.c_str(), true); },
         "Unable to run Order Processor, please check that they are installed correctly"},
        {"task's program", [](CProgramStarts& p) { p.StartProgram("missing-program <Site>", "", "", "My Shop", 1); },
         "Unable to run the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.ResetContent();
        CProgramStarts programs;
        c.start(programs);
        const std::vector<std::string> lines = Lines();
        const auto unable = std::find(lines.begin(), lines.end(), c.line);
        ASSERT_NE(unable, lines.end());
        // Counted rather than just found, since a second verdict line for one failure would be
        // wrong too.
        int failed = 0;
        for (const std::string& line : lines)
            failed += line.find("Run Failed.") != std::string::npos ? 1 : 0;
        EXPECT_EQ(failed, 1);
        // Searches from the reason onwards, so a verdict logged before its reason fails the test.
        EXPECT_NE(std::find_if(unable, lines.end(),
                               [](const std::string& line) { return line.find("Run Failed.") != std::string::npos; }),
                  lines.end());
        EXPECT_TRUE(programs.HasProgramEnded());
        // Matters for the case with 30000 ids: its list is too long for one argument, and no file
        // for it may remain when the start fails.
        for (const auto& entry : fs::directory_iterator(ProgramFolder()))
            EXPECT_NE(entry.path().filename().string().rfind("_OrderIds", 0), 0u) << entry.path();
    }
}

TEST_F(ProgramStartsTest, AnAbandonedProgramIsStillReapedWhenItEnds) {
    Install(ProgramFolder(), "slow");
    CProgramStarts programs;
    programs.StartProgram("slow --hold", "", "", "", 0);
    EXPECT_FALSE(programs.HasProgramEnded());
    // Abandoning ends the waiting, not the process: HasProgramEnded turns true while the child
    // still counts as abandoned.
    programs.AbandonProgram();
    EXPECT_TRUE(programs.HasProgramEnded()) << "no longer waited for";
    EXPECT_EQ(programs.AbandonedCount(), 1);
    vqtest::WriteWholeFile(ProgramFolder() + "/slow.release", "");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The child ends some time after the release file is written, so reaping is tried again every
    // 10 ms, for 30 seconds at most.
    while (programs.AbandonedCount() > 0 && std::chrono::steady_clock::now() < limit) {
        programs.ReapAbandoned();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop may also have stopped at its limit, so the count is what decides.
    EXPECT_EQ(programs.AbandonedCount(), 0);
}

} // namespace
