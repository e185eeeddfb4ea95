// Folder listings kept between lookups, and the short names long host names
// keep: what another program changes is seen at once, and a short name
// stays with its file.
#include "drive_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using ListingTest = DriveTest;

// The DOS names of a folder and the host bytes each opens, by find-first.
std::map<std::string, std::string> Names(const std::string& folder) {
    std::map<std::string, std::string> names;
    dos::FindData f;
    for (dos::Error e = dos::FindFirst((folder + "*.*").c_str(), 0, &f); e == dos::kOk;
         e = dos::FindNext(&f)) {
        std::string bytes;
        int h;
        if (dos::Open((folder + f.name).c_str(), dos::kRead, &h) == dos::kOk) {
            char buffer[64];
            size_t got = 0;
            dos::Read(h, buffer, sizeof buffer, &got);
            bytes.assign(buffer, got);
            dos::Close(h);
        }
        names[f.name] = bytes;
    }
    return names;
}

bool Exists(const std::string& path) {
    uint8_t attrib;
    return dos::GetAttributes(path.c_str(), &attrib) == dos::kOk;
}

// Runs `change` in another process and waits for it.
void InAnotherProgram(const std::function<void()>& change) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        change();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Lets the coarse clock pass the folders' last change, so that their
// listings are kept by this program, not read anew at every lookup.
void WaitOutCoarseClock() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// A change another program makes below drive C:, and what a lookup of
// `path` answers before and after it.
template <typename Answer> struct Change {
    const char* what;
    const char* path;
    std::function<void()> before, change;
    Answer answer_before, answer_after;
};

// Lays out every case, lets the clock pass so that what the first lookups
// find is kept, looks each up twice, then has another program make each
// change in turn and looks again.
template <typename Answer, typename Look>
void SeeEachChange(const std::vector<Change<Answer>>& cases, Look look) {
    for (const Change<Answer>& c : cases)
        c.before();
    WaitOutCoarseClock();
    for (const Change<Answer>& c : cases)
        for (int again = 0; again < 2; ++again)
            ASSERT_EQ(look(c.path), c.answer_before) << c.what;
    for (const Change<Answer>& c : cases) {
        InAnotherProgram(c.change);
        EXPECT_EQ(look(c.path), c.answer_after) << c.what;
    }
}

TEST_F(ListingTest, ChangesByAnotherProgramAreSeenAtOnce) {
    MakeFile("Mixed.Txt", "mixed");
    MakeFile("lower.txt", "lower");
    MakeFile("long name b.txt", "b");
    MakeFile("long name c.txt", "c");
    WaitOutCoarseClock();
    ASSERT_EQ(Names(""), (std::map<std::string, std::string>{{"LONGNA~1.TXT", "b"},
                                                             {"LONGNA~2.TXT", "c"},
                                                             {"LOWER.TXT", "lower"},
                                                             {"MIXED.TXT", "mixed"}}));
    EXPECT_FALSE(Exists("ADDED.TXT"));
    EXPECT_FALSE(Exists("OTHER.TXT"));

    // Host changes: a file added with a mixed-case name, one removed, one
    // renamed; and a short name given by the other program's own lookup.
    InAnotherProgram([&] {
        MakeFile("Added.TXT", "added");
        unlink(Host("lower.txt").c_str());
        rename(Host("Mixed.Txt").c_str(), Host("Other.Txt").c_str());
        unlink(Host("long name b.txt").c_str());
        MakeFile("long name d.txt", "d");
        if (!Exists("LONGNA~1.TXT")) _exit(1);
    });
    EXPECT_TRUE(Exists("ADDED.TXT"));
    EXPECT_FALSE(Exists("LOWER.TXT"));
    EXPECT_FALSE(Exists("MIXED.TXT"));
    EXPECT_TRUE(Exists("OTHER.TXT"));
    // The other program gave the freed ~1 to the new file; c kept ~2.
    EXPECT_EQ(Names(""), (std::map<std::string, std::string>{{"ADDED.TXT", "added"},
                                                             {"LONGNA~1.TXT", "d"},
                                                             {"LONGNA~2.TXT", "c"},
                                                             {"OTHER.TXT", "mixed"}}));
}

