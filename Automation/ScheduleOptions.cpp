/*
 * Holds the scheduler's settings and task table in memory and mirrors them to the registry, where
 * each task is a set of values carrying its slot number. Construction loads the store; adding and
 * removing tasks change only the memory until Save writes it all out. The tasks in use fill the
 * table from 0 to m_nTaskCount - 1 without gaps, and every loop here relies on that. Save sorts
 * the stored slots but not the table, so a task's index in memory and its slot can differ until
 * the next Load. SelectTask copies one task into the current-task fields, which a run then reads
 * instead of the table.
 */
#include "Automation/ScheduleOptions.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/System.h"

#include <algorithm>

namespace {

// Load and SaveTask both build their value names here, so a prefix changed in one must change in
// the other or the stored value is no longer found.
CString SlotName(const char* name, int slot) {
    return AppendNumber(name, slot);
}

// Selected-time tasks are stored first, by time of day; then the two kinds of interval task
// and the on-demand tasks, each in table order.
int StoredGroup(long timeType) {
    switch (timeType) {
    case TaskTimeSelected:
        return 0;
    case TaskTimeMainInterval:
        return 1;
    case TaskTimeTaskInterval:
        return 2;
    case TaskTimeOnDemand:
        return 3;
    // A time type outside the four known ones sorts behind them all.
    default:
        return 4;
    }
}

} // namespace

CScheduleOptions::CScheduleOptions() {
    m_tLastRunTime = GetNow();
    // Taken from the same instant as the time above, so the two cannot fall on different sides of
    // midnight.
    m_nLastRunDay = WholeDayNumber(m_tLastRunTime);
    Load();
}

// A value that was never stored takes the default given with its read, so an empty registry gives
// a store with no tasks and the schedule off.
void CScheduleOptions::Load() {
    // Before the tasks are read: a rename posted in between is followed again, which changes
    // nothing.
    m_SiteRenames = CSiteRenameFollower(GetProgramFolder());
    CRegistryKey reg;
    const int id = RegKeyOrderProcessing;
    m_nScheduleRuns = reg.ReadLong(id, SettingsSubkey, "Schedule Runs", 0);
    m_nDelay = reg.ReadLong(id, SettingsSubkey, "Delay", 10);
    m_nDelayUnit = reg.ReadLong(id, SettingsSubkey, "Unit of Delay", 0);
    m_bShowTaskStats = reg.ReadBool(id, SettingsSubkey, "Show Task Stats", false);
    // Written straight back so that the value exists in the registry even when it was never set;
    // Save does not write it.
    reg.WriteBool(id, SettingsSubkey, "Show Task Stats", m_bShowTaskStats);
    m_nDefaultTask = reg.ReadLong(id, SettingsSubkey, "DefaultTask", 0);
    // A count outside the table cannot come from this program; clamped so it cannot overrun it.
    m_nTaskCount =
        static_cast<int>(std::clamp<long>(reg.ReadLong(id, SettingsSubkey, "Num Tasks", 0), 0, MaxTasks));
    // Slot n is read into index n, so right after loading the table has the stored order: timed
    // tasks first, by time of day.
    for (int n = 0; n < m_nTaskCount; ++n) {
        TaskRecord& task = m_TaskTable[n];
        task.m_nHour = reg.ReadLong(id, SettingsSubkey, SlotName("Hour", n), 0);
        task.m_nMinute = reg.ReadLong(id, SettingsSubkey, SlotName("Min", n), 0);
        task.m_dwFlags = static_cast<DWORD>(reg.ReadLong(id, SettingsSubkey, SlotName("Tasks", n), 0));
        // The days are stored as a long but kept in 16 bits; the mask drops whatever lies above
        // them.
        task.m_wDays = static_cast<WORD>(reg.ReadLong(id, SettingsSubkey, SlotName("Days", n), 0) & 0xFFFF);
        task.m_nTimeType = reg.ReadLong(id, SettingsSubkey, SlotName("TimeType", n), 0);
        task.m_nLastRun = reg.ReadLong(id, SettingsSubkey, SlotName("LastRun", n), 0);
        task.m_sEmailAddress = reg.ReadString(id, SettingsSubkey, SlotName("EmailAddress", n), "");
        task.m_sCommandLine = reg.ReadString(id, SettingsSubkey, SlotName("OrderProcessingOptions", n), "");
        task.m_nIntervalMinutes = reg.ReadLong(id, SettingsSubkey, SlotName("TaskSchedule", n), 10);
        // A task stored without a name gets one numbered from 1, so slot 0 takes the number 1.
        task.m_sName = reg.ReadString(id, SettingsSubkey, SlotName("TaskName", n), SlotName("Task ", n + 1));
        task.m_sSite = reg.ReadString(id, SettingsSubkey, SlotName("TaskSite", n), "");
        task.m_sImportType = reg.ReadString(id, SettingsSubkey, SlotName("TaskType", n), "");
        task.m_sExceptions = reg.ReadString(id, SettingsSubkey, SlotName("Exceptions", n), "");
        task.m_bSaveMark = false;
    }
    m_nPlaySound = reg.ReadLong(id, SettingsSubkey, "PlaySound", 0);
    m_sSoundToPlay = reg.ReadString(id, SettingsSubkey, "SoundToPlay", GetProgramPath("neworder.wav"));
}

