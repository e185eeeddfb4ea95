#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/lock.h"
#include "platform/machine/pc.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

class ImageFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/imageXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/machine.img";
    }
    void TearDown() override {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir_, path_;
};

TEST_F(ImageFileTest, CreatedImageMapsSharedAndKeepsChanges) {
    std::string error;
    ASSERT_TRUE(machine::CreateFile(path_, {}, &error)) << error;
    machine::Image* img = machine::OpenFile(path_, &error);
    ASSERT_NE(img, nullptr) << error;
    img->ctl_regs[0x40] = 0x5A;
    machine::CloseFile(img);

    img = machine::OpenFile(path_, &error);
    ASSERT_NE(img, nullptr) << error;
    EXPECT_EQ(img->ctl_regs[0x40], 0x5A);
    EXPECT_EQ(img->model, machine::Model::Hp200);
    machine::CloseFile(img);
    EXPECT_NE(access((path_ + ".new").c_str(), F_OK), 0);
}

TEST_F(ImageFileTest, ForeignFilesAreRefusedByNameAndLeftAlone) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    machine::Image* good = machine::CreateAnonymous({});
    std::string whole(reinterpret_cast<const char*>(good), sizeof *good);
    machine::DestroyAnonymous(good);
    std::string older = whole;
    older[8] = 0; // version field
    const Case cases[] = {
        {"empty", ""},
        {"text file", std::string(200000, 'x')},
        {"older version", older},
        {"cut short", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        std::string error;
        EXPECT_EQ(machine::OpenFile(path_, &error), nullptr);
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_EQ(Read(), c.bytes);
    }
}

