#pragma once

#include <cstdint>
#include <iosfwd>

#include "String.h"

// Calendar time of a scenario, to the minute. The calendar has no leap years:
// February always has 28 days.
class Date
{
public:
    Date() = default;
    // The values as given, except that a negative year becomes 0.
    Date(int year, int month, int day, int hour, int minute);

    bool operator==(const Date& other) const;
    bool operator<=(const Date& other) const;
    bool operator<(const Date& other) const;

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    int Hour() const { return m_hour; }
    int Minute() const { return m_minute; }

    // Moves the date on by n minutes (back for a negative n), carrying into
    // hours, days, months and years as often as needed.
    void AddMinutes(int n);

    // Minutes since the start of year 0; only differences between two dates
    // mean anything.
    std::int64_t TotalMinutes() const;

    // Whether every field lies in its range: year 0..9999, month 1..12, day
    // 1..the month's length, hour 0..23, minute 0..59.
    bool IsValidDate() const;

    // "07:05".
    static String TimeText(int hour, int minute);
    // "07:05 3 June 1950".
    String LongText() const;
    // "07:05 3/6/1950".
    String ShortText() const;

    // Five integers: year month day hour minute. A date outside the ranges of
    // IsValidDate fails the stream; a failed read leaves the date unchanged.
    std::istream& Read(std::istream& in);
    // The five integers separated by single blanks.
    std::ostream& Write(std::ostream& out) const;

    static int MonthLength(int month);

protected:
    int m_year = 0;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
};