// The slot is where the task is stored, not its index in the table: Save passes the sorted
// position. The save mark is left out, as it has meaning only in memory.
void CScheduleOptions::SaveTask(const TaskRecord& task, int slot) {
    CRegistryKey reg;
    const int id = RegKeyOrderProcessing;
    reg.WriteLong(id, SettingsSubkey, SlotName("Hour", slot), task.m_nHour);
    reg.WriteLong(id, SettingsSubkey, SlotName("Min", slot), task.m_nMinute);
    reg.WriteLong(id, SettingsSubkey, SlotName("Tasks", slot), static_cast<long>(task.m_dwFlags));
    reg.WriteLong(id, SettingsSubkey, SlotName("Days", slot), task.m_wDays);
    reg.WriteLong(id, SettingsSubkey, SlotName("TimeType", slot), task.m_nTimeType);
    reg.WriteLong(id, SettingsSubkey, SlotName("LastRun", slot), task.m_nLastRun);
    reg.WriteString(id, SettingsSubkey, SlotName("EmailAddress", slot), task.m_sEmailAddress);
    reg.WriteString(id, SettingsSubkey, SlotName("OrderProcessingOptions", slot), task.m_sCommandLine);
    reg.WriteString(id, SettingsSubkey, SlotName("TaskName", slot), task.m_sName);
    reg.WriteLong(id, SettingsSubkey, SlotName("TaskSchedule", slot), task.m_nIntervalMinutes);
    reg.WriteString(id, SettingsSubkey, SlotName("TaskSite", slot), task.m_sSite);
    reg.WriteString(id, SettingsSubkey, SlotName("TaskType", slot), task.m_sImportType);
    reg.WriteString(id, SettingsSubkey, SlotName("Exceptions", slot), task.m_sExceptions);
}

