#pragma once
// Splits SQL as the Access engine reads it into tokens that cover every byte of the text, so that
// code which rewrites SQL can change some tokens and join the rest back exactly as they were.
#include "Platform/Afx/String.h"

#include <string_view>
#include <vector>

enum class SqlTokenKind {
    Space,       // blanks, tabs, line ends
    Comment,     // -- to the line end, or /* ... */
    Word,        // a keyword or a plain name: letters, digits, '_', '$', bytes above 127
    Number,      // 12, 1.5, .5, 1e-3
    Text,        // 'single quoted', a doubled quote inside
    DoubleText,  // "double quoted", a doubled quote inside (a text to Access, a name to others)
    BracketName, // [a name], "]]" inside
    Date,        // #2009/03/31 14:05#
    Operator,    // <> <= >= != || and any single character that is none of the above
};

// Case-blind equality with an ASCII word, without the copies CString::CompareNoCase makes.
bool SameWord(std::string_view text, const char* word);

struct SqlToken {
    SqlTokenKind kind;
    CString text; // exactly as written, quotes and brackets included
    int position; // byte offset in the text that was split

    // word: ASCII, which no byte of a multi-byte character can match.
    bool IsWord(const char* word) const { return kind == SqlTokenKind::Word && SameWord(text.view(), word); }
    bool IsOperator(const char* op) const { return kind == SqlTokenKind::Operator && text == op; }
    bool IsBlank() const { return kind == SqlTokenKind::Space || kind == SqlTokenKind::Comment; }
};

// The end of the token that starts at start, and its kind: the one scan TokenizeSql makes, for
// code that reads tokens in place.
size_t EndOfSqlToken(std::string_view sql, size_t start, SqlTokenKind& kind);

// An unclosed quote, bracket, date or comment runs to the end of the text and still makes one token.
std::vector<SqlToken> TokenizeSql(const CString& sql);

// The texts of the tokens joined.
CString JoinSqlTokens(const std::vector<SqlToken>& tokens);

// The value inside a Text, DoubleText or BracketName token: delimiters removed, doubled quotes or
// "]]" made single. Any other token gives its text.
CString SqlTokenValue(const SqlToken& token);

// Statements separated by ';' outside quotes, brackets and comments, each trimmed of blanks; empty
// statements are dropped.
CStringArray SplitSqlStatements(const CString& sql);
