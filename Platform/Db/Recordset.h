#pragma once
// MFC's CRecordset on unixODBC. A snapshot reads every row at open and releases its statement at
// once; a forward-only recordset reads row by row and cannot change the database.
//
// Changes go through generated INSERT, UPDATE and DELETE statements whose values are all bound
// parameters. A recordset can change rows only when it reads one table (GetDefaultSQL a table name):
// the row is found again by the table's primary key, or on SQLite, when the table has none, by its
// rowid; the key columns are read along with the bound ones. Over a join, a list of tables or a
// whole SELECT it is read-only.
#include "Platform/Db/Database.h"
#include "Platform/Db/FieldExchange.h"

#include <compare>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Sentinel for Open: take m_nDefaultType.
constexpr UINT AFX_DB_USE_DEFAULT_TYPE = 0xFFFFFFFF;

class CRecordset {
public:
    enum OpenType { dynaset, snapshot, forwardOnly, dynamic };
    enum OpenOptions {
        none = 0x0,
        readOnly = 0x0004,
        appendOnly = 0x0008,
        skipDeletedRecords = 0x0001, // deleted rows always leave the snapshot
        executeDirect = 0x2000,      // every statement is executed directly
    };
    enum EditMode { noMode, edit, addnew };

    explicit CRecordset(CDatabase* database = nullptr);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // The connect string of the connection the recordset opens for itself when given none.
    virtual CString GetDefaultConnect();
    // A table name, a FROM clause with joins, or a whole SELECT.
    virtual CString GetDefaultSQL();
    virtual void DoFieldExchange(CFieldExchange* pFX);

    // dynaset and dynamic open as snapshots. Builds "SELECT <bound columns> FROM <sql>" unless sql
    // (or GetDefaultSQL) is a whole SELECT, then adds " WHERE <m_strFilter>" and
    // " ORDER BY <m_strSort>" when they are set. With no bound columns, a statement that names no
    // table runs as it is. Throws CDBException on failure.
    virtual BOOL Open(UINT openType = AFX_DB_USE_DEFAULT_TYPE, LPCTSTR sql = nullptr, DWORD options = none);
    virtual void Close();
    // Runs the query again, with the filter and sort as they are now.
    virtual BOOL Requery();

    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsBOF() const { return m_bBOF; }
    BOOL IsEOF() const { return m_bEOF; }
    BOOL IsDeleted() const { return m_bDeleted; }
    BOOL CanUpdate() const { return m_bUpdatable; }
    BOOL CanAppend() const { return m_bAppendable; }
    BOOL CanScroll() const { return m_nOpenType != forwardOnly; }

    // Moving past the end sets EOF (or BOF); moving on from there throws. A forward-only recordset
    // throws on any move backwards. A pending AddNew or Edit is dropped.
    void MoveNext() { Move(1); }
    void MovePrev() { Move(-1); }
    void MoveFirst();
    void MoveLast();
    virtual void Move(long rows);

    // Snapshot: all rows of the result; forward-only: the rows read so far.
    long GetRecordCount() const;
    short GetODBCFieldCount() const { return static_cast<short>(m_columnNames.size()); }
    // The value of any result column of the current row as text (empty for NULL).
    void GetFieldValue(short index, CString& value);
    void GetFieldValue(LPCTSTR name, CString& value);
    // The SQL type the driver reports for a result column (SQL_DOUBLE, SQL_INTEGER, SQL_VARCHAR,
    // ...): what MFC's variant read would have made of the field.
    SQLSMALLINT GetFieldSQLType(short index) const;
    // The SELECT as built, before the connection's rewrite.
    const CString& GetSQL() const { return m_strSQL; }

    virtual void AddNew();
    virtual void Edit();
    // TRUE when a row was written; FALSE after Edit when no field changed.
    virtual BOOL Update();
    virtual void Delete();
    void CancelUpdate();

    // value: the address of a bound member, or nullptr for every field.
    void SetFieldNull(void* value, BOOL isNull = TRUE);
    BOOL IsFieldNull(void* value);
    void SetFieldDirty(void* value, BOOL isDirty = TRUE);

    CDatabase* m_pDatabase = nullptr;
    CString m_strFilter;
    CString m_strSort;
    UINT m_nFields = 0; // set from DoFieldExchange at each open
    UINT m_nParams = 0;
    UINT m_nDefaultType = snapshot;
    int m_nEditMode = noMode;

    struct Stamp {
        short year = 0;
        unsigned short month = 0, day = 0, hour = 0, minute = 0, second = 0;
        auto operator<=>(const Stamp&) const = default;
    };
    using Cell = std::variant<std::monostate, std::string, long long, double, Stamp>;

    // Values for the "?" of the query (outside quotes, brackets and comments, filter included), in
    // order; bound at every open and requery. A count that does not fit the query throws at open.
    void SetParameters(std::vector<Cell> values) { m_parameters = std::move(values); }

private:
    struct FieldState {
        bool isNull = false;
        bool isDirty = false;
    };
    enum class KeyKind { None, PrimaryKey, RowId };

    void Execute(UINT openType, const CString& sql, DWORD options);
    void CloseStatement();
    void FindKey(const CString& table);
    bool FetchRow(std::vector<Cell>& row);
    void LoadCurrent();
    void SetPosition(long index);
    int FieldIndex(void* value) const;
    void CheckCurrentRecord() const;
    std::vector<Cell> MemberCells() const;
    void RestoreMembers(const std::vector<Cell>& cells, const std::vector<FieldState>& states);
    enum ChangeKind { insertRow, updateRow, deleteRow, changeKinds };
    long long RunChange(ChangeKind kind, const CString& sql,
                        const std::vector<std::pair<Cell, FieldKind>>& parameters);
    void ForgetPreparedChanges();
    CString KeyCondition(std::vector<std::pair<Cell, FieldKind>>& parameters) const;

    std::unique_ptr<CDatabase> m_ownDatabase;
    bool m_bOpen = false;
    bool m_bBOF = true;
    bool m_bEOF = true;
    bool m_bDeleted = false;
    bool m_bUpdatable = false;
    bool m_bAppendable = false;
    UINT m_nOpenType = snapshot;
    DWORD m_dwOptions = none;
    CString m_strRequestedSQL; // the sql argument of Open, empty for GetDefaultSQL
    CString m_strSQL;
    CString m_strTable; // the bare table name when the recordset reads one table

    std::vector<Cell> m_parameters;
    std::vector<CFieldBinding> m_fields;
    std::vector<FieldState> m_states;
    std::vector<CString> m_columnNames;     // result columns the caller sees
    std::vector<SQLSMALLINT> m_columnTypes; // SQL types of every result column, keys included
    KeyKind m_keyKind = KeyKind::None;
    std::vector<CString> m_keyColumns;

    HSTMT m_hstmt = nullptr; // forward-only only
    std::vector<std::vector<Cell>> m_rows;
    long m_nCurrent = -1;
    long m_nRowsSeen = 0;

    std::vector<Cell> m_savedCells; // members before AddNew or Edit
    std::vector<FieldState> m_savedStates;
    std::vector<CString> m_plainNames;   // each field's column name alone
    std::vector<size_t> m_columnOfField; // the first field bound to the same column

    // The last generated statement of each kind, rewritten and prepared once: rows added one after
    // another send the same INSERT each time. Stale once the text, the connection or its rewriter
    // changes, and dropped at every open, requery and close.
    struct PreparedChange {
        CString sql;
        HSTMT hstmt = nullptr;
        unsigned statementSerial = 0;
        unsigned connectionSerial = 0;
    };
    PreparedChange m_prepared[changeKinds];
};
