// The Access functions that the system's SQL uses and SQLite lacks, loaded into every connection to a
// site's SQLite file (the data source's LoadExt=). Dates go in and come out as the order database
// keeps them (AccessDate.h); an empty date text counts as not set and gives NULL, like a NULL date.
#include "Platform/Afx/String.h"
#include "Platform/Db/Extension/AccessDate.h"

#include <sqlite3ext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Declares the pointer to SQLite's function table. The sqlite3_ calls in this module go through
// it, so none may run before SQLITE_EXTENSION_INIT2 has set it in the entry point.
SQLITE_EXTENSION_INIT1

namespace {

namespace chr = std::chrono;

// The text is asked for before its size, because the call may convert the value to UTF-8 and the
// size must be that of the converted text. The view points into SQLite's value: it must not
// outlive the function call, so callers that keep the text copy it.
std::string_view TextOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value)))
                : std::string_view();
}

bool IsNull(sqlite3_value* value) {
    return sqlite3_value_type(value) == SQLITE_NULL;
}

// For functions in which one NULL argument makes the whole result NULL.
bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (IsNull(argv[i]))
            return true;
    return false;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because callers pass strings
// that are gone once they return.
void ResultText(sqlite3_context* context, const std::string& text) {
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Whole numbers come back as integers, so that they read "3" and not "3.0" as text.
void ResultNumber(sqlite3_context* context, double number) {
    // The limit lies below 2 to the power 53, up to which a double holds whole numbers exactly,
    // and well inside the 64-bit range, so the cast loses nothing. Infinity and NaN fail the test
    // and go out as doubles.
    if (std::floor(number) == number && std::fabs(number) < 9.0e15)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(number));
    else
        sqlite3_result_double(context, number);
}

// A number as Access writes it as text: no ".0" on whole numbers, up to 15 significant digits.
std::string NumberText(double number) {
    char text[40];
    // The same test as in ResultNumber: 3.0 gives "3". Otherwise 15 digits hide binary rounding,
    // so 0.1 + 0.2 gives "0.3".
    if (std::floor(number) == number && std::fabs(number) < 9.0e15)
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(number));
    else
        std::snprintf(text, sizeof(text), "%.15g", number);
    return text;
}

// Val: the number at the start of a text; blanks anywhere are skipped, &H and &O read hex and octal.
double ValOf(std::string_view text) {
    // The blanks go first, so "1 234 abc" is scanned as "1234abc" and gives 1234.
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact += c;
    // "&HFF" gives 255. The length test asks for at least one character after the prefix.
    if (compact.size() > 2 && compact[0] == '&' && (compact[1] == 'H' || compact[1] == 'h'))
        return static_cast<double>(std::strtoll(compact.c_str() + 2, nullptr, 16));
    if (compact.size() > 2 && compact[0] == '&' && (compact[1] == 'O' || compact[1] == 'o'))
        return static_cast<double>(std::strtoll(compact.c_str() + 2, nullptr, 8));
    size_t i = 0;
    std::string number;
    if (i < compact.size() && (compact[i] == '+' || compact[i] == '-'))
        number += compact[i++];
    // Notes whether a digit was seen on either side of the point: ".5" is a number, while "-" or
    // "." alone gives 0.
    bool digits = false;
    while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i])))
        number += compact[i++], digits = true;
    if (i < compact.size() && compact[i] == '.') {
        number += compact[i++];
        while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i])))
            number += compact[i++], digits = true;
    }
    if (!digits)
        return 0;
    if (i + 1 < compact.size() &&
        (compact[i] == 'E' || compact[i] == 'e' || compact[i] == 'D' || compact[i] == 'd')) {
        // D marks an exponent as E does, but strtod knows only E, so "1D3" is rewritten to "1e3"
        // and gives 1000. The exponent is added only when a digit follows; "12east" stays 12.
        std::string exponent = "e";
        size_t j = i + 1;
        if (compact[j] == '+' || compact[j] == '-')
            exponent += compact[j++];
        if (j < compact.size() && std::isdigit(static_cast<unsigned char>(compact[j]))) {
            while (j < compact.size() && std::isdigit(static_cast<unsigned char>(compact[j])))
                exponent += compact[j++];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

// A value as a number the way the conversion functions take it: numbers as they are, texts that
// read fully as a number; nothing for any other text.
std::optional<double> NumberOf(sqlite3_value* value) {
    // SQLite's own conversion is tried first, and strtod only sees what that left as text.
    // Trailing blanks are allowed, but any other leftover, as in "12x", means no number. NULL and
    // an empty text give nothing either.
    int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_value_double(value);
    std::string text(TextOf(value));
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    while (end && *end == ' ')
        ++end;
    if (text.empty() || !end || *end != '\0')
        return std::nullopt;
    return number;
}

// ---- dates ------------------------------------------------------------------------------------

struct Moment {
    // A calendar day and the time within it are kept apart, so that month steps can change the day
    // and leave the time alone.
    chr::sys_days day;
    // Kept at 0 to 86399; sums that may leave that range go through Normalised.
    int seconds = 0; // into the day
};

// Needs a real calendar date with its time in range, which ParseAccessDate has checked.
Moment MomentOf(const AccessDate& d) {
    return {chr::sys_days(chr::year(d.year) / d.month / d.day), d.hour * 3600 + d.minute * 60 + d.second};
}

// The reverse of MomentOf: 45296 seconds become 12:34:56.
AccessDate DateOf(const Moment& m) {
    chr::year_month_day ymd(m.day);
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            m.seconds / 3600,
            m.seconds / 60 % 60,
            m.seconds % 60};
}

// Moves whole days out of the seconds, rounding down for negative values so that the rest is never
// below 0. With -1 second, days is -1 and the rest 86399, which is 23:59:59 of the day before;
// -86400 gives exactly one day back and 0 seconds.
Moment Normalised(chr::sys_days day, long long seconds) {
    long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return {day + chr::days(days), static_cast<int>(seconds - days * 86400)};
}

// A numeric value is an Access date number: days since 1899/12/30, the fraction the time of day.
std::optional<Moment> MomentOfValue(sqlite3_value* value) {
    int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // 1.5 is noon on 1899/12/31. Rounding to whole seconds can reach a full day, as 0.999999
        // gives 86400, and Normalised then carries it to midnight of the next day.
        double serial = sqlite3_value_double(value);
        double whole = std::floor(serial);
        long long seconds = std::llround((serial - whole) * 86400.0);
        return Normalised(chr::sys_days(chr::year(1899) / 12 / 30) + chr::days(static_cast<long long>(whole)),
                          seconds);
    }
    std::optional<AccessDate> date = ParseAccessDate(TextOf(value));
    if (!date)
        return std::nullopt;
    return MomentOf(*date);
}

