#pragma once

// A plain scalar transcription of the triangle set-up and of every pixel formula, with the
// drawing properties tested at run time: the oracle that the generated fillers are compared
// against. It walks row by row without any clamping, so triangles given to it must lie inside
// the destination.

#include "swrender/sw_tri.h"

#include <cstdint>

namespace swtri_ref {

// Draws the triangle as table entry `index` (format group and property bits) would.
void Fill(int index, const SWTri_FixedVertex* vertices, std::uint8_t* bits, std::uint32_t pitch,
          const SWTri_TextureInfo& texture, const SWTri_ColorARGB& color);

// The texel fetches, one channel at a time.
std::uint32_t Nearest(const SWTri_TextureInfo& texture, std::uint32_t u, std::uint32_t v);
std::uint32_t Bilinear(const SWTri_TextureInfo& texture, std::uint32_t u, std::uint32_t v);

} // namespace swtri_ref
