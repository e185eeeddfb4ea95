#include "platform/dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> Aliases(std::vector<std::string> hosts,
                                           const dos::KeptNames& kept = {}) {
    std::map<std::string, std::string> m;
    for (const dos::ShortName& n : dos::ShortNames(std::move(hosts), kept))
        m[n.host] = n.dos;
    return m;
}

TEST(ShortNames, FittingNamesUpperCasedOthersAliased) {
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"readme.txt", "README.TXT"},
        {"Makefile", "MAKEFILE"},
        {"longname.htm", "LONGNAME.HTM"},
        {"{a}~b!.$$$", "{A}~B!.$$$"},
        {"verylongname.txt", "VERYLO~1.TXT"},
        {"x.html", "X~1.HTM"},
        {".profile", "PROFIL~1"},
        {"my file.c", "MYFILE~1.C"},
        {"a.b.c", "AB~1.C"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"caf\xc3\xa9.txt", "CAF_~1.TXT"},
        {"name.", "NAME~1"},
        {"a+b=c", "A_B_C~1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(Aliases({c.host})[c.host], c.dos);
    }
}

TEST(ShortNames, CaseTwinsAndNumbering) {
    // The upper-case twin keeps the name, else the lower-case one; the
    // others get aliases in byte order.
    auto m = Aliases({"readme.txt", "ReadMe.txt", "README.TXT"});
    EXPECT_EQ(m["README.TXT"], "README.TXT");
    EXPECT_EQ(m["ReadMe.txt"], "README~1.TXT");
    EXPECT_EQ(m["readme.txt"], "README~2.TXT");
    m = Aliases({"readme.txt", "ReadMe.txt", "Readme.txt"});
    EXPECT_EQ(m["readme.txt"], "README.TXT");
    EXPECT_EQ(m["ReadMe.txt"], "README~1.TXT");
    EXPECT_EQ(m["Readme.txt"], "README~2.TXT");

    // An alias never takes a name a host file has as it stands.
    m = Aliases({"longname1.txt", "longna~1.txt"});
    EXPECT_EQ(m["longna~1.txt"], "LONGNA~1.TXT");
    EXPECT_EQ(m["longname1.txt"], "LONGNA~2.TXT");

    // From ~10 on the stem gives up a character so the alias stays 8 long.
    std::vector<std::string> many;
    for (int i = 0; i < 11; ++i)
        many.push_back("longfilename" + std::to_string(100 + i));
    m = Aliases(many);
    EXPECT_EQ(m["longfilename100"], "LONGFI~1");
    EXPECT_EQ(m["longfilename108"], "LONGFI~9");
    EXPECT_EQ(m["longfilename109"], "LONGF~10");
    EXPECT_EQ(m["longfilename110"], "LONGF~11");
}

// Kept aliases stay with their host names whatever else the folder holds;
// a new name takes the lowest free number.
TEST(ShortNames, KeptAliasesStayNewOnesTakeTheLowestFreeNumber) {
    const dos::KeptNames kept = {{"long name a.txt", "LONGNA~1.TXT"},
                                 {"long name c.txt", "LONGNA~3.TXT"},
                                 {"gone long.txt", "GONELO~1.TXT"}};
    auto m =
        Aliases({"long name c.txt", "long name a.txt", "long name b.txt", "long name d.txt"}, kept);
    EXPECT_EQ(m["long name a.txt"], "LONGNA~1.TXT");
    EXPECT_EQ(m["long name b.txt"], "LONGNA~2.TXT");
    EXPECT_EQ(m["long name c.txt"], "LONGNA~3.TXT");
    EXPECT_EQ(m["long name d.txt"], "LONGNA~4.TXT");
    EXPECT_EQ(m.count("gone long.txt"), 0u);

    // A host name that now is a kept alias as it stands takes it over.
    m = Aliases({"long name c.txt", "LONGNA~3.TXT"}, kept);
    EXPECT_EQ(m["LONGNA~3.TXT"], "LONGNA~3.TXT");
    EXPECT_EQ(m["long name c.txt"], "LONGNA~1.TXT");
}

TEST(ShortNames, SameDirectoryGivesSameNamesInAnyOrder) {
    std::vector<std::string> hosts = {
        "Zebra Notes.txt", "alpha beta.doc", "alpha-gamma.doc", "ALPHAB~1.DOC", "x",
        "My Documents"};
    auto first = Aliases(hosts);
    std::reverse(hosts.begin(), hosts.end());
    EXPECT_EQ(Aliases(hosts), first);
    EXPECT_EQ(first["ALPHAB~1.DOC"], "ALPHAB~1.DOC");
    EXPECT_EQ(first["alpha beta.doc"], "ALPHAB~2.DOC");
    EXPECT_EQ(first["alpha-gamma.doc"], "ALPHA-~1.DOC");

    // Listed in byte order of the host names, every DOS name distinct.
    std::vector<dos::ShortName> names = dos::ShortNames(hosts);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](auto& a, auto& b) { return a.host < b.host; }));
    std::vector<std::string> dos_names;
    for (auto& n : names)
        dos_names.push_back(n.dos);
    std::sort(dos_names.begin(), dos_names.end());
    EXPECT_EQ(std::adjacent_find(dos_names.begin(), dos_names.end()), dos_names.end());
}

TEST(DosComponent, ReadsNamesAsDos) {
    struct Case {
        const char* text;
        bool wildcards;
        const char* name; // nullptr: no DOS name
    };
    const Case cases[] = {
        {"readme.txt", false, "README.TXT"},
        {"verylongname.text", false, "VERYLONG.TEX"},
        {"foo.", false, "FOO"},
        {".", false, "."},
        {"..", false, ".."},
        {"*.*", true, "*.*"},
        {"a?c.*", true, "A?C.*"},
        {"*.*", false, nullptr},
        {"", false, nullptr},
        {".txt", false, nullptr},
        {"a.b.c", false, nullptr},
        {"a b", false, nullptr},
        {"a+b", false, nullptr},
        {"caf\xc3\xa9", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string name;
        bool ok = dos::DosComponent(c.text, c.wildcards, &name);
        EXPECT_EQ(ok, c.name != nullptr);
        if (ok && c.name) {
            EXPECT_EQ(name, c.name);
        }
    }
}

TEST(MatchesPattern, DosWildcardRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "README", true},     {"*.*", "ABC.TXT", true},
        {"*.*", ".", true},          {"*.*", "..", true},
        {"*", "README", true},       {"*", "ABC.TXT", false},
        {"*", "..", true},           {"*.ICN", "LOGO.ICN", true},
        {"*.ICN", "LOGO.IC", false}, {"*.ICN", "ICN", false},
        {"A?C.*", "ABC.TXT", true},  {"A?C.*", "AXC", true},
        {"A?C.*", "AC", false},      {"A?C.*", "ABCD.TXT", false},
        {"AB?", "AB", true},         {"AB?", "ABC", true},
        {"AB?", "ABCD", false},      {"A*B.T*", "AXYZ.TXT", true},
        {"README", "README", true},  {"README", "README.TXT", false},
        {"*.", "README", true},      {"*.", "ABC.TXT", false},
        {".", "..", false},          {"????????.???", "ABC.TXT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(dos::MatchesPattern(c.pattern, c.name), c.match);
    }
}

} // namespace
