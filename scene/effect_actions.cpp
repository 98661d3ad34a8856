/*
 * Level actions that start or stop effects, reconfigure a frame animation and switch the cursor.
 * Loading mostly records attributes; objects and layers are looked up again at execution, because
 * they may not exist at load time or may have changed since. When the lookup fails the action's
 * own work is skipped, but the base execution still runs. Starting is the exception in loading: it
 * builds its effects there and keeps them, so that a reset can stop them.
 */
#include "scene/effect_actions.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "base/string_utils.h"
#include "effects/animated_image_graphic.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/text_parsing.h"

#include <vector>

namespace ispy {

// --- starteffect ---------------------------------------------------------------------------------

void StartEffectAction::load(XmlNode node) {
    Action::load(node);
    Object* target = getTarget();
    const Level* level = getOwnerLevel();
    const Vec2f offset = level != nullptr ? level->getOffset() : Vec2f();
    // The target may still be null here. The effects are then loaded without an owner and receive
    // one in execute.
    loadEffects(Effects, target, node, offset.x, offset.y);
}

void StartEffectAction::execute() {
    if (Object* target = getTarget()) {
        for (const auto& effect : Effects) {
            // The owner must be set before the start, since the start finds its layer through the
            // owner, and a composite group resolves its parts in setOwner.
            effect->setOwner(target);
            effect->start();
        }
    }
    Action::execute();
}

// No target is looked up here, so each effect stops with the owner it last had.
void StartEffectAction::reset() {
    for (const auto& effect : Effects)
        effect->stop();
    Action::reset();
}

// --- stopeffects ---------------------------------------------------------------------------------

void StopEffectsAction::load(XmlNode node) {
    Action::load(node);
    mTargetLayer = node.getString("target_layer");
    mFinish = node.getBool("finish");
    mEffects = node.getString("effects");
}

Layer* StopEffectsAction::findLayer(Object*& object) const {
    object = nullptr;
    // A named layer that cannot be found does not fall back to the target. The object stays null
    // on this path, which is how describe tells the two cases apart.
    if (!mTargetLayer.empty()) {
        const Level* level = getOwnerLevel();
        return level != nullptr ? level->findLayer(expandText(mTargetLayer)) : nullptr;
    }
    object = getTarget();
    return object != nullptr ? object->currentLayer() : nullptr;
}

void StopEffectsAction::execute() {
    Object* object = nullptr;
    if (Layer* layer = findLayer(object)) {
        if (!mEffects.empty())
            layer->stopEffectsById(mFinish, mEffects);
        else
            layer->stopEffects(mFinish);
    }
    Action::execute();
}

std::string StopEffectsAction::describe() const {
    Object* object = nullptr;
    const Layer* layer = findLayer(object);
    if (layer == nullptr) return "StopEffects: failed (no object or layer";
    if (object == nullptr) return Kit::FormatString("StopEffects: layer %s", layer->getName().c_str());
    return Kit::FormatString("StopEffects: %s (%s)", object->getName().c_str(), layer->getName().c_str());
}

// --- animation -----------------------------------------------------------------------------------

void AnimationAction::load(XmlNode node) {
    Action::load(node);
    mLayer = node.getString("layer");
    // Presence and value are kept in separate bits, so that an attribute given as false differs
    // from an absent one. With play="0" and loop="1", mGiven becomes 3 and mValues 2.
    const auto flag = [&](const char* attribute, Attribute bit) {
        if (!node.hasAttribute(attribute)) return;
        mGiven |= bit;
        if (node.getBool(attribute)) mValues |= bit;
    };
    flag("play", kPlay);
    flag("loop", kLoop);
    flag("rev", kRev);
    flag("pp", kPingPong);
    // Zero is a usable frame number, so only the bit in mGiven tells whether the attribute was
    // there.
    if (node.hasAttribute("frame")) {
        mGiven |= kFrame;
        mFrame = node.getInt("frame");
    }
    if (node.hasAttribute("range")) {
        mGiven |= kRange;
        const IntPair range = parseIntPair(node.getString("range"));
        mRangeFirst = range.first;
        mRangeLast = range.second;
    }
    if (node.hasAttribute("sequence")) {
        mGiven |= kSequence;
        mSequence = node.getString("sequence");
    }
    if (node.hasAttribute("fps")) {
        mGiven |= kFps;
        mFps = node.getFloat("fps");
    }
}

void AnimationAction::execute() {
    Layer* layer = nullptr;
    if (!mLayer.empty()) {
        if (const Level* level = getOwnerLevel()) layer = level->findLayer(expandText(mLayer));
    } else if (const Object* target = getTarget()) {
        layer = target->currentLayer();
    }
    // The cast of a null graphic is null, so the check below covers no layer, no graphic and a
    // graphic of another kind.
    auto* animation =
        layer != nullptr ? dynamic_cast<graphic::AnimatedImageGraphic*>(layer->getGraphic()) : nullptr;
    if (animation == nullptr) {
        Action::execute();
        return;
    }

    bool wasPlaying = false;
    if ((mGiven & kReconfigure) != 0) {
        // This must be read before the stop, which would otherwise hide that the animation was
        // running.
        wasPlaying = !animation->isStopped();
        animation->stop();
        if (given(kRange)) {
            animation->getAnimation().setRange(mRangeFirst, mRangeLast);
        } else if (given(kSequence)) {
            std::vector<int> frames;
            parseIntList(mSequence, frames);
            animation->getAnimation().setSequence(frames);
        }
        if (given(kLoop)) animation->setLoop(value(kLoop));
        if (given(kRev)) animation->setReverse(value(kRev));
        if (given(kPingPong)) animation->setPingPong(value(kPingPong));
        if (given(kFps)) animation->setFps(mFps);
        // The rewind comes after the direction is set, because the starting end depends on it, and
        // before the frame is set, because it would overwrite that frame.
        animation->rewind();
        if (given(kFrame)) animation->setFrame(mFrame);
    } else {
        // No other setting can be present in this branch, as the rest of them select the
        // reconfiguration. The animation keeps running while these change.
        if (given(kLoop)) animation->setLoop(value(kLoop));
        if (given(kFps)) animation->setFps(mFps);
    }

    // With only frame="5", a running animation stops, rewinds, jumps to 5 and plays on, while a
    // stopped one stays stopped at 5. Adding play="0" leaves both stopped.
    if (given(kPlay)) {
        if (value(kPlay))
            animation->startPlaying();
        else
            animation->stop();
    } else if (wasPlaying) {
        animation->startPlaying();
    }
    Action::execute();
}

// --- cursorchange --------------------------------------------------------------------------------

void CursorChangeAction::load(XmlNode node) {
    Action::load(node);
    mShow = parseTriState(node.getString("show"));
}

void CursorChangeAction::execute() {
    // Running the base first means that the early returns below cannot skip it.
    Action::execute();
    if (mShow == TriState::Unchanged) return;
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app == nullptr || !app->cursors) return;
    // A locked cursor set means that the cursor is hidden, so a toggle shows it when locked and
    // hides it otherwise.
    const bool show = mShow == TriState::On || (mShow == TriState::Toggle && app->cursors->isLocked());
    if (show)
        app->cursors->releaseLock();
    else
        app->beginCursorOverride();
    // The mouse move has to follow the lock change, so that the widget chooses its cursor under
    // the new state. Without a widget or manager only this refresh is skipped.
    Kit::WidgetManager* manager = app->GetWidgetManager();
    if (Kit::Widget* widget = app->getCurrentWidget(); widget != nullptr && manager != nullptr)
        widget->MouseMove(manager->mLastMouseX, manager->mLastMouseY);
}

} // namespace ispy
