// Input beyond the launcher's fixed buffers, one case each: hand-written
// files with long fields, lines and titles, command lines with long paths or
// too many key codes, directories deeper than a list's path, names longer
// than the Properties field, icon files that are cut short or too long,
// message texts beyond the message buffer. Each gives the stated cut or a
// clear message, and no file but the one in use changes.
#include "app/arguments.h"
#include "app/directory.h"
#include "app/display.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/mainloop.h"
#include "app/menufile.h"
#include "launcher_fixture.h"
#include "platform/machine/keyboard.h"
#include "tests/toolkit/keyscript.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/misc/palinit.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

std::string Icon(int width, int depth, size_t length) {
    std::string s;
    for (int v : {1, 1, width, depth}) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8 & 0xFF);
    }
    s.resize(length, '\xFF');
    return s;
}

class LimitsTest : public RunningLauncherTest {
  protected:
    // Files no case may touch.
    void LayBystanders() {
        WriteFile("other.dat", kOther);
        WriteFile("docs/notes.txt", kNotes);
    }
    void ExpectBystanders() {
        EXPECT_EQ(ReadFile("other.dat"), kOther);
        EXPECT_EQ(ReadFile("docs/notes.txt"), kNotes);
        EXPECT_FALSE(Exists("ksexe.bat"));
    }
    // Runs the launcher as the command interpreter would, in a child; it
    // ends with `message` (no backslashes: it is a pattern).
    void ExpectRefused(std::vector<std::string> args, const std::string& message) {
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        EXPECT_EXIT(KestrelMain(static_cast<int>(argv.size()), argv.data()),
                    testing::ExitedWithCode(1), "Fatal error: " + message);
    }
    static constexpr char kOther[] = "Other\x01"
                                     "0\r\n";
    static constexpr char kNotes[] = "notes\r\n";
};

