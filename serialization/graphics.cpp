// The graphics and the frame animation an animated graphic embeds. Images, children, frames,
// rendered text and the rope's simulation are not written: a loaded graphic has its
// placement, colour, effectors and animation state, and a text graphic renders again when it
// holds a font.

#include "serialization/declarations.h"
#include "serialization/registration.h"

#include <cstdint>

namespace {

// The graphic's load aims each loaded effector at the graphic by writing the target member,
// not through setTarget, so relative effectors keep their loaded values. A composite's chain
// gets the same target the same way, nested chains too: its update applies every child to
// its target.
void aimLoaded(graphic::Effector& effector, graphic::Graphic* target) {
    effector.mTarget = target;
    if (auto* composite = dynamic_cast<graphic::CompositeEffector*>(&effector))
        for (const graphic::EffectorPtr& child : composite->mEffectors)
            if (child) aimLoaded(*child, target);
}

} // namespace

namespace boost::serialization {

template <class Archive> void serialize(Archive& ar, graphic::Graphic& g, const unsigned int version) {
    quendal::ser::checkVersion<graphic::Graphic>(ar, version);
    ar& make_nvp("Center", g.mCenter);
    ar& make_nvp("LeftTop", g.mLeftTop);
    ar& make_nvp("Offset", g.mOffset);
    ar& make_nvp("Anchor", g.mAnchor);
    ar& make_nvp("Color", g.mColor);
    ar& make_nvp("XScale", g.mXScale);
    ar& make_nvp("YScale", g.mYScale);
    ar& make_nvp("Rotation", g.mRotation);
    ar& make_nvp("Effectors", g.mEffectors);
    if constexpr (Archive::is_loading::value) {
        for (const graphic::EffectorPtr& effector : g.mEffectors)
            if (effector) aimLoaded(*effector, &g);
    }
}

#define QUENDAL_SER_BASE_ONLY(T, Tag, Base)                                                                  \
    template <class Archive> void serialize(Archive& ar, T& g, const unsigned int version) {                 \
        quendal::ser::checkVersion<T>(ar, version);                                                          \
        ar& make_nvp(Tag, base_object<Base>(g));                                                             \
    }
QUENDAL_SER_BASE_ONLY(graphic::SharedImageGraphic, "Graphic", graphic::Graphic)
QUENDAL_SER_BASE_ONLY(graphic::ImageGraphic, "SharedImageGraphic", graphic::SharedImageGraphic)
QUENDAL_SER_BASE_ONLY(graphic::MetaGraphic, "Graphic", graphic::Graphic)
QUENDAL_SER_BASE_ONLY(graphic::Rope, "Graphic", graphic::Graphic)
#undef QUENDAL_SER_BASE_ONLY

// The sequence and playback state; the frames are not written, and a sequence naming frames
// the list lacks draws nothing. "FrameDelay" is the hold still to pass; the frame time is
// 1 / FPS again after loading, unless the FPS is one the animation's own setter ignores.
template <class Archive> void serialize(Archive& ar, graphic::FrameAnimation& a, const unsigned int version) {
    quendal::ser::checkVersion<graphic::FrameAnimation>(ar, version);
    ar& make_nvp("Sequence", a.mSequence);
    auto flags = static_cast<std::int32_t>(a.mFlags);
    ar& make_nvp("Flags", flags);
    a.mFlags = static_cast<std::uint32_t>(flags);
    ar& make_nvp("CurFrame", a.mCurFrame);
    ar& make_nvp("PrevFrame", a.mPrevFrame);
    ar& make_nvp("Elapsed", a.mElapsed);
    ar& make_nvp("FPS", a.mFPS);
    ar& make_nvp("LastFrameTime", a.mLastFrameTime);
    ar& make_nvp("FrameDelay", a.mHold);
    if constexpr (Archive::is_loading::value) {
        if (a.mFPS > 0.001f) a.mFrameDelay = 1.0f / a.mFPS;
    }
}

template <class Archive>
void serialize(Archive& ar, graphic::AnimatedImageGraphic& g, const unsigned int version) {
    quendal::ser::checkVersion<graphic::AnimatedImageGraphic>(ar, version);
    ar& make_nvp("Graphic", base_object<graphic::Graphic>(g));
    ar& make_nvp("Animation", g.mAnimation);
}

// The text renders once, after the whole declaration: a multi-line text renders at the end
// of its own part, with its loaded rectangle and switches.
template <class Archive>
void serialize(Archive& ar, graphic::ScaledImageText& t, const unsigned int version) {
    quendal::ser::checkVersion<graphic::ScaledImageText>(ar, version);
    ar& make_nvp("Graphic", base_object<graphic::Graphic>(t));
    ar& make_nvp("Text", t.mText);
    ar& make_nvp("oWidth", t.mOWidth);
    ar& make_nvp("oHeight", t.mOHeight);
    quendal::ser::FontByName font{t.mFont};
    ar& make_nvp("Font", font);
    if constexpr (Archive::is_loading::value) {
        if (dynamic_cast<graphic::ScaledMultilineImageText*>(&t) == nullptr) {
            t.mSurface.reset();
            t.render();
        }
    }
}

template <class Archive>
void serialize(Archive& ar, graphic::ScaledMultilineImageText& t, const unsigned int version) {
    quendal::ser::checkVersion<graphic::ScaledMultilineImageText>(ar, version);
    ar& make_nvp("ScaledImageText", base_object<graphic::ScaledImageText>(t));
    ar& make_nvp("Rect", t.mRect);
    ar& make_nvp("Align", t.mAlign);
    ar& make_nvp("LineSpacing", t.mLineSpacing);
    ar& make_nvp("Width", t.mWidth);
    ar& make_nvp("Colorize", t.mColorize);
    if constexpr (Archive::is_loading::value) {
        t.mSurface.reset();
        t.render();
    }
}

// Constructed with no font and an empty rectangle.
template <class Archive>
void load_construct_data(Archive&, graphic::ScaledMultilineImageText* t, const unsigned int) {
    ::new (t) graphic::ScaledMultilineImageText(nullptr);
    t->mRect = Kit::Rect(0, 0, 0, 0);
    quendal::ser::notePending(t);
}

// A rope on the game's rope image with the rope's default settings.
template <class Archive> void load_construct_data(Archive&, graphic::Rope* r, const unsigned int) {
    ::new (r) graphic::Rope(std::string("./images/rope.png"));
    quendal::ser::notePending(r);
}

} // namespace boost::serialization

