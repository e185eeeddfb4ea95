// CAL [MONTH YEAR]: a month's calendar with today marked, and the time.
#include "demo/programs/calendar.h"
#include "demo/programs/conio.h"

#include "platform/dos/dos.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Number(const char* text, int low, int high, int* value) {
    char* end;
    long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const dos::DateTime now = dos::GetDateTime();
    const cal::Month today{now.year, now.month};
    cal::Month shown = today;
    if (argc == 3) {
        if (!Number(argv[1], 1, 12, &shown.month) || !Number(argv[2], 1980, 2107, &shown.year)) {
            std::fputs("CAL: a month 1-12 and a year 1980-2107\n", stderr);
            return 1;
        }
    } else if (argc != 1) {
        std::fputs("Usage: CAL [MONTH YEAR]\n", stderr);
        return 1;
    }
    const conio::Size size = conio::ScreenSize();
    for (;;) {
        conio::ClearScreen();
        const std::vector<std::string> lines =
            cal::MonthLines(shown.year, shown.month, shown == today ? now.day : 0);
        int row = 0;
        for (const std::string& line : lines) {
            conio::StartLine(row++);
            conio::Put(conio::Fit(line, size.cols));
        }
        // The time as it was when the month was drawn: each key draws anew.
        const dos::DateTime t = dos::GetDateTime();
        char when[48];
        std::snprintf(when, sizeof when, "Today %s %d %s %d, %02d:%02d", kDays[t.weekday], t.day,
                      kMonths[t.month - 1], t.year, t.hour, t.minute);
        conio::StartLine(++row);
        conio::Put(conio::Fit(when, size.cols));
        conio::StartLine(size.rows - 1);
        conio::Put(conio::Fit("PgUp/PgDn month  Up/Down year  Esc", size.cols - 1));
        switch (conio::GetKey()) {
        case conio::kPgUp:
        case conio::kLeft: shown.Step(-1); break;
        case conio::kPgDn:
        case conio::kRight: shown.Step(1); break;
        case conio::kUp: shown.Step(-12); break;
        case conio::kDown: shown.Step(12); break;
        case conio::kHome: shown = today; break;
        case conio::kEsc:
        case conio::kEnter:
        case conio::kF10: conio::ClearScreen(); return 0;
        default: break;
        }
    }
}
