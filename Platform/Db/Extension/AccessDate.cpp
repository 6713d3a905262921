/*
 * Reads dates from the texts Access accepts and writes them in the one stored form.
 * ParseAccessDate first tries ReadStoredForm, a quick path for texts already in that form; any
 * other text is split into words, which are sorted into a date part, a time part and an AM/PM mark
 * for ReadDate and ReadTime. Both fill the same AccessDate, so a missing part keeps the struct's
 * defaults. FormatStoredDate goes the other way and checks no calendar, only that each number fits
 * its digits.
 */
#include "Platform/Db/Extension/AccessDate.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// False for an empty text too, so that what passes can go to std::stoi. Callers limit the length
// themselves, which keeps the number from overflowing.
bool AllDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Only the first three letters count, in any case: "Sept" and "september" both give 9. The result
// 0 means no month, and ReadDate's range check then refuses it.
int MonthFromName(const std::string& word) {
    static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() < 3 || AllDigits(word))
        return 0;
    std::string lower;
    for (char c : word)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int m = 0; m < 12; ++m)
        if (lower.compare(0, 3, names[m]) == 0)
            return m + 1;
    return 0;
}

// The month must be 1 to 12, as it indexes the table; callers test it first.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Empty parts are dropped, so a run of separators counts as one: "Mar 4, 2009" gives three fields
// although a comma and a blank stand together.
std::vector<std::string> SplitAt(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (std::string_view(separators).find(c) != std::string_view::npos) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

bool ReadDate(const std::string& text, AccessDate& date) {
    std::vector<std::string> fields = SplitAt(text, "/-., ");
    if (fields.size() != 3)
        return false;
    std::string y, m, d;
    // The order of the tests decides the reading. Four digits in front mean year, month, day; a
    // month name in the middle means day, month, year; the rest is month, day, year, so "3/4/09"
    // is 4 March 2009, and "Mar 4, 2009" is read here as well.
    if (AllDigits(fields[0]) && fields[0].size() == 4)
        y = fields[0], m = fields[1], d = fields[2];
    else if (MonthFromName(fields[1]))
        d = fields[0], m = fields[1], y = fields[2];
    else
        m = fields[0], d = fields[1], y = fields[2];
    if (!AllDigits(y) || !AllDigits(d) || (y.size() != 2 && y.size() != 4) || d.size() > 2)
        return false;
    date.year = std::stoi(y);
    // 29 becomes 2029, and 30 becomes 1930.
    if (y.size() == 2)
        date.year += date.year < 30 ? 2000 : 1900;
    date.month = AllDigits(m) && m.size() <= 2 ? std::stoi(m) : MonthFromName(m);
    date.day = std::stoi(d);
    // The month is tested before DaysInMonth uses it as an index.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

bool ReadTime(const std::string& text, const std::string& meridiem, AccessDate& date) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        // Split by hand because SplitAt would drop empty fields: "12::30" keeps its empty middle
        // field here, and AllDigits refuses it below.
        size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() < 2 || fields.size() > 3)
        return false;
    for (const std::string& f : fields)
        if (!AllDigits(f) || f.size() > 2)
            return false;
    date.hour = std::stoi(fields[0]);
    date.minute = std::stoi(fields[1]);
    date.second = fields.size() == 3 ? std::stoi(fields[2]) : 0;
    if (!meridiem.empty()) {
        if (date.hour < 1 || date.hour > 12)
            return false;
        bool pm = meridiem[0] == 'P' || meridiem[0] == 'p';
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        date.hour = date.hour % 12 + (pm ? 12 : 0);
    }
    return date.hour <= 23 && date.minute <= 59 && date.second <= 59;
}

// The stored form itself ("yyyy/mm/dd[ hh:nn[:ss]]"), read without the splitting of the general
// reader; the ranges checked are the same. Nothing when the text is in any other form or out of
// range, for the general reader to decide.
std::optional<AccessDate> ReadStoredForm(std::string_view text) {
    static constexpr std::string_view kPattern = "dddd/dd/dd dd:dd:dd";
    // The three lengths at which the pattern may end: after the day, the minutes or the seconds.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i])
            return std::nullopt;
    }
    auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    AccessDate date;
    date.year = number(0, 4);
    date.month = number(5, 2);
    date.day = number(8, 2);
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    if (text.size() > 10) {
        date.hour = number(11, 2);
        date.minute = number(14, 2);
        date.second = text.size() == 19 ? number(17, 2) : 0;
        if (date.hour > 23 || date.minute > 59 || date.second > 59)
            return std::nullopt;
    }
    return date;
}

} // namespace

std::optional<AccessDate> ParseAccessDate(std::string_view text) {
    if (std::optional<AccessDate> stored = ReadStoredForm(text))
        return stored;
    std::string datePart, timePart, meridiem;
    std::string all(text);
    // ISO 8601 puts a T between date and time.
    if (all.size() > 10 && all[10] == 'T' && AllDigits(all.substr(0, 4)))
        all[10] = ' ';
    for (const std::string& word : SplitAt(all, " \t")) {
        // The first word with a colon is the time. A second one lands in the date part, which
        // ReadDate then refuses.
        if (word.find(':') != std::string::npos && timePart.empty())
            timePart = word;
        else if (word == "AM" || word == "am" || word == "PM" || word == "pm")
            meridiem = word;
        else
            datePart += (datePart.empty() ? "" : " ") + word;
    }
    AccessDate date;
    if (datePart.empty() && timePart.empty())
        return std::nullopt;
    if (!datePart.empty() && !ReadDate(datePart, date))
        return std::nullopt;
    if (!timePart.empty() && !ReadTime(timePart, meridiem, date))
        return std::nullopt;
    // AM or PM without a time makes the whole text unreadable.
    if (timePart.empty() && !meridiem.empty())
        return std::nullopt;
    return date;
}

std::string FormatStoredDate(const AccessDate& date) {
    auto inRange = [](int value, int top) { return value >= 0 && value <= top; };
    if (inRange(date.year, 9999) && inRange(date.month, 99) && inRange(date.day, 99) &&
        inRange(date.hour, 99) && inRange(date.minute, 99) && inRange(date.second, 99)) {
        // Digits put in place: this runs for every date literal of every statement.
        std::string text = "0000/00/00 00:00:00";
        // Writes the digits from right to left over the template's zeros, so month 3 comes out as
        // "03".
        auto put = [&](size_t at, int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
        };
        put(0, date.year, 4);
        put(5, date.month, 2);
        put(8, date.day, 2);
        put(11, date.hour, 2);
        put(14, date.minute, 2);
        if (date.second != 0)
            put(17, date.second, 2);
        else
            text.resize(16);
        return text;
    }
    // Reached only when a number is negative or too wide for its place, as the year 10000 is; the
    // text may then be longer than the stored form.
    char text[40];
    int n = std::snprintf(text, sizeof(text), "%04d/%02d/%02d %02d:%02d", date.year, date.month, date.day,
                          date.hour, date.minute);
    if (date.second != 0)
        std::snprintf(text + n, sizeof(text) - static_cast<size_t>(n), ":%02d", date.second);
    return text;
}
