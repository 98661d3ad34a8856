// The game's found-object flight on a headless game application started on data/: the
// prototype from the interface file, the flight areas, copies with their own trail, the
// flight's effectors stepped through their times, the trail's delay and the finish handler.

#include "hidden_object/found_effect.h"

#include "effects/graphic.h"
#include "effects/particle_system.h"
#include "game/xml_document.h"
#include "scene/layer.h"
#include "scene/object.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture of a given size that draws nothing.
class SizedGraphic : public graphic::Graphic {
public:
    SizedGraphic(int width, int height) : mWidth(width), mHeight(height) {}
    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }

private:
    int mWidth;
    int mHeight;
};

class RecordingHandler : public C2FoundEffect::C2FoundEffectFinishHandler {
public:
    void foundEffectFinished(C2FoundEffect* record) override {
        ++calls;
        trailStoppedWhenTold = record->getParticles() != nullptr && record->getParticles()->isStopped();
        taken = record->takeParticles();
    }
    int calls = 0;
    bool trailStoppedWhenTold = false;
    ParticlesWrapperPtr taken;
};

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

class FoundEffectTest : public interface_test::InterfaceAppTest {
protected:
    // An object whose one layer holds a picture of that size centred at (x, y), drawn with an
    // offset (dx, dy).
    ispy::Object* makeObject(int width, int height, float x, float y, float dx = 0, float dy = 0) {
        mObjects.push_back(std::make_unique<ispy::Object>());
        mLayers.push_back(std::make_unique<ispy::Layer>());
        ispy::Layer& layer = *mLayers.back();
        layer.Graphic = graphic::GraphicPtr(new SizedGraphic(width, height));
        layer.Graphic->setCenter(x, y);
        layer.Graphic->setOffset(dx, dy);
        mObjects.back()->addLayer(&layer);
        return mObjects.back().get();
    }
    std::unique_ptr<C2FoundEffect> prototype(const std::string& attributes) {
        auto effect = std::make_unique<C2FoundEffect>();
        effect->load(element("<FoundEffect " + attributes + "/>", "FoundEffect"));
        return effect;
    }
    // Steps the record in whole hundredths up to the time (seconds since the flight began).
    void stepTo(C2FoundEffect& record, float seconds) {
        const int target = static_cast<int>(std::lround(seconds * 100.0f));
        for (; mSteps < target; ++mSteps)
            record.update(0.01f);
    }

    std::vector<std::unique_ptr<ispy::Layer>> mLayers;
    std::vector<std::unique_ptr<ispy::Object>> mObjects;
    int mSteps = 0;
};

C2FoundEffect::FlightAreas noSplines() {
    return C2FoundEffect::loadFlightAreas(XmlNode(), 1024, 768);
}

TEST_F(FoundEffectTest, ThePrototypeAndTheNineAreasComeFromTheInterfaceFile) {
    XmlDocument document;
    ASSERT_TRUE(document.load("interface/tb_ispy/ispy.xml"));
    const XmlNode node = document.child("FoundEffect");
    ASSERT_TRUE(node.isValid());
    C2FoundEffect effect;
    effect.load(node);
    EXPECT_EQ(effect.getParticlesPath(), "ps/ispy_found.ps");
    ASSERT_NE(effect.getParticles(), nullptr);
    EXPECT_NE(effect.getParticles()->getSystem(), nullptr);
    EXPECT_FLOAT_EQ(effect.getParticleDelay(), 0.3f);
    EXPECT_FLOAT_EQ(effect.getFlySize(), 60.0f);
    EXPECT_EQ(effect.getObject(), nullptr);

    const C2FoundEffect::FlightAreas areas = C2FoundEffect::loadFlightAreas(node, 1024, 768);
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_GT(areas[i].time, 0.0f) << i;
        EXPECT_FALSE(areas[i].spline.getPoints().empty()) << i;
    }
    // Row by row over the screen's thirds; the last column reaches the edge.
    EXPECT_EQ(areas[0].rect, Kit::Rect(0, 0, 341, 256));
    EXPECT_EQ(areas[5].rect, Kit::Rect(682, 256, 342, 256));
    EXPECT_EQ(areas[7].rect, Kit::Rect(341, 512, 341, 256));
}

