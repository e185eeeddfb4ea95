// Batch files: any bytes as a batch file, read line by line as the
// interpreter reads them, each line expanded with arguments and variables,
// taken apart into its pipe's commands and their redirections, and a GOTO
// to the label the first line names.
#include "platform/shell/batch.h"
#include "platform/shell/redirect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class Bytes : public shell::BatchSource {
  public:
    explicit Bytes(std::string_view text) : text_(text) {}
    bool ReadAt(const std::string&, uint64_t offset, char* buffer, size_t size,
                size_t* got) override {
        *got = offset < text_.size() ? std::min(size, text_.size() - offset) : 0;
        std::memcpy(buffer, text_.data() + std::min<uint64_t>(offset, text_.size()), *got);
        return true;
    }

  private:
    std::string_view text_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Bytes source(text);
    shell::Environment env;
    env.Set("PATH", "C:\\BIN");
    env.Set("NAME", "%1%%");
    shell::BatchFile batch{"C:\\T.BAT", 0, {"T", "one", "%two%", ""}, 0, true};
    std::string line, first;
    int lines = 0;
    for (; shell::NextLine(source, batch, &line) == shell::LineStatus::kLine; ++lines) {
        if (line.size() > shell::kMaxLine || batch.offset > size) std::abort();
        if (lines == 0) first = line;
        shell::ExpandLine(line, batch, env);
        shell::SplitArguments(line);
        for (std::string_view part : shell::PipeParts(line)) {
            std::string command;
            shell::Redirection redirection;
            // Taking redirections out never adds to a command.
            if (shell::TakeRedirections(part, &command, &redirection) &&
                command.size() + redirection.input.size() + redirection.output.size() > part.size())
                std::abort();
        }
        if (lines > static_cast<int>(size)) std::abort(); // every line moves on
    }
    batch.offset = 0;
    shell::GotoLabel(source, batch, first);
    return 0;
}
