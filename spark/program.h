// spark: applies option words such as "PF BN W4" to the palmtop's hardware,
// reports its settings (D) and shows a help screen.
#pragma once

#include "spark/report_out.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace spark {

struct DisplayType;

// Exit status values; a rejected word leaves its own code (below).
inline constexpr int16_t kExitNotPalmtop = -1;
inline constexpr int16_t kExitNoReportFile = -1; // the run ends at once
inline constexpr int16_t kExitNoWords = -2;

// Error codes of rejected words.
inline constexpr int16_t kErrArrowKeys = -3;
inline constexpr int16_t kErrCursorKeys = -4;
inline constexpr int16_t kErrMinutesRange = -5;
inline constexpr int16_t kErrMinutesLength = -6;
inline constexpr int16_t kErrSecondsRange = -7;
inline constexpr int16_t kErrSecondsLength = -8;
inline constexpr int16_t kErrLightSleep = -12;
inline constexpr int16_t kErrSerialPort = -13;
inline constexpr int16_t kErrBatteryType = -14;
inline constexpr int16_t kErrCharging = -15;
inline constexpr int16_t kErrVolume = -16;
inline constexpr int16_t kErrUnknown = -17;
inline constexpr int16_t kErrCgaDisplay = -22;
inline constexpr int16_t kErrBwDisplay = -23;
inline constexpr int16_t kErrMdaDisplay = -24;
inline constexpr int16_t kErrZoom1 = -15; // Z1 in MDA mode
inline constexpr int16_t kErrZoom3 = -16; // Z3 in MDA mode

// Longest report file name accepted.
inline constexpr size_t kReportNameMax = 81;

// One run of the program. Messages go to the two console streams: help,
// confirmations and the on-screen report to `out`, errors, prompts and the
// thanks screen to `err`. `out` may be buffered: it is flushed before
// anything is written to `err`, before a video mode is set and before a
// key wait.
class Program {
  public:
    Program(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    // Applies the words from left to right; returns the exit status.
    int16_t Run(std::span<const std::string_view> words);

  private:
    void DispatchWord(std::string_view word);
    void ShowUsage();
    void ShowThanks();
    void ConfirmWord(std::string_view word);
    void RejectWord(std::string_view word, size_t pos, int16_t code);
    void PressAnyKey(const char* prompt);
    // The error stream, once what `out` holds has gone out before it.
    std::FILE* Err() {
        std::fflush(out_);
        return err_;
    }
    // A clear CGA screen at `zoom`, once what `out` holds has gone out.
    void ShowCgaScreen(uint8_t zoom);

    void CmdSerialPort(std::string_view word);
    void CmdLightSleep(std::string_view word);
    void CmdBatteryType(std::string_view word);
    void CmdCharging(std::string_view word);
    void CmdVolume(std::string_view word);
    void CmdCursorKeys(std::string_view word);
    void CmdArrowKeys(std::string_view word);
    void CmdTimeoutMinutes(std::string_view word);
    void CmdTimeoutSeconds(std::string_view word);
    void CmdCgaDisplay(std::string_view word);
    void CmdBwDisplay(std::string_view word);
    void CmdMdaDisplay(std::string_view word);
    void CmdZoom(std::string_view word);
    void CmdDisplay(std::string_view word, const DisplayType& type);
    void CmdTimeout(std::string_view word, int32_t unit, size_t max_length, int16_t length_code,
                    int16_t range_code);

    void ReportSettings(std::string_view word);
    // Opens the report file for appending into *file; false ends the run.
    bool OpenReportFile(std::string_view word, int* file);
    void ReportPower();
    void ReportBatteries();
    void ReportLightSleep();
    void ReportSerialPort();
    void ReportKeys();
    void ReportVolume();
    void ReportIndicators();
    void ReportChargeTimer();
    void ReportTimeOut();
    void ReportDisplay();

    std::FILE* out_;
    std::FILE* err_;
    ReportOut* report_out_ = nullptr;

    int16_t pending_mode_ = 0; // video mode to set after the last word; 0: none
    int16_t pending_zoom_ = 0; // zoom code to set after the last word; 0: none
    int16_t exit_code_ = 0;    // code of the last rejected word
    bool ended_ = false;       // the run ends at once, the rest of the words unapplied
};

} // namespace spark
