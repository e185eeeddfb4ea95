#include "app/keynames.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

std::string Name(uint16_t code) {
    char txt[kKeyNameSize];
    GetKeyText(code, txt);
    return txt;
}

TEST(GetKeyText, NamesEachFamily) {
    const struct {
        uint16_t code;
        const char* name;
    } cases[] = {
        {0x011B, "Esc"},     {0x1E61, "a"},         {0x0221, "!"},          {0x0001, "Ctrl-A"},
        {0x1C0D, "Ctrl-M"},  {0x0F09, "Ctrl-I"},    {0x0E08, "Ctrl-H"},     {0x2C1A, "Ctrl-Z"},
        {0x3920, ""},        {0x3B00, ""},          {0x4400, ""},           {0x4800, ""},
        {0x1E00, ""},        {0x5400, "Shift-F1"},  {0x5C00, "Shift-F9"},   {0x5D00, "Shift-F10"},
        {0x5E00, "Ctrl-F1"}, {0x6700, "Ctrl-F10"},  {0x6800, "Alt-F1"},     {0x7100, "Alt-F10"},
        {0x7200, ""},        {0x7300, "Ctrl-Left"}, {0x7400, "Ctrl-Right"}, {0xA400, "AppMgr"},
        {0xA800, "Filer"},   {0xAA00, "Macros"},    {0xAC00, "Quicken"},    {0xAE00, "Setup"},
        {0xB000, "Appt"},    {0xB200, "DataComm"},  {0xB400, "Phone"},      {0xB600, "Watch"},
        {0xB800, "Note"},    {0xBA00, "Memo"},      {0xBC00, "123"},        {0xBF00, "cc:Mail"},
        {0xC000, "Calc"},    {0xC200, "DOS"},       {0xC600, "World"},      {0xC800, ""},
        {0x1E80, "Fn-A"},    {0x1EFF, "Fn-A"},      {0x2C90, "Fn-Y"},       {0x1090, "Fn-Q"},
        {0x1790, ""},        {0x0080, ""},          {0x0000, ""},           {0x017F, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code);
        EXPECT_EQ(Name(c.code), c.name);
    }
}

TEST(GetKeyText, NoNameIsLongerThanTheBuffer) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        char txt[kKeyNameSize + 8];
        std::fill(std::begin(txt), std::end(txt), '\x7f');
        GetKeyText(static_cast<uint16_t>(code), txt);
        ASSERT_LT(std::string(txt).size(), static_cast<size_t>(kKeyNameSize)) << code;
    }
}

TEST(GetKeyVal, FindsKeysOfLowByteZeroInAnyCase) {
    const struct {
        const char* name;
        uint16_t code;
    } cases[] = {
        {"AppMgr", 0xA400},
        {"APPMGR", 0xA400},
        {"appmgr", 0xA400},
        {"CTRL-F10", 0x6700},
        {"Alt-F1", 0x6800},
        {"shift-f10", 0x5D00},
        {"Ctrl-Right", 0x7400},
        {"Filer", 0xA800},
        {"cc:mail", 0xBF00},
        {"123", 0xBC00},
        {"Memo", 0xBA00},
        {"Database", 0xBA00},
        {"DATABASE", 0xBA00},
        {"Esc", 0},
        {"a", 0},
        {"Ctrl-A", 0},
        {"Fn-A", 0},
        {"", 0},
        {"F1", 0},
        {"Filer ", 0},
        {"a800", 0},
        {"AppMgrAppMgrAppMgrAppMgr", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetKeyVal(c.name), c.code);
    }
}

TEST(GetKeyVal, InvertsGetKeyTextForEveryNamedScanKey) {
    for (int hi = 1; hi < 256; ++hi) {
        const auto code = static_cast<uint16_t>(hi << 8);
        const std::string name = Name(code);
        if (name.empty()) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(GetKeyVal(name.c_str()), code);
    }
}

} // namespace
} // namespace kestrel
