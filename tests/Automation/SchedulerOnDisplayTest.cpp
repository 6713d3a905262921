// VQ_PKQ on a real X display (Xvfb with a window manager that has a tray), driven as a person
// would: its window maps with its buttons and list, the first-start hint comes over it, the
// access keys open the Options window and a new task window, the caption's close asks first
// and ends the program cleanly, and the tray icon answers clicks where it docks. Pictures of each
// step stay in the build folder to look at.
#include "Automation/AutomationApp.h"
#include "Automation/AutomationDlg.h"
#include "Common/Settings/RegistryKey.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/SchedulerNotices.h"
#include "support/ScreenPictures.h"
#include "support/SiteDatabase.h"
#include "support/StandInProgram.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QApplication>
#include <QImage>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A Qt program on the display sees a system tray (the window manager's dock).
VQ_CHILD(tray_available) {
    setenv("DISPLAY", args.at(0).c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    int argc = 1;
    char name[] = "tray";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    return QSystemTrayIcon::isSystemTrayAvailable() ? 0 : 1;
}

// Reads (two arguments) or writes (three) a setting of the scheduler's settings store in the
// environment it runs in, and prints what it read; a name that starts with "#" is a number's.
VQ_CHILD(scheduler_setting) {
    CRegistryKey store;
    const CString subkey = args.at(0).c_str();
    const bool number = args.at(1).rfind("#", 0) == 0;
    const CString name = args.at(1).substr(number ? 1 : 0).c_str();
    if (args.size() == 3) {
        if (number) {
            store.WriteLong(RegKeyOrderProcessing, subkey, name, std::atol(args.at(2).c_str()));
            return 0;
        }
        return store.WriteString(RegKeyOrderProcessing, subkey, name, args.at(2).c_str()) ? 0 : 1;
    }
    if (number)
        std::printf("%ld", store.ReadLong(RegKeyOrderProcessing, subkey, name, -1));
    else
        std::printf("%s", store.ReadString(RegKeyOrderProcessing, subkey, name, "<none>").GetString());
    return 0;
}

class SchedulerOnDisplayTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        if (!vqtest::XDisplay::Available())
            GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
        pictures = vqtest::FreshPicturesFolder(VQ_SCREENSHOT_FOLDER, "SchedulerOnDisplay");
        display.emplace(Path("display"));
        ASSERT_EQ(display->Error(), "");
    }
    void TearDown() override {
        display.reset();
        SandboxTest::TearDown();
    }

    std::string Output() const { return vqtest::ReadWholeFile(Path("output.txt")); }
    // The screen, and the window alone when one is named.
    std::string Picture(const std::string& name, const std::string& window = "") const {
        // A window just mapped is drawn a moment later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string png = (fs::path(pictures) / name).string();
        EXPECT_TRUE(display->Screenshot(png + ".png")) << png;
        if (!window.empty()) {
            EXPECT_TRUE(display->Screenshot(png + "-alone.png", window));
        }
        return png + ".png";
    }
    // A dialog of the given window, or a main window when owner is empty.
    auto OwnedBy(const std::string& owner) const {
        return [this, owner](const std::string& window) { return display->TransientFor(window) == owner; };
    }
    // Another window than this one (a box without an owner is a main window to X).
    static auto Besides(const std::string& main) {
        return [main](const std::string& window) { return window != main; };
    }
    // Different colours in the window's part of a screen picture: a window drawn with its
    // controls has many, an empty or black one a few.
    static size_t ColoursIn(const std::string& png, const vqtest::WindowGeometry& area) {
        const QImage picture(QString::fromStdString(png));
        std::set<QRgb> colours;
        for (int y = area.y; y < area.y + area.height && y < picture.height(); ++y)
            for (int x = area.x; x < area.x + area.width && x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        return colours.size();
    }

    // The window manager's dock takes the tray a moment after the window manager is up, on a
    // loaded machine many moments.
    bool TrayTakesIcons() const {
        auto available = [&] { return vqtest::RunChildren({{"tray_available", {display->Name()}}}) == 0; };
        return vqtest::WaitFor(available, std::chrono::seconds(60), std::chrono::milliseconds(250));
    }
    // A window that is none of these.
    static auto NoneOf(std::vector<std::string> windows) {
        return [windows](const std::string& window) {
            return std::find(windows.begin(), windows.end(), window) == windows.end();
        };
    }
    // The status the scheduler last posted for the main program, "" when none.
    static std::string PostedStatus() {
        const std::string marker =
            std::string(CAutomationNotices::kStatusMarker) + CAutomationNotices::kSeparator;
        for (const std::string& notice : vqtest::PeekSchedulerNotices(CAutomationNotices::ProgramFolder()))
            if (notice.rfind(marker, 0) == 0)
                return notice.substr(marker.size());
        return std::string();
    }

    // A sandbox whose task fetches a file of that many orders from the test's FTP server every
    // two seconds, the order steps as vq_site takes them; the run log's lines go to RunLog(). Empty
    // when it is ready, else what went wrong.
    std::string MakeRunSandbox(int orders, const std::string& orderSteps, int smtpPort = 1) {
        fs::create_directories(Path("ftp"));
        ftp = vqtest::StartFtpServer(Path("ftp"), Path("ftp.log"));
        if (!ftp)
            return "the FTP server did not start";
        vqtest::ProgramResult made =
            vqtest::RunProgram({VQ_SITE_TOOL, "orders-file", Path("ftp/orders.txt"), std::to_string(orders)});
        if (made.exitCode != 0)
            return made.output;
        made =
            vqtest::RunProgram({VQ_SITE_TOOL, "sandbox", Path("box"), "--ftp-port",
                                std::to_string(ftp->Port()), "--smtp-port", std::to_string(smtpPort),
                                "--order-steps", orderSteps, "--interval-seconds", "2", "--log-file", "on"});
        return made.exitCode == 0 ? std::string() : made.output;
    }
    // A program of the build run in the sandbox's environment.
    pid_t StartInSandbox(const std::string& program) {
        return display->StartProgram(
            {"/bin/sh", "-c", ". \"$0/env.sh\" && exec \"$1\"", Path("box"), program},
            Path(fs::path(program).filename().string() + "-output.txt"));
    }
    // A setting of the sandbox's store, read ("<none>" when missing) or written (an empty answer
    // when it was).
    std::string SandboxSetting(const std::string& subkey, const std::string& name,
                               const std::optional<std::string>& value = std::nullopt) const {
        std::vector<std::string> args = {"/bin/sh",
                                         "-c",
                                         ". \"$0/env.sh\" && exec \"$@\"",
                                         Path("box"),
                                         fs::read_symlink("/proc/self/exe").string(),
                                         "--vq-child",
                                         "scheduler_setting",
                                         subkey,
                                         name};
        if (value)
            args.push_back(*value);
        const vqtest::ProgramResult result = vqtest::RunProgram(args);
        return result.exitCode == 0 ? result.output : "<failed: " + result.output + ">";
    }
    pid_t StartSandboxScheduler() {
        return display->StartProgram(
            {"/bin/sh", "-c", ". \"$0/env.sh\" && exec \"$1\"", Path("box"), VQ_PKQ_PROGRAM},
            Path("output.txt"));
    }
    // The program's icon docked in the tray and then its main window, waited for; the main window
    // is empty when either does not come (a picture is taken).
    struct IconAndWindow {
        std::string icon;
        std::string main;
    };
    IconAndWindow WaitForIconAndWindow(const std::string& picturePrefix) const {
        const std::string title = CAutomationApp::kAppName;
        IconAndWindow found;
        found.icon = display->WaitForDockedIcon(title, 30);
        if (found.icon.empty()) {
            Picture(picturePrefix + "-no-icon");
            return found;
        }
        found.main = display->WaitForWindow(title, 30, [&](const std::string& window) {
            return window != found.icon && OwnedBy("")(window);
        });
        if (found.main.empty())
            Picture(picturePrefix + "-no-window");
        return found;
    }
    // Minimises the window and left-clicks the icon: true when the window is back on the screen
    // (a picture is taken when it did not go or did not come back).
    bool MinimiseAndRestoreByIcon(const std::string& main, const std::string& icon,
                                  const std::string& picturePrefix) const {
        if (display->Run({"xdotool", "windowminimize", main}).exitCode != 0 ||
            !display->WaitUntilGone(main, 60)) {
            Picture(picturePrefix + "-not-minimised");
            return false;
        }
        if (display->ClickMiddle(icon, 1) &&
            vqtest::WaitFor([&] { return display->IsViewable(main); }, std::chrono::seconds(60)))
            return true;
        Picture(picturePrefix + "-not-restored");
        return false;
    }
    // A tip window of a program on the display.
    bool IsToolTip(const std::string& window) const {
        const std::string type = display->Run({"xprop", "-id", window, "_NET_WM_WINDOW_TYPE"}).output;
        return type.find("_NET_WM_WINDOW_TYPE_TOOLTIP") != std::string::npos;
    }
    // Orders enough for a run that prints for many seconds, on a fast machine too.
    static constexpr int kPrintedOrders = 300;
    // Orders enough for an import of some seconds.
    static constexpr int kCancelledOrders = 2000;
    // Orders each start of the closing test fetches: its run prints for a while.
    static constexpr int kClosedRunOrders = 100;
    std::string RunLog() const { return vqtest::ReadWholeFile(Path("box/program/QuarlLog.txt")); }
    bool RunLogHas(const std::string& text) const { return RunLog().find(text) != std::string::npos; }
    int RunLogCount(const std::string& text) const {
        const std::string log = RunLog();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    // The site check over the sandbox's order file: every order stored is stored once and whole
    // (with all of them there when all is set). Its output, "" when it passed.
    std::string CheckSite(bool all) const {
        std::vector<std::string> command = {VQ_CHECK_PROGRAM, Path("box"), Path("orders.txt")};
        if (all)
            command.push_back("--expect-all");
        const vqtest::ProgramResult check = vqtest::RunProgram(command);
        return check.exitCode == 0 ? std::string() : check.output;
    }
    // The results mails the local SMTP server received, their subjects and bodies.
    std::vector<std::string> Mails() const {
        std::vector<std::string> mails;
        if (fs::exists(Path("mail")))
            for (const auto& entry : fs::directory_iterator(Path("mail")))
                if (entry.path().extension() == ".eml")
                    mails.push_back(vqtest::ReadWholeFile(entry.path().string()));
        return mails;
    }
    // The middle of the main window's "Run Now" / "Cancel Run" button, where its template puts it,
    // from the window's corner.
    static std::pair<std::string, std::string> RunNowButton(const vqtest::WindowGeometry& window) {
        return {std::to_string(window.width * 171 / 440), std::to_string(window.height * 40 / 196)};
    }
    bool RunOver() const {
        return RunLogHas("Run completed successfully") || RunLogHas("Run Failed") ||
               RunLogHas("Run cancelled");
    }

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
    std::unique_ptr<vqtest::LoopbackServer> ftp;
    std::unique_ptr<vqtest::LoopbackServer> smtp;
};

TEST_F(SchedulerOnDisplayTest, TheWindowOpensWorksByKeysAndClosesThroughItsCaption) {
    const std::string title = CAutomationApp::kAppName;
    EXPECT_TRUE(TrayTakesIcons()) << "the window manager's tray takes tray icons";

    const pid_t scheduler = display->StartProgram({VQ_PKQ_PROGRAM}, Path("output.txt"));
    ASSERT_GT(scheduler, 0);
    const std::string main = display->WaitForWindow(title, 30, OwnedBy(""));
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();

    // A fresh installation: the hint comes over the window once that is up.
    const std::string hint = display->WaitForWindow(title, 30, Besides(main));
    ASSERT_NE(hint, "") << Picture("no-hint");
    Picture("1-first-start-hint", hint);
    ASSERT_TRUE(display->TypeKeys(hint, "Return"));
    ASSERT_TRUE(display->WaitUntilGone(hint, 30)) << Picture("hint-stays");

    const std::string mainPicture = Picture("2-main-window");
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());
    EXPECT_GE(where->x, 0);
    EXPECT_GE(where->y, 0);
    EXPECT_LE(where->x + where->width, vqtest::XDisplay::kWidth);
    EXPECT_LE(where->y + where->height, vqtest::XDisplay::kHeight);
    EXPECT_GE(where->width, 300);
    EXPECT_GE(where->height, 200);
    EXPECT_GE(ColoursIn(mainPicture, *where), 16u) << "the window's buttons, texts and list are drawn";

    // Alt+O is the Options button; in the Options window Alt+N makes a new task.
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    const std::string options = display->WaitForWindow("Options", 30, OwnedBy(main));
    ASSERT_NE(options, "") << Picture("no-options");
    ASSERT_TRUE(display->TypeKeys(options, "alt+n"));
    const std::string task = display->WaitForWindow("Task to run", 30, OwnedBy(options));
    ASSERT_NE(task, "") << Picture("no-task");
    Picture("3-task-window", task);
    ASSERT_TRUE(display->TypeKeys(task, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(task, 30)) << Picture("task-stays");
    Picture("4-options-window", options);
    ASSERT_TRUE(display->TypeKeys(options, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(options, 30)) << Picture("options-stay");

    // The caption's close (Alt+F4 is the window manager's) asks; Yes ends the program.
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow(title, 30, Besides(main));
    ASSERT_NE(question, "") << Picture("no-question");
    Picture("5-close-question", question);
    ASSERT_TRUE(display->TypeKeysUntilGone(question, "alt+y", 60)) << Picture("question-stays");
    EXPECT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("still-running") << "\n" << Output();

    std::string notices;
    for (const std::string& notice : vqtest::PeekSchedulerNotices(CAutomationNotices::ProgramFolder()))
        notices += notice + "\n";
    EXPECT_EQ(notices.find("!RVT2!"), std::string::npos) << notices;
}

// The tray icon clicked where it docks in the window manager's tray, as a person would. The right
// button shows the tray menu at the icon and its commands work; while a window of the program is
// open over the main one they are all greyed. The left button brings the minimised window back
// where it was.
TEST_F(SchedulerOnDisplayTest, TheTrayIconAnswersBothButtons) {
    const std::string title = CAutomationApp::kAppName;
    ASSERT_TRUE(TrayTakesIcons()) << "the window manager's tray takes tray icons";
    const pid_t scheduler = display->StartProgram({VQ_PKQ_PROGRAM}, Path("output.txt"));
    ASSERT_GT(scheduler, 0);
    const IconAndWindow found = WaitForIconAndWindow("tray");
    const std::string& icon = found.icon;
    const std::string& main = found.main;
    ASSERT_NE(main, "") << Output();
    const std::string hint = display->WaitForWindow(title, 30, NoneOf({main, icon}));
    ASSERT_NE(hint, "") << Picture("tray-no-hint");
    ASSERT_TRUE(display->TypeKeys(hint, "Return"));
    ASSERT_TRUE(display->WaitUntilGone(hint, 30)) << Picture("tray-hint-stays");
    const auto iconAt = display->Geometry(icon);
    ASSERT_TRUE(iconAt.has_value());

    // A right click: the menu comes up at the icon, with the keyboard in it.
    auto rightClick = [&](const std::string& picture) {
        EXPECT_TRUE(display->ClickMiddle(icon, 3));
        const std::string menu = display->WaitForAnyWindow(title, 30, [&](const std::string& window) {
            return NoneOf({main, icon})(window) && OwnedBy(main)(window);
        });
        if (menu.empty())
            return menu;
        Picture(picture, menu);
        const auto menuAt = display->Geometry(menu);
        EXPECT_TRUE(menuAt.has_value());
        if (menuAt) {
            // Qt keeps a menu on the screen and off the tray: it opens up and to the left of
            // the pointer, its corner at the pointer or a few pixels from it.
            const int x = iconAt->x + iconAt->width / 2;
            const int y = iconAt->y + iconAt->height / 2;
            const int apartX = std::max({menuAt->x - x, x - (menuAt->x + menuAt->width), 0});
            const int apartY = std::max({menuAt->y - y, y - (menuAt->y + menuAt->height), 0});
            EXPECT_LE(apartX, 4) << "menu at " << menuAt->x << "," << menuAt->y;
            EXPECT_LE(apartY, vqtest::XDisplay::kTrayHeight) << "menu at " << menuAt->x << "," << menuAt->y;
        }
        return menu;
    };
    auto press = [&](const std::string& keys) {
        return display->Run({"xdotool", "key", keys}).exitCode == 0;
    };

    // Options: the Options window opens over the main one.
    std::string menu = rightClick("tray-1-menu");
    ASSERT_NE(menu, "") << Picture("tray-no-menu") << "\n" << Output();
    ASSERT_TRUE(press("o"));
    const std::string options = display->WaitForWindow("Options", 30, OwnedBy(main));
    ASSERT_NE(options, "") << Picture("tray-no-options");
    EXPECT_TRUE(display->WaitUntilGone(menu, 30));

    // With the Options window open every command is greyed: "&Close" does not end the program.
    menu = rightClick("tray-2-menu-greyed");
    ASSERT_NE(menu, "") << Picture("tray-no-greyed-menu");
    ASSERT_TRUE(press("c"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(display->IsRunning(scheduler)) << Output();
    EXPECT_TRUE(display->IsViewable(options));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(display->WaitUntilGone(menu, 30)) << Picture("tray-greyed-menu-stays");
    EXPECT_TRUE(display->IsViewable(options)) << "Escape closed the menu alone";
    ASSERT_TRUE(display->TypeKeys(options, "Escape"));
    ASSERT_TRUE(display->WaitUntilGone(options, 30)) << Picture("tray-options-stay");

    // Start Scheduler: a fresh installation's paused schedule starts.
    EXPECT_EQ(PostedStatus(), "Scheduler not running");
    menu = rightClick("tray-3-menu-paused");
    ASSERT_NE(menu, "") << Picture("tray-no-menu-to-start");
    ASSERT_TRUE(press("s"));
    EXPECT_TRUE(
        vqtest::WaitFor([] { return PostedStatus() != "Scheduler not running"; }, std::chrono::seconds(30)))
        << PostedStatus();
    EXPECT_TRUE(display->WaitUntilGone(menu, 30));

    // The left button: the minimised window comes back where it was.
    const auto before = display->Geometry(main);
    ASSERT_TRUE(before.has_value());
    EXPECT_TRUE(MinimiseAndRestoreByIcon(main, icon, "tray"));
    Picture("tray-4-restored", main);
    const auto after = display->Geometry(main);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->y, before->y);
    EXPECT_EQ(after->width, before->width);
    EXPECT_EQ(after->height, before->height);

    // Close ends the program without asking.
    menu = rightClick("tray-5-menu-running");
    ASSERT_NE(menu, "") << Picture("tray-no-menu-to-close");
    ASSERT_TRUE(press("c"));
    EXPECT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("tray-still-running") << "\n" << Output();
    EXPECT_EQ(PostedStatus(), "");
}

// A run of a long order file, with the window open: the window answers as the run works. Pictures
// a second apart show new lines in the list, the program buttons are greyed, and a click on one
// made meanwhile starts nothing, then or after the run.
TEST_F(SchedulerOnDisplayTest, ALongRunShowsItsLinesAsItGoesAndTakesNoClickMeanwhile) {
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup)";
    // Long enough for several pictures on a fast machine: the run's list costs little now.
    ASSERT_EQ(MakeRunSandbox(15000, "off"), "");
    // The main program's button starts this stand-in, which records that it ran.
    fs::copy_file(VQ_STANDIN_PROGRAM, Path("box/program/VQ_FNKD"));
    const std::string log = Path("box/program/QuarlLog.txt");
    auto logHas = [&](const std::string& text) { return RunLogHas(text); };

    const pid_t scheduler = StartSandboxScheduler();
    ASSERT_GT(scheduler, 0);
    const std::string main = display->WaitForWindow(CAutomationApp::kAppName, 30, OwnedBy(""));
    ASSERT_NE(main, "") << Picture("run-no-window") << "\n" << Output();
    for (int i = 0; i < 300 && !logHas("Downloading orders"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(logHas("Downloading orders")) << Picture("run-not-started") << vqtest::ReadWholeFile(log);
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());

    // The program button, where the window's template puts it (its middle, in the window's units,
    // from the window's corner).
    const int buttonX = where->width * 332 / 440;
    const int buttonY = where->height * 183 / 196;
    // The list, between the buttons at the top and those at the bottom.
    const vqtest::WindowGeometry listArea{where->x + where->width * 10 / 440,
                                          where->y + where->height * 55 / 196, where->width * 420 / 440,
                                          where->height * 110 / 196};
    std::vector<QImage> pictures;
    bool clicked = false;
    while (pictures.size() < 30 && !logHas("Orders Imported") && !logHas("Run Failed")) {
        const std::string png = Picture("run-" + std::to_string(pictures.size()));
        pictures.emplace_back(QString::fromStdString(png));
        if (pictures.size() == 2) {
            display->Run({"xdotool", "mousemove", "--window", main, std::to_string(buttonX),
                          std::to_string(buttonY), "click", "1"});
            clicked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    ASSERT_TRUE(clicked) << "the run was over before a second picture";
    ASSERT_GE(pictures.size(), 4u) << "a run long enough to look at";
    auto listChanged = [&](const QImage& before, const QImage& after) {
        for (int y = listArea.y; y < listArea.y + listArea.height; ++y)
            for (int x = listArea.x; x < listArea.x + listArea.width; ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    return true;
        return false;
    };
    size_t changes = 0;
    for (size_t i = 1; i < pictures.size(); ++i)
        changes += listChanged(pictures[i - 1], pictures[i]) ? 1 : 0;
    EXPECT_GE(changes + 1, pictures.size() - 1) << "new lines in the pictures a second apart";

    // Until the run is over, and a moment after: nothing started by the click.
    for (int i = 0; i < 3000 && !logHas("Run completed successfully") && !logHas("Run Failed"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("run-after");
    EXPECT_FALSE(logHas("Running Fennick Order Processing")) << vqtest::ReadWholeFile(log);
    EXPECT_TRUE(vqtest::StandInRuns(Path("box/program"), "VQ_FNKD").empty());

    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow(CAutomationApp::kAppName, 30, Besides(main));
    ASSERT_NE(question, "") << Picture("run-no-question");
    ASSERT_TRUE(display->TypeKeysUntilGone(question, "alt+y", 60)) << Picture("question-stays");
    EXPECT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("run-still-running") << "\n" << Output();
}

// The tray icon while a run prints its orders' documents: the run's step holds the window's thread
// for many seconds, most of them waiting for the renderer. The pointer resting on the icon brings
// up the run's state as its tip; a right click opens the menu with the run's commands greyed; a
// left click brings the minimised window back; and "&Close" ends the program. Each comes while
// the run goes on.
TEST_F(SchedulerOnDisplayTest, TheTrayIconAnswersDuringALongRun) {
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup)";
    const std::string title = CAutomationApp::kAppName;
    ASSERT_TRUE(TrayTakesIcons()) << "the window manager's tray takes tray icons";
    ASSERT_EQ(MakeRunSandbox(kPrintedOrders, "on"), "");
    const pid_t scheduler = StartSandboxScheduler();
    ASSERT_GT(scheduler, 0);
    const IconAndWindow found = WaitForIconAndWindow("long");
    const std::string& icon = found.icon;
    const std::string& main = found.main;
    ASSERT_NE(main, "") << Output();
    ASSERT_TRUE(vqtest::WaitFor([&] { return RunLogHas("Downloading orders"); }, std::chrono::seconds(60)))
        << Picture("long-not-started") << RunLog();
    const auto iconAt = display->Geometry(icon);
    ASSERT_TRUE(iconAt.has_value());
    const std::string iconX = std::to_string(iconAt->x + iconAt->width / 2);
    const std::string iconY = std::to_string(iconAt->y + iconAt->height / 2);

    // The pointer rests on the icon: its tip names the run's state.
    ASSERT_EQ(display->Run({"xdotool", "mousemove", iconX, iconY}).exitCode, 0);
    const std::string tip = display->WaitForAnyWindow(title, 60, [&](const std::string& window) {
        return NoneOf({main, icon})(window) && IsToolTip(window);
    });
    ASSERT_NE(tip, "") << Picture("long-no-tip");
    Picture("long-1-tip");
    EXPECT_FALSE(RunOver()) << "the tip came during the run";
    ASSERT_EQ(display->Run({"xdotool", "mousemove", "0", "0"}).exitCode, 0);
    EXPECT_TRUE(display->WaitUntilGone(tip, 30)) << Picture("long-tip-stays");

    // A right click: the menu, its run commands greyed; Options cannot be chosen.
    ASSERT_TRUE(display->ClickMiddle(icon, 3));
    const std::string menu = display->WaitForAnyWindow(title, 60, [&](const std::string& window) {
        return NoneOf({main, icon, tip})(window) && OwnedBy(main)(window);
    });
    ASSERT_NE(menu, "") << Picture("long-no-menu") << "\n" << Output();
    Picture("long-2-menu-greyed", menu);
    EXPECT_FALSE(RunOver()) << "the menu came during the run";
    ASSERT_EQ(display->Run({"xdotool", "key", "o"}).exitCode, 0);
    ASSERT_EQ(display->Run({"xdotool", "key", "Escape"}).exitCode, 0);
    EXPECT_TRUE(display->WaitUntilGone(menu, 60)) << Picture("long-menu-stays");
    EXPECT_TRUE(display->VisibleWindows("Options").empty()) << Picture("long-options-opened");

    // A left click brings the minimised window back.
    EXPECT_TRUE(MinimiseAndRestoreByIcon(main, icon, "long"));
    Picture("long-3-restored", main);
    EXPECT_FALSE(RunOver()) << "the window came back during the run";

    // "&Close" is there during the run: the program ends.
    ASSERT_TRUE(display->ClickMiddle(icon, 3));
    const std::string closing = display->WaitForAnyWindow(title, 60, [&](const std::string& window) {
        return NoneOf({main, icon, tip, menu})(window) && OwnedBy(main)(window);
    });
    ASSERT_NE(closing, "") << Picture("long-no-menu-to-close");
    EXPECT_FALSE(RunOver()) << "the menu came during the run";
    ASSERT_EQ(display->Run({"xdotool", "key", "c"}).exitCode, 0);
    EXPECT_EQ(display->WaitExit(scheduler, 300), 0) << Picture("long-still-running") << "\n" << Output();
    EXPECT_TRUE(display->VisibleWindows("Options").empty());
}

// Cancel Run on a run of some thousands of orders fetched by FTP and printed: clicked during the
// import, and pressed as Alt+R during the next run's printing. Each is answered at once and the
// run ends "Run cancelled" within seconds, with its results mail; the next run stores what was
// left, and every order of the file is stored once with all its lines.
TEST_F(SchedulerOnDisplayTest, CancelRunStopsTheImportAndThePrintingWithinSeconds) {
    if (!vqtest::LoopbackServer::FtpAvailable() || !vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "python3-pyftpdlib or aiosmtpd is not installed (scripts/setup)";
    fs::create_directories(Path("mail"));
    vqtest::SmtpServerOptions mailOptions;
    mailOptions.mailFolder = Path("mail");
    smtp = vqtest::StartSmtpServer(mailOptions);
    ASSERT_NE(smtp, nullptr);
    ASSERT_EQ(MakeRunSandbox(kCancelledOrders, "on", smtp->Port()), "");
    // The server's copy goes once all its orders are stored.
    fs::copy_file(Path("ftp/orders.txt"), Path("orders.txt"));
    const pid_t scheduler = StartSandboxScheduler();
    ASSERT_GT(scheduler, 0);
    const std::string main = display->WaitForWindow(CAutomationApp::kAppName, 30, OwnedBy(""));
    ASSERT_NE(main, "") << Picture("cancel-no-window") << "\n" << Output();
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());
    const auto [buttonX, buttonY] = RunNowButton(*where);
    using Clock = std::chrono::steady_clock;
    auto waitForCount = [&](const std::string& text, int count, int seconds) {
        return vqtest::WaitFor([&] { return RunLogCount(text) >= count; }, std::chrono::seconds(seconds),
                               std::chrono::milliseconds(50));
    };

    // During the import: a click on the button.
    ASSERT_TRUE(waitForCount("Checking each line conforms to format found", 1, 120))
        << Picture("cancel-no-import") << RunLog();
    ASSERT_EQ(
        display->Run({"xdotool", "mousemove", "--window", main, buttonX, buttonY, "click", "1"}).exitCode, 0);
    Clock::time_point clicked = Clock::now();
    EXPECT_TRUE(waitForCount("Cancel Run: the run stops", 1, 5))
        << Picture("cancel-not-answered") << RunLog();
    Picture("cancel-1-cancelled", main);
    ASSERT_TRUE(waitForCount("Run cancelled", 1, 60)) << Picture("cancel-import-goes-on") << RunLog();
    EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(10));
    EXPECT_EQ(RunLogCount("The import stopped before order"), 1) << RunLog();
    EXPECT_EQ(RunLogCount("Orders Imported"), 1) << RunLog();
    EXPECT_EQ(RunLogCount("Printing Invoice"), 0) << "no step after a stopped import";
    EXPECT_EQ(RunLogCount("the order steps of"), 1) << RunLog();
    EXPECT_EQ(CheckSite(false), "") << "the orders stored before the stop are whole";
    EXPECT_NE(CheckSite(true), "") << "some orders are left for the next run";

    // The next run stores the rest and prints: Alt+R during its printing.
    ASSERT_TRUE(waitForCount("Printing Invoice", 1, 300)) << Picture("cancel-no-printing") << RunLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(display->TypeKeys(main, "alt+r"));
    clicked = Clock::now();
    ASSERT_TRUE(waitForCount("Run cancelled", 2, 60)) << Picture("cancel-printing-goes-on") << RunLog();
    EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(10));
    Picture("cancel-2-cancelled", main);
    EXPECT_EQ(RunLogCount("Printing stopped"), 1) << RunLog();
    EXPECT_EQ(RunLogCount("the order steps of"), 2) << "both runs left the steps for the next" << RunLog();
    EXPECT_EQ(RunLogCount("Run Failed"), 0) << RunLog();
    EXPECT_EQ(CheckSite(true), "") << "every order stored once with its lines";
    // Both cancelled runs stored orders: each mails its results.
    EXPECT_TRUE(vqtest::WaitFor([&] { return Mails().size() >= 2; }, std::chrono::seconds(30)));
    for (const std::string& mail : Mails()) {
        EXPECT_NE(mail.find("Run cancelled"), std::string::npos) << mail;
        EXPECT_EQ(mail.find("Error!"), std::string::npos) << mail;
    }

    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow(CAutomationApp::kAppName, 30, Besides(main));
    ASSERT_NE(question, "") << Picture("cancel-no-question");
    ASSERT_TRUE(display->TypeKeysUntilGone(question, "alt+y", 60)) << Picture("question-stays");
    EXPECT_EQ(display->WaitExit(scheduler, 120), 0) << Picture("cancel-still-running") << "\n" << Output();
}

// However the scheduler is closed during a run (the tray's "&Close", the close button after its
// question, the session ending with SIGHUP or SIGTERM), the run is cancelled first: it ends
// "Run cancelled" with its results mail, then the program ends cleanly, and no run is left for the
// next start to call unfinished. Each start fetches new orders and is closed while it prints them.
TEST_F(SchedulerOnDisplayTest, ClosingDuringARunCancelsItWithItsMailAndLeavesNothingUnfinished) {
    if (!vqtest::LoopbackServer::FtpAvailable() || !vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "python3-pyftpdlib or aiosmtpd is not installed (scripts/setup)";
    ASSERT_TRUE(TrayTakesIcons()) << "the window manager's tray takes tray icons";
    fs::create_directories(Path("mail"));
    vqtest::SmtpServerOptions mailOptions;
    mailOptions.mailFolder = Path("mail");
    smtp = vqtest::StartSmtpServer(mailOptions);
    ASSERT_NE(smtp, nullptr);
    ASSERT_EQ(MakeRunSandbox(kClosedRunOrders, "on", smtp->Port()), "");
    const std::string runLines = Path("box/program/Run lines");
    auto leftRuns = [&] {
        size_t count = 0;
        if (fs::exists(runLines))
            for (const auto& entry : fs::directory_iterator(runLines))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    };
    enum class Way { TrayClose, CloseButton, SessionEnd, Sigterm, UnattendedSigterm };
    const struct {
        const char* what;
        Way way;
    } cases[] = {{"the tray's Close", Way::TrayClose},
                 {"the close button and its question", Way::CloseButton},
                 {"the session ending", Way::SessionEnd},
                 {"SIGTERM", Way::Sigterm},
                 {"SIGTERM without a window", Way::UnattendedSigterm}};
    int cancelled = 0;
    long first = 1001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New orders for this start's run, so that its results are mailed.
        first += kClosedRunOrders;
        ASSERT_EQ(vqtest::RunProgram({VQ_SITE_TOOL, "orders-file", Path("ftp/orders.txt"),
                                      std::to_string(kClosedRunOrders), "--first", std::to_string(first)})
                      .exitCode,
                  0);
        const size_t mailsBefore = Mails().size();
        const int printingBefore = RunLogCount("Printing Invoice");
        const bool unattended = c.way == Way::UnattendedSigterm;
        const pid_t scheduler =
            unattended
                ? display->StartProgram({"/bin/sh", "-c", ". \"$0/env.sh\" && exec \"$1\" --unattended",
                                         Path("box"), VQ_PKQ_PROGRAM},
                                        Path("output.txt"))
                : StartSandboxScheduler();
        ASSERT_GT(scheduler, 0);
        const IconAndWindow found = unattended ? IconAndWindow{} : WaitForIconAndWindow("close");
        ASSERT_TRUE(unattended || !found.main.empty()) << Output();
        ASSERT_TRUE(vqtest::WaitFor([&] { return RunLogCount("Printing Invoice") > printingBefore; },
                                    std::chrono::seconds(120), std::chrono::milliseconds(50)))
            << Picture("close-no-printing") << RunLog();
        switch (c.way) {
        case Way::TrayClose: {
            ASSERT_TRUE(display->ClickMiddle(found.icon, 3));
            const std::string menu =
                display->WaitForAnyWindow(CAutomationApp::kAppName, 60, [&](const std::string& w) {
                    return NoneOf({found.main, found.icon})(w) && OwnedBy(found.main)(w);
                });
            ASSERT_NE(menu, "") << Picture("close-no-menu");
            ASSERT_EQ(display->Run({"xdotool", "key", "c"}).exitCode, 0);
            break;
        }
        case Way::CloseButton: {
            ASSERT_TRUE(display->TypeKeys(found.main, "alt+F4"));
            const std::string question =
                display->WaitForWindow(CAutomationApp::kAppName, 30, Besides(found.main));
            ASSERT_NE(question, "") << Picture("close-no-question");
            Picture("close-question", question);
            ASSERT_TRUE(display->TypeKeysUntilGone(question, "alt+y", 60)) << Picture("question-stays");
            break;
        }
        case Way::SessionEnd:
            ASSERT_EQ(kill(scheduler, SIGHUP), 0);
            break;
        case Way::Sigterm:
        case Way::UnattendedSigterm:
            ASSERT_EQ(kill(scheduler, SIGTERM), 0);
            break;
        }
        EXPECT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("close-still-running") << "\n" << Output();
        EXPECT_EQ(RunLogCount("Run cancelled"), ++cancelled) << RunLog();
        EXPECT_EQ(leftRuns(), 0u) << "no run left unfinished";
        const std::vector<std::string> mails = Mails();
        ASSERT_EQ(mails.size(), mailsBefore + 1) << RunLog();
        EXPECT_NE(mails.back().find("Run cancelled"), std::string::npos) << mails.back();
    }
    EXPECT_EQ(RunLogCount("did not finish"), 0) << RunLog();
    for (const std::string& mail : Mails())
        EXPECT_EQ(mail.find("did not finish"), std::string::npos) << mail;
}

// F1 in the main window and in a task window, pressed on the display, opens each window's help page
// with the desktop's opener (a stand-in that writes down what it was given).
// The scheduler runs with a task importing into the site open in the order list, and the order
// list's File > Sites renames that site. The scheduler never heard of the rename from the window
// that made it: its Options OK, Start then Pause keep the task on the new name in the settings, and
// Run Now imports into the renamed site.
TEST_F(SchedulerOnDisplayTest, ASiteRenamedInTheOrderListIsTheOneTheRunningSchedulerSavesAndRuns) {
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup)";
    const std::string title = CAutomationApp::kAppName;
    ASSERT_EQ(MakeRunSandbox(5, "off"), "");
    // Nothing runs by itself, and the order list starts without its first-start questions and
    // closes without its backup.
    fs::remove(Path("ftp/orders.txt"));
    ASSERT_EQ(SandboxSetting("\\Scheduler Options", "#Schedule Runs", "0"), "");
    ASSERT_EQ(SandboxSetting("\\My Shop", "#FirstStartDone", "1"), "");
    ASSERT_EQ(SandboxSetting("", "#DBMainMode", "2"), "");
    ASSERT_EQ(SandboxSetting("\\Scheduler Options", "TaskSite0"), "My Shop");

    const pid_t scheduler = StartSandboxScheduler();
    ASSERT_GT(scheduler, 0);
    const std::string main = display->WaitForWindow(title, 60, OwnedBy(""));
    ASSERT_NE(main, "") << Picture("rename-no-scheduler") << "\n" << Output();

    const std::string fnkd = (fs::path(VQ_PKQ_PROGRAM).parent_path() / "VQ_FNKD").string();
    const pid_t orders = StartInSandbox(fnkd);
    ASSERT_GT(orders, 0);
    // Tips the order list shows at its start are closed as they come.
    auto orderWindow = [&](const std::string& site) {
        std::string found;
        vqtest::WaitFor(
            [&] {
                found = display->WaitForWindow("^Fennick Order Processing - " + site + "$", 0.5,
                                               display->AtLeastWide(600));
                bool tips = false;
                for (const std::string& tip : display->VisibleWindows("^Fennick Order Processing$")) {
                    if (!display->IsViewable(tip))
                        continue;
                    tips = true;
                    display->TypeKeys(tip, "Return");
                    display->WaitUntilGone(tip, 5);
                }
                return !found.empty() && !tips;
            },
            std::chrono::seconds(180), std::chrono::milliseconds(200));
        return found;
    };
    const std::string list = orderWindow("My Shop");
    ASSERT_NE(list, "") << Picture("rename-no-order-list") << "\n"
                        << vqtest::ReadWholeFile(Path("VQ_FNKD-output.txt"));

    // File > Sites > Rename, answered by keys as a person would.
    ASSERT_TRUE(display->TypeKeys(list, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(list, "s"));
    const std::string sites = display->WaitForWindow("^Sites$", 60, OwnedBy(list));
    ASSERT_NE(sites, "") << Picture("rename-no-sites");
    ASSERT_TRUE(display->TypeKeys(sites, "alt+r"));
    std::string name;
    vqtest::WaitFor(
        [&] {
            name = display->WaitForWindow("^Rename Site$", 0.5);
            // "Make sure that other users are not using this site" comes first.
            for (const std::string& warning : display->VisibleWindows("^Fennick Order Processing$"))
                if (name.empty() && display->IsViewable(warning))
                    display->TypeKeys(warning, "Return");
            return !name.empty();
        },
        std::chrono::seconds(60));
    ASSERT_NE(name, "") << Picture("rename-no-rename-window");
    ASSERT_TRUE(display->TypeKeys(name, "ctrl+a"));
    ASSERT_EQ(display->Run({"xdotool", "type", "--delay", "30", "Outlet Shop"}).exitCode, 0);
    ASSERT_TRUE(display->TypeKeys(name, "Return"));
    ASSERT_TRUE(display->WaitUntilGone(name, 60)) << Picture("rename-stays");
    ASSERT_TRUE(display->TypeKeys(sites, "Escape"));
    // The site change opens the order window again, under the new name.
    const std::string renamed = orderWindow("Outlet Shop");
    ASSERT_NE(renamed, "") << Picture("rename-order-list-not-renamed");
    ASSERT_EQ(SandboxSetting("\\Scheduler Options", "TaskSite0"), "Outlet Shop");

    // Options, then OK. The order window reopened under its new name may still take the focus
    // between the scheduler's activation and the key, so the key is typed again until it lands.
    std::string options;
    for (int attempt = 0; attempt < 4 && options.empty(); ++attempt) {
        ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
        options = display->WaitForWindow("Options", 15, OwnedBy(main));
    }
    ASSERT_NE(options, "") << Picture("rename-no-options");
    Picture("rename-1-options", options);
    ASSERT_TRUE(display->TypeKeys(options, "Return"));
    ASSERT_TRUE(display->WaitUntilGone(options, 60)) << Picture("rename-options-stay");
    EXPECT_EQ(SandboxSetting("\\Scheduler Options", "TaskSite0"), "Outlet Shop") << "after Options OK";

    // Start Scheduler, then Pause Scheduler.
    ASSERT_TRUE(display->TypeKeys(main, "alt+s"));
    ASSERT_TRUE(
        vqtest::WaitFor([&] { return SandboxSetting("\\Scheduler Options", "#Schedule Runs") == "1"; },
                        std::chrono::seconds(60)));
    ASSERT_TRUE(display->TypeKeys(main, "alt+p"));
    ASSERT_TRUE(
        vqtest::WaitFor([&] { return SandboxSetting("\\Scheduler Options", "#Schedule Runs") == "0"; },
                        std::chrono::seconds(60)));
    EXPECT_EQ(SandboxSetting("\\Scheduler Options", "TaskSite0"), "Outlet Shop") << "after Start and Pause";

    // Run Now fetches five orders into the renamed site.
    ASSERT_EQ(vqtest::RunProgram({VQ_SITE_TOOL, "orders-file", Path("ftp/orders.txt"), "5"}).exitCode, 0);
    const size_t before = RunLog().size();
    ASSERT_TRUE(display->TypeKeys(main, "alt+r"));
    const auto thisRun = [&] { return RunLog().substr(std::min(before, RunLog().size())); };
    ASSERT_TRUE(vqtest::WaitFor(
        [&] {
            const std::string run = thisRun();
            return run.find("Run completed successfully") != std::string::npos ||
                   run.find("Run Failed") != std::string::npos;
        },
        std::chrono::seconds(120)))
        << Picture("rename-run-not-over") << thisRun();
    Picture("rename-2-run-now", main);
    EXPECT_NE(thisRun().find("Run completed successfully"), std::string::npos) << thisRun();
    EXPECT_EQ(thisRun().find("could not be opened"), std::string::npos) << thisRun();
    EXPECT_FALSE(fs::exists(Path("ftp/orders.txt"))) << "the orders were fetched";
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(Path("box/program/websites/Outlet Shop/VQ_Orders.mdb")), "5");
    EXPECT_EQ(SandboxSetting("\\Scheduler Options", "TaskSite0"), "Outlet Shop");

    ASSERT_TRUE(display->TypeKeys(renamed, "alt+F4"));
    EXPECT_EQ(display->WaitExit(orders, 120), 0) << Picture("rename-order-list-stays");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow(title, 30, Besides(main));
    ASSERT_NE(question, "") << Picture("rename-no-question");
    ASSERT_TRUE(display->TypeKeysUntilGone(question, "alt+y", 60)) << Picture("question-stays");
    EXPECT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("rename-still-running") << "\n" << Output();
    EXPECT_EQ(SandboxSetting("\\Scheduler Options", "TaskSite0"), "Outlet Shop") << "after both closed";
    EXPECT_EQ(SandboxSetting("", "Last Site"), "Outlet Shop");
}

TEST_F(SchedulerOnDisplayTest, F1OpensEachWindowsHelpPage) {
    fs::copy(VQ_HELP_FOLDER, ProgramFolder() + "/Help", fs::copy_options::recursive);
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
    vqtest::ScopedEnv path;
    path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    const std::string title = CAutomationApp::kAppName;
    const pid_t scheduler = display->StartProgram({VQ_PKQ_PROGRAM}, Path("output.txt"));
    ASSERT_GT(scheduler, 0);
    const std::string main = display->WaitForWindow(title, 30, OwnedBy(""));
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const std::string hint = display->WaitForWindow(title, 30, Besides(main));
    ASSERT_NE(hint, "") << Picture("no-hint");
    ASSERT_TRUE(display->TypeKeys(hint, "Return"));
    ASSERT_TRUE(display->WaitUntilGone(hint, 30)) << Picture("hint-stays");
    const auto opened = [&](size_t count) {
        return vqtest::WaitForStandInRuns(Path("bin"), "xdg-open", count);
    };
    const std::string help = ProgramFolder() + "/Help/";

    ASSERT_TRUE(display->TypeKeys(main, "F1"));
    EXPECT_EQ(opened(1), (std::vector<std::vector<std::string>>{{help + "Scheduler.html"}})) << Output();
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    const std::string options = display->WaitForWindow("Options", 30, OwnedBy(main));
    ASSERT_NE(options, "") << Picture("no-options");
    ASSERT_TRUE(display->TypeKeys(options, "alt+n"));
    const std::string task = display->WaitForWindow("Task to run", 30, OwnedBy(options));
    ASSERT_NE(task, "") << Picture("no-task");
    ASSERT_TRUE(display->TypeKeys(task, "F1"));
    EXPECT_EQ(opened(2), (std::vector<std::vector<std::string>>{{help + "Scheduler.html"},
                                                                {help + "SchedulerTasks.html"}}))
        << Output();
    EXPECT_EQ(display->VisibleWindows("^Fennick Order Processing$").size(), 0u) << Picture("help-box");
    ASSERT_TRUE(display->TypeKeys(task, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(task, 30)) << Picture("task-stays");
    ASSERT_TRUE(display->TypeKeys(options, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(options, 30)) << Picture("options-stay");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow(title, 30, Besides(main));
    ASSERT_NE(question, "") << Picture("no-question");
    ASSERT_TRUE(display->TypeKeysUntilGone(question, "alt+y", 60)) << Picture("question-stays");
    EXPECT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("still-running") << "\n" << Output();
}

} // namespace
