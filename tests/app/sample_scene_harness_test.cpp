// The second sample scene "Demo_B" of data/ under a scene interface that does what the game's
// real one will: the object under the mouse gets its current highlight started and finished
// again when the mouse leaves it, a layer that wants the mouse (the bell push) gets the moves
// and presses over it, and open sublocations (the cabinet's, the toolbox's and the window's
// close-ups) are updated and drawn over the scene. Run on the
// game's own start-up path (headless), so the highlight profiles are the late data's.

#include "tests/app/tb_app_fixture.h"

#include "scene/embedded_ispy.h"
#include "scene/highlight_effect.h"
#include "scene/layer.h"
#include "scene/layer_button.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/rope_layer.h"
#include "scene/scene_interface.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"

#include "effects/rope.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The interface of the harness: one scene, its open sublocations, hover and mouse routing.
class HarnessInterface final : public ispy::SceneInterface, public ispy::SublocationHandler {
public:
    explicit HarnessInterface(ispy::Level* scene) : mScene(scene), mCurrent(scene) {}

    [[nodiscard]] ispy::Level* getCurrentLevel() const override { return mCurrent; }
    // A sublocation that becomes the current level is open from then on until it has closed.
    void setCurrentLevel(ispy::Level* level) override {
        mCurrent = level;
        auto* sublocation = dynamic_cast<ispy::SubLocationBase*>(level);
        if (sublocation != nullptr && std::find(mOpen.begin(), mOpen.end(), sublocation) == mOpen.end())
            mOpen.push_back(sublocation);
    }
    void setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) override {}
    void taskObjectFound(const std::string& task, ispy::Object* object) override {}
    [[nodiscard]] ispy::Object* findObject(const std::string& name) const override {
        return mCurrent != nullptr ? mCurrent->findObject(name) : nullptr;
    }
    bool findObject(ispy::Object* object) override { return object != nullptr; }
    void showMessage(ispy::Object* object, const std::string& message, const std::string& sound) override {
        mMessages.push_back(message);
    }
    void showMessage(ispy::Object* object, const std::string& message) override { mMessages.push_back(message); }
    void addToInventory(ispy::Object* object) override {}
    void itemRemoved(ispy::Object* object) override {}
    void callFunction(const std::string& name, ispy::Object* object, const std::string& params) override {}
    [[nodiscard]] std::string currentSublocation() const override {
        return mOpen.empty() ? std::string() : mOpen.back()->getName();
    }
    [[nodiscard]] bool isHoverTracking() const override { return true; }
    void setHoverTracking(bool enabled) override {}
    void setHoverTrackingTime(float seconds) override {}
    void setSpotActive(bool active) override {}
    void dropHeldItem() override {}
    [[nodiscard]] bool hasItem(const std::string& name) const override { return false; }
    [[nodiscard]] ispy::Object* findItem(const std::string& name) const override { return nullptr; }
    [[nodiscard]] ispy::SublocationHandler* getSublocationHandler() const override {
        return const_cast<HarnessInterface*>(this);
    }

    // The sublocation handler: an open sublocation is drawn and updated until it has closed.
    void shown(ispy::SubLocationBase* top, ispy::SubLocationBase* sublocation, bool show) override {}
    void opened(ispy::SubLocationBase* sublocation) override {}
    void closed(ispy::SubLocationBase* sublocation) override { std::erase(mOpen, sublocation); }

    // The mouse at (x, y): the layer that wants the mouse gets enter, move and leave; the object
    // under the mouse gets its current highlight started, the one left behind finished.
    void mouseMove(int x, int y) {
        ispy::Layer* layer = mouseLayerAt(x, y);
        if (layer != mMouseLayer) {
            if (mMouseLayer != nullptr) mMouseLayer->mouseLeave();
            mMouseLayer = layer;
            if (layer != nullptr) layer->mouseEnter();
        }
        if (layer != nullptr) layer->mouseMove(x, y);
        ispy::Object* object = layer == nullptr && mCurrent != nullptr ? mCurrent->objectAt(x, y) : nullptr;
        if (object == mHovered) return;
        if (mHovered != nullptr && mHovered->hasHighlight()) mHovered->currentHighlight()->finish();
        mHovered = object;
        if (object != nullptr && object->hasHighlight()) object->currentHighlight()->start();
    }
    // A press and release at (x, y): to the mouse layer when one wants it, else the scene's
    // press on the object under it.
    void click(int x, int y) {
        mouseMove(x, y);
        if (mMouseLayer != nullptr) {
            static_cast<void>(mMouseLayer->mouseDown(x, y, 1));
            static_cast<void>(mMouseLayer->mouseUp(x, y, 1));
            return;
        }
        ispy::Object* object = mCurrent != nullptr ? mCurrent->objectAt(x, y) : nullptr;
        if (object == nullptr || !object->isClickable(false) || object->isCoolingDown()) return;
        object->runClick();
        object->showMessage(true, nullptr);
    }
    void update(float dt) {
        mScene->update(dt);
        for (ispy::SubLocationBase* sublocation : std::vector<ispy::SubLocationBase*>(mOpen))
            if (auto* level = dynamic_cast<ispy::Level*>(sublocation)) level->update(dt);
    }
    void draw(Kit::Graphics* g) {
        mScene->draw(g);
        for (ispy::SubLocationBase* sublocation : mOpen)
            if (auto* level = dynamic_cast<ispy::Level*>(sublocation)) level->draw(g);
    }

    [[nodiscard]] ispy::Object* hovered() const { return mHovered; }
    [[nodiscard]] const std::vector<ispy::SubLocationBase*>& open() const { return mOpen; }
    std::vector<std::string> mMessages;

