// Where the command interpreter writes: the DOS console, which is its
// standard output.
#pragma once

#include <string>
#include <string_view>

namespace shell {

class Output {
  public:
    virtual ~Output() = default;
    virtual void Write(std::string_view text) = 0;
    // Hands on everything written so far: before the interpreter waits for
    // a key or starts a program, so the console shows it all, in order.
    virtual void Flush() {}
};

// A host file descriptor. What is written is held until Flush (or until
// there is a good deal of it): a line typed ahead, echoed key by key, then
// goes out in one piece instead of one write per character.
class FdOutput : public Output {
  public:
    explicit FdOutput(int fd) : fd_(fd) {}
    ~FdOutput() override { Flush(); }
    void Write(std::string_view text) override;
    void Flush() override;

  private:
    int fd_;
    std::string held_;
};

// A DOS handle: standard output once it is redirected to a file or device.
class HandleOutput : public Output {
  public:
    explicit HandleOutput(int handle) : handle_(handle) {}
    void Write(std::string_view text) override;

  private:
    int handle_;
};

} // namespace shell
