// BaseBoard's screen effects: the cursor throw and the zoom.

#include "boards/base_board.h"

#include "game/base_app.h"

#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

void BaseBoard::startCursorThrow() {
    if (mApp != nullptr) (void)mCursorThrow.start(*mApp);
}

void BaseBoard::applyCursorThrow() {
    if (mCursorThrow.isRunning()) mCursorThrow.apply();
}

void BaseBoard::startZoom(const Kit::Rect& source, const Kit::Rect& target, float duration, float hold,
                          ZoomHandler* handler) {
    // One zoom runs at a time: a request made during another is dropped along with its handler.
    if (mZoom) return;
    const int width = mApp != nullptr ? mApp->mWidth : mWidth;
    const int height = mApp != nullptr ? mApp->mHeight : mHeight;
    mZoom = std::make_unique<BoardZoom>(width, height, source, target, duration, hold, handler);
    // Painted once, here, into the zoom's own image. Only drawBoard is called, so drawBoardOverlay
    // adds nothing to the picture.
    Kit::Graphics g(&mZoom->snapshot());
    drawBoard(&g);
}
