/*
 * Freezes the scene and the close-up into two pictures and fades between them with effectors on a
 * back and a front graphic. The order is prepare, fade in, fade out, release: prepare fills the
 * pictures that the fades then animate. The blurring fader reuses all of this and swaps the back
 * graphic for a screen capture. The move handler adds scale and movement to the same front
 * graphic, and the creators at the end build these objects from XML.
 */
#include "hidden_object/faders.h"

#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "render/graphics/graphics.h"
#include "scene/scene_interface.h"
#include "scene/sublocation_base.h"

#include <memory>
#include <string>
#include <utility>

namespace ispy {

namespace {

// Fades start or end on this colour, so the back graphic is invisible at that end of the fade.
const Kit::Color kClear(0, 0, 0, 0);
const Kit::Color kWhite(255, 255, 255, 255);

// The application's sublocation backdrop colour ("globals.xml" SubLocation "bkg_color").
Kit::Color settingsColor() {
    const BaseApp* app = boards::gameApp();
    return app != nullptr ? app->subLocationBackground : kClear;
}

// Sized to width × height (reallocated only when the size differs) and cleared to transparent.
void resetPicture(Kit::MemoryImage& picture, int width, int height) {
    if (picture.mWidth != width || picture.mHeight != height) picture.Create(width, height);
    picture.Clear();
}

// Starts at 1 × 1, so there is a valid picture to draw and share from construction on, while the
// screen-sized buffer waits for prepare.
boost::intrusive_ptr<Kit::MemoryImage> newPicture() {
    boost::intrusive_ptr<Kit::MemoryImage> picture(new Kit::MemoryImage());
    picture->Create(1, 1);
    picture->SetImageMode(true, true);
    picture->Clear();
    return picture;
}

} // namespace

// --- darkening fader ------------------------------------------------------------------------

SublocationDarkenFader::SublocationDarkenFader()
    : SublocationDarkenFader(settingsColor(), boards::screenWidth(), boards::screenHeight()) {}

SublocationDarkenFader::SublocationDarkenFader(const Kit::Color& color, int screenWidth, int screenHeight)
    : mScenePicture(newPicture()), mFrontPicture(newPicture()), mColor(color), mScreenWidth(screenWidth),
      mScreenHeight(screenHeight) {
    mTimeIn = 1.0f;
    mTimeOut = 1.0f;
    mBack = graphic::GraphicPtr(new graphic::FillRectGraphic(Kit::Rect(0, 0, screenWidth, screenHeight)));
    mBack->setColor(kClear);
    // The graphic is tied to this one image object for the fader's life. Later code therefore
    // resizes and redraws the picture in place; pointing mFrontPicture at a new image would leave
    // the graphic showing the old one.
    mFront = graphic::GraphicPtr(new graphic::SharedImageGraphic(graphic::ImagePtr(mFrontPicture.get())));
    // Alpha 0 keeps the close-up unseen until a fade raises it.
    mFront->setColor(Kit::Color(255, 255, 255, 0));
    placeFront();
}

SublocationDarkenFader::~SublocationDarkenFader() = default;

void SublocationDarkenFader::draw(Kit::Graphics* g) {
    g->DrawImage(mScenePicture.get(), 0, 0);
    SublocationFader::draw(g);
}

void SublocationDarkenFader::startBackFade(const Kit::Color& from, const Kit::Color& to, float time) {
    if (mBack)
        mBack->setEffector(graphic::EffectorPtr(new graphic::ColorizeEffector(0.0f, time, false, from, to)));
}

// Setting, rather than adding, drops the scale and move effectors left by an earlier fade. So this
// has to run before the move handler adds its own.
void SublocationDarkenFader::startFrontFade(float from, float to, float time) {
    if (mFront)
        mFront->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, time, false, from, to)));
}

// Undoes the scale and position a move handler may have left on the graphic, so that a freshly
// drawn picture covers the screen exactly.
void SublocationDarkenFader::placeFront() {
    if (!mFront) return;
    mFront->setScale(1.0f);
    mFront->setLeftTop(0.0f, 0.0f);
}

void SublocationDarkenFader::fadeIn() {
    if (!isIdle()) return;
    startBackFade(kClear, mColor, mTimeIn);
    startFrontFade(0.0f, 255.0f, mTimeIn);
    // The base call comes last because it tells the move handler, whose added effectors would be
    // lost if the front fade were set after them.
    SublocationFader::fadeIn();
}

void SublocationDarkenFader::fadeOut() {
    if (!isIdle()) return;
    startBackFade(mColor, kClear, mTimeOut);
    startFrontFade(255.0f, 0.0f, mTimeOut);
    SublocationFader::fadeOut();
}

void SublocationDarkenFader::prepare(SceneInterface* sceneInterface, SubLocationBase* sublocation) {
    resetPicture(*mScenePicture, mScreenWidth, mScreenHeight);
    resetPicture(*mFrontPicture, mScreenWidth, mScreenHeight);
    // A null scene or sublocation is allowed: its picture stays fully transparent.
    if (sceneInterface != nullptr) {
        Kit::Graphics g(mScenePicture.get());
        sceneInterface->draw(&g);
    }
    if (sublocation != nullptr) {
        Kit::Graphics g(mFrontPicture.get());
        sublocation->drawContent(&g);
    }
    // Both pictures were drawn into directly, so they are marked as changed before they are next
    // shown.
    mScenePicture->BitsChanged();
    mFrontPicture->BitsChanged();
    placeFront();
}