TEST_F(FoundEffectTest, SplineEntriesOutsideTheGridAreIgnoredAndUnnamedAreasStayEmpty) {
    writeText(
        "curve.xml",
        R"(<NaturalCubicSpline isClosed="0" granularity="8"><Point x="100" y="50"/></NaturalCubicSpline>)");
    const XmlNode node = element(R"(<FoundEffect>
        <Spline area="0" time="5" path="curve.xml"/>
        <Spline area="10" time="5" path="curve.xml"/>
        <Spline area="-3" time="5" path="curve.xml"/>
        <Spline area="2" time="1.5" path="curve.xml"/>
        <Spline area="9" time="0.5" path="no_such_curve.xml"/>
    </FoundEffect>)",
                                 "FoundEffect");
    const C2FoundEffect::FlightAreas areas = C2FoundEffect::loadFlightAreas(node, 1024, 768);
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (i == 1) continue;
        EXPECT_TRUE(areas[i].spline.getPoints().empty()) << i;
        EXPECT_FLOAT_EQ(areas[i].time, i == 8 ? 0.5f : 0.0f) << i;
    }
    ASSERT_EQ(areas[1].spline.getPoints().size(), 1u);
    EXPECT_EQ(areas[1].spline.getPoints()[0], Kit::Point(100, 50));
    EXPECT_FLOAT_EQ(areas[1].time, 1.5f);
}

TEST_F(FoundEffectTest, ACopyTakesTheSettingsAndItsOwnTrailWhichWaitsForTheDelay) {
    const struct {
        const char* attributes;
        bool stoppedAtStart;
    } cases[] = {
        {R"(particles="ps/ispy_found.ps" particle_delay="0" fly_size="40")", false},
        {R"(particles="ps/ispy_found.ps" particle_delay="0.3" fly_size="40")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto effect = prototype(c.attributes);
        ispy::Object* object = makeObject(20, 20, 100, 100);
        C2FoundEffect copy(*effect, object);
        EXPECT_EQ(copy.getObject(), object);
        EXPECT_EQ(copy.getLayer(), object->getLayers()[0]);
        EXPECT_FLOAT_EQ(copy.getFlySize(), 40.0f);
        EXPECT_FLOAT_EQ(copy.getParticleDelay(), effect->getParticleDelay());
        EXPECT_EQ(copy.getFinishHandler(), nullptr);
        ASSERT_NE(copy.getParticles(), nullptr);
        EXPECT_NE(copy.getParticles(), effect->getParticles());
        EXPECT_NE(copy.getParticles()->getSystem(), effect->getParticles()->getSystem());
        EXPECT_EQ(copy.getParticles()->isStopped(), c.stoppedAtStart);
    }
    // A prototype without trail gives copies without one.
    C2FoundEffect bare(*prototype(R"(fly_size="40")"), makeObject(20, 20, 10, 10));
    EXPECT_EQ(bare.getParticles(), nullptr);
}

// The trail starts with the flight without a delay, and once the delay is used up with one,
// including a delay used up exactly.
TEST_F(FoundEffectTest, TheTrailStartsAfterTheParticleDelay) {
    const struct {
        const char* delay;
        float step;
        int stepsStopped; // updates after which the trail is still stopped
    } cases[] = {
        {"0", 0.1f, 0},
        {"0.3", 0.1f, 2},
        {"0.3", 0.25f, 1},
        {"0.3", 0.15f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.delay) + " by " + std::to_string(c.step));
        const auto effect = prototype(
            std::string(R"(particles="ps/ispy_found.ps" fly_size="500" particle_delay=")") + c.delay + "\"");
        C2FoundEffect copy(*effect, makeObject(20, 20, 100, 100));
        copy.buildFlight(Vec2f(900, 300), noSplines());
        int steps = 0;
        for (; steps < c.stepsStopped; ++steps) {
            copy.update(c.step);
            EXPECT_TRUE(copy.getParticles()->isStopped()) << steps;
        }
        // 0.3 in steps of 0.1 may leave a sliver of delay: one more step at most.
        copy.update(c.step);
        if (copy.getParticles()->isStopped() && std::string(c.delay) == "0.3" && c.step == 0.1f)
            copy.update(c.step);
        EXPECT_FALSE(copy.getParticles()->isStopped());
    }
}

