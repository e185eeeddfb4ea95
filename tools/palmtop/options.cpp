/*
 * Turns option words into fields of an Options value in two steps that share one table of names,
 * checks and effects. ParseCommandLine splits the words into Setting records and refuses those it
 * cannot place; Apply then finds each record's row again by name and runs its effect, which stores
 * the value or returns a message. Parsing looks at no option's value, so a bad one comes to light
 * only in Apply. Where two settings write the same field, the one applied last decides.
 */
#include "tools/palmtop/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace palmtop {
namespace {

constexpr int kMostCpuSpeed = 1000, kMostScale = 16, kMostTimeout = 999999;

// A whole number from 1 to `most`, or 0.
int Count(const std::string& text, int most) {
    // Six digits at most keep atoi within an int. Leading zeros count towards them: "007" gives 7,
    // "0000007" is refused.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    // Zero doubles as the refusal, so with a limit of 16 both "0" and "17" come back as 0.
    const int n = std::atoi(text.c_str());
    return n <= most ? n : 0;
}

std::string Bad(const std::string& shown, const std::string& value, const char* wanted) {
    return "bad " + shown + " '" + value + "' (" + wanted + ")";
}

std::optional<std::time_t> ParseClock(const std::string& text) {
    std::tm tm{};
    char tail;
    // The length is tested first, so the indexes below are in range. The final %c catches
    // leftovers: seconds written "5x" give a count of 7, not 6, and are refused.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &tail) != 6)
        return std::nullopt;
    // Copied before the shifts below, since mktime rewrites tm in place and its result is compared
    // with the numbers as written.
    std::tm wanted = tm;
    // DOS dates run from 1980 to 2107.
    if (tm.tm_year < 1980 || tm.tm_year > 2107) return std::nullopt;
    // mktime counts years from 1900 and months from 0: 2024-02-30 goes in as 124, 1, 30 and comes
    // back as 1 March, a mismatch.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // Lets mktime find out whether summer time holds on that date; the zero from tm{} would claim
    // it does not.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime moves a day or hour that does not exist; such a time is refused.
    if (t == -1 || tm.tm_year + 1900 != wanted.tm_year || tm.tm_mon + 1 != wanted.tm_mon ||
        tm.tm_mday != wanted.tm_mday || tm.tm_hour != wanted.tm_hour ||
        tm.tm_min != wanted.tm_min || tm.tm_sec != wanted.tm_sec)
        return std::nullopt;
    return t;
}

// The drive a "drive" value names (C = 2); its first character is a letter.
int DriveOf(const std::string& value) {
    return std::toupper(static_cast<unsigned char>(value[0])) - 'A';
}

// Each option's check and effect: an empty string, or the message.
using Effect = std::string (*)(const std::string& shown, const std::string& value, Options* o);

// A flag's value: yes or no (the command line gives yes).
std::string Flag(const std::string& shown, const std::string& value, bool* to, bool yes) {
    // The assignment below reverses the value when `yes` is false: for no-hints, "no" gives false
    // == false, so hints are turned on.
    if (value != "yes" && value != "no") return Bad(shown, value, "yes or no");
    *to = (value == "yes") == yes;
    return "";
}

// A value that may be anything but empty; `what` says what it names.
std::string NonEmptyText(const std::string& shown, const std::string& value, const char* what,
                         std::string* to) {
    if (value.empty()) return shown + " needs " + what;
    *to = value;
    return "";
}

// `effect` both checks a value and stores it. It is a plain function pointer, so the table's
// lambdas capture nothing and get everything as arguments.
struct Option {
    const char* name;
    bool flag;    // takes no value on the command line
    bool in_file; // may stand in the configuration file
    Effect effect;
};

constexpr Option kOptions[] = {
    {"root", false, true,
     [](const std::string& shown, const std::string& value, Options* o) {
         return NonEmptyText(shown, value, "a folder", &o->root);
     }},
    {"drive", false, true,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         // Three characters are the least that hold a letter, = and a folder. Apply calls DriveOf
         // on the same value later and relies on this check.
         if (value.size() < 3 || value[1] != '=' ||
             !std::isalpha(static_cast<unsigned char>(value[0])))
             return Bad(shown, value, "a letter, =, a folder: C=DIR");
         o->drives[DriveOf(value)] = value.substr(2);
         return "";
     }},
    {"model", false, true,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         static constexpr struct {
             const char* name;
             machine::Model model;
         } kModels[] = {{"200", machine::Model::Hp200},
                        {"100", machine::Model::Hp100},
                        {"95", machine::Model::Hp95},
                        {"none", machine::Model::None}};
         for (const auto& m : kModels)
             if (value == m.name) {
                 o->model = m.model;
                 return "";
             }
         return Bad(shown, value, "200, 100, 95 or none");
     }},
    {"headless", true, false,
     [](const std::string& shown, const std::string& value, Options* o) {
         return Flag(shown, value, &o->headless, true);
     }},
    {"keys", false, false,
     [](const std::string& shown, const std::string& value, Options* o) {
         return NonEmptyText(shown, value, "a file or -", &o->keys);
     }},
    {"clock", false, false,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         o->clock = ParseClock(value);
         return o->clock ? "" : Bad(shown, value, "YYYY-MM-DDTHH:MM:SS, 1980 to 2107");
     }},
    {"shot", false, false,
     [](const std::string& shown, const std::string& value, Options* o) {
         return NonEmptyText(shown, value, "a file", &o->shot);
     }},
    {"shot-look", false, true,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         const front::Colours* look = front::ShotLook(value);
         if (!look) return Bad(shown, value, "bw or lcd");
         o->shot_look = look;
         return "";
     }},
    {"timeout", false, false,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         // Count's 0 for a bad value is stored before it is tested; scale and cpu-speed below work
         // the same way.
         o->timeout = Count(value, kMostTimeout);
         return o->timeout ? "" : Bad(shown, value, "seconds, 1 or more");
     }},
    {"scale", false, true,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         o->scale = Count(value, kMostScale);
         return o->scale ? "" : Bad(shown, value, "1 to 16");
     }},
    {"hints", true, true,
     [](const std::string& shown, const std::string& value, Options* o) {
         return Flag(shown, value, &o->hints, true);
     }},
    {"no-hints", true, true,
     [](const std::string& shown, const std::string& value, Options* o) {
         return Flag(shown, value, &o->hints, false);
     }},
    {"trace-dos", false, false,
     [](const std::string& shown, const std::string& value, Options* o) {
         return NonEmptyText(shown, value, "a file", &o->trace);
     }},
    {"cpu-speed", false, true,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         o->cpu_speed = Count(value, kMostCpuSpeed);
         return o->cpu_speed ? "" : Bad(shown, value, "1 to 1000");
     }},
    // Each names one more folder; programs go by real paths, so the folder
    // is taken as one too.
    {"host-programs", false, true,
     [](const std::string& shown, const std::string& value, Options* o) -> std::string {
         std::error_code ec;
         // Resolves links and relative parts; a missing path sets ec instead of throwing, and ec
         // is tested before is_directory writes to it again.
         const std::filesystem::path folder = std::filesystem::canonical(value, ec);
         if (value.empty() || ec || !std::filesystem::is_directory(folder, ec) ||
             folder.string().find('\n') != std::string::npos)
             return Bad(shown, value, "a folder");
         o->host_programs.push_back(folder.string());
         return "";
     }},
};

