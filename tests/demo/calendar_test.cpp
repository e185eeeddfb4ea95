#include "demo/programs/calendar.h"

#include <gtest/gtest.h>

namespace {

TEST(CalendarTest, WeekdaysAndMonthLengths) {
    struct Case {
        int y, m, d, weekday;
    } cases[] = {
        {1980, 1, 1, 2},  {2000, 2, 29, 2},  {2000, 3, 1, 3}, {1996, 3, 2, 6},
        {2024, 2, 29, 4}, {2026, 12, 23, 3}, {2100, 3, 1, 1}, {2107, 12, 31, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(cal::Weekday(c.y, c.m, c.d), c.weekday);
    }
    EXPECT_EQ(cal::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(cal::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(cal::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(cal::DaysInMonth(2026, 4), 30);
    EXPECT_EQ(cal::DaysInMonth(2026, 12), 31);
}

TEST(CalendarTest, AMonthAWeekALine) {
    EXPECT_EQ(
        cal::MonthLines(2026, 12, 23),
        (std::vector<std::string>{"       December 2026", " Su  Mo  Tu  We  Th  Fr  Sa",
                                  "          1   2   3   4   5 ", "  6   7   8   9  10  11  12 ",
                                  " 13  14  15  16  17  18  19 ", " 20  21  22 [23] 24  25  26 ",
                                  " 27  28  29  30  31 "}));
    // February 2026 begins on a Sunday and fills four whole weeks.
    const std::vector<std::string> feb = cal::MonthLines(2026, 2, 0);
    ASSERT_EQ(feb.size(), 6u);
    EXPECT_EQ(feb[2], "  1   2   3   4   5   6   7 ");
    EXPECT_EQ(feb[5], " 22  23  24  25  26  27  28 ");
}

TEST(CalendarTest, MonthsStepAcrossYearsWithinDosDates) {
    struct Case {
        cal::Month from;
        int by;
        cal::Month to;
    } cases[] = {
        {{2026, 12}, 1, {2027, 1}},  {{2026, 1}, -1, {2025, 12}}, {{2026, 5}, 12, {2027, 5}},
        {{2026, 5}, -24, {2024, 5}}, {{1980, 1}, -1, {1980, 1}},  {{2107, 12}, 1, {2107, 12}},
        {{2107, 6}, 12, {2107, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.year << "-" << c.from.month << " by " << c.by);
        cal::Month m = c.from;
        m.Step(c.by);
        EXPECT_EQ(m, c.to);
    }
}

} // namespace
