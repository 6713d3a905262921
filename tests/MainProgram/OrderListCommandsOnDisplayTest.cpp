// VQ_FNKD's order-list window on a real X display (Xvfb), with only the windows and message boxes
// the program installs itself: the test answers each window as a user does, with keys and clicks.
// The e-mail run's confirmations and results, the tracking run's questions and results, and every
// command of the menus and buttons come up and wait for their answer; none closes unseen.
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "../Main/mail/TrackingServer.h"
#include "../Main/orders/CustomerMailSite.h"
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/ProductVersionTable.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/mail/EmailCustomersPage.h"
#include "MainProgram/MainProgramApp.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/ScreenPictures.h"
#include "support/StandInProgram.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kOcMainTitle[] = "^Fennick Order Processing - My Shop$";
// The program's message boxes, its hints and its start's progress window.
constexpr char kOcProgramTitle[] = "^Fennick Order Processing$";
// This long only when something is wrong: a loaded two-core machine has taken over a minute to
// start the program.
constexpr double kOcWait = 180;
// What marks a window or box that was closed without being shown.
constexpr char kOcUnseen[] = "not shown in an unattended run";

class OrderListCommandsOnDisplayTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        if (!vqtest::XDisplay::Available())
            GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
        CRegistryKey key;
        key.WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
        // The close takes no backup: the backup window has its own test.
        key.WriteLong(RegKeyOrderProcessing, "", "DBMainMode", 2);
        key.WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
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

    // Two orders only: S-001 of Buyer 1, S-002 of Buyer 2.
    void KeepTwoOrders() {
        Exec("DELETE FROM TOrderLine WHERE nOrderSeq > 2");
        Exec("DELETE FROM TOrder WHERE nOrderSeq > 2");
    }
    // Starts the program over its two orders, ticks them with "Tick all" and presses the button
    // at the template point; the question about the ticked orders is pictured as `name` and
    // answered Yes. The order window, or "" after a failure.
    std::string PressForBothOrders(int x, int y, const std::string& name) {
        const std::string main = StartOrderWindow();
        if (main.empty() || !WaitForRows(main, 2)) {
            ADD_FAILURE() << Trace("no-orders");
            return "";
        }
        Picture("0-order-window", main);
        ClickTemplate(main, kTickAllX, kTickAllY, false);
        ClickTemplate(main, x, y, true);
        const std::string question = Expect(main, kOcProgramTitle, name);
        if (question.empty()) {
            ADD_FAILURE() << Trace("no-question");
            return "";
        }
        Answer(question, "alt+y", name);
        return main;
    }
    // The lines of the results window of `title`, pictured as `name`, then closed with Esc: its copy
    // button, pressed by its access key, holds the focus, as a clicked button does, and Enter would
    // copy again.
    std::string ResultsLines(const std::string& main, const std::string& title, const std::string& name) {
        const std::string results = Expect(main, title, name);
        if (results.empty()) {
            ADD_FAILURE() << Trace("no-results");
            return "";
        }
        const std::string lines = CopiedResults(results);
        Answer(results, "Escape", name);
        return lines;
    }
    // Ends the program; its log names no window closed unseen.
    void CloseAndCheckLog(const std::string& main) {
        CloseProgram(main);
        EXPECT_EQ(ProgramLog().find(kOcUnseen), std::string::npos) << ProgramLog();
    }

    // The program's hints are switched off: each window that comes is then the one a step waits
    // for. The walk over every command keeps them.
    static void HintsOff() { CAssistantMessageStore(CMainProgramApp::kAppName).WriteFutureMessagesOff(true); }

    std::string Output() const { return vqtest::ReadWholeFile(Path("output.txt")); }
    std::string ProgramLog() const { return vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"); }
    std::string Picture(const std::string& name, const std::string& window = "") const {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string png = (fs::path(pictures) / (name + ".png")).string();
        EXPECT_TRUE(display->Screenshot(png, window)) << png;
        return png;
    }
    // What went wrong, for a failed assertion: the screen, the program's output and its log.
    std::string Trace(const std::string& name) const {
        return Picture(name) + " (order window " + std::to_string(where.width) + " x " +
               std::to_string(where.height) + ")\n" + Output() + "\n" + ProgramLog();
    }

    // Starts the program and returns its order window once it is up; the start's hints are
    // answered with Enter.
    std::string StartOrderWindow(const char* title = kOcMainTitle) {
        program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
        if (program <= 0)
            return "";
        std::string main;
        vqtest::WaitFor(
            [&] {
                main = display->WaitForWindow(title, 0.5, display->AtLeastWide(600));
                if (main.empty())
                    for (const std::string& hint : display->VisibleWindows(kOcProgramTitle)) {
                        const auto where = display->Geometry(hint);
                        // The progress window has no button; a hint has its Close.
                        if (!where || where->width >= 600 || where->height < 80 || !display->IsViewable(hint))
                            continue;
                        display->TypeKeys(hint, "Return");
                        display->WaitUntilGone(hint, 5);
                    }
                return !main.empty();
            },
            std::chrono::seconds(static_cast<int>(kOcWait)), std::chrono::milliseconds(100));
        if (!main.empty())
            where = *display->Geometry(main);
        return main;
    }
    // Ends the program with the window's close; it must end by itself.
    void CloseProgram(const std::string& main) {
        ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
        EXPECT_EQ(display->WaitExit(program, kOcWait), 0) << Trace("still-running");
    }

    // The list shows the header and `rows` rows: the fill comes after the window maps, and a
    // tick given before it would be lost with the rows it ticked.
    bool WaitForRows(const std::string& main, int rows) const {
        const vqtest::WindowGeometry list{Px(10), Py(85), Px(120), static_cast<int>(200 * UnitY())};
        return vqtest::WaitFor(
            [&] { return vqtest::CountTextLines(Picture("rows", main), list) >= rows + 1; },
            std::chrono::seconds(static_cast<int>(kOcWait)), std::chrono::milliseconds(100));
    }

    // A click at a point of the window's template (dialog units of its 640 x 400 layout, the menu
    // bar above it). The controls below the list keep their distance from the window's foot.
    void ClickTemplate(const std::string& main, int x, int y, bool belowList) const {
        const int py = belowList ? where.height - static_cast<int>((400 - y) * UnitY()) : Py(y);
        display->Run({"xdotool", "windowactivate", "--sync", main});
        display->Run({"xdotool", "mousemove", "--window", main, std::to_string(Px(x)), std::to_string(py),
                      "click", "1"});
    }
    // Dialog units to the window's pixels, from the window's size as it opens (a fresh
    // installation's, the template's).
    double UnitY() const { return (where.height - kMenuBar) / 400.0; }
    int Px(int x) const { return static_cast<int>(x * where.width / 640.0); }
    int Py(int y) const { return static_cast<int>(kMenuBar + y * UnitY()); }

    // Whether the check box at the template point holds its tick: dark pixels inside the box.
    bool Ticked(const std::string& main, int x, int y) const {
        const QImage picture(QString::fromStdString(Picture("ticks", main)));
        int dark = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                dark += qGray(picture.pixel(Px(x) + dx, Py(y) + dy)) < 96;
        return dark >= 3;
    }
    // The first order ticked, as a click on its box does; a refill may have unticked it. One order
    // keeps the runs short: a document run shows its hints order by order.
    bool TickFirstOrder(const std::string& main) {
        if (Ticked(main, kFirstRowBoxX, kFirstRowBoxY))
            return true;
        ClickTemplate(main, kFirstRowBoxX, kFirstRowBoxY, false);
        return vqtest::WaitFor([&] { return Ticked(main, kFirstRowBoxX, kFirstRowBoxY); },
                               std::chrono::seconds(static_cast<int>(kOcWait)));
    }

    // The program's visible windows, as xdotool's ids.
    std::set<std::string> ProgramWindows() const {
        std::set<std::string> windows;
        std::istringstream found(
            display->Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program)}).output);
        for (std::string line; std::getline(found, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                windows.insert(line);
        return windows;
    }
    // The program's windows up beside the order window and those up before the walk. A button's
    // tip is smaller than any window or menu; the pointer leaves the button before it shows.
    std::set<std::string> OpenWindows(const std::string& main) const {
        std::set<std::string> open;
        for (const std::string& id : ProgramWindows()) {
            const auto at = display->Geometry(id);
            if (id != main && !baseline.count(id) && at && at->height >= 40 && display->IsViewable(id))
                open.insert(id);
        }
        return open;
    }
    // An X tool's one line of output.
    std::string ToolLine(const std::vector<std::string>& args) const {
        std::string line = display->Run(args).output;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }
    // Answers with `answer` each window the program shows, other than the order window and those
    // up before the walk, pictured as prefix-<n>, until none has been up for a moment; when `awaited` is
    // given, until a window with such a title has been answered too. The window answered is the
    // active one (a modal window over a progress window), else one not answered yet; a progress
    // window that stays goes when its work is done. Returns the titles of the windows answered.
    std::vector<std::string> AnswerNewWindows(const std::string& main, const std::string& prefix,
                                              const std::string& awaited,
                                              const std::string& answer = "Escape") {
        std::vector<std::string> titles;
        std::set<std::string> answered;
        const std::regex wanted(awaited.empty() ? std::string(".") : awaited);
        bool seenAwaited = awaited.empty();
        auto quietSince = std::chrono::steady_clock::now();
        const auto limit = quietSince + std::chrono::duration<double>(kOcWait);
        while (std::chrono::steady_clock::now() < limit && titles.size() < 20) {
            const std::set<std::string> open = OpenWindows(main);
            if (open.empty()) {
                const double settle = seenAwaited ? kOcSettle : kOcWait;
                if (std::chrono::duration<double>(std::chrono::steady_clock::now() - quietSince).count() >
                    settle)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            quietSince = std::chrono::steady_clock::now();
            const std::string active = ToolLine({"xdotool", "getactivewindow"});
            std::string pick = open.count(active) && !answered.count(active) ? active : std::string();
            for (const std::string& id : open)
                if (pick.empty() && !answered.count(id))
                    pick = id;
            if (pick.empty() && open.count(active))
                pick = active; // answered before and still there: a question asked again
            if (pick.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            const std::string title = ToolLine({"xdotool", "getwindowname", pick});
            titles.push_back(title);
            answered.insert(pick);
            seenAwaited = seenAwaited || std::regex_search(title, wanted);
            Picture(prefix + "-" + std::to_string(titles.size()), pick);
            // A menu cannot be activated: it has the keyboard while it is up. A progress window
            // may have gone meanwhile.
            if (display->Run({"xwininfo", "-id", pick}).output.find("Override Redirect State: yes") !=
                std::string::npos)
                display->Run({"xdotool", "key", "--clearmodifiers", answer});
            else if (display->IsViewable(pick))
                display->TypeKeys(pick, answer);
            display->WaitUntilGone(pick, 5);
        }
        return titles;
    }
    static std::string Joined(const std::vector<std::string>& titles) {
        std::string text;
        for (const std::string& title : titles)
            text += (text.empty() ? "" : " | ") + title;
        return text.empty() ? "(no window)" : text;
    }

    // The window of `title` over the order window, waited for and pictured as `name`.
    std::string Expect(const std::string& main, const std::string& title, const std::string& name) {
        const std::string opened = display->WaitForWindow(
            title, kOcWait, [&](const std::string& id) { return id != main && display->IsViewable(id); });
        if (!opened.empty())
            Picture(name, opened);
        return opened;
    }
    // Answers the window with keys; it must go.
    void Answer(const std::string& window, const std::string& keys, const std::string& name) {
        ASSERT_TRUE(display->TypeKeys(window, keys)) << name;
        ASSERT_TRUE(display->WaitUntilGone(window, kOcWait)) << Trace(name + "-stays");
    }
    // The results window's lines, as its "Copy results to clipboard" button copies them.
    std::string CopiedResults(const std::string& results) {
        if (!fs::exists("/usr/bin/xclip")) {
            ADD_FAILURE() << "xclip is not installed (scripts/setup)";
            return "";
        }
        if (!display->TypeKeys(results, "alt+c"))
            return "";
        std::string text;
        vqtest::WaitFor(
            [&] {
                const vqtest::ProgramResult paste =
                    display->Run({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
                text = paste.exitCode == 0 ? paste.output : std::string();
                return !text.empty();
            },
            std::chrono::seconds(20));
        return text;
    }

    static constexpr int kMenuBar = 20;
    // How long the walk looks for more windows after a command's last.
    static constexpr double kOcSettle = 1.2;
    // Places of the template's controls.
    static constexpr int kTickAllX = 12, kTickAllY = 68;
    static constexpr int kFirstRowBoxX = 14, kFirstRowBoxY = 97;
    static constexpr int kTrackX = 200, kTrackY = 326;
    static constexpr int kEmailX = 264, kEmailY = 326;

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
    pid_t program = -1;
    std::set<std::string> baseline;
    vqtest::WindowGeometry where;
};

// The Email button with "Ask before sending every email" on: the question for the ticked orders,
// the "Email Details" confirmation of the one order with an address, and the results naming the
// other, each seen and answered; the confirmed mail reaches the SMTP server.
TEST_F(OrderListCommandsOnDisplayTest, EmailAsksConfirmsSendsAndShowsItsResults) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed (scripts/setup)";
    KeepTwoOrders();
    HintsOff();
    Exec("UPDATE TCustomer SET sEmail = 'buyer1@example.com' WHERE nCustSeq = 1");
    const auto server = vqtest::StartCustomerMail(Path("mail"), ProgramFolder());
    {
        CEmailCustomersPage page;
        page.m_bConfirm = TRUE;
        page.SaveTemplates();
    }
    const std::string main = PressForBothOrders(kEmailX, kEmailY, "1-send-question");
    ASSERT_NE(main, "");
    const std::string details = Expect(main, "^Email Details$", "2-email-details");
    ASSERT_NE(details, "") << Trace("no-email-details");
    Answer(details, "Return", "email-details");
    const std::string lines = ResultsLines(main, "^Results from Emailing$", "3-results");
    EXPECT_NE(lines.find("No email sent for order S-002: the invoice email address is empty"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Sending email with a subject of 'Order S-001' to buyer1@example.com"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Email successfully sent"), std::string::npos) << lines;
    EXPECT_NE(vqtest::ReadWholeFile(Path("mail") + "/1.env").find("buyer1@example.com"), std::string::npos)
        << vqtest::ReadWholeFile(Path("mail") + "/1.env");
    EXPECT_FALSE(fs::exists(Path("mail") + "/2.eml"));
    CloseAndCheckLog(main);
}

// Track Orders with no FTP server set: the question, then the results window saying that no server
// is set up and where to set one, both orders not sent and the run failed.
TEST_F(OrderListCommandsOnDisplayTest, TrackOrdersWithoutAServerShowsWhyInItsResults) {
    KeepTwoOrders();
    HintsOff();
    const std::string main = PressForBothOrders(kTrackX, kTrackY, "1-track-question");
    ASSERT_NE(main, "");
    const std::string lines = ResultsLines(main, "^Order tracking results$", "2-tracking-results");
    EXPECT_NE(
        lines.find("No FTP server is set up for the order tracking pages: set one on the Order Tracking "
                   "page of Tools > Options"),
        std::string::npos)
        << lines;
    EXPECT_NE(lines.find("A total of 0 order tracking details were sent, with 2 failures"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("No tracking details were sent. Run Failed."), std::string::npos) << lines;
    EXPECT_EQ(lines.find("URL"), std::string::npos) << lines;
    CloseAndCheckLog(main);
}

// With "ConfirmEachOrder" each ticked order is asked about: Yes sends S-001's page to the FTP
// server, No leaves S-002's out; the results say so.
TEST_F(OrderListCommandsOnDisplayTest, TrackOrdersAsksForEachOrderAndUploadsTheOnesAnsweredYes) {
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP() << "pyftpdlib is not installed (scripts/setup)";
    KeepTwoOrders();
    HintsOff();
    const auto server =
        vqtest::StartTrackingServer(Path("ftp"), Path("ftp-commands.log"), ProgramFolder(), true);
    const std::string main = PressForBothOrders(kTrackX, kTrackY, "1-track-question");
    ASSERT_NE(main, "");
    // The orders come in the list's order; the boxes name them.
    for (const char* answer : {"alt+y", "alt+n"}) {
        SCOPED_TRACE(answer);
        const std::string order = Expect(main, kOcProgramTitle, std::string("2-order-question-") + answer);
        ASSERT_NE(order, "") << Trace("no-order-question");
        Answer(order, answer, "order-question");
    }
    const std::string lines = ResultsLines(main, "^Order tracking results$", "3-tracking-results");
    EXPECT_NE(lines.find("Tracking failure page loaded to website"), std::string::npos) << lines;
    EXPECT_NE(lines.find("A total of 1 order tracking details were sent, with 0 failures"), std::string::npos)
        << lines;
    const std::vector<std::string> pages = vqtest::ListTree(Path("ftp") + "/orders/track");
    EXPECT_EQ(pages, (std::vector<std::string>{"OrderTrackingFailed.html", "_ZV_S-001.html"}));
    EXPECT_NE(vqtest::ReadWholeFile(Path("ftp") + "/orders/track/_ZV_S-001.html").find("Order S-001"),
              std::string::npos);
    CloseAndCheckLog(main);
}

// One command of the order-list window, as a user gives it: keys typed into the window in turn
// (a menu: its Alt key, Home, Down to the item, Enter), or a click on a control.
struct OcCommand {
    const char* name;
    std::vector<std::string> keys;
    // The template point clicked when there are no keys.
    int x = 0;
    int y = 0;
    bool belowList = false;
    // A title the window it opens has; null when it may open none.
    const char* opens = nullptr;
    // It works on the ticked orders.
    bool onTicked = false;
    // The key that answers its window: Escape (Cancel, or No to a question) unless the window
    // takes no Escape.
    const char* answer = "Escape";
};

// The menu item `position` (counted from 0, separators left out) of the menu opened by `menu`.
std::vector<std::string> OcMenuItem(const char* menu, int position) {
    std::vector<std::string> keys = {menu, "Home"};
    for (int i = 0; i < position; ++i)
        keys.push_back("Down");
    keys.push_back("Return");
    return keys;
}

OcCommand OcMenu(const char* name, const char* menu, int position, const char* opens = nullptr) {
    return {name, OcMenuItem(menu, position), 0, 0, false, opens};
}
// A menu item that works on the ticked orders.
OcCommand OcMenuOnTicked(const char* name, const char* menu, int position, const char* opens = nullptr) {
    return {name, OcMenuItem(menu, position), 0, 0, false, opens, true};
}
OcCommand OcClick(const char* name, int x, int y, bool belowList, const char* opens = nullptr) {
    return {name, {}, x, y, belowList, opens};
}
// A button of the row below the list, which works on the ticked orders.
OcCommand OcButton(const char* name, int x, int y, const char* opens = nullptr) {
    return {name, {}, x, y, true, opens, true};
}

// Every command of the window: its buttons, the toolbar and the menus. Those that work on the
// ticked orders find the first order ticked. Left out: File > Exit, which ends the walk, and the
// hidden stored-filter buttons, which this site does not show.
std::vector<OcCommand> OcCommands() {
    static constexpr char kBox[] = "^Fennick Order Processing$";
    return {
        OcButton("track-orders", 200, 326, kBox),
        OcButton("email", 264, 326, kBox),
        OcButton("print-invoices", 42, 326),
        OcButton("print-packing-lists", 121, 326),
        OcButton("format-addresses", 368, 308),
        OcButton("move-orders", 516, 308, "^Move Orders$"),
        OcButton("delete-orders", 442, 308, kBox),
        OcButton("mark-as-paid", 42, 308),
        OcButton("ship-orders", 205, 308),
        // A menu of two items comes up over the button.
        OcClick("export-settings", 594, 326, true),
        // The colours window ends with OK only: it saves what was changed.
        {"colours", {}, 298, 13, false, "^Highlight", false, "Return"},
        OcClick("find", 613, 49, false),
        OcClick("toolbar-add-order", 402, 68, false, "^Add Order$"),
        OcClick("toolbar-import", 422, 68, false, "^Import Orders"),
        OcClick("toolbar-export-menu", 439, 68, false),
        OcClick("toolbar-options", 459, 68, false, "Options"),
        OcClick("toolbar-customize-view", 475, 68, false, "^Field Selection"),
        OcClick("toolbar-customers", 492, 68, false, "Customer"),
        OcClick("toolbar-product-manager", 508, 68, false, "^Product Manager$"),
        OcMenu("file-sites", "alt+f", 0, "^Sites$"),
        OcMenu("file-sql-login", "alt+f", 1, "^Enterprise Login Details"),
        OcMenu("file-import-orders", "alt+f", 2, "^Import Orders"),
        OcMenu("file-add-order", "alt+f", 3, "^Add Order$"),
        OcMenuOnTicked("file-print-order-view", "alt+f", 4, kBox),
        OcMenu("file-backup", "alt+f", 5, "^Database Backup$"),
        OcMenu("file-compact", "alt+f", 6, "^Compact and Repair"),
        OcMenu("file-restore-database", "alt+f", 7, "^Restore Database"),
        OcMenu("file-save-settings", "alt+f", 8, "^Save Settings"),
        OcMenu("file-restore-settings", "alt+f", 9, "^Restore Settings"),
        OcMenuOnTicked("orders-print-invoices", "alt+o", 0),
        OcMenuOnTicked("orders-print-packing-lists", "alt+o", 1),
        OcMenuOnTicked("orders-preview-invoices", "alt+o", 2),
        OcMenuOnTicked("orders-preview-packing-lists", "alt+o", 3),
        OcMenuOnTicked("orders-print-purchase-orders", "alt+o", 4),
        OcMenuOnTicked("orders-preview-purchase-orders", "alt+o", 5),
        OcMenu("orders-move", "alt+o", 6, "^Move Orders$"),
        OcMenu("orders-auto-move", "alt+o", 7, "^Move Orders Automatically"),
        {"orders-highlight-colours", OcMenuItem("alt+o", 8), 0, 0, false, "^Highlight", false, "Return"},
        OcMenu("orders-customers", "alt+o", 9, "Customer"),
        OcMenu("orders-suppliers", "alt+o", 10, "Supplier"),
        OcMenu("orders-product-manager", "alt+o", 11, "^Product Manager$"),
        OcMenu("orders-stock-settings", "alt+o", 12, "^Product Stock Settings"),
        OcMenu("view-customize", "alt+v", 0, "^Field Selection"),
        OcMenu("view-import", "alt+v", 1, "^Import View"),
        OcMenu("view-export", "alt+v", 2, "^Export View"),
        OcMenu("view-refresh", "alt+v", 3),
        OcMenuOnTicked("export-current-view", "alt+x", 0),
        OcMenu("export-options", "alt+x", 1, "Export"),
        OcMenuOnTicked("export-add-quick-export", "alt+x", 2),
        // The view the item above added, the first of the submenu.
        {"export-quick-export", {"alt+x", "End", "Right", "Return"}, 0, 0, false, nullptr, true},
        OcMenuOnTicked("reports-print-picking-list", "alt+r", 0),
        OcMenuOnTicked("reports-preview-picking-list", "alt+r", 1),
        OcMenuOnTicked("reports-print-sales", "alt+r", 2),
        OcMenuOnTicked("reports-preview-sales", "alt+r", 3),
        OcMenuOnTicked("reports-print-profit", "alt+r", 4),
        OcMenuOnTicked("reports-preview-profit", "alt+r", 5),
        OcMenu("reports-print-stock", "alt+r", 6),
        OcMenu("reports-preview-stock", "alt+r", 7),
        OcMenu("reports-print-out-of-stock", "alt+r", 8),
        OcMenu("reports-preview-out-of-stock", "alt+r", 9),
        OcMenu("reports-print-reorder", "alt+r", 10),
        OcMenu("reports-preview-reorder", "alt+r", 11),
        OcMenu("reports-print-valuation", "alt+r", 12),
        OcMenu("reports-preview-valuation", "alt+r", 13),
        OcMenu("tools-options", "alt+t", 0, "Options"),
        OcMenu("tools-email-templates", "alt+t", 1, "^E-mail Templates"),
        OcMenu("tools-generate-suppliers", "alt+t", 2, "^Generate Suppliers"),
        OcMenu("tools-wizard", "alt+t", 3, "^Quick Setup Wizard"),
        OcMenu("tools-features", "alt+t", 4, "^Available Features$"),
        OcMenu("tools-assistant-messages", "alt+t", 5),
        OcMenu("help-command-line", "alt+h", 0, "^Command Line Help"),
    };
}

// Every command of the menus, the buttons and the toolbar over a small site, each window it opens
// seen, pictured and answered with Escape (No to a question, Cancel to a window), with the
// program log on: no command may close a window or box unseen. Printing goes to a stand-in
// spooler and previews to a stand-in opener, so no outside program is needed.
TEST_F(OrderListCommandsOnDisplayTest, EveryCommandShowsWhatItOpensAndNothingClosesUnseen) {
    KeepFiveOrdersOfThreeLines();
    fs::create_directories(Path("bin"));
    for (const char* stand : {"xdg-open", "lp", "lpstat"})
        vqtest::WriteStandInProgram(Path("bin"), stand, 0);
    vqtest::ScopedEnv path;
    path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    // The test's own connection would be another program holding the file.
    Db().GetDatabase().Close();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 5)) << Trace("no-rows");
    // Whatever the program shows before the walk (the tray's icon) is not a command's.
    AnswerNewWindows(main, "start", {});
    baseline = ProgramWindows();

    const auto started = std::chrono::steady_clock::now();
    size_t logSeen = ProgramLog().size();
    // What each command showed, for the test's output.
    std::string walked;
    int step = 0;
    for (const OcCommand& command : OcCommands()) {
        SCOPED_TRACE(command.name);
        ++step;
        const std::string prefix = (step < 10 ? "0" : "") + std::to_string(step) + "-" + command.name;
        // A window that came after the last command's had settled is answered first: keys for
        // the order window would go nowhere while it is up.
        if (!OpenWindows(main).empty())
            AnswerNewWindows(main, prefix + "-before", "");
        if (command.onTicked) {
            ASSERT_TRUE(TickFirstOrder(main)) << Trace(prefix + "-not-ticked");
        }
        if (command.keys.empty()) {
            ClickTemplate(main, command.x, command.y, command.belowList);
        } else {
            for (const std::string& keys : command.keys)
                ASSERT_TRUE(display->TypeKeys(main, keys)) << keys;
        }
        // The pointer leaves the button: its tip is no window of the command's.
        display->Run({"xdotool", "mousemove", "5", std::to_string(vqtest::XDisplay::kHeight - 5)});
        const std::vector<std::string> titles =
            AnswerNewWindows(main, prefix, command.opens ? command.opens : "", command.answer);
        if (command.opens) {
            EXPECT_TRUE(std::any_of(titles.begin(), titles.end(),
                                    [&](const std::string& title) {
                                        return std::regex_search(title, std::regex(command.opens));
                                    }))
                << "seen: " << Joined(titles) << "\n"
                << Trace(prefix + "-nothing");
        }
        const std::string log = ProgramLog();
        const std::string added = log.size() > logSeen ? log.substr(logSeen) : std::string();
        logSeen = log.size();
        EXPECT_EQ(added.find(kOcUnseen), std::string::npos) << added;
        // A box that closes unseen leaves its text in the log; the run's own lines ask nothing.
        std::istringstream lines(added);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            EXPECT_FALSE(!line.empty() && line.back() == '?') << "a question nobody saw: " << line;
        }
        walked += std::string(command.name) + ": " + Joined(titles) + "\n";
    }
    std::cout << walked;
    // File > Exit ends the walk.
    for (const std::string& keys : OcMenuItem("alt+f", 10))
        ASSERT_TRUE(display->TypeKeys(main, keys));
    EXPECT_EQ(display->WaitExit(program, kOcWait), 0) << Trace("still-running");
    EXPECT_EQ(ProgramLog().find(kOcUnseen), std::string::npos) << ProgramLog();
    std::cout << "walk took "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                     .count()
              << " s\n";
}

// A site whose orders an earlier build coloured with a colour's key (the import's colour step, the
// order processor) opens with them mended to the colour's value: each row shows its colour with
// its text dark on it, and no row is the solid black that the keys painted.
TEST_F(OrderListCommandsOnDisplayTest, KeyColouredOrdersOpenInTheirColourWithReadableText) {
    Exec("DELETE FROM TOrderLine WHERE nOrderSeq > 4");
    Exec("DELETE FROM TOrder WHERE nOrderSeq > 4");
    // Red's and Green's keys (3 and 4), as the earlier build wrote them; Yellow's value, as the
    // order list writes it; no colour.
    Exec("UPDATE TOrder SET nColourSeq = 3 WHERE nOrderSeq = 1");
    Exec("UPDATE TOrder SET nColourSeq = 4 WHERE nOrderSeq = 2");
    Exec("UPDATE TOrder SET nColourSeq = 65535 WHERE nOrderSeq = 3");
    Exec("UPDATE TOrder SET nColourSeq = -1 WHERE nOrderSeq = 4");
    // Back to the level before the colour mend; the later level's table goes with it.
    Exec("DROP TABLE TMovedOrders");
    CProductVersionTable().SetVersion(CProductVersionTable::kOrderSchemaProduct, 25);
    HintsOff();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 4)) << Trace("no-rows");
    const std::string png = Picture("coloured-rows", main);
    CloseAndCheckLog(main);

    EXPECT_EQ(Value("SELECT group_concat(nColourSeq, ' ') FROM (SELECT nColourSeq FROM TOrder ORDER BY "
                    "nOrderSeq)"),
              "255 4227072 65535 -1");
    EXPECT_EQ(CProductVersionTable().GetVersion(CProductVersionTable::kOrderSchemaProduct, 0),
              kOrderDatabaseLevel);

    // Each pixel line of the list that is mostly one colour belongs to a row of that colour; its
    // text is the near-black pixels on it. A key read as a colour is black or nearly (Red's key 3
    // is 3, 0, 0): no line may be mostly near-black.
    struct RowColour {
        const char* name;
        QRgb rgb;
        int lines = 0;
        int text = 0;
    };
    RowColour colours[] = {{"red", qRgb(255, 0, 0)},
                           {"green", qRgb(0, 128, 64)},
                           {"yellow", qRgb(255, 255, 0)},
                           {"black", qRgb(0, 0, 0)}};
    const QImage picture(QString::fromStdString(png));
    const vqtest::WindowGeometry list{Px(10), Py(85), Px(250), static_cast<int>(200 * UnitY())};
    for (int y = list.y; y < list.y + list.height && y < picture.height(); ++y) {
        for (RowColour& colour : colours) {
            int same = 0, dark = 0;
            for (int x = list.x; x < list.x + list.width && x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                const bool nearBlack = qRed(pixel) < 60 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
                same +=
                    colour.rgb == qRgb(0, 0, 0) ? nearBlack : (pixel & 0xFFFFFF) == (colour.rgb & 0xFFFFFF);
                dark += nearBlack;
            }
            if (same * 2 >= list.width) {
                ++colour.lines;
                colour.text += dark;
            }
        }
    }
    for (const RowColour& colour : colours) {
        SCOPED_TRACE(colour.name);
        if (std::string(colour.name) == "black") {
            EXPECT_EQ(colour.lines, 0) << png;
            continue;
        }
        EXPECT_GE(colour.lines, 8) << png;
        EXPECT_GE(colour.text, 20) << png;
    }
}

