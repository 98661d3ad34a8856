// The juicer machine on a fixture scene: fruits, pours, full glasses leaving, the quake, the skip.

#include "effects/graphic.h"
#include "effects/image_graphics.h"
#include "minigames/tiles/juicer/juicer.h"
#include "minigames/tiles/match3/match3_element.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "tests/minigames/tiles/match3/match3_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using GameMatch3Juicer::FlyingFruit;
using GameMatch3Juicer::Juicer;
using GameMatch3Juicer::JuicerGlass;

namespace {

constexpr float kTick = 0.01f;

class Owner : public GameMatch3Juicer::JuicerOwner {
public:
    Match3ElementTypes* refillTable() override { return &table; }
    bool skipPressed() const override { return skip; }
    void showHelp(const std::string& name) override { helps.push_back(name); }
    Match3ElementTypes table;
    bool skip = false;
    std::vector<std::string> helps;
};

// Three glasses accepting "a", "b" and "c" (glass 3 also "d"), one juice per fruit, capacity 2,
// a pour speed of 1 per second; attributes can be replaced through `extra` and `glasses`.
std::string juicerXml(const std::string& extra = R"(juicePourSpeed="1" glassCount="3")",
                      const std::string& glasses = R"(
  <Glass id="1" capacity="2" acceptedElementTypes="a" color="FF8000FF"/>
  <Glass id="2" capacity="2" acceptedElementTypes="b"/>
  <Glass id="3" capacity="2" acceptedElementTypes="c, d"/>)") {
    return R"(<Juicer glassYScaleMin="0.2" quakeEffectDuration="0.5" )" + extra + ">" + glasses + R"(
  <JuiceInElement type="a" juice="1"/><JuiceInElement type="b" juice="1"/>
  <JuiceInElement type="c" juice="1"/>
</Juicer>)";
}

class JuicerMachineTest : public match3_test::Match3Test {
protected:
    void SetUp() override {
        Match3Test::SetUp();
        mLevel = std::make_unique<ispy::Level>();
        addLayer("background", 400, 300, 800, 600);
        for (int i = 1; i <= 3; ++i) {
            const std::string glass = "glass" + std::to_string(i);
            for (const char* part : {"_shadow", "_back", "_juice", "_front"})
                addLayer(glass + part, 500.0f + 80.0f * static_cast<float>(i), 450, 40, 60);
        }
        addLayer("cup_back", 650, 250, 100, 100);
        addLayer("cup_front", 650, 250, 100, 100);
        mOwner.table.add("a", 1);
        mOwner.table.add("b", 1);
        mOwner.table.add("c", 1);
    }
    void TearDown() override {
        mJuicer.reset();
        mLevel.reset();
        Match3Test::TearDown();
    }
    void addLayer(const std::string& name, float cx, float cy, int w, int h) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->setName(name);
        layer->Graphic = graphic::GraphicPtr(
            new graphic::SharedImageGraphic(interface_test::makeImage(w, h, 0xFF808080u)));
        layer->Graphic->setCenter(cx, cy);
        mLevel->insertLayer(std::move(layer), "", 0);
    }
    void load(const std::string& xml) {
        mJuicer = std::make_unique<Juicer>();
        mJuicer->load(&mOwner, mLevel.get(), element(xml, "Juicer"));
        (void)mApp->takeSounds();
        mHeard.clear();
    }
    void throwFruit(const std::string& type) {
        graphic::SharedImageGraphic picture(interface_test::makeImage(40, 40, 0xFFFF0000u));
        picture.setCenter(100, 100);
        mJuicer->throwFruit(type, picture);
    }
    // The level and the machine, tick by tick, as the board steps them.
    void run(float seconds) {
        for (float t = 0; t < seconds - kTick / 2; t += kTick) {
            mLevel->update(kTick);
            mJuicer->update(kTick);
            mTime += kTick;
        }
    }
    // Runs until the predicate holds (at most `limit` seconds); the time it took.
    template <class Pred> float runUntil(Pred pred, float limit = 30) {
        float t = 0;
        while (!pred() && t < limit) {
            run(kTick);
            t += kTick;
        }
        EXPECT_TRUE(pred()) << "not reached within " << limit << " s";
        return t;
    }
    std::vector<std::string> layerNames() const {
        std::vector<std::string> names;
        for (const auto& layer : mLevel->getLayers())
            names.push_back(layer->getName());
        return names;
    }
    // Every sound call naming the id since the machine loaded.
    std::vector<std::string> sounds(const std::string& id) {
        for (std::string& call : mApp->takeSounds())
            mHeard.push_back(std::move(call));
        std::vector<std::string> out;
        for (const std::string& call : mHeard)
            if (call.find(id) != std::string::npos) out.push_back(call);
        return out;
    }
    JuicerGlass& glass(int i) { return mJuicer->glasses[static_cast<std::size_t>(i)]; }

    std::unique_ptr<ispy::Level> mLevel;
    std::unique_ptr<Juicer> mJuicer;
    Owner mOwner;
    float mTime = 0;
    std::vector<std::string> mHeard;
};

