// The executable's registrations, linked as the executable links them: every key and board
// slot a feature library provides is present after registerGameFeatures, and nothing else.

#include "app/wiring.h"

#include "boards/board_operations.h"
#include "boards/board_seam_creators.h"
#include "boards/cell_phone.h"
#include "boards/hint_effects.h"
#include "game/app_wiring.h"
#include "game/board_creators.h"
#include "game/creator_registry.h"
#include "game/game_config.h"
#include "game/globals_config.h"
#include "game/xml_document.h"
#include "hidden_object/faders.h"
#include "hidden_object/game_sublocations.h"
#include "media/video_player.h"
#include "minigames/tiles/word_seek/general_hint.h"
#include "scene/embedded_ispy.h"
#include "scene/interface_actions.h"
#include "scene/sublocation_fader.h"
#include "scene/video_player.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/app/tb_app_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each feature library adds its keys and slots here when it adds its registration.
const std::vector<std::string> kClassKeys = {
    "rect", "ispy_object", "video_layer", "layer_button",
    // Sublocations, mini-game objects, the screenshot and rope layers.
    "screenshot", "minigame_handler", "embedded_ispy", "embedded_text", "rope_layer",
    // The game's clipped and shared-image layers.
    "ClippedLayer", "SharedImageLayer",
    // The message-driven tutorial model's condition and position frame.
    "tutorial_message", "look_at_frame",
    // The mahjong layers.
    "mahjong", "mahjong_turn",
    // The traffic-jam sublocation.
    "TrafficJam",
    // The find-single sublocation.
    "FindSingle",
    // The wire-puzzle sublocations.
    "Level5Sirene", "wire_puzzle_subloc",
    // The jigsaw sublocation.
    "C2JigSaw",
    // The scene's jigsaw layer, its working areas and effects.
    "jigsaw", "area_rect", "area_circle", "jigsaw_fx_particle", "jigsaw_hint"};
const std::vector<std::string> kActionKeys = {
    "changeflag",
    "sound",
    "variable",
    "randomvar",
    "varlist",
    // Layers, objects, effects, animation and the cursor.
    "layerstate",
    "objectstate",
    "switchlayer",
    "starteffect",
    "stopeffects",
    "animation",
    "removelayer",
    "zorder",
    "ignore",
    "cloneobject",
    "cursorchange",
    // Task, sublocation, inventory and flow; interface, story and level end.
    "FinishLevel",
    "SetGoal",
    "SetTotalTasksCount",
    "systemstate",
    "completetask",
    "findobject",
    "call",
    "sublocation",
    "timer",
    "inventory",
    "message",
    "activatespot",
    "tutorialdialog",
    "journal",
    "function",
    // Pet, zoom and layer groups.
    "TamaHideMsg",
    "TamaShowMsg",
    "TamaPetAction",
    "TamaStartShortMoodChange",
    "TamaShowPetState",
    "zoom",
    "changegroup",
    // Video.
    "videocontrol",
};
const std::vector<std::string> kEffectKeys = {
    // Self-clocked effects, scroll and composite files.
    "cursorchange",
    "particle",
    "visible",
    "animate",
    "scroll",
    "composite_file",
    // Effector-driven effects and the shake.
    "rotate",
    "move",
    "move_ex",
    "move_spline",
    "scale",
    "alpha",
    "shake",
    "sound",
    "composite",
};
// The plain hidden-object board fills the base factory's "ISpy_New_Test" slot.
const std::vector<BoardSlot> kFilledSlots = {
    BoardSlot::ISpyNewTest,
    BoardSlot::MainMenu,
    BoardSlot::PreExit,
    BoardSlot::ISpy,
    BoardSlot::SokobanRooms,
    BoardSlot::Movie,
    BoardSlot::FinalMovie,
    // The match-3 boards: with end places, and the key-piece board of the base factory.
    BoardSlot::Match3Many,
    BoardSlot::Match3,
    // "TBWordSeek" levels on the word-seek board.
    BoardSlot::WordSeek,
    // The swap puzzle.
    BoardSlot::SwapPuzzle,
    // The juicer, the game's "Match3" levels.
    BoardSlot::Match3Juicer,
    // "MovePuzzle" levels on the move-puzzle board.
    BoardSlot::MovePuzzle,
    // "C2PhotoRobot" levels on the photo-robot board.
    BoardSlot::PhotoRobot,
    // Pet levels in the pet laboratory.
    BoardSlot::TamaFeeding,
    // "Maze" levels on the maze board.
    BoardSlot::Maze,
    // "FindSingle" levels on the find-single board.
    BoardSlot::FindSingle,
    // "C2JigSaw" levels on the jigsaw board.
    BoardSlot::JigSaw,
};

