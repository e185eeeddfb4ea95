#include "platform/shell/interpreter.h"

#include "platform/dos/dos.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "platform/shell/lineedit.h"
#include "platform/shell/text.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace shell {
namespace {

constexpr const char* kBadCommand = "Bad command or file name\r\n";
constexpr const char* kAutoexec = "C:\\AUTOEXEC.BAT";
constexpr const char* kFileCreationError = "File creation error\r\n";
constexpr const char* kPipeError = "Intermediate file error during pipe\r\n";
constexpr char kCtrlC = '\x03';
constexpr char kCtrlZ = '\x1a';
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string Version() {
    return "MS-DOS Version 5.00";
}

} // namespace

constexpr Interpreter::Command Interpreter::kCommands[dos::kInternalCommandCount] = {
    {"BREAK", &Interpreter::Break},
    {"CALL", &Interpreter::Call},
    {"CD", &Interpreter::Cd},
    {"CHDIR", &Interpreter::Cd},
    {"CLS", &Interpreter::Cls},
    {"COPY", &Interpreter::Copy},
    {"CTTY", &Interpreter::Ctty},
    {"DATE", &Interpreter::Date},
    {"DEL", &Interpreter::Del},
    {"DIR", &Interpreter::Dir},
    {"ECHO", &Interpreter::Echo},
    {"ERASE", &Interpreter::Del},
    {"EXIT", &Interpreter::Exit},
    {"FOR", &Interpreter::For},
    {"GOTO", &Interpreter::Goto},
    {"IF", &Interpreter::If},
    {"LH", &Interpreter::LoadHigh},
    {"LOADHIGH", &Interpreter::LoadHigh},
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
    {"TIME", &Interpreter::Time},
    {"TYPE", &Interpreter::Type},
    {"VER", &Interpreter::Ver},
    {"VERIFY", &Interpreter::Verify},
    {"VOL", &Interpreter::Vol},
};

constexpr bool Interpreter::CommandsInOrder() {
    for (size_t i = 0; i < dos::kInternalCommandCount; ++i)
        if (kCommands[i].name == nullptr || kCommands[i].name != dos::kInternalCommands[i])
            return false;
    return true;
}

void Interpreter::Say(std::string_view text) {
    out_->Write(text);
}

int Interpreter::Boot(const std::string* command_line) {
    // Where the demo drive keeps the interpreter, beside the other programs.
    env_.Set("COMSPEC", "C:\\BIN\\COMMAND.COM");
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
    out_->Flush();
    return status();
}

void Interpreter::RunLine(std::string_view line) {
    Execute(line.substr(0, kMaxLine)); // DOS keeps no more of a command line
    RunBatches();
}

