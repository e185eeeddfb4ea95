#include "drive_fixture.h"

#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace {

using DirsTest = DriveTest;

TEST_F(DirsTest, EachFailureGivesItsDosError) {
    MakeFile("a.txt", "a");
    MakeFile("b.txt", "b");
    MakeFile("ro.txt");
    chmod(Host("ro.txt").c_str(), 0444);
    MakeFile("full/x.txt");
    MakeFolder("empty");
    MakeFolder("here");
    MakeFolder("locked");
    chmod(Host("locked").c_str(), 0555);
    MountDrive(kD, "d");
    std::strcpy(image_->dos.cwd[kC], "\\HERE");
    int h;
    uint8_t attrib;
    struct Case {
        const char* what;
        std::function<dos::Error()> call;
        dos::Error error;
    };
    const Case cases[] = {
        {"open a missing file", [&] { return dos::Open("\\NONE.TXT", dos::kRead, &h); },
         dos::kFileNotFound},
        {"open in a missing folder", [&] { return dos::Open("\\NO\\A.TXT", dos::kRead, &h); },
         dos::kPathNotFound},
        {"create in a missing folder", [&] { return dos::Open("\\NO\\A.TXT", dos::kCreate, &h); },
         dos::kPathNotFound},
        {"open through a file", [&] { return dos::Open("\\A.TXT\\B", dos::kRead, &h); },
         dos::kPathNotFound},
        {"open on a drive without folder", [&] { return dos::Open("E:\\A.TXT", dos::kRead, &h); },
         dos::kInvalidDrive},
        {"delete a missing file", [] { return dos::Delete("\\NONE.TXT"); }, dos::kFileNotFound},
        {"delete a folder", [] { return dos::Delete("\\EMPTY"); }, dos::kAccessDenied},
        {"delete a read-only file", [] { return dos::Delete("\\RO.TXT"); }, dos::kAccessDenied},
        {"remove a folder with files", [] { return dos::RemoveDir("\\FULL"); }, dos::kAccessDenied},
        {"remove a read-only folder", [] { return dos::RemoveDir("\\LOCKED"); },
         dos::kAccessDenied},
        {"remove a missing folder", [] { return dos::RemoveDir("\\NONE"); }, dos::kPathNotFound},
        {"remove a file as a folder", [] { return dos::RemoveDir("\\A.TXT"); }, dos::kPathNotFound},
        {"remove the current folder", [] { return dos::RemoveDir("C:\\HERE"); },
         dos::kCurrentDirectory},
        {"remove the root", [] { return dos::RemoveDir("C:\\"); }, dos::kAccessDenied},
        {"rename onto an existing file", [] { return dos::Rename("\\A.TXT", "\\B.TXT"); },
         dos::kAccessDenied},
        {"rename onto a folder", [] { return dos::Rename("\\A.TXT", "\\EMPTY"); },
         dos::kAccessDenied},
        {"rename a missing file", [] { return dos::Rename("\\NONE.TXT", "\\C.TXT"); },
         dos::kFileNotFound},
        {"rename into a missing folder", [] { return dos::Rename("\\A.TXT", "\\NO\\A.TXT"); },
         dos::kPathNotFound},
        {"rename to another drive", [] { return dos::Rename("\\A.TXT", "D:\\A.TXT"); },
         dos::kNotSameDevice},
        {"rename a folder into itself", [] { return dos::Rename("\\EMPTY", "\\EMPTY\\INNER"); },
         dos::kAccessDenied},
        {"make an existing folder", [] { return dos::MakeDir("\\EMPTY"); }, dos::kAccessDenied},
        {"make a folder named as a file", [] { return dos::MakeDir("\\A.TXT"); },
         dos::kAccessDenied},
        {"make a folder in a missing one", [] { return dos::MakeDir("\\NO\\NEW"); },
         dos::kPathNotFound},
        {"change to a missing folder", [] { return dos::ChangeDir("\\NONE"); }, dos::kPathNotFound},
        {"change to a file", [] { return dos::ChangeDir("\\A.TXT"); }, dos::kPathNotFound},
        {"change on a drive without folder", [] { return dos::ChangeDir("F:\\"); },
         dos::kInvalidDrive},
        {"select a drive without folder", [] { return dos::SetDrive(5); }, dos::kInvalidDrive},
        {"select no drive at all", [] { return dos::SetDrive(26); }, dos::kInvalidDrive},
        {"current folder of a drive without folder",
         [] {
             std::string s;
             return dos::GetCurrentDir(0, &s);
         },
         dos::kInvalidDrive},
        {"attributes of a missing file", [&] { return dos::GetAttributes("\\NONE.TXT", &attrib); },
         dos::kFileNotFound},
        {"set attributes of a missing file", [] { return dos::SetAttributes("\\NONE.TXT", 0); },
         dos::kFileNotFound},
        {"set the directory bit on a file",
         [] { return dos::SetAttributes("\\A.TXT", dos::kDirectory); }, dos::kAccessDenied},
        {"set the volume bit", [] { return dos::SetAttributes("\\A.TXT", dos::kVolume); },
         dos::kAccessDenied},
        {"a name DOS cannot have", [&] { return dos::Open("\\A B.TXT", dos::kCreate, &h); },
         dos::kPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.error);
    }
    // Nothing was changed on the way.
    EXPECT_EQ(HostBytes("a.txt"), "a");
    EXPECT_EQ(HostBytes("b.txt"), "b");
    EXPECT_TRUE(HostExists("ro.txt"));
    EXPECT_TRUE(HostExists("full/x.txt"));
    EXPECT_TRUE(HostExists("here"));
    EXPECT_TRUE(HostExists("empty"));
    EXPECT_EQ(image_->dos.current_drive, kC);
}

