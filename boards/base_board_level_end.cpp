// BaseBoard's level end: the win, the level-finished effect, leaving the level, the time-out,
// the restart key and the statistics record.

#include "boards/base_board.h"

#include "boards/game_menu_seam.h"
#include "boards/level_finished_effect.h"
#include "game/base_app.h"

#include "framework/widgets/widget_manager.h"
#include "platform/window_messages.h"

namespace {

constexpr int kKeyR = 82;

} // namespace

void BaseBoard::levelCompleted() {
    // This stands before the guard, so the tutorial delay changes even when the win itself is
    // ignored below.
    mTutorialDelay = -1.0f;
    if (mFailed || mCompletionStarted || mZoom) return;
    // Applied parts of the in-game interface slide out; requests not yet applied stay.
    for (const int flag : {2, 1, 4})
        if (hasInterfaceFlags(flag)) setInterfaceFlags(flag, false);
    onLevelCompleted();
    if (mApp != nullptr) mApp->completeCurrentLevel();
    pauseLevelTimer();
    // Set after the hooks, so onLevelCompleted still sees isCompletionStarted() as false. From
    // here on the shop, the progress question, the game menu and the help reminder refuse to open.
    mCompletionStarted = true;
    playLevelWin();
}

void BaseBoard::playLevelWin() {
    if (mFailed) return;
    if (mApp != nullptr && mApp->sfxSystem) mApp->sfxSystem->play("level_win");
    // The effect is built on first use and then kept. The second test covers an override of
    // createLevelFinishedEffect that leaves it null.
    if (!mLevelFinishedEffect) createLevelFinishedEffect();
    if (mLevelFinishedEffect) mLevelFinishedEffect->start();
}

void BaseBoard::createLevelFinishedEffect() {
    mLevelFinishedEffect =
        std::make_unique<LevelFinishedEffect>(static_cast<LevelFinishedEffectHandler*>(this));
    if (getBoardKind() == "ispy")
        mLevelFinishedEffect->setPosition(static_cast<float>(mWidth / 2), static_cast<float>(mHeight / 2));
}

void BaseBoard::beginLeaveLevel() {
    mLeavingLevel = true;
    onLoadingStartEffectsDone();
    // The cast drops the fraction: 41.9 seconds left are recorded as 41. Without a clock the key
    // is not written.
    if (mClock != nullptr) statsParams().set(kStatTimeLeft, static_cast<int>(mClock->timeLeft()));
    statsParams().set(kStatResult, 1);
}

void BaseBoard::onTimeRanOut() {
    if (mApp != nullptr && mApp->sfxSystem) mApp->sfxSystem->play("level_failed");
    // From here levelCompleted and playLevelWin return early, so a failed level can't also be won.
    mFailed = true;
    statsParams().set(kStatResult, 2);
}

bool BaseBoard::handleHotKey(int key) {
    if (key != kKeyR || mWidgetManager == nullptr || !mWidgetManager->IsKeyDown(platform::VK_CONTROL))
        return false;
    closeOpenGameMenu();
    if (mApp != nullptr) {
        mApp->loadConfig();
        mApp->restartCurrentLevel();
    }
    return true;
}
