/*
 * Keeps a query's rows as cells in memory and the bound members in step with the current one. Open
 * leads to Execute, which collects the bindings, builds and runs the SELECT and reads the rows: a
 * snapshot at once, a forwardOnly set one by one. AddNew and Edit save the members; Update turns
 * them into an INSERT, or an UPDATE of what changed. A row's cells lie in a fixed order that the
 * other methods count on: bound fields, further visible columns, then hidden key columns.
 * BindParameter and RewriteParameterMarks serve CPreparedStatement too.
 */
#include "Platform/Db/Recordset.h"

#include "Platform/Db/AccessSql.h"
#include "Platform/Db/Extension/AccessDate.h"
#include "Platform/Db/SqlTokenizer.h"
#include "Platform/Db/StatementParameters.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Cell = CRecordset::Cell;
using Stamp = CRecordset::Stamp;

// The ways a column is read. The field kinds fold into these four, so Byte, Bool, Int, Long and
// Long32 are all read as a 64-bit integer and narrowed later by StoreMember.
enum class Fetch { Text, Integer, Real, Timestamp };

Fetch FetchFor(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return Fetch::Text;
    case FieldKind::Double:
    case FieldKind::Single:
        return Fetch::Real;
    case FieldKind::Time:
    case FieldKind::Timestamp:
    case FieldKind::OleDate:
        return Fetch::Timestamp;
    default:
        return Fetch::Integer;
    }
}

// For the hidden key columns, which have no binding to name a kind. A whole-number key is read as
// a number so that KeyCondition binds it as one again; types not listed, dates and decimals among
// them, are read as text.
Fetch FetchForSqlType(SQLSMALLINT type) {
    switch (type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT:
        return Fetch::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Fetch::Real;
    default:
        return Fetch::Text;
    }
}

Cell FetchText(HSTMT hstmt, SQLUSMALLINT column);

// Reads a value of a fixed size; false when the column is NULL.
template <typename T> bool FetchFixed(HSTMT hstmt, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    SQLLEN indicator = 0;
    // The buffer length may be 0 because ODBC ignores it for C types of a fixed size.
    SQLRETURN rc = SQLGetData(hstmt, column, cType, &value, 0, &indicator);
    if (!Succeeded(rc))
        ThrowStatement(rc, hstmt);
    return indicator != SQL_NULL_DATA;
}

// The casts are needed because braces refuse to narrow an int to a short. The values are not
// checked against a calendar.
Stamp MakeStamp(int year, int month, int day, int hour, int minute, int second) {
    return Stamp{static_cast<short>(year),
                 static_cast<unsigned short>(month),
                 static_cast<unsigned short>(day),
                 static_cast<unsigned short>(hour),
                 static_cast<unsigned short>(minute),
                 static_cast<unsigned short>(second)};
}

// SQLite keeps dates as the order database's texts ("%Y/%m/%d %H:%M"), so that they compare with
// the #date# literals and Now() of the rewritten SQL; a text that is no date reads as null.
Cell FetchTextDate(HSTMT hstmt, SQLUSMALLINT column) {
    Cell text = FetchText(hstmt, column);
    const std::string* value = std::get_if<std::string>(&text);
    // A NULL column has no string in its cell, so it takes the same way out as a text that cannot
    // be parsed.
    std::optional<AccessDate> date = value ? ParseAccessDate(*value) : std::nullopt;
    if (!date)
        return Cell();
    return Cell(MakeStamp(date->year, date->month, date->day, date->hour, date->minute, date->second));
}

// textDates is set for SQLite connections, where a date column must be read as text and parsed;
// other drivers deliver a timestamp structure.
Cell FetchCell(HSTMT hstmt, SQLUSMALLINT column, Fetch fetch, bool textDates) {
    if (fetch == Fetch::Timestamp && textDates)
        return FetchTextDate(hstmt, column);
    switch (fetch) {
    case Fetch::Integer: {
        SQLBIGINT value = 0;
        return FetchFixed(hstmt, column, SQL_C_SBIGINT, value) ? Cell(static_cast<long long>(value)) : Cell();
    }
    case Fetch::Real: {
        double value = 0;
        return FetchFixed(hstmt, column, SQL_C_DOUBLE, value) ? Cell(value) : Cell();
    }
    case Fetch::Timestamp: {
        SQL_TIMESTAMP_STRUCT value{};
        if (!FetchFixed(hstmt, column, SQL_C_TYPE_TIMESTAMP, value))
            return Cell();
        // The fraction of a second is dropped here, so times are compared and written back in
        // whole seconds.
        return Cell(Stamp{value.year, value.month, value.day, value.hour, value.minute, value.second});
    }
    case Fetch::Text:
        break;
    }
    return FetchText(hstmt, column);
}

Cell FetchText(HSTMT hstmt, SQLUSMALLINT column) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQL_SUCCESS;
    // Text comes in pieces; the whole value is read so that a later cut never splits a character.
    std::string text;
    char chunk[4096];
    for (;;) {
        rc = SQLGetData(hstmt, column, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!Succeeded(rc))
            ThrowStatement(rc, hstmt);
        // An empty cell rather than an empty string, so that NULL and empty text stay different in
        // the row.
        if (indicator == SQL_NULL_DATA)
            return Cell();
        // Here the indicator is the length left before this call, and 4096 or more means a full
        // piece of 4095 bytes and a closing zero. A text of 10000 bytes comes as 4095, 4095 and
        // 1810.
        bool more = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk);
        text.append(chunk, more ? sizeof chunk - 1 : static_cast<size_t>(indicator));
        if (!more)
            break;
    }
    return Cell(std::move(text));
}

Stamp StampOf(const CTime& time) {
    return MakeStamp(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
                     time.GetSecond());
}

// Used for text members, text parameters and GetFieldValue. An empty cell gives empty text.
// Fifteen digits print 0.1 as "0.1", where seventeen would show the rounding of the double.
CString CellText(const Cell& cell) {
    CString text;
    if (const auto* s = std::get_if<std::string>(&cell))
        text = *s;
    else if (const auto* n = std::get_if<long long>(&cell))
        text.Format("%lld", *n);
    else if (const auto* d = std::get_if<double>(&cell))
        text.Format("%.15g", *d);
    else if (const auto* t = std::get_if<Stamp>(&cell))
        text.Format("%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day, t->hour, t->minute,
                    t->second);
    return text;
}

