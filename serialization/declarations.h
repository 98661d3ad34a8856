/*
 * Turns lists of class names into the overloads the archive library calls, so that bodies compiled
 * in one unit can be linked from another. Each list takes a macro X and applies it to its classes;
 * here the lists are expanded into `serialize` and `load_construct_data` declarations, and the
 * list macros stay defined for the includer. A declaration unit then writes a body and
 * instantiates it, or uses one of the construct macros, which do both for the three input
 * archives. On a pointer load the construct function runs first and `serialize` then fills the
 * object it built. The class versions set here reach `serialize` as its last argument.
 */
#pragma once

// The save and load declarations of the effect and graphic classes, declared for every
// translation unit that saves or loads them. Each declaration unit (effector_base.cpp,
// effectors.cpp, graphics.cpp) defines its classes' bodies and instantiates them for the six
// archives, so a base or member declared in one unit is used from another without its body.
//
// `serialize` is one body for both directions; `load_construct_data` is the construct
// function a pointer load runs on the memory the library allocated.

#include "serialization/adapters.h"
#include "serialization/in_place.h"
#include "serialization/type_keys.h"

#include "effects/frame_animation.h"
#include "effects/natural_cubic_spline.h"
#include "hidden_object/ispy_button.h"
#include "scene/action_list.h"
#include "scene/flags.h"
#include "scene/object.h"

// Classes declared here, with one construct function each where a pointer load may create
// them (every exported class and graphic::Graphic).
#define QUENDAL_SER_POINTER_CLASSES(X)                                                                       \
    X(graphic::modifiers::BaseModifier)                                                                      \
    X(graphic::modifiers::SinExpand)                                                                         \
    X(graphic::modifiers::SinDiminish)                                                                       \
    X(graphic::modifiers::FullArc)                                                                           \
    X(graphic::modifiers::InvFullArc)                                                                        \
    X(graphic::Effector)                                                                                     \
    X(graphic::EffectorWithTimeModifier)                                                                     \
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
    X(graphic::MegaScaleEffector)                                                                            \
    X(graphic::Graphic)                                                                                      \
    X(graphic::SharedImageGraphic)                                                                           \
    X(graphic::ImageGraphic)                                                                                 \
    X(graphic::AnimatedImageGraphic)                                                                         \
    X(graphic::MetaGraphic)                                                                                  \
    X(graphic::ScaledImageText)                                                                              \
    X(graphic::ScaledMultilineImageText)                                                                     \
    X(graphic::Rope)

// The scene classes: level effects, their effectors, the composite and text effects and the
// layers. Each has a construct function; all but the effect base have a key.
#define QUENDAL_SER_SCENE_CLASSES(X)                                                                         \
    X(ispy::Effect)                                                                                          \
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
    X(ispy::SoundEffect)                                                                                     \
    X(ispy::CompositeEffect)                                                                                 \
    X(ispy::ShakeEffect)                                                                                     \
    X(ispy::VisibilityEffect)                                                                                \
    X(ispy::AnimateEffect)                                                                                   \
    X(ispy::ScrollEffect)                                                                                    \
    X(ispy::GroupScrollHelper)                                                                               \
    X(ispy::ParticleEffect)                                                                                  \
    X(ispy::CursorChangeEffect)                                                                              \
    X(ispy::CompositeEffectOnGraphicBase)                                                                    \
    X(ispy::CompositeEffectOnObject)                                                                         \
    X(ispy::CompositeEffectOnLayer)                                                                          \
    X(ISpyLayerTextEffect)                                                                                   \
    X(ispy::Layer)                                                                                           \
    X(ispy::EffectLayer)                                                                                     \
    X(ispy::SpecLayer)                                                                                       \
    X(ispy::NullLayer)                                                                                       \
    X(ispy::LayerGroup)

// The level, the sublocation base and the embedded level (a sublocation that is a level): each
// has a construct function and a key.
#define QUENDAL_SER_LEVEL_CLASSES(X)                                                                         \
    X(ispy::Level)                                                                                           \
    X(ispy::SubLocationBase)                                                                                 \
    X(ispy::EmbeddedISpy)