const Option* Find(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

} // namespace

bool IsOption(const std::string& name) {
    return Find(name) != nullptr;
}

bool InFile(const std::string& name) {
    const Option* o = Find(name);
    return o && o->in_file;
}

bool ParseCommandLine(int argc, char** argv, CommandLine* out, std::string* error) {
    *out = CommandLine{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            // Words are joined with single spaces: -- dir /w gives "dir /w". A bare -- still sets
            // the command, to an empty string, unlike a line without --.
            std::string line;
            for (int j = i + 1; j < argc; ++j)
                line += (j > i + 1 ? " " : "") + std::string(argv[j]);
            out->command = line;
            break;
        }
        // These four bypass the settings and match only as whole words: --help=x falls through and
        // ends as an unknown option.
        bool* own = arg == "--help"        ? &out->help
                    : arg == "--version"   ? &out->version
                    : arg == "--keys-help" ? &out->keys_help
                    : arg == "--remember"  ? &out->remember
                                           : nullptr;
        if (own) {
            *own = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        // Splits at the first = only, so --drive=C=DIR has the value C=DIR. With --root= the value
        // is empty but given, so the next word is not taken.
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // A word without the two dashes is never looked up, so scale=2 is an unexpected argument.
        // A flag refuses even --hints=yes.
        const Option* option = name.rfind("--", 0) == 0 ? Find(name.substr(2)) : nullptr;
        if (!option || (option->flag && has_value)) {
            *error = arg.rfind("-", 0) == 0
                         ? "unknown option '" + arg + "' (see --help)"
                         : "unexpected argument '" + arg + "' (a DOS command line goes after --)";
            return false;
        }
        if (option->flag) {
            value = "yes";
        } else if (!has_value) {
            if (i + 1 == argc) {
                *error = name + " needs a value (see --help)";
                return false;
            }
            // The next word is taken whatever it looks like: after --scale, the word --hints
            // becomes the value, which Apply then refuses.
            value = argv[++i];
        }
        out->settings.push_back({option->name, value, name, ""});
    }
    return true;
}

bool Apply(const Setting& setting, Options* options, std::string* error) {
    const Option* option = Find(setting.name);
    std::string message = option ? option->effect(setting.shown, setting.value, options)
                                 : "no option " + setting.name;
    // An empty message means the effect accepted the value, so DriveOf has a letter to work on. An
    // empty `where` is stored too, so a drive from the command line clears the file position left
    // by an earlier setting.
    if (message.empty()) {
        // A drive's folder is looked at when it is mounted, once the command
        // line had its say: that message names the line that gave it.
        if (setting.name == "drive") options->drive_where[DriveOf(setting.value)] = setting.where;
        return true;
    }
    *error = setting.where + message;
    return false;
}

} // namespace palmtop