// The pop, the dimming, the arrival shrink, the move along the path, the turn and the fade, read
// from the picture at the flight's times.
TEST_F(FoundEffectTest, TheFlightsEffectorsActAtTheirTimes) {
    const struct {
        int width;
        int height;
        float flySize;
        float pop;     // scale at the top of the pop
        float arrival; // scale on arrival
    } cases[] = {
        {70, 70, 200, 2.0f, 1.0f}, // at most 70 × 70 grows
        {71, 30, 200, 0.5f, 1.0f}, // wider than 70 shrinks
        {30, 71, 200, 0.5f, 1.0f}, // higher than 70 shrinks
        {60, 60, 60, 2.0f, 1.0f},  // fly_size as large as the picture: no final shrink
        {60, 40, 30, 2.0f, 0.5f},  // the larger side sets the arrival size
        {140, 100, 70, 0.5f, 0.5f}, {100, 100, 0, 0.5f, 1.0f}, // fly_size 0: no final shrink
    };
    writeText(
        "curve.xml",
        R"(<NaturalCubicSpline isClosed="0" granularity="8"><Point x="400" y="60"/></NaturalCubicSpline>)");
    const XmlNode splines = element(
        R"(<FoundEffect><Spline area="1" time="1.2" path="curve.xml"/></FoundEffect>)", "FoundEffect");
    const C2FoundEffect::FlightAreas areas = C2FoundEffect::loadFlightAreas(splines, 1024, 768);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " fly " +
                     std::to_string(c.flySize));
        mSteps = 0;
        const auto effect = prototype("fly_size=\"" + std::to_string(c.flySize) + "\"");
        // Drawn at (110, 95): centre (100, 100) with offset (10, −5), in area 1.
        ispy::Object* object = makeObject(c.width, c.height, 100, 100, 10, -5);
        ispy::Layer* layer = object->getLayers()[0];
        graphic::Graphic& picture = *layer->getGraphic();
        picture.setAlpha(90);
        picture.mAnchor = Vec2f(3, 4);
        C2FoundEffect record(*effect, object);
        record.buildFlight(Vec2f(900.7f, 300.2f), areas);

        EXPECT_FALSE(layer->Visible);
        EXPECT_EQ(picture.mColor.mAlpha, 255);
        EXPECT_EQ(picture.mAnchor, Vec2f(0, 0));
        EXPECT_EQ(picture.mOffset, Vec2f(0, 0));
        EXPECT_EQ(picture.getAbsoluteCenter(), Vec2f(110, 95));
        EXPECT_EQ(record.getPath().getPoints(), (std::vector<Kit::Point>{{110, 95}, {400, 60}, {900, 300}}));
        EXPECT_FLOAT_EQ(record.getFlightEnd(), 2.0f);

        stepTo(record, 0.1f);
        EXPECT_NEAR(picture.mXScale, 1.0f, 1e-3f);
        stepTo(record, 0.45f);
        EXPECT_NEAR(picture.mXScale, c.pop, 0.02f);
        EXPECT_NEAR(picture.mYScale, c.pop, 0.02f);
        EXPECT_NEAR(picture.mColor.mAlpha, 255, 1);
        stepTo(record, 0.8f);
        EXPECT_NEAR(picture.mXScale, 1.0f, 0.02f);
        EXPECT_NEAR(picture.mRotation, 0.0f, 1e-3f);
        EXPECT_NEAR(picture.getAbsoluteCenter().x, 110.0f, 1.0f);
        stepTo(record, 1.15f);
        EXPECT_NEAR(picture.mXScale, c.arrival, 0.02f);
        EXPECT_NEAR(picture.mColor.mAlpha, 180, 1);
        EXPECT_FALSE(record.isFinished());
        // Still half visible until the last 0.0875 s.
        stepTo(record, 1.9f);
        EXPECT_NEAR(picture.mColor.mAlpha, 180, 1);
        stepTo(record, 2.0f);
        EXPECT_NEAR(picture.getAbsoluteCenter().x, 900.0f, 1.0f);
        EXPECT_NEAR(picture.getAbsoluteCenter().y, 300.0f, 1.0f);
        EXPECT_NEAR(picture.mRotation, 6.2831855f, 1e-3f);
        EXPECT_NEAR(picture.mColor.mAlpha, 0, 1);
        stepTo(record, 2.05f);
        EXPECT_TRUE(record.isFinished());
    }
}

