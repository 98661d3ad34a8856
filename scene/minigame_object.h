#pragma once

// ispy::MinigameObject (class key "minigame_handler"): an object that watches a mini-game
// layer of its level and runs its OnComplete or OnFail actions when that game ends, once.

#include "scene/action_list.h"
#include "scene/object.h"

namespace ispy {

class Level;
class SpecLayer;

class MinigameObject : public SpecialObject {
public:
    // The object, then "minigame" (a spec layer of the level, else none) and the `OnComplete`
    // and `OnFail` lists.
    void load(Level* level, XmlNode node) override;
    // While active and with its layer: a finished game runs onFail or onComplete. The
    // object's own cool-down is not counted down.
    void update(float dt) override;
    // The object's data, then both lists.
    void releaseData() override;
    // The layer's answer; false without a layer.
    bool getHint(HintRequest& request) const override;

    // Run the list with this object (deferrable); when it ran, the object becomes inactive.
    virtual void onComplete();
    virtual void onFail();
    // The level holds the layer and the layer's game is running.
    [[nodiscard]] virtual bool isRunningIn(const Level& level) const;

    SpecLayer* mMinigame = nullptr;
    ActionList OnComplete;
    ActionList OnFail;
};

} // namespace ispy
