// The level, its timers and its sublocations. A level archive is the state of a level the scene
// loader already built from the same files: objects, text effects, layers and sublocations are
// found again by name (the texts by position) and read in place; the only thing a load
// rebuilds is the drawing order of the layers.

#include "serialization/access.h"
#include "serialization/archive_levels.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include "base/string_utils.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "scene/object.h"

#include <boost/archive/archive_exception.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quendal::ser {

namespace {

// Every count the level writes is 32-bit, in every archive kind.
using Count = std::uint32_t;

// An archive names an object, layer or sublocation the loading level does not have. Nothing in
// the archive says how long that item's state is, so the rest of it would be read into the
// wrong items: the load stops here instead.
class UnresolvedName : public boost::archive::archive_exception {
public:
    explicit UnresolvedName(std::string message)
        : archive_exception(other_exception), mMessage(std::move(message)) {}
    [[nodiscard]] const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

// The reader of the archive says once where the load stopped; a name from a damaged file may be
// of any length, and only its start is quoted.
[[noreturn]] void throwUnresolved(const char* item, const std::string& name) {
    constexpr std::size_t kQuotedChars = 200;
    std::string message = std::string("level archive: the level has no ") + item + " named \"" +
                          Kit::ClippedText(name, kQuotedChars) + "\"";
    throw UnresolvedName(std::move(message));
}

// The level's text effects as effect pointers, in order.
std::vector<ispy::Effect*> textEffectsOf(const ispy::Level& level) {
    std::vector<ispy::Effect*> texts;
    for (const auto& text : level.getTextEffects())
        texts.push_back(text.get());
    return texts;
}

} // namespace

template <class Archive> void Access::serialize(Archive& ar, ispy::Level& level, const unsigned int version) {
    using boost::serialization::make_nvp;
    checkVersion<ispy::Level>(ar, version);
    // Effects reached from here resolve their objects and layers through this level; a nested
    // level puts its owner's entry back when it ends, and every exit clears the entry.
    const ArchiveLevelGuard guard(ar, &level);
    ar& make_nvp("FlagsVariables", level.mFlags);
    ar& make_nvp("ElapsedTime", level.ElapsedTime);
    ar& make_nvp("Timers", level.Timers);

    if constexpr (Archive::is_saving::value) {
        const Count objectCount = static_cast<Count>(level.mObjects.size());
        ar << make_nvp("ObjectCount", objectCount);
        for (const auto& object : level.mObjects) {
            const std::string& name = object->getName();
            ar << make_nvp("Name", name);
            const auto state = inPlace(object.get());
            ar << make_nvp("ObjectState", state);
        }

        std::vector<ispy::Effect*> texts = textEffectsOf(level);
        const auto textStates = inPlaceList(texts, "Effect");
        ar << make_nvp("TextEffects", textStates);

        // Back to front; a transient layer is no part of the saved state.
        const Count layerCount =
            static_cast<Count>(std::count_if(level.mLayers.begin(), level.mLayers.end(),
                                             [](const auto& layer) { return !layer->mTransient; }));
        ar << make_nvp("LayerCount", layerCount);
        for (const auto& layer : level.mLayers) {
            if (layer->mTransient) continue;
            ar << make_nvp("Name", layer->mName);
            const auto state = inPlace(layer.get());
            ar << make_nvp("LayerState", state);
        }

        const Count sublocationCount = static_cast<Count>(level.mSublocations.size());
        ar << make_nvp("Sublocations", sublocationCount);
        for (const auto& sublocation : level.mSublocations) {
            const std::string name = sublocation->getName();
            ar << make_nvp("Name", name);
            const auto state = inPlace(sublocation.get());
            ar << make_nvp("Location", state);
        }
    } else {
        // The counts size nothing: each loop ends with the stream at the latest.
        Count objectCount = 0;
        ar >> make_nvp("ObjectCount", objectCount);
        for (Count i = 0; i < objectCount; ++i) {
            std::string name;
            ar >> make_nvp("Name", name);
            ispy::Object* object = level.findObject(name);
            if (object == nullptr) throwUnresolved("object", name);
            auto state = inPlace(object);
            ar >> make_nvp("ObjectState", state);
        }

        std::vector<ispy::Effect*> texts = textEffectsOf(level);
        auto textStates = inPlaceList(texts, "Effect");
        ar >> make_nvp("TextEffects", textStates);

        Count layerCount = 0;
        ar >> make_nvp("LayerCount", layerCount);
        loadLayerOrder(ar, level, layerCount);

        if (version >= 1) {
            Count sublocationCount = 0;
            ar >> make_nvp("Sublocations", sublocationCount);
            for (Count i = 0; i < sublocationCount; ++i) {
                std::string name;
                ar >> make_nvp("Name", name);
                ispy::SubLocationBase* sublocation = level.findSublocation(name);
                if (sublocation == nullptr) throwUnresolved("sublocation", name);
                auto state = inPlace(sublocation);
                ar >> make_nvp("Location", state);
            }
        }
    }
}

// Each named layer is found (in the drawing order, else among the removed layers), read in
// place and then taken out into the new order; the layers left unnamed join the removed ones
// behind those already there, and the new order becomes the drawing order. A layer leaving the
// drawing order stops retiring; the special hit-test list keeps its layers, which all stay in
// the level.
//
// While this runs, the layers already named are held by the new order alone. On any error both
// lists and the retiring list are put back as they were, so no layer is lost or deleted while
// objects, groups and effects still point at it.
template <class Archive>
void Access::loadLayerOrder(Archive& ar, ispy::Level& level, const std::uint32_t layerCount) {
    using boost::serialization::make_nvp;
    using LayerPtr = std::unique_ptr<ispy::Layer>;

    std::vector<ispy::Layer*> layersBefore;
    std::vector<ispy::Layer*> removedBefore;
    for (const LayerPtr& layer : level.mLayers)
        layersBefore.push_back(layer.get());
    for (const LayerPtr& layer : level.mRemovedLayers)
        removedBefore.push_back(layer.get());
    const std::vector<ispy::Layer*> retiringBefore = level.mRetiringLayers;
    // Allocated up front, so that putting the lists back allocates nothing.
    std::vector<LayerPtr> owners;
    owners.reserve(layersBefore.size() + removedBefore.size());

    std::vector<LayerPtr> order;
    try {
        for (Count i = 0; i < layerCount; ++i) {
            std::string name;
            ar >> make_nvp("Name", name);
            ispy::Layer* layer = level.findLayerAnywhere(name, false);
            if (layer == nullptr) throwUnresolved("layer", name);
            auto state = inPlace(layer);
            ar >> make_nvp("LayerState", state);
            // The slot exists before the layer leaves its list, so no allocation can drop it.
            order.emplace_back();
            level.findLayerAnywhere(name, true, &order.back());
        }
        level.mRemovedLayers.reserve(level.mRemovedLayers.size() + level.mLayers.size());
    } catch (...) {
        for (auto* list : {&order, &level.mLayers, &level.mRemovedLayers})
            for (LayerPtr& layer : *list)
                if (layer) owners.push_back(std::move(layer));
        level.mLayers.clear();
        level.mRemovedLayers.clear();
        const auto putBack = [&owners](const std::vector<ispy::Layer*>& before, std::vector<LayerPtr>& list) {
            for (const ispy::Layer* layer : before) {
                const auto found = std::find_if(owners.begin(), owners.end(),
                                                [layer](const LayerPtr& o) { return o.get() == layer; });
                if (found != owners.end()) list.push_back(std::move(*found));
            }
        };
        putBack(layersBefore, level.mLayers);
        putBack(removedBefore, level.mRemovedLayers);
        level.mRetiringLayers = retiringBefore;
        throw;
    }

    for (LayerPtr& left : level.mLayers) {
        std::erase(level.mRetiringLayers, left.get());
        level.mRemovedLayers.push_back(std::move(left));
    }
    level.mLayers = std::move(order);
}

} // namespace quendal::ser

