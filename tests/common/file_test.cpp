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
    const auto shortRead = file.Read(bytes, 3);
    EXPECT_FALSE(shortRead);
    EXPECT_NE(shortRead.reason.find(L"ends early"), std::wstring::npos) << shortRead.reason;
}

TEST(File, OpeningAMissingFileNamesIt) {
    TempDir dir;
    varnex::File file;
    const auto opened = file.Open(dir.File(L"absent"), varnex::FileAccess::Read);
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
    ASSERT_TRUE(varnex::WriteWholeFile(dir.File(L"target"), "new", 3));
    EXPECT_EQ(Contents(dir.Path() / "target"), "new");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(ReplacingFile, AnAbandonedWriteLeavesTheTargetAsItWas) {
    TempDir dir;
    Store(dir.Path() / "target", "precious");
    {
        varnex::ReplacingFile file;
        ASSERT_TRUE(file.Begin(dir.File(L"target")));
        ASSERT_TRUE(file.Write("half", 4));
        EXPECT_EQ(Contents(dir.Path() / "target"), "precious");
    }
    EXPECT_EQ(Contents(dir.Path() / "target"), "precious");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(ReplacingFile, StepsAroundAFileThatHoldsItsTemporaryName) {
    TempDir dir;
    Store(dir.Path() / "target.partial", "someone else's");
    ASSERT_TRUE(varnex::WriteWholeFile(dir.File(L"target"), "new", 3));
    EXPECT_EQ(Contents(dir.Path() / "target"), "new");
    EXPECT_EQ(Contents(dir.Path() / "target.partial"), "someone else's");
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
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
        EXPECT_NE(begun.reason.find(target), std::wstring::npos) << fs::path(begun.reason);
    }
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
    EXPECT_EQ(Contents(dir.Path() / "plain"), "x");
}

}  // namespace