// Orders > Move Orders through the real window and its question: every order goes to the other
// site with what the native file has no slot for (its sales name), and none stays behind but the
// record of the stock an order took here, kept for its return under the mark its copy carries.
TEST_F(OrderListCommandsOnDisplayTest, MoveOrdersThroughItsWindowCarriesTheWholeOrders) {
    KeepTwoOrders();
    Exec("UPDATE TOrder SET sSalesName = 'Web shop'");
    Exec("INSERT INTO TOrderStock (nOrderSeq, nProductSeq, nSubID, nQty, bGivenBack) VALUES (1, 1, 1, 3, 0)");
    AddSite("Archive");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "MoveAllOrdersTo", "Archive");
    HintsOff();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "t"));
    const std::string move = Expect(main, "^Move Orders$", "1-move-orders");
    ASSERT_NE(move, "") << Trace("no-move-window");
    ASSERT_TRUE(display->TypeKeys(move, "Return"));
    const std::string sure = Expect(main, "^Fennick Order Processing$", "2-question");
    ASSERT_NE(sure, "") << Trace("no-question");
    Answer(sure, "alt+y", "question");
    ASSERT_TRUE(display->WaitUntilGone(move, kOcWait)) << Trace("move-window-stays");
    const std::string said = Expect(main, "^Fennick Order Processing$", "3-moved");
    ASSERT_NE(said, "") << Trace("no-result");
    Answer(said, "Return", "result");
    CloseAndCheckLog(main);

    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "0");
    const std::string archive = ProgramFolder() + "/websites/Archive/VQ_Orders.mdb";
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(archive), "2");
    CDatabase copy;
    copy.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + archive).c_str());
    copy.SetStatementRewriter(nullptr);
    const auto archived = [&](const std::string& sql) {
        CRecordset rows(&copy);
        rows.Open(CRecordset::forwardOnly, sql.c_str());
        CString value;
        if (!rows.IsEOF())
            rows.GetFieldValue(static_cast<short>(0), value);
        return std::string(value.GetString());
    };
    EXPECT_EQ(archived("SELECT COUNT(*) FROM TOrder WHERE sSalesName = 'Web shop'"), "2");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrderStock WHERE nOrderSeq < 0 AND nQty = 3"), "1");
    EXPECT_EQ(archived("SELECT COUNT(*) FROM TOrderStock WHERE bGivenBack = 2 AND nQty = " +
                       std::string(Value("SELECT -nOrderSeq FROM TOrderStock"))),
              "1");
    EXPECT_EQ(archived("SELECT COUNT(*) FROM TOrderStock WHERE bGivenBack <> 2"), "0");
}

