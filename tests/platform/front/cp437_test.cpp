#include "platform/front/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Test, EveryByteGoesToTheHostAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') all += static_cast<char>(b);
    const std::string host = front::Cp437ToUtf8(all);
    EXPECT_EQ(front::Utf8ToCp437(host), all);
    EXPECT_NE(host.find("\xC3\xA4"), std::string::npos);     // 84h: a umlaut
    EXPECT_NE(host.find("\xE2\x96\x88"), std::string::npos); // DBh: full block
}

TEST(Cp437Test, LineEndsAndStrangers) {
    struct Case {
        const char* from;
        const char* to;
        bool to_host;
    } cases[] = {
        {"one\r\ntwo", "one\ntwo", true},
        {"lone\rcr", "lone\rcr", true},
        {"one\ntwo", "one\r\ntwo", false},
        {"one\r\ntwo", "one\r\ntwo", false}, // a Windows host text keeps one CR
        {"1 \xE2\x82\xAC", "1 ?", false},    // euro: no such character
        {"\xC3", "?", false},                // cut short
        {"\xF0\x9F\x98\x80!", "?!", false},  // beyond the basic plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(c.to_host ? front::Cp437ToUtf8(c.from) : front::Utf8ToCp437(c.from), c.to);
    }
}

} // namespace
