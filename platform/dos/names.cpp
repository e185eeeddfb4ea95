#include "platform/dos/names.h"

#include <algorithm>
#include <array>
#include <set>

namespace dos {
namespace {

constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;
constexpr size_t kFcbLen = kBaseLen + kExtLen;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Letters, digits and the punctuation DOS allows in a name. Bytes from 80h
// up are left out: host names are UTF-8, and DOS would show them as
// code-page characters that no longer name the file.
bool IsNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The upper-cased host name when it is a valid 8.3 name as it stands, else "".
std::string FittingName(std::string_view host) {
    size_t dot = host.find('.');
    std::string_view base = host.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : host.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLen || ext.size() > kExtLen) return "";
    if (ext.find('.') != std::string_view::npos) return "";
    if (dot != std::string_view::npos && ext.empty()) return ""; // "name." is no DOS name
    std::string name;
    for (char c : host) {
        c = Upper(c);
        if (c != '.' && !IsNameChar(c)) return "";
        name += c;
    }
    return name;
}

// Part of an alias: blanks and dots dropped, other characters DOS does not
// allow replaced by "_" (one for each UTF-8 character), at most `max` long.
std::string AliasPart(std::string_view part, size_t max) {
    std::string out;
    for (char c : part) {
        if (out.size() == max) break;
        if (c == ' ' || c == '.') continue;
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue; // UTF-8 continuation
        c = Upper(c);
        out += IsNameChar(c) ? c : '_';
    }
    return out;
}

// The 11 characters DOS compares: name and extension, blank-padded, with a
// "*" turned into "?" up to the end of its part.
std::array<char, kFcbLen> Fcb(std::string_view name) {
    std::array<char, kFcbLen> fcb;
    fcb.fill(' ');
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), fcb.begin());
        return fcb;
    }
    size_t dot = name.find('.');
    auto fill = [&fcb](std::string_view part, size_t at, size_t len) {
        for (size_t i = 0; i < len && i < part.size(); ++i) {
            if (part[i] == '*') {
                std::fill(fcb.begin() + at + i, fcb.begin() + at + len, '?');
                return;
            }
            fcb[at + i] = part[i];
        }
    };
    fill(name.substr(0, dot), 0, kBaseLen);
    if (dot != std::string_view::npos) fill(name.substr(dot + 1), kBaseLen, kExtLen);
    return fcb;
}

} // namespace

std::vector<ShortName> ShortNames(std::vector<std::string> host_names, const KeptNames& kept) {
    std::sort(host_names.begin(), host_names.end());
    std::vector<ShortName> names(host_names.size());
    std::set<std::string> taken;
    // A host name that is its 8.3 name in upper case, then one in lower case
    // (as DOS programs create them here), then any other spelling: the first
    // two are found by their names alone, without reading the folder.
    std::vector<std::string> fits(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        names[i].host = std::move(host_names[i]);
        fits[i] = FittingName(names[i].host);
    }
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& fit = fits[i];
            if (fit.empty() || !names[i].dos.empty()) continue;
            const bool upper = names[i].host == fit, lower = names[i].host == Lower(fit);
            if ((pass == 0 && !upper) || (pass == 1 && !lower) || (pass == 2 && (upper || lower)))
                continue;
            if (taken.insert(fit).second) names[i].dos = fit;
        }
    // Aliases given before stay, unless a host file has since taken the
    // name as it stands.
    for (ShortName& n : names) {
        if (!n.dos.empty()) continue;
        auto k = kept.find(n.host);
        if (k != kept.end() && taken.insert(k->second).second) n.dos = k->second;
    }
    // The next number to try for each alias stem: a new alias takes the
    // lowest free one, and each taken one rules out those below it.
    std::map<std::string, int> next;
    for (ShortName& n : names) {
        if (!n.dos.empty()) continue;
        std::string_view host = n.host;
        host.remove_prefix(std::min(host.find_first_not_of('.'), host.size()));
        size_t dot = host.rfind('.');
        std::string base = AliasPart(host.substr(0, dot), kBaseLen - 2);
        std::string ext =
            dot == std::string_view::npos ? "" : AliasPart(host.substr(dot + 1), kExtLen);
        if (base.empty()) base = "_";
        if (!ext.empty()) ext.insert(0, ".");
        int& number = next.try_emplace(base + ext, 1).first->second;
        for (;; ++number) {
            std::string tail = "~" + std::to_string(number);
            std::string alias = base.substr(0, kBaseLen - tail.size()) + tail + ext;
            if (taken.insert(alias).second) {
                n.dos = std::move(alias);
                ++number;
                break;
            }
        }
    }
    return names;
}

std::string Lower(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Upper(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = Upper(c);
    return out;
}

bool DosComponent(std::string_view text, bool wildcards, std::string* name) {
    if (text == "." || text == "..") {
        *name = text;
        return true;
    }
    size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    auto read = [wildcards](std::string_view part, size_t len, std::string* out) {
        for (char c : part) {
            c = Upper(c);
            if (!IsNameChar(c) && !(wildcards && (c == '?' || c == '*'))) return false;
            if (out->size() < len) *out += c;
        }
        return true;
    };
    std::string b, e;
    if (!read(base, kBaseLen, &b) || !read(ext, kExtLen, &e)) return false;
    *name = e.empty() ? b : b + "." + e;
    return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    std::array<char, kFcbLen> p = Fcb(pattern), n = Fcb(name);
    for (size_t i = 0; i < kFcbLen; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

} // namespace dos
