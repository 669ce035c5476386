/*
 * Decodes a movie's bytes through one cursor, a byte position plus the number of bits already used
 * in that byte. Byte-sized reads align first and so drop the rest of a partly read byte, while bit
 * fields carry on from the exact bit where the last one ended. Signed, fixed-point and composite
 * reads build on the simpler ones, so they share their bounds checks. Running out of data sets a
 * failure flag that no read clears.
 */
#include "movie/format/bit_reader.h"

#include <bit>
#include <cstring>

namespace movie {

uint8_t BitReader::U8() {
    Align();
    if (pos_ >= bytes_.size()) {
        failed_ = true;
        return 0;
    }
    return bytes_[pos_++];
}

uint16_t BitReader::U16() {
    auto b = Bytes(2);
    if (b.empty()) return 0;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t BitReader::U32() {
    auto b = Bytes(4);
    if (b.empty()) return 0;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int16_t BitReader::S16() {
    return static_cast<int16_t>(U16());
}
int32_t BitReader::S32() {
    return static_cast<int32_t>(U32());
}
double BitReader::Fixed8() {
    return S16() / 256.0;
}
double BitReader::Fixed16() {
    return S32() / 65536.0;
}

float BitReader::Float32() {
    return std::bit_cast<float>(U32());
}

// Each byte gives seven bits, lowest group first, and a set top bit means another follows: AC 02
// gives 0x2C + (2 << 7) = 300. At the end of the data U8 returns 0, whose clear top bit ends the
// loop.
uint32_t BitReader::EncodedU32() {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = U8();
        value |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    return value;
}

std::string BitReader::String() {
    Align();
    if (failed_) return {};
    const uint8_t* start = bytes_.data() + pos_;
    size_t left = bytes_.size() - pos_;
    const void* zero = left ? std::memchr(start, 0, left) : nullptr;
    if (!zero) {
        failed_ = true;
        pos_ = bytes_.size();
        return {};
    }
    size_t len = static_cast<const uint8_t*>(zero) - start;
    pos_ += len + 1;
    return std::string(reinterpret_cast<const char*>(start), len);
}

std::span<const uint8_t> BitReader::Bytes(size_t n) {
    Align();
    // pos_ never exceeds the size, so this subtraction cannot wrap, whereas pos_ + n could for a
    // huge n.
    if (failed_ || n > bytes_.size() - pos_) {
        failed_ = true;
        pos_ = bytes_.size();
        return {};
    }
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
}

uint32_t BitReader::UB(unsigned bits) {
    if (bits > 32) {
        failed_ = true;
        return 0;
    }
    uint64_t value = 0;
    for (unsigned left = bits; left > 0;) {
        if (pos_ >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        // With 6 bits used, a 5-bit read takes 2 bits here, then the top 3 of the next byte with a
        // shift of 5.
        unsigned avail = 8 - bitPos_;
        unsigned take = left < avail ? left : avail;
        unsigned shift = avail - take;
        uint32_t chunk = (bytes_[pos_] >> shift) & ((1u << take) - 1);
        value = (value << take) | chunk;
        left -= take;
        bitPos_ += take;
        if (bitPos_ == 8) {
            bitPos_ = 0;
            ++pos_;
        }
    }
    return static_cast<uint32_t>(value);
}

int32_t BitReader::SB(unsigned bits) {
    if (bits == 0) return 0;
    uint32_t raw = UB(bits);
    // Copies the sign bit into all higher bits: 11101 in five bits is 29, and OR with 0xFFFFFFE0
    // makes it -3. At 32 bits there is nothing to extend, and a shift by 32 would be undefined.
    if (bits < 32 && (raw & (1u << (bits - 1)))) raw |= ~((1u << bits) - 1);
    return static_cast<int32_t>(raw);
}

double BitReader::FB(unsigned bits) {
    return SB(bits) / 65536.0;
}

void BitReader::Align() {
    if (bitPos_ != 0) {
        bitPos_ = 0;
        ++pos_;
    }
}

Rect BitReader::ReadRect() {
    Align();
    unsigned n = UB(5);
    Rect r;
    r.xMin = SB(n);
    r.xMax = SB(n);
    r.yMin = SB(n);
    r.yMax = SB(n);
    Align();
    return r;
}

Matrix BitReader::ReadMatrix() {
    Align();
    Matrix m;
    if (Flag()) {
        unsigned n = UB(5);
        m.a = FB(n);
        m.d = FB(n);
    }
    if (Flag()) {
        unsigned n = UB(5);
        m.b = FB(n);
        m.c = FB(n);
    }
    unsigned n = UB(5);
    m.tx = SB(n);
    m.ty = SB(n);
    Align();
    return m;
}

ColorTransform BitReader::ReadColorTransform(bool withAlpha) {
    Align();
    ColorTransform cx;
    bool hasAdd = Flag();
    // The add flag comes first, yet the multipliers precede the addends in the data. A raw
    // multiplier of 256 means 1.0.
    bool hasMul = Flag();
    unsigned n = UB(4);
    int channels = withAlpha ? 4 : 3;
    if (hasMul)
        for (int i = 0; i < channels; ++i) cx.mul[i] = SB(n) / 256.0;
    if (hasAdd)
        for (int i = 0; i < channels; ++i) cx.add[i] = SB(n);
    Align();
    return cx;
}

Rgba BitReader::ReadRgb() {
    Rgba c;
    c.r = U8();
    c.g = U8();
    c.b = U8();
    return c;
}

Rgba BitReader::ReadRgba() {
    Rgba c = ReadRgb();
    c.a = U8();
    return c;
}

Rgba BitReader::ReadArgb() {
    Rgba c;
    c.a = U8();
    c.r = U8();
    c.g = U8();
    c.b = U8();
    return c;
}

}  // namespace movie
