/*
 * Checks how a program to open a file is chosen, remembered and started, with shell scripts on a
 * sandboxed PATH in place of real programs. Each script records its folder, argument count and
 * arguments in an .out file, which the tests read back to see what ran and with what. Choices are
 * saved from one CProgramChoice object and checked by constructing another or by reading the
 * registry. RunProgramAndWait and StartProgram are exercised directly with the same scripts.
 */
#include "Common/Settings/ProgramChoice.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/System.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

const char kAutomationAppName[] = "Automation for Fennick Order Processing";
constexpr DWORD kLimitMs = 60000;

// Stand-in programs on PATH that write where they ran and each argument they got, in brackets.
class ProgramChoiceTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Path("bin"));
        // The default opener is started from this folder, so it has to exist before a test runs.
        std::filesystem::create_directories(ProgramFolder());
        WriteStandIn("viewer", 0);
        WriteStandIn("xdg-open", 0);
        // The sandbox folder goes first, so its xdg-open is found before one installed on the
        // machine.
        m_env.Set("PATH", Path("bin") + ":" + std::getenv("PATH"));
    }

    void WriteStandIn(const std::string& name, int exitCode) {
        // The first write truncates the file and the later ones append, so it describes the last
        // run alone. Run in /tmp/x with the arguments "a b" and "", it holds /tmp/x, 2, [a b] and
        // [] on four lines; the brackets keep blanks and empty arguments visible.
        std::string script = "#!/bin/sh\nout=\"" + Path(name + ".out") +
                             "\"\npwd > \"$out\"\necho \"$#\" >> \"$out\"\n"
                             "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\nexit " +
                             std::to_string(exitCode) + "\n";
        vqtest::WriteWholeFile(Path("bin/" + name), script);
        std::filesystem::permissions(Path("bin/" + name), std::filesystem::perms::owner_all);
    }

    std::string Ran(const std::string& name) {
        return std::filesystem::exists(Path(name + ".out")) ? vqtest::ReadWholeFile(Path(name + ".out")) : "";
    }

    vqtest::ScopedEnv m_env;
};

TEST_F(ProgramChoiceTest, FirstUseTakesTheCallersDefaultAndAnotherProgram) {
    CProgramChoice choice("LogViewer", "notepad.exe", kAutomationAppName);
    EXPECT_STREQ("notepad.exe", choice.m_strProgram);
    EXPECT_EQ(CProgramChoice::kOtherProgram, choice.m_nHow);
    EXPECT_FALSE(choice.m_bDontAsk);
}

TEST_F(ProgramChoiceTest, ChoicesAreRememberedPerUse) {
    CProgramChoice choice("EmailEditor", "notepad.exe", kAutomationAppName);
    choice.m_strProgram = "/opt/editor";
    choice.m_nHow = CProgramChoice::kDefaultProgram;
    choice.m_bDontAsk = true;
    choice.Save();
    choice.SaveDontAsk();

    EXPECT_STREQ("/opt/editor",
                 CRegistryKey().ReadString(RegKeyUtilities, "\\Programs To Run", "EmailEditor", ""));
    // The kind of choice is kept beside the program, under the use's name plus "How". The fallback
    // of -1 tells a missing value from a stored 0.
    EXPECT_EQ(0, CRegistryKey().ReadLong(RegKeyUtilities, "\\Programs To Run", "EmailEditorHow", -1));
    // The don't-ask text is an assistant message of the application, switched off.
    EXPECT_STREQ(
        "<|>Select a program to run to open files [EmailEditor]",
        CAssistantMessageStore(kAutomationAppName).ReadStored(CProgramChoice::DontAskText("EmailEditor")));

    // A new object for the same use loads the stored program instead of its default, notepad.exe.
    CProgramChoice again("EmailEditor", "notepad.exe", kAutomationAppName);
    EXPECT_STREQ("/opt/editor", again.m_strProgram);
    EXPECT_EQ(0, again.m_nHow);
    EXPECT_TRUE(again.m_bDontAsk);
    // Another use is untouched.
    CProgramChoice other("LogViewer", "notepad.exe", kAutomationAppName);
    EXPECT_STREQ("notepad.exe", other.m_strProgram);
    EXPECT_FALSE(other.m_bDontAsk);

    // Unticking clears the earlier choice not to be asked.
    again.m_bDontAsk = false;
    // SaveDontAsk is enough to store the cleared tick; Save is not called again.
    again.SaveDontAsk();
    EXPECT_FALSE(CProgramChoice("EmailEditor", "", kAutomationAppName).m_bDontAsk);
}

