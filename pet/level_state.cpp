/*
 * Takes a snapshot of a scene and writes it back on request. captureScene stores one entry per
 * layer and object together with the flags and timers, and restoreScene goes through those
 * entries, so layers and objects added after the capture are left alone. Entries hold plain
 * pointers into the scene, which are checked against its current lists before use.
 */
#include "pet/level_state.h"

#include "effects/animated_image_graphic.h"
#include "scene/layer.h"
#include "scene/object.h"

#include <algorithm>

namespace TamagotchiStuff {

namespace {

boost::intrusive_ptr<LevelState::LayerState> captureLayer(ispy::Layer& layer) {
    boost::intrusive_ptr<LevelState::LayerState> state(new LevelState::LayerState());
    state->position = layer.mPosition;
    state->worldPosition = layer.mCenter;
    state->visible = layer.Visible;
    state->active = layer.Active;
    // Effects and particles are taken out of the layer, so a second capture straight after the
    // first would store none.
    state->effects = std::exchange(layer.AssignedEffects, {});
    state->particles = std::move(layer.mParticles);
    state->layer = &layer;
    if (layer.Graphic) {
        // The snapshot entry is itself a graphic, so it receives the layer's effectors with the
        // rest of the state; restoreLayer relies on that list.
        layer.Graphic->copyStateTo(*state);
        if (auto* animated = dynamic_cast<graphic::AnimatedImageGraphic*>(layer.Graphic.get())) {
            state->hasAnimation = true;
            state->animation = animated->mAnimation.getState();
        }
    }
    return state;
}

void restoreLayer(const LevelState::LayerState& state, ispy::Layer& layer) {
    graphic::Graphic* graphic = layer.Graphic.get();
    // Runs before the saved fields are written, so that anything the effectors change on finishing
    // is overwritten.
    if (graphic != nullptr) graphic->finishEffectors();
    layer.mPosition = state.position;
    layer.mCenter = state.worldPosition;
    layer.Visible = state.visible;
    layer.Active = state.active;
    // Copied and not moved, because the same snapshot can be restored again.
    layer.AssignedEffects = state.effects;
    if (graphic == nullptr) return;
    if (state.hasAnimation)
        if (auto* animated = dynamic_cast<graphic::AnimatedImageGraphic*>(graphic))
            animated->mAnimation.setState(state.animation);
    // Effectors added during the visit end where they are; the saved ones come back below.
    for (const graphic::EffectorPtr& effector : graphic->mEffectors) {
        // Effectors are matched by pointer: one already there at the capture is the same object as
        // in the snapshot and must not be ended here.
        if (std::find(state.mEffectors.begin(), state.mEffectors.end(), effector) != state.mEffectors.end())
            continue;
        effector->mElapsed = effector->mTimeRange.mEnd;
        effector->mActive = false;
    }
    state.copyStateTo(*graphic);
    // A step of zero time applies the restored state without moving it on.
    graphic->update(0);
}

// Compares addresses without dereferencing the saved pointer, which may belong to a deleted layer
// or object.
template <class T> bool inScene(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(),
                       [item](const std::unique_ptr<T>& entry) { return entry.get() == item; });
}

} // namespace

LevelState::~LevelState() = default;

void captureScene(LevelState& state, ispy::Level& scene) {
    for (const std::unique_ptr<ispy::Layer>& layer : scene.getLayers())
        if (layer) state.layers.push_back(captureLayer(*layer));
    for (const std::unique_ptr<ispy::Object>& object : scene.getObjects()) {
        if (!object) continue;
        auto saved = std::make_unique<LevelState::ObjectState>();
        saved->object = object.get();
        saved->clickable = object->Active;
        saved->currentLayer = object->ActiveLayer;
        saved->enabled = object->Enabled;
        state.objects.push_back(std::move(saved));
    }
    state.flags = scene.getFlags();
    state.timers = scene.getTimers();
}

void restoreScene(const LevelState& state, ispy::Level& scene) {
    for (const auto& layerState : state.layers)
        if (inScene(scene.getLayers(), layerState->layer)) restoreLayer(*layerState, *layerState->layer);
    for (const auto& objectState : state.objects) {
        if (!inScene(scene.getObjects(), objectState->object)) continue;
        objectState->object->Active = objectState->clickable;
        objectState->object->ActiveLayer = objectState->currentLayer;
        objectState->object->Enabled = objectState->enabled;
    }
    scene.getFlags() = state.flags;
    scene.setTimers(state.timers);
}

} // namespace TamagotchiStuff
