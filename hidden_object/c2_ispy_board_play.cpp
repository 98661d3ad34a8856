// C2ISpyBoard while it plays: input, updates, penalties, dialogs, drawing, the end of the level
// and its life in the widget tree.

#include "hidden_object/c2_ispy_board.h"

#include "base/logic_tick.h"
#include "boards/app_cursor_service.h"
#include "boards/board_app.h"
#include "boards/board_seam_creators.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/cursor_container.h"
#include "boards/game_menu_seam.h"
#include "boards/level_finished_effect.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "effects/particle_graphic.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/highlights.h"
#include "hidden_object/interface.h"
#include "hidden_object/penalties.h"
#include "hidden_object/tb_interfaces.h"
#include "platform/clock.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

namespace {

// The widget property that keeps the scene's cursor while the mouse rests on a button.
constexpr int kKeepCursorProperty = 100;
// Pet messages the game tutorial listens to: 303 and 308 to 320.
constexpr int kPetMessageInvite = 303;
constexpr int kPetRangeBefore = 307;
constexpr int kPetRangeAfter = 321;
// The level-finished effect stands this far left of the board's middle (the HUD's width).
constexpr int kFinishEffectInset = 119;
// The click count of a release the scene interface never sees (a middle button).
constexpr int kMiddleClick = 3;

Messaging::MessageQueue* petQueue() {
    const auto& queue = c2ISpyBoardSeams().petMessageQueue;
    return queue ? queue() : nullptr;
}

bool petFeatureOn(const BaseApp* app) {
    return app != nullptr && app->isPetFeatureOn();
}

// The button's centre, in the board's coordinates.
void drawHighlightAt(ParticlesWrapper* particles, const Kit::Widget& button, Kit::Graphics* g) {
    if (particles == nullptr) return;
    if (particles->isFinished()) particles->restart();
    particles->setPosition(button.mX + button.mWidth / 2, button.mY + button.mHeight / 2);
    particles->draw(g);
}

bool shownOnBoard(const Kit::Widget* button) {
    return button != nullptr && button->mVisible && button->mParent != nullptr;
}

} // namespace

// --- penalties ---------------------------------------------------------------------------------------

void C2ISpyBoard::stopPenalties() {
    if (mBlackScreen) mBlackScreen->stop();
    if (mSlowCursor) mSlowCursor->stop();
}

void C2ISpyBoard::deletePenalties() {
    mSlowCursor.reset();
    mBlackScreen.reset();
}

bool C2ISpyBoard::blackScreenBlocks() const {
    return mCurrentPenaltyKind == kPenaltyBlackScreen && mBlackScreen && mBlackScreen->blocksInput();
}

void C2ISpyBoard::penaltySettings(bool& enabled, int& limit) const {
    if (const auto* scene = dynamic_cast<const CTbBaseInterface*>(getInterface())) {
        enabled = scene->penaltiesEnabled();
        limit = scene->clickLimit();
        return;
    }
    enabled = true;
    limit = 3;
}

int C2ISpyBoard::choosePenalty() {
    ispy::Interface* scene = getInterface();
    if (scene != nullptr && (scene->isSpotActive() || scene->isHoldingItem())) return kPenaltyThrow;
    if (BaseApp* app = gameApp()) {
        if (const Cursors::CursorContainer* set = Cursors::getAppCursorContainer(*app);
            set != nullptr && !set->mCustomEnabled)
            return kPenaltyThrow;
    }
    return kPenaltySlowCursor;
}

void C2ISpyBoard::onWrongClick() {
    ispy::Interface* scene = getInterface();
    if (scene == nullptr) return;
    bool enabled = true;
    int limit = 3;
    penaltySettings(enabled, limit);
    if (!enabled) return;
    const int count = scene->getWrongClicks();
    if (count < 2 || count < limit) return;
    mCurrentPenaltyKind = choosePenalty();
    if (mCurrentPenaltyKind == kPenaltyThrow)
        startCursorThrow();
    else if (mCurrentPenaltyKind == kPenaltySlowCursor && mSlowCursor)
        mSlowCursor->start();
    stats().add(kStatPenaltyCount, 1);
}

void C2ISpyBoard::pause(int reason) {
    ISpyBaseBoard::pause(reason);
    if (pauseCount() == 1) stopPenalties();
}

void C2ISpyBoard::pauseLevelTimer() {
    ISpyBaseBoard::pauseLevelTimer();
    stopPenalties();
}

bool C2ISpyBoard::canInteract() const {
    if (isPetViewOpen()) return false;
    return ISpyBaseBoard::canInteract();
}

// --- input ----------------------------------------------------------------------------------------------

