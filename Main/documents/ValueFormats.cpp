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
        while (end < length && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end < length && text[end] == '.') {
            ++end;
            while (end < length && text[end] >= '0' && text[end] <= '9')
                ++end;
        }
        int spec = end;
        while (end < length && (text[end] == 'l' || text[end] == 'h'))
            ++end;
        if (end < length && std::strchr("diouxX", text[end]) && next != values.end() && end - spec <= 2 &&
            end - i < 32) {
            // The directive again with "ll" so that every value is passed as long long.
            std::string directive(text + i, spec - i);
            directive += "ll";
            directive += text[end];
            char buffer[96];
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

CString FormatMoney(double value, const CString& prefix) {
    CString amount;
    amount.Format("%.2f", value);
    return prefix + amount;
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
    CString cut = text.Left(width);
    return CString(' ', width - cut.GetLength()) + cut;
}

CString CutAtWord(CString& text, int width) {
    if (width < 1)
        return CString();
    CString line = text.Left(width);
    text = text.Mid(line.GetLength());
    int blank = line.ReverseFind(' ');
    if (blank == 0)
        blank = width - 1;
    // A text that fitted whole was not cut inside a word.
    if (!text.IsEmpty() && text.GetAt(0) != ' ' && blank >= 0 && blank < line.GetLength()) {
        text = line.Mid(blank) + text;
        line = line.Left(blank);
    }
    line.TrimLeft(' ');
    if (line.GetLength() < width)
        line += CString(' ', width - line.GetLength());
    return line.Left(width);
}
