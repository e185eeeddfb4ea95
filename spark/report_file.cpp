#include "spark/report_file.h"

#include <cstdio>

namespace spark {

struct ReportFile {
    std::FILE* stream;
};

ReportFile* OpenReportAppend(const char* name) {
    std::FILE* stream = std::fopen(name, "ab");
    return stream ? new ReportFile{stream} : nullptr;
}

void WriteReportFile(ReportFile& file, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream);
}

void CloseReportFile(ReportFile* file) {
    std::fclose(file->stream);
    delete file;
}

} // namespace spark
