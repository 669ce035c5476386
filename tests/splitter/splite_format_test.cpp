// The piece and index files byte for byte, as other copies of the splitter read and write them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "splite_fixture.h"
#include "splitter/splite.h"
#include "support/temp_dir.h"

namespace {

using namespace splite_testing;
using testing_support::TempDir;

// The minus sign does not count towards the three digits, so -5 becomes -005. 2147483648 is one
// past the 32-bit maximum and must come out without wrapping.
TEST(SpliteNames, NumbersHaveAtLeastThreeDigits) {
    const struct {
        int64_t number;
        const wchar_t* name;
    } cases[] = {
        {0, L"P.000"},       {7, L"P.007"},   {42, L"P.042"},
        {99, L"P.099"},      {123, L"P.123"}, {1000, L"P.1000"},
        {32766, L"P.32766"}, {-5, L"P.-005"}, {2147483648LL, L"P.2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(splite::PieceName(L"P", c.number), c.name);
    EXPECT_EQ(splite::IndexName(L"C:\\d\\f.zip"), L"C:\\d\\f.zip.tpl");
}

// Seven bytes at a piece size of 3 give pieces of 3, 3 and 1.
TEST(SpliteFormat, PiecesAndIndexHoldExactlyTheirRecords) {
    TempDir dir;
    Store(dir.Path() / "f.bin", "ABCDEFG");
    const std::wstring source = dir.File(L"f.bin");
    ASSERT_TRUE(splite::SplitFile(source, 0, 3));

    // Spelled out by hand so that PieceBytes is not checked only against itself: a 2-byte 1, the
    // 4-byte count 3, a 4-byte 1, the data, then the count again, 17 bytes in all. The length is
    // passed because the text contains zero bytes, and the literal is broken before "ABC" because
    // those letters are hex digits that would extend the \x00 escape.
    EXPECT_EQ(Contents(dir.Path() / "f.bin.000"),
              std::string("\x01\x00\x03\x00\x00\x00\x01\x00\x00\x00"
                          "ABC\x03\x00\x00\x00",
                          17));
    EXPECT_EQ(Contents(dir.Path() / "f.bin.001"), PieceBytes("DEF"));
    EXPECT_EQ(Contents(dir.Path() / "f.bin.002"),
              std::string("\x01\x00\x01\x00\x00\x00\x01\x00\x00\x00G\x01\x00\x00\x00", 15));

    const std::string path = (dir.Path() / "f.bin").string();
    // The index records the file length 7, the source path, 3 pieces and the first number 0.
    EXPECT_EQ(Contents(dir.Path() / "f.bin.tpl"), IndexBytes(7, path, 3, 0));
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"f.bin", "f.bin.000", "f.bin.001", "f.bin.002", "f.bin.tpl"}));
}

// The index keeps the path as it was given, relative ones included.
TEST(SpliteFormat, AnEightBytePathMakesATwentyByteIndex) {
    TempDir dir;
    fs::create_directory(dir.Path() / "ab");
    Store(dir.Path() / "ab" / "c.bin", Pattern(30));
    const fs::path before = fs::current_path();
    // The relative path only resolves from here. The old folder is restored before the assertion,
    // since a failing ASSERT returns at once and would leave the process in the temporary folder.
    fs::current_path(dir.Path());
    const auto split = splite::SplitFile(L"ab/c.bin", -2, 10);
    fs::current_path(before);
    ASSERT_TRUE(split) << fs::path(split.reason);

    const std::string index = Contents(dir.Path() / "ab" / "c.bin.tpl");
    // Thirty bytes at 10 make pieces -2, -1 and 0. The index takes 4 + 2 + 8 + 2 + 4 = 20 bytes,
    // the 8 being the path "ab/c.bin".
    EXPECT_EQ(index, IndexBytes(30, "ab/c.bin", 3, -2));
    EXPECT_EQ(index.size(), 20u);
    EXPECT_TRUE(fs::exists(dir.Path() / "ab" / "c.bin.-002"));
    EXPECT_TRUE(fs::exists(dir.Path() / "ab" / "c.bin.000"));
}

// Files written elsewhere, even over longer earlier files without cutting them, join as their
// records say.
TEST(SpliteFormat, JoinReadsRecordsWrittenByOthers) {
    TempDir dir;
    const std::string path = (dir.Path() / "orig.dat").string();
    // The record's own count ends the data, so the bytes after it must not reach the output.
    Store(dir.Path() / "orig.dat.005", PieceBytes("Hello, ") + "stale bytes");
    Store(dir.Path() / "orig.dat.006", PieceBytes("world"));
    Store(dir.Path() / "orig.dat.007", PieceBytes("!"));
    // 13 is the sum of the pieces, 7 + 5 + 1, and numbering starts at 5. The index name x.tpl
    // shares nothing with orig.dat, so the pieces must be found through the stored path.
    Store(dir.Path() / "x.tpl", IndexBytes(13, path, 3, 5) + "old tail");

    ASSERT_TRUE(splite::JoinFile(dir.File(L"x.tpl"), 0, dir.File(L"joined")));
    EXPECT_EQ(Contents(dir.Path() / "joined"), "Hello, world!");
}

}  // namespace
