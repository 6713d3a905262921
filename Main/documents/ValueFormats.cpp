#include "Main/documents/ValueFormats.h"

#include "Main/orders/OrderOptionValues.h"

#include <cstdio>
#include <cstring>

namespace {

// Applies a caller's number format to the values. Only integer directives take a value, one each
// in order; "%%" is a percent sign; anything else, and a directive with no value left, is kept as
// written, so that a stray "%s" or "%n" can never read or write memory.
CString FormatIntegers(const CString& format, std::initializer_list<long> values) {
    CString result;
    auto next = values.begin();
    const char* text = format.GetString();
    const int length = format.GetLength();
    int i = 0;
    while (i < length) {
        if (text[i] != '%') {
            result += text[i++];
            continue;
        }
        if (i + 1 < length && text[i + 1] == '%') {
            result += '%';
            i += 2;
            continue;
        }
        int end = i + 1;
        while (end < length && std::strchr("-+ 0#", text[end]))
            ++end;
        const int widthStart = end;
        while (end < length && text[end] >= '0' && text[end] <= '9')
            ++end;
        bool sensible = end - widthStart <= 3; // no field of a billion blanks
        if (end < length && text[end] == '.') {
            const int precisionStart = ++end;
            while (end < length && text[end] >= '0' && text[end] <= '9')
                ++end;
            sensible = sensible && end - precisionStart <= 3;
        }
        int spec = end;
        while (end < length && (text[end] == 'l' || text[end] == 'h'))
            ++end;
        if (end < length && std::strchr("diouxX", text[end]) && next != values.end() && end - spec <= 2 &&
            sensible) {
            // The directive again with "ll" so that every value is passed as long long.
            std::string directive(text + i, spec - i);
            directive += "ll";
            directive += text[end];
            char buffer[1100];
            std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<long long>(*next++));
            result += buffer;
            i = end + 1;
            continue;
        }
        result += '%';
        ++i;
    }
    return result;
}

bool IsContinuationByte(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// Bytes of the character that starts the text: its lead byte and the continuation bytes after it.
int NextCharLength(const CString& text) {
    int length = 1;
    while (length < text.GetLength() && IsContinuationByte(text.GetAt(length)))
        ++length;
    return length;
}

// Where the last character of the line starts (0 for a line of one character).
int LastCharStart(const CString& line) {
    int start = line.GetLength() - 1;
    while (start > 0 && IsContinuationByte(line.GetAt(start)))
        --start;
    return start;
}

} // namespace

CString FormatInt(const CString& format, long value) {
    return FormatIntegers(format, {value});
}

CString FormatInt2(const CString& format, long first, long second) {
    return FormatIntegers(format, {first, second});
}

CString FormatLong(long value, const CString& format) {
    return FormatInt(format, value);
}

CString ReplaceCompanyMacros(const CString& text) {
    CCompanyDetailsValues company;
    if (!company.LoadFromDatabase())
        return text;
    const std::pair<const char*, const CString*> macros[] = {
        {"[%COMPANY_ID%]", &company.strSellerID},   {"[%COMPANY_POST_CODE%]", &company.strPostcode},
        {"[%COMPANY_TEL%]", &company.strPhone},     {"[%COMPANY_FAX%]", &company.strFax},
        {"[%COMPANY_EMAIL%]", &company.strEmail},   {"[%COMPANY_VAT%]", &company.strVat},
        {"[%COMPANY_REG%]", &company.strReg},       {"[%COMPANY_COUNTRY%]", &company.strCountry},
        {"[%COMPANY_COUNTY%]", &company.strCounty}, {"[%COMPANY_ADD3%]", &company.strAddress3},
        {"[%COMPANY_ADD4%]", &company.strAddress4}, {"[%COMPANY_ADD2%]", &company.strAddress2},
        {"[%COMPANY_ADD1%]", &company.strAddress1}, {"[%COMPANY_WEBSITE%]", &company.strWebsite},
        {"[%COMPANY_NAME%]", &company.strCompany},  {"[%COMPANY_CONTACT%]", &company.strContactName},
    };
    CString result = text;
    for (const auto& [macro, value] : macros)
        result.Replace(macro, *value);
    return result;
}

CString PadText(const CString& text, int width) {
    if (width < 1)
        return CString();
    CString cut = CutText(text, width);
    return CString(' ', width - cut.GetLength()) + cut;
}

CString CutAtWord(CString& text, int width) {
    if (width < 1)
        return CString();
    CString line = CutText(text, width);
    // A character wider than the whole line is taken whole, so that a caller cutting until the text
    // is used up always gets on.
    if (line.IsEmpty() && !text.IsEmpty())
        line = text.Left(NextCharLength(text));
    text = text.Mid(line.GetLength());
    int blank = line.ReverseFind(' ');
    if (blank == 0)
        blank = LastCharStart(line);
    // A text that fitted whole was not cut inside a word; and the whole line never goes back, or
    // the text would never get shorter.
    if (!text.IsEmpty() && text.GetAt(0) != ' ' && blank > 0) {
        text = line.Mid(blank) + text;
        line = line.Left(blank);
    }
    line.TrimLeft(' ');
    if (line.GetLength() < width)
        line += CString(' ', width - line.GetLength());
    return line;
}
