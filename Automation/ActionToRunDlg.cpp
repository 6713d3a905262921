/*
 * Shows the scheduler's tasks in a list and gives back the selected row as a task index for
 * CRunEngine::RunNow, so the rows must stand in task order.
 */
#include "Automation/ActionToRunDlg.h"

#include "Automation/AutomationDialogTemplates.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskListColumns.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

CActionToRunDlg::CActionToRunDlg(const CScheduleOptions& options, CWnd* parent)
    : CResizableDialog(AutomationDialogTemplate(IDD_ACTION_TO_RUN), parent), m_options(options) {
    // A double click takes the same path as the Run button, including the check for a selected
    // row.
    On(NM_DBLCLK, IDC_ACTION_TASKS, [this] { OnOK(); });
}

BOOL CActionToRunDlg::OnInitDialog() {
    m_taskList.SubclassDlgItem(IDC_ACTION_TASKS, this);
    CResizableDialog::OnInitDialog();
    InitLayout({{IDC_ACTION_TASKS, 0x0180}, {IDOK, 0x000A}, {IDCANCEL, 0x000A}});
    InitTaskListColumns(m_taskList);
    FillTaskListRows(m_taskList, m_options);
    SelectTaskRow(m_taskList, static_cast<int>(m_options.m_nDefaultTask));
    return TRUE;
}

void CActionToRunDlg::OnOK() {
    const int row = GetSelectedTaskRow(m_taskList);
    if (row == -1) {
        MessageBoxA(GetSafeHwnd(), "You must select a task to run", AfxGetAppName(), MB_OK | MB_ICONERROR);
        return;
    }
    // Stored before the base class closes the dialog; after Cancel it is still -1.
    m_nSelected = row;
    CResizableDialog::OnOK();
}
