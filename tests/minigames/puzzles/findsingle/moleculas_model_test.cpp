// The molecules model on small "FindSingle" level files, with the runtime generator seeded by
// the tests' fixed clock: loading and the counts per type, the selection rule, completed groups,
// the pushes of the walls and of the centring, the skip, and flasks whose data is refused.
// Positions are not asserted (the solver is not ours): counts, selections and push directions.

#include "minigames/puzzles/findsingle/moleculas_model.h"

#include "base/mersenne_twister.h"
#include "tests/minigames/puzzles/findsingle/findsingle_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using GameFindSingle::MoleculasModel;
using GameFindSingle::MovingMolecula;
using namespace findsingle_test;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The model with its internal steps reachable.
class TestModel : public MoleculasModel {
public:
    using MoleculasModel::applyWallContacts;
    using MoleculasModel::pushToCentre;
};

class MoleculasModelTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        writeMoleculePictures();
        writeFlask();
        Kit::SeedRand(4357);
    }
    bool load(TestModel& model, const std::string& findSingleXml) {
        write("fs/level.xml", findSingleXml);
        const bool loaded = model.load(kWidth, kHeight, "fs/level.xml", 0, 0);
        (void)mApp->takeSounds();
        return loaded;
    }
    std::map<int, int> countsByType(const TestModel& model) {
        std::map<int, int> counts;
        for (const auto& molecula : model.molecules())
            ++counts[molecula->typeIndex()];
        return counts;
    }
    // The screen point over the molecule's body.
    static std::pair<int, int> screenPoint(const TestModel& model, const MovingMolecula& molecula) {
        const physics::Vec p = model.world()->position(molecula.body());
        return {static_cast<int>(std::lround(p.x / MoleculasModel::kScale)),
                static_cast<int>(std::lround(kHeight - p.y / MoleculasModel::kScale))};
    }
    static void clickOn(TestModel& model, const MovingMolecula& molecula) {
        const auto [x, y] = screenPoint(model, molecula);
        model.click(x, y);
    }
    // The first molecule of the type other than `not` (null for none).
    static MovingMolecula* ofType(const TestModel& model, int type, const MovingMolecula* not1 = nullptr,
                                  const MovingMolecula* not2 = nullptr) {
        for (const auto& molecula : model.molecules())
            if (molecula->typeIndex() == type && molecula.get() != not1 && molecula.get() != not2)
                return molecula.get();
        return nullptr;
    }
};

TEST_F(MoleculasModelTest, LoadsTheNumbersSoundsAndSpreadsTheMoleculesBeforeTheFirstFrame) {
    TestModel model;
    write("fs/level.xml",
          findSingle("onesInGroup=\"2\" completeGroups=\"4\" activityCoef=\"1.5\"", objects(3, 2)));
    ASSERT_TRUE(model.load(kWidth, kHeight, "fs/level.xml", 0, 0));
    const std::vector<std::string> calls = mApp->takeSounds();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "loadSound sounds/sel.ogg findsingle_selected "),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "loadSound sounds/match.ogg findsingle_match "),
              calls.end());

    EXPECT_EQ(model.typeToFind(), 2);
    EXPECT_EQ(model.preSteps(), 181);
    EXPECT_FLOAT_EQ(model.activityCoef(), 1.5f);
    EXPECT_EQ(model.selectedColor().mRed, 255);
    EXPECT_EQ(model.selectedColor().mBlue, 0);
    // Groups go to types 0, 1, 2, 0; the extra molecule to the type to find.
    EXPECT_EQ(countsByType(model), (std::map<int, int>{{0, 4}, {1, 2}, {2, 3}}));
    for (const auto& molecula : model.molecules()) {
        EXPECT_FLOAT_EQ(molecula->activity(), 1.5f);
        EXPECT_GT(model.world()->mass(molecula->body()), 0.0f);
        EXPECT_FALSE(molecula->isSelected());
    }
    // The outline: a point every 80 units, shrunk about its centre (which stays inside).
    EXPECT_GE(model.flaskOutline().size(), 20u);
    EXPECT_GT(model.flaskCentreX(), 262.0f);
    EXPECT_LT(model.flaskCentreX(), 762.0f);
    // The molecules spread from the centre during the pre-steps.
    const physics::Vec first = model.world()->position(model.molecules()[0]->body());
    const physics::Vec second = model.world()->position(model.molecules()[1]->body());
    EXPECT_TRUE(first.x != second.x || first.y != second.y);
}

