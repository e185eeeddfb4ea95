// A fresh palmtop for each toolkit test: an anonymous machine image and the
// toolkit's globals as they are when a program starts.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override { Boot({}); }
    void TearDown() override;

    // A new machine of this kind, with the toolkit as at program start.
    void Boot(const machine::Config& config);
    // PalInit(1) on the current machine; asserts that it succeeds.
    void Init();

    gfx::Plane& Plane() { return img_->plane; }
    const gfx::State& Services() { return img_->gfx; }
    bool Px(int x, int y) const;
    void SetPx(int x, int y);
    int Count(int x1, int y1, int x2, int y2) const;
    // Fills the screen with a pattern that no drawing here makes by chance.
    void Scatter();
    bool SameScreen(const gfx::Plane& before) const;

    // Drive C: on a new host folder, the current drive; removed at the end.
    void MountC();
    // Lays a file with these bytes at a path below drive C:'s folder.
    void MakeFile(const std::string& path, const std::string& bytes) const;
    std::string HostC(const std::string& path) const { return drive_c_ + "/" + path; }

    machine::Image* img_ = nullptr;
    std::string drive_c_;
};
