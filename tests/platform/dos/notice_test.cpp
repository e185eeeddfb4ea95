// A file's stamp looked at again and again (the launcher's icons at every
// redraw) is kept by the host's change notices rather than by looking: a
// change of any kind, by this process or another, still shows at the next
// look, however long the stamp was kept.
#include "drive_fixture.h"

#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class NoticeTest : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        dos::WatchStamps();
    }
};

// Looks at `path` as the launcher's redraws do, until its stamp is kept
// and watched: past the host clock's tick, then twice more.
dos::Error Kept(const char* path, dos::FileStamp* stamp) {
    dos::GetFileStamp(path, stamp);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int look = 0; look < 3; ++look)
        if (dos::Error e = dos::GetFileStamp(path, stamp)) return e;
    return dos::kOk;
}

TEST_F(NoticeTest, EveryChangeShowsAtTheNextLook) {
    const auto link_elsewhere = [&] {
        ASSERT_EQ(link(Host("sub/icon.icn").c_str(), (base_ + "/other.icn").c_str()), 0);
    };
    const struct {
        const char* what;
        const char* path;
        std::function<void()> change;
        dos::Error error; // of the look after the change
        std::function<void()> before = [] {};
    } changes[] = {
        {"the same size written again", "SUB\\ICON.ICN", [&] { MakeFile("sub/icon.icn", "wxyz"); },
         dos::kOk},
        {"written by another process", "SUB\\ICON.ICN",
         [&] {
             const pid_t pid = fork();
             if (pid == 0) {
                 std::ofstream(Host("sub/icon.icn"), std::ios::binary) << "wxyz";
                 _exit(0);
             }
             waitpid(pid, nullptr, 0);
         },
         dos::kOk},
        {"another file renamed over it", "SUB\\ICON.ICN",
         [&] {
             MakeFile("sub/new.icn", "abcd");
             std::filesystem::rename(Host("sub/new.icn"), Host("sub/icon.icn"));
         },
         dos::kOk},
        {"made read-only", "SUB\\ICON.ICN", [&] { chmod(Host("sub/icon.icn").c_str(), 0444); },
         dos::kOk},
        {"its folder replaced by another", "SUB\\ICON.ICN",
         [&] {
             std::filesystem::rename(Host("sub"), Host("old"));
             MakeFile("sub/icon.icn", "abcd");
         },
         dos::kOk},
        {"deleted", "SUB\\ICON.ICN", [&] { unlink(Host("sub/icon.icn").c_str()); },
         dos::kFileNotFound},
        {"made where there was none", "SUB\\NEW.ICN", [&] { MakeFile("sub/new.icn", "abcd"); },
         dos::kOk},
        {"written through its name outside the drive", "SUB\\ICON.ICN",
         [&] { std::ofstream(base_ + "/other.icn", std::ios::binary) << "wxyz"; }, dos::kOk,
         link_elsewhere},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Host("sub"));
        std::filesystem::remove_all(Host("old"));
        std::filesystem::remove(base_ + "/other.icn");
        MakeFile("sub/icon.icn", "abcd");
        c.before();
        const bool there = std::string(c.path) == "SUB\\ICON.ICN";
        dos::FileStamp before, after;
        ASSERT_EQ(Kept(c.path, &before), there ? dos::kOk : dos::kFileNotFound);
        c.change();
        ASSERT_EQ(dos::GetFileStamp(c.path, &after), c.error);
        if (there && c.error == dos::kOk) {
            EXPECT_FALSE(after.SameVersion(before));
        }
    }
}

// More folders than the host is asked to watch: those past the limit are
// looked at as before, and a change in any of them shows.
TEST_F(NoticeTest, ChangesShowInMoreFoldersThanAreWatched) {
    constexpr int kFolders = 40;
    std::vector<std::string> paths;
    std::vector<dos::FileStamp> before(kFolders);
    for (int i = 0; i < kFolders; ++i) {
        MakeFile("f" + std::to_string(i) + "/icon.icn", "abcd");
        paths.push_back("F" + std::to_string(i) + "\\ICON.ICN");
        dos::GetFileStamp(paths[i].c_str(), &before[i]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int look = 0; look < 3; ++look)
        for (int i = 0; i < kFolders; ++i)
            ASSERT_EQ(dos::GetFileStamp(paths[i].c_str(), &before[i]), dos::kOk) << paths[i];
    for (int i = 0; i < kFolders; ++i) {
        SCOPED_TRACE(paths[i]);
        MakeFile("f" + std::to_string(i) + "/icon.icn", "wxyz");
        dos::FileStamp after;
        ASSERT_EQ(dos::GetFileStamp(paths[i].c_str(), &after), dos::kOk);
        EXPECT_FALSE(after.SameVersion(before[i]));
    }
}

} // namespace