// The tests' own board's key: the whole-game fixture registers it after the game's wiring, so a
// run of every test in one process may have it already; the wiring never adds it.
const std::string kTestOnlyClassKey = "TestBoard";

template <class Registry> void expectKeys(const Registry& registry, std::vector<std::string> expected) {
    std::vector<std::string> present = registry.keys();
    present.erase(std::remove(present.begin(), present.end(), kTestOnlyClassKey), present.end());
    auto noCase = [](const std::string& a, const std::string& b) { return im::istrless()(a, b); };
    std::sort(expected.begin(), expected.end(), noCase);
    EXPECT_EQ(present, expected);
}

TEST(Registrations, EveryKeyAndBoardSlotOfTheLinkIsPresent) {
    const bool testBoardBefore = getClassRegistry().contains(kTestOnlyClassKey);
    quendal::registerGameFeatures();
    EXPECT_EQ(getClassRegistry().contains(kTestOnlyClassKey), testBoardBefore)
        << "the game has no test board";
    expectKeys(getClassRegistry(), kClassKeys);
    expectKeys(getActionRegistry(), kActionKeys);
    expectKeys(EffectFactory(), kEffectKeys);
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(BoardSlot::Count); ++slot) {
        const bool expected = std::find(kFilledSlots.begin(), kFilledSlots.end(),
                                        static_cast<BoardSlot>(slot)) != kFilledSlots.end();
        EXPECT_EQ(getBoardCreators().isFilled(static_cast<BoardSlot>(slot)), expected) << "slot " << slot;
    }
}

// Video layers get the media layer's player from the scene's slot; a file that does not open
// gives a player without a picture, so the layer keeps its placeholder.
TEST(Registrations, VideoLayersGetTheMediaPlayer) {
    quendal::registerGameFeatures();
    const std::unique_ptr<ispy::VideoPlayerInterface> player =
        ispy::createVideoPlayer("movies/no_such_video.avi");
    EXPECT_NE(dynamic_cast<movie::VideoLayerPlayer*>(player.get()), nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->currentFrame(), nullptr);
}

// The game's application replaces the scene's plain "message" action and "embedded_ispy"
// class with its own in the registries (keys compare without regard to case), through the
// executable's wiring.
class GameRegistrations : public tbapp_test::GameDataTest {};

TEST_F(GameRegistrations, TheGamesApplicationReplacesMessageAndEmbeddedISpy) {
    ASSERT_TRUE(mWiring.messageAction);
    ASSERT_TRUE(mWiring.embeddedISpy);
    const auto message = [] {
        return getActionRegistry().create("message", [] { return std::unique_ptr<ispy::Action>(); });
    };
    const auto embedded = [] {
        return getClassRegistry().create("embedded_ispy",
                                         [] { return std::unique_ptr<im::FactoryObject>(); });
    };
    // The feature libraries register the plain ones.
    EXPECT_EQ(dynamic_cast<TbMessageAction*>(message().get()), nullptr);
    EXPECT_NE(dynamic_cast<ispy::MessageAction*>(message().get()), nullptr);
    EXPECT_EQ(dynamic_cast<tb_ispy::TbEmbeddedISpy*>(embedded().get()), nullptr);
    EXPECT_NE(dynamic_cast<ispy::EmbeddedISpy*>(embedded().get()), nullptr);

    TbApp app("", mWiring);
    EXPECT_NE(dynamic_cast<TbMessageAction*>(message().get()), nullptr);
    EXPECT_NE(dynamic_cast<tb_ispy::TbEmbeddedISpy*>(embedded().get()), nullptr);
    expectKeys(getClassRegistry(), kClassKeys); // replaced, nothing added
    expectKeys(getActionRegistry(), kActionKeys);
}

