#include "Platform/Db/AccessSql.h"

#include "Platform/Db/Extension/AccessDate.h"
#include "Platform/Db/SqlTokenizer.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Tokens = std::vector<SqlToken>;
constexpr size_t npos = static_cast<size_t>(-1);

SqlToken MakeToken(SqlTokenKind kind, const CString& text) {
    return {kind, text, -1};
}

CString QuoteText(const CString& value) {
    CString quoted = value;
    quoted.Replace("'", "''");
    return "'" + quoted + "'";
}

// Tokens are re-split after a pass that moves things about, so that later passes see plain tokens.
Tokens Resplit(const Tokens& tokens) {
    return TokenizeSql(JoinSqlTokens(tokens));
}

size_t NextSignificant(const Tokens& t, size_t i) {
    while (i < t.size() && t[i].IsBlank())
        ++i;
    return i;
}

size_t PrevSignificant(const Tokens& t, size_t i) {
    while (i > 0) {
        --i;
        if (!t[i].IsBlank())
            return i;
    }
    return npos;
}

bool IsAt(const Tokens& t, size_t i, const char* op) {
    return i < t.size() && t[i].IsOperator(op);
}

bool IsWordAt(const Tokens& t, size_t i, const char* word) {
    return i < t.size() && t[i].IsWord(word);
}

// Index of the ")" that closes the "(" at open, or t.size() when it is not closed.
size_t MatchingClose(const Tokens& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].IsOperator("("))
            ++depth;
        else if (t[i].IsOperator(")") && --depth == 0)
            return i;
    }
    return t.size();
}

// Starts of the parts of [begin, end) separated by commas outside parentheses.
std::vector<std::pair<size_t, size_t>> SplitAtCommas(const Tokens& t, size_t begin, size_t end) {
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t start = begin;
    for (size_t i = begin; i < end; ++i) {
        if (t[i].IsOperator("("))
            ++depth;
        else if (t[i].IsOperator(")"))
            --depth;
        else if (depth == 0 && t[i].IsOperator(",")) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    parts.emplace_back(start, end);
    return parts;
}

CString JoinRange(const Tokens& t, size_t begin, size_t end) {
    return JoinSqlTokens(Tokens(t.begin() + static_cast<long>(begin), t.begin() + static_cast<long>(end)));
}

CString TrimmedRange(const Tokens& t, size_t begin, size_t end) {
    CString text = JoinRange(t, begin, end);
    return text.Trim();
}

bool IsFunctionCall(const Tokens& t, size_t i) {
    if (t[i].kind != SqlTokenKind::Word || IsAt(t, PrevSignificant(t, i), "."))
        return false;
    return IsAt(t, NextSignificant(t, i + 1), "(");
}

// ---- passes over the tokens -------------------------------------------------------------------

// Access reads "..." as a text; SQLite would first look for a column of that name. A #date# becomes
// the stored form of the date; one that is no date stays as written.
std::optional<CString> TextOrDateAsText(SqlTokenKind kind, std::string_view text) {
    if (kind == SqlTokenKind::DoubleText)
        return QuoteText(SqlTokenValue({kind, CString(text), -1}));
    if (kind != SqlTokenKind::Date)
        return std::nullopt;
    std::string_view inner = text.substr(1);
    if (!inner.empty() && inner.back() == '#')
        inner.remove_suffix(1);
    if (std::optional<AccessDate> date = ParseAccessDate(inner))
        return QuoteText(CString(FormatStoredDate(*date)));
    return std::nullopt;
}

void RewriteTextsAndDates(Tokens& t) {
    for (SqlToken& token : t)
        if (std::optional<CString> text = TextOrDateAsText(token.kind, token.text.view()))
            token = MakeToken(SqlTokenKind::Text, *text);
}

void RewriteLikePatterns(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord("LIKE"))
            continue;
        size_t p = NextSignificant(t, i + 1);
        if (p >= t.size() || t[p].kind != SqlTokenKind::Text)
            continue;
        CString pattern = SqlTokenValue(t[p]);
        CString like = AccessLikePattern(pattern);
        if (like != pattern)
            t[p] = MakeToken(SqlTokenKind::Text, QuoteText(like));
    }
}

