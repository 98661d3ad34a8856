// The video layer and "videocontrol" over a scripted player: the players come from the slot,
// the layer's speed, loop and end, the action's play commands, seeking, retargeting and the
// placeholder shown when there is no frame.

#include "scene/video_layer.h"

#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "render/images/memory_image.h"
#include "tests/effects/effects_test_support.h"
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A video of `length` seconds whose frame is one 40 × 20 picture, transparent on its left
// half; what it was asked is recorded.
struct Script {
    std::vector<std::string> opened;
    float clock = 0;
    float length = 1.0f;
    int restarts = 0;
    std::vector<float> seeks;
    bool frameless = false;
};

class FakePlayer : public ispy::VideoPlayerInterface {
public:
    explicit FakePlayer(Script& script) : mScript(script) {
        std::vector<std::uint32_t> pixels(40 * 20, 0xFFFFFFFFu);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                pixels[static_cast<std::size_t>(y) * 40 + x] = 0;
        mFrame = effects_test::makeImage(40, 20, pixels);
    }
    void advance(float dt) override { mScript.clock += dt; }
    void seek(float seconds) override {
        mScript.seeks.push_back(seconds);
        mScript.clock = seconds;
    }
    bool isFinished() override { return mScript.clock >= mScript.length; }
    void restart() override {
        ++mScript.restarts;
        mScript.clock = 0;
    }
    boost::intrusive_ptr<Kit::Image> currentFrame() override {
        return mScript.frameless ? nullptr : boost::intrusive_ptr<Kit::Image>(mFrame.get());
    }

private:
    Script& mScript;
    boost::intrusive_ptr<Kit::MemoryImage> mFrame;
};

class VideoLayerTest : public ::testing::Test {
protected:
    VideoLayerTest() {
        ispy::registerSceneKeys();
        ispy::setVideoPlayerCreator(
            [this](const std::string& path) -> std::unique_ptr<ispy::VideoPlayerInterface> {
                mScript.opened.push_back(path);
                if (path == "broken.ogv") return nullptr;
                return std::make_unique<FakePlayer>(mScript);
            });
        mTv = addVideo(R"(<Layer class="video_layer" name="tv" path="news.ogv" x="100" y="50"/>)");
        mOwner = mScene.add("tv");
        mOwner->addLayer(mTv);
    }
    ~VideoLayerTest() override { ispy::setVideoPlayerCreator(nullptr); }

    ispy::VideoLayer* addVideo(const std::string& xml) {
        XmlDocument doc;
        const XmlNode node = scene_test::parseElement(doc, xml, "Layer");
        auto layer = std::make_unique<ispy::VideoLayer>();
        layer->load(node, 0, 0);
        return static_cast<ispy::VideoLayer*>(mScene.level.addLayer(std::move(layer)));
    }
    void run(const std::string& actionXml) { scene_test::makeAction(actionXml, mOwner)->execute(); }

    Script mScript;
    scene_test::ScriptScene mScene;
    ispy::VideoLayer* mTv = nullptr;
    ispy::Object* mOwner = nullptr;
};

TEST_F(VideoLayerTest, PlaysFromTheSlotsPlayerAndIsHitOverItsWholeRectangle) {
    EXPECT_EQ(mScript.opened, (std::vector<std::string>{"news.ogv"}));
    ASSERT_NE(mTv->getPlayer(), nullptr);
    EXPECT_EQ(mTv->Graphic->getWidth(), 40);
    EXPECT_FALSE(mTv->stopped);
    // The left half of the frame is transparent, yet hit.
    EXPECT_TRUE(mTv->hitTest(105, 55));
    EXPECT_TRUE(mTv->hitTest(135, 65));
    EXPECT_FALSE(mTv->hitTest(141, 55));

    mTv->update(0.25f);
    EXPECT_FLOAT_EQ(mScript.clock, 0.25f);
    mTv->update(1.0f);
    EXPECT_TRUE(mTv->stopped);
    mTv->update(1.0f);
    EXPECT_FLOAT_EQ(mScript.clock, 1.25f); // stopped: the clock stays
}

TEST_F(VideoLayerTest, LayerAttributesSpeedLoopStoppedAndSize) {
    ispy::VideoLayer* frozen = addVideo(R"(<Layer name="f" path="a.ogv" speed="0"/>)");
    frozen->update(0.5f);
    EXPECT_FLOAT_EQ(mScript.clock, 0.0f);
    EXPECT_FALSE(frozen->stopped);

    ispy::VideoLayer* looping = addVideo(R"(<Layer name="l" path="b.ogv" loop="1" speed="2"/>)");
    looping->update(0.6f);
    EXPECT_EQ(mScript.restarts, 1);
    EXPECT_FALSE(looping->stopped);

    ispy::VideoLayer* paused = addVideo(R"(<Layer name="p" path="c.ogv" stopped="1"/>)");
    EXPECT_TRUE(paused->stopped);

    ispy::VideoLayer* sized = addVideo(R"(<Layer name="s" path="d.ogv" x="10" y="30" size="80,60"/>)");
    EXPECT_FLOAT_EQ(sized->Graphic->mXScale, 2.0f);
    EXPECT_FLOAT_EQ(sized->Graphic->mYScale, 3.0f);
    EXPECT_FLOAT_EQ(sized->Graphic->mLeftTop.x + sized->Graphic->mOffset.x, 10.0f);
    EXPECT_FLOAT_EQ(sized->Graphic->mLeftTop.y + sized->Graphic->mOffset.y, 30.0f);
}