TEST_F(JuicerMachineTest, LoadBuildsGlassesAndParticleLayers) {
    load(juicerXml());
    ASSERT_EQ(mJuicer->glasses.size(), 3u);
    EXPECT_EQ(glass(0).name, "glass1");
    EXPECT_EQ(mJuicer->glassOfType.at("d"), 2);
    // An empty glass shows its juice at the minimum scale, bottom edge kept: 60 × 0.2 = 12 high,
    // centre moved down by (60 − 12) / 2.
    const graphic::Graphic* juice = glass(0).juiceLayer->getGraphic();
    EXPECT_FLOAT_EQ(juice->mYScale, 0.2f);
    EXPECT_FLOAT_EQ(juice->mCenter.y, 450 + 24);
    EXPECT_EQ(juice->mColor, Kit::Color(0xFF, 0x80, 0x00, 0xFF));
    const std::vector<std::string> names = layerNames();
    const auto at = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_EQ(at("glass1_bubbles"), at("glass1_juice") + 1);
    EXPECT_EQ(at("glass1_dripping_juice"), at("glass1_juice") + 2);
    EXPECT_EQ(names.back(), "glass3_glassFull");
}

TEST_F(JuicerMachineTest, FruitsFlyAsNamedLayersBeforeTheCupAndPourInTurn) {
    load(juicerXml(R"(juicePourSpeed="1" glassCount="3")",
                   R"(<Glass id="1" capacity="5" acceptedElementTypes="a"/>)"));
    throwFruit("a");
    std::vector<std::string> names = layerNames();
    auto cup = std::find(names.begin(), names.end(), "cup_front");
    ASSERT_NE(cup, names.begin());
    EXPECT_EQ(*(cup - 1), "flying_fruit_n0");
    run(0.5f);
    throwFruit("a");
    EXPECT_NE(mLevel->findLayer("flying_fruit_n1"), nullptr);
    EXPECT_EQ(mJuicer->fruits[0].delay, 0.7f);

    // The first lands at 2.0 s and pours after its 0.7 s delay, for 1 s.
    runUntil([&] { return glass(0).pouring; });
    EXPECT_NEAR(mTime, 2.7f, 0.03f);
    EXPECT_EQ(mLevel->findLayer("flying_fruit_n0"), nullptr);
    EXPECT_EQ(sounds("juice_glass").size(), 1u);
    // The second's juice arrives at 3.2 s and waits for the first pour to end at 3.7 s.
    run(0.6f);
    EXPECT_EQ(glass(0).pendingPours, std::vector<float>{1.0f});
    runUntil([&] { return glass(0).pendingPours.empty(); });
    EXPECT_NEAR(mTime, 3.71f, 0.03f);
    EXPECT_EQ(sounds("juice_glass").size(), 2u);
    runUntil([&] { return !glass(0).pouring; });
    EXPECT_FLOAT_EQ(glass(0).juice, 2.0f);
    EXPECT_TRUE(mJuicer->fruits.empty());
}

TEST_F(JuicerMachineTest, OvershootStopsAtCapacityAndALateFruitPoursNothing) {
    load(juicerXml(R"(juicePourSpeed="10" glassCount="1")",
                   R"(<Glass id="1" capacity="1.5" acceptedElementTypes="a"/>)"));
    throwFruit("a");
    throwFruit("a");
    run(1.0f);
    throwFruit("a"); // lands after the glass is full
    runUntil([&] { return glass(0).state != JuicerGlass::Filling; });
    EXPECT_FLOAT_EQ(glass(0).juice, 1.5f);
    EXPECT_FLOAT_EQ(glass(0).fillFraction, 1.0f);
    runUntil([&] { return mJuicer->fruits.empty(); });
    EXPECT_TRUE(glass(0).pendingPours.empty());
    EXPECT_FLOAT_EQ(glass(0).juice, 1.5f);
}