// The member's value as the database would give it back.
Cell MemberCell(const CFieldBinding& f) {
    // Update compares these cells with the saved ones to find changes, so the same member value
    // must give the same cell each time. Only a date that is not valid gives an empty cell; the
    // null state of other fields is kept in m_states.
    switch (f.kind) {
    case FieldKind::Text:
        return Cell(static_cast<const CString*>(f.value)->str());
    case FieldKind::Long:
        return Cell(static_cast<long long>(*static_cast<const long*>(f.value)));
    case FieldKind::Long32:
        return Cell(static_cast<long long>(*static_cast<const LONG*>(f.value)));
    case FieldKind::Int:
        return Cell(static_cast<long long>(*static_cast<const int*>(f.value)));
    case FieldKind::Byte:
        return Cell(static_cast<long long>(*static_cast<const BYTE*>(f.value)));
    case FieldKind::Bool:
        // Reduced to 0 or 1, which also turns the pseudo-null 2 into 1. IsPseudoNull must
        // therefore look at the member itself and not at this cell.
        return Cell(static_cast<long long>(*static_cast<const BOOL*>(f.value) != 0 ? 1 : 0));
    case FieldKind::Double:
        return Cell(*static_cast<const double*>(f.value));
    case FieldKind::Single:
        return Cell(static_cast<double>(*static_cast<const float*>(f.value)));
    case FieldKind::Time:
        return Cell(StampOf(*static_cast<const CTime*>(f.value)));
    case FieldKind::Timestamp: {
        const auto& t = *static_cast<const TIMESTAMP_STRUCT*>(f.value);
        return Cell(Stamp{t.year, t.month, t.day, t.hour, t.minute, t.second});
    }
    case FieldKind::OleDate: {
        const auto& d = *static_cast<const COleDateTime*>(f.value);
        if (d.GetStatus() != COleDateTime::valid)
            return Cell();
        return Cell(
            MakeStamp(d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond()));
    }
    }
    return Cell();
}

// A real number loses its fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. Text,
// timestamps and empty cells give 0.
long long IntegerOf(const Cell& cell) {
    if (const auto* n = std::get_if<long long>(&cell))
        return *n;
    if (const auto* d = std::get_if<double>(&cell))
        return static_cast<long long>(*d);
    return 0;
}

double RealOf(const Cell& cell) {
    if (const auto* d = std::get_if<double>(&cell))
        return *d;
    if (const auto* n = std::get_if<long long>(&cell))
        return static_cast<double>(*n);
    return 0;
}

// Writes a value read from the database (or saved from the member) into the member; NULL gives
// empty text and zeros.
void StoreMember(const CFieldBinding& f, const Cell& cell) {
    // Stays null for cells of another type, and the date kinds below then store their null value.
    const Stamp* stamp = std::get_if<Stamp>(&cell);
    switch (f.kind) {
    case FieldKind::Text: {
        // maxLength is applied here, on the way into the member; the row keeps the whole text,
        // which GetFieldValue can still give.
        auto& value = *static_cast<CString*>(f.value);
        if (const auto* s = std::get_if<std::string>(&cell))
            value = CutText(CString(*s), f.maxLength);
        else
            value = CutText(CellText(cell), f.maxLength);
        break;
    }
    case FieldKind::Long:
        *static_cast<long*>(f.value) = static_cast<long>(IntegerOf(cell));
        break;
    case FieldKind::Long32:
        *static_cast<LONG*>(f.value) = static_cast<LONG>(IntegerOf(cell));
        break;
    case FieldKind::Int:
        *static_cast<int*>(f.value) = static_cast<int>(IntegerOf(cell));
        break;
    // A number outside the member's range keeps only its low bits and raises no error: 300 stored
    // in a BYTE becomes 44.
    case FieldKind::Byte:
        *static_cast<BYTE*>(f.value) = static_cast<BYTE>(IntegerOf(cell));
        break;
    case FieldKind::Bool:
        *static_cast<BOOL*>(f.value) = IntegerOf(cell) != 0 ? TRUE : FALSE;
        break;
    case FieldKind::Double:
        *static_cast<double*>(f.value) = RealOf(cell);
        break;
    case FieldKind::Single:
        *static_cast<float*>(f.value) = static_cast<float>(RealOf(cell));
        break;
    case FieldKind::Time:
        *static_cast<CTime*>(f.value) =
            stamp ? CTime(stamp->year, stamp->month, stamp->day, stamp->hour, stamp->minute, stamp->second)
                  : CTime(0);
        break;
    case FieldKind::Timestamp: {
        TIMESTAMP_STRUCT t{};
        if (stamp)
            t = {stamp->year, stamp->month, stamp->day, stamp->hour, stamp->minute, stamp->second, 0};
        *static_cast<TIMESTAMP_STRUCT*>(f.value) = t;
        break;
    }
    case FieldKind::OleDate: {
        auto& d = *static_cast<COleDateTime*>(f.value);
        if (stamp) {
            d.SetDateTime(stamp->year, stamp->month, stamp->day, stamp->hour, stamp->minute, stamp->second);
        } else {
            // The value is cleared along with the status, so that no earlier date stays behind the
            // null.
            d.m_dt = 0;
            d.SetStatus(COleDateTime::null);
        }
        break;
    }
    }
}

// Calls use(member, pseudoNull) with the member at its own type, for the kinds that hold one
// number; false for text and dates.
template <typename Use> bool WithNumberMember(const CFieldBinding& f, Use&& use) {
    // The one place that pairs each number type with its pseudo-null. SetPseudoNull and
    // IsPseudoNull both go through it, so the value written and the value tested cannot drift
    // apart; a new number kind needs its case here.
    switch (f.kind) {
    case FieldKind::Long:
        use(*static_cast<long*>(f.value), AFX_RFX_LONG_PSEUDO_NULL);
        return true;
    case FieldKind::Long32:
        // The long constant fits into 32 bits, so it survives the store into a LONG and compares
        // equal when read back.
        use(*static_cast<LONG*>(f.value), AFX_RFX_LONG_PSEUDO_NULL);
        return true;
    case FieldKind::Int:
        use(*static_cast<int*>(f.value), AFX_RFX_INT_PSEUDO_NULL);
        return true;
    case FieldKind::Byte:
        use(*static_cast<BYTE*>(f.value), AFX_RFX_BYTE_PSEUDO_NULL);
        return true;
    case FieldKind::Bool:
        use(*static_cast<BOOL*>(f.value), AFX_RFX_BOOL_PSEUDO_NULL);
        return true;
    case FieldKind::Double:
        use(*static_cast<double*>(f.value), AFX_RFX_DOUBLE_PSEUDO_NULL);
        return true;
    case FieldKind::Single:
        // The constant is a float like the member, so the comparison is exact; a double constant
        // would not match the rounded value.
        use(*static_cast<float*>(f.value), AFX_RFX_SINGLE_PSEUDO_NULL);
        return true;
    default:
        return false;
    }
}

// Gives the member the value that stands for "not set yet" after AddNew. For text that is the
// empty text, for CTime it is 0, and for COleDateTime the null status.
void SetPseudoNull(const CFieldBinding& f) {
    if (WithNumberMember(f, [](auto& value, auto pseudoNull) { value = pseudoNull; }))
        return;
    switch (f.kind) {
    case FieldKind::Text:
        static_cast<CString*>(f.value)->Empty();
        break;
    case FieldKind::Time:
        *static_cast<CTime*>(f.value) = CTime(0);
        break;
    case FieldKind::Timestamp: {
        // All seven parts get the value, though IsPseudoNull looks only at the year, which no real
        // date of an order would carry as 99.
        constexpr auto n = AFX_RFX_TIMESTAMP_PSEUDO_NULL;
        *static_cast<TIMESTAMP_STRUCT*>(f.value) = {n, n, n, n, n, n, n};
        break;
    }
    case FieldKind::OleDate:
        StoreMember(f, Cell());
        break;
    default:
        break;
    }
}

