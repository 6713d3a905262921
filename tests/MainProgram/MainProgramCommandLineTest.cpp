// VQ_FNKD's command line: the switches read as a table (forms, values, refusals), and the batch
// start they ask for run by the program's own host over a real site: the export file, the
// customers' mails at a local SMTP server, the invoices kept as PDFs, the orders shipped and the
// window ending by itself.
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/ProgramServices.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OrderListBatchStart.h"
#include "Main/orders/OrderServices.h"
#include "MainProgram/MainProgramApp.h"
#include "MainProgram/MainProgramCommandLine.h"
#include "support/LoopbackServer.h"
#include "support/SmtpSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ClExpected {
    const char* site = "";
    bool batch = false;
    bool exportOrders = false;
    bool email = false;
    const char* emailTemplate = "";
    bool emailWhenNoOrders = false;
    bool invoices = false;
    bool ship = false;
    bool exit = false;
    bool compact = false;
};

std::vector<CString> ClArguments(const std::vector<const char*>& words) {
    return std::vector<CString>(words.begin(), words.end());
}

TEST(MainProgramCommandLine, SwitchesSetTheStartAndAStepImpliesTheBatch) {
    struct Case {
        std::vector<const char*> arguments;
        ClExpected expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"-S", "Far Shop"}, {.site = "Far Shop"}},
        {{"-B"}, {.batch = true}},
        {{"/E"}, {.batch = true, .exportOrders = true}},
        {{"-M"}, {.batch = true, .email = true}},
        {{"-M", "Dispatched", "-N", "-X"},
         {.batch = true,
          .email = true,
          .emailTemplate = "Dispatched",
          .emailWhenNoOrders = true,
          .exit = true}},
        // A template whose name reads like a bare switch's value is still a name.
        {{"-M", "TRUE"}, {.batch = true, .email = true, .emailTemplate = "TRUE"}},
        {{"-I", "/D", "-S", "My Shop"}, {.site = "My Shop", .batch = true, .invoices = true, .ship = true}},
        // Compacting belongs to any start, not only a batch.
        {{"-C"}, {.compact = true}},
        {{"-C", "-X"}, {.batch = true, .exit = true, .compact = true}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* word : c.arguments)
            line += std::string(word) + " ";
        SCOPED_TRACE(line);
        MainProgramStartOptions options;
        options.bShip = true; // what a read leaves is the command line's alone
        CString error;
        ASSERT_TRUE(ReadMainProgramCommandLine(ClArguments(c.arguments), options, error)) << error.str();
        EXPECT_EQ(options.strSite, c.expected.site);
        EXPECT_EQ(options.bBatch, c.expected.batch);
        EXPECT_EQ(options.bExport, c.expected.exportOrders);
        EXPECT_EQ(options.bEmail, c.expected.email);
        EXPECT_EQ(options.strEmailTemplate, c.expected.emailTemplate);
        EXPECT_EQ(options.bEmailWhenNoOrders, c.expected.emailWhenNoOrders);
        EXPECT_EQ(options.bPrintInvoices, c.expected.invoices);
        EXPECT_EQ(options.bShip, c.expected.ship);
        EXPECT_EQ(options.bExit, c.expected.exit);
        EXPECT_EQ(options.bCompactAtStart, c.expected.compact);
    }
}

TEST(MainProgramCommandLine, WhatTheProgramDoesNotKnowIsRefusedWithItsReason) {
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"-Q"}, "\"-Q\" is not a switch of this program."},
        {{"-e"}, "\"-e\" is not a switch of this program."},
        {{"-"}, "\"-\" is not a switch of this program."},
        {{"-Export"}, "\"-Export\" is not a switch of this program."},
        {{"-S"}, "-S needs a value."},
        {{"-S", "-X"}, "-S needs a value."},
        {{"-X", "now"}, "-X takes no value (\"now\")."},
        {{"orders.csv"}, "\"orders.csv\" belongs to no switch."},
        {{"-M", "Dispatched", "again"}, "\"again\" belongs to no switch."},
        {{"-N"}, "-N e-mails only when no orders were found, so it needs -M."},
        {{"-S", "../My Shop"}, "\"../My Shop\" is not a site name."},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(reason);
        MainProgramStartOptions options;
        CString error;
        EXPECT_FALSE(ReadMainProgramCommandLine(ClArguments(arguments), options, error));
        EXPECT_EQ(error, reason);
    }
    EXPECT_NE(std::string(MainProgramUsage()).find("-M [name]"), std::string::npos);
}

