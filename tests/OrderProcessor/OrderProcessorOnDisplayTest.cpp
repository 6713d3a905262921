// VQ_OrderProcessor started without "-B" on a real X display (Xvfb with a window manager that has a
// tray), driven by keys as a person would: its main window maps inside the screen with its
// controls drawn, Enter runs the mappings on the site's orders, Escape does nothing, the Options
// window and the Rule window open from the keyboard, the colour picker by a click (each of them
// drawn, the picker with its colour rows), a new interval starts the
// timer, and the caption's close asks first, saves the settings and ends the program. Pictures of each step
// stay in the build folder to look at.
#include "OrderProcessor/OrderProcessorDlg.h"
#include "OrderProcessor/OrderProcessorSettings.h"

#include "Common/Settings/RegistryKey.h"
#include "support/ScreenPictures.h"
#include "support/SiteDatabase.h"
#include "support/StandInProgram.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class OrderProcessorOnDisplayTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        if (!vqtest::XDisplay::Available())
            GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
        pictures = vqtest::FreshPicturesFolder(VQ_SCREENSHOT_FOLDER, "OrderProcessorOnDisplay");
        fs::copy_file(VQ_RULE_CATALOGUE_FILE, ProgramFolder() + "/VQ_OrderStatus.ini");
        CRegistryKey().WriteString(RegKeyOrderProcessing, CString(), "Last Site", "My Shop");
        Exec("INSERT INTO TOrder (nOrderSeq, sOrderID, nState, sCourier, sOrderDate) "
             "VALUES (1, 'A1', 0, 'DPD', '2026/12/01 10:00')");
        // The highlight colours a site keeps, for the colour picker.
        Exec("DELETE FROM TColour");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (1, 65535, 'Yellow')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (2, 4227072, 'Green')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 255, 'Red')");
        COrderProcessorSettings settings;
        MappingRecord mapping;
        mapping.Name = "Courier change";
        mapping.TestType = 3;
        mapping.TestValue = "DPD";
        mapping.DeliveredAction = 4;
        mapping.DeliveredValue = "Royal Mail";
        settings.Mappings.push_back(mapping);
        settings.Save();
        display.emplace(Path("display"));
        ASSERT_EQ(display->Error(), "");
    }
    void TearDown() override {
        display.reset();
        SiteDatabaseTest::TearDown();
    }

    std::string Output() const { return vqtest::ReadWholeFile(Path("output.txt")); }
    // The screen, and the window alone.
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
    static auto Besides(const std::string& main) {
        return [main](const std::string& window) { return window != main; };
    }
    static size_t ColoursIn(const std::string& png, const vqtest::WindowGeometry& area) {
        const QImage picture(QString::fromStdString(png));
        std::set<QRgb> colours;
        for (int y = area.y; y < area.y + area.height && y < picture.height(); ++y)
            for (int x = area.x; x < area.x + area.width && x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        return colours.size();
    }
    // How many pixels of the area are this colour, also under the faint tint the style lays over
    // the row that has the focus (a few steps on each channel, far from any other colour here).
    static size_t PixelsOf(const std::string& png, const vqtest::WindowGeometry& area, QRgb colour) {
        const QImage picture(QString::fromStdString(png));
        auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
        size_t count = 0;
        for (int y = area.y; y < area.y + area.height && y < picture.height(); ++y)
            for (int x = area.x; x < area.x + area.width && x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                count += near(qRed(pixel), qRed(colour)) && near(qGreen(pixel), qGreen(colour)) &&
                         near(qBlue(pixel), qBlue(colour));
            }
        return count;
    }
    void ExpectOnScreen(const std::string& window, int minWidth, int minHeight) const {
        const auto where = display->Geometry(window);
        ASSERT_TRUE(where.has_value());
        EXPECT_GE(where->x, 0);
        EXPECT_GE(where->y, 0);
        EXPECT_LE(where->x + where->width, vqtest::XDisplay::kWidth);
        EXPECT_LE(where->y + where->height, vqtest::XDisplay::kHeight);
        EXPECT_GE(where->width, minWidth);
        EXPECT_GE(where->height, minHeight);
    }

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
};