// Text set to empty, or a CTime set to 0, looks just like a member left alone. A caller who wants
// that value in an INSERT calls SetFieldNull with FALSE, as Update leaves a field out only when
// its null state is set too.
bool IsPseudoNull(const CFieldBinding& f) {
    bool isNull = false;
    if (WithNumberMember(f, [&](const auto& value, auto pseudoNull) { isNull = value == pseudoNull; }))
        return isNull;
    switch (f.kind) {
    case FieldKind::Text:
        return static_cast<const CString*>(f.value)->IsEmpty();
    case FieldKind::Time:
        return static_cast<const CTime*>(f.value)->GetTime() == 0;
    case FieldKind::Timestamp:
        return static_cast<const TIMESTAMP_STRUCT*>(f.value)->year == AFX_RFX_TIMESTAMP_PSEUDO_NULL;
    case FieldKind::OleDate:
        return static_cast<const COleDateTime*>(f.value)->GetStatus() == COleDateTime::null;
    default:
        return false;
    }
}

// What the member holds after a NULL was read or set.
Cell NullValueCell(const CFieldBinding& f) {
    // Stores a null into a local of the member's type and reads it back, so the result has gone
    // through the same conversions as a real member. For a CTime that gives the local date and
    // time of CTime(0), which differs between time zones and could not be written as a constant.
    CString text;
    double real = 0;
    BOOL flag = 0;
    CTime time(0);
    TIMESTAMP_STRUCT stamp{};
    COleDateTime date;
    void* storage = nullptr;
    switch (f.kind) {
    case FieldKind::Text:
        storage = &text;
        break;
    case FieldKind::Double:
        storage = &real;
        break;
    case FieldKind::Single:
        return Cell(0.0);
    case FieldKind::Bool:
        storage = &flag;
        break;
    case FieldKind::Time:
        storage = &time;
        break;
    case FieldKind::Timestamp:
        storage = &stamp;
        break;
    case FieldKind::OleDate:
        storage = &date;
        break;
    default:
        return Cell(0LL);
    }
    // Only the address is changed in the copy, so the recordset's own member is not touched.
    CFieldBinding copy = f;
    copy.value = storage;
    StoreMember(copy, Cell());
    return MemberCell(copy);
}

// An UPDATE or DELETE by the row's key must meet exactly that row.
void ExpectOneRowAffected(long long affected) {
    // No row has the key that was read with the snapshot, for example because another connection
    // deleted it or changed its key.
    if (affected == 0)
        throw CDBException(AFX_SQL_ERROR_NO_ROWS_AFFECTED);
    // The statement has already run when this throws, and nothing here takes it back.
    if (affected > 1)
        throw CDBException(AFX_SQL_ERROR_MULTIPLE_ROWS_AFFECTED);
}

// The character after the word decides: "SELECT*" and "SELECT a" are queries, while "Selected" and
// "SELECT_1" can be table names.
bool IsWholeSelect(const CString& sql) {
    CString text = sql;
    text.TrimLeft();
    if (text.GetLength() < 6 || text.Left(6).CompareNoCase("SELECT") != 0)
        return false;
    return text.GetLength() == 6 || (!std::isalnum(static_cast<unsigned char>(text[6])) && text[6] != '_');
}

bool IsPlainName(const CString& name) {
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Bytes from 0x80 up are accepted, so names with letters outside ASCII pass. Blanks, dots,
        // commas and brackets are refused, which keeps a join such as "TOrder, TItem" from passing
        // as one table.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_' && c < 0x80)
            return false;
    }
    return true;
}

// The bare table name when the source names one table ("TOrder", "[TOrder]"), else empty.
CString SingleTableName(const CString& source) {
    CString text = source;
    text.Trim();
    // The first "]" must also be the last character. "[A] INNER JOIN [B]" starts and ends with
    // brackets too, but its first "]" is at index 2, so it is not taken for a name.
    if (text.GetLength() > 2 && text[0] == '[' && text.Right(1) == "]" &&
        text.Find(']') == text.GetLength() - 1)
        return text.Mid(1, text.GetLength() - 2);
    return IsPlainName(text) ? text : CString();
}

// The column's own name from a bound name: "[TOrder].[nOrderSeq]" and "nOrderSeq" give nOrderSeq.
CString PlainColumnName(const CString& name) {
    CString text = name;
    text.Trim();
    if (text.Right(1) == "]") {
        // In "[TOrder].[nOrderSeq]" the last "[" is at index 9 of 20 characters, so the 9
        // characters from index 10 are kept.
        int open = text.ReverseFind('[');
        if (open >= 0)
            return text.Mid(open + 1, text.GetLength() - open - 2);
    }
    int dot = text.ReverseFind('.');
    return dot >= 0 ? text.Mid(dot + 1) : text;
}

// A closing bracket inside the name is doubled so that it does not end the quoting: a]b becomes
// [a]]b].
CString QuoteName(const CString& name) {
    CString quoted = name;
    quoted.Replace("]", "]]");
    return "[" + quoted + "]";
}

} // namespace

// An empty cell counts as text. BindParameter tests for it before it looks at the kind, so the
// answer has no effect there.
FieldKind KindOfCell(const Cell& cell) {
    if (std::holds_alternative<long long>(cell))
        return FieldKind::Long;
    if (std::holds_alternative<double>(cell))
        return FieldKind::Double;
    if (std::holds_alternative<Stamp>(cell))
        return FieldKind::Timestamp;
    return FieldKind::Text;
}

// Binds one value, with the SQL type chosen by kind and the value converted to it.
// SQLBindParameter stores addresses and the driver reads them at execution, so p must stay where
// it is until the statement has run and its parameters are reset.
void BindParameter(HSTMT hstmt, SQLUSMALLINT number, StatementParameter& p, const Cell& cell, FieldKind kind,
                   bool textDates) {
    SQLRETURN rc = SQL_SUCCESS;
    if (std::holds_alternative<std::monostate>(cell)) {
        // NULL travels in the indicator alone; the value pointer is null and the type given is
        // only a formality.
        p.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                              &p.indicator);
    } else {
        switch (FetchFor(kind)) {
        case Fetch::Text: {
            p.text = CellText(cell).str();
            // The length goes by the indicator and not by a closing zero, so the text is sent in
            // full even with a zero byte inside.
            p.indicator = static_cast<SQLLEN>(p.text.size());
            SQLSMALLINT type = p.text.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            // The column size is at least 1, because ODBC drivers may refuse a size of 0, which an
            // empty text would give.
            rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, type,
                                  std::max<SQLULEN>(p.text.size(), 1), 0, p.text.data(), p.indicator,
                                  &p.indicator);
            break;
        }
        case Fetch::Integer:
            // Bool has its own branch because the column is declared as SQL_BIT; the other whole
            // numbers share one 64-bit form.
            if (kind == FieldKind::Bool) {
                p.bit = IntegerOf(cell) != 0 ? 1 : 0;
                rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &p.bit, 0,
                                      &p.indicator);
            } else {
                p.integer = IntegerOf(cell);
                rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                                      &p.integer, 0, &p.indicator);
            }
            break;
        case Fetch::Real:
            p.real = RealOf(cell);
            rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p.real, 0,
                                  &p.indicator);
            break;
        case Fetch::Timestamp: {
            const Stamp* s = std::get_if<Stamp>(&cell);
            // On SQLite the date goes out as text in the stored form, so that an equality or a
            // range test compares like with like.
            if (s && textDates) {
                AccessDate date;
                date.year = s->year;
                date.month = s->month;
                date.day = s->day;
                date.hour = s->hour;
                date.minute = s->minute;
                date.second = s->second;
                p.text = FormatStoredDate(date);
                p.indicator = static_cast<SQLLEN>(p.text.size());
                rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, p.text.size(),
                                      0, p.text.data(), p.indicator, &p.indicator);
                break;
            }
            if (s)
                p.stamp = {s->year, s->month, s->day, s->hour, s->minute, s->second, 0};
            rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                  19, 0, &p.stamp, 0, &p.indicator);
            break;
        }
        }
    }
    if (!Succeeded(rc))
        ThrowStatement(rc, hstmt);
}