// The window's values follow the options; without a batch start every batch value is off.
TEST(MainProgramCommandLine, TheOptionsBecomeTheWindowsBatchValues) {
    MainProgramStartOptions options;
    CString error;
    ASSERT_TRUE(ReadMainProgramCommandLine(ClArguments({"-E", "-M", "Dispatched", "-I", "-D", "-X", "-C"}),
                                           options, error));
    ApplyMainProgramStartOptions(options);
    EXPECT_TRUE(g_bBatchCommand && g_bBatchExport && g_bBatchEmail && g_bBatchPrintInvoices && g_bBatchShip &&
                g_bBatchExit && g_bCompactAtStart);
    EXPECT_EQ(g_sBatchEmailTemplate, "Dispatched");
    EXPECT_FALSE(g_bBatchEmailWhenNoOrders || g_bBatchExportOption);
    ASSERT_TRUE(ReadMainProgramCommandLine(ClArguments({"-S", "My Shop"}), options, error));
    ApplyMainProgramStartOptions(options);
    EXPECT_FALSE(g_bBatchCommand || g_bBatchExport || g_bBatchEmail || g_bBatchPrintInvoices ||
                 g_bBatchShip || g_bBatchExit || g_bCompactAtStart || g_bBatchEmailWhenNoOrders);
    EXPECT_EQ(g_sBatchEmailTemplate, "");
}

// A batch start that cannot reach its site says why before it ends: nobody is there to pick another.
TEST(MainProgramCommandLine, ABatchSiteRefusalNamesTheSitesThereAre) {
    CStringArray two, none;
    two.Add("My Shop");
    two.Add("Second Shop");
    const struct {
        const char* site;
        bool local;
        const CStringArray& sites;
        const char* text;
    } cases[] = {
        {"No Such Shop", true, two, "The site \"No Such Shop\" does not exist. The sites are: \"My Shop\", \"Second Shop\"."},
        {"Shop", true, two, "The site \"Shop\" does not exist. The sites are: \"My Shop\", \"Second Shop\"."},
        {"No Such Shop", true, none, "The site \"No Such Shop\" does not exist. There are no sites yet."},
        // There but not reachable (its database or data source is broken).
        {"my shop", true, two, "The site \"my shop\" can't be accessed."},
        // Another installation's sites are not listed here.
        {"Far Shop", false, none, "The site \"Far Shop\" can't be accessed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        EXPECT_EQ(BatchSiteRefusal(c.site, c.local, c.sites), c.text);
    }
}

// The program's host over "My Shop" (the site used last is another), with the services the program
// installs, a local SMTP server, the delivered templates and a print-to-folder folder. Customers
// 1, 2 and 4 have e-mail addresses.
class MainProgramBatchTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        if (!vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "aiosmtpd is not installed";
        g_bBatchCommand = false;
        AddSite("Second Shop");
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Second Shop");
        // A window the test closes as the user would ends without the close's backup window.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
        InstallProgramServices();

        exportFile = Path("export/orders.csv");
        fs::create_directories(Path("export"));
        const std::string views = ProgramFolder() + "/VQ_FennickOrderUsrFields.ini";
        vqtest::WriteWholeFile(views, vqtest::ReadWholeFile(views) + "ExportFile1=" + exportFile + "\r\n");

        printed = Path("printed");
        fs::create_directories(printed);
        CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                                   printed.c_str());
        fs::copy(std::string(VQ_FIXTURES_FOLDER) + "/../../Templates", ProgramFolder() + "/Templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);

        Exec("UPDATE TCustomer SET sEmail = 'buyer' || nCustSeq || '@example.com' WHERE nCustSeq IN (1, 2, "
             "4)");
        vqtest::SmtpServerOptions smtp;
        smtp.mailFolder = Path("mail");
        fs::create_directories(smtp.mailFolder);
        server = vqtest::StartSmtpServer(smtp);
        ASSERT_TRUE(vqtest::StoreLocalSmtpSetup(server->Port(), {.senderName = "My Shop", .timeoutSeconds = 5}));
        vqtest::WriteWholeFile(ProgramFolder() + "/Welcome.txt", "Welcome, [%INV_CUST_NAME%].");
        vqtest::WriteWholeFile(ProgramFolder() + "/Dispatched.txt",
                               "Dear [%INV_CUST_NAME%], it is on its way.");
        CEmailCustomersPage templates;
        templates.m_nTemplates = 0;
        for (const char* name : {"Welcome", "Dispatched"}) {
            EmailTemplateRecord record;
            record.Name = name;
            record.Subject = CString(name) + " [%ORD_NUM%]";
            record.MessageFile = (ProgramFolder() + "/" + name + ".txt").c_str();
            templates.AddTemplate(record);
        }
        templates.m_bConfirm = FALSE;
        templates.SaveTemplates();
    }
    void TearDown() override {
        ApplyMainProgramStartOptions(MainProgramStartOptions());
        SetOrderDocumentService(nullptr);
        server.reset();
        OrderListWindowSite::TearDown();
    }

    // Runs the program's windows as the command line asks, as the program does: no site current
    // before the window makes its own. The window, when one stays open, is closed at once.
    int RunCommandLine(const std::vector<const char*>& words) {
        MainProgramStartOptions options;
        CString error;
        EXPECT_TRUE(ReadMainProgramCommandLine(ClArguments(words), options, error)) << error.str();
        const CSiteSession noSite;
        const CSiteSession::ScopedCurrent started(noSite);
        CWnd::SetModalHook([this](CWnd& dialog) {
            if (auto* orders = dynamic_cast<CWendleOrdersWnd*>(&dialog)) {
                windowsLeftOpen.push_back(orders->GetOrders().SiteName().str());
                orders->GetWidget()->close();
                return;
            }
            dialog.EndModalLoop(IDCANCEL);
        });
        const int exitCode = CMainProgramApp::RunWindows(options);
        CWnd::SetModalHook(nullptr);
        return exitCode;
    }
    std::vector<std::string> Mails() const {
        std::vector<std::string> mails;
        for (int n = 1; fs::exists(Path("mail/" + std::to_string(n) + ".eml")); ++n)
            mails.push_back(vqtest::ReadWholeFile(Path("mail/" + std::to_string(n) + ".eml")));
        return mails;
    }
    std::vector<std::string> Printed() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(printed))
            names.push_back(entry.path().filename().string());
        return names;
    }
    long Shipped() { return atol(Value("SELECT COUNT(*) FROM TOrder WHERE nShippedStatus = 1")); }

    std::string exportFile;
    std::string printed;
    std::unique_ptr<vqtest::LoopbackServer> server;
    std::vector<std::string> windowsLeftOpen;
};

