/*
 * Tests the way from a window's id to an opened help page, and the daily check that may first
 * replace the help from a web site. In the fixture's tests a local web server publishes a version
 * text and a zip, and scripted message boxes give the answers. A test calls WinHelp and then looks
 * at the boxes shown, the pages handed to the opener, the proxy's log and the files in the program
 * folder. The remembered day outlives a single checker object, so it is reset between cases. The
 * last tests cover the topic table, the delivered pages and the desktop opener without a server.
 */
#include "Common/Transfers/HelpFileCheck.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/RegistryKey.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// Both questions are compared with the whole text of a box, so any change of wording in the
// program has to be made here too.
const std::string kNewerQuestion = "A newer help file is available. Would you like to download this version?";
const std::string kMissingQuestion = "The help file needs to be downloaded. Would you like to do this now?";

// The help's site on 127.0.0.1, reached only through a SOCKS proxy that the environment names for
// every address: each connection any help request makes is a line of the proxy's log, so a log
// without lines shows that no help request left the program.
class HelpFileCheckTest : public vqtest::SandboxTest {
protected:
    // The order matters: the web server has to run first because the proxy is started with its
    // port as target. When the test is skipped here, TearDown still runs and resets two optionals
    // that were never filled, which does nothing.
    void SetUp() override {
        SandboxTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3 is not installed";
        CHelpFileCheck::ResetDay();
        fs::create_directories(Path("www"));
        http.emplace("http_server.py", std::vector<std::string>{"--root", Path("www")});
        proxy.emplace("proxy_server.py",
                      std::vector<std::string>{"--mode", "socks5", "--target-port",
                                               std::to_string(http->Port()), "--log", Path("proxy.log")});
        // With socks5h the proxy resolves the host name, not the client. That is what lets the
        // made-up host help.site.test work without any DNS entry.
        const std::string road = "socks5h://127.0.0.1:" + std::to_string(proxy->Port());
        for (const char* name : {"all_proxy", "ALL_PROXY", "http_proxy", "https_proxy", "HTTPS_PROXY"})
            env.Set(name, road);
        // An exemption list inherited from the machine could let requests go around the proxy, and
        // the log would then miss them.
        env.Unset("no_proxy");
        env.Unset("NO_PROXY");
        // Records the page and reports success, so no browser starts. The CString left unnamed is
        // where an opener puts its reason when it fails.
        check.SetOpener([this](const CString& page, CString&) {
            opened.push_back(std::string(page));
            return true;
        });
        // Any handle that is not null will do: WinHelp does nothing while the main window is null.
        // The variable is global, so TearDown clears it again for the tests that follow.
        g_hMainWindow = reinterpret_cast<HWND>(1);
    }
    void TearDown() override {
        g_hMainWindow = nullptr;
        proxy.reset();
        http.reset();
        SandboxTest::TearDown();
    }
    // The site's addresses: a made-up host, which only the proxy can reach.
    static void SetAddresses(const std::string& version, const std::string& file) {
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingHelpVersionUrl, version.c_str());
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingHelpFileUrl, file.c_str());
    }
    static void SetSiteAddresses() {
        SetAddresses("http://help.site.test/version.txt", "http://help.site.test/");
    }
    // Counts the log's lines that are not empty, over the whole test so far and not per call. A
    // log that does not exist yet reads as 0.
    size_t Connections() const {
        std::ifstream log(Path("proxy.log"));
        size_t lines = 0;
        for (std::string line; std::getline(log, line);)
            lines += !line.empty();
        return lines;
    }
    // A zip of pages made with the programs' own zip functions: entry name and text.
    void MakeZip(const std::string& zip, const std::vector<std::pair<std::string, std::string>>& entries) {
        // Entries are added one by one to whatever archive is there, so a zip left from an earlier
        // row would keep its old pages or clash with the new ones.
        fs::remove(zip);
        fs::create_directories(fs::path(zip).parent_path());
        for (const auto& [entry, text] : entries) {
            // One scratch file is rewritten for each entry; the name stored in the zip comes from
            // the entry argument, which is how names such as "../Scheduler.html" can be made.
            const std::string source = Path("page-source");
            vqtest::WriteWholeFile(source, text);
            CString file = source.c_str();
            ASSERT_EQ(AddFileToZip(file, zip.c_str(), false, false, entry.c_str(), true), ZipDone) << entry;
        }
    }
    void Publish(const std::string& version,
                 const std::vector<std::pair<std::string, std::string>>& entries) {
        vqtest::WriteWholeFile(Path("www/version.txt"), version);
        // The zip is named after the first line of the version text: "28.zip\n" publishes
        // www/28.zip. Without a line break, find gives npos and the whole text is the name.
        MakeZip(Path("www/") + version.substr(0, version.find('\n')), entries);
    }
    std::string HelpFolder() const { return ProgramFolder() + "/Help"; }
    std::string Page(const std::string& name) const { return HelpFolder() + "/" + name; }
    std::string VersionFile() const { return ProgramFolder() + "/VQ_FNKDHelp.txt"; }
    // Installs just these two pages. Tests rely on the gaps: Extra.html can only come from a new
    // zip, and ExportOrders.html is missing on purpose.
    void InstallOldHelp() {
        fs::remove_all(HelpFolder());
        fs::create_directories(HelpFolder());
        vqtest::WriteWholeFile(Page("Contents.html"), "old contents");
        vqtest::WriteWholeFile(Page("Scheduler.html"), "old scheduler");
    }

    // The servers are optional so that they start in SetUp, after the check for python3, and can
    // be stopped in a chosen order in TearDown.
    std::optional<vqtest::LoopbackServer> http;
    std::optional<vqtest::LoopbackServer> proxy;
    vqtest::ScopedEnv env;
    // Time stands at 10:00 on 4 May 2026 until a test moves it, so a run around midnight cannot
    // cause a second daily check.
    vqtest::FakeClock clock{2026, 5, 4, 10, 0, 0};
    vqtest::ScriptedMessageBoxes boxes;
    CHelpFileCheck check;
    std::vector<std::string> opened;
};

