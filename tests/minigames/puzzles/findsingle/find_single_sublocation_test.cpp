// The find-single sublocation in a scene on the scene-interaction test host: the board it loads
// from its "config" file in sublocation mode, the modal-handler slot it takes and gives back, the
// ending dialog before "OnComplete" (which also waits for a running dialog of the scene's board),
// the HUD skip, drawing over the scene, and the statistics record.

#include "minigames/puzzles/findsingle/find_single_sublocation.h"

#include "game/statistics.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/hidden_object/test_host.h"
#include "tests/minigames/puzzles/findsingle/findsingle_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameFindSingle::FindSinglePuzzle;
using GameFindSingle::FindSinglePuzzleSublocation;
using GameFindSingle::MovingMolecula;
using hidden_object_test::TestHostBoard;
using namespace findsingle_test;

class SceneHandler : public ispy::ModalInputHandler {
public:
    void mouseMove(int, int) override {}
    bool mouseDown(int, int, int) override { return true; }
    bool mouseUp(int, int, int) override { return true; }
    void mouseDrag(int, int) override {}
    void update(float) override {}
    void draw(Kit::Graphics*) override {}
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    void updateCursor() override {}
};

class SublocationStatistics : public BaseStatistics {
public:
    void sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) override {
        ended.push_back(sublocation + (skipped ? " skipped" : "") +
                        (params != nullptr ? " with counters" : ""));
    }
    std::vector<std::string> ended;
};

class FindSingleSublocationTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        writeMoleculePictures();
        writeFlask();
        write("fs/flask_level.xml", findSingle("onesInGroup=\"2\" completeGroups=\"1\"", objects(2, 1)) +
                                        "<FinalEffect particles=\"ps/none.ps\" speed=\"0\"/>");
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
        // The scene: a green square at the top left, outside the flask.
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "wall";
        layer->Graphic.reset(new graphic::SharedImageGraphic(interface_test::makeImage(20, 20, 0xFF00FF00u)));
        layer->Graphic->setLeftTop(0.0f, 0.0f);
        mLevel->addLayer(std::move(layer));
    }
    void TearDown() override {
        host = nullptr;
        mApp->setCurrentWidget(nullptr);
        BoardTest::TearDown();
    }
    FindSinglePuzzleSublocation* addFlask(const std::string& attributes, const std::string& children) {
        auto flask = std::make_unique<FindSinglePuzzleSublocation>();
        flask->init("flask", nullptr, mLevel.get(),
                    element("<SubLocation name=\"flask\" config=\"fs/flask_level.xml\" " + attributes + ">" +
                                children + "</SubLocation>",
                            "SubLocation"));
        auto* added = flask.get();
        mLevel->addSublocation(std::move(flask));
        return added;
    }
    TestHostBoard& start() {
        write("fs/story.xml", "<Characters/><Dialog><Sequence name=\"flask_end\"/></Dialog>");
        auto board = std::make_unique<TestHostBoard>(mApp.get(), nullptr, "fs/story.xml");
        board->Resize(0, 0, 1024, 768);
        board->setLevel(std::move(mLevel), XmlDocument(), XmlDocument());
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
        (void)mApp->takeSounds();
        return *host;
    }
    ispy::Interface& ui() { return host->sceneInterface(); }
    ispy::Level& level() { return *host->getLevel(); }
    void step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            ui().update(0.01f);
    }
    void collectPairs(FindSinglePuzzle& board) {
        std::vector<MovingMolecula*> others;
        for (const auto& m : board.molecules())
            if (m->typeIndex() != board.typeToFind()) others.push_back(m.get());
        for (MovingMolecula* m : others) {
            const physics::Vec p = board.world()->position(m->body());
            ui().mouseDown(static_cast<int>(std::lround(p.x / 0.01f)),
                           static_cast<int>(std::lround(768 - p.y / 0.01f)), 1);
        }
    }
    bool flag(const std::string& name) { return level().getFlags().hasFlag(name); }

    std::unique_ptr<ispy::Level> mLevel;
    TestHostBoard* host = nullptr;
};

