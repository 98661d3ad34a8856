// The name table and a board's cast on a headless game application started on data/, with
// figures of small pictures written into the sandbox and a "globals.xml" of the test's own.

#include "story/dialogs/character_layer.h"
#include "story/dialogs/character_name_table.h"
#include "story/dialogs/characters.h"

#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "story/dialogs/animated_character.h"
#include "story/dialogs/character.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct RecordingHandler : CharactersHandler {
    void charactersAppeared() override { calls.push_back("appeared"); }
    void charactersLeft() override { calls.push_back("left"); }
    void speakerChanged(int speaker) override { calls.push_back("speaker " + std::to_string(speaker)); }
    std::vector<std::string> calls;
};

const char* const kGlobals = R"(<Dialog>
  <char color="808080FF"/><background color="000000C0"/>
  <time range="0.3"/><x_scale range="0.9"/><y_scale range="0.95"/>
  <character_walk time="0.5"/><blur coef="3" dark="40"/>
</Dialog>)";

class CharactersTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        interface_test::writePng("figs/ann.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        interface_test::writePng("figs/bob.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        interface_test::writePng("figs/cid.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        std::ofstream("figs/map.xml") << R"(<Character name="Bob" pic_path="figs/bob.png"/>
<Character name="Ann" pic_path="figs/zzz.png"/>
<Character name="Ann" pic_path="figs/ann.png"/>
<Character name="Old" pic_path="figs/cid.png"/>
<Character name="Cid" pic_path="figs/cid.png"/>)";
        std::ofstream("globals.xml") << kGlobals;
        CharacterNameTable::destroy();
        CharacterNameTable::instance().load("figs/map.xml");
    }
    void TearDown() override {
        CharacterNameTable::destroy();
        InterfaceAppTest::TearDown();
    }
    // Ann at x 100 (left), Bob at x 150 (within 100 of Ann), Cid at 700 (right), and a name the
    // table does not know.
    std::unique_ptr<Characters> makeCast(const std::string& extra = "") {
        return std::make_unique<Characters>(
            element("<Characters>"
                    "<character name=\"Ann\" x=\"100\" y=\"300\" shift=\"-300\"/>"
                    "<character name=\"Bob\" x=\"150\" y=\"300\"/>"
                    "<character path=\"figs/cid.png\" x=\"700\" y=\"300\" "
                    "enableReducing=\"0\"/>"
                    "<character name=\"Nobody\"/>" +
                        extra + "</Characters>",
                    "Characters"),
            &mHandler);
    }
    void runIdle(Characters& cast) {
        for (int i = 0; i < 500 && cast.anyBusy(); ++i)
            cast.update(0.01f);
        cast.update(0.01f);
    }
    RecordingHandler mHandler;
};

} // namespace

TEST_F(CharactersTest, NameTableMakesOneFigurePerNameInPicturePathOrder) {
    CharacterNameTable& table = CharacterNameTable::instance();
    // A later element with the same picture path replaces the name.
    EXPECT_EQ(table.picturesToNames().at("figs/cid.png"), L"Cid");
    EXPECT_EQ(table.figureCount(), 3u); // Ann twice by name: one figure; "Old" was replaced

    // Step 3: a name alone takes the first entry in picture-path order ("figs/ann.png" sorts
    // before "figs/zzz.png"), so Ann has the picture that loads.
    auto* ann = dynamic_cast<Character*>(table.getFigure(L"Ann", ""));
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(ann->picture(), nullptr);
    EXPECT_EQ(ann->name(), L"Ann");
    // Step 2: the same figure again; step 1: a path alone finds its mapped name.
    EXPECT_EQ(table.getFigure(L"Ann", "figs/other.png"), ann);
    EXPECT_EQ(table.getFigure(L"", "figs/bob.png"), table.getFigure(L"Bob", ""));
    // Step 1 without a mapping: the path is the name; step 4 with ".xml": an animated figure.
    std::ofstream("figs/anim.xml") << R"(<Still path="figs/ann.png"/>)";
    BaseCharacter* animated = table.getFigure(L"", "figs/anim.xml");
    ASSERT_NE(dynamic_cast<AnimatedCharacter*>(animated), nullptr);
    EXPECT_EQ(animated->name(), L"figs/anim.xml");
    // Step 3 without an entry of the name: none.
    EXPECT_EQ(table.getFigure(L"Nobody", ""), nullptr);

    // A file that does not load empties the names, the figures stay.
    table.load("figs/missing.xml");
    EXPECT_TRUE(table.picturesToNames().empty());
    EXPECT_EQ(table.getFigure(L"Ann", ""), ann);
}