TEST_F(OrderProcessorOnDisplayTest, TheWindowRunsTheMappingsOpensItsOptionsAndClosesThroughItsCaption) {
    const pid_t program = display->StartProgram({VQ_ORDER_PROCESSOR_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    // xdotool reads the title as a pattern: the site's brackets stay out of it.
    const std::string main = display->WaitForWindow("Rulewright for Fennick Order Processing .My Shop.", 30);
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const std::string mainPicture = Picture("1-main-window", main);
    ExpectOnScreen(main, 400, 300);
    const auto where = display->Geometry(main);
    ASSERT_TRUE(where.has_value());
    EXPECT_GE(ColoursIn(mainPicture, *where), 16u) << "the window's buttons, texts and list are drawn";

    // Enter is "&Run now": the mapping changes the site's order.
    ASSERT_TRUE(display->TypeKeys(main, "Return"));
    EXPECT_TRUE(vqtest::WaitFor(
        [&] { return Value("SELECT sCourier FROM TOrder WHERE nOrderSeq = 1") == "Royal Mail"; },
        std::chrono::seconds(20), std::chrono::milliseconds(100)))
        << Picture("no-run") << Output();
    Picture("2-after-a-run", main);

    // Escape leaves the window open.
    ASSERT_TRUE(display->TypeKeys(main, "Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(display->IsRunning(program));
    EXPECT_TRUE(display->IsViewable(main));

    // Alt+O goes to the interval; the Options button is the control before it. Alt+A in the
    // Options window proposes the sample rule in the Rule window.
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "shift+Tab"));
    ASSERT_TRUE(display->TypeKeys(main, "space"));
    const std::string options = display->WaitForWindow("Options", 10, Besides(main));
    ASSERT_NE(options, "") << Picture("no-options");
    const std::string optionsPicture = Picture("3-options-window", options);
    ExpectOnScreen(options, 300, 200);
    const auto optionsArea = display->Geometry(options);
    ASSERT_TRUE(optionsArea.has_value());
    EXPECT_GE(ColoursIn(optionsPicture, *optionsArea), 16u) << "the Options window is drawn";
    ASSERT_TRUE(display->TypeKeys(options, "alt+a"));
    const std::string rule = display->WaitForWindow("^Rule$", 10, Besides(options));
    ASSERT_NE(rule, "") << Picture("no-rule");
    const std::string rulePicture = Picture("4-rule-window", rule);
    ExpectOnScreen(rule, 300, 200);
    // A click on "Get colour from Highlight colours" of the rule: the button's middle, in the
    // template's units (330 by 239) scaled to the window's inside.
    const auto ruleArea = display->Geometry(rule);
    ASSERT_TRUE(ruleArea.has_value());
    EXPECT_GE(ColoursIn(rulePicture, *ruleArea), 16u) << "the Rule window is drawn";
    const int x = ruleArea->width * 242 / 330;
    const int y = ruleArea->height * 58 / 239;
    ASSERT_EQ(display
                  ->Run({"xdotool", "mousemove", "--window", rule, std::to_string(x), std::to_string(y),
                         "click", "1"})
                  .exitCode,
              0);
    const std::string colours = display->WaitForWindow("Select colour", 10, Besides(rule));
    ASSERT_NE(colours, "") << Picture("no-colours");
    // Its rows come from the database after it maps: a moment more before the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::string coloursPicture = Picture("5-colour-window", colours);
    ExpectOnScreen(colours, 200, 200);
    // A window whose inside is never drawn stays black on this server: the picker must show its
    // list, and a row for each colour after the site's first (which stands for "no highlight").
    const auto coloursArea = display->Geometry(colours);
    ASSERT_TRUE(coloursArea.has_value());
    EXPECT_GE(ColoursIn(coloursPicture, *coloursArea), 8u) << "the picker is drawn";
    EXPECT_GT(PixelsOf(coloursPicture, *coloursArea, qRgb(0, 128, 64)), 100u) << "the Green row";
    EXPECT_GT(PixelsOf(coloursPicture, *coloursArea, qRgb(255, 0, 0)), 100u) << "the Red row";
    EXPECT_EQ(PixelsOf(coloursPicture, *coloursArea, qRgb(255, 255, 0)), 0u)
        << "the first colour is not offered";
    // The Rule window stays drawn behind it: its upper left part, which the picker (centred, with
    // its frame) leaves free.
    const vqtest::WindowGeometry ruleLeft{ruleArea->x, ruleArea->y, coloursArea->x - 32 - ruleArea->x,
                                          ruleArea->height / 2};
    EXPECT_GE(ColoursIn(coloursPicture, ruleLeft), 8u) << "the Rule window behind the picker";
    // Escape does nothing in the picker; its close box cancels.
    ASSERT_TRUE(display->TypeKeys(colours, "alt+F4"));
    EXPECT_TRUE(display->WaitUntilGone(colours, 10)) << Picture("colours-stay");
    ASSERT_TRUE(display->TypeKeys(rule, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(rule, 10)) << Picture("rule-stays");
    ASSERT_TRUE(display->TypeKeys(options, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(options, 10)) << Picture("options-stay");

    // A new interval, and the scheduler started with it (Alt+S).
    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "ctrl+a"));
    ASSERT_TRUE(display->TypeKeys(main, "4"));
    ASSERT_TRUE(display->TypeKeys(main, "2"));
    ASSERT_TRUE(display->TypeKeys(main, "alt+s"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Picture("6-scheduler-on", main);

    // The caption's close (Alt+F4 is the window manager's) asks; Yes ends the program.
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow("Fennick Order Processing", 10, Besides(main));
    ASSERT_NE(question, "") << Picture("no-question");
    Picture("7-close-question", question);
    ASSERT_TRUE(display->TypeKeys(question, "alt+y"));
    EXPECT_EQ(display->WaitExit(program, 20), 0) << Picture("still-running") << "\n" << Output();
    COrderProcessorSettings saved;
    saved.Load();
    EXPECT_EQ(saved.UpdateInterval, 42) << "the settings are saved on close";
    EXPECT_TRUE(saved.SchedulerOn);
}

// F1 in the main window and in its Options window, pressed on the display, opens each window's help
// page with the desktop's opener (a stand-in that writes down what it was given).
TEST_F(OrderProcessorOnDisplayTest, F1OpensEachWindowsHelpPage) {
    fs::copy(VQ_HELP_FOLDER, ProgramFolder() + "/Help", fs::copy_options::recursive);
    vqtest::WriteStandInProgram(Path("bin"), "xdg-open", 0);
    vqtest::ScopedEnv path;
    path.Set("PATH", Path("bin") + ":/usr/bin:/bin");
    const pid_t program = display->StartProgram({VQ_ORDER_PROCESSOR_PROGRAM}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main = display->WaitForWindow("Rulewright for Fennick Order Processing .My Shop.", 30);
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    const auto opened = [&](size_t count) {
        return vqtest::WaitForStandInRuns(Path("bin"), "xdg-open", count);
    };
    const std::string help = ProgramFolder() + "/Help/";
    ASSERT_TRUE(display->TypeKeys(main, "F1"));
    EXPECT_EQ(opened(1), (std::vector<std::vector<std::string>>{{help + "OrderProcessor.html"}})) << Output();

    ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
    ASSERT_TRUE(display->TypeKeys(main, "shift+Tab"));
    ASSERT_TRUE(display->TypeKeys(main, "space"));
    const std::string options = display->WaitForWindow("Options", 10, Besides(main));
    ASSERT_NE(options, "") << Picture("no-options");
    ASSERT_TRUE(display->TypeKeys(options, "F1"));
    EXPECT_EQ(opened(2), (std::vector<std::vector<std::string>>{{help + "OrderProcessor.html"},
                                                                {help + "OrderProcessorOptions.html"}}))
        << Output();
    EXPECT_TRUE(display->VisibleWindows("^Fennick Order Processing$").empty()) << Picture("help-box");
    ASSERT_TRUE(display->TypeKeys(options, "Escape"));
    EXPECT_TRUE(display->WaitUntilGone(options, 10)) << Picture("options-stay");
    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string question = display->WaitForWindow("Fennick Order Processing", 10, Besides(main));
    ASSERT_NE(question, "") << Picture("no-question");
    ASSERT_TRUE(display->TypeKeys(question, "alt+y"));
    EXPECT_EQ(display->WaitExit(program, 20), 0) << Picture("still-running") << "\n" << Output();
}

} // namespace
