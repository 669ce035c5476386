#pragma once
// Reads the little-endian bytes and packed bit fields of a movie file. Every read is bounded by the
// span it was given: a read past the end returns 0 and marks the reader as failed, so a parser can
// read a whole record and look at Failed() once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "movie/model.h"

namespace movie {

class BitReader {
  public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    // Whole bytes not read yet (a partly read byte counts as read).
    size_t Remaining() const { return bytes_.size() - BytePosition(); }
    size_t BytePosition() const { return bitPos_ == 0 ? pos_ : pos_ + 1; }

    // Byte-aligned values; each starts at the next whole byte.
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t S16();
    int32_t S32();
    double Fixed8();   // signed 8.8
    double Fixed16();  // signed 16.16
    float Float32();
    uint32_t EncodedU32();
    std::string String();  // up to a zero byte, which is consumed; no zero byte = failure
    // The next n bytes; an empty span and a failure when fewer remain.
    std::span<const uint8_t> Bytes(size_t n);
    void Skip(size_t n) { Bytes(n); }
    // A reader over the next n bytes; this reader moves past them.
    BitReader Sub(size_t n) { return BitReader(Bytes(n)); }

    // Bit fields, most significant bit first. Counts above 32 fail.
    uint32_t UB(unsigned bits);
    int32_t SB(unsigned bits);
    double FB(unsigned bits);  // signed 16.16 in `bits` bits
    bool Flag() { return UB(1) != 0; }
    void Align();

    // Composite records of the format.
    Rect ReadRect();
    Matrix ReadMatrix();
    ColorTransform ReadColorTransform(bool withAlpha);
    Rgba ReadRgb();
    Rgba ReadRgba();
    Rgba ReadArgb();

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;       // current byte
    unsigned bitPos_ = 0;  // bits of bytes_[pos_] already used (0..7)
    bool failed_ = false;
};

}  // namespace movie
