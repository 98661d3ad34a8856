// The level effects and the two effectors of the scene (the shake and the layer fade). Every
// effect saves its base first: the effect base is its owner's name, found again through the
// level registered for the archive. Effects held by wrappers are restored in place; the helpers
// of a scroll effect are rebuilt.

#include "serialization/access.h"
#include "serialization/archive_levels.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"

#include <memory>
#include <string>
#include <vector>

namespace {

template <class Archive> ispy::Level* levelOf(const Archive& ar) {
    return quendal::ser::levelOf(ar);
}

} // namespace

namespace boost::serialization {

// The owner by name: "" for none. A load looks the name up in the registered level (the first
// object of that name); without a level, or without a match, the effect has no owner.
template <class Archive> void serialize(Archive& ar, ispy::Effect& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Effect>(ar, version);
    if constexpr (Archive::is_saving::value) {
        const std::string name = e.mOwner != nullptr ? e.mOwner->getName() : std::string();
        ar& make_nvp("Object", name);
    } else {
        std::string name;
        ar& make_nvp("Object", name);
        ispy::Level* level = levelOf(ar);
        e.mOwner = level != nullptr ? level->findObject(name) : nullptr;
    }
}

// The effector is the effect's own; a loaded one has no target until the effect starts it.
template <class Archive, class E>
void serialize(Archive& ar, ispy::EffectorEffect<E>& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::EffectorEffect<E>>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(e));
    ar& make_nvp("Effector", quendal::ser::Access::effectorOf(e));
}

#define QUENDAL_SER_EFFECTOR_EFFECT(T, Tag, Base)                                                            \
    template <class Archive> void serialize(Archive& ar, T& e, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp(Tag, base_object<Base>(e));                                                             \
    }
QUENDAL_SER_EFFECTOR_EFFECT(ispy::RotateEffect, "EffectorEffect",
                            ispy::EffectorEffect<graphic::RotateEffector>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::MoveEffect, "EffectorEffect", ispy::EffectorEffect<graphic::MoveEffector>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::EnhancedMoveEffect, "MoveEffect", ispy::MoveEffect)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::SplineMoveEffect, "EffectorEffect",
                            ispy::EffectorEffect<graphic::MoveAlongSplineEffector>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::AlphaEffect, "EffectorEffect",
                            ispy::EffectorEffect<graphic::AlphaEffectorEx>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::ScaleEffect, "EffectorEffect",
                            ispy::EffectorEffect<graphic::ScaleAdvEffector>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::SoundEffect, "EffectorEffect", ispy::EffectorEffect<graphic::SoundEffector>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::CompositeEffect, "EffectorEffect",
                            ispy::EffectorEffect<graphic::CompositeEffector>)
QUENDAL_SER_EFFECTOR_EFFECT(ispy::ShakeEffect, "EffectorEffect", ispy::EffectorEffect<ispy::ShakeEffector>)
#undef QUENDAL_SER_EFFECTOR_EFFECT

// The run state; the interval settings are the level file's. The wrapped effect is restored
// in place, and only when both sides hold one.
template <class Archive> void serialize(Archive& ar, ispy::EffectIdleWrapper& w, const unsigned int version) {
    quendal::ser::checkVersion<ispy::EffectIdleWrapper>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(w));
    ar& make_nvp("Started", w.mRunning);
    ar& make_nvp("NextTime", w.mDelay);
    ar& make_nvp("DurationTime", w.mRemaining);
    if (w.mWrapped) {
        auto state = quendal::ser::inPlace(w.mWrapped.get());
        ar& make_nvp("EffectState", state);
    }
}

// Each effect the loading group holds, in place; the group's effects come from the level file.
template <class Archive> void serialize(Archive& ar, ispy::GroupIdleWrapper& w, const unsigned int version) {
    quendal::ser::checkVersion<ispy::GroupIdleWrapper>(ar, version);
    ar& make_nvp("EffectIdleWrapper", base_object<ispy::EffectIdleWrapper>(w));
    std::vector<ispy::Effect*> entries;
    entries.reserve(w.mEffects.size());
    for (const auto& effect : w.mEffects)
        entries.push_back(effect.get());
    auto list = quendal::ser::inPlaceList(entries, "Effect");
    ar& make_nvp("Effects", list);
}

#define QUENDAL_SER_ELAPSED_EFFECT(T)                                                                        \
    template <class Archive> void serialize(Archive& ar, T& e, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp("Effect", base_object<ispy::Effect>(e));                                                \
        ar& make_nvp("Elapsed", e.mElapsed);                                                                 \
    }
