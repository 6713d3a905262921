// Scheduled runs of the real VQ_PKQ --unattended against an order file on an FTP server that does
// not stand still: orders appended to it while a run imports it, and a file that cannot be imported
// until someone corrects it. The sandbox comes from vq_site, the results mails go to aiosmtpd.
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <regex>
#include <sqlite3.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

#if defined(VQ_SCHEDULER_PROGRAM) && defined(VQ_SITE_PROGRAM)

namespace vqtest {
namespace {

constexpr const char* kFtpUser = "orders";
constexpr const char* kFtpPassword = "Ftp-Secret-4417";
constexpr const char* kSmtpUser = "mailer";
constexpr const char* kSmtpPassword = "Postbox-7781";
constexpr const char* kRemoteFile = "orders.txt";
constexpr const char* kRunStart = "Starting run with task";
constexpr const char* kMailStep = "Checking for information to email";

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The scheduler in the sandbox's environment, its output in files; killed if the test ends first.
class Scheduler {
public:
    Scheduler(const std::string& out, const std::string& err) {
        m_pid = fork();
        if (m_pid == 0) {
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(VQ_SCHEDULER_PROGRAM, VQ_SCHEDULER_PROGRAM, "--unattended", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Scheduler() {
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // SIGTERM, as the window's close, and the exit status; -1 when it did not end in time.
    int Stop() {
        if (m_pid <= 0)
            return -1;
        kill(m_pid, SIGTERM);
        int status = 0;
        if (!WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, std::chrono::seconds(60)))
            return -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

std::string QueryOne(const std::string& file, const std::string& sql) {
    std::string value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

enum class Obstacle { ReadOnly, Locked, Full };

// Holds the site database's write lock, as another program's long write would, until it is killed.
VQ_CHILD(HoldSiteDatabaseWriteLock) {
    sqlite3* db = nullptr;
    if (sqlite3_open(args.at(0).c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    WriteWholeFile(args.at(1), "locked");
    for (;;)
        pause();
}

class RemoteFileRunTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        if (!LoopbackServer::FtpAvailable() || !LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "pyftpdlib or aiosmtpd is not installed";
        for (const char* folder : {"ftp", "mail"})
            fs::create_directories(Path(folder));
        SmtpServerOptions mail;
        mail.mailFolder = Path("mail");
        mail.user = kSmtpUser;
        mail.password = kSmtpPassword;
        smtp = StartSmtpServer(mail);
    }
    void TearDown() override {
        scheduler.reset();
        EndObstacle();
        if (m_bMounted)
            umount2(SiteFolder().c_str(), MNT_DETACH);
        boxEnv.reset();
        smtp.reset();
        ftp.reset();
        SandboxTest::TearDown();
    }

    // `count` sample orders from number `first`, as vq_site writes them.
    std::string OrdersFile(const std::string& name, int count) {
        const ProgramResult made =
            RunProgram({VQ_SITE_PROGRAM, "orders-file", Path(name), std::to_string(count)});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return Path(name);
    }

    // The sandbox for the running server, with the order steps off: this is about the file. The
    // tests wait for several runs, each an interval after the one before.
    void MakeSandbox(int intervalSeconds = 2) {
        const ProgramResult box = RunProgram(
            {VQ_SITE_PROGRAM, "sandbox", Box(), "--ftp-port", std::to_string(ftp->Port()), "--ftp-password",
             kFtpPassword, "--smtp-port", std::to_string(smtp->Port()), "--smtp-user", kSmtpUser,
             "--smtp-password", kSmtpPassword, "--remote-file", kRemoteFile, "--order-steps", "off",
             "--interval-seconds", std::to_string(intervalSeconds)});
        ASSERT_EQ(box.exitCode, 0) << box.output;
        boxEnv.emplace();
        std::ifstream env(Box() + "/env.sh");
        const std::regex line("export ([A-Za-z_][A-Za-z0-9_]*)='(.*)'");
        for (std::string text; std::getline(env, text);) {
            std::smatch match;
            if (!std::regex_match(text, match, line))
                continue;
            std::string value = match[2];
            for (size_t at; (at = value.find("'\\''")) != std::string::npos;)
                value.replace(at, 4, "'");
            boxEnv->Set(match[1], value);
        }
        ASSERT_EQ(std::string(getenv("VQ_PROGRAM_FOLDER")), BoxProgram());
    }

    // Written beside it and renamed: the scheduler never fetches half a file.
    void PutOnServer(const std::string& text) {
        WriteWholeFile(Path("ftp/.incoming"), text);
        fs::rename(Path("ftp/.incoming"), Path("ftp") + "/" + kRemoteFile);
    }

    void StartScheduler() { scheduler.emplace(Path("stdout.txt"), Path("stderr.txt")); }

    std::string SiteFolder() const { return BoxProgram() + "/websites/My Shop"; }
    std::string SiteDatabase() const { return SiteFolder() + "/VQ_Orders.mdb"; }

    // The site database refuses writes: read-only to the scheduler (root writes to any file it
    // may not, so there the file is made immutable), locked by another program past the run's
    // wait, or on a disk with room for a few orders only. False, with a reason, where it cannot be.
    bool StartObstacle(Obstacle obstacle, std::string& reason) {
        m_obstacle = obstacle;
        switch (obstacle) {
        case Obstacle::ReadOnly:
            if (geteuid() != 0) {
                m_bObstacle = chmod(SiteDatabase().c_str(), 0444) == 0;
            } else {
                const int fd = open(SiteDatabase().c_str(), O_RDONLY);
                int flags = 0;
                if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                    flags |= FS_IMMUTABLE_FL;
                    m_bObstacle = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
                }
                if (fd >= 0)
                    close(fd);
            }
            reason = "this file system cannot make the database read-only to root";
            return m_bObstacle;
        case Obstacle::Locked:
            m_locker = StartChild("HoldSiteDatabaseWriteLock", {SiteDatabase(), Path("locked")});
            m_bObstacle = WaitFor([&] { return fs::exists(Path("locked")); }, std::chrono::seconds(20));
            reason = "the lock holder did not start";
            return m_bObstacle;
        case Obstacle::Full: {
            // The site's files moved onto a tmpfs with room for the database and about a megabyte.
            const std::string aside = Path("site-aside");
            fs::create_directories(aside);
            long long used = 0;
            for (const auto& entry : fs::directory_iterator(SiteFolder())) {
                used += static_cast<long long>(fs::file_size(entry.path()));
                fs::rename(entry.path(), aside + "/" + entry.path().filename().string());
            }
            const std::string size = "size=" + std::to_string((used >> 10) + kFullDiskRoomKb) + "k";
            if (mount("tmpfs", SiteFolder().c_str(), "tmpfs", 0, size.c_str()) != 0) {
                reason = std::string("mounting a tmpfs needs root: ") + std::strerror(errno);
                for (const auto& entry : fs::directory_iterator(aside))
                    fs::rename(entry.path(), SiteFolder() + "/" + entry.path().filename().string());
                return false;
            }
            m_bMounted = m_bObstacle = true;
            for (const auto& entry : fs::directory_iterator(aside))
                fs::copy_file(entry.path(), SiteFolder() + "/" + entry.path().filename().string());
            return true;
        }
        }
        return false;
    }
    void EndObstacle() {
        if (!m_bObstacle)
            return;
        m_bObstacle = false;
        switch (m_obstacle) {
        case Obstacle::ReadOnly:
            if (geteuid() != 0) {
                chmod(SiteDatabase().c_str(), 0644);
            } else {
                const int fd = open(SiteDatabase().c_str(), O_RDONLY);
                int flags = 0;
                if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                    flags &= ~FS_IMMUTABLE_FL;
                    ioctl(fd, FS_IOC_SETFLAGS, &flags);
                }
                if (fd >= 0)
                    close(fd);
            }
            break;
        case Obstacle::Locked:
            kill(m_locker, SIGKILL);
            waitpid(m_locker, nullptr, 0);
            break;
        case Obstacle::Full:
            // Room again, with the database as the full disk left it.
            mount("tmpfs", SiteFolder().c_str(), "tmpfs", MS_REMOUNT, "size=256m");
            break;
        }
    }

    std::string Box() const { return Path("box"); }
    std::string BoxProgram() const { return Box() + "/program"; }
    std::string Log() const {
        const std::string file = BoxProgram() + "/QuarlLog.txt";
        return fs::exists(file) ? ReadWholeFile(file) : "";
    }
    std::string Commands() const {
        return fs::exists(Path("ftp-commands.txt")) ? ReadWholeFile(Path("ftp-commands.txt")) : "";
    }
    std::string Stored(const std::string& sql = "SELECT COUNT(*) FROM TOrder") const {
        return QueryOne(BoxProgram() + "/websites/My Shop/VQ_Orders.mdb", sql);
    }
    std::vector<std::string> Mails() const {
        std::vector<std::string> mails;
        for (int n = 1; fs::exists(Path("mail") + "/" + std::to_string(n) + ".env"); ++n)
            mails.push_back(ReadWholeFile(Path("mail") + "/" + std::to_string(n) + ".eml"));
        return mails;
    }
    static std::string Subject(const std::string& mail) {
        std::smatch match;
        static const std::regex subject("(^|\n)Subject: ([^\r\n]*)");
        return std::regex_search(mail, match, subject) ? match[2].str() : std::string();
    }
    std::vector<std::string> KeptFailures() const {
        std::vector<std::string> kept;
        const std::string folder = BoxProgram() + "/FtpDownloads";
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                if (Contains(entry.path().filename().string(), "_Failed_"))
                    kept.push_back(entry.path().string());
        return kept;
    }
    // Neither password anywhere the run writes to.
    void ExpectNoPassword() {
        std::vector<std::string> texts = {Log(), ReadWholeFile(Path("stdout.txt")),
                                          ReadWholeFile(Path("stderr.txt"))};
        for (const std::string& mail : Mails())
            texts.push_back(mail);
        for (const std::string& text : texts)
            for (const char* password : {kFtpPassword, kSmtpPassword})
                EXPECT_FALSE(Contains(text, password)) << password << " in " << text.substr(0, 500);
    }

    std::unique_ptr<LoopbackServer> ftp;
    std::unique_ptr<LoopbackServer> smtp;
    std::optional<ScopedEnv> boxEnv;
    std::optional<Scheduler> scheduler;

    static constexpr long long kFullDiskRoomKb = 1024;

private:
    Obstacle m_obstacle = Obstacle::ReadOnly;
    bool m_bObstacle = false;
    bool m_bMounted = false;
    pid_t m_locker = -1;
};

TEST_F(RemoteFileRunTest, OrdersAppendedWhileARunImportsTheFileAreImportedByTheNextRun) {
    // Nine orders in all: six on the server at first, three appended just after it sent them.
    const std::string all = ReadWholeFile(OrdersFile("all.txt", 9));
    const std::string first = ReadWholeFile(OrdersFile("first.txt", 6));
    ASSERT_EQ(all.compare(0, first.size(), first), 0) << "the six are the nine's first six";
    WriteWholeFile(Path("more.txt"), all.substr(first.size()));
    ftp = std::make_unique<LoopbackServer>(
        "appending_ftp_server.py",
        std::vector<std::string>{"--root", Path("ftp"), "--user", kFtpUser, "--password", kFtpPassword,
                                 "--command-log", Path("ftp-commands.txt"), "--grow", kRemoteFile, "--more",
                                 Path("more.txt")});
    MakeSandbox();
    PutOnServer(first);
    StartScheduler();
    ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "File orders.txt has successfully been removed"); }))
        << Log() << ReadWholeFile(Path("stderr.txt"));
    ASSERT_TRUE(WaitFor([&] { return Mails().size() >= 2; })) << Log();
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    const ProgramResult check = RunProgram({VQ_CHECK_PROGRAM, Box(), Path("all.txt"), "--expect-all"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, "orders stored: 9 of 9")) << check.output;
    EXPECT_FALSE(fs::exists(Path("ftp") + "/" + kRemoteFile));
    EXPECT_TRUE(KeptFailures().empty());

    // Fetched twice, removed once: after the second fetch, which found nothing added since.
    const std::string commands = Commands();
    EXPECT_EQ(Occurrences(commands, std::string("RETR ") + kRemoteFile), 2) << commands;
    EXPECT_EQ(Occurrences(commands, std::string("DELE ") + kRemoteFile), 1) << commands;
    EXPECT_LT(commands.rfind(std::string("RETR ") + kRemoteFile),
              commands.find(std::string("DELE ") + kRemoteFile));

    const std::string log = Log();
    size_t at = 0;
    for (const char* step : {"FTP: orders.txt changed on the server after it was fetched: it stays there",
                             "6 orders were already in the database and were skipped",
                             "File orders.txt has successfully been removed"}) {
        const size_t found = log.find(step, at);
        EXPECT_NE(found, std::string::npos) << "\"" << step << "\" missing or out of order in\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_FALSE(Contains(log, "Run Failed.")) << log;

    // Each run's new orders mailed, no error.
    const std::vector<std::string> mails = Mails();
    EXPECT_TRUE(Contains(mails[0], "changed on the server after it was fetched")) << mails[0];
    EXPECT_TRUE(Contains(mails[1], "already in the database and were skipped")) << mails[1];
    for (const std::string& mail : mails)
        EXPECT_NE(Subject(mail).rfind("Error! ", 0), 0u) << Subject(mail);
    ExpectNoPassword();
}

TEST_F(RemoteFileRunTest, AFileThatFailsIsMailedAboutOnceAndFetchedAgainWhenCorrected) {
    const std::string bad = "Name,Value\r\nx,1\r\ny,2\r\n";
    const std::string good = ReadWholeFile(OrdersFile("good.txt", 6));
    ftp = std::make_unique<LoopbackServer>(
        "ftp_server.py", std::vector<std::string>{"--root", Path("ftp"), "--user", kFtpUser, "--password",
                                                  kFtpPassword, "--command-log", Path("ftp-commands.txt")});
    MakeSandbox();
    PutOnServer(bad);
    StartScheduler();

    // The failure's mail, then two more runs that only wait.
    ASSERT_TRUE(WaitFor([&] { return !Mails().empty(); })) << Log() << ReadWholeFile(Path("stderr.txt"));
    const int runsAtFailure = Occurrences(Log(), kRunStart);
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = Log();
        return Occurrences(log, kRunStart) >= runsAtFailure + 2 &&
               Occurrences(log, "waiting for a corrected file") >= 2;
    })) << Log();
    EXPECT_EQ(Occurrences(Commands(), std::string("RETR ") + kRemoteFile), 1) << Commands();
    EXPECT_EQ(Mails().size(), 1u);
    ASSERT_EQ(KeptFailures().size(), 1u);
    EXPECT_EQ(ReadWholeFile(KeptFailures()[0]), bad);
    EXPECT_EQ(Stored(), "0");
    EXPECT_EQ(ReadWholeFile(Path("ftp") + "/" + kRemoteFile), bad);

