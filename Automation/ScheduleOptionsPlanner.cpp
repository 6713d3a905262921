// The day planner of CScheduleOptions.
#include "Automation/ScheduleOptions.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Platform/Afx/Clock.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr const char* SynchronisationStatus = " (Synchronisation task, can be ignored)";

struct LocalDate {
    int year;
    int month;
    int day;
};

// The wall-clock reading of a time as a count of seconds, comparable with FirstLocalInstant's
// wanted reading.
std::time_t WallSeconds(std::time_t t) {
    std::tm local = afx::LocalTm(t);
    return timegm(&local);
}

LocalDate AddDays(const LocalDate& date, int days) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day + days;
    tm.tm_hour = 12;
    std::time_t t = timegm(&tm);
    std::tm normal{};
    gmtime_r(&t, &normal);
    return {normal.tm_year + 1900, normal.tm_mon + 1, normal.tm_mday};
}

// The first instant at which the local clock reads the given date and time. When the clocks go
// back over it the reading comes twice and the first one counts; when they go forward over it
// the reading never comes and the first instant after the gap counts.
std::time_t FirstLocalInstant(const LocalDate& date, int hour, int minute, int second) {
    std::tm want{};
    want.tm_year = date.year - 1900;
    want.tm_mon = date.month - 1;
    want.tm_mday = date.day;
    want.tm_hour = hour;
    want.tm_min = minute;
    want.tm_sec = second;
    const std::time_t wantedWall = timegm(&want);

    std::time_t first = -1;
    std::time_t low = -1;
    std::time_t high = -1;
    for (int dst : {1, 0, -1}) {
        std::tm tm = want;
        tm.tm_isdst = dst;
        const std::time_t t = afx::MakeLocalTime(tm);
        if (t == -1)
            continue;
        if (WallSeconds(t) == wantedWall && (first == -1 || t < first))
            first = t;
        low = low == -1 ? t : std::min(low, t);
        high = high == -1 ? t : std::max(high, t);
    }
    if (first != -1 || high == -1)
        return first;
    // In a gap the readings of the candidates lie on both sides of it and the clock only moves
    // forward between them.
    if (WallSeconds(high) < wantedWall)
        return high;
    while (high - low > 1) {
        const std::time_t middle = low + (high - low) / 2;
        if (WallSeconds(middle) >= wantedWall)
            high = middle;
        else
            low = middle;
    }
    return high;
}

LocalDate DateOf(const CTime& time) {
    const std::tm tm = time.GetLocalTm();
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

CTime NextMidnight(const CTime& now) {
    return CTime(FirstLocalInstant(AddDays(DateOf(now), 1), 0, 0, 0));
}

} // namespace

CTime CScheduleOptions::GetNow() {
    return CTime::GetCurrentTime();
}

long CScheduleOptions::WholeDayNumber(const CTime& time) {
    return static_cast<long>(static_cast<DATE>(COleDateTime(time)));
}

void CScheduleOptions::SetPlannedTask(int task, const CTime& time) {
    m_nPlannedTask = task;
    m_tPlannedTime = time;
}

void CScheduleOptions::SelectPlannedTask() {
    // A planned run that starts late (the machine slept through its time) is the one run that
    // makes up for its task's entries passed meanwhile.
    if (m_nPlanIndex >= 0 && m_nPlanIndex < PlanCount() && m_Plan[m_nPlanIndex].task == m_nPlannedTask &&
        m_Plan[m_nPlanIndex].time == m_tPlannedTime)
        DropMissedRepeats(GetNow());
    SelectTask(m_nPlannedTask, m_nPlannedTask == -1);
}

void CScheduleOptions::ResetPlan() {
    m_nPlannedTask = -1;
    m_nPlanIndex = -1;
}

void CScheduleOptions::SelectDefaultTask() {
    // The default task runs now; a step of 0 hands the pending plan entry out again afterwards.
    m_nPlanStep = 0;
    SetPlannedTask(m_nDefaultTask < 0 ? 0 : m_nDefaultTask, GetNow());
}

void CScheduleOptions::EndTaskRun() {
    if (m_nPlannedTask >= 0) {
        if (m_nPlannedTask < m_nTaskCount)
            m_TaskTable[m_nPlannedTask].m_nLastRun = m_nLastRunDay;
        m_tLastRunTime = m_tPlannedTime;
        m_nLastRunDay = WholeDayNumber(m_tPlannedTime);
        m_nPlannedTask = -1;
    }
    m_bRunSelected = false;
}