TEST_F(DirsTest, RenameDeleteMakeAndRemove) {
    MakeFile("notes.txt", "n");
    MakeFile("Old Name.doc", "o");
    MakeFolder("docs");

    // Another spelling of the same name is no rename at all.
    EXPECT_EQ(dos::Rename("NOTES.TXT", "notes.txt"), dos::kOk);
    EXPECT_TRUE(HostExists("notes.txt"));

    ASSERT_EQ(dos::Rename("notes.txt", "docs\\memo.txt"), dos::kOk); // moved on the drive
    EXPECT_EQ(HostBytes("docs/memo.txt"), "n");
    EXPECT_FALSE(HostExists("notes.txt"));
    ASSERT_EQ(dos::Rename("OLDNAM~1.DOC", "NEW.DOC"), dos::kOk);
    EXPECT_EQ(HostBytes("new.doc"), "o");
    ASSERT_EQ(dos::Rename("\\DOCS", "\\PAPERS"), dos::kOk);
    EXPECT_EQ(HostBytes("papers/memo.txt"), "n");

    ASSERT_EQ(dos::MakeDir("\\PAPERS\\Drafts"), dos::kOk);
    EXPECT_TRUE(std::filesystem::is_directory(Host("papers/drafts")));
    ASSERT_EQ(dos::RemoveDir("\\PAPERS\\DRAFTS"), dos::kOk);
    EXPECT_FALSE(HostExists("papers/drafts"));
    ASSERT_EQ(dos::Delete("papers\\memo.txt"), dos::kOk);
    EXPECT_FALSE(HostExists("papers/memo.txt"));
    ASSERT_EQ(dos::RemoveDir("PAPERS"), dos::kOk);
    EXPECT_FALSE(HostExists("papers"));
}

