/*
 * Adds label colours, cursors, sounds and optional particles to the plain button widget. Update
 * advances the particles and Draw paints them after the button, while the mouse handlers change
 * the application's cursor and play sounds. Both helpers do nothing without a suitable application
 * object.
 */
#include "effects/four_state_button.h"

#include "base/logic_tick.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_container.h"
#include "game/base_app.h"
#include "render/graphics/graphics.h"

namespace {

constexpr int kCursorPointer = 0;
constexpr int kCursorHover = 13;
constexpr int kCursorPressed = 14;

void setAppCursor(int number) {
    if (Kit::gAppBase != nullptr) Kit::gAppBase->SetCursor(number);
}

void playInterfaceSound(const char* id) {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(id);
}

} // namespace

FourStateButton::FourStateButton(int id, Kit::ButtonListener* listener, const Kit::Color& textColor,
                                 const Kit::Color& disabledTextColor)
    : ButtonWidget(id, listener), mTextColor(textColor), mDisabledTextColor(disabledTextColor) {
    for (int index = 0; index < 4; ++index)
        SetColor(index, mTextColor);
}

FourStateButton::~FourStateButton() {
    // Leaving the parent first keeps it from holding a pointer to a destroyed widget.
    if (mParent != nullptr) mParent->RemoveWidget(this);
    mParticles.reset();
}

void FourStateButton::Update() {
    ButtonWidget::Update();
    if (mParticles) mParticles->update(Kit::kTickSeconds);
}

void FourStateButton::Draw(Kit::Graphics* g) {
    // Colours are rewritten only on a change of state, so one set through SetColor lasts until the
    // button is next enabled or disabled.
    if (mDisabled != mDrawnDisabled) {
        for (int index = 0; index < 4; ++index)
            SetColor(index, mDisabled ? mDisabledTextColor : mTextColor);
        mDrawnDisabled = mDisabled;
    }
    ButtonWidget::Draw(g);
    if (mParticles) {
        // The saved state confines the cleared clip to the particles; later drawing gets its clip
        // back.
        g->PushState();
        g->ClearClipRect();
        mParticles->draw(g);
        g->PopState();
    }
}

void FourStateButton::MouseEnter() {
    ButtonWidget::MouseEnter();
    setAppCursor(kCursorHover);
    playInterfaceSound("buttonhover");
}

void FourStateButton::MouseLeave() {
    ButtonWidget::MouseLeave();
    setAppCursor(kCursorPointer);
}

void FourStateButton::MouseDown(int x, int y, int signedClickCount) {
    // Calls Widget's handler directly, passing over ButtonWidget's, unlike the enter and leave
    // handlers.
    Widget::MouseDown(x, y, signedClickCount);
    setAppCursor(kCursorPressed);
    playInterfaceSound("buttonclick");
}