bool C2ISpyBoard::handleHotKey(int key) {
    if (key == kKeyHintPlus) (void)useHint("ShowObject", 0.0f, true);
    return ISpyBaseBoard::handleHotKey(key);
}

void C2ISpyBoard::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    mSwallowRelease = false;
    if (blackScreenBlocks()) {
        mBlackScreen->addDarkness();
        return;
    }
    ispy::Interface* scene = getInterface();
    if (scene == nullptr) return;
    // A bubble that has been up a while closes at a click in the play area, and a click on
    // nothing ends there: the player was dismissing it, not searching under it. A click on
    // something the scene takes (the door the key's words speak of) is the player going on: the
    // bubble closes and the scene has the click. A bubble already on its way out (the pointer has
    // left what it speaks of) needs no dismissing: the click is the scene's.
    if (auto* shower = dynamic_cast<tb::TbMessageShower*>(scene->getMessageShower());
        shower != nullptr && shower->hasTips() && shower->mHideCountdown < 0 && scene->isInPlayArea(x, y) &&
        platform::CalendarSeconds() - shower->tips().back().shownAt >= kBubbleCloseAge) {
        shower->hideMessage();
        if (!scene->takesPressAt(x, y)) {
            // The scene acts on the release: it must not see this click's release either.
            mSwallowRelease = true;
            return;
        }
    }
    scene->mouseDown(x, y, signedClickCount);
}

void C2ISpyBoard::MouseUp(int x, int y, int signedClickCount) {
    Kit::Widget::MouseUp(x, y, signedClickCount);
    if (blackScreenBlocks()) return;
    if (mSwallowRelease) {
        mSwallowRelease = false;
        return;
    }
    ispy::Interface* scene = getInterface();
    if (scene != nullptr && signedClickCount > 0 && signedClickCount != kMiddleClick)
        (void)scene->mouseUp(x, y, signedClickCount);
}

void C2ISpyBoard::MouseMove(int x, int y) {
    if (blackScreenBlocks()) return;
    // The idle counter and the mini-game hint's hover.
    BaseBoard::MouseMove(x, y);
    if (ispy::Interface* scene = getInterface()) scene->mouseMove(x, y);
}

void C2ISpyBoard::MouseDrag(int x, int y) {
    if (blackScreenBlocks()) return;
    if (ispy::Interface* scene = getInterface()) scene->mouseDrag(x, y);
}

void C2ISpyBoard::MouseLeave() {
    ispy::Interface* scene = getInterface();
    if (scene == nullptr) return;
    scene->getHoverHighlight().release();
    // The pointer has left the object with the board: its remark goes as it would at a move off
    // it, rather than staying until a click takes it away.
    if (ispy::SmallHintShower* shower = scene->getMessageShower();
        shower != nullptr && scene->getHoveredObject())
        shower->objectGone(scene->getHoveredObject());
    scene->forgetHoveredObject();
    scene->updateCursor();
    if (scene->isHoldingItem()) {
        BaseApp* app = gameApp();
        if (app != nullptr && app->cursors) {
            app->cursors->resetAttachedItem();
            app->cursors->setCursor(0, false);
        }
    }
}

void C2ISpyBoard::Resize(int x, int y, int width, int height) {
    ISpyBaseBoard::Resize(x, y, width, height);
}

// --- updates ----------------------------------------------------------------------------------------------

void C2ISpyBoard::Update() {
    ISpyBaseBoard::Update();
    ispy::Interface* scene = getInterface();
    if (!isPlayable() || scene == nullptr) return;
    // A button that asks for it keeps the cursor it set while the mouse rests on it.
    if (Kit::WidgetManager* manager = gameApp() != nullptr ? gameApp()->GetWidgetManager() : nullptr) {
        scene->setLastPointerPosition(manager->mLastMouseX, manager->mLastMouseY);
        if (auto* button = dynamic_cast<TbButton*>(manager->mOverWidget);
            button != nullptr && button->hasProperty(kKeepCursorProperty))
            return;
    }
    scene->updateCursor();
}

void C2ISpyBoard::UpdateF(float fraction) {
    ISpyBaseBoard::UpdateF(fraction);
    const float seconds = fraction * Kit::kTickSeconds;
    BaseApp* app = gameApp();
    if (app == nullptr || app->mActive) C2InterfaceElements::update(seconds);
    if (isPlayable()) updateTamaData(seconds);
    if (sublocationCloseButton != nullptr) {
        ispy::Interface* scene = getInterface();
        ispy::SubLocationBase* open = scene != nullptr ? scene->topSublocation() : nullptr;
        setInterfaceFlags(kFlagCloseButton, open != nullptr && !open->isModal());
    }
    // The tutorial keeps its own playable test; a running penalty ends on schedule whatever
    // the board is doing.
    if (mGameTutorial) mGameTutorial->update(seconds);
    if (mBlackScreen && mBlackScreen->isActive()) mBlackScreen->update(seconds);
    if (mSlowCursor && mSlowCursor->isActive()) mSlowCursor->update(seconds);
}

