// The spark frame around a spot: its outline points and its placing on the screen.
#include "effects/outline_particles.h"

#include "effects/particle_system.h"
#include "game/xml_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// One emitter of up to 50 particles, one spawned per update.
constexpr const char* kSparks =
    "<System><ParticleEmitter><GeneralSettings name=\"spark\" maxParticles=\"50\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.5\" maxLifeTime=\"0.5\"/>"
    "<VisualParams partType=\"0\" startSize0=\"2\" startSize1=\"2\" endSize=\"2\" color1A=\"1\" color2A=\"1\""
    " color3A=\"1\" dtColor=\"0.5\" dtAlpha=\"0.5\"/><MovingAandDynamic posType=\"1\"/>"
    "<GravityAndPhisic/></ParticleEmitter></System>";

class OutlineParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("ps");
        std::ofstream("ps/spark.ps", std::ios::binary) << kSparks;
    }

    // An outline loaded from an element with that factor attribute text (none: no attribute).
    std::unique_ptr<OutlineParticles> load(const char* factor) {
        std::string text = "<particles_highlight path=\"ps/spark.ps\"";
        if (factor != nullptr) text += std::string(" particles_highlight_mutliply=\"") + factor + "\"";
        text += "/>";
        XmlDocument doc;
        EXPECT_TRUE(doc.loadFromText(text, "tutorial.xml"));
        auto outline = std::make_unique<OutlineParticles>();
        testing::internal::CaptureStdout();
        outline->load(doc.child("particles_highlight"));
        (void)testing::internal::GetCapturedStdout();
        return outline;
    }
};

const std::vector<SpawnPoint>& pointsOf(const OutlineParticles& outline) {
    return outline.particles->getSystem()->emitters().front()->spawnPoints();
}

int capOf(const OutlineParticles& outline) {
    return outline.particles->getSystem()->emitters().front()->mMaxParticles;
}

TEST_F(OutlineParticlesTest, OutlineHasTwoPointsPerColumnAndRowWithoutTheFarCorner) {
    auto outline = load("1");
    ASSERT_NE(outline->particles->getSystem(), nullptr);
    spreadOnOutline(outline->particles.get(), 10, 20, 3, 2);
    const std::vector<SpawnPoint> expected{{10, 20}, {10, 22}, {11, 20}, {11, 22}, {12, 20},
                                           {12, 22}, {10, 20}, {13, 20}, {10, 21}, {13, 21}};
    EXPECT_EQ(pointsOf(*outline), expected);
    // Spreading again appends; a degenerate rectangle adds nothing.
    spreadOnOutline(outline->particles.get(), 0, 0, 1, 1);
    EXPECT_EQ(pointsOf(*outline).size(), 14u);
    spreadOnOutline(outline->particles.get(), 0, 0, -5, 0);
    EXPECT_EQ(pointsOf(*outline).size(), 14u);
}

TEST_F(OutlineParticlesTest, PlaceMovesTheRectangleOnScreenAndSetsTheSpawnCount) {
    auto outline = load("0.5");
    EXPECT_TRUE(outline->particles->isStopped());
    EXPECT_FLOAT_EQ(outline->amountFactor, 0.5f);
    spreadOnOutline(outline->particles.get(), 0, 0, 4, 4); // replaced by place
    outline->place(Kit::Rect(1000, -30, 100, 60));
    const auto& points = pointsOf(*outline);
    ASSERT_EQ(points.size(), 320u);
    // Moved to (924, 0) on the 1024 × 768 screen, the size kept.
    EXPECT_EQ(points.front(), (SpawnPoint{924, 0}));
    EXPECT_EQ(points[1], (SpawnPoint{924, 60}));
    EXPECT_EQ(points.back(), (SpawnPoint{1024, 59}));
    EXPECT_FALSE(outline->particles->isStopped());
    EXPECT_EQ(capOf(*outline), 160); // (100 + 60) × 2 × 0.5
}

TEST_F(OutlineParticlesTest, FactorZeroPlacesTheOutlineButEmitsNothingAndPlacesAgain) {
    auto outline = load(nullptr);
    EXPECT_EQ(outline->amountFactor, 0.0f);
    outline->place(Kit::Rect(10, 10, 20, 20));
    EXPECT_EQ(pointsOf(*outline).size(), 80u);
    EXPECT_EQ(capOf(*outline), 0);
    outline->update(0.05f);
    EXPECT_EQ(outline->particles->getSystem()->emitters().front()->liveCount(), 0);
    // The count of 0 left it stopped, so a later place resumes again instead of staying put.
    outline->amountFactor = 1;
    outline->place(Kit::Rect(0, 0, 5, 5));
    EXPECT_EQ(capOf(*outline), 20);
    EXPECT_EQ(pointsOf(*outline).size(), 20u);
}

TEST_F(OutlineParticlesTest, DataExtremesStayBounded) {
    // No file: place does nothing more than the move.
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText("<particles_highlight/>", "tutorial.xml"));
    OutlineParticles none;
    none.load(doc.child("particles_highlight"));
    EXPECT_FALSE(none.particles);
    none.place(Kit::Rect(0, 0, 10, 10));

    // A huge rectangle and factor: the sides are held, the count saturates.
    auto outline = load("1e30");
    outline->place(Kit::Rect(0, 0, 1 << 30, 1 << 30));
    EXPECT_EQ(pointsOf(*outline).size(), 4u * kMaxOutlineSide);
    EXPECT_EQ(capOf(*outline), INT_MAX);
}

} // namespace