TEST_F(CharactersTest, ReadsGlobalsAndEveryCharacter) {
    // A figure listed twice shares its settings: the later element's walk time holds.
    auto cast = makeCast("<character name=\"Bob\" x=\"150\" y=\"300\" time=\"0.2\"/>");
    ASSERT_EQ(cast->size(), 5);
    cast->reset(); // the settings reach the shared figures when a dialog starts
    EXPECT_EQ(cast->backgroundColor(), Kit::Color(0, 0, 0, 0xC0));
    EXPECT_EQ(cast->blurCoefficient(), 3);
    EXPECT_EQ(cast->darkness(), 40);
    BaseCharacter* ann = cast->getCharacter(0);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->mWalkTime, 0.5f);
    EXPECT_EQ(ann->mTransitionTime, 0.3f);
    EXPECT_EQ(ann->mDimXScale, 0.9f);
    EXPECT_EQ(ann->mTint, Kit::Color(0x80, 0x80, 0x80, 0xFF));
    // Home = left-top + picture offset (10, 20); away = home + (shift, |shift / 2|).
    EXPECT_EQ(ann->mHomePoint, Vec2f(110, 320));
    EXPECT_EQ(ann->mAwayPoint, Vec2f(-190, 470));
    EXPECT_EQ(cast->getCharacter(1)->mWalkTime, 0.2f);
    EXPECT_EQ(cast->getCharacter(1)->mAwayPoint, cast->getCharacter(1)->mHomePoint);
    EXPECT_FALSE(cast->getCharacter(2)->mReducingEnabled);
    EXPECT_EQ(cast->getCharacter(2)->name(), L"Cid");
    // The unknown name keeps its index with no figure.
    EXPECT_EQ(cast->getCharacter(3), nullptr);

    EXPECT_EQ(cast->indexOf(L"Cid"), 2);
    EXPECT_EQ(cast->indexOf(L"Zed"), 5);
    EXPECT_EQ(cast->getCharacter(cast->indexOf(L"Zed")), nullptr);
    EXPECT_EQ(cast->getCharacter(-1), nullptr);
    EXPECT_TRUE(cast->isOnLeft(L"Ann"));
    EXPECT_FALSE(cast->isOnLeft(L"Cid"));
    EXPECT_FALSE(cast->isOnLeft(L"Zed"));
}

// The figures are shared by every board's cast; the next level's board is built while this
// one's dialog plays. Building it moves nobody: each cast places the figures when its own
// dialog starts, and decides sides from what it read itself.
TEST_F(CharactersTest, ACastBuiltMeanwhileLeavesTheSharedFiguresAlone) {
    auto playing = makeCast();
    playing->reset();
    playing->selectSpeaker(0);
    runIdle(*playing);
    BaseCharacter* ann = playing->getCharacter(0);
    ASSERT_TRUE(ann->isAtHome());
    auto next = std::make_unique<Characters>(
        element(R"(<Characters><character name="Ann" x="800" y="100" shift="300"/>
<character name="Bob" x="820" y="100"/></Characters>)",
                "Characters"),
        &mHandler);
    EXPECT_EQ(ann->mHomePoint, Vec2f(110, 320));
    EXPECT_TRUE(ann->isAtHome());
    EXPECT_TRUE(playing->isOnLeft(L"Ann"));
    EXPECT_FALSE(next->isOnLeft(L"Ann"));

    next->reset();
    EXPECT_EQ(ann->mHomePoint, Vec2f(810, 120));
    EXPECT_EQ(ann->mAwayPoint, Vec2f(1110, 270));
}

