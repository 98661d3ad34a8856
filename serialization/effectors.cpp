// The nineteen concrete effectors and the spline a moving-along-a-spline effector follows.
// Each saves its direct base under the base's name, then its own values; the declarations
// only pass members to the archive and back.

#include "serialization/access.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include <algorithm>

namespace boost::serialization {

using graphic::Effector;
using graphic::EffectorWithTimeModifier;

// Loading refills both coordinate lists from the points and rebuilds the curve with the
// loaded switches; the curve itself is never written.
template <class Archive> void serialize(Archive& ar, im::NaturalCubicSpline& s, const unsigned int version) {
    using quendal::ser::Access;
    // The operator & writes on a saving archive and reads on a loading one, so this single list of
    // fields fixes the order for both directions. Moving a field, or renaming a tag for an xml
    // archive, stops data saved earlier from matching. The same holds for the other declarations
    // below.
    quendal::ser::checkVersion<im::NaturalCubicSpline>(ar, version);
    ar& make_nvp("Closed", Access::closed(s));
    ar& make_nvp("Granularity", Access::granularity(s));
    // The points are the only geometry in the file. The coordinate lists and the curve follow from
    // them, so they cannot disagree with the points after a load.
    ar& make_nvp("Points", Access::points(s));
    // The condition is a compile-time constant of the archive type, so a saving archive contains
    // none of this block and saving leaves the spline as it was. The clamp has to come before the
    // rebuild: a stored granularity of -3 becomes 0, one of kMaxGranularity + 5 becomes
    // kMaxGranularity, and a value between the two ends stays.
    if constexpr (Archive::is_loading::value) {
        // The samples grow with the granularity: a stored value is held to the range files
        // are held to.
        Access::granularity(s) =
            std::clamp(Access::granularity(s), 0, im::NaturalCubicSpline::kMaxGranularity);
        // The spline being loaded may already hold coordinates. Without the clearing, the loop
        // would append to them: three old entries and four loaded points would leave seven
        // coordinates for four points.
        Access::xs(s).clear();
        Access::ys(s).clear();
        // Both lists grow together, one entry for each point and in the order of the points, so
        // index i in either list belongs to point i. With no points both lists stay empty, and the
        // rebuild below still runs.
        for (const Kit::Point& p : Access::points(s)) {
            Access::xs(s).push_back(static_cast<float>(p.mX));
            Access::ys(s).push_back(static_cast<float>(p.mY));
        }
        // This stays the last step, because it has to see the loaded closed switch, the clamped
        // granularity and the refilled coordinates together. Any field added later that shapes the
        // curve must be read before it.
        s.rebuild();
    }
}

// One value range on the effector base.
#define QUENDAL_SER_RANGE_EFFECTOR(T, Tag, Member)                                                           \
    template <class Archive> void serialize(Archive& ar, T& e, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp("Effector", base_object<Effector>(e));                                                  \
        ar& make_nvp(Tag, e.Member);                                                                         \
    }
// The tag is a literal of its own, so renaming a member does not touch the file format while
// changing the tag does. The two alpha classes produce the same layout, Effector and then Alpha;
// behind a base pointer only the class key tells them apart.
QUENDAL_SER_RANGE_EFFECTOR(graphic::AlphaEffector, "Alpha", mAlpha)
QUENDAL_SER_RANGE_EFFECTOR(graphic::AlphaEffectorEx, "Alpha", mAlpha)
QUENDAL_SER_RANGE_EFFECTOR(graphic::RotateEffector, "Rotate", mRotate)
QUENDAL_SER_RANGE_EFFECTOR(graphic::ScaleEffector, "Scale", mScale)
#undef QUENDAL_SER_RANGE_EFFECTOR

template <class Archive>
void serialize(Archive& ar, graphic::RelativeRotateEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::RelativeRotateEffector>(ar, version);
    // base_object does more than a cast: it also records the relation between the derived class
    // and its base in the library. Loading or saving through an Effector pointer depends on that
    // relation, so a plain static_cast in its place would pass the same data but could leave the
    // conversion unregistered.
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("Rotate", e.mRotate);
    ar& make_nvp("CenterPos", e.mCenterPos);
    ar& make_nvp("RotateCenter", e.mRotateCenter);
}

// Start and End are tags that several effectors share. They do not clash, because they sit inside
// the element of their own object, and the base's time window, which also has a Start and an End,
// is nested deeper under Effector and TimeRange.
template <class Archive> void serialize(Archive& ar, graphic::AnchorEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::AnchorEffector>(ar, version);
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("Start", e.mStart);
    ar& make_nvp("End", e.mEnd);
}

// Besides its rectangle and speed the effector saves its positions and its last time, so a load
// puts back the state it had when saved and not only its settings.
template <class Archive> void serialize(Archive& ar, graphic::FloatEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::FloatEffector>(ar, version);
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("Rect", e.mRect);
    ar& make_nvp("CurPos", e.mCurPos);
    ar& make_nvp("TargetPos", e.mTargetPos);
    ar& make_nvp("OldPos", e.mOldPos);
    // The value goes back exactly as stored, and so does the base's Elapsed. Nothing in this
    // declaration adjusts one to the other, so the two must be saved and loaded as a pair.
    ar& make_nvp("LastTime", e.mLastTime);
    ar& make_nvp("Speed", e.mSpeed);
}

// The start frame is not part of the declaration; a loaded effector keeps its default 0.
template <class Archive>
void serialize(Archive& ar, graphic::AnimationEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::AnimationEffector>(ar, version);
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("FPS", e.mFPS);
}

// The id alone: loading looks nothing up, so an unknown sound loads.
template <class Archive> void serialize(Archive& ar, graphic::SoundEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::SoundEffector>(ar, version);
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("Sound", e.mSound);
}

// The actions as stored, without a range check: a value the effector does not know does
// nothing to the particles.
template <class Archive>
void serialize(Archive& ar, graphic::ParticleEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::ParticleEffector>(ar, version);
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("Start", e.mStart);
    ar& make_nvp("End", e.mEnd);
}

// The delay before the chain, although the class keeps the chain first. Children get no
// target here; the graphic that loads the composite aims them.
template <class Archive>
void serialize(Archive& ar, graphic::CompositeEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::CompositeEffector>(ar, version);
    ar& make_nvp("Effector", base_object<Effector>(e));
    ar& make_nvp("StartDelay", e.mStartDelay);
    // The entries are pointers to the Effector base, so the concrete class of an entry has to be
    // exported and registered to be created again. A composite inside the chain comes back through
    // this same declaration: for a chain of a move and an inner composite with one alpha effector,
    // the order is outer delay, move, inner delay, alpha.
    ar& make_nvp("Effectors", e.mEffectors);
}

// Two points on the time-modifier base.
#define QUENDAL_SER_POINTS_EFFECTOR(T)                                                                       \
    template <class Archive> void serialize(Archive& ar, T& e, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp("EffectorWithTimeModifier", base_object<EffectorWithTimeModifier>(e));                  \
        ar& make_nvp("Start", e.mStart);                                                                     \
        ar& make_nvp("End", e.mEnd);                                                                         \
    }
// The base part is itself nested. A move effector is laid out as EffectorWithTimeModifier, holding
// Effector (TimeRange, Elapsed, Active, Started) and Modifier, followed by its own Start and End.
QUENDAL_SER_POINTS_EFFECTOR(graphic::MoveEffector)
QUENDAL_SER_POINTS_EFFECTOR(graphic::OffsetEffector)
#undef QUENDAL_SER_POINTS_EFFECTOR

template <class Archive>
void serialize(Archive& ar, graphic::ScaleAdvEffector& e, const unsigned int version) {
    // Unlike the plain scale effector, which keeps one Scale value directly on Effector, this one
    // has a value for each axis and the time modifier of its base.
    quendal::ser::checkVersion<graphic::ScaleAdvEffector>(ar, version);
    ar& make_nvp("EffectorWithTimeModifier", base_object<EffectorWithTimeModifier>(e));
    ar& make_nvp("XScale", e.mXScale);
    ar& make_nvp("YScale", e.mYScale);
}

// The four channels are separate fields in a fixed order. Text and binary archives carry no tags,
// so swapping two lines here would exchange those channels in existing data without an error when
// their types match.
template <class Archive>
void serialize(Archive& ar, graphic::ColorizeEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::ColorizeEffector>(ar, version);
    ar& make_nvp("EffectorWithTimeModifier", base_object<EffectorWithTimeModifier>(e));
    ar& make_nvp("Red", e.mRed);
    ar& make_nvp("Green", e.mGreen);
    ar& make_nvp("Blue", e.mBlue);
    ar& make_nvp("Alpha", e.mAlpha);
}

template <class Archive>
void serialize(Archive& ar, graphic::MoveAlongSplineEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::MoveAlongSplineEffector>(ar, version);
    ar& make_nvp("EffectorWithTimeModifier", base_object<EffectorWithTimeModifier>(e));
    // The spline is read through its own declaration at the top, which ends with the rebuild, so
    // the curve is ready before the arc values are read.
    ar& make_nvp("Spline", e.mSpline);
    // The arc values are restored as stored; nothing here works them out again from the curve.
    ar& make_nvp("ArcStart", e.mArcStart);
    ar& make_nvp("ArcEnd", e.mArcEnd);
    ar& make_nvp("ArcCur", e.mArcCur);
    ar& make_nvp("ArcSpeed", e.mArcSpeed);
    ar& make_nvp("Mode", e.mMode);
}

// Its own relative points, beside the base's absolute ones of the same names.
template <class Archive>
void serialize(Archive& ar, graphic::RelativeMoveEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::RelativeMoveEffector>(ar, version);
    // The MoveEffector part brings its own Start and End, one level deeper than the two below.
    // Both pairs are stored and neither is derived from the other on loading: absolute points 10
    // to 60 and relative points 0 to 50 come back as those four numbers.
    ar& make_nvp("MoveEffector", base_object<graphic::MoveEffector>(e));
    ar& make_nvp("Start", e.mRelativeStart);
    ar& make_nvp("End", e.mRelativeEnd);
}

// The class adds a single field to AlphaEffectorEx. Without it a loaded effector would have the
// alpha range and elapsed time of the saved one but the direction its constructor set.
template <class Archive> void serialize(Archive& ar, graphic::BlinkEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::BlinkEffector>(ar, version);
    ar& make_nvp("AlphaEffectorEx", base_object<graphic::AlphaEffectorEx>(e));
    ar& make_nvp("Dir", e.mDirection);
}

// The tag is Dir as in the blink effector, though the member behind it has another name. The scale
// range and the time window arrive through ScaleEffector and its Effector base.
template <class Archive>
void serialize(Archive& ar, graphic::MegaScaleEffector& e, const unsigned int version) {
    quendal::ser::checkVersion<graphic::MegaScaleEffector>(ar, version);
    ar& make_nvp("ScaleEffector", base_object<graphic::ScaleEffector>(e));
    ar& make_nvp("Dir", e.mRising);
}

// The pulse has no default construction of its own: one without a half period rests at its
// minimum scale until the loaded values arrive.
template <class Archive>
void load_construct_data(Archive&, graphic::MegaScaleEffector* e, const unsigned int) {
    ::new (e) graphic::MegaScaleEffector(0, 0, 0);
    // A starting value only. The load that follows reads Forever by way of ScaleEffector, Effector
    // and TimeRange and overwrites it, so a pulse saved as endless is endless again.
    e->mTimeRange.mForever = false;
    // This has to follow the placement new, since the library hands over raw storage and e refers
    // to no object before that.
    quendal::ser::notePending(e);
}

} // namespace boost::serialization

