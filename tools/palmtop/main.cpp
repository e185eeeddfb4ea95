// palmtop: the virtual palmtop's runner. Sets up the machine image and the
// drives in the palmtop's root folder, then runs the command interpreter in
// the palmtop's window, or headless with keys from a key script.
//
// Built twice: palmtop-window (PALMTOP_WINDOW) has the window and the
// display libraries it loads; palmtop runs headless by itself and hands a
// run in a window to palmtop-window (in libexec/palmtop), so that a
// headless run starts without loading them.
#include "platform/dos/host.h"
#include "platform/front/headless.h"
#include "platform/front/keyscript.h"
#include "platform/front/screenshot.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/image.h"
#include "tools/palmtop/drive_links.h"
#include "tools/palmtop/drive_lock.h"
#include "tools/palmtop/run_list.h"
#ifdef PALMTOP_WINDOW
#include "platform/front/pc_keyboard.h"
#include "platform/front/window.h"
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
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
    "               [--host-programs DIR]... [-- COMMAND LINE]\n"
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
    "  --trace-dos FILE writes every interrupt call of DOS programs to FILE\n"
    "  --cpu-speed N    DOS programs run at N times the real palmtop (1: a 7.9 MHz\n"
    "                   80186, 1 to 1000; default: as fast as the host goes)\n"
    "  --host-programs DIR\n"
    "                   host programs in DIR may run from the drives (by default\n"
    "                   only the palmtop's own do, through the drive's links)\n"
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
    "Exit status: headless, the last ERRORLEVEL; 127 when the last command named\n"
    "no program the interpreter could find; 124 when the keys ran out while a\n"
    "program waited for one or the time-out ended the run. With the window, 0 once\n"
    "the palmtop is switched off (window closed, or EXIT at the first prompt).\n"
    "2 for a bad command line or a machine that cannot start.\n";

struct Options {
    std::string root;
    std::map<int, std::string> drives;
    std::optional<machine::Model> model;
    bool headless = false;
    std::string keys;
    std::optional<std::time_t> clock;
    std::string shot;
    const front::Colours* shot_look = &front::kBlackOnWhite;
    int timeout = 0;
    int scale = 0;
    bool hints = true;
    std::string trace;
    int cpu_speed = 0;
    std::vector<std::string> host_programs;
    std::optional<std::string> command;
};

constexpr int kMostCpuSpeed = 1000;

// A whole number from 1 to `most`, or 0.
int Count(const std::string& text, int most) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int n = std::atoi(text.c_str());
    return n <= most ? n : 0;
}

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