QUENDAL_SER_ELAPSED_EFFECT(ispy::VisibilityEffect)
QUENDAL_SER_ELAPSED_EFFECT(ispy::AnimateEffect)
#undef QUENDAL_SER_ELAPSED_EFFECT

template <class Archive> void serialize(Archive& ar, ispy::ScrollEffect& e, const unsigned int version) {
    quendal::ser::Access::serialize(ar, e, version);
}

template <class Archive> void serialize(Archive& ar, ispy::GroupScrollHelper& h, const unsigned int version) {
    quendal::ser::Access::serialize(ar, h, version);
}

// The particles' own clock; the load places a running system again (update by 0).
template <class Archive> void serialize(Archive& ar, ispy::ParticleEffect& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::ParticleEffect>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(e));
    ar& make_nvp("X", e.mX);
    ar& make_nvp("Y", e.mY);
    ar& make_nvp("elapsed", e.mElapsed);
    if constexpr (Archive::is_loading::value) e.update(0);
}

// The countdown alone; the action's settings are the level file's. The action shares the
// effect's owner.
template <class Archive>
void serialize(Archive& ar, ispy::CursorChangeEffect& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::CursorChangeEffect>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(e));
    ar& make_nvp("timer", e.mCountdown);
    if constexpr (Archive::is_loading::value) e.setOwner(static_cast<ispy::Effect&>(e).getOwner());
}

template <class Archive> void serialize(Archive& ar, ispy::ShakeEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::ShakeEffector>(ar, version);
    ar& make_nvp("Effector", base_object<graphic::Effector>(e));
    ar& make_nvp("Amp", e.mAmplitude);
    ar& make_nvp("Time", e.mPhase);
    ar& make_nvp("Randomness", e.mRand);
    ar& make_nvp("Speed", e.mSpeed);
    ar& make_nvp("SpeedRand", e.mJitter);
    ar& make_nvp("MaxTime", e.mMaxTime);
    ar& make_nvp("AccTime", e.mAccTime);
    ar& make_nvp("TimeModifier", e.mModifier);
}

template <class Archive> void serialize(Archive& ar, ispy::LayerFadeEffector& e, const unsigned int version) {
    quendal::ser::Access::serialize(ar, e, version);
}

// --- construct functions ---------------------------------------------------------------------

// A fade of no layer, alpha 0 to 0, leaving the layer hidden.
template <class Archive> void load_construct_data(Archive&, ispy::LayerFadeEffector* e, const unsigned int) {
    ::new (e) ispy::LayerFadeEffector(nullptr, 0, 0, false, 0, 0);
    quendal::ser::notePending(e);
}

// No effect, not running, no delay and no limit, the settings as the class starts them.
template <class Archive> void load_construct_data(Archive&, ispy::EffectIdleWrapper* w, const unsigned int) {
    quendal::ser::Access::constructIdleWrapper(w);
    quendal::ser::notePendingObject<ispy::Effect>(w);
}

// A group of no effects, made as the plain wrapper is (the group's own constructor reads an
// element).
template <class Archive> void load_construct_data(Archive&, ispy::GroupIdleWrapper* w, const unsigned int) {
    ::new (w) ispy::GroupIdleWrapper();
    quendal::ser::notePendingObject<ispy::Effect>(w);
}

} // namespace boost::serialization

