/*
 * Cuts SQL text into tokens that together cover every byte, joins tokens back, unwraps quoted
 * values and splits a script into statements. EndOfSqlToken decides kind and end of one token;
 * TokenizeSql calls it again from each end, and SplitSqlStatements works on that list. Validity is
 * not checked: an unknown character becomes a one-byte operator. No state is kept between calls.
 */
#include "Platform/Db/SqlTokenizer.h"

#include <string_view>

namespace {

// Takes an unsigned char because a signed one could never reach 0x80, and names with bytes above
// 127 would fall apart; callers holding a char cast it first.
bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// End of a run delimited by close, where two closes in a row stand for one inside the run.
size_t EndOfQuoted(std::string_view s, size_t start, char close) {
    // start is the index of the opening delimiter. For 'it''s' the pair at 3 and 4 is skipped, the
    // quote at 6 closes, and the result is 7.
    size_t i = start + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

size_t EndOfNumber(std::string_view s, size_t i) {
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    // An exponent is taken only when a digit follows: 1e-3 is one number, while 12each ends after
    // 12 and leaves each as a word.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

} // namespace

bool SameWord(std::string_view text, const char* word) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(word[i]);
        if (b == 0)
            return false;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + 0x20);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + 0x20);
        if (a != b)
            return false;
    }
    // The text is used up, so it matches only if word ends here too; SEL does not equal SELECT.
    return word[i] == 0;
}

// i must be below s.size(), as s[i] is read unchecked. The end returned is past i in every branch,
// which is what lets the loop in TokenizeSql finish.
size_t EndOfSqlToken(std::string_view s, size_t i, SqlTokenKind& kind) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    kind = SqlTokenKind::Operator;
    size_t end = i + 1;
    if (IsSpace(c)) {
        kind = SqlTokenKind::Space;
        while (end < s.size() && IsSpace(s[end]))
            ++end;
    } else if (c == '-' && next == '-') {
        kind = SqlTokenKind::Comment;
        // The line feed stays out of the comment and starts the next Space token.
        end = s.find('\n', i);
        end = end == std::string_view::npos ? s.size() : end;
    } else if (c == '/' && next == '*') {
        kind = SqlTokenKind::Comment;
        end = s.find("*/", i + 2);
        end = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '\'') {
        kind = SqlTokenKind::Text;
        end = EndOfQuoted(s, i, '\'');
    } else if (c == '"') {
        kind = SqlTokenKind::DoubleText;
        end = EndOfQuoted(s, i, '"');
    } else if (c == '[') {
        kind = SqlTokenKind::BracketName;
        end = EndOfQuoted(s, i, ']');
    } else if (c == '#') {
        kind = SqlTokenKind::Date;
        end = s.find('#', i + 1);
        end = end == std::string_view::npos ? s.size() : end + 1;
    } else if (IsDigit(c) || (c == '.' && IsDigit(next) && (i == 0 || !IsWordByte(s[i - 1])) &&
                              (i == 0 || (s[i - 1] != ']' && s[i - 1] != '"')))) {
        // A leading dot counts as part of a number only when no name ends just before it: in t.5
        // or [t].5 the dot is an operator.
        kind = SqlTokenKind::Number;
        end = EndOfNumber(s, i);
    } else if (IsWordByte(static_cast<unsigned char>(c))) {
        // Digits were tested earlier, so a word cannot start with one: 2nd gives the number 2 and
        // the word nd.
        kind = SqlTokenKind::Word;
        while (end < s.size() && IsWordByte(static_cast<unsigned char>(s[end])))
            ++end;
    } else if (c == '<' || c == '>' || c == '!' || c == '|') {
        static constexpr std::string_view pairs[] = {"<>", "<=", ">=", "!=", "||"};
        for (std::string_view pair : pairs)
            if (s.substr(i, 2) == pair)
                end = i + 2;
    }
    return end;
}

std::vector<SqlToken> TokenizeSql(const CString& sql) {
    std::string_view s = sql.view();
    std::vector<SqlToken> tokens;
    tokens.reserve(s.size() / 3 + 1);
    for (size_t i = 0; i < s.size();) {
        SqlTokenKind kind;
        size_t end = EndOfSqlToken(s, i, kind);
        tokens.push_back({kind, CString(s.substr(i, end - i)), static_cast<int>(i)});
        i = end;
    }
    return tokens;
}

CString JoinSqlTokens(const std::vector<SqlToken>& tokens) {
    std::string out;
    for (const SqlToken& token : tokens)
        out += token.text.str();
    return CString(std::move(out));
}

CString SqlTokenValue(const SqlToken& token) {
    char close = 0;
    switch (token.kind) {
    case SqlTokenKind::Text:
        close = '\'';
        break;
    case SqlTokenKind::DoubleText:
        close = '"';
        break;
    case SqlTokenKind::BracketName:
        close = ']';
        break;
    default:
        return token.text;
    }
    std::string_view s = token.text.view().substr(1);
    // An unclosed token may have no closing delimiter, so it is removed only if present.
    if (!s.empty() && s.back() == close)
        s.remove_suffix(1);
    std::string value;
    for (size_t i = 0; i < s.size(); ++i) {
        value += s[i];
        if (s[i] == close && i + 1 < s.size() && s[i + 1] == close)
            ++i;
    }
    return CString(std::move(value));
}

CStringArray SplitSqlStatements(const CString& sql) {
    CStringArray statements;
    std::vector<SqlToken> current;
    // A part with nothing but blanks and comments is no statement: some drivers refuse an empty one.
    auto flush = [&] {
        for (const SqlToken& token : current) {
            if (!token.IsBlank()) {
                CString statement = JoinSqlTokens(current);
                statements.Add(statement.Trim());
                break;
            }
        }
        // Cleared even when nothing was added, so the comments of a dropped part do not slip into
        // the next statement.
        current.clear();
    };
    for (SqlToken& token : TokenizeSql(sql)) {
        if (token.IsOperator(";"))
            flush();
        else
            current.push_back(std::move(token));
    }
    // The last statement need not end with a semicolon.
    flush();
    return statements;
}
