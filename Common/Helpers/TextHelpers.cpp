#include "Common/Helpers/TextHelpers.h"

#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Afx/CodePage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

struct PlainRow {
    int byte;
    const char* text;
};

// The fixed map of the old code from code page 1252 bytes to plain text.
constexpr PlainRow kPlainRows[] = {
    {0x84, "'"},        {0x91, "'"},  {0x92, "'"},        {0x93, "'"},    {0x94, "\"\""}, {0x85, "..."},
    {0x95, "."},        {0x96, "-"},  {0x97, "-"},        {0xB7, "-"},    {0x99, "(TM)"}, {0xA0, " "},
    {0x1A, " "},        {0x1D, " "},  {0x1E, " "},        {0xA3, ""},     {0xA9, "(c)"},  {0xAE, "(R)"},
    {0xB0, " degrees"}, {0xB1, "+-"}, {0xB2, " squared"}, {0xB5, " mew"}, {0xBC, "1/4"},  {0xBD, "1/2"},
    {0xBE, "3/4"},      {0xDF, "B"},  {0xE1, "a"},        {0xE4, "a"},    {0xE9, "e"},    {0xF1, "n"},
    {0xF3, "o"},        {0xFA, "u"},  {0xFC, "u"},
};

// Appends the plain text of one code page 1252 byte; every byte not in the map or plain ASCII
// is dropped.
void AppendPlainText(std::string& result, int byte) {
    for (const auto& row : kPlainRows) {
        if (row.byte == byte) {
            result += row.text;
            return;
        }
    }
    if ((byte >= 0x20 && byte <= 0x7F) || byte == '\t' || byte == '\n' || byte == '\r')
        result += static_cast<char>(byte);
}

bool IsHtmlSafe(char c, const CString& extraAllowed) {
    if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    if (c != '\0' && std::strchr("*+=-/_:.,()\\!$%#;", c))
        return true;
    return c != '\0' && std::strchr(static_cast<const char*>(extraAllowed), c) != nullptr;
}

} // namespace

int ExtractBracketField(const CString& text, int start, CString& field) {
    field.Empty();
    if (start < 0)
        return -1;
    int close = text.Find(']', start);
    if (close < 0)
        return -1;
    field = text.Mid(start + 1, close - start - 1);
    if (close == text.GetLength() - 1)
        return -1;
    return close + 1;
}

CString NextBracketField(const CString& text, int& position) {
    int open = position == -2 ? text.Find('[') : position >= 0 ? text.Find('[', position) : -1;
    int close = open >= 0 ? text.Find(']', open + 1) : -1;
    if (close < 0) {
        position = -1;
        return CString();
    }
    position = close;
    return text.Mid(open + 1, close - open - 1);
}

CString ExtractNestedBracketText(const CString& text, int& position) {
    if (position != -2 && position < 0)
        return CString();
    int i = position == -2 ? 0 : position;
    int depth = 0;
    std::string result;
    for (; i < text.GetLength(); ++i) {
        char c = text.GetAt(i);
        if (c == '[') {
            if (depth > 0)
                result += c;
            ++depth;
        } else if (c == ']' && depth > 0) {
            if (--depth == 0) {
                ++i;
                break;
            }
            result += c;
        } else if (depth > 0) {
            result += c;
        }
    }
    position = std::min(i, text.GetLength());
    return CString(result.c_str());
}

CString AppendNumber(const CString& text, int number) {
    CString result;
    result.Format("%s%d", static_cast<const char*>(text), number);
    return result;
}

CString AppendLongNumber(const CString& text, long number) {
    CString result;
    result.Format("%s%ld", static_cast<const char*>(text), number);
    return result;
}

CString AppendIndexIfAbove(const CString& name, long index, long limit) {
    return index > limit ? AppendLongNumber(name, index) : name;
}

CString FormatLongText(long number) {
    // As "%ld" writes it; called for every number an import puts into a slot.
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, number).ptr;
    return CString(std::string_view(text, static_cast<size_t>(end - text)));
}

CString FormatCountOf(long count, const char* one, const char* many) {
    return FormatLongText(count) + " " + (count == 1 ? one : many);
}

CString WrapNumber(long number, const CString& delimiter) {
    CString result;
    result.Format("%s%ld%s", static_cast<const char*>(delimiter), number,
                  static_cast<const char*>(delimiter));
    return result;
}

CString WrapText(const CString& text, const CString& delimiter) {
    return delimiter + text + delimiter;
}

CString AppendCommaList(const CString& list, const CString& item) {
    CString result = list;
    AddToCommaList(result, item);
    return result;
}

