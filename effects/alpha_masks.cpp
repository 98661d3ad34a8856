#include "effects/alpha_masks.h"

#include "base/logger.h"
#include "render/images/image_lib.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

std::uint32_t alphaOf(std::uint32_t pixel) {
    return pixel >> 24;
}

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Recreates the image with the size, every pixel transparent black; null when the size is
// not one the image readers would accept either.
std::uint32_t* recreateClear(Kit::MemoryImage* image, int width, int height) {
    if (!ImageLib::IsAllowedImageSize(width, height)) return nullptr;
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    if (bits == nullptr) return nullptr;
    std::fill(bits, bits + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    image->SetImageMode(true, true);
    return bits;
}

} // namespace

bool IsOpaqueAt(Kit::Image* image, const Kit::Rect& cel, const Kit::Rect& test, bool alphaTest,
                int alphaThreshold) {
    auto* memory = dynamic_cast<Kit::MemoryImage*>(image);
    if (memory == nullptr || memory->mWidth <= 0 || memory->mHeight <= 0) return false;
    const std::uint32_t* bits = memory->GetBits();
    if (bits == nullptr) return false;
    const Kit::Rect clipped = test.Intersection(Kit::Rect(0, 0, cel.mWidth, cel.mHeight));
    if (clipped.mWidth <= 0 || clipped.mHeight <= 0) return false;
    if (!alphaTest) return true;
    // The scan covers the part of the clipped rectangle that lies inside the image.
    const Kit::Rect inImage =
        Kit::Rect(cel.mX + clipped.mX, cel.mY + clipped.mY, clipped.mWidth, clipped.mHeight)
            .Intersection(Kit::Rect(0, 0, memory->mWidth, memory->mHeight));
    for (int y = inImage.mY; y < inImage.mY + inImage.mHeight; ++y) {
        const std::uint32_t* row =
            bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(memory->mWidth);
        for (int x = inImage.mX; x < inImage.mX + inImage.mWidth; ++x)
            if (static_cast<int>(alphaOf(row[x])) > alphaThreshold) return true;
    }
    return false;
}

void BuildOutlineMask(Kit::MemoryImage* source, Kit::MemoryImage* dest, int thickness) {
    if (source == nullptr || dest == nullptr) return;
    const int t = std::clamp(thickness, 0, kMaxOutlineThickness);
    if (t != thickness) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning, "outline thickness %d limited to %d",
                                      thickness, t);
    }
    const int w = source->mWidth;
    const int h = source->mHeight;
    std::uint32_t* out = recreateClear(dest, std::max(w, 0) + 2 * t, std::max(h, 0) + 2 * t);
    const std::uint32_t* in = w > 0 && h > 0 ? source->GetBits() : nullptr;
    if (out == nullptr || in == nullptr) {
        if (out != nullptr) dest->BitsChanged();
        return;
    }
    // Each edge pixel (x, y) covers the square [x, x + 2t) × [y, y + 2t) of the mask, so a
    // mask pixel (X, Y) is set when some edge pixel lies in (X − 2t, X] × (Y − 2t, Y]. That
    // box dilation is done as two running passes: along each source row, whether an edge
    // pixel lies within 2t to the left; down each mask column, whether such a row lies within
    // 2t above. Each mask pixel is visited once, whatever the thickness.
    const int outWidth = w + 2 * t;
    const int outHeight = h + 2 * t;
    const int span = 2 * t;
    if (span == 0) {
        dest->BitsChanged();
        return;
    }
    auto opaque = [&](int x, int y) { return alphaOf(in[static_cast<std::size_t>(y) * w + x]) != 0; };
    auto edgeAt = [&](int x, int y) {
        const bool o = opaque(x, y);
        const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        return border ? o
                      : (opaque(x - 1, y) != o || opaque(x, y - 1) != o || opaque(x + 1, y) != o ||
                         opaque(x, y + 1) != o);
    };
    constexpr int kNone = -1;
    // The last source row, at or above the current mask row, whose widened row covers the
    // column; kNone before any.
    std::vector<int> lastRow(static_cast<std::size_t>(outWidth), kNone);
    for (int y = 0; y < outHeight; ++y) {
        if (y < h) {
            int lastEdge = kNone; // the last edge column at or left of x in source row y
            for (int x = 0; x < outWidth; ++x) {
                if (x < w && edgeAt(x, y)) lastEdge = x;
                if (lastEdge != kNone && x - lastEdge < span) lastRow[static_cast<std::size_t>(x)] = y;
            }
        }
        std::uint32_t* row = out + static_cast<std::size_t>(y) * outWidth;
        for (int x = 0; x < outWidth; ++x) {
            const int covering = lastRow[static_cast<std::size_t>(x)];
            if (covering != kNone && y - covering < span) row[x] = kOpaqueBlack;
        }
    }
    dest->BitsChanged();
}

void GroupOverlapMask::setReference(boost::intrusive_ptr<Kit::MemoryImage> image, int x, int y) {
    mReference = Entry{std::move(image), x, y};
}

void GroupOverlapMask::addEntry(boost::intrusive_ptr<Kit::MemoryImage> image, int x, int y) {
    mEntries.push_back(Entry{std::move(image), x, y});
}

bool GroupOverlapMask::build(Kit::MemoryImage* dest, Kit::Point& centre) {
    if (dest == nullptr || !mReference.mImage) return false;
    long long left = mReference.mX, top = mReference.mY;
    long long right = left + mReference.mImage->mWidth, bottom = top + mReference.mImage->mHeight;
    for (const Entry& e : mEntries) {
        if (!e.mImage) continue;
        left = std::min<long long>(left, e.mX);
        top = std::min<long long>(top, e.mY);
        right = std::max<long long>(right, static_cast<long long>(e.mX) + e.mImage->mWidth);
        bottom = std::max<long long>(bottom, static_cast<long long>(e.mY) + e.mImage->mHeight);
    }
    if (!ImageLib::IsAllowedImageSize(right - left, bottom - top)) return false;
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    centre = Kit::Point(static_cast<int>((left + right) / 2), static_cast<int>((top + bottom) / 2));

    // Counts per pixel: entries mark 1 (overlapping entries still 1), the reference adds 1.
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    auto stamp = [&](const Entry& e, bool add) {
        Kit::MemoryImage* image = e.mImage.get();
        const std::uint32_t* bits = image->mWidth > 0 && image->mHeight > 0 ? image->GetBits() : nullptr;
        if (bits == nullptr) return;
        for (int y = 0; y < image->mHeight; ++y) {
            for (int x = 0; x < image->mWidth; ++x) {
                if (alphaOf(bits[static_cast<std::size_t>(y) * image->mWidth + x]) <= 80) continue;
                const std::size_t at = static_cast<std::size_t>(e.mY - top + y) * width +
                                       static_cast<std::size_t>(e.mX - left + x);
                marks[at] = add ? static_cast<std::uint8_t>(marks[at] + 1) : 1;
            }
        }
    };
    for (const Entry& e : mEntries)
        if (e.mImage) stamp(e, false);
    stamp(mReference, true);

    std::uint32_t* out = recreateClear(dest, width, height);
    if (out == nullptr) return false;
    // Values 0 and 1 stay as they are (both transparent); a value above 1 is the overlap.
    for (std::size_t i = 0; i < marks.size(); ++i)
        out[i] = marks[i] > 1 ? kOpaqueBlack : marks[i];
    dest->BitsChanged();
    return true;
}