// Orders > Move Orders killed part-way, then its target renamed in File > Sites with the order list
// open on another site: going back to the source site finishes the move in the renamed site, each
// order once, and the move's records and journal go.
TEST_F(OrderListCommandsOnDisplayTest, AMoveKilledPartWayIsFinishedInItsTargetRenamedMeanwhile) {
    AddSite("Archive");
    AddSite("Third");
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "", "MoveAllOrdersTo", "Archive");
    HintsOff();
    const long seeded = std::atol(Value("SELECT COUNT(*) FROM TOrder").GetString());
    const std::string sites = ProgramFolder() + "/websites/";
    const std::string journal = sites + "My Shop/MoveOrders.journal";
    std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "t"));
    const std::string move = Expect(main, "^Move Orders$", "1-move-orders");
    ASSERT_NE(move, "") << Trace("no-move-window");
    ASSERT_TRUE(display->TypeKeys(move, "Return"));
    const std::string sure = Expect(main, "^Fennick Order Processing$", "2-question");
    ASSERT_NE(sure, "") << Trace("no-question");
    ASSERT_TRUE(display->TypeKeys(sure, "alt+y"));
    // Killed while the journal names the move: its orders are being copied.
    ASSERT_TRUE(vqtest::WaitFor([&] { return fs::exists(journal); }, std::chrono::seconds(120),
                                std::chrono::milliseconds(1)))
        << Trace("no-journal");
    kill(program, SIGKILL);
    display->WaitExit(program, kOcWait);
    ASSERT_TRUE(fs::exists(journal));

    // The order list opened on another site renames the target.
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Third");
    OrderListStart::RecordFirstStartDone("Third");
    main = StartOrderWindow("^Fennick Order Processing - Third$");
    ASSERT_NE(main, "") << Trace("no-third-window");
    ASSERT_TRUE(display->TypeKeys(main, "alt+f"));
    ASSERT_TRUE(display->TypeKeys(main, "s"));
    const std::string sitesWindow = Expect(main, "^Sites$", "3-sites");
    ASSERT_NE(sitesWindow, "") << Trace("no-sites");
    // The choice of sites, after its button, holds Archive, My Shop and Third in that order.
    ASSERT_TRUE(display->TypeKeys(sitesWindow, "alt+s"));
    ASSERT_TRUE(display->TypeKeys(sitesWindow, "Tab"));
    ASSERT_TRUE(display->TypeKeys(sitesWindow, "Home"));
    Picture("3-archive-chosen", sitesWindow);
    ASSERT_TRUE(display->TypeKeys(sitesWindow, "alt+r"));
    std::string name;
    ASSERT_TRUE(vqtest::WaitFor(
        [&] {
            name = display->WaitForWindow("^Rename Site$", 0.5);
            // "Make sure that other users are not using this site" comes first.
            if (name.empty())
                for (const std::string& box : display->VisibleWindows(kOcProgramTitle))
                    if (box != main && display->IsViewable(box))
                        display->TypeKeys(box, "Return");
            return !name.empty();
        },
        std::chrono::seconds(static_cast<int>(kOcWait))))
        << Trace("no-rename");
    ASSERT_TRUE(display->TypeKeys(name, "ctrl+a"));
    ASSERT_EQ(display->Run({"xdotool", "type", "--delay", "30", "Archive Two"}).exitCode, 0);
    Picture("4-new-name", name);
    Answer(name, "Return", "rename");
    ASSERT_TRUE(fs::is_directory(sites + "Archive Two")) << Trace("not-renamed");
    EXPECT_EQ(vqtest::ReadWholeFile(journal).rfind("Orders being moved\nArchive Two\n", 0), 0u)
        << vqtest::ReadWholeFile(journal);
    Answer(sitesWindow, "Escape", "sites");
    CloseProgram(main);

    // Back on the source site, the list's refill finishes the move where its target now is.
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
    main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window-again");
    ASSERT_TRUE(vqtest::WaitFor([&] { return !fs::exists(journal); },
                                std::chrono::seconds(static_cast<int>(kOcWait))))
        << Trace("journal-stays");
    Picture("5-finished", main);
    CloseAndCheckLog(main);

    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "0");
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(sites + "Archive Two/VQ_Orders.mdb"), std::to_string(seeded));
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(sites + "Third/VQ_Orders.mdb"), "0");
    EXPECT_FALSE(fs::exists(sites + "Archive"));
    EXPECT_NE(ProgramLog().find("Finishing the move of orders to Archive Two that was cut short"),
              std::string::npos)
        << ProgramLog();
}