struct FunctionRename {
    const char* access;
    const char* sqlite;
};

// Functions SQLite has under another name; Left and Right cannot even be called there (the parser
// takes them for the join words), so the extension supplies them under names of their own.
constexpr FunctionRename kFunctionRenames[] = {
    {"Len", "length"},  {"Mid", "substr"},      {"Chr", "char"},
    {"Asc", "unicode"}, {"Left", "AccessLeft"}, {"Right", "AccessRight"},
};

void RewriteFunctions(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsFunctionCall(t, i))
            continue;
        size_t open = NextSignificant(t, i + 1);
        if (t[i].IsWord("IsNull")) {
            size_t close = MatchingClose(t, open);
            // SQL Server's two-argument ISNULL is another function: leave it to fail or work there.
            if (close >= t.size() || SplitAtCommas(t, open + 1, close).size() != 1)
                continue;
            t.insert(t.begin() + static_cast<long>(close), MakeToken(SqlTokenKind::Word, " IS NULL"));
            t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(open));
            continue;
        }
        for (const FunctionRename& rename : kFunctionRenames)
            if (t[i].IsWord(rename.access))
                t[i] = MakeToken(SqlTokenKind::Word, rename.sqlite);
    }
}

bool IsComparison(const Tokens& t, size_t i) {
    static const char* ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    if (i >= t.size())
        return false;
    for (const char* op : ops)
        if (t[i].IsOperator(op))
            return true;
    return false;
}

// True and False are literals wherever they stand as a word of their own; Yes and No only right
// after a comparison, since elsewhere they may well be names.
void RewriteOperatorsAndLiterals(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].IsOperator("&")) {
            t[i] = MakeToken(SqlTokenKind::Operator, "||");
            continue;
        }
        if (t[i].kind != SqlTokenKind::Word)
            continue;
        size_t prev = PrevSignificant(t, i), next = NextSignificant(t, i + 1);
        if (IsAt(t, prev, ".") || IsAt(t, next, "(") || IsAt(t, next, "."))
            continue;
        bool literalPlace = t[i].IsWord("True") || t[i].IsWord("False") || IsComparison(t, prev);
        if (!literalPlace)
            continue;
        if (t[i].IsWord("True") || t[i].IsWord("Yes"))
            t[i] = MakeToken(SqlTokenKind::Number, "1");
        else if (t[i].IsWord("False") || t[i].IsWord("No"))
            t[i] = MakeToken(SqlTokenKind::Number, "0");
    }
}

// Where the query that begins at the SELECT at index select ends: the ")" around it, a ";" or the
// end of the text, before any blanks.
size_t EndOfQuery(const Tokens& t, size_t select, bool& hasUnion) {
    int depth = 0;
    size_t i = select;
    for (; i < t.size(); ++i) {
        if (t[i].IsOperator("("))
            ++depth;
        else if (t[i].IsOperator(")") && --depth < 0)
            break;
        else if (depth == 0 && t[i].IsOperator(";"))
            break;
        else if (depth == 0 && t[i].IsWord("UNION"))
            hasUnion = true;
    }
    while (i > select && t[i - 1].IsBlank())
        --i;
    return i;
}

