#pragma once

// Kit::Graphics: the drawing context through which every screen, widget and font draws. It
// wraps a destination image and a drawing state (translation, scale about an origin, clip,
// colour, font, draw mode, behaviour flags); each operation translates, clips, picks the
// colour and hands one primitive to the destination's virtual drawing operations. States can
// be pushed and popped, and contexts are cheap to copy.

#include "base/color.h"
#include "base/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class Font;
class Image;
class Matrix3;
class Transform2D;

struct GraphicsState {
    Image* mDestImage = nullptr; // not owned
    float mTransX = 0;
    float mTransY = 0;
    float mScaleX = 1.0f; // used only by the plain image blits
    float mScaleY = 1.0f;
    float mScaleOrigX = 0; // fixed point of the scale, translated coordinates
    float mScaleOrigY = 0;
    Rect mClipRect; // destination pixels
    Color mColor = Color(0, 0, 0, 255);
    Font* mFont = nullptr;           // not owned
    std::int32_t mDrawMode = 0;      // 0 normal, 1 additive
    bool mColorizeImages = false;    // images tinted by the colour, else drawn white
    bool mFastStretch = true;        // unfiltered stretching
    bool mWriteColoredString = true; // colour tags in written text are honoured
    bool mLinearBlend = false;       // filtered sampling of matrix and triangle blits
    bool mIs3D = false;              // the destination is the 3D screen surface

    void CopyFrom(const GraphicsState* other) { *this = *other; }
};

// Whether an image is the 3D screen surface. The display-surface image installs its test;
// until then no destination is.
using Destination3DCheck = bool (*)(Image* image);
void SetDestination3DCheck(Destination3DCheck check);

class Graphics : public GraphicsState {
public:
    // Without an image the destination is the static empty image and the clip is empty.
    explicit Graphics(Image* destImage = nullptr);
    // Copies the state; the copy's stack starts empty.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    [[nodiscard]] std::unique_ptr<Graphics> Create() const;
    void PushState();
    // Restores the last pushed state; nothing when none was pushed.
    void PopState();

