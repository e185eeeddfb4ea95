#include "tests/spark/fixture.h"

#include "platform/dos/host.h"
#include "platform/machine/keyboard.h"
#include "spark/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace spark_test {

namespace {

constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kSpare = 0x011B;

std::string Slurp(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

} // namespace

void SparkTest::Boot(machine::Model model) {
    if (img_) machine::DestroyAnonymous(img_);
    img_ = machine::CreateAnonymous({model, true, true});
    ASSERT_NE(img_, nullptr);
    machine::Use(img_);
}

RunResult SparkTest::Run(const std::vector<std::string>& words, int keys) {
    for (int i = 0; i < keys; ++i)
        EXPECT_TRUE(machine::PushKey(*img_, kEnter));
    EXPECT_TRUE(machine::PushKey(*img_, kSpare));
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const std::vector<std::string_view> views(words.begin(), words.end());
    const int16_t code = spark::Program(out, err).Run(views);
    RunResult result{static_cast<uint8_t>(code), Slurp(out), Slurp(err),
                     keys + 1 - machine::KeysBuffered(*img_)};
    for (uint16_t key; machine::TakeKey(*img_, &key);) {
    }
    return result;
}

bool SparkTest::SameSettings(const machine::Image& before) const {
    constexpr size_t kRingFirst = machine::kBiosSeg * 16 + machine::bda::kKbdHead;
    constexpr size_t kRingEnd = machine::kBiosSeg * 16 + machine::bda::kKbdBufEnd;
    for (size_t i = 0; i < machine::kLowMemSize; ++i)
        if ((i < kRingFirst || i >= kRingEnd) && before.low[i] != img_->low[i]) return false;
    return std::memcmp(before.ctl_regs, img_->ctl_regs, sizeof before.ctl_regs) == 0 &&
           before.ctl_index == img_->ctl_index && before.charge_timer == img_->charge_timer &&
           before.serial_ir == img_->serial_ir && before.serial_on == img_->serial_on;
}

void SparkTest::SetBdaWord(uint16_t offset, uint16_t value) {
    Bda(offset) = static_cast<uint8_t>(value);
    Bda(offset + 1) = static_cast<uint8_t>(value >> 8);
}

std::string Confirmed(const std::string& word) {
    return "\n\nSpark: ---->  " + word + "  OK \n\n\n";
}

std::string Rejected(const std::string& word, char shown) {
    return "\n \n Bad Command Line Argument  " + word + "  - " + std::string(1, shown) +
           " Ignored \n\nPress any key to continue...";
}

ScratchDir::ScratchDir() {
    path_ = (std::filesystem::temp_directory_path() / "spark_test.XXXXXX").string();
    EXPECT_NE(mkdtemp(path_.data()), nullptr);
}

std::string ScratchDir::Mount(machine::Image& image) const {
    std::string error;
    EXPECT_TRUE(dos::Mount(image, 2, path_, &error)) << error;
    EXPECT_EQ(dos::SetDrive(2), dos::kOk);
    return "C:\\";
}

ScratchDir::~ScratchDir() {
    std::filesystem::remove_all(path_);
}

} // namespace spark_test
