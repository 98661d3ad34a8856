// Matrix-transformed quads and textured triangle lists on memory images, drawn by the
// software triangle rasteriser.
#include "render/images/memory_image.h"

#include "render/images/tri_drawing.h"

#include "swrender/sw_tri.h"

#include <algorithm>

namespace Kit {

namespace {

// What the rasteriser reads of a texture: its pixels after its flags are committed.
SWTri_TextureView TextureViewOf(MemoryImage& texture) {
    texture.CommitBits();
    SWTri_TextureView view;
    view.bits = texture.GetBits();
    view.width = texture.mWidth;
    view.height = texture.mHeight;
    view.hasAlpha = texture.mHasAlpha;
    view.hasTrans = texture.mHasTrans;
    return view;
}

// No alpha channel to keep when the caller has declared the image opaque.
int DestinationFormat(const MemoryImage& image) {
    // Just a forced image with both flags off is drawn as 888. While mForced is unset, cleared
    // flags are not taken as proof of opacity and the result is 8888.
    return image.mForced && !image.mHasAlpha && !image.mHasTrans ? SWTri_Format888 : SWTri_Format8888;
}

// The rasteriser writes only inside its clip, which must lie inside the pixels.
Rect InsideImage(const Rect& clip, const MemoryImage& image) {
    return clip.Intersection(Rect(0, 0, image.mWidth, image.mHeight));
}

} // namespace

// Builds a quad of srcRect's size centred on the origin, turns it by the matrix, then moves it by
// (x, y). The source's width and height must not be 0, because the texture coordinates are divided
// by them; BltMatrix checks this before calling.
void DrawMatrixQuad(MemoryImage& source, float x, float y, const Matrix3& matrix, const Rect& srcRect,
                    const Color& color, bool blend, const TriTarget& target) {
    const float w = static_cast<float>(srcRect.mWidth), h = static_cast<float>(srcRect.mHeight);
    const float W = static_cast<float>(source.mWidth), H = static_cast<float>(source.mHeight);
    // Texture coordinates are fractions of the whole source: in an image 64 wide, a srcRect that
    // starts at 16 and is 32 wide gives u0 = 0.25 and u1 = 0.75.
    const float u0 = srcRect.mX / W, u1 = (srcRect.mX + w) / W;
    const float v0 = srcRect.mY / H, v1 = (srcRect.mY + h) / H;
    // The corners run top left, top right, bottom left, bottom right, a zigzag rather than a walk
    // round the outline.
    TriVertex quad[4] = {
        {-w / 2, -h / 2, u0, v0, 0xFFFFFFFFu},
        {w / 2, -h / 2, u1, v0, 0xFFFFFFFFu},
        {-w / 2, h / 2, u0, v1, 0xFFFFFFFFu},
        {w / 2, h / 2, u1, v1, 0xFFFFFFFFu},
    };
    for (TriVertex& v : quad) {
        const Vector3 p = matrix * Vector3{v.x, v.y, 1.0f};
        // The half pixel puts the edges between whole positions: with an identity matrix, a quad 4
        // wide at x = 10 runs from 7.5 to 11.5, around columns 8 to 11. p.z is dropped, so a
        // perspective row in the matrix has no effect.
        v.x = p.x + (x - 0.5f);
        v.y = p.y + (y - 0.5f);
    }
    const SWTri_TextureView view = TextureViewOf(source);
    SWTri_DrawPolygon(target.clip, color, quad, 4, &view, target.bits, target.pitch, target.format,
                      blend ? 1 : 0, 0, target.window ? &*target.window : nullptr);
}

void DrawTexturedTriangles(MemoryImage* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                           const Color& color, float tx, float ty, bool blend, const TriTarget& target) {
    SWTri_TextureView view;
    if (texture != nullptr) view = TextureViewOf(*texture);
    for (int i = 0; i < triangleCount; ++i) {
        TriVertex corners[3];
        bool vertexColors = false;
        for (int k = 0; k < 3; ++k) {
            corners[k] = triangles[i][k];
            corners[k].x += tx;
            corners[k].y += ty;
            // One non-zero corner turns vertex colours on for the whole triangle, including
            // corners left at 0; with all three at 0 the flag stays off.
            vertexColors = vertexColors || corners[k].color != 0;
        }
        SWTri_DrawPolygon(target.clip, color, corners, 3, texture != nullptr ? &view : nullptr, target.bits,
                          target.pitch, target.format, blend ? 1 : 0, vertexColors ? 1 : 0,
                          target.window ? &*target.window : nullptr);
    }
}

void MemoryImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                            const Color& color, std::int32_t, const Rect& srcRect, bool blend) {
    if (src == nullptr) return;
    src->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (source == nullptr || source->mWidth <= 0 || source->mHeight <= 0) return;
    std::uint32_t* bits = GetBits();
    DrawMatrixQuad(
        *source, x, y, matrix, srcRect, color, blend,
        TriTarget{bits, mWidth * 4, DestinationFormat(*this), InsideImage(clipRect, *this), std::nullopt});
    BitsChanged();
}

void MemoryImage::BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                                  const Rect& clipRect, const Color& color, std::int32_t, float tx, float ty,
                                  bool blend) {
    MemoryImage* source = nullptr;
    // A null texture means untextured triangles and still draws; a texture that is not a
    // MemoryImage ends the call with nothing drawn.
    if (texture != nullptr) {
        texture->mDrawn = true;
        source = dynamic_cast<MemoryImage*>(texture);
        if (source == nullptr) return;
    }
    std::uint32_t* bits = GetBits();
    DrawTexturedTriangles(
        source, triangles, triangleCount, color, tx, ty, blend,
        TriTarget{bits, mWidth * 4, DestinationFormat(*this), InsideImage(clipRect, *this), std::nullopt});
    BitsChanged();
}

} // namespace Kit