namespace quendal::ser {

namespace {

// Whether a scroll effect's load may own a helper it read: one this load made, or one that its
// member layer's list met first (the layer then had made it its own; it is the effect's).
// Another object's helper is left to its owner.
bool takeHelper(std::size_t mark, ispy::GroupScrollHelper& helper) {
    const ispy::Effect* key = &helper;
    if (isPendingSince(mark, key)) {
        adoptPendingAt(key);
        return true;
    }
    ispy::Layer* member = helper.getMember();
    if (member == nullptr) return false;
    auto& restored = member->mRestoredEffects;
    for (auto at = restored.begin(); at != restored.end(); ++at) {
        if (at->get() != key) continue;
        (void)at->release();
        restored.erase(at);
        return true;
    }
    return false;
}

} // namespace

void Access::constructIdleWrapper(ispy::EffectIdleWrapper* at) {
    ::new (at) ispy::EffectIdleWrapper();
}

// "Pos", "From", "To" as float points; the bounds as the level file gave them stay the file's.
// "GroupHelper" rebuilds the member drawers: the old ones leave their member layers and go,
// the loaded ones point back to this effect.
template <class Archive> void Access::serialize(Archive& ar, ispy::ScrollEffect& e, unsigned int version) {
    using boost::serialization::make_nvp;
    checkVersion<ispy::ScrollEffect>(ar, version);
    ar& make_nvp("Effect", boost::serialization::base_object<ispy::Effect>(e));
    Vec2f pos(e.mPosX, e.mPosY);
    Vec2f from(e.mFromX, e.mFromY);
    Vec2f to(e.mToX, e.mToY);
    ar& make_nvp("Pos", pos);
    ar& make_nvp("From", from);
    ar& make_nvp("To", to);
    if constexpr (Archive::is_saving::value) {
        std::vector<ispy::GroupScrollHelper*> helpers;
        for (const auto& helper : e.mMemberDrawers)
            helpers.push_back(helper.get());
        ar& make_nvp("GroupHelper", helpers);
    } else {
        e.mPosX = pos.x;
        e.mPosY = pos.y;
        e.mFromX = from.x;
        e.mFromY = from.y;
        e.mToX = to.x;
        e.mToY = to.y;
        std::vector<ispy::GroupScrollHelper*> helpers;
        const std::size_t mark = pendingMark();
        try {
            ar& make_nvp("GroupHelper", helpers);
        } catch (...) {
            dropPendingSince(mark);
            throw;
        }
        e.dropMemberDrawers();
        for (ispy::GroupScrollHelper* helper : helpers) {
            if (helper == nullptr) continue;
            if (!takeHelper(mark, *helper)) continue;
            helper->mScroll = &e;
            e.mMemberDrawers.emplace_back(helper);
        }
    }
}

// The member layer and its group by name, through the registered level's layers wherever they
// are; without a level both stay.
template <class Archive>
void Access::serialize(Archive& ar, ispy::GroupScrollHelper& h, unsigned int version) {
    using boost::serialization::make_nvp;
    checkVersion<ispy::GroupScrollHelper>(ar, version);
    ar& make_nvp("Effect", boost::serialization::base_object<ispy::Effect>(h));
    if constexpr (Archive::is_saving::value) {
        const std::string layer = savedLayerName(h.mMember);
        const std::string group = savedLayerName(h.mGroup);
        ar& make_nvp("Layer", layer);
        ar& make_nvp("Group", group);
    } else {
        std::string layer;
        std::string group;
        ar& make_nvp("Layer", layer);
        ar& make_nvp("Group", group);
        if (ispy::Level* level = levelOf(ar)) {
            h.mMember = level->findLayerAnywhere(layer, false);
            h.mGroup = dynamic_cast<ispy::LayerGroup*>(level->findLayerAnywhere(group, false));
        }
    }
}

// The fade's layer is the shared hold's; "Active" is the flag the hold saved. A loaded layer
// is joined through its hold, so the fades of one layer still count together.
template <class Archive>
void Access::serialize(Archive& ar, ispy::LayerFadeEffector& e, unsigned int version) {
    using boost::serialization::make_nvp;
    checkVersion<ispy::LayerFadeEffector>(ar, version);
    ar& make_nvp("Base", boost::serialization::base_object<graphic::AlphaEffector>(e));
    if constexpr (Archive::is_saving::value) {
        ispy::Layer* layer = e.layer();
        const bool haveLayer = layer != nullptr;
        ar& make_nvp("haveLayer", haveLayer);
        if (haveLayer) {
            const std::string name = layer->getName();
            ar& make_nvp("Layer", name);
        }
        ar& make_nvp("Show", e.mVisibleAfter);
        const bool active = e.mHold ? e.mHold->mSavedActive : true;
        ar& make_nvp("Active", active);
    } else {
        bool haveLayer = false;
        std::string name;
        ar& make_nvp("haveLayer", haveLayer);
        if (haveLayer) ar& make_nvp("Layer", name);
        ar& make_nvp("Show", e.mVisibleAfter);
        bool active = true;
        ar& make_nvp("Active", active);
        ispy::Level* level = levelOf(ar);
        // The faded layer may be among the level's removed layers: the fade holds it there too.
        ispy::Layer* layer = haveLayer && level != nullptr ? level->findLayerAnywhere(name, false) : nullptr;
        if (layer == nullptr) return;
        // Joining a layer's hold by count: assigning the layer alone would leave it inactive
        // for good once this fade ended.
        e.release();
        if (!layer->mFadeHold) {
            layer->mFadeHold = std::make_shared<ispy::LayerFadeHold>();
            layer->mFadeHold->mLayer = layer;
            layer->mFadeHold->mSavedActive = active;
        } else if (layer->mFadeHold->mFades == 0) {
            // A hold no fade holds any more keeps a stale flag.
            layer->mFadeHold->mSavedActive = active;
        }
        e.mHold = layer->mFadeHold;
        if (!e.isFinished()) {
            ++e.mHold->mFades;
            layer->Active = false;
            e.mHolding = true;
        }
    }
}

} // namespace quendal::ser