void Interpreter::Interactive() {
    while (!exit_) {
        if (echo_) Say(Prompt());
        if (on_prompt) on_prompt(true);
        std::string line = ReadCommandLine(console_, &last_line_);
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
    if (BatchBroken()) return;
    std::string line;
    switch (NextLine(source_, batches_.back(), &line)) {
    case LineStatus::kMissing: Say("Batch file missing\r\n"); [[fallthrough]];
    case LineStatus::kEnd: EndBatch(); return;
    case LineStatus::kLine: break;
    }
    std::string expanded = ExpandLine(line, batches_.back(), env_);
    if (expanded.size() > kMaxLine) expanded.resize(kMaxLine);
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

// Ctrl+C or Ctrl+Break typed while a batch file runs asks whether to end
// it, and with it every batch file that CALLed it, as DOS asks.
bool Interpreter::BatchBroken() {
    return dos::CheckBreak() && EndBatchAsked();
}

// The question of a Ctrl+C read while a batch file runs; true when the
// answer ended every batch file.
bool Interpreter::EndBatchAsked() {
    char answer;
    do {
        Say("^C\r\n\r\nTerminate batch job (Y/N)?");
        answer = static_cast<char>(std::toupper(ReadKey(*out_) & 0xFF));
        Say(std::string(1, answer) + "\r\n");
    } while (answer != 'Y' && answer != 'N');
    if (answer == 'N') return false;
    while (!batches_.empty())
        EndBatch();
    return true;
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
    ++batch_starts_;
    called_ = call;
    if (!call && !batches_.empty()) {
        batch.echo_before = batches_.back().echo_before;
        batches_.back() = std::move(batch);
    } else {
        batches_.push_back(std::move(batch));
    }
}

// ---- Running a command -----------------------------------------------------

// A command line: the commands of a pipe one after the other, each with
// its redirections. As DOS runs a pipe, each command's output goes to a
// temporary file that the next one then reads, and which is removed after.
void Interpreter::Execute(std::string_view line) {
    const std::vector<std::string_view> parts = PipeParts(line);
    std::string feed; // the pipe file the next command reads
    for (size_t i = 0; i < parts.size() && !exit_; ++i) {
        std::string_view rest;
        Redirection redirection;
        std::string command(parts[i]);
        // FOR's command carries its own redirections, for each of its runs.
        if (!SameText(dos::CommandWord(parts[i], &rest), "FOR") &&
            !TakeRedirections(parts[i], &command, &redirection)) {
            Say(kSyntaxErrorText);
            break;
        }
        std::string next;
        if (i + 1 < parts.size()) {
            if (!PipeFile(&next)) {
                Say(kPipeError);
                break;
            }
            if (redirection.output.empty()) {
                redirection.output = next;
                redirection.append = false;
            }
        }
        if (!feed.empty() && redirection.input.empty()) redirection.input = feed;
        Redirected(command, redirection);
        if (!feed.empty()) dos::Delete(feed.c_str());
        feed = next;
    }
    if (!feed.empty()) dos::Delete(feed.c_str());
}

// A pipe's temporary file: in %TEMP% when it is set, else in the current
// drive's root; made empty, with a name no other file has.
bool Interpreter::PipeFile(std::string* path) {
    std::string dir = env_.Get("TEMP");
    if (dir.empty()) dir = std::string(1, static_cast<char>('A' + dos::GetDrive())) + ":\\";
    if (dir.back() != '\\' && dir.back() != ':') dir += '\\';
    static unsigned made = 0;
    uint8_t attrib;
    for (int tries = 0; tries < 100; ++tries) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X.$$$",
                      (static_cast<unsigned>(getpid()) << 8) + (made++ & 0xFF));
        *path = dir + name;
        if (dos::GetAttributes(path->c_str(), &attrib) == dos::kOk) continue;
        int handle;
        if (dos::Open(path->c_str(), dos::kCreate, &handle) != dos::kOk) return false;
        dos::Close(handle);
        return true;
    }
    return false;
}

void Interpreter::Redirected(const std::string& command, const Redirection& redirection) {
    if (redirection.input.empty() && redirection.output.empty()) return RunCommand(command);
    Saved saved;
    if (!Redirect(redirection, &saved)) return;
    const unsigned starts = batch_starts_;
    RunCommand(command);
    // A batch file started here runs to its end inside the redirection.
    if (batch_starts_ != starts) RunStarted();
    Restore(&saved);
}

// Runs the batch file a command just started to its end, with those it
// hands over to.
void Interpreter::RunStarted() {
    for (const size_t level = batches_.size(); !exit_ && batches_.size() >= level;)
        BatchStep();
}

namespace {

// ">>" writes on at the end of the file, over a Ctrl+Z that ends it.
dos::Error OpenOutput(const std::string& path, bool append, int* handle) {
    if (!append) return dos::Open(path.c_str(), dos::kCreate, handle);
    dos::Error e = dos::Open(path.c_str(), dos::kReadWrite, handle);
    if (e == dos::kFileNotFound) return dos::Open(path.c_str(), dos::kCreate, handle);
    if (e != dos::kOk) return e;
    int64_t end = 0;
    char last = 0;
    size_t got = 0;
    if (dos::Seek(*handle, -1, dos::kFromEnd, &end) == dos::kOk &&
        dos::Read(*handle, &last, 1, &got) == dos::kOk && got == 1 && last != kCtrlZ)
        end += 1;
    dos::Seek(*handle, end, dos::kFromStart);
    return dos::kOk;
}

} // namespace

// Points standard input and output at the files, as DOS does it: the
// handles 0 and 1 themselves, so programs started now inherit them.
bool Interpreter::Redirect(const Redirection& redirection, Saved* saved) {
    console_.Flush();
    int handle;
    if (!redirection.input.empty()) {
        if (dos::Open(redirection.input.c_str(), dos::kRead, &handle) != dos::kOk) {
            Say(kFileNotFoundText);
            return false;
        }
        dos::Duplicate(dos::kStdIn, &saved->input);
        dos::ForceDuplicate(handle, dos::kStdIn);
        dos::Close(handle);
        ++input_redirections_;
    }
    if (!redirection.output.empty()) {
        if (OpenOutput(redirection.output, redirection.append, &handle) != dos::kOk) {
            Restore(saved);
            Say(kFileCreationError);
            return false;
        }
        dos::Duplicate(dos::kStdOut, &saved->output);
        dos::ForceDuplicate(handle, dos::kStdOut);
        dos::Close(handle);
        saved->out = out_;
        out_ = &redirected_;
    }
    return true;
}

