/*
 * Does calendar arithmetic, comparison and text output for a date held as five separate fields.
 * AddMinutes and TotalMinutes turn the fields into a count of minutes with the same month table
 * and a fixed 365-day year, so the two agree on how far apart valid dates lie. AddMinutes then
 * splits the count back into fields. Fields may be out of range until IsValidDate is asked, which
 * Read does before it accepts a date.
 */
#include "Date.h"

#include <climits>
#include <cstdio>
#include <istream>
#include <ostream>
#include <tuple>

#include "GameNames.h"

namespace
{

constexpr int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int DaysPerYear = 365;
constexpr int MinutesPerDay = 24 * 60;
constexpr int MaximumYear = 9999;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division rounds towards zero, so -1 / 1440 is 0. Stepping down to -1 when the signs
    // differ keeps the remainder from 0 to 1439, which moving back in time needs.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A month index that is safe for the tables, for dates built out of range.
int MonthIndex(int month)
{
    if (month < 1)
        return 0;
    if (month > 12)
        return 11;
    return month - 1;
}

}  // namespace

Date::Date(int year, int month, int day, int hour, int minute)
    : m_year(year < 0 ? 0 : year), m_month(month), m_day(day), m_hour(hour), m_minute(minute)
{
}

bool Date::operator==(const Date& other) const
{
    return m_year == other.m_year && m_month == other.m_month && m_day == other.m_day && m_hour == other.m_hour &&
           m_minute == other.m_minute;
}

bool Date::operator<=(const Date& other) const
{
    // The tuples compare from year down to minute, so a later field counts only when all earlier
    // ones are equal.
    return std::tie(m_year, m_month, m_day, m_hour, m_minute) <=
           std::tie(other.m_year, other.m_month, other.m_day, other.m_hour, other.m_minute);
}

bool Date::operator<(const Date& other) const
{
    return *this <= other && !(*this == other);
}

int Date::MonthLength(int month)
{
    if (month < 1 || month > 12)
        return 0;
    return MonthLengths[month - 1];
}

void Date::AddMinutes(int n)
{
    // The whole date in minutes from the start of its year, moved by n, then
    // split again: every carry happens as often as the minutes need, and for
    // 1 to 59 minutes on a valid date the result is that of one carry per field.
    const std::int64_t dayOfYear = DaysBeforeMonth[MonthIndex(m_month)] + static_cast<std::int64_t>(m_day) - 1;
    const std::int64_t minutes =
        dayOfYear * MinutesPerDay + static_cast<std::int64_t>(m_hour) * 60 + m_minute + static_cast<std::int64_t>(n);
    const std::int64_t days = FloorDiv(minutes, MinutesPerDay);
    const std::int64_t minuteOfDay = minutes - days * MinutesPerDay;
    const std::int64_t years = FloorDiv(days, DaysPerYear);
    // Always 0 to 364, even when years is negative: one minute before 1 January 00:00 gives years
    // -1 and day 364, which is 31 December 23:59.
    int day = static_cast<int>(days - years * DaysPerYear);

    // Held to the range of int only; the 0 to 9999 limit is tested by IsValidDate.
    std::int64_t year = static_cast<std::int64_t>(m_year) + years;
    if (year > INT_MAX)
        year = INT_MAX;
    if (year < INT_MIN)
        year = INT_MIN;
    m_year = static_cast<int>(year);
    int month = 0;
    // Day 59 loses 31 and then 28, leaving day 0 of month index 2, which is 1 March.
    while (month < 11 && day >= MonthLengths[month])
        day -= MonthLengths[month++];
    m_month = month + 1;
    m_day = day + 1;
    m_hour = static_cast<int>(minuteOfDay / 60);
    m_minute = static_cast<int>(minuteOfDay % 60);
}

std::int64_t Date::TotalMinutes() const
{
    // The day is not reduced by one, so 1 January of year 0 at 00:00 gives 1440; the extra day
    // cancels in differences. The 64-bit type is needed because year 9999 comes to over five
    // billion minutes.
    const std::int64_t days = static_cast<std::int64_t>(m_year) * DaysPerYear + DaysBeforeMonth[MonthIndex(m_month)] +
                              m_day;
    return days * MinutesPerDay + static_cast<std::int64_t>(m_hour) * 60 + m_minute;
}

bool Date::IsValidDate() const
{
    return m_year >= 0 && m_year <= MaximumYear && m_month >= 1 && m_month <= 12 && m_day >= 1 &&
           m_day <= MonthLength(m_month) && m_hour >= 0 && m_hour <= 23 && m_minute >= 0 && m_minute <= 59;
}

String Date::TimeText(int hour, int minute)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

String Date::LongText() const
{
    char text[64];
    std::snprintf(text, sizeof text, " %d ", m_day);
    String result = TimeText(m_hour, m_minute) + text + MonthName(m_month);
    std::snprintf(text, sizeof text, " %d", m_year);
    return result + text;
}

String Date::ShortText() const
{
    char text[64];
    std::snprintf(text, sizeof text, " %d/%d/%d", m_day, m_month, m_year);
    return TimeText(m_hour, m_minute) + text;
}

std::istream& Date::Read(std::istream& in)
{
    // Reading into a separate date keeps the old value if any number is missing or out of range.
    Date read;
    if (!(in >> read.m_year >> read.m_month >> read.m_day >> read.m_hour >> read.m_minute))
        return in;
    if (!read.IsValidDate())
    {
        in.setstate(std::ios::failbit);
        return in;
    }
    *this = read;
    return in;
}

std::ostream& Date::Write(std::ostream& out) const
{
    // Nothing is validated here, so an out-of-range date is written as it stands and Read will
    // refuse it.
    return out << m_year << ' ' << m_month << ' ' << m_day << ' ' << m_hour << ' ' << m_minute;
}