namespace {

// Stands in for a mark while the statement is rewritten: the second "?" travels as vq$parameter$1.
// This works only as long as the tokenizer reads the whole name as one word and the rewriter
// leaves it alone.
constexpr std::string_view kParameterName = "vq$parameter$";

// The name must be longer than the prefix, so that something is left to read as the index.
bool IsParameterName(const SqlToken& token) {
    std::string_view text = token.text.view();
    return token.kind == SqlTokenKind::Word && text.size() > kParameterName.size() &&
           SameWord(text.substr(0, kParameterName.size()), kParameterName.data());
}

} // namespace

// Each "?" goes through the rewrite as a name of its own and is found again after.
RewrittenMarks RewriteParameterMarks(const CDatabase& database, const CString& sql, size_t count) {
    const CDBException misfit(SQL_ERROR, "The query's parameters do not fit its \"?\" marks.");
    std::vector<SqlToken> tokens = TokenizeSql(sql);
    RewrittenMarks result;
    result.likePattern.assign(count, false);
    size_t next = 0;
    const SqlToken* previous = nullptr;
    for (SqlToken& token : tokens) {
        if (IsParameterName(token))
            throw misfit;
        if (token.IsOperator("?")) {
            if (next >= count)
                throw misfit;
            // The rewrite turns Access's wildcards in a quoted pattern; a pattern that is a parameter
            // gets the same.
            result.likePattern[next] = database.IsSQLite() && previous && previous->IsWord("LIKE");
            token.text = CString(std::string(kParameterName) + std::to_string(next));
            ++next;
        }
        // Blanks are passed over, so "LIKE ?" is recognised however many spaces stand between. The
        // pointer stays good because tokens does not grow during the loop.
        if (!token.IsBlank())
            previous = &token;
    }
    if (next != count)
        throw misfit;
    // The rewriter works on text, so the marks are found again by reading its result as tokens a
    // second time.
    std::vector<SqlToken> rewritten = TokenizeSql(database.RewriteStatement(JoinSqlTokens(tokens)));
    // A comment becomes one space and not nothing, so that the words on both sides of it stay
    // apart.
    for (SqlToken& token : rewritten) {
        // The SQLite driver looks for the "?" itself and knows only quotes: an apostrophe in a
        // comment or a bracketed name would hide the marks after it.
        if (token.kind == SqlTokenKind::Comment)
            token.text = " ";
        if (token.kind == SqlTokenKind::BracketName && database.IsSQLite() &&
            token.text.view().find_first_of("'\"") != std::string_view::npos) {
            // SqlTokenValue gives the name without its brackets; a double quote inside is doubled,
            // so [a"b] becomes "a""b".
            CString name = SqlTokenValue(token);
            name.Replace("\"", "\"\"");
            token.text = "\"" + name + "\"";
        }
        if (!IsParameterName(token))
            continue;
        size_t index = std::stoul(std::string(token.text.view().substr(kParameterName.size())));
        if (index >= count)
            throw misfit;
        // Records which of the caller's values each new mark needs. If the rewrite put the second
        // mark first and used it twice, order is {1, 1, 0} and three parameters are bound from two
        // values.
        result.order.push_back(index);
        token.text = "?";
    }
    result.statement = JoinSqlTokens(rewritten);
    return result;
}

namespace {

// The query as the connection runs it, and in bound the values of its "?" in their new order.
CString RewriteWithParameters(const CDatabase& database, const CString& sql, const std::vector<Cell>& values,
                              std::vector<Cell>& bound) {
    // Unlike CPreparedStatement, which keeps the order for later runs, a recordset has its values
    // at hand, so they are put in order and their patterns converted at once.
    RewrittenMarks marks = RewriteParameterMarks(database, sql, values.size());
    bound.clear();
    for (size_t index : marks.order) {
        // A copy, because order may name a value twice and because m_parameters must stay as
        // given: Requery goes through here again, and a pattern converted twice could change its
        // meaning.
        Cell value = values[index];
        std::string* pattern = std::get_if<std::string>(&value);
        if (pattern && marks.likePattern[index])
            *pattern = AccessLikePattern(CString(*pattern)).str();
        bound.push_back(std::move(value));
    }
    return marks.statement;
}

} // namespace

CRecordset::CRecordset(CDatabase* database) : m_pDatabase(database) {}

// An exception that left a destructor would end the program, so errors of closing are dropped.
CRecordset::~CRecordset() {
    try {
        Close();
    } catch (...) {
    }
}

CString CRecordset::GetDefaultConnect() {
    return "ODBC;";
}
CString CRecordset::GetDefaultSQL() {
    return "";
}
void CRecordset::DoFieldExchange(CFieldExchange*) {}

BOOL CRecordset::Open(UINT openType, LPCTSTR sql, DWORD options) {
    // Ends an earlier use of the object first. This also drops a database of its own, so the test
    // below then opens a new one.
    Close();
    if (openType == AFX_DB_USE_DEFAULT_TYPE)
        openType = m_nDefaultType;
    // The snapshot is the only scrollable cursor kept here.
    if (openType != forwardOnly)
        openType = snapshot;
    if (!m_pDatabase) {
        m_ownDatabase = std::make_unique<CDatabase>();
        try {
            m_ownDatabase->OpenEx(GetDefaultConnect(), CDatabase::useCursorLib);
        } catch (...) {
            // m_pDatabase is still null at this point, so a later Open tries the connection again.
            m_ownDatabase.reset();
            throw;
        }
        m_pDatabase = m_ownDatabase.get();
    }
    try {
        Execute(openType, sql ? sql : "", options);
    } catch (...) {
        // Frees the statement and the own database of a half-finished Execute, which leaves the
        // recordset as if it had not been opened.
        Close();
        throw;
    }
    return TRUE;
}

