// The hover highlight (restart, fading, clear, pointer-following particles, the cursor) and
// the idle highlights (the pick, the phases of the update, eligibility, the candidates) on a
// small level built in code.

#include "hidden_object/highlights.h"

#include "effects/image_graphics.h"
#include "effects/particle_system.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/ispy_task_shower.h"
#include "platform/crt_random.h"
#include "scene/highlight_effect.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "tests/effects/effects_test_support.h"
#include "tests/platform/temp_folder.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ispy::AutoHighlights;
using ispy::HighlightEffect;
using ispy::HoverHighlight;
using ispy::Object;

// One white 4 × 4 square spawned per update, each living 0.05 s, at most five.
constexpr const char* kSquares =
    "<System><ParticleEmitter><GeneralSettings name=\"sq\" maxParticles=\"5\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.05\" maxLifeTime=\"0.05\"/>"
    "<VisualParams partType=\"0\" startSize0=\"4\" startSize1=\"4\" endSize=\"4\""
    " color1R=\"1\" color1G=\"1\" color1B=\"1\" color1A=\"1\" color2R=\"1\" color2G=\"1\""
    " color2B=\"1\" color2A=\"1\" color3R=\"1\" color3G=\"1\" color3B=\"1\" color3A=\"1\"/>"
    "<MovingAandDynamic posType=\"1\"/><GravityAndPhisic/></ParticleEmitter></System>";

// The top element of a document parsed from text.
XmlNode parse(XmlDocument& document, std::string_view xml, const char* element) {
    EXPECT_TRUE(document.loadFromText(xml, "test.xml")) << xml;
    return document.child(element);
}

// Records the highlight calls as "on name" / "off name".
class RecordingHighlightsHandler : public AutoHighlights::Handler {
public:
    void highlightObject(Object* object, bool on) override {
        mCalls.push_back(std::string(on ? "on " : "off ") + object->getName());
    }
    std::vector<std::string> mCalls;
};

// A level (shown by the scene interface) and an embedded one (not shown); objects with one
// 20 × 20 look each, added on demand with a highlight read from XML.
class HighlightsTest : public ::testing::Test {
protected:
    HighlightsTest() : mInFolder(mFolder.Path()) {
        std::ofstream("sq.ps", std::ios::binary) << kSquares;
        mScene.mLevel = &mLevel;
    }

    Object* addObject(ispy::Level& level, const std::string& name, const std::string& highlightXml) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic.reset(new graphic::SharedImageGraphic(effects_test::makeImage(20, 20, 0xFF808080u)));
        ispy::Layer* added = level.addLayer(std::move(layer));
        auto object = std::make_unique<Object>(&level);
        object->setName(name);
        object->addLayer(added);
        Object* result = level.addObject(std::move(object));
        if (!highlightXml.empty()) {
            XmlDocument doc;
            const XmlNode node = parse(doc, highlightXml, "Highlight");
            ispy::HighlightEffectPtr effect(new HighlightEffect(result));
            effect->load(result, node);
            result->highlightEffects.push_back(std::move(effect));
        }
        return result;
    }
    Object* addAuto(const std::string& name) { return addObject(mLevel, name, R"(<Highlight auto="1"/>)"); }

    std::unique_ptr<AutoHighlights> makeAuto(const std::string& xml, bool withScene = true) {
        XmlDocument doc;
        const XmlNode node = parse(doc, xml, "AutoHighlights");
        return std::make_unique<AutoHighlights>(node, &mHandler, withScene ? &mScene : nullptr);
    }

    static int liveParticles(const HighlightEffect* effect) {
        return effect->specialParticles->getSystem()->emitters().front()->liveCount();
    }

    platform_test::TempFolder mFolder;
    platform_test::ScopedCurrentFolder mInFolder;
    ispy::Level mLevel;
    ispy::Level mEmbedded;
    ispy::RecordingSceneInterface mScene;
    RecordingHighlightsHandler mHandler;
};

constexpr const char* kSparks = R"(<Highlight cursor="5"><SpecialParticles path="sq.ps"/></Highlight>)";

