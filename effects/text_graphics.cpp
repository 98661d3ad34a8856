/*
 * Measures and draws text in two ways: straight with the font on each draw, or from a surface
 * rendered beforehand. Setting a text measures it first, since the surface takes its size from the
 * result, then renders and places it. Colour tags are reduced before single-line measuring, while
 * the writing calls get the full text. The multi-line class uses its surface only when transformed
 * and otherwise writes the text afresh.
 */
#include "effects/text_graphics.h"

#include "render/fonts/font.h"
#include "render/graphics/graphics.h"

namespace graphic {

std::string measuringText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A lone "^" at the very end starts no tag and is copied as it is.
        if (text[i] != '^' || i + 1 >= text.size()) {
            out.push_back(text[i++]);
            continue;
        }
        if (text[i + 1] == '^') {
            out.append("^^");
            i += 2;
            continue;
        }
        // "^RRGGBB^": the first seven characters go, the closing one stays.
        if (i + 7 >= text.size()) break;
        // In "a^FF0000^b" the tag starts at 1, so the character at 8, the closing "^", is kept and
        // the result is "a^b".
        out.push_back(text[i + 7]);
        i += 8;
    }
    return out;
}

// --- NonScaledText ------------------------------------------------------------------------------------

NonScaledText::NonScaledText(Kit::Font* font) : mFont(font) {
    setText(std::string());
}

void NonScaledText::setText(const std::string& text) {
    mText = text;
    mWidth = mFont != nullptr ? mFont->StringWidth(measuringText(mText)) : 0;
    mHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    leftTopFromCenter();
}

void NonScaledText::draw(Kit::Graphics* g) {
    if (mFont == nullptr) return;
    g->SetFont(mFont);
    g->SetColor(drawColor());
    // The x given is the centre of the line and the y its baseline, hence the ascent added to the
    // top.
    g->WriteString(mText, static_cast<int>(mOffset.x + mCenter.x),
                   static_cast<int>(mOffset.y + mLeftTop.y) + mFont->GetAscent(), -1, 0);
}

// --- ScaledImageText ----------------------------------------------------------------------------------

ScaledImageText::ScaledImageText(Kit::Font* font) : mFont(font) {
    // Overrides of derived classes do not run during construction, so a multi-line text starts
    // with this class's single-line measure until its own is called.
    ScaledImageText::measure();
    ScaledImageText::render();
}

ScaledImageText::~ScaledImageText() = default;

void ScaledImageText::releaseResources() {
    // The font must belong to this text alone. A surface already rendered stays and can still be
    // drawn.
    delete mFont;
    mFont = nullptr;
}

boost::intrusive_ptr<Kit::Image> ScaledImageText::getImage() const {
    return mSurface != nullptr ? boost::intrusive_ptr<Kit::Image>(mSurface->mImage.get()) : nullptr;
}

void ScaledImageText::setText(const std::string& text) {
    // The colour is baked in, so setting the same text after a colour change does not refresh the
    // picture; that takes a call to render.
    if (text == mText) return;
    mText = text;
    measure();
    render();
    leftTopFromCenter();
}

void ScaledImageText::measure() {
    mOWidth = mFont != nullptr ? mFont->StringWidth(measuringText(mText)) : 0;
    mOHeight = mFont != nullptr ? mFont->GetHeight() : 0;
}

Kit::Graphics& ScaledImageText::newSurface(int width, int height, const Kit::Color& color) {
    // This frees the previous surface, so a context returned earlier is no longer valid.
    mSurface = std::make_unique<PrerenderSurface>(width, height);
    Kit::Graphics& g = *mSurface->mGraphics;
    g.SetFont(mFont);
    g.SetColor(color);
    return g;
}

void ScaledImageText::render() {
    if (mFont == nullptr) return;
    Kit::Graphics& g = newSurface(mOWidth + mFont->StringWidth(std::string(" ")), mOHeight, drawColor());
    g.WriteString(mText, mOWidth / 2, mFont->GetAscent(), -1, 0);
}