std::optional<std::time_t> ParseClock(const std::string& text) {
    std::tm tm{};
    char tail;
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &tail) != 6)
        return std::nullopt;
    std::tm wanted = tm;
    // DOS dates run from 1980 to 2107.
    if (tm.tm_year < 1980 || tm.tm_year > 2107) return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime moves a day or hour that does not exist; such a time is refused.
    if (t == -1 || tm.tm_year + 1900 != wanted.tm_year || tm.tm_mon + 1 != wanted.tm_mon ||
        tm.tm_mday != wanted.tm_mday || tm.tm_hour != wanted.tm_hour ||
        tm.tm_min != wanted.tm_min || tm.tm_sec != wanted.tm_sec)
        return std::nullopt;
    return t;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            std::string line;
            for (int j = i + 1; j < argc; ++j)
                line += (j > i + 1 ? " " : "") + std::string(argv[j]);
            o.command = line;
            break;
        }
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg == "--keys-help") {
#ifdef PALMTOP_WINDOW
            std::fputs(front::KeysHelp().c_str(), stdout);
            std::exit(0);
#else
            RunWindowProgram(argv);
#endif
        }
        if (arg == "--version") {
            std::printf("palmtop %s\n", PALMTOP_VERSION);
            std::exit(0);
        }
        if (arg == "--headless") {
            o.headless = true;
            continue;
        }
        if (arg == "--no-hints") {
            o.hints = false;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        static const char* const kWithValue[] = {
            "--root",  "--drive",     "--model",   "--keys",      "--clock",     "--shot",
            "--scale", "--shot-look", "--timeout", "--trace-dos", "--cpu-speed", "--host-programs"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue))
            Fail(arg.rfind("-", 0) == 0
                     ? "unknown option '" + arg + "' (see --help)"
                     : "unexpected argument '" + arg + "' (a DOS command line goes after --)");
        if (!has_value) {
            if (i + 1 == argc) Fail(name + " needs a value (see --help)");
            value = argv[++i];
        }
        if (name == "--root") {
            if (value.empty()) Fail("--root needs a folder");
            o.root = value;
        } else if (name == "--drive") {
            if (value.size() < 3 || value[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(value[0])))
                Fail("bad --drive '" + value + "' (a letter, =, a folder: C=DIR)");
            o.drives[std::toupper(static_cast<unsigned char>(value[0])) - 'A'] = value.substr(2);
        } else if (name == "--model") {
            if (value == "200")
                o.model = machine::Model::Hp200;
            else if (value == "100")
                o.model = machine::Model::Hp100;
            else if (value == "95")
                o.model = machine::Model::Hp95;
            else if (value == "none")
                o.model = machine::Model::None;
            else
                Fail("bad --model '" + value + "' (200, 100, 95 or none)");
        } else if (name == "--keys") {
            if (value.empty()) Fail("--keys needs a file or -");
            o.keys = value;
        } else if (name == "--clock") {
            o.clock = ParseClock(value);
            if (!o.clock) Fail("bad --clock '" + value + "' (YYYY-MM-DDTHH:MM:SS, 1980 to 2107)");
        } else if (name == "--shot") {
            if (value.empty()) Fail("--shot needs a file");
            o.shot = value;
        } else if (name == "--trace-dos") {
            if (value.empty()) Fail("--trace-dos needs a file");
            o.trace = value;
        } else if (name == "--shot-look") {
            o.shot_look = front::ShotLook(value);
            if (!o.shot_look) Fail("bad --shot-look '" + value + "' (bw or lcd)");
        } else if (name == "--timeout") {
            o.timeout = Count(value, 999999);
            if (!o.timeout) Fail("bad --timeout '" + value + "' (seconds, 1 or more)");
        } else if (name == "--cpu-speed") {
            o.cpu_speed = Count(value, kMostCpuSpeed);
            if (!o.cpu_speed) Fail("bad --cpu-speed '" + value + "' (1 to 1000)");
        } else if (name == "--host-programs") {
            std::error_code ec;
            const fs::path folder = fs::canonical(value, ec);
            if (ec || !fs::is_directory(folder, ec) ||
                folder.string().find('\n') != std::string::npos)
                Fail("--host-programs '" + value + "': not a folder");
            o.host_programs.push_back(folder.string());
        } else if (name == "--scale") {
            o.scale = Count(value, 16);
            if (!o.scale) Fail("bad --scale '" + value + "' (1 to 16)");
        }
    }
    return o;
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
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    if (n < 0) Fail(file + ": " + std::strerror(errno));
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

} // namespace

