/*
 * Opens one ODBC connection per object and runs statements over it, turning database exceptions
 * into a return value and a report. Open picks the connect string and settles the dialect, which
 * installs the rewriter that adapts Access SQL to the engine reached. Plain statements then go
 * through RunStatement or a short-lived recordset, while bound ones go through a cache of prepared
 * statements keyed by their text. Statements and queries first set an error step inside
 * RunReported, and FormatDbError prints that step. The remaining functions build data source
 * names, create the sources and mask passwords.
 */
#include "Common/Database/DBAccess.h"

#include "Common/Database/SiteSession.h"
#include "Common/Database/SiteSqlLogin.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Db/AccessSql.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Db/PreparedStatement.h"
#include "Platform/Db/Recordset.h"
#include "Platform/Db/SqlTokenizer.h"
#include "Platform/Win/MessageBox.h"

#include <optional>

namespace {

constexpr const char* kDBAccessTitle = "Database Error";
constexpr const char* kLongNameWarning =
    "Warning ... your site name is quite long, please make sure that you do not have sites where the "
    "first 25 characters (excluding spaces) are unique";
static_assert(CDBAccess::kMaxSiteNameInDSN == 25, "the long-name warning states the length");
// Statements kept prepared on one connection; past this many texts they all go and the cache
// starts again, so that a caller making texts of its own cannot grow it without end.
constexpr size_t kMaxPreparedStatements = 64;
constexpr const char* kHiddenValue = "********";

CString RunContext(const CString& sql) {
    CString context;
    context.Format("Unable to run the SQL <%s>", sql);
    return context;
}

// Blanks go before the cut, so they do not use up the 25 characters: a name of 25 letters and 3
// blanks is kept whole.
CString SiteNamePart(const CString& site) {
    return CutText(RemoveSpaces(site), CDBAccess::kMaxSiteNameInDSN);
}

} // namespace

CDBAccess::CDBAccess(bool quiet, const CString& connect, bool useCursorLibrary) : m_bQuiet(quiet) {
    Open(CSiteSession::Current(), connect, useCursorLibrary);
}

CDBAccess::CDBAccess(const CSiteSession& site, bool quiet, bool useCursorLibrary) : m_bQuiet(quiet) {
    Open(site, CString(), useCursorLibrary);
}

void CDBAccess::Open(const CSiteSession& site, const CString& connect, bool useCursorLibrary) {
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(0);
        CString connectString = connect;
        // Stays Access when the caller gave a connect string, since the site's dialect says
        // nothing about that database; then only the server actually reached decides.
        SqlDialect sessionDialect = SqlDialect::Access;
        if (connectString.IsEmpty()) {
            connectString = site.BuildDefaultConnect();
            sessionDialect = site.GetDialect();
        }
        try {
            DWORD options = CDatabase::noOdbcDialog | (useCursorLibrary ? CDatabase::useCursorLib : 0);
            m_db.OpenEx(connectString, options);
        } catch (const CDBException& e) {
            CString context;
            // The connect string can carry a PWD value, so it is masked before it reaches the log
            // or a message box.
            context.Format("Unable to access the database using the connection string <%s>",
                           MaskConnectPassword(connectString));
            ReportDbError(context, e);
            return;
        }
        SetSqlServerDialect(IsSqlServerConnection(m_db) || sessionDialect == SqlDialect::SqlServer);
        // Only the return value matters here, as it decides whether the long query timeout is set;
        // the login itself is already part of the connect string.
        bool sqlServerLogin = false;
        CString user, password;
        if (GetSiteSqlServerLogin(sqlServerLogin, user, password))
            m_db.SetQueryTimeout(kSqlServerQueryTimeout);
    });
}

CDBAccess::~CDBAccess() {
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-1);
        // The member order alone would not do: Close runs in this body, before any member is
        // destroyed, so the prepared statements must be dropped by hand while their connection is
        // still open.
        m_prepared.clear();
        if (m_db.IsOpen()) {
            SetErrorStep(-2);
            m_db.Close();
        }
    });
}

// Replaces the connection's rewriter along with the flag, so the two cannot disagree. SQL Server
// gets its booleans converted, SQLite gets Access SQL rewritten, and any other driver receives the
// text unchanged.
void CDBAccess::SetSqlServerDialect(bool sqlServer) {
    m_bSqlServerDialect = sqlServer;
    if (sqlServer)
        m_db.SetStatementRewriter(ConvertBooleansForSqlServer);
    else
        m_db.SetStatementRewriter(m_db.IsSQLite() ? CDatabase::StatementRewriter(RewriteAccessSql) : nullptr);
}

