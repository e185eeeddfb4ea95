// The runner's core with a display, as the window runs it: the run lasts
// until the display is closed, whatever the interpreter does meanwhile;
// the key script's keys come first; closing ends every program of the run.
#include "platform/dos/host.h"
#include "platform/front/palmtop_run.h"
#include "platform/machine/image.h"
#include "tests/common/file_text.h"

#include <gtest/gtest.h>

#include "platform/machine/keyboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Closes itself when `closing` says so; counts how often it was shown.
// Asked whether to switch off, it says no `refusals` times, then yes.
class FakeDisplay : public front::Display {
  public:
    explicit FakeDisplay(std::function<bool()> closing) : closing_(std::move(closing)) {}
    bool Step(int) override {
        ++steps;
        return !closing_();
    }
    void Running(const std::string& program) override { running = program; }
    bool ConfirmSwitchOff(const std::string& program) override {
        asked.push_back(program);
        return static_cast<int>(asked.size()) > refusals;
    }
    void StaysOn(const std::string& why) override { stays_on.push_back(why); }
    int steps = 0;
    int refusals = 0;
    std::string running;
    std::vector<std::string> asked, stays_on;

  private:
    std::function<bool()> closing_;
};

class DisplayRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/display_run_test.XXXXXX";
        base_ = mkdtemp(pattern);
        fs::create_directories(base_ / "c");
        const std::string image = (base_ / "machine.img").string();
        std::string error;
        ASSERT_TRUE(machine::CreateFile(image, machine::Config{}, &error)) << error;
        img_ = machine::OpenFile(image, &error);
        ASSERT_NE(img_, nullptr) << error;
        machine::Boot(*img_);
        machine::Use(img_);
        ASSERT_TRUE(dos::Mount(*img_, 2, (base_ / "c").string(), &error)) << error;
        setenv("PALMTOP_MACHINE", image.c_str(), 1);
        // The test's programs on drive C and its key stuffer.
        const std::string folders =
            (base_ / "c").string() + "\n" + fs::path(STUFFKEYS).parent_path().string();
        setenv("PALMTOP_HOST_PROGRAMS", folders.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PALMTOP_MACHINE");
        unsetenv("PALMTOP_HOST_PROGRAMS");
        machine::CloseFile(img_);
        fs::remove_all(base_);
    }

    std::string Screen() const {
        std::string s;
        for (const auto& row : img_->text.cells) {
            for (uint16_t cell : row)
                s += static_cast<char>(cell & 0xFF);
            s += '\n';
        }
        return s;
    }

    fs::path base_;
    machine::Image* img_ = nullptr;
};

TEST_F(DisplayRunTest, TheRunLastsUntilTheDisplayIsClosed) {
    front::PalmtopRun run;
    std::string error;
    ASSERT_TRUE(front::ParseKeyScript("\"echo typed\" Enter", "keys", &run.keys, &error));
    run.command_line = "echo first";
    // The interpreter has long run out of keys at its prompt by step 40.
    FakeDisplay display([&] { return display.steps == 40; });
    run.display = &display;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_EQ(display.steps, 40);
    const std::string screen = Screen();
    EXPECT_NE(screen.find("first"), std::string::npos) << screen;
    EXPECT_NE(screen.find("typed"), std::string::npos) << screen;
}

TEST_F(DisplayRunTest, ClosingEndsEveryProgramOfTheRun) {
    const fs::path sleeper = base_ / "c" / "SLEEPER.COM", pid_file = base_ / "sleeper.pid";
    std::ofstream(sleeper) << "#!/bin/sh\necho $$ > " << pid_file << "\nexec /bin/sleep 30\n";
    chmod(sleeper.c_str(), 0755);
    front::PalmtopRun run;
    run.command_line = "SLEEPER";
    FakeDisplay display([&] { return !FileText(pid_file).empty(); });
    run.display = &display;
    front::RunPalmtop(run);
    const std::string pid = FileText(pid_file);
    ASSERT_FALSE(pid.empty());
    // Ended: gone, or dead and waiting for whoever inherited it to reap it.
    auto gone = [&] {
        std::string stat = FileText("/proc/" + std::to_string(std::stoi(pid)) + "/stat");
        return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
    };
    for (int i = 0; i < 100 && !gone(); ++i)
        usleep(10000);
    EXPECT_TRUE(gone());
}

} // namespace

