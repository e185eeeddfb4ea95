// What a host folder can hold that DOS has no words for: names it cannot
// show, names that differ only in case, link loops and links out, folders
// that cannot be read or written, files that vanish during a search; and
// the scratch files that safe saves rest on.
#include "drive_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

class HostTroubleTest : public DriveTest {
  protected:
    // DOS calls by what they do, each expected to give one error.
    struct Call {
        const char* what;
        std::function<dos::Error()> call;
    };
    static void ExpectEach(const std::vector<Call>& calls, dos::Error error) {
        for (const Call& c : calls) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(c.call(), error);
        }
    }
    std::vector<std::string> Find(const char* pattern, dos::Error* first = nullptr) {
        std::vector<std::string> names;
        dos::FindData f;
        dos::Error e = dos::FindFirst(pattern, 0xFF, &f);
        if (first) *first = e;
        for (; e == dos::kOk; e = dos::FindNext(&f))
            names.emplace_back(f.name);
        return names;
    }
    // The whole file a DOS path opens, or the DOS error as text.
    std::string Contents(const std::string& path) {
        int h;
        if (dos::Error e = dos::Open(path.c_str(), dos::kRead, &h)) return dos::ErrorText(e);
        std::string bytes(256, '\0');
        size_t done = 0;
        dos::Read(h, bytes.data(), bytes.size(), &done);
        dos::Close(h);
        bytes.resize(done);
        return bytes;
    }
    // A folder beside the drive with one file in it, to see that nothing
    // there is read or written.
    std::string Outside() {
        const std::string out = base_ + "/outside";
        std::filesystem::create_directories(out);
        std::ofstream(out + "/secret.txt") << "secret";
        return out;
    }
    // Writes `bytes` to a scratch file for `path` and puts it in place: the
    // first error on the way.
    static dos::Error PutInPlace(const char* path, const std::string& bytes) {
        int h;
        if (dos::Error e = dos::CreateScratch(path, dos::kCreate, &h)) return e;
        if (dos::Error e = dos::Write(h, bytes.data(), bytes.size())) {
            dos::Close(h);
            return e;
        }
        return dos::CloseReplacing(h, path);
    }
    // The host names in drive C:'s root.
    std::set<std::string> HostNames() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Host("")))
            names.insert(e.path().filename().string());
        return names;
    }
    std::set<std::string> OutsideNames() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(base_ + "/outside"))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(HostTroubleTest, NamesDosCannotShowGetAliasesThatOpenThem) {
    const std::string long_name(250, 'x');
    const struct {
        const char* host;
        const char* alias;
    } cases[] = {
        {"caf\xc3\xa9.txt", "CAF_~1.TXT"},   // UTF-8
        {"two words.txt", "TWOWOR~1.TXT"},   // a blank
        {"a+b=c.txt", "A_B_C~1.TXT"},        // characters DOS forbids
        {"line\nbreak", "LINE_B~1"},         // a control character
        {"back\\slash.txt", "BACK_S~1.TXT"}, // DOS's own separator
        {"colon:name", "COLON_~1"},           {".profile", "PROFIL~1"},
        {"dots.in.name.txt", "DOTSIN~1.TXT"}, {"trailing.", "TRAILI~1"},
        {long_name.c_str(), "XXXXXX~1"},
    };
    for (const auto& c : cases)
        MakeFile(c.host, std::string("is ") + c.host);
    const std::vector<std::string> found = Find("*.*");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        EXPECT_EQ(std::count(found.begin(), found.end(), c.alias), 1);
        EXPECT_EQ(Contents(c.alias), std::string("is ") + c.host);
    }
    EXPECT_EQ(found.size(), std::size(cases));
    // The host's own spelling is no DOS name.
    int h;
    EXPECT_EQ(dos::Open("two words.txt", dos::kRead, &h), dos::kPathNotFound);
    EXPECT_EQ(dos::Open("a+b=c.txt", dos::kRead, &h), dos::kPathNotFound);
    EXPECT_EQ(dos::Open("dots.in.name.txt", dos::kRead, &h), dos::kPathNotFound);
    // A DOS program writes through the alias into that file and no other.
    ASSERT_EQ(dos::Open("CAF_~1.TXT", dos::kCreate, &h), dos::kOk);
    ASSERT_EQ(dos::Write(h, "new", 3), dos::kOk);
    dos::Close(h);
    EXPECT_EQ(HostBytes("caf\xc3\xa9.txt"), "new");
    EXPECT_EQ(Find("*.*").size(), std::size(cases));
}

