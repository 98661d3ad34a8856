#pragma once

// What the scene's pet actions ask of the virtual pet, which lives above the scene layer: the
// pets by name with the switches and happiness the scripts change, the state entries of the
// pet view of the current board, that view's tooltip holder, and the pet data itself. The pet
// library implements PetScriptService and the executable puts it in the wiring table
// (AppWiring::petScripts); without one, the pet parts of the actions are skipped.

#include <memory>
#include <string>

namespace Kit {
class Widget;
class WidgetContainer;
} // namespace Kit
namespace TamagotchiStuff {
class TgPet;
class PetRecord;
} // namespace TamagotchiStuff

// The request to show a pet tooltip, in the field order of the pet library's request. A
// request without a pet makes a message tooltip: its text in a frame of the content size.
struct TamaMessageParams {
    // The container that receives the tooltip's frame and arrow when no anchor is given.
    Kit::WidgetContainer* owner = nullptr;
    // When set, the widget that receives them instead.
    Kit::Widget* anchor = nullptr;
    // Frame image border and content border (left, top, right, bottom); both add to the
    // frame's size.
    int outerInsets[4] = {0, 0, 0, 0};
    int innerInsets[4] = {0, 0, 0, 0};
    // Seconds before the tooltip shows.
    float delay = 0;
    // The spot the tooltip points at.
    int pointX = 0;
    int pointY = 0;
    // "top" (frame below the point), "bottom", "left" or "right".
    std::string placement;
    // A hide-all without force keeps the tooltip.
    bool pinned = false;
    TamagotchiStuff::TgPet* pet = nullptr;
    TamagotchiStuff::PetRecord* record = nullptr;
    int wishArea[4] = {0, 0, 0, 0};
    int wishSize[2] = {0, 0};
    std::string text;
    int contentWidth = 0;
    int contentHeight = 0;
};

// One pet as the scripts see it.
class ScriptPet {
public:
    virtual ~ScriptPet() = default;
    // Regrowth of happiness; the scripts only ever switch it off.
    virtual void setGrowthOn(bool on) = 0;
    [[nodiscard]] virtual bool shortMoodChangesAllowed() const = 0;
    virtual void setShortMoodChangesAllowed(bool allowed) = 0;
    // The target happiness; with updateMood the pet recomputes its mood (when it ties
    // happiness and mood itself).
    virtual void setHappiness(float value, bool updateMood) = 0;
    // The target happiness + delta, kept within 0..1.
    virtual void addHappiness(float delta) = 0;
};

// A pet's state layer in the pet view (its happiness bar).
class PetStateView {
public:
    virtual ~PetStateView() = default;
    // The state layer's active mark.
    virtual void setActive(bool active) = 0;
    // The bar fades in (show) or out over `time` seconds.
    virtual void fade(bool show, float time) = 0;
    // The bar hides itself, fading over `fadeTime` seconds, once its progress is finished.
    virtual void setHideWhenProgressFinished(bool on, float fadeTime) = 0;
};

class PetScriptService {
public:
    virtual ~PetScriptService() = default;
    // The pet of that name, or null (also while the pet feature is off).
    [[nodiscard]] virtual ScriptPet* findPet(const std::string& name) = 0;
    // The state entry of that pet in the pet view of the current board; null without a pet
    // view or without an entry for the pet.
    [[nodiscard]] virtual PetStateView* findPetState(const std::string& name) = 0;
    // Adds the tooltip to the tooltip holder of the current board's pet view; nothing without
    // a pet view.
    virtual void addTooltip(const TamaMessageParams& params) = 0;
    // Makes sure the pet data exists (it is built on first use).
    virtual void ensurePetData() = 0;
};
