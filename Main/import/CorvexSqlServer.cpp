/*
 * Turns a storefront row's SQL login into display text, an ODBC connect string and a list of
 * database names. The listing registers the data source first, because the connect string names
 * only that source and carries no server; it then connects and reads one name per row. The display
 * text is built from the login alone and needs no connection.
 */
#include "Main/import/CorvexSqlServer.h"

#include "Common/Database/DBAccess.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/Database.h"
#include "Platform/Db/Recordset.h"

CString CorvexLoginDisplayText(const CorvexSqlLogin& login) {
    CString user;
    if (login.auth == 0)
        user = "(" + login.user + ")";
    CString text;
    text.Format("%s - %s %s", static_cast<const char*>(login.server),
                login.auth != 0 ? "Windows Authorisation" : "SQL Server Authorisation",
                static_cast<const char*>(user));
    return text;
}

CString BuildSqlServerListConnect(const CorvexSqlLogin& login) {
    CString connect;
    connect.Format("ODBC;DSN=%s", kSqlServerListDataSource);
    if (!login.user.IsEmpty()) {
        // Braced when needed: a ";" in a password would otherwise end it early.
        CString part;
        part.Format(";UID=%s;PWD=%s;", static_cast<const char*>(ConnectStringValue(login.user)),
                    static_cast<const char*>(ConnectStringValue(login.password)));
        connect += part;
    }
    return connect;
}

bool ListSqlServerDatabases(const CorvexSqlLogin& login, CStringArray& names) {
    // Emptied before the early return, so a false result never leaves the names of a server listed
    // earlier.
    names.RemoveAll();
    if (!CreateSqlServerDSN(kSqlServerListDataSource, login.server, "master", login.auth != 0))
        return false;
    CDatabase database;
    // With noOdbcDialog, a login the driver finds incomplete fails instead of opening a pr的driver
    // prompt.
    database.OpenEx(BuildSqlServerListConnect(login), CDatabase::useCursorLib | CDatabase::noOdbcDialog);
    CRecordset list(&database);
    list.Open(CRecordset::forwardOnly, "SELECT name FROM master..sysdatabases ORDER BY (name)",
              CRecordset::readOnly);
    for (; !list.IsEOF(); list.MoveNext()) {
        CString name;
        list.GetFieldValue(static_cast<short>(0), name);
        names.Add(name);
    }
    list.Close();
    database.Close();
    return true;
}
