/*
 * Creates the process's one save and load table on first use.
 */
#include "hidden_object/scene_state_seam.h"

SceneStateSeam& sceneStateSeam() {
    static SceneStateSeam seam;
    return seam;
}
