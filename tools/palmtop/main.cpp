// palmtop: the virtual palmtop's runner. Sets up the machine image and the
// drives in the palmtop's root folder, then runs the command interpreter in
// the palmtop's window, or headless with keys from a key script.
//
// Built twice: palmtop-window (PALMTOP_WINDOW) has the window and the
// display libraries it loads; palmtop runs headless by itself and hands a
// run in a window to palmtop-window (in libexec/palmtop), so that a
// headless run starts without loading them.
#include "platform/dos/host.h"
#include "platform/front/keyscript.h"
#include "platform/front/palmtop_run.h"
#include "platform/front/screenshot.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/image.h"
#include "tools/palmtop/config_file.h"
#include "tools/palmtop/drive_links.h"
#include "tools/palmtop/drive_lock.h"
#include "tools/palmtop/options.h"
#include "tools/palmtop/plain_read.h"
#include "tools/palmtop/run_list.h"
#ifdef PALMTOP_WINDOW
#include "platform/front/pc_keyboard.h"
#include "platform/front/window.h"
#endif

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: palmtop [--root DIR] [--drive L=DIR]... [--model 200|100|95|none]\n"
    "               [--headless] [--keys FILE|-] [--clock YYYY-MM-DDTHH:MM:SS]\n"
    "               [--shot FILE.png] [--shot-look bw|lcd] [--timeout SECONDS]\n"
    "               [--scale N] [--no-hints] [--trace-dos FILE] [--cpu-speed N]\n"
    "               [--host-programs DIR]... [--remember] [-- COMMAND LINE]\n"
    "Runs the virtual HP palmtop: its command interpreter, its drives and its programs.\n"
    "\n"
    "  --root DIR       the palmtop's home: its machine image and drive C in DIR/C\n"
    "                   (default $XDG_DATA_HOME/palmtop, or ~/.local/share/palmtop)\n"
    "  --drive L=DIR    drive L is the host folder DIR (C= replaces DIR/C)\n"
    "  --model M        the machine: 200 (HP 200LX), 100 (HP 100LX), 95 (HP 95LX) or\n"
    "                   none (a PC); the image keeps it for later runs (new: 200)\n"
    "  --headless       no window: program output goes to stdout and stderr\n"
    "  --keys FILE|-    the keys to type, from a key script (- reads stdin)\n"
    "  --clock TIME     the time programs see, advancing one second per key\n"
    "  --shot FILE.png  saves the screen when the run ends\n"
    "  --shot-look L    screenshots in black and white (bw, the default) or in the\n"
    "                   window's LCD colours (lcd)\n"
    "  --timeout S      headless: ends the run after S seconds, with status 124\n"
    "  --scale N        the window's first size: N times 640 x 200 (default: the\n"
    "                   largest that fits, or the size of the last run)\n"
    "  --no-hints       no line of host-key hints under the palmtop's screen\n"
    "                   (--hints: the line, where the configuration says none)\n"
    "  --trace-dos FILE writes every interrupt call of DOS programs to FILE\n"
    "  --cpu-speed N    DOS programs run at N times the real palmtop (1: a 7.9 MHz\n"
    "                   80186, 1 to 1000; default: as fast as the host goes)\n"
    "  --host-programs DIR\n"
    "                   host programs in DIR may run from the drives (by default\n"
    "                   only the palmtop's own do, through the drive's links)\n"
    "  --remember       also writes the settings given (--root, --drive, --model,\n"
    "                   --shot-look, --scale, --hints, --no-hints, --cpu-speed,\n"
    "                   --host-programs) into the configuration file, for every\n"
    "                   later start\n"
    "  -- COMMAND LINE  runs this DOS command line instead of C:\\AUTOEXEC.BAT\n"
    "  --keys-help      the window's keyboard: the host keys of the palmtop's keys\n"
    "  --help, --version\n"
    "\n"
    "Key script: tokens separated by blanks or line breaks, # starts a comment.\n"
    "  Enter Esc Tab Shift+Tab Backspace Space Up Down Left Right Home End PgUp\n"
    "  PgDn Ins Del F1..F10 Shift+F1.. Ctrl+F1.. Alt+F1.. Ctrl+Enter Ctrl+Left\n"
    "  Ctrl+Right Menu Zoom Cut Copy Paste Alt+X Ctrl+X Fn+X, application keys\n"
    "  (Filer, AppMgr, Appt, Phone, Memo, 123, Calc, cc:Mail, ...), a character\n"
    "  (y), a raw code (0x3B00), \"quoted text\", shot FILE.png.\n"
    "\n"
    "Configuration: $PALMTOP_CONFIG, else $XDG_CONFIG_HOME/palmtop/palmtop.conf or\n"
    "  ~/.config/palmtop/palmtop.conf, read at every start: key = value lines, the\n"
    "  keys those of --remember without the dashes (drive = D=~/dos, scale = 2,\n"
    "  no-hints = yes); # starts a comment line. The command line wins.\n"
    "\n"
    "Exit status: headless, the last ERRORLEVEL; 127 when the last command named\n"
    "no program the interpreter could find; 124 when the keys ran out while a\n"
    "program waited for one or the time-out ended the run. With the window, 0 once\n"
    "the palmtop is switched off (window closed, or EXIT at the first prompt).\n"
    "2 for a bad command line or a machine that cannot start.\n";

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "palmtop: %s\n", message.c_str());
    std::exit(2);
}