namespace {

// Without a display, ending at the prompt: the keys a program did not take
// are never typed at the prompt.
TEST_F(DisplayRunTest, EndingAtThePromptLeavesTheRestOfTheKeysUntyped) {
    front::PalmtopRun run;
    std::string error;
    ASSERT_TRUE(front::ParseKeyScript("Space \"echo typed\" Enter", "keys", &run.keys, &error));
    run.command_line = "pause";
    run.end_at_prompt = true;
    size_t delivered = 0;
    run.keys_delivered = &delivered;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_EQ(delivered, 1u);
    EXPECT_EQ(Screen().find("typed"), std::string::npos) << Screen();
    // Without it, the same keys go on at the prompt.
    run.end_at_prompt = false;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_EQ(delivered, 12u);
    EXPECT_NE(Screen().find("typed"), std::string::npos) << Screen();
}

} // namespace

namespace {

// Closing the display is switching off, and nothing is lost.
class SwitchOffTest : public DisplayRunTest {
  protected:
    void SetUp() override {
        DisplayRunTest::SetUp();
        fs::create_symlink(STUFFKEYS, base_ / "c" / "STUFF.COM");
    }
    // Closes once, when a program waits for a key and `when` holds; and
    // again when `again` holds.
    std::function<bool()> CloseWhen(
        std::function<bool()> when, std::function<bool()> again = [] { return false; }) {
        return [this, when, again, closes = 0]() mutable {
            if (!machine::KeyWanted(*img_)) return false;
            if ((closes == 0 && when()) || (closes == 1 && again())) return ++closes > 0;
            return false;
        };
    }
};

TEST_F(SwitchOffTest, AtTheFirstPromptTheDisplayClosesAtOnce) {
    front::PalmtopRun run;
    run.command_line = "echo ready";
    FakeDisplay display(CloseWhen([] { return true; }));
    run.display = &display;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_TRUE(display.asked.empty());
    EXPECT_EQ(display.running, "COMMAND.COM");
}

TEST_F(SwitchOffTest, AProgramThatTakesNoticesSavesFirst) {
    front::PalmtopRun run;
    run.command_line = "STUFF notice saved";
    FakeDisplay display(CloseWhen([] { return true; }));
    run.display = &display;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_TRUE(display.asked.empty());
    EXPECT_NE(Screen().find("key ff00"), std::string::npos) << Screen();
}

TEST_F(SwitchOffTest, ATakerThatCannotSaveKeepsThePalmtopOn) {
    front::PalmtopRun run;
    run.command_line = "STUFF notice unsaved";
    FakeDisplay display(nullptr);
    display =
        FakeDisplay(CloseWhen([] { return true; }, [&] { return !display.stays_on.empty(); }));
    run.display = &display;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    ASSERT_EQ(display.stays_on.size(), 1u);
    EXPECT_NE(display.stays_on[0].find("could not save"), std::string::npos);
    // The second close asks, and the user switched off all the same.
    EXPECT_EQ(display.asked, std::vector<std::string>{"STUFF.COM"});
}

TEST_F(SwitchOffTest, AnyOtherProgramIsAskedAbout) {
    front::PalmtopRun run;
    run.command_line = "STUFF keys";
    FakeDisplay display(nullptr);
    display = FakeDisplay(CloseWhen([] { return true; }, [&] { return display.steps > 10; }));
    display.refusals = 1;
    run.display = &display;
    // Kept on at the first question, switched off at the second.
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_EQ(display.asked, (std::vector<std::string>{"STUFF.COM", "STUFF.COM"}));
    EXPECT_EQ(display.running, "STUFF.COM");
}

TEST_F(SwitchOffTest, TheFirstInterpreterEndingSwitchesOff) {
    front::PalmtopRun run;
    std::string error;
    ASSERT_TRUE(front::ParseKeyScript("\"exit\" Enter", "keys", &run.keys, &error));
    FakeDisplay display([&] { return display.steps == 500; });
    run.display = &display;
    EXPECT_EQ(front::RunPalmtop(run), 0);
    EXPECT_LT(display.steps, 500);
}

} // namespace
