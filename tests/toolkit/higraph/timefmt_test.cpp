#include "toolkit/higraph/higraph.h"

#include "tests/toolkit/fixture.h"

#include <string>

namespace {

class TimeFmtTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        GotSetup = 1; // the formats come from TimeSetup as set here
    }
    static std::tm At(int year, int month, int day, int hour = 0, int min = 0, int sec = 0) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = min;
        t.tm_sec = sec;
        return t;
    }
    std::string Date(int fmt, const std::tm& t) {
        TimeSetup.DateFmt = static_cast<uint8_t>(fmt);
        char buf[10];
        return FormatDate(buf, &t);
    }
    std::string Time(int fmt, const std::tm& t) {
        TimeSetup.TimeFmt = static_cast<uint8_t>(fmt);
        char buf[12];
        return FormatTime(buf, &t);
    }
};

TEST_F(TimeFmtTest, EveryDateFormat) {
    const char* expected[11] = {"02-Mar-96", "02-Mar", "Mar-96", "03/02/96", "02/03/96", "02.03.96",
                                "96-03-02",  "03/02",  "02/03",  "02.03",    "03-02"};
    const std::tm t = At(1996, 3, 2);
    for (int f = 0; f < 11; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Date(f, t), expected[f]);
    }
    EXPECT_EQ(Date(6, At(2005, 1, 1)), "05-01-01");
    EXPECT_EQ(Date(0, At(2000, 12, 31)), "31-Dec-00");
    // No table entry: the built-in month/day/year.
    EXPECT_EQ(Date(11, t), "03/02/96");
    EXPECT_EQ(Date(255, t), "03/02/96");
}

TEST_F(TimeFmtTest, EveryTimeFormat) {
    const char* expected[10] = {" 2:05:09 pm", " 2:05 pm", "14:05:09", "14.05.09", "14,05,09",
                                "14h05m09s",   "14:05",    "14.05",    "14,05",    "14h05m"};
    const std::tm t = At(1996, 3, 2, 14, 5, 9);
    for (int f = 0; f < 10; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Time(f, t), expected[f]);
    }
    // No table entry: the built-in h:mm am/pm.
    EXPECT_EQ(Time(10, t), " 2:05 pm");
}

TEST_F(TimeFmtTest, TwelveHourClockAndOneDigitHours) {
    struct Case {
        int fmt, hour, min, sec;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "12:00 am"},       {1, 12, 0, 0, "12:00 pm"}, {0, 0, 30, 5, "12:30:05 am"},
        {0, 12, 59, 59, "12:59:59 pm"}, {1, 9, 5, 0, " 9:05 am"},  {1, 23, 1, 0, "11:01 pm"},
        {2, 9, 5, 7, " 9:05:07"},       {6, 0, 0, 0, " 0:00"},     {9, 7, 8, 0, " 7h08m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Time(c.fmt, At(2024, 6, 1, c.hour, c.min, c.sec)), c.text);
    }
}

} // namespace

namespace {

class SetupFileTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        MountC();
    }
    // A settings file whose bytes 12..14 are the given ones, cut to `length`.
    void Settings(uint8_t date, uint8_t time, size_t length = 40) {
        std::string bytes(40, '\x07');
        bytes[12] = static_cast<char>(date);
        bytes[13] = 0;
        bytes[14] = static_cast<char>(time);
        MakeFile("_DAT/SETUP.ENV", bytes.substr(0, length));
    }
    static std::string Both() {
        std::tm t{};
        t.tm_year = 96;
        t.tm_mon = 2;
        t.tm_mday = 2;
        t.tm_hour = 14;
        t.tm_min = 5;
        t.tm_sec = 9;
        char date[10], time[12];
        return std::string(FormatDate(date, &t)) + " " + FormatTime(time, &t);
    }
};

TEST_F(SetupFileTest, FormatsComeFromOffsetsTwelveToFourteenOnce) {
    Settings(6, 2);
    EXPECT_EQ(Both(), "96-03-02 14:05:09");
    EXPECT_EQ(GotSetup, 1);
    Settings(0, 5); // read once per run
    EXPECT_EQ(Both(), "96-03-02 14:05:09");
}

TEST_F(SetupFileTest, MissingFileKeepsTheBuiltInFormatsAndIsTriedAgain) {
    EXPECT_EQ(Both(), "03/02/96  2:05 pm");
    EXPECT_EQ(GotSetup, 0);
    Settings(0, 5);
    EXPECT_EQ(Both(), "02-Mar-96 14h05m09s");
}

TEST_F(SetupFileTest, ShortFileKeepsTheMissingBytes) {
    Settings(4, 2, 13); // only the date format byte is there
    EXPECT_EQ(Both(), "02/03/96  2:05 pm");
    EXPECT_EQ(GotSetup, 1);
}

TEST_F(SetupFileTest, BytesWithoutATableEntryShowTheBuiltInFormats) {
    Settings(11, 10);
    EXPECT_EQ(Both(), "03/02/96  2:05 pm");
    EXPECT_EQ(TimeSetup.DateFmt, 11);
}

} // namespace