// Reads a date argument; false when the function has answered already (NULL, or an error).
bool ReadMoment(sqlite3_context* context, sqlite3_value* value, Moment& moment) {
    // On false the SQLite result is already set, so a caller must return at once and set no other.
    if (IsNull(value) || (sqlite3_value_type(value) == SQLITE_TEXT && TextOf(value).empty())) {
        sqlite3_result_null(context);
        return false;
    }
    std::optional<Moment> read = MomentOfValue(value);
    if (!read) {
        sqlite3_result_error(context, "Type mismatch: not a date", -1);
        return false;
    }
    moment = *read;
    return true;
}

void ResultDate(sqlite3_context* context, const Moment& moment) {
    ResultText(context, FormatStoredDate(DateOf(moment)));
}

// The local time of the machine. localtime_r fills the caller's own struct, so connections on
// several threads do not share one; tm counts years from 1900 and months from 0.
AccessDate LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The library counts from 0 for Sunday. Callers take 1 off again to index kDayNames or to step
// back to the Sunday of the week.
int WeekdayOf(chr::sys_days day) {
    return static_cast<int>(chr::weekday(day).c_encoding()) + 1; // 1 = Sunday
}

Moment AddMonths(const Moment& m, long long months) {
    // Adding to year and month alone carries over the year end in both directions and keeps the
    // day number, which may then not exist in the new month.
    chr::year_month_day ymd(m.day);
    chr::year_month_day moved = (chr::year_month(ymd.year(), ymd.month()) + chr::months(months)) / ymd.day();
    // Access keeps to the end of a shorter month: 2009/01/31 plus a month is 2009/02/28.
    if (!moved.ok())
        moved = moved.year() / moved.month() / chr::last;
    return {chr::sys_days(moved), m.seconds};
}

std::string LowerInterval(sqlite3_value* value) {
    std::string interval(TextOf(value));
    for (char& c : interval)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return interval;
}

// Arguments are interval, number, date. Steps of a month or more go through AddMonths, steps of
// days change the day only, and shorter ones add seconds and let Normalised carry: -1 "n" from
// 2009/03/01 00:00 gives -60 seconds and so 2009/02/28 23:59.
void DateAdd(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    Moment m;
    if (!ReadMoment(context, argv[2], m))
        return;
    // A fractional count is rounded to the nearest whole number, halves away from 0, so no part of
    // an interval is added.
    long long n = std::llround(sqlite3_value_double(argv[1]));
    // Intervals are compared in lower case here and in the other date functions, so "YYYY" works
    // like "yyyy".
    std::string interval = LowerInterval(argv[0]);
    if (interval == "yyyy")
        m = AddMonths(m, n * 12);
    else if (interval == "q")
        m = AddMonths(m, n * 3);
    else if (interval == "m")
        m = AddMonths(m, n);
    else if (interval == "d" || interval == "y" || interval == "w")
        m.day += chr::days(n);
    else if (interval == "ww")
        m.day += chr::days(n * 7);
    else if (interval == "h")
        m = Normalised(m.day, m.seconds + n * 3600);
    else if (interval == "n")
        m = Normalised(m.day, m.seconds + n * 60);
    else if (interval == "s")
        m = Normalised(m.day, m.seconds + n);
    else {
        sqlite3_result_error(context, "Invalid procedure call: unknown interval", -1);
        return;
    }
    ResultDate(context, m);
}

