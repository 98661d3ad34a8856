#include "render/graphics/graphics.h"

#include "base/matrix3.h"
#include "base/transform2d.h"
#include "render/graphics/image.h"
#include "render/images/pixel_ops.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <utility>

namespace Kit {

namespace {

const Color kWhite(255, 255, 255, 255);

std::atomic<Destination3DCheck> gDestination3DCheck{nullptr};

bool IsDestination3D(Image* image) {
    const Destination3DCheck check = gDestination3DCheck.load(std::memory_order_acquire);
    return check != nullptr && check(image);
}

using pixel::TruncToInt;

// translation + coordinate rounded to single precision, truncated toward zero. A sum outside
// the int range (a far-off position from data, a huge translation) is held at its end, and
// NaN goes to the far left, so the clip sees an off-screen place instead of a wrapped one.
int FloatCoord(float translation, int v) {
    return TruncToInt(translation + static_cast<float>(v));
}

// translation + coordinate in extended precision, truncated toward zero (plain blits); held
// to the int range like FloatCoord.
int ExtendedCoord(float translation, int v) {
    const long double sum = static_cast<long double>(translation) + static_cast<long double>(v);
    if (!(sum > static_cast<long double>(INT_MIN))) return INT_MIN;
    if (!(sum < static_cast<long double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(sum);
}

bool IsEmpty(const Rect& r) {
    return r.mWidth <= 0 || r.mHeight <= 0;
}

// A source rectangle the image can supply: no part left of or above the image, none past
// its right or bottom edge.
bool SourceInside(const Image* img, const Rect& src) {
    return src.mX >= 0 && src.mY >= 0 && static_cast<long long>(src.mX) + src.mWidth <= img->mWidth &&
           static_cast<long long>(src.mY) + src.mHeight <= img->mHeight;
}

int CeilDiv(int a, int b) {
    return b <= 0 || a <= 0 ? 0 : a / b + (a % b != 0 ? 1 : 0);
}

// The first of [0, count) where `after` holds, for a test that holds from some index on.
template <class Test> int FirstWhere(int count, Test after) {
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (after(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The tiles [first, end) of a row of `count` that meet the clip's [clipStart, clipEnd) on one
// axis; span(i) is where tile i lands there, [low, high) in destination pixels. The tiles all
// have one size and step one way along the row, so those that meet the clip are one run, found
// by halving: a row of any length costs only the tiles that show.
template <class Span>
std::pair<int, int> TilesMeeting(int count, long long clipStart, long long clipEnd, Span span) {
    if (count <= 0 || clipStart >= clipEnd) return {0, 0};
    const auto [firstLow, firstHigh] = span(0);
    if (firstLow >= firstHigh) return {0, 0};
    int first = 0, end = 0;
    if (span(count - 1).first >= firstLow) {
        first = FirstWhere(count, [&](int i) { return span(i).second > clipStart; });
        end = FirstWhere(count, [&](int i) { return span(i).first >= clipEnd; });
    } else {
        first = FirstWhere(count, [&](int i) { return span(i).first < clipEnd; });
        end = FirstWhere(count, [&](int i) { return span(i).second <= clipStart; });
    }
    return {first, std::max(first, end)};
}

// start + i × step for a tile's position, held to the int range.
int TileAt(int start, int i, int step) {
    const long long at = static_cast<long long>(start) + static_cast<long long>(i) * step;
    return static_cast<int>(std::clamp<long long>(at, INT_MIN, INT_MAX));
}

// Moves the end points of a line onto the clip; false when nothing is left. Clip edges are
// integers, right and bottom exclusive.
bool ClipLine(const Rect& clip, double& x1, double& y1, double& x2, double& y2) {
    auto clipAxis = [](double& a1, double& b1, double& a2, double& b2, int low, int size) {
        // a: the axis being clipped, b: the other coordinate.
        if (a2 < a1) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        if (a1 < low) {
            if (a2 < low) return false;
            b1 += (b2 - b1) * (low - a1) / (a2 - a1);
            a1 = low;
        }
        const double high = static_cast<double>(low) + size;
        if (high <= a2) {
            if (high <= a1) return false;
            b2 += (b1 - b2) * ((high - 1) - a2) / (a1 - a2);
            a2 = high - 1;
        }
        return true;
    };
    return clipAxis(x1, y1, x2, y2, clip.mX, clip.mWidth) && clipAxis(y1, x1, y2, x2, clip.mY, clip.mHeight);
}

} // namespace

void SetDestination3DCheck(Destination3DCheck check) {
    gDestination3DCheck.store(check, std::memory_order_release);
}

Graphics::Graphics(Image* destImage) {
    mDestImage = destImage != nullptr ? destImage : GetEmptyImage();
    mClipRect = destImage != nullptr ? Rect(0, 0, destImage->mWidth, destImage->mHeight) : Rect(0, 0, 0, 0);
    mIs3D = destImage != nullptr && IsDestination3D(destImage);
}

Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

std::unique_ptr<Graphics> Graphics::Create() const {
    return std::make_unique<Graphics>(*this);
}

void Graphics::PushState() {
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState() {
    if (mStateStack.empty()) return;
    CopyFrom(&mStateStack.back());
    mStateStack.pop_back();
}

void Graphics::SetColor(const Color& color) {
    mColor = color;
}

const Color& Graphics::GetColor() const {
    return mColor;
}

const Color& Graphics::ImageColor() const {
    return mColorizeImages ? mColor : kWhite;
}

void Graphics::Translate(int dx, int dy) {
    mTransX += static_cast<float>(dx);
    mTransY += static_cast<float>(dy);
}

Rect Graphics::Translated(int x, int y, int w, int h) const {
    return Rect(FloatCoord(mTransX, x), FloatCoord(mTransY, y), w, h);
}

void Graphics::ClearClipRect() {
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

void Graphics::SetClipRect(int x, int y, int w, int h) {
    mClipRect = Translated(x, y, w, h).Intersection(Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight));
}

void Graphics::SetClipRect(const Rect& r) {
    SetClipRect(r.mX, r.mY, r.mWidth, r.mHeight);
}

void Graphics::ClipRect(int x, int y, int w, int h) {
    mClipRect = Translated(x, y, w, h).Intersection(mClipRect);
}

void Graphics::ClipRect(const Rect& r) {
    ClipRect(r.mX, r.mY, r.mWidth, r.mHeight);
}

void Graphics::FillRect(int x, int y, int w, int h) {
    if (mColor.mAlpha == 0) return;
    // An empty intersection is handed on as it is: destinations draw nothing for it, and a
    // partly clipped outline always issues its four fills.
    mDestImage->FillRect(Translated(x, y, w, h).Intersection(mClipRect), mColor, mDrawMode);
}

void Graphics::FillRect(const Rect& r) {
    FillRect(r.mX, r.mY, r.mWidth, r.mHeight);
}

void Graphics::DrawRect(int x, int y, int w, int h) {
    if (mColor.mAlpha == 0) return;
    const Rect full = Translated(x, y, w + 1, h + 1);
    if (full.Intersection(mClipRect) == full) {
        mDestImage->DrawRect(Rect(full.mX, full.mY, w, h), mColor, mDrawMode);
        return;
    }
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawRect(const Rect& r) {
    DrawRect(r.mX, r.mY, r.mWidth, r.mHeight);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    double ax = static_cast<double>(mTransX) + x1, ay = static_cast<double>(mTransY) + y1;
    double bx = static_cast<double>(mTransX) + x2, by = static_cast<double>(mTransY) + y2;
    if (!ClipLine(mClipRect, ax, ay, bx, by)) return;
    mDestImage->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

void Graphics::DrawLineAA(int x1, int y1, int x2, int y2) {
    double ax = static_cast<double>(mTransX) + x1, ay = static_cast<double>(mTransY) + y1;
    double bx = static_cast<double>(mTransX) + x2, by = static_cast<double>(mTransY) + y2;
    if (!ClipLine(mClipRect, ax, ay, bx, by)) return;
    mDestImage->DrawLineAA(ax, ay, bx, by, mColor, mDrawMode);
}

void Graphics::DrawImage(Image* img, int x, int y) {
    if (img == nullptr) return;
    DrawImage(img, x, y, Rect(0, 0, img->mWidth, img->mHeight));
}

Rect Graphics::ImageDestination(int x, int y, int w, int h) const {
    const int tx = ExtendedCoord(mTransX, x), ty = ExtendedCoord(mTransY, y);
    if (mScaleX == 1.0f && mScaleY == 1.0f) return Rect(tx, ty, w, h);
    const float sw = std::ceil(static_cast<float>(w) * mScaleX);
    const float sh = std::ceil(static_cast<float>(h) * mScaleY);
    const float dx = std::floor((static_cast<float>(tx) - mScaleOrigX) * mScaleX) + mScaleOrigX;
    const float dy = std::floor((static_cast<float>(ty) - mScaleOrigY) * mScaleY) + mScaleOrigY;
    return Rect(TruncToInt(dx), TruncToInt(dy), TruncToInt(sw), TruncToInt(sh));
}

void Graphics::DrawImage(Image* img, int x, int y, const Rect& src) {
    if (img == nullptr || !SourceInside(img, src)) return;
    const Rect to = ImageDestination(x, y, src.mWidth, src.mHeight);
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        const Rect dest = to.Intersection(mClipRect);
        if (IsEmpty(dest)) return;
        mDestImage->Blt(img, dest.mX, dest.mY,
                        Rect(src.mX + dest.mX - to.mX, src.mY + dest.mY - to.mY, dest.mWidth, dest.mHeight),
                        ImageColor(), mDrawMode);
        return;
    }
    mDestImage->StretchBlt(img, to, src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* img, int x, int y, int w, int h) {
    if (img == nullptr) return;
    mDestImage->StretchBlt(img, Translated(x, y, w, h), Rect(0, 0, img->mWidth, img->mHeight), mClipRect,
                           ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* img, const Rect& dest, const Rect& src) {
    if (img == nullptr) return;
    mDestImage->StretchBlt(img, Translated(dest.mX, dest.mY, dest.mWidth, dest.mHeight), src, mClipRect,
                           ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirror(Image* img, int x, int y) {
    if (img == nullptr) return;
    DrawImageMirror(img, x, y, Rect(0, 0, img->mWidth, img->mHeight));
}

void Graphics::DrawImageMirror(Image* img, int x, int y, const Rect& src) {
    if (img == nullptr || !SourceInside(img, src)) return;
    const int tx = ExtendedCoord(mTransX, x), ty = ExtendedCoord(mTransY, y);
    const Rect dest = Rect(tx, ty, src.mWidth, src.mHeight).Intersection(mClipRect);
    if (IsEmpty(dest)) return;
    // The part clipped off on the left of the screen is the right part of the source.
    mDestImage->BltMirror(img, dest.mX, dest.mY,
                          Rect(src.mX + src.mWidth - (dest.mX - tx) - dest.mWidth, src.mY + dest.mY - ty,
                               dest.mWidth, dest.mHeight),
                          ImageColor(), mDrawMode);
}

void Graphics::DrawImageMirror(Image* img, const Rect& dest, const Rect& src, bool mirror) {
    if (img == nullptr) return;
    if (!mirror) {
        DrawImage(img, dest, src);
        return;
    }
    mDestImage->StretchBltMirror(img, Translated(dest.mX, dest.mY, dest.mWidth, dest.mHeight), src, mClipRect,
                                 ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageF(Image* img, float x, float y) {
    if (img == nullptr) return;
    DrawImageF(img, x, y, Rect(0, 0, img->mWidth, img->mHeight));
}

void Graphics::DrawImageF(Image* img, float x, float y, const Rect& src) {
    if (img == nullptr) return;
    mDestImage->BltF(img, mTransX + x, mTransY + y, src, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotatedF(Image* img, float x, float y, double angle, float cx, float cy,
                                 const Rect* src) {
    if (img == nullptr) return;
    const Rect whole(0, 0, img->mWidth, img->mHeight);
    mDestImage->BltRotated(img, mTransX + x, mTransY + y, src != nullptr ? *src : whole, mClipRect,
                           ImageColor(), mDrawMode, angle, cx, cy);
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, int cx, int cy, const Rect* src) {
    DrawImageRotatedF(img, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(cx),
                      static_cast<float>(cy), src);
}

void Graphics::DrawImageRotated(Image* img, double angle) {
    if (img == nullptr) return;
    DrawImageRotated(img, 0, 0, angle, img->mWidth / 2, img->mHeight / 2, nullptr);
}

void Graphics::DrawImageMatrix(Image* img, const Matrix3& m, float x, float y) {
    if (img == nullptr) return;
    DrawImageMatrix(img, m, Rect(0, 0, img->mWidth, img->mHeight), x, y);
}

void Graphics::DrawImageMatrix(Image* img, const Matrix3& m, const Rect& src, float x, float y) {
    if (img == nullptr) return;
    mDestImage->BltMatrix(img, mTransX + x, mTransY + y, m, mClipRect, ImageColor(), mDrawMode, src,
                          mLinearBlend);
}

void Graphics::DrawImageTransform(Image* img, const Transform2D& t, float x, float y) {
    if (img == nullptr) return;
    DrawImageTransformHelper(img, t, Rect(0, 0, img->mWidth, img->mHeight), x, y, false);
}

void Graphics::DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y) {
    if (img == nullptr) return;
    DrawImageTransformHelper(img, t, src, x, y, false);
}

void Graphics::DrawImageTransformF(Image* img, const Transform2D& t, float x, float y) {
    if (img == nullptr) return;
    DrawImageTransformHelper(img, t, Rect(0, 0, img->mWidth, img->mHeight), x, y, true);
}

void Graphics::DrawImageTransformF(Image* img, const Transform2D& t, const Rect& src, float x, float y) {
    if (img == nullptr) return;
    DrawImageTransformHelper(img, t, src, x, y, true);
}

void Graphics::DrawImageTransformHelper(Image* img, const Transform2D& t, const Rect& src, float x, float y,
                                        bool subPixel) {
    const float hw = static_cast<float>(src.mWidth) * 0.5f;
    const float hh = static_cast<float>(src.mHeight) * 0.5f;
    if (t.IsComplex() || (mIs3D && subPixel)) {
        DrawImageMatrix(img, t.GetMatrix(), src, x, y);
        return;
    }
    if (t.HasRotation()) {
        const float cx = hw - t.GetPreTranslationX(), cy = hh - t.GetPreTranslationY();
        const float px = x + t.GetPostTranslationX() - cx + 0.5f;
        const float py = y + t.GetPostTranslationY() - cy + 0.5f;
        if (subPixel)
            DrawImageRotatedF(img, px, py, t.GetRotation(), cx, cy, &src);
        else
            DrawImageRotated(img, TruncToInt(px), TruncToInt(py), t.GetRotation(), TruncToInt(cx),
                             TruncToInt(cy), &src);
        return;
    }
    const float px = x + t.GetPreTranslationX() + t.GetPostTranslationX() - hw + 0.5f;
    const float py = y + t.GetPreTranslationY() + t.GetPostTranslationY() - hh + 0.5f;
    if (!t.HasScale()) {
        if (subPixel)
            DrawImageF(img, px, py, src);
        else
            DrawImage(img, TruncToInt(px), TruncToInt(py), src);
        return;
    }
    const float sx = t.GetScaleX(), sy = t.GetScaleY();
    if (sx == -1.0f && sy == 1.0f) {
        DrawImageMirror(img, TruncToInt(px), TruncToInt(py), src);
        return;
    }
    // A mirrored scale gives a negative extent; the destination rectangle is the same box
    // either way, and the mirror flag says which way round it is drawn.
    const float sw = std::fabs(sx * hw), sh = std::fabs(sy * hh);
    const Rect dest(TruncToInt(x + t.GetPostTranslationX() - sw),
                    TruncToInt(y + t.GetPostTranslationY() - sh), TruncToInt(2 * sw), TruncToInt(2 * sh));
    DrawImageMirror(img, dest, src, sx == -1.0f);
}

void Graphics::DrawTriangleTex(Image* img, const TriVertex& first, const TriVertex& second,
                               const TriVertex& third) {
    const TriVertex triangle[1][3] = {{first, second, third}};
    mDestImage->BltTrianglesTex(img, triangle, 1, mClipRect, ImageColor(), mDrawMode, mTransX, mTransY,
                                mLinearBlend);
}

void Graphics::DrawImageBox(const Rect& dest, Image* img) {
    if (img == nullptr) return;
    DrawImageBox(dest, Rect(0, 0, img->mWidth, img->mHeight), img);
}

void Graphics::DrawImageBox(const Rect& dest, const Rect& src, Image* img) {
    if (img == nullptr || src.mWidth <= 0 || src.mHeight <= 0) return;
    const int cw = src.mWidth / 3, ch = src.mHeight / 3;
    const int mw = src.mWidth - 2 * cw, mh = src.mHeight - 2 * ch;
    int l = cw, r = cw, t = ch, b = ch;
    bool horizontalMiddle = true, verticalMiddle = true;
    if (dest.mWidth < 2 * cw) {
        l = dest.mWidth / 2;
        r = dest.mWidth - l;
        horizontalMiddle = false;
    }
    if (dest.mHeight < 2 * ch) {
        t = dest.mHeight / 2;
        b = dest.mHeight - t;
        verticalMiddle = false;
    }
    const int right = dest.mX + dest.mWidth - r, bottom = dest.mY + dest.mHeight - b;
    DrawImage(img, dest.mX, dest.mY, Rect(src.mX, src.mY, l, t));
    DrawImage(img, right, dest.mY, Rect(src.mX + src.mWidth - r, src.mY, r, t));
    DrawImage(img, dest.mX, bottom, Rect(src.mX, src.mY + src.mHeight - b, l, b));
    DrawImage(img, right, bottom, Rect(src.mX + src.mWidth - r, src.mY + src.mHeight - b, r, b));

    const int n = horizontalMiddle ? CeilDiv(dest.mWidth - l - r, mw) : 0;
    const int m = verticalMiddle ? CeilDiv(dest.mHeight - t - b, mh) : 0;
    // Only the tiles that meet a context's clip are drawn: a box far larger than the screen
    // (a size from data) costs what the screen shows, not one call per tile of its area. Where
    // a tile lands on one axis does not depend on the other.
    const auto columns = [&](const Graphics& g) {
        return TilesMeeting(n, g.mClipRect.mX, static_cast<long long>(g.mClipRect.mX) + g.mClipRect.mWidth,
                            [&](int i) {
                                const Rect to = g.ImageDestination(TileAt(dest.mX + l, i, mw), 0, mw, 1);
                                const long long a = to.mX, z = a + to.mWidth;
                                return std::pair(std::min(a, z), std::max(a, z));
                            });
    };
    const auto rows = [&](const Graphics& g) {
        return TilesMeeting(m, g.mClipRect.mY, static_cast<long long>(g.mClipRect.mY) + g.mClipRect.mHeight,
                            [&](int j) {
                                const Rect to = g.ImageDestination(0, TileAt(dest.mY + t, j, mh), 1, mh);
                                const long long a = to.mY, z = a + to.mHeight;
                                return std::pair(std::min(a, z), std::max(a, z));
                            });
    };
    if (horizontalMiddle) {
        Graphics g(*this);
        g.ClipRect(dest.mX + l, dest.mY, dest.mWidth - l - r, dest.mHeight);
        const auto [first, end] = columns(g);
        for (int i = first; i < end; ++i) {
            const int x = TileAt(dest.mX + l, i, mw);
            g.DrawImage(img, x, dest.mY, Rect(src.mX + cw, src.mY, mw, t));
            g.DrawImage(img, x, bottom, Rect(src.mX + cw, src.mY + src.mHeight - b, mw, b));
        }
    }
    if (verticalMiddle) {
        Graphics g(*this);
        g.ClipRect(dest.mX, dest.mY + t, dest.mWidth, dest.mHeight - t - b);
        const auto [first, end] = rows(g);
        for (int j = first; j < end; ++j) {
            const int y = TileAt(dest.mY + t, j, mh);
            // The right edge lines up with the right corners: the last r source columns at r
            // from the box's right edge. With whole corners that is the source's right third;
            // with halved corners it keeps the outer border (the inner columns from the third's
            // start, one left-corner width in, would leave a gap in the frame).
            g.DrawImage(img, dest.mX, y, Rect(src.mX, src.mY + ch, l, mh));
            g.DrawImage(img, right, y, Rect(src.mX + src.mWidth - r, src.mY + ch, r, mh));
        }
    }
    if (horizontalMiddle || verticalMiddle) {
        Graphics g(*this);
        g.ClipRect(dest.mX + l, dest.mY + t, dest.mWidth - r - l, dest.mHeight - b - t);
        const auto [firstColumn, endColumn] = columns(g);
        const auto [firstRow, endRow] = rows(g);
        for (int i = firstColumn; i < endColumn; ++i)
            for (int j = firstRow; j < endRow; ++j)
                g.DrawImage(img, TileAt(dest.mX + l, i, mw), TileAt(dest.mY + t, j, mh),
                            Rect(src.mX + cw, src.mY + ch, mw, mh));
    }
}

void Graphics::DrawImageCel(Image* img, int cel) {
    if (img == nullptr || img->mNumCols <= 0) return;
    DrawImageCel(img, cel / img->mNumCols, cel % img->mNumCols);
}

void Graphics::DrawImageCel(Image* img, int row, int column) {
    if (img == nullptr || img->mNumRows <= 0 || img->mNumCols <= 0) return;
    if (row < 0 || column < 0 || row >= img->mNumRows || column >= img->mNumCols) return;
    const int cw = img->mWidth / img->mNumCols, ch = img->mHeight / img->mNumRows;
    DrawImage(img, 0, 0, Rect(column * cw, row * ch, cw, ch));
}

} // namespace Kit
