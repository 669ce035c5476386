/*
 * Checks reading through File and the replacing of whole files through ReplacingFile, on real
 * files in a temporary folder. A replacing write goes Begin, Write, Commit: the bytes collect in a
 * temporary beside the target, and the target changes only at Commit. Several tests count the
 * folder's entries at the end, which shows whether a temporary was left behind. Others keep a
 * writer open to stand for a live one and store plain ".partial" files to stand for those of
 * killed writers.
 */
#include "common/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/file_system.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using testing_support::Contents;
using testing_support::Store;

// Counts files and folders directly inside, without descending, so a forgotten temporary shows up
// as one entry too many.
size_t EntriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(File, ReadsExactlyAndSaysWhenAFileEndsEarly) {
    TempDir dir;
    Store(dir.Path() / "five", "12345");
    varnex::File file;
    ASSERT_TRUE(file.Open(dir.File(L"five"), varnex::FileAccess::Read));
    int64_t length = 0;
    ASSERT_TRUE(file.Length(length));
    EXPECT_EQ(length, 5);
    char bytes[4] = {};
    ASSERT_TRUE(file.Read(bytes, 3));
    EXPECT_EQ(std::string(bytes, 3), "123");
    // Three of the five bytes are gone, so two remain. Asking for three must fail rather than hand
    // back a shorter piece as a success.
    const auto shortRead = file.Read(bytes, 3);
    EXPECT_FALSE(shortRead);
    EXPECT_NE(shortRead.reason.find(L"ends early"), std::wstring::npos) << shortRead.reason;
}

TEST(File, OpeningAMissingFileNamesIt) {
    TempDir dir;
    varnex::File file;
    const auto opened = file.Open(dir.File(L"absent"), varnex::FileAccess::Read);
    // The result converts to false and carries the reason as text, which has to contain the file's
    // name to be of use in a message.
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.reason.find(L"absent"), std::wstring::npos) << opened.reason;
}

TEST(File, NamesOutsideAsciiWork) {
    TempDir dir;
    // Built by hand: the library's own path conversion depends on the C locale.
    const std::wstring name = dir.Path().wstring() + L"/\u6570\u636e \u00e9.bin";
    ASSERT_TRUE(varnex::WriteWholeFile(name, "xyz", 3));
    EXPECT_TRUE(varnex::Exists(name));
    EXPECT_FALSE(varnex::IsFolder(name));
    // The same name as UTF-8 bytes: U+6570 is E6 95 B0, U+636E is E6 8D AE and U+00E9 is C3 A9.
    // This checks the name on disk without going through the library's conversion.
    EXPECT_TRUE(fs::exists(dir.Path() / "\xE6\x95\xB0\xE6\x8D\xAE \xC3\xA9.bin"));
    EXPECT_TRUE(varnex::IsFolder(dir.File(L"")));
    varnex::File file;
    ASSERT_TRUE(file.Open(name, varnex::FileAccess::Read));
    char bytes[3];
    ASSERT_TRUE(file.Read(bytes, 3));
    EXPECT_EQ(std::string(bytes, 3), "xyz");
}

