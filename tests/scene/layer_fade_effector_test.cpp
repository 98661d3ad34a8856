// The layer fade: the alpha over its window, the layer's flags during and after it, and the
// active flag coming back however the fade ends.

#include "scene/layer.h"
#include "scene/layer_fade_effector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using graphic::EffectorPtr;

int alphaOf(const ispy::Layer& layer) {
    return layer.Graphic->mColor.mAlpha;
}

EffectorPtr addFade(ispy::Layer& layer, float start, float end, bool visibleAfter) {
    EffectorPtr fade(new ispy::LayerFadeEffector(&layer, start, end, visibleAfter));
    layer.Graphic->addEffector(fade);
    return fade;
}

} // namespace

TEST(LayerFade, AWindowBelowOneHundredthIsAppliedAtOnceLeavingActiveAlone) {
    struct Case {
        float start, end;
        bool visibleAfter, active;
        int alpha;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false, true, 0},
        {0.5f, 0.509f, true, false, 255},
        {1.0f, 0.995f, false, false, 0}, // a reversed window is as short
    };
    for (const Case& c : cases) {
        ispy::Layer layer;
        layer.Visible = !c.visibleAfter;
        layer.Active = c.active;
        layer.Graphic->setAlpha(128);
        EffectorPtr fade(new ispy::LayerFadeEffector(&layer, c.start, c.end, c.visibleAfter));
        EXPECT_TRUE(fade->isFinished());
        EXPECT_EQ(alphaOf(layer), c.alpha);
        EXPECT_EQ(layer.Visible, c.visibleAfter);
        EXPECT_EQ(layer.Active, c.active);
        layer.Graphic->addEffector(fade);
        layer.Graphic->update(0.01f);
        EXPECT_TRUE(layer.Graphic->mEffectors.empty());
        EXPECT_EQ(alphaOf(layer), c.alpha);
        EXPECT_EQ(layer.Active, c.active);
    }
}

TEST(LayerFade, VisibleAndInactiveWhileFadingThenTheRequestedStateAndActiveBack) {
    // A fade out of a visible, active layer.
    ispy::Layer out;
    addFade(out, 0.0f, 1.0f, false);
    EXPECT_FALSE(out.Active);
    out.Graphic->update(0.5f);
    EXPECT_TRUE(out.Visible);
    EXPECT_FALSE(out.Active);
    EXPECT_NEAR(alphaOf(out), 127, 1);
    out.Graphic->update(0.6f);
    EXPECT_EQ(alphaOf(out), 0);
    EXPECT_FALSE(out.Visible);
    EXPECT_TRUE(out.Active);
    EXPECT_TRUE(out.Graphic->mEffectors.empty());

    // A fade in of a hidden layer starts transparent and visible at construction.
    ispy::Layer in;
    in.Visible = false;
    in.Graphic->setAlpha(200);
    addFade(in, 1.0f, 2.0f, true);
    EXPECT_TRUE(in.Visible);
    EXPECT_EQ(alphaOf(in), 0);
    EXPECT_FALSE(in.Active);
    // Hidden again before the window opens: the first step inside shows it transparent.
    in.Visible = false;
    in.Graphic->setAlpha(90);
    in.Graphic->update(1.25f);
    EXPECT_TRUE(in.Visible);
    EXPECT_NEAR(alphaOf(in), 63, 1);
    in.Graphic->update(1.0f);
    EXPECT_EQ(alphaOf(in), 255);
    EXPECT_TRUE(in.Visible);
    EXPECT_TRUE(in.Active);

    // A layer that was inactive before the fade stays inactive after it.
    ispy::Layer inactive;
    inactive.Active = false;
    addFade(inactive, 0.0f, 0.5f, false);
    inactive.Graphic->update(1.0f);
    EXPECT_FALSE(inactive.Visible);
    EXPECT_FALSE(inactive.Active);

    // Explicit alphas (the object fade): from the present alpha.
    ispy::Layer object;
    object.Graphic->setAlpha(100);
    object.Graphic->addEffector(
        EffectorPtr(new ispy::LayerFadeEffector(&object, 0.0f, 1.0f, true, 100.0f, 255.0f)));
    object.Graphic->update(0.5f);
    EXPECT_NEAR(alphaOf(object), 177, 1);
    object.Graphic->update(1.0f);
    EXPECT_EQ(alphaOf(object), 255);
    EXPECT_TRUE(object.Active);
}

