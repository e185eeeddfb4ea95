// MEMO [FILE [TEXT...]]: appends a dated line to a text file (MEMO.TXT in
// the current directory unless named). Without TEXT it asks for the line.
#include "demo/programs/conio.h"
#include "demo/programs/memo_file.h"

#include <cstdio>
#include <string>

namespace {

// A line typed at the BIOS keyboard with echo, as DOS reads one: Backspace
// takes back a character, Enter ends, Esc gives up.
bool ReadLine(size_t max, std::string* line) {
    for (;;) {
        const uint16_t key = conio::GetKey();
        if (key == conio::kEnter) return true;
        if (key == conio::kEsc) return false;
        const uint8_t ch = key & 0xFF;
        // The palmtop's Fn keys bring a character of 80h or above with their
        // scan code; typed characters of the upper half come without one.
        const bool fn = ch >= 0x80 && (key >> 8) != 0;
        if (ch == '\b') {
            if (!line->empty()) {
                line->pop_back();
                conio::Put("\b \b");
            }
        } else if (ch >= ' ' && !fn && line->size() < max) {
            *line += static_cast<char>(ch);
            conio::Put(std::string(1, static_cast<char>(ch)));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* file = argc > 1 ? argv[1] : "MEMO.TXT";
    std::string text;
    for (int i = 2; i < argc; ++i)
        text += (i > 2 ? " " : "") + std::string(argv[i]);
    if (argc <= 2) {
        const conio::Size size = conio::ScreenSize();
        conio::ClearScreen();
        std::printf("Memo for %s (Enter saves, Esc gives up):\n> ", file);
        if (!ReadLine(static_cast<size_t>(size.cols - 3), &text)) {
            std::puts("\nNothing saved.");
            return 1;
        }
        std::putchar('\n');
    }
    if (text.empty()) {
        std::puts("Nothing to save.");
        return 1;
    }
    if (dos::Error e = memo::Append(file, dos::GetDateTime(), text)) {
        std::fprintf(stderr, "MEMO: %s: %s\n", file, dos::ErrorText(e));
        return 2;
    }
    std::printf("Saved to %s.\n", file);
    return 0;
}
