#pragma once
// CTime counts seconds since 1970 and reads local time through TZ. COleDateTime counts days since
// 1899-12-30 as a double whose fraction is the time of day; before that day the whole part goes
// negative but the fraction still counts forward from midnight, so 1899-12-29 12:00 is -1.5.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <compare>
#include <ctime>

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(std::time_t seconds) : m_span(seconds) {}
    CTimeSpan(long days, int hours, int minutes, int seconds);

    std::time_t GetTimeSpan() const { return m_span; }
    long GetDays() const { return static_cast<long>(m_span / 86400); }
    long GetTotalHours() const { return static_cast<long>(m_span / 3600); }
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    long GetTotalMinutes() const { return static_cast<long>(m_span / 60); }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    std::time_t GetTotalSeconds() const { return m_span; }
    int GetSeconds() const { return static_cast<int>(m_span - GetTotalMinutes() * 60); }

    // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
    CString Format(const char* format) const;

    CTimeSpan operator+(CTimeSpan other) const { return m_span + other.m_span; }
    CTimeSpan operator-(CTimeSpan other) const { return m_span - other.m_span; }
    CTimeSpan operator-() const { return -m_span; }
    CTimeSpan& operator+=(CTimeSpan other) {
        m_span += other.m_span;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan other) {
        m_span -= other.m_span;
        return *this;
    }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    std::time_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(std::time_t time) : m_time(time) {}
    // Local time; dst -1 lets the zone rules decide, as MFC's default does.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    std::time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday
    std::tm GetLocalTm() const;
    std::tm GetGmtTm() const;

    // strftime codes, in local time and in UTC.
    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    CTime operator+(CTimeSpan span) const { return m_time + span.GetTimeSpan(); }
    CTime operator-(CTimeSpan span) const { return m_time - span.GetTimeSpan(); }
    CTimeSpan operator-(CTime other) const { return m_time - other.m_time; }
    CTime& operator+=(CTimeSpan span) {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span) {
        m_time -= span.GetTimeSpan();
        return *this;
    }
    auto operator<=>(const CTime&) const = default;

private:
    std::time_t m_time = 0;
};

using DATE = double;

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    // Explicit so that "date + 1.0" stays plain DATE arithmetic instead of becoming ambiguous.
    explicit COleDateTimeSpan(double days) : m_span(days) {}
    COleDateTimeSpan(long days, int hours, int minutes, int seconds);

    // The parts count whole seconds, rounded, and carry the sign of the span.
    long GetDays() const;
    long GetHours() const;
    long GetMinutes() const;
    long GetSeconds() const;
    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    void SetDateTimeSpan(long days, int hours, int minutes, int seconds);

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const;
    bool operator==(const COleDateTimeSpan& other) const { return m_span == other.m_span; }
    auto operator<=>(const COleDateTimeSpan& other) const { return m_span <=> other.m_span; }

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;

private:
    long long TotalRoundedSeconds() const;
};

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date);
    COleDateTime(const CTime& time) { *this = time; }
    COleDateTime(std::time_t time) { *this = CTime(time); }
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    COleDateTime& operator=(const CTime& time);
    COleDateTime& operator=(DATE date);

    static COleDateTime GetCurrentTime();

    operator DATE() const { return m_dt; }
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // 0 when the parts make a date in 100-01-01 .. 9999-12-31; otherwise 1 and the status is invalid.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    // -1 when the date is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday
    int GetDayOfYear() const; // 1 = 1 January
    // The date as a struct tm, with tm_wday and tm_yday filled; false when not valid.
    bool GetAsTm(std::tm& tm) const;

    // strftime codes on the date as it stands, no time zone involved; "" when not valid.
    CString Format(const char* format) const;

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTimeSpan operator-(const COleDateTime& other) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }

    // Ordered by the moment, not by the raw double: -1.75 (1899-12-29 18:00) comes after -1.25 (06:00).
    bool operator==(const COleDateTime& other) const { return m_dt == other.m_dt; }
    bool operator!=(const COleDateTime& other) const { return m_dt != other.m_dt; }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};
