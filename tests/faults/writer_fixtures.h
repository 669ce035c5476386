#pragma once
// The files the writers under test read: a file to split, a split file to join, a movie to pack
// and a screensaver to unpack, all small and each byte telling where it stands.

#include <cstdint>
#include <string>
#include <vector>

#include "builder/program_image.h"
#include "builder/screensaver_file.h"
#include "splitter/splite.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace faults_tests {

inline constexpr int32_t kPieceSize = 10000;

inline std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 257 + seed) & 0xFF);
    return bytes;
}

inline std::vector<uint8_t> Player() {
    return builder_tests::ProgramImage(0x1400);
}

inline std::vector<uint8_t> Trailer() {
    return std::vector<uint8_t>(builder::kTrailer.begin(), builder::kTrailer.end());
}

inline std::string MovieBytes() {
    return "FWS\x06" + Pattern(6000, 3);
}

inline std::string PackedBytes() {
    const auto player = Player();
    const auto trailer = Trailer();
    return std::string(player.begin(), player.end()) + MovieBytes() +
           std::string(trailer.begin(), trailer.end());
}

// solo.bin to split; big.bin split into big.bin.000 to .002 and big.bin.tpl; movie.swf; packed.scr.
inline void StoreWriterInputs(const testing_support::TempDir& dir) {
    testing_support::Store(dir.Path() / "solo.bin", Pattern(25000, 1));
    testing_support::Store(dir.Path() / "big.bin", Pattern(25000, 2));
    if (!splite::SplitFile(dir.File(L"big.bin"), 0, kPieceSize)) throw std::runtime_error("split");
    testing_support::Store(dir.Path() / "movie.swf", MovieBytes());
    testing_support::Store(dir.Path() / "packed.scr", PackedBytes());
}

}  // namespace faults_tests
