/*
 * The picker starts on the given date, or on the present time when none is given, and the data
 * exchange carries the date between control and member.
 */
#include "Automation/TaskExceptionDateDlg.h"

#include "Automation/AutomationDialogTemplates.h"
#include "Automation/ScheduleOptions.h"
#include "Platform/Ui/DataExchange.h"

CTaskExceptionDateDlg::CTaskExceptionDateDlg(DATE date, CWnd* parent)
    : CDialog(AutomationDialogTemplate(IDD_TASK_EXCEPTION_DATE), parent) {
    if (date == 0)
        m_ExceptionDate = COleDateTime(CScheduleOptions::GetNow());
    else
        m_ExceptionDate = COleDateTime(date);
}

void CTaskExceptionDateDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_DateTimeCtrl(pDX, IDC_EXCEPTION_DATE, m_ExceptionDate);
}
