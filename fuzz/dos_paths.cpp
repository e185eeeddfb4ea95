// DOS path resolution and 8.3 names. The first line is a DOS path resolved on
// a small drive that holds a link leading out; the other lines are host names
// of one directory. Properties checked: nothing resolves outside the drive
// for data, every host name gets one DOS name no other has, and each DOS name
// reads back as itself.
#include "fuzz/check.h"
#include "platform/dos/host.h"
#include "platform/dos/names.h"
#include "platform/machine/image.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

machine::Image* image = nullptr;
std::string root;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = machine::CreateAnonymous({});
    char dir[] = "/tmp/fuzz_dos.XXXXXX";
    Check(image && mkdtemp(dir));
    root = std::filesystem::canonical(dir).string();
    std::atexit([] { std::filesystem::remove_all(root); });
    std::filesystem::create_directories(root + "/drive/Doc/Sub Dir");
    std::ofstream(root + "/drive/Doc/notes.txt") << "x";
    std::ofstream(root + "/drive/Long File Name.text") << "y";
    std::ofstream(root + "/outside.txt") << "z";
    std::filesystem::create_symlink("../../outside.txt", root + "/drive/Doc/out.lnk");
    std::filesystem::create_directory_symlink(root, root + "/drive/up");
    std::string error;
    Check(dos::Mount(*image, 2, root + "/drive", &error));
    machine::Use(image);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t eol = text.find('\n');
    const std::string_view path = text.substr(0, eol);

    dos::Resolved resolved;
    if (dos::Resolve(*image, path, dos::Use::kData, &resolved) == dos::kOk) {
        const std::string inside = root + "/drive";
        Check(resolved.host.compare(0, inside.size(), inside) == 0);
        if (resolved.exists) {
            const std::string real = std::filesystem::weakly_canonical(resolved.host).string();
            Check(real.compare(0, inside.size(), inside) == 0);
        }
    }

    std::vector<std::string> hosts;
    std::set<std::string> distinct;
    for (size_t pos = eol; pos != std::string_view::npos && pos < text.size();) {
        const size_t next = text.find('\n', pos + 1);
        std::string name(text.substr(pos + 1, next - pos - 1));
        if (!name.empty() && name.find('/') == std::string::npos &&
            name.find('\0') == std::string::npos && name != "." && name != ".." &&
            distinct.insert(name).second)
            hosts.push_back(name);
        pos = next;
    }
    std::set<std::string> seen;
    for (const dos::ShortName& n : dos::ShortNames(hosts)) {
        Check(seen.insert(n.dos).second);
        std::string again;
        Check(dos::DosComponent(n.dos, false, &again) && again == n.dos);
        dos::MatchesPattern(path, n.dos);
    }
    Check(seen.size() == hosts.size());
    return 0;
}
