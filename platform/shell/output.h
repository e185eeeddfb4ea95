// Where the command interpreter writes: the DOS console, which is its
// standard output.
#pragma once

#include <string_view>

namespace shell {

class Output {
  public:
    virtual ~Output() = default;
    virtual void Write(std::string_view text) = 0;
};

// A host file descriptor, written at once: the console has no buffer that
// a program started next could overtake.
class FdOutput : public Output {
  public:
    explicit FdOutput(int fd) : fd_(fd) {}
    void Write(std::string_view text) override;

  private:
    int fd_;
};

} // namespace shell
