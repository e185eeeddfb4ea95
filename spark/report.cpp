// The settings report of the word D: every value read afresh from the
// hardware, on the screen or appended to a report file.
#include "spark/hw_access.h"
#include "spark/program.h"

#include "platform/dos/dos.h"

#include <array>
#include <string>

namespace spark {

namespace {

constexpr const char* kClosing = "                         End of settings report \n";

struct KeyLines {
    const char* cursor;
    const char* arrow;
};
constexpr std::array<KeyLines, 4> kKeyLines = {{
    {"\n     Cursor Keys ----------> On", "\n     Arrow Keys -----------> On"},
    {"\n     Cursor Keys ----------> On", "\n     Arrow Keys -----------> Off"},
    {"\n     Cursor Keys ----------> Off", "\n     Arrow Keys -----------> On"},
    {"\n     Cursor Keys ----------> Off", "\n     Arrow Keys -----------> Off"},
}};

constexpr std::array<const char*, 4> kVolumeLines = {
    "\n     Volume ---------------> Off",
    "\n     Volume ---------------> Low",
    "\n     Volume ---------------> Medium",
    "\n     Volume ---------------> High",
};

// By bits 7-6 of 0040:EB; 11 has no line.
constexpr std::array<const char*, 4> kIndicatorLines = {
    "\n     FN/Shift Indicators --> Left",
    "\n     FN/Shift Indicators --> Right",
    "\n     FN/Shift Indicators --> Off",
    nullptr,
};

struct ZoomLine {
    uint8_t zoom;
    const char* line;
};
constexpr const char* kZoom40x25 = "\n     Zoom -----------------> 40 x 25";
constexpr const char* kZoom40x16 = "\n     Zoom -----------------> 40 x 16";
constexpr const char* kZoom64x18 = "\n     Zoom -----------------> 64 x 18";
constexpr const char* kZoom80x25 = "\n     Zoom -----------------> 80 x 25 \n";
constexpr std::array<ZoomLine, 10> kZoomLines = {{
    {0x82, kZoom40x25},
    {0x83, kZoom40x25},
    {0x84, kZoom40x16},
    {0x85, kZoom40x16},
    {0x07, kZoom40x16},
    {0x80, kZoom64x18},
    {0x81, kZoom64x18},
    {0x03, kZoom80x25},
    {0x02, kZoom80x25},
    {0x21, kZoom80x25},
}};

// A battery reading 0-255 in hundredths of a volt, in 16-bit arithmetic.
uint16_t Hundredths(uint8_t reading) {
    return static_cast<uint16_t>(static_cast<uint16_t>(reading * 27) / 10 + 160);
}

} // namespace

void Program::ReportSettings(std::string_view word) {
    pending_zoom_ = BiosByte(hw::bda::kZoom);
    pending_mode_ = BiosByte(hw::bda::kVideoMode);
    const bool to_file = word.size() > 1;
    int file = -1;
    if (!to_file) {
        ShowCgaScreen(kZoomCga80x25);
    } else if (!OpenReportFile(word, &file)) {
        return;
    }
    ReportOut out = to_file ? ReportOut(file) : ReportOut(out_);
    report_out_ = &out;
    out.Print("                         S P A R K       Version  2.0    \n \n");
    ReportPower();
    ReportBatteries();
    ReportLightSleep();
    ReportSerialPort();
    ReportKeys();
    ReportVolume();
    ReportIndicators();
    ReportChargeTimer();
    ReportTimeOut();
    ReportDisplay();
    out.Print("\n\n%s", kClosing);
    report_out_ = nullptr;
    if (!to_file) return PressAnyKey("\nPress any key to continue... ");
    dos::Close(file);
    pending_mode_ = pending_zoom_ = 0;
}

// A name too long for a DOS path is refused as a file that cannot be opened.
bool Program::OpenReportFile(std::string_view word, int* file) {
    const std::string name(word.substr(1));
    if (name.size() <= kReportNameMax &&
        dos::Open(name.c_str(), dos::kAppend | dos::kText, file) == dos::kOk)
        return true;
    std::fprintf(Err(), "\n\nCan not open %s \n\n", name.c_str());
    PressAnyKey("\nPress any key to continue \n\n");
    exit_code_ = kExitNoReportFile;
    ended_ = true;
    return false;
}

void Program::ReportPower() {
    const uint8_t power = BiosByte(hw::bda::kPower);
    report_out_->Print("\n     Adapter --------------> %s",
                       power & hw::kPowerNoAdapter ? "No" : "Yes");
    report_out_->Print("\n     Battery --------------> %s",
                       power & hw::kPowerNiCad ? "NiCad" : "Alkaline");
    const char* charging = !(power & hw::kPowerCharging) ? "No"
                           : power & hw::kPowerFast      ? "Fast"
                                                         : "Slow";
    report_out_->Print("\n     Charging -------------> %s", charging);
    report_out_->Print("\n     Charging -------------> %s",
                       power & hw::kPowerChargeEnabled ? "Enabled" : "Disabled");
}

void Program::ReportBatteries() {
    const uint16_t main = Hundredths(BiosByte(hw::bda::kMainBattery));
    const uint16_t backup = Hundredths(BiosByte(hw::bda::kBackupBattery));
    report_out_->Print("\n     Main Battery ---------> %u.%02u Volts", main / 100u, main % 100u);
    report_out_->Print("\n     Backup Battery -------> %u.%02u Volts", backup / 100u,
                       backup % 100u);
    report_out_->Print("\n     Card Battery ---------> %s",
                       BiosByte(hw::bda::kPower) & hw::kPowerCardLow ? "Low" : "OK");
}

void Program::ReportLightSleep() {
    report_out_->Print("\n     Light Sleep ----------> %s",
                       BiosByte(hw::bda::kLightSleep) & hw::kLightSleepOff ? "Off" : "On");
}

void Program::ReportSerialPort() {
    const uint8_t serial = ReadHwReg(hw::reg::kSerial);
    if (!(serial & (hw::kSerialInfrared | hw::kSerialWire)))
        report_out_->Print("\n     Serial Port ----------> Off");
    if (serial & hw::kSerialInfrared) report_out_->Print("\n     Serial Port ----------> IR");
    if (serial & hw::kSerialWire) report_out_->Print("\n     Serial Port ----------> Wire");
}

void Program::ReportKeys() {
    const uint8_t mode = BiosByte(hw::bda::kKeyMode);
    if (mode >= kKeyLines.size()) return;
    report_out_->Print("%s%s", kKeyLines[mode].cursor, kKeyLines[mode].arrow);
}

void Program::ReportVolume() {
    report_out_->Print("%s", kVolumeLines[ReadHwReg(hw::reg::kVolume) >> hw::kVolumeShift]);
}

void Program::ReportIndicators() {
    if (const char* line = kIndicatorLines[BiosByte(hw::bda::kIndicators) >> 6])
        report_out_->Print("%s", line);
}

void Program::ReportChargeTimer() {
    const uint32_t s = ReadChargeTimer() * 55u / 1000u;
    report_out_->Print("\n     Charging Timer -------> %lu:%02lu:%02lu HH:MM:SS",
                       static_cast<unsigned long>(s / 3600),
                       static_cast<unsigned long>(s / 60 % 60), static_cast<unsigned long>(s % 60));
}

// Only the word at 0040:A3 is read; 0040:A1 holds the same value.
void Program::ReportTimeOut() {
    const int32_t s = int32_t{BiosWord(hw::bda::kTimeOut2)} * kMsPerTick / 1000;
    report_out_->Print("\n     Time Out -------------> %d Minutes %d Seconds",
                       static_cast<int>(s / 60), static_cast<int>(s % 60));
}

void Program::ReportDisplay() {
    switch (pending_mode_) {
    case kModeCga: report_out_->Print("\n     Display --------------> CGA"); break;
    case kModeBw: report_out_->Print("\n     Display --------------> B&W"); break;
    case kModeMda: report_out_->Print("\n     Display --------------> MDA"); break;
    default: break;
    }
    for (const ZoomLine& z : kZoomLines)
        if (z.zoom == pending_zoom_) report_out_->Print("%s", z.line);
}

} // namespace spark