// Access counts the boundaries crossed between the two dates, not whole periods elapsed.
void DateDiff(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    // The result is the second date minus the first, so it is negative when the second is earlier.
    Moment a, b;
    if (!ReadMoment(context, argv[1], a) || !ReadMoment(context, argv[2], b))
        return;
    std::string interval = LowerInterval(argv[0]);
    long long days = (b.day - a.day).count();
    AccessDate da = DateOf(a), db = DateOf(b);
    long long result = 0;
    // Only the year numbers count: from 2009/12/31 to 2010/01/01 is 1 although a single day has
    // passed.
    if (interval == "yyyy")
        result = db.year - da.year;
    else if (interval == "q")
        result = (db.year - da.year) * 4LL + (db.month - 1) / 3 - (da.month - 1) / 3;
    else if (interval == "m")
        result = (db.year - da.year) * 12LL + db.month - da.month;
    else if (interval == "d" || interval == "y")
        result = days;
    else if (interval == "w")
        result = days / 7;
    else if (interval == "ww")
        result =
            ((b.day - chr::days(WeekdayOf(b.day) - 1)) - (a.day - chr::days(WeekdayOf(a.day) - 1))).count() /
            7;
    else if (interval == "h")
        result = days * 24 + db.hour - da.hour;
    else if (interval == "n")
        result = (days * 24 + db.hour - da.hour) * 60 + db.minute - da.minute;
    else if (interval == "s")
        result = days * 86400 + b.seconds - a.seconds;
    else {
        sqlite3_result_error(context, "Invalid procedure call: unknown interval", -1);
        return;
    }
    sqlite3_result_int64(context, result);
}

// The interval must be in lower case already. An unknown one gives nothing, and the caller decides
// what that means.
std::optional<long long> DatePartOf(const std::string& interval, const Moment& m) {
    AccessDate d = DateOf(m);
    if (interval == "yyyy")
        return d.year;
    if (interval == "q")
        return (d.month - 1) / 3 + 1;
    if (interval == "m")
        return d.month;
    // Day of the year, counted from 1: 2009/02/01 is 32.
    if (interval == "y")
        return (m.day - chr::sys_days(chr::year(d.year) / 1 / 1)).count() + 1;
    if (interval == "d")
        return d.day;
    if (interval == "w")
        return WeekdayOf(m.day);
    // Week 1 is the one holding January 1, and a new week starts on each Sunday. 2009 began on a
    // Thursday, weekday 5: January 3 gives (2 + 5 - 1) / 7 + 1 = 1 and January 4 gives (3 + 5 - 1)
    // / 7 + 1 = 2.
    if (interval == "ww") {
        chr::sys_days first = chr::sys_days(chr::year(d.year) / 1 / 1);
        return ((m.day - first).count() + WeekdayOf(first) - 1) / 7 + 1;
    }
    if (interval == "h")
        return d.hour;
    if (interval == "n")
        return d.minute;
    if (interval == "s")
        return d.second;
    return std::nullopt;
}

void DatePart(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    Moment m;
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (!ReadMoment(context, argv[1], m))
        return;
    if (std::optional<long long> part = DatePartOf(LowerInterval(argv[0]), m))
        sqlite3_result_int64(context, *part);
    else
        sqlite3_result_error(context, "Invalid procedure call: unknown interval", -1);
}

// Year, Month, Day, Hour, Minute, Second and Weekday: DatePart with the interval as user data.
void FixedDatePart(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    Moment m;
    if (!ReadMoment(context, argv[0], m))
        return;
    // The interval comes from the function table. It must be one that DatePartOf knows, because
    // the result is used below without a test.
    const char* interval = static_cast<const char*>(sqlite3_user_data(context));
    sqlite3_result_int64(context, *DatePartOf(interval, m));
}

void Now(sqlite3_context* context, int, sqlite3_value**) {
    // Stored dates carry no seconds: Now is written in the same form so that it can be stored as it is.
    AccessDate now = LocalNow();
    now.second = 0;
    ResultText(context, FormatStoredDate(now));
}

void Today(sqlite3_context* context, int, sqlite3_value**) {
    AccessDate now = LocalNow();
    // Today is written as midnight with its time part, "2009/03/04 00:00", so it compares as text
    // with the stored dates.
    now.hour = now.minute = now.second = 0;
    ResultText(context, FormatStoredDate(now));
}

void TimeNow(sqlite3_context* context, int, sqlite3_value**) {
    AccessDate now = LocalNow();
    char text[16];
    // Seconds are kept here, unlike in Now. A text of this form is read back as a time alone, on
    // Access's day 0.
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", now.hour, now.minute, now.second);
    ResultText(context, text);
}

