/*
 * Keeps two independent penalties going from frame to frame. For the dark screen a single darkness
 * value is raised by addDarkness(), lowered by update() and turned into an alpha by draw(). For
 * the slow cursor, start() installs the object as the cursor modifier, and update() then pulls a
 * simulated point towards the mouse, publishes it and moves the system cursor there. Other threads
 * get that point through modify(), which touches nothing but the two atomics filled by publish().
 * The cursor swap acts on the application's one cursor set, so whoever switches it on must also
 * switch it off.
 */
#include "hidden_object/penalties.h"

#include "boards/app_cursor_service.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/scene_pointer.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "platform/window_system.h"
#include "render/graphics/graphics.h"
#include "scene/game_interface_hooks.h"

#include <algorithm>
#include <cmath>

namespace tb_ispy {
namespace {

Cursors::CursorContainer* appCursorSet() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? Cursors::getAppCursorContainer(*app) : nullptr;
}

// The application has the focus: one of its windows is active and the main window is not
// minimised.
bool appHasFocus(const BaseApp& app) {
    // No window system counts as no focus, which is why update() may dereference mWindowSystem
    // once this has returned true.
    const platform::WindowSystem* windows = app.mWindowSystem;
    return windows != nullptr && windows->GetActiveWindow() != platform::WindowHandle::None &&
           !windows->IsIconic(app.mMainWindow);
}

// The board's scene interface puts the logical point in its play area (a board without the
// game's scene interface has no mask: everywhere is play area).
bool inPlayArea(BaseBoard* board, int x, int y) {
    PointerHost* pointer = boards::scenePointerOf(board);
    return pointer == nullptr || pointer->isInPlayArea(x, y);
}

// Below the start: the start; at or beyond start + length: start + length.
float clampToSpan(float v, int start, int length) {
    const float low = static_cast<float>(start);
    const float high = static_cast<float>(start) + static_cast<float>(length);
    if (v < low) return low;
    if (v >= high) return high;
    return v;
}

} // namespace

void setPenaltyCursor(bool on) {
    Cursors::CursorContainer* set = appCursorSet();
    if (set == nullptr) return;
    const int pointer = set->idOf("pointer");
    if (on) {
        // A missing "pointer_penalty" is id −1: the alias and the request then show nothing
        // new, and the penalty runs all the same.
        const int penalty = set->idOf("pointer_penalty");
        set->setAlias(pointer, penalty);
        set->setCursor(penalty, false);
        set->mFrozen = true;
    } else {
        set->removeAlias(pointer);
        // The freeze is lifted before "pointer" is requested, the reverse of the order used when
        // switching on.
        set->mFrozen = false;
        set->setCursor(pointer, false);
    }
}

// --- PenaltyBlackScreen ---------------------------------------------------------------------------

void PenaltyBlackScreen::update(float dt) {
    if (mDarkness > 0) {
        // At the default rate of 5, a step of 0.5 s takes 60 down to 57.5 and progress to 0.575.
        // Progress therefore runs down towards 0 here, while the slow cursor's runs up to 1.
        mDarkness = std::max(0.0f, mDarkness - mFadeRate * dt);
        mProgress = mMaxDarkness != 0 ? mDarkness / mMaxDarkness : 0.0f;
    }
}

void PenaltyBlackScreen::draw(Kit::Graphics* g) {
    if (g == nullptr || mDarkness < mDrawThreshold) return;
    // A maximum at or below the threshold leaves no range to fade through: fully dark.
    const float range = mMaxDarkness - mDrawThreshold;
    // With the defaults, darkness 60 gives (60 − 50) × 255 / 50 = 51; at exactly 50 the alpha is
    // still 0.
    const float alpha = range > 0 ? (mDarkness - mDrawThreshold) * 255.0f / range : 255.0f;
    g->SetColor(Kit::Color(0, 0, 0, static_cast<int>(std::clamp(alpha, 0.0f, 255.0f))));
    // The whole logical screen (the design's 800 × 600 was the size of an older screen).
    g->FillRect(0, 0, boards::screenWidth(), boards::screenHeight());
}

void PenaltyBlackScreen::addDarkness() {
    // From 0 the default step reaches 60 on the third call, past the threshold of 50; 90 becomes
    // 100, not 110.
    if (mDarkness < mMaxDarkness) mDarkness = std::min(mDarkness + mStep, mMaxDarkness);
}

// --- PenaltySlowCursor ----------------------------------------------------------------------------

PenaltySlowCursor::~PenaltySlowCursor() {
    // start() gave the wrapper this object's address, so it has to be withdrawn before the object
    // is gone.
    setPenaltyCursor(false);
    (void)WinCurWrapper::instance().removeModifier(this);
}

