/*
 * Drives CScheduleOptions under a fake clock and checks the day plan it builds, the wait it hands
 * back and how it moves from one entry to the next. One turn is PlanNextRun, a clock advance by
 * the returned milliseconds, SelectPlannedTask or SelectDefaultTask, then EndTaskRun, and the
 * tests rely on that order. Small helpers fill the task table and turn plan entries into text. The
 * later tests walk whole days in London time to see what a clock change does to the plan.
 */
#include "Automation/ScheduleOptions.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace {

// Monday 4 March 2024 as a whole-day number; the Wednesday after is 45357.
constexpr long Monday = 45355;
constexpr const char* SyncStatus = " (Synchronisation task, can be ignored)";

// Puts time and task index into one string, so that one comparison covers both and a failure
// prints readable values. An entry of task 0 reads "2024-03-04 10:10:30 #0"; the synchronisation
// entry has task -1 and so ends in "#-1".
CString Describe(const CScheduleOptions::PlanEntry& entry) {
    CString text;
    text.Format("%s #%d", entry.time.Format("%Y-%m-%d %H:%M:%S"), entry.task);
    return text;
}

// Rows are written as positional initialisers, so the order of the fields matters. Only timeType
// has no default, which lets {TaskTimeMainInterval} stand for a whole row.
struct TaskRow {
    long timeType;
    long hour = 0;
    long minute = 0;
    // One bit for each weekday: 0x02 is Monday, 0x08 Wednesday, and 0x7F sets all seven.
    WORD days = 0;
    long intervalMinutes = 0;
    // Day numbers on which the task is left out, each in its own brackets, such as
    // "[45300][45355]".
    const char* exceptions = "";
    const char* name = "";
};

// Appends to what the table already holds, so a second call puts its tasks behind the first ones.
// The index AddTask returns is the one to write through.
void AddRows(CScheduleOptions& options, const std::vector<TaskRow>& rows) {
    for (const TaskRow& row : rows) {
        const int index = options.AddTask(row.name, row.timeType, TaskDownload, 0, 0, 0, "", "",
                                          row.intervalMinutes, "", row.exceptions, "");
        // Set directly so that values the task dialog would refuse reach the planner too.
        options.m_TaskTable[index].m_nHour = row.hour;
        options.m_TaskTable[index].m_nMinute = row.minute;
        options.m_TaskTable[index].m_wDays = row.days;
    }
}

class PlannerTest : public vqtest::SandboxTest {};

struct PlanCase {
    const char* label;
    int day;
    int hour;
    int minute;
    int second;
    // Goes to m_nDelay, which counts minutes when delayUnit is 0 and seconds when it is 1.
    long delay;
    long delayUnit;
    std::vector<TaskRow> tasks;
    // Includes the synchronisation entry. Ten-minute steps from 10:10:30 to 23:50:30 make 83 task
    // entries, so the first case expects 84. The case with three tasks has 13 hourly entries for
    // each of tasks 0 and 2, one for task 1 and the synchronisation entry, 28 in all.
    int count;
    std::vector<const char*> head;
    // The entry just before the synchronisation one, or null when no task gets an entry.
    const char* lastTaskEntry;
};

