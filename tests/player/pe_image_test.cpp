#include "common/pe_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "player/program_image_fixture.h"

namespace {

using player_fixture::ProgramImage;

TEST(ExecutableImageLength, IsTheFurthestSectionEndIgnoringSectionsWithoutRawData) {
    // The .bss-like entry points far beyond the file but occupies none of it; the furthest raw end
    // is the second-listed section, so order in the table must not matter.
    const auto image =
        ProgramImage({{0x400, 0x200}, {0x2000, 0x600}, {0x90000, 0}, {0x600, 0x200}}, 0x2600);
    EXPECT_EQ(varnex::ExecutableImageLength(image), 0x2600u);
}

TEST(ExecutableImageLength, MalformedHeadersGiveNothing) {
    const auto good = ProgramImage({{0x400, 0x200}}, 0x600);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    auto noMz = good;
    noMz[0] = 'X';
    cases.push_back({"no MZ", noMz});
    auto noPe = good;
    noPe[player_fixture::kPeAt + 1] = 'X';
    cases.push_back({"no PE signature", noPe});
    auto farPe = good;
    player_fixture::Put32(farPe, 0x3C, 0xFFFFFFF0u);
    cases.push_back({"header offset beyond the bytes", farPe});
    auto noSections = ProgramImage({}, 0x400);
    cases.push_back({"no sections", noSections});
    auto onlyBss = ProgramImage({{0, 0}, {0x400, 0}}, 0x400);
    cases.push_back({"no section with raw data", onlyBss});
    cases.push_back(
        {"section table cut off",
         std::vector<uint8_t>(good.begin(), good.begin() + player_fixture::kSectionTableAt + 20)});
    auto hugeCount = good;
    player_fixture::Put16(hugeCount, player_fixture::kPeAt + 4 + 2, 0xFFFF);
    cases.push_back({"absurd section count", hugeCount});
    for (const Case& c : cases) {
        EXPECT_FALSE(varnex::ExecutableImageLength(c.bytes).has_value()) << c.what;
    }
}

// A player built by the Windows toolchain must end exactly where its headers say, or the movie
// appended by the builder would not start at the image length.
TEST(ExecutableImageLength, MatchesTheLengthOfTheBuiltPlayer) {
    const std::filesystem::path dir = std::string(VARNEX_WIN32_BUILD);
    const std::filesystem::path player = dir / "player/win32/pavrel.scr";
    if (dir.empty() || !std::filesystem::exists(player)) {
        GTEST_SKIP() << "no Windows build of the player (set VARNEX_WIN32_DIR)";
    }
    const auto bytes = player_fixture::Read(player);
    const std::span<const uint8_t> head(bytes.data(),
                                        std::min(bytes.size(), varnex::kExecutableHeadBytes));
    EXPECT_EQ(varnex::ExecutableImageLength(head), bytes.size());
}

}  // namespace
