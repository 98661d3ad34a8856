#pragma once

// The wrong-click penalties of a hidden-object scene. The board holds one of each and starts
// them; this file is the penalties themselves.
//
// PenaltyBlackScreen darkens the screen and, above its threshold, tells the board to swallow
// input; every swallowed click darkens it further; it fades by itself.
//
// PenaltySlowCursor makes the cursor lag behind the mouse for three seconds and shows the
// cursor "pointer_penalty" meanwhile: it is the coordinate modifier of WinCurWrapper, so every
// reader of the cursor sees the lagging point, and it moves the system cursor along that point
// while the mouse is inside the play area. The cursor set is frozen while it runs, so hover and
// button cursors do not replace the penalty's.
//
// Main thread only, except that the cursor thread reads the lagging point through the
// wrapper; that point is kept in an atomic word.

#include "game/vectors.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>

class BaseBoard;
namespace Kit {
class Graphics;
}

namespace tb_ispy {

class BasePenalty {
public:
    BasePenalty() = default;
    virtual ~BasePenalty() = default;
    BasePenalty(const BasePenalty&) = delete;
    BasePenalty& operator=(const BasePenalty&) = delete;

    // One step of dt seconds; nothing here.
    virtual void update(float /*dt*/) {}
    [[nodiscard]] virtual float getProgress() const { return mProgress; }
    virtual void start() { mActive = true; }
    virtual void stop() { mActive = false; }
    virtual void setActive(bool on) { mActive = on; }
    [[nodiscard]] virtual bool isActive() const { return mActive; }

    // What it means is the penalty's own.
    float mProgress = 0;
    bool mActive = false;
};

class PenaltyBlackScreen : public BasePenalty {
public:
    // Darkness fades by fadeRate per second, not below 0; progress = darkness / maxDarkness.
    void update(float dt) override;
    // From drawThreshold on, black over the logical screen with alpha
    // (darkness − drawThreshold) × 255 / (maxDarkness − drawThreshold).
    virtual void draw(Kit::Graphics* g);
    // From blockThreshold on, clicks are swallowed.
    [[nodiscard]] virtual bool blocksInput() const { return mBlockThreshold <= mDarkness; }
    // Below maxDarkness: one step darker, capped at maxDarkness.
    virtual void addDarkness();

    float mDarkness = 0;
    float mMaxDarkness = 100;
    float mFadeRate = 5;
    float mDrawThreshold = 50;
    float mBlockThreshold = 50;
    float mStep = 20;
};

class PenaltySlowCursor : public BasePenalty, public WinCurWrapper::BaseCoordsModifier {
public:
    // The pull towards the mouse per update, the speed cap and the move per update.
    static constexpr float kPull = 0.05f;
    static constexpr float kMaxSpeed = 100.0f;
    static constexpr float kStepFactor = 0.025f;

    PenaltySlowCursor() = default;
    // The penalty cursor off and out of the wrapper, whether it ran or not.
    ~PenaltySlowCursor() override;

    // The board is the current hidden-object board; 3 s from now; the only modifier of the
    // wrapper; the penalty cursor on; "penalty_freezer" plays.
    void start() override;
    // Nothing when not running. The penalty cursor off, the scene interface chooses its cursor
    // again, out of the wrapper.
    void stop() override;
    // Runs the time (stopping at its end) and, while the application has the focus, lets the
    // lagging point follow the mouse inside the play area (see the .cpp).
    void update(float dt) override;
    // Draws nothing.
    virtual void draw(Kit::Graphics* /*g*/) {}

    // Moving the cursor: the point stays as it is.
    void toScreen(int& /*x*/, int& /*y*/) override {}
    // Reading the cursor: with a board and inside the play area, the lagging point (truncated).
    void modify(int& x, int& y) override;

    float mDuration = 8.0f;
    float mElapsed = 0;
    platform::Point mRealPos{};
    Vec2f mVelocity;
    Vec2f mVirtualPos;
    Vec2f mTargetPos;
    bool mInside = false;
    // The board that started the penalty (not owned; it owns the penalty), or null.
    BaseBoard* mBoard = nullptr;

private:
    // Makes the point that modify reports what board, inside and virtualPos say now.
    void publish();

    // Whether the lagging point is in force, and the point: x in the low 32 bits, y in the high.
    std::atomic<bool> mBending{false};
    std::atomic<std::uint64_t> mReportedPoint{0};
};

// The cursor set shows "pointer_penalty" in place of "pointer" and holds it (on), or lets go
// and shows "pointer" (off). Nothing without the application's cursor set.
void setPenaltyCursor(bool on);

} // namespace tb_ispy
