// The level-finished effects, the circling particle record and the pause overlay, on a headless
// game application started on data/ (the banner image, its particles and "game_menu.xml").

#include "boards/level_finished_effect.h"
#include "boards/pause_widget.h"

#include "effects/particle_system.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using interface_test::InterfaceAppTest;
using interface_test::makeImage;
using interface_test::pixelAt;

class CountingHandler : public LevelFinishedEffectHandler {
public:
    void onLevelFinishedEffectDone() override { ++mCalls; }
    int mCalls = 0;
};

using LevelFinishedEffectTest = InterfaceAppTest;

// True when every pixel of the image still holds `fill`.
bool untouched(Kit::MemoryImage& image, std::uint32_t fill) {
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (pixelAt(image, x, y) != fill) return false;
    return true;
}

TEST_F(LevelFinishedEffectTest, GameEffectEndsOnTheFirstUpdateAfterItsStartAndNeverDraws) {
    CountingHandler handler;
    TbLevelFinishedEffect effect(&handler);
    effect.update(0.01f);
    EXPECT_EQ(handler.mCalls, 0); // not started
    effect.setPosition(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(effect.positionX(), 3.0f);
    effect.start();
    EXPECT_TRUE(effect.isStarted());
    auto canvas = makeImage(16, 16, 0xFF102030u);
    Kit::Graphics g(canvas.get());
    effect.draw(&g);
    EXPECT_EQ(handler.mCalls, 0);
    effect.update(0.01f);
    EXPECT_EQ(handler.mCalls, 1);
    EXPECT_FALSE(effect.isStarted());
    effect.update(0.01f);
    EXPECT_EQ(handler.mCalls, 1);
    effect.draw(&g);
    EXPECT_TRUE(untouched(*canvas, 0xFF102030u));
}

TEST_F(LevelFinishedEffectTest, BannerRunsThreeAndAHalfSecondsAndCallsItsHandlerOnce) {
    CountingHandler handler;
    LevelFinishedEffect effect(&handler);
    // The screen centre until the board moves it.
    EXPECT_FLOAT_EQ(effect.positionX(), 512.0f);
    EXPECT_FLOAT_EQ(effect.positionY(), 384.0f);
    ASSERT_NE(effect.holder(), nullptr);
    graphic::ImageGraphic* banner = effect.holder()->mGraphic.get();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->hasImage()) << "interface/level_finished";

    // Not started: nothing advances, nothing is drawn.
    effect.update(1.0f);
    EXPECT_EQ(handler.mCalls, 0);

    effect.setPosition(300.0f, 200.0f);
    effect.start();
    EXPECT_EQ(banner->getAbsoluteCenter().x, 300.0f);
    EXPECT_EQ(banner->getAbsoluteCenter().y, 200.0f);
    EXPECT_EQ(banner->mEffectors.size(), 3u);
    ASSERT_EQ(effect.holder()->mParticles.size(), 1u);
    ParticleSystem* system = effect.holder()->mParticles[0]->getSystem();
    ASSERT_NE(system, nullptr) << "ps/level_finished.ps";
    EXPECT_FLOAT_EQ(system->getX(), 300.0f);

    int updates = 0;
    // Half-way through the fade-in: half transparent and grown from half size.
    for (; updates < 50; ++updates)
        effect.update(0.01f);
    EXPECT_NEAR(banner->mColor.mAlpha, 127, 2);
    EXPECT_GT(banner->mXScale, 0.5f);
    EXPECT_LT(banner->mXScale, 0.75f); // the sine-expand curve starts slowly
    for (; updates < 200; ++updates)
        effect.update(0.01f);
    EXPECT_EQ(banner->mColor.mAlpha, 255);
    EXPECT_FLOAT_EQ(banner->mXScale, 1.0f);

    auto canvas = makeImage(1024, 768, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    effect.draw(&g);
    EXPECT_NE(pixelAt(*canvas, 300, 200), 0xFF000000u); // the banner is drawn while it runs

    while (handler.mCalls == 0 && updates < 400) {
        effect.update(0.01f);
        ++updates;
    }
    EXPECT_EQ(handler.mCalls, 1);
    EXPECT_NEAR(updates, 350, 1);
    EXPECT_FALSE(effect.isStarted());
    for (int i = 0; i < 100; ++i)
        effect.update(0.01f);
    EXPECT_EQ(handler.mCalls, 1);
    auto after = makeImage(64, 64, 0xFF000000u);
    Kit::Graphics ga(after.get());
    ga.Translate(-270, -170);
    effect.draw(&ga);
    EXPECT_TRUE(untouched(*after, 0xFF000000u));

    // A second start restarts the sequence with another set of effectors and particles.
    effect.start();
    EXPECT_TRUE(effect.isStarted());
    EXPECT_EQ(banner->mEffectors.size(), 3u);
    EXPECT_EQ(effect.holder()->mParticles.size(), 2u);
    for (int i = 0; i < 360; ++i)
        effect.update(0.01f);
    EXPECT_EQ(handler.mCalls, 2);
}

TEST_F(LevelFinishedEffectTest, CirclingRecordGoesRoundItsCentreAndFreesAFinishedWrapper) {
    CirclingParticles record;
    attachParticlesAt(ParticlesWrapperPtr(new ParticlesWrapper("ps/sparkle.ps")), record, true, 100.0f,
                      200.0f);
    ASSERT_TRUE(record.wrapper);
    ParticleSystem* system = record.wrapper->getSystem();
    ASSERT_NE(system, nullptr);
    // Angle 0 at the start: on the circle to the right of the centre.
    EXPECT_NEAR(system->getX(), 145.0f, 1e-3f);
    EXPECT_NEAR(system->getY(), 200.0f, 1e-3f);
    // A quarter turn takes 1 / 2.4 s (0.6 turns a second).
    const float quarter = 1.0f / 2.4f;
    updateAttachedParticles(record, quarter);
    EXPECT_NEAR(system->getX(), 100.0f, 1e-2f);
    EXPECT_NEAR(system->getY(), 245.0f, 1e-2f);
    for (int i = 0; i < 37; ++i) {
        updateAttachedParticles(record, 0.01f);
        const float dx = system->getX() - 100.0f;
        const float dy = system->getY() - 200.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 45.0f, 1e-2f);
    }

    // A fixed record sits on its point.
    CirclingParticles fixed;
    attachParticlesAt(ParticlesWrapperPtr(new ParticlesWrapper("ps/sparkle.ps")), fixed, false, 10.0f, 20.0f);
    updateAttachedParticles(fixed, 0.5f);
    EXPECT_FLOAT_EQ(fixed.wrapper->getSystem()->getX(), 10.0f);
    EXPECT_FLOAT_EQ(fixed.wrapper->getSystem()->getY(), 20.0f);

    // Stopped and without live particles: finished, so the next step frees it.
    record.wrapper->stop();
    record.wrapper->killParticles();
    updateAttachedParticles(record, 0.01f);
    EXPECT_FALSE(record.wrapper);
    updateAttachedParticles(record, 0.01f); // nothing without a wrapper

    // Attaching replaces (and deletes) the wrapper held before.
    attachParticlesAt(ParticlesWrapperPtr(new ParticlesWrapper("ps/sparkle.ps")), fixed, true, 0.0f, 0.0f);
    EXPECT_TRUE(fixed.circling);
    EXPECT_FLOAT_EQ(fixed.elapsed, 0.0f);
}

