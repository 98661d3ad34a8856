/*
 * Routes the target's drawing through one of two entry points: the held flag lets either Draw or
 * drawHeld through, so the target is not painted twice.
 */
#include "boards/board_handlers.h"

DrawOnTopButBelowDialogsHelper::DrawOnTopButBelowDialogsHelper(RedirectTo* target) : mTarget(target) {
    mMouseVisible = false;
    mHasTransparencies = true;
}

void DrawOnTopButBelowDialogsHelper::Draw(Kit::Graphics* g) {
    if (mTarget != nullptr && !mHeld) mTarget->drawOnTop(g);
}

void DrawOnTopButBelowDialogsHelper::drawHeld(Kit::Graphics* g) {
    if (mTarget != nullptr && mHeld) mTarget->drawOnTop(g);
}

void DrawOnTopButBelowDialogsHelper::Update() {
    Kit::Widget::Update();
    MarkDirty();
}
