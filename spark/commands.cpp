// The command line: one option word after another, each confirmed or
// rejected, and the display mode and zoom set once after the last word.
#include "spark/hw_access.h"
#include "spark/program.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace spark {

namespace {

constexpr const char* kNotPalmtop = "\n \n Not a HP Palmtop   Sorry. \n \n";
constexpr const char* kPressAnyKey = "\nPress any key to continue...";

constexpr std::array kUsage = {
    "                      S P A R K  -  HP100/200LX Setup Utility \n",
    "\n   Usage:   SPARK [Px] [Lx] [Bx] [Cx]... \n",
    "\n    SPARK H or NO Params - Help Screen ",
    "\n          D [File]       - Display Machine Settings OR Write Settings to File",
    "\n          P [W|I|F]      - Serial Port  W=Wire  I=IR  F=Off",
    "\n          L [O|F]        - Lite Sleep  O=On  F=Off ",
    "\n          B [A|N]        - Battery Type  A=Alkaline N=Nicad ",
    "\n          C [E|D|F|S]    - Charging  E=Enabled D=Disabled  F=Fast  S=Slow",
    "\n          V [F|L|M|H]    - Volume  F=Off  L=Low  M=Medium  H=High",
    "\n          R [O|F]        - Cursor Keys  O=On  F=Off ",
    "\n          K [O|F]        - Arrow Keys   O=ON  F=Off",
    "\n          M [0..60|F]    - Timeout Minutes from 0 to 60 Minutes    F=Off",
    "\n          S [0..3600|F]  - Timeout Seconds from 0 to 3600 Seconds  F=Off \n",
    "\n          G [1|2|3|4]    - CGA Display   |  The allowed digits for screen",
    "\n          W [1|2|3|4]    - B&W Display   |  modes are ...",
    "\n          A [2|4]        - MDA Display   |    1 = 40 x 25   2 = 40 x 16",
    "\n          Z [1|2|3|4]    - Zoom Display  |    3 = 64 x 18   4 = 80 x 25 \n",
    "\n   Example  SPARK PF BN W4  sets the serial port off, battery to NiCad",
    "\n                            and the display to Black & White 80 x 25 \n",
};
static_assert(kUsage.size() == 19);

// The thanks screen; the contributor line is ours: it names this program's makers.
constexpr const char* kThanks = "\n\n\n\n\n\n\n"
                                "          Special  Thanks to "
                                "\n\n\n\n\n\n\n"
                                "          Makers of kestrel and spark "
                                "\n\n\n\n\n\n\n\n\n";

// The character at pos, or the terminator when the word is shorter.
char At(std::string_view word, size_t pos) {
    return pos < word.size() ? word[pos] : '\0';
}

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The value character of a letter-valued or display word.
char Value(std::string_view word) {
    return Upper(At(word, 1));
}

} // namespace

// A display type: its video mode, the error code of a rejected display
// word, and the zoom codes of the digits 1 to 4 (0: not allowed).
struct DisplayType {
    uint8_t mode;
    int16_t code;
    std::array<uint8_t, 4> zoom;
};

namespace {

constexpr uint8_t kZoomNotAllowed = 0;
constexpr DisplayType kCga = {kModeCga, kErrCgaDisplay, {0x83, 0x85, 0x81, 0x03}};
constexpr DisplayType kBw = {kModeBw, kErrBwDisplay, {0x82, 0x84, 0x80, 0x02}};
constexpr DisplayType kMda = {
    kModeMda, kErrMdaDisplay, {kZoomNotAllowed, 0x07, kZoomNotAllowed, 0x21}};

// The display digit 0-4 of a display word, or -1.
int Digit(std::string_view word) {
    const char c = At(word, 1);
    return c >= '0' && c <= '4' ? c - '0' : -1;
}

} // namespace

int16_t Program::Run(std::span<const std::string_view> words) {
    pending_mode_ = pending_zoom_ = exit_code_ = 0;
    ended_ = false;
    if (CheckPalmtop() == 0) {
        exit_code_ = kExitNotPalmtop;
        std::fputs(kNotPalmtop, err_);
        return exit_code_;
    }
    if (words.empty()) {
        ShowUsage();
        exit_code_ = kExitNoWords;
    }
    for (std::string_view word : words) {
        DispatchWord(word);
        if (ended_) return exit_code_;
    }
    std::fflush(out_); // the confirmations, before a mode change clears them away
    if (pending_mode_ != 0) SetVideoMode(static_cast<uint8_t>(pending_mode_));
    if (pending_zoom_ != 0) SetZoom(static_cast<uint8_t>(pending_zoom_));
    return exit_code_;
}

