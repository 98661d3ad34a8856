// The traffic-jam sublocation in a scene on the scene-interaction test host: init (config file
// or inline puzzle, the offset, the named objects), the modal-handler slot it takes and gives
// back (at once or after the fade-out, stacked sublocations), input in puzzle coordinates, its
// completion by play, by the HUD skip and by the rooms board's solve-at-once, and the statistics.

#include "minigames/puzzles/movepuzzle/traffic_jam_sublocation.h"

#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "hidden_object/faders.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_fader.h"
#include "tests/boards/board_test_support.h"
#include "tests/hidden_object/test_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GameMovePuzzle::TrafficJamSubLocation;
using hidden_object_test::TestHostBoard;

// The puzzle of the tests: a 6 × 6 grid of 40-pixel cells at (0, 0) on a 600 × 400 background,
// the exit on the left of row 2. The red target (2, 2)–(3, 2) is blocked by the truck in column
// 1 (rows 0–2), which the blue car in row 4 (columns 0–1) blocks: the blue car two cells right,
// the truck three down, and the way is free.
constexpr int kSublocationCell = 40;
constexpr int kOffsetX = (1024 - 600) / 2;
constexpr int kOffsetY = (768 - 400) / 2;
int screenX(int column) {
    return kOffsetX + column * kSublocationCell + kSublocationCell / 2;
}
int screenY(int row) {
    return kOffsetY + row * kSublocationCell + kSublocationCell / 2;
}

std::string parkingSublocation(const std::string& attributes = "", const std::string& children = "") {
    return "<Parking size=\"6\" x=\"0\" y=\"0\" w=\"240\" h=\"240\" exit_x=\"0\" exit_y=\"2\" "
           "path=\"tjs/yard.png\" " +
           attributes +
           ">"
           "<Car path=\"tjs/car2.png\" ox=\"20\" oy=\"20\" angle=\"0\" length=\"2\" x=\"2\" y=\"2\" "
           "target=\"1\"/>"
           "<Car path=\"tjs/car3.png\" ox=\"20\" oy=\"20\" angle=\"3\" length=\"3\" x=\"1\" y=\"0\"/>"
           "<Car path=\"tjs/car2.png\" ox=\"20\" oy=\"20\" angle=\"0\" length=\"2\" x=\"0\" y=\"4\"/>" +
           children + "</Parking>";
}

// Takes everything while set, and counts the updates it got.
class SceneHandler : public ispy::ModalInputHandler {
public:
    void mouseMove(int, int) override {}
    bool mouseDown(int, int, int) override { return true; }
    bool mouseUp(int, int, int) override { return true; }
    void mouseDrag(int, int) override {}
    void update(float) override { ++updates; }
    void draw(Kit::Graphics*) override {}
    void drawHud(Kit::Graphics*) override {}
    void drawTop(Kit::Graphics*) override {}
    void updateCursor() override {}
    int updates = 0;
};

class RecordingHandler : public ispy::SublocationHandler {
public:
    void shown(ispy::SubLocationBase*, ispy::SubLocationBase*, bool) override {}
    void opened(ispy::SubLocationBase* sublocation) override {
        calls.push_back("opened " + sublocation->getName());
    }
    void closed(ispy::SubLocationBase* sublocation) override {
        calls.push_back("closed " + sublocation->getName());
    }
    std::vector<std::string> calls;
};

// Colours equal but for rounding.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (da < -2 || da > 2) return false;
    }
    return true;
}

class SublocationStatistics : public BaseStatistics {
public:
    void sublocationEnded(const std::string& sublocation, bool skipped, const StatsParams* params) override {
        ended.push_back(sublocation + (skipped ? " skipped" : "") +
                        (params != nullptr ? " with counters" : ""));
    }
    std::vector<std::string> ended;
};

class TrafficJamSubLocationTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        interface_test::writePng("tjs/yard.png", 600, 400,
                                 std::vector<std::uint32_t>(600 * 400, 0xFF303030u));
        interface_test::writePng(
            "tjs/car2.png", 2 * kSublocationCell, kSublocationCell,
            std::vector<std::uint32_t>(2 * kSublocationCell * kSublocationCell, 0xFFC02020u));
        interface_test::writePng(
            "tjs/car3.png", 3 * kSublocationCell, kSublocationCell,
            std::vector<std::uint32_t>(3 * kSublocationCell * kSublocationCell, 0xFF2040C0u));
        ispy::registerSceneKeys();
        ispy::registerSublocationFaders();
        mLevel = std::make_unique<ispy::Level>();
        // A scene object drawn under the cars: a green square where the puzzle's cell (0, 1) is.
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "oil";
        layer->Graphic.reset(new graphic::SharedImageGraphic(interface_test::makeImage(20, 20, 0xFF00FF00u)));
        layer->Graphic->setLeftTop(10.0f, 50.0f);
        mLevel->addLayer(std::move(layer));
        auto oil = std::make_unique<ispy::Object>(mLevel.get());
        oil->load(mLevel.get(), element("<Object name=\"oil\"><Layer name=\"oil\"/></Object>", "Object"));
        mLevel->addObject(std::move(oil));
        (void)mApp->takeSounds();
    }
    void TearDown() override {
        host = nullptr;
        mApp->setCurrentWidget(nullptr);
        ispy::setSublocationFaderCreators({});
        BoardTest::TearDown();
    }

    // A traffic-jam sublocation of the level from its element (`attributes` and `children`
    // inside a "SubLocation" element).
    TrafficJamSubLocation* addRoom(const std::string& name, const std::string& attributes,
                                   const std::string& children) {
        auto room = std::make_unique<TrafficJamSubLocation>();
        room->init(
            name, nullptr, mLevel.get(),
            element("<SubLocation name=\"" + name + "\" " + attributes + ">" + children + "</SubLocation>",
                    "SubLocation"));
        auto* added = room.get();
        mLevel->addSublocation(std::move(room));
        return added;
    }
    TestHostBoard& start() {
        auto board = std::make_unique<TestHostBoard>(mApp.get(), &mHandler);
        board->Resize(0, 0, 1024, 768);
        board->setLevel(std::move(mLevel), XmlDocument(), XmlDocument());
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
        (void)mApp->takeSounds();
        return *host;
    }
    ispy::Interface& ui() { return host->sceneInterface(); }
    ispy::Level& level() { return *host->getLevel(); }
    void show(const std::string& name, bool shown = true) {
        ASSERT_TRUE(level().showSublocation(name, shown));
    }
    void step(int ms) {
        kit_test::AdvanceClock(static_cast<std::uint32_t>(ms));
        host->UpdateF(static_cast<float>(ms) / 10.0f);
    }
    void stepFor(int totalMs, int stepMs = 20) {
        for (int t = 0; t < totalMs; t += stepMs)
            step(stepMs);
    }
    // Press at one screen point, drag to another, release there.
    void drag(int x0, int y0, int x1, int y1) {
        host->MouseMove(x0, y0);
        host->MouseDown(x0, y0, 1);
        host->MouseDrag((x0 + x1) / 2, (y0 + y1) / 2);
        host->MouseDrag(x1, y1);
        host->MouseUp(x1, y1, 1);
    }
    bool flag(const std::string& name) { return level().getFlags().hasFlag(name); }
    std::unique_ptr<ispy::Level> mLevel;
    RecordingHandler mHandler;
    TestHostBoard* host = nullptr;
};

// --- init ------------------------------------------------------------------------------------------

