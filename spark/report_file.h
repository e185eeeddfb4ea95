// The report file on a DOS drive: opened for appending and created when
// missing. Bytes are written as given; the caller brings the CR LF line ends.
#pragma once

#include <string_view>

namespace spark {

struct ReportFile;

// Null when the file cannot be opened.
ReportFile* OpenReportAppend(const char* name);
void WriteReportFile(ReportFile& file, std::string_view bytes);
void CloseReportFile(ReportFile* file);

} // namespace spark
