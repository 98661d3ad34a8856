/*
 * Binds six effect keys to their classes in the effect registry, from which effects are then made
 * by key; it has to run before the first of these keys is looked up.
 */
#include "scene/clocked_effect_keys.h"

#include "scene/composite_group_effect.h"
#include "scene/scroll_effect.h"
#include "scene/self_clocked_effects.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

void registerClockedEffectKeys() {
    EffectRegistry& effects = EffectFactory();
    effects.registerClass<CursorChangeEffect>("cursorchange");
    effects.registerClass<ParticleEffect>("particle");
    effects.registerClass<VisibilityEffect>("visible");
    effects.registerClass<AnimateEffect>("animate");
    effects.registerClass<ScrollEffect>("scroll");
    effects.registerClass<CompositeGroupEffect>("composite_file");
}

} // namespace ispy