// Orders > Move Orders with one of five orders ticked: the window's list shows the orders of the
// choice (all five, then the ticked one) and its question asks about as many; No keeps it open.
TEST_F(OrderListCommandsOnDisplayTest, MoveOrdersWindowShowsTheOrdersOfEachChoice) {
    KeepFiveOrdersOfThreeLines();
    AddSite("Archive");
    HintsOff();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 5)) << Trace("no-rows");
    ASSERT_TRUE(TickFirstOrder(main)) << Trace("not-ticked");
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "t"));
    const std::string move = Expect(main, "^Move Orders$", "1-all-orders");
    ASSERT_NE(move, "") << Trace("no-move-window");
    const auto at = display->Geometry(move);
    ASSERT_TRUE(at);
    // The top of the template's list (7, 40, 326 x 135 of 340 x 220): its header and the rows.
    const vqtest::WindowGeometry rows{at->width * 10 / 340, at->height * 40 / 220, at->width * 200 / 340,
                                      at->height * 100 / 220};
    const struct {
        const char* name;
        // Keys that choose it; none for the choice the window opens on.
        const char* keys;
        // Text lines of the list: its header's and the rows'.
        int lines;
        // The answer to the question: No keeps the window open, Yes moves.
        const char* answer;
    } choices[] = {
        {"1-all-orders", nullptr, 5 + 1, "alt+n"},
        {"2-ticked-orders", "alt+t", 1 + 1, "alt+n"},
        {"3-all-orders-again", "alt+a", 5 + 1, "alt+n"},
        {"4-ticked-orders-moved", "alt+t", 1 + 1, "alt+y"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name);
        if (choice.keys) {
            ASSERT_TRUE(display->TypeKeys(move, choice.keys));
        }
        int lines = 0;
        vqtest::WaitFor(
            [&] {
                return (lines = vqtest::CountTextLines(Picture(choice.name, move), rows)) == choice.lines;
            },
            std::chrono::seconds(20));
        EXPECT_EQ(lines, choice.lines) << Trace(std::string(choice.name) + "-rows");
        ASSERT_TRUE(display->TypeKeys(move, "Return"));
        const std::string sure =
            Expect(main, "^Fennick Order Processing$", std::string(choice.name) + "-question");
        ASSERT_NE(sure, "") << Trace("no-question");
        Answer(sure, choice.answer, "question");
    }
    ASSERT_TRUE(display->WaitUntilGone(move, kOcWait)) << Trace("move-window-stays");
    const std::string said = Expect(main, "^Fennick Order Processing$", "5-moved");
    ASSERT_NE(said, "") << Trace("no-result");
    Answer(said, "Return", "result");
    CloseAndCheckLog(main);
    // Only the ticked order went.
    EXPECT_EQ(Value("SELECT group_concat(sSalesNum) FROM TOrder"), "S-002,S-003,S-004,S-005");
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(ProgramFolder() + "/websites/Archive/VQ_Orders.mdb"), "1");
}