TEST_F(CharactersTest, WithoutDialogSettingsTransitionsEndInTheFirstTick) {
    std::ofstream("globals.xml") << "<Other/>";
    auto cast = makeCast();
    cast->reset();
    cast->selectSpeaker(0);
    cast->update(0.01f);
    EXPECT_FALSE(cast->anyBusy());
    EXPECT_EQ(mHandler.calls, std::vector<std::string>{"appeared"});
    EXPECT_EQ(cast->getCharacter(0)->mDimXScale, 0.0f);
}

TEST_F(CharactersTest, SelectSpeakerWalksOutANeighbourAndDimsTheRest) {
    auto cast = makeCast();
    cast->reset();
    for (int i : {1, 2}) {
        cast->getCharacter(i)->placeAtHome();
    }
    cast->selectSpeaker(0);
    EXPECT_TRUE(cast->getCharacter(0)->isAppearing());
    EXPECT_TRUE(cast->getCharacter(1)->isDisappearing()) << "home x within 100 of the speaker's";
    EXPECT_FALSE(cast->getCharacter(2)->isDisappearing());
    EXPECT_EQ(cast->currentSpeaker(), cast->getCharacter(0));
    EXPECT_TRUE(cast->getCharacter(0)->mSpeaker);
    runIdle(*cast);
    EXPECT_TRUE(cast->getCharacter(2)->isDimmed());
    EXPECT_EQ(mHandler.calls, std::vector<std::string>{"appeared"});
}

TEST_F(CharactersTest, SetSpeakerReportsOnceAllAreIdle) {
    auto cast = makeCast();
    for (int i : {0, 2})
        cast->getCharacter(i)->placeAtHome();
    cast->setCurrent(0);
    cast->setSpeaker(0);
    cast->update(0.01f);
    EXPECT_TRUE(mHandler.calls.empty()) << "the current speaker: nothing";
    EXPECT_FALSE(cast->anyBusy());

    cast->setSpeaker(2);
    EXPECT_FALSE(cast->getCharacter(0)->mSpeaker);
    EXPECT_TRUE(cast->getCharacter(2)->mSpeaker);
    cast->update(0.01f);
    EXPECT_TRUE(mHandler.calls.empty()) << "still dimming";
    runIdle(*cast);
    EXPECT_EQ(mHandler.calls, std::vector<std::string>{"speaker 2"});
    EXPECT_TRUE(cast->getCharacter(0)->isDimmed());
}

TEST_F(CharactersTest, FinishAllReportsAtOnce) {
    auto cast = makeCast();
    cast->reset();
    cast->getCharacter(2)->placeAtHome();
    cast->selectSpeaker(0);
    cast->hideOthers(0); // Cid walks out while Ann walks in
    cast->update(0.01f);
    EXPECT_TRUE(mHandler.calls.empty());
    cast->finishAll();
    EXPECT_EQ(mHandler.calls, (std::vector<std::string>{"appeared", "left"}));
    EXPECT_FALSE(cast->anyBusy());

    mHandler.calls.clear();
    cast->hideAll();
    EXPECT_TRUE(cast->isLeaving());
    runIdle(*cast);
    EXPECT_EQ(mHandler.calls, std::vector<std::string>{"left"});
    EXPECT_TRUE(cast->hasLeft());
    cast->reset();
    EXPECT_FALSE(cast->isLeaving());
    EXPECT_FALSE(cast->hasLeft());
}

TEST_F(CharactersTest, SwapCrossFadesAndMovesItsParticlesByHalfTheScreen) {
    auto cast = makeCast();
    cast->getCharacter(0)->placeAtHome();
    cast->setCurrent(0);
    cast->swapSpeaker(0.2f, "ps/ispy_wrong.ps", 2);
    EXPECT_EQ(cast->currentSpeakerIndex(), 2);
    EXPECT_TRUE(cast->getCharacter(2)->isAtHome());
    EXPECT_TRUE(cast->getCharacter(2)->isAppearing());
    ASSERT_NE(cast->swapParticles(), nullptr);
    for (int i = 0; i < 30; ++i)
        cast->update(0.01f);
    EXPECT_EQ(mHandler.calls, std::vector<std::string>{"appeared"});
    EXPECT_EQ(static_cast<Character*>(cast->getCharacter(0))->picture()->mColor.mAlpha, 0);
    for (int i = 0; i < 2000 && cast->swapParticles(); ++i)
        cast->update(0.01f);
    EXPECT_EQ(cast->swapParticles(), nullptr) << "deleted once finished";
}

