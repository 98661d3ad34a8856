/*
 * Runs a clickable button from three images laid on the same spot and a printed number. The
 * constructor picks the image set by kind; mouseMove and mouseDown change the hover flag and the
 * count, and draw chooses an image from that state alone. The count starts at 0, so whoever sets
 * usesLeft must call refreshCount afterwards, or the old digits stay on the screen.
 */
#include "boards/minigame_interface_hint.h"

#include "boards/board_handlers.h"
#include "game/base_app.h"

#include <cstdio>

namespace {

BaseApp* baseApp() {
    // Gives null when there is no application or it is not a BaseApp, so callers test the result.
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

AbstractSoundSystem* sounds() {
    BaseApp* app = baseApp();
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

void setCursor(int number) {
    if (Kit::KitAppBase* app = Kit::gAppBase) app->SetCursor(number);
}

void placeImage(graphic::ImageGraphic& image) {
    image.setLeftTop(static_cast<float>(MinigameInterfaceHint::kLeft),
                     static_cast<float>(MinigameInterfaceHint::kTop));
}

} // namespace

MinigameInterfaceHint::MinigameInterfaceHint(Kit::Font* font, MinigameInterfaceHintHandler* handler,
                                             const std::string& kind)
    : kind(kind), countText(font), handler(handler) {
    const std::string base = isShuffle() ? "interface/interface_shuffle" : "interface/interface_general_hint";
    normalImage = graphic::ImageGraphic(base);
    hoverImage = graphic::ImageGraphic(base + "_hover");
    disabledImage = graphic::ImageGraphic(base + "_disabled");
    placeImage(normalImage);
    placeImage(hoverImage);
    placeImage(disabledImage);
    countText.setColor(Kit::Color(248, 224, 141, 255));
    // kind must not change during the button's life: the destructor tests it again to pair this
    // load with one unload.
    if (isShuffle())
        if (AbstractSoundSystem* system = sounds()) system->loadSound("sounds/shuffle.ogg", "shuffle", "");
    refreshCount();
}

MinigameInterfaceHint::~MinigameInterfaceHint() {
    if (isShuffle())
        if (AbstractSoundSystem* system = sounds()) system->unloadSound("shuffle");
}

void MinigameInterfaceHint::refreshCount() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", usesLeft);
    countText.setText(std::string(text));
    countText.setCenter(kTextX, kTextY);
}

bool MinigameInterfaceHint::contains(int x, int y) const {
    // The hit area follows the normal image's present corner, not kLeft and kTop; whoever moves
    // that image must move the other two as well.
    const int left = static_cast<int>(normalImage.mLeftTop.x);
    const int top = static_cast<int>(normalImage.mLeftTop.y);
    return x >= left && x < left + normalImage.getWidth() && y >= top && y < top + normalImage.getHeight();
}

void MinigameInterfaceHint::mouseMove(int x, int y) {
    if (contains(x, y)) {
        hover = true;
        setCursor(13);
        if (AbstractSoundSystem* system = sounds()) system->play("buttonhover");
    } else {
        hover = false;
        setCursor(0);
    }
}

void MinigameInterfaceHint::mouseDown(int x, int y) {
    // usedUp is never cleared here, so giving uses back takes resetting it as well as raising
    // usesLeft.
    if (usedUp || usesLeft <= 0 || !contains(x, y)) return;
    setCursor(14);
    // A press refused by the handler, or made without one, costs no use.
    if (handler == nullptr || !handler->onHintButtonPressed()) return;
    if (isShuffle())
        if (AbstractSoundSystem* system = sounds()) system->play("shuffle");
    BaseApp* app = baseApp();
    if (app != nullptr && app->cheatWord != 0) return;
    --usesLeft;
    refreshCount();
    if (usesLeft <= 0) usedUp = true;
}

void MinigameInterfaceHint::draw(Kit::Graphics* g) {
    if (usedUp)
        disabledImage.draw(g);
    else if (hover)
        hoverImage.draw(g);
    else
        normalImage.draw(g);
    countText.draw(g);
}
