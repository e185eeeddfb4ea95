// Saves that cannot lose data: the menu file and the extension table are
// written beside the old file and put in its place only when complete. A
// read-only file, a write-protected folder or a full disk leaves the old
// file as it was, shows the message and keeps the changes. The launch batch
// file, made anew for every launch, is never left half written.
#include "app/arguments.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/launch.h"
#include "app/mainloop.h"
#include "launcher_fixture.h"
#include "platform/dos/dos.h"
#include "platform/machine/keyboard.h"
#include "tests/toolkit/keyscript.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/misc/palinit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace kestrel {
namespace {

constexpr char kMenu[] = "Main\x01"
                         "0\r\nEDIT.COM\x01"
                         "C:\\DOC\x01"
                         "Notes\x01"
                         "0\x01"
                         "0\r\n";
constexpr char kTable[] = "TXT=memo %\r\nBAT=%\r\n";
constexpr char kOldBatch[] = "@echo off\r\nREM the batch file of the last launch\r\n";

// The disk is full after `bytes` bytes of any file this process writes.
class FullDisk {
  public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The write then fails with "file too large" instead of a signal.
        old_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

  private:
    rlimit saved_;
    void (*old_)(int);
};

// How a program run in a child process ended: its exit status and what it
// wrote on stderr (through a pipe, which a full disk does not limit).
struct Ended {
    int status;
    std::string errors;
};
Ended InChild(const std::function<void()>& program) {
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        program();
        _exit(0);
    }
    close(pipe_fds[1]);
    Ended end{-1, ""};
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        end.errors.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    return end;
}

enum class Fault { None, ReadOnlyFile, WriteProtectedFolder, FullDisk };

const char* Name(Fault fault) {
    switch (fault) {
    case Fault::None: return "no fault";
    case Fault::ReadOnlyFile: return "read-only file";
    case Fault::WriteProtectedFolder: return "write-protected folder";
    case Fault::FullDisk: return "full disk";
    }
    return "";
}

class SafeSaveTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_EQ(PalInit(1), 1);
        std::filesystem::create_directories(dir_ / "kestrel");
        // The program the menu starts; a missing one would not be launched.
        MakeDir("DOC");
        WriteFile("DOC/EDIT.COM", "");
        const char* argv[] = {"C:\\KESTREL\\KESTREL.EXE"};
        GoHome(argv[0]);
        TakeArguments(1, argv);
    }
    void TearDown() override {
        chmod((dir_ / "kestrel").c_str(), 0755);
        LauncherTest::TearDown();
    }

    std::string Home(const std::string& name) const { return "kestrel/" + name; }
    std::set<std::string> HomeFiles() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "kestrel"))
            names.insert(e.path().filename().string());
        return names;
    }

    // Runs `save` under the fault.
    void Under(Fault fault, const std::string& file, const std::function<void()>& save) {
        switch (fault) {
        case Fault::None: save(); return;
        case Fault::ReadOnlyFile:
            ASSERT_EQ(dos::SetAttributes(file.c_str(), dos::kReadOnly), dos::kOk);
            save();
            return;
        case Fault::WriteProtectedFolder:
            chmod((dir_ / "kestrel").c_str(), 0555);
            save();
            chmod((dir_ / "kestrel").c_str(), 0755);
            return;
        case Fault::FullDisk: {
            FullDisk full(8);
            save();
            return;
        }
        }
    }

    // The screen while `save` waited for the key that confirms its message,
    // and the screen the message box `text` makes on the same screen.
    void ExpectMessage(const std::function<void()>& save, const char* title,
                       const std::string& text) {
        const gfx::Plane before = Plane();
        gfx::Plane shown;
        {
            KeyScript script(*img_, {key::Enter});
            save();
            EXPECT_EQ(script.Left(), 0u) << "no message was shown";
            if (script.Left() == 0) shown = script.Screen(0);
        }
        Plane() = before;
        KeyScript script(*img_, {key::Enter});
        MsgBox(title, "%s", nullptr, "OK", text.c_str());
        EXPECT_TRUE(std::memcmp(&shown, &script.Screen(0), sizeof shown) == 0)
            << "another message than " << text;
    }
};

TEST_F(SafeSaveTest, MenuFile) {
    for (Fault fault :
         {Fault::None, Fault::ReadOnlyFile, Fault::WriteProtectedFolder, Fault::FullDisk}) {
        SCOPED_TRACE(Name(fault));
        WriteFile(Home("menu.dat"), kMenu);
        chmod(HostPath(Home("menu.dat")).c_str(), 0644);
        ReadItems();
        const std::set<std::string> files = HomeFiles();
        CopyText(t[0], "Changed");
        modified = 1;
        Under(fault, "MENU.DAT", [&] {
            if (fault == Fault::None)
                WriteItems();
            else
                ExpectMessage(WriteItems, "Save",
                              "Error creating output file.|     Check file name.");
        });
        EXPECT_EQ(HomeFiles(), files) << "nothing left beside it";
        if (fault == Fault::None) {
            EXPECT_EQ(modified, 0);
            EXPECT_EQ(ReadFile(Home("menu.dat")), "Main\x01"
                                                  "0\r\nEDIT.COM\x01"
                                                  "C:\\DOC\x01"
                                                  "Changed\x01"
                                                  "0\x01"
                                                  "0\r\n");
        } else {
            EXPECT_EQ(modified, 1);
            EXPECT_EQ(ReadFile(Home("menu.dat")), kMenu);
            EXPECT_STREQ(t[0], "Changed");
        }
    }
}

TEST_F(SafeSaveTest, WhatStandsUnderADosScratchNameIsLeftAlone) {
    // NAME.$$$ is a name a user may give a file, or a link to one elsewhere.
    const std::filesystem::path outside = dir_.parent_path() / (dir_.filename().string() + "-out");
    std::filesystem::create_directories(outside);
    WriteFile(Home("menu.dat"), kMenu);
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link leading out" : "a file of the user's");
        const std::filesystem::path scratch = HostPath(Home("MENU.$$$"));
        std::filesystem::remove(scratch);
        std::ofstream(outside / "victim.txt") << "victim";
        if (link)
            std::filesystem::create_symlink(outside / "victim.txt", scratch);
        else
            std::ofstream(scratch) << "mine";
        ReadItems();
        CopyText(t[0], link ? "Linked" : "Mine");
        modified = 1;
        {
            KeyScript script(*img_, {key::Enter});
            WriteItems();
            EXPECT_EQ(script.Left(), 1u) << "a message was shown";
        }
        EXPECT_EQ(modified, 0);
        EXPECT_EQ(std::filesystem::symlink_status(HostPath(Home("menu.dat"))).type(),
                  std::filesystem::file_type::regular);
        EXPECT_NE(ReadFile(Home("menu.dat")).find(link ? "Linked" : "Mine"), std::string::npos);
        EXPECT_EQ(std::filesystem::is_symlink(scratch), link);
        EXPECT_EQ(ReadFile(Home("MENU.$$$")), link ? "victim" : "mine");
        EXPECT_EQ(HomeFiles(), (std::set<std::string>{"MENU.$$$", "menu.dat"}));
    }
    std::filesystem::remove_all(outside);
}

TEST_F(SafeSaveTest, NewMenuFileUnderAFault) {
    for (Fault fault : {Fault::WriteProtectedFolder, Fault::FullDisk}) {
        SCOPED_TRACE(Name(fault));
        CopyText(datafile, "new.dat");
        ASSERT_TRUE(machine::PushKey(*img_, key::Enter)); // "not found"
        ReadItems();
        modified = 1;
        Under(fault, "", [&] {
            ExpectMessage(WriteItems, "Save", "Error creating output file.|     Check file name.");
        });
        EXPECT_EQ(modified, 1);
        EXPECT_EQ(HomeFiles(), std::set<std::string>{});
    }
}

TEST_F(SafeSaveTest, ExtensionTable) {
    for (Fault fault :
         {Fault::None, Fault::ReadOnlyFile, Fault::WriteProtectedFolder, Fault::FullDisk}) {
        SCOPED_TRACE(Name(fault));
        WriteFile(Home("KST_EXT.DAT"), kTable);
        chmod(HostPath(Home("KST_EXT.DAT")).c_str(), 0644);
        dispmode = -12;
        CopyText(datafile, kExtFile);
        ReadItems();
        ASSERT_EQ(items, 1);
        CopyText(p[1], "run %");
        modified = 1;
        const std::set<std::string> files = HomeFiles();
        Under(fault, kExtFile, [&] {
            if (fault == Fault::None)
                WriteItems();
            else
                ExpectMessage(WriteItems, "Save", "Error creating KST_EXT.DAT");
        });
        EXPECT_EQ(HomeFiles(), files);
        EXPECT_EQ(modified, fault == Fault::None ? 0 : 1);
        EXPECT_EQ(ReadFile(Home("KST_EXT.DAT")),
                  fault == Fault::None ? "TXT=memo %\r\nBAT=run %\r\n" : kTable);
    }
}

TEST_F(SafeSaveTest, LaunchBatchFile) {
    struct Case {
        Fault fault;
        bool launches;
        std::set<std::string> files; // in the launcher's folder afterwards
    };
    // A write-protected folder still lets its files be written.
    const Case cases[] = {
        {Fault::ReadOnlyFile, false, {"ksexe.bat", "menu.dat"}},
        {Fault::WriteProtectedFolder, true, {"ksexe.bat", "menu.dat"}},
        {Fault::FullDisk, false, {"menu.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.fault));
        WriteFile(Home("menu.dat"), kMenu);
        WriteFile(Home("ksexe.bat"), kOldBatch);
        chmod(HostPath(Home("ksexe.bat")).c_str(), 0644);
        ReadItems();
        sel = 0;
        for (uint16_t left; machine::TakeKey(*img_, &left);)
            continue;
        Under(c.fault, "KSEXE.BAT", [&] {
            const Ended end = InChild(ExecItem);
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(end.errors, c.launches ? "" : "Fatal error: Error creating batch file\n");
        });
        EXPECT_EQ(HomeFiles(), c.files);
        if (c.fault == Fault::ReadOnlyFile) {
            EXPECT_EQ(ReadFile(Home("ksexe.bat")), kOldBatch);
        }
        if (c.launches) {
            EXPECT_EQ(ReadFile(Home("ksexe.bat")).substr(0, 15), "@echo off\r\ncls\r");
        }
        EXPECT_EQ(machine::KeysBuffered(*img_), c.launches ? 10 : 0) << "ksexe.bat typed";
        if (std::filesystem::exists(dir_ / "kestrel" / "ksexe.bat"))
            chmod(HostPath(Home("ksexe.bat")).c_str(), 0644);
    }
}

TEST_F(SafeSaveTest, CompletedBatchFileReplacesTheOldOne) {
    WriteFile(Home("menu.dat"), kMenu);
    WriteFile(Home("ksexe.bat"), kOldBatch);
    ReadItems();
    sel = 0;
    EXPECT_EXIT(ExecItem(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFile(Home("ksexe.bat")).substr(0, 15), "@echo off\r\ncls\r");
    EXPECT_EQ(HomeFiles(), (std::set<std::string>{"ksexe.bat", "menu.dat"}));
}

} // namespace
} // namespace kestrel
