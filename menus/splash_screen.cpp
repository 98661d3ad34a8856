/*
 * Shows a series of pictures read from an XML file while the main menu is prepared, then hands
 * over to that menu. load() fills five parallel vectors with one entry per splash, and index
 * selects the current entry in all of them. Each Update() does one of three things: it waits for
 * the loader when there are no pictures, moves the loading bar, or runs the current splash.
 * loaderPhase links the last two: with a bar, the last splash starts the loading once its time is
 * up, and its picture fades only after the loader has finished.
 */
#include "menus/splash_screen.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/base_app.h"
#include "game/level_loader.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <sstream>
#include <string_view>

namespace {

constexpr float kFadeIn = 1.5f;
constexpr float kFadeOut = 1.0f;
// Two full turns in radians: 2 × 6.2831853.
constexpr float kTwoTurns = 12.566371f;
const Kit::Color kBlack(0, 0, 0, 255);
const Kit::Color kWhite(255, 255, 255, 255);

// Changes the tint from one colour to the other between 0 and `end` seconds. Black to white serves
// as the fade in, white to black as the fade out.
graphic::EffectorPtr colourFade(float end, const Kit::Color& from, const Kit::Color& to) {
    return graphic::EffectorPtr(new graphic::ColorizeEffector(
        0.0f, end, false, from, to, graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand)));
}

// Shrinks both axes from the given scale back to normal size within 0.6 s; 1.5 starts the title at
// one and a half times its size.
graphic::EffectorPtr titlePulse(float from) {
    return graphic::EffectorPtr(
        new graphic::ScaleAdvEffector(0.0f, 0.6f, false, from, 1.0f, false, from, 1.0f, false,
                                      graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand)));
}

// A picture of the file; null for an empty path.
graphic::GraphicPtr optionalImage(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    return graphic::GraphicPtr(new graphic::ImageGraphic(std::string(path)));
}

// Numbers separated by commas or spaces; missing ones stay 0.
template <std::size_t N> void readNumbers(const char* text, float (&out)[N]) {
    std::string line(text != nullptr ? text : "");
    for (char& c : line)
        if (c == ',' || c == ';') c = ' ';
    std::istringstream in(line);
    for (float& value : out) {
        value = 0.0f;
        // After one failed read the stream stays failed, so the rest become 0 as well: "10,x,30"
        // read into four numbers gives 10, 0, 0, 0.
        if (!(in >> value)) value = 0.0f;
    }
}

void advance(const graphic::GraphicPtr& graphic) {
    if (graphic) graphic->update(Kit::kTickSeconds);
}

// A missing picture counts as finished, so nothing waits for it.
bool done(const graphic::GraphicPtr& graphic) {
    return !graphic || graphic->effectorsFinished();
}

} // namespace

SplashScreen::SplashScreen(const std::string& fileName, BaseApp* app) : CommonMenuWidget(app) {
    // This virtual call runs during construction, so an override of load() in a derived class is
    // not reached from here.
    load(app, fileName, "Splash");
}

SplashScreen::~SplashScreen() {
    if (mLoadedSound && mGame != nullptr && mGame->sfxSystem) mGame->sfxSystem->unloadSound(kPulseSound);
}

void SplashScreen::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
}

void SplashScreen::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::Widget::RemovedFromManager(manager);
}

