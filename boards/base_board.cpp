// BaseBoard's life cycle: construction from the board and tutorial files, the update and draw
// orders, input, focus, the pause counter, the locks and the interface-flag word.

#include "boards/base_board.h"

#include "boards/board_seam_creators.h"
#include "boards/game_menu_seam.h"
#include "boards/level_finished_effect.h"
#include "boards/minigame_interface_hint.h"
#include "boards/pause_widget.h"
#include "game/base_app.h"
#include "game/statistics.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "media/ambient_sounds.h"
#include "scene/level.h"
#include "scene/sublocation_base.h"

#include "base/logic_tick.h"
#include "framework/widgets/widget_manager.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

namespace {

constexpr int kKeyRightButton = 2;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyPrint = 42;
// Developer keys of the board, in developer mode only: nothing in the game opens the shop, and
// nothing else reaches it to be seen and tried; the same for the rectangle editor. F6 and F7 are
// used by neither the framework's developer keys (F2, F3, F8, F10, F11, Alt+R) nor any board.
constexpr int kKeyShop = 117;       // F6
constexpr int kKeyRectEditor = 118; // F7

} // namespace

// Files are read first, then the helpers are built. The pause overlay, the general hint and the
// top layer each get this board as a raw pointer, so none of them may outlive it; the destructor
// resets all three.
BaseBoard::BaseBoard(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml)
    : CommonMenuWidget(app),
      mPauseOverlay(std::make_unique<PauseWidget>(static_cast<LevelButtonsHandler*>(this))) {
    loadBoardFiles(boardXml, tutorialXml);
    mHelpParticles.reset(new ParticlesAutoStopWrapper(kHelpParticles, 3.0f));
    // The creator is optional. Without it mGeneralHint stays null, which is why Update and Draw
    // test it.
    if (boardSeamCreators().createGeneralHint)
        mGeneralHint = boardSeamCreators().createGeneralHint(static_cast<GeneralHintListener*>(this), 3.0f);
    mOnTopLayer = std::make_unique<DrawOnTopButBelowDialogsHelper>(
        static_cast<DrawOnTopButBelowDialogsHelper::RedirectTo*>(this));
    loadAmbients("");
    StatsParams& record = statsParams();
    record.registerKey(kStatTimeLeft, "time_left");
    record.registerKey(kStatHintsUsed, "hints_used");
    record.registerKey(kStatHelpPressed, "help_pressed");
    record.registerKey(kStatPenaltyCount, "penalty_count");
    record.registerKey(kStatResult, "result");
    // The result starts at 0, so a board left before its end still has a value under this key.
    record.set(kStatResult, 0);
}

// Settles every sublocation's statistics before the level's own record is handed over. Clearing
// reportStatistics at the end lets the record be written once at most: when this has run during
// play, the later call from the destructor writes nothing unless the flag has been set again.
void BaseBoard::reportStatisticsNow() {
    const bool write = reportStatistics && shownAsLevel && mApp != nullptr && mApp->statistics;
    if (ispy::Level* level = getLevel())
        for (const std::unique_ptr<ispy::SubLocationBase>& sublocation : level->getSublocations())
            sublocation->settleStatistics(shownAsLevel);
    if (write) mApp->statistics->levelEnded(&statsParams());
    reportStatistics = false;
}

BaseBoard::~BaseBoard() {
    // Statistics go first, while the level and the board's parts still exist.
    reportStatisticsNow();
    mZoom.reset();
    deleteParticlesWrapper(mHelpParticles);
    // The manager holds a raw pointer to this widget, so it has to be taken out before the reset
    // deletes it. The pause overlay below follows the same rule.
    if (mOnTopLayer && mOnTopLayer->mWidgetManager != nullptr)
        mOnTopLayer->mWidgetManager->RemoveWidget(mOnTopLayer.get());
    mOnTopLayer.reset();
    mGeneralHint.reset();
    mMinigameHint.reset();
    mLevelFinishedEffect.reset();
    mAmbients.reset();
    mDialogs.reset();
    mTutorial.reset();
    mHelp.reset();
    mGoalFont.reset();
    if (mPauseOverlay && mPauseOverlay->mWidgetManager != nullptr)
        mPauseOverlay->mWidgetManager->RemoveWidget(mPauseOverlay.get());
    mPauseOverlay.reset();
    closeOpenGameMenuOver(this);
}

