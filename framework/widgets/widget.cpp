/*
 * Supplies the behaviour widgets share: visibility, colours, enabling, placement, tab focus, click
 * decoding, digit drawing and hit tests. State changes mark the widget dirty, and changes of
 * visibility or bounds also have the manager look at the mouse again. Calls to the manager are
 * guarded against null, so a widget can be set up before it has one. Signed click counts are
 * decoded here and passed on to the overloads taking a button index and a click count.
 */
#include "framework/widgets/widget.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "platform/window_messages.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <memory>
#include <utility>

namespace Kit {

namespace {

// GetColor returns a reference, so its fallback must be an object that outlives the call.
const Color kSharedBlack = Color::Black;

// Signed click count (1 left, 2 left double, -1 right, -2 right double, 3 middle) to button
// index (0 left, 1 right, 2 middle) and click count.
std::pair<int, int> DecodeClickCount(int signedClickCount) {
    if (signedClickCount == 3) return {2, 1};
    if (signedClickCount < 0) return {1, -signedClickCount};
    return {0, signedClickCount};
}

} // namespace

void Widget::SetVisible(bool visible) {
    if (mVisible == visible) return;
    mVisible = visible;
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (mWidgetManager != nullptr) mWidgetManager->RehupMouse();
}

void Widget::SetColors(const int colors[][4], int count) {
    // The old table is dropped whole, so roles at or beyond count go back to the fallback in
    // GetColor.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    MarkDirty();
}

void Widget::SetColors(const int colors[][3], int count) {
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color) {
    if (index < 0) return;
    // Setting index 4 in an empty table creates five entries, the first four black. Those then
    // count as set, so GetColor returns black for them and not the caller's fallback.
    if (static_cast<std::size_t>(index) >= mColors.size())
        mColors.resize(static_cast<std::size_t>(index) + 1, Color::Black);
    mColors[static_cast<std::size_t>(index)] = color;
    MarkDirty();
}

Color Widget::GetColor(int index, const Color& fallback) {
    if (index >= 0 && static_cast<std::size_t>(index) < mColors.size())
        return mColors[static_cast<std::size_t>(index)];
    return fallback;
}

const Color& Widget::GetColor(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < mColors.size())
        return mColors[static_cast<std::size_t>(index)];
    return kSharedBlack;
}

void Widget::SetDisabled(bool disabled) {
    // Repeated calls with the same state stop here, which lets ScrollbarWidget::ClampValue set it
    // on each pass without disturbing the manager.
    if (mDisabled == disabled) return;
    mDisabled = disabled;
    if (disabled && mWidgetManager != nullptr) mWidgetManager->DisableWidget(this);
    MarkDirty();
    // A widget enabled under a still mouse gets its hover back.
    if (!disabled && mWidgetManager != nullptr &&
        Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->MousePosition(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::SetAppCursor(int cursorNumber) {
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(cursorNumber);
}

void Widget::ShowFinger(bool on) {
    SetAppCursor(on ? CURSOR_HAND : CURSOR_POINTER);
}

void Widget::Resize(const Rect& rect) {
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height) {
    if (mX == x && mY == y && mWidth == width && mHeight == height) return;
    // The first mark is made while the fields still hold the old rectangle, the second once they
    // hold the new one.
    MarkDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr) mWidgetManager->RehupMouse();
}

void Widget::Move(int x, int y) {
    Resize(x, y, mWidth, mHeight);
}

void Widget::KeyDown(int key) {
    if (key != platform::VK_TAB || mWidgetManager == nullptr) return;
    // Shift+Tab walks the links backwards. A missing link leaves the focus where it is.
    Widget* target = mWidgetManager->IsKeyDown(platform::VK_SHIFT) ? mTabPrev : mTabNext;
    if (target != nullptr) mWidgetManager->SetFocus(target);
}

void Widget::MouseDown(int x, int y, int signedClickCount) {
    const auto [button, clicks] = DecodeClickCount(signedClickCount);
    MouseDown(x, y, button, clicks);
}

void Widget::MouseUp(int x, int y, int signedClickCount) {
    // Both forms are called, the plain one first, so a subclass may override either: Slider takes
    // this one, ScrollbarWidget the one with the button index.
    MouseUp(x, y);
    const auto [button, clicks] = DecodeClickCount(signedClickCount);
    MouseUp(x, y, button, clicks);
}

int Widget::GetNumDigits(int number) {
    // Zero and negative numbers count as one digit; 100 passes 10 and 100 and gives 3.
    int digits = 1;
    // Powers of ten not above n; widened so that 10^10 does not overflow.
    for (long long power = 10; power <= number; power *= 10)
        ++digits;
    return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* numberStrip, int spacing) {
    if (numberStrip == nullptr || number < 0) return;
    const int cellWidth = numberStrip->GetWidth() / 10;
    const int digits = GetNumDigits(number);
    // Becomes the place value of the leading digit: 305 gives 100, and the loop below then yields
    // 3, 0 and 5. The largest int needs 10^9, which still fits.
    int divisor = 1;
    for (int i = 1; i < digits; ++i)
        divisor *= 10;
    int advance = 0;
    for (; divisor > 0; divisor /= 10) {
        const int digit = (number / divisor) % 10;
        // Only the digit's cell shows through the clip.
        std::unique_ptr<Graphics> clipped = g->Create();
        clipped->ClipRect(x + advance, y, cellWidth, numberStrip->GetHeight());
        // The strip is shifted left until the wanted cell lies at the clip: digit 3 with cells of
        // 8 draws it 24 pixels to the left.
        clipped->DrawImage(numberStrip, x + advance - cellWidth * digit, y);
        advance += cellWidth + spacing;
    }
}

bool Widget::Contains(int x, int y) {
    // Right and bottom edges are excluded, so adjoining widgets do not share a pixel and an empty
    // one contains nothing.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInsetRect() {
    // Width 100 with left inset 5 and right inset 10 gives a rectangle starting at mX + 5, 85
    // wide. Contains ignores these insets.
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop,
                mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

} // namespace Kit
