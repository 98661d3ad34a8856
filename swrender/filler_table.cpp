#include "swrender/sw_tri.h"

#include "swrender/filler_forms.h"
#include "swrender/pixel_formats.h"
#include "swrender/span_filler.h"

#include <array>
#include <cstddef>
#include <utility>

std::atomic<SWTri_DrawFunc> SWTri_DrawFuncs[SWTri_DrawFuncCount] = {};

namespace {

using namespace swtri;

// The entry at one offset of a format's group of 32. Untextured entries without vertex
// colours draw nothing; the untextured vertex-colour filler ignores the alpha and bilinear
// bits, so it serves four offsets.
template <class Format, int Offset>
constexpr SWTri_DrawFunc FillerAt() {
    constexpr bool textured = (Offset & SWTri_Textured) != 0;
    constexpr bool alpha = (Offset & SWTri_Alpha) != 0;
    constexpr bool vertexColors = (Offset & SWTri_VertexColors) != 0;
    constexpr bool modulated = (Offset & SWTri_Modulated) != 0;
    constexpr bool bilinear = (Offset & SWTri_Bilinear) != 0;
    if constexpr (!textured && !vertexColors) {
        return &SWTri_DrawNothing;
    } else if constexpr (!textured) {
        return &FillTriangle<Format, FillKind<false, false, true, modulated, false>>;
    } else {
        return &FillTriangle<Format, FillKind<true, alpha, vertexColors, modulated, bilinear>>;
    }
}

template <class Format, std::size_t... Offsets>
constexpr std::array<SWTri_DrawFunc, 32> MakeGroup(std::index_sequence<Offsets...>) {
    return {FillerAt<Format, static_cast<int>(Offsets)>()...};
}

// The four groups in table order: 0x8888, 0x888, 0x565, 0x555.
constexpr std::array<std::array<SWTri_DrawFunc, 32>, 4> kGroups = {
    MakeGroup<Argb8888>(std::make_index_sequence<32>()),
    MakeGroup<Rgb888>(std::make_index_sequence<32>()),
    MakeGroup<Rgb565>(std::make_index_sequence<32>()),
    MakeGroup<Rgb555>(std::make_index_sequence<32>()),
};

} // namespace

SWTri_DrawFunc swtri::ScalarFiller(int index) {
    return kGroups[static_cast<std::size_t>(index) / 32][static_cast<std::size_t>(index) % 32];
}

void SWTri_DrawNothing(const SWTri_FixedVertex*, void*, std::uint32_t, const SWTri_TextureInfo*,
                       const SWTri_ColorARGB*, const SWTri_PixelClip*) {}

void SWTri_InitDrawFuncs() {
    const SWTri_Form form = SWTri_FastestForm();
    for (int index = 0; index < SWTri_DrawFuncCount; ++index)
        SWTri_DrawFuncs[index].store(SWTri_FillerFor(form, index), std::memory_order_release);
}

void SWTri_Dispatch(std::uint8_t textured, std::uint8_t vertexColors, std::uint8_t modulated, std::uint8_t alpha,
                    const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                    const SWTri_TextureInfo* texture, const SWTri_ColorARGB* color, std::int32_t format,
                    std::uint8_t bilinear, const SWTri_PixelClip* clip) {
    int index = (textured ? SWTri_Textured : 0) | (alpha ? SWTri_Alpha : 0) |
                (vertexColors ? SWTri_VertexColors : 0) | (modulated ? SWTri_Modulated : 0) |
                (bilinear ? SWTri_Bilinear : 0);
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
