/*
 * Follows the headers from the DOS stub to the PE signature, the COFF header and the section
 * table, and returns the furthest end of raw data among the sections. The offsets come from the
 * file itself, so each is checked against the size of `head` before the bytes behind it are read.
 */
#include "common/pe_image.h"

namespace varnex {

namespace {

// Offsets inside the DOS stub, the COFF file header and one section header.
constexpr std::size_t kNewHeaderOffsetField = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionCountField = 2;
constexpr std::size_t kOptionalHeaderSizeField = 16;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kRawSizeField = 16;
constexpr std::size_t kRawPointerField = 20;
// The loader refuses files with more sections than this.
constexpr uint32_t kMaxSections = 96;

// Low byte first: 34 12 reads as 0x1234. The bounds are the caller's to check, here and in Read32.
uint16_t Read16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Read32(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

std::optional<uint64_t> ExecutableImageLength(std::span<const uint8_t> head) {
    if (head.size() < kNewHeaderOffsetField + 4 || head[0] != 'M' || head[1] != 'Z') return {};
    // Held in 64 bits so that the additions below cannot wrap and slip under the size check.
    const uint64_t signatureAt = Read32(head, kNewHeaderOffsetField);
    const uint64_t coffAt = signatureAt + 4;
    if (coffAt + kCoffHeaderSize > head.size()) return {};
    if (head[signatureAt] != 'P' || head[signatureAt + 1] != 'E' || head[signatureAt + 2] != 0 ||
        head[signatureAt + 3] != 0) {
        return {};
    }
    const uint32_t sections = Read16(head, coffAt + kSectionCountField);
    if (sections == 0 || sections > kMaxSections) return {};
    // The optional header varies in size: with the signature at 0x80 and a declared size of 0xF0,
    // the table starts at 0x84 + 0x14 + 0xF0 = 0x188.
    const uint64_t tableAt =
        coffAt + kCoffHeaderSize + Read16(head, coffAt + kOptionalHeaderSizeField);
    if (tableAt + uint64_t{sections} * kSectionHeaderSize > head.size()) return {};

    std::optional<uint64_t> end;
    for (uint32_t i = 0; i < sections; ++i) {
        const std::size_t at = tableAt + std::size_t{i} * kSectionHeaderSize;
        const uint32_t rawSize = Read32(head, at + kRawSizeField);
        if (rawSize == 0) continue;  // uninitialised data occupies no bytes of the file
        const uint64_t sectionEnd = uint64_t{Read32(head, at + kRawPointerField)} + rawSize;
        // Sections need not stand in file order, so the largest end counts; without raw data in
        // any section, `end` stays empty.
        if (!end || sectionEnd > *end) end = sectionEnd;
    }
    return end;
}

}  // namespace varnex
