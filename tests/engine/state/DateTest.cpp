/*
 * Exercises Date through its public calls: construction, comparison, minute arithmetic, text forms
 * and stream reading. Results are mostly compared as the five-number text that Write produces, so
 * a failure prints readable fields. Addition is checked in two ways, against rows worked by hand
 * and against a slow reference that carries minute by minute. The tests share no state and can run
 * in any order.
 */
#include "Date.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

std::string Fields(const Date& d)
{
    std::ostringstream out;
    d.Write(out);
    return out.str();
}

// The minute-by-minute reference: one minute at a time with one carry each.
Date AddOneMinuteAtATime(Date d, int n)
{
    // With n of zero or less the loop does not run and the date comes back unchanged, so this
    // reference serves forward steps only.
    for (int i = 0; i < n; ++i)
    {
        int year = d.Year(), month = d.Month(), day = d.Day(), hour = d.Hour(), minute = d.Minute() + 1;
        // The carries run from the smallest field up, because each one can push the next field
        // over its limit. From 1950 12 31 23 59 the minute becomes 60 and then 0, the hour 24 and
        // then 0, the day 32 and then 1, the month 13 and then 1, and the year 1951.
        if (minute > 59)
            minute = 0, ++hour;
        if (hour > 23)
            hour = 0, ++day;
        // MonthLength is asked before the month carry, while month is still within 1 to 12. It
        // takes no year, so February has the same length in 1944 as in 1950.
        if (day > Date::MonthLength(month))
            day = 1, ++month;
        if (month > 12)
            month = 1, ++year;
        d = Date(year, month, day, hour, minute);
    }
    return d;
}

}  // namespace

TEST(Date, DefaultsAndConstruction)
{
    EXPECT_EQ(Fields(Date()), "0 1 1 0 0");
    EXPECT_EQ(Fields(Date(1950, 6, 3, 7, 5)), "1950 6 3 7 5");
    // A negative year is stored as 0, while the other four fields stay as given.
    EXPECT_EQ(Fields(Date(-4, 6, 3, 7, 5)), "0 6 3 7 5");
}

TEST(Date, ComparisonIsLexicographicFromTheYear)
{
    const Date a(1950, 6, 3, 7, 5);
    EXPECT_TRUE(a == Date(1950, 6, 3, 7, 5));
    EXPECT_TRUE(a != Date(1950, 6, 3, 7, 6));
    EXPECT_TRUE(a <= a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a < Date(1950, 6, 3, 7, 6));
    // The later date has the smaller minute here, so a comparison that looked at the fields
    // separately would fail. The rows below do the same with day, month and year.
    EXPECT_TRUE(a < Date(1950, 6, 3, 8, 0));
    EXPECT_TRUE(a < Date(1950, 6, 4, 0, 0));
    EXPECT_TRUE(a < Date(1950, 7, 1, 0, 0));
    EXPECT_TRUE(a < Date(1951, 1, 1, 0, 0));
    EXPECT_FALSE(Date(1951, 1, 1, 0, 0) <= a);
    EXPECT_TRUE(Date(1949, 12, 31, 23, 59) < a);
}

TEST(Date, AddMinutesCarriesAcrossDaysMonthsAndYears)
{
    struct Row
    {
        Date from;
        int minutes;
        Date to;
    };
    // The 1944 row expects no 29 February, and three years of 365 days lead from 1950 exactly to
    // 1953. In the row of 1440 * 31 + 60 minutes, the 60 reach 1 July 00:00 and the 31 days then
    // reach 1 August.
    const Row rows[] = {
        {{1950, 12, 31, 23, 58}, 5, {1951, 1, 1, 0, 3}},
        {{1950, 2, 28, 23, 58}, 5, {1950, 3, 1, 0, 3}},
        {{1944, 2, 28, 23, 58}, 5, {1944, 3, 1, 0, 3}},
        {{1950, 6, 3, 7, 5}, 0, {1950, 6, 3, 7, 5}},
        {{1950, 6, 3, 7, 5}, 54, {1950, 6, 3, 7, 59}},
        {{1950, 6, 3, 7, 5}, 55, {1950, 6, 3, 8, 0}},
        // One hour and more: each field carries as often as needed.
        {{1950, 6, 3, 7, 5}, 60, {1950, 6, 3, 8, 5}},
        {{1950, 6, 3, 7, 5}, 125, {1950, 6, 3, 9, 10}},
        {{1950, 6, 3, 7, 5}, 1445, {1950, 6, 4, 7, 10}},
        {{1950, 6, 30, 23, 0}, 1440 * 31 + 60, {1950, 8, 1, 0, 0}},
        {{1950, 1, 1, 0, 0}, 1440 * 365 * 3, {1953, 1, 1, 0, 0}},
        {{1950, 3, 1, 0, 3}, -5, {1950, 2, 28, 23, 58}},
        {{1951, 1, 1, 0, 0}, -1, {1950, 12, 31, 23, 59}},
    };
    for (const Row& row : rows)
    {
        Date d = row.from;
        d.AddMinutes(row.minutes);
        EXPECT_EQ(Fields(d), Fields(row.to)) << Fields(row.from) << " + " << row.minutes;
    }
}

