// vq_site run as a process, its results read back through the programs' own readers.
#include "Automation/AutomationApp.h"
#include "Automation/RunEngine.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/NativeImportFixture.h"
#include "Main/import/RemoteFileRecord.h"
#include "Main/mail/TrackOptions.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "tools/SampleOrders.h"

#include "FakeRunEngineWindow.h"
#include "RunListLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The delivered files lie beside the tool, so the master database, the list of deliveries and the
// originals to compare with are all found from here.
const fs::path kToolFolder = fs::path(VQ_SITE_TOOL).parent_path();

// The arguments are taken by value so that the program's path can be put in front. Each call is a
// new process: it shares the files and the environment with the test, but none of the test's
// memory.
vqtest::ProgramResult Tool(std::vector<std::string> args) {
    args.insert(args.begin(), VQ_SITE_TOOL);
    return vqtest::RunProgram(args);
}

// The fallback "(none)" tells a value that was never stored from one stored as empty.
std::string LastSite() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", "(none)").GetString();
}

// Lets the tool write into a sandbox from outside and reads the result back in this process with
// the classes the programs use. Two things are held for the whole process, the storefront version
// and the list of order type names, so both are put in order before a test reads anything.
class SiteToolTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Read back as the scheduler reads: some keys are named by its storefront version.
        SetStorefrontVersion(CAutomationApp::kStorefrontVersion, true);
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        // The list is read once per process: the next test must not see this sandbox's names.
        g_OrderTypeNameList.RemoveAll();
        SandboxTest::TearDown();
    }
    // Gives the program folder the master database that default-site copies. A test that leaves
    // this out gets the tool's "is missing" failure instead.
    void CopyMaster() {
        fs::copy(kToolFolder / "Master", ProgramFolder() + "/Master", fs::copy_options::recursive);
    }
    // Every file below the folder with its size and change time, to see that nothing was touched.
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const std::string& folder) {
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        return files;
    }
};

// Each case starts from an emptied program folder with only the master in it, then lays out sites
// and a stored name. The first call must choose or make a site; the second must give the same
// answer and touch nothing.
TEST_F(SiteToolTest, DefaultSiteIsMadeOnlyWhenThereIsNone) {
    struct Case {
        const char* what;
        std::vector<std::string> existingSites; // folders made before, each with a database
        bool sitesFolder;
        const char* expectedCurrent;
        bool madeMyShop;
        // The site this home stored, when not the last one made.
        const char* stored = nullptr;
    };
    const Case cases[] = {
        {"no websites folder", {}, false, "My Shop", true},
        {"an empty websites folder", {}, true, "My Shop", true},
        {"a site of the user's", {"Old Shop"}, true, "Old Shop", false},
        // A new home over another person's sites: the first by name becomes this home's.
        {"another person's sites", {"Zed Shop", "Bay Shop"}, true, "Bay Shop", false, ""},
        {"a stored site removed since", {"Bay Shop"}, true, "Bay Shop", false, "Gone Shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProgramFolder());
        fs::create_directories(ProgramFolder());
        CopyMaster();
        // The previous case stored a site's name, and it would steer the choice in this one if it
        // stayed.
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "");
        if (c.sitesFolder)
            fs::create_directories(ProgramFolder() + "/websites");
        for (const std::string& site : c.existingSites) {
            // The tool only has to find a file of this name. The text is no database but a marker,
            // compared afterwards to show that an existing site was left alone.
            vqtest::WriteWholeFile(ProgramFolder() + "/websites/" + site + "/VQ_Orders.mdb", "theirs");
            CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", site.c_str());
        }
        // Null keeps the name stored by the loop above, while an empty string clears it. For "Zed
        // Shop" and "Bay Shop" the loop ends with "Bay Shop" stored, which is also the expected
        // answer, so without clearing it the case would not show that the choice goes by name.
        if (c.stored)
            CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", c.stored);

        const vqtest::ProgramResult first = Tool({"default-site"});
        ASSERT_EQ(first.exitCode, 0) << first.output;
        // The whole output is compared: the site's name and a line end, with no other words around
        // it.
        EXPECT_EQ(first.output, std::string(c.expectedCurrent) + "\n");
        EXPECT_EQ(LastSite(), c.expectedCurrent);
        const std::string made = ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb";
        EXPECT_EQ(fs::exists(made), c.madeMyShop);
        if (c.madeMyShop) {
            EXPECT_EQ(vqtest::ReadWholeFile(made),
                      vqtest::ReadWholeFile(ProgramFolder() + "/Master/VQ_Orders.mdb"))
                << "the site starts as a copy of the master";
        }
        for (const std::string& site : c.existingSites)
            EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/websites/" + site + "/VQ_Orders.mdb"),
                      "theirs");

        // A second call finds a site and changes nothing.
        const auto before = Snapshot(ProgramFolder());
        const vqtest::ProgramResult second = Tool({"default-site"});
        ASSERT_EQ(second.exitCode, 0) << second.output;
        EXPECT_EQ(second.output, first.output);
        // The snapshot covers the program folder only, so the stored site name is checked
        // separately below.
        EXPECT_EQ(Snapshot(ProgramFolder()), before);
        EXPECT_EQ(LastSite(), c.expectedCurrent);
    }
}

