#pragma once

// The action keys of the zoom, the pet actions and "changegroup" (registerSceneKeys calls
// this in its fixed order).

namespace ispy {

void registerZoomPetAndGroupActions();

} // namespace ispy
