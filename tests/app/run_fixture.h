// The launcher on the virtual palmtop, headless: a drive the test builds,
// with the launcher in C:\KESTREL, spark, 100 and recording programs on
// C:\BIN, the runner started with a key script, screenshots read back.
#pragma once

#include "tests/app/separator.h"
#include "tests/common/file_text.h"
#include "tests/common/grey_png.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class LauncherRunTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrel_run.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        std::filesystem::create_directories(C("KESTREL"));
        std::filesystem::create_directories(C("BIN"));
        std::filesystem::create_directories(C("DOC"));
        std::filesystem::create_symlink(KESTREL, C("KESTREL/KESTREL.EXE"));
        std::filesystem::create_symlink(KESTREL, C("BIN/KESTREL.EXE"));
        std::filesystem::create_symlink(SPARK, C("BIN/SPARK.EXE"));
        std::filesystem::create_symlink(HUNDRED, C("BIN/100.EXE"));
        Recorder("EDIT");
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    std::string C(const std::string& rel) const { return base_ + "/c/" + rel; }
    std::string Log() const { return base_ + "/log"; }
    void File(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    void Program(const std::string& path, const std::string& body) {
        File(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }
    // A program on C:\BIN that records its name, arguments and folder.
    void Recorder(const std::string& name) {
        Program(C("BIN/" + name + ".COM"),
                "printf '%s\\n' \"" + name + " $* in $(pwd)\" >> " + Log() + "\n");
    }
    // Starts the launcher in the palmtop with this key script.
    int Run(const std::string& keys) {
        File(base_ + "/keys", keys);
        const std::string command = std::string(PALMTOP) + " --headless --root=" + base_ +
                                    "/root --drive C=" + base_ + "/c --host-programs=" + base_ +
                                    "/c --keys=" + base_ + "/keys -- 'C:\\KESTREL\\KESTREL.EXE' >" +
                                    base_ + "/out 2>" + base_ + "/err";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }
    std::string Out() const { return FileText(base_ + "/out"); }
    std::string Err() const { return FileText(base_ + "/err"); }

    // A screenshot read back, one byte per pixel: 1 dark.
    std::vector<uint8_t> Shot(const std::string& name) const {
        GreyPng png = ReadGreyPng(base_ + "/" + name);
        if (png.grey.empty()) return {};
        for (uint8_t& px : png.grey)
            px = px < 128;
        EXPECT_EQ(png.width, 640);
        return std::move(png.grey);
    }
    static int Ink(const std::vector<uint8_t>& shot, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += shot[static_cast<size_t>(y * 640 + x)];
        return n;
    }

    // The example menu: the editor entry is number 4.
    void ExampleMenu() {
        File(C("KESTREL/menu.dat"), Sep("Main^203\r\n"
                                        "A.COM^^One^0^0\r\nB.COM^^Two^0^0\r\n"
                                        "C.COM^^Three^0^0\r\nD.COM^^Four^0^0\r\n"
                                        "EDIT.COM NOTES.TXT^C:\\DOC^Notes^0^242\r\n"));
    }

    std::string base_;
};
