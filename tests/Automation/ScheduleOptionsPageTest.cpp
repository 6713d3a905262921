// The "Scheduler" options page offscreen, through the Options sheet the main window opens: the
// enabling rules, the task list and its default mark across edit and delete, the delay check and
// what OK and Cancel leave in memory and in the settings.
#include "Automation/ScheduleOptionsPage.h"
#include "Automation/AutomationDialogIds.h"
#include "Automation/AutomationDlg.h"
#include "Automation/TaskDescription.h"
#include "Automation/TaskDlg.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/FakeClock.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Tasks on demand never merge, so each name keeps a row of its own.
void AddTasks(CScheduleOptions& options, int count) {
    // The names count from zero, so "T2" stands for the task that started at index 2. Later checks
    // read a task's old position from its name.
    for (int i = 0; i < count; ++i) {
        CString name;
        name.Format("T%d", i);
        options.AddTask(name, TaskTimeOnDemand, 0, 0, 0, 0, "", "", 0, "Shop", "", "Files [Native File]");
    }
}

// SetUp leaves the sheet to the tests: each one hands its steps to RunSheet or OnSheet, and these
// run inside the modal hook while the sheet is open. A button clicked there can open a second
// window, which comes back through the same hook.
class ScheduleOptionsPageTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }

    // The next Options sheet shown: work gets the page, nested windows go to m_onTaskDialog, and
    // the sheet is closed with closeButton unless work closed it.
    void OnSheet(std::function<void(CScheduleOptionsPage&)> work, int closeButton) {
        // The work and the button are captured by value because OnSheet returns before the sheet
        // appears. The hook stays set for nested windows too, so the cast below has to tell the
        // sheet from a task window.
        CWnd::SetModalHook([this, work, closeButton](CWnd& window) {
            if (auto* sheet = dynamic_cast<CPropertySheet*>(&window)) {
                // The sheet has to open with the scheduler page in front, since the active page is
                // the one handed to the work.
                auto* page = dynamic_cast<CScheduleOptionsPage*>(sheet->GetActivePage());
                ASSERT_NE(page, nullptr);
                work(*page);
                // The work may have pressed a button itself, as the delay test does with OK. The
                // closing button is pressed only while the sheet is still running.
                if (sheet->ContinueModal())
                    sheet->PressButton(closeButton);
                return;
            }
            // Calling an empty std::function would throw, so a nested window in a test that set no
            // handler is reported as a failure here.
            ASSERT_TRUE(m_onTaskDialog) << "no window expected here";
            m_onTaskDialog(window);
        });
    }
    // Cancel is the default, so a test that only looks at the page leaves the settings alone. The
    // result is what closed the sheet, IDOK or IDCANCEL.
    INT_PTR RunSheet(CScheduleOptions& options, const std::function<void(CScheduleOptionsPage&)>& work,
                     int closeButton = PSBTN_CANCEL) {
        // The hook has to be in place first, because the next call returns only once the sheet is
        // closed.
        OnSheet(work, closeButton);
        return ShowSchedulerOptions(options);
    }

    // The control is used without a null check, so the id must exist in the window.
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled(); }
    // Reads the column from top to bottom, so an index in the result is a row of the list.
    static std::vector<std::string> Column(CScheduleOptionsPage& page, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < page.m_taskList.GetItemCount(); ++row)
            texts.push_back(page.m_taskList.GetItemText(row, column).GetString());
        return texts;
    }
    static void Select(CScheduleOptionsPage& page, int row) {
        // The same bits are passed as state and as mask, so the row becomes both selected and
        // focused. State 0 with this mask clears both, as the buttons test does for row 0.
        page.m_taskList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The name of the row holding the "*".
    static std::string DefaultRowName(CScheduleOptionsPage& page) {
        const auto marks = Column(page, TaskColumnDefault);
        for (size_t row = 0; row < marks.size(); ++row)
            if (marks[row] == "*")
                return page.m_taskList.GetItemText(static_cast<int>(row), TaskColumnName).GetString();
        return "<none>";
    }

    // The hook reads this when a nested window appears, not when OnSheet is called, so it may be
    // set before or after OnSheet but must be set before the click that opens the window.
    std::function<void(CWnd&)> m_onTaskDialog;
};

