#pragma once

// The mini-game hint or shuffle button of a board: three images at (197, 542), the uses left
// written under them. A press the board's handler accepts uses one up (never in cheat mode);
// with none left the button shows its disabled image and takes no more presses. Main thread
// only.

#include "effects/image_graphics.h"
#include "effects/text_graphics.h"

#include <string>

namespace Kit {
class Font;
class Graphics;
} // namespace Kit

class MinigameInterfaceHintHandler;

class MinigameInterfaceHint {
public:
    static constexpr int kLeft = 197;
    static constexpr int kTop = 542;
    static constexpr float kTextX = 236.0f;
    static constexpr float kTextY = 551.0f;

    // Kind "hint": the general-hint images; any other kind: the shuffle images and the sound
    // "shuffle" ("sounds/shuffle.ogg"). The font is not owned.
    MinigameInterfaceHint(Kit::Font* font, MinigameInterfaceHintHandler* handler, const std::string& kind);
    // Unloads "shuffle" when this button loaded it: the sound system counts loads per id, so a
    // "hint" button must not take away the sound of a shuffle button built meanwhile.
    virtual ~MinigameInterfaceHint();
    MinigameInterfaceHint(const MinigameInterfaceHint&) = delete;
    MinigameInterfaceHint& operator=(const MinigameInterfaceHint&) = delete;

    // Inside the normal image (left ≤ x < left + width, top ≤ y < top + height): hover, cursor
    // 13 and "buttonhover" on every move; outside: no hover, cursor 0.
    void mouseMove(int x, int y);
    // A left click: with uses left and inside, cursor 14 and the handler is asked; an accepted
    // press plays "shuffle" (not for "hint") and, unless the cheat word is set, uses one up.
    void mouseDown(int x, int y);
    // Disabled image when used up, else hover or normal; then the count.
    void draw(Kit::Graphics* g);
    // Writes the uses left into the count text.
    void refreshCount();
    [[nodiscard]] bool contains(int x, int y) const;
    [[nodiscard]] bool isShuffle() const { return kind != "hint"; }

    bool hover = false;
    int usesLeft = 0;
    bool usedUp = false;
    std::string kind;
    graphic::ImageGraphic normalImage;
    graphic::ImageGraphic hoverImage;
    graphic::ImageGraphic disabledImage;
    graphic::NonScaledText countText;
    MinigameInterfaceHintHandler* handler = nullptr;
};
