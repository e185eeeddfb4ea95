// Where the settings report goes: the console's standard output, or the
// report file, which gets DOS line ends as a text-mode file does.
#pragma once

#include "spark/report_file.h"

#include <cstdio>

namespace spark {

class ReportOut {
  public:
    explicit ReportOut(std::FILE* console) : console_(console) {}
    explicit ReportOut(ReportFile& file) : file_(&file) {}

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    std::FILE* console_ = nullptr;
    ReportFile* file_ = nullptr;
};

} // namespace spark