// A search for one name is answered from memory while nothing on its way
// changed; what another program changes shows at the next search.
TEST_F(ListingTest, OneNameSearchesSeeChangesAtOnce) {
    MakeFile("doc/notes.txt", "1");
    WaitOutCoarseClock(); // so the results are kept, not searched anew each time
    auto size = [](const char* pattern) -> int {
        dos::FindData f;
        return dos::FindFirst(pattern, 0, &f) == dos::kOk ? static_cast<int>(f.size) : -1;
    };
    ASSERT_EQ(size("DOC\\NOTES.TXT"), 1);
    ASSERT_EQ(size("DOC\\NOTES.TXT"), 1);
    InAnotherProgram([&] { MakeFile("doc/notes.txt", "12345"); });
    EXPECT_EQ(size("DOC\\NOTES.TXT"), 5);
    InAnotherProgram([&] { chmod(Host("doc/notes.txt").c_str(), 0444); });
    dos::FindData f;
    ASSERT_EQ(dos::FindFirst("DOC\\NOTES.TXT", 0, &f), dos::kOk);
    EXPECT_EQ(f.attrib & dos::kReadOnly, dos::kReadOnly);
    EXPECT_EQ(size("DOC\\OTHER.TXT"), -1);
    InAnotherProgram([&] { MakeFile("doc/Other.Txt", "ab"); });
    EXPECT_EQ(size("DOC\\OTHER.TXT"), 2);
    InAnotherProgram([&] { unlink(Host("doc/notes.txt").c_str()); });
    EXPECT_EQ(size("DOC\\NOTES.TXT"), -1);
    // A folder on the way renamed, and another put in its place.
    InAnotherProgram([&] {
        rename(Host("doc").c_str(), Host("old").c_str());
        MakeFile("doc/other.txt", "abc");
    });
    EXPECT_EQ(size("DOC\\OTHER.TXT"), 3);
    EXPECT_EQ(size("OLD\\OTHER.TXT"), 2);
}

// The bytes the DOS path opens, "-" when it opens nothing.
std::string Opened(const std::string& path) {
    int h;
    if (dos::Open(path.c_str(), dos::kRead, &h) != dos::kOk) return "-";
    char buffer[64];
    size_t got = 0;
    dos::Read(h, buffer, sizeof buffer, &got);
    dos::Close(h);
    return std::string(buffer, got);
}

// Names looked up one by one in folders never listed are kept while each
// folder stays as it was; every change another program makes to a folder on
// the way shows at the next lookup.
TEST_F(ListingTest, NamesLookedUpOneByOneSeeChangesAtOnce) {
    auto make = [this](const std::string& path, const std::string& bytes) {
        return [this, path, bytes] { MakeFile(path, bytes); };
    };
    const std::vector<Change<std::string>> cases = {
        {"a file made where none was, in mixed case", "L1\\NEW.TXT", make("l1/other.txt", "x"),
         make("l1/New.Txt", "new"), "-", "new"},
        {"a file found removed", "L2\\OLD.TXT", make("l2/old.txt", "old"),
         [&] { unlink(Host("l2/old.txt").c_str()); }, "old", "-"},
        {"a file renamed to the name looked up", "L3\\B.TXT", make("l3/a.txt", "a"),
         [&] { rename(Host("l3/a.txt").c_str(), Host("l3/b.txt").c_str()); }, "-", "a"},
        {"a case twin of a folder on the way, which then has the plain name", "L4\\SUB\\X.TXT",
         make("l4/sub/x.txt", "lower"), make("l4/SUB/X.TXT", "upper"), "lower", "upper"},
        {"a file put in place of the one found", "L5\\X.TXT", make("l5/x.txt", "first"),
         [&] {
             MakeFile("l5/x.new", "second");
             rename(Host("l5/x.new").c_str(), Host("l5/x.txt").c_str());
         },
         "first", "second"},
        {"a short name given by the other program's own lookup", "L6\\LONGNA~1.TXT",
         make("l6/other.txt", "x"),
         [&] {
             MakeFile("l6/long name.txt", "long");
             if (!Exists("L6\\LONGNA~1.TXT")) _exit(1);
         },
         "-", "long"},
        {"a folder on the way renamed and another made in its place", "L7\\SUB\\X.TXT",
         make("l7/sub/x.txt", "old"),
         [&] {
             rename(Host("l7").c_str(), Host("l7old").c_str());
             MakeFile("l7/sub/x.txt", "new");
         },
         "old", "new"},
    };
    SeeEachChange(cases, Opened);
}

