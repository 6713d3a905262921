/*
 * Checks the scheduler application's start-up and end, partly in child processes and partly in the
 * test's own. The children share no memory with the test, so they report through files named in
 * their arguments and through their exit codes. A callback stands in for the main window: it runs
 * inside InitInstance, and ExitInstance then gives the exit code. In the single-start test the
 * "up" and "close" files keep the processes in step, so their order matters.
 */
#include "Automation/AutomationApp.h"

#include "Common/Settings/RegistryKey.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Looks every 20 ms for up to 60 seconds. It proves only that the file exists, not that its
// content is complete, so contents are read after the writer has ended.
bool WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A scheduler whose main window says it is up (args[0]) and stays until told to close (args[1]);
// its message boxes are written to args[2].
VQ_CHILD(scheduler) {
    SetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        vqtest::WriteWholeFile(args.at(2), text);
        return IDOK;
    });
    CAutomationApp app([&](CAutomationApp&, bool) {
        vqtest::WriteWholeFile(args.at(0), "up");
        // The result is ignored: after the time limit the child ends anyway, so a failed test
        // leaves no scheduler running for good.
        WaitForFile(args.at(1));
    });
    app.InitInstance();
    return app.ExitInstance();
}

// A program started where the session names no runtime folder: what it and Qt then use, written
// to args[0] as two lines.
VQ_CHILD(runtime_folder) {
    // Must come before the program object is made, so that its start-up finds the variable
    // missing.
    unsetenv("XDG_RUNTIME_DIR");
    class Program : public CWinApp {
    public:
        Program() : CWinApp("runtime") {}
        BOOL InitInstance() override {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            seen = std::string(runtime ? runtime : "") + "\n" +
                   QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
            return FALSE;
        }
        std::string seen;
    } program;
    // Static, because a Qt application object needs its arguments to stay valid for its whole
    // life.
    static char name[] = "runtime";
    static char* argv[] = {name, nullptr};
    program.Run(1, argv);
    vqtest::WriteWholeFile(args.at(0), program.seen);
    return 0;
}

