/*
 * Holds the reader to the values it must make of given bytes, and to what it does when they run
 * out. Reads on one reader follow each other, as each moves its position on: bit fields may stop
 * inside a byte, while whole-byte values start at the next boundary. A read that fails gives zero
 * or something empty and marks the reader, so the tests ask Failed() as well as checking values.
 * One test takes its bytes from BitWriter, which holds the two classes to the same layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "movie/format/bit_reader.h"
#include "movie/format/swf_writer.h"

namespace movie {
namespace {

TEST(BitReader, ReadsLittleEndianAndBitFieldsMostSignificantFirst) {
    // The seventh byte splits into 101, 101 and 10: the same three bits read as 5 unsigned and as
    // -3 signed. The fields use it up exactly, so U8 then takes 0xff.
    const std::vector<uint8_t> bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0b1011'0110, 0xff};
    BitReader r(bytes);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(r.UB(3), 0b101u);
    EXPECT_EQ(r.SB(3), -3);
    EXPECT_EQ(r.UB(2), 0b10u);
    EXPECT_EQ(r.U8(), 0xff);
    EXPECT_FALSE(r.Failed());
}

TEST(BitReader, SignedFieldsExtendTheirSign) {
    struct Case {
        std::vector<uint8_t> bytes;
        unsigned bits;
        int32_t expected;
    };
    // The top bit of a field carries its sign: in two bits, 11 is -1 and 10 is -2. A field of no
    // bits is 0 and not a failure.
    const Case cases[] = {
        {{0b1000'0000}, 1, -1},
        {{0b0100'0000}, 2, 1},
        {{0b1100'0000}, 2, -1},
        {{0b1000'0000}, 2, -2},
        {{0x80, 0x00}, 16, -32768},
        {{0x7f, 0xff, 0xff, 0xff}, 32, 0x7fffffff},
        {{0x80, 0x00, 0x00, 0x00}, 32, INT32_MIN},
        {{0xff}, 0, 0},
    };
    for (const Case& c : cases) {
        BitReader r(c.bytes);
        EXPECT_EQ(r.SB(c.bits), c.expected) << "bits " << c.bits;
        EXPECT_FALSE(r.Failed());
    }
}

TEST(BitReader, FieldsWrittenByTheWriterReadBack) {
    struct Field {
        int32_t value;
        unsigned bits;
        bool isSigned;
    };
    // Widths that do not add up to whole bytes make later fields cross byte boundaries. 65535
    // needs 17 bits when signed, one more than its own 16, to keep the sign bit clear.
    const Field fields[] = {{0, 1, false},           {1, 1, false},      {5, 3, false},
                            {-3, 3, true},           {-65536, 18, true}, {65535, 17, true},
                            {0x7fffffff, 31, false}, {-1, 32, true},     {123456, 31, true}};
    BitWriter w;
    for (const Field& f : fields) {
        if (f.isSigned)
            w.SB(f.value, f.bits);
        else
            w.UB(static_cast<uint32_t>(f.value), f.bits);
    }
    // FB holds 16 fraction bits, so -1.5 is stored as -98304, and both values come back exactly.
    w.FB(-1.5, 19);
    w.FB(0.25, 17);
    auto bytes = w.Take();
    BitReader r(bytes);
    // Fields carry no width of their own, so they must be read in the order and widths they were
    // written.
    for (const Field& f : fields) {
        int32_t got = f.isSigned ? r.SB(f.bits) : static_cast<int32_t>(r.UB(f.bits));
        EXPECT_EQ(got, f.value) << "bits " << f.bits;
    }
    EXPECT_DOUBLE_EQ(r.FB(19), -1.5);
    EXPECT_DOUBLE_EQ(r.FB(17), 0.25);
    EXPECT_FALSE(r.Failed());
}

TEST(BitReader, ByteValuesStartAtTheNextWholeByte) {
    const std::vector<uint8_t> bytes = {0b1000'0000, 0x2a, 0x00, 0x01};
    BitReader r(bytes);
    EXPECT_EQ(r.UB(1), 1u);
    // The seven bits left in the first byte are skipped.
    EXPECT_EQ(r.U8(), 0x2a);
    EXPECT_DOUBLE_EQ(r.Fixed8(), 1.0);  // 0x0100 in 8.8
}

TEST(BitReader, EncodedU32UsesSevenBitsPerByte) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t expected;
    };
    // Low groups come first: 0x80 0x01 is 0 plus 1 << 7, or 128. Four bytes give 28 bits, so the
    // fifth needs only its low four to fill 32.
    const Case cases[] = {
        {{0x7f}, 127},
        {{0x80, 0x01}, 128},
        {{0xff, 0xff, 0xff, 0xff, 0x0f}, 0xffffffffu},
        // A fifth byte with its high bit set still ends the value.
        {{0x81, 0x80, 0x80, 0x80, 0x80, 0x05}, 1},
    };
    for (const Case& c : cases) {
        BitReader r(c.bytes);
        EXPECT_EQ(r.EncodedU32(), c.expected);
        EXPECT_FALSE(r.Failed());
    }
}

TEST(BitReader, ReadsPastTheEndReturnZeroAndFail) {
    const std::vector<uint8_t> one = {0xab};
    {
        BitReader r(one);
        // The one byte there is not handed back as half a value.
        EXPECT_EQ(r.U16(), 0);
        EXPECT_TRUE(r.Failed());
    }
    {
        BitReader r(one);
        EXPECT_EQ(r.UB(9), 0u);
        EXPECT_TRUE(r.Failed());
    }
    {
        BitReader r(one);
        EXPECT_EQ(r.UB(33), 0u);  // wider than any field of the format
        EXPECT_TRUE(r.Failed());
    }
    {
        BitReader r(one);
        EXPECT_EQ(r.String(), "");  // no terminating zero
        EXPECT_TRUE(r.Failed());
    }
    {
        BitReader r(one);
        EXPECT_TRUE(r.Bytes(2).empty());
        EXPECT_TRUE(r.Failed());
        // Bytes(2) took nothing, so 0xab is still there, yet the earlier failure keeps it from
        // being read.
        EXPECT_EQ(r.U8(), 0);  // stays failed, reads nothing more
    }
    {
        BitReader r(one);
        // Asking for too much fails the parent and yields an empty reader, not a shortened one.
        BitReader sub = r.Sub(5);
        EXPECT_TRUE(r.Failed());
        EXPECT_EQ(sub.Remaining(), 0u);
    }
    {
        // A RECT whose 31-bit fields need 16 bytes, given 3.
        const std::vector<uint8_t> rect = {0xf8, 0xff, 0xff};
        // The top five bits of 0xf8 give the field width, 31; the fields themselves then run out
        // of bytes.
        BitReader r(rect);
        r.ReadRect();
        EXPECT_TRUE(r.Failed());
    }
}

TEST(BitReader, StringsStopAtTheirZeroByte) {
    const std::vector<uint8_t> bytes = {'a', 'b', 0, 'c', 0};
    BitReader r(bytes);
    EXPECT_EQ(r.String(), "ab");
    // The zero is consumed but not returned, so this read starts at 'c' and the last zero leaves
    // nothing over.
    EXPECT_EQ(r.String(), "c");
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_FALSE(r.Failed());
}

}  // namespace
}  // namespace movie
