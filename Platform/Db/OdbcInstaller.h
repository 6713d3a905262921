#pragma once
// The ODBC installer: the user's data sources, the installed drivers, and the compact and repair
// requests that the Access driver took through the same door. Every function records the
// installer's error records of its last failure for GetOdbcInstallerErrors.
#include "Platform/Afx/String.h"
#include "Platform/Db/Odbc.h"

#include <utility>
#include <vector>

// The driver of a site's order database, as registered in odbcinst.ini.
inline constexpr const char* kSQLiteOdbcDriver = "SQLite3";

struct OdbcInstallerError {
    int record;      // 1-based
    RETCODE retCode; // of the SQLInstallerError call that gave the record
    DWORD errorCode; // ODBC_ERROR_...
    CString message;
};

std::vector<CString> GetInstalledOdbcDrivers();

// Writes the data source afresh: an existing one of the same name loses its old attributes.
// unixODBC finds the user's odbc.ini under the password file's home while our settings follow
// $HOME: unless ODBCINI names a file, the user's data sources go to $HOME/.odbc.ini too. Every
// data-source call here and every connection calls it first.
void UserDataSourcesFollowHome();

BOOL CreateUserDataSource(const CString& dsn, const CString& driver,
                          const std::vector<std::pair<CString, CString>>& attributes);
// A site's order database: driver "SQLite3", Database= the file. The journal, sync and time-out
// settings are not stored here; CDatabase adds them to every connection on this driver.
BOOL CreateSQLiteDataSource(const CString& dsn, const CString& databasePath, const CString& description);
// On the FreeTDS driver when it is installed, else on a driver named "SQL Server".
BOOL CreateSqlServerDataSource(const CString& dsn, const CString& server, const CString& database,
                               BOOL trustedConnection);
CString SqlServerOdbcDriver();

// TRUE when no data source of that name is left.
BOOL RemoveUserDataSource(const CString& dsn);
BOOL DataSourceExists(const CString& dsn);
// Empty when the data source or the attribute is missing.
CString GetDataSourceAttribute(const CString& dsn, const CString& key);

// A compacted copy of a SQLite database file at targetPath, which must not exist yet.
BOOL CompactDatabaseFile(const CString& databasePath, const CString& targetPath);
// Checks the file and rebuilds its indexes and pages when the check finds damage; FALSE when damage
// remains, with the check's findings as the error records.
BOOL RepairDatabaseFile(const CString& databasePath);

// TRUE when a connection of this or another process has the database file open: Access kept a
// lock file beside the database for as long as anyone had it open, SQLite keeps none. FALSE for a
// missing file. Nothing beside the file (journal, shared index) is touched.
BOOL DatabaseFileInUse(const CString& databasePath);

// The records of the last failure, at most maxRecords, empty after a success.
std::vector<OdbcInstallerError> GetOdbcInstallerErrors(int maxRecords = 8);
