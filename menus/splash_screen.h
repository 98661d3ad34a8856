#pragma once

// SplashScreen: the first board of a normal start. Full-screen pictures ("Splash" elements of
// "splash.xml") fade in from black, stay for their time and fade out to black (unless
// "noFadeOut"); one splash after the first may spin in a logo and pulse a title. While the last
// splash is shown the main menu is built on the level-loading thread, with a loading bar when the
// file has a "Loader"; once the last splash is gone the application shows the main menu.
//
// A file that does not load, or one without a "Splash", gives no pictures: the main menu's
// loading then starts at once and the screen hands over as soon as the loader has finished, so
// the game never stands on an empty first screen.
//
// Timing runs on the update tick (0.01 s); nothing here takes a lock: the loader is only polled.

#include "boards/common_menu_widget.h"
#include "effects/image_graphics.h"

#include <string>
#include <vector>

class SplashScreen : public CommonMenuWidget {
public:
    static constexpr const char* kFile = "splash.xml";
    static constexpr const char* kPulseSound = "pulse";
    static constexpr const char* kPulsePath = "sounds/puzzlematch.ogg";
    // The application's cursor number while the splashes run.
    static constexpr int kCursor = 11;
    // Loader phases.
    static constexpr int kLoaderNone = 0;
    static constexpr int kLoaderWaiting = 1;
    static constexpr int kLoaderFadingIn = 2;
    static constexpr int kLoaderLoading = 3;

    SplashScreen(const std::string& fileName, BaseApp* app);
    // Unloads the pulse sound.
    ~SplashScreen() override;

    // The plain container's handling: the splash does not slide and plays no show sound.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;

    // Reads every `elementName` element of the file as one splash, then the "Loader".
    virtual void load(BaseApp* app, const std::string& fileName, const std::string& elementName);
    // "SplashScreen complete", cursor 0, the main menu. Once.
    virtual void finish();

    [[nodiscard]] std::size_t splashCount() const { return images.size(); }
    [[nodiscard]] bool finished() const { return mFinished; }

    std::vector<bool> fadeOut;
    std::vector<graphic::GraphicPtr> images;
    std::vector<graphic::GraphicPtr> logos; // null entries: no logo
    std::vector<graphic::GraphicPtr> texts; // null entries: no title
    graphic::GraphicPtr loaderImage;
    graphic::GraphicPtr thumbImage;
    bool loaderVisible = true;
    Kit::Rect thumbRect;
    int loaderPhase = kLoaderNone;
    int thumbProgress = 0;
    std::vector<float> times;
    int animStage = 0;
    int index = 0;
    float elapsed = 0.0f;
    bool fadeStarted = false;

protected:
    // The level-loading thread has nothing left to do (no loader counts as finished).
    [[nodiscard]] virtual bool loaderFinished() const;

private:
    // "SplashScreen started loading", the late data first, then "Main Menu" at priority 3.
    void startLoading();
    [[nodiscard]] bool isLast() const { return static_cast<std::size_t>(index) + 1 == images.size(); }
    void updateLoader();
    void updateSplash();
    void animateLogoAndTitle();
    void playSound(const char* id);

    BaseApp* mGame = nullptr;
    // No splash was read: the screen only waits for the loader.
    bool mNoSplashes = false;
    bool mLoadedSound = false;
    bool mFinished = false;
};
