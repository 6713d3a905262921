// The real VQ_FNKD: on a real X display (Xvfb) it opens on the site it used last with that site's
// orders listed, its menu opens the sites window, a scheduler notice reaches its info bar and its
// close backs the database up and saves the settings; the scheduler's "Fennick Order Processing" button
// starts it; and without a display it says it needs one and ends.
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Files/MessageFile.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "email/lib/Mailer.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/ScreenPictures.h"
#include "support/SmtpSetup.h"
#include "support/StandInProgram.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The order window names its site; its start's progress window and hints have the program's name.
constexpr char kMpMainTitle[] = "^Fennick Order Processing - My Shop$";
constexpr char kMpHintTitle[] = "^Fennick Order Processing$";
constexpr char kMpSchedulerTitle[] = "^Automation for Fennick Order Processing$";
// Each step waits for its own sign (a window coming or going, a picture changing, a file written):
// this long only when something is wrong. A machine running many suites on two cores has taken
// over a minute for a start of the program.
constexpr double kMpWait = 180;
// Looks at `done` until it holds, at most kMpWait.
template <class Condition> bool MpWaitUntil(Condition done) {
    return vqtest::WaitFor(done, std::chrono::seconds(static_cast<int>(kMpWait)),
                           std::chrono::milliseconds(100));
}

// The separate runs of text across a band of the picture: words further apart than `gap` pixels
// count apart, so a header row gives one run per column caption.
int MpTextRunsAcross(const std::string& png, const vqtest::WindowGeometry& band, int gap) {
    const QImage picture(QString::fromStdString(png));
    int runs = 0;
    int blank = gap;
    for (int x = band.x; x < band.x + band.width && x < picture.width(); ++x) {
        bool dark = false;
        for (int y = band.y; y < band.y + band.height && y < picture.height() && !dark; ++y)
            dark = qGray(picture.pixel(x, y)) < 96;
        if (dark) {
            runs += blank >= gap;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return runs;
}

class MainProgramOnDisplayTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        if (!vqtest::XDisplay::Available())
            GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
        // The program's last site is the test's.
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        pictures = vqtest::FreshPicturesFolder(
            VQ_SCREENSHOT_FOLDER, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        display.emplace(Path("display"));
        ASSERT_EQ(display->Error(), "");
    }
    void TearDown() override {
        display.reset();
        OrderListWindowSite::TearDown();
    }

    std::string Output() const { return vqtest::ReadWholeFile(Path("output.txt")); }
    std::string Picture(const std::string& name, const std::string& window = "") const {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string png = (fs::path(pictures) / (name + ".png")).string();
        EXPECT_TRUE(display->Screenshot(png, window)) << png;
        return png;
    }
    // A picture of a hint, false when it went before it could be taken: the start's progress
    // window, which has the program's name too, may end between the look and the picture.
    bool HintPicture(const std::string& hint) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string png =
            (fs::path(pictures) / ("hint-" + std::to_string(hints + 1) + ".png")).string();
        if (!display->Screenshot(png, hint)) {
            EXPECT_FALSE(display->IsViewable(hint)) << png;
            return false;
        }
        ++hints;
        return true;
    }
    // The order window, large and named after its site. The start's progress window and its hints
    // (shown while the window starts, before it maps) have the program's name. Each hint is
    // pictured and answered with Enter.
    std::string WaitForOrderWindow(const char* title = kMpMainTitle) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMpWait);
        while (std::chrono::steady_clock::now() < limit) {
            const std::string main = display->WaitForWindow(title, 0.5, display->AtLeastWide(600));
            if (!main.empty())
                return main;
            for (const std::string& hint : display->VisibleWindows(kMpHintTitle)) {
                const auto where = display->Geometry(hint);
                // The progress window has no button to answer; a hint has its Close.
                if (!where || where->width >= 600 || !display->IsViewable(hint) ||
                    display->TransientFor(hint) != "" || where->height < 80)
                    continue;
                if (!HintPicture(hint))
                    continue;
                display->TypeKeys(hint, "Return");
                display->WaitUntilGone(hint, 5);
            }
        }
        return "";
    }
    // The window holding `title` that `accept` takes, answering the hints over `main` while it is
    // not there.
    std::string WaitForWindowOver(const std::string& main, const std::string& title,
                                  const std::function<bool(const std::string&)>& accept = nullptr) {
        std::string opened;
        MpWaitUntil([&] {
            opened = display->WaitForWindow(title, 0.5, accept);
            if (opened.empty())
                AnswerHintsOver(main);
            return !opened.empty();
        });
        return opened;
    }
    // The order window named `title` once it has stayed shown, with no hint over it, for two
    // seconds; "" when it does not settle. A site change closes the window and opens it again: the
    // first one found may go, and the new one shows its start's hints after it has its name.
    std::string SettledOrderWindow(const char* title) {
        std::string main;
        auto quietSince = std::chrono::steady_clock::now();
        const bool settled = MpWaitUntil([&] {
            const auto now = std::chrono::steady_clock::now();
            const std::string shown = display->WaitForWindow(title, 0.5, display->AtLeastWide(600));
            if (shown.empty() || shown != main || !display->VisibleWindows(kMpHintTitle).empty()) {
                AnswerHintsOver(shown);
                main = shown;
                quietSince = now;
            }
            return !main.empty() && now - quietSince > std::chrono::seconds(2);
        });
        return settled ? main : "";
    }
    // The Quick Setup Wizard opened from the order window's Tools menu; "" when it did not open.
    std::string OpenWizard(const std::string& main) {
        if (!display->TypeKeys(main, "alt+t") || !display->TypeKeys(main, "w"))
            return "";
        return WaitForWindowOver(main, "^Quick Setup Wizard",
                                 [&](const std::string& id) { return id != main; });
    }
    // The order window of a start, whatever its site, once no box of the program is over it; each
    // box is pictured and counted, a question answered No, a box with only OK closed with Enter.
    // `databaseError`: a "Database error" box showed.
    std::string OrderWindowAnsweringBoxes(int& boxes, bool& databaseError) {
        std::string main;
        MpWaitUntil([&] {
            databaseError = databaseError || !display->VisibleWindows("^Database error$").empty();
            main = display->WaitForWindow("^Fennick Order Processing - ", 0.5, display->AtLeastWide(600));
            if (!main.empty() &&
                display->VisibleWindows("^(Fennick Order Processing|Database error)$").empty())
                return true;
            for (const std::string& box :
                 display->VisibleWindows("^(Fennick Order Processing|Database error)$")) {
                const auto where = display->Geometry(box);
                // The start's progress window has no button to answer.
                if (!where || where->width >= 600 || where->height < 80 || !display->IsViewable(box) ||
                    !HintPicture(box))
                    continue;
                ++boxes;
                display->TypeKeys(box, "alt+n");
                if (!display->WaitUntilGone(box, 2))
                    display->TypeKeys(box, "Return");
                display->WaitUntilGone(box, 5);
            }
            return false;
        });
        return main;
    }
    // Answers the hints (a Close button, the program's name) other than the window.
    void AnswerHintsOver(const std::string& main) {
        for (const std::string& hint : display->VisibleWindows(kMpHintTitle)) {
            if (hint == main || !display->IsViewable(hint) || !HintPicture(hint))
                continue;
            display->TypeKeys(hint, "Return");
            display->WaitUntilGone(hint, 5);
        }
    }
    // The text lines in the area `list` of pictures of the order window `main`, taken until there
    // are at least `atLeast`: the rows come with the posted refill after the window maps. `png` is
    // the last picture.
    int ListTextLines(const std::string& main, const vqtest::WindowGeometry& list, int atLeast,
                      std::string& png) const {
        int lines = 0;
        MpWaitUntil([&] {
            png = Picture("1-order-list", main);
            lines = vqtest::CountTextLines(png, list);
            return lines >= atLeast;
        });
        return lines;
    }
    static bool SameArea(const std::string& first, const std::string& second,
                         const vqtest::WindowGeometry& area) {
        const QImage a(QString::fromStdString(first));
        const QImage b(QString::fromStdString(second));
        return a.copy(area.x, area.y, area.width, area.height) ==
               b.copy(area.x, area.y, area.width, area.height);
    }

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
    int hints = 0;
};

