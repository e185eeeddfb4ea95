// Drive C's program links following the product, on a demo tree and a
// drive made by each test: every change a walk of both would act on is
// seen at the next start, also after starts that found nothing changed.
#include "tools/palmtop/drive_links.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class DriveLinksTest : public ::testing::Test {
  public: // the cases below change the trees through it
    void SetUp() override {
        char pattern[] = "/tmp/drive_links_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        // An installed tree: its programs, and the demo drive's relative
        // links to them; drive C a copy of the demo drive, as a first run
        // makes it.
        Install("first");
        fs::create_directories(base_ + "/root");
        fs::copy(Demo("first"), base_ + "/root/C",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string Demo(const std::string& tree) const { return base_ + "/" + tree + "/share/demo"; }
    std::string C(const std::string& rel) const { return base_ + "/root/C/" + rel; }
    std::string Program(const std::string& tree, const std::string& name) const {
        return base_ + "/" + tree + "/bin/" + name;
    }
    void Install(const std::string& tree) {
        for (const char* folder :
             {"/bin", "/share/demo/bin", "/share/demo/kestrel", "/share/demo/doc"})
            fs::create_directories(base_ + "/" + tree + folder);
        for (const char* name : {"spark", "kestrel"})
            std::ofstream(Program(tree, name)) << "#!/bin/sh\n";
        fs::create_symlink("../../../bin/spark", Demo(tree) + "/bin/spark.com");
        fs::create_symlink("../../../bin/kestrel", Demo(tree) + "/kestrel/kestrel.exe");
    }
    std::string Link(const std::string& rel) const {
        std::error_code ec;
        return fs::read_symlink(C(rel), ec).string();
    }
    bool Follow(const std::string& tree) {
        std::string error;
        const bool ok = runner::FollowProduct(C(""), Demo(tree), base_ + "/root/links.txt", &error);
        EXPECT_EQ(error, "");
        return ok;
    }
    // Starts until one finds both trees as it left them: what the kernel
    // stamped in the tick of a change is looked at again until then.
    void FollowPastCoarseClock(const std::string& tree) {
        ASSERT_TRUE(Follow(tree));
        usleep(20'000);
        ASSERT_TRUE(Follow(tree));
    }
    void Replace(const std::string& link, const std::string& target) {
        fs::remove(link);
        fs::create_symlink(target, link);
    }

    std::string base_;
};

TEST_F(DriveLinksTest, ChangesAfterAQuietStartAreSeenAtTheNext) {
    const struct {
        const char* what;
        std::function<void(DriveLinksTest&)> change;
        const char* tree; // the tree the next start runs from
        std::string spark, kestrel;
    } cases[] = {
        {"nothing", [](DriveLinksTest&) {}, "first", "first/bin/spark", "first/bin/kestrel"},
        {"the installation moved",
         [](DriveLinksTest& t) { fs::rename(t.base_ + "/first", t.base_ + "/moved"); }, "moved",
         "moved/bin/spark", "moved/bin/kestrel"},
        {"a reinstall points a demo link elsewhere",
         [](DriveLinksTest& t) {
             std::ofstream(t.Program("first", "spark2")) << "#!/bin/sh\n";
             t.Replace(t.Demo("first") + "/bin/spark.com", "../../../bin/spark2");
         },
         "first", "first/bin/spark2", "first/bin/kestrel"},
        {"the user replaced a link and removed another",
         [](DriveLinksTest& t) {
             t.Replace(t.C("bin/spark.com"), "/bin/true");
             fs::remove(t.C("kestrel/kestrel.exe"));
         },
         "first", "/bin/true", ""},
        {"the user put back the demo drive's own link",
         [](DriveLinksTest& t) { t.Replace(t.C("bin/spark.com"), "../../../bin/spark"); }, "first",
         "first/bin/spark", "first/bin/kestrel"},
        {"a link removed, and put back from the demo drive after a start",
         [](DriveLinksTest& t) {
             fs::remove(t.C("kestrel/kestrel.exe"));
             t.FollowPastCoarseClock("first");
             fs::create_symlink("../../../bin/kestrel", t.C("kestrel/kestrel.exe"));
         },
         "first", "first/bin/spark", "first/bin/kestrel"},
        {"a user's program of the same name went away",
         [](DriveLinksTest& t) {
             fs::create_directories(t.base_ + "/mine");
             std::ofstream(t.base_ + "/mine/spark") << "#!/bin/sh\n";
             t.Replace(t.C("bin/spark.com"), t.base_ + "/mine/spark");
             t.FollowPastCoarseClock("first");
             fs::remove(t.base_ + "/mine/spark");
         },
         "first", "first/bin/spark", "first/bin/kestrel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        FollowPastCoarseClock("first");
        ASSERT_EQ(Link("bin/spark.com"), Program("first", "spark"));
        c.change(*this);
        ASSERT_TRUE(Follow(c.tree));
        auto in_base = [&](const std::string& want) {
            return want.empty() || want[0] == '/' ? want : base_ + "/" + want;
        };
        EXPECT_EQ(Link("bin/spark.com"), in_base(c.spark));
        EXPECT_EQ(Link("kestrel/kestrel.exe"), in_base(c.kestrel));
    }
}

TEST_F(DriveLinksTest, AStartThatFindsNothingChangedWritesNothing) {
    FollowPastCoarseClock("first");
    const std::string record = base_ + "/root/links.txt";
    struct stat record_before, record_after, link_before, link_after;
    ASSERT_EQ(stat(record.c_str(), &record_before), 0);
    ASSERT_EQ(lstat(C("bin/spark.com").c_str(), &link_before), 0);
    ASSERT_TRUE(Follow("first"));
    ASSERT_EQ(stat(record.c_str(), &record_after), 0);
    ASSERT_EQ(lstat(C("bin/spark.com").c_str(), &link_after), 0);
    EXPECT_EQ(record_after.st_ino, record_before.st_ino);
    EXPECT_EQ(link_after.st_ino, link_before.st_ino);
    // A record cut short in what the last start saw is not trusted: the
    // next start walks both trees, and finds the link it no longer names.
    std::ifstream in(record);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t line = text.find(" kestrel/kestrel.exe\n", text.find("\nL "));
    ASSERT_NE(line, std::string::npos) << text;
    fs::resize_file(record, line);
    Replace(C("kestrel/kestrel.exe"), "../../../bin/kestrel");
    ASSERT_TRUE(Follow("first"));
    EXPECT_EQ(Link("kestrel/kestrel.exe"), Program("first", "kestrel"));
}

} // namespace
