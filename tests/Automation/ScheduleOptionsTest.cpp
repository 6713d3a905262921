/*
 * Checks how CScheduleOptions keeps its task table: loading it from the settings store on
 * construction, writing it back with Save, adding, merging and removing tasks, and copying one
 * into the current task. The tests look at both sides, the object in memory and the raw stored
 * values, because Save may store tasks in another order than memory holds them. A restart is
 * played by constructing a second object over the same store. The last test renames a site while
 * an object loaded earlier is still in use.
 */
#include "Automation/ScheduleOptions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr const char* Subkey = "\\Scheduler Options";

// Reads the store directly, past CScheduleOptions. The default of -77 is a value no test expects,
// so a setting that was never written cannot pass for a stored 0.
long StoredLong(const CString& name, long def = -77) {
    return CRegistryKey().ReadLong(RegKeyOrderProcessing, Subkey, name, def);
}

// The same idea for text: a setting that is absent shows as "<missing>" and not as an empty
// string.
CString StoredString(const CString& name) {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, Subkey, name, "<missing>");
}

// Must be called before the CScheduleOptions under test is constructed, as the constructor is what
// reads the store.
void Store(const CString& name, long value) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, Subkey, name, value);
}

// Builds the name of a numbered setting, such as "TaskName" and 0 to "TaskName0". One test also
// uses it for task names.
CString Slot(const char* name, int slot) {
    CString text;
    text.Format("%s%d", name, slot);
    return text;
}

class ScheduleOptionsTest : public vqtest::SandboxTest {};

// With nothing stored, the delay is ten minutes. The two delay getters share one number: the
// getter for the unit in use returns it and the other returns 0.
TEST_F(ScheduleOptionsTest, EmptyKeyGivesDefaultsAndWritesTheStatsSwitch) {
    CScheduleOptions options;
    EXPECT_FALSE(options.IsSchedulerOn());
    EXPECT_EQ(options.m_nDelay, 10);
    EXPECT_EQ(options.GetDelayIfMinutes(), 10);
    EXPECT_EQ(options.GetDelayIfSeconds(), 0);
    EXPECT_EQ(options.m_nTaskCount, 0);
    EXPECT_EQ(options.m_nPlaySound, 0);
    EXPECT_EQ(options.m_sSoundToPlay, GetProgramPath("neworder.wav"));
    EXPECT_EQ(options.m_nDefaultTask, 0);
    // Reading 0 here and not -77 shows that the constructor itself wrote the setting.
    EXPECT_EQ(StoredLong("Show Task Stats"), 0);
}

// Only a stored 1 turns the switch on. Another non-zero value such as 2 counts as off.
TEST_F(ScheduleOptionsTest, StatsSwitchIsOnOnlyWhenStoredAsOne) {
    for (const auto& [stored, on] : std::vector<std::pair<long, bool>>{{1, true}, {2, false}, {0, false}}) {
        Store("Show Task Stats", stored);
        EXPECT_EQ(CScheduleOptions().m_bShowTaskStats, on) << stored;
    }
}

struct TaskSpec {
    const char* name;
    long timeType;
    long hour;
    long minute;
};

struct ReorderCase {
    const char* label;
    std::vector<TaskSpec> tasks;
    // An index into the table as it was entered. storedDefault is the slot the same task has after
    // sorting: in the first case "demand" moves from 0 to 2, and the default follows it.
    long defaultTask;
    std::vector<const char*> storedNames;
    long storedDefault;
};