void SublocationDarkenFader::releasePictures() {
    // Shrinks the images instead of dropping the pointers, since draw and the front graphic still
    // use them. The next prepare sees the different size and allocates again.
    mScenePicture->Create(1, 1);
    mScenePicture->Clear();
    mFrontPicture->Create(1, 1);
    mFrontPicture->Clear();
}

// Redraws the close-up alone; the frozen scene behind it stays as prepare left it.
void SublocationDarkenFader::repaintFront(SubLocationBase* sublocation) {
    resetPicture(*mFrontPicture, mScreenWidth, mScreenHeight);
    if (sublocation != nullptr) {
        Kit::Graphics g(mFrontPicture.get());
        sublocation->drawContent(&g);
    }
    mFrontPicture->BitsChanged();
    placeFront();
}

// --- blurring fader -------------------------------------------------------------------------

SublocationBlurFader::SublocationBlurFader() = default;

SublocationBlurFader::SublocationBlurFader(const Kit::Color& color, int screenWidth, int screenHeight)
    : SublocationDarkenFader(color, screenWidth, screenHeight) {}

void SublocationBlurFader::fadeIn() {
    if (!isIdle()) return;
    // White leaves the captured picture's own colours untinted, so only its opacity changes;
    // mColor plays no part in this fade.
    startBackFade(kClear, kWhite, mTimeIn);
    startFrontFade(0.0f, 255.0f, mTimeIn);
    SublocationFader::fadeIn();
}

void SublocationBlurFader::fadeOut() {
    if (!isIdle()) return;
    startBackFade(kWhite, kClear, mTimeOut);
    startFrontFade(255.0f, 0.0f, mTimeOut);
    SublocationFader::fadeOut();
}

void SublocationBlurFader::prepare(SceneInterface* sceneInterface, SubLocationBase* sublocation) {
    SublocationDarkenFader::prepare(sceneInterface, sublocation);
    // A new object each time gives a new capture. It carries no effectors, so prepare has to come
    // before fadeIn, which sets the colour fade on it.
    mBack = graphic::GraphicPtr(new graphic::ScreenshotImage(3, 2));
    mBack->setColor(kClear);
}

void SublocationBlurFader::releasePictures() {
    SublocationDarkenFader::releasePictures();
    // Before the first prepare the back graphic is still the base's filled rectangle; the cast
    // then gives null and there is no capture to drop.
    if (auto* screenshot = dynamic_cast<graphic::ScreenshotImage*>(mBack.get())) screenshot->releaseImage();
}

// --- move handler ---------------------------------------------------------------------------

FadeMoveHandler::FadeMoveHandler(Vec2f source, float sourceScale)
    : FadeMoveHandler(source, sourceScale, boards::screenWidth(), boards::screenHeight()) {}

// The halves are taken as integers: 1024 × 768 gives (512, 384), and an odd width of 1023 gives
// 511.
FadeMoveHandler::FadeMoveHandler(Vec2f source, float sourceScale, int screenWidth, int screenHeight)
    : mSource(source), mCenter(static_cast<float>(screenWidth / 2), static_cast<float>(screenHeight / 2)),
      mSourceScale(sourceScale) {}

void FadeMoveHandler::fadeStartedIn(SublocationFader& fader) {
    if (!fader.mFront) return;
    const float time = fader.mTimeIn;
    // Added beside the alpha fade already on the graphic, over the same time, so growing, moving
    // and appearing end together. With a source scale of 0.2 the picture grows from 0.2 to 1 on
    // its way to the centre.
    fader.mFront->addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, time, false, mSourceScale, mTargetScale)));
    fader.mFront->addEffector(
        graphic::EffectorPtr(new graphic::MoveEffector(0.0f, time, false, mSource, mCenter)));
}

void FadeMoveHandler::fadeStartedOut(SublocationFader& fader) {
    if (!fader.mFront) return;
    const float time = fader.mTimeOut;
    // Starts from the centre at the target scale, exactly where the fade in ended, so the picture
    // does not jump.
    fader.mFront->addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, time, false, mTargetScale, mSourceScale)));
    fader.mFront->addEffector(
        graphic::EffectorPtr(new graphic::MoveEffector(0.0f, time, false, mCenter, mSource)));
}

// --- the creator slot -------------------------------------------------------------------------

void registerSublocationFaders() {
    SublocationFaderCreators creators;
    creators.createFader = [](const std::string& kind,
                              const XmlNode& fade) -> std::unique_ptr<SublocationFader> {
        if (kind == "darken") {
            auto fader = std::make_unique<SublocationDarkenFader>();
            // Overriding the colour after construction is enough, because it is read only when a
            // fade starts.
            if (fade.hasAttribute("color")) fader->mColor = readColor(fade, "color");
            return fader;
        }
        if (kind == "blur") return std::make_unique<SublocationBlurFader>();
        // An unknown kind yields no fader.
        return nullptr;
    };
    creators.createMoveHandler = [](const XmlNode& fade) -> std::unique_ptr<FadeHandler> {
        const FloatPair source = parseFloatPair(fade.getString("src_pos"));
        return std::make_unique<FadeMoveHandler>(Vec2f(source.first, source.second),
                                                 fade.getFloat("src_scale"));
    };
    setSublocationFaderCreators(std::move(creators));
}

} // namespace ispy
