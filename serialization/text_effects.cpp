// The parts of a composite file effect that run on a target (an object, a layer, a graphic of
// their own) and the text written on a layer. Layers are saved by name and found again
// through the level registered for the archive.

#include "serialization/access.h"
#include "serialization/archive_levels.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include "render/fonts/image_font.h"
#include "scene/level.h"

#include <memory>
#include <string>

namespace {

// The prototype through the owning-pointer form: loading lets go of the old chain's reference
// (the chain goes when nothing else holds it).
template <class Archive>
void targetAndPrototype(Archive& ar, std::string& target,
                        boost::intrusive_ptr<graphic::CompositeEffector>& prototype) {
    using boost::serialization::make_nvp;
    ar& make_nvp("Target", target);
    auto holder = quendal::ser::owningPtr(prototype);
    ar& make_nvp("ProtoEffector", holder);
}

// The registered level's layer of that name; none without a level.
template <class Archive> ispy::Layer* targetLayer(const Archive& ar, const std::string& name) {
    ispy::Level* level = quendal::ser::levelOf(ar);
    return level != nullptr ? level->findLayer(name) : nullptr;
}

} // namespace

namespace boost::serialization {

// The running clone comes back as a member: the load attaches it to no graphic and does not
// start the part again. The object's name is kept; nothing is resolved for it.
template <class Archive>
void serialize(Archive& ar, ispy::CompositeEffectOnObject& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::CompositeEffectOnObject>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(e));
    targetAndPrototype(ar, e.mTargetName, e.mPrototype);
    ar& make_nvp("ActiveEffector", e.mRunning);
}

template <class Archive>
void serialize(Archive& ar, ispy::CompositeEffectOnLayer& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::CompositeEffectOnLayer>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(e));
    targetAndPrototype(ar, e.mTargetName, e.mPrototype);
    ar& make_nvp("ActiveEffector", e.mRunning);
    if constexpr (Archive::is_loading::value) e.mLayer = targetLayer(ar, e.mTargetName);
}

// The graphic is read into the one the part holds (a single integer when it holds none).
template <class Archive>
void serialize(Archive& ar, ispy::CompositeEffectOnGraphicBase& e, const unsigned int version) {
    quendal::ser::checkVersion<ispy::CompositeEffectOnGraphicBase>(ar, version);
    ar& make_nvp("Effect", base_object<ispy::Effect>(e));
    targetAndPrototype(ar, e.mTargetLayerName, e.mPrototype);
    auto graphic = quendal::ser::inPlace(e.mGraphic.get());
    ar& make_nvp("Graphic", graphic);
    if constexpr (Archive::is_loading::value) e.mLayer = targetLayer(ar, e.mTargetLayerName);
}

template <class Archive> void serialize(Archive& ar, ISpyLayerTextEffect& e, const unsigned int version) {
    quendal::ser::Access::serialize(ar, e, version);
}

} // namespace boost::serialization

namespace quendal::ser {

// "Assign" is written twice (the second value is the one a load keeps); "Colors" is the
// fixed-array form of four colours; "Font" is the font's name and "Preview" the text graphic.
// After "PosLayer" both layers are looked up by name, set without binding the effect to them
// again, and a placed text is placed again at its position layer.
template <class Archive> void Access::serialize(Archive& ar, ISpyLayerTextEffect& e, unsigned int version) {
    using boost::serialization::make_nvp;
    checkVersion<ISpyLayerTextEffect>(ar, version);
    ar& make_nvp("Effect", boost::serialization::base_object<ispy::Effect>(e));
    ar& make_nvp("State", e.colorState);
    ar& make_nvp("Text", e.text);
    ar& make_nvp("Assign", e.placed);
    ar& make_nvp("Offset", e.offset);
    // The library's fixed-array form (a count, then the items) over the array's storage.
    auto& colors = reinterpret_cast<Kit::Color(&)[4]>(*e.colors.data());
    ar& make_nvp("Colors", colors);
    if constexpr (Archive::is_saving::value) {
        const std::string fontName = fontNameOf(e.font.get());
        ar << make_nvp("Font", fontName);
        auto* preview = static_cast<graphic::ScaledMultilineImageText*>(e.textGraphic.get());
        ar << make_nvp("Preview", preview);
    } else {
        // The state picks one of the four colours: a stored value is held to them.
        e.colorState &= 3;
        std::string fontName;
        ar >> make_nvp("Font", fontName);
        std::unique_ptr<Kit::ImageFont> font;
        if (!fontName.empty()) font.reset(static_cast<Kit::ImageFont*>(fontCopyFor(fontName)));
        graphic::ScaledMultilineImageText* preview = nullptr;
        const std::size_t mark = pendingMark();
        try {
            ar >> make_nvp("Preview", preview);
        } catch (...) {
            dropPendingSince(mark);
            throw;
        }
        const bool made =
            preview != nullptr && isPendingSince(mark, static_cast<const boost::basic_counted*>(preview));
        if (made) {
            adoptPending(preview);
            // The text writes with the effect's font: the copy its own load made goes.
            if (preview->mFont != font.get()) {
                delete preview->mFont;
                preview->mFont = font.get();
                preview->mSurface.reset();
                preview->render();
            }
        }
        // The old text graphic goes before the font it wrote with.
        e.textGraphic = graphic::GraphicPtr(preview);
        e.font = std::move(font);
    }
    ar& make_nvp("Angle", e.angle);
    ar& make_nvp("MultiLine", e.fixedWidth);
    ar& make_nvp("Rect", e.bounds);
    ar& make_nvp("Center", e.placedPos);
    ar& make_nvp("Assign", e.placed);
    ar& make_nvp("WithLayer", e.withLayer);
    ar& make_nvp("Width", e.width);
    ar& make_nvp("Align", e.mode);
    if constexpr (Archive::is_saving::value) {
        const std::string layer = savedLayerName(e.layer);
        const std::string posLayer = savedLayerName(e.followLayer);
        ar << make_nvp("Layer", layer);
        ar << make_nvp("PosLayer", posLayer);
    } else {
        std::string layer;
        std::string posLayer;
        ar >> make_nvp("Layer", layer);
        ar >> make_nvp("PosLayer", posLayer);
        if (ispy::Level* level = levelOf(ar)) {
            e.layer = level->findLayerAnywhere(layer, false);
            e.followLayer = level->findLayerAnywhere(posLayer, false);
        }
        if (e.placed) e.placeAtLayer(e.followLayer);
    }
}

} // namespace quendal::ser

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(ispy::CompositeEffectOnGraphicBase)                                                                    \
    X(ispy::CompositeEffectOnObject)                                                                         \
    X(ispy::CompositeEffectOnLayer)                                                                          \
    X(ISpyLayerTextEffect)

#define QUENDAL_SER_EFFECT_CONSTRUCT(T) QUENDAL_SER_SCENE_CONSTRUCT(T, ispy::Effect)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_CLASSES(QUENDAL_SER_EFFECT_CONSTRUCT)
QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerTextEffectKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_EFFECT_CONSTRUCT
