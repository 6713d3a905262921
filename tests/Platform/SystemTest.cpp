#include "Platform/Win/System.h"

#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

VQ_CHILD(ShowCommandLine) {
    std::string expected = "/proc/self/exe --vq-child ShowCommandLine \"two words\" plain \"\" \"tab\there\"";
    return expected == GetCommandLineA() ? 0 : 1;
}

TEST(System, CommandLineQuotesArgumentsWithBlanks) {
    EXPECT_EQ(vqtest::RunChildren({{"ShowCommandLine", {"two words", "plain", "", "tab\there"}}}), 0);
}

TEST(System, ProgramFolderIsTheExecutablesFolderUnlessNamed) {
    vqtest::ScopedEnv env;
    env.Set("VQ_PROGRAM_FOLDER", "");
    std::string executableFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    vqtest::TempFolder elsewhere;
    fs::path previous = fs::current_path();
    fs::current_path(elsewhere.Path());
    EXPECT_STREQ(GetProgramFolder(), executableFolder.c_str()) << "never the current directory";
    fs::current_path(previous);

    env.Set("VQ_PROGRAM_FOLDER", "/opt/vq/");
    EXPECT_STREQ(GetProgramFolder(), "/opt/vq");
    env.Set("VQ_PROGRAM_FOLDER", "/");
    EXPECT_STREQ(GetProgramFolder(), "/");
}

TEST(System, ComputerNameNeedsRoomForItsTerminator) {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(size, std::string(name).size());
    EXPECT_LE(size, MAX_COMPUTERNAME_LENGTH);
    for (char c : std::string(name))
        EXPECT_EQ(c, std::toupper(static_cast<unsigned char>(c)));

    DWORD small = size;
    EXPECT_FALSE(GetComputerNameA(name, &small));
    EXPECT_EQ(small, size + 1);
}

TEST(System, ExitCodeOfAChildIsKeptAfterItEnds) {
    pid_t child = fork();
    if (child == 0) {
        usleep(300 * 1000);
        _exit(3);
    }
    HANDLE process = OpenProcessForPid(child);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    for (int i = 0; i < 100 && code == STILL_ACTIVE; ++i) {
        Sleep(50);
        ASSERT_TRUE(GetExitCodeProcess(process, &code));
    }
    EXPECT_EQ(code, 3u);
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
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    HANDLE gone = OpenProcessForPid(child);
    ASSERT_TRUE(GetExitCodeProcess(gone, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(gone);
}

TEST(System, TickCountFollowsSleep) {
    DWORD start = GetTickCount();
    Sleep(120);
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 120u);
    EXPECT_LT(elapsed, 2000u);
}

} // namespace