// Does the work of Open and Requery. It binds the fields, decides what may be changed, builds and
// runs the SELECT, reads the rows and loads the first one. m_bOpen is set only near the end, so
// the caller must have cleared it before.
void CRecordset::Execute(UINT openType, const CString& requestedSql, DWORD options) {
    // The kept INSERT, UPDATE and DELETE statements belong to the previous table and fields.
    ForgetPreparedChanges();
    // The type, the options and the SQL as requested are stored unchanged so that Requery can pass
    // them in again.
    m_nOpenType = openType;
    m_dwOptions = options;
    m_strRequestedSQL = requestedSql;
    CString source = requestedSql.IsEmpty() ? GetDefaultSQL() : requestedSql;

    // Some recordsets bind a different set of columns by a flag that GetDefaultSQL reads, so the
    // fields are counted afresh after it.
    CFieldExchange fx(this);
    DoFieldExchange(&fx);
    m_fields = std::move(fx.m_fields);
    m_nFields = static_cast<UINT>(m_fields.size());
    m_states.assign(m_fields.size(), FieldState{});
    m_plainNames.clear();
    m_columnOfField.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_plainNames.push_back(PlainColumnName(m_fields[i].name));
        // Finds the first field with the same column name and ends at i itself at the latest.
        // Fields bound to a, b and [T].[a] give {0, 1, 0}, by which Update knows that the first
        // and third share a column.
        size_t first = 0;
        while (m_plainNames[first].CompareNoCase(m_plainNames[i]) != 0)
            ++first;
        m_columnOfField.push_back(first);
    }

    // With no bound columns, a statement that is no table name runs as it is (a PRAGMA, a CALL).
    bool whole = IsWholeSelect(source) || (m_fields.empty() && SingleTableName(source).IsEmpty());
    // A source that is neither a whole SELECT nor one table, such as a join, still gets a column
    // list below, but the empty table name makes it read-only.
    m_strTable = whole ? CString() : SingleTableName(source);
    bool writable =
        !m_strTable.IsEmpty() && openType != forwardOnly && !(options & readOnly) && m_pDatabase->CanUpdate();
    m_bAppendable = writable;
    m_keyKind = KeyKind::None;
    m_keyColumns.clear();
    // With appendOnly no key is looked up, as AddNew needs none. Without a key, rows can be added
    // but not edited or deleted.
    if (writable && !(options & appendOnly))
        FindKey(m_strTable);
    m_bUpdatable = writable && !(options & appendOnly) && m_keyKind != KeyKind::None;

    CString sql;
    if (whole) {
        sql = source;
    } else {
        if (m_fields.empty())
            throw CDBException(AFX_SQL_ERROR_EMPTY_COLUMN_LIST);
        sql = "SELECT ";
        // The columns are asked for in the order of the bindings, so that cell i of a row belongs
        // to m_fields[i].
        for (size_t i = 0; i < m_fields.size(); ++i)
            sql += (i ? "," : "") + m_fields[i].name;
        // The key is read a second time even when a field is bound to it. KeyCondition needs the
        // value as it was read, while the bound member may have been changed by then.
        if (m_keyKind == KeyKind::PrimaryKey)
            for (const CString& key : m_keyColumns)
                sql += "," + QuoteName(key);
        else if (m_keyKind == KeyKind::RowId)
            sql += ",rowid";
        sql += " FROM " + source;
    }
    // Filter and sort are put behind a whole SELECT as well, so such a statement must not end in
    // clauses of its own that they would clash with.
    if (!m_strFilter.IsEmpty())
        sql += " WHERE " + m_strFilter;
    if (!m_strSort.IsEmpty())
        sql += " ORDER BY " + m_strSort;
    m_strSQL = sql;

    std::vector<Cell> bound;
    CString statement = m_parameters.empty() ? m_pDatabase->RewriteStatement(sql)
                                             : RewriteWithParameters(*m_pDatabase, sql, m_parameters, bound);
    HSTMT hstmt = m_pDatabase->AllocStatement();
    // Stored at once, so that Close can free the handle when a step below throws.
    m_hstmt = hstmt;
    std::vector<StatementParameter> buffers(bound.size());
    for (size_t i = 0; i < bound.size(); ++i)
        BindParameter(hstmt, static_cast<SQLUSMALLINT>(i + 1), buffers[i], bound[i], KindOfCell(bound[i]),
                      m_pDatabase->IsSQLite());
    SQLRETURN rc = SQLExecDirect(hstmt, (SQLCHAR*)statement.GetString(), SQL_NTS);
    // A failure to run ends the opening here; SQL_NO_DATA only means that the statement gave
    // nothing.
    if (!Succeeded(rc) && rc != SQL_NO_DATA)
        ThrowStatement(rc, hstmt);
    // The buffers go with this call; the rows are read without them.
    if (!bound.empty())
        SQLFreeStmt(hstmt, SQL_RESET_PARAMS);

    SQLSMALLINT total = 0;
    SQLNumResultCols(hstmt, &total);
    size_t hidden = m_keyKind == KeyKind::PrimaryKey ? m_keyColumns.size()
                    : m_keyKind == KeyKind::RowId    ? 1
                                                     : 0;
    // More columns than bound fields are allowed, fewer are not: three fields and a key of two
    // columns need at least five.
    if (static_cast<size_t>(total) < hidden + m_fields.size())
        throw CDBException(AFX_SQL_ERROR_FIELD_SCHEMA_MISMATCH);
    m_columnNames.clear();
    m_columnTypes.clear();
    for (SQLSMALLINT column = 1; column <= total; ++column) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(hstmt, column, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        m_columnTypes.push_back(type);
        // Types are kept for all columns, names only for the visible ones. With five columns, two
        // of them hidden, three names are stored, and that count is where FetchRow, KeyCondition
        // and Update expect the key cells to begin.
        if (static_cast<size_t>(column) <= total - hidden)
            m_columnNames.push_back(reinterpret_cast<char*>(name));
    }

    m_rows.clear();
    m_nRowsSeen = 0;
    // Only the first row is read, and the statement stays open for Move. m_rows then holds at most
    // one row, which is replaced at each step.
    if (openType == forwardOnly) {
        std::vector<Cell> row;
        if (FetchRow(row)) {
            m_rows.push_back(std::move(row));
            m_nRowsSeen = 1;
        }
    } else {
        // All rows are read now, so a snapshot scrolls without the database and does not show what
        // others change later.
        for (std::vector<Cell> row; FetchRow(row);)
            m_rows.push_back(std::move(row));
        // Freed before the first edit, so no open cursor of this recordset stands beside its own
        // changes.
        CloseStatement();
    }
    m_bOpen = true;
    m_nEditMode = noMode;
    // Loads the first row into the members, or sets both end marks when there is none.
    SetPosition(0);
}

