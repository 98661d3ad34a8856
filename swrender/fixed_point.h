#pragma once

// Fixed-point arithmetic of the rasteriser. The set-up wraps around on purpose (32-bit
// quantities, low 64 bits of 64-bit products); the wrap-around is done on unsigned types so
// that no signed overflow can occur.

#include <cmath>
#include <cstdint>

namespace swtri {

// a + b and a - b modulo 2^32.
[[nodiscard]] constexpr std::int32_t Add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
[[nodiscard]] constexpr std::int32_t Sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The low 64 bits of a × b.
[[nodiscard]] constexpr std::int64_t Mul64(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// The low 32 bits of a 64-bit value.
[[nodiscard]] constexpr std::int32_t Low32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// A whole number n as a 16.16 value (n << 16, modulo 2^32).
[[nodiscard]] constexpr std::int32_t ToFixed16(std::int32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) << 16);
}

// ceil16(a) = (a + 0xFFFF) >> 16, arithmetic: the smallest whole number not below a.
[[nodiscard]] constexpr std::int32_t Ceil16(std::int32_t a) {
    return Add32(a, 0xFFFF) >> 16;
}

// (a + 0xFFFF) with the low 16 bits cleared: ceil16(a) as a 16.16 value.
[[nodiscard]] constexpr std::int32_t CeilFixed(std::int32_t a) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(a) + 0xFFFFu) & 0xFFFF0000u);
}

// 2^48 ÷ d, truncated towards zero: 1/d in 32.32 form. d is never 0 where it is called.
[[nodiscard]] constexpr std::int64_t Reciprocal(std::int32_t d) {
    return (std::int64_t{1} << 48) / d;
}

// (delta × r) >> 32, low 32 bits: a 16.16 slope from a difference and a reciprocal.
[[nodiscard]] constexpr std::int32_t Slope(std::int32_t delta, std::int64_t r) {
    return Low32(Mul64(delta, r) >> 32);
}

// (a × b) >> 16 of two 16.16 values, low 32 bits (the 64-bit product cannot overflow).
[[nodiscard]] constexpr std::int32_t MulFixed(std::int32_t a, std::int32_t b) {
    return Low32((static_cast<std::int64_t>(a) * b) >> 16);
}

// Truncates a float towards zero into an int, saturating where the value leaves the int
// range (a NaN gives 0). Values inside the range convert exactly as a plain cast would.
[[nodiscard]] inline std::int32_t SaturateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace swtri
