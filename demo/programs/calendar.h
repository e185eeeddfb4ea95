// The calendar's months: the Gregorian calendar as the palmtop's
// appointment book shows a month, a week a line from Sunday.
#pragma once

#include <string>
#include <vector>

namespace cal {

int DaysInMonth(int year, int month);
int Weekday(int year, int month, int day); // 0 = Sunday

// The month name and year, the weekday names and one line per week; the
// day `mark` (0 for none) stands in brackets.
std::vector<std::string> MonthLines(int year, int month, int mark);

struct Month {
    int year, month;
    // Moves by whole months, across years; stays within 1980 to 2107, the
    // years DOS dates hold.
    void Step(int months);
    bool operator==(const Month&) const = default;
};

} // namespace cal
