#pragma once
// Files and byte layouts shared by the split and join tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/file_contents.h"

namespace splite_testing {

namespace fs = std::filesystem;

using testing_support::Contents;
using testing_support::Store;

// Bytes that do not repeat with any piece size used in the tests, so a piece out of place or a
// byte lost at a piece's edge shows.
inline std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

inline std::string Int16(int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

inline std::string Int32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
            static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
}

inline std::string PieceBytes(const std::string& bytes) {
    const auto k = static_cast<int32_t>(bytes.size());
    return Int16(1) + Int32(k) + Int32(1) + bytes + Int32(k);
}

inline std::string IndexBytes(int32_t fileLength, const std::string& path, int16_t pieceCount,
                              int32_t firstNumber) {
    return Int32(fileLength) + Int16(static_cast<int16_t>(path.size())) + path + Int16(pieceCount) +
           Int32(firstNumber);
}

inline std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace splite_testing
