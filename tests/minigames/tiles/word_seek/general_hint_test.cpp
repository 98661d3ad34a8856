// The hint spotlight on the headless application: its time, its fades, the mask's pixels with
// the frame drawn into each spot, clipping at the screen's edges, and the listener.

#include "minigames/tiles/word_seek/general_hint.h"

#include "effects/particle_system.h"
#include "effects/prerender_graphic.h"
#include "render/images/memory_image.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct CountingListener : GeneralHintListener {
    void onGeneralHintHidden() override { ++hidden; }
    int hidden = 0;
};

class GeneralHintTest : public board_test::BoardTest {
protected:
    static std::uint32_t pixel(const GeneralHint& hint, int x, int y) {
        const Kit::MemoryImage& image = *hint.surface().mImage;
        return const_cast<Kit::MemoryImage&>(image).GetBits()[static_cast<std::size_t>(y) * image.mWidth + x];
    }
    static void run(GeneralHint& hint, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i)
            hint.update(0.01f);
    }
};

TEST_F(GeneralHintTest, ShowsForItsDurationAndFadesInAndOut) {
    CountingListener listener;
    GeneralHint hint(&listener, 3.0f);
    EXPECT_EQ(hint.surface().mImage->mWidth, 1024);
    EXPECT_EQ(hint.surface().mImage->mHeight, 768);
    EXPECT_EQ(hint.graphicAlpha(), 0.0f);
    ASSERT_NE(hint.getParticles(), nullptr);
    EXPECT_TRUE(hint.getParticles()->isStopped());

    hint.rects = {Kit::Rect(100, 100, 60, 20)};
    hint.show();
    EXPECT_TRUE(hint.isShown());
    EXPECT_FALSE(hint.getParticles()->isStopped());
    run(hint, 0.25f);
    EXPECT_NEAR(hint.graphicAlpha(), 127.0f, 6.0f);
    run(hint, 0.26f);
    EXPECT_EQ(hint.graphicAlpha(), 255.0f);
    run(hint, 2.44f);
    EXPECT_TRUE(hint.isShown());
    EXPECT_EQ(listener.hidden, 0);
    run(hint, 0.06f);
    EXPECT_FALSE(hint.isShown());
    EXPECT_EQ(listener.hidden, 1);
    EXPECT_TRUE(hint.getParticles()->isStopped());
    run(hint, 0.25f);
    EXPECT_NEAR(hint.graphicAlpha(), 127.0f, 6.0f);
    run(hint, 0.26f);
    EXPECT_EQ(hint.graphicAlpha(), 0.0f);
    hint.hide();
    EXPECT_EQ(listener.hidden, 1) << "hidden once";
}

TEST_F(GeneralHintTest, AnEarlyHideFadesOutAndTellsTheListenerOnce) {
    CountingListener listener;
    GeneralHint hint(&listener, 3.0f);
    hint.rects = {Kit::Rect(10, 10, 20, 20)};
    hint.show();
    run(hint, 1.0f);
    hint.hide();
    hint.hide();
    EXPECT_EQ(listener.hidden, 1);
    run(hint, 0.5f);
    EXPECT_EQ(hint.graphicAlpha(), 0.0f);
    run(hint, 3.0f);
    EXPECT_EQ(listener.hidden, 1);
}

TEST_F(GeneralHintTest, TheMaskIsDarkOutsideTheSpotsClearInsideWithTheFrameDrawnIn) {
    // A frame picture: opaque white border of one pixel around a transparent middle, 10 × 10.
    std::vector<std::uint32_t> frame(100, 0u);
    for (int i = 0; i < 10; ++i) {
        frame[static_cast<std::size_t>(i)] = frame[static_cast<std::size_t>(90 + i)] = 0xFFFFFFFFu;
        frame[static_cast<std::size_t>(i * 10)] = frame[static_cast<std::size_t>(i * 10 + 9)] = 0xFFFFFFFFu;
    }
    interface_test::writePng("interface/tooltip_mask.png", 10, 10, frame);
    GeneralHint hint(nullptr, 3.0f);
    hint.rects = {Kit::Rect(100, 200, 40, 20), Kit::Rect(1000, 750, 100, 100), Kit::Rect(-50, -50, 60, 60)};
    hint.spotOffsetX = 0;
    hint.spotOffsetY = 0;
    hint.show();
    const std::uint32_t dark = 119u << 24;
    // The transformed frame sits half a pixel up and left (the drawing context's pixel centres),
    // so the darkness is checked two pixels out.
    EXPECT_EQ(pixel(hint, 97, 210), dark);
    EXPECT_EQ(pixel(hint, 142, 210), dark);
    EXPECT_EQ(pixel(hint, 120, 197), dark);
    EXPECT_EQ(pixel(hint, 120, 222), dark);
    EXPECT_EQ(pixel(hint, 500, 500), dark);
    // Inside: the middle clear, the frame's border scaled to 4 × 2 pixels per source pixel.
    EXPECT_EQ(pixel(hint, 120, 210), 0u);
    EXPECT_EQ(pixel(hint, 101, 210) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(pixel(hint, 120, 200) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(pixel(hint, 138, 210) & 0xFFFFFFu, 0xFFFFFFu);
    // Spots beyond the screen's edges are clipped, not written outside the surface.
    EXPECT_EQ(pixel(hint, 1023, 767) >> 24 == 119u, false);
    EXPECT_EQ(pixel(hint, 997, 747), dark);
    EXPECT_EQ(pixel(hint, 5, 5) >> 24 == 119u, false);
    EXPECT_EQ(pixel(hint, 10, 10), dark);
    // The sparks run along each spot's outline.
    const ParticleSystem* system = hint.getParticles()->getSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_FALSE(system->emitters().empty());
    EXPECT_EQ(system->emitters().front()->spawnPoints().size(),
              2u * (40 + 20) + 2u * (100 + 100) + 2u * (60 + 60));
}

} // namespace