TEST(ReplacingFile, ReplacesALongerTargetWholeAndLeavesNothingElse) {
    TempDir dir;
    Store(dir.Path() / "target", std::string(1000, 'o'));
    // Three bytes replace a thousand. Written over the old file in place, they would leave 997 old
    // bytes behind them.
    ASSERT_TRUE(varnex::WriteWholeFile(dir.File(L"target"), "new", 3));
    EXPECT_EQ(Contents(dir.Path() / "target"), "new");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(ReplacingFile, AnAbandonedWriteLeavesTheTargetAsItWas) {
    TempDir dir;
    Store(dir.Path() / "target", "precious");
    {
        // The inner scope ends this writer without a Commit, and its destructor has to remove the
        // temporary.
        varnex::ReplacingFile file;
        ASSERT_TRUE(file.Begin(dir.File(L"target")));
        ASSERT_TRUE(file.Write("half", 4));
        EXPECT_EQ(Contents(dir.Path() / "target"), "precious");
    }
    EXPECT_EQ(Contents(dir.Path() / "target"), "precious");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Writers at work on one target at the same time each write a temporary file of their own, and
// neither touches the other's: each finished file lands whole.
TEST(ReplacingFile, StepsAroundATemporaryThatALiveWriterHolds) {
    TempDir dir;
    varnex::ReplacingFile first;
    ASSERT_TRUE(first.Begin(dir.File(L"target")));
    ASSERT_TRUE(first.Write("first", 5));
    // Begins while the first writer still holds the usual temporary name, so it has to pick
    // another one.
    varnex::ReplacingFile second;
    ASSERT_TRUE(second.Begin(dir.File(L"target")));
    EXPECT_NE(second.TemporaryPath(), first.TemporaryPath());
    ASSERT_TRUE(second.Write("second", 6));
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(Contents(dir.Path() / "target"), "first");
    // Both commits succeed and the later one decides the content, whichever writer began first.
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(Contents(dir.Path() / "target"), "second");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// What writers killed midway left (temporaries nobody holds) is reused or removed by the next
// write to the same target; a live writer's temporary among them is left alone.
TEST(ReplacingFile, TheNextWriteClearsWhatKilledWritersLeft) {
    TempDir dir;
    varnex::ReplacingFile live;
    // Longer than what is written later, so any old bytes kept when the name is reused would show
    // in the final content.
    Store(dir.Path() / "target.partial", std::string(5000, 'k'));
    ASSERT_TRUE(live.Begin(dir.File(L"target")));  // takes the killed writer's name
    EXPECT_EQ(fs::path(live.TemporaryPath()).filename(), "target.partial");
    ASSERT_TRUE(live.Write("live", 4));
    Store(dir.Path() / "target.1.partial", "killed");
    Store(dir.Path() / "target.2.partial", "killed too");
    // This writer finds "target.partial" held by the live one and must pass over it, yet clear
    // both numbered leftovers, whether by reusing or removing them.
    ASSERT_TRUE(varnex::WriteWholeFile(dir.File(L"target"), "new", 3));
    EXPECT_EQ(Contents(dir.Path() / "target"), "new");
    EXPECT_FALSE(fs::exists(dir.Path() / "target.2.partial"));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);  // the target and the live writer's temporary
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Contents(dir.Path() / "target"), "live");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Temporaries that killed writers left in a folder, among files of every other kind.
TEST(ReplacingFile, LeftTemporariesOfAFolderGoAndNothingElse) {
    TempDir dir;
    Store(dir.Path() / "a.bmp", "picture");
    Store(dir.Path() / "b.bmp.partial", "killed");
    // Shares the word but not the ".partial" ending, so it isn't a temporary and has to survive.
    Store(dir.Path() / "partial", "a file of its own");
    varnex::ReplacingFile live;
    ASSERT_TRUE(live.Begin(dir.File(L"c.bmp")));
    varnex::RemoveLeftTemporaries(dir.File(L""));
    EXPECT_FALSE(fs::exists(dir.Path() / "b.bmp.partial"));
    EXPECT_TRUE(fs::exists(live.TemporaryPath()));
    // What stays is a.bmp, the file named partial, and the live writer's temporary for c.bmp,
    // which hasn't been committed.
    EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

TEST(ReplacingFile, RefusesTargetsThatCannotBeFiles) {
    TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    Store(dir.Path() / "plain", "x");
    const std::wstring targets[] = {
        dir.File(L"folder"), dir.File(L"missing/target"),
        dir.File(L"plain/target"),  // a file where a folder should be
    };
    for (const auto& target : targets) {
        varnex::ReplacingFile file;
        const auto begun = file.Begin(target);
        EXPECT_FALSE(begun) << fs::path(target);
        // The whole path as the caller gave it must appear in the reason, not only its last part.
        EXPECT_NE(begun.reason.find(target), std::wstring::npos) << fs::path(begun.reason);
    }
    // Only "folder" and "plain" remain: a refused Begin leaves no temporary and doesn't create the
    // absent parent folder.
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
    EXPECT_EQ(Contents(dir.Path() / "plain"), "x");
}

}  // namespace
