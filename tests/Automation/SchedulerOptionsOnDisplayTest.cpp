// VQ_PKQ's Options window on a real X display, driven by keys as a person would: a task deleted
// there and then cancelled stays in the scheduler, also after Start Scheduler (which saves the
// running scheduler's tasks) and in the store the next start reads; with OK it is gone from both.
#include "Automation/AutomationApp.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Settings/RegistryKey.h"
#include "support/Sandbox.h"
#include "support/ScreenPictures.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class SchedulerOptionsOnDisplayTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        if (!vqtest::XDisplay::Available())
            GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
        pictures = vqtest::FreshPicturesFolder(VQ_SCREENSHOT_FOLDER, "SchedulerOptionsOnDisplay");
        display.emplace(Path("display"));
        ASSERT_EQ(display->Error(), "");
    }
    void TearDown() override {
        display.reset();
        SandboxTest::TearDown();
    }

    std::string Output() const { return vqtest::ReadWholeFile(Path("output.txt")); }
    std::string Picture(const std::string& name, const std::string& window = "") const {
        // A window just mapped or changed is drawn a moment later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string png = (fs::path(pictures) / (name + ".png")).string();
        EXPECT_TRUE(display->Screenshot(png, window)) << png;
        return png;
    }
    auto OwnedBy(const std::string& owner) const {
        return [this, owner](const std::string& window) { return display->TransientFor(window) == owner; };
    }
    // Another window than these (a message box need not name its owner to X).
    static auto Besides(const std::string& main, const std::string& other = "") {
        return [main, other](const std::string& window) { return window != main && window != other; };
    }
    // The task names in table order, the default one marked "*", and the switch.
    static std::string StoredSummary(const CScheduleOptions& options) {
        std::string text;
        for (int i = 0; i < options.m_nTaskCount; ++i)
            text +=
                (i == options.m_nDefaultTask ? "*" : "") + std::string(options.m_TaskTable[i].m_sName) + " ";
        return text + "| on " + std::to_string(options.m_nScheduleRuns);
    }

    std::string pictures;
    std::optional<vqtest::XDisplay> display;
};

TEST_F(SchedulerOptionsOnDisplayTest, ADeletedTaskStaysAfterCancelAndGoesWithOk) {
    const struct {
        const char* name;
        const char* closeKey;
        const char* stored;
    } cases[] = {
        {"cancel", "Escape", "T0 *T1 T2 | on 1"},
        {"ok", "Return", "*T1 T2 | on 1"},
    };
    const std::string title = CAutomationApp::kAppName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A paused scheduler with three tasks on demand: nothing runs by itself.
            CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Run", "Run", 1);
            CScheduleOptions options;
            while (options.m_nTaskCount > 0)
                options.RemoveTask(0);
            for (const char* name : {"T0", "T1", "T2"})
                options.AddTask(name, TaskTimeOnDemand, 0, 0, 0, 0, "", "", 10, "Shop", "",
                                "Files [Native File]");
            options.m_nDefaultTask = 1;
            options.m_nScheduleRuns = 0;
            options.Save();
        }
        const pid_t scheduler = display->StartProgram({VQ_PKQ_PROGRAM}, Path("output.txt"));
        ASSERT_GT(scheduler, 0);
        const std::string main = display->WaitForWindow(title, 60, OwnedBy(""));
        ASSERT_NE(main, "") << Picture(std::string(c.name) + "-no-window") << "\n" << Output();

        // Alt+O is the Options button; the first row is selected and Alt+T is its Delete button.
        ASSERT_TRUE(display->TypeKeys(main, "alt+o"));
        const std::string options = display->WaitForWindow("Options", 30, OwnedBy(main));
        ASSERT_NE(options, "") << Picture(std::string(c.name) + "-no-options");
        Picture(std::string(c.name) + "-1-options", options);
        ASSERT_TRUE(display->TypeKeys(options, "alt+t"));
        const std::string question = display->WaitForWindow(title, 30, Besides(main, options));
        ASSERT_NE(question, "") << Picture(std::string(c.name) + "-no-question");
        Picture(std::string(c.name) + "-2-delete-question", question);
        ASSERT_TRUE(display->TypeKeys(question, "alt+y"));
        ASSERT_TRUE(display->WaitUntilGone(question, 30)) << Picture(std::string(c.name) + "-question-stays");
        Picture(std::string(c.name) + "-3-task-deleted", options);
        ASSERT_TRUE(display->TypeKeys(options, c.closeKey));
        ASSERT_TRUE(display->WaitUntilGone(options, 30)) << Picture(std::string(c.name) + "-options-stay");

        // Start Scheduler saves the running scheduler's tasks.
        ASSERT_TRUE(display->TypeKeys(main, "alt+s"));
        const bool started = vqtest::WaitFor([&] { return CScheduleOptions().m_nScheduleRuns == 1; },
                                             std::chrono::seconds(30), std::chrono::milliseconds(100));
        EXPECT_TRUE(started) << Picture(std::string(c.name) + "-not-started");
        Picture(std::string(c.name) + "-4-started", main);

        ASSERT_TRUE(display->TypeKeys(main, "alt+F4"));
        const std::string closing = display->WaitForWindow(title, 30, Besides(main));
        ASSERT_NE(closing, "") << Picture(std::string(c.name) + "-no-close-question");
        ASSERT_TRUE(display->TypeKeys(closing, "alt+y"));
        ASSERT_EQ(display->WaitExit(scheduler, 60), 0)
            << Picture(std::string(c.name) + "-still-running") << "\n"
            << Output();
        // What the next start reads.
        EXPECT_EQ(StoredSummary(CScheduleOptions()), c.stored);
    }
}

} // namespace