// Tasks stored from the table, saved, and the slots read back as they are stored.
TEST_F(ScheduleOptionsTest, SaveStoresSelectedTimesFirstThenIntervalsThenOnDemand) {
    const std::vector<ReorderCase> cases = {
        {"three kinds",
         {{"demand", TaskTimeOnDemand, 0, 0},
          {"at 14", TaskTimeSelected, 14, 0},
          {"main", TaskTimeMainInterval, 0, 0}},
         0,
         {"at 14", "main", "demand"},
         2},
        {"same time keeps table order",
         {{"second", TaskTimeSelected, 9, 30}, {"first", TaskTimeSelected, 9, 30}},
         1,
         {"second", "first"},
         1},
        {"selected times by time of day, each group in table order",
         {{"task int a", TaskTimeTaskInterval, 0, 0},
          {"at 23:59", TaskTimeSelected, 23, 59},
          {"main a", TaskTimeMainInterval, 0, 0},
          {"at 00:00", TaskTimeSelected, 0, 0},
          {"demand", TaskTimeOnDemand, 0, 0},
          {"at 08:05", TaskTimeSelected, 8, 5},
          {"task int b", TaskTimeTaskInterval, 0, 0},
          {"main b", TaskTimeMainInterval, 0, 0}},
         6,
         {"at 00:00", "at 08:05", "at 23:59", "main a", "main b", "task int a", "task int b", "demand"},
         6},
        {"default on the last selected time",
         {{"main", TaskTimeMainInterval, 0, 0},
          {"at 10", TaskTimeSelected, 10, 0},
          {"at 7", TaskTimeSelected, 7, 0}},
         2,
         {"at 7", "at 10", "main"},
         0},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.label);
        CScheduleOptions options;
        // The constructor loads the tasks that the case before saved in the same store, so the
        // table is emptied before this case fills it.
        options.m_nTaskCount = 0;
        // The name is passed as the site too. Main-interval tasks that agree in command, site and
        // import type are joined into one, and "main a" and "main b" must stay separate.
        for (const TaskSpec& spec : c.tasks)
            options.AddTask(spec.name, spec.timeType, TaskDownload, spec.hour, spec.minute, 0x7F, "", "", 10,
                            spec.name, "", "");
        options.m_nDefaultTask = c.defaultTask;
        options.Save();

        EXPECT_EQ(StoredLong("Num Tasks"), static_cast<long>(c.tasks.size()));
        for (size_t slot = 0; slot < c.storedNames.size(); ++slot)
            EXPECT_EQ(StoredString(Slot("TaskName", static_cast<int>(slot))), c.storedNames[slot]) << slot;
        EXPECT_EQ(StoredLong("DefaultTask"), c.storedDefault);
        // Memory keeps its order until the next start.
        EXPECT_EQ(options.m_TaskTable[0].m_sName, c.tasks[0].name);
        EXPECT_EQ(options.m_nDefaultTask, c.defaultTask);

        // Loading takes on the stored order, so the index of the default task may differ from the
        // one in memory. What has to stay the same is the task it points to.
        CScheduleOptions restarted;
        ASSERT_EQ(restarted.m_nTaskCount, static_cast<int>(c.tasks.size()));
        EXPECT_EQ(restarted.m_TaskTable[restarted.m_nDefaultTask].m_sName, c.tasks[c.defaultTask].name);
    }
}

// The two tasks are added with the interval task first, so Save swaps them and their fields must
// move along with them. Values that differ from the defaults are used, so that a field which was
// not stored would show up.
TEST_F(ScheduleOptionsTest, EveryFieldSurvivesSaveAndLoad) {
    {
        CScheduleOptions options;
        options.m_nScheduleRuns = 1;
        options.m_nDelay = 250;
        options.m_nDelayUnit = 1;
        options.m_nPlaySound = 1;
        options.m_sSoundToPlay = "/sounds/ding.wav";
        options.AddTask("Every 45", TaskTimeTaskInterval, 0x571, 0, 0, 0, "a@example.com", "prog -x \"q\"",
                        45, "shop1", "", "Orders [Native]");
        options.AddTask("", TaskTimeSelected, TaskDownload | TaskKeptBit, 7, 45, 0x22, "", "", 10, "",
                        "[45000][45001]", "");
        // AddTask has no argument for the last run, so it is set in the record directly.
        options.m_TaskTable[1].m_nLastRun = 45123;
        options.Save();
    }
    CScheduleOptions loaded;
    EXPECT_TRUE(loaded.IsSchedulerOn());
    EXPECT_EQ(loaded.GetDelayIfSeconds(), 250);
    EXPECT_EQ(loaded.GetDelayIfMinutes(), 0);
    EXPECT_EQ(loaded.m_nPlaySound, 1);
    EXPECT_EQ(loaded.m_sSoundToPlay, "/sounds/ding.wav");
    ASSERT_EQ(loaded.m_nTaskCount, 2);
    // The selected-time task is stored first.
    const TaskRecord& timed = loaded.m_TaskTable[0];
    // The task was added without a name and comes back with one filled in.
    EXPECT_EQ(timed.m_sName, "Task 1");
    EXPECT_EQ(timed.m_nTimeType, TaskTimeSelected);
    EXPECT_EQ(timed.m_dwFlags, DWORD(TaskDownload | TaskKeptBit));
    EXPECT_EQ(timed.m_nHour, 7);
    EXPECT_EQ(timed.m_nMinute, 45);
    EXPECT_EQ(timed.m_wDays, 0x22);
    EXPECT_EQ(timed.m_nLastRun, 45123);
    EXPECT_EQ(timed.m_sExceptions, "[45000][45001]");
    const TaskRecord& interval = loaded.m_TaskTable[1];
    EXPECT_EQ(interval.m_sName, "Every 45");
    EXPECT_EQ(interval.m_nIntervalMinutes, 45);
    // The interval is stored under the slot number the task has after sorting, here 1, although it
    // was entered at 0.
    EXPECT_EQ(StoredLong("TaskSchedule1"), 45);
    EXPECT_EQ(interval.m_dwFlags, 0x571u);
    EXPECT_EQ(interval.m_sEmailAddress, "a@example.com");
    EXPECT_EQ(interval.m_sCommandLine, "prog -x \"q\"");
    EXPECT_EQ(interval.m_sSite, "shop1");
    EXPECT_EQ(interval.m_sImportType, "Orders [Native]");
}