class AutomationAppTest : public vqtest::SandboxTest {
protected:
    struct Start {
        std::string up, close, box;
    };
    Start Files(const std::string& name) {
        return {Path(name + ".up"), Path(name + ".close"), Path(name + ".box")};
    }
    pid_t StartScheduler(const Start& files) {
        return vqtest::StartChild("scheduler", {files.up, files.close, files.box});
    }
    // Reaps the child, so call it once per process. A death by signal gives 128 plus its number:
    // SIGKILL, 9, gives 137.
    static int WaitExit(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(AutomationAppTest, SecondStartIsRefusedAndTheFirstEndingFreesTheName) {
    enum class End { Close, Kill };
    // A killed scheduler never reaches ExitInstance, so the name must come free through the death
    // of the process alone.
    for (End end : {End::Close, End::Kill}) {
        SCOPED_TRACE(end == End::Close ? "closed" : "killed");
        const std::string tag = end == End::Close ? "close" : "kill";
        const Start first = Files(tag + "-first");
        const pid_t firstPid = StartScheduler(first);
        // Without this wait the second scheduler could start first and take the name.
        ASSERT_TRUE(WaitForFile(first.up));

        const Start second = Files(tag + "-second");
        EXPECT_EQ(vqtest::RunChildren({{"scheduler", {second.up, second.close, second.box}}}),
                  CAutomationApp::kAlreadyRunningExitCode);
        EXPECT_EQ(vqtest::ReadWholeFile(second.box), "Automation is already running");
        EXPECT_FALSE(std::filesystem::exists(second.up));
        // With WNOHANG, 0 means the child is still running; it is not reaped, so WaitExit can
        // still collect it.
        EXPECT_EQ(waitpid(firstPid, nullptr, WNOHANG), 0) << "the first scheduler runs on";

        if (end == End::Close) {
            vqtest::WriteWholeFile(first.close, "");
            EXPECT_EQ(WaitExit(firstPid), 0);
        } else {
            kill(firstPid, SIGKILL);
            EXPECT_EQ(WaitExit(firstPid), 128 + SIGKILL);
        }

        const Start third = Files(tag + "-third");
        // Written beforehand, so the third scheduler closes as soon as it is up.
        vqtest::WriteWholeFile(third.close, "");
        EXPECT_EQ(vqtest::RunChildren({{"scheduler", {third.up, third.close, third.box}}}), 0);
        EXPECT_TRUE(std::filesystem::exists(third.up));
        EXPECT_FALSE(std::filesystem::exists(third.box));
    }
}

TEST_F(AutomationAppTest, StartUpSetsTheVersionAndNameAndReadsTheTaskBarChoice) {
    struct Case {
        std::optional<long> putInTaskBar;
        bool hidden;
    };
    // The absent case must come first, since later cases leave their value in the settings. The 7
    // shows that a non-zero value other than 1 hides the window too.
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{7, true}}) {
        SCOPED_TRACE(c.putInTaskBar ? std::to_string(*c.putInTaskBar) : "absent");
        if (c.putInTaskBar)
            CRegistryKey().WriteLong(RegKeyOrderProcessing, CString(), "PutInTaskBar", *c.putInTaskBar);
        // A different version beforehand, so that the 30 below can only come from start-up.
        SetStorefrontVersion(11, true);
        std::optional<bool> seen;
        CAutomationApp app([&](CAutomationApp& running, bool hide) {
            seen = hide;
            EXPECT_EQ(&running, &app);
        });
        app.m_pszAppName = "something else";
        // False is no failure here: the window's callback has already run to its end.
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(seen, std::optional<bool>(c.hidden));
        EXPECT_EQ(GetStorefrontVersion(), 30);
        EXPECT_STREQ(app.m_pszAppName, "Automation for Fennick Order Processing");
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}

TEST_F(AutomationAppTest, WithoutASessionRuntimeFolderTheUsersPrivateOneIsUsed) {
    ASSERT_EQ(vqtest::RunChildren({{"runtime_folder", {Path("seen.txt")}}}), 0);
    const std::string folder = "/tmp/vq-" + std::to_string(getuid());
    EXPECT_EQ(vqtest::ReadWholeFile(Path("seen.txt")), folder + "\n" + folder) << "Qt takes it as it is";
    struct stat info = {};
    // lstat does not follow a symbolic link, so a link to a folder would fail the check below.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A start after a kill removes the scratch folders the killed run left in the temporary folder
// (before the window's first run makes new ones); a living program's stay.
TEST_F(AutomationAppTest, StartUpRemovesTheScratchOfAKilledRun) {
    vqtest::HeldChild living(0);
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    // Until it is reaped, an ended child still holds its process id and could pass for living.
    ASSERT_EQ(WaitExit(dead), 0);

    vqtest::ScopedEnv env;
    env.Set("TMPDIR", Path("tmp"));
    const std::string left = Path("tmp/_dwd." + std::to_string(dead) + ".0.vq-scratch");
    const std::string working = Path("tmp/vq-print." + std::to_string(living.Pid()) + ".0.vq-scratch");
    std::filesystem::create_directories(left + "/profile");
    std::filesystem::create_directories(working + "/profile");

    // Noted inside the callback, to show that the removal comes before the window runs.
    std::optional<bool> leftThere, workingThere;
    CAutomationApp app([&](CAutomationApp&, bool) {
        leftThere = std::filesystem::exists(left);
        workingThere = std::filesystem::exists(working);
    });
    app.InitInstance();
    EXPECT_EQ(leftThere, std::optional<bool>(false));
    EXPECT_EQ(workingThere, std::optional<bool>(true));
    EXPECT_EQ(app.ExitInstance(), 0);
    // Held until here so that its process id stays alive throughout start-up.
    living.Release();
}

} // namespace