// File > Sites > Delete through the real windows: the open site and a scheduler task's site are
// refused with the reason; a site with orders is deleted after its question, and the zip its
// message names holds its orders.
TEST_F(OrderListCommandsOnDisplayTest, DeleteRefusesSitesInUseAndBacksUpTheSiteItDeletes) {
    KeepTwoOrders();
    {
        CDBAccess archive(AddSite("Archive"), true);
        for (const char* insert : {"INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (1, 'A-1')",
                                   "INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (2, 'A-2')",
                                   "INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (3, 'A-3')"})
            ASSERT_TRUE(archive.Execute(insert));
    }
    AddSite("Outlet");
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "\\Scheduler Options", "TaskSite0", "Outlet");
    registry.WriteString(RegKeyOrderProcessing, "\\Scheduler Options", "TaskName0", "Outlet orders");
    fs::create_directories(Path("backups"));
    registry.WriteString(RegKeyOrderProcessing, "", "DBBPath", Path("backups").c_str());
    HintsOff();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");
    for (const std::string& keys : OcMenuItem("alt+f", 0))
        ASSERT_TRUE(display->TypeKeys(main, keys));
    const std::string sites = Expect(main, "^Sites$", "1-sites");
    ASSERT_NE(sites, "") << Trace("no-sites-window");
    // A box over the sites window: the question, or a message, which takes the sites window's title.
    const auto box = [&](const std::string& name) {
        const std::string opened =
            display->WaitForWindow("^(Delete Site|Sites)$", kOcWait, [&](const std::string& id) {
                return id != sites && display->IsViewable(id);
            });
        if (!opened.empty())
            Picture(name, opened);
        return opened;
    };
    const struct {
        const char* name;
        // Typed into the site list: the site's first letter.
        const char* site;
        const char* told;
    } refused[] = {
        {"2-open-site", "M", "- it is the site open in this window"},
        {"3-task-site", "O", "- the scheduler task \"Outlet orders\" imports into it"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(display->TypeKeys(sites, "alt+s"));
        ASSERT_TRUE(display->TypeKeys(sites, "Tab"));
        ASSERT_TRUE(display->TypeKeys(sites, c.site));
        ASSERT_TRUE(display->TypeKeys(sites, "alt+d"));
        const std::string said = box(c.name);
        ASSERT_NE(said, "") << Trace(std::string(c.name) + "-nothing");
        Answer(said, "Return", c.name);
        // A message box's text goes to the program's log as it closes.
        EXPECT_TRUE(vqtest::WaitFor([&] { return ProgramLog().find(c.told) != std::string::npos; },
                                    std::chrono::seconds(20)))
            << c.told << "\n"
            << ProgramLog();
    }
    ASSERT_TRUE(display->TypeKeys(sites, "alt+s"));
    ASSERT_TRUE(display->TypeKeys(sites, "Tab"));
    ASSERT_TRUE(display->TypeKeys(sites, "A"));
    ASSERT_TRUE(display->TypeKeys(sites, "alt+d"));
    const std::string question = box("4-question");
    ASSERT_NE(question, "") << Trace("no-question");
    Answer(question, "alt+y", "question");
    const std::string deleted = box("5-deleted");
    ASSERT_NE(deleted, "") << Trace("no-result");
    Answer(deleted, "Return", "deleted");
    std::string text;
    vqtest::WaitFor(
        [&] { return (text = ProgramLog()).find("Its orders were backed up to ") != std::string::npos; },
        std::chrono::seconds(20));
    Answer(sites, "Escape", "sites");
    CloseAndCheckLog(main);

    const std::string lead = "Its orders were backed up to ";
    const size_t at = text.find(lead);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string zip = text.substr(at + lead.size(), text.find(".zip", at) + 4 - at - lead.size());
    EXPECT_EQ(fs::path(zip).parent_path().string(), Path("backups"));
    CStringArray files;
    ASSERT_EQ(ExtractZip(zip.c_str(), Path("unzipped").c_str(), files, false, true), ZipDone) << zip;
    EXPECT_EQ(vqtest::OrdersInDatabaseFile(Path("unzipped/VQ_Orders.mdb")), "3");
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/websites/Archive"));
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/websites/Outlet/VQ_Orders.mdb"));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "2");
}