void Interpreter::Restore(Saved* saved) {
    out_->Flush();
    if (saved->output >= 0) {
        dos::ForceDuplicate(saved->output, dos::kStdOut);
        dos::Close(saved->output);
        out_ = saved->out;
        saved->output = -1;
    }
    if (saved->input >= 0) {
        dos::ForceDuplicate(saved->input, dos::kStdIn);
        dos::Close(saved->input);
        --input_redirections_;
        saved->input = -1;
    }
}

// The internal command a word names. "CD\", "CD..", "ECHO.": the name may
// run into its first argument (*joined).
const Interpreter::Command* Interpreter::Internal(std::string_view word, bool* joined) {
    static_assert(CommandsInOrder(), "a handler for each internal command, in DOS's order");
    const int i = dos::InternalCommand(word, joined);
    return i < 0 ? nullptr : &kCommands[i];
}

void Interpreter::RunCommand(std::string_view line) {
    std::string_view args;
    std::string_view word = dos::CommandWord(line, &args);
    if (word.empty()) return;
    not_found_ = false;
    if (dos::DriveWord(word) && Trim(args).empty()) return ChangeDrive(word[0]);
    bool joined;
    if (const Command* c = Internal(word, &joined)) {
        const char* from = joined ? word.data() + std::strlen(c->name) : args.data();
        return (this->*c->run)(std::string_view(from, line.data() + line.size() - from));
    }
    External(word, args, false);
}

void Interpreter::External(std::string_view name, std::string_view args, bool call) {
    std::string path;
    switch (dos::FindProgram(name, env_.Get("PATH"), "", &path)) {
    case dos::ProgramKind::kNone:
        Say(kBadCommand);
        not_found_ = true;
        return;
    case dos::ProgramKind::kBatch: StartBatch(path, name, args, call); return;
    case dos::ProgramKind::kProgram: break;
    }
    std::vector<const char*> env;
    for (const std::string& var : env_.Strings())
        env.push_back(var.c_str());
    env.push_back(nullptr);
    std::string tail(args);
    int level = 0;
    out_->Flush(); // the program writes to the same console
    dos::Error e = dos::Exec(path.c_str(), tail.c_str(), env.data(), &level);
    if (e == dos::kOk) {
        errorlevel_ = level;
    } else {
        Say(dos::ErrorText(e));
        Say("\r\n");
    }
}

// A key for a command that waits for one: from standard input while it is
// redirected (false at its end), else from the keyboard.
bool Interpreter::InputKey(char* key) {
    if (input_redirections_ == 0) {
        *key = static_cast<char>(ReadKey(*out_) & 0xFF);
        return true;
    }
    size_t got = 0;
    return dos::Read(dos::kStdIn, key, 1, &got) == dos::kOk && got == 1;
}

// A line for a command that asks for one: from standard input while it is
// redirected (end of file gives an empty line), else typed at the keyboard.
std::string Interpreter::ReadInput() {
    if (input_redirections_ == 0) return ReadCommandLine(*out_);
    char buffer[kMaxLine + 2];
    if (dos::ReadLine(dos::kStdIn, buffer, sizeof buffer) != dos::kOk) return "";
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Say(line + "\r\n");
    return line;
}

void Interpreter::ChangeDrive(char letter) {
    int drive = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (dos::SetDrive(drive) != dos::kOk) Say(kInvalidDriveText);
}

// ---- Batch and environment commands ----------------------------------------

