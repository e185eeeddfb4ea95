// A fresh machine with drive C: on a new host folder (and D: beside it on
// request), current drive C:, and helpers to lay out host files.
#pragma once

#include "platform/dos/dos.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class DriveTest : public ::testing::Test {
  protected:
    static constexpr int kC = 2, kD = 3;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dosXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = std::filesystem::canonical(pattern).string();
        image_ = machine::CreateAnonymous({});
        ASSERT_NE(image_, nullptr);
        machine::Use(image_);
        dos::KeepShortNamesIn(base_ + "/names");
        MountDrive(kC, "c");
        image_->dos.current_drive = kC;
    }

    void TearDown() override {
        dos::KeepShortNamesIn("");
        machine::DestroyAnonymous(image_);
        // Read-only folders would keep their files from being removed.
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(base_, ec))
            if (!e.is_symlink(ec) && e.is_directory(ec)) chmod(e.path().c_str(), 0700);
        std::filesystem::remove_all(base_, ec);
    }

    void MountDrive(int drive, const std::string& folder) {
        std::filesystem::create_directories(base_ + "/" + folder);
        std::string error;
        ASSERT_TRUE(dos::Mount(*image_, drive, base_ + "/" + folder, &error)) << error;
    }

    // Paths below drive C:'s folder.
    std::string Host(const std::string& path) const { return base_ + "/c/" + path; }

    void MakeFile(const std::string& path, const std::string& bytes = "") const {
        std::filesystem::create_directories(std::filesystem::path(Host(path)).parent_path());
        std::ofstream(Host(path), std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& path) const {
        std::filesystem::create_directories(Host(path));
    }
    std::string HostBytes(const std::string& path) const {
        std::ifstream in(Host(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool HostExists(const std::string& path) const {
        struct stat st;
        return lstat(Host(path).c_str(), &st) == 0;
    }
    void SetMtime(const std::string& path, time_t t) const {
        timeval times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimes(Host(path).c_str(), times), 0);
    }
    // Whether the test folder's file system keeps user extended attributes.
    bool HasUserXattrs() const {
        MakeFile(".xattr-probe");
        bool ok = setxattr(Host(".xattr-probe").c_str(), "user.probe", "1", 1, 0) == 0;
        unlink(Host(".xattr-probe").c_str());
        return ok;
    }

    std::string base_;
    machine::Image* image_ = nullptr;
};
