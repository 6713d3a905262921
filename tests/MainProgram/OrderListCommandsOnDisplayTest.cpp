// VQ_FNKD's order-list window on a real X display (Xvfb), with only the windows and message boxes
// the program installs itself: the test answers each window as a user does, with keys and clicks.
// The e-mail run's confirmations and results, the tracking run's questions and results, and every
// command of the menus and buttons come up and wait for their answer; none closes unseen.
#include "../Main/Ui/orderlist/OrderListWindowSite.h"

#include "../Main/mail/TrackingServer.h"
#include "../Main/orders/CustomerMailSite.h"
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

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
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
    std::string StartOrderWindow() {
        program = display->StartProgram({VQ_FNKD_PROGRAM}, Path("output.txt"));
        if (program <= 0)
            return "";
        const auto large = [this](const std::string& id) {
            const auto where = display->Geometry(id);
            return where && where->width >= 600;
        };
        std::string main;
        vqtest::WaitFor(
            [&] {
                main = display->WaitForWindow(kOcMainTitle, 0.5, large);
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
    // Places of the template's controls.
    static constexpr int kTickAllX = 12, kTickAllY = 68;
    static constexpr int kTrackX = 200, kTrackY = 326;
    static constexpr int kEmailX = 264, kEmailY = 326;

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
    pid_t program = -1;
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
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    Picture("1-order-window", main);
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");
    ClickTemplate(main, kTickAllX, kTickAllY, false);
    ClickTemplate(main, kEmailX, kEmailY, true);

    const std::string question = Expect(main, kOcProgramTitle, "2-send-question");
    ASSERT_NE(question, "") << Trace("no-question");
    Answer(question, "alt+y", "send-question");
    const std::string details = Expect(main, "^Email Details$", "3-email-details");
    ASSERT_NE(details, "") << Trace("no-email-details");
    Answer(details, "Return", "email-details");
    const std::string results = Expect(main, "^Results from Emailing$", "4-results");
    ASSERT_NE(results, "") << Trace("no-results");
    const std::string lines = CopiedResults(results);
    EXPECT_NE(lines.find("No email sent for order S-002: the invoice email address is empty"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Sending email with a subject of 'Order S-001' to buyer1@example.com"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Email successfully sent"), std::string::npos) << lines;
    Answer(results, "Return", "results");

    EXPECT_NE(vqtest::ReadWholeFile(Path("mail") + "/1.env").find("buyer1@example.com"), std::string::npos)
        << vqtest::ReadWholeFile(Path("mail") + "/1.env");
    EXPECT_FALSE(fs::exists(Path("mail") + "/2.eml"));
    CloseProgram(main);
    EXPECT_EQ(ProgramLog().find(kOcUnseen), std::string::npos) << ProgramLog();
}

// Track Orders with no FTP server set: the question, then the results window saying the failure
// page could not be uploaded.
TEST_F(OrderListCommandsOnDisplayTest, TrackOrdersWithoutAServerShowsWhyInItsResults) {
    KeepTwoOrders();
    HintsOff();
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");
    ClickTemplate(main, kTickAllX, kTickAllY, false);
    ClickTemplate(main, kTrackX, kTrackY, true);
    const std::string question = Expect(main, kOcProgramTitle, "1-track-question");
    ASSERT_NE(question, "") << Trace("no-question");
    Answer(question, "alt+y", "track-question");
    const std::string results = Expect(main, "^Order tracking results$", "2-tracking-results");
    ASSERT_NE(results, "") << Trace("no-results");
    const std::string lines = CopiedResults(results);
    EXPECT_NE(lines.find("Failed to upload tracking failure page to website"), std::string::npos) << lines;
    EXPECT_NE(lines.find("A total of 0 order tracking details were sent, with 0 failures"), std::string::npos)
        << lines;
    Answer(results, "Return", "results");
    CloseProgram(main);
    EXPECT_EQ(ProgramLog().find(kOcUnseen), std::string::npos) << ProgramLog();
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
    const std::string main = StartOrderWindow();
    ASSERT_NE(main, "") << Trace("no-window");
    ASSERT_TRUE(WaitForRows(main, 2)) << Trace("no-rows");
    ClickTemplate(main, kTickAllX, kTickAllY, false);
    ClickTemplate(main, kTrackX, kTrackY, true);
    const std::string question = Expect(main, kOcProgramTitle, "1-track-question");
    ASSERT_NE(question, "") << Trace("no-question");
    Answer(question, "alt+y", "track-question");
    // The orders come in the list's order; the boxes name them.
    for (const char* answer : {"alt+y", "alt+n"}) {
        SCOPED_TRACE(answer);
        const std::string order = Expect(main, kOcProgramTitle, std::string("2-order-question-") + answer);
        ASSERT_NE(order, "") << Trace("no-order-question");
        Answer(order, answer, "order-question");
    }
    const std::string results = Expect(main, "^Order tracking results$", "3-tracking-results");
    ASSERT_NE(results, "") << Trace("no-results");
    const std::string lines = CopiedResults(results);
    EXPECT_NE(lines.find("Tracking failure page loaded to website"), std::string::npos) << lines;
    EXPECT_NE(lines.find("A total of 1 order tracking details were sent, with 0 failures"), std::string::npos)
        << lines;
    Answer(results, "Return", "results");
    const std::vector<std::string> pages = vqtest::ListTree(Path("ftp") + "/orders/track");
    EXPECT_EQ(pages, (std::vector<std::string>{"OrderTrackingFailed.html", "_ZV_S-001.html"}));
    EXPECT_NE(vqtest::ReadWholeFile(Path("ftp") + "/orders/track/_ZV_S-001.html").find("Order S-001"),
              std::string::npos);
    CloseProgram(main);
    EXPECT_EQ(ProgramLog().find(kOcUnseen), std::string::npos) << ProgramLog();
}

} // namespace