void ScaledImageText::draw(Kit::Graphics* g) {
    if (!hasImage()) return;
    g->SetColorizeImages(true);
    // Only the alpha varies here: the surface already holds the colour, and tinting with it again
    // would apply it twice.
    g->SetColor(Kit::Color(255, 255, 255, drawColor().mAlpha));
    // The transformed draw is given the centre, the plain one the left-top corner.
    if (isTransformed()) {
        Kit::Transform2D scaleOnly;
        scaleOnly.Scale(mXScale, mYScale);
        g->DrawImageTransformF(mSurface->mImage.get(), scaleOnly, mOffset.x + mCenter.x,
                               mOffset.y + mCenter.y);
    } else {
        g->DrawImageF(mSurface->mImage.get(), mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y);
    }
    g->SetColorizeImages(false);
}

// --- ScaledMultilineImageText -------------------------------------------------------------------------

ScaledMultilineImageText::ScaledMultilineImageText(Kit::Font* font) : ScaledImageText(font) {}

int ScaledMultilineImageText::measureWrapped(int& widest) const {
    Kit::Graphics measuring;
    measuring.SetFont(mFont);
    widest = 0;
    return measuring.GetWordWrappedHeight(wrapWidth(), mText, mLineSpacing, &widest);
}

void ScaledMultilineImageText::measure() {
    int widest = 0;
    const int height = measureWrapped(widest);
    setMeasured(widest, height, mAlign != 0);
}

void ScaledMultilineImageText::setMeasured(int width, int height, bool keepLeftTop) {
    mOWidth = width;
    mOHeight = height;
    // An empty result leaves the old rectangle in place. Measuring wraps to wrapWidth(), not to
    // this rectangle, so a short text does not narrow the next one.
    if (mOWidth > 0) {
        mRect.mWidth = mOWidth;
        mRect.mHeight = mOHeight;
    }
    if (keepLeftTop)
        setLeftTop(mOffset.x + mLeftTop.x, mOffset.y + mLeftTop.y);
    else
        setCenter(mCenter.x + mOffset.x, mCenter.y + mOffset.y);
}

void ScaledMultilineImageText::render() {
    if (mFont == nullptr) return;
    // White pixels take the tint given at draw time, so mColorize must not change between render
    // and a transformed draw.
    Kit::Graphics& g =
        newSurface(mOWidth, mOHeight, mColorize ? Kit::Color(255, 255, 255, 255) : drawColor());
    g.WriteWordWrapped(mRect, mText, mLineSpacing, mAlign);
}

void ScaledMultilineImageText::draw(Kit::Graphics* g) {
    g->SetColorizeImages(true);
    if (isTransformed()) {
        if (hasImage()) {
            g->SetColor(mColorize ? drawColor() : Kit::Color(255, 255, 255, drawColor().mAlpha));
            g->DrawImageTransformF(mSurface->mImage.get(), getTransform(), 0, 0);
        }
    } else if (mFont != nullptr) {
        // This path needs no surface, so a new colour shows at once without rendering again.
        g->SetFont(mFont);
        g->SetColor(drawColor());
        const Kit::Rect box(static_cast<int>(mOffset.x + mLeftTop.x),
                            static_cast<int>(mOffset.y + mLeftTop.y), mRect.mWidth > 0 ? mRect.mWidth : 1024,
                            mRect.mHeight);
        g->WriteWordWrapped(box, mText, mLineSpacing, mAlign);
    }
    g->SetColorizeImages(false);
}

void ScaledMultilineImageTextFixedWidth::measure() {
    int widest = 0;
    const int height = measureWrapped(widest);
    // The widest line is ignored: at mWidth 300 with a widest line of 210, the rectangle and
    // surface are still 300 wide, which keeps aligned lines in place from text to text.
    setMeasured(mWidth, height, true);
}

} // namespace graphic

graphic::NonScaledText* createNonScaledText(Kit::Font* font) {
    return new graphic::NonScaledText(font);
}
