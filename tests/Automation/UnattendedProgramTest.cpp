// VQ_PKQ --unattended as a real process in the sandbox: a scheduled task fetches a native order
// file from an FTP server into the site, every list line reaches the program log and standard
// output in order, a second start is refused meanwhile, and SIGTERM ends it as "&Close" does.
#include "Automation/AutomationNotices.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Files/MessageFile.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/ImportOrdersDlg.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/SchedulerNotices.h"
#include "support/SiteDatabase.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kUnattendedTypeNames[] = {
    "Native File", "eBay",      "Amazon Marketplace", "Amazon Seller Central",
    "PlayTrade",   "RomanCart", "FTP Native"};

bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
    return vqtest::WaitFor(done, std::chrono::seconds(seconds), std::chrono::milliseconds(50));
}

// The exit status, or 128 + the signal; -1 when it did not end within the limit (it is killed).
int WaitExit(pid_t pid, int seconds = 60) {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Where each fragment first appears among the lines, in the order given; npos when missing.
std::vector<size_t> Positions(const std::vector<std::string>& lines,
                              const std::vector<std::string>& fragments) {
    std::vector<size_t> at;
    for (const std::string& fragment : fragments) {
        size_t found = std::string::npos;
        for (size_t i = 0; i < lines.size() && found == std::string::npos; ++i)
            if (lines[i].find(fragment) != std::string::npos)
                found = i;
        at.push_back(found);
    }
    return at;
}

class UnattendedProgramTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        vqtest::WriteOrderTypeNames(ProgramFolder(), kUnattendedTypeNames);
        g_OrderTypeNameList.RemoveAll();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);

        fs::create_directories(Path("root/in"));
        ftp = vqtest::StartFtpServer(Path("root"), Path("ftp.log"));
        vqtest::WriteWholeFile(Path("root/in/orders.csv"),
                               "Order ID,Invoice Customer,Invoice Address line 1,Invoice Postcode,SKU,Item "
                               "title,Item quantity,Item price\r\n"
                               "U1,Alice Smith,1 High St,AB1 2CD,SKU-1,Widget,1,10.00\r\n"
                               "U2,Bob O'Brien,2 Low Rd,EF3 4GH,SKU-2,Gadget,2,4.50\r\n");
        CString scrambled;
        ScrambleTextReversed("secret", scrambled);
        CString record;
        record.Format("#[1][127.0.0.1][1][orders][%s][20][%d][/in/*.csv]", scrambled.GetString(),
                      ftp->Port());
        {
            CImportOrdersDlg controller(false, nullptr, "My Shop", true, false,
                                        CString(ProgramFolder().c_str()));
            ASSERT_GE(controller.AddImportType(6, "Remote", record, false), 0);
            ASSERT_TRUE(controller.SaveImportTypes());
        }
        // The schedule on, one task on a main interval of a few seconds.
        CScheduleOptions options;
        options.AddTask("From FTP", TaskTimeMainInterval, TaskDownload, 0, 0, 0x7F, "", "", 0, "My Shop", "",
                        "Remote [FTP Native]");
        options.m_nScheduleRuns = 1;
        options.m_nDelay = 3;
        options.m_nDelayUnit = 1;
        options.Save();
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ftp.reset();
        g_OrderTypeNameList.RemoveAll();
        SiteDatabaseTest::TearDown();
    }

    // Starts the program with its standard output in a file of the sandbox.
    pid_t Start(const std::vector<std::string>& args) {
        const std::string out = Path("stdout.txt");
        pid_t child = fork();
        if (child == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            std::vector<char*> argv{const_cast<char*>(VQ_PKQ_PROGRAM)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(VQ_PKQ_PROGRAM, argv.data());
            _exit(127);
        }
        return child;
    }
    std::vector<std::string> Stdout() const { return SplitLines(vqtest::ReadWholeFile(Path("stdout.txt"))); }
    std::vector<std::string> ProgramLog() const {
        return SplitLines(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"));
    }
    // The notices of the program folder's notice file, one a line, read without taking any out.
    static std::string Notices() {
        std::string all;
        for (const std::string& notice : vqtest::PeekSchedulerNotices(CAutomationNotices::ProgramFolder()))
            all += notice + "\n";
        return all;
    }

    std::unique_ptr<vqtest::LoopbackServer> ftp;
    pid_t pid = -1;
};

TEST_F(UnattendedProgramTest, RunsTheScheduleUntilSigtermAndRefusesASecondStart) {
    // Anything else on the command line is ignored.
    pid = Start({"--unattended", "--whatever", "file.txt"});
    ASSERT_GT(pid, 0);
    auto hasLine = [&](const std::string& text) {
        for (const std::string& line : Stdout())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] {
        return hasLine("Run completed successfully") || waitpid(pid, nullptr, WNOHANG) != 0;
    })) << vqtest::ReadWholeFile(Path("stdout.txt"));
    ASSERT_TRUE(hasLine("Run completed successfully")) << vqtest::ReadWholeFile(Path("stdout.txt"));

    const vqtest::ProgramResult second = vqtest::RunProgram({VQ_PKQ_PROGRAM, "--unattended"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("Automation is already running"), std::string::npos) << second.output;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the first runs on";

    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sSalesNum IN ('U1', 'U2')"), "2");
    EXPECT_FALSE(fs::exists(Path("root/in/orders.csv"))) << "the fetched file is removed from the server";
    EXPECT_NE(Notices().find("!RVT2!||Next run scheduled for"), std::string::npos);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(pid), 0);
    pid = -1;
    EXPECT_EQ(Notices().find("!RVT2!"), std::string::npos) << "the status notice is removed at the end";

    // The run's lines in order, on standard output and in the program log alike.
    const std::vector<std::string> fragments = {"Automation runs without a window",
                                                "1 task:",
                                                "From FTP (Main Scheduled intervals, every 3 seconds)",
                                                "Next run scheduled for",
                                                "Starting run with task 'From FTP'",
                                                "Downloading orders ....",
                                                "There are orders to Process for [My Shop]",
                                                "Run completed successfully"};
    for (const auto& [where, lines] :
         {std::pair{"stdout", Stdout()}, std::pair{"QuarlLog.txt", ProgramLog()}}) {
        SCOPED_TRACE(where);
        const std::vector<size_t> at = Positions(lines, fragments);
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_NE(at[i], std::string::npos) << fragments[i];
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << fragments[i];
            }
        }
    }
    EXPECT_EQ(Stdout().back(), "Automation stopped.");
    // Every list line once on standard output, the same lines in the program log.
    const std::vector<std::string> out = Stdout();
    const std::vector<std::string> log = ProgramLog();
    size_t next = 0;
    for (const std::string& line : out) {
        const std::string text = CLogFile::WithoutListTime(line.c_str()).GetString();
        while (next < log.size() && log[next].find(text) == std::string::npos)
            ++next;
        EXPECT_LT(next, log.size()) << "missing or out of order in QuarlLog.txt: " << line;
        ++next;
    }
    // One time stamp a line: the time on standard output, the date and time in the program log.
    for (const std::string& line : out) {
        const CString once = CLogFile::WithoutListTime(line.c_str());
        EXPECT_EQ(CLogFile::WithoutListTime(once), once) << "stdout: " << line;
    }
    for (const std::string& line : log) {
        if (line.size() < 20 || line[4] != '/' || line[10] != '-')
            continue; // the header
        const CString rest = line.substr(20).c_str();
        EXPECT_EQ(CLogFile::WithoutListTime(rest), rest) << "QuarlLog.txt: " << line;
    }
}

