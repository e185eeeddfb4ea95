// icn: converts between PNG pictures and the palmtop's ".ICN" icon files.
// The input's own contents say which way: a PNG becomes an icon file, an
// icon file becomes a PNG.
#include "tools/icn/icn_image.h"
#include "tools/icn/png_bitmap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr char kUsage[] = "usage: icn PICTURE.png ICON.ICN   (dark pixels become set bits)\n"
                          "       icn ICON.ICN PICTURE.png\n";

bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int Fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "icn: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    std::vector<uint8_t> bytes;
    if (!ReadAll(in, &bytes)) return Fail(in, std::strerror(errno));

    icn::Bitmap bitmap;
    std::string error;
    if (icn::IsPng(bytes)) {
        if (!icn::ReadPngBitmap(in, &bitmap, &error)) return Fail(in, error);
        if (!WriteAll(out, icn::EncodeIcn(bitmap))) return Fail(out, std::strerror(errno));
        return 0;
    }
    if (!icn::DecodeIcn(bytes, &bitmap, &error)) return Fail(in, "not an icon file: " + error);
    if (!icn::WritePngBitmap(out, bitmap, &error)) return Fail(out, error);
    return 0;
}
