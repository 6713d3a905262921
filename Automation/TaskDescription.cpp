/*
 * Turns tasks into readable text without changing the options. DescribeTask builds the column
 * texts of one task, and DescribeScheduleState joins them into lines for the whole schedule.
 * AppendListText supplies the comma-separated lists of actions and weekdays.
 */
#include "Automation/TaskDescription.h"

#include "Automation/ScheduleOptions.h"

void AppendListText(CString& list, const CString& text) {
    if (!list.IsEmpty())
        list += ", ";
    list += text;
}

std::array<CString, 4> DescribeTask(const CScheduleOptions& options, int index) {
    std::array<CString, 4> texts;
    // An index outside the table gives four empty texts.
    if (index < 0 || index >= options.m_nTaskCount)
        return texts;
    const TaskRecord& task = options.m_TaskTable[index];
    if (index == options.m_nDefaultTask)
        texts[TaskColumnDefault] = "*";
    texts[TaskColumnName] = task.m_sName;

    CString actions;
    if (task.m_dwFlags & TaskExternal)
        AppendListText(actions, "Process orders");
    if (task.m_dwFlags & TaskOrderProcessor)
        AppendListText(actions, "Run Statusward");
    // Added whatever the flags are, so the actions text is never empty.
    AppendListText(actions, "For " + task.m_sSite + " : " + task.m_sImportType);
    if (task.m_dwFlags & TaskEmailConditions)
        AppendListText(actions, "Send Email (" + task.m_sEmailAddress + ")");
    texts[TaskColumnActions] = actions;

    CString when;
    switch (task.m_nTimeType) {
    case TaskTimeMainInterval:
        when = "Main Scheduled intervals";
        break;
    case TaskTimeTaskInterval:
        when = "Task Scheduled intervals";
        break;
    case TaskTimeOnDemand:
        when = "On demand";
        break;
    default: {
        CString days;
        // The mask keeps bits 0 to 6, one for each weekday, so higher bits do not matter.
        if ((task.m_wDays & 0x7F) == 0x7F) {
            days = "day";
        } else {
            // Monday first, Sunday (bit 0) last.
            static const char* const kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
            // Position i tests bit (i + 1) % 7: Monday is bit 1, Saturday bit 6, Sunday bit 0. A
            // mask of 0x22 has bits 1 and 5 and gives "Mon, Fri"; at 9:05 the whole text is "At
            // 09:05 every Mon, Fri".
            for (int i = 0; i < 7; ++i)
                if (task.m_wDays & (1u << ((i + 1) % 7)))
                    AppendListText(days, kNames[i]);
        }
        when.Format("At %02ld:%02ld every %s", task.m_nHour, task.m_nMinute, days);
        break;
    }
    }
    texts[TaskColumnWhen] = when;
    return texts;
}

CStringArray DescribeScheduleState(const CScheduleOptions& options, const CString& statusText) {
    CStringArray lines;
    if (options.m_nTaskCount == 0) {
        lines.Add("There is no task yet, so nothing will run. Add one in the Options window (start VQ_PKQ "
                  "on a display and click Options), or try a whole scheduled run in a sandbox made by "
                  "vq_site sandbox <folder>.");
        return lines;
    }
    CString count;
    count.Format(options.m_nTaskCount == 1 ? "%d task:" : "%d tasks:", options.m_nTaskCount);
    lines.Add(count);
    for (int i = 0; i < options.m_nTaskCount; ++i) {
        const std::array<CString, 4> texts = DescribeTask(options, i);
        CString when = texts[TaskColumnWhen];
        // The main interval belongs to the options and not to the task, so its length is added
        // here. A delay of 5 with unit 0 gives "Main Scheduled intervals, every 5 minutes".
        if (options.m_TaskTable[i].m_nTimeType == TaskTimeMainInterval) {
            CString every;
            every.Format(options.m_nDelayUnit != 0 ? ", every %ld seconds" : ", every %ld minutes",
                         options.m_nDelay);
            when += every;
        }
        lines.Add("  " + texts[TaskColumnName] + " (" + when + "): " + texts[TaskColumnActions]);
    }
    // While the scheduler is off, statusText is left out and the pause is reported instead.
    if (options.IsSchedulerOn())
        lines.Add(statusText);
    else
        lines.Add("The scheduler is paused: no task runs until it is started with \"Start Scheduler\" in "
                  "the window.");
    return lines;
}
