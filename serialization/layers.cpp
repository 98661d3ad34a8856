// The layers. A layer's graphic, scrollers and shakers are read into what the loading layer
// already holds; only its two effect lists are rebuilt from the archive. The name is the
// level's business.

#include "serialization/declarations.h"
#include "serialization/registration.h"

#include "scene/highlight_effect.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quendal::ser {

namespace {

// Every scroller of an effect layer, in place and in order, with no count. The list is a class
// of its own in the archive (its class record and version first), as the shakers' is.
struct ScrollerStates {
    ispy::EffectLayer::Scrollers& mList;

    template <class Archive> void serialize(Archive& ar, unsigned int version) {
        checkVersion<ScrollerStates>(ar, version);
        for (const auto& scroller : mList)
            if (scroller) ar& boost::serialization::make_nvp("ScrollerState", *scroller);
    }
};

// Every shaker, in place and in order, with no count.
struct ShakerStates {
    ispy::Shakers& mList;

    template <class Archive> void serialize(Archive& ar, unsigned int version) {
        checkVersion<ShakerStates>(ar, version);
        for (const auto& shaker : mList)
            if (shaker) ar& boost::serialization::make_nvp("ShakerState", *shaker);
    }
};

// A highlight effect is the hover's business: saving a list finishes it, kills its particles
// and leaves it out, and the layer's own list keeps it.
template <class Archive>
void saveEffectList(Archive& ar, const char* tag, const std::vector<ispy::Effect*>& list) {
    std::vector<ispy::Effect*> kept;
    kept.reserve(list.size());
    for (ispy::Effect* effect : list) {
        if (auto* highlight = dynamic_cast<ispy::HighlightEffect*>(effect)) {
            highlight->finish();
            highlight->killParticles();
            continue;
        }
        kept.push_back(effect);
    }
    ar << boost::serialization::make_nvp(tag, kept);
}

// The list is emptied (deleting nothing) and refilled from the archive. The effects this load
// created are nobody else's: the layer keeps them, and deletes those of its own that neither
// list holds any more.
template <class Archive>
void loadEffectList(Archive& ar, const char* tag, ispy::Layer& layer, std::vector<ispy::Effect*>& list) {
    std::vector<ispy::Effect*> loaded;
    const std::size_t mark = pendingMark();
    try {
        ar >> boost::serialization::make_nvp(tag, loaded);
    } catch (...) {
        list.clear();
        dropPendingSince(mark);
        throw;
    }
    for (ispy::Effect* effect : loaded) {
        if (effect == nullptr || !isPendingSince(mark, effect)) continue;
        adoptPendingAt(effect);
        layer.mRestoredEffects.emplace_back(effect);
    }
    list = std::move(loaded);
    auto held = [&layer](const ispy::Effect* effect) {
        const auto in = [effect](const std::vector<ispy::Effect*>& l) {
            return std::find(l.begin(), l.end(), effect) != l.end();
        };
        return in(layer.AssignedEffects) || in(layer.NamedEffects);
    };
    std::erase_if(layer.mRestoredEffects,
                  [&held](const std::unique_ptr<ispy::Effect>& effect) { return !held(effect.get()); });
}

} // namespace

} // namespace quendal::ser

BOOST_CLASS_IMPLEMENTATION(quendal::ser::ScrollerStates, boost::serialization::object_class_info)
BOOST_CLASS_TRACKING(quendal::ser::ScrollerStates, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(quendal::ser::ShakerStates, boost::serialization::object_class_info)
BOOST_CLASS_TRACKING(quendal::ser::ShakerStates, boost::serialization::track_never)

namespace boost::serialization {

template <class Archive> void serialize(Archive& ar, ispy::Layer& l, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Layer>(ar, version);
    auto graphic = quendal::ser::inPlace(l.Graphic.get());
    ar& make_nvp("Graphic", graphic);
    ar& make_nvp("Visible", l.Visible);
    ar& make_nvp("Active", l.Active);
    ar& make_nvp("Transparent", l.Transparent);
    ar& make_nvp("Draw", l.Draw);
    ar& make_nvp("Additive", l.Additive);
    ar& make_nvp("GroupFlags", l.GroupFlags);
    if constexpr (Archive::is_saving::value) {
        quendal::ser::saveEffectList(ar, "AssignedEffects", l.AssignedEffects);
        quendal::ser::saveEffectList(ar, "NamedEffects", l.NamedEffects);
    } else {
        quendal::ser::loadEffectList(ar, "AssignedEffects", l, l.AssignedEffects);
        quendal::ser::loadEffectList(ar, "NamedEffects", l, l.NamedEffects);
    }
}

// The scrollers and the shakers each only when the layer holds them, on either side: the
// archive carries no marker of them. The particles are not saved.
template <class Archive> void serialize(Archive& ar, ispy::EffectLayer& l, const unsigned int version) {
    quendal::ser::checkVersion<ispy::EffectLayer>(ar, version);
    ar& make_nvp("Layer", base_object<ispy::Layer>(l));
    if (l.mScrollers) {
        quendal::ser::ScrollerStates scrollers{*l.mScrollers};
        ar& make_nvp("Scrollers", scrollers);
    }
    if (l.mShakers) {
        quendal::ser::ShakerStates shakers{*l.mShakers};
        ar& make_nvp("Shakers", shakers);
    }
}

template <class Archive>
void serialize(Archive& ar, ispy::EffectLayer::Scroller& s, const unsigned int version) {
    quendal::ser::checkVersion<ispy::EffectLayer::Scroller>(ar, version);
    Vec2f pos(s.mPosX, s.mPosY);
    ar& make_nvp("Pos", pos);
    s.mPosX = pos.x;
    s.mPosY = pos.y;
}

template <class Archive> void serialize(Archive& ar, ispy::Shaker& s, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Shaker>(ar, version);
    ar& make_nvp("Time", s.mPhase);
    ar& make_nvp("Speed", s.mJitter);
}

#define QUENDAL_SER_BASE_ONLY(T)                                                                             \
    template <class Archive> void serialize(Archive& ar, T& l, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp("Layer", base_object<ispy::Layer>(l));                                                  \
    }
QUENDAL_SER_BASE_ONLY(ispy::SpecLayer)
QUENDAL_SER_BASE_ONLY(ispy::NullLayer)
QUENDAL_SER_BASE_ONLY(ispy::LayerGroup)
#undef QUENDAL_SER_BASE_ONLY

} // namespace boost::serialization

// A special layer with an empty name, a null layer that does not draw, a group with an empty
// meta graphic and no members: each class's default construction.
#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(ispy::Layer)                                                                                           \
    X(ispy::EffectLayer)                                                                                     \
    X(ispy::SpecLayer)                                                                                       \
    X(ispy::NullLayer)                                                                                       \
    X(ispy::LayerGroup)

#define QUENDAL_SER_LAYER_CONSTRUCT(T) QUENDAL_SER_SCENE_CONSTRUCT(T, ispy::Layer)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_INSTANTIATE_SERIALIZE(ispy::EffectLayer::Scroller)
QUENDAL_SER_INSTANTIATE_SERIALIZE(ispy::Shaker)
QUENDAL_SER_CLASSES(QUENDAL_SER_LAYER_CONSTRUCT)
QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerLayerKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_LAYER_CONSTRUCT
