// A palmtop of the test's own with drive C: on a scratch folder, the
// toolkit as at program start, and a clean launcher state.
#pragma once

#include "app/arguments.h"
#include "app/entries.h"
#include "app/mainloop.h"
#include "tests/app/separator.h"
#include "tests/app/touch.h"
#include "tests/common/file_text.h"
#include "tests/toolkit/fixture.h"
#include "toolkit/misc/palinit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    std::string ReadFile(const std::string& name) const { return FileText(HostC(name)); }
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

    // A folder below drive C:'s.
    void MakeDir(const std::string& name) const {
        ASSERT_TRUE(std::filesystem::create_directories(dir_ / name)) << name;
    }
    // Gives a file or folder of drive C: this local modification time.
    void Stamp(const std::string& name, int year, int month, int day, int hour, int minute) const {
        ASSERT_TRUE(Touch(HostC(name), year, month, day, hour, minute)) << name;
    }

    std::filesystem::path dir_; // drive C:'s host folder
};

// The launcher as started from C:\KESTREL.EXE: graphics mode, its state
// from a command line without arguments.
class RunningLauncherTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_EQ(PalInit(1), 1);
        const char* argv[] = {"C:\\KESTREL.EXE"};
        GoHome(argv[0]);
        TakeArguments(1, argv);
    }
    // The entry of the list whose title is `name`, -1 for none.
    static int Index(const char* name) {
        for (int i = 0; i <= items; ++i)
            if (std::string(t[i]) == name) return i;
        return -1;
    }
};

} // namespace kestrel
