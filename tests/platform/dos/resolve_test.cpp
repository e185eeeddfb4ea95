#include "drive_fixture.h"

#include <cstring>

namespace {

class ResolveTest : public DriveTest {
  protected:
    dos::Resolved Resolve(const std::string& path, dos::Use use = dos::Use::kData) {
        dos::Resolved r;
        last_error_ = dos::Resolve(*image_, path, use, &r);
        return r;
    }
    dos::Error last_error_ = dos::kOk;
};

TEST_F(ResolveTest, CaseSeparatorsDotsAndCurrentDirectory) {
    MakeFile("Docs/Notes.txt", "x");
    MakeFile("readme");
    std::strcpy(image_->dos.cwd[kC], "\\DOCS");
    struct Case {
        const char* path;
        const char* full;
        const char* host; // below C:'s folder
    };
    const Case cases[] = {
        {"c:/docs\\NOTES.txt", "C:\\DOCS\\NOTES.TXT", "Docs/Notes.txt"},
        {"\\..\\..\\DOCS\\.\\NOTES.TXT", "C:\\DOCS\\NOTES.TXT", "Docs/Notes.txt"},
        {"C:\\DOCS\\..\\..\\..\\README", "C:\\README", "readme"},
        {"notes.txt", "C:\\DOCS\\NOTES.TXT", "Docs/Notes.txt"},
        {"C:notes.txt", "C:\\DOCS\\NOTES.TXT", "Docs/Notes.txt"},
        {"..\\README", "C:\\README", "readme"},
        {"..", "C:\\", ""},
        {"C:\\", "C:\\", ""},
        {"verylongfilename.txt", "C:\\DOCS\\VERYLONG.TXT", "Docs/verylong.txt"}, // cut to 8.3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        dos::Resolved r = Resolve(c.path);
        ASSERT_EQ(last_error_, dos::kOk);
        EXPECT_EQ(r.Full(), c.full);
        EXPECT_EQ(r.host, *c.host ? Host(c.host) : base_ + "/c");
    }
    EXPECT_TRUE(Resolve("notes.txt").exists);
    EXPECT_FALSE(Resolve("verylongfilename.txt").exists);
}

TEST_F(ResolveTest, MissingPartsAndOtherDrives) {
    MakeFolder("docs");
    MountDrive(kD, "d");
    std::filesystem::create_directories(base_ + "/d/Tools");
    std::strcpy(image_->dos.cwd[kD], "\\TOOLS");

    dos::Resolved r = Resolve("docs\\new.txt");
    EXPECT_EQ(last_error_, dos::kOk);
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.host, Host("docs/new.txt")); // a new file gets a lower-case host name

    Resolve("nodir\\new.txt");
    EXPECT_EQ(last_error_, dos::kPathNotFound);
    Resolve("docs\\a+b.txt");
    EXPECT_EQ(last_error_, dos::kPathNotFound);
    Resolve("E:\\X");
    EXPECT_EQ(last_error_, dos::kInvalidDrive);

    r = Resolve("d:x.bat");
    EXPECT_EQ(last_error_, dos::kOk);
    EXPECT_EQ(r.Full(), "D:\\TOOLS\\X.BAT");
    EXPECT_EQ(r.host, base_ + "/d/Tools/x.bat");
}

// What leads out of the drive is not there for DOS (a file not found), but
// for a link to one of the palmtop's own programs, followed to start it.
TEST_F(ResolveTest, LinksLeadingOutAreFollowedOnlyToRunThePalmtopsOwnPrograms) {
    std::filesystem::create_directories(base_ + "/outside");
    std::ofstream(base_ + "/outside/prog") << "#!/bin/sh\n";
    chmod((base_ + "/outside/prog").c_str(), 0755);
    std::ofstream(base_ + "/outside/data.com") << "\xb4\x4c\xcd\x21";
    MakeFolder("bin");
    MakeFile("docs/inside.txt");
    std::filesystem::create_symlink(base_ + "/outside/prog", Host("bin/prog.exe"));
    std::filesystem::create_symlink(base_ + "/outside/data.com", Host("bin/data.com"));
    std::filesystem::create_symlink(SPARK, Host("bin/own.exe"));
    std::filesystem::create_symlink(base_ + "/outside", Host("outdir"));
    std::filesystem::create_symlink("../docs", Host("bin/docs"));
    std::filesystem::create_symlink("../../outside/prog", Host("bin/rel.exe"));

    struct Case {
        const char* path;
        dos::Error data, program;
    };
    const Case cases[] = {
        {"\\BIN\\OWN.EXE", dos::kFileNotFound, dos::kOk},
        {"\\BIN\\PROG.EXE", dos::kFileNotFound, dos::kFileNotFound},
        {"\\BIN\\REL.EXE", dos::kFileNotFound, dos::kFileNotFound},
        {"\\BIN\\DATA.COM", dos::kFileNotFound, dos::kFileNotFound}, // bytes for DOS memory
        {"\\OUTDIR", dos::kPathNotFound, dos::kPathNotFound},
        {"\\OUTDIR\\PROG", dos::kPathNotFound, dos::kPathNotFound},
        {"\\OUTDIR\\NEW.TXT", dos::kPathNotFound, dos::kPathNotFound},
        {"\\BIN\\DOCS\\INSIDE.TXT", dos::kOk, dos::kOk}, // a link within the drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Resolve(c.path, dos::Use::kData);
        EXPECT_EQ(last_error_, c.data);
        Resolve(c.path, dos::Use::kProgram);
        EXPECT_EQ(last_error_, c.program);
    }
    // A folder the user named makes its host programs the palmtop's to start.
    setenv("PALMTOP_HOST_PROGRAMS", (base_ + "/outside").c_str(), 1);
    Resolve("\\BIN\\PROG.EXE", dos::Use::kProgram);
    EXPECT_EQ(last_error_, dos::kOk);
    Resolve("\\BIN\\DATA.COM", dos::Use::kProgram);
    EXPECT_EQ(last_error_, dos::kFileNotFound);
    unsetenv("PALMTOP_HOST_PROGRAMS");
    int handle;
    EXPECT_EQ(dos::Open("\\BIN\\PROG.EXE", dos::kRead, &handle), dos::kFileNotFound);
    EXPECT_EQ(dos::Open("\\BIN\\OWN.EXE", dos::kRead, &handle), dos::kFileNotFound);
    EXPECT_EQ(dos::Open("\\OUTDIR\\NEW.TXT", dos::kCreate, &handle), dos::kPathNotFound);
    EXPECT_FALSE(std::filesystem::exists(base_ + "/outside/new.txt"));
}

