/*
 * Checks how loosely written text becomes a double and how doubles are rounded to whole numbers of
 * 32 and 16 bits. The table tests run their rows through one function and print the input on
 * failure, so the failing row can be found. The two halves treat bad input differently: text
 * without a leading number reads as 0, while a value that does not fit a whole number gives an
 * empty optional.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct LenientCase {
    const wchar_t* text;
    double expected;
};

TEST(LenientNumber, ReadsTheLeadingNumberTheClassicWay) {
    const LenientCase cases[] = {
        {L"", 0},
        {L"1024576", 1024576},
        {L"  1 0 2\t4\n", 1024},  // blanks count nowhere, even between digits
        {L"\t-4.5e1x", -45},
        {L"+.5", 0.5},
        {L"- 7", -7},
        {L"--7", 0},
        {L"5.", 5},
        {L"1.2.3", 1.2},
        {L"1,000", 1},
        {L"12 KB", 12},
        {L"abc", 0},
        {L"\r5", 0},  // a carriage return is not a blank
        {L"2E-2", 0.02},
        {L"3e", 3},
        {L"3e+", 3},
        {L"3d2", 3},
        {L"&HFF", 255},
        {L"&h1f", 31},
        {L"& H 10", 16},
        {L"&O17", 15},
        {L"&O9", 0},
        {L"&", 0},
        {L"&X12", 0},
        {L"-&H10", 0},
        {L"1e-400", 0},
    };
    for (const auto& c : cases) {
        // Allows a few units in the last place, because a result such as 0.02 from "2E-2" has no
        // exact binary form.
        EXPECT_DOUBLE_EQ(varnex::LenientNumber(c.text), c.expected) << "text: " << c.text;
    }
}

TEST(LenientNumber, HugeExponentsGiveInfinityNotGarbage) {
    EXPECT_EQ(varnex::LenientNumber(L"1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(varnex::LenientNumber(L"-1e400"), -std::numeric_limits<double>::infinity());
    // A zero mantissa must win over the exponent: 0 times an infinite power of ten would be NaN.
    EXPECT_EQ(varnex::LenientNumber(L"0e400"), 0.0);
    EXPECT_EQ(varnex::LenientNumber(L"0.001e-400"), 0.0);
    // The digits alone make 1e-401 here and nearly 1e400 below, so the limits of a double are
    // passed without any exponent.
    EXPECT_EQ(varnex::LenientNumber(L"0." + std::wstring(400, L'0') + L"1"), 0.0);
    EXPECT_EQ(varnex::LenientNumber(std::wstring(400, L'9')),
              std::numeric_limits<double>::infinity());
    // This exponent does not fit 32 bits, so a reader that let it wrap could arrive at a small or
    // negative power.
    EXPECT_EQ(varnex::LenientNumber(L"0.0001e99999999999999"),
              std::numeric_limits<double>::infinity());
}

struct WholeCase {
    double value;
    std::optional<int32_t> expected;
};

TEST(WholeInt32, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The range applies to the rounded value, not to the input: 2147483647.4 rounds down and fits,
    // and -2147483648.5 goes to the even -2147483648, the lowest value allowed.
    const WholeCase cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.49999, 0},
        {1.5000001, 2},
        {1024576.0, 1024576},
        {2147483647.0, 2147483647},
        {2147483647.4, 2147483647},
        {2147483647.5, std::nullopt},  // the even neighbour is 2^31
        {-2147483648.5, -2147483647 - 1},
        {-2147483649.0, std::nullopt},
        {1e300, std::nullopt},
        {nan, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varnex::WholeInt32(c.value), c.expected) << "value: " << c.value;
    }
}

TEST(WholeInt16, UsesTheSixteenBitRange) {
    // 32766.5 lies between 32766 and 32767 and takes the even one; 32767.5 would take 32768, which
    // is one too many.
    EXPECT_EQ(varnex::WholeInt16(32766.5), int16_t{32766});
    EXPECT_EQ(varnex::WholeInt16(32767.5), std::nullopt);
    EXPECT_EQ(varnex::WholeInt16(-32768.5), int16_t{-32768});
    EXPECT_EQ(varnex::WholeInt16(-32769.0), std::nullopt);
    EXPECT_EQ(varnex::WholeInt16(40000.0), std::nullopt);
}

}  // namespace