TEST(Date, AddMinutesEqualsAddingSingleMinutes)
{
    const Date starts[] = {{1950, 6, 3, 7, 5}, {1950, 12, 31, 23, 1}, {1950, 2, 28, 22, 30}, {1950, 1, 31, 23, 59}};
    for (const Date& start : starts)
    {
        // The counts sit on both sides of an hour (59, 60, 61) and of a day (1439, 1440). 50000
        // minutes are 34 days, 17 hours and 20 minutes, which crosses a month end from each start.
        for (int n : {1, 5, 59, 60, 61, 125, 1439, 1440, 1445, 3000, 50000})
        {
            Date d = start;
            d.AddMinutes(n);
            EXPECT_EQ(Fields(d), Fields(AddOneMinuteAtATime(start, n))) << Fields(start) << " + " << n;
            EXPECT_EQ(d.TotalMinutes() - start.TotalMinutes(), n);
            EXPECT_TRUE(d.IsValidDate());
        }
    }
}

TEST(Date, AddMinutesOnAnOutOfRangeDateGivesAValidDate)
{
    // Month, day, hour and minute are too large here and too small in the second date. Only
    // validity is asserted, not which date results.
    Date d(1950, 13, 40, 30, 75);
    d.AddMinutes(5);
    EXPECT_TRUE(d.IsValidDate()) << Fields(d);
    Date e(1950, 0, 0, -3, -9);
    e.AddMinutes(5);
    EXPECT_TRUE(e.IsValidDate()) << Fields(e);
}

TEST(Date, TotalMinutesGrowsAcrossMonthAndYearEnds)
{
    EXPECT_EQ(Date(1950, 2, 1, 0, 0).TotalMinutes() - Date(1950, 1, 31, 23, 59).TotalMinutes(), 1);
    EXPECT_EQ(Date(1951, 1, 1, 0, 0).TotalMinutes() - Date(1950, 12, 31, 23, 59).TotalMinutes(), 1);
    EXPECT_EQ(Date(1950, 3, 1, 0, 0).TotalMinutes() - Date(1950, 2, 28, 0, 0).TotalMinutes(), 1440);
    // Year 9999 stays far inside 64 bits.
    EXPECT_GT(Date(9999, 12, 31, 23, 59).TotalMinutes(), Date(9999, 12, 31, 23, 58).TotalMinutes());
    EXPECT_EQ(Date(5000, 1, 1, 0, 0).TotalMinutes() - Date(4999, 1, 1, 0, 0).TotalMinutes(), 365 * 1440);
}

TEST(Date, Texts)
{
    EXPECT_STREQ(Date::TimeText(7, 5), "07:05");
    EXPECT_STREQ(Date::TimeText(23, 59), "23:59");
    const Date d(1950, 6, 3, 7, 5);
    EXPECT_STREQ(d.LongText(), "07:05 3 June 1950");
    // Hour and minute are padded to two digits, day and month are not, and the day comes before
    // the month.
    EXPECT_STREQ(d.ShortText(), "07:05 3/6/1950");
    EXPECT_STREQ(Date(1944, 12, 24, 18, 0).ShortText(), "18:00 24/12/1944");
}

TEST(Date, ReadWriteRoundTrips)
{
    const Date d(1950, 6, 3, 7, 5);
    std::stringstream io;
    d.Write(io);
    EXPECT_EQ(io.str(), "1950 6 3 7 5");
    Date read;
    ASSERT_TRUE(read.Read(io));
    EXPECT_EQ(read, d);
}

TEST(Date, ReadRefusesFieldsOutOfRangeAndKeepsTheDate)
{
    const char* rows[] = {
        "1950 0 3 7 5",  "1950 13 3 7 5", "1950 2 29 7 5", "1950 4 31 7 5", "1950 6 0 7 5", "1950 6 3 24 0",
        "1950 6 3 -1 0", "1950 6 3 7 60", "1950 6 3 7 -1", "-1 6 3 7 5",    "10000 6 3 7 5", "1950 6 3 7",
        "1950 June 3 7 5", "",
    };
    for (const char* text : rows)
    {
        std::istringstream in(text);
        // The starting date differs from each row in its fields, so a partly stored read would
        // show in the comparison below.
        Date d(1944, 12, 24, 18, 0);
        EXPECT_FALSE(d.Read(in)) << text;
        EXPECT_EQ(d, Date(1944, 12, 24, 18, 0)) << text;
    }
    for (const char* text : {"0 1 1 0 0", "9999 12 31 23 59", "1950 2 28 0 0"})
    {
        std::istringstream in(text);
        Date d;
        EXPECT_TRUE(d.Read(in)) << text;
    }
}
