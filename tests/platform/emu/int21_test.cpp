// The int 21h adapter at the level of registers: a loaded program's
// registers in, its registers, job file table and memory out, on a drive C:
// of a scratch folder, with keys typed into the machine's keyboard.
#include "platform/dos/host.h"
#include "platform/emu/process.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"
#include "tests/common/file_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr uint16_t kText = 0x0200; // where the test puts names and buffers, in the PSP's segment

class Int21Test : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/int21.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        image_ = machine::CreateAnonymous({});
        ASSERT_NE(image_, nullptr);
        machine::Use(image_);
        std::string error;
        ASSERT_TRUE(dos::Mount(*image_, 2, base_, &error)) << error;
        image_->dos.current_drive = 2;
        process_ = std::make_unique<emu::Process>(*image_, emu::Streams{});
        ASSERT_TRUE(process_->Load("\xCD\x20", "C:\\T.COM", "", {}, &error)) << error;
        psp_ = process_->psp();
    }
    void TearDown() override {
        process_.reset();
        machine::DestroyAnonymous(image_);
        std::filesystem::remove_all(base_);
    }

    // Registers for a call: AX, BX, CX, DX, DS and ES the PSP's segment.
    emu::Cpu Regs(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) const {
        emu::Cpu r{};
        r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
        r.ds = r.es = r.cs = r.ss = psp_;
        r.flags = 0x0202;
        return r;
    }
    emu::Cpu Call(emu::Cpu r) {
        process_->Int21(r);
        return r;
    }
    static bool Carry(const emu::Cpu& r) { return r.flags & pc::kFlagCarry; }
    // An ASCIIZ name at kText.
    void Name(const std::string& name) {
        process_->mem().CopyOut(psp_, kText, name.c_str(), name.size() + 1);
    }
    std::string Bytes(uint16_t off, size_t n) const {
        std::string s(n, '\0');
        process_->mem().CopyIn(psp_, off, s.data(), n);
        return s;
    }
    uint8_t Jft(int handle) const {
        return process_->mem().Read8(emu::Linear(psp_, static_cast<uint16_t>(0x18 + handle)));
    }
    void SetJft(int handle, uint8_t file) {
        process_->mem().Write8(emu::Linear(psp_, static_cast<uint16_t>(0x18 + handle)), file);
    }
    std::string Host(const std::string& name) const { return base_ + "/" + name; }
    void File(const std::string& name, const std::string& bytes) const {
        std::ofstream(Host(name), std::ios::binary) << bytes;
    }
    std::string Slurp(const std::string& name) const { return FileText(Host(name)); }
    void Type(const std::string& keys) const {
        for (char c : keys)
            ASSERT_TRUE(machine::PushKey(*image_, static_cast<uint8_t>(c)));
    }

    std::string base_;
    machine::Image* image_ = nullptr;
    std::unique_ptr<emu::Process> process_;
    uint16_t psp_ = 0;
};

// 4B01h loads a child without starting it: its SS:SP (its starting AX on
// top) and CS:IP in the parameter block, the caller's registers as they
// were, the child the current PSP of 51h and 62h; 50h sets the current PSP
// and takes only a PSP of a program here.
TEST_F(Int21Test, LoadWithoutRunningMakesTheChildCurrent) {
    File("child.com", "\xB8\x07\x4C\xCD\x21");      // mov ax,4C07h; int 21h
    ASSERT_FALSE(Carry(Call(Regs(0x4A00, 0x100)))); // room for the child
    Name("CHILD.COM");
    constexpr uint16_t kBlock = kText + 0x40, kTail = kText + 0x80;
    process_->mem().CopyOut(psp_, kTail, "\x00\x0D", 2);
    const uint16_t block[11] = {0, kTail, psp_, kTail, psp_, kTail, psp_, 0, 0, 0, 0};
    process_->mem().CopyOut(psp_, kBlock, block, sizeof block);
    emu::Cpu in = Regs(0x4B01, kBlock, 0x1234, kText);
    in.si = 0x5678;
    const emu::Cpu out = Call(in);
    ASSERT_FALSE(Carry(out)) << out.ax;
    EXPECT_EQ(out.cx, 0x1234);
    EXPECT_EQ(out.si, 0x5678);
    auto word = [&](uint16_t off) {
        return process_->mem().Read16(emu::Linear(psp_, static_cast<uint16_t>(kBlock + off)));
    };
    const uint16_t child = word(0x14);
    EXPECT_GT(child, psp_);
    EXPECT_EQ(word(0x12), 0x100);  // a .COM starts at PSP:0100h
    EXPECT_EQ(word(0x10), child);  // its stack in its own segment,
    EXPECT_EQ(word(0x0E), 0xFFFC); // the starting AX below the 0 of its RET
    EXPECT_EQ(process_->mem().Read16(emu::Linear(child, 0xFFFC)), 0x0000);
    EXPECT_EQ(process_->mem().Read16(emu::Linear(child, 0x100)), 0x07B8); // loaded
    EXPECT_EQ(Call(Regs(0x6200)).bx, child);
    EXPECT_EQ(Call(Regs(0x5100)).bx, child);
    const struct {
        uint16_t set, current;
    } steps[] = {{psp_, psp_}, {0x1234, psp_}, {0xFFFF, psp_}, {child, child}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.set);
        Call(Regs(0x5000, step.set));
        EXPECT_EQ(Call(Regs(0x6200)).bx, step.current);
    }
}

