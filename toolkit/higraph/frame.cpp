#include "toolkit/higraph/higraph.h"

#include "platform/dos/dos.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kBarTop = 190, kBarBottom = 199;
constexpr int kBoxLeft = 31, kBoxWidth = 58;
constexpr int kCellWidth = FONT_SMALL >> 8;

int TextWidth(const char* s) {
    return static_cast<int>(std::strlen(s)) * kCellWidth;
}

// Days from 1 January 1980 (DOS's first day) to the date.
int32_t DaysSince1980(int year, int month, int day) {
    // Counting years from March puts the leap day last.
    const int y = year - (month <= 2);
    const int era_days = 365 * y + y / 4 - y / 100 + y / 400;
    const int year_days = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    constexpr int kDays1980 = 365 * 1979 + 1979 / 4 - 1979 / 100 + 1979 / 400 + 306;
    return era_days + year_days - kDays1980;
}

} // namespace

void ShowFKeys(const char* const* pKeys) {
    CompoundOp op;
    SetColor(1);
    int x = kBoxLeft;
    for (int i = 0; i < 10; ++i) {
        SetRule(0);
        Rectangle(x, kBarTop, x + kBoxWidth - 1, kBarBottom, FS_SOLID);
        SetRule(3);
        SelectFont(FONT_SMALL);
        if (pKeys[i]) WriteText(x + (kBoxWidth - 1 - TextWidth(pKeys[i])) / 2, 191, pKeys[i]);
        // Groups of four, four and two boxes.
        x += i % 4 == 3 ? 64 : 60;
    }
}

void ShowTopLine(const char* pTitle, const char* pTime) {
    CompoundOp op;
    SetColor(1);
    SetRule(0);
    Rectangle(0, 0, 639, 9, FS_SOLID);
    SetColor(0);
    SetRule(8);
    SelectFont(FONT_SMALL);
    WriteText(pTime ? 0 : (640 - TextWidth(pTitle)) / 2, 1, pTitle);
    // The last character ends at x = 637.
    if (pTime) WriteText(638 - TextWidth(pTime), 1, pTime);
}

void ShowTopTime(const char* pTitle, int ForceUpdate) {
    const dos::DateTime now = dos::GetDateTime();
    const int32_t seconds = DaysSince1980(now.year, now.month, now.day) * 86400 + now.hour * 3600 +
                            now.minute * 60 + now.second;
    if (seconds == PrevTime && !ForceUpdate) return;
    PrevTime = seconds;
    std::tm tm{};
    tm.tm_year = now.year - 1900;
    tm.tm_mon = now.month - 1;
    tm.tm_mday = now.day;
    tm.tm_wday = now.weekday;
    tm.tm_hour = now.hour;
    tm.tm_min = now.minute;
    tm.tm_sec = now.second;
    char date[10], time[12], text[24];
    std::snprintf(text, sizeof text, " %s %s", FormatDate(date, &tm), FormatTime(time, &tm));
    ShowTopLine(pTitle, text);
}
