// The command interpreter, as COMMAND.COM behaves where programs depend on
// it: the prompt reading its line from the BIOS keyboard, batch files read
// line by line from their saved offsets, %-expansion, labels and GOTO, IF,
// CALL, the internal commands with DOS's messages, and programs found in
// the current directory and on the PATH (.COM, .EXE, .BAT) and started
// through the DOS exec service, their exit status becoming the ERRORLEVEL.
// Any command line may redirect standard input and output and be a pipe.
#pragma once

#include "platform/dos/dos.h"
#include "platform/shell/batch.h"
#include "platform/shell/environment.h"
#include "platform/shell/output.h"
#include "platform/shell/redirect.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// DOS's messages that more than one command gives: a drive letter with no
// drive behind it, no file found, a line that makes no sense.
inline constexpr const char* kInvalidDriveText = "Invalid drive specification\r\n";
inline constexpr const char* kFileNotFoundText = "File not found\r\n";
inline constexpr const char* kSyntaxErrorText = "Syntax error\r\n";

class Interpreter {
  public:
    Interpreter(Output& out, BatchSource& source) : console_(out), out_(&out), source_(source) {}

    Environment& env() { return env_; }
    int errorlevel() const { return errorlevel_; }
    // What a run that ends here ends with: kNotFoundStatus when the last
    // command was one the interpreter could not find (DOS leaves the
    // ERRORLEVEL alone then, so a caller could not tell), else the ERRORLEVEL.
    static constexpr int kNotFoundStatus = 127;
    int status() const { return not_found_ ? kNotFoundStatus : errorlevel_; }
    bool exited() const { return exit_; }

    // The palmtop's boot: the DOS environment (COMSPEC, PATH=C:\BIN,
    // PROMPT=$P$G), then the given command line or else C:\AUTOEXEC.BAT
    // when there is one, then the prompt until EXIT. Returns status().
    int Boot(const std::string* command_line);

    // Runs a command line as if typed (its first 127 characters, as DOS
    // keeps them), with the batch files it starts, to their end or to EXIT.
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
    // One handler for each of dos::kInternalCommands, in its order.
    static const Command kCommands[dos::kInternalCommandCount];
    static constexpr bool CommandsInOrder();

    // The standard handles a redirection replaced, to put back after it.
    struct Saved {
        int input = -1, output = -1;
        Output* out = nullptr;
    };

    // What DATE and TIME show, read and say.
    struct Clock {
        std::string (*current)(const dos::DateTime& now);
        bool (*parse)(std::string_view text, dos::DateTime* when);
        const char* ask;
        const char* invalid;
    };

    static const Command* Internal(std::string_view word, bool* joined);
    void Execute(std::string_view line);
    void Redirected(const std::string& command, const Redirection& redirection);
    bool Redirect(const Redirection& redirection, Saved* saved);
    void Restore(Saved* saved);
    bool PipeFile(std::string* path);
    void RunCommand(std::string_view line);
    void RunStarted();
    void RunBatches();
    void BatchStep();
    bool BatchBroken();
    bool EndBatchAsked();
    void EndBatch();
    void StartBatch(const std::string& path, std::string_view name, std::string_view args,
                    bool call);
    void External(std::string_view name, std::string_view args, bool call);
    bool InputKey(char* key);
    std::string ReadInput();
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
    void For(std::string_view args);
    void SetClock(std::string_view args, const Clock& clock);
    void Date(std::string_view args);
    void Time(std::string_view args);
    void Vol(std::string_view args);
    void OnOff(std::string_view args, std::string_view name, bool* state);
    void Break(std::string_view args);
    void Verify(std::string_view args);
    void LoadHigh(std::string_view args);
    void Ctty(std::string_view args);

    Output& console_;
    std::string last_line_;                 // the line typed at the prompt last: F1 and F3 copy it
    Output* out_;                           // the console, or the file output is redirected to
    HandleOutput redirected_{dos::kStdOut}; // standard output while it is redirected
    BatchSource& source_;
    Environment env_;
    std::vector<BatchFile> batches_; // the CALL chain; the last one runs
    unsigned batch_starts_ = 0;
    bool called_ = false;        // whether the batch file started last was CALLed
    int input_redirections_ = 0; // while above 0, standard input is a file
    bool echo_ = true;
    bool break_ = false;
    bool verify_ = false;
    bool exit_ = false;
    int errorlevel_ = 0;
    bool not_found_ = false; // the last command named no program or batch file
};

} // namespace shell
