#include "demo/programs/calendar.h"

#include <algorithm>
#include <cstdio>

namespace cal {
namespace {

constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
constexpr int kCell = 4; // "  7 ", "[ 7]"
constexpr int kFirstYear = 1980, kLastYear = 2107;

bool Leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

int Weekday(int year, int month, int day) {
    // Days since 1 March of year 0, where leap days fall at a year's end.
    const int y = month < 3 ? year - 1 : year, m = month < 3 ? month + 9 : month - 3;
    const long days = 365L * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day;
    return static_cast<int>((days + 2) % 7); // 1 March 2000 was a Wednesday
}

std::vector<std::string> MonthLines(int year, int month, int mark) {
    std::vector<std::string> lines;
    const std::string title = std::string(kMonths[month - 1]) + " " + std::to_string(year);
    const int width = 7 * kCell;
    lines.push_back(std::string((width - static_cast<int>(title.size())) / 2, ' ') + title);
    lines.push_back(" Su  Mo  Tu  We  Th  Fr  Sa");
    std::string week(static_cast<size_t>(Weekday(year, month, 1)) * kCell, ' ');
    for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        char cell[8];
        std::snprintf(cell, sizeof cell, day == mark ? "[%2d]" : " %2d ", day);
        week += cell;
        if (week.size() == static_cast<size_t>(width)) {
            lines.push_back(week);
            week.clear();
        }
    }
    if (!week.empty()) lines.push_back(week);
    return lines;
}

void Month::Step(int months) {
    int index = year * 12 + (month - 1) + months;
    index = std::max(kFirstYear * 12, std::min(kLastYear * 12 + 11, index));
    year = index / 12;
    month = index % 12 + 1;
}

} // namespace cal
