/*
 * Holds the table of span fillers and picks one for each triangle. SWTri_InitDrawFuncs fills it
 * with the fastest form the processor runs, and SWTri_Dispatch turns the drawing modes and pixel
 * format into an index and calls that entry. Until the table is filled, its entries are null and
 * dispatching draws nothing.
 */
#include "swrender/sw_tri.h"

#include "swrender/filler_forms.h"
#include "swrender/pixel_formats.h"
#include "swrender/span_filler.h"

std::atomic<SWTri_DrawFunc> SWTri_DrawFuncs[SWTri_DrawFuncCount] = {};

SWTri_DrawFunc swtri::ScalarFiller(int index) {
    return FillerIn<ScalarSpans>(index);
}

void SWTri_DrawNothing(const SWTri_FixedVertex*, void*, std::uint32_t, const SWTri_TextureInfo*,
                       const SWTri_ColorARGB*, const SWTri_PixelClip*) {}

void SWTri_InitDrawFuncs() {
    const SWTri_Form form = SWTri_FastestForm();
    // Each release store pairs with the acquire load in SWTri_Dispatch; a concurrent draw sees
    // either the old entry or the new one.
    for (int index = 0; index < SWTri_DrawFuncCount; ++index)
        SWTri_DrawFuncs[index].store(SWTri_FillerFor(form, index), std::memory_order_release);
}

void SWTri_Dispatch(std::uint8_t textured, std::uint8_t vertexColors, std::uint8_t modulated,
                    std::uint8_t alpha, const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                    const SWTri_TextureInfo* texture, const SWTri_ColorARGB* color, std::int32_t format,
                    std::uint8_t bilinear, const SWTri_PixelClip* clip) {
    int index = (textured ? SWTri_Textured : 0) | (alpha ? SWTri_Alpha : 0) |
                (vertexColors ? SWTri_VertexColors : 0) | (modulated ? SWTri_Modulated : 0) |
                (bilinear ? SWTri_Bilinear : 0);
    // Each format has its own block of 32 entries; any format not tested here uses the first
    // block.
    if (format == SWTri_Format888) {
        index += 32;
    } else if (format == SWTri_Format565) {
        index += 64;
    } else if (format == SWTri_Format555) {
        index += 96;
    }
    const SWTri_DrawFunc fill = SWTri_DrawFuncs[index].load(std::memory_order_acquire);
    if (fill != nullptr) fill(vertices, bits, pitch, texture, color, clip);
}
