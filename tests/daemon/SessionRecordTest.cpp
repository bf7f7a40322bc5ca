/*
 * Drives the boot record through real files and through its text form. The tests that touch the
 * disk each own a temporary directory, so they share no state. A SessionRecord holds on to a path
 * rather than to what it has read: the same const object sees files, links and directories that a
 * test puts in place between two calls. load hands back the raw text or nullopt, save reports
 * refusal as false, and parse and format convert between that text and an identifier with its
 * masks.
 */
#include "daemon/SessionRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavlin;

namespace {

// mkdtemp replaces the X's in the buffer it is given, so the name is a writable array and not a
// string literal. Declare this before anything that uses the directory, since the tree goes when
// it leaves scope.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char name[] = "/tmp/tavlin-record-XXXXXX";
        path = mkdtemp(name);
    }
    // remove_all deletes symbolic links themselves and does not descend through them, so the links
    // made by these tests cannot widen what is removed.
    ~TempDir() { std::filesystem::remove_all(path); }
};

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so
// comparing with 0600 also fails on a stray special bit. If stat fails, the expectation is
// recorded and the zeroed info yields 0.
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
    // The parent directory does not exist yet, so the first save has to create it as well as the
    // file.
    const auto file = dir.path / "tavlin" / "app.tavlin.power.session";
    const SessionRecord record(file.string());
    EXPECT_EQ(record.load(), std::nullopt);
    record.clear(); // no file: nothing happens

    // Saved without masks, the text is the bare identifier, which parse reads as all masks being
    // ours.
    record.save("0f1e2d3c-aaaa");
    EXPECT_EQ(record.load(), "0f1e2d3c-aaaa");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    // The temporary sits beside the record under the same name plus ".tmp"; a finished save must
    // not leave it there.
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
    // The unnamed stream creates the file and closes it at the end of the statement, before load
    // opens it. An empty file gives an empty string, where a missing one gives nullopt.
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
    // The link occupies the very name that save uses for its temporary. Opening it for writing
    // without care would overwrite the file it points to.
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
    // The target is a readable file holding "untouched", so nullopt can only come from refusing
    // the link itself.
    std::filesystem::create_symlink(elsewhere, file);
    EXPECT_EQ(record.load(), std::nullopt);
}

TEST(SessionRecord, FormatAndParse)
{
    // Each row is checked in both directions, so it may hold only text that format itself would
    // write. Input that is merely tolerated belongs in the checks after the loop.
    struct Case {
        const char* name;
        std::string text;
        SessionRecord::Contents contents;
    };
    // The bare word matters: "boot" alone means every mask is ours, while "boot\nmasks" with no
    // names means none is. If format dropped the word for an empty list, reading it back would
    // claim all of them.
    const Case cases[] = {
        {"all targets: the identifier alone", "boot", {"boot", OwnMasks::everything()}},
        {"some targets", "boot\nmasks hibernate.target suspend.target",
         {"boot", {false, {"hibernate.target", "suspend.target"}}}},
        {"none of them", "boot\nmasks", {"boot", {}}},
        {"empty identifier", "\nmasks sleep.target", {"", {false, {"sleep.target"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SessionRecord::parse(c.text), c.contents) << c.name;
        EXPECT_EQ(SessionRecord::format(c.contents.boot, c.contents.masks), c.text) << c.name;
    }
    // Anything else is an identifier of the old form, untrimmed, whose masks are all ours.
    for (const std::string text : {"boot\n", "boot\nmask sleep.target", "boot\nmasks  sleep.target",
                                   "boot\nmasks sleep.target ", "boot\nmasks a/b", "", "boot\nother"}) {
        // One flaw in the second line turns the whole text into the identifier. "boot\nmasks
        // sleep.target" has two spaces, so boot becomes that entire string, newline included, and
        // the masks become everything. The empty text goes the same way.
        EXPECT_EQ(SessionRecord::parse(text), (SessionRecord::Contents{text, OwnMasks::everything()})) << text;
    }
    // A hand-edited record naming other units: only the sleep targets among them can be ours.
    EXPECT_EQ(SessionRecord::parse("boot\nmasks ssh.service suspend.target getty@tty1.service"),
              (SessionRecord::Contents{"boot", {false, {"suspend.target"}}}));
    // The line is well formed, so it does not fall back to the old form: filtering out the foreign
    // unit leaves an empty list, which means none, not everything.
    EXPECT_EQ(SessionRecord::parse("boot\nmasks dbus.service"), (SessionRecord::Contents{"boot", {}}));
}

TEST(SessionRecord, SaveGivesBackItsOwnMasks)
{
    TempDir dir;
    const SessionRecord record((dir.path / "tavlin" / "record").string());
    // load returns the stored text unparsed, so the masks show up as the second line that format
    // writes.
    ASSERT_TRUE(record.save("boot", {false, {"suspend.target"}}));
    EXPECT_EQ(record.load(), "boot\nmasks suspend.target");
}

TEST(SessionRecord, OnlyARegularFileIsARecordAndReadingNeverBlocks)
{
    TempDir dir;
    const auto file = dir.path / "record";
    // Opening a FIFO for reading normally waits for a writer, and there is none here. A load that
    // opened it in the plain way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(SessionRecord(file.string()).load(), std::nullopt);
    std::filesystem::remove(file);
    // A directory can be opened read-only, so a successful open is not proof enough that a record
    // is there.
    std::filesystem::create_directory(file);
    EXPECT_EQ(SessionRecord(file.string()).load(), std::nullopt);
}

TEST(SessionRecord, DirectoryIsMadePrivateOrRefused)
{
    TempDir dir;
    const auto directory = dir.path / "tavlin";
    const SessionRecord record((directory / "record").string());
    std::filesystem::create_directory(directory);
    // The mode is set explicitly because the one create_directory gives depends on the umask.
    chmod(directory.c_str(), 0755);
    EXPECT_TRUE(record.save("boot"));
    EXPECT_EQ(modeOf(directory), 0700u) << "ours but open to others: made private";

    std::filesystem::remove_all(directory);
    // The link leads to a real, usable directory, so the refusal has to come from the link and not
    // from a missing target.
    std::filesystem::create_directory(dir.path / "elsewhere");
    std::filesystem::create_directory_symlink(dir.path / "elsewhere", directory);
    EXPECT_FALSE(record.save("boot")) << "a link is not followed";

    // remove takes away only the link; the directory behind it stays.
    std::filesystem::remove(directory);
    std::ofstream(directory) << "a file";
    EXPECT_FALSE(record.save("boot")) << "not a directory";

    // Giving a directory to another user needs root, so this last case is skipped in ordinary
    // runs. Root could write there regardless of the mode, which means the refusal must come from
    // checking the owner.
    if (geteuid() == 0) {
        std::filesystem::remove(directory);
        std::filesystem::create_directory(directory);
        ASSERT_EQ(chown(directory.c_str(), 65533, 65533), 0);
        EXPECT_FALSE(record.save("boot")) << "someone else's directory";
        EXPECT_FALSE(std::filesystem::exists(directory / "record"));
    }
}
