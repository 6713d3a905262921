/*
 * Checks Windows system calls as provided on Linux: command line, program folder, computer name,
 * exit codes of processes, Sleep and the tick count. A command line belongs to a whole process, so
 * those checks run in child processes of this same executable, which return 0 when the text
 * matches. Environment, clock and pauses are replaced through objects that live for one scope.
 */
#include "Platform/Win/System.h"

#include "Platform/Afx/Clock.h"
#include "Platform/Afx/Time.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Arguments with a blank or a tab and empty ones are quoted, while "plain" stays bare.
VQ_CHILD(ShowCommandLine) {
    std::string expected = "/proc/self/exe --vq-child ShowCommandLine \"two words\" plain \"\" \"tab\there\"";
    return expected == GetCommandLineA() ? 0 : 1;
}

VQ_CHILD(HideCommandLinePassword) {
    // 0 is the program, 1 and 2 the child's own switch and name.
    HideCommandLineArgument(4);
    // An index beyond the last argument must change nothing.
    HideCommandLineArgument(99);
    // Argument 4 is "p w;d", five characters shown as eight asterisks, so its length is not given
    // away. With the blank gone it needs no quotes.
    const std::string expected =
        "/proc/self/exe --vq-child HideCommandLinePassword -P ******** -S \"My Shop\"";
    return expected == GetCommandLineA() ? 0 : 1;
}

TEST(System, CommandLineQuotesArgumentsWithBlanks) {
    EXPECT_EQ(vqtest::RunChildren({{"ShowCommandLine", {"two words", "plain", "", "tab\there"}}}), 0);
    EXPECT_EQ(vqtest::RunChildren({{"HideCommandLinePassword", {"-P", "p w;d", "-S", "My Shop"}}}), 0);
}

TEST(System, ProgramFolderIsTheExecutablesFolderUnlessNamed) {
    vqtest::ScopedEnv env;
    // An empty value counts as not set.
    env.Set("VQ_PROGRAM_FOLDER", "");
    std::string executableFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    vqtest::TempFolder elsewhere;
    fs::path previous = fs::current_path();
    fs::current_path(elsewhere.Path());
    EXPECT_STREQ(GetProgramFolder(), executableFolder.c_str()) << "never the current directory";
    // The checks in between are EXPECTs, which carry on after a failure, so the working folder is
    // always put back before the temporary one goes.
    fs::current_path(previous);

    env.Set("VQ_PROGRAM_FOLDER", "/opt/vq/");
    // A trailing slash is dropped, except for the root folder, which would otherwise become empty.
    EXPECT_STREQ(GetProgramFolder(), "/opt/vq");
    env.Set("VQ_PROGRAM_FOLDER", "/");
    EXPECT_STREQ(GetProgramFolder(), "/");
}

TEST(System, ComputerNameNeedsRoomForItsTerminator) {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // On the way in this is the room in the buffer, on the way out the length without the
    // terminator.
    DWORD size = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(size, std::string(name).size());
    EXPECT_LE(size, MAX_COMPUTERNAME_LENGTH);
    for (char c : std::string(name))
        EXPECT_EQ(c, std::toupper(static_cast<unsigned char>(c)));

    DWORD small = size;
    // Room for the letters alone is refused, and the size then tells what is needed: a name of 6
    // letters asks for 7.
    EXPECT_FALSE(GetComputerNameA(name, &small));
    EXPECT_EQ(small, size + 1);
}

TEST(System, ComputerNameGivenByTheEnvironmentFollowsTheHostNameRules) {
    vqtest::ScopedEnv env;
    const struct {
        const char* given;
        const char* name;
    } cases[] = {
        {"pc-two", "PC-TWO"},
        {"warehouse.example.com", "WAREHOUSE"},
        {"averyverylongcomputername", "AVERYVERYLONGCO"},
    };
    // The name is cut at its first dot, shortened to 15 characters and put in capitals.
    for (const auto& row : cases) {
        env.Set("VQ_COMPUTER_NAME", row.given);
        char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof(name);
        ASSERT_TRUE(GetComputerNameA(name, &size));
        EXPECT_STREQ(name, row.name) << row.given;
    }
}

TEST(System, ExitCodeOfAChildIsKeptAfterItEnds) {
    vqtest::HeldChild child(3);
    HANDLE process = OpenProcessForPid(child.Pid());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    child.Release();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (code == STILL_ACTIVE && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(GetExitCodeProcess(process, &code));
    }
    EXPECT_EQ(code, 3u);
    // The system hands out a child's exit status only once, so the answer must have been kept from
    // the first time.
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 3u) << "asked again after the child was reaped";

    EXPECT_TRUE(CloseHandle(process));
    EXPECT_FALSE(CloseHandle(process));
    EXPECT_FALSE(GetExitCodeProcess(process, &code));
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

TEST(System, ProcessThatIsNotAChildIsFollowedUntilItIsGone) {
    HANDLE parent = OpenProcessForPid(getppid());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(parent, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    CloseHandle(parent);

    // A pid that was reaped elsewhere counts as ended.
    pid_t child = fork();
    // _exit ends the copy at once, without running the exit handlers inherited from the test
    // program.
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    HANDLE gone = OpenProcessForPid(child);
    ASSERT_TRUE(GetExitCodeProcess(gone, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(gone);
}

TEST(System, SleepGoesThroughTheReplaceablePauseAndTheTickCountCountsIt) {
    vqtest::FakeClock clock(2024, 3, 5, 9, 0, 0);
    std::vector<DWORD> pauses;
    DWORD startTicks = GetTickCount();
    CTime startTime = CTime::GetCurrentTime();
    {
        vqtest::FakeSleep sleeps([&](DWORD ms) { pauses.push_back(ms); }, &clock);
        // Ten minutes of pauses, as a wait of 600 one-second attempts makes them.
        for (int attempt = 0; attempt < 600; ++attempt)
            Sleep(1000);
        {
            // A replacement inside another gives the outer one back when it goes.
            afx::ScopedSleepForTesting inner([](std::chrono::milliseconds) {});
            Sleep(5);
        }
        Sleep(250);
    }
    EXPECT_EQ(pauses.size(), 601u);
    // The 5 ms pause went to the inner replacement, so 600 pauses and this one make 601.
    EXPECT_EQ(pauses.back(), 250u);
    // The clock moved by 600.25 seconds, which counts as 600 whole ones.
    EXPECT_EQ((CTime::GetCurrentTime() - startTime).GetTotalSeconds(), 600);
    // 600,000 + 5 + 250 = 600,255: the tick count includes the inner pause as well, although that
    // replacement did not move the clock.
    EXPECT_GE(GetTickCount() - startTicks, 600255u) << "a wait bounded by the tick count ends as well";
}

} // namespace
