// The application's particle-system cache on the game's own start-up, with the executable's
// wiring and the game's data: the preload list fills it, requests get copies, the eye-candy
// setting of the active profile decides what wrappers draw, and shutdown empties it.

#include "app/wiring.h"
#include "effects/particle_system.h"
#include "effects/particle_system_cache.h"
#include "effects/particles_wrapper.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/app/tb_app_fixture.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ParticlesAppTest : public tbapp_test::GameDataTest {
protected:
    // Pixels of a 200 × 200 canvas that the wrapper, centred and run for `seconds`, covers.
    static int drawnPixels(ParticlesWrapper& wrapper, float seconds) {
        boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
        canvas->Create(200, 200);
        Kit::Graphics g(canvas.get());
        wrapper.setPosition(100, 100);
        wrapper.update(seconds);
        wrapper.draw(&g);
        int drawn = 0;
        for (int i = 0; i < 200 * 200; ++i)
            drawn += canvas->GetBits()[i] != 0 ? 1 : 0;
        return drawn;
    }
};

TEST_F(ParticlesAppTest, PreloadFillsTheCacheRequestsGetCopiesAndShutdownEmptiesIt) {
    TbApp app("", mWiring);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    auto* cache = dynamic_cast<ParticleSystemCache*>(app.particleCache.get());
    ASSERT_NE(cache, nullptr);
    testing::internal::CaptureStdout();
    app.readPreload(XmlDocument("./preload.xml").child("Preload"));
    std::unique_ptr<ParticleSystem> copy(app.loadParticleSystem("ps/sparkle.ps", true));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cache->size(), 2u);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(cache->isCachedSystem(copy.get()));
    EXPECT_EQ(copy->emitters().size(), 2u);
    // The strip loaded through the application's shared images.
    ASSERT_NE(copy->emitters()[0]->sprite(), nullptr);
    EXPECT_EQ(copy->emitters()[0]->sprite()->getWidth(), 64);
    EXPECT_EQ(output.find("Loading Particle System from [./ps/sparkle.ps]"), 0u);
    EXPECT_EQ(output.rfind("Loading Particle System"),
              output.find("Loading Particle System from [./ps/mandatory"));

    // The default sprite of the data folder.
    ParticlesWrapperPtr wrapper(new ParticlesWrapper("ps/fountain.ps"));
    ASSERT_NE(wrapper->getSystem(), nullptr);
    ASSERT_NE(wrapper->getSystem()->emitters()[0]->sprite(), nullptr);
    EXPECT_EQ(wrapper->getSystem()->emitters()[0]->sprite()->getHeight(), 32);
    EXPECT_EQ(cache->size(), 2u); // wrappers do not cache

    app.PreShutdown();
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(ParticlesAppTest, EyeCandyOffDrawsOnlyMandatorySystemsWhileAllUpdate) {
    TbApp app("", mWiring);
    app.Init();
    GameProfile* profile = app.profiles->getActive();
    ASSERT_NE(profile, nullptr);
    testing::internal::CaptureStdout();
    for (bool off : {false, true}) {
        SCOPED_TRACE(off);
        profile->disableEyeCandies = off;
        ParticlesWrapperPtr sparkle(new ParticlesWrapper("ps/sparkle.ps"));
        ParticlesWrapperPtr burst(new ParticlesWrapper("ps/mandatory_burst.ps"));
        const int sparklePixels = drawnPixels(*sparkle, 0.31f);
        EXPECT_GT(drawnPixels(*burst, 0.31f), 0);
        if (off) {
            EXPECT_EQ(sparklePixels, 0);
        } else {
            EXPECT_GT(sparklePixels, 0);
        }
        EXPECT_GT(sparkle->getSystem()->emitters()[0]->liveCount(), 0); // updated all the same
    }
    (void)testing::internal::GetCapturedStdout();
}

} // namespace
