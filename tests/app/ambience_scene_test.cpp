// The ambience scene of data/ ("Ambience", levels/ambience.xml, the Extras' meadow) played on the
// game's own start-up path, headless: entered from the main menu on the game's hidden-object
// board, the guide's opening line clicked through, it runs ten seconds of fixed 10 ms updates
// with both random generators seeded, and the frame then shown (the scene under the in-game
// interface) matches the reviewed picture tests/data/app/ambience_10s.png within a small
// tolerance. Setting QUENDAL_UPDATE_REFERENCES writes that picture instead (it is reviewed
// before it is committed).

#include "tests/app/tb_app_fixture.h"

#include "base/mersenne_twister.h"
#include "effects/graphic.h"
#include "game/tb_app.h"
#include "hidden_object/ispy_base_board.h"
#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "render/images/image_lib.h"
#include "scene/effect_layer.h"
#include "scene/layer.h"
#include "scene/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class AmbienceScene : public tbapp_test::TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/ as it is: its level list and the scene's files.
        useGameData();
    }
};

// The number of pixels whose largest channel difference exceeds `tolerance`.
long differingPixels(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                     int tolerance) {
    long differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                         static_cast<int>((want[i] >> shift) & 0xFF)) > tolerance) {
                ++differing;
                break;
            }
    return differing;
}

TEST_F(AmbienceScene, TenSecondsOfTheSceneMatchTheReviewedPicture) {
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.goToLevel("Ambience", 0);
    ASSERT_TRUE(stepUntilShown(app, "Ambience"));
    ASSERT_TRUE(stepUntilJournalGone(app)); // the book closes over the shown scene
    auto* board = dynamic_cast<ISpyBaseBoard*>(app.getCurrentWidget());
    ASSERT_NE(board, nullptr);
    // The scene starts once the guide's opening line is done.
    (void)clickThroughDialog(app, [&] { return board->isGameplayStarted(); });
    ASSERT_TRUE(board->isGameplayStarted());
    ispy::Level* level = board->getLevel();
    ASSERT_NE(level, nullptr);

    // The layout's four layers, the clouds and the fountain above the meadow and under the
    // signpost, the swinging things in front of the post, in that order, and the top layer.
    std::vector<std::string> layers;
    for (const auto& layer : level->getLayers())
        layers.push_back(layer->mName);
    EXPECT_EQ(layers, (std::vector<std::string>{"meadow", "clouds", "fountain", "signpost", "swingers",
                                                "bottle", "firefly", "[top]"}));
    for (const char* name : {"clouds", "fountain", "swingers"})
        EXPECT_NE(dynamic_cast<ispy::EffectLayer*>(level->findLayer(name)), nullptr) << name;

    // Particles, shakers, idle jitter and composite delays all draw from the two generators.
    platform::SRand(2024);
    Kit::SeedRand(2024);
    stepUpdates(app, 1000);

    // The firefly's path ends at its fixed last point, above the bottle.
    ispy::Layer* firefly = level->findLayer("firefly");
    ASSERT_NE(firefly, nullptr);
    const auto centre = firefly->Graphic->getAbsoluteCenter();
    EXPECT_NEAR(centre.x, 316.0f, 1.0f);
    EXPECT_NEAR(centre.y, 560.0f, 1.0f);

    app.mForceRedraw = true;
    app.DrawDirty();
    const platform::Frame& shown = platform::GetHeadlessFrameSink().LastFrame();
    ASSERT_EQ(shown.width, 1024);
    ASSERT_EQ(shown.height, 768);
    const std::string path = TEST_DATA_DIR "/app/ambience_10s.png";
    ImageLib::Image frame(shown.width, shown.height);
    std::copy(shown.pixels.begin(), shown.pixels.begin() + static_cast<std::ptrdiff_t>(frame.mBits.size()),
              frame.mBits.begin());
    for (std::uint32_t& pixel : frame.mBits)
        pixel |= 0xFF000000u; // the screen is opaque
    if (std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr) {
        ASSERT_TRUE(ImageLib::WritePNGImage(path, frame));
        GTEST_SKIP() << "wrote " << path;
    }
    const auto reference = ImageLib::ReadPNG(path);
    ASSERT_NE(reference, nullptr) << path;
    ASSERT_EQ(reference->GetWidth(), frame.GetWidth());
    ASSERT_EQ(reference->GetHeight(), frame.GetHeight());
    // The display's blit may round a channel by a step or two; a few hundred pixels may differ
    // more (particle edges), no more than that.
    EXPECT_LE(differingPixels(frame.mBits, reference->mBits, 3), 400);
}

} // namespace
