#include "platform/machine/console.h"

#include "platform/machine/lock.h"
#include "platform/machine/text_mode.h"

#include <algorithm>
#include <cstdlib>

namespace machine {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kTabWidth = 8;

// The columns and lines of the text mode the zoom set: DOS writes within
// them (80 x 25 cells hold every mode).
TextMode ModeOf(const Image& img) {
    return TextModeFor(img.low[kBiosSeg * 16 + bda::kZoom]);
}

} // namespace

void ClearText(Image& img) {
    for (auto& row : img.text.cells)
        std::fill(std::begin(row), std::end(row), kBlankCell);
    img.text.row = img.text.col = 0;
}

void Console::Write(std::string_view bytes) {
    Locked hold(image_);
    WriteHeld(bytes);
}

void Console::WriteHeld(std::string_view bytes) {
    for (char c : bytes)
        Put(static_cast<uint8_t>(c));
}

void Console::Teletype(uint8_t ch) {
    Locked hold(image_);
    TextScreen& t = image_.text;
    const TextMode mode = HoldCursor();
    switch (ch) {
    case '\a': __atomic_add_fetch(&image_.beeps, 1, __ATOMIC_RELAXED); return;
    case '\r': t.col = 0; return;
    case '\n': NewLine(); return;
    case '\b':
        if (t.col > 0) --t.col;
        return;
    default: break;
    }
    Show(static_cast<uint16_t>((t.cells[t.row][t.col] & 0xFF00) | ch), mode.cols);
}

// The cursor may have been left anywhere by another writer of the image, or
// outside a smaller mode chosen since: it is kept within the mode's window.
TextMode Console::HoldCursor() {
    TextScreen& t = image_.text;
    const TextMode mode = ModeOf(image_);
    t.row = std::min<uint8_t>(t.row, mode.rows - 1);
    t.col = std::min<uint8_t>(t.col, mode.cols - 1);
    return mode;
}

// Puts `cell` at the cursor and moves on; past the last column, to the
// start of the next line.
void Console::Show(uint16_t cell, int cols) {
    TextScreen& t = image_.text;
    t.cells[t.row][t.col] = cell;
    if (++t.col == cols) {
        t.col = 0;
        NewLine();
    }
}

// Down one line; below the last row the screen scrolls up by one.
void Console::NewLine() {
    TextScreen& t = image_.text;
    const int rows = ModeOf(image_).rows;
    if (t.row + 1 < rows) {
        ++t.row;
        return;
    }
    std::copy(&t.cells[1][0], &t.cells[0][0] + rows * kTextCols, &t.cells[0][0]);
    std::fill(std::begin(t.cells[rows - 1]), std::end(t.cells[rows - 1]), kBlankCell);
}

void Console::Put(uint8_t ch) {
    TextScreen& t = image_.text;
    const TextMode mode = HoldCursor();
    switch (mode_) {
    case Mode::Esc:
        if (ch == '[') {
            mode_ = Mode::Csi;
            params_.clear();
            return;
        }
        mode_ = Mode::Text; // a lone ESC is dropped; the byte after it shows
        break;
    case Mode::Csi:
        if (ch >= 0x40 && ch <= 0x7E) {
            mode_ = Mode::Text;
            Escape(ch);
        } else if (params_.size() < 16) {
            params_ += static_cast<char>(ch);
        }
        return;
    case Mode::Text: break;
    }
    switch (ch) {
    case kEsc: mode_ = Mode::Esc; return;
    case '\a': __atomic_add_fetch(&image_.beeps, 1, __ATOMIC_RELAXED); return;
    case '\r': t.col = 0; return;
    // Programs here write the C runtime's "\n", which DOS would have turned
    // into CR LF on its way to the console.
    case '\n':
        t.col = 0;
        NewLine();
        return;
    case '\b':
        if (t.col > 0) --t.col;
        return;
    case '\t':
        do
            Put(' ');
        while (t.col % kTabWidth != 0);
        return;
    default: break;
    }
    Show(static_cast<uint16_t>((kBlankCell & 0xFF00) | ch), mode.cols);
}

// The ANSI.SYS sequences DOS programs use to place the cursor and clear;
// any other sequence is taken and does nothing, as ANSI.SYS does.
void Console::Escape(uint8_t final) {
    TextScreen& t = image_.text;
    const TextMode mode = ModeOf(image_);
    int first = std::atoi(params_.c_str());
    switch (final) {
    case 'J':
        if (first == 2) ClearText(image_);
        break;
    case 'K': std::fill(&t.cells[t.row][t.col], &t.cells[t.row][0] + mode.cols, kBlankCell); break;
    case 'H':
    case 'f': {
        size_t semi = params_.find(';');
        int col = semi == std::string::npos ? 1 : std::atoi(params_.c_str() + semi + 1);
        t.row = static_cast<uint8_t>(std::clamp(first, 1, int{mode.rows}) - 1);
        t.col = static_cast<uint8_t>(std::clamp(col, 1, int{mode.cols}) - 1);
        break;
    }
    default: break;
    }
}

} // namespace machine
