#pragma once
// The SQL Server of an Enterprise storefront row, as the options window reaches it: the login it
// shows in the row, and the server's database list, which is also its connection test.
#include "Platform/Afx/String.h"

// Registered again for every listing, so it always describes the server used last.
inline constexpr const char* kSqlServerListDataSource = "SQLDBL";

struct CorvexSqlLogin {
    CString server;
    CString user;
    // Plain here; never shown or logged.
    CString password;
    // 0 SQL Server authentication, 1 Windows authentication, -1 none chosen (taken as Windows).
    long auth = 0;
};

// The row's folder text for an Enterprise row: "server - SQL Server Authorisation (user)" or
// "server - Windows Authorisation ".
CString CorvexLoginDisplayText(const CorvexSqlLogin& login);

// "ODBC;DSN=SQLDBL", followed by the login whenever a login name is given, whatever the
// authentication: a login name is sent even with Windows authentication.
CString BuildSqlServerListConnect(const CorvexSqlLogin& login);

// Registers the data source on the server's master database (trusted unless auth is 0) and reads
// the names of the server's databases. False, with nothing reported, when the data source cannot
// be made; a connection or query that fails throws CDBException.
bool ListSqlServerDatabases(const CorvexSqlLogin& login, CStringArray& names);
