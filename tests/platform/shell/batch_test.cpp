#include "platform/shell/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using shell::BatchFile;
using shell::LineStatus;

// Batch files in memory; a test may change them between two lines, as a
// program run by the batch file would.
class FakeSource : public shell::BatchSource {
  public:
    bool ReadAt(const std::string& path, uint64_t offset, char* buffer, size_t size,
                size_t* got) override {
        ++opens;
        auto it = files.find(path);
        if (it == files.end()) return false;
        const std::string& text = it->second;
        *got = offset >= text.size() ? 0 : std::min(size, text.size() - offset);
        std::copy_n(text.data() + std::min<size_t>(offset, text.size()), *got, buffer);
        return true;
    }
    std::map<std::string, std::string> files;
    int opens = 0;
};

std::vector<std::string> AllLines(FakeSource& source, const std::string& text) {
    source.files["C:\\T.BAT"] = text;
    BatchFile batch;
    batch.path = "C:\\T.BAT";
    std::vector<std::string> lines;
    std::string line;
    while (shell::NextLine(source, batch, &line) == LineStatus::kLine)
        lines.push_back(line);
    return lines;
}

TEST(BatchTest, LinesEndWithCrLfOrLfAndTheLastNeedsNoLineEnd) {
    FakeSource source;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(AllLines(source, "a\r\nb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(AllLines(source, "a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(AllLines(source, ""), Lines{});
    EXPECT_EQ(AllLines(source, "a\r\nb\x1a"
                               "c\r\nd"),
              (Lines{"a", "b"}));
    EXPECT_EQ(AllLines(source, "a\r\n\x1a"), Lines{"a"});
    std::string longer(300, 'x');
    EXPECT_EQ(AllLines(source, longer + "\r\nnext"), (Lines{std::string(127, 'x'), "next"}));
    std::string exact(127, 'y');
    EXPECT_EQ(AllLines(source, exact + "\r\n"), Lines{exact});
}

TEST(BatchTest, EveryLineOpensTheFileAnewAtItsSavedOffset) {
    FakeSource source;
    source.files["C:\\R.BAT"] = "@echo off\r\nrewrite\r\necho old\r\n";
    BatchFile batch;
    batch.path = "C:\\R.BAT";
    std::string line;
    ASSERT_EQ(shell::NextLine(source, batch, &line), LineStatus::kLine);
    ASSERT_EQ(shell::NextLine(source, batch, &line), LineStatus::kLine);
    EXPECT_EQ(line, "rewrite");
    EXPECT_EQ(batch.offset, 20u);
    // The program the line ran rewrites its batch file; the next line is
    // read from offset 20 of the new contents, the middle of a line there.
    source.files["C:\\R.BAT"] = "@echo off\r\nXXXXXXXXXXecho new\r\n";
    int opens = source.opens;
    ASSERT_EQ(shell::NextLine(source, batch, &line), LineStatus::kLine);
    EXPECT_EQ(line, "Xecho new");
    EXPECT_GT(source.opens, opens);
    EXPECT_EQ(shell::NextLine(source, batch, &line), LineStatus::kEnd);
    // A file cut short below the offset simply ends; a deleted one is missing.
    source.files["C:\\R.BAT"] = "@echo off\r\n";
    EXPECT_EQ(shell::NextLine(source, batch, &line), LineStatus::kEnd);
    source.files.clear();
    EXPECT_EQ(shell::NextLine(source, batch, &line), LineStatus::kMissing);
}

TEST(BatchTest, GotoFindsTheFirstMatchingLabelFromTheStart) {
    FakeSource source;
    source.files["C:\\G.BAT"] = "echo 1\r\n:Again\r\necho 2\r\n  :LongLabelName x\r\necho 3\r\n"
                                ":again\r\necho 4\r\n";
    BatchFile batch;
    batch.path = "C:\\G.BAT";
    batch.offset = 40;
    std::string line;
    struct Case {
        const char* label;
        bool found;
        const char* next;
    } cases[] = {
        {"AGAIN", true, "echo 2"},       {"again", true, "echo 2"},
        {"LONGLABE", true, "echo 3"},    {"longlabelnamezzz", true, "echo 3"},
        {"Again extra", true, "echo 2"}, {"missing", false, nullptr},
        {"LongLab", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        batch.offset = 40;
        ASSERT_EQ(shell::GotoLabel(source, batch, c.label), c.found);
        if (!c.found) {
            EXPECT_EQ(batch.offset, 40u);
            continue;
        }
        ASSERT_EQ(shell::NextLine(source, batch, &line), LineStatus::kLine);
        EXPECT_EQ(line, c.next);
    }
    EXPECT_TRUE(shell::IsLabel("  :x"));
    EXPECT_FALSE(shell::IsLabel("echo :x"));
}

TEST(BatchTest, ExpansionReplacesArgumentsVariablesAndDoublePercents) {
    BatchFile batch;
    batch.args = {"HELLO", "one", "two"};
    shell::Environment env;
    env.Set("path", "C:\\BIN");
    env.Set("Name", "Kestrel");
    struct Case {
        const char* line;
        size_t shift;
        const char* expanded;
    } cases[] = {
        {"echo %0 %1 %2 %3", 0, "echo HELLO one two "},
        {"echo %1%2", 0, "echo onetwo"},
        {"echo %0 %1", 1, "echo one two"},
        {"set PATH=%PATH%;C:\\X", 0, "set PATH=C:\\BIN;C:\\X"},
        {"echo %name% %NAME% %unset%.", 0, "echo Kestrel Kestrel ."},
        {"echo 100%%", 0, "echo 100%"},
        {"echo %%1", 0, "echo %1"},
        {"echo 50%", 0, "echo 50"},
        {"echo 50% off", 0, "echo 50 off"},
        {"echo %", 0, "echo "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        batch.shift = c.shift;
        EXPECT_EQ(shell::ExpandLine(c.line, batch, env), c.expanded);
    }
}

TEST(BatchTest, ArgumentsSplitAtDosDelimiters) {
    EXPECT_EQ(shell::SplitArguments("  a b,c;d=e\tf  "),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_TRUE(shell::SplitArguments(" ,; ").empty());
}

} // namespace