// 5Bh and 6Ch open once each way: an existing file is refused, opened or
// cut as DL asks and never cut by a create; CX says what was done; a bad
// access code is error 0Ch.
TEST_F(Int21Test, CreateNewAndExtendedOpenTakeAFileAsItStands) {
    struct Case {
        const char* what;
        uint16_t ax, bx, dx; // DX: 6Ch's action
        bool exists;
        bool carry;
        uint16_t result;   // AX on failure, CX (6Ch) on success
        const char* after; // the file's bytes afterwards, null: none
    };
    const Case cases[] = {
        {"5Bh over a file", 0x5B00, 0, 0, true, true, dos::kFileExists, "keep"},
        {"5Bh new", 0x5B00, 0, 0, false, false, 0, ""},
        {"6Ch open existing", 0x6C00, 2, 0x01, true, false, 1, "keep"},
        {"6Ch open, none there", 0x6C00, 2, 0x01, false, true, dos::kFileNotFound, nullptr},
        {"6Ch create new over a file", 0x6C00, 2, 0x10, true, true, dos::kFileExists, "keep"},
        {"6Ch create new", 0x6C00, 2, 0x10, false, false, 2, ""},
        {"6Ch replace existing", 0x6C00, 2, 0x12, true, false, 3, ""},
        {"6Ch open or create, there", 0x6C00, 0, 0x11, true, false, 1, "keep"},
        {"6Ch open or create, not there", 0x6C00, 0, 0x11, false, false, 2, ""},
        {"6Ch neither", 0x6C00, 0, 0x00, true, true, dos::kFileExists, "keep"},
        {"6Ch bad access", 0x6C00, 3, 0x01, true, true, dos::kInvalidAccess, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Host("f.txt"));
        if (c.exists) File("f.txt", "keep");
        Name("F.TXT");
        emu::Cpu in = Regs(c.ax, c.bx, 0, c.dx);
        if (c.ax == 0x6C00)
            in.si = kText;
        else
            in.dx = kText;
        const emu::Cpu out = Call(in);
        ASSERT_EQ(Carry(out), c.carry);
        if (c.carry) {
            EXPECT_EQ(out.ax, c.result);
        } else {
            EXPECT_EQ(out.ax, dos::kFirstHandle);
            if (c.ax == 0x6C00) {
                EXPECT_EQ(out.cx, c.result);
            }
            EXPECT_FALSE(Carry(Call(Regs(0x3E00, out.ax))));
        }
        EXPECT_EQ(std::filesystem::exists(Host("f.txt")), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(Slurp("f.txt"), c.after);
        }
    }
}

// 5Ah makes a file of a new name in the folder DS:DX names and puts the
// name after the folder there; two calls give two files.
TEST_F(Int21Test, TemporaryFilesGetNewNamesInTheCallersBuffer) {
    std::string names[2];
    for (std::string& name : names) {
        Name("C:\\");
        const emu::Cpu out = Call(Regs(0x5A00, 0, 0, kText));
        ASSERT_FALSE(Carry(out));
        name = process_->mem().String(psp_, kText);
        ASSERT_EQ(name.size(), 11u) << name; // C:\ and eight characters
        std::string host = name.substr(3);
        for (char& ch : host)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(std::filesystem::exists(Host(host))) << name;
        EXPECT_FALSE(Carry(Call(Regs(0x3E00, out.ax))));
    }
    EXPECT_NE(names[0], names[1]);
    Name("C:\\NOFOLDER\\");
    EXPECT_EQ(Call(Regs(0x5A00, 0, 0, kText)).ax, dos::kPathNotFound);
}

