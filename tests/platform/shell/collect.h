// The console of the interpreter's tests: everything written, kept.
#pragma once

#include "platform/shell/output.h"

#include <string>
#include <string_view>

class Collect : public shell::Output {
  public:
    void Write(std::string_view text) override { written += text; }
    std::string written;
};