TEST_F(ProgramChoiceTest, ABarePrefixDoesNotCountAsDontAsk) {
    // What is stored here is the switched-off mark with no message text behind it. The mark counts
    // when the text follows it, as in the stored value of the test above.
    CRegistryKey().WriteString(RegKeyUtilities, CString("\\") + kAutomationAppName,
                               MakeAssistantMessageKey(CProgramChoice::DontAskText("LogViewer")), "<|>");
    EXPECT_FALSE(CProgramChoice("LogViewer", "notepad.exe", kAutomationAppName).m_bDontAsk);
}

TEST_F(ProgramChoiceTest, RunsTheChosenOrDefaultProgramWithTheFileAsOneArgument) {
    // Blanks and quotes would split the name or end it early if it were pasted into a command
    // line.
    const std::string file = Path("my log \"today\".txt");
    struct Row {
        const char* program;
        int how;
        const char* expectedProgram;
    };
    const std::vector<Row> rows = {
        {"viewer", CProgramChoice::kOtherProgram, "viewer"},
        {"viewer", CProgramChoice::kDefaultProgram, "xdg-open"},
        // Another program with an empty path falls back to the default one.
        {"", CProgramChoice::kOtherProgram, "xdg-open"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program + std::string(" how ") + std::to_string(row.how));
        // Output left by the row before would make it look as if that program had run again.
        std::filesystem::remove(Path("viewer.out"));
        std::filesystem::remove(Path("xdg-open.out"));
        vqtest::ScriptedMessageBoxes boxes;
        CProgramChoice choice("LogViewer", "notepad.exe", kAutomationAppName);
        choice.m_strProgram = row.program;
        choice.m_nHow = row.how;
        std::vector<DWORD> pauses;
        {
            // Each pause is cut to a few real milliseconds, so the wait still sees the program end.
            vqtest::FakeSleep shortPauses{[&](DWORD ms) {
                // Real time has to pass here: at 5 ms each, even 3601 pauses give the script about
                // 18 seconds to finish.
                pauses.push_back(ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }};
            EXPECT_EQ(CProgramChoice::Outcome::Ran, choice.Run(file.c_str(), nullptr));
        }
        // The wait ended with the program, before the 1 + 3600 pauses of its half hour ran out.
        EXPECT_LT(pauses.size(), 3601u);
        std::string ran = Ran(row.expectedProgram);
        ASSERT_FALSE(ran.empty());
        // The first line break ends the folder line, and the 1 is the argument count. A name split
        // at its blanks would give a higher count.
        EXPECT_NE(std::string::npos, ran.find("\n1\n[" + file + "]\n")) << ran;
        EXPECT_TRUE(boxes.Shown().empty());
        if (std::string(row.expectedProgram) == "xdg-open")
            EXPECT_EQ(0u, ran.find(ProgramFolder() + "\n")) << ran; // opened from the program folder
        else
            EXPECT_TRUE(Ran("xdg-open").empty());
    }
}

TEST_F(ProgramChoiceTest, FailuresAreReported) {
    struct Row {
        const char* program;
        int how;
        bool openerFails;
        CProgramChoice::Outcome outcome;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"notepad.exe", 1, false, CProgramChoice::Outcome::ProgramNotStarted, "Unable to run Program"},
        {"", 0, true, CProgramChoice::Outcome::NoProgramForFile, "Unable to find a program to open the file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        WriteStandIn("xdg-open", row.openerFails ? 3 : 0);
        vqtest::ScriptedMessageBoxes boxes;
        CProgramChoice choice("LogViewer", "notepad.exe", kAutomationAppName);
        choice.m_strProgram = row.program;
        choice.m_nHow = row.how;
        EXPECT_EQ(row.outcome, choice.Run(Path("a.txt").c_str(), nullptr));
        ASSERT_EQ(1u, boxes.Shown().size());
        EXPECT_EQ(row.text, boxes.Shown()[0].text);
        EXPECT_EQ("Error", boxes.Shown()[0].caption);
    }
}

TEST_F(ProgramChoiceTest, StartProgramPassesArgumentsUntouchedAndWaits) {
    // Shell characters reach the program as they are: nothing runs through a shell.
    const std::vector<CString> arguments = {"a b", "$(touch " + CString(Path("pwned").c_str()) + ")", "x;y",
                                            ""};
    EXPECT_TRUE(RunProgramAndWait("viewer", arguments, kLimitMs, CString(Temp().c_str())).Succeeded());
    // The count of 4 and the closing [] show that the empty last argument is passed on, not
    // dropped. The first line is the folder given as the last parameter.
    EXPECT_EQ(Temp() + "\n4\n[a b]\n[$(touch " + Path("pwned") + ")]\n[x;y]\n[]\n", Ran("viewer"));
    // A shell would have run the touch inside the argument and created this file.
    EXPECT_FALSE(std::filesystem::exists(Path("pwned")));

    WriteStandIn("viewer", 7);
    EXPECT_EQ(7, RunProgramAndWait("viewer", {}, kLimitMs).exitCode);
    // A program that cannot be found is told apart from one that ran and failed: the first has an
    // end of NotStarted and a system error, the second an exit code such as the 7 above.
    ProgramRun missing = RunProgramAndWait("no-such-program-here", {}, kLimitMs);
    EXPECT_EQ(missing.end, ProgramRun::End::NotStarted);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(nullptr, StartProgram("no-such-program-here", {}));
    EXPECT_EQ(nullptr, StartProgram("", {}));

    // StartProgram returns while the program may still be running, so its exit code has to be
    // polled for. The script is still the one that exits with 7.
    HANDLE process = StartProgram(Path("bin/viewer").c_str(), {"z"});
    ASSERT_NE(nullptr, process);
    DWORD code = STILL_ACTIVE;
    // Gives up after 200 tries of 10 ms, about two seconds, so a hanging program fails the check
    // below instead of blocking the test.
    for (int tries = 0; tries < 200 && code == STILL_ACTIVE; ++tries) {
        Sleep(10);
        GetExitCodeProcess(process, &code);
    }
    EXPECT_EQ(7u, code);
    // The handle belongs to the caller, who has to close it.
    CloseHandle(process);
}

TEST_F(ProgramChoiceTest, AFileNamedLikeAnOptionReachesTheProgramAsAFile) {
    struct Row {
        const char* program;
        int how;
        const char* ranName;
    };
    for (const Row& row : {Row{"viewer", CProgramChoice::kOtherProgram, "viewer"},
                           Row{"", CProgramChoice::kDefaultProgram, "xdg-open"}}) {
        SCOPED_TRACE(row.ranName);
        CProgramChoice choice("LogViewer", "notepad.exe", kAutomationAppName);
        choice.m_strProgram = row.program;
        choice.m_nHow = row.how;
        EXPECT_EQ(CProgramChoice::Outcome::Ran, choice.Run("--version", nullptr));
        std::string ran = Ran(row.ranName);
        // The program would take a leading dash for an option. With ./ in front the argument names
        // the same file but no longer starts with a dash.
        EXPECT_NE(ran.find("\n1\n[./--version]\n"), std::string::npos) << ran;
    }
}

} // namespace