    // Corrected on the server: the next run fetches it, imports it and removes it.
    PutOnServer(good);
    ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "File orders.txt has successfully been removed"); }))
        << Log();
    ASSERT_TRUE(WaitFor([&] { return Mails().size() >= 2; })) << Log();
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    const ProgramResult check = RunProgram({VQ_CHECK_PROGRAM, Box(), Path("good.txt"), "--expect-all"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, "orders stored: 6 of 6")) << check.output;
    EXPECT_FALSE(fs::exists(Path("ftp") + "/" + kRemoteFile));
    EXPECT_EQ(Occurrences(Commands(), std::string("RETR ") + kRemoteFile), 2) << Commands();
    EXPECT_EQ(KeptFailures().size(), 1u) << "no second copy of the same failure";

    // One error mail for the one failed file, then the new orders' mail.
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(Subject(mails[0]).rfind("Error! ", 0), 0u) << Subject(mails[0]);
    EXPECT_TRUE(Contains(mails[0], "; the fetched file is kept as")) << mails[0];
    EXPECT_NE(Subject(mails[1]).rfind("Error! ", 0), 0u) << Subject(mails[1]);
    EXPECT_TRUE(Contains(mails[1], "There are orders to Process for [My Shop]")) << mails[1];
    EXPECT_EQ(Occurrences(Log(), "Run Failed."), 1) << Log();
    ExpectNoPassword();
}