// 60h gives a path's canonical form from the path alone, as DOS does: the
// folders on the way need not exist; a drive that is not there is error 3.
TEST_F(Int21Test, TrueNameNeedsNoFileOrFolder) {
    std::filesystem::create_directory(Host("doc"));
    const struct {
        const char* path;
        const char* full; // nullptr: carry set, AX = 3
    } cases[] = {
        {"doc\\notes.txt", "C:\\DOC\\NOTES.TXT"},
        {"c:/none/deeper/x.txt", "C:\\NONE\\DEEPER\\X.TXT"},
        {"\\none\\..\\doc\\.\\a.b", "C:\\DOC\\A.B"},
        {"Q:\\X.TXT", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Name(c.path);
        emu::Cpu in = Regs(0x6000);
        in.si = kText;
        in.di = kText + 0x100;
        const emu::Cpu out = Call(in);
        if (!c.full) {
            EXPECT_TRUE(Carry(out));
            EXPECT_EQ(out.ax, dos::kPathNotFound);
            continue;
        }
        ASSERT_FALSE(Carry(out));
        EXPECT_EQ(process_->mem().String(psp_, kText + 0x100), c.full);
    }
}

// 67h takes any handle count the PSP's table of 20 holds; more is refused
// for want of memory.
TEST_F(Int21Test, HandleCountsUpToTheTableAreTaken) {
    for (uint16_t count : {0, 5, 20, 21, 255}) {
        SCOPED_TRACE(count);
        const emu::Cpu out = Call(Regs(0x6700, count));
        EXPECT_EQ(Carry(out), count > 20);
        if (count > 20) {
            EXPECT_EQ(out.ax, dos::kInsufficientMemory);
        }
    }
}

// Handles are entries of the PSP's job file table: 45h and 46h make a
// second entry for the same open file, which keeps one position and stays
// open until its last handle is closed; a closed handle, one beyond the
// table and a number the program wrote into its table itself are invalid.
TEST_F(Int21Test, DuplicatesAreOneOpenFileInThePspsTable) {
    Name("A.TXT");
    const uint16_t file = Call(Regs(0x3C00, 0, 0, kText)).ax;
    ASSERT_EQ(file, 5);
    const emu::Cpu dup = Call(Regs(0x4500, file));
    ASSERT_FALSE(Carry(dup));
    EXPECT_EQ(dup.ax, 6);
    EXPECT_EQ(Jft(6), Jft(5));
    process_->mem().CopyOut(psp_, kText, "ab", 2);
    EXPECT_EQ(Call(Regs(0x4000, 6, 2, kText)).ax, 2);
    const emu::Cpu at = Call(Regs(0x4201, file)); // from here: the position the copy moved
    EXPECT_EQ(at.ax, 2);
    // Handle 9 made a copy of 5; closing 5 and 6 leaves the file open on 9.
    ASSERT_FALSE(Carry(Call(Regs(0x4600, file, 9))));
    EXPECT_EQ(Jft(9), Jft(5));
    EXPECT_FALSE(Carry(Call(Regs(0x3E00, 5))));
    EXPECT_FALSE(Carry(Call(Regs(0x3E00, 6))));
    EXPECT_EQ(Jft(5), dos::kNoFile);
    process_->mem().CopyOut(psp_, kText, "c", 1);
    EXPECT_EQ(Call(Regs(0x4000, 9, 1, kText)).ax, 1);
    EXPECT_FALSE(Carry(Call(Regs(0x3E00, 9))));
    EXPECT_EQ(Slurp("a.txt"), "abc");

    struct Bad {
        const char* what;
        emu::Cpu in;
    };
    SetJft(7, 0x30); // an open file's number that names none
    SetJft(8, 0xFE);
    const Bad bad[] = {
        {"45h of a closed handle", Regs(0x4500, 5)},
        {"46h beyond the table", Regs(0x4600, 0, dos::kHandles)},
        {"46h of a closed handle", Regs(0x4600, 6, 1)},
        {"3Eh closed", Regs(0x3E00, 9)},
        {"3Eh of a number naming no open file", Regs(0x3E00, 7)},
        {"40h of a number beyond the system's table", Regs(0x4000, 8, 1, kText)},
        {"3Fh beyond the table", Regs(0x3F00, 20, 1, kText)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        const emu::Cpu out = Call(b.in);
        EXPECT_TRUE(Carry(out));
        EXPECT_EQ(out.ax, dos::kInvalidHandle);
    }
}

// 0Ah reads a line with DOS's editing keys into the caller's buffer: its
// size byte, then the count and the line with its CR; a full buffer takes
// no more. What is typed is shown on standard output. 3Fh on CON reads the
// same way and gives the line with CR LF.
TEST_F(Int21Test, BufferedInputAndConReadALineWithTheEditingKeys) {
    // Standard output on a file, the console kept on handle 5.
    Name("ECHO.TXT");
    const uint16_t echo = Call(Regs(0x3C00, 0, 0, kText)).ax;
    const uint16_t console = Call(Regs(0x4500, 1)).ax;
    ASSERT_FALSE(Carry(Call(Regs(0x4600, echo, 1))));
    ASSERT_FALSE(Carry(Call(Regs(0x3E00, echo))));
    using Keys = std::vector<uint16_t>;
    auto text = [](std::string_view t) { return Keys(t.begin(), t.end()); };
    // The buffer's count and text from before are the template F1 and F3
    // copy from, when they fit in it.
    struct Case {
        const char* what;
        uint8_t size;
        std::string held; // the count and text in the buffer before the call
        Keys keys;
        std::string buffer; // the count, then the line and its CR
    };
    const Case cases[] = {
        {"Backspace", 10, "", text("abc\b\bd\r"), "\002ad\r"},
        {"Esc starts anew", 10, "",
         text("abc\x1b"
              "de\r"),
         "\002de\r"},
        {"full", 4, "", text("abcdef\r"), "\003abc\r"},
        {"keys without a character", 10, "", Keys{0x3B00, 'a', 0x4800, 0x0001, 0x1C0D}, "\001a\r"},
        {"F3 copies the template", 10, "\003abc", Keys{0x3D00, '!', '\r'}, "\004abc!\r"},
        {"F1 and Right copy a character each", 10, "\003abc", Keys{0x3B00, 0x4DE0, 'x', '\r'},
         "\003abx\r"},
        {"a count that does not fit is no template", 3, "\005abcde", Keys{0x3D00, '\r'},
         std::string("\000\r", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t key : c.keys)
            ASSERT_TRUE(machine::PushKey(*image_, key));
        process_->mem().Write8(emu::Linear(psp_, kText), c.size);
        process_->mem().Write8(emu::Linear(psp_, kText + 1), 0);
        process_->mem().CopyOut(psp_, kText + 1, c.held.data(), c.held.size());
        const emu::Cpu out = Call(Regs(0x0A00, 0, 0, kText));
        EXPECT_FALSE(process_->Breaking());
        EXPECT_EQ(Bytes(kText + 1, c.buffer.size()), c.buffer);
        EXPECT_EQ(out.ax & 0xFF00, 0x0A00);
    }
    EXPECT_EQ(Slurp("echo.txt"), "abc\b \b\b \bd\r"
                                 "abc\\\r\nde\r"
                                 "abc\r"
                                 "a\r"
                                 "abc!\r"
                                 "abx\r"
                                 "\r");
    ASSERT_FALSE(Carry(Call(Regs(0x4600, console, 1))));
    ASSERT_FALSE(Carry(Call(Regs(0x3E00, console))));
    Name("CON");
    const uint16_t con = Call(Regs(0x3D00, 0, 0, kText)).ax;
    Type("hi\x1b"
         "ok\r");
    const emu::Cpu read = Call(Regs(0x3F00, con, 16, kText));
    ASSERT_FALSE(Carry(read));
    EXPECT_EQ(read.ax, 4);
    EXPECT_EQ(Bytes(kText, 4), "ok\r\n");
    // Ctrl+C with no int 23h of the program's: the program ends there.
    Type("a\x03");
    process_->mem().Write8(emu::Linear(psp_, kText), 10);
    Call(Regs(0x0A00, 0, 0, kText));
    EXPECT_TRUE(process_->Breaking());
}

} // namespace