TEST_F(MoleculasModelTest, NoGroupsGiveASingleMoleculeOfADrawnTypeWhenNoneIsMarked) {
    TestModel model;
    ASSERT_TRUE(load(model, findSingle("completeGroups=\"0\"", objects(3, -1))));
    ASSERT_EQ(model.molecules().size(), 1u);
    EXPECT_GE(model.typeToFind(), 0);
    EXPECT_EQ(model.molecules()[0]->typeIndex(), model.typeToFind());
    EXPECT_TRUE(model.removing().empty());
}

TEST_F(MoleculasModelTest, TheSelectionRule) {
    TestModel model;
    ASSERT_TRUE(load(model, findSingle("onesInGroup=\"3\" completeGroups=\"2\"", objects(2, 0))));
    ASSERT_EQ(countsByType(model), (std::map<int, int>{{0, 4}, {1, 3}}));
    MovingMolecula* a0 = ofType(model, 0);
    MovingMolecula* a1 = ofType(model, 0, a0);
    MovingMolecula* b0 = ofType(model, 1);

    clickOn(model, *a0);
    EXPECT_EQ(model.selection(), std::vector<MovingMolecula*>{a0});
    EXPECT_EQ(played(mApp->takeSounds()), std::vector<std::string>{"findsingle_selected"});
    EXPECT_EQ(a0->graphic()->mColor.mGreen, 0) << "the selected colour";

    clickOn(model, *a0);
    EXPECT_EQ(model.selection(), std::vector<MovingMolecula*>{a0}) << "a selected molecule ignores the click";
    EXPECT_TRUE(played(mApp->takeSounds()).empty());

    clickOn(model, *a1);
    EXPECT_EQ(model.selection(), (std::vector<MovingMolecula*>{a0, a1}));

    clickOn(model, *b0);
    EXPECT_EQ(model.selection(), std::vector<MovingMolecula*>{b0}) << "another kind starts a new selection";
    EXPECT_FALSE(a0->isSelected());
    EXPECT_FALSE(a1->isSelected());
    EXPECT_EQ(a0->graphic()->mColor.mGreen, 255) << "the unselected colour";

    model.click(5, 5);
    EXPECT_TRUE(model.selection().empty()) << "empty space drops the selection";
    EXPECT_FALSE(b0->isSelected());
}

TEST_F(MoleculasModelTest, TheLastMoleculeOfAGroupPlaysBothSoundsAndTheGroupFadesWhileColliding) {
    TestModel model;
    ASSERT_TRUE(load(model, findSingle("onesInGroup=\"2\" completeGroups=\"2\"", objects(2, 1))));
    MovingMolecula* a0 = ofType(model, 0);
    MovingMolecula* a1 = ofType(model, 0, a0);
    ASSERT_NE(a1, nullptr);
    clickOn(model, *a0);
    clickOn(model, *a1);
    EXPECT_EQ(played(mApp->takeSounds()),
              (std::vector<std::string>{"findsingle_selected", "findsingle_selected", "findsingle_match"}));
    EXPECT_TRUE(model.selection().empty());
    ASSERT_EQ(model.removing().size(), 2u);
    EXPECT_EQ(model.molecules().size(), 3u);
    EXPECT_FALSE(a0->isSelected());
    EXPECT_EQ(a0->graphic()->mColor.mGreen, 0) << "the group fades in the selected colour";

    // A fading molecule ignores clicks: the selection stays as it was.
    MovingMolecula* b0 = ofType(model, 1);
    clickOn(model, *b0);
    clickOn(model, *a0);
    EXPECT_EQ(model.selection(), std::vector<MovingMolecula*>{b0});

    for (int i = 0; i < 39; ++i)
        model.update(0.01f);
    ASSERT_EQ(model.removing().size(), 2u) << "still fading";
    EXPECT_TRUE(model.world()->exists(a0->body())) << "and still colliding";
    model.update(0.01f);
    model.update(0.01f);
    EXPECT_TRUE(model.removing().empty());
    EXPECT_EQ(model.molecules().size(), 3u);
}