void Program::DispatchWord(std::string_view word) {
    switch (Upper(At(word, 0))) {
    case '?':
    case 'H': return ShowUsage();
    case 'A': return CmdMdaDisplay(word);
    case 'B': return CmdBatteryType(word);
    case 'C': return CmdCharging(word);
    case 'D': return ReportSettings(word);
    case 'G': return CmdCgaDisplay(word);
    case 'K': return CmdArrowKeys(word);
    case 'L': return CmdLightSleep(word);
    case 'M': return CmdTimeoutMinutes(word);
    case 'P': return CmdSerialPort(word);
    case 'R': return CmdCursorKeys(word);
    case 'S': return CmdTimeoutSeconds(word);
    case 'V': return CmdVolume(word);
    case 'W': return CmdBwDisplay(word);
    case 'Z': return CmdZoom(word);
    case '^': return ShowThanks();
    default: return RejectWord(word, 0, kErrUnknown);
    }
}

void Program::ShowCgaScreen(uint8_t zoom) {
    std::fflush(out_);
    SetVideoMode(kModeCga);
    SetZoom(zoom);
}

void Program::ShowUsage() {
    ShowCgaScreen(kZoomCga80x25);
    for (const char* text : kUsage)
        std::fputs(text, out_);
}

void Program::ShowThanks() {
    pending_zoom_ = BiosByte(hw::bda::kZoom);
    pending_mode_ = BiosByte(hw::bda::kVideoMode);
    ShowCgaScreen(kZoomCga40x25);
    std::fputs(kThanks, err_);
    PressAnyKey("Press any key to continue...");
}

void Program::ConfirmWord(std::string_view word) {
    std::fprintf(out_, "\n\nSpark: ---->  %.*s  OK \n\n\n", static_cast<int>(word.size()),
                 word.data());
}

// A character the word lacks is shown as the terminator it is, a NUL byte,
// which the DOS console shows as a blank.
void Program::RejectWord(std::string_view word, size_t pos, int16_t code) {
    std::fprintf(Err(), "\n \n Bad Command Line Argument  %.*s  - ", static_cast<int>(word.size()),
                 word.data());
    std::fputc(At(word, pos), err_);
    std::fputs(" Ignored \n", err_);
    PressAnyKey(kPressAnyKey);
    exit_code_ = code;
}

// Both streams go out before the key wait, so the user sees what to answer.
void Program::PressAnyKey(const char* prompt) {
    std::fputs(prompt, Err());
    std::fflush(err_);
    WaitAnyKey();
}

void Program::CmdSerialPort(std::string_view word) {
    switch (Value(word)) {
    case 'W':
        CallIntAhAl(hw::kSvcSerialConnect, 0, kIntSystem);
        CallIntAhAl(hw::kSvcSerialPower, 1, kIntSystem);
        break;
    case 'I':
        CallIntAhAl(hw::kSvcSerialConnect, 1, kIntSystem);
        CallIntAhAl(hw::kSvcSerialPower, 1, kIntSystem);
        break;
    case 'F': CallIntAhAl(hw::kSvcSerialPower, 0, kIntSystem); break;
    default: return RejectWord(word, 1, kErrSerialPort);
    }
    ConfirmWord(word);
}

void Program::CmdLightSleep(std::string_view word) {
    switch (Value(word)) {
    case 'O': SetLightSleep(true); break;
    case 'F': SetLightSleep(false); break;
    default: return RejectWord(word, 1, kErrLightSleep);
    }
    ConfirmWord(word);
}

void Program::CmdBatteryType(std::string_view word) {
    switch (Value(word)) {
    case 'A': CallIntAxBx(kIntSystem, hw::kSvcBatteryType, 0); break;
    case 'N': CallIntAxBx(kIntSystem, hw::kSvcBatteryType, 1); break;
    default: return RejectWord(word, 1, kErrBatteryType);
    }
    ConfirmWord(word);
}