// Where field `field` (from 0) of the `row`th (from 1) row of an order begins. The sample file
// quotes none of these fields, so commas part them.
size_t FieldStart(const std::string& text, const std::string& orderID, int row, int field) {
    size_t at = 0;
    for (int n = 0; n < row; ++n)
        at = text.find("\n" + orderID + ",", at) + 1;
    for (int n = 0; n < field; ++n)
        at = text.find(',', at) + 1;
    return at;
}

constexpr const char* kDamagedOrder = "VQ-1003";

// Order 3 of five damaged, what the failed run stores of the file and what it says of order 3.
struct DamagedOrder {
    const char* name;
    std::string (*damage)(std::string text);
    std::vector<std::string> stored;
    const char* refusal;
    // What each run that waits for a corrected file says of it.
    const char* waiting;
};

const DamagedOrder kDamagedOrders[] = {
    {"ItemRowCutTo12Fields",
     [](std::string text) {
         const size_t cut = FieldStart(text, kDamagedOrder, 2, 12) - 1;
         return text.erase(cut, text.find('\r', cut) - cut);
     },
     {"VQ-1001", "VQ-1002", "VQ-1004", "VQ-1005"},
     "Order VQ-1003 not imported - a line of it has 12 of 33 fields [VQ-1003,",
     "FTP: orders.txt (1 of its orders is not imported) was not imported before and has not changed since: "
     "waiting for a corrected file"},
    // Field 11 is the invoice customer; the quote runs on to the file's end.
    {"CustomerQuoteNeverCloses",
     [](std::string text) { return text.insert(FieldStart(text, kDamagedOrder, 1, 11), "\""); },
     {"VQ-1001", "VQ-1002"},
     "Order VQ-1003 not imported - a quoted field in one of its lines never closes",
     // The orders after the quote are not told apart from VQ-1003's field.
     "FTP: orders.txt (1 or more of its orders are not imported) was not imported before and has not "
     "changed since: waiting for a corrected file"},
};

