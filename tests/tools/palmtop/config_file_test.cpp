/*
 * Checks how settings travel from a configuration file or a command line into palmtop::Options,
 * and from there back into the file. ReadConfig and ParseCommandLine both yield a list of Setting,
 * which Apply puts into an Options one at a time, while Remember merges such a list into the
 * file's text. The file tests work in a fresh temporary folder; those for the path and the command
 * line touch no files. Error messages are compared whole, so rewording one means changing the
 * tables here too. Environment variables set here are not put back, so a test that depends on one
 * has to set it itself.
 */
#include "tests/common/file_text.h"
#include "tools/palmtop/config_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the name it made over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/config_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Only the path is made here. The file exists once a test calls Write, which lets
        // NoFileIsNoSettings use the same fixture.
        file_ = (dir_ / "palmtop.conf").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the test reads it. Binary mode keeps the CR LF and the missing last line end exactly
    // as given.
    void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

    // The file read and applied as the runner does; the first message.
    std::string ReadAndApply(palmtop::Options* o) {
        // Stops at the first failure, whether from reading or applying, and returns "" when there
        // was none. Settings before a refused one have already changed o by then.
        std::vector<palmtop::Setting> settings;
        std::string error;
        if (!palmtop::ReadConfig(file_, &settings, &error)) return error;
        for (const palmtop::Setting& s : settings)
            if (!palmtop::Apply(s, o, &error)) return error;
        return "";
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(ConfigFileTest, SettingsOfTheFileAreAppliedAsTheCommandLinesWould) {
    // The value that ~ in the first drive line expands to; without it the expected folder would
    // depend on who runs the test.
    setenv("HOME", "/home/someone", 1);
    Write("# my palmtop\r\n"
          "\n"
          "   drive = D=~/dos  \r\n"
          "drive=e=/mnt/card with blanks\n"
          "scale = 2\n"
          "no-hints = yes\n"
          "cpu-speed = 1\n"
          "shot-look = lcd\n"
          "model = 100\n"
          "root = /srv/palmtop"); // the last line without its line end
    palmtop::Options o;
    EXPECT_EQ(ReadAndApply(&o), "");
    // Drives are keyed by number with A as 0, so D is 3 and the lower-case e is 4. Blanks around a
    // value are dropped, those inside a folder's name stay.
    EXPECT_EQ(o.drives,
              (std::map<int, std::string>{{3, "/home/someone/dos"}, {4, "/mnt/card with blanks"}}));
    EXPECT_EQ(o.scale, 2);
    // The key is the negative of the field: no-hints = yes has to store false.
    EXPECT_FALSE(o.hints);
    EXPECT_EQ(o.cpu_speed, 1);
    EXPECT_EQ(o.shot_look, front::ShotLook("lcd"));
    EXPECT_EQ(o.model, machine::Model::Hp100);
    EXPECT_EQ(o.root, "/srv/palmtop");
}

TEST_F(ConfigFileTest, NoFileIsNoSettings) {
    // Starts with an entry in the list to show that ReadConfig empties it even when there is no
    // file, rather than adding to what the caller had.
    std::vector<palmtop::Setting> settings{{"scale", "2", "scale", ""}};
    std::string error;
    EXPECT_TRUE(palmtop::ReadConfig(file_, &settings, &error)) << error;
    EXPECT_TRUE(settings.empty());
}

// Each bad line is named by the file and its line, and refused.
TEST_F(ConfigFileTest, BadLinesAreNamedWithTheirFileAndLine) {
    // Comment lines and empty lines count towards the number: in "\n\nno-hints = maybe\n" the bad
    // line is the third.
    struct Case {
        const char* text;
        const char* message; // after "FILE:"
    } cases[] = {
        {"scale = 2\nbogus = 1\n", "2: unknown key 'bogus' (see palmtop(1))"},
        {"--scale = 2\n", "1: unknown key '--scale' (see palmtop(1))"},
        {"# keys\nkeys = run.keys\n", "2: 'keys' is for one run: give --keys on the command line"},
        {"headless = yes\n", "1: 'headless' is for one run: give --headless on the command line"},
        {"scale 2\n", "1: not a 'key = value' line: 'scale 2'"},
        {" = 2\n", "1: not a 'key = value' line: ' = 2'"},
        {"scale = 20\n", "1: bad scale '20' (1 to 16)"},
        {"scale =\n", "1: bad scale '' (1 to 16)"},
        {"\n\nno-hints = maybe\n", "3: bad no-hints 'maybe' (yes or no)"},
        {"drive = D\n", "1: bad drive 'D' (a letter, =, a folder: C=DIR)"},
        {"drive = D=dos\n", "1: drive 'D=dos': the folder must be absolute (/... or ~/...)"},
        {"root = palmtop\n", "1: root 'palmtop': the folder must be absolute (/... or ~/...)"},
        {"cpu-speed = 1001\r\n", "1: bad cpu-speed '1001' (1 to 1000)"},
        {"host-programs = bin\n",
         "1: host-programs 'bin': the folder must be absolute (/... or ~/...)"},
        {"host-programs = /no/such/folder\n", "1: bad host-programs '/no/such/folder' (a folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        // New for each case, so that no value applied by an earlier one carries over.
        palmtop::Options o;
        EXPECT_EQ(ReadAndApply(&o), file_ + ":" + c.message);
    }
}

TEST_F(ConfigFileTest, WhatIsNoPlainFileIsRefused) {
    std::vector<palmtop::Setting> settings;
    std::string error;
    EXPECT_FALSE(palmtop::ReadConfig(dir_.string(), &settings, &error));
    EXPECT_EQ(error, dir_.string() + ": not a plain file");
    // Writing has to refuse a folder as reading does, and the check after it makes sure the folder
    // was not replaced by a file.
    EXPECT_FALSE(palmtop::Remember(dir_.string(), {{"scale", "2", "--scale", ""}}, &error));
    EXPECT_TRUE(fs::is_directory(dir_));
}

// The settings remembered take the places of the lines of their keys; the
// other lines stay as they were.
TEST_F(ConfigFileTest, RememberKeepsTheOtherLines) {
    // Which line a setting replaces depends on its key. A drive matches by its letter in either
    // case, so D=/new takes the line of d=/old and leaves C alone; host-programs never replaces,
    // it adds. A file with CR LF line ends comes back with plain LF.
    struct Case {
        const char* what;
        const char* before; // null: no file
        std::vector<palmtop::Setting> settings;
        const char* after;
    } cases[] = {
        {"a new file",
         nullptr,
         {{"drive", "D=/home/u/dos", "--drive", ""}},
         "drive = D=/home/u/dos\n"},
        {"a drive of its letter replaced, the others kept",
         "# drives\ndrive = C=/c\ndrive = d=/old\nscale = 3\n",
         {{"drive", "D=/new", "--drive", ""}},
         "# drives\ndrive = C=/c\ndrive = D=/new\nscale = 3\n"},
        {"new keys at the end",
         "scale = 3\n",
         {{"cpu-speed", "2", "--cpu-speed", ""}, {"drive", "E=/e", "--drive", ""}},
         "scale = 3\ncpu-speed = 2\ndrive = E=/e\n"},
        {"each folder of host programs a line of its own",
         "host-programs = /a\n",
         {{"host-programs", "/b", "--host-programs", ""}},
         "host-programs = /a\nhost-programs = /b\n"},
        {"hints and no-hints are one key",
         "hints = yes\n",
         {{"no-hints", "yes", "--no-hints", ""}},
         "no-hints = yes\n"},
        {"a key twice in the file: the first takes the value",
         "scale = 1\n#\nscale = 2\n",
         {{"scale", "4", "--scale", ""}},
         "scale = 4\n#\n"},
        {"a key twice on the command line: the last",
         "",
         {{"scale", "4", "--scale", ""}, {"scale", "5", "--scale", ""}},
         "scale = 5\n"},
        {"CR LF lines and a last line without its end",
         "# mine\r\nscale = 1",
         {{"scale", "2", "--scale", ""}},
         "# mine\nscale = 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = (dir_ / "sub" / "palmtop.conf").string();
        // Removing the folder as well as the file makes the null case cover a first use, where
        // Remember has to create the folder itself.
        fs::remove_all(dir_ / "sub");
        if (c.before) {
            fs::create_directories(dir_ / "sub");
            std::ofstream(file, std::ios::binary) << c.before;
        }
        std::string error;
        ASSERT_TRUE(palmtop::Remember(file, c.settings, &error)) << error;
        EXPECT_EQ(FileText(file), c.after);
        // No file with the added .new may be left beside the real one after a success.
        EXPECT_FALSE(fs::exists(file + ".new"));
    }
}

// The order of the places: PALMTOP_CONFIG, then XDG_CONFIG_HOME, then .config under HOME, and an
// empty path when none is set. An empty PALMTOP_CONFIG counts as not set.
TEST(ConfigPathTest, NamedOrTheXdgPlace) {
    struct Case {
        const char *named, *xdg, *home, *path;
    } cases[] = {
        {"/etc/mine.conf", "/x", "/h", "/etc/mine.conf"},
        {nullptr, "/x", "/h", "/x/palmtop/palmtop.conf"},
        {"", "x", "/h", "/h/.config/palmtop/palmtop.conf"}, // a relative XDG place is none
        {nullptr, nullptr, "/h", "/h/.config/palmtop/palmtop.conf"},
        {nullptr, nullptr, nullptr, ""},
    };
    // Null removes the variable while "" sets it to nothing, two states the table has to tell
    // apart. All three are set for every case, so neither the caller's environment nor the case
    // before shows through.
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        set("PALMTOP_CONFIG", c.named);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(palmtop::ConfigPath(), c.path);
    }
}

TEST(CommandLineTest, OptionsFlagsAndTheDosCommandLine) {
    // The array has no null at its end as main's argv does, so the parser has to keep to the count
    // it is given.
    const char* args[] = {"palmtop", "--drive",    "D=/d", "--scale=2", "--no-hints",
                          "--hints", "--remember", "--",   "DIR",       "/W"};
    palmtop::CommandLine line;
    std::string error;
    ASSERT_TRUE(palmtop::ParseCommandLine(std::size(args), const_cast<char**>(args), &line, &error))
        << error;
    // Four, since --remember sets a field of its own and what follows -- goes into the command.
    // Asserted because the lines below index the list.
    ASSERT_EQ(line.settings.size(), 4u);
    EXPECT_EQ(line.settings[0].name, "drive");
    // A value given as the next word and one given after = come out alike; --scale=2 is the second
    // form.
    EXPECT_EQ(line.settings[0].value, "D=/d");
    EXPECT_EQ(line.settings[0].shown, "--drive");
    EXPECT_EQ(line.settings[1].value, "2");
    EXPECT_EQ(line.settings[2].name, "no-hints");
    EXPECT_EQ(line.settings[2].value, "yes");
    EXPECT_TRUE(line.remember);
    // The words after -- are joined with one blank each, and /W is left alone there.
    EXPECT_EQ(line.command, "DIR /W");
    // The last of the two flags wins.
    palmtop::Options o;
    // Applied in the order given: --no-hints turns hints off, then --hints turns them on again.
    for (const palmtop::Setting& s : line.settings)
        ASSERT_TRUE(palmtop::Apply(s, &o, &error)) << error;
    EXPECT_TRUE(o.hints);
}

TEST(CommandLineTest, WordsItDoesNotKnow) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"--headless=yes"}, "unknown option '--headless=yes' (see --help)"},
        {{"drive"}, "unexpected argument 'drive' (a DOS command line goes after --)"},
        {{"--scale"}, "--scale needs a value (see --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The first word stands for the program's name, so the words under test begin at index 1
        // as in a real call.
        std::vector<const char*> argv = {"palmtop"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        palmtop::CommandLine line;
        std::string error;
        EXPECT_FALSE(palmtop::ParseCommandLine(static_cast<int>(argv.size()),
                                               const_cast<char**>(argv.data()), &line, &error));
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
