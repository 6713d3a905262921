/*
 * Runs the scheduler page of the Options sheet: clicks lead to handlers that change m_options, and
 * the task list and the enabled states are then refreshed from it. DoDataExchange carries the
 * on/off, delay and sound values between the controls and m_options, while the task handlers work
 * directly on its table. FillTaskList ends in EnableControls, so a handler that changes the tasks
 * needs only the one call. OnApply hands the result to m_running, and ShowSchedulerOptions wraps
 * the page in a modal sheet and resets the plan afterwards.
 */
#include "Automation/ScheduleOptionsPage.h"

#include "Automation/AutomationDialogTemplates.h"
#include "Automation/TaskDlg.h"
#include "Automation/TaskListColumns.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/Sound.h"

#include <algorithm>

// m_options starts as a copy of the store, while m_running only refers to it, so the store must
// outlive the page.
CScheduleOptionsPage::CScheduleOptionsPage(CScheduleOptions& running)
    : CPropertyPage(AutomationDialogTemplate(IDD_SCHEDULER_OPTIONS)), m_running(running), m_options(running) {
    On(BN_CLICKED, IDC_SCHED_ON, [this] { OnSchedulerOptionClicked(); });
    On(BN_CLICKED, IDC_SCHED_PLAY_SOUND, [this] { OnSchedulerOptionClicked(); });
    On(BN_CLICKED, IDC_SCHED_NEW, [this] { OnNewTask(); });
    On(BN_CLICKED, IDC_SCHED_EDIT, [this] { OnEditTask(); });
    On(BN_CLICKED, IDC_SCHED_DELETE, [this] { OnDeleteTask(); });
    On(BN_CLICKED, IDC_SCHED_SET_DEFAULT, [this] { OnSetDefaultTask(); });
    On(BN_CLICKED, IDC_SCHED_BROWSE_SOUND, [this] { OnBrowseSound(); });
    On(BN_CLICKED, IDC_SCHED_TEST_SOUND, [this] { OnTestSound(); });
    // A double click can also land where no row is selected; OnEditTask returns early in that
    // case.
    On(NM_DBLCLK, IDC_SCHED_TASKS, [this] { OnEditTask(); });
    On(LVN_ITEMCHANGED, IDC_SCHED_TASKS, [this] { EnableControls(); });
}

void CScheduleOptionsPage::DoDataExchange(CDataExchange* pDX) {
    // The check box works with 0 or 1, so a stored 5 is shown as ticked and comes back as 1.
    int on = m_options.m_nScheduleRuns != 0;
    DDX_Check(pDX, IDC_SCHED_ON, on);
    m_options.m_nScheduleRuns = on;
    DDX_Text(pDX, IDC_SCHED_DELAY, m_options.m_nDelay);
    // The range applies to the number alone: 10000 is accepted for minutes as well as for seconds.
    DDV_MinMaxLong(pDX, m_options.m_nDelay, 1, 10000);
    int unit = static_cast<int>(m_options.m_nDelayUnit);
    DDX_CBIndex(pDX, IDC_SCHED_DELAY_UNIT, unit);
    // With nothing selected the index is -1; it becomes 0, which means minutes.
    m_options.m_nDelayUnit = std::max(unit, 0);
    int play = m_options.m_nPlaySound != 0;
    DDX_Check(pDX, IDC_SCHED_PLAY_SOUND, play);
    m_options.m_nPlaySound = play;
    DDX_Text(pDX, IDC_SCHED_SOUND, m_options.m_sSoundToPlay);
}

BOOL CScheduleOptionsPage::OnInitDialog() {
    // The unit list is filled before the base class puts the members into the controls.
    m_delayUnit.SubclassDlgItem(IDC_SCHED_DELAY_UNIT, this);
    // The position in the list is the stored unit: 0 is minutes, and BuildPlan takes any other
    // value as seconds. The order of these two calls must therefore stay.
    m_delayUnit.AddString("minutes");
    m_delayUnit.AddString("seconds");
    m_taskList.SubclassDlgItem(IDC_SCHED_TASKS, this);
    CPropertyPage::OnInitDialog();
    InitTaskListColumns(m_taskList);
    FillTaskList(-1);
    return TRUE;
}

BOOL CScheduleOptionsPage::OnSetActive() {
    if (GetWidget())
        FillTaskList(-1);
    return CPropertyPage::OnSetActive();
}

BOOL CScheduleOptionsPage::OnApply() {
    // A refused value returns before anything is copied or saved. Without a widget there are no
    // controls to read, and m_options is taken as it stands.
    if (GetWidget() && !UpdateData(TRUE))
        return FALSE;
    // Copied into, not replaced: the main window and the run engine hold this store by reference.
    m_running.TakeEditedValues(m_options);
    m_running.Save();
    return TRUE;
}

int CScheduleOptionsPage::GetSelectedTask() const {
    return GetSelectedTaskRow(m_taskList);
}

void CScheduleOptionsPage::FillTaskList(int selection) {
    // The selection is read before the rows are filled again, as the refill may lose it. With row
    // 2 selected, -1 ends on row 2; with no row selected it ends on row 0.
    if (selection == -1)
        selection = GetSelectedTask();
    FillTaskListRows(m_taskList, m_options);
    SelectTaskRow(m_taskList, selection == -1 ? 0 : selection);
    EnableControls();
}

