#pragma once
// Small program files for the player's tests: a PE header with a chosen section table, padded to
// the extent its sections declare, and screensaver files built from it the way the builder lays
// them out (program image, movie, trailer).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace player_fixture {

struct Section {
    uint32_t rawPointer;
    uint32_t rawSize;
};

inline void Put16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr std::size_t kPeAt = 0x40;
constexpr uint16_t kOptionalHeaderSize = 0xE0;
constexpr std::size_t kSectionTableAt = kPeAt + 4 + 20 + kOptionalHeaderSize;

// Headers followed by filler up to `length` bytes (at least the headers themselves).
inline std::vector<uint8_t> ProgramImage(const std::vector<Section>& sections, std::size_t length) {
    const std::size_t headers = kSectionTableAt + 40 * sections.size();
    std::vector<uint8_t> bytes(std::max(length, headers), 0xCC);
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headers), 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, kPeAt);
    bytes[kPeAt] = 'P';
    bytes[kPeAt + 1] = 'E';
    Put16(bytes, kPeAt + 4, 0x014C);  // i386
    Put16(bytes, kPeAt + 4 + 2, static_cast<uint16_t>(sections.size()));
    Put16(bytes, kPeAt + 4 + 16, kOptionalHeaderSize);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t at = kSectionTableAt + 40 * i;
        Put32(bytes, at + 16, sections[i].rawSize);
        Put32(bytes, at + 20, sections[i].rawPointer);
    }
    return bytes;
}

// A player image of 0x1600 bytes: .text, .data, a .bss without raw data, and .rsrc last.
inline std::vector<uint8_t> PlayerImage() {
    return ProgramImage({{0x400, 0x800}, {0xC00, 0x200}, {0, 0}, {0xE00, 0x800}}, 0x1600);
}

inline std::vector<uint8_t> Trailer() {
    std::vector<uint8_t> bytes(47, 0);
    bytes[0] = 0x01;
    bytes[1] = 0x89;
    bytes[2] = 0x03;
    return bytes;
}

// An uncompressed movie header with some frame bytes; the player never looks further than "FWS".
inline std::vector<uint8_t> Movie(std::size_t length = 64) {
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    if (length >= 3) {
        bytes[0] = 'F';
        bytes[1] = 'W';
        bytes[2] = 'S';
    }
    return bytes;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace player_fixture