// Test names show the case's name, not its bytes.
void PrintTo(const DamagedOrder& damaged, std::ostream* out) {
    *out << damaged.name;
}

class RemoteFileRunDamageTest : public RemoteFileRunTest,
                                public ::testing::WithParamInterface<DamagedOrder> {};

// An order of the fetched file that cannot be read whole stays out of the database, fails the
// scheduled run and keeps the file, here and on the server, until a corrected one comes.
TEST_P(RemoteFileRunDamageTest, OrderThatCannotBeReadFailsTheRunUntilTheFileIsCorrected) {
    const DamagedOrder& c = GetParam();
    std::string stored;
    for (const std::string& orderID : c.stored)
        stored += (stored.empty() ? "" : ",") + orderID;
    const std::string good = ReadWholeFile(OrdersFile("good.txt", 5));
    // The damage finds fields by their commas.
    for (int row = 1; row <= 3; ++row) {
        const size_t start = FieldStart(good, kDamagedOrder, row, 0);
        ASSERT_TRUE(start > 0 &&
                    std::count(good.begin() + start, good.begin() + good.find('\r', start), ',') == 32)
            << "order 3 is not 3 rows of 33 plain fields:\n"
            << good;
    }
    const std::string bad = c.damage(good);
    WriteWholeFile(Path("bad.txt"), bad);
    ftp = std::make_unique<LoopbackServer>(
        "ftp_server.py", std::vector<std::string>{"--root", Path("ftp"), "--user", kFtpUser, "--password",
                                                  kFtpPassword, "--command-log", Path("ftp-commands.txt")});
    MakeSandbox();
    PutOnServer(bad);
    StartScheduler();

    // The failure's mail, then runs that only wait; a third run after it has done something else.
    ASSERT_TRUE(WaitFor([&] { return !Mails().empty(); })) << Log() << ReadWholeFile(Path("stderr.txt"));
    const int runsAtFailure = Occurrences(Log(), kRunStart);
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = Log();
        return Occurrences(log, "waiting for a corrected file") >= 2 ||
               Occurrences(log, kRunStart) > runsAtFailure + 2;
    })) << Log();
    const std::string log = Log();
    ASSERT_GE(Occurrences(log, "waiting for a corrected file"), 2) << log;
    EXPECT_EQ(Occurrences(log, c.waiting), Occurrences(log, "waiting for a corrected file")) << log;

    // The failed run: its log names the order and ends failed, before the mail.
    const size_t runStart = log.find(kRunStart);
    const std::string failedRun =
        log.substr(runStart, log.rfind('\n', log.find(kMailStep, runStart)) - runStart);
    EXPECT_TRUE(Contains(failedRun, c.refusal)) << failedRun;
    // One line says what went in, where the file is kept, and that the run failed; the steps of
    // the orders that went in follow it.
    const size_t failedAt = failedRun.find("Run Failed.");
    ASSERT_NE(failedAt, std::string::npos) << failedRun;
    const std::string failedLine = failedRun.substr(0, failedAt).substr(failedRun.rfind('\n', failedAt) + 1);
    EXPECT_TRUE(Contains(failedLine, "the fetched file is kept as")) << failedRun;
    EXPECT_EQ(Occurrences(log, "Run Failed."), 1) << log;
    EXPECT_EQ(Occurrences(Commands(), std::string("RETR ") + kRemoteFile), 1) << Commands();
    const std::vector<std::string> failureMails = Mails();
    ASSERT_EQ(failureMails.size(), 1u);
    EXPECT_EQ(Subject(failureMails[0]).rfind("Error! ", 0), 0u) << Subject(failureMails[0]);
    EXPECT_TRUE(Contains(failureMails[0], c.refusal)) << failureMails[0];
    EXPECT_TRUE(Contains(failureMails[0], "Run Failed.")) << failureMails[0];
    EXPECT_EQ(ReadWholeFile(Path("ftp") + "/" + kRemoteFile), bad);
    ASSERT_EQ(KeptFailures().size(), 1u);
    EXPECT_EQ(ReadWholeFile(KeptFailures()[0]), bad);

    // What the run could read is stored whole, and nothing else: no line or customer beside the
    // stored orders.
    EXPECT_EQ(
        Stored("SELECT group_concat(sOrderID, ',') FROM (SELECT sOrderID FROM TOrder ORDER BY nOrderSeq)"),
        stored);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM TOrderLine WHERE nOrderSeq NOT IN (SELECT nOrderSeq FROM TOrder)"),
              "0");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM TCustomer WHERE nCustSeq NOT IN (SELECT nInvoiceSeq FROM TOrder) "
                     "AND nCustSeq NOT IN (SELECT nDeliverySeq FROM TOrder)"),
              "0");
    const ProgramResult partial = RunProgram({VQ_CHECK_PROGRAM, Box(), Path("good.txt")});
    EXPECT_EQ(partial.exitCode, 0) << partial.output;
    EXPECT_TRUE(Contains(partial.output, "orders stored: " + std::to_string(c.stored.size()) + " of 5"))
        << partial.output;

    // Corrected on the server: the next run stores the rest and removes the file.
    PutOnServer(good);
    ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "File orders.txt has successfully been removed"); }))
        << Log();
    ASSERT_TRUE(WaitFor([&] { return Mails().size() >= 2; })) << Log();
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    const ProgramResult check = RunProgram({VQ_CHECK_PROGRAM, Box(), Path("good.txt"), "--expect-all"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, "orders stored: 5 of 5")) << check.output;
    EXPECT_TRUE(Contains(Log(), std::to_string(c.stored.size()) +
                                    " orders were already in the database and were skipped"))
        << Log();
    EXPECT_EQ(Occurrences(Log(), "Run Failed."), 1) << Log();
    EXPECT_FALSE(fs::exists(Path("ftp") + "/" + kRemoteFile));
    EXPECT_EQ(Occurrences(Commands(), std::string("RETR ") + kRemoteFile), 2) << Commands();
    EXPECT_EQ(KeptFailures().size(), 1u);
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(Subject(mails[1]).rfind("Error! ", 0), 0u) << Subject(mails[1]);
    ExpectNoPassword();
}

