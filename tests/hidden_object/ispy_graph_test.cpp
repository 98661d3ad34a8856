// The open-world location graph on small levels built in code: the load (locations, ways, the
// compass words, gates and their log line), the first step of a shortest way with every
// answer, bounded searches on cyclic and one-way graphs, and the board's load report.

#include "hidden_object/ispy_graph.h"

#include "game/app_log.h"
#include "game/app_wiring.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "scene/embedded_ispy.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using tb_ispy::ISpyGraph;

class GraphTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        mApp = std::make_unique<TbApp>("", mWiring);
        mApp->appLog = std::make_unique<AppLog>("./");
        for (const char* name : {"door", "hatch", "lever"}) {
            auto object = std::make_unique<ispy::Object>(&mMain);
            object->setName(name);
            mMain.addObject(std::move(object));
        }
        // Embedded scenes "cabinet", "attic", "cellar" and a second "cabinet"; "box" is a
        // plain sublocation, which no location can hold.
        for (const char* name : {"cabinet", "attic", "cellar", "cabinet"}) {
            auto embedded = std::make_unique<ispy::EmbeddedISpy>();
            embedded->mName = name;
            mMain.addSublocation(std::move(embedded));
        }
        auto plain = std::make_unique<ispy::SubLocationBase>();
        plain->mName = "box";
        mMain.addSublocation(std::move(plain));
    }
    void TearDown() override {
        mApp.reset();
        HeadlessAppTest::TearDown();
    }

    void load(std::string_view ways, std::string_view locations = kLocations) {
        XmlDocument document;
        const std::string text =
            "<ISpyLevelGraph>" + std::string(locations) + std::string(ways) + "</ISpyLevelGraph>";
        ASSERT_TRUE(document.loadFromText(text, "graph_meta.xml")) << text;
        mGraph.load(document.child("ISpyLevelGraph"), &mMain);
    }
    ispy::Level* level(std::size_t index) const {
        return dynamic_cast<ispy::EmbeddedISpy*>(mMain.getSublocations().at(index).get());
    }
    ispy::Level* cabinet() const { return level(0); }
    ispy::Level* attic() const { return level(1); }
    ispy::Level* cellar() const { return level(2); }
    std::string logText() {
        mApp->appLog.reset();
        std::ifstream in("game.log");
        std::stringstream text;
        text << in.rdbuf();
        mApp->appLog = std::make_unique<AppLog>("./");
        return text.str();
    }

    static constexpr std::string_view kLocations = R"(
        <Location id="[root]" openWorld="1"/>
        <Location id="cabinet" openWorld="1"/>
        <Location id="attic"/>
        <Location id="cellar" openWorld="1"/>)";

    AppWiring mWiring;
    std::unique_ptr<TbApp> mApp;
    ispy::Level mMain;
    ISpyGraph mGraph;
};

TEST_F(GraphTest, LoadReadsLocationsWaysAndTheCompass) {
    load(R"(
        <Way from="[root]" to="cabinet" gate="door" hintPos="10, 20" hintDir="sw"/>
        <Way from="cabinet" to="[root]" goBackUsingCross="1"/>
        <Way from="attic" to="nowhere" gate="missing_gate"/>)",
         R"(<Location id="[root]" openWorld="1"/><Location id="cabinet"/><Location id="attic" openWorld="1"/>
            <Location id="box" openWorld="1"/><Location id="unknown"/>)");
    EXPECT_TRUE(mGraph.isLoaded());
    const auto& locations = mGraph.getLocations();
    ASSERT_EQ(locations.size(), 5U);
    EXPECT_EQ(locations[0]->name, "[root]");
    EXPECT_EQ(locations[0]->level, &mMain);
    EXPECT_EQ(locations[1]->name, "cabinet");
    EXPECT_EQ(locations[1]->level, cabinet());
    // A plain sublocation and an unknown id keep no level and no name.
    for (std::size_t i : {3U, 4U}) {
        EXPECT_EQ(locations[i]->name, "");
        EXPECT_EQ(locations[i]->level, nullptr);
    }
    EXPECT_TRUE(mGraph.isLocationOpen("[root]"));
    EXPECT_FALSE(mGraph.isLocationOpen("cabinet"));
    EXPECT_TRUE(mGraph.isLocationOpen("attic"));
    EXPECT_FALSE(mGraph.isLocationOpen("box"));
    EXPECT_FALSE(mGraph.hasLocation("box"));
    EXPECT_FALSE(mGraph.hasLocation(""));
    EXPECT_TRUE(mGraph.hasLocation("cabinet"));

    const auto& ways = mGraph.getWays();
    ASSERT_EQ(ways.size(), 3U);
    EXPECT_EQ(ways[0]->from, locations[0].get());
    EXPECT_EQ(ways[0]->to, locations[1].get());
    EXPECT_EQ(ways[0]->gate, mMain.findObject("door"));
    EXPECT_TRUE(ways[0]->hasHintPos);
    EXPECT_EQ(ways[0]->hintPos[0], 10);
    EXPECT_EQ(ways[0]->hintPos[1], 20);
    EXPECT_EQ(ways[0]->hintDir, 135);
    EXPECT_TRUE(ways[1]->goBackUsingCross);
    EXPECT_FALSE(ways[1]->hasHintPos);
    EXPECT_EQ(ways[1]->hintDir, 45);
    EXPECT_EQ(ways[2]->to, nullptr);
    EXPECT_EQ(ways[2]->gate, nullptr);
    EXPECT_EQ(logText(), "ISpyGraph failure: cant find gate-object missing_gate\n");

    // A second load replaces the first.
    load("", R"(<Location id="attic"/>)");
    EXPECT_EQ(mGraph.getLocations().size(), 1U);
    EXPECT_TRUE(mGraph.getWays().empty());
}