void CScheduleOptionsPage::EnableControls() {
    if (!GetWidget())
        return;
    // These states come from m_options and not from the controls, so a click has to go through
    // UpdateData(TRUE) first, as in OnSchedulerOptionClicked.
    const bool on = m_options.m_nScheduleRuns != 0;
    const bool selected = GetSelectedTask() != -1;
    const bool sound = m_options.m_nPlaySound != 0;
    auto enable = [this](int id, bool state) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(state);
    };
    enable(IDC_SCHED_DELAY, on);
    enable(IDC_SCHED_DELAY_UNIT, on);
    enable(IDC_SCHED_NEW, m_options.m_nTaskCount < CScheduleOptions::MaxTasks);
    // The last task cannot be deleted.
    enable(IDC_SCHED_DELETE, selected && m_taskList.GetItemCount() >= 2);
    enable(IDC_SCHED_EDIT, selected);
    enable(IDC_SCHED_SET_DEFAULT, selected);
    enable(IDC_SCHED_SOUND, sound);
    enable(IDC_SCHED_BROWSE_SOUND, sound);
    enable(IDC_SCHED_TEST_SOUND, true);
}

void CScheduleOptionsPage::OnSchedulerOptionClicked() {
    UpdateData(TRUE);
    EnableControls();
}

namespace {
// The fields travel to AddTask one by one, so a field added to TaskRecord is lost here unless it
// is passed on too. The returned index serves as the row to select and, after an edit, as the new
// default.
int AddTaskFrom(CScheduleOptions& options, const TaskRecord& task) {
    return options.AddTask(task.m_sName, task.m_nTimeType, task.m_dwFlags, task.m_nHour, task.m_nMinute,
                           task.m_wDays, task.m_sEmailAddress, task.m_sCommandLine, task.m_nIntervalMinutes,
                           task.m_sSite, task.m_sExceptions, task.m_sImportType);
}
} // namespace

void CScheduleOptionsPage::OnNewTask() {
    if (m_options.m_nTaskCount >= CScheduleOptions::MaxTasks)
        return;
    CTaskDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    FillTaskList(AddTaskFrom(m_options, dialog.m_Result));
}

void CScheduleOptionsPage::OnEditTask() {
    const int selected = GetSelectedTask();
    if (selected == -1)
        return;
    const TaskRecord copy = m_options.m_TaskTable[selected];
    CTaskDlg dialog(copy, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Asked before RemoveTask, because afterwards the index no longer stands for the edited task.
    const bool wasDefault = m_options.m_nDefaultTask == selected;
    // An edit is a removal followed by an addition, so the default index has to follow its task.
    // With default 3 and task 1 edited, the default becomes 2; with default 1 and task 1 edited,
    // it becomes newIndex.
    m_options.RemoveTask(selected);
    const int newIndex = AddTaskFrom(m_options, dialog.m_Result);
    if (wasDefault)
        m_options.m_nDefaultTask = newIndex;
    else if (m_options.m_nDefaultTask > selected)
        --m_options.m_nDefaultTask;
    FillTaskList(newIndex);
}

void CScheduleOptionsPage::OnDeleteTask() {
    const int selected = GetSelectedTask();
    if (selected == -1)
        return;
    if (MessageBoxA(GetSafeHwnd(), "Do you want to delete the task?", AfxGetAppName(),
                    MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    // A default behind the deleted task moves down by one, and the result is then capped at the
    // last index. With three tasks and default 2, deleting task 0 gives 1 by the decrement, and
    // deleting task 2 gives 1 by the cap.
    m_options.RemoveTask(selected);
    if (m_options.m_nDefaultTask > selected)
        --m_options.m_nDefaultTask;
    m_options.m_nDefaultTask = std::min<long>(m_options.m_nDefaultTask, m_options.m_nTaskCount - 1);
    FillTaskList(selected);
}

void CScheduleOptionsPage::OnSetDefaultTask() {
    const int selected = GetSelectedTask();
    if (selected == -1)
        return;
    m_options.m_nDefaultTask = selected;
    // The refill moves the "*" mark to the new default row.
    FillTaskList(selected);
}

void CScheduleOptionsPage::OnBrowseSound() {
    // Reads the controls first, so that the dialog starts from the typed path and the later
    // UpdateData(FALSE) does not overwrite other edits with old values.
    UpdateData(TRUE);
    if (!m_options.m_nPlaySound)
        return;
    CFileDialog dialog(TRUE, "*.wav", m_options.m_sSoundToPlay,
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       "Wav Files (*.wav)|*.wav|All Files (*.*)|*.*|", this);
    if (dialog.DoModal() != IDOK)
        return;
    m_options.m_sSoundToPlay = dialog.GetPathName();
    UpdateData(FALSE);
}

void CScheduleOptionsPage::OnTestSound() {
    UpdateData(TRUE);
    // Whether it plays is not reported.
    PlaySoundA(m_options.m_sSoundToPlay, nullptr, SND_FILENAME | SND_ASYNC);
}

INT_PTR ShowSchedulerOptions(CScheduleOptions& options, CWnd* parent) {
    CPropertySheet sheet("Options", parent);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    CScheduleOptionsPage page(options);
    sheet.AddPage(&page);
    const INT_PTR result = sheet.DoModal();
    // Plan entries hold task indexes, which an edit or a deletion can shift. ResetPlan sets the
    // plan index to -1, which makes the next PlanNextRun outside a run build a new plan.
    options.ResetPlan();
    return result;
}
