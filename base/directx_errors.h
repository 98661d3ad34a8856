#pragma once

// Symbolic names of the result codes that the display and 3D drawing report in their error
// texts ("step: name"). The names and values are those of the DirectDraw 7, Direct3D 7 and
// DirectSound result codes that the game's error texts were written against; the software
// device reports its failures with the same values.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kit {

struct DirectXErrorName {
    std::uint32_t code;
    const char* name;
};

// The symbolic name of a result code, or the code in lower-case hexadecimal without a prefix
// ("%x") when the table does not hold it.
[[nodiscard]] std::string GetDirectXErrorString(std::uint32_t result);

// The whole table (193 entries, one per value), for tests.
[[nodiscard]] const DirectXErrorName* GetDirectXErrorTable(std::size_t& count);

} // namespace Kit
