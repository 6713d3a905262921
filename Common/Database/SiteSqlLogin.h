#pragma once
// The SQL Server login of the storefront's current site: whether that site lives on SQL Server
// (its section in the storefront's Sites.ini has a "DbServer" entry) and the login the programs use
// to reach it, kept under the Utilities key run together with "ZVEnterprise".
#include "Platform/Afx/String.h"

// The saved login, as the login window edits it. The window shows kHiddenPassword in place of the
// saved password; only a password field the user has typed into replaces the saved one.
class CSiteSqlLogin {
public:
    enum { kWindowsSecurity = 0, kSqlServerLogin = 1 };

    // Loads the saved values.
    CSiteSqlLogin();
    virtual ~CSiteSqlLogin() = default;

    // The user changed the text of the password field (not the window filling it at its start).
    void OnPasswordEdited() { m_bPasswordChanged = true; }
    // The user name and password fields are usable only with a SQL Server login.
    bool AreLoginFieldsEnabled() const { return m_nLoginType == kSqlServerLogin; }
    // Writes the login type, the user name and the password: the field's text when it was edited,
    // else the saved one. Nothing is checked, and both are saved also with Windows security.
    void Save();

    int m_nLoginType = kWindowsSecurity;
    CString m_strUsername;
    CString m_strShownPassword;
    CString m_strStoredPassword;
    bool m_bPasswordChanged = false;

    static constexpr const char* kHiddenPassword = "XXXXXXXXXXXX";
    static constexpr const char* kSubkey = "ZVEnterprise";
};

// True when the storefront's current site lives on SQL Server; then sqlServerLogin tells whether a
// SQL Server login (rather than Windows security) is saved, and user and password carry it (empty
// with Windows security). When false the out values are left as they were.
bool GetSiteSqlServerLogin(bool& sqlServerLogin, CString& user, CString& password);
