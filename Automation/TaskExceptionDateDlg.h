#pragma once
// CTaskExceptionDateDlg: picks one date on which a task does not run.
#include "Platform/Afx/Time.h"
#include "Platform/Ui/Dialog.h"

class CTaskExceptionDateDlg : public CDialog {
public:
    // A date of 0 starts on the current date and time.
    explicit CTaskExceptionDateDlg(DATE date = 0, CWnd* parent = nullptr);

    // The picked date, with the time of day of the initial value.
    COleDateTime m_ExceptionDate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