// Fills m_keyColumns and m_keyKind, with which Edit and Delete find their row. A failed
// SQLPrimaryKeys counts as a table without a key: SQLite then falls back on its rowid, and on
// other drivers the kind stays None.
void CRecordset::FindKey(const CString& table) {
    HSTMT hstmt = m_pDatabase->AllocStatement();
    std::vector<std::pair<short, CString>> keys;
    if (Succeeded(SQLPrimaryKeys(hstmt, nullptr, 0, nullptr, 0, (SQLCHAR*)table.GetString(), SQL_NTS))) {
        while (Succeeded(SQLFetch(hstmt))) {
            char name[256] = {};
            SQLSMALLINT sequence = 0;
            SQLLEN indicator = 0;
            // In the result of SQLPrimaryKeys, column 4 is the column's name and column 5 its
            // place in the key, counted from 1.
            SQLGetData(hstmt, 4, SQL_C_CHAR, name, sizeof name, &indicator);
            SQLGetData(hstmt, 5, SQL_C_SSHORT, &sequence, 0, &indicator);
            keys.push_back({sequence, name});
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
    // Sorted by place, so that a key of several columns keeps its declared order.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& key : keys)
        m_keyColumns.push_back(key.second);
    if (!m_keyColumns.empty())
        m_keyKind = KeyKind::PrimaryKey;
    else if (m_pDatabase->IsSQLite())
        m_keyKind = KeyKind::RowId;
}

// Reads the next row into cells and returns false at the end, with row left as it was. Columns are
// read in rising order, as many ODBC drivers allow SQLGetData only that way.
bool CRecordset::FetchRow(std::vector<Cell>& row) {
    SQLRETURN rc = SQLFetch(m_hstmt);
    if (rc == SQL_NO_DATA)
        return false;
    if (!Succeeded(rc))
        ThrowStatement(rc, m_hstmt);
    row.clear();
    size_t visible = m_columnNames.size();
    for (size_t i = 0; i < m_columnTypes.size(); ++i) {
        // With two fields, four visible columns and one key column, cells 0 and 1 follow the field
        // kinds, 2 and 3 are text, and 4 follows its SQL type.
        Fetch fetch = i < m_fields.size() ? FetchFor(m_fields[i].kind)
                      : i < visible       ? Fetch::Text
                                          : FetchForSqlType(m_columnTypes[i]);
        row.push_back(FetchCell(m_hstmt, static_cast<SQLUSMALLINT>(i + 1), fetch, m_pDatabase->IsSQLite()));
    }
    return true;
}

void CRecordset::CloseStatement() {
    if (m_hstmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
        m_hstmt = nullptr;
    }
}

// May be called on a recordset that is not open. The bound members keep their last values.
void CRecordset::Close() {
    CloseStatement();
    // Must come before the own database goes: the handles belong to that connection, and freeing
    // them asks m_pDatabase for its serial.
    ForgetPreparedChanges();
    m_bOpen = false;
    m_bBOF = m_bEOF = true;
    m_bDeleted = false;
    m_nEditMode = noMode;
    m_rows.clear();
    m_nCurrent = -1;
    if (m_ownDatabase) {
        m_ownDatabase.reset();
        // Cleared so that the next Open makes a connection of its own again and does not use the
        // one just destroyed.
        m_pDatabase = nullptr;
    }
}

BOOL CRecordset::Requery() {
    if (!m_bOpen)
        return FALSE;
    CloseStatement();
    // If Execute throws, the recordset is left closed and does not offer rows of the old result.
    m_bOpen = false;
    Execute(m_nOpenType, m_strRequestedSQL, m_dwOptions);
    return TRUE;
}

// Sets the index and the two end marks together. Index -1 stands before the first row and count
// after the last, so with three rows the range is -1 to 3. Members are loaded only for a real row;
// at either end they keep what they held.
void CRecordset::SetPosition(long index) {
    m_bDeleted = false;
    long count = static_cast<long>(m_rows.size());
    if (count == 0) {
        m_nCurrent = -1;
        // Both marks at once tell the caller that there are no rows at all.
        m_bBOF = m_bEOF = true;
    } else if (index < 0) {
        m_nCurrent = -1;
        m_bBOF = true;
        m_bEOF = false;
    } else if (index >= count) {
        m_nCurrent = count;
        m_bBOF = false;
        m_bEOF = true;
    } else {
        m_nCurrent = index;
        m_bBOF = m_bEOF = false;
        LoadCurrent();
    }
}

// Needs m_nCurrent to be a real index. Since bound fields come first in a row, field i takes cell
// i, and the states restart as not dirty.
void CRecordset::LoadCurrent() {
    const std::vector<Cell>& row = m_rows[m_nCurrent];
    for (size_t i = 0; i < m_fields.size(); ++i) {
        StoreMember(m_fields[i], row[i]);
        m_states[i] = FieldState{std::holds_alternative<std::monostate>(row[i]), false};
    }
}

void CRecordset::Move(long rows) {
    if (!m_bOpen)
        throw CDBException(AFX_SQL_ERROR_NO_CURRENT_RECORD);
    // An unfinished AddNew or Edit is given up by moving, and its changes in the members are lost.
    if (m_nEditMode != noMode)
        CancelUpdate();
    // Move(0) loads the current row again, which also overwrites members changed without Edit.
    if (rows == 0) {
        if (m_nCurrent >= 0 && m_nCurrent < static_cast<long>(m_rows.size()) && !m_bDeleted)
            LoadCurrent();
        return;
    }
    // Stepping off the last row only sets the end mark; the next step in that direction throws. An
    // empty set has both marks and throws at once.
    if ((rows > 0 && m_bEOF) || (rows < 0 && m_bBOF))
        throw CDBException(AFX_SQL_ERROR_NO_DATA_FOUND);
    if (m_nOpenType == forwardOnly) {
        if (rows < 0)
            throw CDBException(AFX_SQL_ERROR_RECORDSET_FORWARD_ONLY);
        m_bBOF = false;
        for (long i = 0; i < rows; ++i) {
            std::vector<Cell> row;
            if (!FetchRow(row)) {
                // The members still hold the row last loaded, while m_bEOF makes
                // CheckCurrentRecord refuse it.
                m_bEOF = true;
                CloseStatement();
                return;
            }
            // Slot 0 exists, because a set without a first row has m_bEOF and was refused above.
            // Rows skipped by a longer move are fetched too, so they count in m_nRowsSeen.
            m_rows[0] = std::move(row);
            ++m_nRowsSeen;
        }
        LoadCurrent();
        return;
    }
    // After Delete the current index already holds the row that followed the deleted one.
    long from = m_bDeleted && rows > 0 ? m_nCurrent - 1 : m_nCurrent;
    // Deleting B from A, B, C leaves A, C with index 1. Move(1) counts from 0 and lands on C, and
    // Move(-1) counts from 1 and lands on A.
    SetPosition(from + rows);
}

void CRecordset::MoveFirst() {
    if (m_nOpenType == forwardOnly) {
        // As long as only the first row has been read, the set still stands on it and there is
        // nothing to do.
        if (m_nRowsSeen <= 1 && !m_bEOF)
            return;
        throw CDBException(AFX_SQL_ERROR_RECORDSET_FORWARD_ONLY);
    }
    if (m_nEditMode != noMode)
        CancelUpdate();
    SetPosition(0);
}

void CRecordset::MoveLast() {
    if (m_nOpenType == forwardOnly)
        throw CDBException(AFX_SQL_ERROR_RECORDSET_FORWARD_ONLY);
    if (m_nEditMode != noMode)
        CancelUpdate();
    // With no rows the index is -1, and SetPosition sets both end marks.
    SetPosition(static_cast<long>(m_rows.size()) - 1);
}

// A forwardOnly set counts the rows fetched so far, so the figure is the total only once the end
// has been reached.
long CRecordset::GetRecordCount() const {
    return m_nOpenType == forwardOnly ? m_nRowsSeen : static_cast<long>(m_rows.size());
}

void CRecordset::CheckCurrentRecord() const {
    if (!m_bOpen || m_bBOF || m_bEOF || m_bDeleted)
        throw CDBException(AFX_SQL_ERROR_NO_CURRENT_RECORD);
}

void CRecordset::GetFieldValue(short index, CString& value) {
    CheckCurrentRecord();
    // m_columnNames leaves out the hidden key columns, so an index that points at one is refused.
    if (index < 0 || index >= static_cast<short>(m_columnNames.size()))
        throw CDBException(AFX_SQL_ERROR_FIELD_NOT_FOUND);
    // Taken from the stored row and not from the members, so changes made since Edit or AddNew do
    // not show here.
    value = CellText(m_rows[m_nCurrent][index]);
}

SQLSMALLINT CRecordset::GetFieldSQLType(short index) const {
    if (!m_bOpen || index < 0 || index >= static_cast<short>(m_columnNames.size()))
        throw CDBException(AFX_SQL_ERROR_FIELD_NOT_FOUND);
    return m_columnTypes[static_cast<size_t>(index)];
}

void CRecordset::GetFieldValue(LPCTSTR name, CString& value) {
    CString wanted = PlainColumnName(name ? name : "");
    // Names are compared without regard to case, and the first column that fits wins when a join
    // gives two of the same name.
    for (size_t i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames[i].CompareNoCase(wanted) == 0)
            return GetFieldValue(static_cast<short>(i), value);
    throw CDBException(AFX_SQL_ERROR_FIELD_NOT_FOUND, CString(name ? name : ""));
}

std::vector<Cell> CRecordset::MemberCells() const {
    std::vector<Cell> cells;
    for (const CFieldBinding& f : m_fields)
        cells.push_back(MemberCell(f));
    return cells;
}

// The cells and states must come from the present bindings, as they are matched by position.
void CRecordset::RestoreMembers(const std::vector<Cell>& cells, const std::vector<FieldState>& states) {
    for (size_t i = 0; i < m_fields.size() && i < cells.size(); ++i)
        StoreMember(m_fields[i], cells[i]);
    m_states = states;
}

// A field is known by the address of its member, so the caller must pass the bound member itself,
// not a copy. For a member bound twice the first binding counts.
int CRecordset::FieldIndex(void* value) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].value == value)
            return static_cast<int>(i);
    throw CDBException(AFX_SQL_ERROR_FIELD_NOT_FOUND, "The member is not a bound field.");
}