void Program::CmdCharging(std::string_view word) {
    switch (Value(word)) {
    case 'E': CallIntAxBx(kIntSystem, hw::kSvcCharging, 1); break;
    case 'D': CallIntAxBx(kIntSystem, hw::kSvcCharging, 0); break;
    case 'F': FastCharge(); break;
    case 'S': SlowCharge(); break;
    default: return RejectWord(word, 1, kErrCharging);
    }
    ConfirmWord(word);
}

void Program::CmdVolume(std::string_view word) {
    static constexpr std::string_view kLevels = "FLMH"; // off, low, medium, high
    const size_t level = kLevels.find(Value(word));
    if (level == std::string_view::npos) return RejectWord(word, 1, kErrVolume);
    CallIntAhAl(hw::kSvcVolume, static_cast<uint8_t>(level), kIntSystem);
    ConfirmWord(word);
}

void Program::CmdCursorKeys(std::string_view word) {
    switch (Value(word)) {
    case 'O': CursorKeysOn(); break;
    case 'F': CursorKeysOff(); break;
    default: return RejectWord(word, 1, kErrCursorKeys);
    }
    ConfirmWord(word);
}

void Program::CmdArrowKeys(std::string_view word) {
    switch (Value(word)) {
    case 'O': ArrowKeysOn(); break;
    case 'F': ArrowKeysOff(); break;
    default: return RejectWord(word, 1, kErrArrowKeys);
    }
    ConfirmWord(word);
}

void Program::CmdTimeoutMinutes(std::string_view word) {
    CmdTimeout(word, 60, 3, kErrMinutesLength, kErrMinutesRange);
}

void Program::CmdTimeoutSeconds(std::string_view word) {
    CmdTimeout(word, 1, 5, kErrSecondsLength, kErrSecondsRange);
}

// M and S: F for none, else a decimal number behind the letter, read as
// atol reads it (blanks, a sign, digits up to the first other character).
void Program::CmdTimeout(std::string_view word, int32_t unit, size_t max_length,
                         int16_t length_code, int16_t range_code) {
    if (Value(word) == 'F') {
        SetTimeOut(0);
        return ConfirmWord(word);
    }
    if (word.size() < 2 || word.size() > max_length) return RejectWord(word, 0, length_code);
    const std::string number(word.substr(1));
    const int32_t seconds = static_cast<int32_t>(std::strtol(number.c_str(), nullptr, 10)) * unit;
    if (seconds < 1 || seconds > 3600) return RejectWord(word, 0, range_code);
    SetTimeOut(seconds);
    ConfirmWord(word);
}

void Program::CmdCgaDisplay(std::string_view word) {
    CmdDisplay(word, kCga);
}
void Program::CmdBwDisplay(std::string_view word) {
    CmdDisplay(word, kBw);
}
void Program::CmdMdaDisplay(std::string_view word) {
    CmdDisplay(word, kMda);
}

// G, W and A record the mode and zoom to set after the last word; digit 0
// selects the display type alone.
void Program::CmdDisplay(std::string_view word, const DisplayType& type) {
    const int digit = Digit(word);
    if (digit < 0) return RejectWord(word, 1, type.code);
    if (digit == 0) {
        pending_mode_ = type.mode;
        return;
    }
    const uint8_t zoom = type.zoom[digit - 1];
    if (zoom == kZoomNotAllowed) {
        std::fprintf(Err(), "\n  Zoom %d not allowed in MDA mode \n", digit);
        PressAnyKey(kPressAnyKey);
        std::fputs("\n", err_);
        return;
    }
    pending_mode_ = type.mode;
    pending_zoom_ = zoom;
}

// Z takes its zoom codes from the mode the machine is in now, not from a
// display word before it; in a mode other than 2, 3 or 7 it does nothing.
void Program::CmdZoom(std::string_view word) {
    const uint8_t mode = BiosByte(hw::bda::kVideoMode);
    const DisplayType* type = nullptr;
    for (const DisplayType* candidate : {&kCga, &kBw, &kMda})
        if (candidate->mode == mode) type = candidate;
    if (!type) return;
    const int digit = Digit(word);
    if (digit < 1) return RejectWord(word, 1, kErrUnknown);
    const uint8_t zoom = type->zoom[digit - 1];
    if (zoom == kZoomNotAllowed) return RejectWord(word, 1, digit == 1 ? kErrZoom1 : kErrZoom3);
    pending_zoom_ = zoom;
}

} // namespace spark
