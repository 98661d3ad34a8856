#pragma once

// The pause menu of a board, read from "interface/game_menu.xml": four buttons (resume 0,
// options 1, levels map 2, main menu 3) on a panel, with optional particles. At most one is
// open in the process: it sets the open-menu pointer (boards/game_menu_seam.h) while it is in
// the widget manager, and boards open one only while that pointer is null.
//
// It takes the keyboard focus when it joins the manager (the board loses it and pauses) and
// remembers who had it. Resume gives the focus to the current board and slides out; leaving the
// level (levels map, main menu) saves the level state and asks "interface/confirm_progress.xml"
// first, with the menu as the box's owner. The levels-map button shows only in developer mode.
// Escape and Enter resume. Main thread only.

#include "boards/common_menu_widget.h"
#include "effects/particles_wrapper.h"

#include <memory>
#include <string>

class FourStateButton;

class GameMenuBoard : public CommonMenuWidget {
public:
    static constexpr int kResume = 0;
    static constexpr int kOptions = 1;
    static constexpr int kLevelsMap = 2;
    static constexpr int kMainMenu = 3;

    GameMenuBoard(BaseApp* app, const std::string& path);
    ~GameMenuBoard() override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // The slide step, then the particles by 0.01 s.
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    void Resize(int x, int y, int width, int height) override;
    // The confirmed leave: result 3 and the levels map, or the main menu; the focus is not given
    // back (the level goes).
    void onDialogYes() override;
    void onDisappeared() override { removeAndRestoreFocus(); }
    void ButtonDepress(int id) override;
    // Escape and Enter resume, as the resume button (ignored while the menu slides).
    void KeyDown(int key) override;

    [[nodiscard]] FourStateButton* button(int id) const;
    [[nodiscard]] ParticlesWrapper* particles() const { return mParticles.get(); }
    [[nodiscard]] int pendingAction() const { return mPendingAction; }

private:
    void askToLeave(int action);

    std::unique_ptr<FourStateButton> mButtons[4];
    Kit::Point mButtonPos[4];
    ParticlesWrapperPtr mParticles;
    int mPendingAction = 0;
};