// A null address means all fields. The field is also marked dirty, so the next Update writes it
// even when its value looks the same.
void CRecordset::SetFieldNull(void* value, BOOL isNull) {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (value && m_fields[i].value != value)
            continue;
        m_states[i] = FieldState{isNull != FALSE, true};
        if (isNull) {
            // During AddNew the field goes back to "not set" and the column takes its default.
            // Otherwise the member gets the empty or zero value, and Update writes NULL.
            if (m_nEditMode == addnew)
                SetPseudoNull(m_fields[i]);
            else
                StoreMember(m_fields[i], Cell());
        }
    }
    // Called only for its exception, which reports an address that is not bound.
    if (value)
        FieldIndex(value);
}

BOOL CRecordset::IsFieldNull(void* value) {
    if (value)
        return m_states[FieldIndex(value)].isNull;
    // Without an address the answer is TRUE only if all fields are null, which also holds when
    // there are none.
    return std::all_of(m_states.begin(), m_states.end(), [](const FieldState& s) { return s.isNull; });
}

void CRecordset::SetFieldDirty(void* value, BOOL isDirty) {
    // Clearing the mark does not hold back a changed value, because Update also compares the
    // members with the saved cells.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (!value || m_fields[i].value == value)
            m_states[i].isDirty = isDirty != FALSE;
    if (value)
        FieldIndex(value);
}

// Needs no current row and no key, so it also works on an empty set and with appendOnly.
void CRecordset::AddNew() {
    if (!m_bOpen || !m_bAppendable)
        throw CDBException(AFX_SQL_ERROR_RECORDSET_READONLY,
                           "Rows can be added only to a recordset opened for changes over one table.");
    // Comes before saving, so that the saved cells are those of the current row and not of a
    // half-made change.
    if (m_nEditMode != noMode)
        CancelUpdate();
    m_savedCells = MemberCells();
    m_savedStates = m_states;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        SetPseudoNull(m_fields[i]);
        // The null state together with the pseudo-null means "not set"; Update leaves out only
        // fields that have both.
        m_states[i] = FieldState{true, false};
    }
    m_nEditMode = addnew;
}

void CRecordset::Edit() {
    if (!m_bOpen || !m_bUpdatable)
        throw CDBException(AFX_SQL_ERROR_RECORDSET_READONLY,
                           "Rows can be changed only in a recordset opened for changes over one table with a "
                           "key.");
    if (m_nEditMode != noMode)
        CancelUpdate();
    CheckCurrentRecord();
    // These are the values that Update compares with to find what changed, and that CancelUpdate
    // puts back.
    m_savedCells = MemberCells();
    m_savedStates = m_states;
    // Marks set before Edit are dropped, so only those made from here on force a column into the
    // UPDATE.
    for (FieldState& state : m_states)
        state.isDirty = false;
    m_nEditMode = edit;
}

void CRecordset::CancelUpdate() {
    if (m_nEditMode == noMode)
        return;
    RestoreMembers(m_savedCells, m_savedStates);
    m_nEditMode = noMode;
}

// Builds the WHERE clause from the key cells of the stored row, so a row whose bound key field was
// edited is still found by its old key. Parameters are added at the end of the list, which matches
// their marks only if the clause comes last in the SQL. A key of 7 and 2 gives two "= ?" tests
// joined by AND, with 7 and 2 added.
CString CRecordset::KeyCondition(std::vector<std::pair<Cell, FieldKind>>& parameters) const {
    const std::vector<Cell>& row = m_rows[m_nCurrent];
    size_t first = m_columnNames.size();
    if (m_keyKind == KeyKind::RowId) {
        parameters.push_back({row[first], FieldKind::Long});
        return "rowid = ?";
    }
    CString condition;
    for (size_t k = 0; k < m_keyColumns.size(); ++k) {
        const Cell& cell = row[first + k];
        condition += (k ? " AND " : "") + QuoteName(m_keyColumns[k]);
        // "= NULL" is not true for any row in SQL, so an empty key cell needs IS NULL and takes no
        // parameter.
        if (std::holds_alternative<std::monostate>(cell)) {
            condition += " IS NULL";
        } else {
            condition += " = ?";
            parameters.push_back({cell, KindOfCell(cell)});
        }
    }
    return condition;
}

// Empties the slots whether or not a handle could be freed, so that no old handle is used again.
void CRecordset::ForgetPreparedChanges() {
    for (PreparedChange& prepared : m_prepared) {
        // A handle of a connection that has been closed since went with it.
        if (prepared.hstmt && m_pDatabase && m_pDatabase->IsOpen() &&
            prepared.connectionSerial == m_pDatabase->GetConnectionSerial())
            SQLFreeHandle(SQL_HANDLE_STMT, prepared.hstmt);
        prepared = PreparedChange();
    }
}

