// One run of the palmtop, headless or with a display (the window): the
// command interpreter runs as a child process of the runner (forked, so it
// needs no program file of its own). Headless, what it and its programs
// write to stdout and stderr goes on to the runner's stdout and stderr byte
// for byte and onto the text screen; keys come from a key script; every program also gets the
// runner's own streams and the console's at the numbers of host_streams.h. The run ends by itself:
// when the interpreter waits at its prompt and no key is left, or when the keys ran out while a
// program waits (that program is ended).
//
// With a display (the window) the same run lasts until the palmtop is
// switched off: the display closed (front/power_switch.h) or the first
// interpreter ended. The user types the keys, after those of the script if
// any; the programs' output is on the text screen only.
#pragma once

#include "platform/front/display.h"
#include "platform/front/keyscript.h"
#include "platform/front/png.h"
#include "platform/machine/image.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace front {

inline constexpr int kKeysRanOut = 124;
inline constexpr int kTimedOut = 124; // as timeout(1) ends

struct PalmtopRun {
    std::vector<ScriptStep> keys;
    bool advance_clock = false;              // one second per key delivered
    std::optional<std::string> command_line; // instead of C:\AUTOEXEC.BAT
    std::string final_shot;                  // a screenshot at the end, unless empty
    Display* display = nullptr;              // shown while the run lasts, unless null
    // Ends the run when the interpreter waits at its prompt with nothing
    // typed ahead, keys left or not: a program that ends without leaving a
    // command line for the interpreter ends the run (random keys for one
    // program never reach the prompt).
    bool end_at_prompt = false;
    size_t* keys_delivered = nullptr;     // when given, receives how many keys programs took
    int timeout_seconds = 0;              // without a display: the run ends after this, unless 0
    Colours shot_colours = kBlackOnWhite; // of the screenshots of the run
};

// Runs the palmtop on machine::Current(), which must be the image every
// program finds through PALMTOP_MACHINE. Returns the last ERRORLEVEL,
// kKeysRanOut or kTimedOut; 0 with a display, once it is switched off.
int RunPalmtop(const PalmtopRun& run);

} // namespace front