TEST_F(DirsTest, ReadOnlyIsTheOwnerWriteBit) {
    MakeFile("file.txt");
    MakeFolder("dir");
    uint8_t attrib;
    ASSERT_EQ(dos::GetAttributes("FILE.TXT", &attrib), dos::kOk);
    EXPECT_EQ(attrib, 0);
    ASSERT_EQ(dos::GetAttributes("DIR", &attrib), dos::kOk);
    EXPECT_EQ(attrib, dos::kDirectory);
    ASSERT_EQ(dos::GetAttributes("C:\\", &attrib), dos::kOk);
    EXPECT_EQ(attrib, dos::kDirectory);

    ASSERT_EQ(dos::SetAttributes("FILE.TXT", dos::kReadOnly), dos::kOk);
    struct stat st;
    ASSERT_EQ(stat(Host("file.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_EQ(dos::GetAttributes("FILE.TXT", &attrib), dos::kOk);
    EXPECT_EQ(attrib, dos::kReadOnly);
    ASSERT_EQ(dos::SetAttributes("FILE.TXT", 0), dos::kOk);
    ASSERT_EQ(stat(Host("file.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);

    // A directory may carry its directory bit along.
    ASSERT_EQ(dos::SetAttributes("DIR", dos::kDirectory | dos::kReadOnly), dos::kOk);
    ASSERT_EQ(dos::GetAttributes("DIR", &attrib), dos::kOk);
    EXPECT_EQ(attrib, dos::kDirectory | dos::kReadOnly);
    ASSERT_EQ(dos::SetAttributes("DIR", dos::kDirectory), dos::kOk);
}

TEST_F(DirsTest, HiddenSystemArchiveInTheExtendedAttribute) {
    if (!HasUserXattrs()) GTEST_SKIP() << "no user extended attributes on " << base_;
    MakeFile("file.txt");
    uint8_t attrib;
    const uint8_t cases[] = {dos::kHidden,
                             dos::kSystem,
                             dos::kArchive,
                             dos::kHidden | dos::kSystem | dos::kArchive,
                             dos::kReadOnly | dos::kHidden,
                             dos::kReadOnly | dos::kArchive, // changed while read-only
                             0};
    for (uint8_t want : cases) {
        SCOPED_TRACE(static_cast<int>(want));
        ASSERT_EQ(dos::SetAttributes("FILE.TXT", want), dos::kOk);
        ASSERT_EQ(dos::GetAttributes("FILE.TXT", &attrib), dos::kOk);
        EXPECT_EQ(attrib, want);
        struct stat st;
        ASSERT_EQ(stat(Host("file.txt").c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IWUSR) == 0, (want & dos::kReadOnly) != 0);
    }
    // Stored where file servers keep it, as text.
    ASSERT_EQ(dos::SetAttributes("FILE.TXT", dos::kArchive), dos::kOk);
    char value[16] = {};
    ASSERT_EQ(getxattr(Host("file.txt").c_str(), "user.DOSATTRIB", value, sizeof value - 1), 4);
    EXPECT_STREQ(value, "0x20");
    // Written by another program with more in it: the bits still count.
    ASSERT_EQ(setxattr(Host("file.txt").c_str(), "user.DOSATTRIB", "0x22\0\3\0", 7, 0), 0);
    ASSERT_EQ(dos::GetAttributes("FILE.TXT", &attrib), dos::kOk);
    EXPECT_EQ(attrib, dos::kHidden | dos::kArchive);
}

// A file's stamp tells a rewrite apart where DOS's size, date and time
// cannot: the same size written again within the same second, or another
// file renamed over it. It is found by name as a file is opened.
TEST_F(DirsTest, AFileStampTellsEveryVersionApart) {
    MakeFile("icon.icn", "abcd");
    SetMtime("icon.icn", 1'000'000'000);
    dos::FileStamp first, again;
    ASSERT_EQ(dos::GetFileStamp("ICON.ICN", &first), dos::kOk);
    EXPECT_EQ(first.size, 4u);
    ASSERT_EQ(dos::GetFileStamp("c:\\icon.icn", &again), dos::kOk);
    EXPECT_TRUE(again.SameVersion(first));
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the same size written again", [&] { MakeFile("icon.icn", "wxyz"); }},
        {"another file renamed over it",
         [&] {
             MakeFile("new.icn", "abcd");
             std::filesystem::rename(Host("new.icn"), Host("icon.icn"));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        dos::FileStamp before, after;
        ASSERT_EQ(dos::GetFileStamp("ICON.ICN", &before), dos::kOk);
        // Past the host clock's tick: the stamp is settled, and the change
        // after it must show.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(dos::GetFileStamp("ICON.ICN", &before), dos::kOk);
        EXPECT_TRUE(before.settled);
        c.change();
        SetMtime("icon.icn", 1'000'000'000);
        ASSERT_EQ(dos::GetFileStamp("ICON.ICN", &after), dos::kOk);
        EXPECT_FALSE(after.SameVersion(before));
        EXPECT_EQ(after.size, before.size);
    }
    if (HasUserXattrs()) {
        ASSERT_EQ(dos::SetAttributes("ICON.ICN", dos::kHidden | dos::kSystem), dos::kOk);
        EXPECT_EQ(dos::GetFileStamp("ICON.ICN", &again), dos::kOk);
        // The stamp's search, kept once settled, reads no attributes: the
        // same search by FindFirst still gives them.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(dos::GetFileStamp("ICON.ICN", &again), dos::kOk);
        EXPECT_TRUE(again.settled);
        dos::FindData f;
        ASSERT_EQ(dos::FindFirst("ICON.ICN", dos::kHidden | dos::kSystem, &f), dos::kOk);
        EXPECT_EQ(f.attrib, dos::kHidden | dos::kSystem);
    }
    MakeFolder("DIR");
    const struct {
        const char* path;
        dos::Error error;
    } refused[] = {
        {"NOSUCH.ICN", dos::kFileNotFound}, {"DIR", dos::kFileNotFound},
        {"NUL.ICN", dos::kFileNotFound},    {"NOSUCH\\X.ICN", dos::kPathNotFound},
        {"Q:\\X.ICN", dos::kInvalidDrive},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(dos::GetFileStamp(r.path, &again), r.error);
    }
}

// A file opened by its stamp is the version stamped; a file put in its
// place since is the one opened, and a link that leads out of the drive is
// as closed to it as to Open.
TEST_F(DirsTest, OpeningByAStampReadsWhatOpenWouldRead) {
    const std::string outside = base_ + "/outside.icn";
    std::ofstream(outside) << "out!";
    std::filesystem::create_symlink(outside, Host("out.icn"));
    const struct {
        const char* what;
        const char* name;
        std::function<void()> after_stamp;
        dos::Error error;
        const char* read;
    } cases[] = {
        {"unchanged", "ICON.ICN", [] {}, dos::kOk, "abcd"},
        {"another file renamed over it", "ICON.ICN",
         [&] {
             MakeFile("new.icn", "wxyz");
             std::filesystem::rename(Host("new.icn"), Host("icon.icn"));
         },
         dos::kOk, "wxyz"},
        {"a link out", "OUT.ICN", [] {}, dos::kFileNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFile("icon.icn", "abcd");
        dos::FileStamp stamp;
        // Settled, so that the lookup is kept for the open.
        ASSERT_EQ(dos::GetFileStamp(c.name, &stamp), dos::kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(dos::GetFileStamp(c.name, &stamp), dos::kOk);
        ASSERT_TRUE(stamp.settled);
        c.after_stamp();
        int h = -1;
        ASSERT_EQ(dos::OpenStamped(c.name, stamp, &h), c.error);
        if (c.error) continue;
        char bytes[8] = {};
        size_t done = 0;
        EXPECT_EQ(dos::Read(h, bytes, sizeof bytes, &done), dos::kOk);
        EXPECT_EQ(std::string(bytes, done), c.read);
        EXPECT_EQ(dos::Close(h), dos::kOk);
    }
}

TEST_F(DirsTest, CurrentDriveAndDirectoryOutlastTheProgram) {
    MakeFolder("Docs/Sub");
    MountDrive(kD, "d");
    std::filesystem::create_directories(base_ + "/d/tools");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A program that changes both and ends.
        bool ok = dos::ChangeDir("docs\\sub") == dos::kOk &&
                  dos::ChangeDir("D:\\TOOLS") == dos::kOk && dos::SetDrive(kD) == dos::kOk;
        _exit(ok ? 0 : 1);
    }
    int status;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dos::GetDrive(), kD);
    std::string cwd;
    ASSERT_EQ(dos::GetCurrentDir(kC, &cwd), dos::kOk);
    EXPECT_EQ(cwd, "C:\\DOCS\\SUB");
    ASSERT_EQ(dos::GetCurrentDir(kD, &cwd), dos::kOk);
    EXPECT_EQ(cwd, "D:\\TOOLS");

    // "CD D:.." changes D:'s directory and leaves the current drive alone.
    ASSERT_EQ(dos::SetDrive(kC), dos::kOk);
    ASSERT_EQ(dos::ChangeDir("D:.."), dos::kOk);
    ASSERT_EQ(dos::GetCurrentDir(kD, &cwd), dos::kOk);
    EXPECT_EQ(cwd, "D:\\");
    EXPECT_EQ(dos::GetDrive(), kC);
    std::string full;
    ASSERT_EQ(dos::FullPath("..\\x.txt", &full), dos::kOk);
    EXPECT_EQ(full, "C:\\DOCS\\X.TXT");
    EXPECT_EQ(dos::FullPath("\\NONE\\X.TXT", &full), dos::kPathNotFound);
}

TEST_F(DirsTest, DeepDirectoryThatDoesNotFitTheImageIsRefused) {
    std::string deep;
    while (deep.size() < machine::kDosPathMax)
        deep += "/dirname";
    MakeFolder(deep);
    std::string dos_path = deep;
    for (char& c : dos_path)
        if (c == '/') c = '\\';
    EXPECT_EQ(dos::ChangeDir(dos_path.c_str()), dos::kPathNotFound);
    EXPECT_STREQ(image_->dos.cwd[kC], "\\");
}

TEST_F(DirsTest, DateTimeFromTheMachineClock) {
    std::tm tm{};
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = 13;
    tm.tm_min = 2;
    tm.tm_sec = 3;
    tm.tm_isdst = -1;
    image_->fixed_clock = std::mktime(&tm);
    dos::DateTime now = dos::GetDateTime();
    EXPECT_EQ(now.year, 2001);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.weekday, 1); // a Monday
    EXPECT_EQ(now.hour, 13);
    EXPECT_EQ(now.minute, 2);
    EXPECT_EQ(now.second, 3);

    uint64_t free_bytes, total;
    ASSERT_EQ(dos::GetDiskFree(kC, &free_bytes, &total), dos::kOk);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free_bytes, total);
    EXPECT_EQ(dos::GetDiskFree(0, &free_bytes, &total), dos::kInvalidDrive);
}

} // namespace