// SELECT [DISTINCT] TOP n [PERCENT] ... becomes SELECT [DISTINCT] ... LIMIT n. Inner queries come
// later in the text, so walking backwards rewrites them before the query around them.
void RewriteTop(Tokens& t) {
    for (size_t s = t.size(); s-- > 0;) {
        if (!t[s].IsWord("SELECT"))
            continue;
        size_t top = NextSignificant(t, s + 1);
        if (IsWordAt(t, top, "DISTINCT") || IsWordAt(t, top, "ALL") || IsWordAt(t, top, "DISTINCTROW"))
            top = NextSignificant(t, top + 1);
        if (!IsWordAt(t, top, "TOP"))
            continue;
        size_t count = NextSignificant(t, top + 1);
        if (count >= t.size() || t[count].kind != SqlTokenKind::Number)
            continue;
        size_t last = count;
        bool percent = IsWordAt(t, NextSignificant(t, count + 1), "PERCENT");
        if (percent)
            last = NextSignificant(t, count + 1);
        bool hasUnion = false;
        size_t end = EndOfQuery(t, s, hasUnion);
        if (hasUnion)
            continue;
        CString n = t[count].text;
        size_t eraseEnd = NextSignificant(t, last + 1);
        t.erase(t.begin() + static_cast<long>(top), t.begin() + static_cast<long>(eraseEnd));
        end -= eraseEnd - top;
        CString limit = " LIMIT " + n;
        if (percent) {
            // Access rounds a share of rows up to a whole row.
            limit = " LIMIT (SELECT CAST(c AS INTEGER) + (c > CAST(c AS INTEGER)) FROM (SELECT COUNT(*) * " +
                    n + " / 100.0 AS c FROM (" + JoinRange(t, s, end) + ")))";
        }
        t.insert(t.begin() + static_cast<long>(end), MakeToken(SqlTokenKind::Word, limit));
    }
}

void RemoveDistinctRow(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].IsWord("DISTINCTROW") && IsWordAt(t, PrevSignificant(t, i), "SELECT")) {
            size_t next = NextSignificant(t, i + 1);
            t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(next));
        }
    }
}

// ---- column types -----------------------------------------------------------------------------

enum class TypeFamily { Keep, Text, LongText, Flag, Counter, Integer, Real, DateText, Blob };

struct AccessType {
    const char* name;
    TypeFamily family;
};

constexpr AccessType kAccessTypes[] = {
    {"TEXT", TypeFamily::Text},         {"VARCHAR", TypeFamily::Text},
    {"CHAR", TypeFamily::Text},         {"CHARACTER", TypeFamily::Text},
    {"NVARCHAR", TypeFamily::Text},     {"NCHAR", TypeFamily::Text},
    {"STRING", TypeFamily::Text},       {"ALPHANUMERIC", TypeFamily::Text},
    {"MEMO", TypeFamily::LongText},     {"LONGTEXT", TypeFamily::LongText},
    {"LONGCHAR", TypeFamily::LongText}, {"NOTE", TypeFamily::LongText},
    {"NTEXT", TypeFamily::LongText},    {"YESNO", TypeFamily::Flag},
    {"BIT", TypeFamily::Flag},          {"LOGICAL", TypeFamily::Flag},
    {"LOGICAL1", TypeFamily::Flag},     {"BOOLEAN", TypeFamily::Flag},
    {"COUNTER", TypeFamily::Counter},   {"AUTOINCREMENT", TypeFamily::Counter},
    {"LONG", TypeFamily::Integer},      {"SHORT", TypeFamily::Integer},
    {"BYTE", TypeFamily::Integer},      {"INTEGER1", TypeFamily::Integer},
    {"INTEGER2", TypeFamily::Integer},  {"INTEGER4", TypeFamily::Integer},
    {"CURRENCY", TypeFamily::Real},     {"MONEY", TypeFamily::Real},
    {"SINGLE", TypeFamily::Real},       {"IEEESINGLE", TypeFamily::Real},
    {"IEEEDOUBLE", TypeFamily::Real},   {"FLOAT4", TypeFamily::Real},
    {"FLOAT8", TypeFamily::Real},       {"NUMBER", TypeFamily::Real},
    {"DATETIME", TypeFamily::DateText}, {"DATE", TypeFamily::DateText},
    {"TIME", TypeFamily::DateText},     {"TIMESTAMP", TypeFamily::DateText},
    {"GUID", TypeFamily::DateText},     {"LONGBINARY", TypeFamily::Blob},
    {"OLEOBJECT", TypeFamily::Blob},    {"GENERAL", TypeFamily::Blob},
    {"BINARY", TypeFamily::Blob},       {"VARBINARY", TypeFamily::Blob},
    {"IMAGE", TypeFamily::Blob},
};