private:
    [[nodiscard]] ispy::Layer* mouseLayerAt(int x, int y) const {
        if (mCurrent == nullptr) return nullptr;
        const auto& layers = mCurrent->getLayers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if ((*it)->Visible && (*it)->wantsMouse() && (*it)->hitTest(x, y)) return it->get();
        return nullptr;
    }

    ispy::Level* mScene;
    ispy::Level* mCurrent;
    std::vector<ispy::SubLocationBase*> mOpen;
    ispy::Layer* mMouseLayer = nullptr;
    ispy::Object* mHovered = nullptr;
};

class SampleSceneHarness : public tbapp_test::TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/ as it is: its level list, texts, highlight profiles and the sample scenes.
        fs::copy(PROJECT_DATA_DIR, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
};

TEST_F(SampleSceneHarness, HighlightsButtonAndSublocationWorkUnderTheSceneInterface) {
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));

    ispy::Level level;
    HarnessInterface ui(&level);
    level.setSceneInterface(&ui);
    XmlDocument meta;
    level.load("levels/demo_b.xml", meta, true);
    level.start();
    ASSERT_TRUE(level.getFlags().checkCondition("scene_started"));
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i) ui.update(0.01f);
    };
    steps(1);

    // The labels sit on their layers; the rope hangs between the posts' tops.
    ASSERT_NE(level.findTextEffect("cabinet"), nullptr);
    ASSERT_NE(level.findTextEffect("bell_normal"), nullptr);
    auto* rope = dynamic_cast<ispy::RopeLayer*>(level.findLayer("rope"));
    ASSERT_NE(rope, nullptr);
    steps(20);
    const std::vector<Vec2f> bodies = rope->getRope()->bodyPositions();
    ASSERT_EQ(bodies.size(), 20u);
    const auto near = [](const Vec2f& a, float x, float y) { return std::hypot(a.x - x, a.y - y) < 5.0f; };
    // The posts (40 × 170) stand at 450, 290 and 640, 290; the ends sit 73 above their centres.
    EXPECT_TRUE(near(bodies.front(), 470, 302));
    EXPECT_TRUE(near(bodies.back(), 660, 302));

    // Hover: the vase's "glow" (a colorize without additive) tints it, leaving gives its
    // colour back; the cabinet's "outline" is additive and never changes the colour.
    ispy::Object* vase = level.findObject("vase");
    ASSERT_NE(vase, nullptr);
    ASSERT_TRUE(vase->hasHighlight());
    EXPECT_EQ(vase->currentHighlightType(), "glow");
    graphic::Graphic* vaseLook = level.findLayer("vase")->getGraphic();
    const Kit::Color own = vaseLook->mColor;
    ui.mouseMove(365, 560);
    ASSERT_EQ(ui.hovered(), vase);
    EXPECT_TRUE(vase->currentHighlight()->isActive());
    EXPECT_EQ(vaseLook->mColor, Kit::Color(0xFF, 0xE0, 0xA0, 0xFF));
    steps(5);
    ui.mouseMove(10, 10);
    EXPECT_EQ(ui.hovered(), nullptr);
    EXPECT_FALSE(vase->currentHighlight()->isActive());
    EXPECT_EQ(vaseLook->mColor, own);
    ispy::Object* cabinet = level.findObject("cabinet");
    graphic::Graphic* cabinetLook = level.findLayer("cabinet")->getGraphic();
    const Kit::Color cabinetOwn = cabinetLook->mColor;
    ui.mouseMove(180, 450);
    ASSERT_EQ(ui.hovered(), cabinet);
    EXPECT_TRUE(cabinet->currentHighlight()->isActive());
    EXPECT_EQ(cabinetLook->mColor, cabinetOwn);
    ui.mouseMove(10, 10);

    // The bell push: the button layer takes the mouse and runs its object's click.
    auto* bell = dynamic_cast<ispy::LayerButton*>(level.findLayer("bell"));
    ASSERT_NE(bell, nullptr);
    ui.mouseMove(540, 675);
    EXPECT_EQ(bell->getShownLayer(), level.findLayer("bell_hover"));
    EXPECT_FALSE(level.getFlags().checkCondition("bell_rung"));
    ui.click(540, 675);
    EXPECT_TRUE(level.getFlags().checkCondition("bell_rung"));
    ui.mouseMove(10, 10);
    EXPECT_EQ(bell->getShownLayer(), level.findLayer("bell_normal"));

    // The cabinet's close-up opens through its gate; the coin inside was exported to the scene.
    auto* closeUp = dynamic_cast<ispy::EmbeddedISpy*>(level.findSublocation("cabinet"));
    ASSERT_NE(closeUp, nullptr);
    EXPECT_EQ(closeUp->getGate(), cabinet);
    EXPECT_NE(level.findObject("brass_coin"), nullptr);
    ui.click(180, 450);
    EXPECT_EQ(ui.getCurrentLevel(), closeUp);
    EXPECT_EQ(ui.currentSublocation(), "cabinet");
    steps(60);
    ASSERT_EQ(ui.open().size(), 1u);
    EXPECT_TRUE(closeUp->isOpen());
    // Drawn over the scene.
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    canvas->Create(1024, 768);
    Kit::Graphics g(canvas.get());
    ui.draw(&g);
    // The box (moved by the offset 212, 170 to 462, 396) sets its flag inside only.
    ui.click(462 + 45, 396 + 40);
    EXPECT_TRUE(closeUp->getFlags().checkCondition("box_opened"));
    EXPECT_FALSE(level.getFlags().checkCondition("box_opened"));
    // A press outside closes it; once the fade has ended the flag is the scene's too.
    ui.click(20, 20);
    steps(60);
    EXPECT_TRUE(ui.open().empty());
    EXPECT_FALSE(closeUp->isOpen());
    EXPECT_EQ(ui.getCurrentLevel(), &level);
    EXPECT_TRUE(level.getFlags().checkCondition("box_opened"));
    EXPECT_TRUE(level.getFlags().checkCondition("bell_rung"));

    // The toolbox's and the window's close-ups open through their gates the same way; what is
    // set inside reaches the scene once they have closed.
    struct CloseUp {
        const char* name;
        int gateX, gateY;     // a point of the gate
        int insideX, insideY; // a point to press inside, or -1
        const char* flag;
    };
    for (const CloseUp& c : {CloseUp{"toolbox", 175, 670, 496, 382, "screws_seen"},
                             CloseUp{"window", 230, 260, -1, -1, "window_looked"}}) {
        SCOPED_TRACE(c.name);
        auto* sublocation = dynamic_cast<ispy::EmbeddedISpy*>(level.findSublocation(c.name));
        ASSERT_NE(sublocation, nullptr);
        ui.click(c.gateX, c.gateY);
        EXPECT_EQ(ui.getCurrentLevel(), sublocation);
        steps(60);
        EXPECT_TRUE(sublocation->isOpen());
        if (c.insideX >= 0) ui.click(c.insideX, c.insideY);
        ui.click(20, 20);
        steps(60);
        EXPECT_FALSE(sublocation->isOpen());
        EXPECT_EQ(ui.getCurrentLevel(), &level);
        EXPECT_TRUE(level.getFlags().checkCondition(c.flag));
    }
}

} // namespace