void CDate(sqlite3_context* context, int, sqlite3_value** argv) {
    Moment m;
    // Brings any readable date into the stored form: "3/4/2009 1:05 PM" becomes "2009/03/04
    // 13:05".
    if (ReadMoment(context, argv[0], m))
        ResultDate(context, m);
}

void DateValue(sqlite3_context* context, int, sqlite3_value** argv) {
    Moment m;
    if (!ReadMoment(context, argv[0], m))
        return;
    m.seconds = 0;
    ResultDate(context, m);
}

// Months and days outside their range carry over, as in Access: month 13 is January of the next year.
void DateSerial(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    int year = sqlite3_value_int(argv[0]);
    // The same split of two-digit years as in ReadDate: 29 is 2029, 30 is 1930.
    if (year >= 0 && year < 100)
        year += year < 30 ? 2000 : 1900;
    // Starts at January 1 and adds month - 1 and day - 1, which lets both run outside their range.
    // As the day is 1 while months are added, no short month cuts it. For 2009, 3, 0 it goes to
    // 2009/03/01 and one day back, to 2009/02/28.
    Moment m{chr::sys_days(chr::year(year) / 1 / 1), 0};
    m = AddMonths(m, sqlite3_value_int64(argv[1]) - 1);
    m.day += chr::days(sqlite3_value_int64(argv[2]) - 1);
    ResultDate(context, m);
}

// ---- Format -----------------------------------------------------------------------------------

const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, to match WeekdayOf less 1; the short names are the first three letters.
const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The position must not lie past the end of the text, or the unsigned subtraction would wrap
// round.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

// Access's date format codes: d dd ddd dddd, w, ww, m mm mmm mmmm (minutes after h or before s),
// q, y, yy yyyy, h hh, n nn, s ss, AM/PM am/pm A/P a/p, "literal text" and \x.
std::string FormatDate(const Moment& moment, std::string_view format) {
    AccessDate d = DateOf(moment);
    std::string out;
    // The whole format is searched for an AM/PM mark beforehand, because the hour usually stands
    // before the mark and has to know of it.
    bool twelveHour = false;
    for (size_t i = 0; i < format.size(); ++i)
        twelveHour = twelveHour || StartsWithNoCase(format, i, "AM/PM") || StartsWithNoCase(format, i, "A/P");
    // On a twelve-hour clock 0 and 12 both show as 12, and 13 as 1.
    int hour = twelveHour ? (d.hour % 12 == 0 ? 12 : d.hour % 12) : d.hour;
    // Tells whether the last code was an hour, so that a following m means minutes. "h:mm AM/PM"
    // at 13:05 gives "1:05 PM".
    bool afterHour = false;
    for (size_t i = 0; i < format.size();) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // The number of equal letters in a row, in any case, picks the form of the code: d, dd,
        // ddd or dddd.
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        if (format[i] == '"') {
            size_t close = format.find('"', i + 1);
            // An opening quote without a partner takes the rest of the format as literal text.
            close = close == std::string_view::npos ? format.size() : close;
            out += format.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (format[i] == '\\' && i + 1 < format.size()) {
            out += format[i + 1];
            i += 2;
            continue;
        }
        // Tested before the switch, which has no case for a and would copy the letters out as
        // text.
        if (StartsWithNoCase(format, i, "AM/PM") || StartsWithNoCase(format, i, "A/P")) {
            // The case of the mark's first letter in the format sets the case of the output.
            bool upper = std::isupper(static_cast<unsigned char>(format[i]));
            bool full = StartsWithNoCase(format, i, "AM/PM");
            std::string mark = d.hour < 12 ? (full ? "am" : "a") : (full ? "pm" : "p");
            if (upper)
                for (char& ch : mark)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            out += mark;
            i += full ? 5 : 3;
            continue;
        }
        switch (c) {
        case 'd':
            if (run == 1)
                out += std::to_string(d.day);
            else if (run == 2)
                out += TwoDigits(d.day);
            else if (run == 3)
                out += std::string(kDayNames[WeekdayOf(moment.day) - 1]).substr(0, 3);
            else
                out += kDayNames[WeekdayOf(moment.day) - 1];
            break;
        case 'm': {
            // Looks past separators to the next letter: in "m:ss" that is an s, so the m means
            // minutes. Three or more m are a month name wherever they stand.
            size_t next = i + run;
            while (next < format.size() && !std::isalpha(static_cast<unsigned char>(format[next])))
                ++next;
            bool minutes =
                run <= 2 && (afterHour || (next < format.size() && std::tolower(format[next]) == 's'));
            if (minutes)
                out += run == 1 ? std::to_string(d.minute) : TwoDigits(d.minute);
            else if (run == 1)
                out += std::to_string(d.month);
            else if (run == 2)
                out += TwoDigits(d.month);
            else if (run == 3)
                out += std::string(kMonthNames[d.month - 1]).substr(0, 3);
            else
                out += kMonthNames[d.month - 1];
            break;
        }
        case 'y':
            // A single y is the day of the year, not a short year.
            if (run == 1)
                out += std::to_string(*DatePartOf("y", moment));
            else if (run <= 3)
                out += TwoDigits(d.year % 100);
            else
                out += std::to_string(d.year);
            break;
        case 'q':
            out += std::to_string(*DatePartOf("q", moment));
            break;
        case 'w':
            // A single w is the weekday from 1 for Sunday, and longer runs give the week of the
            // year.
            out += std::to_string(run == 1 ? WeekdayOf(moment.day) : *DatePartOf("ww", moment));
            break;
        case 'h':
            out += run == 1 ? std::to_string(hour) : TwoDigits(hour);
            break;
        case 'n':
            out += run == 1 ? std::to_string(d.minute) : TwoDigits(d.minute);
            break;
        case 's':
            out += run == 1 ? std::to_string(d.second) : TwoDigits(d.second);
            break;
        default:
            // Separators such as "/" and letters that are no code are copied as they stand.
            out.append(format.substr(i, run));
            break;
        }
        // A separator leaves the flag alone, so the m in "hh:mm" still counts as following the
        // hour; any other letter code clears it, as the d in "hh dd/mm" does.
        if (c == 'h')
            afterHour = true;
        else if (std::isalpha(static_cast<unsigned char>(c)))
            afterHour = false;
        i += run;
    }
    return out;
}