QUENDAL_SER_INSTANTIATE_CONSTRUCT(ispy::LayerFadeEffector)
QUENDAL_SER_INSTANTIATE_CONSTRUCT(ispy::EffectIdleWrapper)
QUENDAL_SER_INSTANTIATE_CONSTRUCT(ispy::GroupIdleWrapper)

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(ispy::ShakeEffector)                                                                                   \
    X(ispy::LayerFadeEffector)                                                                               \
    X(ispy::EffectIdleWrapper)                                                                               \
    X(ispy::GroupIdleWrapper)                                                                                \
    X(ispy::MoveEffect)                                                                                      \
    X(ispy::RotateEffect)                                                                                    \
    X(ispy::EnhancedMoveEffect)                                                                              \
    X(ispy::SplineMoveEffect)                                                                                \
    X(ispy::ScaleEffect)                                                                                     \
    X(ispy::AlphaEffect)                                                                                     \
    X(ispy::VisibilityEffect)                                                                                \
    X(ispy::SoundEffect)                                                                                     \
    X(ispy::AnimateEffect)                                                                                   \
    X(ispy::CompositeEffect)                                                                                 \
    X(ispy::ShakeEffect)                                                                                     \
    X(ispy::ScrollEffect)                                                                                    \
    X(ispy::ParticleEffect)                                                                                  \
    X(ispy::CursorChangeEffect)                                                                              \
    X(ispy::GroupScrollHelper)

// The effects made by their default construction (noted under the effect base).
#define QUENDAL_SER_EFFECT_DEFAULT_CLASSES(X)                                                                \
    X(ispy::Effect)                                                                                          \
    X(ispy::MoveEffect)                                                                                      \
    X(ispy::RotateEffect)                                                                                    \
    X(ispy::EnhancedMoveEffect)                                                                              \
    X(ispy::SplineMoveEffect)                                                                                \
    X(ispy::ScaleEffect)                                                                                     \
    X(ispy::AlphaEffect)                                                                                     \
    X(ispy::VisibilityEffect)                                                                                \
    X(ispy::SoundEffect)                                                                                     \
    X(ispy::AnimateEffect)                                                                                   \
    X(ispy::CompositeEffect)                                                                                 \
    X(ispy::ShakeEffect)                                                                                     \
    X(ispy::ScrollEffect)                                                                                    \
    X(ispy::ParticleEffect)                                                                                  \
    X(ispy::CursorChangeEffect)                                                                              \
    X(ispy::GroupScrollHelper)

#define QUENDAL_SER_EFFECT_CONSTRUCT(T) QUENDAL_SER_SCENE_CONSTRUCT(T, ispy::Effect)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_INSTANTIATE_SERIALIZE(ispy::Effect)
QUENDAL_SER_EFFECT_DEFAULT_CLASSES(QUENDAL_SER_EFFECT_CONSTRUCT)
QUENDAL_SER_DEFAULT_CONSTRUCT(ispy::ShakeEffector)

#define QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(E)                                                           \
    template void boost::serialization::serialize<boost::archive::xml_oarchive, E>(                          \
        boost::archive::xml_oarchive&, ispy::EffectorEffect<E>&, const unsigned int);                        \
    template void boost::serialization::serialize<boost::archive::xml_iarchive, E>(                          \
        boost::archive::xml_iarchive&, ispy::EffectorEffect<E>&, const unsigned int);                        \
    template void boost::serialization::serialize<boost::archive::text_oarchive, E>(                         \
        boost::archive::text_oarchive&, ispy::EffectorEffect<E>&, const unsigned int);                       \
    template void boost::serialization::serialize<boost::archive::text_iarchive, E>(                         \
        boost::archive::text_iarchive&, ispy::EffectorEffect<E>&, const unsigned int);                       \
    template void boost::serialization::serialize<boost::archive::binary_oarchive, E>(                       \
        boost::archive::binary_oarchive&, ispy::EffectorEffect<E>&, const unsigned int);                     \
    template void boost::serialization::serialize<boost::archive::binary_iarchive, E>(                       \
        boost::archive::binary_iarchive&, ispy::EffectorEffect<E>&, const unsigned int);
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::RotateEffector)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::MoveEffector)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::MoveAlongSplineEffector)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::AlphaEffectorEx)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::ScaleAdvEffector)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::SoundEffector)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(graphic::CompositeEffector)
QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT(ispy::ShakeEffector)
#undef QUENDAL_SER_INSTANTIATE_EFFECTOR_EFFECT

QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerLevelEffectKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_EFFECT_CONSTRUCT
#undef QUENDAL_SER_EFFECT_DEFAULT_CLASSES