TEST_F(MainProgramOnDisplayTest, ItOpensOnTheLastSiteWithItsOrdersMenuAndNoticesAndSavesOnClose) {
    const std::string backups = Path("backups");
    fs::create_directories(backups);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "DBBPath", backups.c_str());
    // The pages the build delivers beside the programs, for the import type window's pane.
    fs::copy(std::string(VQ_PROGRAMS_FOLDER) + "/Help", ProgramFolder() + "/Help",
             fs::copy_options::recursive);
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());
    EXPECT_LE(where->x + where->width, vqtest::XDisplay::kWidth);
    EXPECT_LE(where->y + where->height, vqtest::XDisplay::kHeight);

    const vqtest::WindowGeometry list{where->width * 10 / 640, where->height * 130 / 400,
                                      where->width * 600 / 640, where->height * 160 / 400};
    std::string png;
    const int rows = ListTextLines(main, list, 8, png);
    EXPECT_GE(rows, 8) << "rows of orders in " << png << "\n" << Output();

    // The File menu opens from the keyboard (the picture is taken again until it shows, for a
    // loaded machine); its Sites item opens the sites window.
    const std::string withoutMenu = Picture("2-screen");
    ASSERT_TRUE(display->TypeKeys(main, "alt+f"));
    const vqtest::WindowGeometry underBar{where->x, where->y + 20, 200, 150};
    std::string withMenu;
    const bool menuShown = MpWaitUntil([&] {
        withMenu = Picture("3-file-menu");
        return !SameArea(withMenu, withoutMenu, underBar);
    });
    ASSERT_TRUE(menuShown) << "the menu shows below the menu bar: " << withMenu;
    ASSERT_TRUE(display->TypeKeys(main, "s"));
    const std::string sites = display->WaitForWindow(
        "Sites", kMpWait, [&](const std::string& id) { return display->TransientFor(id) == main; });
    ASSERT_NE(sites, "") << Picture("no-sites");
    Picture("4-sites", sites);
    ASSERT_TRUE(display->TypeKeys(sites, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(sites, kMpWait)) << Picture("sites-stay");

    // File > Import Orders opens the import controller's window over the site; a hint of the
    // session's that comes up first is answered.
    ASSERT_TRUE(display->TypeKeys(main, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(main, "i"));
    const std::string import = WaitForWindowOver(main, "Import Orders");
    ASSERT_NE(import, "") << Picture("no-import-window") << "\n" << Output();
    Picture("4-import-orders", import);
    // Its Edit... opens the selected type's own window, with the order type's page beside the list.
    ASSERT_TRUE(display->TypeKeys(import, "alt+e"));
    const std::string type = display->WaitForWindow(
        "Import Type", kMpWait, [&](const std::string& id) { return display->TransientFor(id) == import; });
    ASSERT_NE(type, "") << Picture("no-import-type-window") << "\n" << Output();
    // The pane on the right shows the page: text, not an empty white box.
    const auto typeArea = display->Geometry(type);
    ASSERT_TRUE(typeArea.has_value());
    const vqtest::WindowGeometry pane{typeArea->x + typeArea->width * 52 / 100, typeArea->y + 20,
                                      typeArea->width * 44 / 100, typeArea->height * 80 / 100};
    std::string typePng;
    const bool pageShown = MpWaitUntil([&] {
        typePng = Picture("4b-import-type");
        return vqtest::CountTextLines(typePng, pane) >= 3;
    });
    EXPECT_TRUE(pageShown) << "the order type's page in the pane: " << typePng;
    ASSERT_TRUE(display->TypeKeys(type, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(type, kMpWait)) << Picture("import-type-window-stays");
    ASSERT_TRUE(display->TypeKeys(import, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(import, kMpWait)) << Picture("import-window-stays");

    // The scheduler's status notice shows in the info bar at the window's foot.
    const std::string before = Picture("5-before-notice", main);
    CMessageFile notices("LDNBK", 30, 20);
    notices.ReplaceNotices(ProgramFolder().c_str(), [](const std::vector<CString>&, std::vector<bool>&) {
        return std::optional<CString>("!RVT2!||Importing orders for My Shop");
    });
    const vqtest::WindowGeometry foot{0, where->height - 40, where->width, 40};
    std::string after;
    const bool shown = MpWaitUntil([&] {
        after = Picture("6-notice", main);
        return !SameArea(before, after, foot);
    });
    EXPECT_TRUE(shown) << "the info bar took the notice: " << after;

    // The scheduler's new-order count for the site: the indicator beside the count line comes up
    // with its words, and View > Refresh takes it away.
    const vqtest::WindowGeometry indicators{where->width * 264 / 640, where->height * 57 / 400,
                                            where->width * 126 / 640, where->height * 19 / 400};
    const std::string quiet = Picture("6b-no-indicator", main);
    notices.ReplaceNotices(ProgramFolder().c_str(), [](const std::vector<CString>&, std::vector<bool>&) {
        return std::optional<CString>(CString("!ORDS!||My Shop") + '\xA7' + "3" + '\xAC');
    });
    std::string told;
    const bool indicated = MpWaitUntil([&] {
        told = Picture("6c-new-orders", main);
        return !SameArea(quiet, told, indicators);
    });
    EXPECT_TRUE(indicated) << "the new-orders indicator came up: " << told;
    EXPECT_GE(MpTextRunsAcross(told, {indicators.x, indicators.y + 2, indicators.width, 10}, 4), 3)
        << "it says so in words: " << told;
    ASSERT_TRUE(display->TypeKeys(main, "alt+v"));
    ASSERT_TRUE(display->TypeKeys(main, "r"));
    std::string refreshed;
    const bool cleared = MpWaitUntil([&] {
        refreshed = Picture("6d-refreshed", main);
        return SameArea(quiet, refreshed, indicators);
    });
    EXPECT_TRUE(cleared) << "View > Refresh took the indicator away: " << refreshed;

    // The close backs the database up first (every close, as a new installation has it): the
    // backup window offers the stored folder and OK takes the backup there.
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string backup =
        display->WaitForWindow("^Database Backup$", kMpWait,
                               [&](const std::string& id) { return display->TransientFor(id) == main; });
    ASSERT_NE(backup, "") << Picture("no-backup-window") << "\n" << Output();
    Picture("7-backup-window", backup);
    ASSERT_TRUE(display->TypeKeys(backup, "Return"));
    // The save's progress window is up only while the settings are written; a picture if it is
    // caught.
    const std::string saving = display->WaitForWindow(kMpMainTitle, 5, [&](const std::string& id) {
        const auto at = display->Geometry(id);
        return id != main && at && at->width < 600;
    });
    if (!saving.empty())
        display->Screenshot((fs::path(pictures) / "8-saving.png").string(), saving);
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
    EXPECT_EQ(vqtest::ListTree(backups).size(), 1u) << "one backup of the site's database";
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", ""), "My Shop");
    EXPECT_NE(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "LastPageShown", -1), -1)
        << "the settings are saved on close";
}

// F1 in the order window opens its help page with the desktop's opener, and the compact window's
// message comes up as a box over it.
TEST_F(MainProgramOnDisplayTest, F1OpensTheHelpAndTheCompactWindowsMessageIsABox) {
    // The close takes no backup; no help address is set, so the help asks no site.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    fs::copy(std::string(VQ_PROGRAMS_FOLDER) + "/Help", ProgramFolder() + "/Help",
             fs::copy_options::recursive);
    fs::create_directories(Path("bin"));
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
    vqtest::ScopedEnv path;
    path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    // The test's own connection would be another program holding the file.
    Db().GetDatabase().Close();
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    // Enter in the window presses none of its buttons: a dialog it opened ("Colours...") would
    // take the keys below.
    ASSERT_TRUE(display->TypeKeys(main, "Return"));

    ASSERT_TRUE(display->TypeKeys(main, "F1")) << Picture("after-enter");
    std::vector<std::vector<std::string>> opened;
    MpWaitUntil([&] {
        opened = vqtest::StandInRuns(Path("bin"), "xdg-open");
        return !opened.empty();
    });
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{ProgramFolder() + "/Help/OrderList.html"}}))
        << Output();

    ASSERT_TRUE(display->TypeKeys(main, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(main, "c"));
    const std::string repair =
        display->WaitForWindow("^Compact and Repair$", kMpWait,
                               [&](const std::string& id) { return display->TransientFor(id) == main; });
    ASSERT_NE(repair, "") << Picture("no-compact-window") << "\n" << Output();
    Picture("1-compact-window", repair);
    EXPECT_TRUE(display->VisibleWindows("^Highlight Colours$").empty()) << Picture("colours-window");
    ASSERT_TRUE(display->TypeKeys(repair, "alt+c"));
    const std::string box =
        display->WaitForWindow("^Compact and Repair$", kMpWait,
                               [&](const std::string& id) { return display->TransientFor(id) == repair; });
    ASSERT_NE(box, "") << Picture("no-box") << "\n" << Output();
    Picture("2-compact-box", box);
    ASSERT_TRUE(display->TypeKeys(box, "Return"));
    EXPECT_TRUE(display->WaitUntilGone(box, kMpWait)) << Picture("box-stays");
    // The box closed a whole compaction: its backup is kept and nothing of its own work is left.
    std::vector<std::string> zips, leftovers;
    for (const std::string& name : vqtest::ListTree(ProgramFolder() + "/websites/My Shop"))
        (name.size() > 4 && name.substr(name.size() - 4) == ".zip" ? zips : leftovers).push_back(name);
    EXPECT_EQ(zips.size(), 1u) << Output();
    for (const std::string& name : leftovers)
        EXPECT_EQ(name.rfind("VQ_Orders.mdb", 0), 0u) << name;
    Picture("3-compact-window-after", repair);
    ASSERT_TRUE(display->TypeKeys(repair, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(repair, kMpWait)) << Picture("compact-window-stays");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

TEST_F(MainProgramOnDisplayTest, TheSchedulersButtonStartsIt) {
    // The scheduler starts the main program from its own program folder. Its close takes no backup
    // here; the test above answers the backup window.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    fs::create_symlink(VQ_FNKD_PROGRAM, fs::path(ProgramFolder()) / "VQ_FNKD");
    const pid_t scheduler = display->StartProgram({VQ_PKQ_PROGRAM}, Path("output.txt"));
    ASSERT_GT(scheduler, 0);
    // The window is the one of its title that is no dialog: the first look may find the hint up
    // too, and a key for the window goes nowhere while the hint is over it.
    const std::string automation = display->WaitForWindow(
        kMpSchedulerTitle, kMpWait, [&](const std::string& id) { return display->TransientFor(id).empty(); });
    ASSERT_NE(automation, "") << Picture("no-scheduler") << "\n" << Output();
    // A fresh installation's hint comes over the scheduler first, once the scheduler's window is up;
    // the button is pressed after it is answered.
    const std::string hint = display->WaitForWindow(kMpSchedulerTitle, kMpWait, [&](const std::string& id) {
        return display->TransientFor(id) == automation;
    });
    ASSERT_NE(hint, "") << Picture("no-hint") << "\n" << Output();
    ASSERT_TRUE(display->TypeKeys(hint, "Return")) << Picture("hint-takes-no-key");
    ASSERT_TRUE(display->WaitUntilGone(hint, kMpWait)) << Picture("hint-stays");
    Picture("1-scheduler", automation);
    // Alt+F is the "Fennick Order Processing" button.
    ASSERT_TRUE(display->TypeKeys(automation, "alt+f"));
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-order-window") << "\n" << Output();
    Picture("2-order-window-from-the-scheduler");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_TRUE(display->WaitUntilGone(main, kMpWait)) << Picture("order-window-stays");

    ASSERT_TRUE(display->TypeKeys(automation, "alt+F4"));
    const std::string question = display->WaitForWindow(
        kMpSchedulerTitle, kMpWait, [&](const std::string& id) { return id != automation; });
    ASSERT_NE(question, "") << Picture("no-question");
    ASSERT_TRUE(display->TypeKeys(question, "alt+y"));
    EXPECT_EQ(display->WaitExit(scheduler, kMpWait), 0) << Picture("still-running") << "\n" << Output();
    EXPECT_EQ(Output().find("Unable to run"), std::string::npos) << Output();
}

// A scheduled task's batch start: the window opens on the named site, exports the orders its
// filters list and ends by itself.
TEST_F(MainProgramOnDisplayTest, ABatchStartFromTheCommandLineExportsAndEndsByItself) {
    const std::string exported = Path("orders.csv");
    const std::string views = ProgramFolder() + "/VQ_FennickOrderUsrFields.ini";
    vqtest::WriteWholeFile(views, vqtest::ReadWholeFile(views) + "ExportFile1=" + exported + "\r\n");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Another Shop");
    const pid_t program =
        display->StartProgram({VQ_FNKD_PROGRAM, "-S", "My Shop", "-E", "-X"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
    const std::string text = vqtest::ReadWholeFile(exported);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), vqtest::kOrderListSiteOrders) << text << Output();
}

// A batch start on a site that is not there ends at once with 255, saying so and naming the sites
// on standard error and in the program log.
TEST_F(MainProgramOnDisplayTest, ABatchStartOnASiteThatIsNotThereSaysWhichSitesAre) {
    const pid_t program =
        display->StartProgram({VQ_FNKD_PROGRAM, "-S", "No Such Shop", "-E", "-X"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    EXPECT_EQ(display->WaitExit(program, kMpWait), 255) << Picture("still-running") << "\n" << Output();
    const std::string said = "The site \"No Such Shop\" does not exist. The sites are: ";
    EXPECT_NE(Output().find(said), std::string::npos) << Output();
    EXPECT_NE(Output().find("\"My Shop\""), std::string::npos) << Output();
    EXPECT_NE(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").find(said), std::string::npos);
}

// Without a display nothing can be shown: it says so on standard error and ends at once.
TEST(MainProgramWithoutDisplayTest, ItSaysItNeedsADisplayAndEnds) {
    vqtest::ScopedEnv env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.Set(name, "");
    const vqtest::ProgramResult run = vqtest::RunProgram({VQ_FNKD_PROGRAM});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("needs a display"), std::string::npos) << run.output;
}

// A new installation: the delivered default view lists each order once (five orders of three lines
// make five rows and "5 Orders"), and the product manager shows the delivered SKU, Title, Price and
// Stock columns.
TEST_F(MainProgramOnDisplayTest, AFreshFoldersListShowsOneRowAnOrderAndTheProductManagerFourColumns) {
    KeepFiveOrdersOfThreeLines();
    UseFreshProgramFolder();
    Exec("INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, nState, nSellPackSize, "
         "nStockPackSize) VALUES (1, 'MUG-1', 1, 12, 0, 1, 1)");
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dVATRate, nSiteStock, "
         "nState) VALUES (10, 1, 0, 'Blue mug', 3.5, 20, 0, 0)");
    // The close's backup window is the first test's; this one ends without it.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());

    // The header and five rows of the Sales No column, which holds no icons (a first view of every
    // field would have made fifteen rows), pictured once more a moment later, when a fill would
    // have had time to add rows. Column widths are in pixels: Order No is 70 wide.
    const vqtest::WindowGeometry list{where->width * 10 / 640 + 75, where->height * 90 / 400, 90,
                                      where->height * 185 / 400};
    std::string png;
    EXPECT_EQ(ListTextLines(main, list, 6, png), 6) << png << "\n" << Output();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(ListTextLines(main, list, 6, png), 6) << png << "\n" << Output();
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"),
              vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderDefaultViews.ini"));

    // Orders > Product Manager.
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "m"));
    const std::string manager = WaitForWindowOver(main, "^Product Manager$");
    ASSERT_NE(manager, "") << Picture("no-product-manager") << "\n" << Output();
    const auto box = display->Geometry(manager);
    ASSERT_TRUE(box.has_value());
    // The list's header: the band just under the list's top edge, left of the buttons.
    const vqtest::WindowGeometry header{box->width * 7 / 540 + 2, box->height * 26 / 300 + 2,
                                        box->width * 460 / 540 - 4, 16};
    int captions = 0;
    std::string managerPng;
    MpWaitUntil([&] {
        managerPng = Picture("2-product-manager", manager);
        captions = MpTextRunsAcross(managerPng, header, 12);
        return captions >= 4;
    });
    EXPECT_EQ(captions, 4) << "SKU, Title, Price and Stock in " << managerPng;
    // Once more when the fill's progress window is gone.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(MpTextRunsAcross(Picture("3-product-manager-filled", manager), header, 12), 4);

    ASSERT_TRUE(display->TypeKeys(manager, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(manager, kMpWait)) << Picture("product-manager-stays");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

// The product manager and the stock windows it opens show no window of the program but their own
// over the order window: no wait window made before the manager was on screen lingers among them,
// shown or not.
TEST_F(MainProgramOnDisplayTest, TheProductWindowsShowNoWindowButTheirOwn) {
    Exec("INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, nState, nSellPackSize, "
         "nStockPackSize) VALUES (1, 'MUG-1', 1, 12, 0, 1, 1)");
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dVATRate, nSiteStock, "
         "nState) VALUES (10, 1, 0, 'Blue mug', 3.5, 20, 0, 0)");
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const std::string mainTitle = "Fennick Order Processing - My Shop";
    // Once the start's own windows are gone.
    MpWaitUntil(
        [&] { return display->ProgramWindowTitles("VQ_FNKD") == std::vector<std::string>{mainTitle}; });

    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "m"));
    const std::string manager = WaitForWindowOver(main, "^Product Manager$");
    ASSERT_NE(manager, "") << Picture("no-product-manager") << "\n" << Output();
    // Long enough for a wait window the window manager maps late.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(display->ProgramWindowTitles("VQ_FNKD"),
              (std::vector<std::string>{mainTitle, "Product Manager"}))
        << Picture("1-product-manager");

    const struct {
        const char* keys;
        const char* title;
    } windows[] = {{"alt+s", "Product Stock Settings"}, {"alt+t", "Add Stock"}};
    ASSERT_TRUE(display->TypeKeys(manager, "alt+c")); // every product ticked: Stock Settings works on them
    for (const auto& opened : windows) {
        SCOPED_TRACE(opened.title);
        ASSERT_TRUE(display->TypeKeys(manager, opened.keys));
        const std::string window = WaitForWindowOver(manager, std::string("^") + opened.title + "$");
        ASSERT_NE(window, "") << Picture(std::string("no-") + opened.title) << "\n" << Output();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<std::string> expected{mainTitle, "Product Manager", opened.title};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(display->ProgramWindowTitles("VQ_FNKD"), expected)
            << Picture(std::string("2-") + opened.title);
        ASSERT_TRUE(display->TypeKeys(window, "Escape"));
        ASSERT_TRUE(display->WaitUntilGone(window, kMpWait)) << Picture(std::string("stays-") + opened.title);
    }
    ASSERT_TRUE(display->TypeKeys(manager, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(manager, kMpWait)) << Picture("product-manager-stays");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

// A second person on the machine: a new home, with no settings and no data sources of its own,
// over a program folder that holds another person's site. The first start opens on that site,
// with a data source made for this person, and asks only the first start's two questions: no box
// says a site cannot be accessed, no raw database error shows.
TEST_F(MainProgramOnDisplayTest, AFirstStartInANewHomeOpensOnTheProgramFoldersSite) {
    vqtest::ScopedEnv home;
    home.Set("XDG_CONFIG_HOME", Path("second-home/.config"));
    home.Set("HOME", Path("second-home"));
    home.Set("ODBCINI", Path("second-home/.odbc.ini"));
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    int boxes = 0;
    bool databaseError = false;
    const std::string main = OrderWindowAnsweringBoxes(boxes, databaseError);
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    EXPECT_TRUE(display->VisibleWindows(kMpMainTitle) == std::vector<std::string>{main})
        << Picture("1-opened");
    EXPECT_FALSE(databaseError);
    // The wizard's question and the import's, nothing else.
    EXPECT_EQ(boxes, 2) << pictures;
    EXPECT_NE(
        vqtest::ReadWholeFile(Path("second-home/.odbc.ini")).find(GetSiteOrderDatabasePath("My Shop").str()),
        std::string::npos)
        << vqtest::ReadWholeFile(Path("second-home/.odbc.ini"));
    // The close offers this home's first backup, taken with OK.
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string backup = display->WaitForWindow("^Database Backup$", kMpWait);
    ASSERT_NE(backup, "") << Picture("no-backup-window") << "\n" << Output();
    ASSERT_TRUE(display->TypeKeys(backup, "Return"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", "").str(), "My Shop");
}

// A new installation, or a new home over a program folder where nobody made a site: one box says
// there is no site yet and how to make one, and nothing else comes (no raw database error, no
// tips); the window says it has no site, and its close asks for no backup and ends the program
// without storing a site. Each box's text is read as Ctrl+C copies it.
TEST_F(MainProgramOnDisplayTest, AStartWithNoSiteAtAllSaysSoOnceAndCloses) {
    if (!fs::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup)";
    const std::string bare = Path("bare-program");
    fs::copy(ProgramFolder(), bare, fs::copy_options::recursive);
    fs::remove_all(bare + "/websites");
    vqtest::ScopedEnv home;
    home.Set("XDG_CONFIG_HOME", Path("new-home/.config"));
    home.Set("HOME", Path("new-home"));
    home.Set("ODBCINI", Path("new-home/.odbc.ini"));
    home.Set("VQ_PROGRAM_FOLDER", bare);
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const auto clipboard = [&] {
        const vqtest::ProgramResult paste =
            display->Run({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        return paste.exitCode == 0 ? paste.output : std::string();
    };
    std::vector<std::string> said;
    bool databaseError = false;
    // Each box shown now is read, as Ctrl+C copies it, and answered.
    const auto readBoxes = [&] {
        databaseError = databaseError || !display->VisibleWindows("^Database error$").empty();
        for (const std::string& box :
             display->VisibleWindows("^(Fennick Order Processing|Database error)$")) {
            const auto where = display->Geometry(box);
            if (!where || where->width >= 600 || !display->IsViewable(box) || !HintPicture(box))
                continue;
            // The clipboard emptied first, so that the copy of a box like the one before is seen.
            display->Run({"sh", "-c", "printf '' | xclip -selection clipboard -i >/dev/null 2>&1"});
            display->TypeKeys(box, "ctrl+c");
            std::string text;
            // Only a box copies: the start's progress window, with the program's name too, does not.
            if (!vqtest::WaitFor([&] { return !(text = clipboard()).empty(); }, std::chrono::seconds(3)))
                continue;
            said.push_back(text);
            display->TypeKeys(box, "Return");
            display->WaitUntilGone(box, 5);
        }
    };
    std::string main;
    MpWaitUntil([&] {
        main = display->WaitForWindow("^Fennick Order Processing - no site yet$", 0.5,
                                      display->AtLeastWide(600));
        if (!main.empty() && display->IsViewable(main) && display->VisibleWindows(kMpHintTitle).empty())
            return true;
        readBoxes();
        return false;
    });
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    Picture("1-no-site-yet", main);
    const std::string rule = "---------------------------\n";
    EXPECT_EQ(said,
              std::vector<std::string>{rule + "Fennick Order Processing\n" + rule +
                                       "There is no site yet in " + bare +
                                       "/websites. A site holds the orders of one shop.\n\nTo make one, "
                                       "choose File > Sites..., press New..., type the site's name and "
                                       "press OK, then OK in the Sites window to open it.\n" +
                                       rule + "OK\n" + rule})
        << pictures;
    EXPECT_FALSE(databaseError);
    EXPECT_EQ(vqtest::ReadWholeFile(bare + "/QuarlLog.txt").find("Unable to access the database"),
              std::string::npos)
        << vqtest::ReadWholeFile(bare + "/QuarlLog.txt");

    // The File and Orders menus open by key with what needs a site grey (the pictures show them);
    // File's Import Orders key then opens nothing.
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());
    const vqtest::WindowGeometry underBar{where->x, where->y + 20, 200, 150};
    const std::string withoutMenu = Picture("2-screen");
    for (const auto& [keys, picture] :
         {std::pair{"alt+f", "3-file-menu"}, std::pair{"alt+o", "4-orders-menu"}}) {
        ASSERT_TRUE(display->TypeKeys(main, keys));
        std::string withMenu;
        ASSERT_TRUE(MpWaitUntil([&] {
            withMenu = Picture(picture);
            return !SameArea(withMenu, withoutMenu, underBar);
        })) << "the menu shows below the menu bar: "
            << withMenu;
        ASSERT_TRUE(display->TypeKeys(main, "Escape"));
    }
    ASSERT_TRUE(display->TypeKeys(main, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(main, "i"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(display->VisibleWindows("^Import Orders").empty()) << Picture("import-opened");
    readBoxes();
    EXPECT_EQ(said.size(), 1u) << said.back();
    ASSERT_TRUE(display->TypeKeys(main, "Escape"));
    // A key that still sends a command needing the site (Enter in the list opens the order's
    // details) is answered with the start's words again.
    ASSERT_TRUE(display->TypeKeys(main, "F6"));
    ASSERT_TRUE(display->TypeKeys(main, "Return"));
    MpWaitUntil([&] {
        readBoxes();
        return said.size() > 1;
    });
    ASSERT_EQ(said.size(), 2u) << Picture("no-refusal");
    EXPECT_EQ(said[1], said[0]);
    EXPECT_FALSE(databaseError);

    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", "(none)").str(), "(none)");
    EXPECT_FALSE(fs::exists(bare + "/websites"));
}

// A switch the program does not know is refused before anything starts, with the usage.
TEST(MainProgramWithoutDisplayTest, AnUnknownSwitchIsRefusedWithTheUsage) {
    const vqtest::ProgramResult run = vqtest::RunProgram({VQ_FNKD_PROGRAM, "-E", "-Q"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("\"-Q\" is not a switch of this program."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Usage: VQ_FNKD"), std::string::npos) << run.output;
}

// The retailer's upkeep windows open from the keyboard on a real display, each pictured and
// closed again: backup, compact, restore, settings files, moving orders, suppliers, the wizard and
// the command-line help.
// File > Sites renames the open site with its order list open, and the sites window is cancelled:
// the order window names the new site at once, and File > Save Settings then holds the site's
// settings under the new name and none under the old, nor any value the window keeps that named it.
TEST_F(MainProgramOnDisplayTest, RenamingTheOpenSiteRenamesTheWindowAndItsSavedSettings) {
    CRegistryKey registry;
    registry.WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Bob's Shop");
    registry.WriteString(RegKeyOrderProcessing, "\\TrackOrders\\Bob's Shop", "Website", "http://bob.example");
    registry.WriteString(RegKeyOrderProcessing, "", "Last Remote Site", "Bob's Shop");
    registry.WriteString(RegKeyOrderProcessing, "", "MoveAllOrdersTo", "Bob's Shop");
    registry.WriteString(RegKeyOrderProcessing, "", "SalesGroupingName", "Bob's Shop orders");
    AddSite("Bob's Shop");
    OrderListStart::RecordFirstStartDone("Bob's Shop");
    const std::string saved = Path("renamed.zvs");
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow("^Fennick Order Processing - Bob's Shop$");
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    Picture("1-bobs-shop", main);

    ASSERT_TRUE(display->TypeKeys(main, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(main, "s"));
    const auto over = [&](const std::string& parent) {
        return [this, parent](const std::string& id) { return display->TransientFor(id) == parent; };
    };
    const std::string sites = WaitForWindowOver(main, "^Sites$", over(main));
    ASSERT_NE(sites, "") << Picture("no-sites") << "\n" << Output();
    ASSERT_TRUE(display->TypeKeys(sites, "alt+r"));
    // "Make sure that other users are not using this site" comes first, under the program's name.
    const std::string name = WaitForWindowOver(sites, "^Rename Site$");
    ASSERT_NE(name, "") << Picture("no-rename") << "\n" << Output();
    ASSERT_TRUE(display->TypeKeys(name, "ctrl+a"));
    ASSERT_TRUE(display->Run({"xdotool", "type", "--delay", "30", "Garden Annex"}).exitCode == 0);
    Picture("2-new-name", name);
    ASSERT_TRUE(display->TypeKeys(name, "Return"));
    ASSERT_TRUE(display->WaitUntilGone(name, kMpWait)) << Picture("rename-stays");
    Picture("3-sites-after-rename", sites);
    ASSERT_TRUE(display->TypeKeys(sites, "Escape"));

    const std::string renamed = SettledOrderWindow("^Fennick Order Processing - Garden Annex$");
    ASSERT_NE(renamed, "") << Picture("no-renamed-window") << "\n" << Output();
    Picture("4-garden-annex", renamed);
    Picture("4-screen-with-title");
    EXPECT_TRUE(display->VisibleWindows("Bob's Shop").empty()) << Picture("old-name-shown");

    ASSERT_TRUE(display->TypeKeys(renamed, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(renamed, "v"));
    const std::string file = WaitForWindowOver(renamed, "^Save Settings", over(renamed));
    ASSERT_NE(file, "") << Picture("no-save-settings") << "\n" << Output();
    ASSERT_TRUE(display->TypeKeys(file, "ctrl+a"));
    ASSERT_TRUE(display->Run({"xdotool", "type", "--delay", "10", saved}).exitCode == 0);
    ASSERT_TRUE(display->TypeKeys(file, "Return"));
    ASSERT_TRUE(MpWaitUntil([&] { return fs::exists(saved); })) << Picture("not-saved") << "\n" << Output();
    const std::string told = display->WaitForWindow("^Fennick Order Processing$", 30, over(renamed));
    if (!told.empty()) {
        Picture("5-saved", told);
        display->TypeKeys(told, "Return");
        display->WaitUntilGone(told, kMpWait);
    }
    ASSERT_TRUE(display->TypeKeys(renamed, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();

    fs::create_directories(Path("unpacked"));
    CStringArray files;
    ASSERT_EQ(ExtractZip(saved.c_str(), Path("unpacked").c_str(), files, false, true), ZipDone);
    const std::string ini = vqtest::ReadWholeFile(Path("unpacked/Reg_Settings.ini"));
    // An apostrophe is kept percent-encoded in the file. The old name stands only where a value
    // merely contains it.
    const std::string oldName = "Bob%27s Shop";
    const std::string container = "SalesGroupingName=sz:Bob%27s Shop orders";
    EXPECT_EQ(ini.find(oldName), ini.find(container) + container.find(oldName)) << ini;
    EXPECT_EQ(ini.rfind(oldName), ini.find(oldName)) << ini;
    EXPECT_NE(ini.find("\\TrackOrders\\Garden Annex"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Website=sz:http://bob.example"), std::string::npos) << ini;
    for (const char* value : {"Last Site", "Last Remote Site", "MoveAllOrdersTo"})
        EXPECT_NE(ini.find(std::string(value) + "=sz:Garden Annex\r\n"), std::string::npos) << value << ini;
    // What only contains the name is not a name of the site.
    EXPECT_NE(ini.find("SalesGroupingName=sz:Bob%27s Shop orders"), std::string::npos) << ini;
}

TEST_F(MainProgramOnDisplayTest, EachUpkeepCommandOpensItsWindow) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    fs::create_directories(ProgramFolder() + "/Help");
    fs::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/Help/FennickOrdersCL.html",
                  ProgramFolder() + "/Help/FennickOrdersCL.html");
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    struct Step {
        const char* menu;
        const char* item;
        const char* title;
        const char* picture;
    };
    const Step steps[] = {
        {"alt+f", "b", "^Database Backup$", "walk-1-backup"},
        {"alt+f", "c", "^Compact and Repair", "walk-2-compact"},
        {"alt+f", "r", "^Restore Database", "walk-3-restore"},
        {"alt+f", "v", "^Save Settings", "walk-4-save-settings"},
        {"alt+f", "t", "^Restore Settings", "walk-5-restore-settings"},
        {"alt+o", "t", "^Move Orders$", "walk-6-move"},
        {"alt+o", "a", "^Move Orders Automatically", "walk-7-auto-move"},
        {"alt+t", "g", "^Generate Suppliers", "walk-8-generate-suppliers"},
        {"alt+t", "w", "^Quick Setup Wizard", "walk-9-wizard"},
        {"alt+h", "c", "^Command Line Help", "walk-10-command-line"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        ASSERT_TRUE(display->TypeKeys(main, step.menu));
        ASSERT_TRUE(display->TypeKeys(main, step.item));
        const std::string opened =
            WaitForWindowOver(main, step.title, [&](const std::string& id) { return id != main; });
        ASSERT_NE(opened, "") << Picture(std::string("no-") + step.picture) << "\n" << Output();
        Picture(step.picture, opened);
        ASSERT_TRUE(display->TypeKeys(opened, "Escape"));
        ASSERT_TRUE(display->WaitUntilGone(opened, kMpWait)) << Picture(std::string(step.picture) + "-stays");
    }
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

// On a machine without printers the wizard's printer boxes start on keeping the documents as PDFs
// in a folder of the user's home, so Next goes on and Finish stores that choice for the documents.
TEST_F(MainProgramOnDisplayTest, WithoutPrintersTheWizardStartsOnKeepingPdfsInAFolder) {
    const std::string bin = Path("bin");
    vqtest::WriteStandInProgram(bin, "lpstat", 0,
                                "case \"$1\" in -d) echo 'no system default destination';; esac");
    vqtest::ScopedEnv env;
    env.Set("PATH", bin + ":" + getenv("PATH"));
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, "");
    // No backup asked for at the close.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const std::string wizard = OpenWizard(main);
    ASSERT_NE(wizard, "") << Picture("no-wizard") << "\n" << Output();
    // The welcome page, then the company page, then the documents' page with the printer boxes.
    for (int page = 0; page < 2; ++page)
        ASSERT_TRUE(display->TypeKeys(wizard, "alt+n"));
    Picture("wizard-printers", wizard);
    const std::string folder = std::string(getenv("HOME")) + "/PDF";
    // Next through the other pages to the last, where Enter finishes and the choice is stored. On
    // a busy machine a key typed while a page is still being built can be lost: a Next too many
    // does nothing on the last page, and Enter is typed again until the choice is stored.
    for (int page = 2; page < 6; ++page)
        ASSERT_TRUE(display->TypeKeys(wizard, "alt+n"));
    Picture("wizard-last-page", wizard);
    bool stored = false;
    for (int tries = 0; tries < 4 && !stored; ++tries) {
        if (!display->IsViewable(wizard))
            break;
        ASSERT_TRUE(display->TypeKeys(wizard, "Return"));
        stored = vqtest::WaitFor(
            [&] {
                return CRegistryKey().ReadString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                                                 "") == folder.c_str();
            },
            std::chrono::seconds(20), std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(stored) << Picture("wizard-not-stored", wizard);
    ASSERT_TRUE(display->WaitUntilGone(wizard, kMpWait)) << Picture("wizard-stays");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

// Results mail going through an SMTP server, its port saved as older saves kept it (widened from
// 16 signed bits when above 32767): the wizard passed page by page and finished without a change
// leaves the mail set-up as it was, and the mailer still sends through that server.
TEST_F(MainProgramOnDisplayTest, TheWizardFinishedUnchangedKeepsTheResultsMailOnTheSmtpServer) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    vqtest::SmtpServerOptions smtpOptions;
    smtpOptions.mailFolder = Path("mail");
    fs::create_directories(smtpOptions.mailFolder);
    const auto smtp = vqtest::StartSmtpServer(smtpOptions);
    ASSERT_TRUE(
        vqtest::StoreLocalSmtpSetup(smtp->Port(), {.callerId = RegKeyUtilities, .timeoutSeconds = 10}));
    const int port = smtp->Port();
    CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPPort",
                              static_cast<DWORD>(static_cast<int>(static_cast<short>(port))));
    std::map<std::string, std::string> before = vqtest::StoredMailValues();
    before.erase("SMTPPort");
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);

    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const std::string wizard = OpenWizard(main);
    ASSERT_NE(wizard, "") << Picture("no-wizard") << "\n" << Output();
    // Enter is Next on every page and Finish on the last; a key lost on a busy machine is typed
    // again, as the wizard is still there.
    bool finished = false;
    for (int step = 0; step < 12 && !finished; ++step) {
        Picture("wizard-step-" + std::to_string(step), wizard);
        if (!display->TypeKeys(wizard, "Return"))
            break;
        finished = display->WaitUntilGone(wizard, 3);
    }
    ASSERT_TRUE(finished) << Picture("wizard-stays") << "\n" << Output();

    std::map<std::string, std::string> after = vqtest::StoredMailValues();
    after.erase("SMTPPort");
    EXPECT_EQ(after, before);
    const CEmailSetup setup(RegKeyUtilities, "", false);
    EXPECT_EQ(setup.GetConnectionType(), CEmailSetup::kSmtp);
    EXPECT_EQ(setup.GetSMTPPort(), port);
    EXPECT_EQ(CRegistryKey().ReadDword(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPPort", 0),
              static_cast<DWORD>(port))
        << "saved again as the port it is";
    // A results mail as a run sends it: the stored set-up, the run's own wording of a failure.
    CMailer mailer(CString(), -1, CString(), 0, CString(), CString(), CString(), CString(), RegKeyUtilities,
                   -1, false);
    mailer.SetReportsFailures(false);
    EXPECT_EQ(mailer.Send("results@example.com", CString(), "Automation results",
                          "Run completed successfully", CString(), false, CString()),
              CMailer::kSent)
        << mailer.GetFailureReason().str();
    EXPECT_TRUE(MpWaitUntil([&] { return fs::exists(Path("mail/1.eml")); }));
    EXPECT_NE(vqtest::ReadWholeFile(Path("mail/1.eml")).find("Automation results"), std::string::npos);

    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

// Tools > Quick Setup Wizard by keys as a person would: Next to the E-mail page, another port typed,
// Next to the page after it, then Esc. The wizard closes and the mail set-up is as it was.
TEST_F(MainProgramOnDisplayTest, TheWizardCancelledAfterAPortWasTypedKeepsTheStoredMailSetUp) {
    ASSERT_TRUE(vqtest::StoreLocalSmtpSetup(2525, {.callerId = RegKeyUtilities, .timeoutSeconds = 10}));
    const std::map<std::string, std::string> before = vqtest::StoredMailValues();
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);

    const pid_t program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = WaitForOrderWindow();
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const std::string wizard = OpenWizard(main);
    ASSERT_NE(wizard, "") << Picture("no-wizard") << "\n" << Output();
    // The introduction, the company and the documents pages, each left by Next.
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(display->TypeKeys(wizard, "Return"));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    // The E-mail page takes the focus at its chosen way of sending: the host, then the port.
    for (const char* keys : {"Tab", "Tab", "ctrl+a"})
        ASSERT_TRUE(display->TypeKeys(wizard, keys));
    ASSERT_EQ(display->Run({"xdotool", "type", "--delay", "30", "40001"}).exitCode, 0);
    Picture("wizard-port-typed", wizard);
    ASSERT_TRUE(display->TypeKeys(wizard, "Return"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(display->TypeKeys(wizard, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(wizard, 20)) << Picture("wizard-stays") << "\n" << Output();

    EXPECT_EQ(vqtest::StoredMailValues(), before);
    EXPECT_EQ(CEmailSetup(RegKeyUtilities, "", false).GetSMTPPort(), 2525);
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display->WaitExit(program, kMpWait), 0) << Picture("still-running") << "\n" << Output();
}

} // namespace