void Interpreter::Echo(std::string_view args) {
    // "ECHO." writes what follows the dot, an empty line when nothing does;
    // otherwise the one delimiter after the word goes and every other blank
    // stays.
    if (!args.empty() && args[0] == '.') {
        Say(args.substr(1));
        Say("\r\n");
        return;
    }
    const bool delimited =
        !args.empty() && std::string_view(" \t,;=").find(args[0]) != std::string_view::npos;
    std::string_view text = delimited ? args.substr(1) : args;
    if (Trim(text).empty()) {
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

// Ctrl+C or Ctrl+Break typed at the keyboard is a break while a batch file
// runs: DOS asks, and after N goes on waiting for the key. (Ctrl+Break's
// key is 0000h, with DOS's break flag set.)
void Interpreter::Pause(std::string_view) {
    Say("Press any key to continue . . .");
    char key;
    for (;;) {
        const bool typed = input_redirections_ == 0;
        InputKey(&key);
        const bool broken = typed && (key == kCtrlC || (key == '\0' && dos::CheckBreak()));
        if (!broken || batches_.empty()) break;
        if (EndBatchAsked()) return;
    }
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
            return Say(kSyntaxErrorText);
        truth = errorlevel_ >= std::stoi(std::string(number));
    } else if (SameText(word, "EXIST")) {
        std::string file(FirstWord(rest, &rest));
        if (file.empty()) return Say(kSyntaxErrorText);
        dos::FindData find;
        truth = dos::FindFirst(file.c_str(), 0, &find) == dos::kOk;
    } else {
        // string1==string2, compared as they stand. Each string ends at a
        // delimiter, as DOS reads it, so a quoted text with a blank in it
        // leaves no "==" where one must be: a syntax error.
        constexpr std::string_view kDelimiters = " \t,;=";
        const size_t end1 = std::min(text.find_first_of(kDelimiters), text.size());
        std::string_view left = text.substr(0, end1);
        std::string_view after = TrimLeft(text.substr(end1));
        if (left.empty() || after.substr(0, 2) != "==") return Say(kSyntaxErrorText);
        after = TrimLeft(after.substr(after.find_first_not_of('=')));
        const size_t end2 = std::min(after.find_first_of(kDelimiters), after.size());
        std::string_view right = after.substr(0, end2);
        if (right.empty()) return Say(kSyntaxErrorText);
        rest = after.substr(end2);
        truth = left == right;
    }
    if (Trim(rest).empty()) return Say(kSyntaxErrorText);
    if (truth != negate) Execute(rest);
}

namespace {

// The block of DOS's memory a batch file holds while the one it CALLed
// runs: its header, name and arguments, as COMMAND.COM keeps them.
uint32_t BatchParagraphs(const BatchFile& batch) {
    constexpr uint32_t kHeader = 32;
    uint32_t bytes = kHeader + static_cast<uint32_t>(batch.path.size()) + 1;
    for (const std::string& arg : batch.args)
        bytes += static_cast<uint32_t>(arg.size()) + 1;
    return 1 + (bytes + 15) / 16; // with its block's header
}

} // namespace

// CALL runs a batch file and comes back; any other command runs as it
// would without CALL, an internal one before a file of the same name. The
// batch files waiting hold memory, so a batch file that CALLs itself runs
// out of it at the depth the palmtop could hold, as in DOS.
void Interpreter::Call(std::string_view args) {
    std::string_view rest;
    std::string_view word = dos::CommandWord(args, &rest);
    bool joined;
    std::string path;
    if (word.empty() || Internal(word, &joined) ||
        dos::FindProgram(word, env_.Get("PATH"), "", &path) != dos::ProgramKind::kBatch)
        return RunCommand(args);
    uint32_t held = 0;
    for (const BatchFile& batch : batches_)
        held += BatchParagraphs(batch);
    if (held > static_cast<uint32_t>(machine::kConventionalTop - dos::ChildMemoryBase())) {
        Say(std::string(dos::ErrorText(dos::kInsufficientMemory)) + "\r\n");
        return;
    }
    StartBatch(path, word, rest, true);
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
    if (eq == std::string_view::npos || eq == 0) return Say(kSyntaxErrorText);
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

namespace {

// The numbers of a date or time as typed: up to `most` of them, separated
// by one of `separators`; *rest gets what follows the last.
std::vector<int> Numbers(std::string_view text, std::string_view separators, size_t most,
                         std::string_view* rest) {
    std::vector<int> numbers;
    size_t i = 0;
    while (numbers.size() < most && i < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[i]))) {
        int n = 0;
        for (size_t digits = 0;
             i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4;
             ++i, ++digits)
            n = n * 10 + (text[i] - '0');
        numbers.push_back(n);
        if (i < text.size() && separators.find(text[i]) != std::string_view::npos &&
            numbers.size() < most)
            ++i;
        else
            break;
    }
    *rest = text.substr(i);
    return numbers;
}

// "mm-dd-yy" or "mm/dd/yyyy"; a two-digit year 80 to 99 is 19xx, else 20xx.
bool ParseDate(std::string_view text, dos::DateTime* when) {
    std::string_view rest;
    std::vector<int> n = Numbers(Trim(text), "-/.", 3, &rest);
    if (n.size() != 3 || !rest.empty() || n[0] < 1 || n[0] > 12 || n[1] < 1 || n[1] > 31)
        return false;
    int year = n[2] < 80 ? 2000 + n[2] : n[2] < 100 ? 1900 + n[2] : n[2];
    when->month = static_cast<uint8_t>(n[0]);
    when->day = static_cast<uint8_t>(n[1]);
    when->year = static_cast<uint16_t>(year);
    return true;
}

// "hh[:mm[:ss[.cc]]]" with "a" or "p" after it for the 12-hour clock.
bool ParseTime(std::string_view text, dos::DateTime* when) {
    std::string_view rest;
    std::vector<int> n = Numbers(Trim(text), ":.", 4, &rest);
    if (n.empty()) return false;
    n.resize(4, 0);
    int hour = n[0];
    std::string half = Upper(Trim(rest));
    if (half == "A" || half == "AM" || half == "P" || half == "PM") {
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + (half[0] == 'P' ? 12 : 0);
    } else if (!half.empty()) {
        return false;
    }
    if (hour > 23 || n[1] > 59 || n[2] > 59 || n[3] > 99) return false;
    when->hour = static_cast<uint8_t>(hour);
    when->minute = static_cast<uint8_t>(n[1]);
    when->second = static_cast<uint8_t>(n[2]);
    return true;
}

} // namespace

