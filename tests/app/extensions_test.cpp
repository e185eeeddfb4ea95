// Opening files through the extension table, moving between directories,
// and the extension table as a list of its own.
#include "app/extensions.h"

#include "app/batch.h"
#include "app/directory.h"
#include "app/editing.h"
#include "app/items.h"
#include "launcher_fixture.h"
#include "platform/machine/keyboard.h"
#include "tests/toolkit/keyscript.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

class ExtensionsTest : public RunningLauncherTest {
  protected:
    void SetUp() override {
        RunningLauncherTest::SetUp();
        MakeDir("DOC/SUB");
        WriteFile("DOC/notes.txt", "notes");
        WriteFile("DOC/letter.doc", "letter");
        WriteFile("DOC/readme", "");
        WriteFile("top.txt", "");
        // The programs the tables name, on the PATH: a missing one is not
        // launched.
        MakeDir("BIN");
        for (const char* program : {"MEMO", "WORD", "FIRST", "A", "X", "VIEW"})
            WriteFile(std::string("BIN/") + program + ".COM", "");
        // The launcher's DOS PATH, as every palmtop program gets it.
        setenv("PALMTOP_DOS_PATH", "C:\\BIN", 1);
        CopyText(exefile, "C:\\KESTREL\\KESTREL.EXE");
        CopyText(old_file, "MENU.DAT");
        old_mode = 8;
        old_sel = 3;
    }
    void TearDown() override {
        unsetenv("PALMTOP_DOS_PATH");
        RunningLauncherTest::TearDown();
    }
    void List(const char* path, const char* select = nullptr) {
        dispmode = -2;
        CopyText(datafile, path);
        ReadItems();
        if (select) {
            sel = static_cast<int16_t>(Index(select));
            ASSERT_GE(sel, 0) << select;
        }
    }
    // The batch file's lines between the header and the return lines.
    std::string Middle(const std::string& batch) {
        const std::string head = "@echo off\r\ncls\r\n";
        const std::string tail = "C:\r\ncd \\KESTREL\r\n";
        EXPECT_EQ(batch.substr(0, head.size()), head);
        const size_t end = batch.find(tail, head.size());
        EXPECT_NE(end, std::string::npos) << batch;
        return end == std::string::npos ? "" : batch.substr(head.size(), end - head.size());
    }
};

TEST_F(ExtensionsTest, TheBatchFileOfAnOpenedFile) {
    List("C:\\DOC\\", "notes.txt");
    EXPECT_EQ(FileBatch(sel, "memo %"),
              "@echo off\ncls\nC:\ncd \\DOC\nmemo C:\\DOC\\notes.txt\nC:\ncd \\KESTREL\n"
              "C:\\KESTREL\\KESTREL.EXE C:\\DOC\\ " +
                  std::to_string(sel) + " 1 MENU.DAT -2 8 3\n");
}