const std::vector<std::pair<std::string, std::string>> kNewPages = {
    {"Contents.html", "new contents"}, {"Scheduler.html", "new scheduler"}, {"pages/Extra.html", "extra"}};

// Without both addresses the day's check is never made: F1 opens the page and nothing goes out.
TEST_F(HelpFileCheckTest, NoHelpRequestLeavesWithoutBothAddresses) {
    struct Row {
        const char* name;
        std::string version;
        std::string file;
        bool helpPresent;
    };
    const std::vector<Row> rows = {
        {"nothing set", "", "", true},
        {"nothing set, no help at all", "", "", false},
        {"only the version's address", "http://help.site.test/version.txt", "", false},
        {"only the zip's address", "", "http://help.site.test/", false},
        {"blanks", "  ", " ", false},
    };
    // The site does hold a usable zip, so an empty log in the rows below is due to the missing
    // addresses and not to an empty site.
    Publish("28.zip", kNewPages);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHelpFileCheck::ResetDay();
        opened.clear();
        fs::remove_all(HelpFolder());
        if (row.helpPresent)
            InstallOldHelp();
        SetAddresses(row.version, row.file);
        // Boxes pile up over all the rows, so each row compares against the count taken just
        // before its call.
        const size_t shown = boxes.Shown().size();

        // Window 502 leads to Scheduler.html both with 0x20000 added, as here, and without it, as
        // in the last call of this test.
        check.WinHelp(0x20000 + 502, 0);

        EXPECT_EQ(Connections(), 0u);
        if (row.helpPresent) {
            EXPECT_EQ(boxes.Shown().size(), shown);
            EXPECT_EQ(opened, std::vector<std::string>{Page("Scheduler.html")});
        } else {
            // No page to open: a box says so, and no question about downloading.
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            // Searching backwards from position 0 can only match at the start, so a result of 0
            // means the text begins with this sentence.
            EXPECT_EQ(boxes.Shown().back().text.rfind(
                          "Help can't be opened: " + Page("Scheduler.html") + " is not there.", 0),
                      0u)
                << boxes.Shown().back().text;
            EXPECT_TRUE(opened.empty());
        }
    }
    // The proxy does carry a request once both are set.
    CHelpFileCheck::ResetDay();
    InstallOldHelp();
    SetSiteAddresses();
    boxes.Answer(IDNO);
    check.WinHelp(502, 0);
    EXPECT_GE(Connections(), 1u);
    EXPECT_NE(vqtest::ReadWholeFile(Path("proxy.log")).find("help.site.test"), std::string::npos);
}