namespace boost::serialization {

template <class Archive> void serialize(Archive& ar, ispy::Level& level, const unsigned int version) {
    quendal::ser::Access::serialize(ar, level, version);
}

// "Multi" is a bool in the archive: the landed repeat count reads back as 0 (once) or 1.
template <class Archive>
void serialize(Archive& ar, ispy::Level::lvlTimer& timer, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Level::lvlTimer>(ar, version);
    ar& make_nvp("Id", timer.Id);
    ar& make_nvp("Interval", timer.Interval);
    ar& make_nvp("MaxInterval", timer.MaxInterval);
    bool multi = timer.Multi != 0;
    ar& make_nvp("Multi", multi);
    if constexpr (Archive::is_loading::value) timer.Multi = multi ? 1 : 0;
    ar& make_nvp("NextTick", timer.NextTick);
}

// The name is the level's business. A sublocation kind without a declaration of its own (the
// game's embedded scenes, the embedded texts) goes through this one alone.
template <class Archive>
void serialize(Archive& ar, ispy::SubLocationBase& sublocation, const unsigned int version) {
    quendal::ser::checkVersion<ispy::SubLocationBase>(ar, version);
    ar& make_nvp("Skipped", sublocation.mSkipped);
    ar& make_nvp("SkipElapsed", sublocation.mSkipElapsed);
}

// Its two bases; the level part keeps its own version and its own archive-level entry.
template <class Archive>
void serialize(Archive& ar, ispy::EmbeddedISpy& embedded, const unsigned int version) {
    quendal::ser::checkVersion<ispy::EmbeddedISpy>(ar, version);
    ar& make_nvp("SublocationBase", base_object<ispy::SubLocationBase>(embedded));
    ar& make_nvp("Level", base_object<ispy::Level>(embedded));
}

} // namespace boost::serialization

// Each class's default construction: a level with nothing in it, a sublocation "sublocation"
// not skipped, an embedded level with both parts default. The embedded level is noted under
// its sublocation part, as the level holds it.
QUENDAL_SER_SCENE_CONSTRUCT(ispy::Level, ispy::Level)
QUENDAL_SER_SCENE_CONSTRUCT(ispy::SubLocationBase, ispy::SubLocationBase)
QUENDAL_SER_SCENE_CONSTRUCT(ispy::EmbeddedISpy, ispy::SubLocationBase)

QUENDAL_SER_LEVEL_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_INSTANTIATE_SERIALIZE(ispy::Level::lvlTimer)
QUENDAL_SER_LEVEL_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerLevelKeys() {
    QUENDAL_SER_LEVEL_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser
