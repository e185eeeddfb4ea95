// gfxdemo: the palmtop services at a glance. On a palmtop it draws the
// title line, the function-key bar and two windows with text in the three
// fonts, waits for a key and closes the windows again. With --shot FILE it
// draws the same on a machine of its own, at a fixed time, and saves the
// screen as a PNG file.
#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/misc/palinit.h"
#include "toolkit/win/win.h"

#include "platform/front/png.h"
#include "platform/machine/image.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const kLabels[10] = {"Help",   "Open",  "Save",  "Close",  "Small",
                                 "Normal", "Large", nullptr, "Cancel", "Quit"};

// Line types, fill styles and a rule on the background.
void Backdrop() {
    static const uint8_t kBricks[8] = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};
    SetColor(1);
    SetRule(0);
    SetMask(kBricks);
    Rectangle(0, 10, 639, 189, FS_PATTERN);
    ClrBlock(8, 128, 226, 182, 0);
    const uint16_t types[] = {0xFFFF, 0xAAAA, 0xF0F0, 0xFF18};
    for (int i = 0; i < 4; ++i) {
        SetLineType(types[i]);
        Line(14, 134 + 6 * i, 220, 134 + 6 * i);
    }
    SetLineType(0xFFFF);
    Rectangle(14, 160, 60, 178, FS_OUTLINE);
    Rectangle(70, 160, 116, 178, FS_SOLID);
    RevBlock(92, 164, 140, 174);
    TextOut(150, 165, 0, FONT_SMALL, "rules");
}

void FontSamples(PALWIN* w, const char* first) {
    const int fonts[3] = {FONT_SMALL, FONT_NORMAL, FONT_LARGE};
    int y = 2;
    SetRule(0);
    for (int f : fonts) {
        SelectFont(f);
        WinText(w, 4, y, first);
        y += FontHeight(f) + 3;
        first = "\x10 Menu  \x12 Dir  \x0F Empty";
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* shot = argc == 3 && std::strcmp(argv[1], "--shot") == 0 ? argv[2] : nullptr;
    if (argc > 1 && !shot) {
        std::fprintf(stderr, "usage: gfxdemo [--shot FILE.png]\n");
        return 2;
    }
    if (shot) {
        machine::Image* own = machine::CreateAnonymous({});
        std::tm at{};
        at.tm_year = 96;
        at.tm_mon = 2;
        at.tm_mday = 2;
        at.tm_hour = 14;
        at.tm_min = 5;
        at.tm_isdst = -1;
        own->fixed_clock = std::mktime(&at); // the same screen every time
        machine::Use(own);
    }
    if (!PalInit(1)) FatalExit("Program is for hp palmtop only.", 1);

    ShowTopTime("Palmtop services", 1);
    ShowFKeys(kLabels);
    Backdrop();
    PALWIN* fonts = OpenWin(0x52, 16, 18, 340, 112, "Three fonts");
    FontSamples(fonts, "8x8, 10x11 and 16x12 cells:");
    PALWIN* second = OpenWin(0x52 | PW_SMALLFONT, 250, 64, 622, 176, "A second window");
    FontSamples(second, "Box \xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB \x80\x81\x82\xE1");
    SelectFont(FONT_NORMAL);
    WinText(second, 4, 68, "Press a key.");

    if (shot) {
        if (!front::WritePng(machine::Current().plane, shot, 2)) {
            std::fprintf(stderr, "gfxdemo: cannot write %s\n", shot);
            return 1;
        }
        return 0;
    }
    GetKey();
    CloseWin(second);
    CloseWin(fonts);
    PalDeInit(1);
    return 0;
}
