#pragma once

// Start-up registration of the declarations: each declaration unit registers its classes
// (type record, declaration, base relations) and its exported classes' keys with their
// pointer savers and loaders for the six archives. app/'s registerGameFeatures calls them;
// the call also keeps each unit in the link.

namespace quendal::ser {

// The effector base, its time window and the time modifiers.
void registerEffectorBaseKeys();
// The nineteen effectors and the spline.
void registerEffectorKeys();
// The graphics and the frame animation.
void registerGraphicKeys();
// The level effects, the shake and layer-fade effectors and the scroll effect's helper.
void registerLevelEffectKeys();
// The composite-on effects and the layer text.
void registerTextEffectKeys();
// The layer, effect, special, null and group layers.
void registerLayerKeys();
// The level, the sublocation base and the embedded level.
void registerLevelKeys();
// The action base and the start-effect action (the objects, flags and their records have no key).
void registerObjectKeys();
// The tutorial's sequence, frame and condition (the scene button has no key).
void registerTutorialKeys();
// The task list and its records.
void registerTaskShowerKeys();

} // namespace quendal::ser
