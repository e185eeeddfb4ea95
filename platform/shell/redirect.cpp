#include "platform/shell/redirect.h"

#include <algorithm>

namespace shell {
namespace {

constexpr std::string_view kBlanks = " \t";
// A file name of a redirection ends at a blank or at the next redirection.
constexpr std::string_view kNameEnd = " \t<>|";

} // namespace

std::vector<std::string_view> PipeParts(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t at = 0;
    for (size_t bar; (bar = line.find('|', at)) != std::string_view::npos; at = bar + 1)
        parts.push_back(line.substr(at, bar - at));
    parts.push_back(line.substr(at));
    return parts;
}

bool TakeRedirections(std::string_view text, std::string* command, Redirection* redirection) {
    command->clear();
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '<' && c != '>') {
            *command += c;
            ++i;
            continue;
        }
        const bool append = c == '>' && i + 1 < text.size() && text[i + 1] == '>';
        i += append ? 2 : 1;
        i = std::min(text.find_first_not_of(kBlanks, i), text.size());
        const size_t end = std::min(text.find_first_of(kNameEnd, i), text.size());
        if (end == i) return false;
        std::string name(text.substr(i, end - i));
        if (c == '<') {
            redirection->input = std::move(name);
        } else {
            redirection->output = std::move(name);
            redirection->append = append;
        }
        i = std::min(text.find_first_not_of(kBlanks, end), text.size());
    }
    return true;
}

} // namespace shell