// Every plan ends with the synchronisation entry one second after midnight, after any entries
// from tasks.
TEST_F(PlannerTest, PlansTheRestOfTheDay) {
    constexpr WORD MondayWednesday = 0x02 | 0x08;
    // The cases sit on the edges of the rules. A selected time must lie after the current second:
    // 09:00 is planned at 08:59:59 but not at 09:00:00. Task entries stop at 10000, so one-second
    // steps from 06:00:01 end 9999 seconds later, at 08:46:40. An exception counts only with its
    // closing bracket, so "[45357" leaves that Wednesday planned. An hour of 24 or an interval of
    // 0 gives no entries.
    const std::vector<PlanCase> cases = {
        {"main interval from 10:00:30",
         4,
         10,
         0,
         30,
         10,
         0,
         {{TaskTimeMainInterval}},
         84,
         {"2024-03-04 10:10:30 #0", "2024-03-04 10:20:30 #0"},
         "2024-03-04 23:50:30 #0"},
        {"one-second interval fills the plan",
         4,
         6,
         0,
         0,
         1,
         1,
         {{TaskTimeMainInterval}},
         10001,
         {"2024-03-04 06:00:01 #0"},
         "2024-03-04 08:46:40 #0"},
        {"selected time a second ahead",
         4,
         8,
         59,
         59,
         10,
         0,
         {{TaskTimeSelected, 9, 0, MondayWednesday}},
         2,
         {"2024-03-04 09:00:00 #0"},
         "2024-03-04 09:00:00 #0"},
        {"selected time at this second",
         4,
         9,
         0,
         0,
         10,
         0,
         {{TaskTimeSelected, 9, 0, MondayWednesday}},
         1,
         {},
         nullptr},
        {"selected time on another weekday",
         5,
         8,
         0,
         0,
         10,
         0,
         {{TaskTimeSelected, 9, 0, MondayWednesday}},
         1,
         {},
         nullptr},
        {"exception today",
         4,
         8,
         0,
         0,
         10,
         0,
         {{TaskTimeSelected, 9, 0, MondayWednesday, 0, "[45300][45355]"}},
         1,
         {},
         nullptr},
        {"exception another day",
         6,
         8,
         0,
         0,
         10,
         0,
         {{TaskTimeSelected, 9, 0, MondayWednesday, 0, "[45355]"}},
         2,
         {"2024-03-06 09:00:00 #0"},
         "2024-03-06 09:00:00 #0"},
        {"exception list cut short",
         6,
         8,
         0,
         0,
         10,
         0,
         {{TaskTimeSelected, 9, 0, MondayWednesday, 0, "[][x][45357"}},
         2,
         {"2024-03-06 09:00:00 #0"},
         "2024-03-06 09:00:00 #0"},
        {"on demand", 4, 8, 0, 0, 10, 0, {{TaskTimeOnDemand}}, 1, {}, nullptr},
        {"empty table", 4, 8, 0, 0, 10, 0, {}, 1, {}, nullptr},
        {"same time, lower index first",
         4,
         10,
         0,
         0,
         60,
         0,
         {{TaskTimeTaskInterval, 0, 0, 0, 60}, {TaskTimeSelected, 11, 0, 0x7F}, {TaskTimeMainInterval}},
         28,
         {"2024-03-04 11:00:00 #0", "2024-03-04 11:00:00 #1", "2024-03-04 11:00:00 #2",
          "2024-03-04 12:00:00 #0", "2024-03-04 12:00:00 #2"},
         "2024-03-04 23:00:00 #2"},
        {"task interval of 45 minutes",
         4,
         22,
         0,
         0,
         10,
         0,
         {{TaskTimeTaskInterval, 0, 0, 0, 45}},
         3,
         {"2024-03-04 22:45:00 #0", "2024-03-04 23:30:00 #0"},
         "2024-03-04 23:30:00 #0"},
        {"selected time out of range", 4, 8, 0, 0, 10, 0, {{TaskTimeSelected, 24, 0, 0x7F}}, 1, {}, nullptr},
        {"interval of no length",
         4,
         8,
         0,
         0,
         0,
         0,
         {{TaskTimeMainInterval}, {TaskTimeTaskInterval}},
         1,
         {},
         nullptr},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.label);
        vqtest::FakeClock clock(2024, 3, c.day, c.hour, c.minute, c.second);
        CScheduleOptions options;
        options.m_nDelay = c.delay;
        options.m_nDelayUnit = c.delayUnit;
        AddRows(options, c.tasks);
        CString status;
        options.PlanNextRun(status);
        // This has to stop the test, because the checks below index m_Plan up to count - 1 and
        // would read past the end of a shorter plan.
        ASSERT_EQ(options.PlanCount(), c.count);
        for (size_t k = 0; k < c.head.size(); ++k)
            EXPECT_EQ(Describe(options.m_Plan[k]), c.head[k]) << k;
        if (c.lastTaskEntry) {
            EXPECT_EQ(Describe(options.m_Plan[c.count - 2]), c.lastTaskEntry);
        }
        CString sync;
        // The entry belongs to the following day. The days used are 4 to 6, so adding one stays
        // within March.
        sync.Format("2024-03-%02d 00:00:01 #-1", c.day + 1);
        EXPECT_EQ(Describe(options.m_Plan[c.count - 1]), sync);
    }
}

// With the statistics switch on, the status and the task label both carry the position in the
// plan. It counts from 0 and the total includes the synchronisation entry, hence 0/84 for the
// first of 83 task entries.
TEST_F(PlannerTest, FirstEntryWaitAndStatus) {
    for (const auto& [stats, counter] :
         std::vector<std::pair<bool, const char*>>{{false, ""}, {true, "(0/84) "}}) {
        vqtest::FakeClock clock(2024, 3, 4, 10, 0, 30);
        CScheduleOptions options;
        options.m_bShowTaskStats = stats;
        AddRows(options, {{TaskTimeMainInterval, 0, 0, 0, 0, "", "Task 1"}});
        CString status;
        // From 10:00:30 to 10:10:30 is 600 seconds, returned in milliseconds. The status text
        // shows the same time without its seconds.
        EXPECT_EQ(options.PlanNextRun(status), 600000);
        // The date as the run log and the results mail write it.
        EXPECT_EQ(std::string(status.GetString()), std::string("Task 1 ") + counter + "on 2024/03/04 10:10");
        EXPECT_EQ(options.m_nPlannedTask, 0);
        // The label is read from the current task, so the planned one has to be selected before it
        // can be checked.
        options.SelectPlannedTask();
        EXPECT_EQ(options.GetCurrentTaskLabel(), stats ? "Task 1 [0/84]" : "Task 1");
    }
}

