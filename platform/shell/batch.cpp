#include "platform/shell/batch.h"

#include "platform/shell/text.h"

#include <algorithm>
#include <cctype>

namespace shell {
namespace {

constexpr char kCtrlZ = '\x1a';
constexpr size_t kLabelChars = 8;

std::string LabelName(std::string_view text) {
    size_t end = text.find_first_of(" \t");
    return Upper(text.substr(0, std::min({end, text.size(), kLabelChars})));
}

} // namespace

LineStatus NextLine(BatchSource& source, BatchFile& batch, std::string* line) {
    line->clear();
    // Keeps one character more than DOS does, for the CR of a CR LF.
    auto finish = [line] {
        if (!line->empty() && line->back() == '\r') line->pop_back();
        if (line->size() > kMaxLine) line->resize(kMaxLine);
        return LineStatus::kLine;
    };
    char buffer[256];
    bool any = false;
    for (;;) {
        size_t got = 0;
        if (!source.ReadAt(batch.path, batch.offset, buffer, sizeof buffer, &got))
            return LineStatus::kMissing;
        for (size_t i = 0; i < got; ++i) {
            char c = buffer[i];
            if (c == kCtrlZ) return any ? finish() : LineStatus::kEnd;
            ++batch.offset;
            any = true;
            if (c == '\n') return finish();
            if (line->size() <= kMaxLine) *line += c;
        }
        if (got == 0) return any ? finish() : LineStatus::kEnd;
    }
}

bool GotoLabel(BatchSource& source, BatchFile& batch, std::string_view label) {
    std::string wanted = LabelName(label);
    BatchFile scan = batch;
    scan.offset = 0;
    std::string line;
    while (NextLine(source, scan, &line) == LineStatus::kLine) {
        std::string_view text = TrimLeft(line);
        if (!text.empty() && text[0] == ':' && LabelName(text.substr(1)) == wanted) {
            batch.offset = scan.offset;
            return true;
        }
    }
    return false;
}

bool IsLabel(std::string_view line) {
    std::string_view text = TrimLeft(line);
    return !text.empty() && text[0] == ':';
}

std::string ExpandLine(std::string_view line, const BatchFile& batch, const Environment& env) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c != '%') {
            out += c;
        } else if (next == '%') {
            out += '%';
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            size_t n = batch.shift + static_cast<size_t>(next - '0');
            if (n < batch.args.size()) out += batch.args[n];
            ++i;
        } else if (size_t close = line.find('%', i + 1); close != std::string_view::npos) {
            out += env.Get(line.substr(i + 1, close - i - 1));
            i = close;
        } // else a lone %, which DOS drops
    }
    return out;
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t,;=", at)) != std::string_view::npos) {
        size_t end = std::min(text.find_first_of(" \t,;=", at), text.size());
        args.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return args;
}

} // namespace shell