TEST_F(ExtensionsTest, TheCommandAndTheFoldersLines) {
    WriteFile("DOC/RUN.BAT", ""); // a batch file opened as a command is CALLed
    const struct {
        const char* dir;
        const char* name;
        const char* command;
        const char* lines;
    } cases[] = {
        {"C:\\DOC\\", "notes.txt", "memo", "C:\ncd \\DOC\nmemo\n"},
        {"C:\\DOC\\", "notes.txt", "x % y %", "C:\ncd \\DOC\nx C:\\DOC\\notes.txt y %\n"},
        {"C:\\DOC\\", "notes.txt", "%", "C:\ncd \\DOC\nC:\\DOC\\notes.txt\n"},
        {"C:\\DOC\\", "notes.txt", "view %,p", "C:\ncd \\DOC\nview C:\\DOC\\notes.txt,p\n"},
        {"C:\\DOC\\SUB\\", "..", "dir %", "C:\ncd \\DOC\\SUB\ndir C:\\DOC\\SUB\\..\n"},
        {"C:\\", "top.txt", "memo %", "C:\ncd \\\nmemo C:\\top.txt\n"},
        {"\\DOC\\", "notes.txt", "memo %", "cd \\DOC\nmemo \\DOC\\notes.txt\n"},
        {"C:\\DOC\\", "run.bat", "%", "C:\ncd \\DOC\nCALL C:\\DOC\\run.bat\n"},
        {"C:\\DOC\\", "run.bat", "call %", "C:\ncd \\DOC\ncall C:\\DOC\\run.bat\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        List(c.dir, c.name);
        const std::string batch = FileBatch(sel, c.command);
        const std::string head = BatchHeader();
        ASSERT_EQ(batch.substr(0, head.size()), head);
        EXPECT_EQ(batch.substr(head.size(), std::string(c.lines).size()), c.lines);
        EXPECT_EQ(batch.substr(head.size() + std::string(c.lines).size(), 17),
                  "C:\ncd \\KESTREL\nC:");
    }
}

// Opening ends the launcher; the batch file it leaves is read afterwards.
using ExtensionsDeathTest = ExtensionsTest;

TEST_F(ExtensionsDeathTest, TheFirstLineForTheExtensionAmongTheFirstFourCharacters) {
    const struct {
        const char* table;
        const char* file;
        const char* command;
    } cases[] = {
        {"txt=memo %\r\n", "notes.txt", "memo C:\\DOC\\notes.txt"},
        {"TXT=first %\r\nTXT=second %\r\n", "notes.txt", "first C:\\DOC\\notes.txt"},
        {"no equals here\r\nDOC=word %\r\nTXT=memo %", "letter.doc", "word C:\\DOC\\letter.doc"},
        {"Txt=memo\r\n", "notes.txt", "memo"},
        {"TXT=a=b %\r\n", "notes.txt", "a=b C:\\DOC\\notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        WriteFile("KST_EXT.DAT", c.table);
        List("C:\\DOC\\", c.file);
        EXPECT_EXIT(ExecFile(), testing::ExitedWithCode(1), "");
        EXPECT_EQ(Middle(ReadFile("ksexe.bat")),
                  std::string("C:\r\ncd \\DOC\r\n") + c.command + "\r\n");
        fs::remove(dir_ / "ksexe.bat");
    }
}

TEST_F(ExtensionsDeathTest, TheTextKeysOpenAnyFileWithTheTxtLine) {
    WriteFile("KST_EXT.DAT", "DOC=word %\r\nTXT=memo %\r\n");
    for (uint16_t code : {0x3C00, 0x5200, 0x1C0A}) { // F2, Ins, Ctrl+Enter
        SCOPED_TRACE(code);
        List("C:\\DOC\\", "letter.doc");
        key = code;
        EXPECT_EXIT(Dispatch(), testing::ExitedWithCode(1), "");
        EXPECT_EQ(Middle(ReadFile("ksexe.bat")), "C:\r\ncd \\DOC\r\nmemo C:\\DOC\\letter.doc\r\n");
        fs::remove(dir_ / "ksexe.bat");
    }
}

TEST_F(ExtensionsTest, WhatCannotBeOpenedIsReported) {
    // DOS gives no names like the last two; they stand in the table by hand.
    const struct {
        const char* table; // null: no table file
        const char* file;
    } cases[] = {
        {nullptr, "notes.txt"},            // "Error opening KST_EXT.DAT"
        {"DOC=word %\r\n", "notes.txt"},   // "Extension TXT not found"
        {"TXT=memo %\r\n", "readme"},      // "readme has no extension."
        {"TXT=memo %\r\n", "notes."},      // a dot at the end is none
        {"TEXT=long %\r\n", "a.text"},     // an extension of four letters is never found
        {"TXT=nosuch %\r\n", "notes.txt"}, // "Program NOSUCH not found"
        {"TXT=%\r\n", "notes.txt"},        // "Program C:\DOC\notes.txt not found"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(dir_ / "KST_EXT.DAT");
        if (c.table) WriteFile("KST_EXT.DAT", c.table);
        List("C:\\DOC\\", "readme");
        CopyText(t[sel], c.file);
        Drive(*img_, {key::Enter}, [&] {
            ExecFile();
            return 0;
        });
        EXPECT_FALSE(Exists("ksexe.bat"));
        EXPECT_STREQ(datafile, "C:\\DOC\\");
        EXPECT_STREQ(t[sel], c.file);
    }
}

TEST_F(ExtensionsTest, EnterMovesBetweenDirectories) {
    List("C:\\DOC\\", ".");
    ExecFile();
    EXPECT_STREQ(datafile, "C:\\DOC\\");
    sel = static_cast<int16_t>(Index("SUB"));
    ExecFile();
    EXPECT_STREQ(datafile, "C:\\DOC\\SUB\\");
    EXPECT_EQ(sel, 0);
    sel = static_cast<int16_t>(Index(".."));
    ExecFile();
    EXPECT_STREQ(datafile, "C:\\DOC\\");
    EXPECT_STREQ(t[sel], "SUB"); // the directory just left
    sel = static_cast<int16_t>(Index(".."));
    ExecFile();
    EXPECT_STREQ(datafile, "C:\\");
    EXPECT_STREQ(t[sel], "DOC");
    EXPECT_EQ(Index(".."), -1); // a root has none
    EXPECT_EQ(dispmode, -2);
}

TEST_F(ExtensionsTest, APathTooLongForTheListIsRefused) {
    std::string path = "C:\\";
    std::string host;
    for (int i = 0; i < 8; ++i) {
        host += "ABCDEFGH/";
        path += "ABCDEFGH\\";
    }
    MakeDir(host + "ABCDEFGH");
    ASSERT_EQ(path.size(), 75u);
    List(path.c_str(), "ABCDEFGH");
    Drive(*img_, {key::Enter}, [&] {
        ExecFile();
        return 0;
    });
    EXPECT_EQ(datafile, path);
    EXPECT_STREQ(t[sel], "ABCDEFGH");
}

TEST_F(ExtensionsTest, F8AndF8AgainComeBackToTheSameEntry) {
    WriteFile("KST_EXT.DAT", "TXT=memo %\r\nDOC=word %\r\n");
    for (const char* name : {"notes.txt", "SUB", "."}) {
        SCOPED_TRACE(name);
        List("C:\\DOC\\", name);
        SwitchExtensions();
        EXPECT_STREQ(datafile, "KST_EXT.DAT");
        EXPECT_EQ(dispmode, -12);
        EXPECT_EQ(items, 1);
        EXPECT_STREQ(title, " Kestrel V1.3 - Extension Table KST_EXT.DAT");
        SwitchExtensions();
        EXPECT_STREQ(datafile, "C:\\DOC\\");
        EXPECT_EQ(dispmode, -2);
        EXPECT_STREQ(t[sel], name);
    }
    EXPECT_EQ(ReadFile("KST_EXT.DAT"), "TXT=memo %\r\nDOC=word %\r\n");
}

TEST_F(ExtensionsTest, RowsEditedInExtensionModeAreWrittenOnTheWayBack) {
    WriteFile("KST_EXT.DAT", "TXT=memo %\r\nDOC=word %\r\n");
    List("C:\\DOC\\", "notes.txt");
    SwitchExtensions();
    std::vector<uint16_t> keys = key::Type("bat");
    keys.push_back(key::Tab);
    for (uint16_t k : key::Type("type %"))
        keys.push_back(k);
    keys.push_back(key::F(10));
    // A new row before the first, then the TXT row edited, cut and pasted
    // behind DOC.
    sel = 0;
    Drive(*img_, keys, [&] {
        AddItem();
        return 0;
    });
    EXPECT_EQ(modified, 1);
    sel = 1;
    keys = {key::Tab, key::End, key::Ch(' '), key::Ch('-'), key::Ch('v'), key::F(10)};
    Drive(*img_, keys, [&] { return EditItem(); });
    CutItem();
    EXPECT_EQ(sel, 1);
    PasteItem(1);
    SwitchExtensions();
    EXPECT_EQ(ReadFile("KST_EXT.DAT"), "bat=type %\r\nDOC=word %\r\nTXT=memo % -v\r\n");
    EXPECT_EQ(modified, 0);
    EXPECT_STREQ(t[sel], "notes.txt");
}

TEST_F(ExtensionsTest, AMissingTableStartsEmptyAndACancelledRowGoesAgain) {
    List("C:\\DOC\\", "notes.txt");
    Drive(*img_, {key::Enter}, [&] {
        SwitchExtensions(); // "Extension file KST_EXT.DAT not found."
        return 0;
    });
    EXPECT_EQ(items, -1);
    std::vector<uint16_t> keys = key::Type("txt");
    keys.push_back(key::F(9));
    Drive(*img_, keys, [&] {
        AddItem();
        return 0;
    });
    EXPECT_EQ(items, -1);
    EXPECT_EQ(sel, -1);
    EXPECT_EQ(modified, 0);
    SwitchExtensions();
    EXPECT_FALSE(Exists("KST_EXT.DAT"));
}

TEST_F(ExtensionsTest, ATableThatCannotBeSavedKeepsExtensionMode) {
    WriteFile("KST_EXT.DAT", "TXT=memo %\r\n");
    List("C:\\DOC\\", "notes.txt");
    SwitchExtensions();
    fs::permissions(dir_ / "KST_EXT.DAT", fs::perms::owner_read);
    CopyText(p[0], "edit %");
    modified = 1;
    Drive(*img_, {key::Enter, key::Enter}, [&] {
        SwitchExtensions(); // "Error creating KST_EXT.DAT"
        ReturnMenu();
        return 0;
    });
    EXPECT_EQ(dispmode, -12);
    EXPECT_EQ(modified, 1);
    EXPECT_STREQ(p[0], "edit %");
}

} // namespace
} // namespace kestrel