// Starting at 23:45 leaves one task entry, 23:55, and then the synchronisation entry at 00:00:01.
// The test follows the plan over midnight until the next day's plan has been built.
TEST_F(PlannerTest, SynchronisationEntryEndsTheDayAndTheNextPlanFollows) {
    vqtest::FakeClock clock(2024, 3, 4, 23, 45, 0);
    CScheduleOptions options;
    AddRows(options, {{TaskTimeMainInterval, 0, 0, 0, 0, "", "Every 10"}});
    CString status;
    EXPECT_EQ(options.PlanNextRun(status), 600000);
    clock.Advance(std::chrono::milliseconds(600000));
    options.SelectPlannedTask();
    options.EndTaskRun();

    // PlanNextRun can leave its argument untouched, as it does during a run, so old text is
    // cleared to make sure the check below sees what this call wrote.
    status.Empty();
    // From 23:55:00 to 00:00:01 is 301 seconds.
    EXPECT_EQ(options.PlanNextRun(status), 301000);
    EXPECT_EQ(status, SyncStatus);
    EXPECT_EQ(options.m_nPlannedTask, -1);
    clock.Advance(std::chrono::milliseconds(301000));
    options.SelectPlannedTask();
    EXPECT_EQ(options.GetCurrentTaskLabel(), "");
    EXPECT_FALSE(options.CurrentTaskDownloads());
    options.EndTaskRun();

    status.Empty();
    // The old plan is used up. This call gives a short wait with no plan position, and the new day
    // is planned only by the call after it.
    EXPECT_EQ(options.PlanNextRun(status), CScheduleOptions::DueWaitMs);
    EXPECT_EQ(status, SyncStatus);
    EXPECT_EQ(options.m_nPlanIndex, -1);
    clock.Advance(std::chrono::milliseconds(3000));
    options.SelectPlannedTask();
    options.EndTaskRun();

    status.Empty();
    EXPECT_EQ(options.PlanNextRun(status), 600000);
    // The clock stands at 00:00:04 when this plan is built, and the first interval counts from
    // that moment rather than from midnight.
    EXPECT_EQ(Describe(options.m_Plan[0]), "2024-03-05 00:10:04 #0");
}

// Asking for the next run while a task is still current must not use up a plan entry. At 22:10 the
// answer is the 6600 seconds left until midnight; once EndTaskRun has been called, the next entry
// follows as usual.
TEST_F(PlannerTest, RunInProgressWaitsForMidnightAndKeepsThePlan) {
    vqtest::FakeClock clock(2024, 3, 4, 22, 0, 0);
    CScheduleOptions options;
    AddRows(options, {{TaskTimeMainInterval}, {TaskTimeOnDemand}});
    CString status;
    options.PlanNextRun(status);
    clock.Advance(std::chrono::minutes(10));
    options.SelectPlannedTask();
    // A marker text, to show that the call leaves the status alone during a run.
    CString during = "unchanged";
    EXPECT_EQ(options.PlanNextRun(during), (2 * 3600 - 600) * 1000L);
    EXPECT_EQ(during, "unchanged");
    EXPECT_EQ(options.m_nPlanIndex, 0);
    EXPECT_EQ(options.m_nPlannedTask, 0);
    options.EndTaskRun();
    EXPECT_EQ(options.PlanNextRun(status), 600000);
    EXPECT_EQ(options.m_nPlanIndex, 1);
}

