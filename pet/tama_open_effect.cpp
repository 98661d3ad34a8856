/*
 * Drives the pet screen's opening and closing as one chain of stages over a shared set of
 * pictures. setStage does the entry work: it takes pictures, hides or shows the live pet view and
 * hands effectors to the pictures. UpdateF then advances those effectors and calls update, which
 * moves the phone and decides when the next stage begins. init has to run before the first start,
 * because it alone stores the pet view and makes the dimmer. The screenshot taken on opening is
 * kept and serves again on closing.
 */
#include "pet/tama_open_effect.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/dimmer.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "effects/time_modifiers.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_owner.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/menu_widget_opener.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"

#include <string>

namespace TamagotchiStuff {

namespace {

// The interface's phone icon in the screen picture: blacked out, then the small phone drawn
// over it, so the big phone seems to grow out of the icon.
constexpr int kIconX = 692, kIconY = 9, kIconW = 82, kIconH = 117;
constexpr float kSmallPhoneX = 664.0f;
constexpr float kSmallPhoneY = 0.0f;
// Where the veil stands while the phone fades on opening.
constexpr float kFadeDimmerOffsetX = 630.0f;
// The pet view's one short tick before its picture is taken.
constexpr float kCaptureTick = 0.0001f;

// The two differ only in alpha, so a colorize between them is a pure fade that leaves the
// picture's own colours untinted.
const Kit::Color kWhiteClear(255, 255, 255, 0);
const Kit::Color kWhite(255, 255, 255, 255);

// Makes a new modifier per call, so no two effectors share one.
graphic::modifiers::ModifierPtr sinDiminish() {
    return graphic::modifiers::ModifierPtr(new graphic::modifiers::SinDiminish());
}

graphic::EffectorPtr colorize(float start, float end, const Kit::Color& from, const Kit::Color& to,
                              graphic::modifiers::ModifierPtr modifier = {}) {
    return graphic::EffectorPtr(
        new graphic::ColorizeEffector(start, end, false, from, to, std::move(modifier)));
}

} // namespace

// Without an application the size is left alone. init sizes the dimmer from mWidth and mHeight, so
// what is set here is also the veil's size.
TamaOpenEffect::TamaOpenEffect() {
    if (BaseApp* app = boards::gameApp()) Resize(0, 0, app->GetWidth(), app->GetHeight());
}

// Out of the manager before the pictures go, so it can't update or draw a half-destroyed widget.
// The phone pictures and the dimmer follow in the base's destructor.
TamaOpenEffect::~TamaOpenEffect() {
    leaveManager();
    screenshot.reset();
    petScreenPicture.reset();
}

void TamaOpenEffect::init(C2InterfaceElements* elements, const std::string& file, Kit::Widget* view) {
    interface = elements;
    fileName = file;
    petView = view;
    loadFromXml(fileName);
    dimmer = boost::intrusive_ptr<graphic::Dimmer>(new graphic::Dimmer());
    dimmer->setup(2, 2, mWidth, mHeight, Kit::Color(0, 0, 0));
    dimmer->mVisible = true;
}

void TamaOpenEffect::loadFromXml(const std::string& file) {
    const XmlDocument document(file);
    const XmlNode root = document.child("TamaOpenEffect");
    showUpDuration = root.getFloat("showUpDuration");
    hideDuration = root.getFloat("hideDuration");
    phoneHideStageDuration = root.getFloat("phoneHideStageDuration");
    const XmlNode phone = root.child("Phone");
    readPhonePicture(phone, *this);
    const Kit::Rect size = parseRect(phone.getString("tamaScreenSize"));
    tamaScreenSize[0] = size.mX;
    tamaScreenSize[1] = size.mY;
    tamaScreenSize[2] = size.mWidth;
    tamaScreenSize[3] = size.mHeight;
    readIntPair(phone, "posStart", posStart);
    readIntPair(phone, "posEnd", posEnd);
    scaleStart = phone.getFloat("scaleStart");
    scaleEnd = phone.getFloat("scaleEnd");
}

// The reading comes first because openingSteps uses the durations, the small phone and the pet
// screen size at once.
void TamaOpenEffect::start() {
    loadFromXml(kFile);
    setStage(kOpening);
}

boost::intrusive_ptr<graphic::ScreenshotImage> TamaOpenEffect::captureScreen() {
    boost::intrusive_ptr<graphic::ScreenshotImage> shot(new graphic::ScreenshotImage(-1, -1));
    shot->capture();
    return shot;
}

// Does nothing when already in the manager, so a run begun during another does not add the widget
// twice.
void TamaOpenEffect::joinManager() {
    BaseApp* app = boards::gameApp();
    Kit::WidgetManager* manager = app != nullptr ? app->GetWidgetManager() : nullptr;
    if (manager != nullptr && !manager->HasWidget(this)) manager->AddWidget(this);
}

// mParent is null outside a run, which makes a second call harmless.
void TamaOpenEffect::leaveManager() {
    if (mParent != nullptr) mParent->RemoveWidget(this);
}

// On refusal the earlier picture is dropped as well, so a run never shows a stale pet screen; the
// users of petScreenPicture all test it for null.
void TamaOpenEffect::capturePetView() {
    const int width = tamaScreenSize[2];
    const int height = tamaScreenSize[3];
    // The size comes from the file: a picture no image may have is not made.
    if (!ImageLib::IsAllowedImageSize(width, height)) {
        logToGameOwner("TamaOpenEffect: no picture of the pet screen at " + std::to_string(width) + " x " +
                       std::to_string(height));
        petScreenPicture.reset();
        return;
    }
    petScreenPicture = tb::captureWidgetImage(petView, width, height);
}

void TamaOpenEffect::openingSteps() {
    // 1–2. The frozen screen, the interface's phone icon replaced by the small phone.
    screenshot = captureScreen();
    // Drawn into the screenshot's own image, not over it, so the small phone is still there when
    // closing shows the same screenshot again.
    if (screenshot && screenshot->mImage) {
        Kit::Graphics g(screenshot->mImage.get());
        g.SetColor(Kit::Color(0, 0, 0, 255));
        g.FillRect(kIconX, kIconY, kIconW, kIconH);
        if (smallPhonePicture && smallPhonePicture->getImage())
            g.DrawImageF(smallPhonePicture->getImage().get(), kSmallPhoneX, kSmallPhoneY);
    }
    // 3. The veil darkens over the growing time.
    if (dimmer) {
        dimmer->setOffset(0.0f, 0.0f);
        dimmer->mVisible = true;
        dimmer->addEffector(colorize(0.0f, showUpDuration, kWhiteClear, kWhite, sinDiminish()));
    }
    // 4. A fresh picture of the pet screen, fading in quickly inside the phone.
    if (petView != nullptr) {
        // Lets the view bring itself up to date with almost no time passing. It comes before the
        // capture, which would otherwise show the state of the view's last update.
        petView->UpdateF(kCaptureTick);
        capturePetView();
        if (petScreenPicture)
            petScreenPicture->addEffector(
                colorize(0.0f, showUpDuration / 10.0f, kWhiteClear, kWhite, sinDiminish()));
        // 5. The live pet screen waits behind the effect.
        petView->SetVisible(false);
        petView->SetUpdatesPaused(true);
    }
    if (phonePicture) phonePicture->setAlpha(255);
    // 6.
    setStage(kGrowing);
    joinManager();
}

void TamaOpenEffect::closingSteps() {
    // Undoes the alpha of 1 set by kRevealing; no new screen is captured for closing.
    if (screenshot) screenshot->setAlpha(255);
    if (dimmer) {
        dimmer->mVisible = true;
        dimmer->addEffector(colorize(0.0f, phoneHideStageDuration, kWhiteClear, kWhite));
    }
    // The picture is taken while the view is still live, then the view is hidden and paused, so
    // the picture stands in for it unchanged.
    if (petView != nullptr) {
        capturePetView();
        petView->SetVisible(false);
        petView->SetUpdatesPaused(true);
    }
    if (phonePicture) phonePicture->addEffector(colorize(0.0f, phoneHideStageDuration, kWhiteClear, kWhite));
    setStage(kCovering);
    joinManager();
}

void TamaOpenEffect::setStage(int newStage) {
    PhoneFullScreenEffect::setStage(newStage);
    switch (newStage) {
    case kOpening:
        openingSteps();
        break;
    case kRevealing:
        // The live view returns before the fade begins, so it is what shows through as the phone
        // and veil vanish.
        if (petView != nullptr) {
            petView->SetVisible(true);
            petView->SetUpdatesPaused(false);
        }
        // Nearly transparent, not 0: a screenshot drawn at alpha 0 drops its picture, and
        // closing shows this one again.
        if (screenshot) screenshot->setAlpha(1);
        if (petScreenPicture) petScreenPicture->setAlpha(0);
        // This effector also times the stage: update goes on once the phone has no unfinished
        // effectors.
        if (phonePicture) phonePicture->addEffector(phoneEffectAlpha(phoneHideStageDuration, 255.0f, 0.0f));
        if (dimmer) {
            dimmer->setOffset(kFadeDimmerOffsetX, 0.0f);
            dimmer->addEffector(phoneEffectAlpha(phoneHideStageDuration, 255.0f, 0.0f));
        }
        break;
    case kOpen:
        leaveManager();
        if (petView != nullptr) {
            petView->SetVisible(true);
            petView->SetUpdatesPaused(false);
        }
        break;
    case kClosing:
        closingSteps();
        break;
    case kShrinking:
        if (screenshot) screenshot->setColor(Kit::Color(255, 128, 128, 255));
        if (dimmer) {
            // The offset set by kRevealing lasts through kOpen, kClosing and kCovering; here the
            // veil goes back over the whole screen before it lifts.
            dimmer->setOffset(0.0f, 0.0f);
            dimmer->mVisible = true;
            dimmer->addEffector(colorize(0.0f, hideDuration, kWhite, kWhiteClear, sinDiminish()));
        }
        // The fade fills only the last tenth: with hideDuration 2 it runs from 1.8 to 2.0 seconds,
        // so the pet screen stays visible for most of the shrinking.
        if (petScreenPicture)
            petScreenPicture->addEffector(colorize(hideDuration - hideDuration / 10.0f, hideDuration, kWhite,
                                                   kWhiteClear, sinDiminish()));
        if (phonePicture) {
            phonePicture->addEffector(colorize(hideDuration - hideDuration / 10.0f, hideDuration, kWhite,
                                               kWhiteClear, sinDiminish()));
            phonePicture->setAlpha(255);
        }
        break;
    case kClosed:
        leaveManager();
        break;
    default:
        break;
    }
}

void TamaOpenEffect::update(float dt) {
    switch (stage) {
    case kGrowing:
        // The comparison stands before the division, so a duration of 0 moves on without dividing
        // by it.
        stageTime += dt;
        if (stageTime >= showUpDuration)
            nextStage();
        else
            placePhone(easeOutCos(stageTime / showUpDuration));
        break;
    case kRevealing:
        // Without a phone picture there is nothing to wait for, and the stage ends on its first
        // tick.
        if (!phonePicture || phonePicture->effectorsFinished()) nextStage();
        break;
    case kCovering:
        if (!phonePicture || phonePicture->effectorsFinished()) nextStage();
        break;
    case kShrinking:
        stageTime += dt;
        if (stageTime >= hideDuration)
            nextStage();
        else
            placePhone(1.0f - easeOutCos(stageTime / hideDuration));
        break;
    default:
        break;
    }
}

// Position and scale are both linear in e; the easing is the caller's. With x from 100 to 20 and
// scale from 0.2 to 1, e = 0.5 gives x 60 and scale 0.6.
void TamaOpenEffect::placePhone(float e) {
    const float x = static_cast<float>(posStart[0]) + static_cast<float>(posEnd[0] - posStart[0]) * e;
    const float y = static_cast<float>(posStart[1]) + static_cast<float>(posEnd[1] - posStart[1]) * e;
    const float scale = scaleStart + (scaleEnd - scaleStart) * e;
    if (!phonePicture) return;
    phonePicture->setScale(scale);
    phonePicture->setLeftTop(x, y);
    if (!petScreenPicture) return;
    // A picture without width or height has no scale to give: it keeps its own.
    if (petScreenPicture->getWidth() > 0)
        petScreenPicture->setXScale(scale * videoRect[2] / static_cast<float>(petScreenPicture->getWidth()));
    if (petScreenPicture->getHeight() > 0)
        petScreenPicture->setYScale(scale * videoRect[3] / static_cast<float>(petScreenPicture->getHeight()));
    // Taken after the phone has its new scale and place, so the pet screen's picture moves with it
    // in the same tick.
    const Vec2f offset = phonePicture->getOffset();
    petScreenPicture->setLeftTop(phonePicture->mLeftTop.x + offset.x + scale * videoRect[0],
                                 phonePicture->mLeftTop.y + offset.y + scale * videoRect[1]);
}

// Effectors advance before the stage logic, so a fade that finishes in this tick ends its stage in
// this tick too. Effectors added by the stage that follows get their first time on the next tick.
void TamaOpenEffect::UpdateF(float fraction) {
    const float dt = fraction * Kit::kTickSeconds;
    if (screenshot) screenshot->update(dt);
    if (petScreenPicture) petScreenPicture->update(dt);
    if (effectPicture) effectPicture->update(dt);
    if (phonePicture) phonePicture->update(dt);
    if (dimmer) dimmer->update(dt);
    update(dt);
    MarkDirty();
}

// The veil is drawn straight after the screenshot, so it darkens the frozen screen but not the pet
// screen's picture or the phone above it.
void TamaOpenEffect::Draw(Kit::Graphics* g) {
    if (stage < kOpening || stage > kClosed) return;
    if (screenshot) screenshot->draw(g);
    if (dimmer) dimmer->draw(g);
    if (petScreenPicture) petScreenPicture->draw(g);
    if (phonePicture) phonePicture->draw(g);
}

} // namespace TamagotchiStuff