TEST_F(HelpFileCheckTest, OffersNewerOrMissingHelpOnceADayAndUnpacksTheZip) {
    struct Row {
        const char* name;
        std::string localVersion; // empty: no version file
        bool helpPresent;
        int answer;
        std::string question; // empty: no question
        bool replaced;
    };
    // The site always offers "28.zip\n" here. A local "28" counts as the same version, so the
    // ending and the line break do not matter, while "27" or no version file at all brings up the
    // question about newer help. Missing help has its own question, even when the version matches.
    const std::vector<Row> rows = {
        {"same version", "28", true, IDYES, "", false},
        {"newer on the web", "27", true, IDYES, kNewerQuestion, true},
        {"newer but refused", "27", true, IDNO, kNewerQuestion, false},
        {"no help", "28", false, IDYES, kMissingQuestion, true},
        {"no help, refused", "28", false, IDNO, kMissingQuestion, false},
        {"no version file", "", true, IDYES, kNewerQuestion, true},
    };
    SetSiteAddresses();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHelpFileCheck::ResetDay();
        opened.clear();
        // Everything a former row may have downloaded goes first; otherwise its version file or
        // pages would decide this row's question.
        fs::remove(VersionFile());
        fs::remove_all(HelpFolder());
        Publish("28.zip\n", kNewPages);
        if (!row.localVersion.empty())
            vqtest::WriteWholeFile(VersionFile(), row.localVersion);
        if (row.helpPresent)
            InstallOldHelp();
        const size_t shown = boxes.Shown().size();
        // An answer is queued only when a question is expected.
        if (!row.question.empty())
            boxes.Answer(row.answer);

        check.WinHelp(0x20000 + 502, 0);

        const size_t questions = row.question.empty() ? 0 : 1;
        const bool openable = row.replaced || row.helpPresent;
        // One box for the question, if there is one, and one more when no page can be opened in
        // the end. For "no help, refused" that makes 1 + 1 = 2; for "same version" it is 0.
        ASSERT_EQ(boxes.Shown().size(), shown + questions + (openable ? 0 : 1));
        if (questions) {
            EXPECT_EQ(boxes.Shown()[shown].text, row.question);
            EXPECT_EQ(boxes.Shown()[shown].type & MB_TYPEMASK, MB_YESNO);
        }
        if (row.replaced) {
            EXPECT_EQ(vqtest::ReadWholeFile(Page("Contents.html")), "new contents");
            EXPECT_EQ(vqtest::ReadWholeFile(Page("Scheduler.html")), "new scheduler");
            EXPECT_EQ(vqtest::ReadWholeFile(Page("Extra.html")), "extra") << "the entry's folder is dropped";
            EXPECT_EQ(vqtest::ReadWholeFile(VersionFile()), "28.zip\n");
            EXPECT_TRUE(fs::exists(ProgramFolder() + "/VQ_FNKDHelp.zip"));
        } else if (row.helpPresent) {
            EXPECT_EQ(vqtest::ReadWholeFile(Page("Scheduler.html")), "old scheduler");
            EXPECT_FALSE(fs::exists(Page("Extra.html")));
        } else {
            EXPECT_FALSE(fs::exists(Page("Contents.html")));
        }
        // The window's page opens whenever there is one, at the scheduler window's page.
        EXPECT_EQ(opened,
                  openable ? std::vector<std::string>{Page("Scheduler.html")} : std::vector<std::string>{});
        // Nothing of the unpacking is left beside the help.
        for (const fs::directory_entry& entry : fs::directory_iterator(ProgramFolder()))
            EXPECT_EQ(entry.path().filename().string().rfind("Help.new", 0), std::string::npos)
                << entry.path();
    }
}