// The tree this program is built or installed in: PREFIX of PREFIX/bin/palmtop
// and of PREFIX/libexec/palmtop/palmtop-window.
fs::path Tree() {
    std::error_code ec;
    fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
#ifdef PALMTOP_WINDOW
    folder = folder.parent_path();
#endif
    return folder.parent_path();
}

#ifndef PALMTOP_WINDOW
// The same command line, run by the window's program, which is one of the
// palmtop's private programs.
[[noreturn]] void RunWindowProgram(char** argv) {
    const std::string program = (Tree() / "libexec" / "palmtop" / "palmtop-window").string();
    execv(program.c_str(), argv);
    Fail(program + ": " + std::strerror(errno));
}
#endif

// The machine's own messages name the program already.
[[noreturn]] void Refused(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(2);
}

// This start's options: the configuration file's settings, then the
// command line's over them. Help, the version and the keyboard map end the
// run here.
palmtop::Options OptionsOfThisStart(int argc, char** argv, palmtop::CommandLine* line) {
    std::string error;
    if (!palmtop::ParseCommandLine(argc, argv, line, &error)) Fail(error);
    if (line->help) {
        std::fputs(kUsage, stdout);
        std::exit(0);
    }
    if (line->version) {
        std::printf("palmtop %s\n", PALMTOP_VERSION);
        std::exit(0);
    }
    if (line->keys_help) {
#ifdef PALMTOP_WINDOW
        std::fputs(front::KeysHelp().c_str(), stdout);
        std::exit(0);
#else
        RunWindowProgram(argv);
#endif
    }
    std::vector<palmtop::Setting> settings;
    if (!palmtop::ReadConfig(palmtop::ConfigPath(), &settings, &error)) Fail(error);
    settings.insert(settings.end(), line->settings.begin(), line->settings.end());
    palmtop::Options o;
    for (const palmtop::Setting& setting : settings)
        if (!palmtop::Apply(setting, &o, &error)) Fail(error);
    return o;
}

// --remember: the command line's settings of how this palmtop is set up go
// into the configuration file, its folders made absolute, once the drives
// of this start are mounted.
void RememberSettings(const palmtop::CommandLine& line) {
    std::vector<palmtop::Setting> kept;
    std::string said;
    for (palmtop::Setting s : line.settings) {
        if (!palmtop::InFile(s.name)) continue;
        if (s.name == "root" || s.name == "host-programs")
            s.value = fs::absolute(s.value).lexically_normal().string();
        if (s.name == "drive")
            s.value =
                s.value.substr(0, 2) + fs::absolute(s.value.substr(2)).lexically_normal().string();
        said += (said.empty() ? "" : ", ") + s.name + " = " + s.value;
        kept.push_back(s);
    }
    if (kept.empty())
        Fail("--remember keeps the settings given with it (--drive, --scale, ...), and none was "
             "given");
    std::string error;
    const std::string path = palmtop::ConfigPath();
    if (!palmtop::Remember(path, kept, &error)) Fail(error);
    std::fprintf(stderr, "palmtop: remembered in %s: %s\n", path.c_str(), said.c_str());
}

std::string DefaultRoot() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/palmtop";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/palmtop";
    Fail("no root folder: set HOME or XDG_DATA_HOME, or give --root");
}

