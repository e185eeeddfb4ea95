#include "toolkit/higraph/higraph.h"

#include "platform/dos/dos.h"

#include <cstdio>
#include <cstring>
#include <iterator>

TIMESETUP TimeSetup = {3, 0, 1};
uint8_t GotSetup;
const char* const pSetupFileName = "C:\\_DAT\\SETUP.ENV";
const char MonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
int32_t PrevTime;

// Five 3-bit date pieces, the first in bits 14-12: 0 nothing, 1 day,
// 2 month, 3 year in the century, 4 month name, 5 "-", 6 "/", 7 ".".
const uint16_t DateFmtTbl[11] = {0x1B2B, 0x1B00, 0x4AC0, 0x2C73, 0x1CB3, 0x1EBB,
                                 0x3AA9, 0x2C40, 0x1C80, 0x1E80, 0x2A40};

// Six 4-bit time pieces, the first in bits 23-20: 0 nothing, 1 hour of 12,
// 2 hour of 24, 3 minutes, 4 seconds, 5 am/pm, 6 ":", 7 ".", 8 ",",
// 9 "h", 10 "m", 11 "s".
const uint32_t TimeFmtTbl[10] = {0x163645, 0x163500, 0x263640, 0x273740, 0x283840,
                                 0x293A4B, 0x263000, 0x273000, 0x283000, 0x293A00};

namespace {

constexpr uint8_t kDefaultDateFmt = 3; // month/day/year
constexpr uint8_t kDefaultTimeFmt = 1; // h:mm am/pm
constexpr int kSetupOffset = 12;

static_assert(sizeof MonthNames == 3 * 12 + 1);
static_assert(std::size(DateFmtTbl) == 11 && std::size(TimeFmtTbl) == 10);
static_assert(kDefaultDateFmt < std::size(DateFmtTbl) && kDefaultTimeFmt < std::size(TimeFmtTbl));

// Two digits of any value, so that no field can outgrow its place.
int TwoDigits(int v) {
    return (v % 100 + 100) % 100;
}

} // namespace

void ReadSetup() {
    if (GotSetup) return;
    int h;
    if (dos::Open(pSetupFileName, dos::kRead, &h) != dos::kOk) return;
    uint8_t bytes[sizeof TimeSetup];
    size_t done = 0;
    if (dos::Seek(h, kSetupOffset, dos::kFromStart) == dos::kOk &&
        dos::Read(h, bytes, sizeof bytes, &done) == dos::kOk)
        // A short file leaves the missing fields as they were.
        std::memcpy(&TimeSetup, bytes, done);
    dos::Close(h);
    GotSetup = 1;
}

char* FormatDate(char* DateStr, const std::tm* pTm) {
    ReadSetup();
    char day[3], month[3], year[3];
    std::snprintf(day, sizeof day, "%02d", TwoDigits(pTm->tm_mday));
    std::snprintf(month, sizeof month, "%02d", TwoDigits(pTm->tm_mon + 1));
    std::snprintf(year, sizeof year, "%02d", TwoDigits(pTm->tm_year));
    char name[4];
    std::snprintf(name, sizeof name, "%.3s", MonthNames + 3 * ((pTm->tm_mon % 12 + 12) % 12));
    const char* pieces[8] = {"", day, month, year, name, "-", "/", "."};
    const uint8_t f =
        TimeSetup.DateFmt < std::size(DateFmtTbl) ? TimeSetup.DateFmt : kDefaultDateFmt;
    DateStr[0] = '\0';
    for (int n = 4; n >= 0; --n)
        std::strcat(DateStr, pieces[DateFmtTbl[f] >> (3 * n) & 7]);
    return DateStr;
}

char* FormatTime(char* TimeStr, const std::tm* pTm) {
    ReadSetup();
    const int hour = (pTm->tm_hour % 24 + 24) % 24;
    char hour12[3], hour24[3], minutes[3], seconds[3];
    std::snprintf(hour12, sizeof hour12, "%2d", hour % 12 ? hour % 12 : 12);
    std::snprintf(hour24, sizeof hour24, "%2d", hour);
    std::snprintf(minutes, sizeof minutes, "%02d", TwoDigits(pTm->tm_min));
    std::snprintf(seconds, sizeof seconds, "%02d", TwoDigits(pTm->tm_sec));
    const char* pieces[16] = {"",  hour12, hour24, minutes, seconds, hour >= 12 ? " pm" : " am",
                              ":", ".",    ",",    "h",     "m",     "s",
                              "",  "",     "",     ""};
    const uint8_t f =
        TimeSetup.TimeFmt < std::size(TimeFmtTbl) ? TimeSetup.TimeFmt : kDefaultTimeFmt;
    TimeStr[0] = '\0';
    for (int n = 5; n >= 0; --n)
        std::strcat(TimeStr, pieces[TimeFmtTbl[f] >> (4 * n) & 15]);
    return TimeStr;
}