// The machine image is shared with every program of a run; a drive it
// names is one only as the table the run was started with names it, so a
// program that wrote the image's drive fields would reach no other folder.
TEST_F(ResolveTest, TheImageNamesADriveOnlyAsTheRunsTableDoes) {
    MakeFile("a.txt");
    setenv(dos::kDriveTable, dos::DriveTable(*image_).c_str(), 1);
    Resolve("C:\\A.TXT");
    EXPECT_EQ(last_error_, dos::kOk);
    const std::string drive_c = image_->dos.root[kC];
    std::strcpy(image_->dos.root[kC], "/");
    std::strcpy(image_->dos.root[kD], "/etc");
    for (const char* path : {"C:\\ETC\\PASSWD", "D:\\PASSWD", "C:\\A.TXT"}) {
        SCOPED_TRACE(path);
        Resolve(path);
        EXPECT_EQ(last_error_, dos::kInvalidDrive);
    }
    std::strcpy(image_->dos.root[kC], drive_c.c_str());
    Resolve("C:\\A.TXT");
    EXPECT_EQ(last_error_, dos::kOk);
    unsetenv(dos::kDriveTable);
}

TEST_F(ResolveTest, AliasesAreStableAndLeadBack) {
    MakeFile("Long File Name.txt", "upper");
    MakeFile("long file name.txt", "lower");
    MakeFile("long file name.text");
    MakeFile("Program Files/app.exe");

    dos::FindData f;
    ASSERT_EQ(dos::FindFirst("LONGFI~*.*", 0, &f), dos::kOk);
    std::vector<std::string> names{f.name};
    while (dos::FindNext(&f) == dos::kOk)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"LONGFI~1.TEX", "LONGFI~1.TXT", "LONGFI~2.TXT"}));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Resolve("longfi~1.tex").host, Host("long file name.text"));
        EXPECT_EQ(Resolve("LONGFI~1.TXT").host, Host("Long File Name.txt"));
        EXPECT_EQ(Resolve("LONGFI~2.TXT").host, Host("long file name.txt"));
        EXPECT_EQ(Resolve("progra~1\\app.exe").host, Host("Program Files/app.exe"));
    }
    // What the alias opens is that file.
    int handle;
    ASSERT_EQ(dos::Open("LONGFI~2.TXT", dos::kRead, &handle), dos::kOk);
    char line[16];
    EXPECT_EQ(dos::ReadLine(handle, line, sizeof line), dos::kOk);
    EXPECT_STREQ(line, "lower");
    dos::Close(handle);
}

TEST_F(ResolveTest, MountRefusesWhatIsNoFolder) {
    MakeFile("file.txt");
    std::string error;
    EXPECT_FALSE(dos::Mount(*image_, kD, Host("file.txt"), &error));
    EXPECT_NE(error.find("file.txt"), std::string::npos);
    EXPECT_FALSE(dos::Mount(*image_, kD, base_ + "/missing", &error));
    EXPECT_EQ(image_->dos.root[kD][0], 0);
}

} // namespace

namespace {

// The one test of a host path against a folder, for drives, links and the
// folders of other runs: a sibling whose name merely begins alike is not
// inside.
TEST(WithinFolderTest, APathIsTheFolderOrLiesBelowIt) {
    const struct {
        const char* path;
        const char* folder;
        bool within;
    } cases[] = {
        {"/home/u/dos", "/home/u/dos", true},
        {"/home/u/dos/A.COM", "/home/u/dos", true},
        {"/home/u/dos/a/b", "/home/u/dos/", true},
        {"/home/u/dosbox", "/home/u/dos", false},
        {"/home/u", "/home/u/dos", false},
        {"/etc/passwd", "/", true},
        {"/", "/", true},
        {"", "/", false},
        {"/home/u", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::WithinFolder(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

} // namespace
