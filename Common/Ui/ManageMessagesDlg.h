#pragma once
// "Manage assistant messages": every message met so far with a tick for those still shown, and
// the choice to show no assistant messages at all. Only OK writes.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ListCtrl.h"

class CManageMessagesDlg : public CResizableDialog {
public:
    explicit CManageMessagesDlg(CWnd* parent = nullptr);

    CListCtrl m_lstMessages;
    // 0: continue to display assistant messages, 1: show none.
    int m_nRadio = 0;

    void OnSize(UINT type, int clientWidth, int clientHeight) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void CheckAll(bool check);
    void FitMessageColumn();
};