// A count outside 0 to 200 is brought to the nearer end: 250 loads as 200 and -3 as 0. A count
// within the range is taken as it is, even when the slots hold no task settings.
TEST_F(ScheduleOptionsTest, StoredTaskCountIsKeptInsideTheTable) {
    for (const auto& [stored, loaded] :
         std::vector<std::pair<long, int>>{{250, 200}, {-3, 0}, {200, 200}, {7, 7}}) {
        Store("Num Tasks", stored);
        // Slot 199 is the last one in the table. Finding its value after loading shows that a
        // count of 200 reads up to the end.
        Store("TaskSchedule199", 33);
        CScheduleOptions options;
        EXPECT_EQ(options.m_nTaskCount, loaded) << stored;
        if (loaded == 200) {
            EXPECT_EQ(options.m_TaskTable[199].m_nIntervalMinutes, 33);
        }
    }
}

struct MergeCase {
    const char* label;
    long existingType;
    const char* existingEmail;
    long newType;
    const char* newCommand;
    const char* newSite;
    const char* newImportType;
    // Whether the new task is expected to join the old one instead of getting its own place. The
    // email field is the old task's address list afterwards.
    bool merged;
    const char* email;
};

// Two tasks join only when both run on the main interval and agree in command, site and import
// type, with upper and lower case told apart. Each case that must not join changes one of these
// things.
TEST_F(ScheduleOptionsTest, NewMainIntervalTaskJoinsAMatchingOne) {
    const std::vector<MergeCase> cases = {
        {"same program, site and type", TaskTimeMainInterval, "a@x.com", TaskTimeMainInterval, "run.sh",
         "shop", "T [Native]", true, "a@x.com;b@x.com"},
        {"existing has no address", TaskTimeMainInterval, "", TaskTimeMainInterval, "run.sh", "shop",
         "T [Native]", true, "b@x.com"},
        {"other site", TaskTimeMainInterval, "a@x.com", TaskTimeMainInterval, "run.sh", "shop2", "T [Native]",
         false, "a@x.com"},
        {"command differs in case", TaskTimeMainInterval, "a@x.com", TaskTimeMainInterval, "RUN.sh", "shop",
         "T [Native]", false, "a@x.com"},
        {"other import type", TaskTimeMainInterval, "a@x.com", TaskTimeMainInterval, "run.sh", "shop",
         "U [Native]", false, "a@x.com"},
        {"new task on task intervals", TaskTimeMainInterval, "a@x.com", TaskTimeTaskInterval, "run.sh",
         "shop", "T [Native]", false, "a@x.com"},
        {"existing task on demand", TaskTimeOnDemand, "a@x.com", TaskTimeMainInterval, "run.sh", "shop",
         "T [Native]", false, "a@x.com"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.label);
        CScheduleOptions options;
        // An unrelated task takes index 0, so the match sits at 1 and a returned index of 1 really
        // names the task that was found.
        options.AddTask("Other", TaskTimeSelected, 0, 5, 0, 1, "", "", 10, "", "", "");
        options.AddTask("Old", c.existingType, TaskDownload | TaskEmailAlways, 0, 0, 0, c.existingEmail,
                        "run.sh", 10, "shop", "[1]", "T [Native]");
        options.m_TaskTable[1].m_nLastRun = 45000;
        const int index = options.AddTask("New", c.newType, TaskOrderProcessor | TaskEmailOnErrors, 0, 0, 0,
                                          "b@x.com", c.newCommand, 20, c.newSite, "", c.newImportType);
        const TaskRecord& old = options.m_TaskTable[1];
        EXPECT_EQ(old.m_sEmailAddress, c.email);
        // Joining adds the new address after a semicolon and combines both sets of flags, while
        // name, interval and exceptions stay those of the old task. The new interval of 20 is
        // dropped. The last run goes back to 0, although it was 45000 before.
        if (c.merged) {
            EXPECT_EQ(index, 1);
            EXPECT_EQ(options.m_nTaskCount, 2);
            EXPECT_EQ(old.m_dwFlags,
                      DWORD(TaskDownload | TaskEmailAlways | TaskOrderProcessor | TaskEmailOnErrors));
            EXPECT_EQ(old.m_sName, "Old");
            EXPECT_EQ(old.m_nIntervalMinutes, 10);
            EXPECT_EQ(old.m_sExceptions, "[1]");
            EXPECT_EQ(old.m_nLastRun, 0);
        } else {
            // Without a match the new task goes to the end, and the old record keeps its address,
            // flags and last run.
            EXPECT_EQ(index, 2);
            EXPECT_EQ(options.m_nTaskCount, 3);
            EXPECT_EQ(old.m_dwFlags, DWORD(TaskDownload | TaskEmailAlways));
            EXPECT_EQ(options.m_TaskTable[2].m_sName, "New");
            EXPECT_EQ(old.m_nLastRun, 45000);
        }
    }
}

