/*
 * Supplies the SQL fragments that differ between the two dialects, rewrites boolean words for SQL
 * Server, asks a connection which engine it has and doubles quotes for literals. Apart from the
 * connection check the functions only turn text into text and keep no state.
 */
#include "Common/Database/SqlDialect.h"

#include "Platform/Db/Database.h"
#include "Platform/Db/SqlTokenizer.h"

#include <vector>

namespace {

// Null means the word is no boolean; mixed spellings such as tRUE are not recognised.
const char* BooleanDigit(const CString& word) {
    if (word == "true" || word == "True" || word == "TRUE")
        return " 1";
    if (word == "false" || word == "False" || word == "FALSE")
        return " 0";
    return nullptr;
}

bool IsDot(const std::vector<SqlToken>& tokens, size_t index) {
    // The bounds test lets the caller ask about the token after the last one.
    return index < tokens.size() && tokens[index].IsOperator(".");
}

} // namespace

CString GetVersionTableCreateSql(bool sqlServer) {
    // The code column holds 10 characters, and smallint ends at 32767, which bounds the versions
    // that can be stored.
    return sqlServer ? "CREATE TABLE %s (ZVProduct nvarchar(10), ZVVersion smallint)"
                     : "CREATE TABLE %s (ZVProduct char(10), ZVVersion short)";
}

CString GetAddColumnWords(bool sqlServer) {
    return sqlServer ? "Add " : "Add Column ";
}

CString ConvertBooleansForSqlServer(const CString& sql) {
    std::vector<SqlToken> tokens = TokenizeSql(sql);
    bool changed = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlTokenKind::Word)
            continue;
        const char* digit = BooleanDigit(tokens[i].text);
        // A name that happens to be spelt True: a column of a table, or a table before its column.
        if (!digit || (i > 0 && IsDot(tokens, i - 1)) || IsDot(tokens, i + 1))
            continue;
        // The digit's leading blank keeps it apart from the text before it.
        tokens[i].text = digit;
        changed = true;
    }
    return changed ? JoinSqlTokens(tokens) : sql;
}

bool IsSqlServerConnection(const CDatabase& database) {
    if (!database.IsOpen())
        return false;
    char name[256] = {};
    SQLSMALLINT length = 0;
    // One byte less than the buffer is offered, so the zeroed last byte still ends the name.
    SQLRETURN rc = SQLGetInfo(database.m_hdbc, SQL_DBMS_NAME, name, sizeof name - 1, &length);
    return SQL_SUCCEEDED(rc) && CString(name).Find("SQL Server") >= 0;
}

CString EscapeSqlQuotes(const CString& text) {
    CString result = text;
    // O'Brien becomes O''Brien; apply it once per literal, as a second pass would double the
    // quotes again.
    result.Replace("'", "''");
    return result;
}
