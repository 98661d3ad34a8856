#pragma once

// ispy::NullLayer: a layer that draws nothing and is never hit by a point. The level ends its
// z-order with one named "[top]", the anchor for layers inserted at the top.

#include "scene/layer.h"

#include <string>

namespace ispy {

class NullLayer : public Layer {
public:
    explicit NullLayer(const std::string& name = std::string()) {
        mName = name;
        Draw = false;
    }

    [[nodiscard]] bool hitTest(int x, int y) override { return false; }
    [[nodiscard]] ImagePtr getImage() override { return {}; }
};

} // namespace ispy
