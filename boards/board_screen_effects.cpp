/*
 * Runs two timed effects that the caller steps once per update. The cursor throw fixes its end
 * points and random shape at the start, then derives each position from the elapsed time alone and
 * moves the system cursor there. The zoom works out its full-size and magnified rectangles once,
 * and each draw stretches the snapshot into a blend of the two.
 */
#include "boards/board_screen_effects.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "platform/crt_random.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window_system.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// Without a window system, client and screen coordinates count as the same.
platform::Point clientToScreen(Kit::KitAppBase& app, platform::Point p) {
    return app.mWindowSystem != nullptr ? app.mWindowSystem->ClientToScreen(app.mMainWindow, p) : p;
}

platform::Point screenToClient(Kit::KitAppBase& app, platform::Point p) {
    return app.mWindowSystem != nullptr ? app.mWindowSystem->ScreenToClient(app.mMainWindow, p) : p;
}

// Sizes come from data: the products are kept inside the int range.
int clampToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Whole-number scale: 800 over 300 gives 2. Widening before the division also keeps the lowest int
// over -1 from overflowing.
std::int64_t quotientOrOne(int target, int source) {
    return source == 0 ? 1 : static_cast<std::int64_t>(target) / source;
}

} // namespace

bool CursorThrow::start(Kit::KitAppBase& app) {
    if (time >= 0) return false;
    platform::Point cursor{};
    // If the cursor cannot be read, the start point keeps its former value.
    if (WinCurWrapper::instance().getCursorPos(cursor)) startPoint = cursor;
    const int r1 = platform::Rand();
    const int r2 = platform::Rand();
    // For non-negative random values the offset runs from -100 to 99, so a width of 1024 gives an
    // x from 412 to 611.
    const platform::Point client{static_cast<int>(static_cast<float>(app.mWidth) * 0.5f) + r1 % 200 - 100,
                                 static_cast<int>(static_cast<float>(app.mHeight) * 0.5f) + r2 % 200 - 100};
    targetPoint = clientToScreen(app, client);
    // A draw of 5000 between 50 and 100 gives 75; the maximum itself is not reached.
    amplitude =
        minAmplitude + static_cast<float>(platform::Rand() % 10000) * (maxAmplitude - minAmplitude) * 0.0001f;
    spiralAngle =
        (minTurns + static_cast<float>(platform::Rand() % 10000) * (maxTurns - minTurns) * 0.0001f) *
        6.2831855f;
    time = 0;
    currentPoint = startPoint;
    // Released only by the step that ends the throw, so step must keep being called until then.
    app.LockInput();
    return true;
}

platform::Point CursorThrow::pointAt(float f) const {
    float x = static_cast<float>(startPoint.x) + static_cast<float>(targetPoint.x - startPoint.x) * f;
    float y = static_cast<float>(startPoint.y) + static_cast<float>(targetPoint.y - startPoint.y) * f;
    // The sine is 0 at both ends, so the path leaves from the start and closes in on the target,
    // swinging widest halfway. From (100, 100) to (500, 300) with amplitude 50 and angle 4π, f =
    // 0.5 gives about (350, 200).
    const float radius = std::sin(f * std::numbers::pi_v<float>) * amplitude;
    const float a = spiralAngle * f;
    x += std::cos(a) * radius;
    y += std::sin(a) * radius;
    return {static_cast<int>(x), static_cast<int>(y)};
}

void CursorThrow::step(float dt, Kit::KitAppBase& app) {
    if (time < 0) return;
    time += dt;
    // The step that passes the duration computes no new point; currentPoint is still the one from
    // the step before.
    if (time > duration) {
        time = -1.0f;
        app.UnlockInput();
        const platform::Point client = screenToClient(app, currentPoint);
        // Mouse messages were swallowed during the throw, so the manager is told here where the
        // cursor now is.
        if (Kit::WidgetManager* manager = app.GetWidgetManager()) manager->MouseMove(client.x, client.y);
        return;
    }
    currentPoint = pointAt(time / duration);
    Kit::WidgetManager* manager = app.GetWidgetManager();
    // Only full screen confines the point; in a window the spiral may leave the client area.
    if (!app.mWindowedMode && manager != nullptr) {
        const Kit::Rect& screen = manager->mWindowRect;
        currentPoint.x = std::clamp(currentPoint.x, screen.mX, screen.mX + screen.mWidth);
        currentPoint.y = std::clamp(currentPoint.y, screen.mY, screen.mY + screen.mHeight);
    }
    apply();
}

void CursorThrow::apply() const {
    (void)WinCurWrapper::instance().setCursorPos(currentPoint.x, currentPoint.y);
}

BoardZoom::BoardZoom(int screenWidth, int screenHeight, const Kit::Rect& source, const Kit::Rect& target,
                     float duration, float hold, ZoomHandler* handler)
    : from(0, 0, screenWidth, screenHeight), mSnapshot(std::make_unique<Kit::MemoryImage>()),
      mRun(duration, hold, handler) {
    mSnapshot->Create(screenWidth, screenHeight);
    const std::int64_t kx = quotientOrOne(target.mWidth, source.mWidth);
    const std::int64_t ky = quotientOrOne(target.mHeight, source.mHeight);
    const std::int64_t scx = static_cast<std::int64_t>(source.mX) + source.mWidth / 2;
    const std::int64_t scy = static_cast<std::int64_t>(source.mY) + source.mHeight / 2;
    // Puts the scaled source centre on the target's centre. Screen 1024 × 768, source (100, 100,
    // 200, 150) and target (0, 0, 800, 600) give quotients of 4 and the rectangle (-400, -400,
    // 4096, 3072).
    to = Kit::Rect(clampToInt(static_cast<std::int64_t>(target.mX) + target.mWidth / 2 - scx * kx),
                   clampToInt(static_cast<std::int64_t>(target.mY) + target.mHeight / 2 - ky * scy),
                   clampToInt(screenWidth * kx), clampToInt(screenHeight * ky));
}

// Defined here because the header only declares MemoryImage, and the unique_ptr needs the full
// type to delete it.
BoardZoom::~BoardZoom() = default;

Kit::Rect BoardZoom::currentRect() const {
    const float t = mRun.progress();
    const auto lerp = [t](int a, int b) {
        // Doubles hold every int exactly, and b - a cannot overflow as it could in int.
        return clampToInt(
            static_cast<std::int64_t>(static_cast<double>(a) + (static_cast<double>(b) - a) * t));
    };
    return Kit::Rect(lerp(from.mX, to.mX), lerp(from.mY, to.mY), lerp(from.mWidth, to.mWidth),
                     lerp(from.mHeight, to.mHeight));
}

void BoardZoom::draw(Kit::Graphics* g) {
    const Kit::Rect rect = currentRect();
    // A source larger than the target has quotient 0 and shrinks to nothing; the picture is then
    // skipped, but the handler still draws.
    if (rect.mWidth > 0 && rect.mHeight > 0)
        g->DrawImage(mSnapshot.get(), rect, Kit::Rect(0, 0, mSnapshot->GetWidth(), mSnapshot->GetHeight()));
    if (ZoomHandler* handler = mRun.handler()) handler->draw(g);
}
