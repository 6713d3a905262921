// One scheduled run end to end with the real programs: vq_site makes the sandbox and the order file,
// pyftpdlib serves the file, VQ_PKQ --unattended fetches and imports it into the site, runs the
// order steps, starts the order processor on the imported orders, prints the documents to the print
// folder and mails the results to aiosmtpd.
#include "Common/Files/DocumentPrinting.h"
#include "Common/Settings/RegistryKey.h"
#include "support/LoopbackServer.h"
#include "support/PdfLook.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/SchedulerNotices.h"
#include "support/StandInProgram.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

#if defined(VQ_SCHEDULER_PROGRAM) && defined(VQ_SITE_PROGRAM)

namespace vqtest {
namespace {

constexpr int kOrders = 6;
constexpr const char* kScheduledFtpPassword = "secret";
constexpr const char* kScheduledSmtpUser = "mailer";
constexpr const char* kScheduledSmtpPassword = "Postbox-7781";
constexpr const char* kScheduledRemoteFile = "orders.txt";
constexpr const char* kMailTo = "results@example.com";

// The scheduler as a real process in the sandbox's environment, its output in files.
class SchedulerProcess {
public:
    SchedulerProcess(const std::string& out, const std::string& err) {
        m_pid = fork();
        if (m_pid == 0) {
            const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(outFile, 1);
            dup2(errFile, 2);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(VQ_SCHEDULER_PROGRAM, VQ_SCHEDULER_PROGRAM, "--unattended", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~SchedulerProcess() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    SchedulerProcess(const SchedulerProcess&) = delete;
    SchedulerProcess& operator=(const SchedulerProcess&) = delete;

    bool Running() {
        Reap();
        return m_pid > 0 && !m_exited;
    }
    // SIGTERM and the exit status; -1 when it did not end within the limit.
    int Stop() {
        if (Running())
            kill(m_pid, SIGTERM);
        WaitFor([&] { return !Running(); }, std::chrono::seconds(60));
        return m_exited ? m_status : -1;
    }

private:
    void Reap() {
        int status = 0;
        if (m_pid > 0 && !m_exited && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }

    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

// Rows of a query on the site's database file, read directly (the programs have stopped).
std::vector<std::vector<std::string>> QueryFile(const std::string& file, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class ScheduledRunTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        if (!LoopbackServer::FtpAvailable() || !LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "pyftpdlib or aiosmtpd is not installed";
        for (const char* folder : {"ftp", "mail"})
            fs::create_directories(Path(folder));
        ftp = StartFtpServer(Path("ftp"), Path("ftp-commands.txt"));
        SmtpServerOptions mail;
        mail.mailFolder = Path("mail");
        mail.user = kScheduledSmtpUser;
        mail.password = kScheduledSmtpPassword;
        smtp = StartSmtpServer(mail);
        ordersFile = Path("orders.txt");
        const ProgramResult file =
            RunProgram({VQ_SITE_PROGRAM, "orders-file", ordersFile, std::to_string(kOrders)});
        ASSERT_EQ(file.exitCode, 0) << file.output;
        const ProgramResult box =
            RunProgram({VQ_SITE_PROGRAM, "sandbox", Box(), "--ftp-port", std::to_string(ftp->Port()),
                        "--smtp-port", std::to_string(smtp->Port()), "--smtp-user", kScheduledSmtpUser,
                        "--smtp-password", kScheduledSmtpPassword, "--remote-file", kScheduledRemoteFile,
                        "--mail-to", kMailTo, "--interval-seconds", "5", "--order-processor", "on"});
        ASSERT_EQ(box.exitCode, 0) << box.output;
        for (const char* password : {kScheduledFtpPassword, kScheduledSmtpPassword})
            EXPECT_FALSE(Contains(box.output, password)) << box.output;
        LoadBoxEnvironment();
    }
    void TearDown() override {
        scheduler.reset();
        boxEnv.reset();
        smtp.reset();
        ftp.reset();
        SandboxTest::TearDown();
    }

    std::string Box() const { return Path("box"); }
    std::string BoxProgram() const { return Box() + "/program"; }
    std::string SiteFile() const { return BoxProgram() + "/websites/My Shop/VQ_Orders.mdb"; }

    // The sandbox's env.sh for this process, so that every program started inherits it.
    void LoadBoxEnvironment() {
        boxEnv.emplace();
        std::ifstream env(Box() + "/env.sh");
        ASSERT_TRUE(env) << "no env.sh";
        const std::regex line("export ([A-Za-z_][A-Za-z0-9_]*)='(.*)'");
        std::string text;
        while (std::getline(env, text)) {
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

    void PutFileOnServer() { fs::copy_file(ordersFile, Path("ftp") + "/" + kScheduledRemoteFile); }

    void StartScheduler() { scheduler.emplace(Path("stdout.txt"), Path("stderr.txt")); }

    std::vector<std::string> Mails() {
        std::vector<std::string> mails;
        for (int n = 1; fs::exists(Path("mail") + "/" + std::to_string(n) + ".env"); ++n)
            mails.push_back(ReadWholeFile(Path("mail") + "/" + std::to_string(n) + ".eml"));
        return mails;
    }
    bool WaitForMail() {
        return WaitFor([&] { return !Mails().empty(); }, std::chrono::seconds(100));
    }
    std::string QuarlLog() {
        return fs::exists(BoxProgram() + "/QuarlLog.txt") ? ReadWholeFile(BoxProgram() + "/QuarlLog.txt")
                                                          : "";
    }
    static std::string Subject(const std::string& mail) {
        std::smatch match;
        static const std::regex subject("(^|\n)Subject: ([^\r\n]*)");
        return std::regex_search(mail, match, subject) ? match[2].str() : std::string();
    }
    // The mail's text with its soft line breaks (quoted-printable's "=" at a line's end) taken out.
    static std::string Unfolded(const std::string& mail) {
        return std::regex_replace(mail, std::regex("=\r?\n"), "");
    }
    // The text of every PDF of the print folder, each file's text under its name.
    std::map<std::string, std::string> PrintedTexts() {
        std::map<std::string, std::string> texts;
        if (!fs::exists(Box() + "/printed"))
            return texts;
        for (const auto& entry : fs::recursive_directory_iterator(Box() + "/printed")) {
            if (entry.path().extension() != ".pdf")
                continue;
            const ProgramResult pdf = RunProgram({"pdftotext", "-enc", "UTF-8", entry.path().string(), "-"});
            EXPECT_EQ(pdf.exitCode, 0) << pdf.output;
            texts[entry.path().string()] = pdf.output;
        }
        return texts;
    }

    std::unique_ptr<LoopbackServer> ftp;
    std::unique_ptr<LoopbackServer> smtp;
    std::string ordersFile;
    std::optional<ScopedEnv> boxEnv;
    std::optional<SchedulerProcess> scheduler;
};

TEST_F(ScheduledRunTest, OrdersTravelFromTheServerIntoTheSitePrintsAndAResultsMail) {
    PutFileOnServer();
    StartScheduler();
    ASSERT_TRUE(
        WaitFor([&] { return Contains(QuarlLog(), "Starting run with task"); }, std::chrono::seconds(60)))
        << ReadWholeFile(Path("stderr.txt"));

    // A second start meanwhile is refused and leaves the run alone.
    const ProgramResult second = RunProgram({VQ_SCHEDULER_PROGRAM, "--unattended"});
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_TRUE(Contains(second.output, "Automation is already running")) << second.output;

    ASSERT_TRUE(WaitForMail()) << QuarlLog();
    ASSERT_TRUE(WaitFor([&] { return Contains(QuarlLog(), "Checking for information to email"); },
                        std::chrono::seconds(30)));
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    // Orders: every one of the file once and whole, and through every order step.
    const ProgramResult check =
        RunProgram({VQ_CHECK_PROGRAM, Box(), ordersFile, "--expect-all", "--expect-processed"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(Contains(check.output,
                         "orders stored: " + std::to_string(kOrders) + " of " + std::to_string(kOrders)))
        << check.output;

    // Documents: white pages, as a person would see them; each invoice from the site's seller with
    // the order's number, both addresses and the total.
    const std::map<std::string, std::string> pdfs = PrintedTexts();
    EXPECT_GE(pdfs.size(), 3u) << "picking list, packing lists and invoices";
    std::string printed, invoices;
    for (const auto& [pdf, text] : pdfs) {
        EXPECT_TRUE(PagesMostlyLight(pdf));
        printed += text;
        if (Contains(text, "Invoice no."))
            invoices += text;
    }
    const auto seller = QueryFile(SiteFile(), "SELECT sCompany FROM TCompany");
    ASSERT_EQ(seller.size(), 1u);
    ASSERT_FALSE(seller[0][0].empty()) << "the sandbox gives the site its company details";
    const auto orders = QueryFile(
        SiteFile(),
        "SELECT o.sSalesNum, c.sName, c.sAddress1, d.sName, d.sAddress1, o.dGrandTotal FROM TOrder o "
        "JOIN TCustomer c ON c.nCustSeq = o.nInvoiceSeq JOIN TCustomer d ON d.nCustSeq = "
        "o.nDeliverySeq ORDER BY o.nOrderSeq");
    ASSERT_EQ(orders.size(), static_cast<size_t>(kOrders));
    for (const auto& order : orders) {
        char total[32];
        std::snprintf(total, sizeof(total), "\xC2\xA3%.2f", std::stod(order[5]));
        for (const std::string& part : {order[0], order[1], order[2], order[3], order[4], std::string(total)})
            EXPECT_TRUE(Contains(invoices, part)) << part << " of order " << order[0];
    }
    // pdftotext ends each page with a form feed.
    int invoicePages = 0;
    for (size_t start = 0, end; (end = invoices.find('\f', start)) != std::string::npos; start = end + 1) {
        const std::string page = invoices.substr(start, end - start);
        if (!Contains(page, "Invoice no."))
            continue;
        ++invoicePages;
        EXPECT_TRUE(Contains(page, seller[0][0])) << page;
    }
    EXPECT_EQ(invoicePages, kOrders);
    for (const char* text : {"O'Brien", "Zo\xC3\xAB", "\xC2\xA3"})
        EXPECT_TRUE(Contains(printed, text)) << text << "\n" << printed.substr(0, 2000);

    // The file fetched, then removed from the server.
    const std::string commands = ReadWholeFile(Path("ftp-commands.txt"));
    const size_t retrieved = commands.find(std::string("RETR ") + kScheduledRemoteFile);
    const size_t deleted = commands.find(std::string("DELE ") + kScheduledRemoteFile);
    EXPECT_NE(retrieved, std::string::npos) << commands;
    EXPECT_NE(deleted, std::string::npos) << commands;
    EXPECT_LT(retrieved, deleted) << commands;
    EXPECT_FALSE(fs::exists(Path("ftp") + "/" + kScheduledRemoteFile));

    // One results mail to the task's address.
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(Contains(ReadWholeFile(Path("mail") + "/1.env"), std::string("RCPT TO:") + kMailTo));
    EXPECT_TRUE(std::regex_match(
        Subject(mails[0]),
        std::regex(R"(Results from Automation run at \d{4}/\d{2}/\d{2} \d{2}:\d{2} \(New Orders\))")))
        << Subject(mails[0]);
    for (const char* line : {"Starting run with task", "There are orders to Process for [My Shop]",
                             "Run completed successfully"})
        EXPECT_TRUE(Contains(mails[0], line)) << line << "\n" << mails[0];

    // The run's lines in order, in the log file and on standard output alike.
    const char* const steps[] = {"Starting run with task",
                                 "has successfully been downloaded",
                                 "Importing orders (from orders file",
                                 "Order added for",
                                 "There are orders to Process for [My Shop]",
                                 "Formatting customer addresses",
                                 "Marking orders as paid",
                                 "Setting order colour",
                                 "Printing Picking List",
                                 "Printing Packing List",
                                 "Printing Invoice",
                                 "has successfully been removed",
                                 "Run completed successfully"};
    const std::string log = QuarlLog();
    const std::string out = ReadWholeFile(Path("stdout.txt"));
    for (const std::string* text : {&log, &out}) {
        size_t at = 0;
        for (const char* step : steps) {
            const size_t found = text->find(step, at);
            EXPECT_NE(found, std::string::npos) << "\"" << step << "\" missing or out of order in\n" << *text;
            if (found != std::string::npos)
                at = found;
        }
    }

    // The order processor ran on the imported orders between the order steps and the end of the run:
    // its lines, written into the scheduler's list, are in the log among the scheduler's own.
    const char* const processorSteps[] = {"Printing Invoice",
                                          "Running Order Processor",
                                          "-O \"",
                                          "Starting run...",
                                          "Checking orders for Colour the imported orders",
                                          "Run Complete!",
                                          "Exiting",
                                          "Run completed successfully"};
    for (const std::string* text : {&log, &out}) {
        size_t at = 0;
        for (const char* step : processorSteps) {
            const size_t found = text->find(step, at);
            EXPECT_NE(found, std::string::npos) << "\"" << step << "\" missing or out of order in\n" << *text;
            if (found != std::string::npos)
                at = found;
        }
        EXPECT_FALSE(Contains(*text, "Run Failed")) << *text;
    }
    // Its mapping coloured every imported order with the colour value.
    const auto colours = QueryFile(SiteFile(), "SELECT DISTINCT nColourSeq FROM TOrder");
    EXPECT_EQ(colours, (std::vector<std::vector<std::string>>{{"4227072"}}));
    // A new site has the nine default colours; the sandbox adds the mapping's after them, so the
    // lines name it.
    EXPECT_EQ(QueryFile(SiteFile(), "SELECT nRGB, sName FROM TColour WHERE nColourSeq = 9"),
              (std::vector<std::vector<std::string>>{{"4227072", "Checked by rules"}}));

    // The new-orders notice names the site; the status notice went with the program.
    const std::vector<std::string> notices = PeekSchedulerNotices(BoxProgram().c_str());
    bool newOrders = false;
    for (const std::string& notice : notices) {
        newOrders = newOrders || (notice.rfind(CAutomationNotices::kNewOrdersMarker, 0) == 0 &&
                                  Contains(notice, "My Shop"));
        EXPECT_NE(notice.rfind(CAutomationNotices::kStatusMarker, 0), 0u) << notice;
    }
    EXPECT_TRUE(newOrders) << notices.size() << " notices";

    // Neither password in any log, list line or mail.
    std::vector<std::string> texts = {log, out, ReadWholeFile(Path("stderr.txt"))};
    texts.insert(texts.end(), mails.begin(), mails.end());
    // The program folder's own logs (its templates are no log and may hold any word).
    for (const auto& entry : fs::directory_iterator(BoxProgram()))
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".txt" || entry.path().extension() == ".log"))
            texts.push_back(ReadWholeFile(entry.path().string()));
    for (const std::string& text : texts)
        for (const char* password : {kScheduledFtpPassword, kScheduledSmtpPassword})
            EXPECT_FALSE(Contains(text, password)) << password << " in " << text.substr(0, 500);
}

TEST_F(ScheduledRunTest, StoppedServerWritesNoOrderAndMailsAnError) {
    PutFileOnServer();
    ftp.reset();
    StartScheduler();
    ASSERT_TRUE(WaitForMail()) << QuarlLog();
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    const std::vector<std::string> mails = Mails();
    ASSERT_FALSE(mails.empty());
    EXPECT_EQ(Subject(mails[0]).rfind("Error! ", 0), 0u) << Subject(mails[0]);
    const auto stored = QueryFile(SiteFile(), "SELECT COUNT(*) FROM TOrder");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], "0");
    const ProgramResult check = RunProgram({VQ_CHECK_PROGRAM, Box(), ordersFile});
    EXPECT_TRUE(Contains(check.output, "orders stored: 0 of " + std::to_string(kOrders))) << check.output;
}

// A shop without a printer whose documents go to the default printer: lp refuses each, and the run
// log and the results mail say what lp said, and how to keep the documents as PDF files instead.
TEST_F(ScheduledRunTest, PrintingRefusedByTheSpoolerIsReportedInItsOwnWords) {
    const std::string bin = Path("bin");
    const char* const said = "lp: Error - No default destination.";
    WriteStandInProgram(bin, "lp", 1, std::string("echo '") + said + "' >&2");
    // CUPS without a single printer.
    WriteStandInProgram(bin, "lpstat", 0, "case \"$1\" in -d) echo 'no system default destination';; esac");
    boxEnv->Set("PATH", bin + ":" + getenv("PATH"));
    ASSERT_TRUE(CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, ""));
    PutFileOnServer();
    StartScheduler();
    ASSERT_TRUE(WaitForMail()) << QuarlLog();
    ASSERT_TRUE(WaitFor([&] { return Contains(QuarlLog(), "Checking for information to email"); },
                        std::chrono::seconds(30)));
    EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));

    EXPECT_FALSE(StandInRuns(bin, "lp").empty()) << "the documents went to the spooler";
    const std::string hint = "This computer has no printer: documents can be kept as PDF files instead, with "
                             "\"Keep as PDF files in a folder\" as the printer";
    const std::regex refused("Can't print to the default printer \\(from [^)]*_dwdBatchPrint[^)]*\\)\\. " +
                             std::string(said) + " " + hint);
    const std::string log = QuarlLog();
    EXPECT_TRUE(std::regex_search(log, refused)) << log;
    EXPECT_FALSE(Contains(log, "Error = 1")) << log;
    const std::vector<std::string> mails = Mails();
    ASSERT_FALSE(mails.empty());
    EXPECT_EQ(Subject(mails[0]).rfind("Error! ", 0), 0u) << Subject(mails[0]);
    EXPECT_TRUE(std::regex_search(Unfolded(mails[0]), refused)) << mails[0];
}

// The scheduler closed while its run prints (SIGTERM closes it as the tray's Close does: the run is
// cancelled between two documents), with "print only if not printed" off, then started again: the
// next run prints only what the stopped one did not. Across both runs every order has one packing
// list and one invoice, and the picking lists together pick each item of the orders once.
TEST_F(ScheduledRunTest, ARunStoppedWhilePrintingLeavesTheNextRunOnlyWhatItDidNotPrint) {
    // One document a print job: the run can stop after any of them.
    for (const char* page : {"\\Packing List Options", "\\Invoice Options"}) {
        CRegistryKey store;
        store.WriteBool(RegKeyOrderProcessing, page, "ReportsOutputToPrinterEnabled", true);
        store.WriteLong(RegKeyOrderProcessing, page, "ReportsOutputToPrinter", 1);
        store.WriteBool(RegKeyOrderProcessing, page, "PrintIfNotPrinted", false);
    }
    const std::string printed = Box() + "/printed";
    const std::string pristine = Path("pristine.mdb");
    fs::copy_file(SiteFile(), pristine);
    // The kept PDFs whose names start so.
    auto pdfs = [&](const std::string& kind) {
        std::vector<std::string> files;
        if (fs::exists(printed))
            for (const auto& entry : fs::directory_iterator(printed))
                if (entry.path().filename().string().rfind(kind, 0) == 0 &&
                    entry.path().extension() == ".pdf")
                    files.push_back(entry.path().string());
        return files;
    };
    auto layoutText = [](const std::string& pdf) {
        const ProgramResult text = RunProgram({"pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
        EXPECT_EQ(text.exitCode, 0) << text.output;
        return text.output;
    };
    // Each order's documents of a kind: one "Order no." heading each.
    auto documentsPerOrder = [&](const std::string& kind) {
        std::map<std::string, int> count;
        static const std::regex heading(R"(Order no\.\s+(\S+))");
        for (const std::string& pdf : pdfs(kind)) {
            const std::string text = layoutText(pdf);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), heading);
                 it != std::sregex_iterator(); ++it)
                ++count[(*it)[1].str()];
        }
        return count;
    };

    struct Case {
        const char* what;
        const char* stopAfter; // the kept PDF whose first one closes the scheduler
    };
    const Case cases[] = {{"during the packing lists", "Packing Lists"}, {"during the invoices", "Invoices"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            fs::remove(SiteFile() + suffix);
        fs::copy_file(pristine, SiteFile(), fs::copy_options::overwrite_existing);
        fs::remove_all(printed);
        fs::remove(BoxProgram() + "/QuarlLog.txt");
        fs::copy_file(ordersFile, Path("ftp") + "/" + kScheduledRemoteFile,
                      fs::copy_options::overwrite_existing);

        StartScheduler();
        ASSERT_TRUE(WaitFor([&] { return !pdfs(c.stopAfter).empty(); }, std::chrono::seconds(120),
                            std::chrono::milliseconds(20)))
            << QuarlLog();
        EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));
        std::string log = QuarlLog();
        ASSERT_TRUE(Contains(log, "Printing stopped")) << log;
        EXPECT_TRUE(Contains(log, "Run cancelled")) << log;
        const size_t stoppedKind = pdfs(c.stopAfter).size();
        EXPECT_GE(stoppedKind, 1u);
        EXPECT_LT(stoppedKind, static_cast<size_t>(kOrders)) << "stopped part way through the step";
        const size_t pickingLists = pdfs("Picking List").size();
        EXPECT_EQ(pickingLists, 1u);

        StartScheduler();
        ASSERT_TRUE(WaitFor([&] { return Contains(QuarlLog(), "Run completed successfully"); },
                            std::chrono::seconds(180)))
            << QuarlLog();
        EXPECT_EQ(scheduler->Stop(), 0) << ReadWholeFile(Path("stderr.txt"));
        log = QuarlLog();
        EXPECT_TRUE(Contains(log, "orders left from an earlier run")) << log;
        EXPECT_TRUE(Contains(log, "were printed by a run that was stopped: not printed again")) << log;
        EXPECT_FALSE(Contains(log, "Run Failed")) << log;

        const auto orders = QueryFile(SiteFile(), "SELECT sSalesNum FROM TOrder ORDER BY nOrderSeq");
        ASSERT_EQ(orders.size(), static_cast<size_t>(kOrders));
        const std::map<std::string, int> packingLists = documentsPerOrder("Packing Lists");
        const std::map<std::string, int> invoices = documentsPerOrder("Invoices");
        std::map<std::string, int> once;
        for (const auto& order : orders)
            once[order[0]] = 1;
        EXPECT_EQ(packingLists, once);
        EXPECT_EQ(invoices, once);
        EXPECT_EQ(QueryFile(SiteFile(), "SELECT COUNT(*) FROM TOrderStepsWaiting"),
                  (std::vector<std::vector<std::string>>{{"0"}}))
            << "nothing waits once the steps ran";

        // The picking lists' quantities, item by item, are the orders' own.
        std::map<std::string, long> picked;
        static const std::regex row(R"((^|\n)(\S+) {2,}.*? {2,}(\d+) +(\d+) *(?=\n))");
        for (const std::string& pdf : pdfs("Picking List")) {
            const std::string text = layoutText(pdf);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator();
                 ++it)
                picked[(*it)[2].str()] += std::stol((*it)[3].str());
        }
        std::map<std::string, long> ordered;
        for (const auto& line : QueryFile(SiteFile(), "SELECT sSKU, SUM(nQty) FROM TOrderLine GROUP BY sSKU"))
            ordered[line[0]] = std::stol(line[1]);
        EXPECT_FALSE(ordered.empty());
        EXPECT_EQ(picked, ordered);
    }
}

} // namespace
} // namespace vqtest

#endif