// What a screen reader does, through the accessibility interface (AT-SPI on a private session
// bus): Product Manager's Close pressed while its list has the focus closes it and opens nothing,
// and Move Orders' radio buttons change its button's count as clicks do, in the real windows.
TEST_F(OrderListCommandsOnDisplayTest, AnAssistiveToolsPressesDoWhatClicksDo) {
    const std::string press =
        (fs::path(__FILE__).parent_path().parent_path() / "support" / "servers" / "atspi_press.py").string();
    if (display->Run({"/usr/bin/python3", "-c", "import gi; gi.require_version('Atspi', '2.0')"}).exitCode !=
            0 ||
        !fs::exists("/usr/bin/dbus-daemon") || !fs::exists("/usr/libexec/at-spi-bus-launcher"))
        GTEST_SKIP() << "dbus, at-spi2-core or gir1.2-atspi-2.0 is not installed (scripts/setup)";
    // The program and the tool meet on a session bus of their own.
    const vqtest::ProgramResult bus =
        display->Run({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
    std::istringstream busLines(bus.output);
    std::string address, busPid;
    std::getline(busLines, address);
    std::getline(busLines, busPid);
    ASSERT_FALSE(address.empty()) << bus.output;
    struct BusStop {
        pid_t pid;
        ~BusStop() {
            if (pid > 0)
                kill(pid, SIGTERM);
        }
    } busStop{static_cast<pid_t>(std::atol(busPid.c_str()))};
    vqtest::ScopedEnv env;
    env.Set("DBUS_SESSION_BUS_ADDRESS", address);
    env.Set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    auto tool = [&](const std::vector<std::string>& args) {
        std::vector<std::string> command = {"/usr/bin/python3", press};
        command.insert(command.end(), args.begin(), args.end());
        return display->Run(command);
    };
    auto names = [&](const std::string& window, const std::string& role) {
        return tool({"names", std::to_string(program), window, role}).output;
    };

    KeepTwoOrders();
    AddSite("Archive");
    HintsOff();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");

    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "m"));
    const std::string manager = Expect(main, "^Product Manager$", "1-product-manager");
    ASSERT_NE(manager, "") << Trace("no-product-manager");
    ASSERT_TRUE(display->ClickMiddle(manager, 1)); // the list takes the focus
    const vqtest::ProgramResult closed =
        tool({"press", std::to_string(program), "Product Manager", "push button", "Close"});
    ASSERT_EQ(closed.exitCode, 0) << closed.output << names("Product Manager", "push button");
    EXPECT_TRUE(display->WaitUntilGone(manager, 20)) << Trace("manager-stays");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(display->VisibleWindows("Product Details").empty()) << Trace("details-opened");

    ASSERT_TRUE(TickFirstOrder(main)) << Trace("no-tick");
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "t"));
    const std::string move = Expect(main, "^Move Orders$", "2-move-orders");
    ASSERT_NE(move, "") << Trace("no-move-window");
    const struct {
        const char* radio;
        const char* count;
    } choices[] = {{"Only the ticked orders", "1 order"}, {"All orders in the list", "2 order"}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.radio);
        const vqtest::ProgramResult toggled =
            tool({"press", std::to_string(program), "Move Orders", "radio button", choice.radio});
        ASSERT_EQ(toggled.exitCode, 0) << toggled.output << names("Move Orders", "radio button");
        std::string buttons;
        EXPECT_TRUE(vqtest::WaitFor(
            [&] {
                buttons = names("Move Orders", "push button");
                return buttons.find(choice.count) != std::string::npos;
            },
            std::chrono::seconds(20), std::chrono::milliseconds(200)))
            << buttons;
    }
    Picture("3-move-orders-all", move);
    ASSERT_EQ(tool({"press", std::to_string(program), "Move Orders", "push button", "Cancel"}).exitCode, 0);
    EXPECT_TRUE(display->WaitUntilGone(move, 20)) << Trace("move-window-stays");
    CloseAndCheckLog(main);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "2") << "nothing moved";
}

} // namespace