TEST_F(MoleculasModelTest, WallContactsPushAwayFromTheWallAndSpinWhileMoleculesDoNotPushEachOther) {
    // One molecule, at rest at the centre after the pre-steps (nothing else moves it).
    TestModel model;
    ASSERT_TRUE(load(model, findSingle("completeGroups=\"0\"", objects(1, 0))));
    ASSERT_EQ(model.molecules().size(), 1u);
    physics::World& world = *model.world();
    const physics::BodyId wall = 0;
    ASSERT_FALSE(world.isDynamic(wall));
    const physics::BodyId m = model.molecules()[0]->body();

    // The molecule's travel along x and its turn over 100 steps that each answer the point.
    auto answer = [&](physics::BodyId a, physics::BodyId b) {
        const physics::Vec start = world.position(m);
        const float angle = world.angle(m);
        physics::ContactRecorder::Point point;
        point.bodyA = a;
        point.bodyB = b;
        point.normal = physics::Vec{1.0f, 0.0f};
        point.state = physics::ContactRecorder::kPersisted;
        for (int i = 0; i < 100; ++i) {
            point.position = world.position(m);
            model.resetContacts();
            model.record(point);
            model.applyWallContacts();
            world.step(0.01f, 10);
        }
        return std::pair{world.position(m).x - start.x, world.angle(m) - angle};
    };
    const auto [still, unturned] = answer(m, m);
    EXPECT_EQ(still, 0.0f) << "two dynamic bodies only collide";
    EXPECT_EQ(unturned, 0.0f);
    const auto [away, spin] = answer(wall, m);
    EXPECT_GT(away, 0.0f) << "the normal points from the wall to the molecule";
    EXPECT_GT(spin, 0.0f) << "a small spin";

    // The same point with the molecule first: the push is negated, away from the wall again.
    TestModel other;
    ASSERT_TRUE(load(other, findSingle("completeGroups=\"0\"", objects(1, 0))));
    physics::World& otherWorld = *other.world();
    const physics::BodyId n = other.molecules()[0]->body();
    const float x0 = otherWorld.position(n).x;
    physics::ContactRecorder::Point point;
    point.bodyA = n;
    point.bodyB = wall;
    point.normal = physics::Vec{1.0f, 0.0f};
    for (int i = 0; i < 100; ++i) {
        point.position = otherWorld.position(n);
        other.resetContacts();
        other.record(point);
        other.applyWallContacts();
        otherWorld.step(0.01f, 10);
    }
    EXPECT_LT(otherWorld.position(n).x, x0);
}

TEST_F(MoleculasModelTest, TheCentringPushesEveryMoleculeAlongOneDirectionEveryHalfSecond) {
    TestModel model;
    // A strong activity makes the push clear beside the solver's drift.
    ASSERT_TRUE(load(
        model, findSingle("onesInGroup=\"1\" completeGroups=\"2\" activityCoef=\"2000\"", objects(1, 0))));
    physics::World& world = *model.world();
    std::vector<physics::Vec> before;
    for (int i = 0; i < 3; ++i) {
        world.step(0.01f, 10);
        for (const auto& m : model.molecules())
            before.push_back(world.position(m->body()));
    }
    // The molecules' own velocity from the last two steps.
    const std::size_t n = model.molecules().size();
    float meanX = 0.0f, meanY = 0.0f;
    for (const auto& m : model.molecules()) {
        meanX += world.position(m->body()).x / MoleculasModel::kScale / static_cast<float>(n);
        meanY += world.position(m->body()).y / MoleculasModel::kScale / static_cast<float>(n);
    }
    const float dx = model.flaskCentreX() - meanX;
    const float dy = model.flaskCentreY() - meanY;
    model.pushToCentre();
    world.step(0.01f, 10);
    for (std::size_t i = 0; i < n; ++i) {
        const physics::Vec now = world.position(model.molecules()[i]->body());
        const physics::Vec last = before[2 * n + i];
        const physics::Vec earlier = before[n + i];
        const float changeX = (now.x - last.x) - (last.x - earlier.x);
        const float changeY = (now.y - last.y) - (last.y - earlier.y);
        EXPECT_GT(changeX * dx + changeY * dy, 0.0f) << "molecule " << i << " is pushed towards the centre";
    }

    // The timer runs in the update: it restarts each time it reaches half a second.
    for (int i = 0; i < 49; ++i)
        model.update(0.01f);
    EXPECT_GT(model.centringTimer(), 0.4f);
    model.update(0.01f);
    model.update(0.01f);
    EXPECT_LT(model.centringTimer(), 0.05f);
}

TEST_F(MoleculasModelTest, TheSkipLeavesExactlyOneMoleculeOfTheTypeToFind) {
    for (const int findThis : {1, -1}) {
        TestModel model;
        ASSERT_TRUE(load(model, findSingle("onesInGroup=\"2\" completeGroups=\"3\"", objects(3, findThis))));
        clickOn(model, *model.molecules()[0]);
        model.solve();
        EXPECT_TRUE(model.selection().empty());
        ASSERT_EQ(model.molecules().size(), 1u) << "findThis " << findThis;
        EXPECT_EQ(model.molecules()[0]->typeIndex(), model.typeToFind());
        EXPECT_EQ(model.removing().size(), 6u);
        for (const auto& molecula : model.removing())
            EXPECT_FALSE(molecula->isSelected());
    }
}

