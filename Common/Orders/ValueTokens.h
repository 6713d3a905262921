#pragma once
// The small postfix language of configured texts: a token "[c]" after a value works on that value,
// with optional bracketed arguments after it, evaluated from left to right. "<!>" at the start of an
// operand runs an SQL query for it. Text that came from a substituted value (an order field, a
// channel's data) is marked as data: "<!>" within data is plain text, and data in a query of the
// template reaches the database only as a bound value.
#include "Platform/Afx/String.h"
#include "Platform/Db/Recordset.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

// A text with one mark per byte: whether the byte came from a substituted value or from the
// template or settings text the user wrote.
struct ValueText {
    CString text;
    std::string fromData; // '1' for a byte of data, '0' for a byte of template text

    ValueText() = default;
    // Template text.
    ValueText(const CString& templateText);
    ValueText(const char* templateText) : ValueText(CString(templateText)) {}
    static ValueText Data(const CString& value);

    ValueText& AppendTemplate(const CString& part);
    ValueText& AppendData(const CString& part);
    ValueText& Append(const ValueText& part);

    int GetLength() const { return text.GetLength(); }
    bool IsData(int index) const { return fromData[static_cast<size_t>(index)] == '1'; }
    bool HasData() const { return fromData.find('1') != std::string::npos; }
    ValueText Mid(int first, int count) const;
    ValueText Mid(int first) const { return Mid(first, GetLength() - first); }
};

// What one evaluation took. Texts built to blow up (a replacement that multiplies its text, a deep
// nest of arguments) stop at a limit that grows with the length of the text evaluated.
struct ValueTokenWork {
    long long bytesHandled = 0;  // bytes of text the steps read, nested arguments included
    long long peakBytesHeld = 0; // most bytes of text held at once by the steps under way
    int steps = 0;
    const char* limit = nullptr; // what stopped the evaluation early; nullptr when nothing did
};

struct ValueTokenContext {
    CString currencySymbol;
    int decimals = 2;
    // Dates are written month first ("Mar 12 2009").
    bool monthFirst = false;
    // Runs an embedded query with values bound to its "?", one each, in order; the first field of
    // its first row, empty when there is none or it fails. Without one, embedded queries give the
    // empty text.
    std::function<CString(const CString& sql, const std::vector<CRecordset::Cell>& parameters)> runQuery;
    // Filled in by the evaluation when set: what it cost, and the limit that stopped it.
    ValueTokenWork* work = nullptr;
};

// The token characters in code order: token code = (2048 << index) | position.
inline constexpr const char* kValueTokenChars = "+-/*<>=Ul$.#D?Ir";
inline constexpr long kTokenPositionMask = 2047;

struct ValueToken {
    int kind = -1; // index into kValueTokenChars, -1 for none
    int position = -1;
    bool Found() const { return kind >= 0; }
};

ValueToken FindValueToken(const CString& text);
// 0 when the text holds no token. A token at position 2048 or later keeps its kind bit and gives
// all position bits set; FormatExpression finds such a token again itself.
long ParseFormatToken(const CString& text);
ValueToken DecodeTokenCode(long code);

// Runs every token of the text; value is the number of the result (see FormatValueList).
CString EvaluateValueText(const ValueText& text, const ValueTokenContext& context, double& value);
// The evaluation starting at the given token of the text (the first token when it is not there).
CString EvaluateValueToken(const ValueText& text, ValueToken token, const ValueTokenContext& context,
                           double& value);

// Takes the leading bracketed argument off the text. useLastBracket: the argument ends at the last
// "]" of the text instead of at the bracket that closes the first one.
CString ExtractBracketedArg(CString& text, bool useLastBracket);
ValueText ExtractBracketedArg(ValueText& text, bool useLastBracket);

struct CountryRow {
    const char* code; // lower case
    const char* name;
};
// The one country table, in the order of the lists below.
std::span<const CountryRow> CountryTable();

// The country's Internet code in capitals ("France" gives FR); a name not in the table comes back
// unchanged.
CString CountryNameToCode(const CString& name);
// The process-wide lists CountryNameToCode searches: codes padded to 4 characters, and
// "[name padded to 37, lower case]" rows of 39 characters. Built on first use.
const CString& CountryCodeList();
const CString& CountryNameList();
