#pragma once

// ispy::LayerButton: four ordinary layers of a scene made into a push button (normal, hover,
// pressed and disabled looks). It draws nothing of its own: it shows exactly one of its looks,
// plays its sounds, sets the hand cursor while the mouse is over it and, when it has an
// owning object, runs that object's click actions on a release over the normal look. The
// scene interface routes the mouse to it (wantsMouse).

#include "scene/spec_layer.h"

#include <string>

namespace ispy {

class LayerButton : public SpecLayer {
public:
    // States.
    static constexpr int kNormal = 0;
    static constexpr int kHover = 1;
    static constexpr int kDown = 2;
    static constexpr int kDisabled = 3;
    // Cursors of the application's set.
    static constexpr int kHandCursor = 13;
    static constexpr int kArrowCursor = 0;

    LayerButton() = default;

    void draw(Kit::Graphics* g) override {}
    // The shown look's test; never hit without a shown look.
    [[nodiscard]] bool hitTest(int x, int y) override;
    void mouseMove(int x, int y) override;
    // Pressed: the down look (when there is one) and the click sound. True.
    [[nodiscard]] bool mouseDown(int x, int y, int clicks) override;
    // Back to normal; after a press, the owning object's click actions when the point is over
    // the look now shown. True.
    [[nodiscard]] bool mouseUp(int x, int y, int clicks) override;
    [[nodiscard]] bool wantsMouse() override { return true; }
    // The down look while pressed, else the hover look (either only when there is one); the
    // hover sound; the hand cursor.
    void mouseEnter() override;
    // The normal look (when there is one); the arrow cursor.
    void mouseLeave() override;
    // "name"; the looks "normal", "hover", "disabled", "down" (the hover look hidden after
    // "disabled", the down and disabled looks after "down"); "sound_pressed" and
    // "sound_hover" only when present. The normal look is shown. True.
    bool loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset) override;
    // Records the disabled state whatever the argument; the looks stay.
    virtual void setDisabled(bool disabled);

    [[nodiscard]] int getState() const { return state; }
    [[nodiscard]] bool isPressed() const { return pressed; }
    [[nodiscard]] Layer* getShownLayer() const { return shownLayer; }

    Layer* normalLayer = nullptr;
    Layer* hoverLayer = nullptr;
    Layer* downLayer = nullptr;
    Layer* disabledLayer = nullptr;
    std::string hoverSound = "buttonhover";
    std::string clickSound = "buttonclick";

private:
    // The previous look hidden and this one shown; a missing look is skipped.
    void show(Layer* layer);

    Layer* shownLayer = nullptr;
    bool pressed = false;
    int state = kNormal;
};

} // namespace ispy
