#include "Platform/Db/OdbcInstaller.h"

#include "Platform/Db/ConnectString.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>

namespace {

std::mutex g_errorsLock;
std::vector<OdbcInstallerError> g_errors;

void ClearErrors() {
    std::lock_guard lock(g_errorsLock);
    g_errors.clear();
}

void AddError(RETCODE retCode, DWORD errorCode, const CString& message) {
    std::lock_guard lock(g_errorsLock);
    g_errors.push_back({static_cast<int>(g_errors.size()) + 1, retCode, errorCode, message});
}

// Copies the odbcinst library's own records of the call that just failed.
void TakeInstallerErrors() {
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD length = 0;
        RETCODE rc = SQLInstallerError(record, &code, message, sizeof message, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        AddError(rc, code, message);
    }
}

BOOL Fail(const CString& message) {
    AddError(SQL_ERROR, ODBC_ERROR_GENERAL_ERR, message);
    return FALSE;
}

// Writes go to the user's odbc.ini; reads see the user's data sources first, then the system's.
class UserConfigMode {
public:
    UserConfigMode() {
        UserDataSourcesFollowHome();
        SQLSetConfigMode(ODBC_USER_DSN);
    }
    ~UserConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
};

std::vector<CString> SplitDoubleNull(const std::vector<char>& buffer) {
    std::vector<CString> items;
    for (size_t at = 0; at < buffer.size() && buffer[at];) {
        CString item(&buffer[at]);
        at += item.GetLength() + 1;
        items.push_back(item);
    }
    return items;
}

// One connection straight to a database file on the SQLite driver, for compact and repair.
class FileConnection {
public:
    explicit FileConnection(const CString& path, int busyTimeoutMs = 15000) {
        if (path.FindOneOf(";{}") >= 0) {
            Fail("The database path cannot be given to the driver: " + path);
            return;
        }
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        CString connect;
        // NoCreat: a missing file is an error, not a new empty database.
        connect.Format("DRIVER=%s;Database=%s;NoCreat=1;Timeout=%d", kSQLiteOdbcDriver, path, busyTimeoutMs);
        SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, (SQLCHAR*)connect.GetString(), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(rc))
            m_connected = true;
        else
            Diagnose(SQL_HANDLE_DBC, m_dbc, "Cannot open " + path);
    }
    ~FileConnection() {
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    bool IsOpen() const { return m_connected; }

    // Runs the statement with one optional text parameter; rows of the first column go to rows.
    bool Run(const char* sql, const CString* parameter, std::vector<CString>* rows = nullptr) {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        SQLLEN length = parameter ? parameter->GetLength() : 0;
        if (parameter)
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLLEN>(length, 1),
                             0, (SQLPOINTER)parameter->GetString(), length, &length);
        SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
        bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
        if (!ok)
            Diagnose(SQL_HANDLE_STMT, stmt, sql);
        while (ok && rows && SQL_SUCCEEDED(SQLFetch(stmt))) {
            char text[1024] = {};
            SQLLEN indicator = 0;
            SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof text, &indicator);
            rows->push_back(indicator == SQL_NULL_DATA ? "" : text);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return ok;
    }

private:
    static void Diagnose(SQLSMALLINT type, SQLHANDLE handle, const CString& context) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT length = 0;
        SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
        Fail(context + ": " + reinterpret_cast<char*>(text));
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
};

bool IntegrityOk(FileConnection& db, std::vector<CString>& findings) {
    findings.clear();
    if (!db.Run("PRAGMA integrity_check", nullptr, &findings))
        return false;
    return findings.size() == 1 && findings[0] == "ok";
}

// An idle connection in rollback-journal mode holds no lock at all, so the descriptors of every
// process we may look at (this one included) are checked as well.
bool OpenedByAnyProcess(const struct stat& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        std::string pid = process.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            struct stat target {};
            if (stat(fd.path().c_str(), &target) == 0 && target.st_dev == file.st_dev &&
                target.st_ino == file.st_ino)
                return true;
        }
    }
    return false;
}

// Every connection in write-ahead mode keeps a share of the journal's index; a connection that
// wants the database for itself alone (exclusive locking mode) cannot start reading while any is
// there. No real busy wait: a holder is an answer, not something to wait for.
bool HeldByAnotherConnection(const CString& path) {
    // The driver takes a time-out below 1 ms as its longest one.
    FileConnection db(path, 1);
    if (!db.IsOpen())
        return false;
    bool refused = !db.Run("PRAGMA locking_mode = EXCLUSIVE", nullptr) ||
                   !db.Run("BEGIN EXCLUSIVE", nullptr) ||
                   !db.Run("SELECT COUNT(*) FROM sqlite_master", nullptr);
    db.Run("ROLLBACK", nullptr);
    if (!refused)
        return false;
    // A file that is no database is refused too, but for another reason.
    std::lock_guard lock(g_errorsLock);
    return std::any_of(g_errors.begin(), g_errors.end(), [](const OdbcInstallerError& error) {
        CString text = error.message;
        text.MakeLower();
        return text.Find("locked") >= 0 || text.Find("busy") >= 0;
    });
}

} // namespace