void CScheduleOptions::Save() {
    FollowSiteRenames();
    CRegistryKey reg;
    const int id = RegKeyOrderProcessing;
    reg.WriteLong(id, SettingsSubkey, "Schedule Runs", m_nScheduleRuns);
    reg.WriteLong(id, SettingsSubkey, "Delay", m_nDelay);
    reg.WriteLong(id, SettingsSubkey, "Unit of Delay", m_nDelayUnit);
    // Load reads no slot at or above this count, so values left there by a longer table do no harm
    // and need no deleting.
    reg.WriteLong(id, SettingsSubkey, "Num Tasks", m_nTaskCount);
    const CTime now = GetNow();

    // The table in memory keeps its order; only the stored slots are reordered. A stable sort
    // keeps table order among tasks at the same time and within each group. Tasks of a time
    // type this program does not make are stored last rather than dropped, so that every slot
    // below "Num Tasks" holds a task of this table.
    std::vector<int> order(m_nTaskCount);
    for (int i = 0; i < m_nTaskCount; ++i) {
        order[i] = i;
        m_TaskTable[i].m_bSaveMark = false;
    }
    // The sort moves indexes, not records: afterwards order[slot] is the table index of the task
    // stored in that slot.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const TaskRecord& left = m_TaskTable[a];
        const TaskRecord& right = m_TaskTable[b];
        const int leftGroup = StoredGroup(left.m_nTimeType);
        const int rightGroup = StoredGroup(right.m_nTimeType);
        if (leftGroup != rightGroup)
            return leftGroup < rightGroup;
        // Outside the timed group no task comes before another; answering false both ways makes
        // them equal, and the stable sort then keeps their table order.
        if (leftGroup != 0)
            return false;
        // Compared as minutes since midnight: 9:30 is 570 and comes before 14:00, which is 840.
        return left.m_nHour * 60 + left.m_nMinute < right.m_nHour * 60 + right.m_nMinute;
    });
    // The default task is stored as a slot, so it has to follow its task through the sort. With a
    // table of 14:00, an interval task and 9:00, order becomes 2, 0, 1; a default of 0 is then
    // stored as 1. m_nDefaultTask itself stays 0, because the table has not moved. A default that
    // matches no task is stored unchanged.
    long newDefault = m_nDefaultTask;
    for (int slot = 0; slot < m_nTaskCount; ++slot) {
        SaveTask(m_TaskTable[order[slot]], slot);
        if (order[slot] == m_nDefaultTask)
            newDefault = slot;
    }

    reg.WriteLong(id, SettingsSubkey, "PlaySound", m_nPlaySound);
    reg.WriteString(id, SettingsSubkey, "SoundToPlay", m_sSoundToPlay);
    reg.WriteLong(id, SettingsSubkey, "DefaultTask", newDefault);
    m_tLastRunTime = now;
}

// The rename position is taken along with the table because it tells which renames those tasks
// have already been through. Nothing is written to the registry here; that is left to Save.
void CScheduleOptions::TakeEditedValues(const CScheduleOptions& edited) {
    m_nScheduleRuns = edited.m_nScheduleRuns;
    m_nDelay = edited.m_nDelay;
    m_nDelayUnit = edited.m_nDelayUnit;
    m_nPlaySound = edited.m_nPlaySound;
    m_sSoundToPlay = edited.m_sSoundToPlay;
    m_nDefaultTask = edited.m_nDefaultTask;
    m_TaskTable = edited.m_TaskTable;
    m_nTaskCount = edited.m_nTaskCount;
    m_SiteRenames = edited.m_SiteRenames;
}

void CScheduleOptions::FollowSiteRenames() {
    const std::vector<SiteRenameNotice> renames = m_SiteRenames.TakeNew();
    if (renames.empty())
        return;
    for (int i = 0; i < m_nTaskCount; ++i)
        m_TaskTable[i].m_sSite = CSiteRenameFollower::Follow(m_TaskTable[i].m_sSite, renames);
    // The current site is a copy made by SelectTask, so renaming it in the table does not reach
    // it.
    m_sCurSite = CSiteRenameFollower::Follow(m_sCurSite, renames);
}

void CScheduleOptions::ToggleScheduler() {
    m_nScheduleRuns = m_nScheduleRuns ? 0 : 1;
    // Only the plan goes: a run in progress still ends as the task it planned, and the new plan is
    // made when the scheduler next asks for a run.
    if (m_nScheduleRuns)
        m_nPlanIndex = -1;
    // This stores the whole table and all settings, not just the switch, so unsaved changes in
    // memory go out with it.
    Save();
}

