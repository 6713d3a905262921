#pragma once
// CBackupDlg: the order database's backup options, which the orders window reads from and
// stores in its settings: the folder, when to back up (mode), the day count and two flags.
#include "Platform/Ui/Dialog.h"

class CBackupDlg : public CDialog {
public:
    enum Mode { ON_CLOSE = 0, EVERY_DAYS = 1, NEVER = 2 };

    explicit CBackupDlg(CWnd* parent = nullptr);

    CString m_strFolder = ".";
    int m_nMode = ON_CLOSE;
    int m_nDays = 7;
    int m_bChangedOnly = 1;
    int m_bZip = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();
    void OnBrowse();
};
