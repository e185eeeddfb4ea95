// A DOS program for the runner's tests.
//   STUFF          ends as the launcher does: "T.BAT" and a CR in the
//                  keyboard buffer for the interpreter, exit code 1
//   STUFF keys     prints the code of each key it reads until Esc
//   STUFF plane    switches to graphics and fills the plane with a pattern
//   STUFF notice saved|unsaved
//                  waits for keys taking power-off notices, as the launcher
//                  does, and answers each: saved, or could not save
//   STUFF word     prints "run word"
#include "platform/machine/image.h"
#include "platform/machine/pc.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t kBios = 0x40;
constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kBuffer = 0x1E;

// The pattern the screenshot test expects: dark where (x * 7 + y * 3) % 5
// is 0, and a dark frame around the plane.
bool Dark(int x, int y) {
    return x == 0 || y == 0 || x == 639 || y == 199 || (x * 7 + y * 3) % 5 == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        const char text[] = "T.BAT\r";
        pc::Disable();
        pc::PokeB(kBios, kHead, kBuffer);
        pc::PokeB(kBios, kTail, kBuffer);
        for (size_t i = 0; i < std::strlen(text); ++i)
            pc::PokeW(kBios, static_cast<uint16_t>(kBuffer + 2 * i), static_cast<uint8_t>(text[i]));
        pc::PokeB(kBios, kTail, static_cast<uint8_t>(kBuffer + 2 * std::strlen(text)));
        pc::Enable();
        return 1;
    }
    if (std::strcmp(argv[1], "keys") == 0) {
        for (;;) {
            pc::Regs r;
            r.ax = 0x1000;
            pc::Int86(0x16, r);
            std::printf("%04x\n", r.ax);
            std::fflush(stdout);
            if (r.ax == 0x011B) return 0;
        }
    }
    if (std::strcmp(argv[1], "notice") == 0 && argc == 3) {
        const bool saved = std::strcmp(argv[2], "saved") == 0;
        for (;;) {
            pc::Regs r;
            r.ax = 0xE001;
            pc::Int86(0x15, r);
            r.ax = 0x1000;
            pc::Int86(0x16, r);
            const uint16_t key = r.ax;
            r.ax = 0xE000;
            pc::Int86(0x15, r);
            std::printf("key %04x\n", key);
            std::fflush(stdout);
            if (key != 0xFF00) continue;
            r.ax = 0xE002;
            r.bx = saved ? 1 : 2;
            pc::Int86(0x15, r);
        }
    }
    if (std::strcmp(argv[1], "plane") == 0) {
        pc::Regs r;
        r.ax = 0x0006;
        pc::Int86(0x5F, r);
        gfx::Plane& plane = machine::Current().plane;
        for (int y = 0; y < gfx::kHeight; ++y)
            for (int x = 0; x < gfx::kWidth; ++x)
                if (Dark(x, y)) plane.rows[y][x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return 0;
    }
    std::printf("run %s\n", argv[1]);
    return 0;
}
