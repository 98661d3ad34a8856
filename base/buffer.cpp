/*
 * Packs bytes, bit fields and booleans into a vector and reads them back through a separate read
 * position. Writes append at a bit position that need not be byte-aligned, and mData always holds
 * just enough bytes to cover it. Reads must repeat the order and widths of the writes, because
 * nothing in the data marks where a field ends.
 */
#include "base/buffer.h"

namespace Kit {

void Buffer::WriteByte(std::uint8_t b) {
    const int shift = mWriteBitPos % 8;
    if (shift == 0) {
        mData.push_back(b);
    } else {
        // The low (8 - shift) bits fill the partly written last byte, the rest start a new one.
        mData.back() = static_cast<std::uint8_t>(mData.back() | (b << shift));
        // With shift 3 and b 0xFF, five bits fill bits 3..7 of the last byte and the new byte gets
        // 0xFF >> 5 = 7.
        mData.push_back(static_cast<std::uint8_t>(b >> (8 - shift)));
    }
    mWriteBitPos += 8;
    if (mDataBitSize < mWriteBitPos) mDataBitSize = mWriteBitPos;
}

void Buffer::WriteNumBits(std::int32_t value, std::int32_t count) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::int32_t i = 0; i < count; ++i) {
        if (mWriteBitPos % 8 == 0) mData.push_back(0);
        // The i < 32 test comes first because shifting a 32-bit word by 32 or more is undefined.
        if (i < 32 && ((bits >> i) & 1u) != 0)
            mData[static_cast<std::size_t>(mWriteBitPos / 8)] |=
                static_cast<std::uint8_t>(1u << (mWriteBitPos % 8));
        ++mWriteBitPos;
    }
    if (mDataBitSize < mWriteBitPos) mDataBitSize = mWriteBitPos;
}

void Buffer::WriteBoolean(bool b) {
    WriteByte(b ? 1 : 0);
}

std::uint8_t Buffer::ReadByte() {
    if (mReadBitPos + std::int64_t{8} > StoredBits()) return 0;
    const auto index = static_cast<std::size_t>(mReadBitPos / 8);
    const int shift = mReadBitPos % 8;
    std::uint8_t b = mData[index];
    if (shift != 0) {
        // The remaining 8 bits straddle two bytes; both exist because 8 bits remain.
        b = static_cast<std::uint8_t>((mData[index] >> shift) | (mData[index + 1] << (8 - shift)));
    }
    mReadBitPos += 8;
    return b;
}

std::int32_t Buffer::ReadNumBits(std::int32_t count, bool signExtend) {
    std::uint32_t result = 0;
    bool lastBit = false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (mReadBitPos >= StoredBits()) break;
        lastBit = ((mData[static_cast<std::size_t>(mReadBitPos / 8)] >> (mReadBitPos % 8)) & 1u) != 0;
        if (lastBit && i < 32) result |= 1u << i;
        ++mReadBitPos;
    }
    // Reading 4 bits 1110 gives 14, then -2 once bits 4..31 are set. A count of 0 leaves lastBit
    // false, and count < 32 keeps the shift defined.
    if (signExtend && lastBit && count < 32) result |= ~0u << count;
    return static_cast<std::int32_t>(result);
}

bool Buffer::ReadBoolean() {
    return ReadByte() != 0;
}

bool Buffer::AtEnd() const {
    // Compares with the bits written, while reads may run on into the padding of the last byte,
    // hence >= and not ==.
    return mReadBitPos >= mDataBitSize;
}

} // namespace Kit
