#include "spark/report_out.h"

#include "platform/dos/dos.h"

#include <cassert>
#include <cstdarg>

namespace spark {

void ReportOut::Print(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    [[maybe_unused]] const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    assert(length >= 0 && static_cast<size_t>(length) < sizeof text);
    if (console_)
        std::fputs(text, console_);
    else
        dos::Printf(handle_, "%s", text);
}

} // namespace spark