TEST_F(JuicerMachineTest, FullGlassesPlayTheirSoundsAskForHelpOnceAndLeaveInTurn) {
    load(juicerXml(R"(juicePourSpeed="100" glassCount="3")"));
    throwFruit("a");
    throwFruit("a");
    runUntil([&] { return glass(0).state == JuicerGlass::Full; });
    EXPECT_EQ(mOwner.helps, std::vector<std::string>{"tut_glassFull"});
    EXPECT_EQ(sounds("glass_complete").size(), 1u);

    // The glass leaves (no particles to wait for): back, juice and front just after the cup's
    // front, and the leave of glass i ends 5 / (i + 2) s after it starts.
    runUntil([&] { return glass(0).state == JuicerGlass::Leaving; });
    const std::vector<std::string> names = layerNames();
    const auto cup = std::find(names.begin(), names.end(), "cup_front");
    ASSERT_LT(cup + 3, names.end());
    EXPECT_EQ(std::vector<std::string>(cup + 1, cup + 4),
              (std::vector<std::string>{"glass1_back", "glass1_juice", "glass1_front"}));
    EXPECT_NEAR(runUntil([&] { return glass(0).state == JuicerGlass::Gone; }), 2.5f, 0.03f);
    EXPECT_GT(glass(0).backLayer->getGraphic()->mCenter.x, 800.0f);
    EXPECT_EQ(mOwner.table.weights, (std::vector<float>{0.5f, 1, 1}));
    EXPECT_FALSE(mJuicer->allGlassesGone());

    for (const char* type : {"b", "b", "c", "c"})
        throwFruit(type);
    runUntil([&] { return glass(2).state == JuicerGlass::Leaving; });
    EXPECT_NEAR(runUntil([&] { return glass(2).state == JuicerGlass::Gone; }), 1.25f, 0.03f);
    runUntil([&] { return mJuicer->allGlassesGone(); });
    EXPECT_EQ(mJuicer->glassesLeft, 3);
    EXPECT_EQ(sounds("glass_complete").size(), 2u);
    EXPECT_EQ(sounds("game_complete").size(), 1u);
    EXPECT_EQ(mOwner.helps.size(), 1u);
    // Type "d" of glass 3 is not in the refill table and is skipped.
    EXPECT_EQ(mOwner.table.weights, (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST_F(JuicerMachineTest, SkipFillsEveryGlassFastAndLeavesInHalfTheTime) {
    load(juicerXml());
    mOwner.skip = true;
    mJuicer->fastFinish();
    EXPECT_FLOAT_EQ(mJuicer->juicePourSpeed, 20.0f);
    run(kTick);
    // 2 units at 20 per second.
    EXPECT_FLOAT_EQ(glass(0).pourDuration, 0.1f);
    runUntil([&] { return mJuicer->glassesFilled == 3; });
    EXPECT_NEAR(mTime, 0.11f, 0.02f);
    EXPECT_TRUE(mOwner.helps.empty());
    EXPECT_FALSE(mJuicer->allGlassesGone());
    runUntil([&] { return glass(0).state == JuicerGlass::Leaving; });
    EXPECT_FALSE(mJuicer->allGlassesGone());
    // The first glass is the slowest to leave: the board finishes with it, in 2.5 × 0.5 s.
    EXPECT_NEAR(runUntil([&] { return mJuicer->allGlassesGone(); }), 1.25f, 0.03f);
    EXPECT_EQ(glass(0).state, JuicerGlass::Gone);
}

TEST_F(JuicerMachineTest, TheCupShakesWhileFruitsArrive) {
    load(juicerXml());
    throwFruit("a");
    run(0.3f);
    throwFruit("b");
    runUntil([&] { return mJuicer->quake.active; });
    EXPECT_NEAR(mTime, 1.51f, 0.02f);
    EXPECT_EQ(sounds("mixer_run"), std::vector<std::string>{"play mixer_run"});
    EXPECT_FLOAT_EQ(mJuicer->quake.duration, 0.5f);
    run(0.3f);
    EXPECT_FLOAT_EQ(mJuicer->quake.duration, 1.0f);
    // The cup turns through its steps: a turn to 0.05, back, to −0.05, back, each over 0.01 s.
    std::set<int> steps;
    float turned = 0;
    while (mJuicer->quake.active && mTime < 10) {
        run(kTick);
        steps.insert(mJuicer->quake.step);
        turned = std::max(turned, mJuicer->quake.cupFront->getGraphic()->mRotation);
    }
    EXPECT_FALSE(mJuicer->quake.active);
    EXPECT_EQ(steps, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(mJuicer->quake.step == 1 || mJuicer->quake.step == 3);
    EXPECT_NEAR(mTime, 1.51f + 1.0f, 0.05f);
    EXPECT_EQ(sounds("mixer_run"), (std::vector<std::string>{"play mixer_run", "stop mixer_run"}));
    EXPECT_GT(turned, 0.04f);
}

TEST_F(JuicerMachineTest, DataOutsideTheLimitsStillPlays) {
    // No glasses: all gone at once, and a fruit pours nowhere.
    load(juicerXml(R"(juicePourSpeed="1" glassCount="0")", ""));
    EXPECT_TRUE(mJuicer->allGlassesGone());
    throwFruit("a");
    runUntil([&] { return mJuicer->fruits.empty(); });

    // Id out of range ignored; glass 2 without its element has no capacity and is full at once;
    // glass 3 has no layers and still leaves; a type without juice and a speed of 0 complete
    // their pours at once.
    load(juicerXml(R"(juicePourSpeed="0" glassCount="99")",
                   R"(<Glass id="0" capacity="1"/><Glass id="17" capacity="1"/>
                      <Glass id="1" capacity="1" acceptedElementTypes="a z"/>)"));
    ASSERT_EQ(mJuicer->glasses.size(), 16u);
    throwFruit("z");
    throwFruit("a");
    runUntil([&] { return mJuicer->allGlassesGone(); }, 60);
    EXPECT_EQ(mJuicer->glassesFilled, 16);
}

} // namespace
