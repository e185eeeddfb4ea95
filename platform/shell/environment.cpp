#include "platform/shell/environment.h"

#include "platform/shell/text.h"

#include <algorithm>

namespace shell {
std::string Environment::Get(std::string_view name) const {
    std::string key = Upper(name) + "=";
    for (const std::string& v : vars_)
        if (v.compare(0, key.size(), key) == 0) return v.substr(key.size());
    return {};
}

void Environment::Set(std::string_view name, std::string_view value) {
    std::string key = Upper(name) + "=";
    auto it = std::find_if(vars_.begin(), vars_.end(), [&](const std::string& v) {
        return v.compare(0, key.size(), key) == 0;
    });
    if (it != vars_.end()) vars_.erase(it);
    if (!value.empty()) vars_.push_back(key + std::string(value));
}

} // namespace shell