// Help that is missing is offered even when the version text cannot be read; the zip's address is
// then the base address alone.
TEST_F(HelpFileCheckTest, MissingHelpIsOfferedWithoutAVersionText) {
    // This zip is not named after a version, so it is found only if the second address is used as
    // it stands, with nothing added to it.
    MakeZip(Path("www/help-pages.zip"), kNewPages);
    SetAddresses("http://help.site.test/no-such-version.txt", "http://help.site.test/help-pages.zip");
    boxes.Answer(IDYES);
    check.WinHelp(502, 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kMissingQuestion);
    EXPECT_EQ(vqtest::ReadWholeFile(Page("Contents.html")), "new contents");
    EXPECT_EQ(opened, std::vector<std::string>{Page("Scheduler.html")});
    // The version file may be absent or empty, but it must not claim a version, since none could
    // be read.
    EXPECT_FALSE(fs::exists(VersionFile()) && !vqtest::ReadWholeFile(VersionFile()).empty());

    // Help that is there and no version text: nothing is asked.
    CHelpFileCheck::ResetDay();
    // Both the reset and the new date make a check due again, so the unchanged box count comes
    // from the missing version text and not from the daily limit.
    clock.Set(2026, 5, 5, 10, 0, 0);
    check.WinHelp(0, 0);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(opened.back(), Page("Contents.html"));
}

TEST_F(HelpFileCheckTest, TheSiteIsAskedOncePerDay) {
    SetSiteAddresses();
    Publish("28.zip", kNewPages);
    InstallOldHelp();
    // Window 554 opens this page. If it were missing, each call would add a box about it and the
    // counts below would no longer count questions alone.
    vqtest::WriteWholeFile(Page("SchedulerTasks.html"), "old tasks");
    vqtest::WriteWholeFile(VersionFile(), "27");
    boxes.Answer(IDNO);
    check.WinHelp(554, 0);
    // The limit follows the calendar date, not a span of 24 hours: 23:59 on the same day asks
    // nothing, while one second past midnight, about 14 hours after the first check, asks again.
    // Three calls thus give two questions but three opened pages.
    clock.Set(2026, 5, 4, 23, 59, 0);
    check.WinHelp(554, 0);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    clock.Set(2026, 5, 5, 0, 0, 1);
    boxes.Answer(IDNO);
    check.WinHelp(554, 0);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(opened.size(), 3u);
}

