#pragma once

// ShowingPictures: the full-screen pictures at the end of a mini-game. The screen is filled with
// a background colour, each click cross-fades to the next picture, a caption
// ("interface/click_anywhere") asks for the click, and after the last picture the handler is
// told once that the sequence is over; the last picture then stays, without the caption.
//
// Read from a board file's element: "color" (eight hex digits), "anim_time" (the fade, seconds)
// and "picture" children ("path", "x", "y": the picture's left-top corner). The board calls
// `next` once to show the first picture and then on every click, and forwards its updates and
// drawing.

#include "base/color.h"
#include "effects/graphic.h"

#include <string>
#include <vector>

class XmlNode;
namespace Kit {
class Graphics;
}

// Told once when the sequence is over.
class ShowingPicturesHandler {
public:
    virtual ~ShowingPicturesHandler() = default;
    virtual void onPicturesFinished() {}
};

class ShowingPictures {
public:
    static constexpr const char* kCaptionPath = "interface/click_anywhere";
    static constexpr float kCaptionX = 573.0f;
    static constexpr float kCaptionY = 5.0f;

    // The handler is not owned and may be null.
    ShowingPictures(const XmlNode& node, ShowingPicturesHandler* handler);
    virtual ~ShowingPictures();
    ShowingPictures(const ShowingPictures&) = delete;
    ShowingPictures& operator=(const ShowingPictures&) = delete;

    // The click: nothing once finished; during a fade the fade ends at once; past the last
    // picture the sequence finishes (handler told); otherwise the next picture fades in over
    // the previous one, which fades out.
    void next();
    // Advances the current and the outgoing picture's fades by dt seconds.
    void update(float dt);
    // Background fill over the application's screen, the current picture, the outgoing one
    // above it, and the caption while not finished; nothing before the first picture.
    void draw(Kit::Graphics* g);
    // The current or the outgoing picture still has running effectors.
    [[nodiscard]] bool isFading() const;

    [[nodiscard]] bool isFinished() const { return mFinished; }
    // −1 before the first picture.
    [[nodiscard]] int currentIndex() const { return mCurrentIndex; }
    [[nodiscard]] int pictureCount() const { return static_cast<int>(mPictures.size()); }
    [[nodiscard]] graphic::Graphic* picture(int index) const;
    [[nodiscard]] graphic::Graphic* caption() const { return mCaption.get(); }
    [[nodiscard]] const Kit::Color& backgroundColor() const { return mBackgroundColor; }
    [[nodiscard]] float fadeTime() const { return mFadeTime; }
    [[nodiscard]] float clock() const { return mClock; }

private:
    [[nodiscard]] graphic::Graphic* current() const;
    [[nodiscard]] graphic::Graphic* outgoing() const;

    Kit::Color mBackgroundColor;
    int mCurrentIndex = -1;
    float mClock = 0;
    float mFadeTime = 0;
    std::vector<graphic::GraphicPtr> mPictures;
    ShowingPicturesHandler* mHandler = nullptr;
    bool mFinished = false;
    graphic::GraphicPtr mCaption;
};