// Tells a number format from a date format: it needs at least one 0 or # and may have no letter
// outside quotes and escapes. "0.00" passes, "yyyy/mm/dd" does not, and 0 "kg" passes because its
// letters are quoted.
bool IsNumberFormat(std::string_view format) {
    bool placeholder = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"') {
            size_t close = format.find('"', i + 1);
            i = close == std::string_view::npos ? format.size() : close;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#') {
            placeholder = true;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return placeholder;
}

// Number formats: 0 a digit always shown, # a digit shown when there is one, "." the decimal point,
// "," between placeholders groups thousands, % shows a hundredth; a second section after ";" is
// used for negative numbers. Literal text around the placeholders stays.
std::string FormatNumber(double number, std::string_view format) {
    std::string_view section = format.substr(0, format.find(';'));
    bool negativeSection = false;
    // An empty second section counts as none, and the first is used with a minus sign. With a real
    // one the sign is left to its literals: -5 in "0.00;(0.00)" gives "(5.00)".
    if (number < 0 && format.find(';') != std::string_view::npos) {
        std::string_view rest = format.substr(format.find(';') + 1);
        rest = rest.substr(0, rest.find(';'));
        if (!rest.empty()) {
            section = rest;
            negativeSection = true;
        }
    }
    // The placeholders are found outside "quoted" and \escaped literal text.
    size_t first = std::string_view::npos, last = std::string_view::npos;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            size_t close = section.find('"', i + 1);
            i = close == std::string_view::npos ? section.size() : close;
        } else if (c == '\\') {
            // Skips the escaped character, so a 0 or # after a backslash is not taken for a
            // placeholder.
            ++i;
        } else if (c == '0' || c == '#' || (c == '.' && first == std::string_view::npos)) {
            first = std::min(first, i);
            if (c != '.')
                last = i;
        }
    }
    // A format without a digit placeholder gives the plain number.
    if (first == std::string_view::npos || last == std::string_view::npos)
        return NumberText(number);
    std::string_view body = section.substr(first, last - first + 1);
    // Turns the text around the number into output: quotes are taken off, and a backslash gives
    // way to the character after it.
    auto literal = [](std::string_view text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"') {
                size_t close = text.find('"', i + 1);
                close = close == std::string_view::npos ? text.size() : close;
                out += text.substr(i + 1, close - i - 1);
                i = close;
            } else if (text[i] == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else {
                out += text[i];
            }
        }
        return out;
    };
    std::string prefix = literal(section.substr(0, first)), suffix = literal(section.substr(last + 1));
    double value = std::fabs(number);
    // The % itself stays in the literal text: 0.256 in "0.00%" becomes 25.6 and then "25.60%".
    if (section.find('%') != std::string_view::npos)
        value *= 100;
    size_t point = body.find('.');
    std::string_view intPart = body.substr(0, point), fracPart;
    if (point != std::string_view::npos)
        fracPart = body.substr(point + 1);
    // Each 0 left of the point asks for one more digit at least. Right of it, 0 and # together set
    // how many decimals are rounded to, while only the 0s must stay.
    int minInt = 0, maxFrac = 0, minFrac = 0;
    bool grouping = intPart.find(',') != std::string_view::npos;
    for (char c : intPart)
        minInt += c == '0';
    for (char c : fracPart) {
        maxFrac += c == '0' || c == '#';
        minFrac += c == '0';
    }
    // The largest double has 309 digits before the point, and snprintf cuts off whatever would not
    // fit.
    char digits[400];
    std::snprintf(digits, sizeof(digits), "%.*f", maxFrac, value);
    std::string text = digits;
    std::string whole = text.substr(0, text.find('.'));
    std::string frac = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
    // Trailing zeros go down to the number the format insists on: 2.5 in "0.##" is first "2.50",
    // then "2.5".
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    // Without a 0 before the point no lone zero is shown: 0.5 in "#.00" gives ".50".
    if (whole == "0" && minInt == 0)
        whole.clear();
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    // Commas go in from the right, so the positions still to come do not move: "1234567" becomes
    // "1234,567" and then "1,234,567".
    if (grouping)
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<size_t>(i), ",");
    std::string out = whole;
    // The point goes when no decimals are left and none are demanded: 3 in "0.#" gives "3", not
    // "3.".
    if (point != std::string_view::npos && (!frac.empty() || minFrac > 0 || fracPart.empty()))
        out += "." + frac;
    // Looks at the rounded digits, so -0.001 in "0.00" gives "0.00" without a minus sign.
    bool showsNonZero = std::strtod(text.c_str(), nullptr) != 0;
    std::string sign = number < 0 && !negativeSection && showsNonZero ? "-" : "";
    return sign + prefix + out + suffix;
}