CString CDBAccess::BuildDefaultConnect() {
    return CSiteSession::Current().BuildDefaultConnect();
}

void CDBAccess::RunStatement(const CString& sql) {
    // The connection's rewrite is the costly part of a statement: done once here, and the parts
    // are run as they came out of it.
    CString rewritten = m_db.RewriteStatement(sql);
    // Without a semicolon there cannot be several statements, so the split is skipped.
    // ExecuteSQLAsIs is used throughout because the text has already been through the rewriter.
    if (rewritten.Find(';') < 0) {
        m_db.ExecuteSQLAsIs(rewritten);
        return;
    }
    CStringArray parts = SplitSqlStatements(rewritten);
    // A semicolon but no statement found: the text is still sent, so that the driver judges it
    // instead of the call passing as a success that ran nothing.
    if (parts.GetSize() == 0) {
        m_db.ExecuteSQLAsIs(rewritten);
        return;
    }
    // Holds a copy, because the caught exception ends with its handler. With three parts of which
    // the second fails, the first and third still run and stay applied, and the second's error is
    // thrown; later errors are dropped.
    std::optional<CDBException> failure;
    for (int i = 0; i < parts.GetSize(); ++i) {
        try {
            m_db.ExecuteSQLAsIs(parts[i]);
        } catch (const CDBException& e) {
            if (!failure)
                failure = e;
        }
    }
    if (failure)
        throw *failure;
}

bool CDBAccess::Execute(const CString& sql, bool ignoreErrors) {
    bool ok = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-9);
        try {
            RunStatement(sql);
            ok = true;
        } catch (const CDBException& e) {
            // Rewrites the text again so that the report shows the SQL in the form the connection
            // made of it, not as the caller wrote it.
            if (!ignoreErrors)
                ReportDbError(RunContext(m_db.RewriteStatement(sql)), e);
        }
    });
    return ok;
}

// Shared by QueryValue and QueryLong, which call it inside their own RunReported; a report made
// here therefore carries the step the caller set. hasRow lets a caller tell an empty field from no
// row, as value is left alone when there is none.
bool CDBAccess::ReadFirstValue(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                               CString& value, bool& hasRow, bool ignoreErrors) {
    hasRow = false;
    try {
        CRecordset rs(&m_db);
        rs.SetParameters(parameters);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
        if (!rs.IsEOF()) {
            hasRow = true;
            rs.GetFieldValue(short(0), value);
        }
        rs.Close();
        return true;
    } catch (const CDBException& e) {
        if (!ignoreErrors)
            ReportDbError(RunContext(sql), e);
        return false;
    }
}

bool CDBAccess::QueryValue(const CString& sql, CString& value, bool ignoreErrors) {
    return QueryValue(sql, {}, value, ignoreErrors);
}

bool CDBAccess::QueryValue(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                           CString& value, bool ignoreErrors) {
    // A closed connection means the open failed and was reported then, so this returns false
    // without a second report.
    if (!m_db.IsOpen())
        return false;
    bool ok = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-5);
        bool hasRow = false;
        ok = ReadFirstValue(sql, parameters, value, hasRow, ignoreErrors);
    });
    return ok;
}

long CDBAccess::QueryLong(const CString& sql) {
    long result = -1;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-10);
        CString value;
        bool hasRow = false;
        // An empty text must not reach AfxAtol, which would make it 0 and so look like a real
        // number. A stored -1 cannot be told from no result.
        if (ReadFirstValue(sql, {}, value, hasRow, false) && hasRow && !value.IsEmpty())
            result = AfxAtol(value);
    });
    return result;
}

// Returns the kept statement for this exact text, preparing it on first use; texts that differ by
// one blank are kept apart. The reference must not be held over another call, because a new text
// arriving when 64 are kept clears them all.
CPreparedStatement& CDBAccess::PreparedStatement(const CString& sql) {
    auto found = m_prepared.find(sql.str());
    if (found != m_prepared.end())
        return *found->second;
    if (m_prepared.size() >= kMaxPreparedStatements)
        m_prepared.clear();
    auto& statement = m_prepared[sql.str()];
    statement = std::make_unique<CPreparedStatement>(&m_db, sql);
    return *statement;
}

bool CDBAccess::ExecuteBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                             bool ignoreErrors) {
    bool ok = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-9);
        try {
            // Preparing happens inside the try as well, so a statement the driver rejects at that
            // point is reported like one that fails when run. RunStatement and its splitting are
            // not involved.
            PreparedStatement(sql).Execute(parameters);
            ok = true;
        } catch (const CDBException& e) {
            if (!ignoreErrors)
                ReportDbError(RunContext(sql), e);
        }
    });
    return ok;
}