TEST_F(HighlightsTest, HoverRestartsTheSameObjectAndListsAFadingEffectOnce) {
    Object* a = addObject(mLevel, "a", kSparks);
    Object* b = addObject(mLevel, "b", kSparks);
    HighlightEffect* ea = a->currentHighlight();
    HighlightEffect* eb = b->currentHighlight();
    HoverHighlight hover;

    hover.setObject(a, false);
    EXPECT_EQ(hover.getCurrent(), ea);
    EXPECT_TRUE(ea->isActive());
    EXPECT_FALSE(hover.isWithCursor());
    EXPECT_FALSE(hover.applyCursor()); // without cursor the effect is not asked

    // The same object again: finished, then taken back from the fading list and restarted.
    hover.setObject(a, true);
    EXPECT_EQ(hover.getCurrent(), ea);
    EXPECT_TRUE(ea->isActive());
    EXPECT_TRUE(hover.getFading().empty());
    EXPECT_TRUE(hover.applyCursor());

    hover.update(0.02f);
    ASSERT_GT(liveParticles(ea), 0);
    hover.setObject(b, true);
    hover.setObject(a, true); // b starts fading; a leaves the fading list as the current again
    EXPECT_EQ(hover.getFading(), std::vector<HighlightEffect*>{eb});
    hover.setObject(b, true);
    EXPECT_EQ(hover.getFading(), std::vector<HighlightEffect*>{ea});
    EXPECT_FALSE(ea->isActive());

    // A null object or one without a highlight only releases.
    hover.setObject(addObject(mLevel, "plain", ""), false);
    EXPECT_FALSE(hover.hasCurrent());
    EXPECT_TRUE(hover.isWithCursor());
    EXPECT_EQ(hover.getFading(), (std::vector<HighlightEffect*>{ea, eb}));

    // A fading effect leaves once its particles have died out: b never had any, a's squares
    // live 0.05 s.
    hover.update(0.02f);
    EXPECT_EQ(hover.getFading(), std::vector<HighlightEffect*>{ea});
    hover.update(0.1f);
    EXPECT_TRUE(hover.getFading().empty());
}

TEST_F(HighlightsTest, ReleaseClearAndPointerFollowingParticles) {
    Object* a = addObject(mLevel, "a", kSparks);
    Object* follower =
        addObject(mLevel, "f", R"(<Highlight><SpecialParticles path="sq.ps" with_cursor="1"/></Highlight>)");
    HighlightEffect* ea = a->currentHighlight();
    HighlightEffect* ef = follower->currentHighlight();
    ASSERT_EQ(ef->getFlags() & 0x44, 0x44);
    HoverHighlight hover;

    // Only particles marked to follow the pointer move to it.
    hover.setObject(a, false);
    const float ax = ea->specialParticles->getSystem()->getX();
    hover.pointerMoved(300, 200);
    EXPECT_FLOAT_EQ(ea->specialParticles->getSystem()->getX(), ax);
    hover.setObject(follower, false);
    hover.pointerMoved(300, 200);
    EXPECT_FLOAT_EQ(ef->specialParticles->getSystem()->getX(), 300.0f);
    EXPECT_FLOAT_EQ(ef->specialParticles->getSystem()->getY(), 200.0f);

    // Releasing with nothing current only sets with cursor again (a, without particles, is
    // done fading after one update).
    hover.update(0.02f);
    hover.release();
    EXPECT_EQ(hover.getFading(), std::vector<HighlightEffect*>{ef});
    hover.release();
    EXPECT_EQ(hover.getFading(), std::vector<HighlightEffect*>{ef});
    EXPECT_TRUE(hover.isWithCursor());
    EXPECT_FALSE(hover.hasCurrent());

    // Clear kills what is still fading and forgets it.
    hover.setObject(a, false);
    ASSERT_GT(liveParticles(ef), 0);
    hover.clear();
    EXPECT_TRUE(hover.getFading().empty());
    EXPECT_FALSE(hover.hasCurrent());
    EXPECT_TRUE(hover.isWithCursor());
    EXPECT_EQ(liveParticles(ef), 0);
    EXPECT_FALSE(ea->isActive());
}

TEST_F(HighlightsTest, DelaysComeFromTheElementOrDefault) {
    auto defaults = makeAuto("<AutoHighlights/>");
    EXPECT_FLOAT_EQ(defaults->getIdleDelay(), 8.0f);
    EXPECT_FLOAT_EQ(defaults->getPlayDelay(), 2.0f);
    EXPECT_FLOAT_EQ(defaults->getTimer(), 8.0f);
    auto given = makeAuto(R"(<AutoHighlights idle_delay="3" play_delay="0.5"/>)");
    EXPECT_FLOAT_EQ(given->getIdleDelay(), 3.0f);
    EXPECT_FLOAT_EQ(given->getPlayDelay(), 0.5f);
    EXPECT_FLOAT_EQ(given->getTimer(), 3.0f);
}