// Groups of one are compared for equality, so play never completes one; the skip still ends
// such a flask.
TEST_F(MoleculasModelTest, GroupsOfOneAreNeverCompletedByPlay) {
    TestModel model;
    ASSERT_TRUE(load(model, findSingle("onesInGroup=\"1\" completeGroups=\"2\"", objects(1, 0))));
    ASSERT_EQ(model.molecules().size(), 3u);
    for (const auto& molecula : model.molecules())
        clickOn(model, *molecula);
    EXPECT_TRUE(model.removing().empty());
    EXPECT_EQ(model.selection().size(), 3u);
    model.solve();
    EXPECT_EQ(model.molecules().size(), 1u);
}

TEST_F(MoleculasModelTest, DataThatCannotMakeAFlaskGivesAnEmptyOneInsteadOfAHangOrAnAbort) {
    writeOutline("fs/short.xml", {{100, 100}, {140, 100}, {120, 130}});
    // An open spline through points on a line is that line: long enough, but no area.
    writeOutline("fs/line.xml", {{100, 100}, {600, 100}, {1100, 100}}, false);
    struct Case {
        const char* what;
        std::string xml;
        bool loads;
        std::size_t molecules;
    };
    const std::vector<Case> cases = {
        {"no \"Object\"", findSingle("completeGroups=\"3\"", "<Objects/>"), false, 0},
        {"an outline shorter than 240", findSingle("completeGroups=\"1\"", objects(2, 0), "fs/short.xml"),
         false, 0},
        {"an outline without area", findSingle("completeGroups=\"1\"", objects(2, 0), "fs/line.xml"), false,
         0},
        {"no outline file", findSingle("completeGroups=\"1\"", objects(2, 0), "fs/none.xml"), false, 0},
        // Negative groups are empty: only the type to find's extra molecule is left.
        {"negative molecules per group", findSingle("onesInGroup=\"-2\" completeGroups=\"3\"", objects(2, 0)),
         true, 0},
        {"negative groups", findSingle("onesInGroup=\"2\" completeGroups=\"-5\"", objects(2, 0)), true, 1},
        // 2 × 1000 + 1 molecules are more than the bound: no group fits, the single one stays.
        {"too many molecules", findSingle("onesInGroup=\"1000\" completeGroups=\"2\"", objects(2, 0)), true,
         1},
        // 2 × 1000 + 1 are cut to the groups that fit: 49 groups of 2 and the single one.
        {"too many groups", findSingle("onesInGroup=\"2\" completeGroups=\"1000\"", objects(2, 0)), true,
         std::size_t{MoleculasModel::kMaxMolecules - 1}},
        // Groups that make exactly the bound (50 of 2) leave no room for the single one: a group
        // gives way, and the flask holds at most the bound.
        {"groups making the bound", findSingle("onesInGroup=\"2\" completeGroups=\"50\"", objects(2, 0)),
         true, std::size_t{MoleculasModel::kMaxMolecules - 1}},
        // 33 groups of 3 and the single one make exactly the bound: all of them.
        {"groups and the single one at the bound",
         findSingle("onesInGroup=\"3\" completeGroups=\"33\"", objects(2, 0)), true,
         std::size_t{MoleculasModel::kMaxMolecules}},
        {"a picture that does not load, scale 0",
         findSingle("completeGroups=\"1\" scalingMin=\"0\" scalingMax=\"0\"",
                    "<Objects><Object imgPath=\"fs/none.png\"/></Objects>"),
         true, 3},
    };
    for (const Case& c : cases) {
        TestModel model;
        EXPECT_EQ(load(model, c.xml), c.loads) << c.what;
        EXPECT_EQ(model.molecules().size(), c.molecules) << c.what;
        EXPECT_LE(model.molecules().size(), std::size_t{MoleculasModel::kMaxMolecules}) << c.what;
        for (int i = 0; i < 3; ++i)
            model.update(0.02f);
        model.click(500, 400);
        model.solve();
        if (!c.loads) {
            EXPECT_EQ(model.world(), nullptr) << c.what;
        }
    }
}

} // namespace

namespace {

// A level file that is no regular file (a FIFO in its place) is refused, and every line said
// about it names it: the flask's outline is not looked for under the empty path a document that
// did not load gives.
TEST_F(MoleculasModelTest, ALevelFileThatIsNoRegularFileIsRefusedWithLinesThatNameIt) {
    std::filesystem::create_directories("fs");
    std::filesystem::remove("fs/fifo.xml");
    ASSERT_EQ(mkfifo("fs/fifo.xml", 0600), 0);
    TestModel model;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(model.load(kWidth, kHeight, "fs/fifo.xml", 0, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR <"), std::string::npos) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find("fs/fifo.xml"), std::string::npos) << line;
    EXPECT_TRUE(model.molecules().empty());
}

} // namespace