TEST_F(ImageFileTest, ImpossibleValuesArePutBackToStartUpOnesByName) {
    machine::Image* fresh = machine::CreateAnonymous({});
    const struct {
        const char* what;
        std::function<void(machine::Image&)> spoil;
        std::function<bool(const machine::Image&)> back;
    } cases[] = {
        {"model", [](machine::Image& m) { m.model = static_cast<machine::Model>(7); },
         [](const machine::Image& m) { return m.model == machine::Model::Hp200; }},
        {"video mode", [](machine::Image& m) { m.low[0x449] = 0x13; },
         [](const machine::Image& m) { return m.low[0x449] == 3; }},
        {"keyboard ring", [](machine::Image& m) { m.low[0x41C] = 0x50; },
         [](const machine::Image& m) { return m.low[0x41A] == 0x1E && m.low[0x41C] == 0x1E; }},
        {"keyboard ring", [](machine::Image& m) { m.low[0x41A] = 0x21; },
         [](const machine::Image& m) { return m.low[0x41A] == 0x1E && m.low[0x41C] == 0x1E; }},
        {"current drive", [](machine::Image& m) { m.dos.current_drive = 200; },
         [](const machine::Image& m) { return m.dos.current_drive == 2; }},
        {"drive folders",
         [](machine::Image& m) { std::memset(m.dos.cwd[3], 'A', sizeof m.dos.cwd[3]); },
         [](const machine::Image& m) { return std::string(m.dos.cwd[3]) == "\\"; }},
        // Each would send a service past the clipboard's data.
        {"clipboard", [](machine::Image& m) { m.clip.count = 9; },
         [](const machine::Image& m) { return m.clip.count == 0 && m.clip.used == 0; }},
        {"clipboard", [](machine::Image& m) { m.clip.used = 0xFFFFFFF0u; },
         [](const machine::Image& m) { return m.clip.count == 0 && m.clip.used == 0; }},
        {"clipboard",
         [](machine::Image& m) {
             m.clip.count = 1, m.clip.used = 10;
             m.clip.reps[0] = {"TEXT", 4, 0xFFFFFFFEu}; // offset + length wraps
         },
         [](const machine::Image& m) { return m.clip.count == 0; }},
        {"clipboard",
         [](machine::Image& m) {
             m.clip.count = 1, m.clip.used = 10;
             m.clip.reps[0] = {"TEXT", 11, 0};
         },
         [](const machine::Image& m) { return m.clip.count == 0; }},
        {"clipboard", [](machine::Image& m) { m.clip.writing = 3; },
         [](const machine::Image& m) { return m.clip.writing == -1; }},
        {"clipboard",
         [](machine::Image& m) {
             m.clip.count = 1;
             std::memset(m.clip.reps[0].name, 'N', sizeof m.clip.reps[0].name);
         },
         [](const machine::Image& m) { return m.clip.count == 0; }},
        {"clipboard", [](machine::Image& m) { std::memset(m.clip.owner, 'O', 16); },
         [](const machine::Image& m) { return m.clip.owner[0] == 0; }},
        {"cursor", [](machine::Image& m) { m.text.row = 200; },
         [](const machine::Image& m) { return m.text.row == 0 && m.text.col == 0; }},
        {"clock", [](machine::Image& m) { m.clock_offset = INT64_MIN; },
         [](const machine::Image& m) { return m.clock_offset == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine::Image spoilt;
        std::memcpy(&spoilt, fresh, sizeof spoilt);
        c.spoil(spoilt);
        Write(std::string(reinterpret_cast<const char*>(&spoilt), sizeof spoilt));
        std::string error;
        machine::Image* img = machine::OpenFile(path_, &error);
        ASSERT_NE(img, nullptr) << error;
        EXPECT_EQ(error,
                  "palmtop: " + path_ + ": impossible values put back to start-up ones: " + c.what);
        EXPECT_TRUE(c.back(*img));
        machine::CloseFile(img);
        // Put back in the file: the next program finds it sound.
        img = machine::OpenFile(path_, &error);
        EXPECT_EQ(error, "");
        machine::CloseFile(img);
    }
    machine::DestroyAnonymous(fresh);
}

// Starts a child that runs `work` for ever, tells the parent once it is at
// it, and is killed (SIGKILL) after `ms` milliseconds of it.
template <typename F> void KillMidway(int ms, F work) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        work([&] {
            if (ready[1] >= 0) (void)!write(ready[1], "x", 1), close(ready[1]), ready[1] = -1;
        });
        _exit(0);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    usleep(ms * 1000);
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// The next start works: the image maps, boots, and its keyboard and screen
// take keys and pixels again.
void ExpectUsable(const std::string& path) {
    std::string error;
    machine::Image* img = machine::OpenFile(path, &error);
    ASSERT_NE(img, nullptr) << error;
    // Another program of the same run takes the lock the dead one held.
    machine::LockImage(*img);
    machine::UnlockImage(*img);
    machine::Boot(*img);
    uint16_t code;
    while (machine::TakeKey(*img, &code))
        continue;
    EXPECT_TRUE(machine::PushKey(*img, 0x1C0D));
    EXPECT_EQ(machine::KeysBuffered(*img), 1);
    EXPECT_TRUE(machine::TakeKey(*img, &code));
    EXPECT_EQ(code, 0x1C0D);
    machine::Use(img);
    EXPECT_EQ(pc::PeekB(0x40, 0x1A), pc::PeekB(0x40, 0x1C));
    machine::CloseFile(img);
}

TEST_F(ImageFileTest, ProgramKilledWhileWritingLeavesAUsableImage) {
    std::string error;
    ASSERT_TRUE(machine::CreateFile(path_, {}, &error)) << error;
    for (int ms : {0, 3, 20}) {
        SCOPED_TRACE(ms);
        KillMidway(ms, [&](auto started) {
            machine::Image* img = machine::OpenFile(path_, nullptr);
            if (!img) _exit(1);
            for (uint32_t n = 0;; ++n) {
                // Holding the lock, in the middle of changing the keyboard
                // ring: the pointers point anywhere while it dies.
                machine::LockImage(*img);
                const uint16_t wild = static_cast<uint16_t>(n * 7919);
                std::memcpy(&img->low[0x41A], &wild, 2);
                std::memcpy(&img->low[0x41C], &n, 2);
                std::memset(img->plane.rows, static_cast<int>(n), sizeof img->plane.rows);
                std::memset(img->clip.data, static_cast<int>(n), sizeof img->clip.data);
                img->clip.open_by = getpid();
                started();
            }
        });
        ExpectUsable(path_);
    }
}

TEST_F(ImageFileTest, RunKilledWhileCreatingTheImageLeavesAWholeOneOrNone) {
    // Left over from a run killed before its rename: no image yet.
    Write("");
    std::remove(path_.c_str());
    std::ofstream(path_ + ".new", std::ios::binary) << std::string(1000, 'x');
    std::string error;
    ASSERT_TRUE(machine::CreateFile(path_, {}, &error)) << error;
    EXPECT_NE(access((path_ + ".new").c_str(), F_OK), 0);
    ExpectUsable(path_);
    // Killed at any point of writing a new image over an existing one.
    for (int ms : {1, 7, 30}) {
        SCOPED_TRACE(ms);
        KillMidway(ms, [&](auto started) {
            for (;;) {
                started();
                machine::CreateFile(path_, {}, nullptr);
            }
        });
        ExpectUsable(path_);
    }
    std::remove((path_ + ".new").c_str());
}

TEST(Image, FreshValuesAreThoseOfARunning200LX) {
    machine::Image* img = machine::CreateAnonymous({});
    machine::Use(img);
    EXPECT_EQ(pc::PeekB(0x40, 0x49), 3);        // CGA text
    EXPECT_EQ(pc::PeekB(0x40, 0x9F), 0x03);     // 80 x 25
    EXPECT_EQ(pc::PeekB(0x40, 0xD4) & 0x80, 0); // alkaline
    EXPECT_EQ(pc::PeekW(0x40, 0xA3), 5455);     // five minutes
    EXPECT_EQ(pc::PeekW(0x40, 0xA1), 5455);
    EXPECT_EQ(pc::PeekB(0x40, 0x93), 0);
    EXPECT_EQ(img->ctl_regs[0x1E] >> 6, 2); // medium volume
    EXPECT_EQ(img->ctl_regs[0x51], 0x20);   // serial port on the wire
    unsigned v = pc::PeekB(0x40, 0x9A) * 27 / 10 + 160;
    EXPECT_GE(v, 390u);
    EXPECT_LE(v, 410u);
    machine::DestroyAnonymous(img);
}

// A run that ends in the middle of everything: the next start is a boot.
// What lives only while the palmtop runs is at its start-up values; the
// settings of the settings utility and the clipboard are as they were.
TEST(Image, PowerOnStartsAfreshAndKeepsTheSettings) {
    machine::Image* img = machine::CreateAnonymous({});
    machine::Use(img);
    machine::Image fresh = *img;
    pc::Regs r;
    r.ax = 0x0002; // b/w text
    pc::Int86(0x10, r);
    r.ax = 0xD084; // 40 x 16
    pc::Int86(0x10, r);
    r.ax = 0x4803; // high volume
    pc::Int86(0x15, r);
    r.ax = 0x4901; // serial port on infrared
    pc::Int86(0x15, r);
    r.ax = 0x6003; // NiCad cells
    r.bx = 1;
    pc::Int86(0x15, r);
    pc::PokeB(0x40, 0x93, 0x03);    // key mode
    pc::PokeW(0x40, 0xA1, 100);     // a time-out
    pc::PokeW(0, 0x21 * 4, 0x1234); // a program's own handler
    pc::PokeB(0x40, 0x80, 0x2E);    // the ring moved
    pc::PokeB(0x40, 0xF4, 1);       // an answer to a notice
    img->text.cells[5][5] = 0x0741;
    img->plane.rows[10][10] = 0xFF;
    img->gfx.color = 0;
    img->dos.current_drive = 3;
    std::strcpy(img->dos.cwd[2], "\\DOC");
    std::strcpy(img->dos.root[3], "/somewhere");
    img->clip.count = 1;
    std::strcpy(img->clip.reps[0].name, "TEXT");
    const machine::Image before = *img;

    machine::PowerOn(*img, {});
    struct Byte {
        const char* what;
        uint16_t seg, off;
        uint8_t want;
    } bytes[] = {
        {"video mode: CGA", 0x40, 0x49, 3},
        {"zoom: 80 x 25", 0x40, 0x9F, 0x03},
        {"int 21h offset", 0, 0x21 * 4, fresh.low[0x21 * 4]},
        {"ring start", 0x40, 0x80, 0x1E},
        {"ring head", 0x40, 0x1A, 0x1E},
        {"notice answer", 0x40, 0xF4, 0},
        {"key mode kept", 0x40, 0x93, 0x03},
        {"time-out kept", 0x40, 0xA1, 100},
        {"NiCad kept", 0x40, 0xD4, static_cast<uint8_t>(fresh.low[0x4D4] | 0x80)},
    };
    for (const Byte& b : bytes) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(pc::PeekB(b.seg, b.off), b.want);
    }
    EXPECT_EQ(img->ctl_regs[0x1E], before.ctl_regs[0x1E]); // volume
    EXPECT_EQ(img->ctl_regs[0x51], before.ctl_regs[0x51]); // serial port
    EXPECT_EQ(img->serial_ir, 1);
    EXPECT_EQ(std::memcmp(&img->text, &fresh.text, sizeof img->text), 0);
    EXPECT_EQ(std::memcmp(&img->plane, &fresh.plane, sizeof img->plane), 0);
    EXPECT_EQ(std::memcmp(&img->gfx, &fresh.gfx, sizeof img->gfx), 0);
    EXPECT_EQ(img->dos.current_drive, 2);
    EXPECT_STREQ(img->dos.cwd[2], "\\");
    EXPECT_STREQ(img->dos.root[3], "");
    EXPECT_EQ(img->clip.count, 1);
    EXPECT_STREQ(img->clip.reps[0].name, "TEXT");
    machine::DestroyAnonymous(img);
}

} // namespace
