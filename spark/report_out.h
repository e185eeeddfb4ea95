// Where the settings report goes: the console's standard output, or the
// report file, a DOS text file that gets CR LF line ends.
#pragma once

#include <cstdio>

namespace spark {

class ReportOut {
  public:
    explicit ReportOut(std::FILE* console) : console_(console) {}
    explicit ReportOut(int dos_handle) : handle_(dos_handle) {}

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    std::FILE* console_ = nullptr;
    int handle_ = -1;
};

} // namespace spark