// The start-up's hint-blink slot reads "ShowObjectAnimHint" of "./globals.xml" (the test's
// working folder is its own sandbox).
TEST(Registrations, TheBoardOperationsReadTheHintBlinkSettingsAtStartUp) {
    AppWiring wiring;
    quendal::fillAppWiring(wiring);
    ASSERT_NE(dynamic_cast<GameBoardOperations*>(wiring.boardOperations.get()), nullptr);
    std::ofstream("globals.xml")
        << R"(<ShowObjectAnimHint blinkScale="1.5" blinksCount="4" blinkPause="0.2"/>)";
    hintBlinkSettings() = HintBlinkSettings{};
    wiring.boardOperations->applySettings(GlobalsConfig{}, GameConfig{});
    EXPECT_FLOAT_EQ(hintBlinkSettings().blinkScale, 1.5f);
    EXPECT_EQ(hintBlinkSettings().blinksCount, 4);
    EXPECT_FLOAT_EQ(hintBlinkSettings().blinkPause, 0.2f);
    EXPECT_FLOAT_EQ(hintBlinkSettings().blinkPrewait, 0.0f);
    hintBlinkSettings() = HintBlinkSettings{};
}

// The start-up settings of "./cfg.xml" reach the cell phone: its caller picture's fade time.
TEST(Registrations, TheBoardOperationsHandTheCallerFadeTimeToThePhone) {
    AppWiring wiring;
    quendal::fillAppWiring(wiring);
    ASSERT_NE(wiring.boardOperations, nullptr);
    XmlDocument cfg;
    ASSERT_TRUE(
        cfg.loadFromText(R"(<CellPhone pickupMsgPeriod="10" callerImgFadeDuration="0.75"/>)", "cfg.xml"));
    GameConfig config;
    config.read(cfg);
    const float saved = CellPhone::callerImageFadeTime();
    wiring.boardOperations->applySettings(GlobalsConfig{}, config);
    EXPECT_FLOAT_EQ(CellPhone::callerImageFadeTime(), 0.75f);
    CellPhone::setCallerImageFadeTime(saved);
}

// What boards use of the menus, story and mini-game libraries: every slot holds a creator, the
// stand-ins until those libraries register their own (the menus library's game menu and
// confirmation box are checked where they are opened, in the whole-game runs); the dialogs
// play on the story library's player and the hint spotlight is the word-seek library's.
TEST(Registrations, TheBoardSeamsHoldTheirStandIns) {
    quendal::registerGameFeatures();
    const BoardSeamCreators& creators = boardSeamCreators();
    EXPECT_TRUE(creators.createGameMenu);
    EXPECT_TRUE(creators.createShopDialog);
    EXPECT_TRUE(creators.createConfirmDialog);
    EXPECT_TRUE(creators.createRectEditor);
    ASSERT_TRUE(creators.createGeneralHint);
    EXPECT_NE(dynamic_cast<GeneralHint*>(creators.createGeneralHint(nullptr, 3.0f).get()), nullptr);
    ASSERT_TRUE(creators.createDialogSequence);
    ASSERT_TRUE(creators.createTutorialSequence);
    EXPECT_NE(dynamic_cast<DialogSequence*>(creators.createDialogSequence().get()), nullptr);
    EXPECT_NE(dynamic_cast<TutorialSequence*>(creators.createTutorialSequence().get()), nullptr);
}

// The sublocation faders of the hidden-object library fill the scene's creator slot.
TEST(Registrations, TheSublocationFaderCreatorsAreTheHiddenObjectFaders) {
    quendal::registerGameFeatures();
    const ispy::SublocationFaderCreators& creators = ispy::getSublocationFaderCreators();
    ASSERT_TRUE(creators.createFader);
    ASSERT_TRUE(creators.createMoveHandler);
    XmlDocument document;
    ASSERT_TRUE(document.loadFromText(R"(<Fade moving="1" src_pos="1 2" src_scale="0.5"/>)", "fade.xml"));
    const XmlNode fade = document.child("Fade");
    const auto darken = creators.createFader("darken", fade);
    EXPECT_NE(dynamic_cast<ispy::SublocationDarkenFader*>(darken.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ispy::SublocationBlurFader*>(darken.get()), nullptr);
    const auto blur = creators.createFader("blur", fade);
    EXPECT_NE(dynamic_cast<ispy::SublocationBlurFader*>(blur.get()), nullptr);
    const auto handler = creators.createMoveHandler(fade);
    EXPECT_NE(dynamic_cast<ispy::FadeMoveHandler*>(handler.get()), nullptr);
    ispy::setSublocationFaderCreators({});
}

} // namespace
