#pragma once

// quendal::ser::Access: the one friend the saveable classes grant to the declarations, so
// that effects/ and scene/ include nothing of the serialization library. A class names it
// with a forward declaration and `friend struct quendal::ser::Access;`.

#include "effects/natural_cubic_spline.h"
#include "hidden_object/ispy_task_shower.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class ISpyButton;
class ISpyLayerTextEffect;
namespace boost {
template <class T> class intrusive_ptr;
}
namespace ispy {
template <class E> class EffectorEffect;
class EffectIdleWrapper;
class GroupScrollHelper;
class LayerFadeEffector;
class ScrollEffect;
class Level;
} // namespace ispy

namespace quendal::ser {

struct Access {
    // The spline's control points, switches and the coordinate lists its curve is solved from.
    static std::vector<Kit::Point>& points(im::NaturalCubicSpline& s) { return s.mPoints; }
    static std::vector<float>& xs(im::NaturalCubicSpline& s) { return s.mXs; }
    static std::vector<float>& ys(im::NaturalCubicSpline& s) { return s.mYs; }
    static bool& closed(im::NaturalCubicSpline& s) { return s.mClosed; }
    static int& granularity(im::NaturalCubicSpline& s) { return s.mGranularity; }

    // An effector effect's own effector.
    template <class E> static boost::intrusive_ptr<E>& effectorOf(ispy::EffectorEffect<E>& e) {
        return e.mEffector;
    }

    // The scene classes whose saved members are private: their bodies, defined in the
    // declaration units (level_effects.cpp, text_effects.cpp).
    template <class Archive>
    static void serialize(Archive& ar, ispy::LayerFadeEffector& e, unsigned int version);
    template <class Archive> static void serialize(Archive& ar, ispy::ScrollEffect& e, unsigned int version);
    template <class Archive>
    static void serialize(Archive& ar, ispy::GroupScrollHelper& e, unsigned int version);
    template <class Archive> static void serialize(Archive& ar, ISpyLayerTextEffect& e, unsigned int version);
    // The level's body (level.cpp): its time, timers and the lists of objects, texts, layers
    // and sublocations are the level's own.
    template <class Archive> static void serialize(Archive& ar, ispy::Level& level, unsigned int version);
    template <class Archive>
    static void loadLayerOrder(Archive& ar, ispy::Level& level, std::uint32_t layerCount);
    // The idle wrapper's default construction, which only the group may use otherwise.
    static void constructIdleWrapper(ispy::EffectIdleWrapper* at);

    // The scene button's caption and its default construction.
    static std::unique_ptr<ISpyLayerTextEffect>& captionOf(ISpyButton& b);
    static void constructButton(ISpyButton* at);
    // The task list's records in display order.
    static std::list<ispy::ISpyTaskShower::TaskData*>& tasksOf(ispy::ISpyTaskShower& s);
};

} // namespace quendal::ser