TEST_F(FoundEffectTest, TheAreaOfTheClampedStartGivesThePathAndItsTime) {
    writeText(
        "a7.xml",
        R"(<NaturalCubicSpline isClosed="0" granularity="8"><Point x="50" y="600"/><Point x="300" y="700"/></NaturalCubicSpline>)");
    writeText(
        "a9.xml",
        R"(<NaturalCubicSpline isClosed="0" granularity="8"><Point x="800" y="700"/></NaturalCubicSpline>)");
    const XmlNode node = element(R"(<FoundEffect><Spline area="7" time="0.5" path="a7.xml"/>
        <Spline area="9" time="1.0" path="a9.xml"/></FoundEffect>)",
                                 "FoundEffect");
    const C2FoundEffect::FlightAreas areas = C2FoundEffect::loadFlightAreas(node, 1024, 768);
    const struct {
        float x;
        float y;
        std::vector<Kit::Point> path;
        float end;
    } cases[] = {
        // Left of and below the screen: clamped into area 7, the path keeps the real start.
        {-30.6f, 900.9f, {{-30, 900}, {50, 600}, {300, 700}, {900, 300}}, 1.3f},
        // The last pixel column and row belong to area 9.
        {1023.0f, 767.0f, {{1023, 767}, {800, 700}, {900, 300}}, 1.8f},
        // Area 5 has no entry: time 0, a straight path through the middle.
        {512.0f, 384.0f, {{512, 384}, {706, 342}, {900, 300}}, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        C2FoundEffect record(*prototype("fly_size=\"100\""), makeObject(20, 20, c.x, c.y));
        record.buildFlight(Vec2f(900, 300), areas);
        EXPECT_EQ(record.getPath().getPoints(), c.path);
        EXPECT_FLOAT_EQ(record.getFlightEnd(), c.end);
        EXPECT_GT(record.getPath().getLength(), 0.0f);
        // The dimming and the arrival size run to 1.15 s whatever the area's time.
        const float last = std::max(c.end, 1.15f);
        for (int i = 0; i < static_cast<int>(std::lround(last * 100.0f)) + 1; ++i)
            record.update(0.01f);
        EXPECT_TRUE(record.isFinished());
        EXPECT_NEAR(record.getLayer()->getGraphic()->getAbsoluteCenter().x, 900.0f, 1.0f);
    }
}

TEST_F(FoundEffectTest, TheTrailFollowsThePictureAndTheHandlerIsToldOnceAtTheEnd) {
    const auto effect = prototype(R"(particles="ps/ispy_found.ps" particle_delay="0" fly_size="100")");
    RecordingHandler handler;
    C2FoundEffect record(*effect, makeObject(20, 20, 100, 100));
    record.setFinishHandler(&handler);
    record.buildFlight(Vec2f(600, 200), noSplines());
    ParticleSystem* trail = record.getParticles()->getSystem();
    ASSERT_NE(trail, nullptr);

    record.update(0.5f);
    EXPECT_FLOAT_EQ(trail->getX(), 100.0f);
    EXPECT_FLOAT_EQ(trail->getY(), 100.0f);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_FALSE(record.getParticles()->isStopped());

    // The move ends at 0.8 s without an area time, the dimming at 1.15 s.
    record.update(0.35f);
    EXPECT_FALSE(record.isFinished());
    EXPECT_NEAR(trail->getX(), 600.0f, 1.0f);
    record.update(0.35f);
    EXPECT_TRUE(record.isFinished());
    EXPECT_EQ(handler.calls, 1);
    EXPECT_TRUE(handler.trailStoppedWhenTold);
    ASSERT_NE(handler.taken, nullptr);
    EXPECT_EQ(handler.taken->getSystem(), trail);
    EXPECT_NEAR(trail->getX(), 600.0f, 1.0f);
    EXPECT_NEAR(trail->getY(), 200.0f, 1.0f);
    EXPECT_EQ(record.getParticles(), nullptr);

    // Later steps (before the interface drops the record) tell nobody again.
    record.update(0.1f);
    EXPECT_EQ(handler.calls, 1);
}

TEST_F(FoundEffectTest, AnObjectWithoutPictureFinishesAtOnce) {
    RecordingHandler handler;
    ispy::Object empty;
    C2FoundEffect record(*prototype(R"(particles="ps/ispy_found.ps" particle_delay="0.3")"), &empty);
    record.setFinishHandler(&handler);
    record.buildFlight(Vec2f(600, 200), noSplines());
    EXPECT_TRUE(record.isFinished());
    record.update(0.01f);
    EXPECT_EQ(handler.calls, 1);
}

} // namespace