TEST(LayerFade, ActiveComesBackWhenTheFadeIsRemovedOrStoppedEarly) {
    // Replaced by another effector (a picture switch sets one effector).
    ispy::Layer replaced;
    addFade(replaced, 0.0f, 1.0f, false);
    replaced.Graphic->update(0.3f);
    replaced.Graphic->setEffector(EffectorPtr(new graphic::AlphaEffector(0.0f, 1.0f, false, 255.0f, 0.0f)));
    EXPECT_TRUE(replaced.Active);
    EXPECT_TRUE(replaced.Visible); // no final step: only the flag comes back

    // Stopped without finishing: the effectors end where they stand.
    ispy::Layer stopped;
    addFade(stopped, 0.0f, 1.0f, false);
    stopped.Graphic->update(0.3f);
    stopped.stopEffects(false);
    EXPECT_TRUE(stopped.Active);
    EXPECT_TRUE(stopped.Visible);

    // Stopped with finishing: run to the end.
    ispy::Layer finished;
    addFade(finished, 0.0f, 1.0f, false);
    finished.stopEffects(true);
    EXPECT_TRUE(finished.Active);
    EXPECT_FALSE(finished.Visible);
    EXPECT_EQ(alphaOf(finished), 0);

    // Removed by hand.
    ispy::Layer removed;
    const EffectorPtr fade = addFade(removed, 0.0f, 1.0f, false);
    removed.Graphic->removeEffector(fade);
    EXPECT_FALSE(removed.Active); // still held here
    EXPECT_TRUE(static_cast<ispy::LayerFadeEffector*>(fade.get())->holdsActive());
}

TEST(LayerFade, OverlappingFadesRestoreTheFirstSavedFlagWhenTheLastEnds) {
    ispy::Layer layer;
    EffectorPtr first(new ispy::LayerFadeEffector(&layer, 0.0f, 1.0f, false));
    EffectorPtr second(new ispy::LayerFadeEffector(&layer, 0.0f, 2.0f, true));
    EXPECT_FALSE(layer.Active);
    first.reset(); // removed before its end
    EXPECT_FALSE(layer.Active);
    layer.Graphic->addEffector(second);
    second.reset();
    layer.Graphic->update(1.0f);
    EXPECT_FALSE(layer.Active);
    layer.Graphic->update(1.0f);
    EXPECT_TRUE(layer.Active);
    EXPECT_TRUE(layer.Visible);

    // Both ending at once by finishing, in either order, leave the first saved flag.
    ispy::Layer inactive;
    inactive.Active = false;
    addFade(inactive, 0.0f, 1.0f, true);
    addFade(inactive, 0.0f, 0.5f, true);
    inactive.Graphic->update(0.75f);
    EXPECT_FALSE(inactive.Active);
    inactive.Graphic->update(0.5f);
    EXPECT_FALSE(inactive.Active);
    EXPECT_TRUE(inactive.Visible);

    // A later fade after all have ended saves afresh.
    inactive.Active = true;
    addFade(inactive, 0.0f, 1.0f, false);
    inactive.Graphic->update(1.0f);
    EXPECT_TRUE(inactive.Active);
}

TEST(LayerFade, AGraphicOutlivingItsLayerDropsTheFadeWithoutTouchingTheLayer) {
    graphic::GraphicPtr kept;
    EffectorPtr fade;
    {
        ispy::Layer layer;
        fade = addFade(layer, 0.0f, 1.0f, false);
        kept = layer.Graphic;
    }
    EXPECT_EQ(static_cast<ispy::LayerFadeEffector*>(fade.get())->layer(), nullptr);
    kept->update(2.0f); // finishes without a layer
    EXPECT_EQ(kept->mColor.mAlpha, 0);
    fade.reset();
    kept.reset();
}