long CDBAccess::QueryLong(const CString& sql, const std::vector<CRecordset::Cell>& parameters) {
    long result = -1;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-10);
        CString value;
        try {
            if (PreparedStatement(sql).QueryFirst(parameters, value) && !value.IsEmpty())
                result = AfxAtol(value);
        } catch (const CDBException& e) {
            ReportDbError(RunContext(sql), e);
        }
    });
    return result;
}

// The query is passed in as a callable so that text rows and cell rows share one path for
// preparing, reporting and clearing.
template <class Rows, class Query>
bool CDBAccess::QueryBoundRows(const CString& sql, Rows& rows, Query query) {
    bool ok = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-11);
        try {
            query(PreparedStatement(sql));
            ok = true;
        } catch (const CDBException& e) {
            // Rows read before the failure are dropped, so a caller never takes part of a result
            // for the whole.
            rows.clear();
            ReportDbError(RunContext(sql), e);
        }
    });
    return ok;
}

bool CDBAccess::QueryRowsBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                               std::vector<CStringArray>& rows) {
    return QueryBoundRows(sql, rows,
                          [&](CPreparedStatement& statement) { statement.QueryRows(parameters, rows); });
}

bool CDBAccess::QueryCellsBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                                std::vector<std::vector<CRecordset::Cell>>& rows) {
    return QueryBoundRows(sql, rows,
                          [&](CPreparedStatement& statement) { statement.QueryCells(parameters, rows); });
}

bool CDBAccess::QueryFirstBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                                CString& value) {
    bool found = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-12);
        try {
            found = PreparedStatement(sql).QueryFirst(parameters, value);
        } catch (const CDBException& e) {
            ReportDbError(RunContext(sql), e);
        }
    });
    return found;
}

// Relies on QueryValue leaving value untouched when there is no row: it starts empty and so comes
// back empty.
CString QueryValueText(CDBAccess& database, const CString& sql) {
    CString value;
    database.QueryValue(sql, value, false);
    return value;
}

bool CDBAccess::DropTable(const CString& table) {
    bool ok = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-4);
        try {
            RunStatement("DROP TABLE " + table);
            ok = true;
        } catch (const CDBException&) {
        }
    });
    return ok;
}

bool CDBAccess::CreateTable(const CString& table, const CString& createFormat, bool dropFirst) {
    if (dropFirst)
        DropTable(table);
    bool ok = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-4);
        CString sql = createFormat;
        // Replace fills in every "%s", so a format that names the table twice, say for the table
        // and then its index, gets it in both places. Other percent signs stay as they are, which
        // Format would not allow.
        sql.Replace("%s", table);
        try {
            RunStatement(sql);
            ok = true;
        } catch (const CDBException&) {
        }
    });
    return ok;
}

// The names, type and default are put into the SQL as given, so a text default must bring its own
// quotes. Any failure of the probe leads to the ALTER, including a missing table, which then fails
// in its turn.
void CDBAccess::ColumnExists(const CString& table, const CString& column, const CString& type,
                             const CString& defaultValue) {
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-9);
        CString probe;
        // The condition is never true, so no rows are read and only the column's existence is
        // tested. ExecuteSQL, unlike ExecuteSQLAsIs, applies the rewriter, which SQL Server needs
        // for TRUE and FALSE.
        probe.Format("SELECT %s from %s where TRUE = FALSE", column, table);
        try {
            m_db.ExecuteSQL(probe);
            return;
        } catch (const CDBException&) {
        }
        CString defaultClause;
        if (!defaultValue.IsEmpty())
            defaultClause.Format("DEFAULT %s", defaultValue);
        CString alter;
        alter.Format("ALTER TABLE %s %s %s %s %s", table, GetAddColumnWords(m_bSqlServerDialect), column,
                     type, defaultClause);
        // A failure here is not an expected outcome: the common report takes it.
        RunStatement(alter);
    });
}

CString CDBAccess::GetDatabaseFileName() {
    CString name = m_db.GetDatabaseName();
    if (name.IsEmpty())
        return name;
    // The Access driver names the file without its extension; the SQLite driver gives the whole path.
    return WaitForFile(name, 1, 0) ? name : name + ".mdb";
}

