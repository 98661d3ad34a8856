#pragma once

// Texts as graphics: labels written straight with a font, single-line texts prerendered into
// an image so they can be scaled and faded like pictures, and word-wrapped multi-line texts
// (journal pages, hints, subtitles).

#include "effects/graphic.h"
#include "effects/prerender_graphic.h"

#include <memory>
#include <string>

namespace Kit {
class Font;
class Graphics;
} // namespace Kit

namespace graphic {

// The text as it is measured: each colour tag ("^" and a character other than "^") keeps
// only its closing "^", so a tag adds the width of one "^"; "^^" stays; a text ending inside
// a tag is cut there.
[[nodiscard]] std::string measuringText(const std::string& text);

// Written straight with the font, centred on the centre; scale, rotation and anchor are not
// applied. The font is not owned.
class NonScaledText : public Graphic {
public:
    explicit NonScaledText(Kit::Font* font);

    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }
    void draw(Kit::Graphics* g) override;
    // Always stores and measures again, keeping the centre.
    void setText(const std::string& text) override;
    using Graphic::setText;
    [[nodiscard]] std::string getText() const override { return mText; }

    std::string mText;
    Kit::Font* mFont = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

// Prerendered into a surface (colour baked in) and drawn scaled about its centre; rotation
// and anchor are not applied. The font is deleted by releaseResources.
class ScaledImageText : public Graphic {
public:
    // Nothing is measured.
    ScaledImageText() = default;
    explicit ScaledImageText(Kit::Font* font);
    ~ScaledImageText() override;

    void releaseResources() override;
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> getImage() const override;
    [[nodiscard]] bool hasImage() const override {
        return mSurface != nullptr && mSurface->mImage != nullptr;
    }
    [[nodiscard]] int getWidth() const override { return mOWidth; }
    [[nodiscard]] int getHeight() const override { return mOHeight; }
    void draw(Kit::Graphics* g) override;
    // Nothing when unchanged; else measure, render, keep the centre.
    void setText(const std::string& text) override;
    using Graphic::setText;
    [[nodiscard]] std::string getText() const override { return mText; }
    virtual void measure();
    virtual void render();

    std::string mText;
    Kit::Font* mFont = nullptr;
    int mOWidth = 0;
    int mOHeight = 0;
    std::unique_ptr<PrerenderSurface> mSurface;

protected:
    // A new surface of that size with the font and colour set on its context.
    Kit::Graphics& newSurface(int width, int height, const Kit::Color& color);
};

// Word-wrapped into mWidth (1024 when not above 0); drawn transformed from its surface, else
// written straight.
class ScaledMultilineImageText : public ScaledImageText {
public:
    explicit ScaledMultilineImageText(Kit::Font* font);

    void draw(Kit::Graphics* g) override;
    // The wrapped height and widest line; then re-placed (left-top kept when aligned, else the
    // centre kept; either way the offset is folded in).
    void measure() override;
    void render() override;

    Kit::Rect mRect{0, 0, 1024, 0};
    int mAlign = 0;        // −1 left, 0 centred, 1 right
    int mLineSpacing = -1; // −1: the font's
    int mWidth = 1024;
    bool mColorize = false; // rendered white and tinted with mColor when drawn transformed

protected:
    [[nodiscard]] int wrapWidth() const { return mWidth > 0 ? mWidth : 1024; }
    // The wrapped height; the widest line into widest.
    int measureWrapped(int& widest) const;
    // Stores the measured size (the wrap rectangle follows a width above 0) and re-places the
    // text with its offset folded in, keeping the left-top or the centre.
    void setMeasured(int width, int height, bool keepLeftTop);
};

// Reports mWidth as its width whatever its lines, and keeps its left-top.
class ScaledMultilineImageTextFixedWidth : public ScaledMultilineImageText {
public:
    using ScaledMultilineImageText::ScaledMultilineImageText;
    void measure() override;
};

} // namespace graphic

// A new non-scaled text on the font, held by nobody yet.
[[nodiscard]] graphic::NonScaledText* createNonScaledText(Kit::Font* font);
