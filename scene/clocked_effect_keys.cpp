#include "scene/clocked_effect_keys.h"

#include "scene/composite_group_effect.h"
#include "scene/scroll_effect.h"
#include "scene/self_clocked_effects.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

namespace {

template <class T>
std::unique_ptr<Effect> newEffect() {
    return std::make_unique<T>();
}

} // namespace

void registerClockedEffectKeys() {
    EffectRegistry& effects = EffectFactory();
    effects.registerCreator("cursorchange", newEffect<CursorChangeEffect>);
    effects.registerCreator("particle", newEffect<ParticleEffect>);
    effects.registerCreator("visible", newEffect<VisibilityEffect>);
    effects.registerCreator("animate", newEffect<AnimateEffect>);
    effects.registerCreator("scroll", newEffect<ScrollEffect>);
    effects.registerCreator("composite_file", newEffect<CompositeGroupEffect>);
}

} // namespace ispy