// Runs one INSERT, UPDATE or DELETE and returns the number of rows changed. There is one kept
// statement for each kind, and it is used again while the SQL text and both serials are the same;
// changing the same columns in many rows is therefore prepared once, and a different set of
// columns prepares again.
long long CRecordset::RunChange(ChangeKind kind, const CString& sql,
                                const std::vector<std::pair<Cell, FieldKind>>& parameters) {
    PreparedChange& prepared = m_prepared[kind];
    if (prepared.hstmt) {
        bool sameConnection = prepared.connectionSerial == m_pDatabase->GetConnectionSerial();
        if (!sameConnection || prepared.statementSerial != m_pDatabase->GetStatementSerial() ||
            prepared.sql != sql) {
            // When the connection has been reopened, the old handle went with it and must not be
            // freed through the new one.
            if (sameConnection)
                SQLFreeHandle(SQL_HANDLE_STMT, prepared.hstmt);
            prepared = PreparedChange();
        }
    }
    if (!prepared.hstmt) {
        HSTMT hstmt = m_pDatabase->AllocStatement();
        CString statement = m_pDatabase->RewriteStatement(sql);
        SQLRETURN rc = SQLPrepare(hstmt, (SQLCHAR*)statement.GetString(), SQL_NTS);
        if (!Succeeded(rc)) {
            // The message is read from the handle before it is freed. The slot is still empty
            // here, so the next change prepares afresh.
            CDBException e(rc);
            e.BuildErrorString(SQL_HANDLE_STMT, hstmt);
            SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
            throw e;
        }
        prepared =
            PreparedChange{sql, hstmt, m_pDatabase->GetStatementSerial(), m_pDatabase->GetConnectionSerial()};
    }

    HSTMT hstmt = prepared.hstmt;
    // Created at its full size, since binding hands out addresses inside the elements.
    std::vector<StatementParameter> buffers(parameters.size());
    try {
        for (size_t i = 0; i < parameters.size(); ++i)
            BindParameter(hstmt, static_cast<SQLUSMALLINT>(i + 1), buffers[i], parameters[i].first,
                          parameters[i].second, m_pDatabase->IsSQLite());
        SQLRETURN rc = SQLExecute(hstmt);
        // SQL_NO_DATA means that no row was met. It passes here, and the row count lets the caller
        // judge it.
        if (!Succeeded(rc) && rc != SQL_NO_DATA)
            ThrowStatement(rc, hstmt);
        SQLLEN affected = 0;
        SQLRowCount(hstmt, &affected);
        SQLFreeStmt(hstmt, SQL_CLOSE);
        // The buffers go with this call.
        SQLFreeStmt(hstmt, SQL_RESET_PARAMS);
        return affected;
    } catch (...) {
        // A handle that failed is not trusted with the next row.
        SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
        // Emptied right after the free, otherwise ForgetPreparedChanges would free the same handle
        // again.
        prepared = PreparedChange();
        throw;
    }
}

// Sends the pending AddNew or Edit to the database. If the statement throws, the edit mode and the
// members stay as they are, so the caller can correct a value and call again, or cancel.
BOOL CRecordset::Update() {
    if (!m_bOpen || m_nEditMode == noMode)
        throw CDBException(AFX_SQL_ERROR_ILLEGAL_MODE);

    // Which fields go out, by column; a column bound twice takes its last binding that changed.
    std::vector<CString> columns;
    std::vector<size_t> columnFields; // the first field bound to each column
    std::vector<std::pair<Cell, FieldKind>> values;
    auto put = [&](size_t i, Cell cell) {
        for (size_t c = 0; c < columns.size(); ++c) {
            // A second binding of a column replaces the first one's value in place, as SQL refuses
            // a column named twice. If fields 0 and 2 share a column and both changed, the value
            // of field 2 goes out at the place of field 0.
            if (columnFields[c] == m_columnOfField[i]) {
                values[c] = {std::move(cell), m_fields[i].kind};
                return;
            }
        }
        columns.push_back(m_plainNames[i]);
        columnFields.push_back(m_columnOfField[i]);
        values.push_back({std::move(cell), m_fields[i].kind});
    };

    if (m_nEditMode == addnew) {
        // Assigning to a member does not clear its null state, so the pseudo-null test is what
        // reveals that the caller set it.
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (!(m_states[i].isNull && IsPseudoNull(m_fields[i])))
                put(i, MemberCell(m_fields[i]));
        CString sql = "INSERT INTO " + QuoteName(m_strTable);
        if (columns.empty()) {
            // An empty column list is not valid SQL; this form makes a row from defaults alone.
            sql += " DEFAULT VALUES";
        } else {
            CString names, marks;
            for (size_t c = 0; c < columns.size(); ++c) {
                names += (c ? "," : "") + QuoteName(columns[c]);
                marks += c ? ",?" : "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
        RunChange(insertRow, sql, values);
        // As with MFC, the row that was current before AddNew is current again; the new row shows
        // after Requery.
        RestoreMembers(m_savedCells, m_savedStates);
        m_nEditMode = noMode;
        return TRUE;
    }

    std::vector<Cell> now = MemberCells();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // A field counts as changed by its value, by its null state or by its dirty mark. The null
        // state matters when a NULL read as 0 is to become a real 0, where the value alone shows
        // no difference.
        bool changed =
            now[i] != m_savedCells[i] || m_states[i].isNull != m_savedStates[i].isNull || m_states[i].isDirty;
        if (!changed)
            continue;
        // The null state stays set when the caller just assigns to the member. After a NULL was
        // read, a member of 5 is not what a NULL leaves, so 5 is written; if it is still 0, NULL
        // is written.
        bool stillNull = m_states[i].isNull && now[i] == NullValueCell(m_fields[i]);
        put(i, stillNull ? Cell() : now[i]);
    }
    // Nothing changed, so no statement is sent, and FALSE tells the caller so.
    if (columns.empty()) {
        m_nEditMode = noMode;
        return FALSE;
    }
    CString sql = "UPDATE " + QuoteName(m_strTable) + " SET ";
    for (size_t c = 0; c < columns.size(); ++c)
        sql += (c ? "," : "") + QuoteName(columns[c]) + " = ?";
    // The SET values come first and the key values behind them, in the order of the marks in the
    // statement.
    std::vector<std::pair<Cell, FieldKind>> parameters = values;
    sql += " WHERE " + KeyCondition(parameters);
    ExpectOneRowAffected(RunChange(updateRow, sql, parameters));

    // The snapshot keeps what was written, in every binding of each written column and in the key.
    std::vector<Cell>& row = m_rows[m_nCurrent];
    // These are the values as sent. Whatever the database itself made of them, by a trigger for
    // instance, shows only after Requery.
    for (size_t c = 0; c < columns.size(); ++c) {
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (PlainColumnName(m_fields[i].name).CompareNoCase(columns[c]) == 0)
                row[i] = values[c].first;
        // The hidden key cells must follow a changed key, otherwise the next Edit or Delete of
        // this row would look for the old one.
        for (size_t k = 0; m_keyKind == KeyKind::PrimaryKey && k < m_keyColumns.size(); ++k)
            if (m_keyColumns[k].CompareNoCase(columns[c]) == 0)
                row[m_columnNames.size() + k] = values[c].first;
    }
    m_nEditMode = noMode;
    // Fills all bindings of a written column with the same value and resets the null and dirty
    // states.
    LoadCurrent();
    return TRUE;
}

void CRecordset::Delete() {
    if (!m_bOpen || !m_bUpdatable)
        throw CDBException(AFX_SQL_ERROR_RECORDSET_READONLY,
                           "Rows can be deleted only in a recordset opened for changes over one table with a "
                           "key.");
    if (m_nEditMode != noMode)
        CancelUpdate();
    CheckCurrentRecord();
    std::vector<std::pair<Cell, FieldKind>> parameters;
    CString sql = "DELETE FROM " + QuoteName(m_strTable) + " WHERE " + KeyCondition(parameters);
    ExpectOneRowAffected(RunChange(deleteRow, sql, parameters));
    // The stored row goes only after the database has confirmed exactly one deletion, so a failure
    // leaves the snapshot unchanged.
    m_rows.erase(m_rows.begin() + m_nCurrent);
    // The index now points at the following row, or past the end, and the members still hold the
    // deleted one. The mark makes CheckCurrentRecord refuse access until a move sets a new
    // position.
    m_bDeleted = true;
}
