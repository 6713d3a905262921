#pragma once
// What the recordsets and the prepared statements share: return codes and statement errors, how a
// value is bound to a "?" mark, and how the marks survive the connection's rewrite.
#include "Platform/Db/Recordset.h"

#include <string>
#include <vector>

inline bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The statement's own error text, state and native error.
[[noreturn]] inline void ThrowStatement(SQLRETURN rc, HSTMT hstmt) {
    CDBException e(rc);
    e.BuildErrorString(SQL_HANDLE_STMT, hstmt);
    throw e;
}

// The buffers of one bound value; they must outlive the statement's execution.
struct StatementParameter {
    std::string text;
    SQLBIGINT integer = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    SQLLEN indicator = 0;
};

FieldKind KindOfCell(const CRecordset::Cell& cell);
// textDates: a date goes in as the order database's stored text (the SQLite driver).
void BindParameter(HSTMT hstmt, SQLUSMALLINT number, StatementParameter& p, const CRecordset::Cell& cell,
                   FieldKind kind, bool textDates);

// A statement with count "?" marks as the connection runs it. A rewrite may move a mark (TOP n
// goes to the end as LIMIT n): the n-th mark of the result takes value order[n]. A value marked
// in likePattern is the pattern of a LIKE and needs AccessLikePattern before it is bound. Throws
// when the marks do not number count.
struct RewrittenMarks {
    CString statement;
    std::vector<size_t> order;
    std::vector<bool> likePattern;
};
RewrittenMarks RewriteParameterMarks(const CDatabase& database, const CString& sql, size_t count);
