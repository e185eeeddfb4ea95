#include "platform/shell/interpreter.h"

#include "platform/dos/dos.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "platform/shell/lineedit.h"
#include "platform/shell/text.h"

#include <algorithm>
#include <cstdio>

namespace shell {
namespace {

constexpr const char* kBadCommand = "Bad command or file name\r\n";
constexpr const char* kSyntaxError = "Syntax error\r\n";
constexpr const char* kAutoexec = "C:\\AUTOEXEC.BAT";

// A command word ends at a blank or at one of DOS's separators.
constexpr std::string_view kWordEnd = " \t,;=+/<>|";
constexpr std::string_view kLeadingDelimiters = " \t,;=";
// What a command line may begin with: delimiters, and the "@" that hides a
// batch line (taken at the prompt too).
constexpr std::string_view kLineStart = " \t,;=@";

bool IsDriveSpec(std::string_view word) {
    return word.size() == 2 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':';
}

std::string Version() {
    return "MS-DOS Version 5.00";
}

} // namespace

const Interpreter::Command Interpreter::kCommands[] = {
    {"CALL", &Interpreter::Call},
    {"CD", &Interpreter::Cd},
    {"CHDIR", &Interpreter::Cd},
    {"CLS", &Interpreter::Cls},
    {"COPY", &Interpreter::Copy},
    {"DEL", &Interpreter::Del},
    {"DIR", &Interpreter::Dir},
    {"ECHO", &Interpreter::Echo},
    {"ERASE", &Interpreter::Del},
    {"EXIT", &Interpreter::Exit},
    {"GOTO", &Interpreter::Goto},
    {"IF", &Interpreter::If},
    {"MD", &Interpreter::Md},
    {"MKDIR", &Interpreter::Md},
    {"PATH", &Interpreter::Path},
    {"PAUSE", &Interpreter::Pause},
    {"PROMPT", &Interpreter::PromptCommand},
    {"RD", &Interpreter::Rd},
    {"REM", &Interpreter::Rem},
    {"REN", &Interpreter::Ren},
    {"RENAME", &Interpreter::Ren},
    {"RMDIR", &Interpreter::Rd},
    {"SET", &Interpreter::Set},
    {"SHIFT", &Interpreter::Shift},
    {"TYPE", &Interpreter::Type},
    {"VER", &Interpreter::Ver},
};

void Interpreter::Say(std::string_view text) {
    out_.Write(text);
}

int Interpreter::Boot(const std::string* command_line) {
    env_.Set("COMSPEC", "C:\\COMMAND.COM");
    env_.Set("PATH", "C:\\BIN");
    env_.Set("PROMPT", "$P$G");
    bool ran = true;
    uint8_t attrib = 0;
    if (command_line) {
        RunLine(*command_line);
    } else if (dos::GetAttributes(kAutoexec, &attrib) == dos::kOk && !(attrib & dos::kDirectory)) {
        StartBatch(kAutoexec, kAutoexec, "", false);
        RunBatches();
    } else {
        ran = false;
    }
    // DOS leaves a blank line between what a command wrote and the prompt.
    if (ran && echo_ && !exit_) Say("\r\n");
    Interactive();
    out_.Flush();
    return errorlevel_;
}

void Interpreter::RunLine(std::string_view line) {
    Execute(line);
    RunBatches();
}

void Interpreter::Interactive() {
    while (!exit_) {
        if (echo_) Say(Prompt());
        if (on_prompt) on_prompt(true);
        std::string line = ReadCommandLine(out_);
        if (on_prompt) on_prompt(false);
        RunLine(line);
        if (echo_ && !Trim(line).empty() && !exit_) Say("\r\n");
    }
}

std::string Interpreter::Prompt() {
    std::string pattern = env_.Get("PROMPT");
    if (pattern.empty()) pattern = "$N$G";
    std::string prompt;
    int drive = dos::GetDrive();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '$' || i + 1 == pattern.size()) {
            prompt += pattern[i];
            continue;
        }
        char code = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[++i])));
        switch (code) {
        case 'P': {
            std::string cwd;
            prompt += dos::GetCurrentDir(drive, &cwd) == dos::kOk ? cwd : "Invalid drive";
            break;
        }
        case 'N': prompt += static_cast<char>('A' + drive); break;
        case 'G': prompt += '>'; break;
        case 'L': prompt += '<'; break;
        case 'B': prompt += '|'; break;
        case 'Q': prompt += '='; break;
        case '$': prompt += '$'; break;
        case '_': prompt += "\r\n"; break;
        case 'E': prompt += '\x1b'; break;
        case 'H': prompt += '\b'; break;
        case 'V': prompt += Version(); break;
        case 'D': {
            static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            dos::DateTime now = dos::GetDateTime();
            char text[20];
            std::snprintf(text, sizeof text, "%s %02u-%02u-%04u", kDays[now.weekday % 7], now.month,
                          now.day, now.year);
            prompt += text;
            break;
        }
        case 'T': {
            dos::DateTime now = dos::GetDateTime();
            char text[16];
            std::snprintf(text, sizeof text, "%2u:%02u:%02u.00", now.hour, now.minute, now.second);
            prompt += text;
            break;
        }
        default: break; // DOS shows nothing for an unknown $ code
        }
    }
    return prompt;
}

