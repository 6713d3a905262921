/*
 * Opens, uses and closes one ODBC connection, with special handling for the SQLite driver. OpenEx
 * does the opening: it completes the connect string, connects, then asks the driver what it is and
 * sets the rewriter and capability flags from the answers. Statements go from ExecuteSQL through
 * the rewriter to ExecuteSQLAsIs, which keeps one statement handle for reuse. A transaction runs
 * either on the driver's autocommit switch or on plain BEGIN, COMMIT and ROLLBACK statements, and
 * m_bOwnTransaction records which, so that its end matches its start. Two serial counters let
 * holders of kept texts and handles see that these are stale.
 */
#include "Platform/Db/Database.h"

#include "Platform/Db/AccessSql.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Db/StatementParameters.h"

#include <vector>

namespace {

constexpr const char* kOdbcPrefix = "ODBC;";
// Two programs on one site file wait this long for each other's writes before failing.
constexpr const char* kBusyTimeoutMs = "15000";

// The prefix is matched in any letter case and only at the start: "odbc;DSN=x" becomes "DSN=x",
// and a string without it comes back unchanged.
CString StripOdbcPrefix(const CString& connect) {
    if (connect.Left(5).CompareNoCase(kOdbcPrefix) == 0)
        return connect.Mid(5);
    return connect;
}

// A DRIVER in the string itself wins; otherwise the driver is looked up in the data source that
// DSN names. The result is empty when neither leads to one, and callers then treat the connection
// as not SQLite.
CString DriverOf(const CString& connect) {
    CString driver = ConnectStringAttribute(connect, "DRIVER");
    if (driver.IsEmpty()) {
        CString dsn = ConnectStringAttribute(connect, "DSN");
        if (!dsn.IsEmpty())
            driver = GetDataSourceAttribute(dsn, "Driver");
    }
    return driver;
}

CString InfoText(SQLHDBC hdbc, SQLUSMALLINT item) {
    // The driver is offered one byte less than the buffer holds, so the last byte stays zero and
    // the text is terminated.
    std::vector<char> buffer(1280, '\0');
    SQLSMALLINT length = 0;
    if (!Succeeded(
            SQLGetInfo(hdbc, item, buffer.data(), static_cast<SQLSMALLINT>(buffer.size() - 1), &length)))
        return "";
    return buffer.data();
}

} // namespace