// --- dialogs -----------------------------------------------------------------------------------------------

void C2ISpyBoard::startStartDialog() {
    if (canInteract() && mActionsBeforeStartDialog)
        (void)mActionsBeforeStartDialog->getClickActions().run(mActionsBeforeStartDialog.get(), false);
    ISpyBaseBoard::startStartDialog();
}

void C2ISpyBoard::startCharDialog(int index, ToolTipSequenceHandler* handler, int mode) {
    if (canInteract()) {
        if (ispy::Interface* scene = getInterface()) {
            scene->setSpotActive(false);
            scene->getHoverHighlight().release();
            scene->getSecondHighlight().release();
            if (ispy::SmallHintShower* shower = scene->getMessageShower()) shower->reset();
        }
        // The skip button waits while the dialog runs; its recharge is left as it is.
        enableSkipButton(false, -1.0f, -1.0f);
        if (mShower != nullptr) mShower->reset();
        if (mDialogs) {
            if (auto* screenshot = dynamic_cast<graphic::ScreenshotImage*>(mDialogs->backgroundGraphic()))
                screenshot->capture();
        }
    }
    ISpyBaseBoard::startCharDialog(index, handler, mode);
}

void C2ISpyBoard::resumeWaitingPhone() {
    if (CellPhone* phone = cellPhone(); phone != nullptr && phone->callState() == CellPhone::kConnected)
        phone->stopCall();
}

void C2ISpyBoard::runDialogFinishedActions() {
    if (!mDialogs) return;
    const int index = mDialogs->currentDialog();
    if (index < 0 || index >= mDialogs->dialogCount()) return;
    ispy::Level* level = ISpyBaseBoard::getLevel();
    if (level == nullptr) return;
    const std::string name = "dlgFinished_" + mDialogs->dialogName(index);
    for (const ispy::NamedAction& list : level->getNamedLists()) {
        if (list.Name == name) {
            level->runNamedList(name);
            return;
        }
    }
}

void C2ISpyBoard::onCharDialogFinished() {
    resumeWaitingPhone();
    ISpyBaseBoard::onCharDialogFinished();
    runDialogFinishedActions();
}

void C2ISpyBoard::onStartDialogFinished() {
    resumeWaitingPhone();
    ISpyBaseBoard::onStartDialogFinished();
    runDialogFinishedActions();
}

void C2ISpyBoard::onEndDialogFinished() {
    resumeWaitingPhone();
    ISpyBaseBoard::onEndDialogFinished();
    runDialogFinishedActions();
}

// --- start of play, commands, HUD hooks -------------------------------------------------------------------

void C2ISpyBoard::startGameplay() {
    if (!mGameplayStartDone) {
        mGameplayStartDone = true;
        ispy::Level* level = ISpyBaseBoard::getLevel();
        if (level != nullptr && !petFeatureOn(gameApp())) (void)level->getFlags().setFlags("[no_tamagotchi]");
        if (level != nullptr) level->start();
    }
    if (RechargeSkipButton* skip = skipButton(); skip != nullptr && mRechargeMode) {
        skip->SetVisible(true);
        setInterfaceFlags(kFlagSkip, true);
        if (mSkipRechargeTime > 0.0f) skip->restart(mSkipRechargeTime, 0.0f);
        enableSkipButton(true, 0.0f, 0.0f);
    }
}

void C2ISpyBoard::executeTutorialEvent(const std::string& command) {
    executeCommand(command);
}

void C2ISpyBoard::executeTutorialClickEvent(const std::string& command) {
    executeClickCommand(command);
}

void C2ISpyBoard::executeDialogLineCommands(const std::wstring& commands) {
    executeDialogCommands(commands);
}

void C2ISpyBoard::dropHeldItem() {
    if (ispy::Interface* scene = getInterface()) scene->setHeldItem(nullptr);
    if (C2Inventory* items = inventory()) items->dropHeldItem();
}

std::string C2ISpyBoard::tasksLeftText() {
    // The tasks still to do, not the lines on display: the panel shows only as many as fit.
    tb_ispy::TaskShower* panel = taskPanel();
    return panel != nullptr ? std::to_string(panel->countRemaining()) : std::string();
}

ispy::SmallHintShower* C2ISpyBoard::getShower() {
    ispy::Interface* scene = getInterface();
    return scene != nullptr ? scene->getMessageShower() : nullptr;
}