// DATE and TIME: without an argument they show the clock and ask for a
// new value until one is valid, Enter keeping it; with one they set it.
void Interpreter::SetClock(std::string_view args, const Clock& clock) {
    std::string text(Trim(args));
    if (text.empty()) Say(clock.current(dos::GetDateTime()));
    for (;;) {
        if (text.empty()) {
            Say(clock.ask);
            text = Trim(ReadInput());
            if (text.empty()) return;
        }
        dos::DateTime when = dos::GetDateTime();
        if (clock.parse(text, &when) && dos::SetDateTime(when) == dos::kOk) return;
        Say(clock.invalid);
        text.clear();
    }
}

void Interpreter::Date(std::string_view args) {
    SetClock(args, {[](const dos::DateTime& now) {
                        char line[64];
                        std::snprintf(line, sizeof line, "Current date is %s %02u-%02u-%04u\r\n",
                                      kDays[now.weekday % 7], now.month, now.day, now.year);
                        return std::string(line);
                    },
                    ParseDate, "Enter new date (mm-dd-yy): ", "Invalid date\r\n"});
}

void Interpreter::Time(std::string_view args) {
    SetClock(args, {[](const dos::DateTime& now) {
                        char line[64];
                        std::snprintf(line, sizeof line, "Current time is %2u:%02u:%02u.00%c\r\n",
                                      now.hour % 12 == 0 ? 12 : now.hour % 12, now.minute,
                                      now.second, now.hour < 12 ? 'a' : 'p');
                        return std::string(line);
                    },
                    ParseTime, "Enter new time: ", "Invalid time\r\n"});
}

// A drive here is a host folder, which has no volume label.
void Interpreter::Vol(std::string_view args) {
    std::string_view rest;
    std::string_view word = FirstWord(args, &rest);
    int drive = dos::GetDrive();
    if (!word.empty()) {
        if (!dos::DriveWord(word)) return Say("Invalid parameter\r\n");
        drive = std::toupper(static_cast<unsigned char>(word[0])) - 'A';
    }
    uint64_t free_bytes, total;
    if (dos::GetDiskFree(drive, &free_bytes, &total) == dos::kInvalidDrive)
        return Say(kInvalidDriveText);
    Say(std::string("\r\n Volume in drive ") + static_cast<char>('A' + drive) +
        " has no label\r\n");
}

// BREAK and VERIFY keep their setting and show it; nothing here differs
// with it (Ctrl+C is looked for before every batch line, and writes are
// always checked by the host).
void Interpreter::OnOff(std::string_view args, std::string_view name, bool* state) {
    const std::string_view text = Trim(args);
    if (text.empty())
        Say(std::string(name) + (*state ? " is on\r\n" : " is off\r\n"));
    else if (SameText(text, "ON"))
        *state = true;
    else if (SameText(text, "OFF"))
        *state = false;
    else
        Say("Must specify ON or OFF\r\n");
}

void Interpreter::Break(std::string_view args) {
    OnOff(args, "BREAK", &break_);
}

void Interpreter::Verify(std::string_view args) {
    OnOff(args, "VERIFY", &verify_);
}

// There is no upper memory to load into: the program runs as it would.
void Interpreter::LoadHigh(std::string_view args) {
    RunCommand(args);
}

// The console stays the palmtop's screen and keyboard: CTTY CON is taken,
// and no other device can stand in for it (nothing is attached to them).
void Interpreter::Ctty(std::string_view args) {
    std::string device = Upper(Trim(args));
    if (device.ends_with(':')) device.pop_back();
    if (device != "CON") Say("Invalid device\r\n");
}

// What COMMAND.COM writes for CLS when ANSI.SYS drives the console.
void Interpreter::Cls(std::string_view) {
    Say("\x1b[2J");
}

} // namespace shell
