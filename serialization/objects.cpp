// The play state of the scene's objects, actions and flags. Every list is read entry by entry
// into the entries the loading object already holds (no count, nothing created); only the
// inventory's task names, the flag set and the variables are replaced as a whole.

#include "serialization/declarations.h"
#include "serialization/registration.h"

#include "scene/effect_actions.h"

#include <boost/serialization/map.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/utility.hpp>

#include <cstdint>
#include <vector>

namespace quendal::ser {

namespace {

// The entries of a named-action list, each a nested record in its own "NamedActions" element,
// matched by position; no count.
struct NamedActionStates {
    std::vector<ispy::NamedAction>& mList;

    template <class Archive> void serialize(Archive& ar, unsigned int) {
        for (ispy::NamedAction& entry : mList)
            ar& boost::serialization::make_nvp("NamedActions", entry);
    }
};

template <class Archive> void actionList(Archive& ar, const char* tag, ispy::ActionList& list) {
    auto entries = inPlaceEach<ispy::Action>(list, "Action");
    ar& boost::serialization::make_nvp(tag, entries);
}

template <class Archive> void effectList(Archive& ar, const char* tag, ispy::EffectList& list) {
    auto entries = inPlaceEach<ispy::Effect>(list, "Effect");
    ar& boost::serialization::make_nvp(tag, entries);
}

template <class Archive> void namedList(Archive& ar, const char* tag, std::vector<ispy::NamedAction>& list) {
    NamedActionStates entries{list};
    ar& boost::serialization::make_nvp(tag, entries);
}

} // namespace

} // namespace quendal::ser

BOOST_CLASS_IMPLEMENTATION(quendal::ser::NamedActionStates, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(quendal::ser::NamedActionStates, boost::serialization::track_never)

namespace boost::serialization {

// The records go only where the loading object holds them: the archive carries no marker of
// them, so an object built from the same level file reads what its twin wrote.
template <class Archive> void serialize(Archive& ar, ispy::Object& o, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Object>(ar, version);
    ar& make_nvp("Enabled", o.Enabled);
    ar& make_nvp("Active", o.Active);
    ar& make_nvp("Found", o.Found);
    // Unsigned in the archive and taken as read: an index past the layers (or past the int
    // range, which reads as negative) is "no current layer" to every use of it.
    auto layer = static_cast<std::uint32_t>(o.ActiveLayer);
    ar& make_nvp("ActiveLayer", layer);
    if constexpr (Archive::is_loading::value) o.ActiveLayer = static_cast<int>(layer);
    ar& make_nvp("IgnoreTimer", o.IgnoreTimer);
    if (o.inventory) ar& make_nvp("InventoryState", *o.inventory);
    if (o.drag) ar& make_nvp("DragState", *o.drag);
    quendal::ser::actionList(ar, "ClickActions", o.ClickActions);
    quendal::ser::actionList(ar, "UseActions", o.UseActions);
    quendal::ser::actionList(ar, "RefuseUseActions", o.RefuseUseActions);
    quendal::ser::namedList(ar, "ApplyActions", o.ApplyActions);
    quendal::ser::namedList(ar, "HoverActions", o.HoverActions);
    quendal::ser::namedList(ar, "FlagActions", o.FlagActions);
    quendal::ser::namedList(ar, "TimerActions", o.TimerActions);
    quendal::ser::namedList(ar, "FunctionsActions", o.FunctionsActions);
    quendal::ser::effectList(ar, "IdleEffects", o.IdleEffects);
    quendal::ser::effectList(ar, "HoverEffects", o.HoverEffects);
    quendal::ser::effectList(ar, "ClickEffects", o.ClickEffects);
}

// One "PartFound" per part the record holds, with no count.
template <class Archive>
void serialize(Archive& ar, ispy::Object::InventoryData& d, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Object::InventoryData>(ar, version);
    ar& make_nvp("Tasks", d.Tasks);
    ar& make_nvp("Found", d.Found);
    ar& make_nvp("Active", d.Active);
    for (ispy::Object::InventoryPart& part : d.parts)
        ar& make_nvp("PartFound", part.PartFound);
}

template <class Archive> void serialize(Archive& ar, ispy::Object::DragData& d, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Object::DragData>(ar, version);
    ar& make_nvp("Completed", d.Completed);
    quendal::ser::actionList(ar, "Actions", d.Actions);
}

// Every action class without a declaration of its own goes through this one in the lists.
template <class Archive> void serialize(Archive& ar, ispy::Action& a, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Action>(ar, version);
    ar& make_nvp("Active", a.Active);
}

template <class Archive> void serialize(Archive& ar, ispy::StartEffectAction& a, const unsigned int version) {
    quendal::ser::checkVersion<ispy::StartEffectAction>(ar, version);
    ar& make_nvp("Action", base_object<ispy::Action>(a));
    quendal::ser::effectList(ar, "Effects", a.Effects);
}

// The stored name replaces the entry's.
template <class Archive> void serialize(Archive& ar, ispy::NamedAction& n, const unsigned int version) {
    quendal::ser::checkVersion<ispy::NamedAction>(ar, version);
    ar& make_nvp("Name", n.Name);
    ar& make_nvp("State", n.State);
    quendal::ser::actionList(ar, "Actions", n.Actions);
}

// The set in its own (case-insensitive) order and the variables by case-insensitive name,
// both replaced wholly on load.
template <class Archive> void serialize(Archive& ar, ispy::Flags& f, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Flags>(ar, version);
    ar& make_nvp("Changed", f.Changed);
    ar& make_nvp("Flags", f.FlagSet);
    ar& make_nvp("FlagsToRemove", f.FlagsToRemove);
    ar& make_nvp("Variables", f.Variables);
}

template <class Archive> void serialize(Archive& ar, ispy::Flags::Variable& v, const unsigned int version) {
    quendal::ser::checkVersion<ispy::Flags::Variable>(ar, version);
    ar& make_nvp("Value", v.Value);
    ar& make_nvp("Global", v.Global);
}

} // namespace boost::serialization

// An object a pointer load builds has no level, no records and empty lists; its cool-down
// is -1 until its "IgnoreTimer" is read.
QUENDAL_SER_SCENE_CONSTRUCT(ispy::Object, ispy::Object)
QUENDAL_SER_SCENE_CONSTRUCT(ispy::Action, ispy::Action)
QUENDAL_SER_SCENE_CONSTRUCT(ispy::StartEffectAction, ispy::Action)

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(ispy::Object)                                                                                          \
    X(ispy::Action)                                                                                          \
    X(ispy::StartEffectAction)

#define QUENDAL_SER_EXPORTED(X)                                                                              \
    X(ispy::Action)                                                                                          \
    X(ispy::StartEffectAction)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_STATE_MEMBER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_EXPORTED(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerObjectKeys() {
    QUENDAL_SER_EXPORTED(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_EXPORTED