TEST_F(HostTroubleTest, NamesDifferingOnlyInCaseStayApart) {
    MakeFile("README", "upper");
    MakeFile("ReadMe", "mixed");
    MakeFile("readme", "lower");
    MakeFolder("Docs");
    MakeFolder("DOCS");
    EXPECT_EQ(Find("*.*"),
              (std::vector<std::string>{"DOCS", "DOCS~1", "README", "README~1", "README~2"}));
    EXPECT_EQ(Contents("README"), "upper");
    EXPECT_EQ(Contents("readme"), "upper"); // DOS does not tell case apart
    EXPECT_EQ(Contents("README~1"), "mixed");
    EXPECT_EQ(Contents("README~2"), "lower");

    ASSERT_EQ(dos::Delete("README~1"), dos::kOk);
    EXPECT_FALSE(HostExists("ReadMe"));
    EXPECT_EQ(HostBytes("README"), "upper");
    EXPECT_EQ(HostBytes("readme"), "lower");
    // A file made in the folder under one spelling lands in that folder only.
    int h;
    ASSERT_EQ(dos::Open("DOCS~1\\NEW.TXT", dos::kCreate, &h), dos::kOk);
    dos::Close(h);
    EXPECT_TRUE(HostExists("Docs/new.txt"));
    EXPECT_FALSE(HostExists("DOCS/new.txt"));
}