// Bad use gives exit code 2, and a proper command that cannot be carried out gives 1. The message
// need only contain the expected words, so the tool may say more around them.
TEST_F(SiteToolTest, BadUseAndFailuresAreToldWithTheirExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* said;
    };
    // Only a name: the folder is not made here, so finding it afterwards would mean the tool had
    // started work before checking all its options.
    const std::string box = Path("box");
    // Numbers are refused when they are zero for a port, negative for a count, or followed by
    // other characters, as in "21x". For help-site an address with an empty partner is refused,
    // although two empty ones are accepted.
    const Case cases[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{"default-site", "extra"}, 2, "default-site takes no arguments"},
        {{"sandbox"}, 2, "sandbox wants a folder"},
        {{"sandbox", box, "--ftp-port", "0"}, 2, "--ftp-port wants a whole number"},
        {{"sandbox", box, "--ftp-port", "21x"}, 2, "--ftp-port wants a whole number"},
        {{"sandbox", box, "--order-steps", "maybe"}, 2, "--order-steps wants on, all or off"},
        {{"sandbox", box, "--colour", "red"}, 2, "unknown option --colour"},
        {{"sandbox", box, "--mail-to"}, 2, "--mail-to wants a value"},
        {{"orders-file", Path("o.csv")}, 2, "orders-file wants a path and a count"},
        {{"orders-file", Path("o.csv"), "-3"}, 2, "the count wants a whole number"},
        {{"orders-file", Path("o.csv"), "3", "--first", "x"}, 2, "--first wants a whole number"},
        {{"orders-file", Path("missing/folder/o.csv"), "3"}, 1, "cannot write"},
        {{"help-site", "http://help.site.test/version.txt"}, 2, "help-site takes the version text's address"},
        {{"help-site", "http://help.site.test/version.txt", ""}, 2, "help-site needs both addresses"},
        // The program folder has no master database to make a site from.
        {{"default-site"}, 1, "Master/VQ_Orders.mdb is missing"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        const vqtest::ProgramResult result = Tool(c.args);
        // Expectations and not assertions, so that one wrong case does not hide the ones after it.
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
    }
    EXPECT_FALSE(fs::exists(box)) << "bad use makes nothing";
    // The failed default-site call must not leave a half-made site behind, since a later call
    // would take it for an existing one.
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/websites/My Shop"));
}

