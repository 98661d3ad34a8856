#pragma once

// The persistent class names (type keys) of the classes saved through pointers to a base.
// A key selects the class, and its construct function, when a pointer is loaded. The keys
// follow no single rule and are spelled as stored archives spell them: "graphic_Graphic" is
// the animated image graphic, not the graphic base.

#include "serialization/archives.h"

#include "effects/animated_image_graphic.h"
#include "effects/composite_effector.h"
#include "effects/effector.h"
#include "effects/effectors.h"
#include "effects/graphic.h"
#include "effects/image_graphics.h"
#include "effects/move_along_spline_effector.h"
#include "effects/particle_effector.h"
#include "effects/rope.h"
#include "effects/text_graphics.h"
#include "effects/time_modifiers.h"
#include "story/dialogs/mega_scale_effector.h"

#include <boost/serialization/export.hpp>

// Time modifiers.
BOOST_CLASS_EXPORT_KEY2(graphic::modifiers::BaseModifier, "graphic_BaseModifier")
BOOST_CLASS_EXPORT_KEY2(graphic::modifiers::SinExpand, "graphic_SinExpand")
BOOST_CLASS_EXPORT_KEY2(graphic::modifiers::SinDiminish, "graphic_SinDiminish")
BOOST_CLASS_EXPORT_KEY2(graphic::modifiers::FullArc, "graphic_FullArc")
BOOST_CLASS_EXPORT_KEY2(graphic::modifiers::InvFullArc, "graphic_InvFullArc")

// Effectors.
BOOST_CLASS_EXPORT_KEY2(graphic::Effector, "graphic_Effector")
BOOST_CLASS_EXPORT_KEY2(graphic::AlphaEffector, "graphic_AlphaEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::FloatEffector, "graphic_FloatEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::EffectorWithTimeModifier, "graphic_TimeModEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::MoveEffector, "graphic_MoveEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::MoveAlongSplineEffector, "graphic_SplineMoveEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::RelativeMoveEffector, "graphic_RelMoveEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::OffsetEffector, "graphic_OffsetEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::RelativeRotateEffector, "graphic_RelRotateEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::RotateEffector, "graphic_RotateEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::ScaleEffector, "graphic_ScaleEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::ScaleAdvEffector, "graphic_ScaleAdvEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::AlphaEffectorEx, "graphic_AlphaEffectorEx")
BOOST_CLASS_EXPORT_KEY2(graphic::ColorizeEffector, "graphic_ColorizeEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::BlinkEffector, "graphic_BlinkEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::MegaScaleEffector, "graphic_MegaScaleEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::AnimationEffector, "graphic_AnimationEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::CompositeEffector, "graphic_CompositeEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::SoundEffector, "graphic_SoundEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::AnchorEffector, "graphic_AnchorEffector")
BOOST_CLASS_EXPORT_KEY2(graphic::ParticleEffector, "graphic_ParticleEffector")

// Graphics.
BOOST_CLASS_EXPORT_KEY2(graphic::SharedImageGraphic, "graphic_SharedImageGraphic")
BOOST_CLASS_EXPORT_KEY2(graphic::ImageGraphic, "graphic_ImageGraphic")
BOOST_CLASS_EXPORT_KEY2(graphic::AnimatedImageGraphic, "graphic_Graphic")
BOOST_CLASS_EXPORT_KEY2(graphic::MetaGraphic, "graphic_MetaGraphic")
BOOST_CLASS_EXPORT_KEY2(graphic::ScaledImageText, "graphic_ScaledText")
BOOST_CLASS_EXPORT_KEY2(graphic::ScaledMultilineImageText, "graphic_ScaledMultiLineText")
BOOST_CLASS_EXPORT_KEY2(graphic::Rope, "graphic_Rope")