TEST_F(TrafficJamSubLocationTest, ReadsTheInlineOrConfigPuzzleAndPlacesIt) {
    writeFile("tjs/config.xml", parkingSublocation("position=\"30 40\""));
    writeFile("tjs/no_parking.xml", "<Other/>");
    struct Case {
        const char* what;
        std::string attributes;
        std::string children;
        bool loaded;
        int x;
        int y;
    };
    const std::vector<Case> cases = {
        // Centred by its background on the 1024 × 768 screen.
        {"inline, no position", "", parkingSublocation(), true, 212, 184},
        // The file's puzzle, not the element's own.
        {"config with position", "config=\"tjs/config.xml\"", parkingSublocation(), true, 30, 40},
        // Refused by the model, then centred as a 0 × 0 picture.
        {"config without Parking", "config=\"tjs/no_parking.xml\"", parkingSublocation(), false, 512, 384},
        {"missing config", "config=\"tjs/missing.xml\"", parkingSublocation(), false, 512, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficJamSubLocation* room =
            addRoom(std::string("room_") + std::to_string(&c - cases.data()), c.attributes, c.children);
        ASSERT_NE(room->board(), nullptr);
        EXPECT_EQ(room->board()->isLoaded(), c.loaded);
        EXPECT_TRUE(room->board()->isSublocation());
        EXPECT_EQ(room->puzzleX(), c.x);
        EXPECT_EQ(room->puzzleY(), c.y);
        EXPECT_FALSE(room->isModal());
    }
}

TEST_F(TrafficJamSubLocationTest, NamedObjectsAreDrawnUnderTheCarsAndHiddenInTheSceneAfterwards) {
    TrafficJamSubLocation* room =
        addRoom("garage", "modal=\"1\"",
                parkingSublocation("", "<ParticlesUnderCars objNames=\" oil , ,unknown\"/>"));
    EXPECT_TRUE(room->isModal());
    ispy::Object* oil = mLevel->findObject("oil");
    ASSERT_EQ(room->board()->namedObjects(), std::vector<ispy::Object*>{oil});
    start();
    show("garage");
    // The scene's picture of the puzzle: the square at its place under the cars, offset with
    // the puzzle; the background where nothing lies.
    boost::intrusive_ptr<Kit::MemoryImage> picture = interface_test::makeImage(1024, 768, 0xFF000000u);
    {
        Kit::Graphics g(picture.get());
        ui().draw(&g);
    }
    EXPECT_TRUE(near(interface_test::pixelAt(*picture, kOffsetX + 20, kOffsetY + 60), 0xFF00FF00u));
    EXPECT_TRUE(near(interface_test::pixelAt(*picture, kOffsetX + 300, kOffsetY + 300), 0xFF303030u));
    EXPECT_TRUE(near(interface_test::pixelAt(*picture, 20, 60), 0xFF000000u));
    // Shown in the scene meanwhile, it is hidden there when the puzzle closes.
    level().findLayer("oil")->Visible = true;
    show("garage", false);
    EXPECT_FALSE(level().findLayer("oil")->Visible);
}

// --- the modal-handler slot ----------------------------------------------------------------------

TEST_F(TrafficJamSubLocationTest, TakesTheSlotOnShowAndGivesBackTheHandlerItFound) {
    struct Case {
        const char* what;
        std::string attributes;
        bool afterFadeOut;
    };
    for (const Case& c :
         {Case{"no end fade", "", false}, Case{"end fade", "start_fade=\"1\" end_fade=\"1\"", true}}) {
        SCOPED_TRACE(c.what);
        mLevel = std::make_unique<ispy::Level>();
        TrafficJamSubLocation* room =
            addRoom("garage", c.attributes,
                    "<Fade effect=\"darken\" time=\"0.5\"/>" + parkingSublocation() +
                        "<OnComplete><Action name=\"changeflag\" invert=\"garage_done\"/></OnComplete>");
        start();
        SceneHandler scene;
        ui().setModalHandler(&scene);
        show("garage");
        EXPECT_EQ(ui().getModalHandler(), static_cast<ispy::ModalInputHandler*>(room));
        EXPECT_EQ(mHandler.calls, (std::vector<std::string>{"opened garage"}));
        stepFor(1000);
        EXPECT_EQ(scene.updates, 0);
        // The HUD skip: solved without a drive, completed by the next update.
        room->skip();
        step(20);
        EXPECT_TRUE(room->isCompleted());
        EXPECT_EQ(ui().topSublocation(), nullptr);
        EXPECT_EQ(ui().getModalHandler() == &scene, !c.afterFadeOut);
        stepFor(600);
        EXPECT_EQ(ui().getModalHandler(), &scene);
        EXPECT_FALSE(room->holdsRedirect());
        // The handler heard of the opening (again when the fade-in ended) and of the closing.
        const std::vector<std::string> told =
            c.afterFadeOut ? std::vector<std::string>{"opened garage", "opened garage", "closed garage"}
                           : std::vector<std::string>{"opened garage", "closed garage"};
        EXPECT_EQ(mHandler.calls, told);
        // "OnComplete" ran once: its flag is inverted, so a second run would clear it again.
        ui().setModalHandler(nullptr);
        stepFor(200);
        EXPECT_TRUE(flag("garage_done"));
        mApp->setCurrentWidget(nullptr);
        mHandler.calls.clear();
    }
}

TEST_F(TrafficJamSubLocationTest, OneShownOverAnotherGivesTheFirstBackWhenItCloses) {
    TrafficJamSubLocation* first = addRoom("first", "", parkingSublocation());
    TrafficJamSubLocation* second = addRoom("second", "", parkingSublocation());
    start();
    show("first");
    show("second");
    EXPECT_EQ(ui().getModalHandler(), static_cast<ispy::ModalInputHandler*>(second));
    show("second", false);
    EXPECT_EQ(ui().getModalHandler(), static_cast<ispy::ModalInputHandler*>(first));
    show("first", false);
    EXPECT_EQ(ui().getModalHandler(), nullptr);
}

// --- input and completion -------------------------------------------------------------------------

TEST_F(TrafficJamSubLocationTest, TheTargetCanBeGrabbedButDoesNotFollowWhileOtherCarsDo) {
    TrafficJamSubLocation* room = addRoom("garage", "", parkingSublocation());
    start();
    show("garage");
    GameMovePuzzle::MovePuzzle& board = *room->board();
    TrafficJam::Car* target = board.targetCar();
    const int targetX = target->px;
    host->MouseMove(screenX(2), screenY(2));
    host->MouseDown(screenX(2), screenY(2), 1);
    EXPECT_EQ(board.heldCar(), target);
    host->MouseDrag(screenX(2) - 25, screenY(2));
    EXPECT_EQ(target->px, targetX);
    host->MouseUp(screenX(2) - 25, screenY(2), 1);
    EXPECT_EQ(board.heldCar(), nullptr);
    // The blue car follows the pointer pixel by pixel, then snaps.
    TrafficJam::Car* blue = board.carAt(0, 4);
    host->MouseMove(screenX(0), screenY(4));
    host->MouseDown(screenX(0), screenY(4), 1);
    host->MouseDrag(screenX(0) + 25, screenY(4));
    EXPECT_EQ(blue->px, 20 + 25);
    host->MouseUp(screenX(0) + 25, screenY(4), 1);
    EXPECT_EQ(board.carAt(1, 4), blue);
    EXPECT_EQ(board.carAt(2, 4), blue);
}

TEST_F(TrafficJamSubLocationTest, SolvedByPlayItCompletesWhenTheDriveEnds) {
    TrafficJamSubLocation* room =
        addRoom("garage", "",
                parkingSublocation() +
                    "<OnComplete><Action name=\"changeflag\" invert=\"garage_done\"/></OnComplete>");
    start();
    show("garage");
    drag(screenX(0), screenY(4), screenX(2), screenY(4));
    drag(screenX(1), screenY(0), screenX(1), screenY(3));
    ASSERT_TRUE(room->board()->isSolved());
    stepFor(900);
    EXPECT_FALSE(room->isCompleted());
    stepFor(200);
    EXPECT_TRUE(room->isCompleted());
    EXPECT_EQ(ui().getModalHandler(), nullptr);
    // Driven two cells left: the car's image (two cells long) flush with the grid's left edge.
    EXPECT_FLOAT_EQ(room->board()->targetCar()->getAbsoluteCenter().x, static_cast<float>(kSublocationCell));
    stepFor(100);
    EXPECT_TRUE(flag("garage_done"));
}

TEST_F(TrafficJamSubLocationTest, ARoomSolvedAtOnceCompletesWhenTheTargetHasDrivenOut) {
    TrafficJamSubLocation* room =
        addRoom("garage", "",
                parkingSublocation() +
                    "<OnComplete><Action name=\"changeflag\" invert=\"garage_done\"/></OnComplete>");
    start();
    show("garage");
    tb_ispy::TrafficJamRoom* asRoom = tb_ispy::trafficJamRoomOf(ui().topSublocation());
    ASSERT_EQ(asRoom, static_cast<tb_ispy::TrafficJamRoom*>(room));
    asRoom->skipPuzzleAtOnce();
    EXPECT_EQ(asRoom->puzzleState(), 1);
    // Input is ignored from now on.
    TrafficJam::Car* blue = room->board()->carAt(0, 4);
    drag(screenX(0), screenY(4), screenX(2), screenY(4));
    EXPECT_EQ(room->board()->carAt(0, 4), blue);
    stepFor(1900);
    EXPECT_FALSE(room->isCompleted());
    stepFor(200);
    EXPECT_TRUE(room->isCompleted());
    EXPECT_EQ(tb_ispy::trafficJamRoomOf(ui().topSublocation()), nullptr);
    stepFor(3000);
    EXPECT_TRUE(flag("garage_done"));
}

TEST_F(TrafficJamSubLocationTest, TheStatisticsRecordIsWrittenWhenTheLevelGoes) {
    auto statistics = std::make_unique<SublocationStatistics>();
    SublocationStatistics* recorded = statistics.get();
    mApp->statistics = std::move(statistics);
    TrafficJamSubLocation* room = addRoom("garage", "", parkingSublocation());
    start();
    show("garage");
    room->skip();
    step(20);
    EXPECT_TRUE(recorded->ended.empty());
    mApp->setCurrentWidget(nullptr);
    deleteQueued();
    host = nullptr;
    EXPECT_EQ(recorded->ended, (std::vector<std::string>{"garage skipped with counters"}));
}

} // namespace