// Gives "R" and the server name for a network path, "R" and the first character otherwise:
// "//server/share" finds the slash at 8 and takes 6 characters, giving "Rserver", while "C:/data"
// gives "RC". Two folders on one drive get the same marker.
CString CDBAccess::BuildRemoteMarker(const CString& dataFolder) {
    if (dataFolder.IsEmpty())
        return CString();
    CString folder = ToSystemPath(dataFolder);
    if (folder.Left(2) == "//") {
        int end = folder.Find('/', 2);
        return "R" + (end < 0 ? folder.Mid(2) : folder.Mid(2, end - 2));
    }
    return "R" + folder.Left(1);
}

CString CDBAccess::BuildSiteDSNBaseName(const CString& site, const CString& dataFolder,
                                        const CString& prefix) {
    return prefix + BuildRemoteMarker(dataFolder) + "_" + SiteNamePart(site);
}

// Appends the version directly to the base name: prefix "ZV", folder "C:/data", site "My Shop" and
// version 3 give "ZVRC_MyShop3". The warning starts at 26 characters without blanks, the first
// length at which the cut loses something.
CString CDBAccess::BuildSiteDSNFullName(const CString& site, const CString& dataFolder, int version,
                                        bool warnLongName, const CString& prefix) {
    CString name;
    name.Format("%s%d", BuildSiteDSNBaseName(site, dataFolder, prefix), version);
    if (warnLongName && RemoveSpaces(site).GetLength() > kMaxSiteNameInDSN) {
        // An unattended run never waits for someone to press OK.
        if (g_Log.IsSilent())
            g_Log.Report(kLongNameWarning, CString(), MB_OK);
        else
            MessageBoxA(nullptr, kLongNameWarning, nullptr, MB_OK);
    }
    return name;
}

// Tests by really connecting, so a data source that is registered but whose database cannot be
// opened counts as absent. The failure is an expected answer and is not reported.
bool CDBAccess::DSNExists(const CString& name) {
    bool exists = false;
    RunReported(kDBAccessTitle, [&] {
        SetErrorStep(-12);
        try {
            CDatabase db;
            db.OpenEx("ODBC;DSN=" + ConnectStringValue(name),
                      CDatabase::noOdbcDialog | CDatabase::useCursorLib);
            db.Close();
            exists = true;
        } catch (const CDBException&) {
        }
    });
    return exists;
}

CString CDBAccess::FormatDbError(const CString& context, const CDBException& e) {
    CString text;
    // ODBC return codes are signed 16-bit values, so the cast to short comes first: a code held as
    // 65535 prints as -1.
    text.Format("%s(%ld)\n\nThe error returned by the database is:\n\nODBC Error: %d: %sNative Error: %s\n",
                context, GetErrorStep(), static_cast<int>(static_cast<short>(e.m_nRetCode)), e.m_strError,
                e.m_strStateNativeOrigin);
    return text;
}

void CDBAccess::ReportDbError(const CString& context, const CDBException& e) {
    // Set before the watch is asked, so that a caller checking the flag learns of the failure even
    // when Take claims it and nothing is logged. No method of this class clears it again.
    m_bErrorReported = true;
    if (CStoreFailureWatch::Take(e))
        return;
    CLogFile::ScopedForceLogToFile forced(g_Log);
    CString message = FormatDbError(context, e);
    if (m_bQuiet)
        g_Log.WriteFileLine(message, true);
    else
        g_Log.Report(message, "Database error", MB_OK);
    m_bErrorReported = true;
}

bool CreateAccessDSN(const CString& dsn, const CString& databasePath, const CString& description) {
    if (databasePath.IsEmpty())
        return false;
    return CreateSQLiteDataSource(dsn, ToSystemPath(databasePath), description) != FALSE;
}

bool CreateSqlServerDSN(const CString& dsn, const CString& server, const CString& database,
                        bool windowsSecurity) {
    return CreateSqlServerDataSource(dsn, server, database, windowsSecurity) != FALSE;
}

// Copies the text between passwords unchanged and puts eight asterisks for each value, which hides
// its length too. In "DSN=a;PWD=xyz;" the value runs from 10 to 13, so the first 10 characters are
// copied, then the mask, then ";" from 13 on. The attributes must come in the order they stand in
// the string.
CString MaskConnectPassword(const CString& connect) {
    CString masked;
    int copied = 0;
    for (const ConnectAttribute& attribute : ParseConnectString(connect)) {
        if (attribute.key.CompareNoCase("PWD") != 0 && attribute.key.CompareNoCase("PASSWORD") != 0)
            continue;
        masked += connect.Mid(copied, attribute.valueStart - copied) + kHiddenValue;
        copied = attribute.valueEnd;
    }
    return masked + connect.Mid(copied);
}