// Export and exit: the file holds every listed order and the window ends by itself; nothing else
// is done.
TEST_F(MainProgramBatchTest, ExportAndExitWriteTheFileAndEndTheWindowByItself) {
    const long shippedBefore = Shipped();
    EXPECT_EQ(RunCommandLine({"-S", "My Shop", "-E", "-X"}), 0);
    EXPECT_TRUE(windowsLeftOpen.empty()) << "the exit switch ended the window";
    const std::string exported = vqtest::ReadWholeFile(exportFile);
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), vqtest::kOrderListSiteOrders) << exported;
    EXPECT_NE(exported.find("Ann O'Hara"), std::string::npos) << exported;
    EXPECT_TRUE(Mails().empty());
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(Shipped(), shippedBefore);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// Mail with a template by name, invoices and shipping over every listed order, then the exit.
TEST_F(MainProgramBatchTest, MailPrintAndShipRunOverTheListedOrders) {
    EXPECT_EQ(RunCommandLine({"-S", "My Shop", "-M", "Dispatched", "-I", "-D", "-X"}), 0);
    EXPECT_TRUE(windowsLeftOpen.empty());
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 3u);
    for (const std::string& mail : mails) {
        EXPECT_NE(mail.find("Subject: Dispatched "), std::string::npos) << mail;
        EXPECT_NE(mail.find("it is on its way"), std::string::npos) << mail;
    }
    const std::vector<std::string> pdfs = Printed();
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].rfind("Invoices ", 0), 0u) << pdfs[0];
    EXPECT_EQ(Shipped(), vqtest::kOrderListSiteOrders);
    EXPECT_FALSE(g_bBatchCommand) << "the batch belongs to the start";
}

// Mail only when there are none: with orders listed no mail goes; without -X the window stays for
// the user, on the site the command line named.
TEST_F(MainProgramBatchTest, MailWhenNoOrdersSendsNothingWhileThereAreOrders) {
    EXPECT_EQ(RunCommandLine({"-S", "My Shop", "-M", "-N"}), 0);
    EXPECT_TRUE(Mails().empty());
    EXPECT_EQ(windowsLeftOpen, std::vector<std::string>{"My Shop"});
}

// Compacting at start works on the site the start opens, from its backup to the window's list.
TEST_F(MainProgramBatchTest, CompactAtStartCompactsTheSiteTheStartOpens) {
    // A database anyone has open is not compacted; the program has none open at its start.
    CloseDb();
    CStringArray lines;
    {
        CLogFile::ScopedToMemory collect(g_Log, lines);
        EXPECT_EQ(RunCommandLine({"-S", "My Shop", "-C", "-X"}), 0);
    }
    ReopenDb();
    std::vector<std::string> logged;
    for (int i = 0; i < lines.GetSize(); ++i)
        logged.push_back(lines[i].str());
    const std::string site = ProgramFolder() + "/websites/My Shop";
    EXPECT_TRUE(fs::exists(site + "/VQ_Orders_20260314093015.zip"));
    const std::string used =
        CRegistryKey().ReadString(RegKeyOrderProcessing, "", "LastDatabaseUsed", "").str();
    EXPECT_NE(used.find("websites/My Shop/VQ_Orders.mdb"), std::string::npos) << used;
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Completed Compact and Repair"), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "50 orders to process"), logged.end())
        << "the window listed the compacted site's orders";
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders);
}

} // namespace
