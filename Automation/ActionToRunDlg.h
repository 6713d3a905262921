#pragma once
// CActionToRunDlg: the task picker of "Run Now". It lists the tasks as the options page does and
// hands back the index of the chosen one.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ListCtrl.h"

class CScheduleOptions;

class CActionToRunDlg : public CResizableDialog {
public:
    explicit CActionToRunDlg(const CScheduleOptions& options, CWnd* parent = nullptr);

    // The chosen task; -1 until OK.
    int m_nSelected = -1;
    CListCtrl m_taskList;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CScheduleOptions& m_options;
};
