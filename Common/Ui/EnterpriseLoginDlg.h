#pragma once
// CEnterpriseLoginDlg: the SQL Server login of the storefront's site, Windows security or a SQL
// Server user name and password. The saved password is never shown; OK keeps it unless the user
// typed a new one.
#include "Common/Database/SiteSqlLogin.h"
#include "Platform/Ui/Dialog.h"

class CEnterpriseLoginDlg : public CDialog, public CSiteSqlLogin {
public:
    explicit CEnterpriseLoginDlg(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void EnableLoginFields();

    bool m_bStarted = false;
};
