// The runner's configuration file: how this palmtop is set up (its drives,
// the window's scale, the hints, the DOS programs' pace, ...), read at every
// start. Plain "key = value" lines, the keys named as the command line's
// long options without the dashes; "#" starts a comment line. The command
// line wins over the file.
#pragma once

#include "tools/palmtop/options.h"

#include <string>
#include <vector>

namespace palmtop {

// $PALMTOP_CONFIG, else $XDG_CONFIG_HOME/palmtop/palmtop.conf, else
// ~/.config/palmtop/palmtop.conf; empty when none of them is set.
std::string ConfigPath();

// The settings of the file at `path`, in order; none when it does not
// exist. False with a message naming the file and line for a line that is
// no "key = value", a key that is no option or one for a single run, or a
// folder that is not absolute (a leading ~/ is the home folder). Values are
// checked when applied; the settings name their line.
bool ReadConfig(const std::string& path, std::vector<Setting>* settings, std::string* error);

// Writes `settings` into the file at `path`: each takes the place of the
// line that set the same key (the same letter for a drive; hints and
// no-hints are one key), or goes at the end; every other line stays as it
// was. The folder is made when missing; the file is put in place whole.
bool Remember(const std::string& path, const std::vector<Setting>& settings, std::string* error);

} // namespace palmtop
