#pragma once

// PauseWidget: the dim overlay of a paused board, with its settings from
// "interface/game_menu.xml" (the "alpha" of `Pause` and of `Other`). It does nothing while it is
// not shown, and nothing in the game shows it yet; the board adds and removes it with itself,
// puts it behind its dialogs and calls fadeOut when its pause count returns to 0.

#include "framework/widgets/widget.h"

class LevelButtonsHandler;

class PauseWidget : public Kit::Widget {
public:
    static constexpr const char* kFilePath = "interface/game_menu.xml";

    // The owner is not owned (the board that holds the overlay).
    explicit PauseWidget(LevelButtonsHandler* owner);
    ~PauseWidget() override = default;

    // While shown: the overlay darkens by 1 each update up to the target alpha; while fading
    // out it clears by 5, and once below 1 it hides and shrinks to nothing.
    void Update() override;
    // While shown: the widget's rectangle in black at the overlay alpha.
    void Draw(Kit::Graphics* g) override;

    void fadeOut() { mFadingOut = true; }
    // Shows the overlay from clear towards the target alpha.
    void show() {
        mShown = true;
        mFadingOut = false;
    }

    [[nodiscard]] int overlayAlpha() const { return mOverlayAlpha; }
    [[nodiscard]] int targetAlpha() const { return mTargetAlpha; }
    [[nodiscard]] int otherAlpha() const { return mOtherAlpha; }
    [[nodiscard]] int pauseAlpha() const { return mPauseAlpha; }
    [[nodiscard]] bool isFadingOut() const { return mFadingOut; }
    [[nodiscard]] bool isShown() const { return mShown; }
    [[nodiscard]] LevelButtonsHandler* owner() const { return mOwner; }

private:
    LevelButtonsHandler* mOwner;
    int mOverlayAlpha = 0;
    int mTargetAlpha = 0;
    int mOtherAlpha = 0;
    int mPauseAlpha = 0;
    bool mFadingOut = false;
    bool mShown = false;
};
