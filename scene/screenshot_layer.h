#pragma once

// ispy::ScreenShotLayer (class key "screenshot"): a spec layer that shows a capture of the
// screen, taken when it is first drawn visible.

#include "scene/spec_layer.h"

namespace ispy {

class ScreenShotLayer : public SpecLayer {
public:
    // The layer is loaded by loadInLevel, which reads no graphic: it gets its capture here.
    ScreenShotLayer();
    // A capture of the screen box-blurred with radius 1 and not darkened (divisor 1).
    [[nodiscard]] graphic::GraphicPtr loadGraphic(const XmlNode& node) override;
};

} // namespace ispy