// The program search looks each folder up once for .COM, .EXE and .BAT; a
// program another program made, removed or renamed since is found or
// missed at the next search, in a folder on the PATH as in the current one.
TEST_F(ListingTest, TheProgramSearchSeesProgramsChangedSinceTheLast) {
    MakeFile("bin/tool.exe", "exe");
    MakeFile("work/notes.txt", "x");
    WaitOutCoarseClock();
    auto search = [](const char* folder) {
        std::string found;
        const dos::ProgramKind kind = dos::FindProgram("TOOL", "C:\\BIN", folder, &found);
        return kind == dos::ProgramKind::kNone ? std::string("-") : found;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* folder;
        const char* found;
    } steps[] = {
        {"as it was", [] {}, "C:\\WORK", "C:\\BIN\\TOOL.EXE"},
        {"a .COM made beside it in mixed case", [&] { MakeFile("bin/Tool.Com", "com"); },
         "C:\\WORK", "C:\\BIN\\TOOL.COM"},
        {"a batch file made in the current folder", [&] { MakeFile("work/TOOL.BAT", "bat"); },
         "C:\\WORK", "C:\\WORK\\TOOL.BAT"},
        {"that batch file renamed away",
         [&] { rename(Host("work/TOOL.BAT").c_str(), Host("work/other.bat").c_str()); }, "C:\\WORK",
         "C:\\BIN\\TOOL.COM"},
        {"both programs removed",
         [&] {
             unlink(Host("bin/Tool.Com").c_str());
             unlink(Host("bin/tool.exe").c_str());
         },
         "C:\\WORK", "-"},
    };
    for (const auto& step : steps) {
        InAnotherProgram(step.change);
        WaitOutCoarseClock(); // so that what this search learns is kept for the next change to undo
        EXPECT_EQ(search(step.folder), step.found) << step.what;
        EXPECT_EQ(search(step.folder), step.found) << step.what << ", searched again";
    }
}

