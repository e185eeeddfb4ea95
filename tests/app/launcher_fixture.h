// A clean launcher state and a scratch folder for the files a test reads
// and writes.
#pragma once

#include "app/entries.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrel {

class LauncherTest : public testing::Test {
  protected:
    void SetUp() override {
        // Short, so that paths in it fit the launcher's 80-byte names.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kst.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        MountDrive();
        for (int i = 0; i < kSlots; ++i) {
            t[i][0] = p[i][0] = d[i][0] = '\0';
            k[i] = 0;
            f[i] = 0;
        }
        items = sel = -1;
        top = modified = 0;
        datafile[0] = lastfile[0] = ftitle[0] = title[0] = '\0';
        f_def = 0;
        sep = 1;
        dispmode = 2;
        key = 0;
        old_file[0] = '\0';
        old_mode = old_sel = 0;
        exefile[0] = '\0';
        CopyText(batchfile, "ksexe.bat");
        t_clp[0] = p_clp[0] = d_clp[0] = '\0';
    }
    void TearDown() override {
        machine::Use(nullptr);
        if (image_) machine::DestroyAnonymous(image_);
        std::filesystem::remove_all(dir_);
    }

    // The folder is drive C: of a palmtop of the test's own, and current.
    void MountDrive() {
        image_ = machine::CreateAnonymous(machine::Config{});
        machine::Use(image_);
        std::string error;
        ASSERT_TRUE(dos::Mount(*image_, 2, dir_.string(), &error)) << error;
        ASSERT_EQ(dos::SetDrive(2), dos::kOk);
    }

    // The DOS name under which the launcher opens file `name` of the folder.
    static std::string Path(const std::string& name) { return "C:\\" + name; }
    std::string HostPath(const std::string& name) const { return (dir_ / name).string(); }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    // Puts an entry at slot i and makes it the last.
    static void SetEntry(int i, const char* title, const char* program, const char* directory,
                         uint16_t hot = 0, int16_t flags = 0) {
        CopyText(t[i], title);
        CopyText(p[i], program);
        CopyText(d[i], directory);
        k[i] = hot;
        f[i] = flags;
        items = static_cast<int16_t>(i);
    }

    std::filesystem::path dir_;
    machine::Image* image_ = nullptr;
};

} // namespace kestrel