// Hour, minute and weekdays mean something only for a selected time. The on-demand task is given
// 13:30 on all seven days and must end up with zeros, while the selected-time task keeps the same
// values.
TEST_F(ScheduleOptionsTest, AddTaskClearsTheTimeOfTasksWithoutASelectedTime) {
    CScheduleOptions options;
    const int onDemand = options.AddTask("d", TaskTimeOnDemand, 0, 13, 30, 0x7F, "", "", 10, "", "", "");
    const int timed = options.AddTask("t", TaskTimeSelected, 0, 13, 30, 0x7F, "", "", 10, "", "", "");
    EXPECT_EQ(options.m_TaskTable[onDemand].m_nHour, 0);
    EXPECT_EQ(options.m_TaskTable[onDemand].m_nMinute, 0);
    EXPECT_EQ(options.m_TaskTable[onDemand].m_wDays, 0);
    EXPECT_EQ(options.m_TaskTable[timed].m_nHour, 13);
    EXPECT_EQ(options.m_TaskTable[timed].m_wDays, 0x7F);
}

TEST_F(ScheduleOptionsTest, RemoveTaskClosesTheGap) {
    CScheduleOptions options;
    for (const char* name : {"a", "b", "c", "d"})
        options.AddTask(name, TaskTimeOnDemand, 0, 0, 0, 0, "", "", 10, "", "", "");
    // Marks "c", so the check after the removal shows that the mark moves down to index 1 together
    // with its record.
    options.m_TaskTable[2].m_bSaveMark = true;
    options.RemoveTask(1);
    ASSERT_EQ(options.m_nTaskCount, 3);
    EXPECT_EQ(options.m_TaskTable[0].m_sName, "a");
    EXPECT_EQ(options.m_TaskTable[1].m_sName, "c");
    EXPECT_TRUE(options.m_TaskTable[1].m_bSaveMark);
    EXPECT_EQ(options.m_TaskTable[2].m_sName, "d");
    // Removes the last task, where no record behind it has to move.
    options.RemoveTask(2);
    EXPECT_EQ(options.m_nTaskCount, 2);
}

struct SelectCase {
    const char* label;
    int tasks;
    int index;
    // Asks for no task at all, whatever the index says.
    bool none;
    // The name expected to be current. An empty one means that no record is selected, and the test
    // derives all its other expectations from that.
    const char* name;
};

