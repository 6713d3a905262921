/*
 * Reads a number from the start of a text without consulting the process locale. Both parsers skip
 * blanks, take an optional sign and stop at the first character that does not fit, so "12abc"
 * gives 12. The integer forms all end in one clamped parser, while the decimal one first finds
 * where the number ends and then leaves the conversion to strtod.
 */
#include "Platform/Afx/CRuntime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace

long AfxAtol(const char* text) {
    if (text == nullptr)
        return 0;
    const char* p = SkipBlanks(text);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // One past the 32-bit maximum, so that "-2147483648" keeps its value while the positive result
    // is cut to 2147483647 below. Clamping after each digit also keeps the 64-bit product from
    // overflowing, however many digits follow.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; IsDigit(*p); ++p)
        value = std::min(value * 10 + (*p - '0'), limit);
    if (negative)
        return static_cast<long>(-value);
    return static_cast<long>(std::min<std::int64_t>(value, limit - 1));
}

long AfxAtol(const CString& text) {
    return AfxAtol(text.GetString());
}
int AfxAtoi(const char* text) {
    return static_cast<int>(AfxAtol(text));
}
int AfxAtoi(const CString& text) {
    return AfxAtoi(text.GetString());
}

double AfxAtof(const char* text) {
    if (text == nullptr)
        return 0.0;
    const char* start = SkipBlanks(text);
    const char* p = start;
    if (*p == '-' || *p == '+')
        ++p;
    int digits = 0;
    for (; IsDigit(*p); ++p)
        ++digits;
    if (*p == '.')
        for (++p; IsDigit(*p); ++p)
            ++digits;
    // Digits on either side of the point are enough: ".5" and "5." are numbers, "-." is not.
    if (digits == 0)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '-' || *e == '+')
            ++e;
        // An exponent counts only with a digit in it: "12e+" leaves p at the "e" and reads 12.
        if (IsDigit(*e)) {
            while (IsDigit(*e))
                ++e;
            p = e;
        }
    }
    // The prefix is plain decimal now, so strtod in the C locale reads exactly it.
    const std::string number(start, p);
    return strtod_l(number.c_str(), nullptr, CLocale());
}

double AfxAtof(const CString& text) {
    return AfxAtof(text.GetString());
}