// The program search finds what a listing of each folder names so, where it
// takes the names of a small folder from one reading of it: of case twins
// the one with the plain name, no folder of the name, an alias, and the
// names of a big folder.
TEST_F(ListingTest, TheProgramSearchFindsWhatTheListingNames) {
    MakeFile("p1/Tool.Com");
    MakeFile("p1/tool.exe");
    MakeFolder("p2/tool.com");
    MakeFile("p2/Tool.exe");
    MakeFolder("p3/TOOL.COM"); // the plain name: the file is TOOL~1.COM
    MakeFile("p3/tool.com");
    MakeFile("p4/long tool.com");
    MakeFile("p5/Tool.Bat");
    for (int i = 0; i < 300; ++i)
        MakeFile("p5/file" + std::to_string(i) + ".txt");
    MakeFile("p6/Tool.Bat");
    MakeFile("p6/other.exe");
    MakeFile("p6/long other.com");
    WaitOutCoarseClock(); // so that what a search learns is kept
    const struct {
        const char *name, *folder, *found;
    } cases[] = {
        {"TOOL", "C:\\P1", "C:\\P1\\TOOL.COM"},
        {"TOOL", "C:\\P2", "C:\\P2\\TOOL.EXE"},
        {"TOOL", "C:\\P3", "-"},
        {"TOOL~1", "C:\\P3", "C:\\P3\\TOOL~1.COM"},

        {"LONGTO~1", "C:\\P4", "C:\\P4\\LONGTO~1.COM"},
        {"TOOL", "C:\\P5", "C:\\P5\\TOOL.BAT"},
        {"FILE7", "C:\\P5", "-"},
        {"TOOL", "C:\\P6", "C:\\P6\\TOOL.BAT"},
        {"OTHER", "C:\\P6", "C:\\P6\\OTHER.EXE"}, // from the reading for TOOL
        {"LONGOT~1", "C:\\P6", "C:\\P6\\LONGOT~1.COM"},
        {"LONG", "C:\\P6", "-"},
    };
    for (const auto& c : cases)
        for (const char* time : {"first", "again"}) {
            std::string found;
            const bool any =
                dos::FindProgram(c.name, "", c.folder, &found) != dos::ProgramKind::kNone;
            EXPECT_EQ(any ? found : "-", c.found) << c.name << " in " << c.folder << ", " << time;
        }
}

// A kept one-name search is checked by the file it found, or by its folder
// when it found none: each way another program can change what the search
// would find shows at the next search.
TEST_F(ListingTest, KeptSearchesSeeEachChangeByAnotherProgram) {
    auto make = [this](const std::string& path, const std::string& bytes) {
        return [this, path, bytes] { MakeFile(path, bytes); };
    };
    std::vector<Change<int>> cases = {
        {"a found file replaced by a rename", "R1\\ICON.ICN", make("r1/icon.icn", "1"),
         [&] {
             MakeFile("r1/new.tmp", "22");
             rename(Host("r1/new.tmp").c_str(), Host("r1/icon.icn").c_str());
         },
         1, 2},
        {"a found file removed", "R2\\ICON.ICN", make("r2/icon.icn", "1"),
         [&] { unlink(Host("r2/icon.icn").c_str()); }, 1, -1},
        {"a file made where none was found, in mixed case", "R3\\ICON.ICN",
         make("r3/other.txt", "x"), make("r3/Icon.Icn", "333"), -1, 3},
        {"a file renamed to the name searched", "R4\\ICON.ICN", make("r4/old.icn", "4444"),
         [&] { rename(Host("r4/old.icn").c_str(), Host("r4/icon.icn").c_str()); }, -1, 4},
        {"a folder on the way renamed and another made, where a file was found",
         "R5\\SUB\\ICON.ICN", make("r5/sub/icon.icn", "1"),
         [&] {
             rename(Host("r5").c_str(), Host("r5old").c_str());
             MakeFile("r5/sub/icon.icn", "55555");
         },
         1, 5},
        {"a folder on the way renamed and another made, where none was found", "R6\\SUB\\ICON.ICN",
         make("r6/sub/other.txt", "x"),
         [&] {
             rename(Host("r6").c_str(), Host("r6old").c_str());
             MakeFile("r6/sub/icon.icn", "666666");
         },
         -1, 6},
        {"the file a found link leads to rewritten", "R7\\ICON.ICN",
         [&] {
             MakeFile("r7/target.icn", "1");
             symlink("target.icn", Host("r7/icon.icn").c_str());
         },
         make("r7/target.icn", "7777777"), 1, 7},
        {"a short name given by the other program's own lookup", "R8\\LONGIC~1.ICN",
         make("r8/other.txt", "x"),
         [&] {
             MakeFile("r8/long icon name.icn", "88888888");
             if (!Exists("R8\\LONGIC~1.ICN")) _exit(1);
         },
         -1, 8},
        {"the file a dangling link leads to made, in another folder", "R9\\ICON.ICN",
         [&] {
             MakeFile("r9/other.txt", "x");
             MakeFolder("r9t");
             symlink("../r9t/target.icn", Host("r9/icon.icn").c_str());
         },
         make("r9t/target.icn", "999999999"), -1, 9},
    };
    if (HasUserXattrs())
        cases.push_back({"a hidden file found but refused, made visible", "R10\\ICON.ICN",
                         [&] {
                             MakeFile("r10/icon.icn", "0123456789");
                             ASSERT_EQ(dos::SetAttributes("R10\\ICON.ICN", dos::kHidden), dos::kOk);
                         },
                         [] {
                             if (dos::SetAttributes("R10\\ICON.ICN", 0) != dos::kOk) _exit(1);
                         },
                         -1, 10});
    SeeEachChange(cases, [](const char* pattern) {
        dos::FindData f;
        return dos::FindFirst(pattern, 0, &f) == dos::kOk ? static_cast<int>(f.size) : -1;
    });
}

