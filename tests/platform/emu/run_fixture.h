// Real DOS programs on a headless palmtop: a scratch drive C with the test
// programs the build made, the runner started on a command line, its
// output, status and machine image read back.
#pragma once

#include "platform/machine/image.h"
#include "tests/common/file_text.h"
#include "tests/common/grey_png.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class DosRunTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/emu_run.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        std::filesystem::create_directories(C(""));
        for (const auto& e : std::filesystem::directory_iterator(DOS_PROGRAMS))
            std::filesystem::copy_file(e.path(), C(e.path().filename().string()));
        host_programs_ = C("");
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    std::string C(const std::string& rel) const { return base_ + "/c/" + rel; }
    void File(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Runs a DOS command line; `options` go to the runner before it.
    int Run(const std::string& line, const std::string& options = "") {
        const std::string command =
            std::string(PALMTOP) + " --headless --root=" + base_ + "/root --drive C=" + base_ +
            "/c " + (host_programs_.empty() ? "" : "--host-programs=" + host_programs_ + " ") +
            options + " -- '" + line + "' </dev/null >" + base_ + "/out 2>" + base_ + "/err";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }
    // With a key script.
    int RunKeys(const std::string& line, const std::string& keys) {
        File(base_ + "/keys", keys);
        return Run(line, "--keys=" + base_ + "/keys");
    }
    // What the program printed: the runner's output up to the prompt that
    // follows the program.
    std::string Out() const {
        std::string out = FileText(base_ + "/out");
        const size_t prompt = out.rfind("C:\\>");
        if (prompt != std::string::npos) out.resize(prompt);
        if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
            out.resize(out.size() - 2);
        return out;
    }
    std::string Err() const { return FileText(base_ + "/err"); }
    // All the run's output, the console's lines of the system too.
    std::string Console() const { return FileText(base_ + "/out"); }

    // The machine image the run left, for what programs share: the screen,
    // the vector table.
    machine::Image* Machine() {
        std::string error;
        machine::Image* img = machine::OpenFile(base_ + "/root/machine.img", &error);
        EXPECT_NE(img, nullptr) << error;
        return img;
    }

    // A screenshot as rows of '#' (dark) and '.'; empty when unreadable.
    static std::vector<std::string> Pixels(const std::string& shot) {
        const GreyPng png = ReadGreyPng(shot);
        std::vector<std::string> rows(png.grey.empty() ? 0 : png.height,
                                      std::string(png.width, '.'));
        for (size_t y = 0; y < rows.size(); ++y)
            for (int x = 0; x < png.width; ++x)
                if (png.Dark(x, static_cast<int>(y))) rows[y][x] = '#';
        return rows;
    }
    // The dark pixels of a screenshot within a box.
    int Ink(const std::string& shot, int x1, int y1, int x2, int y2) const {
        const std::vector<std::string> rows = Pixels(shot);
        if (rows.empty()) return -1;
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
        return n;
    }

    std::string base_;
    std::string host_programs_; // the folder whose host programs may run, "" for none
};
