#include "daemon/SessionRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace tavlin;

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char name[] = "/tmp/tavlin-record-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

} // namespace

TEST(SessionRecord, SaveLoadClear)
{
    TempDir dir;
    const auto file = dir.path / "tavlin" / "app.tavlin.power.session";
    const SessionRecord record(file.string());
    EXPECT_EQ(record.load(), std::nullopt);
    record.clear(); // no file: nothing happens

    record.save("0f1e2d3c-aaaa");
    EXPECT_EQ(record.load(), "0f1e2d3c-aaaa");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    record.save("second");
    EXPECT_EQ(record.load(), "second") << "replaced, not appended";

    record.clear();
    EXPECT_EQ(record.load(), std::nullopt);
}

TEST(SessionRecord, EmptyFileIsAPresentRecordAndTextIsNotTrimmed)
{
    TempDir dir;
    const auto file = dir.path / "record";
    const SessionRecord record(file.string());
    std::ofstream(file).flush();
    EXPECT_EQ(record.load(), "");
    std::ofstream(file) << "boot\n";
    EXPECT_EQ(record.load(), "boot\n");
}

TEST(SessionRecord, SaveReplacesALeftoverTemporaryAndDoesNotFollowLinks)
{
    TempDir dir;
    const auto file = dir.path / "record";
    const auto elsewhere = dir.path / "elsewhere";
    std::ofstream(elsewhere) << "untouched";
    std::filesystem::create_symlink(elsewhere, file.string() + ".tmp");
    const SessionRecord record(file.string());
    record.save("boot");
    EXPECT_EQ(record.load(), "boot");
    std::ifstream in(elsewhere);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "untouched");

    // A record that is a link is not read through.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(elsewhere, file);
    EXPECT_EQ(record.load(), std::nullopt);
}