// A kept search is of the folder its text names where it is made: the same
// text in another current folder, or with the drive named, finds that
// folder's file.
TEST_F(ListingTest, AKeptSearchIsOfTheFolderItsTextNames) {
    MakeFile("a/x.txt", "a");
    MakeFile("b/x.txt", "bb");
    WaitOutCoarseClock();
    auto size = [](const char* pattern) {
        dos::FindData f;
        return dos::FindFirst(pattern, 0, &f) == dos::kOk ? static_cast<int>(f.size) : -1;
    };
    const struct {
        const char* folder;
        const char* pattern;
        int size;
    } looks[] = {{"\\A", "X.TXT", 1},        {"\\B", "X.TXT", 2}, {"\\B", "C:X.TXT", 2},
                 {"\\B", "..\\A\\X.TXT", 1}, {"\\A", "X.TXT", 1}, {"\\", "X.TXT", -1}};
    for (int round = 0; round < 2; ++round)
        for (const auto& look : looks) {
            ASSERT_EQ(dos::ChangeDir(look.folder), dos::kOk);
            EXPECT_EQ(size(look.pattern), look.size) << look.pattern << " in " << look.folder;
        }
}

// A search for a name no file can have (".ICN") is kept by its folder:
// what it answers follows that folder as another program changes it.
TEST_F(ListingTest, ASearchForNoNameFollowsItsFolder) {
    MakeFolder("r/sub");
    WaitOutCoarseClock();
    auto search = [] {
        dos::FindData f;
        return dos::FindFirst("R\\SUB\\.ICN", 0, &f);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        dos::Error error;
    } steps[] = {
        {"as it was", [] {}, dos::kNoMoreFiles},
        {"the folder removed", [&] { rmdir(Host("r/sub").c_str()); }, dos::kPathNotFound},
        {"the folder made again", [&] { MakeFolder("r/sub"); }, dos::kNoMoreFiles},
        {"the folder made unreadable", [&] { chmod(Host("r/sub").c_str(), 0300); },
         dos::kAccessDenied},
    };
    for (const auto& step : steps) {
        InAnotherProgram(step.change);
        WaitOutCoarseClock(); // so that this step's answer is kept for the next change to undo
        EXPECT_EQ(search(), step.error) << step.what;
        EXPECT_EQ(search(), step.error) << step.what << ", searched again";
    }
}

