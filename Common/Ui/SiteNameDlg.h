#pragma once
// CSiteNameDlg: the name of a new site; CSiteNameDlg2: a site's new name (the caller sets the
// current one first). OK refuses a name longer than a site folder may be; nothing else is checked
// here, since creating and renaming check the name themselves.
#include "Platform/Ui/Dialog.h"

class CSiteNameDlg : public CDialog {
public:
    explicit CSiteNameDlg(CWnd* parent = nullptr);

    CString m_strSiteName;

protected:
    CSiteNameDlg(UINT templateId, CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CSiteNameDlg2 : public CSiteNameDlg {
public:
    explicit CSiteNameDlg2(CWnd* parent = nullptr);
};