void SplashScreen::load(BaseApp* app, const std::string& fileName, const std::string& elementName) {
    mGame = app != nullptr ? app : boards::gameApp();
    const XmlDocument doc(fileName);
    if (doc.isLoaded()) {
        const float width = static_cast<float>(mScreenWidth);
        const float height = static_cast<float>(mScreenHeight);
        for (XmlNode splash = doc.child(elementName); splash.isValid(); splash.next()) {
            // Only an attribute that is both present and true turns the fade off.
            fadeOut.push_back(!(splash.hasAttribute("noFadeOut") && splash.getBool("noFadeOut")));
            graphic::GraphicPtr image(new graphic::ImageGraphic(std::string(splash.getString("path"))));
            image->setEffector(colourFade(kFadeIn, kBlack, kWhite));
            image->setAlpha(0);
            images.push_back(image);
            times.push_back(splash.getFloat("time"));
            graphic::GraphicPtr logo = optionalImage(splash.getString("logo"));
            // Scale 0 keeps the logo out of sight until animateLogoAndTitle() or a click enlarges
            // it.
            if (logo) logo->setScale(0.0f);
            // Null is stored too, so that the entry keeps the same position as its picture; the
            // titles below follow the same rule.
            logos.push_back(logo);
            graphic::GraphicPtr title = optionalImage(splash.getString("text"));
            if (title) {
                title->setEffector(colourFade(kFadeIn, kBlack, kWhite));
                title->setAlpha(0);
                title->setCenter(width / 2, height / 2 + 175);
            }
            texts.push_back(title);
            if (mGame != nullptr && mGame->sfxSystem) {
                mGame->sfxSystem->loadSound(kPulsePath, kPulseSound, std::string());
                // Tells the destructor that there is a sound to unload.
                mLoadedSound = true;
            }
        }
    }
    loaderPhase = kLoaderNone;
    const XmlNode loader = doc.isLoaded() ? doc.child("Loader") : XmlNode();
    mNoSplashes = images.empty();
    if (mNoSplashes) {
        // Nothing to show: without this the game would stand on an empty screen for ever.
        startLoading();
    } else if (loader.isValid()) {
        float pos[2];
        readNumbers(loader.getString("l_pos"), pos);
        loaderImage = new graphic::ImageGraphic(std::string(loader.getString("loader")));
        loaderImage->setLeftTop(pos[0], pos[1]);
        loaderImage->setAlpha(0);
        thumbImage = new graphic::ImageGraphic(std::string(loader.getString("thumb")));
        thumbImage->setAlpha(0);
        float track[4];
        readNumbers(loader.getString("thumb_rect"), track);
        // The four numbers are x, y, width and height of the thumb's track, with fractions cut
        // off.
        thumbRect = Kit::Rect(static_cast<int>(track[0]), static_cast<int>(track[1]),
                              static_cast<int>(track[2]), static_cast<int>(track[3]));
        thumbImage->setLeftTop(static_cast<float>(thumbRect.mX), static_cast<float>(thumbRect.mY));
        thumbProgress = 0;
        // Affects drawing only: a hidden bar still goes through all its phases and delays the last
        // fade in the same way.
        if (loader.hasAttribute("visible")) loaderVisible = loader.getBool("visible");
        // Loading does not start here; updateSplash() starts it when the last splash has had its
        // time.
        loaderPhase = kLoaderWaiting;
    } else {
        if (mGame != nullptr) mGame->LogToFile("No loader specified, start loading");
        startLoading();
    }
    if (mGame != nullptr) mGame->SetCursor(kCursor);
}

void SplashScreen::startLoading() {
    if (mGame == nullptr) return;
    mGame->LogToFile("SplashScreen started loading");
    LevelLoader* loader = mGame->levelLoader.get();
    if (loader != nullptr) {
        // Marked before start(), so the mark is already in place whenever the thread begins its
        // work.
        loader->setLateDataPending();
        if (loader->start("Main Menu", 0, 3, 0.0f)) return;
    }
    // No main menu to build on the thread: the late data still has to come before the menu.
    mGame->loadLateData();
}

bool SplashScreen::loaderFinished() const {
    LevelLoader* loader = mGame != nullptr ? mGame->levelLoader.get() : nullptr;
    return loader == nullptr || loader->isFinished();
}

void SplashScreen::finish() {
    if (mFinished) return;
    // Set before the hand-over, so a repeated call or a later Update() does nothing.
    mFinished = true;
    if (mGame == nullptr) return;
    mGame->LogToFile("SplashScreen complete");
    mGame->SetCursor(0);
    // Replaces this screen, which the application then deletes safely.
    mGame->showMainMenu();
}

