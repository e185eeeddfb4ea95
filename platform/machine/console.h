// The DOS console on the machine's text screen: what programs write to
// stdout and stderr, shown as DOS shows it (CR, LF, BS, TAB, wrapping and
// scrolling at the bottom, and ANSI.SYS's clear-screen that CLS writes).
#pragma once

#include "platform/machine/image.h"
#include "platform/machine/text_mode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

inline constexpr uint16_t kBlankCell = 0x0720; // a space, light grey on black

// Blanks the text screen and puts the cursor at the top left.
void ClearText(Image& image);

// Writes bytes onto the text screen at its cursor. Keeps the part of an
// escape sequence that a write ended in, so output may come in any pieces.
class Console {
  public:
    explicit Console(Image& image) : image_(image) {}
    void Write(std::string_view bytes);
    // The same, for a caller that holds the machine lock already.
    void WriteHeld(std::string_view bytes);
    // The BIOS teletype (int 10h 0Eh): BEL, BS, CR and LF act, anything
    // else shows; no escape sequences, and LF keeps the column.
    // The codes the teletype acts on rather than shows: BEL, BS, LF, CR.
    static bool TeletypeControl(uint8_t ch) {
        return ch == '\a' || ch == '\b' || ch == '\n' || ch == '\r';
    }
    void Teletype(uint8_t ch);

  private:
    void Put(uint8_t ch);
    void Escape(uint8_t final);
    void NewLine();
    TextMode HoldCursor();
    void Show(uint16_t cell, int cols);

    Image& image_;
    enum class Mode { Text, Esc, Csi } mode_ = Mode::Text;
    std::string params_;
};

} // namespace machine
