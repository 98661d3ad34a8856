#pragma once

// Fixtures shared by the scene tests.

#include "scene/effect.h"

#include <vector>

namespace scene_test {

// Records the calls a layer makes on an effect; finished unless told otherwise.
class RecordingEffect : public ispy::Effect {
public:
    void update(float dt) override { mUpdated += dt; }
    [[nodiscard]] bool isFinished() override { return mFinished; }
    void finish() override { ++mFinishes; }
    void terminate(bool finish, graphic::Graphic* graphic) override {
        mTerminations.push_back(finish);
        mTerminatedWith = graphic;
    }

    bool mFinished = true;
    float mUpdated = 0;
    int mFinishes = 0;
    std::vector<bool> mTerminations;
    graphic::Graphic* mTerminatedWith = nullptr;
};

} // namespace scene_test