// Either path may be empty, and a file that fails to load is passed over, leaving the members it
// would have set as they were.
void BaseBoard::loadBoardFiles(const std::string& boardXml, const std::string& tutorialXml) {
    if (!boardXml.empty()) {
        XmlDocument board;
        if (board.load(boardXml)) {
            loadDialogs(board);
            if (const XmlNode goal = board.child("GoalText"); goal.isValid()) {
                // Without an application there is no goal font, and Draw then leaves out the goal
                // and its plate even though mGoalPresent is set.
                if (mApp != nullptr) mGoalFont = mApp->createFontCopy(goal.getString("font"));
                mGoalColor = ParseColor(goal.getString("font_color"));
                mGoalRect = Kit::Rect(goal.getInt("x"), goal.getInt("y"), goal.getInt("width"),
                                      goal.getInt("height"));
                // A board whose play spans the whole screen (the maze's view scrolls under every
                // spot) gives its goal a plate of its own, so the lines never stand on the play.
                mGoalPlate = goal.hasAttribute("bg_color");
                if (mGoalPlate) mGoalPlateColor = ParseColor(goal.getString("bg_color"));
                const std::string id = goal.getString("text");
                mGoalText = mApp != nullptr ? mApp->resolveText(id) : id;
                mGoalPresent = true;
            }
        }
    }
    if (!tutorialXml.empty()) {
        XmlDocument tutorial;
        if (tutorial.load(tutorialXml)) {
            loadTutorials(tutorial);
            const XmlNode node = tutorial.child("Tutorial");
            // Seconds of playable time before the first tutorial; 2 when the file names no delay.
            // A delay of 0 or less means that Update never starts it.
            mTutorialDelay = node.hasAttribute("delay") ? node.getFloat("delay") : 2.0f;
        }
    }
}

void BaseBoard::setLevelDescription(const LevelRecord& record) {
    mLevelRecord = record;
    (void)loadFromLevelDesc(record.name);
}

bool BaseBoard::loadFromLevelDesc(const std::string& name) {
    setLevelName(name);
    return true;
}

void BaseBoard::closeMenuToMap() {
    onMenuClosed();
    if (mApp != nullptr) mApp->returnToLevelMap();
}

void BaseBoard::closeMenu() {
    onMenuClosed();
}

// The pause is lifted first, so the clock's count and the overlay are settled before the end
// dialog starts.
void BaseBoard::resumeAndFinish() {
    resume();
    finishLevel();
}

// The flag is set before the dialog starts, so a second call, even one made from within
// startEndDialog, returns at once.
void BaseBoard::finishLevel() {
    if (mLevelFinishing) return;
    mLevelFinishing = true;
    startEndDialog();
}

void BaseBoard::startGameplayOnce() {
    if (mGameplayStarted) return;
    mGameplayStarted = true;
    startGameplay();
}

// --- pause, locks, flags ----------------------------------------------------------------------

void BaseBoard::pauseLevelTimer() {
    if (mClock == nullptr) return;
    mClock->setPauseCount(mClock->pauseCount() + 1);
    mClock->updateLowTimeSound();
}

// Takes back one pauseLevelTimer. The clock's count stops at 0, so an extra call cannot drive it
// negative.
void BaseBoard::resumeLevelTimer() {
    if (mClock == nullptr) return;
    if (mClock->pauseCount() > 0) mClock->setPauseCount(mClock->pauseCount() - 1);
    mClock->updateLowTimeSound();
    mClock->setLowTimeFlag(false);
}

// Pauses nest in mPauseCount, but the clock is charged only for the outermost one. Two calls in a
// row take mPauseCount from 0 to 2 and the clock's count up by 1; the reason is ignored.
void BaseBoard::pause(int /*reason*/) {
    const int before = mPauseCount++;
    if (before == 0 && mClock != nullptr) {
        mClock->setPauseCount(mClock->pauseCount() + 1);
        mClock->updateLowTimeSound();
    }
}

