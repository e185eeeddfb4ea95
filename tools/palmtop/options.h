// The runner's options: one table for the command line's long options and
// the configuration file's keys, which are the same names without the
// dashes.
#pragma once

#include "platform/front/screenshot.h"
#include "platform/machine/image.h"

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace palmtop {

struct Options {
    std::string root;
    std::map<int, std::string> drives; // drive number (C = 2): host folder
    // What goes before a message about a drive's folder: the "FILE:LINE: "
    // of the configuration file's line that gave it, or nothing.
    std::map<int, std::string> drive_where;
    std::optional<machine::Model> model;
    bool headless = false;
    std::string keys;
    std::optional<std::time_t> clock;
    std::string shot;
    const front::Colours* shot_look = &front::kBlackOnWhite;
    int timeout = 0;
    int scale = 0;
    bool hints = true;
    std::string trace;
    int cpu_speed = 0;
    std::vector<std::string> host_programs; // real folders whose host programs may run
};

// One option as given, by its name without dashes and its value ("yes" or
// "no" for one that takes no value on the command line); `shown` is how a
// message names it (--scale, or scale in the file) and `where` what goes
// before the message ("FILE:LINE: ", or nothing).
struct Setting {
    std::string name, value, shown, where;
};

// What a command line asks for.
struct CommandLine {
    std::vector<Setting> settings;
    std::optional<std::string> command; // the DOS command line after --
    bool help = false, version = false, keys_help = false;
    bool remember = false; // write its settings into the configuration file
};

// Reads the command line; false with a message on a word it does not know
// or an option without its value. Values are checked when applied.
bool ParseCommandLine(int argc, char** argv, CommandLine* out, std::string* error);

// Whether `name` is an option at all, and whether it may stand in the
// configuration file (the ones that say how this palmtop is set up, not
// what one run does).
bool IsOption(const std::string& name);
bool InFile(const std::string& name);

// Applies one setting; false with a message naming it where its value is
// bad.
bool Apply(const Setting& setting, Options* options, std::string* error);

} // namespace palmtop