CString CScheduleOptions::GetCurrentTaskLabel() const {
    CString label = m_sCurName;
    if (m_nPlanIndex != -1 && m_bShowTaskStats)
        label.AppendFormat(" [%ld/%ld]", static_cast<long>(m_nPlanIndex), static_cast<long>(PlanCount()));
    return label;
}

void CScheduleOptions::BuildPlan(const CTime& now) {
    m_Plan.clear();
    const LocalDate today = DateOf(now);
    const CTime nextMidnight = NextMidnight(now);
    const int todayMask = 1 << (now.GetDayOfWeek() - 1);
    const long todayNumber = WholeDayNumber(now);
    const auto room = [this] { return PlanCount() < MaxPlanEntries; };
    const auto addEvery = [&](std::time_t span, int task) {
        if (span <= 0)
            return;
        for (CTime t = now + CTimeSpan(span); t < nextMidnight && room(); t += CTimeSpan(span))
            m_Plan.push_back({t, task});
    };

    for (int i = 0; i < m_nTaskCount; ++i) {
        const TaskRecord& task = m_TaskTable[i];
        switch (task.m_nTimeType) {
        case TaskTimeSelected: {
            if (!(task.m_wDays & todayMask) || task.IsExceptionDay(todayNumber))
                break;
            if (task.m_nHour < 0 || task.m_nHour > 23 || task.m_nMinute < 0 || task.m_nMinute > 59)
                break;
            const CTime t(FirstLocalInstant(today, task.m_nHour, task.m_nMinute, 0));
            if (t > now && room())
                m_Plan.push_back({t, i});
            break;
        }
        case TaskTimeMainInterval:
            addEvery(m_nDelayUnit != 0 ? m_nDelay : m_nDelay * 60L, i);
            break;
        case TaskTimeTaskInterval:
            addEvery(task.m_nIntervalMinutes * 60L, i);
            break;
        default:
            break;
        }
    }
    m_Plan.push_back({nextMidnight + CTimeSpan(1), -1});
    std::stable_sort(m_Plan.begin(), m_Plan.end(),
                     [](const PlanEntry& a, const PlanEntry& b) { return a.time < b.time; });
}

void CScheduleOptions::DropMissedRepeats(const CTime& now) {
    // A run that outlasted later entries of its task, a pause or a sleeping machine: the entry in
    // hand makes up for what its task missed with one run, and the task's other passed entries go,
    // so that no burst of runs follows. Another task's passed entry keeps its own one run.
    const int task = m_Plan[m_nPlanIndex].task;
    const auto from = m_Plan.begin() + m_nPlanIndex + 1;
    const auto ahead =
        std::find_if(from, m_Plan.end(), [&](const PlanEntry& entry) { return entry.time > now; });
    m_Plan.erase(std::remove_if(from, ahead, [&](const PlanEntry& entry) { return entry.task == task; }),
                 ahead);
}

long CScheduleOptions::PlanNextRun(CString& status) {
    const CTime now = GetNow();
    CTime target;
    if (m_bRunSelected) {
        // A run is in progress: look again at midnight at the latest, the plan untouched.
        target = NextMidnight(now);
    } else {
        if (m_nPlanIndex == -1) {
            BuildPlan(now);
            m_nPlanStep = 1;
        }
        m_nPlanIndex += m_nPlanStep;
        m_nPlanStep = 1;
        if (m_nPlanIndex < PlanCount()) {
            if (m_Plan[m_nPlanIndex].time <= now)
                DropMissedRepeats(now);
            const PlanEntry& entry = m_Plan[m_nPlanIndex];
            target = entry.time;
            SetPlannedTask(entry.task, target);
            if (entry.task == -1) {
                status += SynchronisationStatus;
            } else {
                CString counter;
                if (m_bShowTaskStats)
                    counter.Format("(%ld/%ld) ", static_cast<long>(m_nPlanIndex),
                                   static_cast<long>(PlanCount()));
                status.Format("%s %son %s", m_TaskTable[entry.task].m_sName, counter,
                              target.Format(kStoredDateFormat));
            }
        } else {
            m_nPlanIndex = -1;
            target = now;
            status += SynchronisationStatus;
        }
    }
    if (target > now)
        return static_cast<long>((target - now).GetTotalSeconds() * 1000);
    return DueWaitMs;
}
