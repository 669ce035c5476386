/*
 * Exercises splitting from the accepted sizes through refusals to a failure halfway. Successful
 * splits are compared piece by piece with slices of the source, and several are joined again to
 * prove the round trip. Refused ones must give a reason and leave the folder listing as it was,
 * while a failure after writing has begun must also clean up what it wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "splite_fixture.h"
#include "splitter/splite.h"
#include "support/temp_dir.h"

namespace {

using namespace splite_testing;
using testing_support::TempDir;

std::wstring Wide(const fs::path& path) {
    return path.wstring();
}

// Each piece carries 14 bytes besides its data: a 10-byte head and a 4-byte count at the end. Full
// pieces are therefore 1,024,576 + 14 = 1,024,590 bytes, and the last is 3,000,000 - 2 * 1,024,576
// = 950,848 plus 14, or 950,862.
TEST(SplitFile, ThreeMillionBytesAtTheWindowsDefaultSize) {
    TempDir dir;
    const std::string source = Pattern(3'000'000);
    Store(dir.Path() / "P", source);
    ASSERT_TRUE(splite::SplitFile(dir.File(L"P"), 0, 1024576));

    EXPECT_EQ(fs::file_size(dir.Path() / "P.000"), 1'024'590u);
    EXPECT_EQ(fs::file_size(dir.Path() / "P.001"), 1'024'590u);
    EXPECT_EQ(fs::file_size(dir.Path() / "P.002"), 950'862u);
    EXPECT_EQ(Contents(dir.Path() / "P.002"), PieceBytes(source.substr(2 * 1024576)));
    EXPECT_EQ(Contents(dir.Path() / "P.tpl"),
              IndexBytes(3'000'000, (dir.Path() / "P").string(), 3, 0));

    ASSERT_TRUE(splite::JoinFile(dir.File(L"P.tpl"), 0, dir.File(L"copy")));
    EXPECT_EQ(Contents(dir.Path() / "copy"), source);
}

// Every row is split from number 0, checked piece by piece and joined again.
TEST(SplitFile, PieceSizesAtTheEdges) {
    const struct {
        size_t length;
        int32_t pieceSize;
        std::vector<size_t> pieces;
    } cases[] = {
        {2000, 1000, {1000, 1000}},  // a multiple ends with a full piece
        {12, 10, {10, 2}},           // the smallest file that splits
        {5, 1, {1, 1, 1, 1, 1}},
        {3, 1, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes at " << c.pieceSize);
        TempDir dir;
        const std::string source = Pattern(c.length);
        Store(dir.Path() / "s", source);
        ASSERT_TRUE(splite::SplitFile(dir.File(L"s"), 0, c.pieceSize));

        std::set<std::string> expectedNames = {"s", "s.tpl"};
        size_t offset = 0;
        for (size_t j = 0; j < c.pieces.size(); ++j) {
            // Pads to three digits for numbers up to 99, which is enough for the piece counts in
            // the table.
            const std::string name = "s." + std::string(j < 10 ? "00" : "0") + std::to_string(j);
            expectedNames.insert(name);
            EXPECT_EQ(Contents(dir.Path() / name), PieceBytes(source.substr(offset, c.pieces[j])));
            offset += c.pieces[j];
        }
        // The exact set of names also rules out an extra empty piece after a length that is a
        // multiple of the piece size.
        EXPECT_EQ(Names(dir.Path()), expectedNames);
        ASSERT_TRUE(splite::JoinFile(dir.File(L"s.tpl"), 0, dir.File(L"j")));
        EXPECT_EQ(Contents(dir.Path() / "j"), source);
    }
}

// A file needs at least pieceSize + 2 bytes: at 10, a length of 12 splits and 11 does not. The
// length is judged first, so 1 byte at size 0 is called too small, while 5 bytes at size 0 get
// past that and fail on the size. 32,768 pieces are one more than the index's signed 16-bit count
// can hold.
TEST(SplitFile, RefusalsTouchNoFile) {
    const struct {
        size_t length;
        int32_t pieceSize;
        const wchar_t* reason;  // part of the reason
    } cases[] = {
        {11, 10, L"File Is Too Small"},  // pieceSize + 1 is refused too
        {1024577, 1024576, L"File Is Too Small"},
        {0, 1, L"File Is Too Small"},
        {1, 0, L"File Is Too Small"},
        {5, 0, L"not above 0"},
        {5, -3, L"not above 0"},
        {32768, 1, L"32,768 pieces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes at " << c.pieceSize);
        TempDir dir;
        Store(dir.Path() / "s", Pattern(c.length));
        const auto split = splite::SplitFile(dir.File(L"s"), 0, c.pieceSize);
        EXPECT_FALSE(split);
        EXPECT_NE(split.reason.find(c.reason), std::wstring::npos) << fs::path(split.reason);
        // Only the source may remain, so neither a piece nor an index was started.
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"s"});
    }
}

TEST(SplitFile, BadSourcesGiveReasons) {
    TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    // Sparse: one byte more than the index can describe, without writing two gigabytes.
    { std::ofstream(dir.Path() / "huge"); }
    // 2,147,483,648 is one above the largest signed 32-bit value, the type of the index's length
    // field.
    fs::resize_file(dir.Path() / "huge", 2147483648u);

    const struct {
        std::wstring path;
        const wchar_t* reason;
    } cases[] = {
        {dir.File(L"absent"), L"absent"},
        {dir.File(L"folder"), L"folder"},
        {L"", L"no file"},
        {dir.File(L"huge"), L"2,147,483,647"},
    };
    // The piece size is valid in each call, so the refusal can only come from the source path or
    // its length.
    for (const auto& c : cases) {
        const auto split = splite::SplitFile(c.path, 0, 1024576);
        EXPECT_FALSE(split) << fs::path(c.path);
        EXPECT_NE(split.reason.find(c.reason), std::wstring::npos) << fs::path(split.reason);
    }
    // Compared once after all the calls, so a stray file from any of them shows.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"folder", "huge"}));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

// Numbering starts at 999 and the pieces hold 10, 10 and 5 bytes. The names grow from three digits
// to four within one split, and the join has to follow them across that change.
TEST(SplitFile, TheThousandAndFirstPieceHasFourDigits) {
    TempDir dir;
    const std::string source = Pattern(25);
    Store(dir.Path() / "s", source);
    ASSERT_TRUE(splite::SplitFile(dir.File(L"s"), 999, 10));
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"s", "s.999", "s.1000", "s.1001", "s.tpl"}));
    EXPECT_EQ(Contents(dir.Path() / "s.1000"), PieceBytes(source.substr(10, 10)));
    ASSERT_TRUE(splite::JoinFile(dir.File(L"s.tpl"), 0, dir.File(L"j")));
    EXPECT_EQ(Contents(dir.Path() / "j"), source);
}

// The new pieces take 24 and 19 bytes where 5000 stood, and the index is shorter than 700 as well.
// Whole-file comparison would show any old tail.
TEST(SplitFile, LongerEarlierPiecesAndIndexAreCut) {
    TempDir dir;
    const std::string source = Pattern(25);
    Store(dir.Path() / "s", source);
    Store(dir.Path() / "s.000", Pattern(5000));
    Store(dir.Path() / "s.002", Pattern(5000));
    Store(dir.Path() / "s.tpl", Pattern(700));
    ASSERT_TRUE(splite::SplitFile(dir.File(L"s"), 0, 10));
    EXPECT_EQ(Contents(dir.Path() / "s.000"), PieceBytes(source.substr(0, 10)));
    EXPECT_EQ(Contents(dir.Path() / "s.002"), PieceBytes(source.substr(20)));
    EXPECT_EQ(Contents(dir.Path() / "s.tpl"), IndexBytes(25, (dir.Path() / "s").string(), 3, 0));
}

// A failure takes back the pieces completed before it and the index of an earlier split, whose
// pieces it replaced: nothing is left that a join could mistake for a split of the file.
TEST(SplitFile, AFailureMidwayTakesBackItsPiecesAndWritesNoIndex) {
    TempDir dir;
    const std::string source = Pattern(25);
    Store(dir.Path() / "s", source);
    // This is the very index a successful split would write, so its absence at the end shows that
    // it was removed rather than left unwritten.
    Store(dir.Path() / "s.tpl", IndexBytes(25, (dir.Path() / "s").string(), 3, 0));
    // A folder of that name blocks the second piece, so the failure comes after s.000 has been
    // completed.
    fs::create_directory(dir.Path() / "s.001");  // a piece that cannot be written
    const auto split = splite::SplitFile(dir.File(L"s"), 0, 10);
    EXPECT_FALSE(split);
    EXPECT_NE(split.reason.find(Wide(dir.Path() / "s.001")), std::wstring::npos)
        << fs::path(split.reason);
    // One piece was finished before the failure, hence the singular wording.
    EXPECT_NE(split.reason.find(L"the piece written before was removed"), std::wstring::npos)
        << fs::path(split.reason);
    // s.000 and the old index are gone, while the folder that blocked the split is not the
    // splitter's own and stays.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"s", "s.001"}));
    EXPECT_EQ(Contents(dir.Path() / "s"), source);
}

}  // namespace
