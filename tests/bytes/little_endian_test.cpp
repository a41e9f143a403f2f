/*
 * Checks LeReader and the offset helpers. LeReader reads its buffer front to back, low byte first.
 * A read that wants more than remains throws ShortRead and takes nothing, so smaller reads still
 * work after it. GetU16 and GetU32 throw when the value at an offset would pass the end, even at
 * SIZE_MAX.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bytes/little_endian.h"

TEST(LeReader, ReadsFrontToBackLowByteFirst) {
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    LeReader r(bytes);
    EXPECT_EQ(r.U8(), 0x01);
    // After U8 has taken 0x01, U16 reads 0x02 and 0x03 and puts the later byte high, giving
    // 0x0302.
    EXPECT_EQ(r.U16(), 0x0302);
    EXPECT_EQ(r.U32(), 0x07060504u);
    EXPECT_EQ((r.Array<2>()), (std::array<uint8_t, 2>{0x08, 0x09}));
    EXPECT_EQ(r.Remaining(), 0u);
}

// A read that wants more than is left throws and takes nothing: what is left stays readable.
TEST(LeReader, ReadPastTheEndThrowsAndTakesNothing) {
    const std::vector<uint8_t> bytes = {0x34, 0x12, 0x56};
    LeReader r(bytes);
    EXPECT_THROW(r.U32(), ShortRead);
    EXPECT_THROW(r.Skip(4), ShortRead);
    // A skip of 2^40 bytes must throw rather than wrap the position.
    EXPECT_THROW(r.Skip(uint64_t{1} << 40), ShortRead);
    EXPECT_THROW(r.Take(4), ShortRead);
    EXPECT_THROW((r.Array<4>()), ShortRead);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_THROW(r.U16(), ShortRead);
    EXPECT_EQ(r.U8(), 0x56);
    EXPECT_THROW(r.U8(), ShortRead);
}

TEST(LeReader, ValueAtAnOffsetIsCheckedAgainstTheEnd) {
    std::vector<uint8_t> bytes(8);
    PutU32(&bytes[2], 0xCAFEF00D);
    PutU16(&bytes[6], 0xBEEF);
    EXPECT_EQ(GetU32(bytes, 2), 0xCAFEF00Du);
    EXPECT_EQ(GetU16(bytes, 6), 0xBEEF);
    EXPECT_EQ(GetU16(bytes), 0);
    EXPECT_THROW(GetU32(bytes, 5), ShortRead);
    EXPECT_THROW(GetU16(bytes, 7), ShortRead);
    EXPECT_THROW(GetU16(bytes, SIZE_MAX), ShortRead);
}