// A big folder's names not found by their upper- or lower-case spelling are
// kept with the folder's state, so a program with no listing of its own can
// tell a name is missing; a change made another way than through DOS is
// never taken for that state, and DOS's own changes keep it.
TEST_F(ListingTest, BigFoldersKnownWithoutBeingRead) {
    for (int i = 0; i < 300; ++i)
        MakeFile("big/f" + std::to_string(1000 + i) + ".txt", "f");
    MakeFile("big/Mixed One.txt", "long");
    MakeFile("big/ReadMe.Txt", "mixed");
    WaitOutCoarseClock();
    ASSERT_EQ(Names("BIG\\").size(), 302u);
    // A program of its own, without this one's listings.
    auto fresh = [&](const std::function<void()>& look) {
        InAnotherProgram([&] {
            dos::KeepShortNamesIn(base_ + "/names");
            look();
        });
    };
    fresh([] {
        if (!Exists("BIG\\README.TXT") || !Exists("BIG\\MIXEDO~1.TXT") ||
            !Exists("BIG\\F1000.TXT") || Exists("BIG\\NONE.TXT") || Exists("BIG\\MIXEDO~2.TXT"))
            _exit(1);
    });
    int h;
    ASSERT_EQ(dos::Open("BIG\\NEW.TXT", dos::kCreate, &h), dos::kOk);
    dos::Close(h);
    ASSERT_EQ(dos::Delete("BIG\\README.TXT"), dos::kOk);
    fresh([] {
        if (!Exists("BIG\\NEW.TXT") || Exists("BIG\\README.TXT") || !Exists("BIG\\MIXEDO~1.TXT"))
            _exit(1);
    });
    InAnotherProgram([&] { MakeFile("big/Other.Txt", "other"); });
    fresh([] {
        if (!Exists("BIG\\OTHER.TXT") || !Exists("BIG\\NEW.TXT")) _exit(1);
    });
    EXPECT_TRUE(Exists("BIG\\OTHER.TXT"));
}

TEST_F(ListingTest, ShortNamesStayWithTheirFiles) {
    MakeFile("long name a.txt", "a");
    MakeFile("long name b.txt", "b");
    MakeFile("long name c.txt", "c");
    using Map = std::map<std::string, std::string>;
    ASSERT_EQ(Names(""),
              (Map{{"LONGNA~1.TXT", "a"}, {"LONGNA~2.TXT", "b"}, {"LONGNA~3.TXT", "c"}}));

    // The middle one deleted: the others keep their names and files.
    ASSERT_EQ(dos::Delete("LONGNA~2.TXT"), dos::kOk);
    EXPECT_EQ(Names(""), (Map{{"LONGNA~1.TXT", "a"}, {"LONGNA~3.TXT", "c"}}));
    // A new file takes the freed number; one an editor puts in place of
    // another under its name keeps that one's.
    MakeFile("long name 0.txt", "0");
    MakeFile("edited.tmp", "c2");
    ASSERT_EQ(rename(Host("edited.tmp").c_str(), Host("long name c.txt").c_str()), 0);
    EXPECT_EQ(Names(""),
              (Map{{"LONGNA~1.TXT", "a"}, {"LONGNA~2.TXT", "0"}, {"LONGNA~3.TXT", "c2"}}));

    // Read-only files, and files in a read-only folder, keep theirs too.
    MakeFile("ro/long name a.txt", "ra");
    MakeFile("ro/long name b.txt", "rb");
    ASSERT_EQ(Names("RO\\"), (Map{{"LONGNA~1.TXT", "ra"}, {"LONGNA~2.TXT", "rb"}}));
    chmod(Host("long name c.txt").c_str(), 0444);
    chmod(Host("ro/long name b.txt").c_str(), 0444);
    chmod(Host("ro").c_str(), 0555);
    unlink(Host("long name a.txt").c_str()); // the owner of the files, as root may
    chmod(Host("ro").c_str(), 0755);
    unlink(Host("ro/long name a.txt").c_str());
    chmod(Host("ro").c_str(), 0555);
    EXPECT_EQ(Names(""), (Map{{"LONGNA~2.TXT", "0"}, {"LONGNA~3.TXT", "c2"}}));
    EXPECT_EQ(Names("RO\\"), (Map{{"LONGNA~2.TXT", "rb"}}));

    // Renaming through DOS gives the new DOS name, and frees the old one.
    ASSERT_EQ(dos::Rename("LONGNA~3.TXT", "PLAIN.TXT"), dos::kOk);
    MakeFile("long name z.txt", "z");
    EXPECT_EQ(Names(""), (Map{{"LONGNA~1.TXT", "z"}, {"LONGNA~2.TXT", "0"}, {"PLAIN.TXT", "c2"}}));
}

