#pragma once
// Dates as the order database keeps them: texts "%Y/%m/%d %H:%M", which compare in time order as
// strings. Shared by the SQL rewrite (#date# literals) and the SQLite extension (Now, DateAdd...).
#include <optional>
#include <string>
#include <string_view>

struct AccessDate {
    int year = 1899, month = 12, day = 30; // a time alone falls on Access's day 0
    int hour = 0, minute = 0, second = 0;
};

// The forms Access reads: y/m/d and y-m-d (an ISO "T" before the time too), the US m/d/y, d-mmm-y
// and mmm d, y, with a two-digit year taken as 2000-2029 or 1930-1999; each with an optional time
// h:nn[:ss] [AM|PM]; or a time alone. Nothing for any other text or an impossible date.
std::optional<AccessDate> ParseAccessDate(std::string_view text);

// "%Y/%m/%d %H:%M", with ":%S" added only when the seconds are not 0.
std::string FormatStoredDate(const AccessDate& date);
