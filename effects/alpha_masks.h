#pragma once

// Pixel services on 32-bit ARGB memory images (alpha in the top byte, rows top to bottom):
// the alpha hit test of a cel, the outline (halo) mask of highlights and piece shadows, and
// the overlap mask of a jigsaw piece against its group.

#include "base/geometry.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Kit {
class Image;
}

// True when the test rectangle (relative to the cel) touches the cel and, with the alpha
// test on, some pixel under it has alpha above the threshold. False without an image or
// without pixel data. Cels and rectangles come from data files, so the scan never leaves the
// image whatever they say.
[[nodiscard]] bool IsOpaqueAt(Kit::Image* image, const Kit::Rect& cel, const Kit::Rect& test, bool alphaTest,
                              int alphaThreshold);

// The thickest outline a mask is built with; the thickness comes from effect data and sizes
// the mask, so larger values are limited to this (negative ones to 0).
inline constexpr int kMaxOutlineThickness = 64;

// Recreates dest as (source width + 2t) × (source height + 2t), transparent, and fills a
// 2t × 2t opaque black square at every edge pixel of the source (an opaque pixel on the
// border, or an inner pixel whose opacity differs from one of its four neighbours).
void BuildOutlineMask(Kit::MemoryImage* source, Kit::MemoryImage* dest, int thickness);

// The overlap of a reference piece with the pieces of its group: opaque black where the
// reference and some entry are both more than 80 opaque.
class GroupOverlapMask {
public:
    struct Entry {
        boost::intrusive_ptr<Kit::MemoryImage> mImage;
        int mX = 0;
        int mY = 0;
    };

    void setReference(boost::intrusive_ptr<Kit::MemoryImage> image, int x, int y);
    void addEntry(boost::intrusive_ptr<Kit::MemoryImage> image, int x, int y);
    // Recreates dest with the size of the box around the reference and every entry and fills
    // it; centre receives the box's centre (integer division). False, dest untouched, without
    // a reference or when the box is too large to allocate.
    bool build(Kit::MemoryImage* dest, Kit::Point& centre);

    Entry mReference;
    std::vector<Entry> mEntries;
};
