#pragma once

// Kit::PagedCharTable: per-character values of a font layer, for the characters U+0000 to
// U+FFFF. A 256-entry page array chosen by the character's high byte holds 16-bit page
// indices; each page holds 256 16-bit value indices. Value 0 and page 0 always exist and mean
// "unset", so a character never seen reads as a zero value. Indices are 16-bit: the table
// holds at most 65535 values besides value 0, and then stops growing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kit {

template <class T> class PagedCharTable {
public:
    static constexpr std::uint32_t kLastChar = 0xFFFF;
    static constexpr std::size_t kMaxValues = 0xFFFF;

    PagedCharTable() : mValues(1), mPages(1) { mPageIndex.fill(0); }

    // Whether the table can hold the character at all.
    [[nodiscard]] static bool InRange(wchar_t c) { return static_cast<std::uint32_t>(c) <= kLastChar; }

    // The character's value, created zero-filled when missing. Null for a character past the
    // page array, or when the table is full. The pointer is valid until the next creation.
    T* GetOrCreate(wchar_t c) {
        if (!InRange(c)) return nullptr;
        const auto code = static_cast<std::uint32_t>(c);
        std::uint16_t& page = mPageIndex[code >> 8];
        if (page == 0) {
            page = static_cast<std::uint16_t>(mPages.size());
            mPages.emplace_back();
            mPages.back().fill(0);
        }
        std::uint16_t& entry = mPages[page][code & 0xFF];
        if (entry == 0) {
            if (mValues.size() > kMaxValues) return nullptr;
            entry = static_cast<std::uint16_t>(mValues.size());
            mValues.emplace_back();
        }
        return &mValues[entry];
    }

    // Read-only: the character's value, or the zero value when it has none. Never creates.
    [[nodiscard]] const T& Get(wchar_t c) const { return mValues[IndexOf(c)]; }
    [[nodiscard]] std::uint16_t IndexOf(wchar_t c) const {
        if (!InRange(c)) return 0;
        const auto code = static_cast<std::uint32_t>(c);
        return mPages[mPageIndex[code >> 8]][code & 0xFF];
    }

    // Values in storage order (value 0 first): the order in which characters were first
    // looked up with GetOrCreate.
    [[nodiscard]] std::vector<T>& Values() { return mValues; }
    [[nodiscard]] const std::vector<T>& Values() const { return mValues; }

    // Takes the other table's page layout and one converted value per value, so that both
    // tables index the same characters alike.
    template <class U, class Convert> void CopyLayoutFrom(const PagedCharTable<U>& other, Convert convert) {
        mPageIndex = other.mPageIndex;
        mPages = other.mPages;
        mValues.clear();
        mValues.reserve(other.mValues.size());
        for (const U& value : other.mValues)
            mValues.push_back(convert(value));
    }

private:
    template <class> friend class PagedCharTable;

    std::vector<T> mValues;
    std::vector<std::array<std::uint16_t, 256>> mPages;
    std::array<std::uint16_t, 256> mPageIndex;
};

} // namespace Kit
