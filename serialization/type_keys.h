#pragma once

// The persistent class names (type keys) of the classes saved through pointers to a base,
// all 71 of them. A key selects the class, and its construct function, when a pointer is
// loaded. The keys follow no single rule and are spelled as stored archives spell them:
// "graphic_Graphic" is the animated image graphic, not the graphic base. A key takes effect
// only where a declaration unit implements its class's export (BOOST_CLASS_EXPORT_IMPLEMENT)
// and registers it.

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
#include "hidden_object/ispy_task_shower.h"
#include "scene/action.h"
#include "scene/composite_group_effect.h"
#include "scene/effect_actions.h"
#include "scene/effect_layer.h"
#include "scene/effector_effects.h"
#include "scene/embedded_ispy.h"
#include "scene/idle_wrappers.h"
#include "scene/layer.h"
#include "scene/layer_fade_effector.h"
#include "scene/layer_group.h"
#include "scene/layer_text_effect.h"
#include "scene/level.h"
#include "scene/null_layer.h"
#include "scene/scroll_effect.h"
#include "scene/self_clocked_effects.h"
#include "scene/shake_effect.h"
#include "scene/spec_layer.h"
#include "scene/sublocation_base.h"
#include "story/dialogs/mega_scale_effector.h"
#include "story/tutorial/tutorial_model.h"

#include <boost/serialization/export.hpp>

// The task list, the tutorial, levels, sublocations, layers and actions.
BOOST_CLASS_EXPORT_KEY2(ispy::ISpyTaskShower, "IspyTaskShower")
BOOST_CLASS_EXPORT_KEY2(ispy::ISpyTaskShower::TaskData, "IspyTaskShower_TaskData")
BOOST_CLASS_EXPORT_KEY2(tutorial::Sequence, "tutorial_Sequence")
BOOST_CLASS_EXPORT_KEY2(tutorial::FrameBase, "tutorial_FrameBase")
BOOST_CLASS_EXPORT_KEY2(tutorial::Condition, "tutorial_Condition")
BOOST_CLASS_EXPORT_KEY2(ispy::Level, "ispy_Level")
BOOST_CLASS_EXPORT_KEY2(ispy::SubLocationBase, "ispySublocationBase")
BOOST_CLASS_EXPORT_KEY2(ispy::EmbeddedISpy, "ispyEmbeddedIspy")
BOOST_CLASS_EXPORT_KEY2(ispy::Layer, "ispy_Layer")
BOOST_CLASS_EXPORT_KEY2(ispy::EffectLayer, "ispy_EffectLayer")
BOOST_CLASS_EXPORT_KEY2(ispy::SpecLayer, "ispy_SpecLayer")
BOOST_CLASS_EXPORT_KEY2(ispy::NullLayer, "ispy_NullLayer")
BOOST_CLASS_EXPORT_KEY2(ispy::LayerGroup, "ispy_LayerGroup")
BOOST_CLASS_EXPORT_KEY2(ispy::Action, "ispy_Action")
BOOST_CLASS_EXPORT_KEY2(ispy::StartEffectAction, "ispy_StartEffectAction")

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

// Level effects and their effectors.
BOOST_CLASS_EXPORT_KEY2(ispy::LayerFadeEffector, "ispy_LayerFadeEffector")
BOOST_CLASS_EXPORT_KEY2(ispy::ShakeEffector, "ispy_ShakeEffector")
BOOST_CLASS_EXPORT_KEY2(ispy::EffectIdleWrapper, "ispy_EffectIdleWrapper")
BOOST_CLASS_EXPORT_KEY2(ispy::GroupIdleWrapper, "ispy_GroupIdleWrapper")
BOOST_CLASS_EXPORT_KEY2(ispy::MoveEffect, "ispy_MoveEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::RotateEffect, "ispy_RotateEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::EnhancedMoveEffect, "ispy_enhancedMoveEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::SplineMoveEffect, "ispy_SplineMoveEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::ScaleEffect, "ispy_ScaleEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::AlphaEffect, "ispy_AlphaEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::VisibilityEffect, "ispy_VisibilityEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::SoundEffect, "ispy_SoundEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::AnimateEffect, "ispy_AnimateEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::CompositeEffect, "ispy_CompositeEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::ShakeEffect, "ispy_ShakeEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::ScrollEffect, "ispy_ScrollEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::ParticleEffect, "ispy_ParticleEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::CursorChangeEffect, "ispy_CursorChangeEffect")
BOOST_CLASS_EXPORT_KEY2(ispy::GroupScrollHelper, "ispy_GroupScrollHelper")
BOOST_CLASS_EXPORT_KEY2(ispy::CompositeEffectOnGraphicBase, "ispy_CompositeEffectOnGraphicBase")
BOOST_CLASS_EXPORT_KEY2(ispy::CompositeEffectOnObject, "ispy_CompositeEffectOnObject")
BOOST_CLASS_EXPORT_KEY2(ispy::CompositeEffectOnLayer, "ispy_CompositeEffectOnLayer")
BOOST_CLASS_EXPORT_KEY2(ISpyLayerTextEffect, "ISpyLayerTextEffect")