TEST_F(FindSingleSublocationTest, TheEndingDialogPlaysBeforeOnCompleteWhichWaitsForTheScenesDialog) {
    FindSinglePuzzleSublocation* flask =
        addFlask("", "<EndingDialog id=\"flask_end\"/><OnComplete><Action name=\"changeflag\" "
                     "invert=\"flask_done\"/></OnComplete>");
    ASSERT_NE(flask->board(), nullptr);
    EXPECT_TRUE(flask->board()->isSublocation());
    EXPECT_EQ(flask->board()->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    ASSERT_EQ(flask->board()->molecules().size(), 3u);
    start();
    SceneHandler scene;
    ui().setModalHandler(&scene);
    ASSERT_TRUE(level().showSublocation("flask", true));
    EXPECT_EQ(ui().getModalHandler(), static_cast<ispy::ModalInputHandler*>(flask));

    collectPairs(*flask->board());
    for (int i = 0; i < 300 && !flask->board()->isFinished(); ++i)
        step();
    ASSERT_TRUE(flask->board()->isFinished());
    step();
    EXPECT_TRUE(flask->isEnded()) << "the ending dialog started";
    ASSERT_NE(lastDialogs, nullptr);
    EXPECT_EQ(lastDialogs->dialogName(lastDialogs->current), "flask_end");
    step(20);
    EXPECT_FALSE(flag("flask_done")) << "waits for the dialog";
    EXPECT_FALSE(flask->isCompleted());
    lastDialogs->finish();
    step();
    EXPECT_TRUE(flask->isCompleted());
    EXPECT_TRUE(flag("flask_done"));
    EXPECT_EQ(ui().getModalHandler(), &scene);
    step(5);
    EXPECT_TRUE(flag("flask_done")) << "once";
}

// The flask waits only while the scene's dialog is active with lines left: a player that has
// shown its last line and is still on the board does not hold it.
TEST_F(FindSingleSublocationTest, ADialogPastItsLastLineDoesNotHoldTheEnd) {
    FindSinglePuzzleSublocation* flask =
        addFlask("", "<OnComplete><Action name=\"changeflag\" invert=\"flask_done\"/></OnComplete>");
    start();
    ASSERT_NE(lastDialogs, nullptr);
    lastDialogs->running = false;
    lastDialogs->lingering = true;
    ASSERT_TRUE(level().showSublocation("flask", true));
    flask->skip();
    for (int i = 0; i < 200 && !flask->board()->isFinished(); ++i)
        step();
    ASSERT_TRUE(flask->board()->isFinished());
    EXPECT_TRUE(flask->isCompleted()) << "closed in the frame the board finished";
    EXPECT_TRUE(flag("flask_done"));
    EXPECT_FALSE(flask->holdsRedirect());
}

TEST_F(FindSingleSublocationTest, TheSkipEndsTheFlaskThroughTheFinalEffectAndTheStatisticsHoldItsLine) {
    auto statistics = std::make_unique<SublocationStatistics>();
    SublocationStatistics* stats = statistics.get();
    mApp->statistics = std::move(statistics);
    FindSinglePuzzleSublocation* flask =
        addFlask("", "<OnComplete><Action name=\"changeflag\" invert=\"flask_done\"/></OnComplete>");
    start();
    // No dialog runs on the scene's board.
    if (lastDialogs != nullptr) lastDialogs->running = false;
    ASSERT_TRUE(level().showSublocation("flask", true));

    // Drawn over the scene, which stays visible around the flask.
    boost::intrusive_ptr<Kit::MemoryImage> picture = interface_test::makeImage(1024, 768, 0xFF000000u);
    {
        Kit::Graphics g(picture.get());
        ui().draw(&g);
    }
    const std::uint32_t scenePixel = interface_test::pixelAt(*picture, 10, 10);
    EXPECT_GT((scenePixel >> 8) & 0xFFu, 0xF0u) << std::hex << scenePixel;
    EXPECT_LT((scenePixel >> 16) & 0xFFu, 0x10u) << std::hex << scenePixel;

    flask->skip();
    EXPECT_FALSE(flask->isSkippable());
    for (int i = 0; i < 200 && !flask->isCompleted(); ++i)
        step();
    EXPECT_TRUE(flask->isCompleted())
        << "phase " << flask->board()->phase() << " molecules " << flask->board()->molecules().size()
        << " fading " << flask->board()->removing().size() << " finished " << flask->board()->isFinished();
    EXPECT_TRUE(flag("flask_done"));
    EXPECT_TRUE(stats->ended.empty());
    mApp->setCurrentWidget(nullptr);
    deleteQueued();
    host = nullptr;
    EXPECT_EQ(stats->ended, std::vector<std::string>{"flask skipped with counters"});
}

} // namespace
