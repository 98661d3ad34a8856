#pragma once

// TamagotchiStuff::LevelState: a snapshot of a scene (layers, objects, flags, timers) that the
// mode 1 laboratory takes once and puts back at every level start, so each stay begins from
// the same scene.
//
// Taking it moves every layer's particle system and attached effects into the snapshot: the
// layers run no particles from then on, also after a restore. Restoring sets the saved
// fields directly (no layer switch or effect runs); layers and objects that have left the
// scene since are skipped.

#include "effects/frame_animation.h"
#include "effects/graphic.h"
#include "effects/particles_wrapper.h"
#include "game/vectors.h"
#include "scene/flags.h"
#include "scene/level.h"

#include <memory>
#include <vector>

namespace ispy {
class Effect;
class Layer;
class Object;
} // namespace ispy

namespace TamagotchiStuff {

class LevelState {
public:
    struct ObjectState {
        ispy::Object* object = nullptr;
        // Object::Active and Object::Enabled together decide whether it can be clicked.
        bool clickable = true;
        int currentLayer = 0;
        bool enabled = true;
    };

    // The layer's graphic state is this graphic's own (copyStateTo both ways).
    class LayerState : public graphic::Graphic {
    public:
        Vec2f position;
        Vec2f worldPosition;
        bool visible = true;
        bool active = true;
        ParticlesWrapperPtr particles;
        std::vector<ispy::Effect*> effects;
        ispy::Layer* layer = nullptr;
        bool hasAnimation = false;
        graphic::AnimationState animation;
    };

    virtual ~LevelState();

    std::vector<std::unique_ptr<ObjectState>> objects;
    std::vector<boost::intrusive_ptr<LayerState>> layers;
    ispy::Flags flags;
    std::vector<ispy::Level::lvlTimer> timers;
};

// Fills an empty snapshot from the scene.
void captureScene(LevelState& state, ispy::Level& scene);
// Puts the scene back as the snapshot holds it.
void restoreScene(const LevelState& state, ispy::Level& scene);

} // namespace TamagotchiStuff
