#include "tests/toolkit/fixture.h"

#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/misc/palinit.h"

#include "platform/dos/host.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

void ToolkitTest::Boot(const machine::Config& config) {
    if (img_) machine::DestroyAnonymous(img_);
    img_ = machine::CreateAnonymous(config);
    machine::Use(img_);
    Palmtop = 0;
    CgaGraph = 0;
    KStackPtr = -1;
    PalState = SAVEDSTATE{};
    PalStateSaved = 0;
    TimeSetup = {3, 0, 1};
    GotSetup = 0;
    PrevTime = 0;
    SetPalMemFail(PalMemFail);
    SetPalHeapLimit(0);
}

void ToolkitTest::TearDown() {
    if (!drive_c_.empty()) std::filesystem::remove_all(drive_c_);
    machine::Use(nullptr);
    machine::DestroyAnonymous(img_);
    img_ = nullptr;
}

void ToolkitTest::Init() {
    ASSERT_EQ(PalInit(1), 1);
}

bool ToolkitTest::Px(int x, int y) const {
    return img_->plane.rows[y][x >> 3] & (0x80 >> (x & 7));
}

void ToolkitTest::SetPx(int x, int y) {
    img_->plane.rows[y][x >> 3] |= 0x80 >> (x & 7);
}

int ToolkitTest::Count(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += Px(x, y);
    return n;
}

void ToolkitTest::Scatter() {
    uint32_t v = 12345;
    for (auto& row : img_->plane.rows)
        for (auto& byte : row) {
            v = v * 1103515245 + 12345;
            byte = static_cast<uint8_t>(v >> 16);
        }
}

bool ToolkitTest::SameScreen(const gfx::Plane& before) const {
    return std::memcmp(&before, &img_->plane, sizeof before) == 0;
}

void ToolkitTest::MountC() {
    if (!drive_c_.empty()) std::filesystem::remove_all(drive_c_);
    std::random_device random;
    drive_c_ = (std::filesystem::temp_directory_path() /
                ("toolkit-c-" + std::to_string(random()) + std::to_string(random())))
                   .string();
    ASSERT_TRUE(std::filesystem::create_directories(drive_c_)) << drive_c_;
    std::string error;
    ASSERT_TRUE(dos::Mount(*img_, 2, drive_c_, &error)) << error;
    img_->dos.current_drive = 2;
}

void ToolkitTest::MakeFile(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(HostC(path)).parent_path());
    std::ofstream(HostC(path), std::ios::binary) << bytes;
}
