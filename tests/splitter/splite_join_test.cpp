/*
 * Exercises joining against a real split made anew for each scenario, so damage done in one cannot
 * reach the next. The successful joins compare the output with the source bytes kept in memory,
 * covering where pieces are looked up and which path is written. The failing ones check the reason
 * given and compare folder listings from before and after, so that a leftover or missing file
 * shows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "splite_fixture.h"
#include "splitter/splite.h"
#include "support/temp_dir.h"

namespace {

using namespace splite_testing;
using testing_support::TempDir;

// A fresh split of a 10,000-byte file "s" into three pieces of at most 4,000 bytes.
class SplitSet {
  public:
    // The pieces hold 4000, 4000 and 2000 bytes as s.000 to s.002, with the index in s.tpl.
    // ADD_FAILURE is used because a fatal assertion cannot return out of a constructor.
    SplitSet() : source_(Pattern(10'000)) {
        Store(dir_.Path() / "s", source_);
        const auto split = splite::SplitFile(dir_.File(L"s"), 0, 4000);
        if (!split) ADD_FAILURE() << fs::path(split.reason);
    }
    const fs::path& Folder() const { return dir_.Path(); }
    std::wstring File(const std::wstring& name) const { return dir_.File(name); }
    fs::path Path(const std::string& name) const { return dir_.Path() / name; }
    const std::string& Source() const { return source_; }
    // Builds an index that differs from the real one only in the length and piece count given, so
    // a case fails for that field alone. IndexWith(10'000, 3) would equal the one the split wrote.
    std::string IndexWith(int32_t length, int16_t pieces) const {
        return IndexBytes(length, Path("s").string(), pieces, 0);
    }

  private:
    TempDir dir_;
    // Kept in memory so that tests can delete or overwrite "s" and still compare against it.
    std::string source_;
};

// Only the index moves. The folder it lands in has no pieces, so the join succeeds only by
// following the path stored inside it.
TEST(JoinFile, FindsPiecesBesideTheStoredPathNotBesideTheIndex) {
    SplitSet set;
    TempDir elsewhere;
    fs::rename(set.Path("s.tpl"), elsewhere.Path() / "moved.tpl");
    ASSERT_TRUE(splite::JoinFile(elsewhere.File(L"moved.tpl"), 0, elsewhere.File(L"out")));
    EXPECT_EQ(Contents(elsewhere.Path() / "out"), set.Source());
}

TEST(JoinFile, CanWriteToTheStoredPath) {
    SplitSet set;
    // Without this the untouched source would satisfy the comparison below even if the join wrote
    // nothing.
    fs::remove(set.Path("s"));
    // The 1 selects the path stored in the index as the output; the other tests pass 0 to use the
    // third argument.
    ASSERT_TRUE(splite::JoinFile(set.File(L"s.tpl"), 1, L"ignored"));
    EXPECT_EQ(Contents(set.Path("s")), set.Source());
    EXPECT_FALSE(fs::exists(L"ignored"));
}

TEST(JoinFile, ALongerEarlierOutputIsCut) {
    SplitSet set;
    // Five times the length of the joined file, so any tail left uncut changes the comparison.
    Store(set.Path("out"), Pattern(50'000));
    ASSERT_TRUE(splite::JoinFile(set.File(L"s.tpl"), 0, set.File(L"out")));
    EXPECT_EQ(Contents(set.Path("out")), set.Source());
}

// The first piece is both input and output here, so its data must be read before the output takes
// its place.
TEST(JoinFile, TheOutputMayReplaceOneOfItsOwnPieces) {
    SplitSet set;
    ASSERT_TRUE(splite::JoinFile(set.File(L"s.tpl"), 0, set.File(L"s.000")));
    EXPECT_EQ(Contents(set.Path("s.000")), set.Source());
}

// Each case breaks a good set; the join must fail with a reason that points at the fault and
// leave the existing output file exactly as it was.
TEST(JoinFile, BrokenSetsFailAndDamageNothing) {
    // Each breakIt gets a complete set and spoils one thing. The figures follow from the sizes:
    // two counted pieces hold 2 * 4000 = 8,000 bytes, and a piece cut to 9 bytes falls short of
    // its 10-byte head.
    const struct {
        const char* what;
        std::function<void(const SplitSet&)> breakIt;
        std::wstring indexName;
        const wchar_t* reason;  // part of the reason
    } cases[] = {
        {"index missing", [](const SplitSet& s) { fs::remove(s.Path("s.tpl")); }, L"s.tpl",
         L"s.tpl"},
        {"empty index name", [](const SplitSet&) {}, L"", L"no index"},
        {"index is a folder", [](const SplitSet& s) { fs::create_directory(s.Path("dir.tpl")); },
         L"dir.tpl", L"folder"},
        {"index of random bytes", [](const SplitSet& s) { Store(s.Path("s.tpl"), Pattern(200)); },
         L"s.tpl", L"s.tpl"},
        {"index cut inside its head",
         [](const SplitSet& s) { Store(s.Path("s.tpl"), Contents(s.Path("s.tpl")).substr(0, 5)); },
         L"s.tpl", L"5 bytes long"},
        {"index cut before its piece count",
         [](const SplitSet& s) {
             const std::string index = Contents(s.Path("s.tpl"));
             // The index ends in a 2-byte piece count and a 4-byte first number, so dropping 5
             // bytes leaves half of the count.
             Store(s.Path("s.tpl"), index.substr(0, index.size() - 5));
         },
         L"s.tpl", L"runs past its end"},
        {"path length past the end",
         [](const SplitSet& s) {
             std::string index = Contents(s.Path("s.tpl"));
             // Bytes 4 and 5 are the path length, low byte first, after the 4-byte file length.
             // They now say 0x7FFF, or 32,767, far more than the index holds.
             index[4] = '\xFF', index[5] = '\x7F';
             Store(s.Path("s.tpl"), index);
         },
         L"s.tpl", L"runs past its end"},
        {"no pieces", [](const SplitSet& s) { Store(s.Path("s.tpl"), s.IndexWith(10'000, 0)); },
         L"s.tpl", L"counts 0 pieces"},
        {"negative piece count",
         [](const SplitSet& s) { Store(s.Path("s.tpl"), s.IndexWith(10'000, -1)); }, L"s.tpl",
         L"counts -1 pieces"},
        {"negative file length",
         [](const SplitSet& s) { Store(s.Path("s.tpl"), s.IndexWith(-1, 3)); }, L"s.tpl",
         L"length of -1"},
        {"more pieces counted than exist",
         [](const SplitSet& s) { Store(s.Path("s.tpl"), s.IndexWith(10'000, 4)); }, L"s.tpl",
         L"s.003"},
        {"fewer pieces counted than the length needs",
         [](const SplitSet& s) { Store(s.Path("s.tpl"), s.IndexWith(10'000, 2)); }, L"s.tpl",
         L"8,000 bytes"},
        {"file length other than the pieces hold",
         [](const SplitSet& s) { Store(s.Path("s.tpl"), s.IndexWith(10'001, 3)); }, L"s.tpl",
         L"10,001"},
        {"missing piece", [](const SplitSet& s) { fs::remove(s.Path("s.001")); }, L"s.tpl",
         L"s.001"},
        {"piece cut short", [](const SplitSet& s) { fs::resize_file(s.Path("s.002"), 2000); },
         L"s.tpl", L"cut short"},
        {"piece shorter than its head",
         [](const SplitSet& s) { fs::resize_file(s.Path("s.001"), 9); }, L"s.tpl", L"s.001"},
        {"header count and ByteCount disagree",
         [](const SplitSet& s) {
             std::string piece = Contents(s.Path("s.001"));
             // The last four bytes repeat the count, low byte first. Flipping the lowest bit turns
             // 4000 into 4001 while the head still says 4000.
             piece[piece.size() - 4] ^= 1;
             Store(s.Path("s.001"), piece);
         },
         L"s.tpl", L"s.001"},
        {"piece with two dimensions",
         [](const SplitSet& s) {
             std::string piece = Contents(s.Path("s.000"));
             // Low byte of the leading 16-bit field, which is 1 in a piece the splitter writes.
             piece[0] = 2;
             Store(s.Path("s.000"), piece);
         },
         L"s.tpl", L"s.000"},
        {"piece header counting more than the piece holds",
         [](const SplitSet& s) {
             std::string piece = Contents(s.Path("s.000"));
             // Second byte of the count that starts at offset 2: 0x0FA0 (4000) becomes 0x7FA0
             // (32,672), with only 4000 bytes of data present.
             piece[3] = 0x7F;
             Store(s.Path("s.000"), piece);
         },
         L"s.tpl", L"s.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SplitSet set;
        Store(set.Path("out"), "precious earlier output");
        c.breakIt(set);
        // Taken after the damage, so the comparison at the end sees only what the join itself
        // added or removed.
        const auto before = Names(set.Folder());
        // The empty name is passed as it stands, because putting it through File() would place it
        // under the set's folder.
        const auto joined = splite::JoinFile(c.indexName.empty() ? L"" : set.File(c.indexName), 0,
                                             set.File(L"out"));
        EXPECT_FALSE(joined);
        EXPECT_NE(joined.reason.find(c.reason), std::wstring::npos) << fs::path(joined.reason);
        EXPECT_EQ(Contents(set.Path("out")), "precious earlier output");
        EXPECT_EQ(Names(set.Folder()), before);
    }
}

// The set itself is intact, so each failure comes from the output path: empty, an existing folder,
// a missing parent, or a parent that is a file.
TEST(JoinFile, OutputsThatCannotBeWrittenFailAndLeaveNoFile) {
    SplitSet set;
    fs::create_directory(set.Path("folder"));
    const std::wstring outputs[] = {
        L"", set.File(L"folder"), set.File(L"missing/out"),
        set.File(L"s.000/out"),  // a file where a folder should be
    };
    const auto before = Names(set.Folder());
    for (const auto& output : outputs) {
        const auto joined = splite::JoinFile(set.File(L"s.tpl"), 0, output);
        EXPECT_FALSE(joined) << fs::path(output);
        EXPECT_FALSE(joined.reason.empty());
    }
    EXPECT_EQ(Names(set.Folder()), before);
    // The listing covers only the top level, so a file left inside the folder needs its own check.
    EXPECT_TRUE(fs::is_empty(set.Path("folder")));
}

}  // namespace