TEST_F(GraphTest, CompassWords) {
    const std::pair<const char*, int> cases[] = {
        {"n", 0},  {"ne", 315}, {"e", 270}, {"se", 225}, {"s", 180},    {"sw", 135},
        {"w", 90}, {"nw", 45},  {"", 45},   {"N", 45},   {"north", 45}, {"nne", 45},
    };
    for (const auto& [word, degrees] : cases)
        EXPECT_EQ(tb_ispy::compassDirection(word), degrees) << '"' << word << '"';
}

TEST_F(GraphTest, FirstStepAnswers) {
    // root <-> cabinet through the door (back by the cross); cabinet -> attic through a hint
    // position; attic -> cabinet by the cross; root -> cellar with neither gate nor cross,
    // and cellar -> root.
    load(R"(
        <Way from="[root]" to="cabinet" gate="door"/>
        <Way from="cabinet" to="[root]" goBackUsingCross="1"/>
        <Way from="cabinet" to="attic" gate="hatch" hintPos="300;400" hintDir="n"/>
        <Way from="attic" to="cabinet" goBackUsingCross="1"/>
        <Way from="[root]" to="cellar"/>
        <Way from="cellar" to="[root]" goBackUsingCross="1"/>)");
    ispy::Object* door = mMain.findObject("door");
    ispy::Level orphan;

    struct Case {
        const char* name;
        ispy::Level* start;
        ispy::Level* target;
        int code;
        ispy::Object* gate;
        std::optional<ISpyGraph::HintPosition> pos;
    };
    const Case cases[] = {
        {"through the gate", &mMain, cabinet(), ISpyGraph::kStepThroughGate, door, std::nullopt},
        {"two steps, first the gate", &mMain, attic(), ISpyGraph::kStepThroughGate, door, std::nullopt},
        {"hint position", cabinet(), attic(), ISpyGraph::kStepThroughGate, nullptr,
         ISpyGraph::HintPosition{300, 400, 0}},
        {"cross back", cabinet(), &mMain, ISpyGraph::kGoBackUsingCross, nullptr, std::nullopt},
        {"cross then the other way", attic(), cellar(), ISpyGraph::kGoBackUsingCross, nullptr, std::nullopt},
        {"neither gate nor cross", &mMain, cellar(), ISpyGraph::kNoGateNorCross, nullptr, std::nullopt},
        {"no target", &mMain, nullptr, ISpyGraph::kNoTarget, nullptr, std::nullopt},
        {"no start", nullptr, cabinet(), ISpyGraph::kNoStart, nullptr, std::nullopt},
        {"start not in the graph", &orphan, cabinet(), ISpyGraph::kStartNotInGraph, nullptr, std::nullopt},
        {"target not in the graph", &mMain, &orphan, ISpyGraph::kTargetNotInGraph, nullptr, std::nullopt},
        {"target in the start location", cabinet(), cabinet(), ISpyGraph::kNoWayFromStart, nullptr,
         std::nullopt},
    };
    ispy::Object stale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ispy::Object* gate = &stale;
        std::optional<ISpyGraph::HintPosition> pos = ISpyGraph::HintPosition{-1, -1, -1};
        EXPECT_EQ(mGraph.findFirstStep(c.start, gate, pos, c.target), c.code);
        // The gate output stays as it was only before the start is checked.
        if (c.code == ISpyGraph::kNoTarget || c.code == ISpyGraph::kNoStart)
            EXPECT_EQ(gate, &stale);
        else
            EXPECT_EQ(gate, c.gate);
        ASSERT_EQ(pos.has_value(), c.pos.has_value());
        if (pos) {
            EXPECT_EQ(pos->x, c.pos->x);
            EXPECT_EQ(pos->y, c.pos->y);
            EXPECT_EQ(pos->dir, c.pos->dir);
        }
    }
    // The search marks: the target found at depth 0 in its own location.
    ispy::Object* gate = nullptr;
    std::optional<ISpyGraph::HintPosition> pos;
    (void)mGraph.findFirstStep(cabinet(), gate, pos, cabinet());
    EXPECT_EQ(mGraph.getLocations()[1]->depth, 0);
    EXPECT_EQ(mGraph.getLocations()[0]->depth, -1);
}

