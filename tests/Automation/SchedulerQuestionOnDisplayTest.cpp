// The real VQ_PKQ imports a Seller Central report fetched from the MWS stand-in. An unshipped-orders
// report has no order values: on a real display the scheduler's window asks whether to import it
// anyway, and the person's answer is kept; run with --unattended it asks nobody and the stored
// answer stands.
#include "Automation/AutomationApp.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/AmazonReportFiles.h"
#include "Main/channels/AmazonStandIn.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/MarketplaceClients.h"
#include "support/ScreenPictures.h"
#include "support/SiteDatabase.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Looked for only in what the unattended process printed, where it must be absent. The attended
// half recognises the question by its window, not by this wording.
constexpr const char* kUnshippedQuestion =
    "You should download the Orders Report and not the Unshipped orders.";

class SchedulerQuestionOnDisplayTest : public vqtest::AmazonStandInFixture<vqtest::SiteDatabaseTest> {
protected:
    void SetUp() override {
        AmazonStandInFixture::SetUp();
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, so it
        // meets a display that was never made.
        if (!vqtest::XDisplay::Available())
            GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        SetSetting(kMarketplaceSettingsSubkey, "AmazonHostUnitedKingdom", Host());
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        // The test learns how far a run has got from this log file; without it WaitForRunEnd would
        // have nothing to find.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
        CString record;
        record.Format("#[%s][www.amazon.co.uk][%s][%s][3][1]", vqtest::kMwsSellerId, vqtest::kMwsAccessKey,
                      vqtest::kMwsSecret);
        CImportOrdersDlg controller(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        // A negative index means the type was not added. Saving matters as much as adding, because
        // the scheduler is another process and sees only what is stored.
        ASSERT_GE(controller.AddImportType(3, "Seller", record, false), 0);
        ASSERT_TRUE(controller.SaveImportTypes());
        CScheduleOptions options;
        // An on-demand task waits for Run Now, so the attended run starts when the test presses
        // the key and not at a time of its own.
        options.m_nDefaultTask = options.AddTask("amazon", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F, "", "",
                                                 10, "My Shop", "", "Seller [Amazon Seller Central]");
        options.Save();
        // The Orders Report without its value columns is what an unshipped-orders report looks like.
        std::vector<std::string> columns;
        // Only the header's columns are dropped here; the row below empties the same two fields,
        // so header and row agree that there are no values.
        for (const std::string& column : vqtest::AmazonSCOrdinaryColumns())
            if (column != "item-price" && column != "item-tax")
                columns.push_back(column);
        // The report is made by the first look after the client's first wait.
        Plan(
            {{"statuses", nlohmann::json::array({"_DONE_"})},
             {"reports",
              nlohmann::json::array(
                  {{{"id", "50001"},
                    {"text", vqtest::AmazonSCFile(
                                 {vqtest::AmazonSCRow("202-1", "I1", {{"item-price", ""}, {"item-tax", ""}})},
                                 columns)}}})}});
        pictures = vqtest::FreshPicturesFolder(VQ_SCREENSHOT_FOLDER, "SchedulerQuestionOnDisplay");
        display.emplace(Path("display"));
        ASSERT_EQ(display->Error(), "");
    }
    void TearDown() override {
        display.reset();
        AmazonStandInFixture::TearDown();
    }

    std::string Output() const { return vqtest::ReadWholeFile(Path("output.txt")); }
    std::string Log() const { return vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"); }
    bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
    // The pause lets a window finish drawing. Calls streamed into an assertion run only when it
    // fails, so those pictures are taken just for failures, and the returned path then appears in
    // the message.
    std::string Picture(const std::string& name, const std::string& window = "") const {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string png = (fs::path(pictures) / (name + ".png")).string();
        EXPECT_TRUE(display->Screenshot(png, window)) << png;
        return png;
    }
    // The run's end: the report waits half a minute at the stand-in before it is fetched.
    bool WaitForRunEnd() const {
        // A failed run ends the wait too, so true means ended, not succeeded. A line left by an
        // earlier run would also satisfy it at once.
        return vqtest::WaitFor([&] { return LogHas("Run completed successfully") || LogHas("Run Failed"); },
                               std::chrono::seconds(240), std::chrono::milliseconds(250));
    }
    long StoredOrders() { return AfxAtoi(Value("select count(*) from TOrder")); }
    // A missing value reads as true, so reading false proves that an answer of no was really
    // written.
    bool StoredAnswer() {
        return CRegistryKey().ReadBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", true);
    }

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
};

// Runs two processes one after the other over the same site. The first must leave no orders
// behind, so that the single order counted at the end can only come from the second.
TEST_F(SchedulerQuestionOnDisplayTest, TheWindowAsksAboutAnUnshippedOrdersReportAndAnUnattendedRunDoesNot) {
    const std::string title = CAutomationApp::kAppName;
    const pid_t scheduler = display->StartProgram({VQ_PKQ_PROGRAM}, Path("output.txt"));
    ASSERT_GT(scheduler, 0);
    // The program's boxes carry the same title as its main window; the main window is the one that
    // is not transient for another.
    const std::string main = display->WaitForWindow(
        title, 120, [&](const std::string& id) { return display->TransientFor(id).empty(); });
    ASSERT_NE(main, "") << Picture("no-window") << "\n" << Output();
    // Run Now; the run's question comes once the report is in, a box of the program's name.
    ASSERT_TRUE(display->TypeKeys(main, "alt+r"));
    const std::string question =
        display->WaitForWindow(title, 240, [&](const std::string& id) { return id != main; });
    ASSERT_NE(question, "") << Picture("no-question") << "\n" << Log();
    Picture("1-unshipped-orders-question", question);
    EXPECT_FALSE(LogHas("not shown in an unattended run")) << Log();
    // Its "No" button.
    ASSERT_TRUE(display->TypeKeys(question, "alt+n"));
    ASSERT_TRUE(display->WaitUntilGone(question, 60)) << Picture("question-stays");
    ASSERT_TRUE(WaitForRunEnd()) << Picture("run-not-ended") << "\n" << Log();
    Picture("2-after-the-run", main);
    EXPECT_EQ(StoredOrders(), 0) << Log();
    EXPECT_FALSE(StoredAnswer()) << "the person's answer is kept";

    ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
    const std::string closing =
        display->WaitForWindow(title, 60, [&](const std::string& id) { return id != main; });
    ASSERT_NE(closing, "") << Picture("no-close-question");
    ASSERT_TRUE(display->TypeKeys(closing, "alt+y"));
    // The first process has to be gone before its settings and log are replaced for the second
    // run.
    ASSERT_EQ(display->WaitExit(scheduler, 60), 0) << Picture("still-running") << "\n" << Output();

    // Unattended, with yes stored: nobody is asked and the orders come in.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", true);
    CScheduleOptions options;
    options.m_nScheduleRuns = 1;
    options.m_nDelay = 1;
    options.m_nDelayUnit = 1;
    // The on-demand task would never start with nobody to press Run Now, so it gives way to the
    // same import on the main interval.
    options.RemoveTask(0);
    options.m_nDefaultTask = options.AddTask("amazon", TaskTimeMainInterval, TaskDownload, 0, 0, 0x7F, "", "",
                                             10, "My Shop", "", "Seller [Amazon Seller Central]");
    options.Save();
    // The first run's closing line is still in this file and would end the next wait immediately.
    fs::remove(ProgramFolder() + "/QuarlLog.txt");
    const pid_t unattended = display->StartProgram({VQ_PKQ_PROGRAM, "--unattended"}, Path("unattended.txt"));
    ASSERT_GT(unattended, 0);
    // The result is kept and asserted only after the process is stopped; asserting here would
    // return and leave the program running.
    const bool ended = WaitForRunEnd();
    kill(unattended, SIGTERM);
    EXPECT_EQ(display->WaitExit(unattended, 60), 0) << vqtest::ReadWholeFile(Path("unattended.txt"));
    ASSERT_TRUE(ended) << Log();
    EXPECT_TRUE(display->VisibleWindows(title).empty()) << Picture("unattended-window");
    EXPECT_EQ(vqtest::ReadWholeFile(Path("unattended.txt")).find(kUnshippedQuestion), std::string::npos);
    EXPECT_EQ(StoredOrders(), 1) << Log();
    // Yes was stored before the run, so this shows that the run did not put a no in its place.
    EXPECT_TRUE(StoredAnswer());
}

} // namespace