// Maps a format name to its code. An empty code means the value is written in its default way, and
// Format then goes by the name to tell a date from a number.
struct NamedFormat {
    const char* name;
    const char* format;
};

// Named formats in the order the stored dates use, so that a formatted date still sorts as text.
constexpr NamedFormat kNamedFormats[] = {
    {"General Date", ""},         {"Long Date", "dddd d mmmm yyyy"},
    {"Medium Date", "dd-mmm-yy"}, {"Short Date", "yyyy/mm/dd"},
    {"Long Time", "hh:nn:ss"},    {"Medium Time", "hh:nn AM/PM"},
    {"Short Time", "hh:nn"},      {"General Number", ""},
    {"Currency", "#,##0.00"},     {"Fixed", "0.00"},
    {"Standard", "#,##0.00"},     {"Percent", "0.00%"},
};

// Tries the kinds of format in a fixed order: named formats are replaced by their codes, then come
// the word pairs, the empty format, number formats and last the date formats. A number whose
// format has date letters gets that far and is read as an Access date number.
void Format(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    std::string format = argc > 1 && !IsNull(argv[1]) ? std::string(TextOf(argv[1])) : std::string();
    std::optional<double> number = NumberOf(argv[0]);
    std::string named;
    for (const NamedFormat& entry : kNamedFormats) {
        // The start and the equal length together make this a whole comparison without regard to
        // case.
        if (StartsWithNoCase(format, 0, entry.name) && format.size() == std::string_view(entry.name).size()) {
            named = entry.name;
            format = entry.format;
        }
    }
    // Taken out before the number test, since their letters would make them date formats. Any
    // number but 0, so -1 as well, gives the word before the slash, and 0 the one after it.
    if (number && (StartsWithNoCase(format, 0, "Yes/No") || StartsWithNoCase(format, 0, "True/False") ||
                   StartsWithNoCase(format, 0, "On/Off"))) {
        std::string_view pair(format);
        size_t slash = pair.find('/');
        ResultText(context, std::string(*number != 0 ? pair.substr(0, slash) : pair.substr(slash + 1)));
        return;
    }
    if (format.empty()) {
        // The name has to be asked because its code is empty, like that of "General Number". Only
        // here can an unreadable date raise an error.
        if (named == "General Date") {
            Moment m;
            if (ReadMoment(context, argv[0], m))
                ResultDate(context, m);
            return;
        }
        ResultText(context, number && sqlite3_value_type(argv[0]) != SQLITE_TEXT
                                ? NumberText(*number)
                                : std::string(TextOf(argv[0])));
        return;
    }
    if (number && IsNumberFormat(format)) {
        ResultText(context, FormatNumber(*number, format));
        return;
    }
    // An empty date text shows as an empty text, not as NULL as in the other date functions.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && TextOf(argv[0]).empty()) {
        ResultText(context, "");
        return;
    }
    std::optional<Moment> moment = MomentOfValue(argv[0]);
    // A text that is no date comes back unchanged instead of raising an error.
    if (!moment) {
        ResultText(context, std::string(TextOf(argv[0])));
        return;
    }
    ResultText(context, FormatDate(*moment, format));
}

// ---- texts and numbers ------------------------------------------------------------------------

void Val(sqlite3_context* context, int, sqlite3_value** argv) {
    // A number keeps its integer or float type; only other values go through the scan in ValOf.
    if (IsNull(argv[0]))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        sqlite3_result_value(context, argv[0]);
    else
        ResultNumber(context, ValOf(TextOf(argv[0])));
}