INSTANTIATE_TEST_SUITE_P(Damages, RemoteFileRunDamageTest, ::testing::ValuesIn(kDamagedOrders),
                         [](const ::testing::TestParamInfo<DamagedOrder>& info) { return info.param.name; });

// A database that refuses the orders, whatever they hold, and what it says then.
struct RefusingDatabase {
    const char* name;
    Obstacle obstacle;
    int orders;
    const char* words;
};

const RefusingDatabase kRefusingDatabases[] = {
    {"ReadOnly", Obstacle::ReadOnly, 5, "attempt to write a readonly database"},
    // Enough orders that the disk fills well before the file ends.
    {"DiskFull", Obstacle::Full, 400, "database or disk is full"},
};

// The lock outlasts the run's wait for it, about half a minute: a suite of its own.
const RefusingDatabase kLockedDatabases[] = {
    {"LockedPastTheWait", Obstacle::Locked, 5, "database is locked"},
};

void PrintTo(const RefusingDatabase& refusing, std::ostream* out) {
    *out << refusing.name;
}

class RemoteFileRunRefusedTest : public RemoteFileRunTest,
                                 public ::testing::WithParamInterface<RefusingDatabase> {};

// No fault of the file: the run fails with one line for the database's refusal (not one for each
// order left), and once the database takes writes again the next run imports the file again,
// storing each of its orders once, and removes it from the server.
TEST_P(RemoteFileRunRefusedTest, FileIsImportedAgainOnceTheDatabaseTakesWrites) {
    const RefusingDatabase& c = GetParam();
    const std::string good = ReadWholeFile(OrdersFile("good.txt", c.orders));
    ftp = std::make_unique<LoopbackServer>(
        "ftp_server.py", std::vector<std::string>{"--root", Path("ftp"), "--user", kFtpUser, "--password",
                                                  kFtpPassword, "--command-log", Path("ftp-commands.txt")});
    MakeSandbox();
    std::string reason;
    if (!StartObstacle(c.obstacle, reason))
        GTEST_SKIP() << reason;
    PutOnServer(good);
    StartScheduler();

    ASSERT_TRUE(WaitFor([&] { return !Mails().empty(); })) << Log() << ReadWholeFile(Path("stderr.txt"));
    const std::string log = Log();
    const size_t runStart = log.find(kRunStart);
    const size_t nextRun = log.find(kRunStart, runStart + 1);
    const std::string failedRun =
        log.substr(runStart, nextRun == std::string::npos ? std::string::npos : nextRun - runStart);
    EXPECT_EQ(Occurrences(failedRun, c.words), 1) << failedRun;
    EXPECT_FALSE(Contains(failedRun, "cannot rollback")) << failedRun;
    EXPECT_TRUE(Contains(failedRun, "the next run imports the file again. Run Failed.")) << failedRun;
    EXPECT_EQ(Occurrences(failedRun, "Run Failed."), 1) << failedRun;
    EXPECT_FALSE(Contains(failedRun, "Run completed successfully")) << failedRun;
    EXPECT_EQ(Subject(Mails()[0]).rfind("Error! ", 0), 0u) << Subject(Mails()[0]);
    EXPECT_EQ(ReadWholeFile(Path("ftp") + "/" + kRemoteFile), good);
    EXPECT_TRUE(KeptFailures().empty()) << "the server's copy is the one imported again";

    EndObstacle();
    ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "File orders.txt has successfully been removed"); }))
        << Log();
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    const std::string all = std::to_string(c.orders);
    const ProgramResult check = RunProgram({VQ_CHECK_PROGRAM, Box(), Path("good.txt"), "--expect-all"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, "orders stored: " + all + " of " + all)) << check.output;
    EXPECT_EQ(Stored("SELECT COUNT(*) || ' ' || COUNT(DISTINCT sOrderID) FROM TOrder"), all + " " + all);
    EXPECT_FALSE(Contains(Log(), "waiting for a corrected file")) << Log();
    EXPECT_FALSE(fs::exists(Path("ftp") + "/" + kRemoteFile));
    EXPECT_TRUE(KeptFailures().empty());
    ExpectNoPassword();
}

INSTANTIATE_TEST_SUITE_P(Databases, RemoteFileRunRefusedTest, ::testing::ValuesIn(kRefusingDatabases),
                         [](const ::testing::TestParamInfo<RefusingDatabase>& info) {
                             return info.param.name;
                         });
INSTANTIATE_TEST_SUITE_P(Locked, RemoteFileRunRefusedTest, ::testing::ValuesIn(kLockedDatabases),
                         [](const ::testing::TestParamInfo<RefusingDatabase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace vqtest

#endif