std::vector<CString> GetInstalledOdbcDrivers() {
    ClearErrors();
    std::vector<char> buffer(8192, '\0');
    WORD used = 0;
    if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 1), &used)) {
        TakeInstallerErrors();
        return {};
    }
    return SplitDoubleNull(buffer);
}

void UserDataSourcesFollowHome() {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const char* home = std::getenv("HOME");
    if (std::getenv("ODBCINI") || !home || home[0] != '/')
        return;
    setenv("ODBCINI", (std::string(home) + "/.odbc.ini").c_str(), 0);
}

BOOL CreateUserDataSource(const CString& dsn, const CString& driver,
                          const std::vector<std::pair<CString, CString>>& attributes) {
    ClearErrors();
    if (!IsValidDataSourceName(dsn))
        return Fail("Invalid data source name: " + dsn);
    UserConfigMode mode;
    // SQLConfigDataSource needs a setup library that the SQLite driver does not have.
    if (!SQLWriteDSNToIni(dsn, driver)) {
        TakeInstallerErrors();
        return FALSE;
    }
    for (const auto& [key, value] : attributes) {
        if (!SQLWritePrivateProfileString(dsn, key, value, "odbc.ini")) {
            TakeInstallerErrors();
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CreateSQLiteDataSource(const CString& dsn, const CString& databasePath, const CString& description) {
    return CreateUserDataSource(dsn, kSQLiteOdbcDriver,
                                {{"Description", description}, {"Database", databasePath}});
}

CString SqlServerOdbcDriver() {
    for (const CString& driver : GetInstalledOdbcDrivers())
        if (driver.CompareNoCase("FreeTDS") == 0)
            return driver;
    return "SQL Server";
}

BOOL CreateSqlServerDataSource(const CString& dsn, const CString& server, const CString& database,
                               BOOL trustedConnection) {
    CString driver = SqlServerOdbcDriver();
    std::vector<std::pair<CString, CString>> attributes{{"Description", dsn}, {"Database", database}};
    attributes.push_back({"Server", server});
    attributes.push_back({"Trusted_Connection", trustedConnection ? "Yes" : "No"});
    return CreateUserDataSource(dsn, driver, attributes);
}

BOOL RemoveUserDataSource(const CString& dsn) {
    ClearErrors();
    UserConfigMode mode;
    if (!DataSourceExists(dsn))
        return TRUE;
    // Deleting the section this way also empties unixODBC's cache of profile reads, which would
    // otherwise let the driver manager find the data source for another 20 seconds.
    if (!SQLWritePrivateProfileString(dsn, nullptr, nullptr, "odbc.ini")) {
        TakeInstallerErrors();
        return FALSE;
    }
    return !DataSourceExists(dsn);
}

BOOL DataSourceExists(const CString& dsn) {
    if (dsn.IsEmpty())
        return FALSE;
    UserDataSourcesFollowHome();
    std::vector<char> buffer(32768, '\0');
    // unixODBC keeps no "ODBC Data Sources" list: a data source is a section of odbc.ini.
    SQLGetPrivateProfileString(nullptr, nullptr, "", buffer.data(), static_cast<int>(buffer.size() - 1),
                               "odbc.ini");
    for (const CString& section : SplitDoubleNull(buffer))
        if (section.CompareNoCase(dsn) == 0)
            return TRUE;
    return FALSE;
}

CString GetDataSourceAttribute(const CString& dsn, const CString& key) {
    if (dsn.IsEmpty() || key.IsEmpty())
        return "";
    UserDataSourcesFollowHome();
    char value[4096] = {};
    SQLGetPrivateProfileString(dsn, key, "", value, sizeof value, "odbc.ini");
    return value;
}

BOOL CompactDatabaseFile(const CString& databasePath, const CString& targetPath) {
    ClearErrors();
    FileConnection db(databasePath);
    if (!db.IsOpen())
        return FALSE;
    // The target travels as a bound value, so no file name can change the statement.
    return db.Run("VACUUM INTO ?", &targetPath) ? TRUE : FALSE;
}

BOOL RepairDatabaseFile(const CString& databasePath) {
    ClearErrors();
    FileConnection db(databasePath);
    if (!db.IsOpen())
        return FALSE;
    std::vector<CString> findings;
    if (IntegrityOk(db, findings))
        return TRUE;
    // Damaged indexes are rebuilt from their tables; VACUUM then rewrites every page.
    db.Run("REINDEX", nullptr);
    db.Run("VACUUM", nullptr);
    if (IntegrityOk(db, findings)) {
        ClearErrors();
        return TRUE;
    }
    for (const CString& finding : findings)
        Fail(finding);
    return FALSE;
}

BOOL DatabaseFileInUse(const CString& databasePath) {
    ClearErrors();
    struct stat file {};
    if (stat(databasePath, &file) != 0)
        return FALSE;
    if (OpenedByAnyProcess(file) || HeldByAnotherConnection(databasePath))
        return TRUE;
    // A failed probe of a file that is no database says nothing about its users.
    ClearErrors();
    return FALSE;
}

std::vector<OdbcInstallerError> GetOdbcInstallerErrors(int maxRecords) {
    std::lock_guard lock(g_errorsLock);
    std::vector<OdbcInstallerError> errors = g_errors;
    if (static_cast<int>(errors.size()) > maxRecords)
        errors.resize(std::max(maxRecords, 0));
    return errors;
}