// The class has its own load_construct_data, so it is in the first list below but not in the
// second: nineteen classes against eighteen. A new effector with a default constructor belongs in
// both lists; one that needs arguments belongs in the first alone, with its own construction
// function and a line like this one.
QUENDAL_SER_INSTANTIATE_CONSTRUCT(graphic::MegaScaleEffector)

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(graphic::AlphaEffector)                                                                                \
    X(graphic::AlphaEffectorEx)                                                                              \
    X(graphic::RotateEffector)                                                                               \
    X(graphic::ScaleEffector)                                                                                \
    X(graphic::RelativeRotateEffector)                                                                       \
    X(graphic::AnchorEffector)                                                                               \
    X(graphic::FloatEffector)                                                                                \
    X(graphic::AnimationEffector)                                                                            \
    X(graphic::SoundEffector)                                                                                \
    X(graphic::ParticleEffector)                                                                             \
    X(graphic::CompositeEffector)                                                                            \
    X(graphic::MoveEffector)                                                                                 \
    X(graphic::OffsetEffector)                                                                               \
    X(graphic::ScaleAdvEffector)                                                                             \
    X(graphic::ColorizeEffector)                                                                             \
    X(graphic::MoveAlongSplineEffector)                                                                      \
    X(graphic::RelativeMoveEffector)                                                                         \
    X(graphic::BlinkEffector)                                                                                \
    X(graphic::MegaScaleEffector)

