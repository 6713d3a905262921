/*
 * Runs one SQL text repeatedly with changing values. Execute, QueryFirst and FetchRows go through
 * Run, which takes a handle from Prepared, binds the values into buffers owned by its caller and
 * executes; the readers then turn the fields of fetched rows into text or cells. The handle stays
 * for the next run, so a finished run closes its cursor and drops its parameter bindings before
 * the buffers go out of scope. A failure while binding, executing or fetching releases the handle
 * instead.
 */
#include "Platform/Db/PreparedStatement.h"

#include "Platform/Db/AccessSql.h"
#include "Platform/Db/StatementParameters.h"

#include <charconv>
#include <string_view>

namespace {

bool IsWholeNumberType(SQLSMALLINT type) {
    return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
           type == SQL_BIT;
}

// A field of the fetched row (1 the first) as text; whole text however long, empty for NULL, which
// sets isNull when given.
CString FieldText(HSTMT hstmt, SQLUSMALLINT column = 1, bool* isNull = nullptr) {
    // The starting value makes a column whose type cannot be described read as text.
    SQLSMALLINT type = SQL_VARCHAR;
    SQLDescribeCol(hstmt, column, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    SQLLEN indicator = 0;
    if (IsWholeNumberType(type)) {
        SQLBIGINT number = 0;
        SQLRETURN rc = SQLGetData(hstmt, column, SQL_C_SBIGINT, &number, 0, &indicator);
        if (!Succeeded(rc))
            ThrowStatement(rc, hstmt);
        if (indicator == SQL_NULL_DATA)
            return CString();
        // As "%lld" writes it.
        char text[24];
        const char* end = std::to_chars(text, text + sizeof text, static_cast<long long>(number)).ptr;
        return CString(std::string_view(text, static_cast<size_t>(end - text)));
    }
    std::string text;
    char chunk[1024];
    for (;;) {
        SQLRETURN rc = SQLGetData(hstmt, column, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!Succeeded(rc))
            ThrowStatement(rc, hstmt);
        if (indicator == SQL_NULL_DATA) {
            if (isNull)
                *isNull = true;
            return CString();
        }
        // The indicator gives the length left before this call. At 1024 or more the piece did not
        // fit and holds 1023 bytes plus a closing zero, which is not appended: 2500 bytes arrive
        // as 1023, 1023 and 454.
        bool more = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk);
        text.append(chunk, more ? sizeof chunk - 1 : static_cast<size_t>(indicator));
        if (!more)
            break;
    }
    return CString(text);
}

// A field of the fetched row as the value it holds; NULL gives an empty cell.
CPreparedStatement::Cell FieldCell(HSTMT hstmt, SQLUSMALLINT column) {
    SQLSMALLINT type = SQL_VARCHAR;
    SQLDescribeCol(hstmt, column, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    SQLLEN indicator = 0;
    SQLRETURN rc = SQL_SUCCESS;
    if (IsWholeNumberType(type)) {
        SQLBIGINT number = 0;
        rc = SQLGetData(hstmt, column, SQL_C_SBIGINT, &number, 0, &indicator);
        if (!Succeeded(rc))
            ThrowStatement(rc, hstmt);
        return indicator == SQL_NULL_DATA ? CPreparedStatement::Cell() : static_cast<long long>(number);
    }
    // SQL_DECIMAL and SQL_NUMERIC are in neither list and go on as text, which avoids rounding
    // them to a double.
    if (type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL) {
        double number = 0;
        rc = SQLGetData(hstmt, column, SQL_C_DOUBLE, &number, 0, &indicator);
        if (!Succeeded(rc))
            ThrowStatement(rc, hstmt);
        return indicator == SQL_NULL_DATA ? CPreparedStatement::Cell() : number;
    }
    bool isNull = false;
    // The flag keeps a NULL apart from an empty text, as FieldText returns an empty string for
    // both.
    CString text = FieldText(hstmt, column, &isNull);
    return isNull ? CPreparedStatement::Cell() : text.str();
}

} // namespace

CPreparedStatement::CPreparedStatement(CDatabase* database, const CString& sql)
    : m_pDatabase(database), m_strSQL(sql) {}

CPreparedStatement::~CPreparedStatement() {
    Release();
}

// With no handle the test stops at m_hstmt, before the database is asked anything, so repeated
// calls do no harm.
void CPreparedStatement::Release() {
    // A handle of a connection closed since went with it.
    if (m_hstmt && m_pDatabase->IsOpen() && m_nConnectionSerial == m_pDatabase->GetConnectionSerial())
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
    m_hstmt = nullptr;
}

// Gives back the kept handle while both serials still match the database's, else prepares afresh.
// The number of values is checked on both paths: RewriteParameterMarks throws on a misfit when
// preparing, the last branch when the handle is reused.
HSTMT CPreparedStatement::Prepared(size_t count) {
    if (m_hstmt && (m_nConnectionSerial != m_pDatabase->GetConnectionSerial() ||
                    m_nStatementSerial != m_pDatabase->GetStatementSerial()))
        Release();
    if (!m_hstmt) {
        RewrittenMarks marks = RewriteParameterMarks(*m_pDatabase, m_strSQL, count);
        HSTMT hstmt = m_pDatabase->AllocStatement();
        SQLRETURN rc = SQLPrepare(hstmt, (SQLCHAR*)marks.statement.GetString(), SQL_NTS);
        if (!Succeeded(rc)) {
            // The error text belongs to the handle, so it is read before the handle is freed.
            CDBException e(rc);
            e.BuildErrorString(SQL_HANDLE_STMT, hstmt);
            SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
            throw e;
        }
        // The members change only after SQLPrepare succeeded; after a failure m_hstmt is still
        // null and the next run starts over.
        m_hstmt = hstmt;
        m_nMarks = count;
        m_order = std::move(marks.order);
        m_likePattern = std::move(marks.likePattern);
        m_nStatementSerial = m_pDatabase->GetStatementSerial();
        m_nConnectionSerial = m_pDatabase->GetConnectionSerial();
    } else if (count != m_nMarks) {
        throw CDBException(SQL_ERROR, "The query's parameters do not fit its \"?\" marks.");
    }
    return m_hstmt;
}

// values follow the marks of the caller's SQL, m_order the marks of the rewritten one. With
// m_order {1, 0}, ODBC parameter 1 takes values[1] and parameter 2 takes values[0]. The driver
// keeps the addresses of the buffers, so the caller must hold them until it resets the parameters.
void CPreparedStatement::Run(const std::vector<Cell>& values, std::vector<StatementParameter>& buffers) {
    HSTMT hstmt = Prepared(values.size());
    try {
        // Sized before the first bind, because growing the vector later would move buffers whose
        // addresses the driver already has.
        buffers.resize(m_order.size());
        for (size_t i = 0; i < m_order.size(); ++i) {
            const size_t index = m_order[i];
            const Cell* value = &values[index];
            Cell pattern;
            if (m_likePattern[index] && std::holds_alternative<std::string>(*value)) {
                // The converted pattern may end with this pass of the loop, as BindParameter
                // copies the text into buffers[i].
                pattern = AccessLikePattern(CString(std::get<std::string>(*value))).str();
                value = &pattern;
            }
            BindParameter(hstmt, static_cast<SQLUSMALLINT>(i + 1), buffers[i], *value, KindOfCell(*value),
                          m_pDatabase->IsSQLite());
        }
        SQLRETURN rc = SQLExecute(hstmt);
        // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that met no row, so it is no error
        // here.
        if (!Succeeded(rc) && rc != SQL_NO_DATA)
            ThrowStatement(rc, hstmt);
    } catch (...) {
        // A handle that failed is not trusted with the next run.
        Release();
        throw;
    }
}

long long CPreparedStatement::Execute(const std::vector<Cell>& values) {
    std::vector<StatementParameter> buffers;
    Run(values, buffers);
    SQLLEN affected = 0;
    SQLRowCount(m_hstmt, &affected);
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    // The buffers go with this call.
    SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
    return affected;
}

bool CPreparedStatement::QueryFirst(const std::vector<Cell>& values, CString& value) {
    std::vector<StatementParameter> buffers;
    Run(values, buffers);
    // Run has already released the handle when it throws, which is why it stands outside the try
    // block.
    HSTMT hstmt = m_hstmt;
    try {
        SQLRETURN rc = SQLFetch(hstmt);
        bool hasRow = false;
        if (rc != SQL_NO_DATA) {
            if (!Succeeded(rc))
                ThrowStatement(rc, hstmt);
            // Written only once a row has been fetched, so the caller's value survives an empty
            // result.
            value = FieldText(hstmt);
            hasRow = true;
        }
        SQLFreeStmt(hstmt, SQL_CLOSE);
        SQLFreeStmt(hstmt, SQL_RESET_PARAMS);
        return hasRow;
    } catch (...) {
        Release();
        throw;
    }
}

void CPreparedStatement::QueryRows(const std::vector<Cell>& values, std::vector<CStringArray>& rows) {
    rows.clear();
    // Moving the row out is allowed because ForEachRow empties the array before filling it again.
    ForEachRow(values, [&](CStringArray& row) { rows.push_back(std::move(row)); });
}

void CPreparedStatement::ForEachRow(const std::vector<Cell>& values,
                                    const std::function<void(CStringArray&)>& each) {
    CStringArray row;
    FetchRows(values, [&](SQLSMALLINT columns) {
        row.RemoveAll();
        for (SQLSMALLINT column = 1; column <= columns; ++column)
            row.Add(FieldText(m_hstmt, static_cast<SQLUSMALLINT>(column)));
        each(row);
    });
}

// Shared loop behind ForEachRow and QueryCells. The callbacks read their fields from m_hstmt while
// the row is current, so `each` must not run or release this same statement. An exception thrown
// by `each` also ends the run and releases the handle.
void CPreparedStatement::FetchRows(const std::vector<Cell>& values,
                                   const std::function<void(SQLSMALLINT columns)>& each) {
    std::vector<StatementParameter> buffers;
    Run(values, buffers);
    HSTMT hstmt = m_hstmt;
    try {
        SQLSMALLINT columns = 0;
        SQLRETURN rc = SQLNumResultCols(hstmt, &columns);
        if (!Succeeded(rc))
            ThrowStatement(rc, hstmt);
        while ((rc = SQLFetch(hstmt)) != SQL_NO_DATA) {
            if (!Succeeded(rc))
                ThrowStatement(rc, hstmt);
            each(columns);
        }
        SQLFreeStmt(hstmt, SQL_CLOSE);
        SQLFreeStmt(hstmt, SQL_RESET_PARAMS);
    } catch (...) {
        Release();
        throw;
    }
}

void CPreparedStatement::QueryCells(const std::vector<Cell>& values, std::vector<std::vector<Cell>>& rows) {
    rows.clear();
    FetchRows(values, [&](SQLSMALLINT columns) {
        // The row is added before its fields are read, so after an exception rows still holds what
        // was fetched, the last row perhaps only in part.
        std::vector<Cell>& row = rows.emplace_back();
        for (SQLSMALLINT column = 1; column <= columns; ++column)
            row.push_back(FieldCell(m_hstmt, static_cast<SQLUSMALLINT>(column)));
    });
}