TEST_F(HostTroubleTest, LinkLoopsAndLinksOutGiveErrorsAndTouchNothingOutside) {
    const std::string out = Outside();
    MakeFile("file.txt", "inside");
    MakeFolder("sub");
    std::filesystem::create_symlink("self.lnk", Host("self.lnk"));
    std::filesystem::create_symlink("pong", Host("ping"));
    std::filesystem::create_symlink("ping", Host("pong"));
    std::filesystem::create_symlink(".", Host("here")); // a loop within the drive
    std::filesystem::create_symlink("..", Host("up"));  // out of the drive's root
    std::filesystem::create_symlink(out, Host("away")); // a folder outside
    std::filesystem::create_symlink(out + "/ghost.txt", Host("ghost.txt")); // dangling, outside
    std::filesystem::create_symlink(out + "/secret.txt", Host("sub/secret.txt"));

    // Loops and dangling links are no files: find-first leaves them out.
    EXPECT_EQ(Find("*.*"), (std::vector<std::string>{"AWAY", "FILE.TXT", "HERE", "SUB", "UP"}));
    int h;
    const struct {
        const char* what;
        std::function<dos::Error()> call;
        dos::Error error;
    } cases[] = {
        {"open a link to itself", [&] { return dos::Open("SELF.LNK", dos::kRead, &h); },
         dos::kPathNotFound},
        {"open a loop of two", [&] { return dos::Open("PING", dos::kRead, &h); },
         dos::kPathNotFound},
        {"open through a link out", [&] { return dos::Open("AWAY\\SECRET.TXT", dos::kRead, &h); },
         dos::kPathNotFound},
        {"open a file link out", [&] { return dos::Open("SUB\\SECRET.TXT", dos::kRead, &h); },
         dos::kFileNotFound},
        {"create through a link out", [&] { return dos::Open("AWAY\\NEW.TXT", dos::kCreate, &h); },
         dos::kPathNotFound},
        {"create on a dangling link out", [&] { return dos::Open("GHOST.TXT", dos::kCreate, &h); },
         dos::kPathNotFound},
        {"write over a file link out",
         [&] { return dos::Open("SUB\\SECRET.TXT", dos::kCreate, &h); }, dos::kFileNotFound},
        {"rename out", [] { return dos::Rename("FILE.TXT", "UP\\FILE.TXT"); }, dos::kPathNotFound},
        {"replace a file out", [] { return PutInPlace("SUB\\SECRET.TXT", "x"); },
         dos::kFileNotFound},
        {"delete a file link out", [] { return dos::Delete("SUB\\SECRET.TXT"); },
         dos::kFileNotFound},
        {"make a folder out", [] { return dos::MakeDir("AWAY\\NEWDIR"); }, dos::kPathNotFound},
        {"change to a folder out", [] { return dos::ChangeDir("UP"); }, dos::kPathNotFound},
        {"attributes of a file out",
         [] { return dos::SetAttributes("SUB\\SECRET.TXT", dos::kReadOnly); }, dos::kFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.error);
    }
    for (const char* pattern : {"AWAY\\*.*", "UP\\*.*", "UP\\OUTSIDE\\*.*"}) {
        SCOPED_TRACE(pattern);
        dos::Error e;
        EXPECT_TRUE(Find(pattern, &e).empty());
        EXPECT_EQ(e, dos::kPathNotFound);
    }
    // A loop inside the drive is only a longer way to the same file.
    EXPECT_EQ(Contents("HERE\\HERE\\HERE\\FILE.TXT"), "inside");

    EXPECT_EQ(OutsideNames(), (std::set<std::string>{"secret.txt"}));
    std::ifstream secret(out + "/secret.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
    struct stat st;
    ASSERT_EQ(stat((out + "/secret.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(HostBytes("file.txt"), "inside");
}

TEST_F(HostTroubleTest, ALinkLeadingOutIsListedWithNothingOfTheOutside) {
    // A program's link, the usual case: listed by its kind, with size 0 and
    // the link's own date. A link within the drive shows its file.
    const std::string out = Outside();
    timeval old_times[2] = {{631152000, 0}, {631152000, 0}}; // 1990-01-01
    ASSERT_EQ(utimes((out + "/secret.txt").c_str(), old_times), 0);
    std::filesystem::create_symlink(out + "/secret.txt", Host("prog.exe"));
    std::filesystem::create_symlink(out, Host("away"));
    MakeFile("file.txt", "inside");
    SetMtime("file.txt", 631152000);
    std::filesystem::create_symlink("file.txt", Host("same.txt"));
    const struct {
        const char* name;
        uint8_t attrib;
        uint32_t size;
        bool own_date;
    } cases[] = {
        {"PROG.EXE", 0, 0, true},
        {"AWAY", dos::kDirectory, 0, true},
        {"SAME.TXT", 0, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dos::FindData f;
        ASSERT_EQ(dos::FindFirst(c.name, dos::kDirectory, &f), dos::kOk);
        EXPECT_EQ(f.attrib & dos::kDirectory, c.attrib);
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.wr_date >> 9 == 1990 - 1980, !c.own_date) << f.wr_date;
    }
}

TEST_F(HostTroubleTest, UnreadableFoldersAreRefused) {
    for (const char* folder : {"none", "noread", "nosearch"})
        MakeFile(std::string(folder) + "/file.txt", "x");
    chmod(Host("none").c_str(), 0);
    chmod(Host("noread").c_str(), 0300);
    chmod(Host("nosearch").c_str(), 0600);
    int h;
    for (const char* folder : {"NONE", "NOREAD", "NOSEARCH"}) {
        SCOPED_TRACE(folder);
        const std::string dir = folder;
        dos::Error e;
        EXPECT_TRUE(Find((dir + "\\*.*").c_str(), &e).empty());
        EXPECT_EQ(e, dos::kAccessDenied);
        EXPECT_EQ(dos::Open((dir + "\\FILE.TXT").c_str(), dos::kRead, &h), dos::kAccessDenied);
        EXPECT_EQ(dos::Open((dir + "\\NEW.TXT").c_str(), dos::kCreate, &h), dos::kAccessDenied);
        EXPECT_EQ(dos::ChangeDir(folder), dos::kAccessDenied);
    }
    // The folders themselves are still there to see.
    EXPECT_EQ(Find("*.*"), (std::vector<std::string>{"NONE", "NOREAD", "NOSEARCH"}));
    EXPECT_FALSE(HostExists("noread/new.txt"));
    EXPECT_STREQ(image_->dos.cwd[kC], "\\");
}

TEST_F(HostTroubleTest, WriteProtectedFolderTakesNoChanges) {
    MakeFile("ro/old.txt", "old");
    MakeFile("ro/sub/x.txt");
    MakeFolder("ro/empty");
    MakeFile("rw.txt", "rw");
    chmod(Host("ro").c_str(), 0555);
    int h;
    ExpectEach(
        {
            {"create a file", [&] { return dos::Open("RO\\NEW.TXT", dos::kCreate, &h); }},
            {"append to a new file", [&] { return dos::Open("RO\\NEW.TXT", dos::kAppend, &h); }},
            {"delete a file", [] { return dos::Delete("RO\\OLD.TXT"); }},
            {"rename within", [] { return dos::Rename("RO\\OLD.TXT", "RO\\NEW.TXT"); }},
            {"move out", [] { return dos::Rename("RO\\OLD.TXT", "OLD.TXT"); }},
            {"move in", [] { return dos::Rename("RW.TXT", "RO\\RW.TXT"); }},
            {"replace a file in it", [] { return PutInPlace("RO\\OLD.TXT", "x"); }},
            {"make a folder", [] { return dos::MakeDir("RO\\NEWDIR"); }},
            {"remove a folder", [] { return dos::RemoveDir("RO\\EMPTY"); }},
        },
        dos::kAccessDenied);
    EXPECT_EQ(HostBytes("ro/old.txt"), "old");
    EXPECT_EQ(HostBytes("rw.txt"), "rw");
    EXPECT_FALSE(HostExists("ro/new.txt"));
    EXPECT_FALSE(HostExists("ro/newdir"));
    EXPECT_TRUE(HostExists("ro/empty"));
    // What is in it can still be read, and a file of its own that is not
    // read-only still be written, as on the host.
    EXPECT_EQ(Contents("RO\\OLD.TXT"), "old");
    ASSERT_EQ(dos::Open("RO\\SUB\\X.TXT", dos::kCreate, &h), dos::kOk);
    dos::Close(h);
}

// A drive whose folder is gone (the card taken out of its slot) is not
// ready for anything that reaches it, and ready again once the folder is
// back; a letter no folder was ever given stays an invalid drive.
TEST_F(HostTroubleTest, ADriveWhoseFolderIsGoneIsNotReady) {
    MountDrive(kD, "d");
    std::ofstream(base_ + "/d/file.txt") << "card";
    std::filesystem::rename(base_ + "/d", base_ + "/d.out");
    int h;
    uint8_t attrib;
    uint64_t free_bytes, total;
    dos::FindData f;
    ExpectEach(
        {
            {"open", [&] { return dos::Open("D:\\FILE.TXT", dos::kRead, &h); }},
            {"create", [&] { return dos::Open("D:NEW.TXT", dos::kCreate, &h); }},
            {"find", [&] { return dos::FindFirst("D:\\*.*", 0, &f); }},
            {"change folder", [] { return dos::ChangeDir("D:\\"); }},
            {"attributes", [&] { return dos::GetAttributes("D:\\FILE.TXT", &attrib); }},
            {"delete", [] { return dos::Delete("D:\\FILE.TXT"); }},
            {"make a folder", [] { return dos::MakeDir("D:\\SUB"); }},
            {"free space", [&] { return dos::GetDiskFree(kD, &free_bytes, &total); }},
        },
        dos::kNotReady);
    std::ofstream(base_ + "/d") << "a file where the folder was";
    EXPECT_EQ(dos::Open("D:\\FILE.TXT", dos::kRead, &h), dos::kNotReady);
    std::filesystem::remove(base_ + "/d");
    std::filesystem::rename(base_ + "/d.out", base_ + "/d");
    ASSERT_EQ(dos::Open("D:\\FILE.TXT", dos::kRead, &h), dos::kOk);
    dos::Close(h);
    EXPECT_EQ(dos::Open("E:\\FILE.TXT", dos::kRead, &h), dos::kInvalidDrive);
    EXPECT_STREQ(dos::ErrorText(dos::kNotReady), "Drive not ready");
}

TEST_F(HostTroubleTest, FileDeletedDuringASearchIsNotFound) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        MakeFile(name);
    dos::FindData f;
    ASSERT_EQ(dos::FindFirst("*.TXT", 0, &f), dos::kOk);
    EXPECT_STREQ(f.name, "A.TXT");
    std::filesystem::remove(Host("b.txt"));
    std::filesystem::remove(Host("d.txt"));
    ASSERT_EQ(dos::FindNext(&f), dos::kOk);
    EXPECT_STREQ(f.name, "C.TXT");
    EXPECT_EQ(dos::FindNext(&f), dos::kNoMoreFiles);
    EXPECT_EQ(dos::FindNext(&f), dos::kNoMoreFiles);
}

TEST_F(HostTroubleTest, AScratchFileTakesThePlaceOfAnother) {
    MakeFile("menu.dat", "old");
    MakeFile("menu.$$$", "the user's own");
    ASSERT_EQ(PutInPlace("MENU.DAT", "new"), dos::kOk);
    EXPECT_EQ(HostBytes("menu.dat"), "new");
    EXPECT_EQ(HostBytes("menu.$$$"), "the user's own");
    EXPECT_EQ(HostNames(), (std::set<std::string>{"menu.$$$", "menu.dat"}));

    // Without a file to replace it becomes the file.
    ASSERT_EQ(PutInPlace("A.DAT", "a"), dos::kOk);
    EXPECT_EQ(HostBytes("a.dat"), "a");

    // Through a link on the drive, the file it leads to gets the bytes.
    MakeFile("real/target.dat", "old");
    std::filesystem::create_symlink("real/target.dat", Host("link.dat"));
    ASSERT_EQ(PutInPlace("LINK.DAT", "linked"), dos::kOk);
    EXPECT_TRUE(std::filesystem::is_symlink(Host("link.dat")));
    EXPECT_EQ(HostBytes("real/target.dat"), "linked");

    MakeFile("ro.dat", "keep");
    chmod(Host("ro.dat").c_str(), 0444);
    MakeFolder("dir.dat");
    const std::set<std::string> before = HostNames();
    const struct {
        const char* what;
        const char* path;
        dos::Error error;
    } cases[] = {
        {"a read-only file", "RO.DAT", dos::kAccessDenied},
        {"a folder", "DIR.DAT", dos::kAccessDenied},
        {"in a missing folder", "NONE\\A.DAT", dos::kPathNotFound},
        {"a device", "NUL.DAT", dos::kAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PutInPlace(c.path, "x"), c.error);
        EXPECT_EQ(HostNames(), before) << "no scratch file left";
    }
    EXPECT_EQ(HostBytes("ro.dat"), "keep");
    int h;
    EXPECT_EQ(dos::CreateScratch("B.DAT", dos::kRead, &h), dos::kInvalidFunction);
    EXPECT_EQ(dos::CloseReplacing(4, "B.DAT"), dos::kInvalidHandle);
}

TEST_F(HostTroubleTest, ScratchFilesAreOutOfSight) {
    // While one is written, and when a crash left one behind: no listing
    // shows it, no DOS name opens it, and closing without putting it in
    // place drops it.
    MakeFile("keep.txt", "k");
    MakeFile(".palmtop-scratch-1-0", "left by a crash");
    int h;
    ASSERT_EQ(dos::CreateScratch("KEEP.TXT", dos::kCreate | dos::kText, &h), dos::kOk);
    EXPECT_EQ(HostNames().size(), 3u);
    EXPECT_EQ(Find("*.*"), (std::vector<std::string>{"KEEP.TXT"}));
    EXPECT_EQ(Contents("PALMTO~1"), "File not found");
    ASSERT_EQ(dos::Close(h), dos::kOk);
    EXPECT_EQ(HostNames(), (std::set<std::string>{".palmtop-scratch-1-0", "keep.txt"}));
    EXPECT_EQ(HostBytes("keep.txt"), "k");
}

// A save killed midway leaves its scratch file; the next save in that
// folder removes those whose writers are gone, so kills never pile them up.
// A live writer's file, and names not of the pattern, stay.
TEST_F(HostTroubleTest, ScratchFilesOfSavesKilledMidwayAreRemovedByTheNextSave) {
    MakeFile("keep.txt", "k");
    MakeFile(".palmtop-scratch-notes", "the user's own");
    MakeFile(".palmtop-scratch-12x-0", "the user's own");
    auto scratch = [&] {
        int n = 0;
        for (const std::string& name : HostNames())
            n += name.starts_with(".palmtop-scratch-") &&
                 name.find("-notes") == std::string::npos && name.find("12x") == std::string::npos;
        return n;
    };
    // Starts a save in a child; `hold` keeps it there until its pipe is closed.
    auto save_in_child = [&](bool hold) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            int h;
            if (dos::CreateScratch("KEEP.TXT", dos::kCreate, &h) != dos::kOk) _exit(1);
            dos::Write(h, "half", 4);
            (void)!write(ready[1], "x", 1);
            if (!hold) raise(SIGKILL);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char c;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        return pid;
    };
    for (int kill_count = 1; kill_count <= 5; ++kill_count) {
        SCOPED_TRACE(kill_count);
        const pid_t pid = save_in_child(false);
        waitpid(pid, nullptr, 0);
        EXPECT_EQ(scratch(), 1) << "one left by the last kill, none of those before";
    }
    const pid_t live = save_in_child(true);
    EXPECT_EQ(PutInPlace("KEEP.TXT", "whole"), dos::kOk);
    EXPECT_EQ(scratch(), 1) << "the live writer's";
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    EXPECT_EQ(PutInPlace("KEEP.TXT", "again"), dos::kOk);
    EXPECT_EQ(scratch(), 0);
    EXPECT_EQ(HostBytes("keep.txt"), "again");
    EXPECT_TRUE(HostNames().count(".palmtop-scratch-notes"));
    EXPECT_TRUE(HostNames().count(".palmtop-scratch-12x-0"));
}

} // namespace
