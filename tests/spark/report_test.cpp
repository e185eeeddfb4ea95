// The settings report of the word D, on the screen and in a report file.
#include "tests/spark/fixture.h"

#include "spark/hw_access.h"

#include <filesystem>
#include <functional>

namespace spark_test {
namespace {

const std::string kHeader = "                         S P A R K       Version  2.0    \n \n";
const std::string kScreenPrompt = "\nPress any key to continue... ";

// A fresh 200LX: on batteries, alkaline, wire, medium volume, five minutes.
const std::string kFreshBody = "\n     Adapter --------------> No"
                               "\n     Battery --------------> Alkaline"
                               "\n     Charging -------------> No"
                               "\n     Charging -------------> Disabled"
                               "\n     Main Battery ---------> 4.00 Volts"
                               "\n     Backup Battery -------> 3.00 Volts"
                               "\n     Card Battery ---------> OK"
                               "\n     Light Sleep ----------> On"
                               "\n     Serial Port ----------> Wire"
                               "\n     Cursor Keys ----------> On"
                               "\n     Arrow Keys -----------> On"
                               "\n     Volume ---------------> Medium"
                               "\n     FN/Shift Indicators --> Left"
                               "\n     Charging Timer -------> 0:00:00 HH:MM:SS"
                               "\n     Time Out -------------> 5 Minutes 0 Seconds"
                               "\n     Display --------------> CGA"
                               "\n     Zoom -----------------> 80 x 25 \n"
                               "\n\n";

std::string Dos(const std::string& text) {
    std::string dos;
    for (char c : text) {
        if (c == '\n') dos += '\r';
        dos += c;
    }
    return dos;
}

class ReportTest : public SparkTest {
  protected:
    // The on-screen report's text between the header and the closing line.
    std::string Body() {
        const RunResult r = Run({"D"}, 1);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, kScreenPrompt);
        EXPECT_EQ(r.out.substr(0, kHeader.size()), kHeader);
        const size_t closing = r.out.rfind("\n\n");
        EXPECT_NE(closing, std::string::npos);
        return r.out.substr(kHeader.size(), closing + 2 - kHeader.size());
    }
};

TEST_F(ReportTest, FreshMachineReportsItsSettings) {
    const RunResult r = Run({"D"}, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kScreenPrompt);
    EXPECT_EQ(r.key_waits, 1);
    ASSERT_EQ(r.out.substr(0, kHeader.size() + kFreshBody.size()), kHeader + kFreshBody);
    const std::string closing = r.out.substr(kHeader.size() + kFreshBody.size());
    EXPECT_EQ(closing.find('\n'), closing.size() - 1);
    EXPECT_EQ(closing.substr(closing.size() - 2), " \n");
}

TEST_F(ReportTest, LinesFollowTheMachinesValues) {
    struct Case {
        const char* what;
        std::function<void(SparkTest&)> set;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"power 58h",
         [](SparkTest& t) { t.Bda(hw::bda::kPower) = 0x58; },
         {"\n     Adapter --------------> No\n     Battery --------------> Alkaline"
          "\n     Charging -------------> Slow\n     Charging -------------> Enabled"},
         {}},
        {"power B4h",
         [](SparkTest& t) { t.Bda(hw::bda::kPower) = 0xB4; },
         {"Adapter --------------> Yes\n     Battery --------------> NiCad"
          "\n     Charging -------------> Fast\n     Charging -------------> Disabled",
          "Card Battery ---------> Low"},
         {}},
        {"readings 0 and 90",
         [](SparkTest& t) {
             t.Bda(hw::bda::kMainBattery) = 0;
             t.Bda(hw::bda::kBackupBattery) = 90;
         },
         {"Main Battery ---------> 1.60 Volts", "Backup Battery -------> 4.03 Volts"},
         {}},
        {"readings 100 and 255",
         [](SparkTest& t) {
             t.Bda(hw::bda::kMainBattery) = 100;
             t.Bda(hw::bda::kBackupBattery) = 255;
         },
         {"Main Battery ---------> 4.30 Volts", "Backup Battery -------> 8.48 Volts"},
         {}},
        {"time-out 0",
         [](SparkTest& t) { t.SetBdaWord(hw::bda::kTimeOut2, 0); },
         {"Time Out -------------> 0 Minutes 0 Seconds"},
         {}},
        {"time-out 1091",
         [](SparkTest& t) { t.SetBdaWord(hw::bda::kTimeOut2, 1091); },
         {"Time Out -------------> 1 Minutes 0 Seconds"},
         {}},
        {"time-out 65455 read from A3h only",
         [](SparkTest& t) {
             t.SetBdaWord(hw::bda::kTimeOut2, 65455);
             t.SetBdaWord(hw::bda::kTimeOut1, 19);
         },
         {"Time Out -------------> 60 Minutes 0 Seconds"},
         {}},
        {"time-out 65535",
         [](SparkTest& t) { t.SetBdaWord(hw::bda::kTimeOut2, 65535); },
         {"Time Out -------------> 60 Minutes 4 Seconds"},
         {}},
        {"charge timer 65455",
         [](SparkTest& t) { t.img_->charge_timer = 65455; },
         {"Charging Timer -------> 1:00:00 HH:MM:SS"},
         {}},
        {"charge timer 1000000",
         [](SparkTest& t) { t.img_->charge_timer = 1000000; },
         {"Charging Timer -------> 15:16:40 HH:MM:SS"},
         {}},
        {"serial 21h",
         [](SparkTest& t) { t.Reg(hw::reg::kSerial) = 0x21; },
         {"\n     Serial Port ----------> IR\n     Serial Port ----------> Wire\n"},
         {"Serial Port ----------> Off"}},
        {"serial DEh",
         [](SparkTest& t) { t.Reg(hw::reg::kSerial) = 0xDE; },
         {"\n     Serial Port ----------> Off\n     Cursor"},
         {"Serial Port ----------> IR", "Serial Port ----------> Wire"}},
        {"key mode 1",
         [](SparkTest& t) { t.Bda(hw::bda::kKeyMode) = 1; },
         {"Cursor Keys ----------> On\n     Arrow Keys -----------> Off"},
         {}},
        {"key mode 2",
         [](SparkTest& t) { t.Bda(hw::bda::kKeyMode) = 2; },
         {"Cursor Keys ----------> Off\n     Arrow Keys -----------> On"},
         {}},
        {"key mode 3",
         [](SparkTest& t) { t.Bda(hw::bda::kKeyMode) = 3; },
         {"Cursor Keys ----------> Off\n     Arrow Keys -----------> Off"},
         {}},
        {"key mode 5",
         [](SparkTest& t) { t.Bda(hw::bda::kKeyMode) = 5; },
         {},
         {"Cursor Keys", "Arrow Keys"}},
        {"volume high",
         [](SparkTest& t) { t.Reg(hw::reg::kVolume) = 0xC5; },
         {"Volume ---------------> High"},
         {}},
        {"volume off",
         [](SparkTest& t) { t.Reg(hw::reg::kVolume) = 0x3F; },
         {"Volume ---------------> Off"},
         {}},
        {"light sleep off",
         [](SparkTest& t) { t.Bda(hw::bda::kLightSleep) = 0x01; },
         {"Light Sleep ----------> Off"},
         {}},
        {"indicators right",
         [](SparkTest& t) { t.Bda(hw::bda::kIndicators) = 0x5F; },
         {"FN/Shift Indicators --> Right"},
         {}},
        {"indicators off",
         [](SparkTest& t) { t.Bda(hw::bda::kIndicators) = 0x80; },
         {"FN/Shift Indicators --> Off"},
         {}},
        {"indicators 11",
         [](SparkTest& t) { t.Bda(hw::bda::kIndicators) = 0xC0; },
         {},
         {"FN/Shift"}},
        {"MDA 80 x 25",
         [](SparkTest& t) {
             t.Bda(hw::bda::kVideoMode) = 7;
             t.Bda(hw::bda::kZoom) = 0x21;
         },
         {"\n     Display --------------> MDA\n     Zoom -----------------> 80 x 25 \n\n\n"},
         {}},
        {"B&W 64 x 18",
         [](SparkTest& t) {
             t.Bda(hw::bda::kVideoMode) = 2;
             t.Bda(hw::bda::kZoom) = 0x80;
         },
         {"\n     Display --------------> B&W\n     Zoom -----------------> 64 x 18\n\n"},
         {}},
        {"40 x 16 of MDA",
         [](SparkTest& t) { t.Bda(hw::bda::kZoom) = 0x07; },
         {"Zoom -----------------> 40 x 16\n\n"},
         {}},
        {"40 x 25",
         [](SparkTest& t) { t.Bda(hw::bda::kZoom) = 0x82; },
         {"Zoom -----------------> 40 x 25\n\n"},
         {}},
        {"unlisted mode and zoom",
         [](SparkTest& t) {
             t.Bda(hw::bda::kVideoMode) = 6;
             t.Bda(hw::bda::kZoom) = 0x86;
         },
         {"Time Out -------------> 5 Minutes 0 Seconds\n\n"},
         {"Display", "Zoom"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(machine::Model::Hp200);
        c.set(*this);
        const std::string body = Body();
        for (const std::string& text : c.present)
            EXPECT_NE(body.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(body.find(text), std::string::npos) << text;
    }
}

// The on-screen report switches to 80 x 25 colour text at once; the end of
// the run brings back what the report showed.
TEST_F(ReportTest, ScreenReportShowsTheDisplayFromBeforeIt) {
    Bda(hw::bda::kVideoMode) = 2;
    Bda(hw::bda::kZoom) = 0x84;
    const std::string body = Body();
    EXPECT_NE(body.find("Display --------------> B&W\n     Zoom -----------------> 40 x 16"),
              std::string::npos);
    EXPECT_EQ(Bda(hw::bda::kVideoMode), 2);
    EXPECT_EQ(Bda(hw::bda::kZoom), 0x84);
}

TEST_F(ReportTest, WordsBeforeTheReportShowInIt) {
    EXPECT_EQ(Run({"BN", "PI", "RF", "VL", "S61"}).status, 0);
    const std::string body = Body();
    for (const char* line : {"Battery --------------> NiCad", "Serial Port ----------> IR",
                             "Cursor Keys ----------> Off", "Volume ---------------> Low",
                             "Time Out -------------> 1 Minutes 1 Seconds"})
        EXPECT_NE(body.find(line), std::string::npos) << line;
}

TEST_F(ReportTest, FileReportsAppendWholeReportsWithDosLineEnds) {
    ScratchDir dir;
    const std::string path = dir.Mount(*img_) + "R.TXT";
    const RunResult screen = Run({"D"}, 1);
    const RunResult r = Run({"BN", "D" + path, "D" + path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Confirmed("BN"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.key_waits, 0);
    std::string nicad = screen.out;
    nicad.replace(nicad.find("Alkaline"), 8, "NiCad");
    EXPECT_EQ(FileText(dir.path() + "/r.txt"), Dos(nicad) + Dos(nicad));

    EXPECT_EQ(Run({"dr.txt"}).status, 0); // relative to the current directory
    EXPECT_EQ(FileText(dir.path() + "/r.txt"), Dos(nicad) + Dos(nicad) + Dos(nicad));
}

// A report to a file leaves the screen alone and cancels the display words
// before it; those behind it still apply.
TEST_F(ReportTest, FileReportCancelsEarlierDisplayWords) {
    ScratchDir dir;
    const std::string path = dir.Mount(*img_) + "r.txt";
    Bda(hw::bda::kVideoMode) = 2;
    Bda(hw::bda::kZoom) = 0x84;
    EXPECT_EQ(Run({"G1", "D" + path}).status, 0);
    EXPECT_EQ(Bda(hw::bda::kVideoMode), 2);
    EXPECT_EQ(Bda(hw::bda::kZoom), 0x84);
    EXPECT_NE(FileText(dir.path() + "/r.txt")
                  .find("Display --------------> B&W\r\n     Zoom -----------------> 40 x 16"),
              std::string::npos);
    EXPECT_EQ(Run({"D" + path, "G1"}).status, 0);
    EXPECT_EQ(Bda(hw::bda::kVideoMode), 3);
    EXPECT_EQ(Bda(hw::bda::kZoom), 0x83);
}

TEST_F(ReportTest, UnopenableFileEndsTheRunAtOnce) {
    ScratchDir dir;
    const std::string path = dir.Mount(*img_) + "MISSING\\R.TXT";
    Bda(hw::bda::kVideoMode) = 2;
    Bda(hw::bda::kZoom) = 0x84;
    const RunResult r = Run({"G1", "D" + path, "PF"}, 1);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "\n\nCan not open " + path + " \n\n\nPress any key to continue \n\n");
    EXPECT_EQ(r.key_waits, 1);
    EXPECT_EQ(Reg(hw::reg::kSerial), 0x20) << "later words are not applied";
    EXPECT_EQ(Bda(hw::bda::kVideoMode), 2) << "nor the pending display";
    EXPECT_EQ(Bda(hw::bda::kZoom), 0x84);
}

TEST_F(ReportTest, FileNamesOver81CharactersAreRefused) {
    ScratchDir dir;
    const std::string drive = dir.Mount(*img_);
    // ".." at the root stays there, so any length of path names one file.
    auto name = [&](int dotdots, int dots, const char* file) {
        std::string path = drive;
        for (int i = 0; i < dotdots; ++i)
            path += "..\\";
        for (int i = 0; i < dots; ++i)
            path += ".\\";
        return path + file;
    };
    const std::string longest = name(23, 2, "A.TXT");
    const std::string too_long = name(24, 1, "B.TXT");
    ASSERT_EQ(longest.size(), 81u);
    ASSERT_EQ(too_long.size(), 82u);
    EXPECT_EQ(Run({"D" + longest}).status, 0);
    EXPECT_NE(FileText(dir.path() + "/a.txt").find("S P A R K"), std::string::npos);

    const RunResult r = Run({"D" + too_long}, 1);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\n\nCan not open " + too_long + " \n\n\nPress any key to continue \n\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/b.txt"));
}

} // namespace
} // namespace spark_test
