// Directory mode on a drive the tests lay out: the listing's columns and
// order, the way in and out, deleting, and the Properties dialog.
#include "app/directory.h"

#include "app/display.h"
#include "app/items.h"
#include "app/layout.h"
#include "launcher_fixture.h"
#include "platform/dos/dos.h"
#include "platform/machine/keyboard.h"
#include "tests/toolkit/keyscript.h"

#include <string>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

class DirectoryTest : public RunningLauncherTest {
  protected:
    // C:\DOC with files of known sizes, dates and attributes.
    void LayOutDoc() {
        MakeDir("DOC/SUB");
        MakeDir("DOC/HID");
        WriteFile("DOC/SUB/inner.txt", "x");
        WriteFile("DOC/notes.txt", std::string(1234, 'n'));
        WriteFile("DOC/new.txt", "seven..");
        WriteFile("DOC/1st.txt", "");
        WriteFile("DOC/ro.txt", "r");
        WriteFile("DOC/arch.txt", "a");
        WriteFile("DOC/EDIT.COM", "program");
        Stamp("DOC/notes.txt", 1996, 3, 3, 14, 5);
        Stamp("DOC/new.txt", 2001, 1, 1, 0, 0);
        Stamp("DOC/SUB", 2001, 1, 1, 9, 30);
        ASSERT_EQ(dos::SetAttributes("C:\\DOC\\HID", dos::kDirectory | dos::kHidden), dos::kOk);
        ASSERT_EQ(dos::SetAttributes("C:\\DOC\\ro.txt", dos::kReadOnly), dos::kOk);
        ASSERT_EQ(dos::SetAttributes("C:\\DOC\\ARCH.TXT", dos::kSystem | dos::kArchive), dos::kOk);
    }
    // The listing of `path` in directory mode.
    void List(const char* path) {
        dispmode = -2;
        CopyText(datafile, path);
        ReadItems();
    }
    // A menu in menu.dat of drive C:, shown in layout `mode`.
    void Menu(const std::string& text, int16_t mode = 2) {
        WriteFile("menu.dat", Sep(text));
        dispmode = mode;
        CopyText(datafile, "menu.dat");
        ReadItems();
    }
    // A key that nothing should take: still buffered afterwards.
    void Sentinel() { ASSERT_TRUE(machine::PushKey(*img_, 0x1E61)); }
    bool SentinelLeft() const { return machine::KeysBuffered(*img_) == 1; }
};