TEST_F(GraphTest, BoundedSearches) {
    ispy::Object* gate = nullptr;
    std::optional<ISpyGraph::HintPosition> pos;
    // Only one-way ways out: the target is reached but has no way back towards the start.
    load(R"(
        <Way from="[root]" to="cabinet" gate="door"/>
        <Way from="cabinet" to="attic" gate="hatch"/>)");
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, attic()), ISpyGraph::kNoWayFromStart);
    // No way leads back to the start: the walk would circle for ever between attic and
    // cabinet, and is cut.
    load(R"(
        <Way from="[root]" to="cabinet" gate="door"/>
        <Way from="cabinet" to="attic" gate="hatch"/>
        <Way from="attic" to="cabinet" goBackUsingCross="1"/>)");
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, attic()), ISpyGraph::kNoWayFromStart);
    // A target in the graph that the search never reaches and that has no ways.
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, cellar()), ISpyGraph::kNoWayFromStart);
    // A way of a location to itself is what a target in the start location takes.
    load(R"(<Way from="cabinet" to="cabinet" gate="lever"/>)");
    EXPECT_EQ(mGraph.findFirstStep(cabinet(), gate, pos, cabinet()), ISpyGraph::kStepThroughGate);
    EXPECT_EQ(gate, mMain.findObject("lever"));

    // Cycles end (root -> cabinet -> attic -> cellar -> root, with ways back); a depth
    // limit below the way's length answers -4.
    load(R"(
        <Way from="[root]" to="cabinet" gate="door"/>
        <Way from="cabinet" to="attic" gate="hatch"/>
        <Way from="attic" to="cellar"/>
        <Way from="cellar" to="[root]" goBackUsingCross="1"/>
        <Way from="attic" to="cabinet" goBackUsingCross="1"/>
        <Way from="cabinet" to="[root]" goBackUsingCross="1"/>)");
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, attic()), ISpyGraph::kStepThroughGate);
    EXPECT_EQ(gate, mMain.findObject("door"));
    EXPECT_EQ(mGraph.findFirstStep(attic(), gate, pos, &mMain), ISpyGraph::kGoBackUsingCross);
    mGraph.maxDepth = 2;
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, attic()), ISpyGraph::kDepthLimit);
    // The limit is tested after every pass, the one that finds the target too.
    mGraph.maxDepth = 3;
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, attic()), ISpyGraph::kDepthLimit);
    mGraph.maxDepth = 4;
    EXPECT_EQ(mGraph.findFirstStep(&mMain, gate, pos, attic()), ISpyGraph::kStepThroughGate);
}

TEST_F(GraphTest, TwoLocationsOfOneNameTheFirstIsUsed) {
    // Both the first and the second "cabinet" sublocation resolve by name to the first, so
    // the second location holds the first sublocation's level too; ways link to the first.
    load(
        R"(<Way from="[root]" to="cabinet" gate="door"/><Way from="cabinet" to="[root]" goBackUsingCross="1"/>)",
        R"(<Location id="[root]"/><Location id="cabinet" openWorld="0"/><Location id="cabinet" openWorld="1"/>)");
    const auto& locations = mGraph.getLocations();
    ASSERT_EQ(locations.size(), 3U);
    EXPECT_EQ(locations[1]->level, cabinet());
    EXPECT_EQ(locations[2]->level, cabinet());
    EXPECT_FALSE(mGraph.isLocationOpen("cabinet"));
    EXPECT_EQ(mGraph.getWays()[0]->to, locations[1].get());
    EXPECT_EQ(mGraph.getWays()[1]->from, locations[1].get());
    ispy::Object* gate = nullptr;
    std::optional<ISpyGraph::HintPosition> pos;
    EXPECT_EQ(mGraph.findFirstStep(cabinet(), gate, pos, &mMain), ISpyGraph::kGoBackUsingCross);
}

TEST_F(GraphTest, LoadReportNamesUnlistedEmbeddedSublocations) {
    load("", R"(<Location id="[root]"/><Location id="cabinet"/><Location id="box"/>)");
    // The second "cabinet" is a level of its own that no location holds; "box" is no
    // embedded scene and is never reported.
    EXPECT_EQ(mGraph.describeUnlistedSublocations(&mMain),
              "Sublocation attic is not listed in ISpyGraph\n"
              "Sublocation cellar is not listed in ISpyGraph\n"
              "Sublocation cabinet is not listed in ISpyGraph\n");
    EXPECT_EQ(mGraph.describeUnlistedSublocations(nullptr), "");
    load("");
    EXPECT_EQ(mGraph.describeUnlistedSublocations(&mMain),
              "Sublocation cabinet is not listed in ISpyGraph\n");
}

} // namespace