    virtual void SetColor(const Color& color);
    [[nodiscard]] virtual const Color& GetColor() const;
    void SetFont(Font* font) { mFont = font; }
    [[nodiscard]] Font* GetFont() const { return mFont; }
    void SetDrawMode(std::int32_t mode) { mDrawMode = mode; }
    [[nodiscard]] std::int32_t GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool on) { mColorizeImages = on; }
    [[nodiscard]] bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool on) { mFastStretch = on; }
    void SetLinearBlend(bool on) { mLinearBlend = on; }
    void Translate(int dx, int dy);

    void ClearClipRect();
    // The translated rectangle within the destination (can widen the clip).
    void SetClipRect(int x, int y, int w, int h);
    void SetClipRect(const Rect& rect);
    // The translated rectangle within the current clip (only narrows).
    void ClipRect(int x, int y, int w, int h);
    void ClipRect(const Rect& rect);

    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& rect);
    // Outline of (w + 1) × (h + 1) pixels.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& rect);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawLineAA(int x1, int y1, int x2, int y2);

    void DrawImage(Image* img, int x, int y);
    void DrawImage(Image* img, int x, int y, const Rect& src);
    void DrawImage(Image* img, int x, int y, int w, int h);
    void DrawImage(Image* img, const Rect& dest, const Rect& src);
    void DrawImageMirror(Image* img, int x, int y);
    void DrawImageMirror(Image* img, int x, int y, const Rect& src);
    void DrawImageMirror(Image* img, const Rect& dest, const Rect& src, bool mirror);
    void DrawImageF(Image* img, float x, float y);
    void DrawImageF(Image* img, float x, float y, const Rect& src);
    // Angle in radians; (cx, cy) the centre relative to the drawn picture's top-left.
    void DrawImageRotatedF(Image* img, float x, float y, double angle, float cx, float cy,
                           const Rect* src = nullptr);
    void DrawImageRotated(Image* img, int x, int y, double angle, int cx, int cy, const Rect* src = nullptr);
    // At the translation origin, about the image's centre (integer division).
    void DrawImageRotated(Image* img, double angle);
    void DrawImageMatrix(Image* img, const Matrix3& m, float x, float y);
    void DrawImageMatrix(Image* img, const Matrix3& m, const Rect& src, float x, float y);
    void DrawImageTransform(Image* img, const Transform2D& t, float x, float y);
    void DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y);
    void DrawImageTransformF(Image* img, const Transform2D& t, float x, float y);
    void DrawImageTransformF(Image* img, const Transform2D& t, const Rect& src, float x, float y);
    void DrawTriangleTex(Image* img, const TriVertex& first, const TriVertex& second, const TriVertex& third);
    // Nine-patch: corners as they are, edges and centre tiled. Only the tiles that meet the clip
    // are drawn, so a box of any size costs at most what the clip shows.
    void DrawImageBox(const Rect& dest, Image* img);
    void DrawImageBox(const Rect& dest, const Rect& src, Image* img);
    void DrawImageCel(Image* img, int cel);
    void DrawImageCel(Image* img, int row, int column);

    // --- text (graphics_text.cpp) --------------------------------------------------------------
    // Text goes through the current font at the baseline y; without a font nothing is drawn
    // and every measure is 0. Narrow text is UTF-8.
    //
    // Colour tags, honoured while mWriteColoredString is on: "^RRGGBB^" switches to that
    // colour (keeping the current alpha), "^oldclr^" back to the old colour's red, green and
    // blue, "^^" is one "^".
    void DrawString(const std::string& text, int x, int y);
    void DrawString(const std::wstring& text, int x, int y);
    // Draws (or only measures) text[offset, offset + length) in a box of the given width:
    // justification -1 left, 0 centred, 1 right (drawing only). oldColor is the packed colour
    // "^oldclr^" returns to, -1 for the current one. Returns the width written; the colour of
    // the last tag stays on the context.
    int WriteString(const std::wstring& text, int x, int y, int width = -1, int justification = -1,
                    bool draw = true, int offset = 0, int length = -1, int oldColor = -1);
    int WriteString(const std::string& text, int x, int y, int width = -1, int justification = -1,
                    bool draw = true, int offset = 0, int length = -1);
    // One line text[start, start + count), cut at the character limit; -1 when nothing of it
    // lies under the limit, else its width.
    int WriteWordWrappedLine(const std::wstring& text, int start, int count, int limit, int x, int y,
                             int width, int justification, int oldColor);
    // Breaks the text into lines inside the rectangle (at blanks and line feeds, inside a word
    // that does not fit) and draws the lines that fall inside the clip. lineSpacing -1 is the
    // font's; maxChars -1 the whole text; lastWidth, when given, is where the first line starts
    // and receives the width of the last. Returns the height used.
    int WriteWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing = -1,
                         int justification = -1, int* maxWidth = nullptr, int maxChars = -1,
                         int* lastWidth = nullptr);
    int WriteWordWrapped(const Rect& rect, const std::string& text, int lineSpacing = -1,
                         int justification = -1, int* maxWidth = nullptr, int maxChars = -1,
                         int* lastWidth = nullptr);
    // The height WriteWordWrapped would use in that width; draws nothing.
    [[nodiscard]] int GetWordWrappedHeight(int width, const std::wstring& text, int lineSpacing = -1);
    [[nodiscard]] int GetWordWrappedHeight(int width, const std::string& text, int lineSpacing = -1,
                                           int* maxWidth = nullptr);

private:
    // Where DrawImage (img, x, y, a w × h part) lands in destination pixels before the clip:
    // translated, and stretched by the scale when the context has one.
    [[nodiscard]] Rect ImageDestination(int x, int y, int w, int h) const;
    void DrawImageTransformHelper(Image* img, const Transform2D& t, const Rect& src, float x, float y,
                                  bool subPixel);
    [[nodiscard]] const Color& ImageColor() const;
    [[nodiscard]] Rect Translated(int x, int y, int w, int h) const;

    std::vector<GraphicsState> mStateStack;
};

} // namespace Kit
