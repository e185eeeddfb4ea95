// The option words: what each prints, records and ends with.
#include "tests/spark/fixture.h"

#include "spark/hw_access.h"

#include <optional>

namespace spark_test {
namespace {

const std::string kUsage =
    "                      S P A R K  -  HP100/200LX Setup Utility \n"
    "\n   Usage:   SPARK [Px] [Lx] [Bx] [Cx]... \n"
    "\n    SPARK H or NO Params - Help Screen "
    "\n          D [File]       - Display Machine Settings OR Write Settings to File"
    "\n          P [W|I|F]      - Serial Port  W=Wire  I=IR  F=Off"
    "\n          L [O|F]        - Lite Sleep  O=On  F=Off "
    "\n          B [A|N]        - Battery Type  A=Alkaline N=Nicad "
    "\n          C [E|D|F|S]    - Charging  E=Enabled D=Disabled  F=Fast  S=Slow"
    "\n          V [F|L|M|H]    - Volume  F=Off  L=Low  M=Medium  H=High"
    "\n          R [O|F]        - Cursor Keys  O=On  F=Off "
    "\n          K [O|F]        - Arrow Keys   O=ON  F=Off"
    "\n          M [0..60|F]    - Timeout Minutes from 0 to 60 Minutes    F=Off"
    "\n          S [0..3600|F]  - Timeout Seconds from 0 to 3600 Seconds  F=Off \n"
    "\n          G [1|2|3|4]    - CGA Display   |  The allowed digits for screen"
    "\n          W [1|2|3|4]    - B&W Display   |  modes are ..."
    "\n          A [2|4]        - MDA Display   |    1 = 40 x 25   2 = 40 x 16"
    "\n          Z [1|2|3|4]    - Zoom Display  |    3 = 64 x 18   4 = 80 x 25 \n"
    "\n   Example  SPARK PF BN W4  sets the serial port off, battery to NiCad"
    "\n                            and the display to Black & White 80 x 25 \n";

const std::string kPress = "\nPress any key to continue...";

struct WordCase {
    std::vector<std::string> words;
    uint8_t mode, zoom; // the machine's display before the run
    int status;
    std::optional<std::string> out, err; // not compared when empty
    int key_waits;
    uint8_t end_mode, end_zoom;
};

// The machine starts in mode 2 with zoom 84h where a word's display effect
// must be told apart from the fresh 80 x 25 CGA screen.
const WordCase kWordCases[] = {
    {{}, 2, 0x84, 254, kUsage, "", 0, 3, 0x03},
    {{"H"}, 2, 0x84, 0, kUsage, "", 0, 3, 0x03},
    {{"?"}, 2, 0x84, 0, kUsage, "", 0, 3, 0x03},
    {{"h"}, 2, 0x84, 0, kUsage, "", 0, 3, 0x03},
    {{"PF", "BN", "W4"}, 3, 0x03, 0, Confirmed("PF") + Confirmed("BN"), "", 0, 2, 0x02},
    {{"pw"}, 3, 0x03, 0, Confirmed("pw"), "", 0, 3, 0x03},
    {{"PW"}, 3, 0x03, 0, Confirmed("PW"), "", 0, 3, 0x03},
    {{"Pw"}, 3, 0x03, 0, Confirmed("Pw"), "", 0, 3, 0x03},
    {{"PWIRE"}, 3, 0x03, 0, Confirmed("PWIRE"), "", 0, 3, 0x03},
    {{"P"}, 3, 0x03, 243, "", Rejected("P", '\0'), 1, 3, 0x03},
    {{"PX"}, 3, 0x03, 243, "", Rejected("PX", 'X'), 1, 3, 0x03},
    {{"LX"}, 3, 0x03, 244, "", Rejected("LX", 'X'), 1, 3, 0x03},
    {{"BX"}, 3, 0x03, 242, "", Rejected("BX", 'X'), 1, 3, 0x03},
    {{"CX"}, 3, 0x03, 241, "", Rejected("CX", 'X'), 1, 3, 0x03},
    {{"VX"}, 3, 0x03, 240, "", Rejected("VX", 'X'), 1, 3, 0x03},
    {{"RX"}, 3, 0x03, 252, "", Rejected("RX", 'X'), 1, 3, 0x03},
    {{"KX"}, 3, 0x03, 253, "", Rejected("KX", 'X'), 1, 3, 0x03},
    {{"M0"}, 3, 0x03, 251, "", Rejected("M0", 'M'), 1, 3, 0x03},
    {{"M60"}, 3, 0x03, 0, Confirmed("M60"), "", 0, 3, 0x03},
    {{"M61"}, 3, 0x03, 251, "", Rejected("M61", 'M'), 1, 3, 0x03},
    {{"M100"}, 3, 0x03, 250, "", Rejected("M100", 'M'), 1, 3, 0x03},
    {{"M"}, 3, 0x03, 250, "", Rejected("M", 'M'), 1, 3, 0x03},
    {{"M-1"}, 3, 0x03, 251, "", Rejected("M-1", 'M'), 1, 3, 0x03},
    {{"S3600"}, 3, 0x03, 0, Confirmed("S3600"), "", 0, 3, 0x03},
    {{"S3601"}, 3, 0x03, 249, "", Rejected("S3601", 'S'), 1, 3, 0x03},
    {{"S10000"}, 3, 0x03, 248, "", Rejected("S10000", 'S'), 1, 3, 0x03},
    {{"S0"}, 3, 0x03, 249, "", Rejected("S0", 'S'), 1, 3, 0x03},
    {{"S5x"}, 3, 0x03, 0, Confirmed("S5x"), "", 0, 3, 0x03},
    {{"MF"}, 3, 0x03, 0, Confirmed("MF"), "", 0, 3, 0x03},
    {{"sf"}, 3, 0x03, 0, Confirmed("sf"), "", 0, 3, 0x03},
    {{"G0"}, 2, 0x84, 0, "", "", 0, 3, 0x84},
    {{"g1"}, 2, 0x84, 0, "", "", 0, 3, 0x83},
    {{"w3"}, 3, 0x03, 0, "", "", 0, 2, 0x80},
    {{"A0"}, 3, 0x03, 0, "", "", 0, 7, 0x03},
    {{"a2"}, 3, 0x03, 0, "", "", 0, 7, 0x07},
    {{"A4"}, 3, 0x03, 0, "", "", 0, 7, 0x21},
    {{"G5"}, 3, 0x03, 234, "", Rejected("G5", '5'), 1, 3, 0x03},
    {{"W"}, 3, 0x03, 233, "", Rejected("W", '\0'), 1, 3, 0x03},
    {{"AX"}, 3, 0x03, 232, "", Rejected("AX", 'X'), 1, 3, 0x03},
    {{"A1"}, 2, 0x84, 0, "", "\n  Zoom 1 not allowed in MDA mode \n" + kPress + "\n", 1, 2, 0x84},
    {{"A3"}, 2, 0x84, 0, "", "\n  Zoom 3 not allowed in MDA mode \n" + kPress + "\n", 1, 2, 0x84},
    {{"PX", "A1"}, 3, 0x03, 243, "", std::nullopt, 2, 3, 0x03},
    {{"Z2"}, 3, 0x03, 0, "", "", 0, 3, 0x85},
    {{"z4"}, 2, 0x84, 0, "", "", 0, 2, 0x02},
    {{"G1", "Z3"}, 2, 0x84, 0, "", "", 0, 3, 0x80},
    {{"Z1"}, 7, 0x21, 241, "", Rejected("Z1", '1'), 1, 7, 0x21},
    {{"Z3"}, 7, 0x21, 240, "", Rejected("Z3", '3'), 1, 7, 0x21},
    {{"Z2"}, 7, 0x21, 0, "", "", 0, 7, 0x07},
    {{"Z5"}, 3, 0x03, 239, "", Rejected("Z5", '5'), 1, 3, 0x03},
    {{"Z0"}, 2, 0x84, 239, "", Rejected("Z0", '0'), 1, 2, 0x84},
    {{"Z2"}, 6, 0x84, 0, "", "", 0, 6, 0x84},
    {{"Z9"}, 6, 0x84, 0, "", "", 0, 6, 0x84},
    {{"G1", "D"}, 2, 0x84, 0, std::nullopt, "\nPress any key to continue... ", 1, 2, 0x84},
    {{"D", "G1"}, 2, 0x84, 0, std::nullopt, "\nPress any key to continue... ", 1, 3, 0x83},
    {{"X1"}, 3, 0x03, 239, "", Rejected("X1", 'X'), 1, 3, 0x03},
    {{"PX", "KX"}, 3, 0x03, 253, "", Rejected("PX", 'X') + Rejected("KX", 'X'), 2, 3, 0x03},
    {{"KX", "PF"}, 3, 0x03, 253, Confirmed("PF"), Rejected("KX", 'X'), 1, 3, 0x03},
    {{"W4", "PX", "G2"}, 2, 0x84, 243, "", Rejected("PX", 'X'), 1, 3, 0x85},
};

class WordsTest : public SparkTest {};

TEST_F(WordsTest, EachWordPrintsRecordsAndEndsAsExpected) {
    for (const WordCase& c : kWordCases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        SCOPED_TRACE("spark " + line);
        Boot(machine::Model::Hp200);
        Bda(hw::bda::kVideoMode) = c.mode;
        Bda(hw::bda::kZoom) = c.zoom;
        const RunResult r = Run(c.words, c.key_waits);
        EXPECT_EQ(r.status, c.status);
        if (c.out) {
            EXPECT_EQ(r.out, *c.out);
        }
        if (c.err) {
            EXPECT_EQ(r.err, *c.err);
        }
        EXPECT_EQ(r.key_waits, c.key_waits);
        EXPECT_EQ(Bda(hw::bda::kVideoMode), c.end_mode);
        EXPECT_EQ(Bda(hw::bda::kZoom), c.end_zoom);
    }
}

// The thanks screen switches to 40 x 25 colour at once and the end of the
// run puts back what was there, cancelling display words before it.
TEST_F(WordsTest, ThanksScreenRestoresTheDisplayItFound) {
    Bda(hw::bda::kVideoMode) = 2;
    Bda(hw::bda::kZoom) = 0x84;
    const RunResult r = Run({"W4", "^"}, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const std::string head =
        std::string(7, '\n') + "          Special  Thanks to " + std::string(7, '\n');
    EXPECT_EQ(r.err.substr(0, head.size()), head);
    const std::string tail = std::string(9, '\n') + "Press any key to continue...";
    ASSERT_GT(r.err.size(), head.size() + tail.size());
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
    const std::string contributor =
        r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
    EXPECT_EQ(contributor.find('\n'), std::string::npos);
    // The screen is 40 columns wide: the line fits, no word is cut.
    EXPECT_LT(contributor.size(), 40u) << contributor;
    EXPECT_EQ(r.key_waits, 1);
    EXPECT_EQ(Bda(hw::bda::kVideoMode), 2);
    EXPECT_EQ(Bda(hw::bda::kZoom), 0x84);

    EXPECT_EQ(Run({"^", "G1"}, 1).status, 0);
    EXPECT_EQ(Bda(hw::bda::kVideoMode), 3);
    EXPECT_EQ(Bda(hw::bda::kZoom), 0x83);
}

// A word that is not a command letter is shown by its first character,
// whatever follows it, and the run goes on.
TEST_F(WordsTest, UnknownWordsAreRejectedAndTheRestStillApplies) {
    const RunResult r = Run({"", "7", "LF"}, 2);
    EXPECT_EQ(r.status, 239);
    EXPECT_EQ(r.err, Rejected("", '\0') + Rejected("7", '7'));
    EXPECT_EQ(r.out, Confirmed("LF"));
    EXPECT_EQ(Bda(hw::bda::kLightSleep), 1);
}

} // namespace
} // namespace spark_test