int main(int argc, char** argv) {
    Options o = ParseOptions(argc, argv);
#ifndef PALMTOP_WINDOW
    if (!o.headless) RunWindowProgram(argv);
#endif
    front::HeadlessRun run;
    if (!o.keys.empty()) {
        std::string error;
        std::string name = o.keys == "-" ? "<stdin>" : o.keys;
        if (!front::ParseKeyScript(ReadKeys(o.keys), name, &run.keys, &error)) Fail(error);
    }
    run.advance_clock = o.clock.has_value();
    run.command_line = o.command;
    run.final_shot = o.shot;
    run.shot_colours = *o.shot_look;
    run.timeout_seconds = o.timeout;

    fs::path root = o.root.empty() ? fs::path(DefaultRoot()) : fs::path(o.root);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) Fail(root.string() + ": " + ec.message());
    root = fs::absolute(root);
    std::string image_path = (root / "machine.img").string();

    std::string error;
    if (!fs::exists(image_path, ec) &&
        !machine::CreateFile(image_path, ConfigFor(o.model.value_or(machine::Model::Hp200)),
                             &error))
        Refused(error);
    // One run at a time on one image: a second would boot it under the
    // first, and is refused before it opens the image, which puts back
    // values it finds impossible (a program of the first run may have put
    // them there).
    int hold = open(image_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (hold >= 0 && flock(hold, LOCK_EX | LOCK_NB) != 0)
        Fail(image_path + ": in use by another run of palmtop");
    machine::Image* img = machine::OpenFile(image_path, &error);
    if (!img) Refused(error);
    if (hold < 0) Fail(image_path + ": in use by another run of palmtop");
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    const bool own_c = !o.drives.count(2);
    if (own_c) o.drives[2] = DriveC(root).string();
    for (auto& [drive, folder] : o.drives)
        folder = fs::absolute(folder).string();
    {
        // The real folders, as each run enters them in the list of runs.
        std::map<int, std::string> real;
        for (const auto& [drive, folder] : o.drives)
            if (fs::path path = fs::canonical(folder, ec); !ec) real[drive] = path.string();
        // (a folder that is not there is named when it is mounted)
        if (!palmtop::EnterRun(fs::canonical(root, ec).string(), real, &error)) Fail(error);
    }
    if (!palmtop::HoldDriveC(o.drives, &error)) Fail(error);
    if (own_c) FollowThisProduct(root, o.drives[2]);

    // Every start is a boot: what the palmtop holds only while it runs starts
    // afresh, then the time programs see and the drives of this run.
    machine::PowerOn(*img, ConfigFor(o.model.value_or(img->model)));
    img->fixed_clock = o.clock.value_or(0);
    machine::Use(img);
#ifdef PALMTOP_WINDOW
    std::unique_ptr<front::Window> window;
    if (!o.headless) {
        front::WindowOptions options;
        options.shot_folder = root.string();
        options.advance_clock = run.advance_clock;
        options.scale = o.scale;
        options.hints = o.hints;
        options.cpu_speed = o.cpu_speed;
        options.shot_colours = *o.shot_look;
        options.geometry_file = (root / "window.txt").string();
        window = front::Window::Open(*img, options, &error);
        if (!window) Fail(error);
        run.display = window.get();
    }
#endif
    for (const auto& [drive, folder] : o.drives)
        if (!dos::Mount(*img, drive, folder, &error)) Fail(error);
    setenv("PALMTOP_MACHINE", image_path.c_str(), 1);
    // Each program of the run checks the drives the image names against
    // the drives it was started with.
    setenv(dos::kDriveTable, dos::DriveTable(*img).c_str(), 1);
    std::string host_programs;
    for (const std::string& folder : o.host_programs)
        host_programs += folder + "\n";
    if (host_programs.empty())
        unsetenv("PALMTOP_HOST_PROGRAMS"); // none from a palmtop this one was started in
    else
        setenv("PALMTOP_HOST_PROGRAMS", host_programs.c_str(), 1);
    if (o.cpu_speed)
        setenv("PALMTOP_CPU_SPEED", std::to_string(o.cpu_speed).c_str(), 1);
    else
        unsetenv("PALMTOP_CPU_SPEED"); // none from a palmtop this one was started in

    // Every program of the run inherits the trace at its fixed number; each
    // line is one append, so the programs' lines never mix.
    if (!o.trace.empty()) {
        int trace = open(o.trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (trace < 0 || dup2(trace, machine::kTraceFd) < 0)
            Fail(o.trace + ": " + std::strerror(errno));
        close(trace);
    }

    int status = front::RunHeadless(run);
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