void SplashScreen::playSound(const char* id) {
    if (mGame != nullptr && mGame->sfxSystem) mGame->sfxSystem->play(id);
}

void SplashScreen::Update() {
    CommonMenuWidget::Update();
    if (mFinished) return;
    if (mNoSplashes) {
        if (loaderFinished()) finish();
        return;
    }
    if (static_cast<std::size_t>(index) >= images.size()) return;
    // During these two phases the splash stands still: updateSplash() is not called, so neither
    // elapsed nor the picture advances. kLoaderWaiting is not included, because it lasts through
    // all the ordinary splashes.
    if (loaderPhase == kLoaderFadingIn || loaderPhase == kLoaderLoading) {
        updateLoader();
        return;
    }
    updateSplash();
}

void SplashScreen::updateLoader() {
    advance(loaderImage);
    advance(thumbImage);
    if (loaderPhase == kLoaderFadingIn) {
        // Only the bar's own picture is waited for; the thumb may still be fading in when the
        // movement begins.
        if (done(loaderImage)) loaderPhase = kLoaderLoading;
        return;
    }
    if (loaderFinished()) {
        // From the next tick updateSplash() runs again, finds the loader finished and starts the
        // picture's fade-out, which lasts as long as the bar's.
        loaderPhase = kLoaderNone;
        loaderImage->setEffector(colourFade(kFadeOut, kWhite, kBlack));
        thumbImage->setEffector(colourFade(kFadeOut, kWhite, kBlack));
        return;
    }
    // The thumb does not measure progress; it moves 2 pixels per tick and starts over. With a
    // width of 200 it takes the offsets 0, 2 and so on up to 200, then jumps back to 0: 101 ticks,
    // about one second.
    thumbImage->setLeftTop(static_cast<float>(thumbRect.mX + thumbProgress),
                           static_cast<float>(thumbRect.mY));
    thumbProgress += 2;
    if (thumbProgress > thumbRect.mWidth) thumbProgress = 0;
}

void SplashScreen::updateSplash() {
    const auto current = static_cast<std::size_t>(index);
    elapsed += Kit::kTickSeconds;
    if (elapsed >= times[current]) {
        if (!fadeStarted) {
            // Happens once, because the phase leaves kLoaderWaiting here. The condition below then
            // fails for this tick, and the following ticks go to updateLoader() until the loader
            // is done.
            if (loaderPhase == kLoaderWaiting && isLast()) {
                startLoading();
                loaderPhase = kLoaderFadingIn;
                loaderImage->setEffector(
                    graphic::EffectorPtr(new graphic::AlphaEffectorEx(0.0f, 0.5f, false, 0.0f, 255.0f)));
                thumbImage->setEffector(
                    graphic::EffectorPtr(new graphic::AlphaEffectorEx(0.3f, 0.5f, false, 0.0f, 255.0f)));
            }
            // Earlier splashes fade as soon as their time is up. The last one stays until the
            // loader has finished, so that no gap shows before the main menu.
            if (!isLast() || (loaderPhase == kLoaderNone && loaderFinished())) {
                fadeStarted = true;
                if (fadeOut[current]) {
                    for (const graphic::GraphicPtr* part :
                         {&images[current], &logos[current], &texts[current]})
                        if (*part) (*part)->addEffector(colourFade(kFadeOut, kWhite, kBlack));
                }
            }
        }
        // With no fade-out this can pass in the same tick, but a fade-in still running is waited
        // for: a splash with a time of 1.0 and "noFadeOut" stays for about 1.5 s, the length of
        // kFadeIn.
        if (fadeStarted && images[current]->effectorsFinished()) {
            ++index;
            elapsed = 0.0f;
            fadeStarted = false;
            if (static_cast<std::size_t>(index) >= images.size()) {
                finish();
                // index is now past the end of the vectors, so the code below must not run.
                return;
            }
        }
    }
    // Read again because index may just have moved on; `current` would still name the splash that
    // has ended.
    const auto shown = static_cast<std::size_t>(index);
    advance(images[shown]);
    advance(logos[shown]);
    advance(texts[shown]);
    // The bar's fade-out is advanced here, since updateLoader() no longer runs by then.
    advance(loaderImage);
    advance(thumbImage);
    animateLogoAndTitle();
}

