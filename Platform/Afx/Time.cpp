/*
 * Turns two kinds of time value into calendar parts and text. Second counts go through the C
 * library's tm conversions, while day counts held as doubles go through the day arithmetic here
 * and involve no time zone. Both meet in std::tm, which FormatTm hands to strftime. Sums,
 * differences and ordering of day counts first map the double onto a straight line, and a bad
 * status on either operand carries into the result.
 */
#include "Platform/Afx/Time.h"

#include "Platform/Afx/Clock.h"

#include <cmath>
#include <string>

namespace {

CString FormatTm(const char* format, const std::tm& tm) {
    if (format == nullptr || *format == '\0')
        return CString();
    // strftime gives 0 both for "too small" and for an empty result, so the buffer is bounded.
    std::string buffer(64 + 4 * std::char_traits<char>::length(format), '\0');
    // The buffer grows fourfold between tries, so "%Y" starts at 72 bytes and stops at 73728. A
    // format whose result really is empty fails all six tries and gives the empty string.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const size_t n = std::strftime(buffer.data(), buffer.size(), format, &tm);
        if (n > 0) {
            buffer.resize(n);
            return CString(std::move(buffer));
        }
        buffer.resize(buffer.size() * 4);
    }
    return CString();
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years start in March here, which puts the leap day last; January and February belong to the
    // year before.
    y -= m <= 2;
    // C++ division truncates toward zero, so negative years are shifted by 399 to round down and
    // keep yoe within 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    // Same rounding down as in DaysFromCivil: doe must stay within 0..146096, as it is unsigned.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of doe before dividing; otherwise the last days of a long cycle
    // would spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March: 0 gives 3, and 10 gives 1. The next line then moves January and
    // February back into the following civil year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Works out to -25569; adding it to an OLE day number gives days since 1970, and subtracting it
// goes the other way.
const long long kOleEpoch = DaysFromCivil(1899, 12, 30);
// Whole parts from 100-01-01 (-657434) to 9999-12-31 (2958465); the fraction may add a day's time
// in either direction, so the bounds are exclusive one day further out.
constexpr DATE kBeforeMinDate = -657435;
constexpr DATE kAfterMaxDate = 2958466;

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12, since it indexes the table unchecked; SetDateTime tests the month first.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The OLE value as a point on a straight line (negative dates have a forward-running fraction),
// and back. Arithmetic and ordering happen on the line.
double LinearFromDate(DATE dt) {
    if (dt >= 0)
        return dt;
    // For -1.5, whole is -1 and the result -0.5, half a day before the epoch. Values between -1
    // and 0 land on the positive side: -0.5 and 0.5 name the same moment.
    const double whole = std::ceil(dt);
    return whole - (dt - whole);
}

DATE DateFromLinear(double value) {
    if (value >= 0)
        return value;
    // Undoes the mapping: -0.5 has the floor -1 and becomes -1.5.
    const double whole = std::floor(value);
    return whole + (whole - value);
}

bool IsValidDate(DATE dt) {
    // NaN and the infinities are turned away along with dates out of range.
    return std::isfinite(dt) && dt > kBeforeMinDate && dt < kAfterMaxDate;
}

} // namespace

