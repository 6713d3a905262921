#pragma once
// CCorvexSQLLoginDlg: the SQL Server login of an Enterprise storefront row (server, kind of
// authentication, login name and password) with a test that the server answers.
#include "Platform/Ui/Dialog.h"

class CCorvexSQLLoginDlg : public CDialog {
public:
    explicit CCorvexSQLLoginDlg(CWnd* parent = nullptr);

    CString m_strServer;
    CString m_strUser;
    CString m_strPassword;
    // The radio group: 0 SQL Server authentication, 1 Windows authentication, -1 none chosen.
    int m_nAuth = -1;

    // Lists the server's databases with the values held; false on any failure.
    bool TestConnection();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void UpdateAuthControls();
    void OnTestConnection();
};
