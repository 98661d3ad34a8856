#pragma once

// The vertex preparation of the memory image's matrix and triangle drawing, for any
// destination the software triangle rasteriser can write: the image's own pixels, or a
// locked display surface in its own format.

#include "base/color.h"
#include "base/geometry.h"

#include <cstdint>
#include <optional>

namespace Kit {

class MemoryImage;
class Matrix3;
struct TriVertex;

struct TriTarget {
    void* bits = nullptr;
    std::int32_t pitch = 0;  // bytes per row
    std::int32_t format = 0; // a rasteriser format code (SWTri_Format*)
    Rect clip;               // must lie inside the destination
    // Pixels are written only inside it too; the drawing is cut at clip as without it.
    std::optional<Rect> window;
};

// The source rectangle centred on the origin, its corners mapped by the matrix and moved by
// (x − 0.5, y − 0.5), drawn as one quad.
void DrawMatrixQuad(MemoryImage& source, float x, float y, const Matrix3& matrix, const Rect& srcRect,
                    const Color& color, bool blend, const TriTarget& target);
// Each triangle moved by (tx, ty); vertex colours are used when a vertex has one. A null
// texture draws vertex colours only.
void DrawTexturedTriangles(MemoryImage* texture, const TriVertex (*triangles)[3], std::int32_t triangleCount,
                           const Color& color, float tx, float ty, bool blend, const TriTarget& target);

} // namespace Kit