#define QUENDAL_SER_DEFAULT_CLASSES(X)                                                                       \
    X(graphic::AlphaEffector)                                                                                \
    X(graphic::AlphaEffectorEx)                                                                              \
    X(graphic::RotateEffector)                                                                               \
    X(graphic::ScaleEffector)                                                                                \
    X(graphic::RelativeRotateEffector)                                                                       \
    X(graphic::AnchorEffector)                                                                               \
    X(graphic::FloatEffector)                                                                                \
    X(graphic::AnimationEffector)                                                                            \
    X(graphic::SoundEffector)                                                                                \
    X(graphic::ParticleEffector)                                                                             \
    X(graphic::CompositeEffector)                                                                            \
    X(graphic::MoveEffector)                                                                                 \
    X(graphic::OffsetEffector)                                                                               \
    X(graphic::ScaleAdvEffector)                                                                             \
    X(graphic::ColorizeEffector)                                                                             \
    X(graphic::MoveAlongSplineEffector)                                                                      \
    X(graphic::RelativeMoveEffector)                                                                         \
    X(graphic::BlinkEffector)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_INSTANTIATE_SERIALIZE(im::NaturalCubicSpline)
QUENDAL_SER_DEFAULT_CLASSES(QUENDAL_SER_DEFAULT_CONSTRUCT)
QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

// The list that instantiates and exports the classes also drives this registration, so a class
// added to it is covered in all three places. The spline is not in the list: it only has its
// declaration instantiated and gets no key here. The bases have a registration function of their
// own in effector_base.cpp.
void registerEffectorKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_DEFAULT_CLASSES