TypeFamily FamilyOf(const SqlToken& word) {
    if (word.kind != SqlTokenKind::Word)
        return TypeFamily::Keep;
    for (const AccessType& type : kAccessTypes)
        if (word.IsWord(type.name))
            return type.family;
    return TypeFamily::Keep;
}

bool IsTextFamily(TypeFamily family) {
    return family == TypeFamily::Text || family == TypeFamily::LongText;
}

bool RangeHasWord(const Tokens& t, size_t begin, size_t end, const char* word) {
    for (size_t i = begin; i < end; ++i)
        if (t[i].IsWord(word))
            return true;
    return false;
}

// The column definition in [begin, end) with its Access type put in SQLite's terms. Text columns
// compare and sort without regard to case, as the Access engine did; a yes/no column reads 0 in the
// rows it is added to, as Access gives them, so that "= False" finds them.
CString ColumnDefinition(const Tokens& t, size_t begin, size_t end, bool inCreate) {
    size_t name = NextSignificant(t, begin);
    size_t type = NextSignificant(t, name + 1);
    if (type >= end)
        return TrimmedRange(t, begin, end);
    TypeFamily family = FamilyOf(t[type]);
    if (family == TypeFamily::Keep)
        return TrimmedRange(t, begin, end);
    size_t afterType = type + 1;
    size_t open = NextSignificant(t, afterType);
    if (open < end && t[open].IsOperator("("))
        afterType = std::min(MatchingClose(t, open) + 1, end);
    CString typeText;
    switch (family) {
    case TypeFamily::Text:
        typeText = JoinRange(t, type, afterType);
        break;
    case TypeFamily::LongText:
        typeText = "TEXT";
        break;
    case TypeFamily::Flag:
        typeText = RangeHasWord(t, afterType, end, "DEFAULT") ? "INTEGER" : "INTEGER DEFAULT 0";
        break;
    case TypeFamily::Counter:
        typeText = inCreate ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INTEGER";
        break;
    case TypeFamily::Integer:
        typeText = "INTEGER";
        break;
    case TypeFamily::Real:
        typeText = "REAL";
        break;
    case TypeFamily::DateText:
        // Dates are kept as texts here; the collation only keeps a second rewrite from changing it.
        typeText = "TEXT COLLATE NOCASE";
        break;
    case TypeFamily::Blob:
        typeText = "BLOB";
        break;
    case TypeFamily::Keep:
        break;
    }
    if (IsTextFamily(family) && !RangeHasWord(t, afterType, end, "COLLATE"))
        typeText += " COLLATE NOCASE";

    Tokens rest(t.begin() + static_cast<long>(afterType), t.begin() + static_cast<long>(end));
    if (family == TypeFamily::Counter) {
        // The counter is the key already; a second PRIMARY KEY would be refused.
        for (size_t i = 0; i < rest.size(); ++i) {
            size_t key = NextSignificant(rest, i + 1);
            if (rest[i].IsWord("PRIMARY") && IsWordAt(rest, key, "KEY")) {
                rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(key + 1));
                break;
            }
        }
    }
    CString text = JoinRange(t, begin, type) + typeText + JoinSqlTokens(rest);
    return text.Trim();
}

