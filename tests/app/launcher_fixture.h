// A palmtop of the test's own with drive C: on a scratch folder, the
// toolkit as at program start, and a clean launcher state.
#pragma once

#include "app/entries.h"
#include "tests/toolkit/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrel {

class LauncherTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        MountC();
        dir_ = drive_c_;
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

    // The DOS name under which the launcher opens file `name` of drive C:.
    static std::string Path(const std::string& name) { return "C:\\" + name; }
    std::string HostPath(const std::string& name) const { return HostC(name); }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        MakeFile(name, bytes);
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(HostC(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(HostC(name)); }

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

    std::filesystem::path dir_; // drive C:'s host folder
};

} // namespace kestrel