// Gives -1 when the table is full. A merge needs no free slot and is tried first, so it still
// succeeds with 200 tasks.
int CScheduleOptions::AddTask(CString name, long timeType, DWORD flags, long hour, long minute, WORD days,
                              CString emailAddress, CString commandLine, long intervalMinutes, CString site,
                              CString exceptions, CString importType) {
    // Only a selected-time task keeps a time of day and days; the others get zeros, whatever the
    // caller passed.
    if (timeType != TaskTimeSelected) {
        hour = 0;
        minute = 0;
        days = 0;
    }
    if (timeType == TaskTimeMainInterval) {
        // Main-interval tasks that start the same program on the same site and import type run
        // together anyway: the new one joins the existing task.
        for (int i = 0; i < m_nTaskCount; ++i) {
            TaskRecord& task = m_TaskTable[i];
            // Name, interval and exceptions are not compared, and those of the new task are
            // dropped when it joins an existing one.
            if (task.m_nTimeType != TaskTimeMainInterval || task.m_nHour != hour ||
                task.m_nMinute != minute || task.m_sCommandLine != commandLine || task.m_sSite != site ||
                task.m_sImportType != importType)
                continue;
            // The joined task does what either asked for: flags 1 and 4 become 5. Joining can add
            // a flag but never clear one.
            task.m_dwFlags |= flags;
            task.m_wDays |= days;
            task.m_nLastRun = 0;
            if (task.m_sEmailAddress.IsEmpty())
                task.m_sEmailAddress = emailAddress;
            else {
                task.m_sEmailAddress += ";";
                task.m_sEmailAddress += emailAddress;
            }
            task.m_sCommandLine = commandLine;
            task.m_sSite = site;
            task.m_sImportType = importType;
            return i;
        }
    }
    if (m_nTaskCount >= MaxTasks)
        return -1;
    TaskRecord& task = m_TaskTable[m_nTaskCount];
    // The slot may still hold a task that was removed earlier; resetting it keeps fields not set
    // below, such as the save mark, from carrying over.
    task = TaskRecord();
    task.m_sName = name;
    task.m_nTimeType = timeType;
    task.m_dwFlags = flags;
    task.m_nHour = hour;
    task.m_nMinute = minute;
    task.m_wDays = days;
    task.m_sEmailAddress = emailAddress;
    task.m_sCommandLine = commandLine;
    task.m_nIntervalMinutes = intervalMinutes;
    task.m_sSite = site;
    task.m_sExceptions = exceptions;
    task.m_sImportType = importType;
    task.m_nLastRun = 0;
    return m_nTaskCount++;
}

// Closes the gap by moving later tasks down one place: removing 1 of 4 tasks puts 2 into 1 and 3
// into 2. An index noted before the call may therefore name another task after it. An index
// outside the table changes nothing.
void CScheduleOptions::RemoveTask(int index) {
    if (index < 0 || index >= m_nTaskCount)
        return;
    std::move(m_TaskTable.begin() + index + 1, m_TaskTable.begin() + m_nTaskCount,
              m_TaskTable.begin() + index);
    --m_nTaskCount;
}

void CScheduleOptions::SelectTask(int index, bool none) {
    FollowSiteRenames();
    // An empty table must take this branch too: the clamp below would otherwise get an upper bound
    // of -1, under its lower bound of 0.
    if (none || m_nTaskCount == 0) {
        m_bCurDownload = m_bCurWaitStep = m_bCurOrderTasks = m_bCurExternal = false;
        m_bCurOrderProcessor = m_bCurDeliveries = m_bCurOtherRules = false;
        m_dwCurEmailConditions = 0;
        m_sCurEmailAddress.Empty();
        m_sCurCommandLine.Empty();
        m_sCurName.Empty();
        m_sCurSite.Empty();
        m_sCurImportType.Empty();
        m_sCurExceptions.Empty();
    } else {
        // An index outside the table picks the nearest task instead of failing: with 3 tasks, 7
        // selects 2 and -1 selects 0.
        const TaskRecord& task = m_TaskTable[std::clamp(index, 0, m_nTaskCount - 1)];
        const DWORD flags = task.m_dwFlags;
        m_bCurDownload = flags & TaskDownload;
        m_bCurWaitStep = flags & TaskWaitStep;
        m_bCurOrderTasks = flags & TaskOrderTasks;
        m_bCurExternal = flags & TaskExternal;
        m_bCurOrderProcessor = flags & TaskOrderProcessor;
        m_bCurDeliveries = flags & TaskDeliveries;
        m_bCurOtherRules = flags & TaskOtherRules;
        // Kept as bits rather than a yes or no, since several mail conditions can be set at once.
        m_dwCurEmailConditions = flags & TaskEmailConditions;
        m_sCurEmailAddress = task.m_sEmailAddress;
        m_sCurCommandLine = task.m_sCommandLine;
        m_sCurName = task.m_sName;
        m_sCurSite = task.m_sSite;
        m_sCurImportType = task.m_sImportType;
        m_sCurExceptions = task.m_sExceptions;
    }
    // Set even when no task was selected, so the run still has to be closed by EndTaskRun.
    m_bRunSelected = true;
}