// A download that fails or a zip that cannot be used leaves the help and its version as they were,
// and a box says why.
TEST_F(HelpFileCheckTest, AFailedDownloadOrABadZipKeepsTheOldHelp) {
    struct Row {
        const char* name;
        std::string versionText;
        std::vector<std::pair<std::string, std::string>> entries; // empty: a text file, no zip
        bool publish;
        std::string why; // in the box
    };
    // An empty why marks the row that must stop before any question, because its version text
    // holds a path. In the other rows the user agrees and the failure comes later, during the
    // download or the unpacking. In the last row a/Scheduler.html and b/Scheduler.html collide
    // because entries lose their folders and both become Scheduler.html.
    const std::vector<Row> rows = {
        {"zip missing on the site", "29.zip", kNewPages, false, "could not be downloaded"},
        {"version text that is no plain name", "29/../../x", kNewPages, true, ""},
        {"not a zip", "29.zip", {}, true, "it is not a zip file"},
        {"no contents page",
         "29.zip",
         {{"Scheduler.html", "new scheduler"}},
         true,
         "it has no Contents.html"},
        {"an entry that leaves the folder",
         "29.zip",
         {{"Contents.html", "new contents"}, {"../Scheduler.html", "outside"}},
         true,
         "Unsafe entry : ../Scheduler.html"},
        {"two entries on one page",
         "29.zip",
         {{"Contents.html", "new contents"}, {"a/Scheduler.html", "1"}, {"b/Scheduler.html", "2"}},
         true,
         "Duplicate name"},
    };
    SetSiteAddresses();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHelpFileCheck::ResetDay();
        opened.clear();
        fs::remove_all(Path("www"));
        fs::create_directories(Path("www"));
        vqtest::WriteWholeFile(Path("www/version.txt"), row.versionText);
        if (row.publish) {
            // A plain text under the zip's name stands for a site that answers with an error page
            // instead of the file.
            if (row.entries.empty())
                vqtest::WriteWholeFile(Path("www/29.zip"), "<html>not found</html>");
            else
                MakeZip(Path("www/29.zip"), row.entries);
        }
        InstallOldHelp();
        vqtest::WriteWholeFile(VersionFile(), "27");
        const size_t shown = boxes.Shown().size();
        if (!row.why.empty())
            boxes.Answer(IDYES);

        // Window 169 belongs to a page the old help lacks, so every row ends with a box about that
        // page. This shows that WinHelp still goes on to the page after a failed update.
        check.WinHelp(169, 0);

        if (row.why.empty()) {
            EXPECT_EQ(boxes.Shown().size(), shown + 1) << "only the box about the missing page";
        } else {
            // The order is the question, then the reason for the failure, and last the box about
            // the missing page.
            ASSERT_GE(boxes.Shown().size(), shown + 2);
            EXPECT_EQ(boxes.Shown()[shown].text, kNewerQuestion);
            EXPECT_NE(boxes.Shown()[shown + 1].text.find(row.why), std::string::npos)
                << boxes.Shown()[shown + 1].text;
        }
        EXPECT_EQ(vqtest::ReadWholeFile(Page("Contents.html")), "old contents");
        EXPECT_EQ(vqtest::ReadWholeFile(Page("Scheduler.html")), "old scheduler");
        // The entry "../Scheduler.html" would land here, one level above the Help folder, if its
        // path were followed.
        EXPECT_FALSE(fs::exists(ProgramFolder() + "/Scheduler.html"));
        EXPECT_EQ(vqtest::ReadWholeFile(VersionFile()), "27");
        // The export window's page is not among the old help's pages.
        EXPECT_TRUE(opened.empty());
        EXPECT_NE(boxes.Shown().back().text.find("ExportOrders.html is not there"), std::string::npos)
            << boxes.Shown().back().text;
    }
}

TEST_F(HelpFileCheckTest, NothingHappensBeforeTheMainWindowOpens) {
    SetSiteAddresses();
    Publish("28.zip", kNewPages);
    // Undoes what SetUp did. Addresses, a published zip and missing help would otherwise lead to a
    // question, so the null window alone must hold back the request, the box and the page.
    g_hMainWindow = nullptr;
    check.WinHelp(502, 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Connections(), 0u);
    EXPECT_FALSE(fs::exists(HelpFolder()));
}