TEST_F(ScheduleOptionsPageTest, ButtonsFollowTheTaskCountTheSelectionAndTheSwitches) {
    // With 200 tasks New is off. Delete needs a selection and more than one task, so it is off for
    // the single selected task of the first case. Edit needs just the selection. The delay
    // controls follow the scheduler switch and the sound controls follow the sound switch.
    const struct {
        int tasks;
        bool schedulerOn;
        bool playSound;
        int select; // -1: the selection is taken away
        bool newTask, deleteTask, editTask, delay, sound;
    } cases[] = {
        {1, true, false, 0, true, false, true, true, false},
        {200, false, true, 5, false, true, true, false, true},
        {3, true, true, -1, true, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tasks);
        // The constructor reads the stored settings, so the row count checked below also shows
        // that no stored task was mixed in.
        CScheduleOptions options;
        AddTasks(options, c.tasks);
        options.m_nScheduleRuns = c.schedulerOn;
        options.m_nPlaySound = c.playSound;
        RunSheet(options, [&](CScheduleOptionsPage& page) {
            EXPECT_EQ(page.m_taskList.GetItemCount(), c.tasks);
            EXPECT_EQ(page.GetSelectedTask(), 0) << "the first row is selected when the page opens";
            if (c.select >= 0)
                Select(page, c.select);
            else
                page.m_taskList.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
            EXPECT_EQ(Enabled(page, IDC_SCHED_NEW), c.newTask);
            EXPECT_EQ(Enabled(page, IDC_SCHED_DELETE), c.deleteTask);
            EXPECT_EQ(Enabled(page, IDC_SCHED_EDIT), c.editTask);
            // Edit and Set Default share one rule, so both are compared with the same expected
            // value.
            EXPECT_EQ(Enabled(page, IDC_SCHED_SET_DEFAULT), c.editTask);
            EXPECT_EQ(Enabled(page, IDC_SCHED_DELAY), c.delay);
            EXPECT_EQ(Enabled(page, IDC_SCHED_DELAY_UNIT), c.delay);
            EXPECT_EQ(Enabled(page, IDC_SCHED_SOUND), c.sound);
            EXPECT_EQ(Enabled(page, IDC_SCHED_BROWSE_SOUND), c.sound);
            EXPECT_TRUE(Enabled(page, IDC_SCHED_TEST_SOUND));

            // The switches re-enable through their click handler.
            vqtest::Click(page, IDC_SCHED_ON);
            vqtest::Click(page, IDC_SCHED_PLAY_SOUND);
            EXPECT_EQ(Enabled(page, IDC_SCHED_DELAY), !c.delay);
            EXPECT_EQ(Enabled(page, IDC_SCHED_SOUND), !c.sound);
        });
        EXPECT_EQ(options.m_nScheduleRuns != 0, c.schedulerOn) << "Cancel takes back a handler's reading";
    }
}