// The play state of a scene: objects, actions, the tutorial, the scene button and the task
// list. Each has a construct function; the object and the button have no key.
#define QUENDAL_SER_STATE_CLASSES(X)                                                                         \
    X(ispy::Object)                                                                                          \
    X(ispy::Action)                                                                                          \
    X(ispy::StartEffectAction)                                                                               \
    X(tutorial::Sequence)                                                                                    \
    X(tutorial::FrameBase)                                                                                   \
    X(tutorial::Condition)                                                                                   \
    X(ISpyButton)                                                                                            \
    X(ispy::ISpyTaskShower)                                                                                  \
    X(ispy::ISpyTaskShower::TaskData)

// Their records, saved only nested in their holders.
#define QUENDAL_SER_STATE_MEMBER_CLASSES(X)                                                                  \
    X(ispy::Object::InventoryData)                                                                           \
    X(ispy::Object::DragData)                                                                                \
    X(ispy::NamedAction)                                                                                     \
    X(ispy::Flags)                                                                                           \
    X(ispy::Flags::Variable)

// Declared classes saved only as members.
#define QUENDAL_SER_MEMBER_CLASSES(X)                                                                        \
    X(graphic::Effector::Range)                                                                              \
    X(graphic::FrameAnimation)                                                                               \
    X(im::NaturalCubicSpline)

namespace boost::serialization {

// For graphic::Rope this gives a `serialize` template with the archive type open and the object
// type fixed to graphic::Rope&. The library's own `serialize` leaves both types open and calls a
// member function, so overload resolution prefers this one as the more specialized. A derived
// class needs its own entry: for it the library's template is an exact match and beats the
// overload taking its base. As only a declaration is visible, a class listed without an
// instantiated body compiles here and fails at link time in the unit that uses it.
#define QUENDAL_SER_DECLARE_SERIALIZE(T)                                                                     \
    template <class Archive> void serialize(Archive& ar, T& object, const unsigned int version);
// The library has a default `load_construct_data` that just default-constructs the object, and
// this overload, with the class fixed, is preferred to it. The declaration must be visible
// wherever a pointer to T is loaded: without it the default would be chosen with no diagnostic for
// a default-constructible class, and the pending note that the construct macros below add after
// construction would be skipped. On entry `object` points at raw storage, so a body has to run
// placement new before it touches any member.
#define QUENDAL_SER_DECLARE_CONSTRUCT(T)                                                                     \
    template <class Archive> void load_construct_data(Archive& ar, T* object, const unsigned int version);

// The expansions carry no semicolon because the generated declarations end in their own. Lists of
// classes that pointers may create are expanded twice, once per function; the member lists get
// `serialize` alone, since a member already exists inside its holder when it is loaded and nothing
// has to construct it. Nested names such as ispy::Object::DragData or ispy::Level::lvlTimer cannot
// be forward declared from outside, so the headers defining their enclosing classes must come
// before this point. The order of the expansions does not matter, as each declares an independent
// overload, but all must precede the #undef lines below.
QUENDAL_SER_POINTER_CLASSES(QUENDAL_SER_DECLARE_SERIALIZE)
QUENDAL_SER_MEMBER_CLASSES(QUENDAL_SER_DECLARE_SERIALIZE)
QUENDAL_SER_POINTER_CLASSES(QUENDAL_SER_DECLARE_CONSTRUCT)
QUENDAL_SER_SCENE_CLASSES(QUENDAL_SER_DECLARE_SERIALIZE)
QUENDAL_SER_SCENE_CLASSES(QUENDAL_SER_DECLARE_CONSTRUCT)
QUENDAL_SER_STATE_CLASSES(QUENDAL_SER_DECLARE_SERIALIZE)
QUENDAL_SER_STATE_CLASSES(QUENDAL_SER_DECLARE_CONSTRUCT)
QUENDAL_SER_STATE_MEMBER_CLASSES(QUENDAL_SER_DECLARE_SERIALIZE)
QUENDAL_SER_DECLARE_SERIALIZE(ispy::EffectLayer::Scroller)
QUENDAL_SER_DECLARE_SERIALIZE(ispy::Shaker)
QUENDAL_SER_LEVEL_CLASSES(QUENDAL_SER_DECLARE_SERIALIZE)
QUENDAL_SER_LEVEL_CLASSES(QUENDAL_SER_DECLARE_CONSTRUCT)
QUENDAL_SER_DECLARE_SERIALIZE(ispy::Level::lvlTimer)

// The effector effects' common part, one body over the eight effector classes.
template <class Archive, class E>
void serialize(Archive& ar, ispy::EffectorEffect<E>& effect, const unsigned int version);

#undef QUENDAL_SER_DECLARE_SERIALIZE
#undef QUENDAL_SER_DECLARE_CONSTRUCT

} // namespace boost::serialization

