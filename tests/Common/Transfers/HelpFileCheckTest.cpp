#include "Common/Transfers/HelpFileCheck.h"

#include "Common/Transfers/InternetGeneral.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The maker's web site on 127.0.0.1; every help request it answers is counted by its log.
class HelpFileCheckTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3 is not installed";
        CHelpFileCheck::ResetDay();
        fs::create_directories(Path("www"));
        http.emplace("http_server.py", std::vector<std::string>{"--root", Path("www")});
        std::string base = "http://127.0.0.1:" + std::to_string(http->Port()) + "/";
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingHelpVersionUrl,
                                   (base + "version.txt").c_str());
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingHelpFileUrl, base.c_str());
        check.SetOpener([this](const CString& file, int topic) {
            opened.push_back({std::string(file), topic});
            return true;
        });
        g_hMainWindow = reinterpret_cast<HWND>(1);
    }
    void TearDown() override {
        g_hMainWindow = nullptr;
        http.reset();
        SandboxTest::TearDown();
    }
    void Publish(const std::string& version, const std::string& help) {
        vqtest::WriteWholeFile(Path("www/version.txt"), version);
        vqtest::WriteWholeFile(Path("www/") + version.substr(0, version.find('\n')), help);
    }
    std::string HelpFile() const { return ProgramFolder() + "/VQ_FNKD.chm"; }
    std::string VersionFile() const { return ProgramFolder() + "/VQ_FNKDHelp.txt"; }

    std::optional<vqtest::LoopbackServer> http;
    vqtest::FakeClock clock{2026, 5, 4, 10, 0, 0};
    vqtest::ScriptedMessageBoxes boxes;
    CHelpFileCheck check;
    std::vector<std::pair<std::string, int>> opened;
};

TEST_F(HelpFileCheckTest, OffersANewerOrMissingHelpFileOnceADay) {
    struct Row {
        const char* name;
        std::string localVersion; // empty: no version file
        bool helpPresent;
        int answer;
        std::string question; // empty: no question
        bool replaced;
    };
    const std::string newer = "A newer help file is available. Would you like to download this version?";
    const std::string missing = "The help file needs to be downloaded. Would you like to do this now?";
    const std::vector<Row> rows = {
        {"same version", "28", true, IDYES, "", false},
        {"newer on the web", "27", true, IDYES, newer, true},
        {"newer but refused", "27", true, IDNO, newer, false},
        {"no help file", "28", false, IDYES, missing, true},
        {"no version file", "", true, IDYES, newer, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHelpFileCheck::ResetDay();
        opened.clear();
        fs::remove(HelpFile());
        fs::remove(VersionFile());
        Publish("28\n", "new help");
        if (!row.localVersion.empty())
            vqtest::WriteWholeFile(VersionFile(), row.localVersion);
        if (row.helpPresent)
            vqtest::WriteWholeFile(HelpFile(), "old help");
        size_t shown = boxes.Shown().size();
        if (!row.question.empty())
            boxes.Answer(row.answer);

        check.WinHelp(0x20000 + 502, 0);

        if (row.question.empty()) {
            EXPECT_EQ(boxes.Shown().size(), shown);
        } else {
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_EQ(boxes.Shown().back().text, row.question);
            EXPECT_EQ(boxes.Shown().back().type & MB_TYPEMASK, MB_YESNO);
        }
        EXPECT_EQ(vqtest::ReadWholeFile(HelpFile()),
                  row.replaced ? "new help" : (row.helpPresent ? "old help" : ""));
        if (row.replaced) {
            EXPECT_EQ(vqtest::ReadWholeFile(VersionFile()), "28\n");
        }
        // Help opens in every case, at the scheduler window's topic.
        EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{HelpFile(), 1145}}));
    }
}

TEST_F(HelpFileCheckTest, TheWebSiteIsAskedOncePerDay) {
    Publish("28", "new help");
    vqtest::WriteWholeFile(HelpFile(), "old help");
    vqtest::WriteWholeFile(VersionFile(), "27");
    boxes.Answer(IDNO);
    check.WinHelp(554, 0);
    clock.Set(2026, 5, 4, 23, 59, 0);
    check.WinHelp(554, 0);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    clock.Set(2026, 5, 5, 0, 0, 1);
    boxes.Answer(IDNO);
    check.WinHelp(554, 0);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(HelpFileCheckTest, AFailedDownloadKeepsTheOldFileAndVersion) {
    struct Row {
        const char* name;
        std::string versionText;
        bool publishHelp;
    };
    const std::vector<Row> rows = {
        {"help file missing on the site", "29", false},
        {"version text that is no plain name", "29/../../x", true},
        {"no version text", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHelpFileCheck::ResetDay();
        fs::remove_all(Path("www"));
        fs::create_directories(Path("www"));
        if (!row.versionText.empty())
            vqtest::WriteWholeFile(Path("www/version.txt"), row.versionText);
        if (row.publishHelp)
            vqtest::WriteWholeFile(Path("www/29"), "new help");
        vqtest::WriteWholeFile(HelpFile(), "old help");
        vqtest::WriteWholeFile(VersionFile(), "27");
        boxes.Answer(IDYES);
        check.WinHelp(169, 0);
        EXPECT_EQ(vqtest::ReadWholeFile(HelpFile()), "old help");
        EXPECT_EQ(vqtest::ReadWholeFile(VersionFile()), "27");
        EXPECT_EQ(opened.back(), (std::pair<std::string, int>{HelpFile(), 1029}));
    }
}

TEST_F(HelpFileCheckTest, NothingHappensBeforeTheMainWindowOpens) {
    Publish("28", "new help");
    g_hMainWindow = nullptr;
    check.WinHelp(502, 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(fs::exists(HelpFile()));
}

TEST(HelpTopicTest, WindowsOfThisSystemOpenTheirTopics) {
    const std::vector<std::pair<UINT, int>> rows = {{500, 1002}, {700, 1002}, {301, 1015}, {302, 1015},
                                                    {169, 1029}, {502, 1145}, {564, 1145}, {554, 1147},
                                                    {563, 1147}, {667, 1147}, {12345, 0}};
    for (const auto& [id, topic] : rows)
        EXPECT_EQ(CHelpFileCheck::FindHelpTopic(id), topic) << id;
}

TEST(HelpOpenTest, TheDesktopOpenerGetsTheFileAsOneArgument) {
    vqtest::TempFolder bin;
    vqtest::ScopedEnv env;
    // A stand-in xdg-open that writes down each argument it got, one per line.
    vqtest::WriteWholeFile(bin / "xdg-open",
                           "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + (bin / "args") + "'\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    env.Set("PATH", bin.Path() + ":/usr/bin:/bin");
    EXPECT_TRUE(CHelpFileCheck::OpenWithDesktop("/tmp/my help; rm -rf x/VQ_FNKD.chm", 1145));
    EXPECT_EQ(vqtest::ReadWholeFile(bin / "args"), "[/tmp/my help; rm -rf x/VQ_FNKD.chm]\n");
}

} // namespace
