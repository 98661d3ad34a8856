#pragma once

// TamagotchiStuff::PetStateLayer: the scene layer over one pet in the laboratory: its happiness
// bar and its ideas, which rise one line at a time as text bubbles along the pet's idea
// spline. It is also the pet's entry as the level scripts see it (PetStateView): the active
// mark is whether the bar is drawn.
//
// A bubble lives 7 s: it moves along the whole spline, shrinks 1.0 -> 0.7, fades in over the
// first 0.3 s and out over the last 1.75 s. Bubbles start ideaInterval (2 s) apart. Once the
// queue and the bubbles are both empty, 320 with the pet's name goes to the pet data.

#include "base/color.h"
#include "base/geometry.h"
#include "effects/graphic.h"
#include "effects/natural_cubic_spline.h"
#include "effects/progress_graphic.h"
#include "game/pet_service.h"
#include "scene/layer.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace Kit {
class Font;
class Image;
} // namespace Kit

namespace TamagotchiStuff {

class PetRecord;
class TgPet;

struct PetStateParams {
    TgPet* pet = nullptr;
    PetRecord* record = nullptr;
    Kit::Rect status;
    // Left-top of the bar; its size when no bar images are given.
    Kit::Rect happiness;
    // Set by init when a back image exists.
    bool images = false;
    Kit::Color backColor{0, 0, 0, 255};
    Kit::Color frontColor{255, 255, 255, 255};
    Kit::Image* backImage = nullptr;
    Kit::Image* frontImage = nullptr;
};

struct IdeaRecord {
    std::string textId;
    Kit::Color color;
    Kit::Font* font = nullptr;
    // The text still to rise, one bubble per line.
    std::vector<std::string> lines;
};

class PetStateLayer : public ispy::Layer, public PetStateView {
public:
    // Seconds a bubble lives and the fades of its alpha.
    static constexpr float kBubbleLife = 7.0f;
    static constexpr float kBubbleFadeIn = 0.3f;
    static constexpr float kBubbleFadeOutStart = 5.25f;
    // Idea lines are wrapped at this width in "tama_pet_idea".
    static constexpr int kIdeaWrapWidth = 150;
    // The dark band under each idea line (its colour at the line's full alpha, and how far it
    // reaches past the line's box): the ideas are white, and they rise over a pale wall and sky.
    static constexpr Kit::Color kIdeaBandColor{34, 28, 40, 170};
    static constexpr int kIdeaBandPadX = 6;
    static constexpr int kIdeaBandPadY = 1;

    PetStateLayer();
    ~PetStateLayer() override;

    // The layer stands at the Status rect's left-top; the bar (fill from the left) takes the
    // back image's size, else the Happiness rect's, at the Happiness left-top with alpha 0 and
    // hidden, except in level mode 1 for a freed pet (alpha 255, shown). The idea spline is
    // "./splines/tama/idea_<pet>.xml".
    void init(const PetStateParams& params);
    // With a pet: the auto-hide fade once the shown happiness reached its target, the bar's
    // value and effectors, the ideas; then the layer's own update.
    bool update(float dt) override;
    // The bar when shown, then every bubble over its dark band (the band fades with the bubble).
    void draw(Kit::Graphics* g) override;

    // The bar's effectors become one alpha fade from its alpha to 255 (show) or 0 over time s.
    void fade(bool show, float time) override;
    // Two scale steps on the bar: 1.0 -> 0.8 over the first half, back to 1.0 over the second.
    void blink(float start, float duration);
    // One tenth along the bar from its left end, at its centre height.
    [[nodiscard]] Vec2f heartsTarget() const;
    // Queues the pet's current idea in place of the waiting ones; the same text id as the
    // last one waiting adds nothing. Nothing when the pet has no idea.
    void showIdea();
    void clearIdeas();
    void clearIdeaQueue() { mIdeaQueue.clear(); }
    void deleteIdeaBubbles() { mIdeaBubbles.clear(); }

    // PetStateView
    void setActive(bool active) override { mShown = active; }
    void setHideWhenProgressFinished(bool on, float fadeTime) override {
        mAutoHide = on;
        mAutoHideTime = fadeTime;
    }

    [[nodiscard]] const std::vector<IdeaRecord>& ideaQueue() const { return mIdeaQueue; }
    [[nodiscard]] const std::vector<graphic::GraphicPtr>& ideaBubbles() const { return mIdeaBubbles; }
    [[nodiscard]] const im::NaturalCubicSpline& ideaSpline() const { return mIdeaSpline; }

    PetStateParams mParams;
    Kit::Rect mStatusRect;
    TgPet* mPet = nullptr;
    PetRecord* mRecord = nullptr;
    bool mShown = true;
    boost::intrusive_ptr<graphic::ProgressGraphic> mBar;
    bool mAutoHide = false;
    float mAutoHideTime = 4.0f;
    bool mBlinking = false;
    int mBlinkRepeats = 0;
    float mIdeaTimer = 0;
    float mIdeaInterval = 2.0f;
    // The font idea lines are measured in for wrapping; null: the application's
    // "tama_pet_idea".
    Kit::Font* mWrapFont = nullptr;

private:
    void updateIdeas(float dt);
    void startBubble();

    std::vector<IdeaRecord> mIdeaQueue;
    im::NaturalCubicSpline mIdeaSpline;
    std::vector<graphic::GraphicPtr> mIdeaBubbles;
};

} // namespace TamagotchiStuff