// An index outside the table is moved to the nearest task: with three tasks -4 selects the first
// and 9 the last. An empty table, or a request for none, leaves every current-task value blank or
// zero.
TEST_F(ScheduleOptionsTest, SelectTaskCopiesOneRecordOrNothing) {
    const std::vector<SelectCase> cases = {
        {"empty table", 0, 0, false, ""},
        {"empty table, index 3", 0, 3, false, ""},
        {"none", 3, 1, true, ""},
        {"index below 0", 3, -4, false, "t0"},
        {"index past the end", 3, 9, false, "t2"},
        {"middle", 3, 1, false, "t1"},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.label);
        CScheduleOptions options;
        // A record left behind by a removal must not become current in an empty table.
        options.AddTask("gone", TaskTimeOnDemand, 0x7FF, 0, 0, 0, "x@y", "cmd", 10, "s", "", "T");
        options.RemoveTask(0);
        for (int i = 0; i < c.tasks; ++i)
            options.AddTask(Slot("t", i), TaskTimeOnDemand, 0x7FF, 0, 0, 0, "mail", "cmd", 10, "site", "",
                            "type");
        options.SelectTask(c.index, c.none);
        const bool selected = *c.name != '\0';
        EXPECT_EQ(options.GetCurrentTaskLabel(), c.name);
        EXPECT_EQ(options.GetCurrentTaskEmail(), selected ? "mail" : "");
        EXPECT_EQ(options.GetCurrentTaskCommandLine(), selected ? "cmd" : "");
        EXPECT_EQ(options.GetCurrentTaskSite(), selected ? "site" : "");
        EXPECT_EQ(options.GetCurrentTaskType(), selected ? "type" : "");
        EXPECT_EQ(options.CurrentTaskDownloads(), selected);
        EXPECT_EQ(options.CurrentTaskHasProcessing(), selected);
        // The task carries 0x7FF, but this getter returns only the bits within 0x70.
        EXPECT_EQ(options.GetCurrentTaskFlags(), selected ? 0x70u : 0u);
        // A run counts as selected even when it has no task. The synchronisation entry of the plan
        // works this way: it is selected and ended like a task but does nothing.
        EXPECT_TRUE(options.m_bRunSelected);
    }
}

struct FlagCase {
    DWORD flags;
    // processing is a summary and not a bit of its own: 0x004, 0x008 and 0x100 each set it, while
    // 0x001, 0x002, 0x200 and 0x400 do not.
    bool download, waitStep, orderTasks, external, orderProcessor, deliveries, otherRules, processing;
    DWORD email;
};

// Each of the first seven cases sets a single bit, so a getter that looked at a wrong one would
// fail. The last two cover the email bits: 0x0F0 comes back as 0x70 because 0x080 is not among
// them, and 0x050 comes back whole.
TEST_F(ScheduleOptionsTest, CurrentTaskFlagsComeFromTheirBits) {
    const std::vector<FlagCase> cases = {
        {0x001, true, false, false, false, false, false, false, false, 0},
        {0x002, false, true, false, false, false, false, false, false, 0},
        {0x004, false, false, true, false, false, false, false, true, 0},
        {0x008, false, false, false, true, false, false, false, true, 0},
        {0x100, false, false, false, false, true, false, false, true, 0},
        {0x200, false, false, false, false, false, true, false, false, 0},
        {0x400, false, false, false, false, false, false, true, false, 0},
        {0x0F0, false, false, false, false, false, false, false, false, 0x70},
        {0x050, false, false, false, false, false, false, false, false, 0x50},
    };
    CScheduleOptions options;
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // One object serves all cases. Setting the count to 0 makes the next task land at index 0,
        // where SelectTask looks for it.
        options.m_nTaskCount = 0;
        options.AddTask("t", TaskTimeOnDemand, c.flags, 0, 0, 0, "", "", 10, "", "", "");
        options.SelectTask(0, false);
        EXPECT_EQ(options.CurrentTaskDownloads(), c.download);
        EXPECT_EQ(options.CurrentTaskHasWaitStep(), c.waitStep);
        EXPECT_EQ(options.CurrentTaskProcessesOrders(), c.orderTasks);
        EXPECT_EQ(options.CurrentTaskRunsProgram(), c.external);
        EXPECT_EQ(options.CurrentTaskUsesOrderProcessor(), c.orderProcessor);
        EXPECT_EQ(options.CurrentTaskRunsDeliveries(), c.deliveries);
        EXPECT_EQ(options.CurrentTaskRunsOtherRules(), c.otherRules);
        EXPECT_EQ(options.CurrentTaskHasProcessing(), c.processing);
        EXPECT_EQ(options.GetCurrentTaskFlags(), c.email);
    }
}