TEST_F(LimitsTest, InputBeyondTheBuffers) {
    const std::string x40(40, 'x'), y40(40, 'y'), z40(40, 'z'), long_path = "C:\\" + x40 + y40;
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"entry fields over 29 characters are cut, the next entry keeps its own",
         [&] {
             WriteFile("menu.dat", Sep("T^0\r\n" + x40 + "^" + y40 + "^" + z40 + "^41^202\r\n" +
                                       "P^D^Next^0^0\r\n"));
             ASSERT_TRUE(LoadMenu("menu.dat"));
             ASSERT_EQ(items, 1);
             EXPECT_EQ(std::string(p[0]), x40.substr(0, 29));
             EXPECT_EQ(std::string(d[0]), y40.substr(0, 29));
             EXPECT_EQ(std::string(t[0]), z40.substr(0, 29));
             EXPECT_EQ(k[0], 0x41);
             EXPECT_EQ(f[0], 0x202);
             EXPECT_STREQ(t[1], "Next");
         }},
        {"a menu line over 78 characters keeps all an entry can hold",
         [&] {
             const std::string full(29, 'F');
             WriteFile("menu.dat",
                       Sep("T^0\r\n" + full + "^" + full + "^" + full + "^1c0d^3ff\r\n" +
                           std::string(300, 'L') + "\r\nB^^b^0^0\r\n"));
             ASSERT_TRUE(LoadMenu("menu.dat"));
             ASSERT_EQ(items, 1); // the 300 characters are no entry, nor the start of one
             EXPECT_EQ(k[0], 0x1C0D);
             EXPECT_EQ(f[0], 0x3FF);
             EXPECT_STREQ(t[1], "b");
         }},
        {"an extension line over 78 characters is cut",
         [&] {
             WriteFile("KST_EXT.DAT", "TXT=" + std::string(100, 'c') + "\r\nDOC=edit %\r\n");
             ASSERT_TRUE(LoadExtTable("KST_EXT.DAT"));
             ASSERT_EQ(items, 1);
             EXPECT_EQ(std::string(p[0]), std::string(29, 'c'));
             EXPECT_STREQ(t[1], "DOC");
         }},
        {"a title over 63 characters: all of it kept, 63 of it on the title line",
         [&] {
             const std::string long_title(100, 'T');
             WriteFile("menu.dat", Sep(long_title + "^203\r\n"));
             ASSERT_TRUE(LoadMenu("menu.dat"));
             EXPECT_EQ(std::string(ftitle), long_title.substr(0, 79));
             EXPECT_EQ(std::string(title), " Kestrel V1.3 - " + long_title.substr(0, 63));
             EXPECT_EQ(f_def, 0x203);
             ASSERT_TRUE(SaveMenu("menu.dat"));
             ASSERT_TRUE(LoadMenu("menu.dat"));
             EXPECT_EQ(std::string(ftitle), long_title.substr(0, 79));
             EXPECT_EQ(f_def, 0x203);
         }},
        {"a list path over 79 characters is refused",
         [&] {
             ExpectRefused({"C:\\KESTREL.EXE", long_path}, "Path too long: C:.x{40}y{40}\n");
         }},
        {"a return file over 79 characters is refused",
         [&] {
             ExpectRefused({"C:\\KESTREL.EXE", "menu.dat", "0", "e", long_path},
                           "Path too long: C:.x{40}y{40}\n");
         }},
        {"a launcher path over 79 characters is refused",
         [&] {
             ExpectRefused({long_path + "\\KESTREL.EXE"}, "Path too long: C:.x{40}y{40}.KESTREL");
         }},
        {"a launcher deeper than DOS's current directory can be is refused",
         [&] {
             // 71 characters: the path fits the launcher's buffer, the
             // directory not DOS's 67.
             std::string dir = "C:";
             for (int i = 0; i < 8; ++i)
                 dir += i < 7 ? "\\ABCDEFGH" : "\\ABCDEFG";
             std::filesystem::create_directories(dir_ / dir.substr(3));
             ASSERT_EQ(dir.size(), 73u);
             ExpectRefused({dir + "\\K.EXE"}, "Cannot change to the program's directory");
         }},
        {"a directory deeper than the list's path can hold is not entered",
         [&] {
             std::string dir = "C:\\";
             for (int i = 0; i < 8; ++i)
                 dir += "ABCDEFGH\\";
             std::string host = dir.substr(3);
             std::replace(host.begin(), host.end(), '\\', '/');
             std::filesystem::create_directories(dir_ / host / "INNER");
             dispmode = -2;
             CopyText(datafile, dir);
             CopyText(old_file, "menu.dat");
             ReadItems();
             sel = static_cast<int16_t>(Index("INNER"));
             ASSERT_GE(sel, 0);
             // "Path too long" waits for its key; the listing stays.
             Drive(*img_, {key::Enter}, [] {
                 key = kKeyEnter;
                 Dispatch();
                 return 0;
             });
             EXPECT_EQ(std::string(datafile), dir);
             EXPECT_GE(Index("INNER"), 0);
         }},
        {"a name longer than the Properties field takes is cut there, and DOS cuts it to 8.3",
         [&] {
             WriteFile("work/Long File Name.txt", "long");
             WriteFile("work/nnnnnnnn.txt", "bystander");
             dispmode = -2;
             CopyText(datafile, "C:\\WORK\\");
             ReadItems();
             sel = static_cast<int16_t>(Index("longfi~1.txt"));
             ASSERT_GE(sel, 0);
             std::vector<uint16_t> keys = key::Type(std::string(40, 'n').c_str());
             keys.push_back(key::F(10));
             Drive(*img_, keys, [] {
                 EditProps();
                 return 0;
             });
             EXPECT_EQ(std::string(t[sel]), std::string(14, 'n'));
             EXPECT_EQ(ReadFile("work/nnnnnnnn"), "long");
             EXPECT_EQ(ReadFile("work/nnnnnnnn.txt"), "bystander");
             EXPECT_FALSE(Exists("work/Long File Name.txt"));
         }},
        {"more than 14 key codes: the first 14, codes that are no numbers dropped",
         [&] {
             std::vector<std::string> args{"C:\\KESTREL.EXE", "/K", "zz", "-", "g1"};
             for (int i = 1; i <= 20; ++i)
                 args.push_back(std::to_string(i));
             std::vector<const char*> argv;
             for (const std::string& a : args)
                 argv.push_back(a.c_str());
             EXPECT_EXIT(SpecialCall(static_cast<int>(argv.size()), argv.data()),
                         testing::ExitedWithCode(1), "");
             // The child filled the palmtop's own keyboard buffer.
             std::vector<uint16_t> keys;
             for (uint16_t code; machine::TakeKey(*img_, &code);)
                 keys.push_back(code);
             EXPECT_EQ(keys, (std::vector<uint16_t>{0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9,
                                                    0x10, 0x11, 0x12, 0x13, 0x14}));
         }},
        {"an icon file shorter than its header says is no icon",
         [&] {
             WriteFile("edit.icn", Icon(45, 31, 8 + 6 * 31 - 1));
             dispmode = 4;
             Scatter();
             DispIcon(0, 40);
             EXPECT_EQ(Count(25, 28, 69, 58), 0) << "the icon cell is cleared";
         }},
        {"an icon file of 64 KiB is no icon",
         [&] {
             WriteFile("edit.icn", Icon(640, 819, 65536));
             dispmode = 7;
             Scatter();
             DispIcon(0, 40);
             EXPECT_EQ(Count(25, 28, 69, 58), 0);
         }},
        {"a message text over 1023 characters is cut, the box still answers",
         [&] {
             KeyScript script(*img_, {key::Enter});
             const std::string text(1500, 'W');
             EXPECT_EQ(MsgBox("Long", "%s|%s", nullptr, "OK", text.c_str(), text.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LayBystanders();
        CopyText(p[0], "EDIT.COM");
        d[0][0] = '\0';
        items = 0;
        c.run();
        ExpectBystanders();
    }
}

} // namespace
} // namespace kestrel