// Nz without a second value gives an empty text, as in an Access query.
void Nz(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (!IsNull(argv[0]))
        sqlite3_result_value(context, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(context, argv[1]);
    else
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
}

void ChangeCase(sqlite3_context* context, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    CString text(TextOf(argv[0]));
    // One function serves UCase and LCase: a user data pointer means upper case, and its absence
    // lower case.
    if (sqlite3_user_data(context))
        text.MakeUpper();
    else
        text.MakeLower();
    ResultText(context, text.str());
}

// Byte offset of the character at index (0-based) in UTF-8 text, or the text's size.
size_t ByteOfChar(std::string_view text, long long index) {
    // Steps over a lead byte and then its continuation bytes, which look like 10xxxxxx, so a
    // character is never cut in two. An index of 0 or less gives 0.
    size_t i = 0;
    for (long long n = 0; i < text.size() && n < index; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// Counts the bytes that are not continuation bytes, which in UTF-8 is one for each character.
long long CharCount(std::string_view text) {
    long long n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// AccessLeft and AccessRight: SQLite's parser reads Left and Right as join words, so the SQL rewrite
// calls these instead.
void LeftRight(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // The length counts characters, not bytes; ByteOfChar turns it into a cut position.
    long long n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        sqlite3_result_error(context, "Invalid procedure call: negative length", -1);
        return;
    }
    std::string_view text = TextOf(argv[0]);
    bool right = sqlite3_user_data(context) != nullptr;
    long long count = CharCount(text);
    // The last n characters are what remains after skipping count - n: 2 from the right of "abcd"
    // skips 2 and gives "cd". A length beyond the text gives all of it on either side.
    if (right)
        text = text.substr(ByteOfChar(text, count > n ? count - n : 0));
    else
        text = text.substr(0, ByteOfChar(text, n));
    ResultText(context, std::string(text));
}

// InStr([start,] text, sought): 1-based character position, 0 when not found; compares without
// regard to case like the rest of Access's text comparisons.
void InStr(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    long long start = argc == 3 ? sqlite3_value_int64(argv[0]) : 1;
    if (start < 1) {
        sqlite3_result_error(context, "Invalid procedure call: start below 1", -1);
        return;
    }
    // Counted from the end of the arguments, because the optional start comes first and shifts the
    // other two.
    CString text(TextOf(argv[argc - 2])), sought(TextOf(argv[argc - 1]));
    text.MakeLower();
    sought.MakeLower();
    if (start > CharCount(text.view())) {
        sqlite3_result_int64(context, sought.IsEmpty() && start == CharCount(text.view()) + 1 ? start : 0);
        return;
    }
    // The search runs on bytes and the answer is in characters. With start 3, "b" in "ABCabc" is
    // sought from byte 2 and found at byte 4; four characters stand before it, so the result is 5.
    size_t at = text.str().find(sought.str(), ByteOfChar(text.view(), start - 1));
    sqlite3_result_int64(context, at == std::string::npos ? 0 : CharCount(text.view().substr(0, at)) + 1);
}

void Space(sqlite3_context* context, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    long long n = sqlite3_value_int64(argv[0]);
    // A negative count gives an empty text, and a million blanks is the most that is made.
    ResultText(context, std::string(static_cast<size_t>(n > 0 ? std::min(n, 1000000LL) : 0), ' '));
}

void CStr(sqlite3_context* context, int, sqlite3_value** argv) {
    int type = sqlite3_value_type(argv[0]);
    // NULL is an error here, while Str and most of the other functions pass it on as NULL.
    if (type == SQLITE_NULL)
        sqlite3_result_error(context, "Invalid use of Null", -1);
    else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        ResultText(context, NumberText(sqlite3_value_double(argv[0])));
    else
        ResultText(context, std::string(TextOf(argv[0])));
}

// Str leaves room for the sign: a number that is not negative starts with a blank.
void Str(sqlite3_context* context, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    std::optional<double> number = NumberOf(argv[0]);
    if (!number) {
        sqlite3_result_error(context, "Type mismatch: not a number", -1);
        return;
    }
    // 5 gives " 5" and -5 gives "-5".
    ResultText(context, (*number >= 0 ? " " : "") + NumberText(*number));
}

// The counterpart of ReadMoment for numbers, except that NULL is an error. On false the result is
// already set and the caller must return.
bool ReadNumber(sqlite3_context* context, sqlite3_value* value, double& number) {
    if (IsNull(value)) {
        sqlite3_result_error(context, "Invalid use of Null", -1);
        return false;
    }
    std::optional<double> read = NumberOf(value);
    if (!read) {
        sqlite3_result_error(context, "Type mismatch: not a number", -1);
        return false;
    }
    number = *read;
    return true;
}

// CLng and CInt round halves to the even neighbour, as Access does; the user data holds the limit.
void CWhole(sqlite3_context* context, int, sqlite3_value** argv) {
    double number;
    if (!ReadNumber(context, argv[0], number))
        return;
    double rounded = std::nearbyint(number); // the default rounding mode rounds halves to even
    // User data is set for CInt only, which picks the 16-bit limit; CLng has the 32-bit one.
    double limit = sqlite3_user_data(context) ? 32767.0 : 2147483647.0;
    // Tested after rounding, and the lower bound reaches one further: CInt takes 32767.4 as 32767
    // but refuses 32767.5, which rounds to 32768, while -32768 is still accepted.
    if (rounded > limit || rounded < -limit - 1) {
        sqlite3_result_error(context, "Overflow", -1);
        return;
    }
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(rounded));
}

void CDbl(sqlite3_context* context, int, sqlite3_value** argv) {
    double number;
    // The result is a float even for a whole number, which ResultNumber would have made an
    // integer.
    if (ReadNumber(context, argv[0], number))
        sqlite3_result_double(context, number);
}

// Int goes down to the whole number below, Fix towards 0: they differ for negative numbers.
void IntFix(sqlite3_context* context, int, sqlite3_value** argv) {
    // NULL is answered before ReadNumber can turn it into an error, so Int and Fix give NULL for
    // it.
    if (IsNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    double number;
    if (!ReadNumber(context, argv[0], number))
        return;
    // User data marks Fix: for -2.5, Int gives -3 and Fix gives -2.
    ResultNumber(context, sqlite3_user_data(context) ? std::trunc(number) : std::floor(number));
}

// One row of the table that the entry point registers with SQLite.
struct Function {
    const char* name;
    // The exact argument count. SQLite picks a function by name and count, so one with optional
    // arguments has a row for each count it accepts.
    int args;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
    // Handed to the function on each call as its user data. SQLite keeps only the pointer, so it
    // must point to something that lives as long as the module.
    const void* data = nullptr;
    // Set for functions whose result depends on the clock; they are registered without the
    // deterministic flag.
    bool changesWithTime = false;
};

// Only the addresses of these are used, as a non-null mark in the user data; no function reads the
// values.
const char kUpper = 1, kRight = 1, kFix = 1, kShort = 1;

// SQLite matches names without regard to case. An entry with a fixed count is preferred to a
// built-in that takes any number, so Date without arguments is the one here, while SQLite's own
// date() still serves calls with arguments.
const Function kFunctions[] = {
    {"Val", 1, Val},
    {"Nz", 1, Nz},
    {"Nz", 2, Nz},
    {"Format", 1, Format},
    {"Format", 2, Format},
    {"Now", 0, Now, nullptr, true},
    {"Date", 0, Today, nullptr, true},
    {"Time", 0, TimeNow, nullptr, true},
    {"DateAdd", 3, DateAdd},
    {"DateDiff", 3, DateDiff},
    {"DateDiff", 4, DateDiff},
    {"DateDiff", 5, DateDiff},
    {"DatePart", 2, DatePart},
    {"DatePart", 3, DatePart},
    {"DatePart", 4, DatePart},
    {"Year", 1, FixedDatePart, "yyyy"},
    {"Month", 1, FixedDatePart, "m"},
    {"Day", 1, FixedDatePart, "d"},
    {"Hour", 1, FixedDatePart, "h"},
    {"Minute", 1, FixedDatePart, "n"},
    {"Second", 1, FixedDatePart, "s"},
    {"Weekday", 1, FixedDatePart, "w"},
    {"CDate", 1, CDate},
    {"DateValue", 1, DateValue},
    {"DateSerial", 3, DateSerial},
    {"UCase", 1, ChangeCase, &kUpper},
    {"LCase", 1, ChangeCase},
    {"AccessLeft", 2, LeftRight},
    {"AccessRight", 2, LeftRight, &kRight},
    {"InStr", 2, InStr},
    {"InStr", 3, InStr},
    {"Space", 1, Space},
    {"CStr", 1, CStr},
    {"Str", 1, Str},
    {"CLng", 1, CWhole},
    {"CInt", 1, CWhole, &kShort},
    {"CDbl", 1, CDbl},
    {"Int", 1, IntFix},
    {"Fix", 1, IntFix, &kFix},
};

} // namespace

// SQLite calls this under its default entry point name each time a connection loads the module,
// and the functions are added to that connection alone.
extern "C" int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    // Every connection that loads the module hands the same table, and connections of several
    // threads load it at once: the table is set once, not written again under their feet.
    static std::once_flag apiSet;
    std::call_once(apiSet, [api] { SQLITE_EXTENSION_INIT2(api); });
    for (const Function& f : kFunctions) {
        // The deterministic flag lets SQLite compute a call with constant arguments once and reuse
        // the result, and allows the function in indexes. Now, Date and Time must not promise
        // that.
        int flags = SQLITE_UTF8 | (f.changesWithTime ? 0 : SQLITE_DETERMINISTIC);
        int rc = sqlite3_create_function(db, f.name, f.args, flags, const_cast<void*>(f.data), f.call,
                                         nullptr, nullptr);
        // The first failure ends the load. The message is made with sqlite3_mprintf because SQLite
        // releases it with its own sqlite3_free.
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("cannot add the function %s", f.name);
            return rc;
        }
    }
    return SQLITE_OK;
}