// The pick among n eligible entries other than last is (r mod 3n) mod n, replayed from the
// same seed.
TEST_F(HighlightsTest, PickIsRModThreeNModNAmongTheOthers) {
    std::vector<Object*> objects;
    for (int i = 0; i < 5; ++i)
        objects.push_back(addAuto("o" + std::to_string(i)));
    auto autos = makeAuto("<AutoHighlights/>");
    for (int n = 1; n <= 4; ++n) {
        for (unsigned seed : {1u, 7u, 1234u}) {
            SCOPED_TRACE("n " + std::to_string(n) + " seed " + std::to_string(seed));
            // Candidates o0..on; o0 is last, so the n others are in play.
            autos = makeAuto("<AutoHighlights/>");
            for (int i = 0; i <= n; ++i)
                autos->addCandidate(objects[static_cast<std::size_t>(i)]);
            autos->setLast(objects[0]);
            platform::SRand(seed);
            const int r = platform::Rand();
            platform::SRand(seed);
            Object* picked = autos->pickNext();
            EXPECT_EQ(picked, objects[static_cast<std::size_t>(1 + (r % (3 * n)) % n)]);
            EXPECT_EQ(autos->getLast(), picked);
        }
    }
}

TEST_F(HighlightsTest, UpdateWaitsLightsGoesDarkAndWaitsAgain) {
    Object* a = addAuto("a");
    auto autos = makeAuto(R"(<AutoHighlights idle_delay="1" play_delay="0.5"/>)");
    // Without candidates nothing runs, not even the timer.
    autos->update(5.0f);
    EXPECT_FLOAT_EQ(autos->getTimer(), 1.0f);
    autos->fillCandidates(mLevel, nullptr);
    ASSERT_EQ(autos->getCandidates(), std::vector<Object*>{a});

    autos->update(0.75f);
    EXPECT_TRUE(mHandler.mCalls.empty());
    autos->update(0.25f); // the idle wait is over: lit for the play delay
    EXPECT_EQ(mHandler.mCalls, std::vector<std::string>{"on a"});
    EXPECT_EQ(autos->getCurrent(), a);
    EXPECT_EQ(autos->getLast(), a);
    EXPECT_FLOAT_EQ(autos->getTimer(), 0.5f);
    autos->update(0.5f);
    EXPECT_EQ(mHandler.mCalls, (std::vector<std::string>{"on a", "off a"}));
    EXPECT_EQ(autos->getCurrent(), nullptr);
    EXPECT_FLOAT_EQ(autos->getTimer(), 1.0f);

    // Disabled: nothing moves.
    autos->setDisabled(true);
    autos->update(10.0f);
    EXPECT_FLOAT_EQ(autos->getTimer(), 1.0f);
    autos->setDisabled(false);

    // Restarting the idle wait drops the current object without the off call.
    autos->setLast(nullptr);
    autos->update(1.0f);
    ASSERT_EQ(autos->getCurrent(), a);
    autos->update(0.25f);
    autos->restartIdle();
    EXPECT_EQ(autos->getCurrent(), nullptr);
    EXPECT_FLOAT_EQ(autos->getTimer(), 1.0f);
    EXPECT_EQ(mHandler.mCalls, (std::vector<std::string>{"on a", "off a", "on a"}));
}

TEST_F(HighlightsTest, ASingleCandidateThatWasLastIsLitAgainAboutThreeTimesInTen) {
    Object* a = addAuto("a");
    auto autos = makeAuto(R"(<AutoHighlights idle_delay="1" play_delay="1"/>)");
    autos->fillCandidates(mLevel, nullptr);
    autos->setLast(a);
    platform::SRand(42);
    int lit = 0;
    constexpr int kTries = 1000;
    for (int i = 0; i < kTries; ++i) {
        mHandler.mCalls.clear();
        autos->update(1.0f);
        if (mHandler.mCalls.empty()) {
            // Unlit: another idle delay, last kept.
            EXPECT_FLOAT_EQ(autos->getTimer(), 1.0f);
            EXPECT_EQ(autos->getLast(), a);
            continue;
        }
        ++lit;
        EXPECT_EQ(mHandler.mCalls, std::vector<std::string>{"on a"});
        autos->update(1.0f); // and dark again
    }
    // Replayed: exactly the draws below 3 modulo 10.
    platform::SRand(42);
    int expected = 0;
    for (int i = 0; i < kTries; ++i)
        expected += platform::Rand() % 10 < 3 ? 1 : 0;
    EXPECT_EQ(lit, expected);
    EXPECT_NEAR(lit, 300, 50);
}