SQLHENV CDatabase::Environment() {
    // The static runs the lambda once, on the first call, even when several threads arrive
    // together. If it throws, the static stays unset and the next call tries again.
    static SQLHENV env = [] {
        UserDataSourcesFollowHome();
        SQLHENV handle = nullptr;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw CDBException(AFX_SQL_ERROR_CONNECT_FAIL, "No ODBC environment.");
        // ODBC wants the version declared before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

CDatabase::CDatabase() = default;

CDatabase::~CDatabase() {
    // An exception leaving a destructor would end the program, so whatever Close throws stops
    // here.
    try {
        Close();
    } catch (...) {
    }
}

CString CDatabase::CompleteConnectString(const CString& connect) {
    CString driver = DriverOf(connect);
    CString lower = driver;
    lower.MakeLower();
    // Any other driver gets the caller's string untouched; the settings below mean something to
    // the SQLite driver only.
    if (lower.Find("sqlite") < 0)
        return connect;
    CString complete = connect;
    // Looks the key up in the caller's string and skips it when it has a value there, so the
    // caller's choice wins. A ';' is put in only where one is lacking: "DSN=a" becomes
    // "DSN=a;JournalMode=WAL".
    auto add = [&](const char* key, const CString& value) {
        if (value.IsEmpty() || !ConnectStringAttribute(connect, key).IsEmpty())
            return;
        if (!complete.IsEmpty() && complete.Right(1) != ";")
            complete += ";";
        complete += CString(key) + "=" + value;
    };
    add("JournalMode", "WAL");
    add("SyncPragma", "NORMAL");
    add("Timeout", kBusyTimeoutMs);
    // The driver reads a value up to the next ';' and knows no braces.
    CString extension = AccessSqlExtensionPath();
    if (extension.Find(';') < 0)
        add("LoadExt", extension);
    return complete;
}

namespace {

// The connect string with the driver's StepAPI on, in place of any value it names (a connection's
// own connect string, as the driver gives it back, names it empty).
CString WithStepApi(const CString& connect) {
    CString result = connect;
    const std::vector<ConnectAttribute> attributes = ParseConnectString(connect);
    bool named = false;
    // Goes from the last attribute to the first because a replacement can change the string's
    // length, and this way the offsets of the attributes still to come stay right.
    // "StepAPI=;DSN=a" grows by one character to "StepAPI=1;DSN=a".
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        if (it->key.CompareNoCase("StepAPI") != 0)
            continue;
        result = result.Left(it->valueStart) + "1" + result.Mid(it->valueEnd);
        named = true;
    }
    if (!named)
        result += CString(result.IsEmpty() || result.Right(1) == ";" ? "" : ";") + "StepAPI=1";
    return result;
}

} // namespace

CDatabase* CDatabase::OpenRowReader(CDatabase& reader) {
    if (!IsOpen() || !IsSQLite())
        return this;
    // The string the driver reported for this connection is used again; OpenEx strips its "ODBC;"
    // prefix. A failed connect throws instead of falling back to this connection.
    reader.OpenEx(GetConnect(), noOdbcDialog | readRowByRow);
    return &reader;
}

BOOL CDatabase::Open(LPCTSTR dsn, BOOL exclusive, BOOL readOnly, LPCTSTR connect, BOOL useCursorLibrary) {
    CString text = connect ? connect : "";
    // A null connect has become an empty text by now, so it is refused here too.
    if (text.Left(5).CompareNoCase(kOdbcPrefix) != 0)
        return FALSE;
    text = text.Mid(5);
    if (dsn && *dsn)
        text += ";DSN=" + ConnectStringValue(dsn);
    DWORD options = 0;
    if (exclusive)
        options |= openExclusive;
    if (readOnly)
        options |= openReadOnly;
    if (useCursorLibrary)
        options |= useCursorLib;
    return OpenEx(text, options);
}

BOOL CDatabase::OpenEx(LPCTSTR connect, DWORD options) {
    // Closing first makes the object reusable. As m_hdbc is set only after a successful connect,
    // an open that throws leaves the object closed.
    Close();
    CString request = CompleteConnectString(StripOdbcPrefix(connect ? connect : ""));
    if (options & readRowByRow) {
        CString driver = DriverOf(request);
        driver.MakeLower();
        if (driver.Find("sqlite") >= 0)
            request = WithStepApi(request);
    }
    // The driver manager remembers a data source's driver for a while after it is removed, and the
    // SQLite driver would then open an empty database; a missing data source fails here instead.
    CString dsn = ConnectStringAttribute(request, "DSN");
    // A string that names its DRIVER needs no data source entry, so only a DSN standing alone is
    // checked.
    if (!dsn.IsEmpty() && ConnectStringAttribute(request, "DRIVER").IsEmpty() && !DataSourceExists(dsn))
        throw CDBException(SQL_ERROR, "Data source name not found and no default driver specified\n",
                           "State:IM002,Native:0,Origin:[unixODBC][Driver Manager]\n");

    SQLHDBC hdbc = nullptr;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &hdbc)))
        throw CDBException(AFX_SQL_ERROR_CONNECT_FAIL);
    // ODBC takes the login time-out only before the connect.
    SQLSetConnectAttr(hdbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m_dwLoginTimeout)),
                      0);
    if (options & openReadOnly)
        SQLSetConnectAttr(hdbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

    std::vector<SQLCHAR> out(4096, 0);
    SQLSMALLINT outLength = 0;
    SQLRETURN rc =
        SQLDriverConnect(hdbc, nullptr, (SQLCHAR*)request.GetString(), SQL_NTS, out.data(),
                         static_cast<SQLSMALLINT>(out.size() - 1), &outLength, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(rc)) {
        // The diagnostics belong to the handle, so they are copied into the exception before the
        // handle is freed.
        CDBException e(rc);
        e.BuildErrorString(SQL_HANDLE_DBC, hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        throw e;
    }
    m_hdbc = hdbc;
    ++m_nConnectionSerial;
    NewStatementSerial();
    m_strConnect = CString(kOdbcPrefix) + reinterpret_cast<char*>(out.data());

    // The connected driver is asked, whatever the connect string said. InfoText gives an empty
    // text on failure, which counts as not SQLite.
    m_bSQLite = InfoText(hdbc, SQL_DBMS_NAME).Left(6).CompareNoCase("SQLite") == 0;
    // Each open sets the rewriter afresh, so one given to SetStatementRewriter beforehand is lost.
    m_rewriter = m_bSQLite ? StatementRewriter(RewriteAccessSql) : StatementRewriter();
    m_bUpdatable = !(options & openReadOnly) && InfoText(hdbc, SQL_DATA_SOURCE_READ_ONLY) != "Y";
    SQLUSMALLINT txn = 0;
    m_bTransactions =
        Succeeded(SQLGetInfo(hdbc, SQL_TXN_CAPABLE, &txn, sizeof txn, nullptr)) && txn != SQL_TC_NONE;
    m_bTransactionPending = false;
    return TRUE;
}

void CDatabase::Close() {
    if (!m_hdbc)
        return;
    // The order matters: the kept statement is freed while its connection still exists, then a
    // pending driver transaction is rolled back, because ODBC refuses to disconnect while one is
    // open.
    FreeDirectStatement();
    ++m_nConnectionSerial;
    NewStatementSerial();
    // SQLite rolls back a transaction of ours when the connection closes.
    if (m_bTransactionPending && !m_bOwnTransaction)
        SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    SQLDisconnect(m_hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    m_hdbc = nullptr;
    m_strConnect.Empty();
    m_bTransactionPending = false;
    m_bOwnTransaction = false;
    m_bSQLite = false;
    m_rewriter = nullptr;
}

CString CDatabase::GetDatabaseName() const {
    return m_hdbc ? InfoText(m_hdbc, SQL_DATABASE_NAME) : CString();
}

HSTMT CDatabase::AllocStatement() {
    if (!m_hdbc)
        throw CDBException(AFX_SQL_ERROR_CONNECT_FAIL, "The database is not open.");
    SQLHSTMT hstmt = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &hstmt);
    // There is no statement handle to ask, so the diagnostics are read from the connection.
    if (!Succeeded(rc))
        AfxThrowDBException(rc, this, nullptr);
    SQLSetStmtAttr(hstmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m_dwQueryTimeout)), 0);
    return hstmt;
}