void SplashScreen::animateLogoAndTitle() {
    // The first splash is never animated. animStage only goes up and is not reset for a new
    // splash, so the sequence plays at most once: 0 waits for the logo, 1 for the first pulse, 2
    // for the second, 3 is the end.
    if (index <= 0 || !images[static_cast<std::size_t>(index) - 1]->effectorsFinished()) return;
    const auto current = static_cast<std::size_t>(index);
    const graphic::GraphicPtr& logo = logos[current];
    const graphic::GraphicPtr& title = texts[current];
    // The logo waits until its own splash has finished fading in.
    if (animStage == 0 && logo && images[current]->effectorsFinished()) {
        logo->addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0.0f, 1.0f, false, 0.0f, 1.0f)));
        logo->addEffector(
            graphic::EffectorPtr(new graphic::RotateEffector(0.0f, 1.0f, false, 0.0f, kTwoTurns)));
        logo->setCenter(static_cast<float>(mScreenWidth) / 2 + 30, static_cast<float>(mScreenHeight) / 2);
        playSound("object_fly");
        animStage = 1;
    } else if (animStage == 1 && title && logo->effectorsFinished()) {
        title->addEffector(titlePulse(1.5f));
        playSound(kPulseSound);
        animStage = 2;
    } else if (animStage == 2 && title && title->effectorsFinished()) {
        title->addEffector(titlePulse(1.8f));
        playSound(kPulseSound);
        animStage = 3;
    }
}

void SplashScreen::MouseDown(int /*x*/, int /*y*/, int /*signedClickCount*/) {
    // Clicks skip only while a loader phase is set. Without a "Loader" element the phase is
    // kLoaderNone from the start, so each splash runs its full time; with one, the last fade-out
    // cannot be cut short either.
    if (loaderPhase == kLoaderNone || mFinished) return;
    const auto current = static_cast<std::size_t>(index);
    if (current >= images.size()) return;
    // The time now counts as used up, so the next updateSplash() starts the fade-out. If that fade
    // is already running, finishing the effectors ends it and the next splash follows.
    elapsed = times[current];
    images[current]->finishEffectors();
    if (const graphic::GraphicPtr& logo = logos[current]) {
        logo->finishEffectors();
        // Sets the final pose directly, since the logo may not have started its spin and would
        // still have scale 0.
        logo->setScale(1.0f);
        logo->setRotation(0.0f);
        logo->setCenter(static_cast<float>(mScreenWidth) / 2 + 30, static_cast<float>(mScreenHeight) / 2);
    }
    if (const graphic::GraphicPtr& title = texts[current]) {
        title->finishEffectors();
        title->setScale(1.0f);
        title->setRotation(0.0f);
        // Stage 3 keeps the pulses from starting after the skip.
        animStage = 3;
    }
}

void SplashScreen::Draw(Kit::Graphics* g) {
    // Pictures smaller than the screen would leave whatever was drawn before around them.
    g->SetColor(Kit::Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    const auto current = static_cast<std::size_t>(index);
    // After the last splash only the black background is drawn.
    if (current >= images.size()) return;
    for (const graphic::GraphicPtr* part : {&images[current], &logos[current], &texts[current]})
        if (*part) (*part)->draw(g);
    // One test covers both pictures, because load() creates the bar and the thumb together.
    if (loaderImage && loaderVisible) {
        loaderImage->draw(g);
        thumbImage->draw(g);
    }
}
