// The spark program itself, started as DOS starts it, on a machine image
// file or on no palmtop at all.
#include "tests/spark/fixture.h"

#include "platform/machine/keyboard.h"

#include <sys/wait.h>

#include <cstdlib>

namespace spark_test {
namespace {

// Runs the installed program with the words; returns its exit status.
int RunProgram(const std::string& env, const std::string& words, const ScratchDir& dir) {
    const std::string command = env + " " SPARK_BINARY " " + words + " >" + dir.path() + "/out 2>" +
                                dir.path() + "/err </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return WEXITSTATUS(status);
}

// Typed in a host shell: its refusal, then the way to the palmtop.
TEST(ProgramTest, OnNoPalmtopItRefusesWithStatus255AndNamesThePalmtop) {
    ScratchDir dir;
    EXPECT_EQ(RunProgram("env -u PALMTOP_MACHINE", "PF BN W4", dir), 255);
    EXPECT_EQ(FileText(dir.path() + "/out"), "");
    EXPECT_EQ(FileText(dir.path() + "/err"), "\n \n Not a HP Palmtop   Sorry. \n \n"
                                             "spark runs inside the palmtop: start the palmtop "
                                             "with the command \"palmtop\"\n");
}

TEST(ProgramTest, OnAPalmtopImageItChangesTheMachine) {
    ScratchDir dir;
    const std::string image_path = dir.path() + "/machine.img";
    std::string error;
    ASSERT_TRUE(machine::CreateFile(image_path, {}, &error)) << error;
    machine::Image* img = machine::OpenFile(image_path, &error);
    ASSERT_NE(img, nullptr) << error;
    machine::Boot(*img);
    EXPECT_TRUE(machine::PushKey(*img, 0x1C0D));

    EXPECT_EQ(RunProgram("PALMTOP_MACHINE=" + image_path, "PF X1 W4", dir), 239);
    EXPECT_EQ(FileText(dir.path() + "/out"), Confirmed("PF"));
    EXPECT_EQ(FileText(dir.path() + "/err"), Rejected("X1", 'X'));
    EXPECT_EQ(machine::KeysBuffered(*img), 0);
    EXPECT_EQ(img->ctl_regs[0x51] & 0x21, 0);
    EXPECT_EQ(img->low[0x449], 2);
    EXPECT_EQ(img->low[0x49F], 0x02);
    machine::CloseFile(img);

    EXPECT_EQ(RunProgram("PALMTOP_MACHINE=" + image_path, "", dir), 254);
}

} // namespace
} // namespace spark_test
