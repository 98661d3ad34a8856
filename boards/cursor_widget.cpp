/*
 * Draws what follows the mouse: the held item, its flight from the place it was taken, and an
 * overlay or the current cursor's graphic. setHeldItem queues flights, UpdateF moves time on, and
 * Draw reads the mouse afresh and places everything relative to it. CursorWidgetNew shares the
 * item and flight code but takes its graphic from the container, so it follows the container's
 * current id, lock and custom-cursor switch.
 */
#include "boards/cursor_widget.h"

#include "boards/cursor_container.h"

#include "base/logic_tick.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"

#include <algorithm>

// --- CursorWidget -------------------------------------------------------------------------------

CursorWidget::CursorWidget() {
    mClip = false;
    mZOrder = kZOrder;
}

bool CursorWidget::mousePoint(Kit::Point& point) const {
    // A mouse source, when set, replaces the application's cursor position entirely, and its point
    // is used without conversion.
    if (mMouseSource) return mMouseSource(point);
    Kit::KitAppBase* app = Kit::gAppBase;
    if (app == nullptr) return false;
    int x = 0;
    int y = 0;
    if (!app->GetCursorClientPos(x, y)) return false;
    // The position comes in window coordinates and has to be made logical to match what is drawn;
    // without a manager it stays as it is.
    if (mWidgetManager != nullptr) mWidgetManager->WindowToLogical(x, y);
    point = Kit::Point(x, y);
    return true;
}

void CursorWidget::setHeldItem(const boost::intrusive_ptr<Kit::Image>& image,
                               std::optional<Kit::Point> start) {
    // Queued before mHeldImage changes, so the flight still records the image held until now.
    if (start) mFlights.push_back(Flight{*start, true, mHeldImage, image, 0.0f});
    if (image) {
        mHeldImage = image;
        // Centres the image on the mouse: 64 by 48 gives an offset of -32, -24.
        mItemOffset = Kit::Point(-(image->GetWidth() / 2), -(image->GetHeight() / 2));
    } else {
        mHeldImage.reset();
    }
    mHeldGraphic = nullptr;
    MarkDirty();
}

void CursorWidget::clearHeldItem() {
    mHeldGraphic = nullptr;
    mHeldImage.reset();
    MarkDirty();
}

void CursorWidget::setOverlayGraphic(graphic::Graphic* overlay) {
    mOverlay = overlay;
    MarkDirty();
}

void CursorWidget::Update() {
    Kit::Widget::Update();
    // Repeated on every update so that widgets added since the last one do not cover the cursor.
    if (mWidgetManager != nullptr) mWidgetManager->BringToFront(this);
    MarkDirty();
}

// Only the front flight advances, so queued flights play one after another. The result is true
// even on the step that removes the last one.
bool CursorWidget::advanceFlight(float step) {
    if (mFlights.empty()) return false;
    Flight& flight = mFlights.front();
    flight.elapsed += step;
    if (flight.elapsed > kFlightTime) mFlights.pop_front();
    return true;
}

void CursorWidget::UpdateF(float fraction) {
    const float step = fraction * Kit::kTickSeconds;
    // The overlay's animation stands still while a flight is under way.
    if (!advanceFlight(step) && mOverlay != nullptr) mOverlay->update(step);
}

void CursorWidget::drawHeldItem(Kit::Graphics* g, int x, int y) {
    if (!mItemShown) return;
    if (!mDrawWhileLocked && mContainer != nullptr && mContainer->isLocked()) return;
    if (!mFlights.empty()) {
        const Flight& flight = mFlights.front();
        // A flight towards no image draws nothing, and the held item stays hidden until it ends.
        if (!flight.newImage) return;
        // A straight line at even speed from where the item was taken to the item position.
        const float t = std::min(flight.elapsed / kFlightTime, 1.0f);
        // The target is the item position of this frame, so the flight follows a moving mouse:
        // from 100 towards 300 at half time gives 200.
        const float fx = static_cast<float>(flight.start.mX) + static_cast<float>(x - flight.start.mX) * t;
        const float fy = static_cast<float>(flight.start.mY) + static_cast<float>(y - flight.start.mY) * t;
        g->DrawImage(flight.newImage.get(), static_cast<int>(fx), static_cast<int>(fy));
        return;
    }
    if (!mHeldImage) return;
    // Kept on the screen on the right and at the bottom only.
    const int screenWidth = Kit::gAppBase != nullptr ? Kit::gAppBase->mWidth : 1024;
    const int screenHeight = Kit::gAppBase != nullptr ? Kit::gAppBase->mHeight : 768;
    // On a screen 1024 wide, an image 64 wide is drawn at 960 at most.
    mLastItemPos = Kit::Point(std::min(x, screenWidth - mHeldImage->GetWidth()),
                              std::min(y, screenHeight - mHeldImage->GetHeight()));
    g->DrawImage(mHeldImage.get(), mLastItemPos.mX, mLastItemPos.mY);
}

void CursorWidget::Draw(Kit::Graphics* g) {
    Kit::Point mouse;
    if (!mousePoint(mouse)) return;
    drawHeldItem(g, mouse.mX + mItemOffset.mX, mouse.mY + mItemOffset.mY);
    if (mOverlay != nullptr) {
        mOverlay->setCenter(static_cast<float>(mouse.mX), static_cast<float>(mouse.mY));
        mOverlay->draw(g);
    }
}

// --- CursorWidgetNew ----------------------------------------------------------------------------

CursorWidgetNew::CursorWidgetNew(Cursors::CursorContainer& container) {
    // Kept as a plain pointer and used without a null test, so the container must outlive this
    // widget.
    mContainer = &container;
}

void CursorWidgetNew::UpdateF(float fraction) {
    const float step = fraction * Kit::kTickSeconds;
    // Unlike the base class, this advances the graphic during a flight as well, and also while
    // Draw leaves it out.
    if (mContainer->mCurrentId != -1)
        if (Cursors::Cursor* cursor = mContainer->getCurrentCursor(); cursor != nullptr && cursor->mGraphic)
            cursor->mGraphic->update(step);
    advanceFlight(step);
}

void CursorWidgetNew::Draw(Kit::Graphics* g) {
    Kit::Point mouse;
    if (!mousePoint(mouse)) return;
    drawHeldItem(g, mouse.mX + mItemOffset.mX, mouse.mY + mItemOffset.mY);

    const Cursors::CursorContainer& set = *mContainer;
    // These tests come after the held item, which follows its own rule about the lock.
    if (set.mCurrentId == Cursors::kNone || (set.mFlags & Cursors::CursorContainer::kCustomActive) == 0 ||
        set.isLocked() || !set.mCustomEnabled)
        return;
    Cursors::Cursor* cursor = set.getCurrentCursor();
    // The own mode is enough here, because the override applies while custom cursors are off and
    // that case has already returned.
    if (cursor == nullptr || (cursor->mOwnMode & Cursors::kWidgetGraphic) == 0 || !cursor->mGraphic) return;
    graphic::Graphic& picture = *cursor->mGraphic;
    // Centred on the mouse, the graphic's offset (made from the hot spot) puts the hot spot
    // on the mouse point.
    picture.setCenter(static_cast<float>(mouse.mX), static_cast<float>(mouse.mY));
    picture.setXScale(picture.mXScale);
    picture.setYScale(picture.mYScale);
    picture.draw(g);
    picture.setXScale(picture.mXScale);
    picture.setYScale(picture.mYScale);
}