// Programs giving short names in one folder at once never give one name
// twice, and each name one of them saw is the one every other sees.
TEST_F(ListingTest, ProgramsGivingNamesAtOnceAgree) {
    constexpr int kPrograms = 4, kFiles = 12;
    const std::string seen = base_ + "/seen";
    std::vector<pid_t> pids;
    for (int p = 0; p < kPrograms; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::FILE* out = std::fopen((seen + std::to_string(p)).c_str(), "w");
            for (int i = 0; i < kFiles; ++i) {
                // Put in place whole, so that no one reads it half written.
                const std::string host = "shared stem " + std::to_string(i * kPrograms + p);
                std::ofstream(base_ + "/" + host) << host;
                std::rename((base_ + "/" + host).c_str(), Host(host).c_str());
                for (const auto& [dos_name, bytes] : Names(""))
                    std::fprintf(out, "%s=%s\n", dos_name.c_str(), bytes.c_str());
            }
            std::fclose(out);
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::map<std::string, std::string> final_names = Names("");
    ASSERT_EQ(final_names.size(), size_t{kPrograms * kFiles});
    std::set<std::string> files;
    for (const auto& [dos_name, bytes] : final_names)
        files.insert(bytes);
    EXPECT_EQ(files.size(), final_names.size()) << "one file under two names";
    for (int p = 0; p < kPrograms; ++p) {
        std::FILE* in = std::fopen((seen + std::to_string(p)).c_str(), "r");
        ASSERT_NE(in, nullptr);
        char line[128];
        while (std::fgets(line, sizeof line, in)) {
            std::string text(line, std::strcspn(line, "\n"));
            const size_t eq = text.find('=');
            auto at = final_names.find(text.substr(0, eq));
            ASSERT_NE(at, final_names.end()) << text;
            EXPECT_EQ(at->second, text.substr(eq + 1)) << "program " << p;
        }
        std::fclose(in);
    }
}

// Every name a folder's listing gives opens the file it names, found by the
// short way or by the listing: case twins, long names, names like aliases.
TEST_F(ListingTest, EachNameLeadsToItsFile) {
    const std::vector<std::string> pool = {"readme.txt",
                                           "ReadMe.txt",
                                           "README.TXT",
                                           "Readme.TXT",
                                           "longname1.txt",
                                           "longna~1.txt",
                                           "LONGNA~2.TXT",
                                           "Long File Name.txt",
                                           "long file name.txt",
                                           "x",
                                           "X",
                                           "a.b.c",
                                           "name.",
                                           ".hidden",
                                           "PROG.EXE",
                                           "prog.exe",
                                           "Prog.Exe",
                                           "my documents",
                                           "MYDOCU~1"};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const std::string folder = "r" + std::to_string(round);
        std::string listing;
        for (const std::string& name : pool)
            if (random() % 2) {
                MakeFile(folder + "/" + name, name);
                listing += "[" + name + "]";
            }
        SCOPED_TRACE(listing);
        // Each file holds its host name: every DOS name opens its own file.
        const std::map<std::string, std::string> names = Names(folder + "\\");
        std::set<std::string> opened;
        for (const auto& [dos_name, bytes] : names)
            EXPECT_TRUE(opened.insert(bytes).second) << dos_name << " opens " << bytes;
        EXPECT_EQ(opened.size(),
                  static_cast<size_t>(std::count(listing.begin(), listing.end(), '[')));
        for (const char* absent : {"README~9.TXT", "NOTHERE.TXT", "LONGNA~7.TXT"})
            EXPECT_FALSE(Exists(folder + "\\" + absent)) << absent;
    }
}

} // namespace