// ---- Batch files -----------------------------------------------------------

void Interpreter::RunBatches() {
    while (!batches_.empty() && !exit_)
        BatchStep();
    if (exit_) batches_.clear();
}

void Interpreter::BatchStep() {
    std::string line;
    switch (NextLine(source_, batches_.back(), &line)) {
    case LineStatus::kMissing: Say("Batch file missing\r\n"); [[fallthrough]];
    case LineStatus::kEnd: EndBatch(); return;
    case LineStatus::kLine: break;
    }
    std::string expanded = ExpandLine(line, batches_.back(), env_);
    std::string_view text = TrimLeft(expanded);
    bool quiet = false;
    while (!text.empty() && text[0] == '@') {
        quiet = true;
        text = TrimLeft(text.substr(1));
    }
    if (text.empty() || IsLabel(text)) return;
    if (echo_ && !quiet) {
        Say("\r\n" + Prompt());
        Say(text);
        Say("\r\n");
    }
    Execute(text);
}

void Interpreter::EndBatch() {
    echo_ = batches_.back().echo_before;
    batches_.pop_back();
}

// A batch file started from a batch file takes its place; CALL keeps the
// caller to return to.
void Interpreter::StartBatch(const std::string& path, std::string_view name, std::string_view args,
                             bool call) {
    BatchFile batch;
    batch.path = path;
    batch.args.emplace_back(name);
    for (std::string& arg : SplitArguments(args))
        batch.args.push_back(std::move(arg));
    batch.echo_before = echo_;
    if (!call && !batches_.empty()) {
        batch.echo_before = batches_.back().echo_before;
        batches_.back() = std::move(batch);
    } else {
        batches_.push_back(std::move(batch));
    }
}

// ---- Running a command -----------------------------------------------------

void Interpreter::Execute(std::string_view line) {
    size_t start = line.find_first_not_of(kLineStart);
    if (start == std::string_view::npos) return;
    line = line.substr(start);
    size_t end = std::min(line.find_first_of(kWordEnd), line.size());
    std::string_view word = line.substr(0, end);
    std::string_view args = line.substr(end);

    if (IsDriveSpec(word) && Trim(args).empty()) return ChangeDrive(word[0]);
    std::string upper = Upper(word);
    for (const Command& c : kCommands) {
        std::string_view name = c.name;
        if (upper == name) return (this->*c.run)(args);
        // "CD\", "CD..", "ECHO.": the name runs into its first argument.
        if (upper.size() > name.size() && upper.compare(0, name.size(), name) == 0 &&
            (upper[name.size()] == '\\' || upper[name.size()] == '.'))
            return (this->*c.run)(line.substr(name.size()));
    }
    External(word, args, false);
}

Interpreter::Found Interpreter::FindProgram(std::string_view name, std::string* path) {
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return Found::kNone;
    size_t base = name.find_last_of("\\/:");
    base = base == std::string_view::npos ? 0 : base + 1;
    const std::string_view where = name.substr(0, base);
    std::vector<std::string> files;
    if (size_t dot = name.find('.', base); dot != std::string_view::npos) {
        std::string ext = Upper(name.substr(dot + 1));
        if (ext != "COM" && ext != "EXE" && ext != "BAT") return Found::kNone;
        files.push_back(Upper(name.substr(base)));
    } else {
        for (const char* ext : {".COM", ".EXE", ".BAT"})
            files.push_back(Upper(name.substr(base)) + ext);
    }
    // A name with a drive or directory is looked for there only.
    std::vector<std::string> dirs{""};
    if (base == 0) {
        std::string search = env_.Get("PATH");
        size_t at = 0;
        while (at <= search.size()) {
            size_t semi = std::min(search.find(';', at), search.size());
            std::string dir(Trim(std::string_view(search).substr(at, semi - at)));
            if (!dir.empty()) dirs.push_back(dir.back() == '\\' ? dir : dir + "\\");
            at = semi + 1;
        }
    }
    // Each folder in turn, in which .COM comes before .EXE and .BAT. A
    // program file is usually a link to an installed program outside the
    // drive, which only the lookup for running it may follow.
    const machine::Image& image = machine::Current();
    for (const std::string& dir : dirs) {
        const std::string folder_path = dir + std::string(where);
        for (const std::string& file : files) {
            dos::Resolved found;
            if (dos::Resolve(image, folder_path + file, dos::Use::kProgram, &found) != dos::kOk ||
                !found.exists || found.is_dir)
                continue;
            *path = found.Full();
            return Upper(file.substr(file.size() - 4)) == ".BAT" ? Found::kBatch : Found::kProgram;
        }
    }
    return Found::kNone;
}

