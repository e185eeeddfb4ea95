// The command interpreter, as COMMAND.COM behaves where programs depend on
// it: the prompt reading its line from the BIOS keyboard, batch files read
// line by line from their saved offsets, %-expansion, labels and GOTO, IF,
// CALL, the internal commands with DOS's messages, and programs found in
// the current directory and on the PATH (.COM, .EXE, .BAT) and started
// through the DOS exec service, their exit status becoming the ERRORLEVEL.
#pragma once

#include "platform/shell/batch.h"
#include "platform/shell/environment.h"
#include "platform/shell/output.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// DOS's answer to a drive letter with no drive behind it.
inline constexpr const char* kInvalidDriveText = "Invalid drive specification\r\n";

class Interpreter {
  public:
    Interpreter(Output& out, BatchSource& source) : out_(out), source_(source) {}

    Environment& env() { return env_; }
    int errorlevel() const { return errorlevel_; }
    bool exited() const { return exit_; }

    // The palmtop's boot: the DOS environment (COMSPEC, PATH=C:\BIN,
    // PROMPT=$P$G), then the given command line or else C:\AUTOEXEC.BAT
    // when there is one, then the prompt until EXIT. Returns the ERRORLEVEL.
    int Boot(const std::string* command_line);

    // Runs a command line as if typed, with the batch files it starts, to
    // their end or to EXIT.
    void RunLine(std::string_view line);

    // Prompts, reads a line from the keyboard and runs it, until EXIT.
    void Interactive();

    // Told true when the prompt starts to read a line and false once it has
    // it (a front end tells the prompt waiting from a program waiting).
    std::function<void(bool at_prompt)> on_prompt;

  private:
    struct Command {
        const char* name;
        void (Interpreter::*run)(std::string_view args);
    };
    static const Command kCommands[];

    enum class Found { kNone, kProgram, kBatch };

    void Execute(std::string_view line);
    void RunBatches();
    void BatchStep();
    void EndBatch();
    void StartBatch(const std::string& path, std::string_view name, std::string_view args,
                    bool call);
    Found FindProgram(std::string_view name, std::string* path);
    void External(std::string_view name, std::string_view args, bool call);
    std::string Prompt();
    void Say(std::string_view text);

    void ChangeDrive(char letter);
    void Echo(std::string_view args);
    void Rem(std::string_view args);
    void Pause(std::string_view args);
    void Goto(std::string_view args);
    void If(std::string_view args);
    void Call(std::string_view args);
    void Shift(std::string_view args);
    void Set(std::string_view args);
    void Path(std::string_view args);
    void PromptCommand(std::string_view args);
    void Exit(std::string_view args);
    void Ver(std::string_view args);
    void Cls(std::string_view args);
    void Cd(std::string_view args);
    void Dir(std::string_view args);
    void Type(std::string_view args);
    void Copy(std::string_view args);
    void Del(std::string_view args);
    void Ren(std::string_view args);
    void Md(std::string_view args);
    void Rd(std::string_view args);

    Output& out_;
    BatchSource& source_;
    Environment env_;
    std::vector<BatchFile> batches_; // the CALL chain; the last one runs
    bool echo_ = true;
    bool exit_ = false;
    int errorlevel_ = 0;
};

} // namespace shell
