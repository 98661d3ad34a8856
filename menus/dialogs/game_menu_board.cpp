/*
 * Runs the pause menu, from its file to the action behind each button. Joining the manager adds
 * the buttons, takes the focus and publishes the menu as the open one; leaving the manager
 * withdraws it. Clicks and the resume keys both go through ButtonDepress, which drops them while
 * the menu slides. Leaving the level takes two steps: askToLeave stores the pressed id in
 * mPendingAction and opens a question owned by this menu, then onDialogYes acts on the stored id.
 */
#include "menus/dialogs/game_menu_board.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "boards/board_seam_creators.h"
#include "boards/game_menu_seam.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/board_interface.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/dialog_focus.h"
#include "menus/dialogs/dialog_text.h"
#include "menus/dialogs/options_dialog.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

namespace {

// A row's position in the table below is the button's id, as the constructor passes the loop index
// to createButtonFromXml. The rows must therefore keep the order of kResume, kOptions, kLevelsMap
// and kMainMenu, or a button would carry out another one's action.
struct ButtonSpec {
    const char* element;
    const char* label;
};
// The labels are fixed: the file's "label" attributes are not read.
constexpr ButtonSpec kButtons[4] = {
    {"resume_game_button", "BUTTON_RESUME_GAME"},
    {"options_button", "BUTTON_OPTIONS"},
    {"levels_map_button", "BUTTON_LEVELS_MAP"},
    {"main_menu_button", "BUTTON_MAIN_MENU"},
};

constexpr const char* kConfirmProgressPath = "interface/confirm_progress.xml";

} // namespace

GameMenuBoard::GameMenuBoard(BaseApp* app, const std::string& path) : CommonMenuWidget(app) {
    mHasTransparencies = true;
    ownItself();
    BaseApp* game = app != nullptr ? app : boards::gameApp();
    const XmlDocument doc(path);
    if (doc.isLoaded()) {
        loadBackground(doc);
        for (int id = 0; id < 4; ++id)
            mButtons[id].reset(
                createButtonFromXml(kButtons[id].label, doc, id, kButtons[id].element, mButtonPos[id]));
        const XmlNode particles = doc.child("Particles");
        if (particles.isValid()) {
            mParticles.reset(new ParticlesWrapper(particles.getString("path")));
            // The file's coordinates are centred on the screen.
            mParticles->moveByHalfScreen();
            mParticles->restart();
        }
    } else {
        logDialogProblem(game, "Game menu file not loaded: " + path);
    }
    // A "pause" sound still playing is not started a second time. The null tests come first
    // because isPlaying needs a sound system; without one the request still goes to
    // boards::playSound.
    if (game == nullptr || game->sfxSystem == nullptr || !game->sfxSystem->isPlaying("pause"))
        boards::playSound("pause");
}

GameMenuBoard::~GameMenuBoard() {
    // Covers a menu deleted while still published. The comparison keeps this one from clearing the
    // pointer of another menu.
    if (openGameMenu() == this) setOpenGameMenu(nullptr);
}

FourStateButton* GameMenuBoard::button(int id) const {
    return id >= 0 && id < 4 ? mButtons[id].get() : nullptr;
}

void GameMenuBoard::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    for (auto& button : mButtons)
        if (button) manager->AddWidget(button.get());
    // Decided on joining the manager, not when the file is read, so the developer mode of that
    // moment counts. Without an application the button stays hidden.
    if (mButtons[kLevelsMap]) {
        BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
        mButtons[kLevelsMap]->SetVisible(game != nullptr && game->isDeveloperMode());
    }
    // Taken before SetFocus, which replaces the manager's focus widget with this menu.
    previousFocus = manager->mFocusWidget;
    manager->SetFocus(this);
    setOpenGameMenu(this);
}

void GameMenuBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    for (auto& button : mButtons)
        if (button && button->mParent != nullptr) button->mParent->RemoveWidget(button.get());
    CommonMenuWidget::RemovedFromManager(manager);
    // Cleared on removal already, so a board can open a new menu even if this object is deleted
    // later.
    if (openGameMenu() == this) setOpenGameMenu(nullptr);
}

void GameMenuBoard::Update() {
    CommonMenuWidget::Update();
    if (mParticles) mParticles->update(Kit::kTickSeconds);
}

void GameMenuBoard::Draw(Kit::Graphics* g) {
    drawBackdrop(g);
    if (mParticles) mParticles->draw(g);
    const Kit::Point origin = slidPosition(0, 0);
    if (mBackground) g->DrawImage(mBackground.get(), origin.mX, origin.mY);
}

void GameMenuBoard::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    for (int id = 0; id < 4; ++id)
        placeScaled(mButtons[id].get(), mButtonPos[id].mX, mButtonPos[id].mY);
}

void GameMenuBoard::KeyDown(int key) {
    if (key == menus_focus::kKeyEscape || key == menus_focus::kKeyEnter)
        ButtonDepress(kResume);
    else
        CommonMenuWidget::KeyDown(key);
}

void GameMenuBoard::ButtonDepress(int id) {
    if (isAppearing() || isDisappearing()) return;
    BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    switch (id) {
    case kResume: {
        // The board resumes when it gets the focus back.
        BoardInterface* board = game != nullptr ? game->getCurrentBoard() : nullptr;
        // The focus moves before the slide-out starts, so the board runs again while the menu is
        // still leaving the screen.
        if (board != nullptr && mWidgetManager != nullptr) mWidgetManager->SetFocus(board->boardWidget());
        startDisappear();
        break;
    }
    case kOptions: {
        // The menu stays open under the options box, which covers the same area.
        auto* options = new OptionsDialog("interface/options.xml", mApp);
        options->createControls();
        options->Resize(0, 0, mWidth, mHeight);
        // The manager gets the new box; without a manager nothing would ever show or close it, so
        // it is handed over for deletion instead.
        if (mWidgetManager != nullptr)
            mWidgetManager->AddWidget(options);
        else
            boards::deleteWidgetLater(options);
        break;
    }
    case kLevelsMap:
    case kMainMenu:
        askToLeave(id);
        break;
    default:
        break;
    }
}

void GameMenuBoard::askToLeave(int action) {
    BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    // A damaged question is not asked: its box would have no buttons and grey the menu until a
    // click or Escape. The menu stays as it was, every button working.
    if (const std::string problem = ConfirmDialog::fileProblem(kConfirmProgressPath); !problem.empty()) {
        logDialogProblem(game,
                         std::string("Confirm window ") + kConfirmProgressPath + " refused: " + problem);
        return;
    }
    // Comes after the file check, so a refused question does not trigger this preparation.
    if (game != nullptr) game->prepareLeaveQuestion();
    auto* box = new ConfirmDialog(mApp, kConfirmProgressPath, this, false);
    box->Resize(0, 0, mWidth, mHeight);
    // Set before the box is added, so the id is in place whenever the answer arrives. A "no"
    // leaves it standing until the next question overwrites it.
    mPendingAction = action;
    if (mWidgetManager != nullptr)
        mWidgetManager->AddWidget(box);
    else
        boards::deleteWidgetLater(box);
}

void GameMenuBoard::onDialogYes() {
    BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    if (game != nullptr) {
        if (mPendingAction == kLevelsMap) {
            // Written before returnToLevelMap, while the level being left is still the current
            // board.
            if (BoardInterface* board = game->getCurrentBoard()) board->statsParams().set(3, 3);
            game->returnToLevelMap();
        } else if (mPendingAction == kMainMenu) {
            game->showMainMenu();
        }
    }
    // The remembered widget may belong to the level that is going away. With null here,
    // onDisappeared has no stale pointer to give the focus to.
    previousFocus = nullptr;
    startDisappear();
}
