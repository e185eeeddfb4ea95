// The kestrel program's switches, run as the command interpreter runs it.
#include "launcher_fixture.h"
#include "platform/machine/keyboard.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kestrel {
namespace {

class SwitchesTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        std::string error;
        ASSERT_TRUE(machine::CreateFile(HostPath("machine.img"), {}, &error)) << error;
        palmtop_ = machine::OpenFile(HostPath("machine.img"), &error);
        ASSERT_NE(palmtop_, nullptr) << error;
        machine::Boot(*palmtop_);
    }
    void TearDown() override {
        machine::CloseFile(palmtop_);
        LauncherTest::TearDown();
    }
    int Run(const std::string& env, const std::string& args) {
        const std::string command = env + " " KESTREL_BINARY " " + args + " >" + HostPath("out") +
                                    " 2>" + HostPath("err") + " </dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }
    std::string OnPalmtop() const { return "PALMTOP_MACHINE=" + HostPath("machine.img"); }
    std::vector<uint16_t> Buffered() {
        std::vector<uint16_t> keys;
        uint16_t code;
        while (machine::TakeKey(*palmtop_, &code))
            keys.push_back(code);
        return keys;
    }
    machine::Image* palmtop_ = nullptr;
};

TEST_F(SwitchesTest, KeysSwitchLeavesExactlyItsCodesAndTouchesNoScreen) {
    machine::PushKey(*palmtop_, 0x1E61);
    const gfx::Plane before = palmtop_->plane;
    const uint8_t mode = palmtop_->low[0x449];
    EXPECT_EQ(Run(OnPalmtop(), "/K 1c0d"), 1);
    EXPECT_EQ(Buffered(), std::vector<uint16_t>{0x1C0D});
    EXPECT_EQ(std::memcmp(&before, &palmtop_->plane, sizeof before), 0);
    EXPECT_EQ(palmtop_->low[0x449], mode);
    EXPECT_EQ(ReadFile("out"), "");
    EXPECT_EQ(Run(OnPalmtop(), "/k"), 1);
    EXPECT_TRUE(Buffered().empty());
}

TEST_F(SwitchesTest, UnknownSwitchIsNamedInUpperCase) {
    EXPECT_EQ(Run(OnPalmtop(), "/x"), 2);
    EXPECT_EQ(ReadFile("out"), "Unknown switch /X");
}

TEST_F(SwitchesTest, KeyCodeSwitchShowsOneKey) {
    machine::PushKey(*palmtop_, 0x3B00);
    EXPECT_EQ(Run(OnPalmtop(), "/t"), 1);
    EXPECT_EQ(ReadFile("out"), "Keycode: 3b00\n");
}

// Typed in a host shell: its refusal, then the way to the palmtop.
TEST_F(SwitchesTest, OffThePalmtopItRefusesToStartAndNamesThePalmtop) {
    EXPECT_EQ(Run("env -u PALMTOP_MACHINE", ""), 1);
    EXPECT_EQ(ReadFile("err"), "Fatal error: Program is for hp palmtop only.\n"
                               "kestrel runs inside the palmtop: start the palmtop with the "
                               "command \"palmtop\"\n");
}

} // namespace
} // namespace kestrel
