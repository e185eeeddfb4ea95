// A drive C in a fresh host folder with the interpreter on it, and what it
// wrote to the console.
#pragma once

#include "platform/shell/interpreter.h"

#include "platform/dos/host.h"
#include "platform/machine/keyboard.h"
#include "platform/shell/dos_source.h"
#include "tests/platform/shell/collect.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// A drive C in a fresh host folder, the interpreter on it. Files DOS
// creates get their names in lower case on the host.
class InterpreterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        img_ = machine::CreateAnonymous({});
        machine::Use(img_);
        char pattern[] = "/tmp/shell_test.XXXXXX";
        base_ = mkdtemp(pattern);
        std::string error;
        ASSERT_TRUE(dos::Mount(*img_, 2, base_, &error)) << error;
        img_->dos.current_drive = 2;
        // The test's own host programs on the drive may run.
        setenv("PALMTOP_HOST_PROGRAMS", base_.c_str(), 1);
        shell_.env().Set("PATH", "C:\\BIN");
        shell_.env().Set("PROMPT", "$P$G");
    }
    void TearDown() override {
        unsetenv("PALMTOP_HOST_PROGRAMS");
        fs::remove_all(base_);
        machine::DestroyAnonymous(img_);
    }
    std::string Host(const std::string& rel) const { return base_ + "/" + rel; }
    void File(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(Host(rel)).parent_path());
        std::ofstream(Host(rel), std::ios::binary) << text;
    }
    void Program(const std::string& rel, const std::string& body) {
        File(rel, "#!/bin/sh\n" + body);
        chmod(Host(rel).c_str(), 0755);
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(Host(rel), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a line as typed and gives what the interpreter wrote.
    std::string Run(const std::string& line) {
        out_.written.clear();
        shell_.RunLine(line);
        return out_.written;
    }
    void Type(const std::string& keys) {
        for (char c : keys)
            machine::PushKey(*img_, static_cast<uint8_t>(c));
    }

    machine::Image* img_ = nullptr;
    std::string base_;
    Collect out_;
    shell::DosBatchSource source_;
    shell::Interpreter shell_{out_, source_};
};
