#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using testing_support::Contents;

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Mixed with reads and writes of their own, the copied bytes land exactly where the files stand,
// and both files stand right behind them afterwards.
TEST(FileCopy, AppendsTheBytesThatFollowTheSourcesPositionAndKeepsBothPositions) {
    TempDir dir;
    const std::string source = Pattern(300001);
    std::ofstream(dir.Path() / "source", std::ios::binary) << source;
    std::vector<uint8_t> buffer(4096);
    varnex::File in;
    ASSERT_TRUE(in.Open(dir.File(L"source"), varnex::FileAccess::Read));
    varnex::ReplacingFile out;
    ASSERT_TRUE(out.Begin(dir.File(L"target")));
    char head[10];
    ASSERT_TRUE(in.Read(head, sizeof(head)));
    ASSERT_TRUE(out.Write("<", 1));
    ASSERT_TRUE(out.CopyFrom(in, 250000, buffer));
    char next[3];
    ASSERT_TRUE(in.Read(next, sizeof(next)));
    ASSERT_TRUE(out.Write(next, sizeof(next)));
    ASSERT_TRUE(out.Write(">", 1));
    ASSERT_TRUE(out.Commit());
    // Appended piece by piece: GCC 12 at -O3 takes `"<" + std::string` for an overlapping copy
    // and stops the optimised build with a false -Wrestrict.
    std::string expected = "<";
    expected.append(source, 10, 250000).append(source, 250010, 3).append(">");
    EXPECT_EQ(Contents(dir.Path() / "target"), expected);
}

TEST(FileCopy, ASourceThatEndsEarlyFails) {
    TempDir dir;
    std::ofstream(dir.Path() / "short", std::ios::binary) << Pattern(1000);
    std::vector<uint8_t> buffer(256);
    varnex::File in;
    ASSERT_TRUE(in.Open(dir.File(L"short"), varnex::FileAccess::Read));
    varnex::ReplacingFile out;
    ASSERT_TRUE(out.Begin(dir.File(L"target")));
    const auto copied = out.CopyFrom(in, 1001, buffer);
    EXPECT_FALSE(copied);
    EXPECT_NE(copied.reason.find(L"ends early"), std::wstring::npos) << copied.reason;
}

}  // namespace