void C2ISpyBoard::onGameMenu() {
    // As on a mini-game board: the menu opens even while the board cannot interact, but there
    // is one menu per process, so never a second one over an open menu.
    if (::openGameMenu() != nullptr || !boardSeamCreators().createGameMenu) return;
    CommonMenuWidget* menu = boardSeamCreators().createGameMenu(gameApp(), kGameMenuFile);
    if (menu == nullptr) return;
    menu->Resize(0, 0, mWidth, mHeight);
    if (Kit::WidgetManager* manager = gameApp() != nullptr ? gameApp()->GetWidgetManager() : nullptr)
        manager->AddWidget(menu);
    putOverlayBehind(menu);
}

// --- drawing
// ---------------------------------------------------------------------------------------------------

void C2ISpyBoard::Draw(Kit::Graphics* g) {
    g->PushState();
    if (clipEnabled) g->ClipRect(clipRect);
    if (!isPetViewOpen()) {
        ISpyBaseBoard::Draw(g);
        if (mBlackScreen) mBlackScreen->draw(g);
        if (mSlowCursor) mSlowCursor->draw(g);
    }
    g->PopState();
}

void C2ISpyBoard::drawOnTop(Kit::Graphics* g) {
    ISpyBaseBoard::drawOnTop(g);
    drawFront(g, tutorialShown());
    Kit::Widget* proceed = continueButton();
    if (mPageOpened && shownOnBoard(proceed))
        drawHighlightAt(continueHighlight(), *proceed, g);
    else if (shownOnBoard(unlockedStuffButton.get()))
        drawHighlightAt(unlockedStuffHighlight.get(), *unlockedStuffButton, g);
}

// --- end of the level
// ---------------------------------------------------------------------------------------------

void C2ISpyBoard::createLevelFinishedEffect() {
    mLevelFinishedEffect =
        std::make_unique<TbLevelFinishedEffect>(static_cast<LevelFinishedEffectHandler*>(this));
    mLevelFinishedEffect->setPosition(static_cast<float>(mWidth - kFinishEffectInset) / 2.0f,
                                      static_cast<float>(mHeight) / 2.0f);
}

void C2ISpyBoard::onFinishEffectDone() {
    const float target = journalProgress();
    BaseApp* app = gameApp();
    GameProfile* profile = app != nullptr && app->profiles ? app->profiles->getActive() : nullptr;
    // The journal only moves forward; the 0.01 absorbs the rounding of stored values.
    if (profile != nullptr && target > 0.0f && profile->journalValue < target + 0.01f) {
        profile->journalValue = target;
        profile->journalShowValue = target;
    }
    if (mScore != nullptr) mScore->completeAnimations();
    finishLevel();
}

// --- the widget tree
// -------------------------------------------------------------------------------------------------

void C2ISpyBoard::AddedToManager(Kit::WidgetManager* manager) {
    // The level's "AlwaysHelp" topics are shown as unseen: reset in the player's profile once,
    // on the main thread, when the board is first shown.
    if (!mAlwaysHelpReset) {
        mAlwaysHelpReset = true;
        for (const std::string& id : mAlwaysHelp)
            resetHelpSeen(id);
    }
    restoreHintProgress();
    if (mGameTutorial && petFeatureOn(gameApp())) {
        if (Messaging::MessageQueue* queue = petQueue()) {
            queue->subscribe(kPetMessageInvite, mGameTutorial.get());
            queue->subscribeRange(kPetRangeBefore, kPetRangeAfter, false, mGameTutorial.get());
            mTutorialPetQueue = queue;
        }
    }
    ISpyBaseBoard::AddedToManager(manager);
    addToBoard(this, manager);
    if (tb_ispy::TaskShower* panel = taskPanel(); panel != nullptr && panel->button() != nullptr)
        tabControl().selectTab(panel->button());
}

void C2ISpyBoard::leavePetQueue() {
    if (mGameTutorial) {
        if (Messaging::MessageQueue* queue = petQueue()) queue->unsubscribeAll(mGameTutorial.get());
        if (mTutorialPetQueue != nullptr) mTutorialPetQueue->unsubscribeAll(mGameTutorial.get());
    }
    mTutorialPetQueue = nullptr;
}

void C2ISpyBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    deletePenalties();
    leavePetQueue();
    if (tb::C2ToolTipHolder* holder = tooltipHolder()) holder->hideNow();
    if (ispy::Interface* scene = getInterface()) {
        if (ispy::SmallHintShower* shower = scene->getMessageShower()) shower->reset();
    }
    ISpyBaseBoard::RemovedFromManager(manager);
    removeFromBoard(this, manager);
    RemoveAllWidgets();
}
