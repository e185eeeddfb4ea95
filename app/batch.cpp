#include "app/batch.h"

#include "app/entries.h"
#include "app/keynames.h"
#include "app/textfile.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace kestrel {
namespace {

// spark's display words by bits 0-3 of the settings word.
constexpr const char* kDisplayWords[16] = {" g1", " g2", " g3", " g4", " w1", " w2", " w3", " w4",
                                           " a2", " a4", " z1", " z2", " z3", " z4", "",    ""};
constexpr const char* kSerialWords[4] = {" pw", " pi", " pf", ""};

// The text after the first "." (a dot as last character does not count),
// or "***" when there is none.
std::string_view Extension(std::string_view program) {
    const size_t dot =
        program.empty() ? std::string_view::npos : program.substr(0, program.size() - 1).find('.');
    return dot == std::string_view::npos ? std::string_view("***") : program.substr(dot + 1);
}

std::string SparkLine(int16_t flg) {
    char line[kSparkSize];
    GenSpark(flg, line);
    return std::string(line) + "\n";
}

// The drive line (when the path has one) and the cd line of a directory.
std::string DirectoryLines(std::string_view dir) {
    std::string lines;
    const size_t colon = dir.find(':');
    if (colon != std::string_view::npos) {
        lines += dir.substr(0, colon + 1);
        lines += "\n";
        dir.remove_prefix(colon + 1);
    }
    lines += "cd ";
    lines += dir;
    lines += "\n";
    return lines;
}

// What the command interpreter runs for a command line, started from
// `folder`: kItself for its internal commands, a drive change and an empty
// line, else what the file its command word (*word, upper case) names is,
// looked up as the interpreter looks it up: there, then along the PATH.
enum class Runs { kItself, kProgram, kBatch, kNothing };
Runs WhatRuns(std::string_view line, std::string_view folder, std::string* word) {
    std::string_view rest;
    *word = dos::CommandWord(line, &rest);
    UpperCase(word->data());
    bool joined;
    if (word->empty() || dos::InternalCommand(*word, &joined) >= 0 || dos::DriveWord(*word))
        return Runs::kItself;
    const char* search = dos::Variable("PATH");
    std::string found;
    switch (dos::FindProgram(*word, search ? search : "", folder, &found)) {
    case dos::ProgramKind::kProgram: return Runs::kProgram;
    case dos::ProgramKind::kBatch: return Runs::kBatch;
    case dos::ProgramKind::kNone: break;
    }
    return Runs::kNothing;
}

// A command line of an entry or of the extension table as the batch file
// holds it. A batch file started without CALL takes the place of the one
// that started it, so the launch batch file would never come back to its
// last lines: a line whose command is a batch file gets CALL before it (an
// internal command of the same name runs instead of the file, so not it).
// `missing`, when given: the line's command word goes there when nothing
// runs for it (the interpreter would say "Bad command or file name").
std::string CommandLine(std::string_view line, std::string_view folder,
                        std::string* missing = nullptr) {
    std::string word;
    const Runs runs = WhatRuns(line, folder, &word);
    if (missing && runs == Runs::kNothing) *missing = word;
    if (runs != Runs::kBatch) return std::string(line);
    return "CALL " + std::string(line);
}

// The lines of an entry's commands; `missing` as with CommandLine, for the
// first of them.
std::string CommandLines(const char* program, std::string_view folder, std::string* missing) {
    std::string lines;
    if (program[0] == '#') {
        const uint16_t code = GetKeyVal(program + 1);
        char line[kTextSize + 16];
        if (code != 0)
            std::snprintf(line, sizeof line, "kestrel /k %4x\n", code);
        else
            std::snprintf(line, sizeof line, "kestrel /k %s\n", program + 1);
        return std::string(line) + "100\n";
    }
    for (std::string_view rest = program;;) {
        const size_t semi = rest.find(';');
        lines += CommandLine(rest.substr(0, semi), folder, missing) + "\n";
        if (missing && !missing->empty()) return "";
        missing = nullptr;
        if (semi == std::string_view::npos) return lines;
        rest.remove_prefix(semi + 1);
    }
}

} // namespace

Form FormOf(int entry) {
    const std::string_view program = p[entry];
    if (program.empty()) return d[entry][0] != '\0' ? Form::Directory : Form::None;
    if (program[0] == ':') return Form::Label;
    if (Extension(program) == "DAT") return Form::Menu;
    if (program[0] == '#') return Form::Application;
    return Form::Commands;
}

std::string MissingProgram(int entry) {
    std::string missing;
    if (FormOf(entry) == Form::Commands) EntryBatch(entry, &missing);
    return missing;
}

std::string FileCommand(int entry, std::string_view command) {
    const size_t percent = command.find('%');
    std::string line(command.substr(0, percent));
    if (percent != std::string_view::npos) {
        line += datafile;
        line += t[entry];
        line += command.substr(percent + 1);
    }
    return line;
}

void GenSpark(int16_t flg, char* str) {
    std::snprintf(str, kSparkSize, "spark%s%s%s", kDisplayWords[flg & kFlagDisplay],
                  kSerialWords[(flg & kFlagSerial) >> kSerialShift],
                  flg & kFlagLightSleep ? " lo" : " lf");
}

std::string BatchHeader() {
    return "@echo off\ncls\n";
}

std::string FolderLines(std::string_view path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return "";
    std::string dir(path.substr(0, slash));
    if (dir.empty() || dir.back() == ':') dir += '\\'; // a root directory
    return DirectoryLines(dir);
}

std::string ReturnLines() {
    return FolderLines(exefile);
}

char RestartLetter() {
    return batchfile[4] == 'e' ? '1' : 'e';
}

std::string EntryBatch(int entry, std::string* missing) {
    if (missing) missing->clear();
    const bool spark = (f[entry] & kFlagSpark) != 0;
    std::string text = BatchHeader();
    if (spark) text += SparkLine(f[entry]);
    if (d[entry][0] != '\0') text += DirectoryLines(d[entry]);
    // Only command lines are looked for (FormOf): an application's line
    // runs the launcher and "100".
    const std::string lines =
        CommandLines(p[entry], d[entry], FormOf(entry) == Form::Commands ? missing : nullptr);
    if (missing && !missing->empty()) return "";
    text += lines;
    text += ReturnLines();
    if (spark) text += SparkLine(f_def);
    const char* name = std::strrchr(exefile, '\\');
    char restart[3 * kLongName + kShortName + 16];
    std::snprintf(restart, sizeof restart, "%s %s %i %c %s %i\n", name ? name + 1 : exefile,
                  datafile, sel, RestartLetter(), lastfile, dispmode);
    return text + restart;
}

std::string FileBatch(int entry, std::string_view command, std::string* missing) {
    if (missing) missing->clear();
    std::string text = BatchHeader() + FolderLines(datafile);
    text += CommandLine(FileCommand(entry, command), datafile, missing) + "\n" + ReturnLines();
    if (missing && !missing->empty()) return "";
    char restart[3 * kLongName + 64];
    std::snprintf(restart, sizeof restart, "%s %s %i %c %s %i %i %i\n", exefile, datafile, entry,
                  RestartLetter(), old_file, dispmode, old_mode, old_sel);
    return text + restart;
}

std::string ResetBatch() {
    if ((f_def & kFlagSpark) == 0) return "";
    return BatchHeader() + SparkLine(f_def) + "cls\n";
}

bool WriteBatch(const std::string& text) {
    TextFile file;
    if (!file.Overwrite(batchfile)) return false;
    file.Write(text);
    return file.Close();
}

} // namespace kestrel
