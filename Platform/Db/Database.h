#pragma once
// MFC's CDatabase on unixODBC: one connection, opened from an MFC connect string.
#include "Platform/Afx/String.h"
#include "Platform/Db/DBException.h"
#include "Platform/Db/Odbc.h"

#include <functional>

class CDatabase {
public:
    enum DbOpenOptions {
        openExclusive = 0x0001, // not supported by the drivers, ignored as MFC's release build does
        openReadOnly = 0x0002,
        useCursorLib = 0x0004, // the recordsets keep their own snapshots; accepted and ignored
        noOdbcDialog = 0x0008,
        forceOdbcDialog = 0x0010,
        // SQLite: a forward-only SELECT without parameters is read from the driver row by row, not
        // read whole at execute. Only for a connection that starts no transaction while such a read
        // is open: the driver ends the read, without a word, when one starts.
        readRowByRow = 0x0020,
    };
    using StatementRewriter = std::function<CString(const CString&)>;

    CDatabase();
    virtual ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // connect: "ODBC;DSN=...;UID=...;PWD=..." or the same without "ODBC;". Throws CDBException
    // with the driver's diagnostics when the connection fails; never prompts.
    virtual BOOL OpenEx(LPCTSTR connect, DWORD options = 0);
    // connect must begin with "ODBC;"; a dsn is added to it as ";DSN=". FALSE without that prefix.
    virtual BOOL Open(LPCTSTR dsn, BOOL exclusive = FALSE, BOOL readOnly = FALSE, LPCTSTR connect = "ODBC;",
                      BOOL useCursorLib = TRUE);
    virtual void Close();
    // For one long forward-only read: opens reader on this connection's data source with
    // readRowByRow and returns it; returns this connection where that does not apply (closed, not
    // SQLite). reader must run nothing else meanwhile.
    CDatabase* OpenRowReader(CDatabase& reader);

    BOOL IsOpen() const { return m_hdbc != nullptr; }
    BOOL CanUpdate() const { return m_bUpdatable; }
    BOOL CanTransact() const { return m_bTransactions; }
    // "ODBC;" followed by the complete connect string the driver reports.
    const CString& GetConnect() const { return m_strConnect; }
    // The driver's name for the database: for a SQLite data source, the file's full path.
    CString GetDatabaseName() const;

    // Runs one statement directly; any rows it gives are dropped.
    void ExecuteSQL(LPCTSTR sql);
    // The same without the connection's rewrite, for a statement that has had it already.
    void ExecuteSQLAsIs(LPCTSTR sql);

    // Seconds; the login time-out applies to the next open, the query time-out to each statement.
    void SetLoginTimeout(DWORD seconds) { m_dwLoginTimeout = seconds; }
    void SetQueryTimeout(DWORD seconds);
    DWORD GetQueryTimeout() const { return m_dwQueryTimeout; }

    BOOL BeginTrans();
    // A transaction that holds the database's write lock from its start, so that what it reads
    // before its first write (a free id, say) cannot be taken by another connection meanwhile. On
    // SQLite the driver's own transactions begin deferred and, in write-ahead mode, a second writer
    // fails at its first write instead of waiting; this one waits (the busy time-out) at its start.
    // Elsewhere the same as BeginTrans. Ended by CommitTrans or Rollback.
    BOOL BeginWriteTrans();
    BOOL CommitTrans();
    BOOL Rollback();
    BOOL IsTransactionPending() const { return m_bTransactionPending; }

    // True for a connection to the SQLite driver, known once the connection is open.
    bool IsSQLite() const { return m_bSQLite; }
    // Every statement run on this connection passes through the rewriter: ExecuteSQL, the recordsets'
    // queries and their generated updates. After an open it is the Access-to-SQLite rewrite on a
    // SQLite connection and none on others; a later layer may set its own after the open.
    void SetStatementRewriter(StatementRewriter rewriter);
    CString RewriteStatement(const CString& sql) const { return m_rewriter ? m_rewriter(sql) : sql; }

    // A statement handle with the connection's query time-out set; throws when none can be made.
    HSTMT AllocStatement();

    // Changes with every open, close, rewriter and query time-out, so that a statement text kept
    // rewritten or a handle kept prepared can tell it is stale. A handle of an earlier connection
    // (ConnectionSerial changed) went with that connection and must not be freed again.
    unsigned GetStatementSerial() const { return m_nStatementSerial; }
    unsigned GetConnectionSerial() const { return m_nConnectionSerial; }

    // The one ODBC environment of the process.
    static SQLHENV Environment();

    HDBC m_hdbc = nullptr;

protected:
    // The connect string handed to the driver: the caller's, plus the settings every connection on
    // the SQLite driver needs (write-ahead journal, normal sync, a busy wait, the Access functions),
    // each only when the caller's string does not name it already.
    static CString CompleteConnectString(const CString& connect);

    CString m_strConnect;
    DWORD m_dwLoginTimeout = 15;
    DWORD m_dwQueryTimeout = 15;
    bool m_bUpdatable = false;
    bool m_bTransactions = false;
    bool m_bTransactionPending = false;
    // The pending transaction was begun by a statement of ours, not by the driver.
    bool m_bOwnTransaction = false;
    bool m_bSQLite = false;
    StatementRewriter m_rewriter;

private:
    void NewStatementSerial();
    void FreeDirectStatement();

    // Kept for ExecuteSQLAsIs between statements: making a handle costs the driver more than
    // running a small statement.
    HSTMT m_hDirectStatement = nullptr;
    unsigned m_nStatementSerial = 0;
    unsigned m_nConnectionSerial = 0;
};
