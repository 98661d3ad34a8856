// Names of the display's result codes in error texts.

#include "base/directx_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A code in the table gives its name; any other gives its value as lower-case hex without prefix
// or leading zeros, so 0x1234 becomes "1234" and 0 becomes "0".
TEST(DirectXErrorString, NamesAndHexFallback) {
    struct Case {
        std::uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0x88760005u, "DDERR_ALREADYINITIALIZED"},
        {0x80004005u, "DSERR_GENERIC"}, // shared by the generic failure names
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x88760091u, "DDERR_INVALIDPIXELFORMAT"}, // what the device reports for a 24-bit primary
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0x1234u, "1234"},
        {0u, "0"},
        {0x8876086Cu, "8876086c"}, // a later device's code: not in the table
        {0x88760820u, "88760820"}, // the gap between two Direct3D codes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Kit::GetDirectXErrorString(c.code), c.name);
    }
}

// Walks the whole table and looks every code up again, which ties the table to the lookup: a code
// listed twice with different names could not return both.
TEST(DirectXErrorString, TableHas193UniqueValuesAndNames) {
    std::size_t count = 0;
    const Kit::DirectXErrorName* table = Kit::GetDirectXErrorTable(count);
    // A wrong size ends the test here, before the loop and the totals that depend on it.
    ASSERT_EQ(count, 193u);
    std::set<std::uint32_t> values;
    std::set<std::string> names;
    int dd = 0, d3d = 0, ds = 0;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].name);
        values.insert(table[i].code);
        names.insert(table[i].name);
        const std::string name = table[i].name;
        // The low 12 bits of the upper half: 0x88760005 shifts to 0x8876 and masks to 0x876.
        const std::uint32_t facility = (table[i].code >> 16) & 0xFFF;
        // These upper halves are accepted under either family's prefix, as with 0x80004005, which
        // is named DSERR_GENERIC although its facility is 0.
        const bool generic = (table[i].code & 0xFFFF0000u) == 0x80000000u ||
                             (table[i].code & 0xFFFF0000u) == 0x80040000u ||
                             (table[i].code & 0xFFFF0000u) == 0x80070000u;
        // Every family keeps to its facility, apart from the generic COM values.
        if (name.starts_with("DDERR_") || name.starts_with("D3DERR_")) {
            EXPECT_TRUE(facility == 0x876 || generic);
        }
        if (name.starts_with("DSERR_")) {
            EXPECT_TRUE(facility == 0x878 || generic);
        }
        EXPECT_EQ(Kit::GetDirectXErrorString(table[i].code), name);
        dd += name.starts_with("DDERR_");
        d3d += name.starts_with("D3DERR_");
        ds += name.starts_with("DSERR_");
    }
    // Sets drop duplicates, so a size equal to count proves that no code and no name repeats.
    EXPECT_EQ(values.size(), count);
    EXPECT_EQ(names.size(), count);
    // The three families make 109 + 70 + 13 = 192, which leaves one entry of the 193 with none of
    // these prefixes.
    EXPECT_EQ(dd, 109);
    EXPECT_EQ(d3d, 70);
    EXPECT_EQ(ds, 13);
}

} // namespace