TEST_F(PlannerTest, DefaultTaskRunsAtOnceAndThePendingEntryComesAgain) {
    vqtest::FakeClock clock(2024, 3, 4, 10, 0, 0);
    CScheduleOptions options;
    AddRows(options,
            {{TaskTimeMainInterval, 0, 0, 0, 0, "", "main"}, {TaskTimeOnDemand, 0, 0, 0, 0, "", "demand"}});
    options.m_nDefaultTask = 1;
    // An old day number, so that finding Monday there later proves that the run wrote it.
    options.m_TaskTable[0].m_nLastRun = 7;
    CString status;
    EXPECT_EQ(options.PlanNextRun(status), 600000);

    clock.Advance(std::chrono::minutes(4));
    options.SelectDefaultTask();
    // The default task is already selected, and this call must not replace it with the planned
    // one.
    options.SelectPlannedTask();
    EXPECT_EQ(options.GetCurrentTaskLabel(), "demand");
    options.EndTaskRun();
    EXPECT_FALSE(options.m_bRunSelected);
    EXPECT_EQ(options.m_nLastRunDay, Monday);
    EXPECT_EQ(options.m_tLastRunTime, CTime(2024, 3, 4, 10, 4, 0));

    // The run at 10:04 did not use up the 10:10 entry, so the same entry is offered again with the
    // six minutes that remain.
    EXPECT_EQ(options.PlanNextRun(status), 360000);
    EXPECT_EQ(options.m_nPlanIndex, 0);
    EXPECT_EQ(options.m_nPlannedTask, 0);
    clock.Advance(std::chrono::minutes(6));
    options.SelectPlannedTask();
    EXPECT_EQ(options.GetCurrentTaskLabel(), "main");
    options.EndTaskRun();
    EXPECT_EQ(options.m_TaskTable[0].m_nLastRun, Monday);
    EXPECT_EQ(options.PlanNextRun(status), 600000);
    EXPECT_EQ(options.m_nPlanIndex, 1);
}

TEST_F(PlannerTest, ResetPlanBuildsFromTheCurrentTable) {
    vqtest::FakeClock clock(2024, 3, 4, 10, 0, 0);
    CScheduleOptions options;
    AddRows(options, {{TaskTimeMainInterval}});
    CString status;
    options.PlanNextRun(status);
    EXPECT_EQ(options.PlanCount(), 84);
    AddRows(options, {{TaskTimeSelected, 12, 5, 0x02}});
    // A plan in use is only walked: the new task waits for the reset.
    options.PlanNextRun(status);
    EXPECT_EQ(options.PlanCount(), 84);
    EXPECT_EQ(options.m_nPlanIndex, 1);
    options.ResetPlan();
    EXPECT_EQ(options.m_nPlannedTask, -1);
    EXPECT_EQ(options.PlanNextRun(status), 600000);
    ASSERT_EQ(options.PlanCount(), 85);
    // The ten-minute entries from 10:10 to 12:00 fill positions 0 to 11, which puts 12:05 at 12.
    EXPECT_EQ(Describe(options.m_Plan[12]), "2024-03-04 12:05:00 #1");
}

// The zone for one test; the zone before comes back after it.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        m_env.emplace();
        m_env->Set("TZ", zone);
        // The C library keeps the zone it last read, so it has to be told that TZ has changed.
        tzset();
    }
    // The variable must be restored before tzset reads it. Left to the member's own destruction it
    // would come back too late, which is why m_env is an optional that can be emptied here.
    ~ScopedZone() {
        m_env.reset();
        tzset();
    }

private:
    std::optional<vqtest::ScopedEnv> m_env;
};

// Gives a moment that does not depend on the zone in force: timegm reads the fields as UTC, where
// mktime would apply London time. In the repeated hour this also names one moment without doubt.
std::time_t Utc(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return timegm(&tm);
}

struct DayRun {
    CTime time;
    CString name;
};

// Runs a day as the main window does, from the clock's time until the synchronisation entry:
// wait, make the planned task current, end its run, ask for the next. The plan is rebuilt once
// at rebuildAt when given.
std::vector<DayRun> RunDay(CScheduleOptions& options, vqtest::FakeClock& clock, std::time_t rebuildAt = -1) {
    std::vector<DayRun> runs;
    // The bound ends the loop if the synchronisation entry never comes; the longest day tested has
    // 149 runs.
    for (int guard = 0; guard < 1000; ++guard) {
        CString status;
        const long wait = options.PlanNextRun(status);
        const std::time_t now = CScheduleOptions::GetNow().GetTime();
        // The next entry lies beyond the rebuild moment, so the clock goes only that far and the
        // plan is dropped before anything runs. Setting rebuildAt to -1 keeps this to one time.
        if (rebuildAt != -1 && now + wait / 1000 > rebuildAt) {
            clock.Advance(std::chrono::seconds(rebuildAt - now));
            options.ResetPlan();
            rebuildAt = -1;
            continue;
        }
        clock.Advance(std::chrono::milliseconds(wait));
        if (options.m_nPlannedTask == -1)
            break;
        options.SelectPlannedTask();
        runs.push_back({CScheduleOptions::GetNow(), options.GetCurrentTaskLabel()});
        options.EndTaskRun();
    }
    return runs;
}

