#pragma once

#include <cstdint>
#include <vector>

namespace Kit {

// A growable byte array with separate read and write positions counted in bits. Bit
// position p lives in byte p / 8 at bit p % 8, counting from the least significant bit, so
// fields are stored least significant bit first. Writes only ever append: the write position
// starts at 0 and moves forward. Not locked.
class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // Appends 8 bits at the write position, which need not lie on a byte boundary.
    void WriteByte(std::uint8_t b);
    // Appends the low `count` bits of value, least significant first. Bits past 31 are 0.
    void WriteNumBits(std::int32_t value, std::int32_t count);
    // A whole byte, 1 or 0.
    void WriteBoolean(bool b);

    // 0, with the read position unmoved, when fewer than 8 bits of whole bytes remain.
    [[nodiscard]] std::uint8_t ReadByte();
    // Reads up to `count` bits into bits 0.. of the result, stopping at the end of the data.
    // With signExtend, a last bit read of 1 sets bits count..31 of the result.
    [[nodiscard]] std::int32_t ReadNumBits(std::int32_t count, bool signExtend);
    [[nodiscard]] bool ReadBoolean();
    // The read position has reached the number of bits written.
    [[nodiscard]] bool AtEnd() const;

    [[nodiscard]] const std::vector<std::uint8_t>& GetData() const { return mData; }
    [[nodiscard]] std::int32_t GetDataBitSize() const { return mDataBitSize; }

private:
    // Bits stored in whole bytes, the limit of every read.
    [[nodiscard]] std::int64_t StoredBits() const { return static_cast<std::int64_t>(mData.size()) * 8; }

    std::vector<std::uint8_t> mData;
    std::int32_t mDataBitSize = 0;
    std::int32_t mReadBitPos = 0;
    std::int32_t mWriteBitPos = 0;
};

} // namespace Kit
