#pragma once

// The loading screen, read from "./interface/loading.xml": shown while the level loader builds
// the next board (BaseApp::loadLevelWithLoadingScreen). It slides in over a captured picture of
// the screen, which fades in, and shows its hint texts in turn, one per "update" draws (30 by
// default). Once it has fully appeared (slide and picture fade both done) it releases the
// loader's start hold and raises its thread to priority 5. When the loader has finished it hands
// the loader's board to the application (BaseApp::loadLevelNow), once, and slides out over it,
// the picture staying; once gone it removes itself. Sliding out it lets the mouse through to the
// board below and takes no focus: the board runs and answers the player from the hand-over on.
// Until the hand-over the screen is the application's (its loading-screen slot), so a level shown
// by another way drops it and an application that ends deletes it; for the hand-over it leaves
// the slot, as loadLevelNow would drop it there, and the widget tree owns it while it slides out.
//
// A file that does not load (no texts) shows no text; an "update" below 1 keeps 30.
// Main thread only; the loader's state is read through its own locked operations.

#include "boards/common_menu_widget.h"
#include "effects/screenshot_image.h"
#include "menus/dialogs/dialog_text.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class LevelLoader;

class LoadingBoard : public CommonMenuWidget {
public:
    static constexpr const char* kPath = "./interface/loading.xml";
    static constexpr int kDefaultTextPeriod = 30;

    explicit LoadingBoard(BaseApp* app);
    ~LoadingBoard() override;

    // The container's handling, then the captured picture fades in over the window-animation
    // time.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    // Also while the captured picture is still fading in.
    [[nodiscard]] bool isAppearing() const override;
    void onDisappeared() override;

    // Set by the opener: opaque black under the picture (the level change came from a movie).
    bool blackBackground = false;

    [[nodiscard]] int drawCount() const { return mDrawCount; }
    [[nodiscard]] int textPeriod() const { return mTextPeriod; }
    [[nodiscard]] const std::vector<std::string>& texts() const { return mTexts; }
    // The text the next draw shows after counting itself, or "" without texts.
    [[nodiscard]] std::string textForDraw(int drawNumber) const;
    [[nodiscard]] bool handedOver() const { return mHandedOver; }
    [[nodiscard]] graphic::ScreenshotImage* screenshot() const { return mScreenshot.get(); }

private:
    // Gives the loader's board to the application, leaving the application's slot first.
    void handOver(BaseApp& game, LevelLoader& loader);

    int mDrawCount = 0;
    int mTextPeriod = kDefaultTextPeriod;
    int mTextIndex = 0;
    std::vector<std::string> mTexts;
    DialogText mText;
    boost::intrusive_ptr<graphic::ScreenshotImage> mScreenshot;
    // The loader's result went to the application: later updates never hand over again (the
    // loader may be preloading the next level by then) nor speed the loader up.
    bool mHandedOver = false;
    bool mLoaderDone = false;
    bool mGone = false;
};