void BaseBoard::resume() {
    const int before = mPauseCount--;
    // Only the call that takes the count from 1 to 0 ends the pause. After two pauses the first
    // resume stops here with 1 left, and the second fades the overlay and releases the clock.
    if (before != 1) return;
    if (mPauseOverlay) mPauseOverlay->fadeOut();
    if (mClock != nullptr) {
        if (mClock->pauseCount() > 0) mClock->setPauseCount(mClock->pauseCount() - 1);
        mClock->updateLowTimeSound();
        mClock->setLowTimeFlag(false);
    }
}

// Locks are counted, so each holder must release its own; a release with no lock held is ignored.
// While the count is above 0, focus changes neither pause nor resume the board.
void BaseBoard::lockInput(bool on) {
    if (on)
        ++mInputLock;
    else if (mInputLock > 0)
        --mInputLock;
}

// Counted like the input lock. Draw then leaves out drawBoard, but the zoom, hints, overlay and
// goal are still drawn.
void BaseBoard::lockDrawing(bool on) {
    if (on)
        ++mDrawLock;
    else if (mDrawLock > 0)
        --mDrawLock;
}

bool BaseBoard::dialogShowing() const {
    return mDialogs && mDialogs->isShowing();
}

bool BaseBoard::tutorialShown() const {
    return (mTutorial && mTutorial->isRunning()) || (mHelp && mHelp->isRunning());
}

// False while a dialog, tutorial or help is running or any pause is held. Update uses this to hold
// back the idle counter, the tutorial delay and the ambient sounds.
bool BaseBoard::canInteract() const {
    if (dialogShowing()) return false;
    if (mTutorial && mTutorial->isRunning()) return false;
    if (mHelp && mHelp->isRunning()) return false;
    return mPauseCount < 1;
}

// Stricter than canInteract: a level-finished effect that has started also ends play.
bool BaseBoard::isPlayable() const {
    return mPauseCount < 1 && canInteract() && !(mLevelFinishedEffect && mLevelFinishedEffect->isStarted());
}

void BaseBoard::setInterfaceFlags(int flags, bool on) {
    // Only the low eight bits of the argument count, and they are kept in bits 16 to 23. For
    // example, flags 0x05 become 0x050000, so the low byte of the word is not touched here.
    const int requested = (flags & 0xFF) << 16;
    if (on)
        mInterfaceFlags |= requested;
    else
        mInterfaceFlags &= ~requested;
}

// Looks at the low byte of the word, not at the bits setInterfaceFlags writes, and is true as soon
// as one of the asked bits is set.
bool BaseBoard::hasInterfaceFlags(int flags) const {
    return (mInterfaceFlags & flags & 0xFF) != 0;
}

void BaseBoard::loadAmbients(const std::string& name) {
    // A new holder replaces the old one on every call, even for an empty name, so mAmbients is
    // ready for Update before a set is chosen. An empty name also leaves mAmbientSetName
    // unchanged.
    mAmbients = Ambients::createAmbientsHolder(mApp != nullptr ? mApp->sfxSystem.get() : nullptr);
    if (name.empty()) return;
    mAmbientSetName = name;
    (void)mAmbients->loadAmbient(name);
    mAmbients->activate(name);
}

// Does nothing without an application, a widget manager or a registered creator. Otherwise the
// editor is added, raised and given the focus, in that order.
void BaseBoard::openRectEditor() {
    Kit::WidgetManager* manager = mApp != nullptr ? mApp->GetWidgetManager() : nullptr;
    if (manager == nullptr || !boardSeamCreators().createRectEditor) return;
    Kit::Widget* editor = boardSeamCreators().createRectEditor(mApp);
    if (editor == nullptr) return;
    manager->AddWidget(editor);
    manager->BringToFront(editor);
    manager->SetFocus(editor);
}

// --- update and draw --------------------------------------------------------------------------

