#pragma once

// The sublocation faders that draw pictures: ispy::SublocationDarkenFader (the scene darkens
// behind the close-up) and ispy::SublocationBlurFader (the scene turns into a blurred picture
// behind it), and ispy::FadeMoveHandler, which makes the close-up grow out of a point of the
// scene. registerSublocationFaders puts their creators into the scene's fader creator slot.
//
// Both faders freeze the scene: prepare draws the scene and the close-up into two pictures of
// the logical screen, and while the sublocation is open the scene picture stands behind it.
// After a fade out the pictures are released (1 × 1), so an idle fader holds no screen-sized
// buffer.

#include "scene/sublocation_fader.h"

#include "base/color.h"
#include "effects/graphic.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

namespace Kit {
class Graphics;
}

namespace ispy {

class SublocationDarkenFader : public SublocationFader {
public:
    // Times 1.0 s in and out; the darkening colour from the application's sublocation settings
    // (transparent black without an application); the logical screen (1024 × 768 without an
    // application).
    SublocationDarkenFader();
    // The same on a screen of the given size with the given darkening colour.
    SublocationDarkenFader(const Kit::Color& color, int screenWidth, int screenHeight);
    ~SublocationDarkenFader() override;

    // The scene picture at (0, 0), the back graphic, then, while fading, the front graphic.
    void draw(Kit::Graphics* g) override;
    // Ignored unless idle: the back graphic's colour runs from transparent black to the
    // darkening colour over the time in, the front's alpha from 0 to 255; the move handler
    // is told; fading in.
    void fadeIn() override;
    // Ignored unless idle: the reverse over the time out; fading out.
    void fadeOut() override;
    // Both pictures sized to the screen and cleared; the scene interface draws the scene into
    // the scene picture, the sublocation draws its content into the front picture.
    void prepare(SceneInterface* sceneInterface, SubLocationBase* sublocation) override;
    // Both pictures drop their pixels and shrink to 1 × 1.
    void releasePictures() override;
    // The front picture (resized when the screen size differs) cleared and drawn again.
    void repaintFront(SubLocationBase* sublocation) override;

    [[nodiscard]] int screenWidth() const { return mScreenWidth; }
    [[nodiscard]] int screenHeight() const { return mScreenHeight; }

    boost::intrusive_ptr<Kit::MemoryImage> mScenePicture;
    boost::intrusive_ptr<Kit::MemoryImage> mFrontPicture;
    Kit::Color mColor;

protected:
    // The colour effector of a fade on the back graphic (replacing what it had).
    void startBackFade(const Kit::Color& from, const Kit::Color& to, float time);
    // The front graphic's alpha from → to over the time (replacing what it had).
    void startFrontFade(float from, float to, float time);
    // The front graphic shows the front picture whole, unscaled, at the screen's left-top.
    void placeFront();

    int mScreenWidth;
    int mScreenHeight;
};

class SublocationBlurFader : public SublocationDarkenFader {
public:
    SublocationBlurFader();
    SublocationBlurFader(const Kit::Color& color, int screenWidth, int screenHeight);

    // Ignored unless idle: the back graphic (the blurred screen) from transparent black to
    // white over the time in; the front's alpha as the darkening fader's.
    void fadeIn() override;
    // Ignored unless idle: the reverse over the time out.
    void fadeOut() override;
    // As the darkening fader, then the back graphic becomes a blurred capture of the screen
    // (graphic::ScreenshotImage with 3 and 2; it captures at its first visible draw), colour
    // transparent black.
    void prepare(SceneInterface* sceneInterface, SubLocationBase* sublocation) override;
    // As the darkening fader; the capture is dropped too.
    void releasePictures() override;
};

class FadeMoveHandler : public FadeHandler {
public:
    // From the source point at the source scale to the screen centre (integer halves of the
    // logical screen) at scale 1.
    FadeMoveHandler(Vec2f source, float sourceScale);
    FadeMoveHandler(Vec2f source, float sourceScale, int screenWidth, int screenHeight);

    // The fader's front graphic gets a scale effector (source → target scale) and a move
    // effector (source point → centre) over [0, the fader's time in].
    void fadeStartedIn(SublocationFader& fader) override;
    // The reverse over [0, the fader's time out].
    void fadeStartedOut(SublocationFader& fader) override;

    Vec2f mSource;
    Vec2f mCenter;
    float mSourceScale;
    float mTargetScale = 1.0f;
};

// Fills the scene's fader creator slot: "darken" and "blur" faders (a darkening fader takes
// the `Fade` element's "color" when present) and the move handler of a "moving" fade
// ("src_pos": two numbers separated by blank, comma or semicolon; "src_scale"). Main thread,
// at start-up.
void registerSublocationFaders();

} // namespace ispy
