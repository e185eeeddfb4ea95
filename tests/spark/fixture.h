// Runs spark in-process on an anonymous palmtop image, with its two console
// streams captured and keys waiting in the ring.
#pragma once

#include "platform/machine/image.h"
#include "tests/common/file_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace spark_test {

struct RunResult {
    int status;      // the exit status as DOS sees it (0-255)
    std::string out; // standard output
    std::string err; // standard error
    int key_waits;   // keys the run took from the ring
};

class SparkTest : public ::testing::Test {
  public:
    void SetUp() override { Boot(machine::Model::Hp200); }
    void TearDown() override { machine::DestroyAnonymous(img_); }

    void Boot(machine::Model model);
    // Runs the words; `keys` keys wait in the ring (plus one spare, so a run
    // that waits once too often is seen rather than left hanging).
    RunResult Run(const std::vector<std::string>& words, int keys = 0);

    uint8_t& Bda(uint16_t offset) { return img_->low[machine::kBiosSeg * 16 + offset]; }
    uint16_t BdaWord(uint16_t offset) {
        return static_cast<uint16_t>(Bda(offset) | Bda(offset + 1) << 8);
    }
    void SetBdaWord(uint16_t offset, uint16_t value);
    uint8_t& Reg(uint8_t index) { return img_->ctl_regs[index]; }
    // The settings of the machine are those of `before`: the BIOS data area
    // but for the keyboard ring, the registers, the charge timer.
    bool SameSettings(const machine::Image& before) const;

    machine::Image* img_ = nullptr;
};

// The exact texts of a confirmed and of a rejected word.
std::string Confirmed(const std::string& word);
std::string Rejected(const std::string& word, char shown);

// A fresh folder for report files, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    // Makes the folder drive C: of the image, current; returns "C:\\".
    std::string Mount(machine::Image& image) const;

  private:
    std::string path_;
};

} // namespace spark_test
