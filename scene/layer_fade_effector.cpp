/*
 * Ties an alpha fade to its layer's Visible and Active flags. The constructor shows the layer and
 * clears Active, onFinish sets the final visibility, and release gives Active back. Fades on one
 * layer share a LayerFadeHold that counts them and keeps the saved flag.
 */
#include "scene/layer_fade_effector.h"

#include "scene/layer.h"

#include <algorithm>
#include <cmath>

namespace ispy {

namespace {

constexpr float kInstantWindow = 0.01f;

// Alpha drops to 0 before the layer becomes visible, so it never appears at its old opacity. A
// layer already visible keeps its alpha.
void showTransparent(Layer& layer) {
    if (layer.Visible) return;
    if (layer.Graphic) layer.Graphic->setAlpha(0);
    layer.Visible = true;
}

} // namespace

LayerFadeEffector::LayerFadeEffector(Layer* layer, float start, float end, bool visibleAfter)
    : LayerFadeEffector(layer, start, end, visibleAfter, visibleAfter ? 0.0f : 255.0f,
                        visibleAfter ? 255.0f : 0.0f) {}

LayerFadeEffector::LayerFadeEffector(Layer* layer, float start, float end, bool visibleAfter, float fromAlpha,
                                     float toAlpha)
    : AlphaEffector(start, end, false, fromAlpha, toAlpha), mVisibleAfter(visibleAfter) {
    if (layer == nullptr) return;
    if (!layer->mFadeHold) {
        layer->mFadeHold = std::make_shared<LayerFadeHold>();
        layer->mFadeHold->mLayer = layer;
    }
    mHold = layer->mFadeHold;

    if (std::fabs(end - start) < kInstantWindow) {
        // Too short to show: applied at once and already finished; `Active` stays as it is.
        if (layer->Graphic) layer->Graphic->setAlpha(static_cast<int>(toAlpha));
        layer->Visible = visibleAfter;
        mActive = false;
        mElapsed = std::max(start, end);
        return;
    }
    showTransparent(*layer);
    // Only the first fade saves the flag; a second would read the false set by the first. With two
    // fades on an active layer, true is saved once and returns when the count falls from 2 to 0.
    if (mHold->mFades++ == 0) mHold->mSavedActive = layer->Active;
    layer->Active = false;
    mHolding = true;
}

LayerFadeEffector::~LayerFadeEffector() {
    release();
}

Layer* LayerFadeEffector::layer() const {
    return mHold ? mHold->mLayer : nullptr;
}

void LayerFadeEffector::onStart() {
    if (Layer* target = layer()) showTransparent(*target);
}

void LayerFadeEffector::onFinish() {
    if (Layer* target = layer()) target->Visible = mVisibleAfter;
    release();
}

// Runs from both onFinish and the destructor; mHolding makes the second call do nothing, so the
// count drops once per fade.
void LayerFadeEffector::release() {
    if (!mHolding) return;
    mHolding = false;
    if (--mHold->mFades == 0 && mHold->mLayer != nullptr) mHold->mLayer->Active = mHold->mSavedActive;
}

} // namespace ispy
