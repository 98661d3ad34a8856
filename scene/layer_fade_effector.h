#pragma once

// ispy::LayerFadeEffector: an alpha fade of a layer's graphic that also keeps the layer's
// flags right. While it runs the layer is visible and takes no clicks (`Active` cleared);
// when it ends the layer's `Visible` becomes the requested value. The `Active` flag is given
// back however the fade ends: finished, removed from the graphic, or destroyed. With several
// fades on one layer at once, the flag saved by the first comes back when the last one ends.
//
// Add it to the layer's own graphic (graphic::Graphic::addEffector). Its clone is a plain
// alpha effector.

#include "effects/effectors.h"

#include <memory>

namespace quendal::ser {
struct Access;
}

namespace ispy {

class Layer;
struct LayerFadeHold;

class LayerFadeEffector : public graphic::AlphaEffector {
public:
    // A fade in (0 -> 255) when visibleAfter, else a fade out (255 -> 0), over [start, end]
    // seconds.
    LayerFadeEffector(Layer* layer, float start, float end, bool visibleAfter);
    // The same with explicit alphas.
    LayerFadeEffector(Layer* layer, float start, float end, bool visibleAfter, float fromAlpha,
                      float toAlpha);
    // Gives the layer's `Active` flag back when the fade ended before its finish.
    ~LayerFadeEffector() override;
    LayerFadeEffector(const LayerFadeEffector&) = delete;
    LayerFadeEffector& operator=(const LayerFadeEffector&) = delete;

    // A fade that waited while the layer was hidden starts from transparent and shows it.
    void onStart() override;
    // The layer's `Visible` becomes visible-after; `Active` comes back.
    void onFinish() override;

    [[nodiscard]] bool visibleAfter() const { return mVisibleAfter; }
    // The layer, or null once it has been deleted.
    [[nodiscard]] Layer* layer() const;
    // Whether this fade still holds the layer's `Active` flag cleared.
    [[nodiscard]] bool holdsActive() const { return mHolding; }

private:
    friend struct quendal::ser::Access;

    // Gives up this fade's hold; the last hold of the layer restores the saved flag.
    void release();

    bool mVisibleAfter = false;
    std::shared_ptr<LayerFadeHold> mHold;
    bool mHolding = false;
};

} // namespace ispy