// The store is read without a call to Save, so the toggle has to write the new state itself, in
// both directions.
TEST_F(ScheduleOptionsTest, ToggleSchedulerSavesAtOnce) {
    CScheduleOptions options;
    options.ToggleScheduler();
    EXPECT_EQ(StoredLong("Schedule Runs"), 1);
    options.ToggleScheduler();
    EXPECT_EQ(StoredLong("Schedule Runs"), 0);
}

// The order list renames a task's site while the scheduler runs: whatever the scheduler does next
// with the store it loaded before, the tasks are saved and run under the new name.
TEST_F(ScheduleOptionsTest, ASiteRenamedWhileTheSchedulerRunsIsNeverSavedOrRunUnderItsOldName) {
    struct Path {
        const char* what;
        // What happens after the rename. It gets the object loaded before the rename and a copy of
        // it that also dates from before and so still holds the old name.
        std::function<void(CScheduleOptions& running, const CScheduleOptions& editedBefore)> after;
    };
    const std::vector<Path> paths = {
        {"Start then Pause",
         [](CScheduleOptions& running, const CScheduleOptions&) {
             running.ToggleScheduler();
             running.ToggleScheduler();
         }},
        {"Options OK, the sheet opened before the rename",
         [](CScheduleOptions& running, const CScheduleOptions& editedBefore) {
             running.TakeEditedValues(editedBefore);
             running.Save();
         }},
        {"Options OK, the notices read before the sheet opened",
         [](CScheduleOptions& running, const CScheduleOptions&) {
             // Here the object has already caught up with the rename when the copy is made, so
             // both hold the new name. Taking the values back and saving must keep it.
             running.FollowSiteRenames();
             CScheduleOptions edited = running;
             running.TakeEditedValues(edited);
             running.Save();
         }},
        {"Run Now", [](CScheduleOptions& running, const CScheduleOptions&) { running.SelectTask(0, false); }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        const std::string sites = ProgramFolder() + "/websites";
        // Each path has to begin from the same three folders and an empty key, because the one
        // before it left the renamed site and its tasks behind.
        std::filesystem::remove_all(sites);
        // "Second Shopper" begins with the whole of "Second Shop". It is there to show that a
        // rename changes only a site whose full name matches.
        for (const char* site : {"Second Shop", "Second Shopper", "Main Shop"})
            std::filesystem::create_directories(sites + "/" + site);
        CRegistryKey().DeleteKey(RegKeyOrderProcessing, Subkey);
        {
            CScheduleOptions setup;
            // The tasks are all on demand, a group that keeps its table order when saved, so
            // stored slots 0 to 2 match the table indexes checked below.
            setup.AddTask("Import", TaskTimeOnDemand, 0x001, 0, 0, 0, "", "", 10, "Second Shop", "", "Web");
            setup.AddTask("Other", TaskTimeOnDemand, 0x001, 0, 0, 0, "", "", 10, "Second Shopper", "", "Web");
            setup.AddTask("Main", TaskTimeOnDemand, 0x001, 0, 0, 0, "", "", 10, "Main Shop", "", "Web");
            setup.Save();
        }
        CScheduleOptions running;
        // Selecting copies the site into the current task before the rename, so this copy has to
        // follow the new name as well as the table.
        running.SelectTask(0, false);
        const CScheduleOptions editedBefore = running;

        ASSERT_EQ(RenameSite("Second Shop", "Outlet Shop"), SiteChange::Done);
        // The store already holds the new name at this point. The danger tested is that the object
        // loaded earlier writes its old name over it.
        ASSERT_EQ(StoredString("TaskSite0"), "Outlet Shop") << "the rename moved the stored setting";
        path.after(running, editedBefore);

        EXPECT_EQ(StoredString("TaskSite0"), "Outlet Shop");
        EXPECT_EQ(StoredString("TaskSite1"), "Second Shopper");
        EXPECT_EQ(StoredString("TaskSite2"), "Main Shop");
        EXPECT_EQ(running.GetCurrentTaskSite(), "Outlet Shop");
        EXPECT_EQ(running.m_TaskTable[0].m_sSite, "Outlet Shop");
    }
}

} // namespace