void BaseBoard::Update() {
    Kit::Widget::Update();
    if (mClock != nullptr) {
        // The clock gives the time left, so the mark minus that is the time since the mark: a mark
        // of 120 with 90 left makes 30. A mark below the time left gives a negative value, which
        // counts as 0.
        const float sinceHelp = mHelpMark - mClock->timeLeft();
        if ((sinceHelp > 0.0f ? sinceHelp : 0.0f) > kHelpReminderTime) showHelpReminder();
    }
    if (canInteract() && mPauseCount < 1) {
        --mIdleCounter;
        // The countdown runs only while the board can be played, so a dialog or pause stretches
        // the delay. Setting it to -1 on expiry keeps the tutorial from starting again on the next
        // tick.
        if (mTutorialDelay > 0.0f) {
            mTutorialDelay -= Kit::kTickSeconds;
            if (mTutorialDelay <= 0.0f) {
                mTutorialDelay = -1.0f;
                startTutorial(0, &mTutorialRedirector);
            }
        }
        if (mAmbients) mAmbients->update(Kit::kTickSeconds);
    }
    // Wraps the idle count round to the full period once it has run out.
    if (mIdleCounter <= 0) mIdleCounter = kIdleTicks;
    if (mGeneralHint) mGeneralHint->update(Kit::kTickSeconds);
    if (mLevelFinishedEffect) mLevelFinishedEffect->update(Kit::kTickSeconds);
    if (mEndDialogRequested) {
        // Cleared before the call, so a request made while the dialog starts is kept for the next
        // update instead of being lost.
        mEndDialogRequested = false;
        startEndDialog();
    }
    MarkDirty();
    // A true result from step means the zoom is over. It is then deleted, and Draw goes back to
    // drawing the board itself.
    if (mZoom && mZoom->step(Kit::kTickSeconds, mApp)) mZoom.reset();
    if (mApp != nullptr) mCursorThrow.step(Kit::kTickSeconds, *mApp);
}

void BaseBoard::Draw(Kit::Graphics* g) {
    const bool dialogShown = mDialogs && mDialogs->currentDialog() >= 0 && !mDialogs->isFinished();
    // A dialog lays its dimmed picture (its screen capture or dark fill, and its cast) over the
    // board and the board's widgets from a widget of its own: everything the board draws lies
    // under it. Under an opaque capture the board would be drawn only to be covered, every frame.
    if (dialogShown && mDialogs->hidesBoard(mWidth, mHeight)) return;
    // A running zoom takes the place of the board's own picture, even while drawing is locked.
    if (mZoom)
        mZoom->draw(g);
    else if (mDrawLock == 0)
        drawBoard(g);
    if (mGeneralHint) {
        // An almost transparent hint graphic is not drawn, but its particles are, so they can
        // outlast the fade.
        if (mGeneralHint->graphicAlpha() > 0.0001f) mGeneralHint->drawGraphic(g);
        mGeneralHint->drawParticles(g);
    }
    drawBoardOverlay(g);
    if (mGoalPresent && mGoalFont) {
        // The plate is filled before the text is written, since both use the same rectangle.
        if (mGoalPlate) {
            g->SetColor(mGoalPlateColor);
            g->FillRect(mGoalRect);
        }
        g->SetFont(mGoalFont.get());
        g->SetColor(mGoalColor);
        WriteWordWrapped(g, mGoalRect, mGoalText, -1, 0);
    }
    if (mMinigameHint) mMinigameHint->draw(g);
    if (mLevelFinishedEffect) mLevelFinishedEffect->draw(g);
}

void BaseBoard::drawOnTop(Kit::Graphics* g) {
    if (mScore != nullptr) mScore->drawEffects(g);
}

// --- input and focus --------------------------------------------------------------------------

void BaseBoard::KeyDown(int key) {
    switch (key) {
    case kKeyEnter:
    case kKeySpace:
    case kKeyRightButton:
        // Ignored while paused, so a held key or a second press cannot ask for another menu on top
        // of the pause.
        if (mPauseCount < 1) onMenuRequest();
        break;
    case kKeyEscape:
        // With developer mode on and a cheat word set, Escape leaves for the map at once, even
        // from a paused board. Otherwise it asks for the menu like Enter and Space.
        if (developerMode && mApp != nullptr && mApp->cheatWord != 0) {
            mApp->returnToLevelMap();
        } else if (mPauseCount < 1) {
            onMenuRequest();
        }
        break;
    case kKeyPrint:
        if (mApp != nullptr) mApp->makeScreenshot();
        break;
    case kKeyShop:
        if (developerMode) onShop();
        break;
    case kKeyRectEditor:
        if (developerMode) openRectEditor();
        break;
    case kKeyTab:
        // Needs only the cheat word, not developer mode. The cheat hook runs before the level is
        // reported as completed.
        if (mApp != nullptr && mApp->cheatWord != 0) {
            onCheatWin();
            levelCompleted();
        }
        break;
    default:
        break;
    }
}