struct ClockChangeCase {
    const char* label;
    int month;
    int day;
    std::time_t rebuildAt;
    std::vector<const char*> runs;
};

// In March 01:00 GMT becomes 02:00 BST, so 01:30 does not exist and the task runs at 02:00, the
// first moment after the gap. In October 01:30 comes twice, and only the BST one counts. A rebuild
// at 01:10 UTC falls after the early run on both days and must not bring it back.
TEST_F(PlannerTest, SelectedTimesRunOnceAtTheirWallClockTimeAcrossClockChanges) {
    ScopedZone zone("Europe/London");
    const std::vector<ClockChangeCase> cases = {
        {"clocks go forward", 3, 31, -1, {"2024-03-31 02:00:00 BST early", "2024-03-31 09:00:00 BST nine"}},
        {"clocks go forward, plan rebuilt before the gap",
         3,
         31,
         Utc(2024, 3, 31, 0, 30),
         {"2024-03-31 02:00:00 BST early", "2024-03-31 09:00:00 BST nine"}},
        {"clocks go forward, plan rebuilt after the gap",
         3,
         31,
         Utc(2024, 3, 31, 1, 10),
         {"2024-03-31 02:00:00 BST early", "2024-03-31 09:00:00 BST nine"}},
        {"clocks go back", 10, 27, -1, {"2024-10-27 01:30:00 BST early", "2024-10-27 09:00:00 GMT nine"}},
        {"clocks go back, plan rebuilt in the repeated hour",
         10,
         27,
         Utc(2024, 10, 27, 1, 10),
         {"2024-10-27 01:30:00 BST early", "2024-10-27 09:00:00 GMT nine"}},
        {"clocks go back, plan rebuilt before the first 01:30",
         10,
         27,
         Utc(2024, 10, 27, 0, 10),
         {"2024-10-27 01:30:00 BST early", "2024-10-27 09:00:00 GMT nine"}},
    };
    for (const ClockChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        vqtest::FakeClock clock(2024, c.month, c.day, 0, 0, 1);
        CScheduleOptions options;
        // The later time is entered first, so the expected order can come only from the plan's
        // sorting. The zone name in the output tells the two 01:30s apart.
        AddRows(options, {{TaskTimeSelected, 9, 0, 0x7F, 0, "", "nine"},
                          {TaskTimeSelected, 1, 30, 0x7F, 0, "", "early"}});
        std::vector<CString> runs;
        for (const DayRun& run : RunDay(options, clock, c.rebuildAt))
            runs.push_back(run.time.Format("%Y-%m-%d %H:%M:%S %Z ") + run.name);
        EXPECT_EQ(runs, std::vector<CString>(c.runs.begin(), c.runs.end()));
    }
}

struct SpacingCase {
    const char* label;
    int month;
    int day;
    long timeType;
    long minutes;
    // The step that would land on the synchronisation entry is not counted: 23 hours of hourly
    // steps give 22 runs, and 25 hours of ten-minute steps give 149.
    size_t runs;
};

TEST_F(PlannerTest, IntervalsStayEvenlySpacedAcrossClockChanges) {
    ScopedZone zone("Europe/London");
    const std::vector<SpacingCase> cases = {
        {"task interval, 23-hour day", 3, 31, TaskTimeTaskInterval, 60, 22},
        {"task interval, 25-hour day", 10, 27, TaskTimeTaskInterval, 60, 24},
        {"main interval, 23-hour day", 3, 31, TaskTimeMainInterval, 10, 137},
        {"main interval, 25-hour day", 10, 27, TaskTimeMainInterval, 10, 149},
    };
    for (const SpacingCase& c : cases) {
        SCOPED_TRACE(c.label);
        vqtest::FakeClock clock(2024, c.month, c.day, 0, 0, 1);
        const std::time_t start = CScheduleOptions::GetNow().GetTime();
        CScheduleOptions options;
        // The same number goes into the general delay and into the task's own interval, so each
        // case works whichever of the two its time type uses.
        options.m_nDelay = c.minutes;
        AddRows(options, {{c.timeType, 0, 0, 0, c.minutes}});
        const std::vector<DayRun> runs = RunDay(options, clock);
        ASSERT_EQ(runs.size(), c.runs);
        // Starting from the moment of planning includes the first wait in the check. The
        // differences are in elapsed seconds, so a change of the wall clock does not show in them.
        std::time_t previous = start;
        for (const DayRun& run : runs) {
            EXPECT_EQ(run.time.GetTime() - previous, c.minutes * 60) << run.time.Format("%H:%M:%S %Z");
            previous = run.time.GetTime();
        }
    }
}

} // namespace