TEST_F(HighlightsTest, OnlyEligibleObjectsAreLit) {
    Object* a = addAuto("a");
    auto autos = makeAuto("<AutoHighlights/>");
    autos->addCandidate(a);
    struct Case {
        const char* what;
        void (*change)(Object*);
        bool eligible;
    };
    const Case cases[] = {
        {"as built", [](Object*) {}, true},
        {"inactive", [](Object* o) { o->Active = false; }, false},
        {"current layer hidden", [](Object* o) { o->currentLayer()->Visible = false; }, false},
        {"no current layer", [](Object* o) { o->ActiveLayer = 3; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->Active = true;
        a->ActiveLayer = 0;
        a->currentLayer()->Visible = true;
        c.change(a);
        EXPECT_EQ(autos->isEligible(a), c.eligible);
    }
    a->Active = true;
    a->ActiveLayer = 0;
    a->currentLayer()->Visible = true;
    // Another level counts only while the scene shows it, or when there is no scene.
    Object* inside = addObject(mEmbedded, "inside", R"(<Highlight auto="1"/>)");
    EXPECT_FALSE(autos->isEligible(inside));
    mScene.mLevel = &mEmbedded;
    EXPECT_TRUE(autos->isEligible(inside));
    EXPECT_FALSE(autos->isEligible(a));
    EXPECT_TRUE(makeAuto("<AutoHighlights/>", false)->isEligible(a));
}

TEST_F(HighlightsTest, CandidatesAllInAnEmbeddedSceneNotShownLeaveTheSceneUnlit) {
    for (const char* name : {"x", "y", "z"})
        addObject(mEmbedded, name, R"(<Highlight auto="1"/>)");
    auto autos = makeAuto(R"(<AutoHighlights idle_delay="1"/>)");
    autos->fillCandidates(mEmbedded, nullptr);
    ASSERT_EQ(autos->getCandidates().size(), 3u);
    autos->setLast(autos->getCandidates()[1]);
    for (int i = 0; i < 20; ++i) {
        autos->update(1.0f);
        EXPECT_FLOAT_EQ(autos->getTimer(), 1.0f);
    }
    EXPECT_TRUE(mHandler.mCalls.empty());
    EXPECT_EQ(autos->getLast(), nullptr);
    // Once the embedded scene is shown its objects are lit.
    mScene.mLevel = &mEmbedded;
    autos->update(1.0f);
    EXPECT_EQ(mHandler.mCalls.size(), 1u);
}

TEST_F(HighlightsTest, CandidatesAreAutoObjectsNoTaskNeedsAndLeaveOneAtATime) {
    Object* lamp = addAuto("lamp");
    addObject(mLevel, "vase", R"(<Highlight/>)"); // not "auto"
    addObject(mLevel, "plain", "");
    Object* coin = addAuto("coin");
    coin->hasClicker = true;
    coin->taskName = "coin";
    Object* door = addAuto("door");
    ispy::ISpyTaskShower tasks(&mLevel);
    tasks.loadTasks();
    ASSERT_TRUE(tasks.isObjectNeeded(coin));

    auto autos = makeAuto("<AutoHighlights/>");
    autos->setLast(lamp);
    autos->fillCandidates(mLevel, &tasks);
    EXPECT_EQ(autos->getCandidates(), (std::vector<Object*>{lamp, door}));
    EXPECT_EQ(autos->getLast(), nullptr);
    // Without a task list the coin counts too.
    auto all = makeAuto("<AutoHighlights/>");
    all->fillCandidates(mLevel, nullptr);
    EXPECT_EQ(all->getCandidates(), (std::vector<Object*>{lamp, coin, door}));

    // Removal takes the first occurrence and keeps the order.
    all->addCandidate(lamp);
    all->removeCandidate(lamp);
    EXPECT_EQ(all->getCandidates(), (std::vector<Object*>{coin, door, lamp}));
    EXPECT_EQ(all->indexOf(lamp), 2);
    EXPECT_EQ(all->indexOf(coin), 0);
    all->removeCandidate(coin);
    EXPECT_EQ(all->indexOf(coin), -1);
    all->removeCandidate(coin); // absent: nothing
    EXPECT_EQ(all->getCandidates(), (std::vector<Object*>{door, lamp}));
}

} // namespace