QUENDAL_SER_INSTANTIATE_CONSTRUCT(graphic::ScaledMultilineImageText)
QUENDAL_SER_INSTANTIATE_CONSTRUCT(graphic::Rope)

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(graphic::SharedImageGraphic)                                                                           \
    X(graphic::ImageGraphic)                                                                                 \
    X(graphic::AnimatedImageGraphic)                                                                         \
    X(graphic::MetaGraphic)                                                                                  \
    X(graphic::ScaledImageText)                                                                              \
    X(graphic::ScaledMultilineImageText)                                                                     \
    X(graphic::Rope)

#define QUENDAL_SER_DEFAULT_CLASSES(X)                                                                       \
    X(graphic::Graphic)                                                                                      \
    X(graphic::SharedImageGraphic)                                                                           \
    X(graphic::ImageGraphic)                                                                                 \
    X(graphic::AnimatedImageGraphic)                                                                         \
    X(graphic::MetaGraphic)                                                                                  \
    X(graphic::ScaledImageText)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_INSTANTIATE_SERIALIZE(graphic::Graphic)
QUENDAL_SER_INSTANTIATE_SERIALIZE(graphic::FrameAnimation)
QUENDAL_SER_DEFAULT_CLASSES(QUENDAL_SER_DEFAULT_CONSTRUCT)
QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerGraphicKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_DEFAULT_CLASSES