// When the opener cannot show the page, a box says why in the opener's words.
TEST_F(HelpFileCheckTest, APageTheOpenerCannotShowIsExplained) {
    // No addresses are set, so no question comes up and the boxes counted below come from the
    // opener alone.
    InstallOldHelp();
    check.SetOpener(&CHelpFileCheck::OpenWithDesktop);
    fs::create_directories(Path("bin"));
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 3);
    env.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    check.WinHelp(502, 0);
    EXPECT_EQ(vqtest::StandInRuns(Path("bin"), "xdg-open"),
              (std::vector<std::vector<std::string>>{{Page("Scheduler.html")}}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Help can't be opened: "), std::string::npos);
    EXPECT_NE(boxes.Shown()[0].text.find("no web browser"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(boxes.Shown()[0].type & MB_TYPEMASK, MB_OK);

    // Now xdg-open cannot be found at all, which has to give a different reason: the box names
    // xdg-utils, the package that brings the program.
    env.Set("PATH", Path("no-such-folder"));
    check.WinHelp(502, 0);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[1].text.find("xdg-utils"), std::string::npos) << boxes.Shown()[1].text;
}

TEST(HelpTopicTest, WindowsOfThisSystemOpenTheirTopics) {
    // Several windows may share a topic, and an id not in the table gives 0. Topic 0 and an
    // unknown topic such as 999 both fall back to Contents.html, so 502 goes by 1145 to
    // Scheduler.html, while 12345 ends at the contents.
    const std::vector<std::pair<UINT, int>> rows = {
        {500, 1002}, {700, 1002}, {301, 1015},  {302, 1015},  {169, 1029}, {502, 1145},
        {564, 1145}, {554, 1147}, {563, 1147},  {667, 1147},  {102, 1000}, {602, 1140},
        {630, 1141}, {136, 1141}, {6501, 1029}, {6190, 1011}, {400, 0},    {12345, 0}};
    for (const auto& [id, topic] : rows)
        EXPECT_EQ(CHelpFileCheck::FindHelpTopic(id), topic) << id;
    EXPECT_EQ(CHelpFileCheck::FindHelpPage(0), "Contents.html");
    EXPECT_EQ(CHelpFileCheck::FindHelpPage(1145), "Scheduler.html");
    EXPECT_EQ(CHelpFileCheck::FindHelpPage(999), "Contents.html");
}

// Every topic's page is delivered beside the programs with a title, each page leads back to the
// contents, and the contents lead to every page; no page links to an address outside the help.
TEST(HelpTopicTest, EveryTopicsPageIsDeliveredAndListedInTheContents) {
    const std::string folder = VQ_HELP_FOLDER;
    const std::vector<CString> pages = CHelpFileCheck::AllHelpPages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), "Contents.html");
    const std::string contents = vqtest::ReadWholeFile(folder + "/Contents.html");
    const std::regex link("href=\"([^\"]*)\"");
    for (const CString& page : pages) {
        SCOPED_TRACE(page.GetString());
        const std::string text = vqtest::ReadWholeFile(folder + "/" + page.GetString());
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find("<title>"), std::string::npos);
        EXPECT_NE(text.find("<h1>"), std::string::npos);
        if (page != "Contents.html") {
            EXPECT_NE(text.find("href=\"Contents.html\""), std::string::npos);
            EXPECT_NE(contents.find("href=\"" + std::string(page.GetString()) + "\""), std::string::npos);
        }
        // The iterator keeps pointers to both text and link, so both have to be named variables
        // that outlive the loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
             ++it) {
            // Cuts off the anchor: "Page.html#part" is checked as "Page.html", and a bare "#part"
            // becomes empty and is skipped. A full web address fails the check below because no
            // file of that name lies in the folder.
            const std::string target = (*it)[1].str().substr(0, (*it)[1].str().find('#'));
            if (target.empty())
                continue;
            EXPECT_TRUE(fs::exists(folder + "/" + target)) << target;
        }
    }
}

TEST(HelpOpenTest, TheDesktopOpenerGetsThePageAsOneArgument) {
    vqtest::TempFolder bin;
    vqtest::ScopedEnv env;
    vqtest::WriteStandInProgram(bin.Path(), "xdg-open", 0);
    env.Set("PATH", bin.Path() + ":/usr/bin:/bin");
    CString problem;
    // The blanks and the semicolon would split the path or start a second command if it went
    // through a shell unquoted. The recorded run must show a single argument with every character
    // unchanged.
    EXPECT_TRUE(CHelpFileCheck::OpenWithDesktop("/srv/my help; rm -rf x/Help/Scheduler.html", problem));
    EXPECT_EQ(vqtest::StandInRuns(bin.Path(), "xdg-open"),
              (std::vector<std::vector<std::string>>{{"/srv/my help; rm -rf x/Help/Scheduler.html"}}));
    EXPECT_TRUE(problem.IsEmpty());
}

} // namespace
