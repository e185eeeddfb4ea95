#include "app/entries.h"

#include <cassert>

namespace kestrel {

char t[kSlots][kTextSize];
char p[kSlots][kTextSize];
char d[kSlots][kTextSize];
uint16_t k[kSlots];
int16_t f[kSlots];

int16_t items = -1;
int16_t sel = -1;
int16_t top = 0;
int16_t modified = 0;

char datafile[kLongName];
char lastfile[kLongName];
char ftitle[kLongName];
char title[kLongName];
int16_t f_def = 0;
int16_t sep = 1;

int16_t dispmode = 2;
uint16_t key = 0;

char old_file[kLongName];
int16_t old_mode = 0;
int16_t old_sel = 0;

char exefile[kLongName];
char batchfile[kShortName];
char blank[kLongName];

char t_clp[kTextSize], p_clp[kTextSize], d_clp[kTextSize];
uint16_t k_clp = 0;
int16_t f_clp = 0;

void InitBlank(int16_t len) {
    assert(len >= 0 && len < kLongName);
    std::memset(blank, ' ', static_cast<size_t>(len));
    blank[len] = '\0';
}

int16_t filemode() {
    return dispmode > -10 && dispmode < 0 ? 1 : 0;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path += name;
}

void UpperCase(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

void LowerCase(char* s) {
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

} // namespace kestrel
