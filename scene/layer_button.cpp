/*
 * Turns mouse events into changes of the Visible flag on layers found in the level. loadInLevel
 * looks the layers up and picks the first shown one; after that each event records a state and
 * passes the look it wants to show, which hides the previous one. Hit tests go to whichever look
 * is shown at that moment.
 */
#include "scene/layer_button.h"

#include "scene/level.h"
#include "scene/object.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"

namespace ispy {

namespace {

void playSound(const std::string& sound) {
    if (sound.empty()) return;
    // The cast also gives null when there is no application object, so the one test below covers
    // both cases.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem) app->sfxSystem->play(sound);
}

void setCursor(int number) {
    if (Kit::gAppBase != nullptr) Kit::gAppBase->SetCursor(number);
}

void hide(Layer* layer) {
    if (layer != nullptr) layer->Visible = false;
}

} // namespace

// A look the button lacks leaves the previous one up: without a hover look, entering keeps the
// normal one. Hiding comes before showing, so passing the look already shown leaves it visible.
void LayerButton::show(Layer* layer) {
    if (layer == nullptr) return;
    if (shownLayer != nullptr) shownLayer->Visible = false;
    layer->Visible = true;
    shownLayer = layer;
}

bool LayerButton::hitTest(int x, int y) {
    return shownLayer != nullptr && shownLayer->hitTest(x, y);
}

void LayerButton::mouseMove(int x, int y) {
    setCursor(kHandCursor);
}

bool LayerButton::mouseDown(int x, int y, int clicks) {
    state = kDown;
    pressed = true;
    show(downLayer);
    playSound(clickSound);
    return true;
}

bool LayerButton::mouseUp(int x, int y, int clicks) {
    state = kNormal;
    if (pressed) {
        // The look changes before the hit test, so the release point is checked against the normal
        // look, not the down look.
        show(normalLayer);
        Object* owner = getObject();
        if (owner != nullptr && shownLayer != nullptr && shownLayer->hitTest(x, y)) owner->runClick();
    }
    pressed = false;
    return true;
}

void LayerButton::mouseEnter() {
    state = kHover;
    // mouseLeave does not clear pressed, so dragging off the button and back brings the down look
    // again.
    show(pressed ? downLayer : hoverLayer);
    playSound(hoverSound);
    setCursor(kHandCursor);
}

void LayerButton::mouseLeave() {
    state = kNormal;
    show(normalLayer);
    setCursor(kArrowCursor);
}

bool LayerButton::loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset) {
    if (node == nullptr) return true;
    mName = node->getString("name");
    // Gives null for a missing level or attribute; show and hide both accept that.
    auto find = [&](const char* attribute) -> Layer* {
        if (level == nullptr || !node->hasAttribute(attribute)) return nullptr;
        return level->findLayer(node->getString(attribute));
    };
    normalLayer = find("normal");
    hoverLayer = find("hover");
    disabledLayer = find("disabled");
    hide(hoverLayer);
    downLayer = find("down");
    hide(downLayer);
    hide(disabledLayer);
    if (node->hasAttribute("sound_pressed")) clickSound = node->getString("sound_pressed");
    if (node->hasAttribute("sound_hover")) hoverSound = node->getString("sound_hover");
    shownLayer = normalLayer;
    state = kNormal;
    return true;
}

void LayerButton::setDisabled(bool) {
    state = kDisabled;
}

} // namespace ispy