void CDatabase::NewStatementSerial() {
    ++m_nStatementSerial;
}

void CDatabase::SetStatementRewriter(StatementRewriter rewriter) {
    m_rewriter = std::move(rewriter);
    NewStatementSerial();
}

void CDatabase::SetQueryTimeout(DWORD seconds) {
    m_dwQueryTimeout = seconds;
    // The kept handle carries the old time-out.
    FreeDirectStatement();
    NewStatementSerial();
}

void CDatabase::FreeDirectStatement() {
    if (m_hDirectStatement) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_hDirectStatement);
        m_hDirectStatement = nullptr;
    }
}

void CDatabase::ExecuteSQL(LPCTSTR sql) {
    CString statement = RewriteStatement(sql ? sql : "");
    ExecuteSQLAsIs(statement);
}

void CDatabase::ExecuteSQLAsIs(LPCTSTR sql) {
    if (!m_hDirectStatement)
        m_hDirectStatement = AllocStatement();
    HSTMT hstmt = m_hDirectStatement;
    SQLRETURN rc = SQLExecDirect(hstmt, (SQLCHAR*)(sql ? sql : ""), SQL_NTS);
    // SQL_NO_DATA is no failure: ODBC 3 returns it for an UPDATE or DELETE that matched no row.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        CDBException e(rc);
        e.BuildErrorString(SQL_HANDLE_STMT, hstmt);
        // A handle that failed is not trusted with the next statement.
        FreeDirectStatement();
        throw e;
    }
    // Steps through any further results of the statement; SQL_CLOSE then drops open rows but keeps
    // the handle for the next call.
    while (Succeeded(SQLMoreResults(hstmt))) {
    }
    SQLFreeStmt(hstmt, SQL_CLOSE);
}

BOOL CDatabase::BeginTrans() {
    if (!m_hdbc || m_bTransactionPending || !m_bTransactions)
        return FALSE;
    // ODBC has no begin call: with autocommit off, the next statement starts the transaction.
    SQLRETURN rc =
        SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!Succeeded(rc))
        AfxThrowDBException(rc, this, nullptr);
    m_bTransactionPending = true;
    return TRUE;
}

BOOL CDatabase::BeginWriteTrans() {
    if (!m_bSQLite)
        return BeginTrans();
    if (!m_hdbc || m_bTransactionPending)
        return FALSE;
    // In autocommit mode the driver leaves transactions to SQLite, so the statements below are
    // the only ones that begin and end this one.
    ExecuteSQLAsIs("BEGIN IMMEDIATE");
    // Reached only when BEGIN succeeded; if it throws, both flags stay false and there is nothing
    // to end.
    m_bTransactionPending = true;
    m_bOwnTransaction = true;
    return TRUE;
}

BOOL CDatabase::CommitTrans() {
    if (!m_hdbc || !m_bTransactionPending)
        return FALSE;
    if (m_bOwnTransaction) {
        // A failed commit (the database busy) leaves the transaction open for a rollback.
        ExecuteSQLAsIs("COMMIT");
        m_bTransactionPending = false;
        m_bOwnTransaction = false;
        return TRUE;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_COMMIT);
    if (!Succeeded(rc)) {
        // The transaction stays open, so the caller can still roll it back.
        AfxThrowDBException(rc, this, nullptr);
    }
    m_bTransactionPending = false;
    // Turned on only after a successful commit: ODBC commits an open transaction when autocommit
    // is switched on, which would take the rollback away from the caller of a failed commit.
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return TRUE;
}

BOOL CDatabase::Rollback() {
    if (!m_hdbc || !m_bTransactionPending)
        return FALSE;
    if (m_bOwnTransaction) {
        m_bTransactionPending = false;
        m_bOwnTransaction = false;
        try {
            ExecuteSQLAsIs("ROLLBACK");
        } catch (const CDBException& e) {
            // SQLite rolls a transaction back itself when the disk fills or a write fails; what
            // this call was for is done.
            if (e.m_strError.Find("no transaction is active") < 0)
                throw;
        }
        return TRUE;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    m_bTransactionPending = false;
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!Succeeded(rc))
        AfxThrowDBException(rc, this, nullptr);
    return TRUE;
}