TEST_F(DirectoryTest, AttributeTexts) {
    const struct {
        int16_t attrib;
        const char* text;
    } cases[] = {{0x00, "....."}, {0x12, "d.h.."}, {0x10, "d...."}, {0x01, ".r..."},
                 {0x04, "...s."}, {0x20, "....a"}, {0x37, "drhsa"}, {0x08, "....."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrib);
        char text[6];
        GenAttrib(c.attrib, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(DirectoryTest, ListingColumnsAndOrder) {
    LayOutDoc();
    Sentinel();
    List("C:\\DOC\\");
    EXPECT_TRUE(SentinelLeft());
    const struct {
        const char* name;
        const char* attrib;
        const char* size_date; // null: only the empty size column is checked
    } want[] = {
        {".", "d....", nullptr},
        {"..", "d....", nullptr},
        {"1st.txt", ".....", nullptr},
        {"HID", "d.h..", nullptr},
        {"SUB", "d....", "            01.01.01 09:30"},
        {"arch.txt", "...sa", nullptr},
        {"edit.com", ".....", nullptr},
        {"new.txt", ".....", "        7   01.01.01 00:00"},
        {"notes.txt", ".....", "     1234   03.03.96 14:05"},
        {"ro.txt", ".r...", nullptr},
    };
    ASSERT_EQ(items, 9);
    for (int i = 0; i <= items; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_STREQ(t[i], want[i].name);
        EXPECT_STREQ(p[i], want[i].attrib);
        ASSERT_EQ(std::string(d[i]).size(), 26u);
        if (want[i].size_date) {
            EXPECT_STREQ(d[i], want[i].size_date);
        }
        if (want[i].attrib[0] == 'd') {
            EXPECT_EQ(std::string(d[i], 9), std::string(9, ' '));
        }
        EXPECT_EQ(k[i], 0);
        EXPECT_EQ(f[i], 0);
    }
    EXPECT_EQ(sel, 0);
    EXPECT_STREQ(ftitle, "Directory C:\\DOC\\");
    EXPECT_STREQ(title, " Kestrel V1.3 - Directory C:\\DOC\\");
}

TEST_F(DirectoryTest, TheTitleShowsThePathAsResolved) {
    LayOutDoc();
    const struct {
        const char *given, *listed;
    } cases[] = {
        {"C:\\..\\..\\..\\", "C:\\"},
        {"c:\\doc\\sub\\..\\", "C:\\DOC\\"},
        {"C:\\DOC\\.\\SUB\\", "C:\\DOC\\SUB\\"},
        {"C:\\DOC\\", "C:\\DOC\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        List(c.given);
        EXPECT_EQ(std::string(ftitle), std::string("Directory ") + c.listed);
    }
}

TEST_F(DirectoryTest, MoreThan101EntriesAreCutWithAMessage) {
    MakeDir("BIG");
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "BIG/f%03d", i);
        WriteFile(name, "");
    }
    Drive(*img_, {key::Enter}, [&] {
        List("C:\\BIG\\");
        return 0;
    });
    ASSERT_EQ(items, 100);
    EXPECT_STREQ(t[0], ".");
    EXPECT_STREQ(t[100], "f098");
}

TEST_F(DirectoryTest, JumpSelectsTheEntrysProgramFile) {
    LayOutDoc();
    Menu("Main^0\r\nA.COM^^Apps^0^0\r\nEDIT.COM NOTES.TXT^C:\\DOC^Notes^0^242\r\n"
         "VI.COM X^C:\\DOC^Vi^0^0\r\nNone.com^^None^0^0\r\n");
    key = kKeyF7;
    sel = 1;
    JumpDir();
    EXPECT_STREQ(datafile, "C:\\DOC\\");
    EXPECT_EQ(dispmode, -2);
    EXPECT_EQ(sel, Index("edit.com"));
    EXPECT_STREQ(old_file, "MENU.DAT");
    EXPECT_EQ(old_mode, 2);
    EXPECT_EQ(old_sel, 1);
    // A program that is not there: the first entry.
    Menu("Main^0\r\nA.COM^^Apps^0^0\r\nVI.COM X^C:\\DOC^Vi^0^0\r\n");
    sel = 1;
    JumpDir();
    EXPECT_STREQ(datafile, "C:\\DOC\\");
    EXPECT_EQ(sel, 0);
    // An entry without directory: nothing.
    Menu("Main^0\r\nA.COM^^Apps^0^0\r\nEDIT.COM^C:\\DOC^Edit^0^0\r\n");
    sel = 0;
    JumpDir();
    EXPECT_STREQ(datafile, "menu.dat");
    EXPECT_EQ(dispmode, 2);
}

TEST_F(DirectoryTest, EnterOnAnEntryWithOnlyADirectoryPreselectsNothing) {
    LayOutDoc();
    Menu("Main^0\r\nEDIT.COM^C:\\DOC^Edit^0^0\r\n^C:\\DOC\\SUB^Sub^0^0\r\n");
    key = kKeyEnter;
    sel = 1;
    JumpDir();
    EXPECT_STREQ(datafile, "C:\\DOC\\SUB\\");
    EXPECT_EQ(sel, 0);
}

TEST_F(DirectoryTest, BackToTheMenuInItsLayoutGroupWithTheFontChosen) {
    LayOutDoc();
    const struct {
        int16_t menu_mode;
        int zooms; // fonts chosen in directory mode
        int16_t back;
    } cases[] = {{8, 2, 7}, {8, 0, 8}, {2, 1, 3}, {5, 1, 6}, {9, 2, 8}, {1, 0, 1}, {4, 2, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu_mode);
        Menu("Main^0\r\nA.COM^^Apps^0^0\r\nB.COM^^Bits^0^0\r\nE.COM^C:\\DOC^Edit^0^0\r\n",
             c.menu_mode);
        key = kKeyF7;
        sel = 2;
        JumpDir();
        ASSERT_STREQ(datafile, "C:\\DOC\\");
        for (int z = 0; z < c.zooms; ++z)
            SetDisplay(1);
        ReturnMenu();
        EXPECT_STREQ(datafile, "MENU.DAT");
        EXPECT_EQ(dispmode, c.back);
        EXPECT_EQ(maxlin, kLayoutTable[c.back - 1].maxlin);
        EXPECT_EQ(sel, 2);
        EXPECT_STREQ(ftitle, "Main");
    }
}

TEST_F(DirectoryTest, ADirectoryThatCannotBeListedLeadsBackWithoutAMessage) {
    Menu("Main^0\r\nA.COM^^Apps^0^0\r\n^C:\\NONE^Gone^0^0\r\n", 5);
    Sentinel();
    key = kKeyF7;
    sel = 1;
    JumpDir();
    EXPECT_TRUE(SentinelLeft());
    EXPECT_STREQ(datafile, "MENU.DAT");
    EXPECT_EQ(dispmode, 5);
    EXPECT_EQ(sel, 1);
}

TEST_F(DirectoryTest, AListingStartedByHandReturnsToTheDefaultMenu) {
    LayOutDoc();
    Menu("Main^0\r\nA.COM^^Apps^0^0\r\n");
    old_file[0] = '\0';
    old_mode = 0;
    List("C:\\DOC\\");
    ReturnMenu();
    EXPECT_STREQ(datafile, "menu.dat");
    EXPECT_STREQ(ftitle, "Main");
}

TEST_F(DirectoryTest, DeleteAFileOrAnEmptyDirectoryAfterAsking) {
    LayOutDoc();
    MakeDir("DOC/EMPTY");
    List("C:\\DOC\\");
    const struct {
        const char* name;
        uint16_t answer;
        bool gone;
        const char* host;
    } cases[] = {
        {"new.txt", key::F(8), false, "DOC/new.txt"}, // No
        {"new.txt", key::Esc, false, "DOC/new.txt"},  // neither
        {"new.txt", key::F(10), true, "DOC/new.txt"}, // Yes
        {"EMPTY", key::Enter, true, "DOC/EMPTY"},     // the default button: Yes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sel = static_cast<int16_t>(Index(c.name));
        ASSERT_GE(sel, 0);
        const int16_t before = items;
        Drive(*img_, {c.answer}, [&] {
            DeleteFile();
            return 0;
        });
        EXPECT_EQ(fs::exists(dir_ / c.host), !c.gone);
        EXPECT_EQ(items, c.gone ? before - 1 : before);
        EXPECT_EQ(Index(c.name) < 0, c.gone);
    }
}

TEST_F(DirectoryTest, WhatCannotBeDeletedIsReportedAndStays) {
    LayOutDoc();
    MakeDir("DOC/EMPTY");
    List("C:\\DOC\\");
    // The directory with a file in it, a read-only file, and "." of a
    // directory that is empty.
    const int16_t listed = items;
    for (const char* name : {"SUB", "ro.txt"}) {
        SCOPED_TRACE(name);
        sel = static_cast<int16_t>(Index(name));
        Drive(*img_, {key::F(10), key::Enter}, [&] {
            DeleteFile();
            return 0;
        });
        EXPECT_EQ(items, listed);
        EXPECT_GE(Index(name), 0);
    }
    EXPECT_TRUE(fs::exists(dir_ / "DOC/SUB/inner.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "DOC/ro.txt"));
    List("C:\\DOC\\EMPTY\\");
    ASSERT_EQ(items, 1);
    sel = 0;
    Drive(*img_, {key::F(10), key::Enter}, [&] {
        DeleteFile();
        return 0;
    });
    EXPECT_TRUE(fs::is_directory(dir_ / "DOC/EMPTY"));
    EXPECT_STREQ(datafile, "C:\\DOC\\EMPTY\\");
}

TEST_F(DirectoryTest, DeletingTheLastEntrySelectsTheNewLast) {
    LayOutDoc();
    List("C:\\DOC\\");
    sel = items;
    ASSERT_STREQ(t[sel], "ro.txt");
    ASSERT_EQ(dos::SetAttributes("C:\\DOC\\ro.txt", 0), dos::kOk);
    Drive(*img_, {key::F(10)}, [&] {
        DeleteFile();
        return 0;
    });
    EXPECT_FALSE(fs::exists(dir_ / "DOC/ro.txt"));
    EXPECT_EQ(sel, items);
    EXPECT_STREQ(t[sel], "notes.txt");
}

class PropertiesTest : public DirectoryTest {
  protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        LayOutDoc();
        List("C:\\DOC\\");
    }
    uint8_t Attributes(const char* path) {
        uint8_t a = 0xFF;
        EXPECT_EQ(dos::GetAttributes(path, &a), dos::kOk) << path;
        return a;
    }
    void Props(const char* name, std::vector<uint16_t> keys) {
        sel = static_cast<int16_t>(Index(name));
        ASSERT_GE(sel, 0) << name;
        Drive(*img_, std::move(keys), [&] {
            EditProps();
            return 0;
        });
    }
};

TEST_F(PropertiesTest, OnlyHiddenChangedSetsTheAttributeAndKeepsTheName) {
    Props("notes.txt", {key::Alt('h'), key::F(10)});
    EXPECT_STREQ(t[sel], "notes.txt");
    EXPECT_STREQ(p[sel], "..h..");
    EXPECT_EQ(Attributes("C:\\DOC\\NOTES.TXT"), dos::kHidden);
    // A box's letter toggles it: hidden off again, archive on.
    Props("notes.txt", {key::Alt('h'), key::Alt('a'), key::F(10)});
    EXPECT_STREQ(p[sel], "....a");
    EXPECT_EQ(Attributes("C:\\DOC\\NOTES.TXT"), dos::kArchive);
}

TEST_F(PropertiesTest, TheBoxesShowTheAttributesAndADirectoryStaysOne) {
    Props("HID", {key::Alt('r'), key::F(10)});
    EXPECT_STREQ(p[sel], "drh..");
    EXPECT_EQ(Attributes("C:\\DOC\\HID"), dos::kDirectory | dos::kReadOnly | dos::kHidden);
}

TEST_F(PropertiesTest, RenameToTheSameNameInUpperCase) {
    std::vector<uint16_t> keys = key::Type("NOTES.TXT");
    keys.push_back(key::F(10));
    Props("notes.txt", keys);
    EXPECT_STREQ(t[sel], "NOTES.TXT");
    EXPECT_EQ(std::string(d[sel]), "     1234   03.03.96 14:05");
    EXPECT_TRUE(fs::exists(dir_ / "DOC/notes.txt"));
}

TEST_F(PropertiesTest, RenameGivesTheNewNameAsTypedWithoutSorting) {
    std::vector<uint16_t> keys = key::Type("zz.txt");
    keys.push_back(key::F(10));
    const int at = Index("new.txt");
    Props("new.txt", keys);
    EXPECT_EQ(sel, at);
    EXPECT_STREQ(t[at], "zz.txt");
    EXPECT_TRUE(fs::exists(dir_ / "DOC/ZZ.TXT") || fs::exists(dir_ / "DOC/zz.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "DOC/new.txt"));
}

TEST_F(PropertiesTest, AFailedRenameIsReportedAndTheAttributesGoToTheOldName) {
    std::vector<uint16_t> keys = key::Type("notes.txt");
    keys.insert(keys.end(), {key::Alt('s'), key::F(10), key::Enter});
    Props("new.txt", keys);
    EXPECT_STREQ(t[sel], "new.txt");
    EXPECT_STREQ(p[sel], "...s.");
    EXPECT_EQ(Attributes("C:\\DOC\\NEW.TXT"), dos::kSystem);
    EXPECT_EQ(fs::file_size(dir_ / "DOC/notes.txt"), 1234u);
}

TEST_F(PropertiesTest, ANewNameWithAPathOrWildcardIsRefusedWithTheRenameMessage) {
    for (const char* name : {"..\\moved.bat", "SUB\\moved.bat", "sub/moved.bat", "C:moved.bat",
                             "\\moved.bat", "mo*.bat", "mo?ed.bat"}) {
        SCOPED_TRACE(name);
        List("C:\\DOC\\");
        std::vector<uint16_t> keys = key::Type(name);
        // The Enter confirms the message; without one it would be left over.
        keys.insert(keys.end(), {key::F(10), key::Enter});
        Props("new.txt", keys);
        EXPECT_STREQ(t[sel], "new.txt");
        EXPECT_TRUE(fs::exists(dir_ / "DOC/new.txt"));
    }
    EXPECT_FALSE(fs::exists(dir_ / "moved.bat"));
    EXPECT_FALSE(fs::exists(dir_ / "MOVED.BAT"));
    EXPECT_FALSE(fs::exists(dir_ / "DOC/SUB/moved.bat"));
    EXPECT_FALSE(fs::exists(dir_ / "DOC/SUB/MOVED.BAT"));
}

TEST_F(PropertiesTest, AFailedAttributeChangeIsReportedAndTheTextStays) {
    fs::remove(dir_ / "DOC/new.txt");
    Props("new.txt", {key::Alt('h'), key::F(10), key::Enter});
    EXPECT_STREQ(p[sel], ".....");
}

TEST_F(PropertiesTest, CancelChangesNothing) {
    std::vector<uint16_t> keys = key::Type("other.txt");
    keys.insert(keys.end(), {key::Alt('r'), key::F(9)});
    Props("new.txt", keys);
    EXPECT_STREQ(t[sel], "new.txt");
    EXPECT_STREQ(p[sel], ".....");
    EXPECT_TRUE(fs::exists(dir_ / "DOC/new.txt"));
    EXPECT_EQ(Attributes("C:\\DOC\\NEW.TXT"), 0);
}

} // namespace
} // namespace kestrel