void AddToCommaList(CString& list, const CString& item) {
    // An empty item leaves the list as it was: the order-import stock step assigns the result back
    // to its list, and the product stock routine adds nothing when its own list is unchanged.
    if (item.IsEmpty())
        return;
    if (!list.IsEmpty())
        list += ',';
    list += item;
}

void AddIfNotEmpty(CStringArray& list, const CString& text) {
    if (!text.IsEmpty())
        list.Add(text);
}

CString StripQuotes(const CString& text) {
    int length = text.GetLength();
    if (length > 0 && text.GetAt(0) == '"' && text.GetAt(length - 1) == '"')
        return length == 1 ? CString() : text.Mid(1, length - 2);
    return text;
}

CString RemoveSpaces(const CString& text) {
    CString result = text;
    result.Remove(' ');
    return result;
}
// Works on characters, not bytes, so that names and prices keep every letter and sign: whatever
// is outside the safe set becomes the entity of its code point.
void EscapeHtml(CString& text, int maxLength, const CString& extraAllowed) {
    std::string result;
    // False once the maximum is reached: with one the result always stays shorter than it, and an
    // entity goes in whole or not at all.
    auto append = [&](char32_t c) {
        std::string piece;
        if (c < 0x80 && IsHtmlSafe(static_cast<char>(c), extraAllowed)) {
            piece = static_cast<char>(c);
        } else if (c == '&') {
            piece = "&amp;";
        } else if (c == '>') {
            piece = "&gt;";
        } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x80 && c < 0xA0)) {
            // Control characters are not text, and HTML has no entity for them.
            return true;
        } else {
            char entity[16];
            std::snprintf(entity, sizeof(entity), "&#%lu;", static_cast<unsigned long>(c));
            piece = entity;
        }
        if (maxLength != -1 && static_cast<long>(result.size() + piece.size()) >= maxLength)
            return false;
        result += piece;
        return true;
    };
    std::string_view bytes(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
    bool room = true;
    for (size_t i = 0; room && i < bytes.size();) {
        char32_t c = 0;
        size_t length = DecodeUtf8Char(bytes, i, c);
        if (length == 0) {
            // Not UTF-8: a byte of a code page 1252 file that came in unconverted.
            c = Cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
            length = 1;
        }
        i += length;
        room = append(c);
    }
    text = result.c_str();
}

CString ToPlainText(const CString& text) {
    std::string_view bytes(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
    std::string result;
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        size_t length = DecodeUtf8Char(bytes, i, c);
        int byte;
        if (length == 0) {
            // Not UTF-8: a byte of a code page 1252 file that came in unconverted.
            byte = static_cast<unsigned char>(bytes[i]);
            length = 1;
        } else {
            byte = UnicodeToCp1252(c);
        }
        i += length;
        if (byte >= 0)
            AppendPlainText(result, byte);
    }
    return CString(result.c_str());
}

bool IsNumberText(LPCSTR text) {
    if (!text)
        return false;
    for (; *text; ++text) {
        if (!((*text >= '0' && *text <= '9') || *text == '.'))
            return false;
    }
    return true;
}

CString FormatWindowsError(const CString& message, DWORD code) {
    std::string system = std::error_code(static_cast<int>(code), std::generic_category()).message();
    if (system.size() > 511)
        system.resize(511);
    CString result;
    result.Format("%s [%s]", static_cast<const char*>(message), system.c_str());
    return result;
}

CString FormatNowText(bool dateOnly, bool partOfDay) {
    std::time_t now = std::chrono::system_clock::to_time_t(afx::Now());
    std::tm local{};
    localtime_r(&now, &local);
    CString result;
    if (partOfDay)
        result = local.tm_hour < 11 ? "AM" : local.tm_hour < 13 ? "MID" : "PM";
    else if (dateOnly)
        result.Format("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    else
        result.Format("%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
    return result;
}

double ParseNumberForRounding(const CString& text) {
    double value = AfxAtof(text);
    return value < 0 ? value - 0.000001 : value + 0.000001;
}

void RoundNumberText(CString& text, int decimals) {
    double value = ParseNumberForRounding(text);
    double scale = decimals > 0 ? std::pow(10.0, decimals) : 1.0;
    double x = value * scale;
    value = (x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)) / scale;
    // A negative count of decimals would make no format; it rounds to whole numbers.
    text.Format("%.*f", std::max(decimals, 0), value);
}

double SnapVatRate(double rate) {
    if (rate < 1)
        return 0;
    if (rate < 2)
        return 20;
    if (rate < 9)
        return 5;
    if (rate < 16)
        return 15;
    if (rate < 18.5)
        return 17.5;
    return 20;
}