// The cast comes first so that the whole sum is done in time_t. Parts need not be in their usual
// range: 90 minutes reads back as 1 hour and 30 minutes.
CTimeSpan::CTimeSpan(long days, int hours, int minutes, int seconds)
    : m_span(((static_cast<std::time_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

CString CTimeSpan::Format(const char* format) const {
    CString out;
    for (const char* p = format ? format : ""; *p != '\0'; ++p) {
        // A percent sign at the very end has no code after it and is copied as it is.
        if (*p != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'D':
            out.AppendFormat("%ld", GetDays());
            break;
        case 'H':
            out.AppendFormat("%02d", GetHours());
            break;
        case 'M':
            out.AppendFormat("%02d", GetMinutes());
            break;
        case 'S':
            out.AppendFormat("%02d", GetSeconds());
            break;
        // Covers "%%" and also unknown codes, which lose their percent sign: "%x" gives "x".
        default:
            out += *p;
        }
    }
    return out;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = dst;
    m_time = afx::MakeLocalTime(tm);
}

CTime CTime::GetCurrentTime() {
    return CTime(afx::NowTimeT());
}

std::tm CTime::GetLocalTm() const {
    return afx::LocalTm(m_time);
}

std::tm CTime::GetGmtTm() const {
    std::tm tm{};
    gmtime_r(&m_time, &tm);
    return tm;
}

int CTime::GetYear() const {
    return GetLocalTm().tm_year + 1900;
}
int CTime::GetMonth() const {
    return GetLocalTm().tm_mon + 1;
}
int CTime::GetDay() const {
    return GetLocalTm().tm_mday;
}
int CTime::GetHour() const {
    return GetLocalTm().tm_hour;
}
int CTime::GetMinute() const {
    return GetLocalTm().tm_min;
}
int CTime::GetSecond() const {
    return GetLocalTm().tm_sec;
}
int CTime::GetDayOfWeek() const {
    return GetLocalTm().tm_wday + 1;
}

CString CTime::Format(const char* format) const {
    return FormatTm(format, GetLocalTm());
}
CString CTime::FormatGmt(const char* format) const {
    return FormatTm(format, GetGmtTm());
}

COleDateTimeSpan::COleDateTimeSpan(long days, int hours, int minutes, int seconds) {
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(long days, int hours, int minutes, int seconds) {
    m_span = days + (hours + (minutes + seconds / 60.0) / 60.0) / 24.0;
    m_status = valid;
}

long long COleDateTimeSpan::TotalRoundedSeconds() const {
    // Rounds once for all the parts, so an hour stored as a fraction just under 1/24 reads 1:00:00
    // and not 0:59:59. The remainders keep the sign: -90 seconds gives minutes -1 and seconds -30.
    return std::llround(m_span * 86400.0);
}
long COleDateTimeSpan::GetDays() const {
    return static_cast<long>(TotalRoundedSeconds() / 86400);
}
long COleDateTimeSpan::GetHours() const {
    return static_cast<long>(TotalRoundedSeconds() / 3600 % 24);
}
long COleDateTimeSpan::GetMinutes() const {
    return static_cast<long>(TotalRoundedSeconds() / 60 % 60);
}
long COleDateTimeSpan::GetSeconds() const {
    return static_cast<long>(TotalRoundedSeconds() % 60);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const {
    // The constructor marks the sum valid, so the operands' status has to be applied afterwards; a
    // null operand also yields invalid.
    COleDateTimeSpan sum(m_span + other.m_span);
    if (m_status != valid || other.m_status != valid)
        sum.m_status = invalid;
    return sum;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const {
    return *this + -other;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const {
    COleDateTimeSpan negated(-m_span);
    // Subtraction is built on negation, so without this copy an invalid right operand would pass
    // as valid.
    negated.m_status = m_status;
    return negated;
}

COleDateTime::COleDateTime(DATE date) {
    *this = date;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime& COleDateTime::operator=(DATE date) {
    m_dt = date;
    // The number is kept even when it is out of range; only the status tells.
    m_status = IsValidDate(date) ? valid : invalid;
    return *this;
}

COleDateTime& COleDateTime::operator=(const CTime& time) {
    // Takes over the local wall-clock parts; the zone itself is not kept.
    const std::tm tm = time.GetLocalTm();
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return *this;
}

COleDateTime COleDateTime::GetCurrentTime() {
    return COleDateTime(CTime::GetCurrentTime());
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The order matters: the month is known to be 1..12 before DaysInMonth uses it.
    const bool ok = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
                    minute <= 59 && second >= 0 && second <= 59;
    if (!ok) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    const auto days = static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpoch);
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the fraction is subtracted to push the double away from zero: 1899-12-29
    // 12:00 is day -1 with 0.5, stored as -1.5.
    m_dt = days >= 0 ? days + fraction : days - fraction;
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsTm(std::tm& tm) const {
    // m_dt and m_status are public and can be set apart from each other, so the range is tested
    // again. On failure tm is left untouched.
    if (m_status != valid || !IsValidDate(m_dt))
        return false;
    // The whole part names the day, rounding toward zero; the fraction, taken as it stands, is the
    // time of day. Rounding to the second may roll over into the next day.
    auto dayNumber = static_cast<long long>(m_dt);
    long long seconds = std::llround(std::fabs(m_dt - static_cast<double>(dayNumber)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        // Adding one is right on both sides of the epoch, as day numbers rise with time: 0.999999
        // becomes day 1 at 00:00:00.
        ++dayNumber;
    }
    const long long civil = dayNumber + kOleEpoch;
    int year = 0, month = 0, day = 0;
    CivilFromDays(civil, year, month, day);
    tm = std::tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = static_cast<int>(seconds / 3600);
    tm.tm_min = static_cast<int>(seconds / 60 % 60);
    tm.tm_sec = static_cast<int>(seconds % 60);
    // The second % 7 is for days before 1970, where the first may be negative: -25569 gives -1,
    // then 6, a Saturday.
    tm.tm_wday = static_cast<int>(((civil + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(civil - DaysFromCivil(year, 1, 1));
    tm.tm_isdst = -1;
    return true;
}

namespace {
// The offset is added only on success, so a failed year reads -1 and not 1899.
int Part(const COleDateTime& dt, int std::tm::*field, int offset) {
    std::tm tm{};
    return dt.GetAsTm(tm) ? tm.*field + offset : -1;
}
} // namespace

int COleDateTime::GetYear() const {
    return Part(*this, &std::tm::tm_year, 1900);
}
int COleDateTime::GetMonth() const {
    return Part(*this, &std::tm::tm_mon, 1);
}
int COleDateTime::GetDay() const {
    return Part(*this, &std::tm::tm_mday, 0);
}
int COleDateTime::GetHour() const {
    return Part(*this, &std::tm::tm_hour, 0);
}
int COleDateTime::GetMinute() const {
    return Part(*this, &std::tm::tm_min, 0);
}
int COleDateTime::GetSecond() const {
    return Part(*this, &std::tm::tm_sec, 0);
}
int COleDateTime::GetDayOfWeek() const {
    return Part(*this, &std::tm::tm_wday, 1);
}
int COleDateTime::GetDayOfYear() const {
    return Part(*this, &std::tm::tm_yday, 1);
}

CString COleDateTime::Format(const char* format) const {
    std::tm tm{};
    return GetAsTm(tm) ? FormatTm(format, tm) : CString();
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    // Adding to the raw double would go wrong before the epoch: -1.25 (06:00) plus half a day must
    // give -1.75 (18:00), not -0.75. The DATE constructor also marks a sum out of range invalid.
    COleDateTime sum(DateFromLinear(LinearFromDate(m_dt) + span.m_span));
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid)
        sum.m_status = invalid;
    return sum;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const {
    return *this + -span;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    // From -1.25 to 0.25 is one day on the line, though the raw doubles differ by 1.5.
    COleDateTimeSpan difference(LinearFromDate(m_dt) - LinearFromDate(other.m_dt));
    if (m_status != valid || other.m_status != valid)
        difference.m_status = COleDateTimeSpan::invalid;
    return difference;
}

bool COleDateTime::operator<(const COleDateTime& other) const {
    return LinearFromDate(m_dt) < LinearFromDate(other.m_dt);
}
