// The program "100" run on a palmtop image, as the launch batch file of a
// "#" entry runs it after "kestrel /k".
#include "launcher_fixture.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kestrel {
namespace {

class HundredTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        std::string error;
        ASSERT_TRUE(machine::CreateFile(HostPath("machine.img"), {}, &error)) << error;
        file_image_ = machine::OpenFile(HostPath("machine.img"), &error);
        ASSERT_NE(file_image_, nullptr) << error;
        machine::Boot(*file_image_);
    }
    void TearDown() override {
        machine::CloseFile(file_image_);
        LauncherTest::TearDown();
    }
    int Run() {
        const std::string command = "PALMTOP_MACHINE=" + HostPath("machine.img") +
                                    " " HUNDRED_BINARY " >" + HostPath("out") + " </dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }
    machine::Image* file_image_ = nullptr;
};

TEST_F(HundredTest, NamesTheApplicationOfThePushedKeyAndWaitsForAKey) {
    const struct {
        std::vector<uint16_t> keys;
        const char* shown;
    } cases[] = {
        {{0xA800, 0x1C0D}, "Built-in applications: Filer\n"},
        {{0xBA00, 0x011B}, "Built-in applications: Memo\n"},
        {{0x1C0D, 0x011B}, "Built-in applications: key 1c0d opens no application\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        for (uint16_t code : c.keys)
            machine::PushKey(*file_image_, code);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(ReadFile("out"), std::string(c.shown) + "Press any key to return to DOS.\n");
        EXPECT_EQ(machine::KeysBuffered(*file_image_), 0);
    }
}

TEST_F(HundredTest, WithoutAKeyItSaysSoAndStillWaitsForOne) {
    const pid_t child = fork();
    if (child == 0) {
        const std::string command = "PALMTOP_MACHINE=" + HostPath("machine.img") +
                                    " " HUNDRED_BINARY " >" + HostPath("out") + " </dev/null";
        const int status = std::system(command.c_str());
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }
    // Deliver a key only once the program waits for one, as the runner does.
    for (int tries = 0; tries < 100 && !machine::KeyWanted(*file_image_); ++tries)
        machine::WaitKeyWanted(*file_image_, machine::WantSeq(*file_image_), 50);
    EXPECT_TRUE(machine::KeyWanted(*file_image_));
    machine::PushKey(*file_image_, 0x1C0D);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile("out"), "Built-in applications: no application key waiting\n"
                               "Press any key to return to DOS.\n");
}

} // namespace
} // namespace kestrel
