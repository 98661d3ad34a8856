// The spotlight: the eased move, the pulse, the spot factors and what it draws.

#include "story/tutorial/tooltip_shadow_widget.h"

#include "effects/particle_system.h"
#include "render/graphics/graphics.h"
#include "tests/story/tutorial/tutorial_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using tutorial_test::TutorialTest;

class ShadowTest : public TutorialTest {
protected:
    // A shadow from that "spotlight" element.
    ToolTipShadowWidget& shadow(const std::string& spotlight) {
        mShadow = std::make_unique<ToolTipShadowWidget>(nullptr);
        mShadow->load(element(spotlight, "spotlight"));
        return *mShadow;
    }
    std::unique_ptr<ToolTipShadowWidget> mShadow;
};

TEST_F(ShadowTest, SpotMovesOnTheEaseThenPulses) {
    ToolTipShadowWidget& s = shadow(R"(<spotlight anim_time="1" pulse_time="0.5" pulse_scale="2"/>)");
    s.setSpot(0, 0, 100, 100);
    s.setSpot(100, 200, 300, 400); // previous (0, 0, 100, 100)
    struct Case {
        float elapsed;
        Kit::Rect spot;
    };
    const double half = 1.0 - std::cos(0.5 * 3.14159265358979 / 2.0); // 0.29289…
    const Case kCases[] = {
        {0.0f, {0, 0, 100, 100}},
        {0.5f,
         {static_cast<int>(100 * half), static_cast<int>(200 * half), static_cast<int>(100 + 200 * half),
          static_cast<int>(100 + 300 * half)}},
        {1.0f, {100, 200, 300, 400}}, // k = 0, f = 0: s = 1
        {1.25f, {25, 100, 450, 600}}, // k = 0 (even), t = 0.5: s = 1.5
        {1.75f, {25, 100, 450, 600}}, // k = 1 (odd), t = 1 − 0.5
        {1.6f, {-20, 40, 540, 720}},  // k = 1, f = 0.2, t = 0.8: s = 1.8
        {2.1f, {70, 160, 360, 480}},  // k = 2 (even), f = 0.2: s = 1.2
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.elapsed);
        s.mElapsed = c.elapsed;
        const Kit::Rect r = s.currentSpot();
        EXPECT_NEAR(r.mX, c.spot.mX, 1);
        EXPECT_NEAR(r.mY, c.spot.mY, 1);
        EXPECT_NEAR(r.mWidth, c.spot.mWidth, 1);
        EXPECT_NEAR(r.mHeight, c.spot.mHeight, 1);
    }
}

TEST_F(ShadowTest, NoPulseWithoutAPositivePulseTime) {
    for (const char* time : {"0", "-1", "nan"}) {
        SCOPED_TRACE(time);
        ToolTipShadowWidget& s =
            shadow(std::string(R"(<spotlight anim_time="0.5" pulse_scale="3" pulse_time=")") + time + "\"/>");
        s.setSpot(10, 20, 30, 40);
        for (const float t : {0.5f, 0.7f, 5.0f}) {
            s.mElapsed = t;
            EXPECT_EQ(s.currentSpot(), Kit::Rect(10, 20, 30, 40));
        }
    }
}

TEST_F(ShadowTest, SpotFactorsAndDefaults) {
    ToolTipShadowWidget& s = shadow(R"(<spotlight image="tut/spot.png" real_w="8" real_h="0"/>)");
    EXPECT_FLOAT_EQ(s.mSpotScaleX, 2.0f);
    EXPECT_FLOAT_EQ(s.mSpotScaleY, 1.0f); // a non-positive real size gives 1
    EXPECT_EQ(s.mShadowColor, Kit::Color(0, 0, 0, 128));
    ToolTipShadowWidget defaults(nullptr);
    defaults.load(XmlNode());
    EXPECT_FLOAT_EQ(defaults.animTime(), 1.0f);
    EXPECT_FLOAT_EQ(defaults.mParticlePulseScale, 1.0f);
}

// Bands of the spot image's corner colour around the stretched image, its transparent middle
// leaving the spot clear; the outline placed once the move is over, scaled by
// particle_pulse_scale × pulse_scale.
TEST_F(ShadowTest, DrawsBandsTheSpotImageAndPlacesTheOutline) {
    ToolTipShadowWidget& s = shadow(R"(<spotlight image="tut/spot.png" real_w="8" real_h="8" anim_time="0.5"
        pulse_time="0.4" pulse_scale="1.5" particle_pulse_scale="2">
        <particles_highlight path="tut/spark.ps" particles_highlight_mutliply="1"/></spotlight>)");
    s.setSpot(100, 100, 40, 40);
    s.mElapsed = 0.2f;
    auto canvas = interface_test::makeImage(1024, 768, 0xFFFFFFFFu);
    {
        Kit::Graphics g(canvas.get());
        s.mElapsed = 0.5f; // the move has ended: spot (100, 100, 40, 40), image (80, 80, 80, 80)
        s.Draw(&g);
    }
    const auto isShadow = [&](int x, int y) { return interface_test::pixelAt(*canvas, x, y) != 0xFFFFFFFFu; };
    EXPECT_TRUE(isShadow(10, 10));    // above
    EXPECT_TRUE(isShadow(500, 700));  // below
    EXPECT_TRUE(isShadow(40, 120));   // left
    EXPECT_TRUE(isShadow(900, 120));  // right
    EXPECT_TRUE(isShadow(85, 85));    // the image's own dark border
    EXPECT_FALSE(isShadow(120, 120)); // its transparent middle: the spot
    ASSERT_TRUE(s.mParticlesPlaced);
    // 40 × 1.5 × 2 = 120 about the centre (120, 120): (60, 60, 120, 120).
    const auto& points = s.mOutline.particles->getSystem()->emitters().front()->spawnPoints();
    ASSERT_EQ(points.size(), 480u);
    EXPECT_EQ(points.front(), (SpawnPoint{60, 60}));
    EXPECT_EQ(points.back(), (SpawnPoint{180, 179}));

    // A new spot restarts the outline, placed again once the next move ends.
    s.setSpot(0, 0, 10, 10);
    s.Update();
    EXPECT_FALSE(s.mParticlesPlaced);
}

} // namespace