// Without a window nobody sees the schedule: the program says what it will do, and when it will do
// nothing, why and how to change that.
TEST_F(UnattendedProgramTest, SaysWhatItWillDoAtStartAndThatItStopped) {
    struct Case {
        const char* what;
        bool removeTask;
        bool pause;
        const char* says;
        const char* neverSays;
    };
    // In this order: the settings store keeps what an earlier case wrote.
    const Case cases[] = {
        {"paused", false, true, "The scheduler is paused: no task runs until it is started",
         "Next run scheduled"},
        {"no task", true, false, "There is no task yet, so nothing will run. Add one in the Options window",
         "Next run scheduled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScheduleOptions options;
        if (c.removeTask)
            options.RemoveTask(0);
        if (c.pause)
            options.m_nScheduleRuns = 0;
        options.Save();
        pid = Start({"--unattended"});
        ASSERT_GT(pid, 0);
        auto hasLine = [&](const std::string& text) {
            for (const std::string& line : Stdout())
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        };
        ASSERT_TRUE(WaitFor([&] { return hasLine(c.says) || waitpid(pid, nullptr, WNOHANG) != 0; }, 30))
            << vqtest::ReadWholeFile(Path("stdout.txt"));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_EQ(WaitExit(pid), 0);
        pid = -1;
        EXPECT_FALSE(hasLine(c.neverSays)) << vqtest::ReadWholeFile(Path("stdout.txt"));
        EXPECT_FALSE(hasLine("Starting run")) << vqtest::ReadWholeFile(Path("stdout.txt"));
        EXPECT_EQ(Stdout().back(), "Automation stopped.");
    }
}

} // namespace