void Interpreter::External(std::string_view name, std::string_view args, bool call) {
    std::string path;
    switch (FindProgram(name, &path)) {
    case Found::kNone: Say(kBadCommand); return;
    case Found::kBatch: StartBatch(path, name, args, call); return;
    case Found::kProgram: break;
    }
    std::vector<const char*> env;
    for (const std::string& var : env_.Strings())
        env.push_back(var.c_str());
    env.push_back(nullptr);
    std::string tail(args);
    int level = 0;
    out_.Flush(); // the program writes to the same console
    dos::Error e = dos::Exec(path.c_str(), tail.c_str(), env.data(), &level);
    if (e == dos::kOk) {
        errorlevel_ = level;
    } else {
        Say(dos::ErrorText(e));
        Say("\r\n");
    }
}

void Interpreter::ChangeDrive(char letter) {
    int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (dos::SetDrive(drive) != dos::kOk) Say(kInvalidDriveText);
}

// ---- Batch and environment commands ----------------------------------------

void Interpreter::Echo(std::string_view args) {
    // "ECHO." and "ECHO " separate by their first character; "ECHO." alone
    // writes an empty line.
    if (!args.empty() && args[0] == '.') {
        Say(args.substr(1));
        Say("\r\n");
        return;
    }
    std::string_view text = TrimLeft(args);
    if (text.empty()) {
        Say(echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (SameText(Trim(text), "ON")) {
        echo_ = true;
    } else if (SameText(Trim(text), "OFF")) {
        echo_ = false;
    } else {
        Say(text);
        Say("\r\n");
    }
}

void Interpreter::Rem(std::string_view) {}

void Interpreter::Pause(std::string_view) {
    Say("Press any key to continue . . .");
    ReadKey(out_);
    Say("\r\n");
}

void Interpreter::Goto(std::string_view args) {
    if (batches_.empty()) return;
    std::string_view rest;
    std::string_view label = FirstWord(args, &rest);
    if (!label.empty() && label[0] == ':') label.remove_prefix(1);
    if (!GotoLabel(source_, batches_.back(), label)) {
        Say("Label not found\r\n");
        EndBatch();
    }
}

void Interpreter::If(std::string_view args) {
    std::string_view text = TrimLeft(args), rest;
    bool negate = SameText(FirstWord(text, &rest), "NOT");
    if (negate) text = TrimLeft(rest);
    std::string_view word = FirstWord(text, &rest);
    bool truth;
    if (SameText(word, "ERRORLEVEL")) {
        std::string_view number = FirstWord(rest, &rest);
        if (number.empty() || number.size() > 5 ||
            number.find_first_not_of("0123456789") != std::string_view::npos)
            return Say(kSyntaxError);
        truth = errorlevel_ >= std::stoi(std::string(number));
    } else if (SameText(word, "EXIST")) {
        std::string file(FirstWord(rest, &rest));
        if (file.empty()) return Say(kSyntaxError);
        dos::FindData find;
        truth = dos::FindFirst(file.c_str(), 0, &find) == dos::kOk;
    } else {
        // string1==string2, compared as they stand; blanks may surround "==".
        size_t eq = text.find("==");
        if (eq == std::string_view::npos) return Say(kSyntaxError);
        std::string_view right = FirstWord(text.substr(eq + 2), &rest);
        truth = Trim(text.substr(0, eq)) == right;
    }
    if (Trim(rest).empty()) return Say(kSyntaxError);
    if (truth != negate) Execute(rest);
}

void Interpreter::Call(std::string_view args) {
    size_t start = args.find_first_not_of(kLeadingDelimiters);
    if (start == std::string_view::npos) return;
    args = args.substr(start);
    size_t end = std::min(args.find_first_of(kWordEnd), args.size());
    std::string path;
    if (FindProgram(args.substr(0, end), &path) == Found::kBatch)
        StartBatch(path, args.substr(0, end), args.substr(end), true);
    else
        Execute(args);
}

void Interpreter::Shift(std::string_view) {
    if (!batches_.empty()) ++batches_.back().shift;
}

void Interpreter::Set(std::string_view args) {
    std::string_view text = TrimLeft(args);
    if (text.empty()) {
        for (const std::string& var : env_.Strings())
            Say(var + "\r\n");
        return;
    }
    size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return Say(kSyntaxError);
    env_.Set(text.substr(0, eq), text.substr(eq + 1));
}

void Interpreter::Path(std::string_view args) {
    std::string_view text = Trim(args);
    if (!text.empty() && text[0] == '=') text = Trim(text.substr(1));
    if (text.empty()) {
        std::string path = env_.Get("PATH");
        Say(path.empty() ? std::string("No Path\r\n") : "PATH=" + path + "\r\n");
    } else {
        env_.Set("PATH", text == ";" ? std::string() : Upper(text));
    }
}

// PROMPT alone goes back to DOS's own prompt, the drive letter and ">".
void Interpreter::PromptCommand(std::string_view args) {
    std::string_view text = TrimLeft(args);
    if (!text.empty() && text[0] == '=') text = TrimLeft(text.substr(1));
    env_.Set("PROMPT", text);
}

void Interpreter::Exit(std::string_view) {
    exit_ = true;
}

void Interpreter::Ver(std::string_view) {
    Say("\r\n" + Version() + "\r\n");
}

// What COMMAND.COM writes for CLS when ANSI.SYS drives the console.
void Interpreter::Cls(std::string_view) {
    Say("\x1b[2J");
}

} // namespace shell
