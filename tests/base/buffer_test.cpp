#include "base/buffer.h"

#include <gtest/gtest.h>

namespace {

TEST(Buffer, BitsThenByteStraddleBytes) {
    Kit::Buffer buffer;
    buffer.WriteNumBits(5, 3);
    buffer.WriteByte(0xFF);
    EXPECT_EQ(buffer.GetData(), (std::vector<std::uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(buffer.GetDataBitSize(), 11);

    EXPECT_EQ(buffer.ReadNumBits(3, false), 5);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_TRUE(buffer.AtEnd());
    // Only the 5 padding bits of the last byte remain: no byte, and the position stays.
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_EQ(buffer.ReadNumBits(5, false), 0);
}

TEST(Buffer, SignExtension) {
    Kit::Buffer buffer;
    buffer.WriteNumBits(9, 4); // bits 1, 0, 0, 1
    buffer.WriteNumBits(9, 4);
    buffer.WriteNumBits(3, 4); // last bit 0
    EXPECT_EQ(buffer.ReadNumBits(4, true), -7);
    EXPECT_EQ(buffer.ReadNumBits(4, false), 9);
    EXPECT_EQ(buffer.ReadNumBits(4, true), 3);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, RecordsOfMixedFieldsReadBack) {
    // The shape of a demo record: 4-bit delta, 1-bit kind, signed 6-bit fields, whole bytes.
    Kit::Buffer buffer;
    buffer.WriteNumBits(15, 4);
    buffer.WriteNumBits(1, 1);
    buffer.WriteNumBits(-3, 6);
    buffer.WriteNumBits(31, 6);
    buffer.WriteBoolean(true);
    buffer.WriteByte(0xA5);
    buffer.WriteNumBits(0x123, 12);
    buffer.WriteBoolean(false);
    EXPECT_EQ(buffer.GetDataBitSize(), 4 + 1 + 6 + 6 + 8 + 8 + 12 + 8);

    EXPECT_EQ(buffer.ReadNumBits(4, false), 15);
    EXPECT_EQ(buffer.ReadNumBits(1, false), 1);
    EXPECT_EQ(buffer.ReadNumBits(6, true), -3);
    EXPECT_EQ(buffer.ReadNumBits(6, true), 31);
    EXPECT_TRUE(buffer.ReadBoolean());
    EXPECT_EQ(buffer.ReadByte(), 0xA5);
    EXPECT_EQ(buffer.ReadNumBits(12, false), 0x123);
    EXPECT_FALSE(buffer.ReadBoolean());
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, ReadsStopAtTheEndOfTheData) {
    Kit::Buffer empty;
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.ReadByte(), 0);
    EXPECT_EQ(empty.ReadNumBits(8, true), 0);
    EXPECT_FALSE(empty.ReadBoolean());

    Kit::Buffer buffer;
    buffer.WriteNumBits(1, 2);
    // Reading 32 bits stops after the 8 stored bits; the stored padding is 0.
    EXPECT_EQ(buffer.ReadNumBits(32, false), 1);
    EXPECT_EQ(buffer.ReadNumBits(3, false), 0);

    Kit::Buffer full;
    full.WriteNumBits(-1, 32);
    EXPECT_EQ(full.ReadNumBits(32, true), -1);
    EXPECT_EQ(full.GetDataBitSize(), 32);
}

} // namespace