bool StartsTableConstraint(const Tokens& t, size_t begin) {
    size_t first = NextSignificant(t, begin);
    static const char* words[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK", "KEY", "INDEX"};
    for (const char* word : words)
        if (IsWordAt(t, first, word))
            return true;
    return false;
}

// CREATE TABLE name (definitions)
bool RewriteCreateTable(Tokens& t, size_t create) {
    size_t table = NextSignificant(t, create + 1);
    if (!IsWordAt(t, table, "TABLE"))
        return false;
    size_t name = NextSignificant(t, table + 1);
    size_t open = NextSignificant(t, name + 1);
    if (!IsAt(t, open, "("))
        return false;
    size_t close = MatchingClose(t, open);
    if (close >= t.size())
        return false;
    CString columns;
    bool changed = false;
    for (auto [begin, end] : SplitAtCommas(t, open + 1, close)) {
        CString original = JoinRange(t, begin, end);
        CString column = StartsTableConstraint(t, begin) ? CString(original).Trim()
                                                         : ColumnDefinition(t, begin, end, true);
        // Keep the blanks around an unchanged definition exactly as written.
        if (column != CString(original).Trim()) {
            changed = true;
            int lead = 0;
            while (lead < original.GetLength() && std::isspace(static_cast<unsigned char>(original[lead])))
                ++lead;
            column = original.Left(lead) + column;
        } else {
            column = original;
        }
        columns += (columns.IsEmpty() && begin == open + 1 ? "" : ",") + column;
    }
    if (!changed)
        return false;
    CString text = JoinRange(t, 0, open + 1) + columns + JoinRange(t, close, t.size());
    t = TokenizeSql(text);
    return true;
}

// ALTER TABLE name ADD [COLUMN] c1 T1[, c2 T2 ...] and ALTER TABLE name ALTER [COLUMN] c T.
bool RewriteAlterTable(Tokens& t, size_t alter) {
    size_t table = NextSignificant(t, alter + 1);
    if (!IsWordAt(t, table, "TABLE"))
        return false;
    size_t name = NextSignificant(t, table + 1);
    size_t action = NextSignificant(t, name + 1);
    if (name >= t.size() || action >= t.size())
        return false;
    size_t columnWord = NextSignificant(t, action + 1);
    size_t first = IsWordAt(t, columnWord, "COLUMN") ? columnWord + 1 : action + 1;
    size_t end = t.size();
    while (end > first && (t[end - 1].IsBlank() || t[end - 1].IsOperator(";")))
        --end;

    if (t[action].IsWord("ALTER")) {
        // SQLite keeps no widths and every text column has text affinity already, so changing one
        // text type into another has nothing to do; what must still hold is that the column exists.
        size_t column = NextSignificant(t, first);
        size_t type = NextSignificant(t, column + 1);
        if (type >= end || !IsTextFamily(FamilyOf(t[type])))
            return false;
        CString tableName = t[name].text, columnName = t[column].text;
        t = TokenizeSql("UPDATE " + tableName + " SET " + columnName + " = " + columnName + " WHERE 0");
        return true;
    }
    if (!t[action].IsWord("ADD") || IsWordAt(t, NextSignificant(t, first), "CONSTRAINT"))
        return false;
    auto parts = SplitAtCommas(t, first, end);
    CString prefix = JoinRange(t, 0, first);
    prefix.TrimRight();
    prefix += " ";
    CString text;
    for (auto [begin, partEnd] : parts) {
        CString column = ColumnDefinition(t, begin, partEnd, false);
        if (parts.size() == 1) {
            if (column == TrimmedRange(t, begin, partEnd))
                return false;
            text = JoinRange(t, 0, begin);
            size_t lead = NextSignificant(t, begin);
            text += JoinRange(t, begin, lead) + column + JoinRange(t, partEnd, t.size());
            break;
        }
        text += (text.IsEmpty() ? "" : "; ") + prefix + column;
    }
    if (parts.size() > 1)
        text += JoinRange(t, end, t.size());
    t = TokenizeSql(text);
    return true;
}

// DELETE * FROM t and DELETE t.* FROM t name the table once in SQLite.
bool RewriteDelete(Tokens& t, size_t del) {
    size_t star = NextSignificant(t, del + 1);
    if (star < t.size() &&
        (t[star].kind == SqlTokenKind::Word || t[star].kind == SqlTokenKind::BracketName) &&
        IsAt(t, star + 1, ".") && IsAt(t, star + 2, "*") &&
        IsWordAt(t, NextSignificant(t, star + 3), "FROM")) {
        t.erase(t.begin() + static_cast<long>(star),
                t.begin() + static_cast<long>(NextSignificant(t, star + 3)));
        return true;
    }
    if (IsAt(t, star, "*") && IsWordAt(t, NextSignificant(t, star + 1), "FROM")) {
        t.erase(t.begin() + static_cast<long>(star),
                t.begin() + static_cast<long>(NextSignificant(t, star + 1)));
        return true;
    }
    return false;
}

struct TableRef {
    CString text;  // as written: "[TCustomer] AS Invoice"
    CString name;  // TCustomer
    CString alias; // Invoice, or empty
    CString Label() const { return alias.IsEmpty() ? name : alias; }
};

// Reads the join of an UPDATE (between UPDATE and SET) into its tables and ON conditions; only
// inner joins, which are the same as a list of tables with their conditions in WHERE.
class JoinReader {
public:
    JoinReader(const Tokens& t, size_t end) : m_t(t), m_end(end) {}

    bool ReadJoin(size_t& i) {
        if (!ReadPrimary(i))
            return false;
        for (;;) {
            i = NextSignificant(m_t, i);
            if (i >= m_end || IsAt(m_t, i, ")"))
                return true;
            if (IsWordAt(m_t, i, "INNER"))
                i = NextSignificant(m_t, i + 1);
            if (!IsWordAt(m_t, i, "JOIN"))
                return false;
            ++i;
            if (!ReadPrimary(i))
                return false;
            i = NextSignificant(m_t, i);
            if (!IsWordAt(m_t, i, "ON"))
                return false;
            size_t start = ++i;
            int depth = 0;
            for (; i < m_end; ++i) {
                if (m_t[i].IsOperator("("))
                    ++depth;
                else if (m_t[i].IsOperator(")") && --depth < 0)
                    break;
                else if (depth == 0 &&
                         (m_t[i].IsWord("INNER") || m_t[i].IsWord("JOIN") || m_t[i].IsWord("LEFT") ||
                          m_t[i].IsWord("RIGHT") || m_t[i].IsWord("FULL")))
                    break;
            }
            conditions.push_back(TrimmedRange(m_t, start, i));
        }
    }

    std::vector<TableRef> tables;
    std::vector<CString> conditions;

private:
    bool ReadPrimary(size_t& i) {
        i = NextSignificant(m_t, i);
        if (IsAt(m_t, i, "(")) {
            ++i;
            if (!ReadJoin(i) || !IsAt(m_t, i, ")"))
                return false;
            ++i;
            return true;
        }
        if (i >= m_end || (m_t[i].kind != SqlTokenKind::Word && m_t[i].kind != SqlTokenKind::BracketName))
            return false;
        size_t start = i;
        TableRef table;
        table.name = SqlTokenValue(m_t[i]);
        size_t next = NextSignificant(m_t, i + 1);
        i = i + 1;
        if (IsWordAt(m_t, next, "AS"))
            next = NextSignificant(m_t, next + 1);
        if (next < m_end && (m_t[next].kind == SqlTokenKind::BracketName ||
                             (m_t[next].kind == SqlTokenKind::Word && !IsJoinWord(m_t[next])))) {
            table.alias = SqlTokenValue(m_t[next]);
            i = next + 1;
        }
        table.text = TrimmedRange(m_t, start, i);
        tables.push_back(table);
        return true;
    }

    static bool IsJoinWord(const SqlToken& token) {
        static const char* words[] = {"INNER", "LEFT", "RIGHT", "FULL", "OUTER",
                                      "CROSS", "JOIN", "ON",    "SET"};
        for (const char* word : words)
            if (token.IsWord(word))
                return true;
        return false;
    }

    const Tokens& m_t;
    size_t m_end;
};

struct Assignment {
    size_t begin, end; // the whole "col = value" range
    size_t column;     // index of the column token, after any qualifier
    CString qualifier; // the table or alias before the column, empty when none
};

// UPDATE t SET t.col = ... names the column alone in SQLite; UPDATE a INNER JOIN b ON c SET b.x = a.y
// WHERE w becomes UPDATE b SET x = a.y FROM a WHERE (c) AND (w). The table whose columns are set is
// the one that is updated (the first table when no column names one).
bool RewriteUpdate(Tokens& t, size_t update) {
    size_t set = npos, where = npos, end = t.size();
    int depth = 0;
    for (size_t i = update + 1; i < t.size(); ++i) {
        if (t[i].IsOperator("("))
            ++depth;
        else if (t[i].IsOperator(")"))
            --depth;
        else if (depth == 0 && set == npos && t[i].IsWord("SET"))
            set = i;
        else if (depth == 0 && set != npos && where == npos && t[i].IsWord("WHERE"))
            where = i;
        else if (depth == 0 && t[i].IsOperator(";")) {
            end = i;
            break;
        }
    }
    if (set == npos)
        return false;
    size_t setEnd = where == npos ? end : where;

    std::vector<Assignment> assignments;
    for (auto [begin, partEnd] : SplitAtCommas(t, set + 1, setEnd)) {
        Assignment a{begin, partEnd, NextSignificant(t, begin), CString()};
        size_t after = a.column + 1;
        while (after + 1 < partEnd && t[after].IsOperator(".") &&
               (t[after + 1].kind == SqlTokenKind::Word || t[after + 1].kind == SqlTokenKind::BracketName)) {
            a.qualifier = SqlTokenValue(t[a.column]);
            a.column = after + 1;
            after += 2;
        }
        if (!IsAt(t, NextSignificant(t, after), "="))
            return false;
        assignments.push_back(a);
    }

    bool isJoin = RangeHasWord(t, update + 1, set, "JOIN");
    if (!isJoin) {
        bool changed = false;
        for (auto it = assignments.rbegin(); it != assignments.rend(); ++it) {
            size_t first = NextSignificant(t, it->begin);
            if (first != it->column) {
                t.erase(t.begin() + static_cast<long>(first), t.begin() + static_cast<long>(it->column));
                changed = true;
            }
        }
        return changed;
    }

    JoinReader reader(t, set);
    size_t i = update + 1;
    if (!reader.ReadJoin(i) || NextSignificant(t, i) != set || reader.tables.size() < 2)
        return false;
    const TableRef* target = &reader.tables.front();
    CString qualifier;
    for (const Assignment& a : assignments) {
        if (a.qualifier.IsEmpty())
            continue;
        if (!qualifier.IsEmpty() && qualifier.CompareNoCase(a.qualifier) != 0)
            return false;
        qualifier = a.qualifier;
    }
    if (!qualifier.IsEmpty()) {
        target = nullptr;
        for (const TableRef& table : reader.tables)
            if (table.Label().CompareNoCase(qualifier) == 0)
                target = &table;
        if (!target)
            return false;
    }

    CString text = JoinRange(t, 0, update) + "UPDATE " + target->text + " SET ";
    for (size_t k = 0; k < assignments.size(); ++k)
        text += (k ? ", " : "") + TrimmedRange(t, assignments[k].column, assignments[k].end);
    CString from;
    for (const TableRef& table : reader.tables)
        if (&table != target)
            from += (from.IsEmpty() ? "" : ", ") + table.text;
    text += " FROM " + from + " WHERE ";
    for (size_t k = 0; k < reader.conditions.size(); ++k)
        text += (k ? " AND (" : "(") + reader.conditions[k] + ")";
    if (where != npos)
        text += " AND (" + TrimmedRange(t, where + 1, end) + ")";
    text += JoinRange(t, end, t.size());
    t = TokenizeSql(text);
    return true;
}

void RewriteStatement(Tokens& t) {
    size_t first = NextSignificant(t, 0);
    if (first >= t.size())
        return;
    if (t[first].IsWord("UPDATE"))
        RewriteUpdate(t, first);
    else if (t[first].IsWord("DELETE"))
        RewriteDelete(t, first);
    else if (t[first].IsWord("CREATE"))
        RewriteCreateTable(t, first);
    else if (t[first].IsWord("ALTER"))
        RewriteAlterTable(t, first);
}

// Every word some pass below acts on (a statement's first word included), and "&": a statement
// without any of them is changed by texts and dates alone.
constexpr std::string_view kWordsOfPasses[] = {
    "LIKE",  "IsNull", "Len", "Mid", "Chr",    "Asc",    "Left",   "Right", "True",
    "False", "Yes",    "No",  "TOP", "UPDATE", "DELETE", "CREATE", "ALTER", "DISTINCTROW",
};

bool ConcernsAPass(SqlTokenKind kind, std::string_view text) {
    if (kind == SqlTokenKind::Operator)
        return text == "&";
    if (kind != SqlTokenKind::Word)
        return false;
    for (std::string_view word : kWordsOfPasses)
        if (word.size() == text.size() && SameWord(text, word.data()))
            return true;
    return false;
}

bool AnyConcernsAPass(std::string_view sql) {
    for (size_t i = 0; i < sql.size();) {
        SqlTokenKind kind;
        size_t end = EndOfSqlToken(sql, i, kind);
        if (ConcernsAPass(kind, sql.substr(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

// Most statements (every INSERT of values) need no more than their texts and dates changed: read in
// place, without the token lists of the full rewrite. Empty when the full rewrite must run. The
// result is checked again, since a changed text can join a neighbouring one when re-read.
std::optional<CString> RewriteTextsAndDatesOnly(const CString& sql) {
    std::string_view s = sql.view();
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < s.size();) {
        SqlTokenKind kind;
        size_t end = EndOfSqlToken(s, i, kind);
        std::string_view text = s.substr(i, end - i);
        if (ConcernsAPass(kind, text))
            return std::nullopt;
        if (std::optional<CString> changed = TextOrDateAsText(kind, text)) {
            if (out.empty())
                out.reserve(s.size() + 16);
            out.append(s.substr(copied, i - copied));
            out += changed->view();
            copied = end;
        }
        i = end;
    }
    if (copied == 0)
        return sql;
    out.append(s.substr(copied));
    if (AnyConcernsAPass(out))
        return std::nullopt;
    return CString(std::move(out));
}

} // namespace

CString AccessLikePattern(const CString& pattern) {
    std::string_view text = pattern.view();
    if (text.find_first_of("%_") != std::string_view::npos ||
        text.find_first_of("*?[") == std::string_view::npos)
        return pattern;
    std::string like;
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c == '*')
            like += '%';
        else if (c == '?')
            like += '_';
        else if (c == '[' && k + 2 < text.size() && text[k + 2] == ']') {
            like += text[k + 1];
            k += 2;
        } else
            like += c;
    }
    return CString(std::move(like));
}

CString RewriteAccessSql(const CString& sql) {
    if (std::optional<CString> quick = RewriteTextsAndDatesOnly(sql))
        return *quick;
    Tokens t = TokenizeSql(sql);
    RewriteTextsAndDates(t);
    RewriteLikePatterns(t);
    RewriteFunctions(t);
    t = Resplit(t);
    RewriteOperatorsAndLiterals(t);
    RemoveDistinctRow(t);
    RewriteTop(t);
    t = Resplit(t);
    RewriteStatement(t);
    return JoinSqlTokens(t);
}

// The build names the module it made; an installed program finds it beside itself under that name.
CString AccessSqlExtensionPath() {
    const std::filesystem::path built = VQ_ACCESS_EXTENSION_PATH;
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path beside = program.parent_path() / built.filename();
        if (std::filesystem::is_regular_file(beside, error))
            return CString(beside.string());
    }
    if (std::filesystem::is_regular_file(built, error))
        return CString(built.string());
    return CString();
}