TEST_F(ScheduleOptionsPageTest, DescribesActionsAndTimesOfATask) {
    const struct {
        long timeType;
        DWORD flags;
        long hour, minute;
        // One bit for each day, from Sunday at bit 0 to Saturday at bit 6. 0x22 has bits 1 and 5,
        // which gives Mon and Fri; 0x7F has all seven and becomes "every day".
        WORD days;
        // The parts follow a fixed order, joined by commas. The shop part appears without a flag,
        // while TaskDownload and TaskOrderTasks add no text of their own.
        const char* actions;
        const char* when;
    } cases[] = {
        {TaskTimeSelected, TaskExternal | TaskOrderProcessor | TaskEmailAlways, 7, 5, 0x22,
         "Process orders, Run Statusward, For Shop : X, Send Email (a@example.com)",
         "At 07:05 every Mon, Fri"},
        {TaskTimeSelected, 0, 7, 5, 0x7F, "For Shop : X", "At 07:05 every day"},
        // Sunday is bit 0 but is named last.
        {TaskTimeSelected, TaskEmailOnErrors, 23, 0, 0x41, "For Shop : X, Send Email (a@example.com)",
         "At 23:00 every Sat, Sun"},
        {TaskTimeMainInterval, TaskDownload | TaskOrderTasks, 0, 0, 0, "For Shop : X",
         "Main Scheduled intervals"},
        {TaskTimeTaskInterval, TaskEmailOnOrders, 0, 0, 0, "For Shop : X, Send Email (a@example.com)",
         "Task Scheduled intervals"},
        {TaskTimeOnDemand, 0, 0, 0, 0, "For Shop : X", "On demand"},
    };
    for (const auto& c : cases) {
        CScheduleOptions options;
        // This task takes index 0 and with it the default mark, so the task under test at index 1
        // must have an empty mark column.
        options.AddTask("first", TaskTimeOnDemand, 0, 0, 0, 0, "", "", 0, "Other", "", "Y");
        options.AddTask("task", c.timeType, c.flags, c.hour, c.minute, c.days, "a@example.com", "run.sh", 0,
                        "Shop", "", "X");
        const auto texts = DescribeTask(options, 1);
        EXPECT_EQ(texts[TaskColumnDefault], "") << c.when;
        EXPECT_EQ(texts[TaskColumnName], "task");
        EXPECT_EQ(texts[TaskColumnActions], c.actions);
        EXPECT_EQ(texts[TaskColumnWhen], c.when);
        EXPECT_EQ(DescribeTask(options, 0)[TaskColumnDefault], "*");
    }
}

TEST_F(ScheduleOptionsPageTest, ColumnsAreAsWideAsTheirHeadersAndTexts) {
    CScheduleOptions options;
    // Long texts in the name, actions and time columns make the rows wider than the titles. The
    // short task added next checks that a later row does not shrink the columns again.
    options.AddTask("Morning orders from the shop", TaskTimeSelected,
                    TaskExternal | TaskOrderProcessor | TaskEmailAlways, 7, 5, 0x22,
                    "results-of-the-morning-run@example.com", "run.sh", 0, "My Shop", "",
                    "Orders from the web shop [Native File]");
    AddTasks(options, 1);
    RunSheet(options, [&](CScheduleOptionsPage& page) {
        auto* list = static_cast<QTreeWidget*>(page.m_taskList.GetWidget());
        ASSERT_NE(list, nullptr);
        // The header and the rows can have different fonts, so each text is measured with the font
        // it is drawn in.
        const QFontMetrics header(list->header()->font());
        const QFontMetrics rows(list->font());
        for (int column = TaskColumnDefault; column <= TaskColumnWhen; ++column) {
            const QString title = list->headerItem()->text(column);
            SCOPED_TRACE(title.toStdString());
            // The measured width is that of the bare text without cell margins, so the column may
            // be wider but not narrower.
            EXPECT_GE(list->columnWidth(column), header.horizontalAdvance(title));
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                EXPECT_GE(list->columnWidth(column),
                          rows.horizontalAdvance(list->topLevelItem(row)->text(column)));
        }
    });
}