void BaseBoard::MouseDown(int x, int y, int signedClickCount) {
    Kit::Widget::MouseDown(x, y, signedClickCount);
    mIdleCounter = kIdleTicks;
    // On a failed board any press leads to the map and ends here, so the minigame hint never sees
    // it.
    if (mFailed) {
        if (mApp != nullptr) mApp->goToLevelMap();
        return;
    }
    // Click counts below 1 and a count of 3 are not passed on to the hint.
    if (signedClickCount >= 1 && signedClickCount != 3 && mMinigameHint) mMinigameHint->mouseDown(x, y);
}

void BaseBoard::MouseMove(int x, int y) {
    mIdleCounter = kIdleTicks;
    if (mMinigameHint) mMinigameHint->mouseMove(x, y);
}

void BaseBoard::GotFocus() {
    CommonMenuWidget::GotFocus();
    // LostFocus tests the same lock before it pauses. A lock taken or released between the two
    // calls would leave the pause without its matching resume, or the other way round.
    if (mInputLock != 0) return;
    if (mPauseCount > 0) resume();
    // The end dialog a focus loss kept from starting starts now. Not once the board has told
    // the application that its level is over: the application would hear it twice and change
    // the level a second time at once, past the transition and the journal already under way.
    if (mLeavingLevel) return;
    if (mCompletionStarted) startEndDialog();
    if (mFailed) startEndDialog();
}

void BaseBoard::LostFocus() {
    // The focus flag is read before the base class handles the loss, so a board that did not have
    // the focus adds no pause. The pause taken here is the one GotFocus resumes.
    if (mWidgetManager != nullptr && mHasFocus && mInputLock == 0) pause(1);
    CommonMenuWidget::LostFocus();
}

void BaseBoard::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    // The interface widget is given the board's own rectangle here, and it is likewise told by
    // hand when the board joins or leaves a manager.
    if (mInterfaceWidget != nullptr) mInterfaceWidget->Resize(x, y, width, height);
}

void BaseBoard::AddedToManager(Kit::WidgetManager* manager) {
    Kit::WidgetContainer::AddedToManager(manager);
    if (mInterfaceWidget != nullptr) mInterfaceWidget->AddedToManager(manager);
    if (mOnTopLayer && manager != nullptr) {
        // The top layer covers the board's size but sits at 0, 0, whatever the board's own
        // position.
        mOnTopLayer->Resize(0, 0, mWidth, mHeight);
        manager->AddWidget(mOnTopLayer.get());
    }
    startStartDialog();
    // Added after the start dialog has been started, and only if the board still belongs to a
    // manager by then.
    if (mPauseOverlay && manager != nullptr && mWidgetManager != nullptr)
        manager->AddWidget(mPauseOverlay.get());
}

void BaseBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::WidgetContainer::RemovedFromManager(manager);
    if (manager != nullptr) {
        // Each helper is removed only if it is in a manager at this point. The board keeps
        // ownership of both, so they can be added again with the board.
        if (mPauseOverlay && mPauseOverlay->mWidgetManager != nullptr)
            manager->RemoveWidget(mPauseOverlay.get());
        if (mOnTopLayer && mOnTopLayer->mWidgetManager != nullptr) manager->RemoveWidget(mOnTopLayer.get());
    }
    if (mInterfaceWidget != nullptr) mInterfaceWidget->RemovedFromManager(manager);
}

// Has an effect only while the overlay is in a manager; a null widget is ignored.
void BaseBoard::putOverlayBehind(Kit::Widget* widget) {
    if (mPauseOverlay && mPauseOverlay->mWidgetManager != nullptr && widget != nullptr)
        mPauseOverlay->mWidgetManager->PutBehind(mPauseOverlay.get(), widget);
}

void BaseBoard::onTempDialogClosed() {
    if (mApp != nullptr) mApp->returnToLevelMap();
}

void BaseBoard::onFocusRestartDialogClosed() {
    // Resumed first, so the finishing step does not run under the pause this dialog was shown
    // with.
    resume();
    finishAfterDialog();
}

void BaseBoard::onLoadingStartEffectsDone() {
    if (mApp != nullptr) mApp->levelFinished();
}
