#pragma once
// CScheduleOptions: the scheduler's task store and day planner. It holds the scheduler settings,
// up to 200 tasks, the default and current task and the plan of the day, loads itself from the
// settings at construction and writes everything back on Save. It knows no toolkit: the main
// window and the run engine share one store through a reference; the Options sheet edits a copy
// and hands its values back only on OK.
#include "Automation/TaskRecord.h"
#include "Common/Files/SiteRenameNotices.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Afx/WinTypes.h"

#include <array>
#include <vector>

class CScheduleOptions {
public:
    static constexpr int MaxTasks = 200;
    static constexpr int MaxPlanEntries = 10000;
    // The milliseconds handed out when a plan entry is already due.
    static constexpr long DueWaitMs = 3000;
    static constexpr const char* SettingsSubkey = "\\Scheduler Options";

    CScheduleOptions();
    CScheduleOptions(const CScheduleOptions&) = default;
    CScheduleOptions& operator=(const CScheduleOptions&) = default;
    virtual ~CScheduleOptions() = default;

    void Load();
    void Save();
    // What the Options sheet edits (the settings, the task table and the default task) taken from
    // an edited copy; the current task, the plan and the run times stay this store's.
    void TakeEditedValues(const CScheduleOptions& edited);
    // The sites renamed since the store was loaded (or last followed) take their new names in the
    // tasks and the current task. Save and SelectTask follow first, so that no task is saved or
    // run under a name its site no longer has.
    void FollowSiteRenames();

    bool IsSchedulerOn() const { return m_nScheduleRuns != 0; }
    // Pauses or starts the schedule and saves the switch. Started again, it plans afresh from that
    // moment: the times that passed while it was paused are not made up one after another.
    void ToggleScheduler();
    long GetDelayIfMinutes() const { return m_nDelayUnit == 0 ? m_nDelay : 0; }
    long GetDelayIfSeconds() const { return m_nDelay * m_nDelayUnit; }

    // Returns the index of the record that now holds the task (an existing one when merged).
    int AddTask(CString name, long timeType, DWORD flags, long hour, long minute, WORD days,
                CString emailAddress, CString commandLine, long intervalMinutes, CString site,
                CString exceptions, CString importType);
    void RemoveTask(int index);
    void SelectTask(int index, bool none);

    bool CurrentTaskDownloads() const { return m_bCurDownload; }
    bool CurrentTaskHasWaitStep() const { return m_bCurWaitStep; }
    bool CurrentTaskProcessesOrders() const { return m_bCurOrderTasks; }
    bool CurrentTaskRunsProgram() const { return m_bCurExternal; }
    bool CurrentTaskUsesOrderProcessor() const { return m_bCurOrderProcessor; }
    bool CurrentTaskRunsDeliveries() const { return m_bCurDeliveries; }
    bool CurrentTaskRunsOtherRules() const { return m_bCurOtherRules; }
    bool CurrentTaskHasProcessing() const {
        return m_bCurOrderTasks || m_bCurExternal || m_bCurOrderProcessor;
    }
    // Only the e-mail condition bits.
    DWORD GetCurrentTaskFlags() const { return m_dwCurEmailConditions; }
    CString GetCurrentTaskEmail() const { return m_sCurEmailAddress; }
    CString GetCurrentTaskCommandLine() const { return m_sCurCommandLine; }
    CString GetCurrentTaskSite() const { return m_sCurSite; }
    CString GetCurrentTaskType() const { return m_sCurImportType; }
    CString GetCurrentTaskLabel() const;

    // The day planner. PlanNextRun hands out the next plan entry and returns the milliseconds
    // to wait for it; status receives its description in local time. Entries that passed while
    // nothing could run (a long run, a pause, a sleeping machine) give one run for each task,
    // at once; the task's other passed entries are dropped.
    long PlanNextRun(CString& status);
    void SetPlannedTask(int task, const CTime& time);
    void SelectPlannedTask();
    void EndTaskRun();
    void ResetPlan();
    void SelectDefaultTask();
    static CTime GetNow();
    // Days since 1899-12-30 of the local date of a time.
    static long WholeDayNumber(const CTime& time);

    // Settings.
    long m_nDelay = 0;
    long m_nScheduleRuns = 0;
    // 0 minutes, 1 seconds.
    long m_nDelayUnit = 0;
    long m_nPlaySound = 0;
    CString m_sSoundToPlay;
    bool m_bShowTaskStats = false;
    long m_nDefaultTask = 0;

    std::array<TaskRecord, MaxTasks> m_TaskTable;
    int m_nTaskCount = 0;

    // The current task: copies taken by SelectTask.
    bool m_bCurDownload = false;
    bool m_bCurWaitStep = false;
    bool m_bCurOrderTasks = false;
    bool m_bCurExternal = false;
    bool m_bCurOrderProcessor = false;
    bool m_bCurDeliveries = false;
    bool m_bCurOtherRules = false;
    DWORD m_dwCurEmailConditions = 0;
    CString m_sCurEmailAddress;
    CString m_sCurCommandLine;
    CString m_sCurName;
    CString m_sCurSite;
    CString m_sCurImportType;
    CString m_sCurExceptions;
    // Set while a task is current, from SelectTask to EndTaskRun: a run is in progress.
    bool m_bRunSelected = false;

    CTime m_tLastRunTime;
    long m_nLastRunDay = 0;

    // The plan: real instants, so a wait is the plain difference of two of them even across a
    // change of the clocks. Task -1 is the synchronisation entry after midnight.
    struct PlanEntry {
        CTime time;
        int task = -1;
    };
    std::vector<PlanEntry> m_Plan;
    int m_nPlanIndex = -1;
    int m_nPlanStep = 1;
    int m_nPlannedTask = -1;
    CTime m_tPlannedTime;

    int PlanCount() const { return static_cast<int>(m_Plan.size()); }

private:
    void BuildPlan(const CTime& now);
    // Where the store is in the program folder's site renames. An edited copy keeps its own, so
    // that the renames made while it was edited reach its tasks when it is handed back.
    CSiteRenameFollower m_SiteRenames;
    void DropMissedRepeats(const CTime& now);
    void SaveTask(const TaskRecord& task, int slot);
};