TEST_F(ScheduleOptionsPageTest, EditMovesTheTaskToTheEndAndTheMarkStaysOnItsTask) {
    // T2 at row 2 is edited and comes back at row 4. If it was the default, the mark goes with it
    // from 2 to 4. T4 moves up from row 4 to 3 and keeps its mark. T0 lies before the gap and
    // stays at 0.
    const struct {
        int defaultTask;
        const char* markedAfter;
    } cases[] = {{2, "edited"}, {4, "T4"}, {0, "T0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultTask);
        CScheduleOptions options;
        AddTasks(options, 5);
        options.m_nDefaultTask = c.defaultTask;
        // The handler is set before the sheet runs because the click on Edit inside the work opens
        // the task window and does not return until it is closed.
        m_onTaskDialog = [](CWnd& window) {
            ASSERT_NE(dynamic_cast<CTaskDlg*>(&window), nullptr);
            // The old name proves that the window was filled from the selected row and not from
            // the default task.
            EXPECT_EQ(window.GetDlgItemText(IDC_TASK_NAME), "T2");
            window.SetDlgItemText(IDC_TASK_NAME, "edited");
            vqtest::Click(window, IDOK);
        };
        RunSheet(options, [&](CScheduleOptionsPage& page) {
            Select(page, 2);
            vqtest::Click(page, IDC_SCHED_EDIT);
            EXPECT_EQ(Column(page, TaskColumnName),
                      (std::vector<std::string>{"T0", "T1", "T3", "T4", "edited"}));
            EXPECT_EQ(DefaultRowName(page), c.markedAfter);
            // The selection follows the edited task to its new row, so the next click on Edit
            // would open the same task again.
            EXPECT_EQ(page.GetSelectedTask(), 4);
        });
    }
}

TEST_F(ScheduleOptionsPageTest, DeleteAsksAndKeepsTheMarkOnItsTask) {
    // In the first case T1 goes and T3 slides from row 3 to 2, so the default index has to drop by
    // one for the mark to stay on T3. The selection keeps its row number, which now shows the next
    // task. No and Cancel both leave the list untouched.
    const struct {
        int row;
        int defaultTask;
        int answer;
        const char* markedAfter;
        int selectedAfter;
        int rowsAfter;
    } cases[] = {
        {1, 3, IDYES, "T3", 1, 4},
        // The task that takes the deleted default's row gets the mark.
        {2, 2, IDYES, "T3", 2, 4},
        // The last row: the mark moves up and no row stays selected.
        {4, 4, IDYES, "T3", -1, 4},
        {1, 3, IDNO, "T3", 1, 5},
        {1, 3, IDCANCEL, "T3", 1, 5},
    };
    for (const auto& c : cases) {
        // Three cases use row 1, so the answer is added to tell them apart in a failure message.
        SCOPED_TRACE(c.row * 10 + c.answer);
        CScheduleOptions options;
        AddTasks(options, 5);
        options.m_nDefaultTask = c.defaultTask;
        vqtest::ScriptedMessageBoxes boxes;
        // The answer is queued beforehand because the question appears and is answered within the
        // click on Delete.
        boxes.Answer(c.answer);
        RunSheet(options, [&](CScheduleOptionsPage& page) {
            Select(page, c.row);
            vqtest::Click(page, IDC_SCHED_DELETE);
            // An assertion rather than an expectation, since the next line reads the first box and
            // needs it to exist.
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, "Do you want to delete the task?");
            EXPECT_EQ(page.m_taskList.GetItemCount(), c.rowsAfter);
            EXPECT_EQ(DefaultRowName(page), c.markedAfter);
            EXPECT_EQ(page.GetSelectedTask(), c.selectedAfter);
            // At least four rows remain in each case, so the rule that one last task can't be
            // deleted plays no part and the selection alone decides.
            const bool selected = c.selectedAfter != -1;
            EXPECT_EQ(Enabled(page, IDC_SCHED_DELETE), selected);
            EXPECT_EQ(Enabled(page, IDC_SCHED_EDIT), selected);
            EXPECT_EQ(Enabled(page, IDC_SCHED_SET_DEFAULT), selected);
        });
    }
}

TEST_F(ScheduleOptionsPageTest, SetDefaultMovesTheMark) {
    CScheduleOptions options;
    AddTasks(options, 3);
    RunSheet(
        options,
        [&](CScheduleOptionsPage& page) {
            Select(page, 2);
            vqtest::Click(page, IDC_SCHED_SET_DEFAULT);
            // New options have their default at index 0, so the mark has to leave T0 for T2, while
            // the selection stays where it was.
            EXPECT_EQ(DefaultRowName(page), "T2");
            EXPECT_EQ(page.GetSelectedTask(), 2);
        },
        PSBTN_OK);
    EXPECT_EQ(options.m_nDefaultTask, 2);
}