// The help's two addresses are set, and cleared, as the programs read them.
TEST_F(SiteToolTest, HelpSiteSetsAndClearsTheHelpAddresses) {
    // As the programs read them: a value not there is empty.
    const auto read = [](const char* name) {
        return std::string(CRegistryKey().ReadString(RegKeyUtilities, "", name, "").GetString());
    };
    // Real addresses go in first so that the second call has something to clear.
    vqtest::ProgramResult result =
        Tool({"help-site", "http://help.site.test/version.txt", "http://help.site.test/pages/"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(read(kSettingHelpVersionUrl), "http://help.site.test/version.txt");
    EXPECT_EQ(read(kSettingHelpFileUrl), "http://help.site.test/pages/");
    result = Tool({"help-site", "", ""});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The fallback of the reader is empty as well, so this holds whether the tool removes the
    // value or stores an empty one.
    EXPECT_EQ(read(kSettingHelpVersionUrl), "");
    EXPECT_EQ(read(kSettingHelpFileUrl), "");
}

// The variables env.sh exports, each line checked to be a quoted export.
std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
    // Takes the file apart line by line. For "export HOME='/x/home'" the prefix is 7 characters
    // and the equals sign is at 11, so the name is the 4 characters between them, HOME, and the
    // value loses its two quotes to become /x/home.
    std::map<std::string, std::string> values;
    std::string text = vqtest::ReadWholeFile(path);
    size_t start = 0;
    while (start < text.size()) {
        // Without a final line end, find gives npos; substr then stops at the end of the text and
        // start is set to its size, which ends the loop. A final line end adds no empty line,
        // because start has then reached the size as well.
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        const std::string prefix = "export ";
        // The first equals sign ends the name; later ones belong to the value.
        const size_t equals = line.find('=');
        // The function returns a map, and the ASSERT macros work only in functions returning void,
        // so a bad line is recorded here and the reading goes on.
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        EXPECT_NE(equals, std::string::npos) << line;
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        EXPECT_TRUE(value.size() >= 2 && value.front() == '\'' && value.back() == '\'') << line;
        values[line.substr(prefix.size(), equals - prefix.size())] = value.substr(1, value.size() - 2);
    }
    return values;
}

// Makes one sandbox for each setting of the order steps and reads back each part the scheduler
// needs: environment, files, import type, schedule, mail and printing. Each case has its own
// folder, so no setting can come from the case before.
TEST_F(SiteToolTest, SandboxHoldsASiteAndAScheduledFtpTaskReadByThePrograms) {
    // Shipping is held apart from the other steps: "on" brings all the checked steps but shipping,
    // "all" adds it, and "off" brings none.
    struct Case {
        const char* steps;
        bool orderSteps;
        bool ship;
    };
    for (const Case& c : {Case{"on", true, false}, Case{"all", true, true}, Case{"off", false, false}}) {
        SCOPED_TRACE(c.steps);
        const std::string box = Path(std::string("box-") + c.steps);
        // The quote, semicolon and dollar sign are characters that a shell or a delimited record
        // could treat as its own; the password has to come back unchanged all the same.
        const std::string password = "Pa55'w0rd;$x";
        const vqtest::ProgramResult made =
            Tool({"sandbox",         box,         "--ftp-port",         "2999",
                  "--ftp-password",  password,    "--remote-file",      "in/new.txt",
                  "--smtp-port",     "2998",      "--smtp-user",        "mailer",
                  "--smtp-password", "Pa55-smtp", "--mail-to",          "boss@example.com",
                  "--order-steps",   c.steps,     "--interval-seconds", "7"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Both passwords begin with "Pa55", so one search covers the FTP and the mail password.
        EXPECT_EQ(made.output.find("Pa55"), std::string::npos) << "no password on the tool's output";

        const auto env = ReadEnvFile(box + "/env.sh");
        const std::map<std::string, std::string> expected = {{"VQ_PROGRAM_FOLDER", box + "/program"},
                                                             {"XDG_CONFIG_HOME", box + "/config"},
                                                             {"XDG_CONFIG_DIRS", box + "/etc"},
                                                             {"XDG_RUNTIME_DIR", box + "/run"},
                                                             {"HOME", box + "/home"},
                                                             {"ODBCSYSINI", box + "/odbc"},
                                                             {"ODBCINI", box + "/odbc/odbc.ini"}};
        // Comparing whole maps also fails on a variable that is exported but not expected here.
        EXPECT_EQ(env, expected);
        struct stat run {};
        ASSERT_EQ(stat((box + "/run").c_str(), &run), 0);
        // The XDG rules want the runtime folder open to its owner alone. The mask leaves out the
        // file type bits that st_mode also carries.
        EXPECT_EQ(run.st_mode & 0777, 0700u);
        for (const char* file : {"program/Master/VQ_Orders.mdb", "program/websites/My Shop/VQ_Orders.mdb",
                                 "program/VQ_Types.ini", "program/Help/FennickOrdersCL.html",
                                 "program/Help/Contents.html", "odbc/odbcinst.ini", "odbc/odbc.ini"})
            EXPECT_TRUE(fs::is_regular_file(box + "/" + file)) << file;
        EXPECT_FALSE(vqtest::ListTree(box + "/program/Templates").empty());

        // Everything below is read as the scheduler reads it, from the sandbox's own store.
        vqtest::ScopedEnv inBox;
        for (const char* name : {"VQ_PROGRAM_FOLDER", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            inBox.Set(name, env.at(name));
        // The names read for the previous box would otherwise still be in memory and be used for
        // this one.
        g_OrderTypeNameList.RemoveAll();
        EXPECT_EQ(LastSite(), "My Shop");

        CImportOrdersDlg controller(false, nullptr, "My Shop", true, false,
                                    CString((box + "/program").c_str()));
        const int type = controller.FindImportType("Remote [FTP Native]");
        ASSERT_GE(type, 0);
        const CImportTypeRecord& record = controller.m_Types.records[type];
        EXPECT_EQ(record.m_nOrderType, 6);
        EXPECT_FALSE(record.m_bPromptForFile);
        // A record of another kind could not be taken apart as a remote file, so its kind is
        // settled before it is parsed.
        ASSERT_TRUE(IsRemoteFileRecord(record.m_sFile));
        const RemoteFileRecord remote = ParseRemoteFileRecord(record.m_sFile);
        EXPECT_EQ(remote.sHost, "127.0.0.1");
        EXPECT_EQ(remote.nPort, 2999);
        EXPECT_EQ(remote.sUser, "orders");
        EXPECT_EQ(remote.sPassword, password.c_str());
        EXPECT_EQ(remote.sRemoteName, "in/new.txt");
        EXPECT_TRUE(remote.bDeleteAfterFetch) << "the run removes the file it imported";
        EXPECT_GT(remote.nTimeoutSeconds, 0);
        // The options are kept for each import type, so the type has to be selected before
        // LoadTypeOptions is called.
        controller.SetUnattended(MakeSiteSession("My Shop"), "Remote [FTP Native]", true);
        controller.m_nSelectedType = type;
        controller.LoadTypeOptions();
        EXPECT_FALSE(controller.m_bConfirmEachOrder) << "an unattended import asks nothing";
        // These five steps are switched together, so each has to equal the same flag.
        for (bool option :
             {controller.m_bProcessFormatAddress, controller.m_bProcessPaid, controller.m_bProcessPickingList,
              controller.m_bProcessPackingList, controller.m_bProcessInvoice})
            EXPECT_EQ(option, c.orderSteps);
        // A colour of -1 stands for no colouring, which makes this the same on or off question as
        // the steps above.
        EXPECT_EQ(controller.m_nProcessColour != -1, c.orderSteps);
        EXPECT_EQ(controller.m_bProcessShip, c.ship);

        CScheduleOptions schedule;
        EXPECT_TRUE(schedule.IsSchedulerOn());
        // The 7 given as --interval-seconds has to come back in seconds, whatever delay and unit
        // it is stored as.
        EXPECT_EQ(schedule.GetDelayIfSeconds(), 7);
        ASSERT_EQ(schedule.m_nTaskCount, 1);
        const TaskRecord& task = schedule.m_TaskTable[0];
        EXPECT_EQ(task.m_nTimeType, TaskTimeMainInterval);
        // The flags are compared as a whole, so one too many fails as surely as one missing. The
        // order tasks flag is there only when the steps are on.
        EXPECT_EQ(task.m_dwFlags, static_cast<DWORD>(TaskDownload | TaskEmailOnOrders | TaskEmailOnErrors |
                                                     (c.orderSteps ? DWORD(TaskOrderTasks) : DWORD(0))));
        EXPECT_EQ(task.m_sSite, "My Shop");
        EXPECT_EQ(task.m_sImportType, "Remote [FTP Native]");
        EXPECT_EQ(task.m_sEmailAddress, "boss@example.com");
        // The one task has to be the default as well, as that is the one RunDefault starts.
        EXPECT_EQ(schedule.m_nDefaultTask, 0);

        CEmailSetup mail(RegKeyUtilities, "", false);
        EXPECT_EQ(mail.GetConnectionType(), CEmailSetup::kSmtp);
        EXPECT_EQ(mail.GetSMTPServer(), "127.0.0.1");
        EXPECT_EQ(mail.GetSMTPPort(), 2998);
        // The command gave no reply address, so the tool has to supply one; only its presence
        // matters.
        EXPECT_FALSE(mail.GetReplyAddress().IsEmpty());
        EXPECT_EQ(mail.GetUserName(), "mailer");
        EXPECT_EQ(mail.GetPassword(), "Pa55-smtp");

        const CString printed =
            CRegistryKey().ReadString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, "");
        // Printing is sent to a folder inside the sandbox, and the folder must be there already.
        EXPECT_EQ(printed, (box + "/printed").c_str());
        EXPECT_TRUE(fs::is_directory(printed.GetString()));

        // The settings store holds the passwords scrambled only.
        for (const std::string& file : vqtest::ListTree(box)) {
            if (!fs::is_regular_file(box + "/" + file))
                continue;
            EXPECT_EQ(vqtest::ReadWholeFile(box + "/" + file).find("Pa55"), std::string::npos) << file;
        }
    }
}

// The second set-up differs in its port and adds a mail address, so any setting left from the
// first can be told apart. The site must come through as it was.
TEST_F(SiteToolTest, SandboxSetUpAgainReplacesItsSettingsAndKeepsTheSite) {
    const std::string box = Path("box");
    ASSERT_EQ(Tool({"sandbox", box, "--ftp-port", "2001"}).exitCode, 0);
    const std::string site = box + "/program/websites/My Shop/VQ_Orders.mdb";
    // A marker and not a database: a site copied afresh from the master would wipe it out.
    vqtest::WriteWholeFile(site, "orders of the first set-up");
    const vqtest::ProgramResult again =
        Tool({"sandbox", box, "--ftp-port", "2002", "--mail-to", "b@example.com"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(vqtest::ReadWholeFile(site), "orders of the first set-up");

    vqtest::ScopedEnv inBox;
    for (const auto& [name, value] : ReadEnvFile(box + "/env.sh"))
        if (name != "ODBCSYSINI")
            inBox.Set(name, value);
    g_OrderTypeNameList.RemoveAll();
    CImportOrdersDlg controller(false, nullptr, "My Shop", true, false, CString((box + "/program").c_str()));
    int remotes = 0;
    // Counts by name over all the records. FindImportType gives one index and would not show a
    // second "Remote" left beside it.
    for (int i = 0; i < controller.m_Types.count; ++i)
        remotes += controller.m_Types.records[i].m_sName == "Remote" ? 1 : 0;
    EXPECT_EQ(remotes, 1) << "the import type is replaced, not added again";
    const int type = controller.FindImportType("Remote [FTP Native]");
    ASSERT_GE(type, 0);
    EXPECT_EQ(ParseRemoteFileRecord(controller.m_Types.records[type].m_sFile).nPort, 2002);
    CScheduleOptions schedule;
    ASSERT_EQ(schedule.m_nTaskCount, 1) << "the task is replaced, not joined";
    // The first call named no address, so this one can only come from the second.
    EXPECT_EQ(schedule.m_TaskTable[0].m_sEmailAddress, "b@example.com");
}

// Every file the build delivers beside the programs is in the sandbox, byte for byte, as the build's
// list of them names it; set up again, the sandbox keeps a user's columns file and puts back the
// others. The tracking there uploads the delivered page with the order filled in.
TEST_F(SiteToolTest, SandboxHoldsEveryDeliveredFileAndItsTrackingUploadsTheDeliveredPage) {
    // Each line of the build's list is a file, or a folder when it ends in a slash, relative to
    // the tool's folder.
    std::vector<std::string> delivered;
    {
        std::ifstream list(kToolFolder / "DeliveredFiles.txt");
        ASSERT_TRUE(list) << "the build lists what it delivers";
        for (std::string line; std::getline(list, line);)
            if (!line.empty())
                delivered.push_back(line);
    }
    // The files the programs read beside them, whatever places them there.
    const std::vector<std::string> known = {"OrderTracking.html",
                                            "OrderTrackingFailed.html",
                                            "FennickOrdRec.txt",
                                            "FennickPayRec.txt",
                                            "FennickOrdShp.txt",
                                            "FennickDelayed.txt",
                                            "FeedbackEmail.txt",
                                            "TrackOrderEmail.txt",
                                            "CityLinkEmail.html",
                                            "BusinessPostEmail.html",
                                            "dropship.txt",
                                            "SuppliersPO.txt",
                                            "blank.gif",
                                            "neworder.wav",
                                            "Master/VQ_Orders.mdb",
                                            "Templates/",
                                            "Help/Contents.html",
                                            "VQ_Types.ini",
                                            "VQ_FennickOrderProductUsrFields.ini",
                                            "VQ_OrderStatus.ini",
                                            "Templates/VQ_1stppi.jpg"};
    // Comparing the sandbox with the build's list cannot show a file that dropped out of that
    // list; these names, kept in the test, can.
    for (const std::string& file : known)
        EXPECT_NE(std::find(delivered.begin(), delivered.end(), file), delivered.end()) << file;

    const std::string box = Path("box");
    const std::string program = box + "/program";
    ASSERT_EQ(Tool({"sandbox", box}).exitCode, 0);
    // Compares the delivered originals with their copies, leaving out the one name given, or none
    // when it is empty. A failed ASSERT returns from this lambda only: the remaining names go
    // unchecked, but the test carries on.
    auto expectDelivered = [&](const std::string& skip) {
        size_t files = 0;
        for (const std::string& entry : delivered) {
            std::vector<std::string> names;
            // A folder entry is opened up into its files with the entry kept in front, so a file
            // a.gif under "Templates/" becomes "Templates/a.gif" and can be compared with the name
            // to skip.
            if (entry.back() == '/') {
                for (const std::string& name : vqtest::ListTree((kToolFolder / entry).string()))
                    if (fs::is_regular_file(kToolFolder / entry / name))
                        names.push_back(entry + name);
                EXPECT_FALSE(names.empty()) << entry;
            } else {
                names.push_back(entry);
            }
            for (const std::string& name : names) {
                if (name == skip)
                    continue;
                ++files;
                ASSERT_TRUE(fs::is_regular_file(program + "/" + name)) << name;
                EXPECT_EQ(vqtest::ReadWholeFile(program + "/" + name),
                          vqtest::ReadWholeFile((kToolFolder / name).string()))
                    << name;
            }
        }
        // A folder is one entry in the list but counts here with all its files, so the total has
        // to exceed the number of entries even with one name left out. A folder copied from a
        // nearly empty source would show up here.
        EXPECT_GT(files, delivered.size());
    };
    expectDelivered("");
    // is_regular_file follows links, so the program may be there as a file or as a link to one.
    EXPECT_TRUE(fs::is_regular_file(program + "/VQ_OrderProcessor"));

    const std::string columns = "VQ_FennickOrderProductUsrFields.ini";
    // Two files are spoiled before the second set-up, one of each kind: the columns file is the
    // user's and must keep this text, while the emptied tracking page must be put back.
    vqtest::WriteWholeFile(program + "/" + columns, "[Fields]\nmy own columns\n");
    vqtest::WriteWholeFile(program + "/OrderTracking.html", "");
    ASSERT_EQ(Tool({"sandbox", box}).exitCode, 0);
    EXPECT_EQ(vqtest::ReadWholeFile(program + "/" + columns), "[Fields]\nmy own columns\n");
    // The columns file now differs from the delivered one on purpose, so it alone is left out.
    expectDelivered(columns);

    // Everything about the files has been checked by now; only the upload below needs a server.
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP() << "pyftpdlib is not installed";
    // The upload goes into "track" under the server's root, the same name that is set as the FTP
    // directory below.
    fs::create_directories(Path("root/track"));
    const auto ftp = vqtest::StartFtpServer(Path("root"), Path("ftp.log"));
    vqtest::ScopedEnv inBox;
    for (const auto& [name, value] : ReadEnvFile(box + "/env.sh"))
        if (name != "ODBCSYSINI")
            inBox.Set(name, value);
    {
        // The block closes this connection before the session below opens the site its own way.
        CDBAccess site(MakeSiteSession("My Shop"), true);
        ASSERT_TRUE(site.IsOpen());
        ASSERT_TRUE(site.ExecuteBound("insert into TCustomer (nCustSeq, sName, sCompany) values (901, ?, '')",
                                      {std::string("Ann Lee")}));
        // The invoice and the delivery both point at customer 901, so "Ann Lee" is the only name
        // that can reach the page.
        ASSERT_TRUE(site.ExecuteBound("insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, "
                                      "mNotes) values (901, 901, 901, ?, '')",
                                      {std::string("T-901")}));
        ASSERT_TRUE(site.ExecuteBound(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty) values (9011, 901, 1)", {}));
    }
    // The site the order list would have open.
    CSiteSession session = MakeSiteSession("My Shop");
    ASSERT_TRUE(session.EnsureSiteDSN());
    // Makes the session the current one until the test ends, so it has to stand before any
    // tracking options are made.
    CSiteSession::ScopedCurrent current(session);
    CTrackOptions options("My Shop");
    options.m_sFtpServer = "127.0.0.1";
    options.m_sUsername = "orders";
    options.m_sPasswordBox = "secret";
    options.m_bPasswordEdited = true;
    options.m_sFtpDirectory = "track";
    options.m_bConfirmEachOrder = FALSE;
    ASSERT_TRUE(options.SaveSettings());
    // Written straight into the site's own settings, after the save, so that the save cannot put
    // another port in its place.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\TrackOrders\\My Shop", "Ftp Port", ftp->Port());
    // A new options object does the sending, so it works from what was stored and not from the
    // fields filled in above.
    CTrackOptions().SendTrackingDetails("My Shop", "901", "", 1, {}, false, 0, nullptr);

    const std::string page = vqtest::ReadWholeFile(Path("root/track/_ZV_T-901.html"));
    EXPECT_NE(page.find("T-901"), std::string::npos) << page;
    EXPECT_NE(page.find("Ann Lee"), std::string::npos) << page;
    // "[%" opens a field in the page's template; one left over would mean a value that was not
    // filled in.
    EXPECT_EQ(page.find("[%"), std::string::npos) << page;
    // The page for failed look-ups is uploaded beside the order's page, and holds nothing to fill
    // in, so it must arrive unchanged.
    EXPECT_EQ(vqtest::ReadWholeFile(Path("root/track/OrderTrackingFailed.html")),
              vqtest::ReadWholeFile((kToolFolder / "OrderTrackingFailed.html").string()));
}

// The sandbox's task run by the run engine in this process, as the scheduler would run it: the
// order file fetched from the FTP server into the site, the file removed, the results mailed.
TEST_F(SiteToolTest, SandboxTaskFetchesTheOrderFileIntoTheSiteAndMailsTheResults) {
    if (!vqtest::LoopbackServer::FtpAvailable() || !vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "pyftpdlib or aiosmtpd is not installed";
    fs::create_directories(Path("root"));
    fs::create_directories(Path("mail"));
    // The servers are started before the sandbox is made, because their ports are known only then
    // and go into the tool's options.
    const auto ftp = vqtest::StartFtpServer(Path("root"), Path("ftp.log"));
    vqtest::SmtpServerOptions smtpOptions;
    smtpOptions.mailFolder = Path("mail");
    const auto smtp = vqtest::StartSmtpServer(smtpOptions);
    const std::string box = Path("box");
    // The import alone: the order steps print, which needs the programs' document engine.
    const vqtest::ProgramResult made =
        Tool({"sandbox", box, "--ftp-port", std::to_string(ftp->Port()), "--smtp-port",
              std::to_string(smtp->Port()), "--order-steps", "off"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // No --remote-file was given above, so the file has to lie under the name the sandbox's import
    // type fetches by default, orders.txt.
    const vqtest::ProgramResult file = Tool({"orders-file", Path("root/orders.txt"), "4"});
    ASSERT_EQ(file.exitCode, 0) << file.output;

    // ODBCSYSINI stays: unixODBC reads it once, and the sandbox's holds the same drivers.
    const auto env = ReadEnvFile(box + "/env.sh");
    vqtest::ScopedEnv inBox;
    for (const auto& [name, value] : env)
        if (name != "ODBCSYSINI")
            inBox.Set(name, value);
    // The names list and the imported order ids live as long as the process, so what an earlier
    // test left in them is cleared before the engine runs.
    g_OrderTypeNameList.RemoveAll();
    g_strImportedOrderIds.Empty();
    // Holds the programs' clock at a fixed morning. The limit on the loop below uses the steady
    // clock, which goes on running, so a stuck download still ends the test.
    vqtest::FakeClock clock(2026, 12, 15, 9, 0, 0);
    CMemoryListBox runList;
    {
        // The run's lines go to the list box for as long as this block lasts. The engine and
        // window end with it, before the lines are read.
        CLogFile::ScopedListBox toBox(g_Log, &runList);
        CLogFile::ScopedSilent silent(g_Log);
        FakeWindow window;
        CScheduleOptions options;
        CRunEngine engine(options, window);
        engine.RunDefault();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // There is no message loop here, so the test plays the timer itself: each call lets the
        // engine look whether its download has ended. The loop stops when the run is over, when
        // the engine has dropped the timer, or after 60 seconds.
        while (engine.IsBusy() && window.Has(CRunEngine::TimerDownloadEnd) &&
               std::chrono::steady_clock::now() < limit)
            engine.OnTimer(CRunEngine::TimerDownloadEnd);
        EXPECT_FALSE(engine.IsBusy());
        // The log is shared by the whole process; this takes its indentation back to zero for
        // whatever logs next.
        g_Log.Indent(-g_Log.GetIndent());
    }
    std::string lines;
    for (const std::string& line : RunListLines(runList))
        lines += line + "\n";
    EXPECT_NE(lines.find("Starting run with task 'Orders from FTP'"), std::string::npos) << lines;
    EXPECT_NE(lines.find("There are orders to Process for [My Shop]"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Run completed successfully"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("secret"), std::string::npos) << "no password in the run log";
    EXPECT_FALSE(fs::exists(Path("root/orders.txt"))) << "the imported file is removed from the server";

    {
        CDBAccess site(MakeSiteSession("My Shop"), true);
        // Four orders were written to the file, so all of them must have come in, none left out or
        // doubled.
        EXPECT_EQ(site.QueryLong("select count(*) from TOrder"), 4);
        // Without --first the tool numbers its orders from 1001.
        EXPECT_EQ(site.QueryLong("select count(*) from TOrder where sSalesNum = '1001'"), 1);
    }
    const std::vector<std::string> mails = vqtest::ListTree(Path("mail"));
    ASSERT_FALSE(mails.empty()) << lines;
    const std::string mail = vqtest::ReadWholeFile(Path("mail/1.eml"));
    // The sandbox was made without --mail-to, so this address is one the tool put in by itself.
    EXPECT_NE(mail.find("results@example.com"), std::string::npos);
    EXPECT_NE(mail.find("(New Orders)"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("secret"), std::string::npos) << "no password in the mail";
}

// The tool's order files imported with the native importer into a real site.
class SiteToolOrdersTest : public vqtest::NativeImportFileTest {};

// Writes nine orders with the tool, imports them, and checks every order against MakeSampleOrder,
// which works out the expected values again in this process. That holds only while the same number
// and position give the same order, hence the second file compared byte for byte.
TEST_F(SiteToolOrdersTest, OrderFileImportsWholeWithItsNamesAndPounds) {
    const long count = 9, first = 501;
    const std::string file = Path("orders.txt");
    const vqtest::ProgramResult made =
        vqtest::RunProgram({VQ_SITE_TOOL, "orders-file", file, std::to_string(count), "--first", "501"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string bytes = vqtest::ReadWholeFile(file);
    // C2 A3 is the pound sign in UTF-8.
    EXPECT_NE(bytes.find("\xC2\xA3"), std::string::npos) << "amounts carry the pound sign";
    const vqtest::ProgramResult again = vqtest::RunProgram(
        {VQ_SITE_TOOL, "orders-file", Path("again.txt"), std::to_string(count), "--first", "501"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(vqtest::ReadWholeFile(Path("again.txt")), bytes) << "the same call gives the same file";

    const Result result = Run(file);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.count, count);
    EXPECT_EQ(Count("TOrder"), std::to_string(count).c_str());

    std::set<size_t> lineCounts;
    std::set<std::string> statuses;
    for (long i = 0; i < count; ++i) {
        // The first argument is the order's number and the second its place in the file: i = 0
        // gives order 501 and i = 8 gives 509.
        const NativeFileOrder o = MakeSampleOrder(first + i, i);
        SCOPED_TRACE(o.salesNumber);
        // The importer reads the status as the file writes it: no order comes in as "Error" (3).
        const CString status = Order(o.salesNumber, "nPaymentStatus");
        EXPECT_EQ(status, std::to_string(o.paymentStatus).c_str());
        statuses.insert(status.GetString());
        // Looks for exactly one, so an order brought in twice fails here even if the total is
        // right.
        EXPECT_EQ(Count("TOrder", ("sSalesNum = '" + o.salesNumber + "'").c_str()), "1");
        std::vector<std::string> lines;
        // Joins each line's code, title and quantity into one text, so that a single comparison
        // covers the number of lines, their order and their contents.
        for (const NativeFileLine& line : o.lines)
            lines.push_back(line.sku + "|" + line.title + "|" + std::to_string(line.quantity));
        EXPECT_EQ(Lines(o.salesNumber), lines);
        lineCounts.insert(lines.size());
        // Prices are floating point numbers, so half a penny either way is allowed; a whole penny
        // off still fails.
        for (const NativeFileLine& line : o.lines)
            EXPECT_NEAR(Money(Line(o.salesNumber, line.sku, "dPrice")), line.price, 0.005) << line.sku;
        EXPECT_NEAR(Money(Order(o.salesNumber, "dGrandTotal")), o.grandTotal, 0.005);
        EXPECT_NEAR(Money(Order(o.salesNumber, "dTotalPnP")), o.postage, 0.005);
        EXPECT_EQ(Order(o.salesNumber, "sCurrency"), "\xC2\xA3");
        // Customer 0 is the party invoiced and customer 1 the one delivered to. Checking both
        // shows that the two addresses were not mixed up.
        EXPECT_EQ(Customer(o.salesNumber, 0, "sName"), o.invoice.name.c_str());
        EXPECT_EQ(Customer(o.salesNumber, 0, "sPostCode"), o.invoice.postCode.c_str());
        EXPECT_EQ(Customer(o.salesNumber, 1, "sName"), o.delivery.name.c_str());
        EXPECT_EQ(Customer(o.salesNumber, 1, "sAddress1"), o.delivery.address1.c_str());
        const CString orderSeq = Order(o.salesNumber, "nOrderSeq");
        // The columns are numbered from 1 and the values from 0, so customValues[0] is found in
        // C1.
        for (int v = 0; v < kSampleCustomValues; ++v)
            EXPECT_EQ(Value("select C" + CString(std::to_string(v + 1).c_str()) +
                            " from TCustomValues where nOrderSeq = " + orderSeq),
                      o.customValues[v].c_str());
    }
    // Guards the sample itself: if all the orders had the same number of lines, the comparisons
    // above would prove little about telling them apart.
    EXPECT_GT(lineCounts.size(), 1u) << "orders differ in their number of lines";
    EXPECT_EQ(statuses, (std::set<std::string>{"10", "6"})) << "paid orders and some still unpaid";
    // Fixed names, not taken from the generator, so a fault shared by the file and the expected
    // values would still show. One has an apostrophe, which would end a quoted SQL text, and the
    // other has the UTF-8 letter C3 AB.
    EXPECT_EQ(Customer("501", 0, "sName"), "Siobhan O'Brien");
    EXPECT_EQ(Customer("502", 0, "sName"), "Zo\xC3\xAB Bront\xC3\xAB");
}

} // namespace