TEST_F(CharactersTest, InsertAfterLayerFiguresAreDrawnByTheirLayer) {
    interface_test::writePng("figs/dee.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
    auto cast = makeCast("<character path=\"figs/dee.png\" x=\"300\" y=\"100\" insertAfterLayer=\"back\"/>"
                         "<character name=\"Nobody\" insertAfterLayer=\"back\"/>");
    EXPECT_TRUE(cast->isHidden(4));
    EXPECT_TRUE(cast->isHidden(5));
    cast->setSkipped(1, true);
    cast->setSkipped(1, true);
    cast->setSkipped(1, false);
    EXPECT_FALSE(cast->isHidden(1));

    ispy::Level level;
    auto back = std::make_unique<ispy::Layer>();
    back->setName("back");
    (void)level.insertLayer(std::move(back), "", 0);
    auto front = std::make_unique<ispy::Layer>();
    front->setName("front");
    (void)level.insertLayer(std::move(front), "", 0);
    cast->insertLayers(level);
    std::vector<std::string> names;
    for (const auto& layer : level.getLayers())
        names.push_back(layer->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "", "figs/dee.png", "front"}));

    // Drawn by the layer, not by the cast.
    BaseCharacter* dee = cast->getCharacter(4);
    cast->reset();
    dee->placeAtHome();
    auto canvas = interface_test::makeImage(400, 400, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    cast->draw(&g);
    EXPECT_EQ(interface_test::pixelAt(*canvas, 305, 105), 0xFF000000u);
    auto* layer = dynamic_cast<CharacterLayer*>(level.getLayers()[2].get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mCharacter, dee);
    layer->draw(&g);
    EXPECT_NE(interface_test::pixelAt(*canvas, 305, 105), 0xFF000000u);
}

// The dialog's screenshot blur: a radius of 1..10 and a brightness divisor of 1..255 (beyond it
// the picture is black); a value outside is held at the nearest bound and a text that is no
// number gives 1, each with one line naming the value and "globals.xml". (-1, -1) asks for a
// plain copy and passes silently.
TEST_F(CharactersTest, BlurValuesOutsideTheScreenshotsRangeAreHeldWithOneLineEach) {
    const struct {
        const char* coef;
        const char* dark;
        int radius;
        int divisor;
        std::vector<std::string> logged; // the values named, one line each
    } cases[] = {
        {"3", "40", 3, 40, {}},
        {"-1", "-1", -1, -1, {}},
        {"0", "0", 1, 1, {"\"0\"", "\"0\""}},
        {"-1", "2", 1, 2, {"\"-1\""}},
        {"NaN", "NaN", 1, 1, {"\"NaN\"", "\"NaN\""}},
        {"1e40", "1e40", 10, 255, {"\"1e40\"", "\"1e40\""}},
        {"yes", "2", 1, 2, {"\"yes\""}},
        // A number with a word after it is no number either (atoi read it as 2).
        {"3", "2abc", 3, 1, {"\"2abc\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.coef) + " " + c.dark);
        std::ofstream("globals.xml") << "<Dialog><blur coef=\"" << c.coef << "\" dark=\"" << c.dark
                                     << "\"/></Dialog>";
        data_test::DataLogCapture log;
        auto cast = makeCast();
        EXPECT_EQ(cast->blurCoefficient(), c.radius);
        EXPECT_EQ(cast->darkness(), c.divisor);
        ASSERT_EQ(log.Lines().size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            EXPECT_NE(log.Lines()[i].find(c.logged[i]), std::string::npos) << log.Lines()[i];
            EXPECT_NE(log.Lines()[i].find("globals.xml"), std::string::npos) << log.Lines()[i];
        }
    }
    // Without the element: what 0 gave before, the screenshot's least blur.
    std::ofstream("globals.xml") << "<Dialog/>";
    data_test::DataLogCapture log;
    auto cast = makeCast();
    EXPECT_EQ(cast->blurCoefficient(), 1);
    EXPECT_EQ(cast->darkness(), 1);
    EXPECT_TRUE(log.Lines().empty());
}
