// The effector base, its time window, the time-modifier base of effectors and the time
// modifiers. The target and the reference count are never written: a loaded effector gets
// its target from the graphic that loads it, or none.

#include "serialization/declarations.h"
#include "serialization/registration.h"

namespace boost::serialization {

template <class Archive>
void serialize(Archive& ar, graphic::Effector::Range& range, const unsigned int version) {
    quendal::ser::checkVersion<graphic::Effector::Range>(ar, version);
    ar& make_nvp("Start", range.mStart);
    ar& make_nvp("End", range.mEnd);
    ar& make_nvp("Forever", range.mForever);
}

// Started is restored, so a running effector resumes without its start step running again.
template <class Archive> void serialize(Archive& ar, graphic::Effector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::Effector>(ar, version);
    ar& make_nvp("TimeRange", e.mTimeRange);
    ar& make_nvp("Elapsed", e.mElapsed);
    ar& make_nvp("Active", e.mActive);
    ar& make_nvp("Started", e.mStarted);
}

template <class Archive>
void serialize(Archive& ar, graphic::EffectorWithTimeModifier& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::EffectorWithTimeModifier>(ar, version);
    ar& make_nvp("Effector", base_object<graphic::Effector>(e));
    ar& make_nvp("Modifier", e.mModifier);
}

// A modifier has no state: its key alone selects the curve.
template <class Archive>
void serialize(Archive& ar, graphic::modifiers::BaseModifier&, const unsigned int version) {
    quendal::ser::checkVersion<graphic::modifiers::BaseModifier>(ar, version);
}

#define QUENDAL_SER_MODIFIER(T)                                                                              \
    template <class Archive> void serialize(Archive& ar, T& m, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp("BaseModifier", base_object<graphic::modifiers::BaseModifier>(m));                      \
    }
QUENDAL_SER_MODIFIER(graphic::modifiers::SinExpand)
QUENDAL_SER_MODIFIER(graphic::modifiers::SinDiminish)
QUENDAL_SER_MODIFIER(graphic::modifiers::FullArc)
QUENDAL_SER_MODIFIER(graphic::modifiers::InvFullArc)
#undef QUENDAL_SER_MODIFIER

} // namespace boost::serialization

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(graphic::modifiers::BaseModifier)                                                                      \
    X(graphic::modifiers::SinExpand)                                                                         \
    X(graphic::modifiers::SinDiminish)                                                                       \
    X(graphic::modifiers::FullArc)                                                                           \
    X(graphic::modifiers::InvFullArc)                                                                        \
    X(graphic::Effector)                                                                                     \
    X(graphic::EffectorWithTimeModifier)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_INSTANTIATE_SERIALIZE(graphic::Effector::Range)
QUENDAL_SER_CLASSES(QUENDAL_SER_DEFAULT_CONSTRUCT)
QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerEffectorBaseKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