// Version 1 of the level added its sublocation block.
BOOST_CLASS_VERSION(ispy::Level, 1)
// The task list's version 1 holds its tasks; a stored version 0 holds nothing.
BOOST_CLASS_VERSION(ispy::ISpyTaskShower, 1)

// For the declaration units: the bodies of T for the six archives.
#define QUENDAL_SER_INSTANTIATE_SERIALIZE(T)                                                                 \
    namespace boost::serialization {                                                                         \
    template void serialize<boost::archive::xml_oarchive>(boost::archive::xml_oarchive&, T&,                 \
                                                          const unsigned int);                               \
    template void serialize<boost::archive::xml_iarchive>(boost::archive::xml_iarchive&, T&,                 \
                                                          const unsigned int);                               \
    template void serialize<boost::archive::text_oarchive>(boost::archive::text_oarchive&, T&,               \
                                                           const unsigned int);                              \
    template void serialize<boost::archive::text_iarchive>(boost::archive::text_iarchive&, T&,               \
                                                           const unsigned int);                              \
    template void serialize<boost::archive::binary_oarchive>(boost::archive::binary_oarchive&, T&,           \
                                                             const unsigned int);                            \
    template void serialize<boost::archive::binary_iarchive>(boost::archive::binary_iarchive&, T&,           \
                                                             const unsigned int);                            \
    }

#define QUENDAL_SER_INSTANTIATE_CONSTRUCT(T)                                                                 \
    namespace boost::serialization {                                                                         \
    template void load_construct_data<boost::archive::xml_iarchive>(boost::archive::xml_iarchive&, T*,       \
                                                                    const unsigned int);                     \
    template void load_construct_data<boost::archive::text_iarchive>(boost::archive::text_iarchive&, T*,     \
                                                                     const unsigned int);                    \
    template void load_construct_data<boost::archive::binary_iarchive>(boost::archive::binary_iarchive&, T*, \
                                                                       const unsigned int);                  \
    }

// The construct function of a scene class: its default construction, noted as not yet held
// under its base (the effect base or the layer base), with the deleter of that base.
#define QUENDAL_SER_SCENE_CONSTRUCT(T, Base)                                                                 \
    namespace boost::serialization {                                                                         \
    template <class Archive> void load_construct_data(Archive&, T* object, const unsigned int) {             \
        ::new (object) T();                                                                                  \
        quendal::ser::notePendingObject<Base>(object);                                                       \
    }                                                                                                        \
    }                                                                                                        \
    QUENDAL_SER_INSTANTIATE_CONSTRUCT(T)

// The usual construct function: the class's default construction, noted as not yet held.
#define QUENDAL_SER_DEFAULT_CONSTRUCT(T)                                                                     \
    namespace boost::serialization {                                                                         \
    template <class Archive> void load_construct_data(Archive&, T* object, const unsigned int) {             \
        ::new (object) T();                                                                                  \
        quendal::ser::notePending(object);                                                                   \
    }                                                                                                        \
    }                                                                                                        \
    QUENDAL_SER_INSTANTIATE_CONSTRUCT(T)

// Registers T's type record, declaration and base relations and, for an exported class, its
// key with the pointer savers and loaders of the six archives. Idempotent.
#define QUENDAL_SER_REGISTER(T)                                                                              \
    boost::serialization::singleton<                                                                         \
        boost::archive::detail::extra_detail::guid_initializer<T>>::get_mutable_instance()                   \
        .export_guid();