TEST_F(ScheduleOptionsPageTest, NewTaskReachesTheSettingsOnlyThroughOk) {
    for (const int closeButton : {PSBTN_CANCEL, PSBTN_OK}) {
        SCOPED_TRACE(closeButton);
        // The constructor on the next line loads the stored tasks. Without this zero a task left
        // in the store would stand in the list beside T0.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, CScheduleOptions::SettingsSubkey, "Num Tasks", 0);
        CScheduleOptions options;
        AddTasks(options, 1);
        m_onTaskDialog = [](CWnd& window) {
            window.SetDlgItemText(IDC_TASK_NAME, "fresh");
            // On demand, the new task can't merge with T0 and gets its own row.
            vqtest::Click(window, IDC_TASK_TIME_ON_DEMAND);
            vqtest::Click(window, IDOK);
        };
        RunSheet(
            options,
            [&](CScheduleOptionsPage& page) {
                vqtest::Click(page, IDC_SCHED_NEW);
                EXPECT_EQ(Column(page, TaskColumnName), (std::vector<std::string>{"T0", "fresh"}));
                EXPECT_EQ(page.GetSelectedTask(), 1);
            },
            closeButton);
        EXPECT_EQ(options.m_nTaskCount, closeButton == PSBTN_OK ? 2 : 1) << "the running scheduler's tasks";
        // A fresh object reads the store. T0 was added in memory only, so after Cancel the store
        // still has 0 tasks while the options keep 1; OK writes the whole list, which gives 2 in
        // both.
        CScheduleOptions stored;
        EXPECT_EQ(stored.m_nTaskCount, closeButton == PSBTN_OK ? 2 : 0);
    }
}

TEST_F(ScheduleOptionsPageTest, DelayOutsideItsRangeKeepsTheSheetOpen) {
    // The limits 1 and 10000 are tried together with the values just outside them and an empty
    // field. The accepted ones have to come last: they save their delay, and a refused case after
    // them would read that value back instead of 10.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"10001", false}, {"", false}, {"1", true}, {"10000", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CScheduleOptions options;
        AddTasks(options, 1);
        // The delay controls are enabled only while the scheduler is switched on.
        options.m_nScheduleRuns = 1;
        vqtest::ScriptedMessageBoxes boxes;
        const INT_PTR result = RunSheet(
            options,
            [&](CScheduleOptionsPage& page) {
                page.SetDlgItemText(IDC_SCHED_DELAY, c.text);
                auto* sheet = page.m_pSheet;
                // OK is pressed within the work so that the sheet can be examined afterwards. A
                // refused delay keeps it running, and the hook then closes it with Cancel, hence
                // IDCANCEL as the result below.
                sheet->PressButton(PSBTN_OK);
                EXPECT_EQ(sheet->ContinueModal(), !c.accepted);
                EXPECT_EQ(boxes.Shown().empty(), c.accepted);
            },
            PSBTN_CANCEL);
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        if (c.accepted)
            EXPECT_EQ(CScheduleOptions().m_nDelay, std::atol(c.text));
        else
            EXPECT_EQ(CScheduleOptions().m_nDelay, 10) << "nothing was saved";
    }
}

// The tasks in table order, the default one marked "*", then the page's settings.
std::string OptionsSummary(const CScheduleOptions& options) {
    std::string text;
    // The mark is written directly before the name, so a default index that points at the wrong
    // task after a move shows up as a different string.
    for (int i = 0; i < options.m_nTaskCount; ++i)
        text += (i == options.m_nDefaultTask ? "*" : "") + std::string(options.m_TaskTable[i].m_sName) + " ";
    return text + "| on " + std::to_string(options.m_nScheduleRuns) + ", every " +
           std::to_string(options.m_nDelay) + (options.m_nDelayUnit ? " s" : " min") + ", sound " +
           std::to_string(options.m_nPlaySound) + " " + std::string(options.m_sSoundToPlay);
}