using PauseWidgetTest = InterfaceAppTest;

TEST_F(PauseWidgetTest, ReadsItsAlphasAndStaysInertUntilShown) {
    PauseWidget overlay(nullptr);
    EXPECT_EQ(overlay.pauseAlpha(), 140);
    EXPECT_EQ(overlay.otherAlpha(), 100);
    EXPECT_EQ(overlay.targetAlpha(), 100);
    overlay.Resize(0, 0, 8, 8);
    auto canvas = makeImage(8, 8, 0xFFFFFFFFu);
    Kit::Graphics g(canvas.get());
    for (int i = 0; i < 10; ++i)
        overlay.Update();
    overlay.Draw(&g);
    EXPECT_EQ(overlay.overlayAlpha(), 0);
    EXPECT_TRUE(untouched(*canvas, 0xFFFFFFFFu));

    // Shown: darkens by 1 an update up to the target; fading out clears by 5 and then hides.
    overlay.show();
    for (int i = 0; i < 150; ++i)
        overlay.Update();
    EXPECT_EQ(overlay.overlayAlpha(), 100);
    overlay.Draw(&g);
    EXPECT_NE(pixelAt(*canvas, 4, 4), 0xFFFFFFFFu);
    overlay.fadeOut();
    overlay.Update();
    EXPECT_EQ(overlay.overlayAlpha(), 95);
    for (int i = 0; i < 19; ++i)
        overlay.Update();
    EXPECT_EQ(overlay.overlayAlpha(), 0);
    EXPECT_FALSE(overlay.isShown());
    EXPECT_FALSE(overlay.isFadingOut());
    EXPECT_EQ(overlay.GetRect(), Kit::Rect(0, 0, 0, 0));
}

TEST_F(PauseWidgetTest, WithoutItsFileTheOverlayHasNoAlpha) {
    std::filesystem::remove("interface/game_menu.xml");
    PauseWidget overlay(nullptr);
    EXPECT_EQ(overlay.targetAlpha(), 0);
    EXPECT_EQ(overlay.pauseAlpha(), 0);
}

} // namespace