// The demo drive: share/palmtop/demo of this program's tree, where it is
// installed and where the build tree puts it together.
std::optional<fs::path> DemoDrive() {
    std::error_code ec;
    fs::path demo = Tree() / "share" / "palmtop" / "demo";
    if (!fs::is_directory(demo, ec)) return std::nullopt;
    return demo;
}

// Drive C in the root folder, made from the demo drive the first time. It is
// copied beside and renamed into place, so a run stopped halfway leaves no
// half drive behind.
fs::path DriveC(const fs::path& root) {
    fs::path c = root / "C";
    std::error_code ec;
    if (fs::is_directory(c, ec)) return c;
    fs::path fresh = root / "C.new";
    fs::remove_all(fresh, ec);
    if (std::optional<fs::path> demo = DemoDrive())
        fs::copy(*demo, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    else
        fs::create_directory(fresh, ec);
    if (ec || (fs::rename(fresh, c, ec), ec)) Fail(c.string() + ": " + ec.message());
    return c;
}

// Drive C of the root folder leads to the programs of this runner's product,
// whichever build or installed copy made it.
void FollowThisProduct(const fs::path& root, const fs::path& c) {
    std::string error;
    if (std::optional<fs::path> demo = DemoDrive();
        demo && !runner::FollowProduct(c, *demo, root / "links.txt", &error))
        Fail(error);
}

std::string ReadKeys(const std::string& file) {
    // Read with the plain calls: the runner starts before every run, and the
    // C++ streams would set up their locales first.
    const int fd = file == "-" ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(file + ": " + std::strerror(errno));
    std::string text;
    if (!palmtop::ReadAll(fd, &text)) Fail(file + ": " + std::strerror(errno));
    if (fd != STDIN_FILENO) close(fd);
    return text;
}

machine::Config ConfigFor(machine::Model model) {
    machine::Config config;
    config.model = model;
    // The 95LX has no graphics services of int 5Fh; a PC has neither those
    // nor a System Manager.
    config.graphics = model == machine::Model::Hp200 || model == machine::Model::Hp100;
    config.sysmgr = model != machine::Model::None;
    return config;
}

// What the run does: its keys, its clock, its command line, its shots.
front::PalmtopRun RunOf(const palmtop::Options& o, const palmtop::CommandLine& line) {
    front::PalmtopRun run;
    if (!o.keys.empty()) {
        std::string error;
        std::string name = o.keys == "-" ? "<stdin>" : o.keys;
        if (!front::ParseKeyScript(ReadKeys(o.keys), name, &run.keys, &error)) Fail(error);
    }
    run.advance_clock = o.clock.has_value();
    run.command_line = line.command;
    run.final_shot = o.shot;
    run.shot_colours = *o.shot_look;
    run.timeout_seconds = o.timeout;
    return run;
}

// The palmtop's root folder, made when missing.
fs::path RootFolder(const palmtop::Options& o) {
    fs::path root = o.root.empty() ? fs::path(DefaultRoot()) : fs::path(o.root);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) Fail(root.string() + ": " + ec.message());
    return fs::absolute(root);
}