// Through the main window's Options button: each edit the page makes, cancelled, leaves the
// running scheduler and the store as they were, also after Start/Pause (which saves the running
// store) and a restart; taken with OK it is in the running scheduler at once, its plan included,
// and in the store.
TEST_F(ScheduleOptionsPageTest, CancelTakesBackEveryEditAndOkHandsItToTheRunningScheduler) {
    // At midday: the day plan's first entry is T0's and not the synchronisation at midnight.
    vqtest::FakeClock clock(2024, 3, 5, 12, 0, 0);
    // This has to match the settings that each pass stores below, as it is both the starting point
    // and the result expected after Cancel.
    const std::string before = "T0 *T1 T2 | on 1, every 10 min, sound 0 bell.wav";
    const struct {
        const char* edit;
        std::function<void(CScheduleOptionsPage&)> work;
        const char* afterOk;
        // The first task of the running scheduler's plan after OK; none when it is switched off.
        const char* plannedAfterOk;
    } cases[] = {
        {"delete",
         [](CScheduleOptionsPage& page) {
             // Deleting T0 moves the default T1 from index 1 to 0. With the interval of 10 gone,
             // T1 has the shortest one left, 20, and leads the plan.
             Select(page, 0);
             vqtest::Click(page, IDC_SCHED_DELETE);
         },
         "*T1 T2 | on 1, every 10 min, sound 0 bell.wav", "T1"},
        {"new", [](CScheduleOptionsPage& page) { vqtest::Click(page, IDC_SCHED_NEW); },
         "T0 *T1 T2 fresh | on 1, every 10 min, sound 0 bell.wav", "T0"},
        {"edit",
         [](CScheduleOptionsPage& page) {
             // The renamed task goes to the end of the table but keeps its interval of 10, so it
             // still leads the plan.
             Select(page, 0);
             vqtest::Click(page, IDC_SCHED_EDIT);
         },
         "*T1 T2 edited | on 1, every 10 min, sound 0 bell.wav", "edited"},
        {"default",
         [](CScheduleOptionsPage& page) {
             // The default mark has no influence on the plan, so T0 stays first.
             Select(page, 2);
             vqtest::Click(page, IDC_SCHED_SET_DEFAULT);
         },
         "T0 T1 *T2 | on 1, every 10 min, sound 0 bell.wav", "T0"},
        // The switches' handler reads every control.
        {"scheduler switch and delay",
         [](CScheduleOptionsPage& page) {
             // The delay is typed before the click because the click's handler is what reads it.
             // This gets both changes into the options before the sheet is closed, which Cancel
             // then has to undo.
             page.SetDlgItemText(IDC_SCHED_DELAY, "3");
             vqtest::Click(page, IDC_SCHED_ON);
         },
         "T0 *T1 T2 | on 0, every 3 min, sound 0 bell.wav", nullptr},
        {"sound",
         [](CScheduleOptionsPage& page) {
             // The field is still disabled here, as the sound is off, but its text can be set from
             // code. The click then reads it together with the switch.
             page.SetDlgItemText(IDC_SCHED_SOUND, "ring.wav");
             vqtest::Click(page, IDC_SCHED_PLAY_SOUND);
         },
         "T0 *T1 T2 | on 1, every 10 min, sound 1 ring.wav", "T0"},
    };
    // The task window of New names its task, that of Edit renames it.
    m_onTaskDialog = [](CWnd& window) {
        // One handler serves both windows: Edit is clicked on row 0 and opens with the name T0,
        // while New opens with another name.
        if (window.GetDlgItemText(IDC_TASK_NAME) == "T0") {
            window.SetDlgItemText(IDC_TASK_NAME, "edited");
        } else {
            window.SetDlgItemText(IDC_TASK_NAME, "fresh");
            // A task on demand has no time of its own to plan, so T0 stays first in the plan after
            // the new task is added.
            vqtest::Click(window, IDC_TASK_TIME_ON_DEMAND);
        }
        vqtest::Click(window, IDOK);
    };
    for (const auto& c : cases) {
        for (const int closeButton : {PSBTN_CANCEL, PSBTN_OK}) {
            SCOPED_TRACE(std::string(c.edit) + (closeButton == PSBTN_OK ? ", OK" : ", Cancel"));
            {
                // Tasks at their own intervals: the plan starts with the one of the shortest.
                CScheduleOptions stored;
                // The constructor has loaded what the previous pass left, which can be four tasks
                // after an OK, so the table is emptied before the three tasks are added.
                while (stored.m_nTaskCount > 0)
                    stored.RemoveTask(0);
                for (int i = 0; i < 3; ++i) {
                    CString name;
                    name.Format("T%d", i);
                    // The intervals are 10, 20 and 30, so T0 leads the plan and T1 follows once T0
                    // is deleted.
                    stored.AddTask(name, TaskTimeTaskInterval, 0, 0, 0, 0, "", "", 10 * (i + 1), "Shop", "",
                                   "Files [Native File]");
                }
                stored.m_nDefaultTask = 1;
                stored.m_nScheduleRuns = 1;
                stored.m_nDelay = 10;
                stored.m_nDelayUnit = 0;
                stored.m_nPlaySound = 0;
                stored.m_sSoundToPlay = "bell.wav";
                // Saved before the window is created, because the window takes its options from
                // the store.
                stored.Save();
            }
            vqtest::ScriptedMessageBoxes boxes;
            boxes.Answer(IDYES);
            // An optional lets the same variable hold one window after another, which is how a
            // restart is played through.
            std::optional<CAutomationDlg> window;
            auto restart = [&] {
                // The old window is destroyed before the new one is built, so the new one can know
                // only what was stored.
                window.reset();
                window.emplace();
                ASSERT_TRUE(window->Create());
            };
            auto status = [&] { return std::string(window->GetDlgItemText(IDC_AUTO_STATUS)); };
            // Gives just the start of the status text, since a date and time follow the task's
            // name. A null task stands for the scheduler being switched off.
            auto planned = [](const char* task) {
                return task ? "Next run scheduled for " + std::string(task) + " on "
                            : "Scheduler not running";
            };
            restart();
            ASSERT_EQ(OptionsSummary(window->Options()), before);
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. Asserted before the edit, so that a wrong starting state isn't taken for an
            // effect of the sheet.
            ASSERT_EQ(status().rfind(planned("T0"), 0), 0u) << status();

            // Only the hook is set here, as the window's own button opens the sheet on the options
            // of the running scheduler. The click returns after the sheet has closed.
            OnSheet(c.work, closeButton);
            vqtest::Click(*window, IDC_AUTO_OPTIONS);
            const bool ok = closeButton == PSBTN_OK;
            const std::string expected = ok ? c.afterOk : before;
            EXPECT_EQ(OptionsSummary(window->Options()), expected) << "the running scheduler";
            EXPECT_EQ(status().rfind(planned(ok ? c.plannedAfterOk : "T0"), 0), 0u) << status();
            // A newly built object reads the store, so the running options and the saved ones are
            // compared separately: Cancel must leave both alone and OK must change both.
            EXPECT_EQ(OptionsSummary(CScheduleOptions()), expected) << "the store";

            // Start/Pause twice saves the running store each time and leaves the switch as it was.
            vqtest::Click(*window, IDC_AUTO_START_PAUSE);
            // The second click brings the switch back, so the same expected text holds after the
            // restart. An edit that Cancel had left in the running options would have been saved
            // by these clicks and would show up then.
            vqtest::Click(*window, IDC_AUTO_START_PAUSE);
            restart();
            EXPECT_EQ(OptionsSummary(window->Options()), expected) << "after Start/Pause and a restart";
            window.reset();
        }
    }
}

} // namespace
