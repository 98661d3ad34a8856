// The tutorial's progress (each sequence's frames, each frame's conditions, by position) and
// the scene button's caption.
//
// A count that does not match the loading sequence or frame is thrown as the bare text, not as
// an archive exception: the tutorial's own failure handling catches the text, and a caller
// that catches only archive exceptions lets it pass.

#include "serialization/access.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include "scene/layer_text_effect.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace boost::serialization {

namespace {

constexpr const char* kSequenceMismatch = "invalid sequence frames array";
constexpr const char* kFrameMismatch = "invalid frame conditions array";

} // namespace

// Saving writes the count and every frame; loading reads at most as many frames as the
// sequence holds, then the flag and the index from wherever the stream stands, and only then
// reports a count that differed.
template <class Archive> void serialize(Archive& ar, tutorial::Sequence& s, const unsigned int version) {
    quendal::ser::checkVersion<tutorial::Sequence>(ar, version);
    auto count = static_cast<std::int32_t>(s.frames.size());
    ar& make_nvp("Frames", count);
    std::size_t read = 0;
    for (const auto& frame : s.frames) {
        if constexpr (Archive::is_loading::value)
            if (count < 0 || read >= static_cast<std::size_t>(count)) break;
        auto item = quendal::ser::inPlace(frame.get());
        ar& make_nvp("Frame", item);
        ++read;
    }
    ar& make_nvp("Completed", s.completed);
    ar& make_nvp("CurFrame", s.current);
    if constexpr (Archive::is_loading::value)
        if (count < 0 || read != static_cast<std::size_t>(count) || read != s.frames.size())
            throw kSequenceMismatch;
}

// A negative count stops the load before any condition is read; a count that differs from the
// frame's conditions stops it right after those that could be read.
template <class Archive> void serialize(Archive& ar, tutorial::FrameBase& f, const unsigned int version) {
    quendal::ser::checkVersion<tutorial::FrameBase>(ar, version);
    auto count = static_cast<std::int32_t>(f.conditions.size());
    ar& make_nvp("Conditions", count);
    if constexpr (Archive::is_loading::value)
        if (count < 0) throw kFrameMismatch;
    std::size_t read = 0;
    for (const auto& condition : f.conditions) {
        if (read >= static_cast<std::size_t>(count)) break;
        auto item = quendal::ser::inPlace(condition.get());
        ar& make_nvp("completed", item);
        ++read;
    }
    if constexpr (Archive::is_loading::value)
        if (read != static_cast<std::size_t>(count) || read != f.conditions.size()) throw kFrameMismatch;
}

// "Completed" is the condition's met flag, the value its is-met query returns.
template <class Archive> void serialize(Archive& ar, tutorial::Condition& c, const unsigned int version) {
    quendal::ser::checkVersion<tutorial::Condition>(ar, version);
    ar& make_nvp("Completed", c.met);
}

// Loading releases the held caption as the button's destruction does, then takes whatever
// the archive holds (null included); the loaded caption finds its layer through its own load.
template <class Archive> void serialize(Archive& ar, ISpyButton& b, const unsigned int version) {
    quendal::ser::checkVersion<ISpyButton>(ar, version);
    std::unique_ptr<ISpyLayerTextEffect>& caption = quendal::ser::Access::captionOf(b);
    if constexpr (Archive::is_saving::value) {
        ISpyLayerTextEffect* text = caption.get();
        ar << make_nvp("TextEffect", text);
    } else {
        if (caption) caption->setLayer(nullptr, 0);
        caption.reset();
        ISpyLayerTextEffect* text = nullptr;
        const std::size_t mark = quendal::ser::pendingMark();
        try {
            ar >> make_nvp("TextEffect", text);
        } catch (...) {
            quendal::ser::dropPendingSince(mark);
            throw;
        }
        if (text == nullptr) return;
        // The button owns a caption its load created; one loaded earlier in the archive belongs
        // to whoever held it then, and the button does not take it.
        if (quendal::ser::isPendingSince(mark, static_cast<ispy::Effect*>(text))) {
            quendal::ser::adoptPendingAt(static_cast<ispy::Effect*>(text));
            caption.reset(text);
        }
    }
}

} // namespace boost::serialization

namespace quendal::ser {

std::unique_ptr<ISpyLayerTextEffect>& Access::captionOf(ISpyButton& b) {
    return b.mText;
}

void Access::constructButton(ISpyButton* at) {
    ::new (at) ISpyButton();
}

} // namespace quendal::ser

QUENDAL_SER_SCENE_CONSTRUCT(tutorial::Sequence, tutorial::Sequence)
QUENDAL_SER_SCENE_CONSTRUCT(tutorial::FrameBase, tutorial::FrameBase)
QUENDAL_SER_SCENE_CONSTRUCT(tutorial::Condition, tutorial::Condition)

// A default button: no caption, no layers, no click object.
namespace boost::serialization {
template <class Archive> void load_construct_data(Archive&, ISpyButton* object, const unsigned int) {
    quendal::ser::Access::constructButton(object);
    quendal::ser::notePendingObject<ISpyButton>(object);
}
} // namespace boost::serialization
QUENDAL_SER_INSTANTIATE_CONSTRUCT(ISpyButton)

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(tutorial::Sequence)                                                                                    \
    X(tutorial::FrameBase)                                                                                   \
    X(tutorial::Condition)                                                                                   \
    X(ISpyButton)

#define QUENDAL_SER_EXPORTED(X)                                                                              \
    X(tutorial::Sequence)                                                                                    \
    X(tutorial::FrameBase)                                                                                   \
    X(tutorial::Condition)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_EXPORTED(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerTutorialKeys() {
    QUENDAL_SER_EXPORTED(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
#undef QUENDAL_SER_EXPORTED
