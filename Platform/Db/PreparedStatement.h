#pragma once
// A statement prepared once and run many times, each time with new values for its "?" marks: the
// connection's rewrite and the driver's parse are paid at the first run only, and values never
// become part of the SQL text. It is prepared again by itself after the connection was reopened or
// its rewriter or query time-out changed, and after a run that failed.
#include "Platform/Db/Recordset.h"

#include <functional>
#include <vector>

struct StatementParameter;

class CPreparedStatement {
public:
    using Cell = CRecordset::Cell;

    // sql: a statement in the Access dialect; the database must outlive this object.
    CPreparedStatement(CDatabase* database, const CString& sql);
    ~CPreparedStatement();
    CPreparedStatement(const CPreparedStatement&) = delete;
    CPreparedStatement& operator=(const CPreparedStatement&) = delete;

    const CString& GetSQL() const { return m_strSQL; }

    // One value for each "?", in order. Both throw CDBException, also when the values do not fit
    // the marks. Execute gives the number of rows the statement changed.
    long long Execute(const std::vector<Cell>& values);
    // Field 0 of the first row as text (a whole-number column as its digits, NULL as empty text);
    // false, with value left as it was, when there is no row.
    bool QueryFirst(const std::vector<Cell>& values, CString& value);
    // Every row, each field as QueryFirst gives it; for small results such as one order's lines.
    void QueryRows(const std::vector<Cell>& values, std::vector<CStringArray>& rows);
    // Every row handed to `each` as it is fetched (the array is reused): for results too large to
    // hold twice, such as a whole order list.
    void ForEachRow(const std::vector<Cell>& values, const std::function<void(CStringArray&)>& each);
    // Every row, each field as the value it holds: a whole number, a real number or text by the
    // column's type, NULL as an empty cell. For copying values as they are stored.
    void QueryCells(const std::vector<Cell>& values, std::vector<std::vector<Cell>>& rows);

    // Frees the handle; the next run prepares the statement again.
    void Release();

private:
    HSTMT Prepared(size_t count);
    void Run(const std::vector<Cell>& values, std::vector<StatementParameter>& buffers);
    // Runs the query and calls `each` with the column count for every row fetched.
    void FetchRows(const std::vector<Cell>& values, const std::function<void(SQLSMALLINT columns)>& each);

    CDatabase* m_pDatabase;
    CString m_strSQL;
    HSTMT m_hstmt = nullptr;
    unsigned m_nStatementSerial = 0;
    unsigned m_nConnectionSerial = 0;
    size_t m_nMarks = 0;
    std::vector<size_t> m_order;
    std::vector<bool> m_likePattern;
};
