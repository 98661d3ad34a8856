#pragma once

// The screen memo's patches: rectangles of the screen that changed, or that are drawn again.
// Kept as a few rectangles apart rather than one box around them all, so that things drawn apart
// (sparkles over a scene, a panel at the bottom) do not make the whole screen go back or go to
// the present. PresentDamage is what the memo hands to the sink: the patches changed since the
// last present, or the word that the whole screen may have changed.

#include "base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kit::memo {

[[nodiscard]] inline bool Empty(const Rect& r) {
    return r.mWidth <= 0 || r.mHeight <= 0;
}

[[nodiscard]] inline bool Meet(const Rect& a, const Rect& b) {
    return !Empty(a) && !Empty(b) && !Empty(a.Intersection(b));
}

[[nodiscard]] inline bool Inside(const Rect& inner, const Rect& outer) {
    return inner.mX >= outer.mX && inner.mY >= outer.mY &&
           static_cast<std::int64_t>(inner.mX) + inner.mWidth <=
               static_cast<std::int64_t>(outer.mX) + outer.mWidth &&
           static_cast<std::int64_t>(inner.mY) + inner.mHeight <=
               static_cast<std::int64_t>(outer.mY) + outer.mHeight;
}

[[nodiscard]] inline std::int64_t PixelCount(const Rect& r) {
    return static_cast<std::int64_t>(r.mWidth) * r.mHeight;
}

// The part of `a` outside `b`, as up to four rectangles (the bands above and below `b`, and
// beside it in between; some may be empty).
template <class Add> void Minus(const Rect& a, const Rect& b, Add&& add) {
    const Rect both = a.Intersection(b);
    if (Empty(both)) {
        add(a);
        return;
    }
    add(Rect(a.mX, a.mY, a.mWidth, both.mY - a.mY));
    add(Rect(a.mX, both.mY + both.mHeight, a.mWidth, a.mY + a.mHeight - (both.mY + both.mHeight)));
    add(Rect(a.mX, both.mY, both.mX - a.mX, both.mHeight));
    add(Rect(both.mX + both.mWidth, both.mY, a.mX + a.mWidth - (both.mX + both.mWidth), both.mHeight));
}

// How many patches apart a list keeps unless told otherwise.
constexpr std::size_t kApartPatches = 16;

// Adds `patch` to patches that stay apart: one that meets it takes it in (and the grown patch is
// added anew), so no pixel is in two; past `limit`, it joins the one whose box grows least.
void AddApart(std::vector<Rect>& patches, const Rect& patch, std::size_t limit = kApartPatches);

// The part of the screen changed since the last present: the box around it and the patches in
// it, or unknown (anything the memo does not know reached the screen).
class PresentDamage {
public:
    void Add(const Rect& patch);
    void MarkUnknown() { mUnknown = true; }
    // Hands the box and, when asked for, the patches over and starts afresh; false when the
    // change is not known (the whole screen may have changed).
    bool Take(Rect& box, std::vector<Rect>* patches);

private:
    Rect mBox;
    std::vector<Rect> mPatches;
    bool mUnknown = true;
};

} // namespace Kit::memo
