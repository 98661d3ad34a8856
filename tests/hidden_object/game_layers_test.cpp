// The game's layer kinds and the mini-game boards' scene holder on a headless game application:
// a clipped layer draws through its rectangle (nothing without one), a shared-image layer takes
// its picture from the application's cache, both come from their class keys in a level file,
// and the container loads, starts and replaces its level.

#include "hidden_object/game_layers.h"

#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "effects/shared_images_manager.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The dynamic type of one of the level's layers (taken apart from the lookup, which typeid
// would otherwise have to evaluate).
const std::type_info& layerType(const ispy::Level& level, const std::string& name) {
    const ispy::Layer& layer = *level.findLayer(name);
    return typeid(layer);
}

// Notes the clip rectangle it is drawn with.
class ClipRecordingGraphic : public graphic::Graphic {
public:
    void draw(Kit::Graphics* g) override {
        ++draws;
        seen = g->mClipRect;
    }
    int draws = 0;
    Kit::Rect seen{-1, -1, -1, -1};
};

void writeLayersText(const std::string& path, const std::string& text) {
    std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream(path) << text;
}

class GameLayersTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        ispy::registerGameLayerKeys();
        interface_test::writePng("red.png", 8, 6, std::vector<std::uint32_t>(8 * 6, 0xFFFF0000u));
        mSavedManager = tb::GetAppSharedImagesManager();
    }
    void TearDown() override {
        tb::SetAppSharedImagesManager(mSavedManager);
        InterfaceAppTest::TearDown();
    }
    tb::SharedImagesManager* mSavedManager = nullptr;
};

TEST_F(GameLayersTest, AClippedLayerDrawsThroughItsRectangleAndGivesTheClipBack) {
    const struct {
        const char* attributes;
        Kit::Rect clip;
    } cases[] = {
        {R"(clipRect="5, 6, 10, 12")", Kit::Rect(5, 6, 10, 12)},
        // Without a rectangle the clip is empty: nothing is drawn.
        {"", Kit::Rect()},
        {R"(clipRect="5 6")", Kit::Rect()},
    };
    Kit::MemoryImage target;
    target.Create(100, 80);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ClippedLayer layer;
        layer.load(element(std::string(R"(<Layer name="c" path="red.png" )") + c.attributes + "/>", "Layer"),
                   0, 0);
        EXPECT_EQ(layer.clipRect, c.clip);
        EXPECT_EQ(layer.getName(), "c");
        auto* recorder = new ClipRecordingGraphic();
        layer.Graphic = graphic::GraphicPtr(recorder);

        Kit::Graphics g(&target);
        g.SetClipRect(1, 2, 50, 60);
        const Kit::Rect before = g.mClipRect;
        layer.draw(&g);
        EXPECT_EQ(recorder->draws, 1);
        EXPECT_EQ(recorder->seen.mWidth * recorder->seen.mHeight != 0, c.clip.mWidth * c.clip.mHeight != 0);
        if (c.clip.mWidth != 0) {
            EXPECT_EQ(recorder->seen, c.clip);
        }
        EXPECT_EQ(g.mClipRect, before);
    }
}

TEST_F(GameLayersTest, ASharedImageLayerTakesItsPictureFromTheApplicationsCache) {
    tb::SharedImagesManager manager;
    tb::SetAppSharedImagesManager(&manager);
    SharedImageLayer layer;
    layer.load(element(R"(<Layer name="s" path="red.png"/>)", "Layer"), 0, 0);
    ASSERT_EQ(manager.mImages.count("red.png"), 1u);
    ASSERT_NE(layer.getGraphic(), nullptr);
    EXPECT_EQ(layer.getGraphic()->getImage(), manager.mImages["red.png"]);
    EXPECT_EQ(layer.getGraphic()->getWidth(), 8);
    EXPECT_EQ(dynamic_cast<tb::SharedAnimatedImageGraphic*>(layer.getGraphic()), nullptr);

    // A second layer of the same picture holds the same image.
    SharedImageLayer twin;
    twin.load(element(R"(<Layer name="t" path="red.png"/>)", "Layer"), 0, 0);
    EXPECT_EQ(twin.getGraphic()->getImage(), layer.getGraphic()->getImage());

    // An element with an "Image" child becomes an animation, not a single image.
    SharedImageLayer animated;
    animated.load(element(R"(<Layer name="a"><Image path="red.png"/></Layer>)", "Layer"), 0, 0);
    EXPECT_NE(dynamic_cast<tb::SharedAnimatedImageGraphic*>(animated.getGraphic()), nullptr);

    // Without the application's cache the picture is loaded on its own.
    tb::SetAppSharedImagesManager(nullptr);
    SharedImageLayer alone;
    alone.load(element(R"(<Layer name="l" path="red.png"/>)", "Layer"), 0, 0);
    ASSERT_NE(alone.getGraphic()->getImage(), nullptr);
    EXPECT_EQ(alone.getGraphic()->getWidth(), 8);
}

TEST_F(GameLayersTest, TheContainerLoadsAndStartsItsLevelAndReplacesItOnTheNextLoad) {
    writeLayersText("levels/room/room.xml", R"(<Layer name="plain" path="red.png"/>
<Layer class="ClippedLayer" name="clipped" path="red.png" clipRect="0, 0, 4, 4"/>
<Layer class="SharedImageLayer" name="shared" path="red.png"/>)");
    writeLayersText("levels/room/room_meta.xml",
                    R"(<ActionList name="[start]"><Action name="changeflag" set="opened"/></ActionList>
<Settings hint="3"/>)");
    writeLayersText("levels/hall.xml", R"(<Layer name="floor" path="red.png"/>)");
    writeLayersText("levels/hall_meta.xml", "<Settings/>");

    IspyLevelContainer container;
    EXPECT_EQ(container.getLevel(), nullptr);
    XmlDocument meta;
    container.loadLevel("levels/room/room.xml", meta);
    ispy::Level* level = container.getLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(container.getPath(), "levels/room/room.xml");
    EXPECT_EQ(container.getMetaPath(), "levels/room/room_meta.xml");
    EXPECT_TRUE(meta.hasChild("Settings"));
    // "[start]" ran.
    EXPECT_TRUE(level->getFlags().hasFlag("opened"));
    // The layer kinds come from their class keys.
    ASSERT_NE(level->findLayer("clipped"), nullptr);
    EXPECT_EQ(layerType(*level, "clipped"), typeid(ClippedLayer));
    EXPECT_EQ(dynamic_cast<ClippedLayer*>(level->findLayer("clipped"))->clipRect, Kit::Rect(0, 0, 4, 4));
    ASSERT_NE(level->findLayer("shared"), nullptr);
    EXPECT_EQ(layerType(*level, "shared"), typeid(SharedImageLayer));
    EXPECT_EQ(layerType(*level, "plain"), typeid(ispy::Layer));

    XmlDocument hallMeta;
    container.loadLevel("levels/hall.xml", hallMeta);
    ASSERT_NE(container.getLevel(), nullptr);
    EXPECT_EQ(container.getMetaPath(), "levels/hall_meta.xml");
    EXPECT_NE(container.getLevel()->findLayer("floor"), nullptr);
    EXPECT_EQ(container.getLevel()->findLayer("clipped"), nullptr);
    EXPECT_FALSE(container.getLevel()->getFlags().hasFlag("opened"));
}

} // namespace