TEST_F(VideoLayerTest, WithoutAFrameTheLayerDropsThePlayerAndShowsThePlaceholder) {
    ispy::VideoLayer* none = addVideo(R"(<Layer name="n" path="broken.ogv"/>)");
    EXPECT_EQ(none->getPlayer(), nullptr);
    EXPECT_EQ(none->Graphic->getImage().get(), none->getPlaceholder());
    EXPECT_EQ(none->Graphic->getWidth(), 1);

    mScript.frameless = true;
    effects_test::Canvas canvas(200, 100);
    mTv->draw(&canvas.g);
    EXPECT_EQ(mTv->getPlayer(), nullptr);
    EXPECT_EQ(mTv->Graphic->getImage().get(), mTv->getPlaceholder());
    mTv->update(0.5f); // no player: nothing to advance
    EXPECT_FLOAT_EQ(mScript.clock, 0.0f);

    // A path in the action gives it a new player.
    mScript.frameless = false;
    run(R"(<Action name="videocontrol" layer="tv" path="again.ogv"/>)");
    ASSERT_NE(mTv->getPlayer(), nullptr);
    mTv->draw(&canvas.g);
    EXPECT_EQ(mTv->Graphic->getWidth(), 40);
}

TEST_F(VideoLayerTest, PlayCommands) {
    // play 1 on a running video only clears stopped.
    mTv->update(0.3f);
    mTv->stopped = true;
    run(R"(<Action name="videocontrol" play="1"/>)");
    EXPECT_FALSE(mTv->stopped);
    EXPECT_EQ(mScript.restarts, 0);
    EXPECT_FLOAT_EQ(mScript.clock, 0.3f);

    // play 0 keeps the frame; a later play 1 continues from it.
    run(R"(<Action name="videocontrol" play="0"/>)");
    EXPECT_TRUE(mTv->stopped);
    mTv->update(0.3f);
    EXPECT_FLOAT_EQ(mScript.clock, 0.3f);
    EXPECT_NE(mTv->getPlayer(), nullptr);
    run(R"(<Action name="videocontrol" play="1"/>)");
    mTv->update(0.2f);
    EXPECT_FLOAT_EQ(mScript.clock, 0.5f);

    // play 1 on a finished video restarts it.
    mTv->update(1.0f);
    EXPECT_TRUE(mTv->stopped);
    run(R"(<Action name="videocontrol" play="1"/>)");
    EXPECT_EQ(mScript.restarts, 1);
    EXPECT_FALSE(mTv->stopped);

    // play 2 always restarts.
    mTv->update(0.4f);
    run(R"(<Action name="videocontrol" play="2"/>)");
    EXPECT_EQ(mScript.restarts, 2);
    EXPECT_FLOAT_EQ(mScript.clock, 0.0f);
}

TEST_F(VideoLayerTest, TimeLoopSpeedAndTheTargetLayer) {
    run(R"(<Action name="videocontrol" time="0.75" loop="1" speed="0.5"/>)");
    EXPECT_EQ(mScript.seeks, (std::vector<float>{0.75f}));
    EXPECT_TRUE(mTv->loop);
    EXPECT_FLOAT_EQ(mTv->speed, 0.5f);
    // A speed of 0 or less is ignored.
    run(R"(<Action name="videocontrol" speed="0"/>)");
    run(R"(<Action name="videocontrol" speed="-2"/>)");
    EXPECT_FLOAT_EQ(mTv->speed, 0.5f);
    run(R"(<Action name="videocontrol" loop="0"/>)");
    EXPECT_FALSE(mTv->loop);

    // The layer by name, expanded from the level's variables; a missing layer or one that is
    // not a video layer does nothing.
    mScene.flags().setVariable("screen", "tv");
    run(R"(<Action name="videocontrol" layer="{screen}" play="0"/>)");
    EXPECT_TRUE(mTv->stopped);
    auto plain = std::make_unique<ispy::Layer>();
    plain->mName = "poster";
    mScene.level.addLayer(std::move(plain));
    run(R"(<Action name="videocontrol" layer="poster" play="1"/>)");
    run(R"(<Action name="videocontrol" layer="nowhere" play="1"/>)");
    run(R"(<Action name="videocontrol" target="nobody" play="1"/>)");
    EXPECT_TRUE(mTv->stopped);

    // Made by the registry under its key.
    XmlDocument doc;
    auto made = ispy::createAction(
        "videocontrol", mOwner, scene_test::parseElement(doc, R"(<Action name="videocontrol" play="1"/>)"));
    EXPECT_NE(dynamic_cast<ispy::VideoControlAction*>(made.get()), nullptr);
}

} // namespace
