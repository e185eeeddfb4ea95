// A command line's pipes and redirections, taken apart as COMMAND.COM takes
// them: "|" separates the commands of a pipe; "<", ">" and ">>" with their
// file names may stand anywhere in a command, with or without blanks, and
// are taken out of it together with the blanks that follow them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Redirection {
    std::string input;   // "<": the file standard input reads
    std::string output;  // ">" or ">>": the file standard output writes
    bool append = false; // ">>"
};

// The commands of a pipe, in order; one for a line without "|".
std::vector<std::string_view> PipeParts(std::string_view line);

// Takes the redirections out of one command: *command gets the rest. False
// when a "<" or ">" names no file (a syntax error). The last of each kind
// counts, as in DOS.
bool TakeRedirections(std::string_view text, std::string* command, Redirection* redirection);

} // namespace shell
