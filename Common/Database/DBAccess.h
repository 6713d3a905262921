#pragma once
// The one way into a database over ODBC: a site's order database (a SQLite file reached through
// the site's own data source) and the storefront's catalogue. An object opens one connection when
// it is made and closes it when it goes. The unit also names and creates the sites' data sources.
#include "Common/Database/SqlDialect.h"
#include "Platform/Afx/String.h"
#include "Platform/Db/Database.h"
#include "Platform/Db/Recordset.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPreparedStatement;
class CSiteSession;

// The start of every data source name of this system, sites and master database alike.
inline constexpr const char* kSiteDSNPrefix = "ZV";

class CDBAccess {
public:
    // An empty connect string opens the database of the calling thread's current site
    // (CSiteSession::Current). quiet: database errors go to the program log only. A failed open is
    // reported and leaves the object with a closed connection.
    explicit CDBAccess(bool quiet = false, const CString& connect = CString(), bool useCursorLibrary = true);
    // The site's database, and the site's SQL dialect with it.
    explicit CDBAccess(const CSiteSession& site, bool quiet = false, bool useCursorLibrary = true);
    virtual ~CDBAccess();
    CDBAccess(const CDBAccess&) = delete;
    CDBAccess& operator=(const CDBAccess&) = delete;

    // The default connect string of the calling thread's current site: every recordset over the
    // order database given no database opens it. It carries ";UID=...;PWD=...;" when the site is on
    // SQL Server with a SQL Server login that names a user.
    static CString BuildDefaultConnect();

    // Statements are written for the Access engine; a statement the connection turns into several
    // runs them all in order and fails when any of them fails.
    bool Execute(const CString& sql, bool ignoreErrors = false);
    // Field 0 of the first row as text; no row leaves value as it was and still gives true.
    bool QueryValue(const CString& sql, CString& value, bool ignoreErrors = false);
    // The same with values bound to the "?" of the query, one each, in order: the way a value from
    // outside enters a query.
    bool QueryValue(const CString& sql, const std::vector<CRecordset::Cell>& parameters, CString& value,
                    bool ignoreErrors = false);
    // Field 0 of the first row read as a number (atol); -1 for no row, an empty or null field, or
    // a reported error.
    long QueryLong(const CString& sql);
    // Execute and QueryLong with values bound to the "?" of the statement, one each, in order. The
    // statement is kept prepared, by its text, as long as the connection: for a writer that runs
    // the same statements for every order of an import. (Not an overload of Execute: a single
    // value in braces would pick its ignoreErrors.)
    bool ExecuteBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                      bool ignoreErrors = false);
    long QueryLong(const CString& sql, const std::vector<CRecordset::Cell>& parameters);
    // Every row of a kept query, each field as text; false (reported) when it failed.
    bool QueryRowsBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                        std::vector<CStringArray>& rows);
    // Every row of a kept query, each field as the value it holds (CPreparedStatement::QueryCells);
    // false (reported) when it failed.
    bool QueryCellsBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters,
                         std::vector<std::vector<CRecordset::Cell>>& rows);
    // Field 0 of the first row of a kept query; false for no row or a reported failure.
    bool QueryFirstBound(const CString& sql, const std::vector<CRecordset::Cell>& parameters, CString& value);
    // Both fail silently: a missing table to drop or a table that is there already are expected.
    bool DropTable(const CString& table);
    bool CreateTable(const CString& table, const CString& createFormat, bool dropFirst);
    // Adds the column when a probe cannot read it; a failed addition is reported.
    void ColumnExists(const CString& table, const CString& column, const CString& type,
                      const CString& defaultValue);
    // The database file of the open connection; empty when the driver names none.
    CString GetDatabaseFileName();

    // Data sources of the sites.
    // A site's session makes sure of its data source and names it (CSiteSession::EnsureSiteDSN,
    // CSiteSession::BuildSiteDSNName); these only make the names.
    static CString BuildRemoteMarker(const CString& dataFolder);
    // The name without the version number.
    static CString BuildSiteDSNBaseName(const CString& site, const CString& dataFolder,
                                        const CString& prefix);
    static CString BuildSiteDSNFullName(const CString& site, const CString& dataFolder, int version,
                                        bool warnLongName, const CString& prefix);
    static bool DSNExists(const CString& name);

    static CString FormatDbError(const CString& context, const CDBException& e);
    void ReportDbError(const CString& context, const CDBException& e);

    CDatabase& GetDatabase() { return m_db; }
    bool IsOpen() const { return m_db.IsOpen(); }
    // The SQL dialect of the site the connection was opened for.
    SqlDialect GetDialect() const { return m_bSqlServerDialect ? SqlDialect::SqlServer : SqlDialect::Access; }

    // Whether this connection speaks SQL Server's SQL: its statements get true and false as 1 and
    // 0, and the texts that differ between the engines take SQL Server's form. Found at the open
    // from the server reached; a caller that knows the server by other means may set it.
    bool IsSqlServerDialect() const { return m_bSqlServerDialect; }
    void SetSqlServerDialect(bool sqlServer);

    // The characters of a site's name, blanks removed, that go into its data source name. Not the
    // 20 of a site's folder (kMaxSiteNameLength in Sites.h) on purpose: the main program names the
    // same data sources with this cut, and a folder made by other means may be longer.
    static constexpr int kMaxSiteNameInDSN = 25;
    static constexpr DWORD kSqlServerQueryTimeout = 1500;

    bool m_bErrorReported = false;

private:
    // An empty connect string opens the site's database.
    void Open(const CSiteSession& site, const CString& connect, bool useCursorLibrary);

    CDatabase m_db;
    bool m_bQuiet;
    bool m_bSqlServerDialect = false;
    // Declared after the connection, so that the statements go before it closes.
    std::map<std::string, std::unique_ptr<CPreparedStatement>> m_prepared;

    CPreparedStatement& PreparedStatement(const CString& sql);
    // Runs a bound query into rows, reported as every query is; false and no rows on failure.
    template <class Rows, class Query> bool QueryBoundRows(const CString& sql, Rows& rows, Query query);

    // Runs every statement the connection makes of sql; throws the first failure after all ran.
    void RunStatement(const CString& sql);
    bool ReadFirstValue(const CString& sql, const std::vector<CRecordset::Cell>& parameters, CString& value,
                        bool& hasRow, bool ignoreErrors);
};

// The first field of the first row as text; empty when there is no row or the query fails.
CString QueryValueText(CDBAccess& database, const CString& sql);

// A user data source on the SQLite driver over a site's order database file. An empty path fails:
// there is no one to ask for the file in this layer.
bool CreateAccessDSN(const CString& dsn, const CString& databasePath, const CString& description);
bool CreateSqlServerDSN(const CString& dsn, const CString& server, const CString& database,
                        bool windowsSecurity);

// The connect string with the value of every PWD (or PASSWORD) keyword replaced by asterisks: the
// form in which a connect string may be shown or logged.
CString MaskConnectPassword(const CString& connect);
