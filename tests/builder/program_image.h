#pragma once
// A minimal Windows program image of a chosen length: DOS stub header, PE headers and one section
// whose raw data runs to the end. Enough for everything that measures a program by its headers.

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace builder_tests {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// `length` must be above 0x200, where the section starts. Section bytes are a recognisable ramp.
inline std::vector<uint8_t> ProgramImage(uint32_t length) {
    constexpr size_t kPe = 0x40, kOptional = kPe + 24, kOptionalSize = 224;
    constexpr size_t kSection = kOptional + kOptionalSize;
    constexpr uint32_t kHeaders = 0x200;
    std::vector<uint8_t> b(length, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, kPe);
    b[kPe] = 'P';
    b[kPe + 1] = 'E';
    Put16(b, kPe + 4, 0x14C);  // i386
    Put16(b, kPe + 6, 1);      // one section
    Put16(b, kPe + 20, kOptionalSize);
    Put16(b, kOptional, 0x10B);  // PE32
    Put32(b, kOptional + 60, kHeaders);
    b[kSection] = '.';
    b[kSection + 1] = 't';
    Put32(b, kSection + 16, length - kHeaders);  // SizeOfRawData
    Put32(b, kSection + 20, kHeaders);           // PointerToRawData
    for (size_t i = kHeaders; i < length; ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

// `name` inside `dir` as a wide path, without going through the process locale.
inline std::wstring In(const testing_support::TempDir& dir, const std::wstring& name) {
    const std::string folder = dir.Path().string();
    return std::wstring(folder.begin(), folder.end()) + L"/" + name;
}

}  // namespace builder_tests