void PenaltySlowCursor::publish() {
    // Going through int keeps negative screen coordinates intact: −5 is stored as 0xFFFFFFFB and
    // modify() turns it back into −5. Packing both halves into one word means a reader cannot pair
    // a new x with an old y.
    const auto x = static_cast<std::uint32_t>(static_cast<int>(mVirtualPos.x));
    const auto y = static_cast<std::uint32_t>(static_cast<int>(mVirtualPos.y));
    mReportedPoint.store(static_cast<std::uint64_t>(x) | (static_cast<std::uint64_t>(y) << 32),
                         std::memory_order_relaxed);
    // Stored last with release order, so a reader that sees the flag raised also sees a point at
    // least as new as the one stored just before it.
    mBending.store(mBoard != nullptr && mInside, std::memory_order_release);
}

void PenaltySlowCursor::modify(int& x, int& y) {
    if (!mBending.load(std::memory_order_acquire)) return;
    const std::uint64_t point = mReportedPoint.load(std::memory_order_relaxed);
    x = static_cast<int>(static_cast<std::uint32_t>(point & 0xFFFFFFFFu));
    y = static_cast<int>(static_cast<std::uint32_t>(point >> 32));
}

void PenaltySlowCursor::start() {
    mBoard = boards::currentSceneBoard();
    mElapsed = 0;
    mDuration = 3.0f;
    mInside = false;
    // stop() leaves the flag as it was, so it is lowered here before the wrapper can call modify()
    // again. Velocity and positions need no reset, because a false mInside makes update() seed
    // them on entry.
    publish();
    WinCurWrapper::instance().installModifier(this);
    setPenaltyCursor(true);
    boards::playSound("penalty_freezer");
    mActive = true;
}

void PenaltySlowCursor::stop() {
    if (!mActive) return;
    // Alias and freeze go first, so that the cursor the scene picks next is not replaced by the
    // penalty's.
    setPenaltyCursor(false);
    if (PointerHost* pointer = boards::scenePointerOf(boards::currentSceneBoard())) pointer->updateCursor();
    (void)WinCurWrapper::instance().removeModifier(this);
    mActive = false;
}

void PenaltySlowCursor::update(float dt) {
    if (!mActive) return;
    // Counted before the focus test, so the penalty also runs out while the application is in the
    // background.
    mElapsed += dt;
    mProgress = mElapsed / mDuration;
    if (mProgress >= 1) {
        stop();
        return;
    }
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !appHasFocus(*app)) return;
    platform::WindowSystem& windows = *app->mWindowSystem;
    Kit::WidgetManager* manager = app->GetWidgetManager();
    if (manager == nullptr) return;

    // The system cursor, in client and then logical coordinates.
    const platform::Point system = windows.GetCursorPos();
    const platform::Point client = windows.ScreenToClient(app->mMainWindow, system);
    int lx = client.x;
    int ly = client.y;
    manager->WindowToLogical(lx, ly);
    const Kit::Rect logicalScreen(manager->mX, manager->mY, manager->mWidth, manager->mHeight);
    const bool nowInside =
        logicalScreen.Contains(lx, ly) && (mBoard == nullptr || inPlayArea(mBoard, lx, ly));

    if (nowInside != mInside) {
        // On entry the point starts at the mouse with no speed, so the cursor does not jump.
        if (nowInside) {
            mRealPos = system;
            mVirtualPos = Vec2f(static_cast<float>(system.x), static_cast<float>(system.y));
            mTargetPos = mVirtualPos;
            mVelocity = Vec2f(0, 0);
        }
        setPenaltyCursor(nowInside);
        mInside = nowInside;
        publish();
    }
    if (!mInside) return;

    if (system.x != mRealPos.x || system.y != mRealPos.y) {
        mRealPos = system;
        mTargetPos = Vec2f(static_cast<float>(system.x), static_cast<float>(system.y));
    }
    const float dx = mTargetPos.x - mVirtualPos.x;
    const float dy = mTargetPos.y - mVirtualPos.y;
    if (std::hypot(dx, dy) > 0.1f) {
        // A target 100 pixels to the right adds 5 to the velocity, which from rest moves the point
        // 0.125 pixels in this update. The speed cap limits any update to 2.5 pixels.
        mVelocity.x += dx * kPull;
        mVelocity.y += dy * kPull;
        const float speed = std::hypot(mVelocity.x, mVelocity.y);
        if (speed > kMaxSpeed) {
            // Both parts shrink by the same factor, which keeps the direction: (120, 160) becomes
            // (60, 80).
            mVelocity.x *= kMaxSpeed / speed;
            mVelocity.y *= kMaxSpeed / speed;
        }
    }
    // Per update, not scaled by dt.
    mVirtualPos.x += mVelocity.x * kStepFactor;
    mVirtualPos.y += mVelocity.y * kStepFactor;
    if (!app->mWindowedMode) {
        const Kit::Rect& screen = manager->mWindowRect;
        mVirtualPos.x = clampToSpan(mVirtualPos.x, screen.mX, screen.mWidth);
        mVirtualPos.y = clampToSpan(mVirtualPos.y, screen.mY, screen.mHeight);
    }
    publish();
    (void)windows.SetCursorPos({static_cast<int>(mVirtualPos.x), static_cast<int>(mVirtualPos.y)});
}

} // namespace tb_ispy
