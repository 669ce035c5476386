// The player's own case tables. They cover the Basic Multilingual Plane as an early Unicode
// release saw it, with its quirks kept: final sigma upper-cases to the unassigned U+03A2, the
// Georgian capitals lower-case to the letters of the Mkhedruli script, letters added to Unicode
// later (U+023A, U+03F7 ...) have no other case at all, and every mapping is one character to
// one character.

#include "movie/script/case_map.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace movie::script {

namespace {

// A run of `count` characters from `first`, `step` apart, each mapping to itself plus `delta`.
struct CaseRun {
    // The run's lowest character, also the key of the binary search in Map, so the tables must
    // stay in ascending order of it.
    uint16_t first;
    // Signed because the partner may lie below: 0x0130 with -199 gives 0x0069.
    int32_t delta;
    // Counts the characters that map, not the span they cover: {0x0100, 1, 24, 2} reaches from
    // 0x0100 to 0x012e.
    uint16_t count;
    // 2 where capitals and small letters alternate, so that the letters between are left alone. It
    // must not be 0, as Map divides by it.
    uint16_t step;
};

// Gaps between runs matter as much as the runs. The run at 0x00c0 has 23 characters and ends at
// 0x00d6, so the multiplication sign 0x00d7 stays as it is before the next run starts at 0x00d8.
// Letters with a title-case form take two entries: 0x01c4 plus 2 and 0x01c5 plus 1 both give
// 0x01c6.
constexpr CaseRun kToLower[] = {
    {0x0041, 32, 26, 1},
    {0x00c0, 32, 23, 1},
    {0x00d8, 32, 7, 1},
    {0x0100, 1, 24, 2},
    {0x0130, -199, 1, 1},
    {0x0132, 1, 3, 2},
    {0x0139, 1, 8, 2},
    {0x014a, 1, 23, 2},
    {0x0178, -121, 1, 1},
    {0x0179, 1, 3, 2},
    {0x0181, 210, 1, 1},
    {0x0182, 1, 2, 2},
    {0x0186, 206, 1, 1},
    {0x0187, 1, 1, 1},
    {0x0189, 205, 2, 1},
    {0x018b, 1, 1, 1},
    {0x018e, 79, 1, 1},
    {0x018f, 202, 1, 1},
    {0x0190, 203, 1, 1},
    {0x0191, 1, 1, 1},
    {0x0193, 205, 1, 1},
    {0x0194, 207, 1, 1},
    {0x0196, 211, 1, 1},
    {0x0197, 209, 1, 1},
    {0x0198, 1, 1, 1},
    {0x019c, 211, 1, 1},
    {0x019d, 213, 1, 1},
    {0x019f, 214, 1, 1},
    {0x01a0, 1, 3, 2},
    {0x01a6, 218, 1, 1},
    {0x01a7, 1, 1, 1},
    {0x01a9, 218, 1, 1},
    {0x01ac, 1, 1, 1},
    {0x01ae, 218, 1, 1},
    {0x01af, 1, 1, 1},
    {0x01b1, 217, 2, 1},
    {0x01b3, 1, 2, 2},
    {0x01b7, 219, 1, 1},
    {0x01b8, 1, 1, 1},
    {0x01bc, 1, 1, 1},
    {0x01c4, 2, 1, 1},
    {0x01c5, 1, 1, 1},
    {0x01c7, 2, 1, 1},
    {0x01c8, 1, 1, 1},
    {0x01ca, 2, 1, 1},
    {0x01cb, 1, 9, 2},
    {0x01de, 1, 9, 2},
    {0x01f1, 2, 1, 1},
    {0x01f2, 1, 2, 2},
    {0x01f6, -97, 1, 1},
    {0x01f7, -56, 1, 1},
    {0x01f8, 1, 20, 2},
    {0x0222, 1, 9, 2},
    {0x0386, 38, 1, 1},
    {0x0388, 37, 3, 1},
    {0x038c, 64, 1, 1},
    {0x038e, 63, 2, 1},
    {0x0391, 32, 27, 1},
    {0x03d8, 1, 12, 2},
    {0x03f4, -60, 1, 1},
    {0x0400, 80, 16, 1},
    {0x0410, 32, 32, 1},
    {0x0460, 1, 17, 2},
    {0x048a, 1, 27, 2},
    {0x04c1, 1, 2, 2},
    {0x04c7, 1, 1, 1},
    {0x04cb, 1, 1, 1},
    {0x04d0, 1, 21, 2},
    {0x0531, 48, 38, 1},
    {0x10a0, 48, 38, 1},
    {0x1e00, 1, 75, 2},
    {0x1ea0, 1, 45, 2},
    {0x1f08, -8, 8, 1},
    {0x1f18, -8, 6, 1},
    {0x1f28, -8, 8, 1},
    {0x1f38, -8, 8, 1},
    {0x1f48, -8, 6, 1},
    {0x1f59, -8, 4, 2},
    {0x1f68, -8, 8, 1},
    {0x1f88, -8, 8, 1},
    {0x1f98, -8, 8, 1},
    {0x1fa8, -8, 8, 1},
    {0x1fb8, -8, 2, 1},
    {0x1fba, -74, 2, 1},
    {0x1fbc, -9, 1, 1},
    {0x1fc8, -86, 4, 1},
    {0x1fcc, -9, 1, 1},
    {0x1fd8, -8, 2, 1},
    {0x1fda, -100, 2, 1},
    {0x1fe8, -8, 2, 1},
    {0x1fea, -112, 2, 1},
    {0x1fec, -7, 1, 1},
    {0x1ff8, -128, 2, 1},
    {0x1ffa, -126, 2, 1},
    {0x1ffc, -9, 1, 1},
    {0x2126, -7517, 1, 1},
    {0x212a, -8383, 1, 1},
    {0x212b, -8262, 1, 1},
    {0x2160, 16, 16, 1},
    {0x24b6, 26, 26, 1},
    {0xff21, 32, 26, 1}
};

// Not the mirror of kToLower, so neither table can be derived from the other. Several letters may
// share a capital: 0x017f minus 300 gives 'S', whose small letter is 's', and 0x01c5 and 0x01c6
// both go to 0x01c4.
constexpr CaseRun kToUpper[] = {
    {0x0061, -32, 26, 1},
    {0x00e0, -32, 23, 1},
    {0x00f8, -32, 7, 1},
    {0x00ff, 121, 1, 1},
    {0x0101, -1, 24, 2},
    {0x0131, -232, 1, 1},
    {0x0133, -1, 3, 2},
    {0x013a, -1, 8, 2},
    {0x014b, -1, 23, 2},
    {0x017a, -1, 3, 2},
    {0x017f, -300, 1, 1},
    {0x0183, -1, 2, 2},
    {0x0188, -1, 1, 1},
    {0x018c, -1, 1, 1},
    {0x0192, -1, 1, 1},
    {0x0195, 97, 1, 1},
    {0x0199, -1, 1, 1},
    {0x01a1, -1, 3, 2},
    {0x01a8, -1, 1, 1},
    {0x01ad, -1, 1, 1},
    {0x01b0, -1, 1, 1},
    {0x01b4, -1, 2, 2},
    {0x01b9, -1, 1, 1},
    {0x01bd, -1, 1, 1},
    {0x01bf, 56, 1, 1},
    {0x01c5, -1, 1, 1},
    {0x01c6, -2, 1, 1},
    {0x01c8, -1, 1, 1},
    {0x01c9, -2, 1, 1},
    {0x01cb, -1, 1, 1},
    {0x01cc, -2, 1, 1},
    {0x01ce, -1, 8, 2},
    {0x01dd, -79, 1, 1},
    {0x01df, -1, 9, 2},
    {0x01f2, -1, 1, 1},
    {0x01f3, -2, 1, 1},
    {0x01f5, -1, 1, 1},
    {0x01f9, -1, 20, 2},
    {0x0223, -1, 9, 2},
    {0x0253, -210, 1, 1},
    {0x0254, -206, 1, 1},
    {0x0256, -205, 2, 1},
    {0x0259, -202, 1, 1},
    {0x025b, -203, 1, 1},
    {0x0260, -205, 1, 1},
    {0x0263, -207, 1, 1},
    {0x0268, -209, 1, 1},
    {0x0269, -211, 1, 1},
    {0x026f, -211, 1, 1},
    {0x0272, -213, 1, 1},
    {0x0275, -214, 1, 1},
    {0x0280, -218, 1, 1},
    {0x0283, -218, 1, 1},
    {0x0288, -218, 1, 1},
    {0x028a, -217, 2, 1},
    {0x0292, -219, 1, 1},
    {0x0345, 84, 1, 1},
    {0x03ac, -38, 1, 1},
    {0x03ad, -37, 3, 1},
    {0x03b1, -32, 27, 1},
    {0x03cc, -64, 1, 1},
    {0x03cd, -63, 2, 1},
    {0x03d0, -62, 1, 1},
    {0x03d1, -57, 1, 1},
    {0x03d5, -47, 1, 1},
    {0x03d6, -54, 1, 1},
    {0x03d9, -1, 12, 2},
    {0x03f0, -86, 1, 1},
    {0x03f1, -80, 1, 1},
    {0x03f2, -79, 1, 1},
    {0x03f5, -96, 1, 1},
    {0x0430, -32, 32, 1},
    {0x0450, -80, 16, 1},
    {0x0461, -1, 17, 2},
    {0x048b, -1, 27, 2},
    {0x04c2, -1, 2, 2},
    {0x04c8, -1, 1, 1},
    {0x04cc, -1, 1, 1},
    {0x04d1, -1, 21, 2},
    {0x0561, -48, 38, 1},
    {0x1e01, -1, 75, 2},
    {0x1e9b, -59, 1, 1},
    {0x1ea1, -1, 45, 2},
    {0x1f00, 8, 8, 1},
    {0x1f10, 8, 6, 1},
    {0x1f20, 8, 8, 1},
    {0x1f30, 8, 8, 1},
    {0x1f40, 8, 6, 1},
    {0x1f51, 8, 4, 2},
    {0x1f60, 8, 8, 1},
    {0x1f70, 74, 2, 1},
    {0x1f72, 86, 4, 1},
    {0x1f76, 100, 2, 1},
    {0x1f78, 128, 2, 1},
    {0x1f7a, 112, 2, 1},
    {0x1f7c, 126, 2, 1},
    {0x1f80, 8, 8, 1},
    {0x1f90, 8, 8, 1},
    {0x1fa0, 8, 8, 1},
    {0x1fb0, 8, 2, 1},
    {0x1fb3, 9, 1, 1},
    {0x1fbe, -7205, 1, 1},
    {0x1fc3, 9, 1, 1},
    {0x1fd0, 8, 2, 1},
    {0x1fe0, 8, 2, 1},
    {0x1fe5, 7, 1, 1},
    {0x1ff3, 9, 1, 1},
    {0x2170, -16, 16, 1},
    {0x24d0, -26, 26, 1},
    {0xff41, -32, 26, 1}
};

// Finds the one run that could hold the character by binary search, then checks that the character
// is really a member of it. A character in no run comes back unchanged.
template <size_t N>
char16_t Map(const CaseRun (&runs)[N], char16_t c) {
    // Runs are sorted by their first character and do not overlap.
    const CaseRun* run = std::upper_bound(std::begin(runs), std::end(runs), c,
                                          [](char16_t x, const CaseRun& r) { return x < r.first; });
    // The search gives the first run that starts after c. When that is the very first run, nothing
    // lies before it to step back to.
    if (run == std::begin(runs)) return c;
    // The last run starting at or before c; as runs do not overlap, no other can hold it.
    --run;
    // Cannot go below zero, since run->first is at most c here.
    const unsigned offset = static_cast<unsigned>(c - run->first);
    // Lower-casing 0x0101 finds the run at 0x0100 with offset 1, which is no multiple of 2:
    // already a small letter, so unchanged. 0x012e has offset 46, place 23 of 24, and maps to
    // 0x012f. 0x00d7 has offset 23 in a run of 23 and is past its end.
    if (offset % run->step != 0 || offset / run->step >= run->count) return c;
    // The sum is made in a wider signed type, so negative deltas work. It may land far from the
    // run, even in ASCII: 0x212a minus 8383 is 0x6b, 'k'.
    return static_cast<char16_t>(c + run->delta);
}

}  // namespace

// Works on a single UTF-16 unit. No run covers the surrogates, so both halves of a pair pass
// through unchanged.
char16_t ToLowerChar(char16_t c) {
    // A shortcut for the commonest text; it gives what the table's first run would give.
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
    return Map(kToLower, c);
}

// The result can be ASCII although the argument is not: 0x0131 minus 232 is 'I'.
char16_t ToUpperChar(char16_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
    // A letter whose capital would need two characters has no entry: 0x00df falls past the end of
    // the run at 0x0061 and stays itself.
    return Map(kToUpper, c);
}

}  // namespace movie::script