// The machine image of the root folder, made when missing, held by this run
// alone (`hold` keeps the lock).
machine::Image* OpenMachine(const std::string& image_path, const palmtop::Options& o, int* hold) {
    std::string error;
    std::error_code ec;
    if (!fs::exists(image_path, ec) &&
        !machine::CreateFile(image_path, ConfigFor(o.model.value_or(machine::Model::Hp200)),
                             &error))
        Refused(error);
    // One run at a time on one image: a second would boot it under the
    // first, and is refused before it opens the image, which puts back
    // values it finds impossible (a program of the first run may have put
    // them there).
    *hold = open(image_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (*hold >= 0 && flock(*hold, LOCK_EX | LOCK_NB) != 0)
        Fail(image_path + ": in use by another run of palmtop");
    machine::Image* img = machine::OpenFile(image_path, &error);
    if (!img) Refused(error);
    if (*hold < 0) Fail(image_path + ": in use by another run of palmtop");
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return img;
}

// The drives of this run: drive C of the root folder unless one is given,
// every folder absolute, none reaching a root folder or another run's
// drive C, drive C held by this run.
void CheckDrives(palmtop::Options* o, const fs::path& root) {
    std::string error;
    const bool own_c = !o->drives.count(2);
    if (own_c) o->drives[2] = DriveC(root).string();
    for (auto& [drive, folder] : o->drives)
        folder = fs::absolute(folder).string();
    // The real folders, as each run enters them in the list of runs (a
    // folder that is not there is named when it is mounted).
    std::map<int, std::string> real;
    std::error_code ec;
    for (const auto& [drive, folder] : o->drives)
        if (fs::path path = fs::canonical(folder, ec); !ec) real[drive] = path.string();
    if (!palmtop::EnterRun(fs::canonical(root, ec).string(), real, &error)) Fail(error);
    if (!palmtop::HoldDriveC(o->drives, &error)) Fail(error);
    if (own_c) FollowThisProduct(root, o->drives[2]);
}

void MountDrives(machine::Image* img, const palmtop::Options& o) {
    std::string error;
    for (const auto& [drive, folder] : o.drives)
        if (!dos::Mount(*img, drive, folder, &error)) {
            const auto where = o.drive_where.find(drive);
            Fail((where == o.drive_where.end() ? "" : where->second) + error);
        }
}

// What every program of the run inherits: the machine, the pace of DOS
// programs and the trace, at its fixed number; each line of the trace is
// one append, so the programs' lines never mix.
void SetUpPrograms(const std::string& image_path, const machine::Image& img,
                   const palmtop::Options& o) {
    setenv(machine::kMachineVariable, image_path.c_str(), 1);
    // Each program checks the drives the shared image names against the
    // drives its run was started with.
    setenv(dos::kDriveTable, dos::DriveTable(img).c_str(), 1);
    std::string host_programs;
    for (const std::string& folder : o.host_programs)
        host_programs += folder + "\n";
    if (host_programs.empty())
        unsetenv(dos::kHostProgramsVariable); // none from a palmtop this one was started in
    else
        setenv(dos::kHostProgramsVariable, host_programs.c_str(), 1);
    if (o.cpu_speed)
        setenv(dos::kCpuSpeedVariable, std::to_string(o.cpu_speed).c_str(), 1);
    else
        unsetenv(dos::kCpuSpeedVariable); // none from a palmtop this one was started in
    unsetenv(dos::kMemoryBaseVariable);   // a run's memory is its own
    if (!o.trace.empty()) {
        int trace = open(o.trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (trace < 0 || dup2(trace, machine::kTraceFd) < 0)
            Fail(o.trace + ": " + std::strerror(errno));
        close(trace);
    }
}

#ifdef PALMTOP_WINDOW
std::unique_ptr<front::Window> OpenWindow(machine::Image* img, const palmtop::Options& o,
                                          const fs::path& root, front::PalmtopRun* run) {
    front::WindowOptions options;
    options.shot_folder = root.string();
    options.advance_clock = run->advance_clock;
    options.scale = o.scale;
    options.hints = o.hints;
    options.cpu_speed = o.cpu_speed;
    options.shot_colours = *o.shot_look;
    options.geometry_file = (root / "window.txt").string();
    std::string error;
    std::unique_ptr<front::Window> window = front::Window::Open(*img, options, &error);
    if (!window) Fail(error);
    run->display = window.get();
    return window;
}
#endif

} // namespace

int main(int argc, char** argv) {
    palmtop::CommandLine line;
    palmtop::Options o = OptionsOfThisStart(argc, argv, &line);
#ifndef PALMTOP_WINDOW
    if (!o.headless) RunWindowProgram(argv);
#endif
    front::PalmtopRun run = RunOf(o, line);
    const fs::path root = RootFolder(o);
    const std::string image_path = (root / "machine.img").string();
    int hold = -1;
    machine::Image* img = OpenMachine(image_path, o, &hold);
    CheckDrives(&o, root);

    // Every start is a boot: what the palmtop holds only while it runs starts
    // afresh, then the time programs see and the drives of this run.
    machine::PowerOn(*img, ConfigFor(o.model.value_or(img->model)));
    img->fixed_clock = o.clock.value_or(0);
    machine::Use(img);
#ifdef PALMTOP_WINDOW
    std::unique_ptr<front::Window> window;
    if (!o.headless) window = OpenWindow(img, o, root, &run);
#endif
    MountDrives(img, o);
    SetUpPrograms(image_path, *img, o);
    if (line.remember) RememberSettings(line);

    int status = front::RunPalmtop(run);
#ifdef PALMTOP_WINDOW
    // Switched off: the window goes, keeping its size and place, and the
    // machine image is written out to the disk.
    window.reset();
    if (!o.headless) machine::SyncFile(img);
#endif
    machine::CloseFile(img);
    close(hold);
    return status;
}
