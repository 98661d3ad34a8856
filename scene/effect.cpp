/*
 * Builds effects from level data and holds what they share: the start sound, registration under an
 * id, and the search for the target layer. loadEffects passes elements to createEffect, which
 * makes the object by type and hands it the offset and then the element. The target layer is not
 * stored but worked out from the owner at each request, so an effect needs its owner before it
 * starts. Position specs are split and resolved here too.
 */
#include "scene/effect.h"

#include "scene/flags.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "effects/graphic.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/sound/abstract_sound_system.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ispy {

namespace {

// The name with variable references replaced from the level's flag set, when it holds "{".
std::string expandName(const std::string& name, const Level& level) {
    return name.find('{') != std::string::npos ? level.getFlags().expandVariables(name) : name;
}

} // namespace

void Effect::start() {
    if (!mSound.empty()) {
        auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
        if (app != nullptr && app->sfxSystem) app->sfxSystem->play(mSound);
    }
    // The layer is looked up at this moment. Without one the registration is skipped silently,
    // although the sound has already been requested.
    if (!mEffectId.empty()) {
        if (Layer* layer = getTargetLayer()) layer->addNamedEffect(this);
    }
}

void Effect::load(Object* owner, const XmlNode& node) {
    mOwner = owner;
    if (node.hasAttribute("target_layer")) mTargetLayer = node.getString("target_layer");
    if (node.hasAttribute("sound")) mSound = node.getString("sound");
    mEffectId = node.getString("effect_id");
}

std::string Effect::getTypeName() const {
    const char* mangled = typeid(*this).name();
    int status = -1;
    // The demangler allocates its result with malloc, so it has to be released with free, not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string("Effect");
}

Layer* Effect::getTargetLayer() const {
    if (mOwner == nullptr) return nullptr;
    if (mTargetLayer.empty()) return mOwner->currentLayer();
    const Level* level = mOwner->getLevel();
    if (level == nullptr) return nullptr;
    return level->findLayer(expandName(mTargetLayer, *level));
}

std::unique_ptr<Effect> createEffect(std::string_view type, const XmlNode& node, Object* owner, float x,
                                     float y) {
    std::unique_ptr<Effect> effect = EffectFactory().create<Effect>(type);
    effect->setOffset(x, y);
    effect->load(owner, node);
    return effect;
}

// The type is read from "effect" on the element itself but from "name" on a child. An element with
// "effect" and two Effect children therefore appends three effects, its own first.
void loadEffects(EffectList& list, Object* owner, const XmlNode& node, float x, float y) {
    if (node.hasAttribute("effect"))
        list.push_back(createEffect(node.getString("effect"), node, owner, x, y));
    for (XmlNode child = node.child("Effect"); child.isValid(); child.next())
        list.push_back(createEffect(child.getString("name"), child, owner, x, y));
}

// "obj,left:door" gives kind "obj", extra "left" and name "door". The comma is searched only
// before the colon, so "obj:a,b" has no extra and keeps "a,b" as its name.
PositionSpec splitPositionSpec(std::string_view spec) {
    PositionSpec parts;
    std::string_view head = spec;
    const std::size_t colon = spec.find(':');
    if (colon != std::string_view::npos) {
        head = spec.substr(0, colon);
        parts.mName = std::string(spec.substr(colon + 1));
    }
    const std::size_t comma = head.find(',');
    if (comma != std::string_view::npos) {
        parts.mKind = std::string(head.substr(0, comma));
        parts.mExtra = std::string(head.substr(comma + 1));
    } else {
        parts.mKind = std::string(head);
    }
    return parts;
}

bool resolveTargetPosition(std::string_view spec, const Vec2f& p, const Vec2f& base, Layer* targetLayer,
                           Level* level, Vec2f& out) {
    const PositionSpec parts = splitPositionSpec(spec);
    Vec2f result;
    Layer* named = nullptr;
    if (parts.mKind == "abs") {
        result = p;
    } else if (parts.mKind == "obj" || parts.mKind == "layer") {
        // Only these two kinds need a level; "abs" and relative specs resolve without one.
        if (level == nullptr) return false;
        const std::string name = expandName(parts.mName, *level);
        if (parts.mKind == "obj") {
            const Object* object = level->findObject(name);
            named = object != nullptr ? object->currentLayer() : nullptr;
        } else {
            named = level->findLayer(name);
        }
        // One null check covers a missing object, a missing layer and a layer without a graphic.
        const graphic::Graphic* graphic = named != nullptr ? named->getGraphic() : nullptr;
        if (graphic == nullptr) return false;
        const Vec2f centre = graphic->getAbsoluteCenter();
        result = Vec2f(centre.x + p.x, centre.y + p.y);
    } else {
        // With base (100, 50) and p (10, -5) the result is (110, 45).
        result = Vec2f(base.x + p.x, base.y + p.y);
    }
    // The hook gets a null named layer unless the kind was "obj" or "layer".
    if (!parts.mExtra.empty() && level != nullptr)
        level->adjustTargetPosition(result, targetLayer, named, parts.mExtra);
    out = result;
    return true;
}

} // namespace ispy
