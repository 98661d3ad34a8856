#include "app/wiring.h"

#include "boards/app_cursor_service.h"
#include "boards/board_operations.h"
#include "boards/board_seam_creators.h"
#include "boards/movie_board_ex.h"
#include "boards/special_click_widget.h"
#include "effects/brush_away_transition.h"
#include "effects/particle_system_cache.h"
#include "effects/shared_images_manager.h"
#include "framework/sound/ds_sound_manager.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/board_creators.h"
#include "game/creator_registry.h"
#include "game/tb_app.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "hidden_object/faders.h"
#include "hidden_object/game_layers.h"
#include "hidden_object/game_sublocations.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/scene_state_seam.h"
#include "media/ambient_sounds.h"
#include "media/bass_sound_system.h"
#include "media/tb_ds_sound_system.h"
#include "media/video_player.h"
#include "media/video_settings.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/menu_registrations.h"
#include "menus/final_movie.h"
#include "menus/pre_exit_window.h"
#include "menus/splash_screen.h"
#include "minigames/puzzles/findsingle/findsingle_registrations.h"
#include "minigames/puzzles/jigsaw/jigsaw_registrations.h"
#include "minigames/puzzles/maze/maze_registrations.h"
#include "minigames/puzzles/movepuzzle/movepuzzle_registrations.h"
#include "minigames/puzzles/photorobot/photorobot_registrations.h"
#include "minigames/puzzles/wirepuzzle/wirepuzzle_registrations.h"
#include "minigames/tiles/juicer/juicer_board_creator.h"
#include "minigames/tiles/mahjong/mahjong_layer.h"
#include "minigames/tiles/match3_boards/match3_board_creators.h"
#include "minigames/tiles/swap/swap_registrations.h"
#include "minigames/tiles/word_seek/general_hint.h"
#include "minigames/tiles/word_seek/word_seek_board.h"
#include "pet/pet_services.h"
#include "pet/tg_feeding_view.h"
#include "scene/highlight_registry.h"
#include "scene/interface_actions.h"
#include "scene/scene_keys.h"
#include "serialization/registration.h"
#include "serialization/scene_state.h"
#include "story/dialogs/character_name_table.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/journal/tb_journal.h"
#include "story/tutorial/tb_tutorial.h"
#include "story/tutorial/tutorial_model.h"
#include "story/tutorial/tutorial_sequence.h"

#include <memory>

namespace quendal {

namespace {

// The graphics core's shared images, registered for the graphics that take their images from
// it while the application owns them.
class SharedImagesService final : public AppService {
public:
    SharedImagesService() { tb::SetAppSharedImagesManager(&mManager); }
    ~SharedImagesService() override {
        if (tb::GetAppSharedImagesManager() == &mManager) tb::SetAppSharedImagesManager(nullptr);
    }

private:
    tb::SharedImagesManager mManager;
};

// The game's sound systems reach the framework's manager and music interface, which the
// application's framework start-up has made before the game asks for them.
// The game's own application gets the game's system (loads and unloads counted per id); the
// application layer's, the plain one.
std::unique_ptr<AbstractSoundSystem> createGameSfxSystem(MusicController* music) {
    Kit::KitAppBase* app = Kit::gAppBase;
    Kit::SoundManager* manager = app != nullptr ? app->mSoundManager.get() : nullptr;
    if (dynamic_cast<TbApp*>(app) != nullptr)
        return std::make_unique<tb::TbDSoundSoundSystem>(music, manager);
    return std::make_unique<DSoundSoundSystem>(music, manager);
}

std::unique_ptr<AbstractSoundSystem> createGameMusicSystem() {
    Kit::KitAppBase* app = Kit::gAppBase;
    return std::make_unique<BassSoundSystem>(app != nullptr ? app->mMusicInterface.get() : nullptr);
}

// Through the sound-effect system when it is the real one, so that its lock is taken before
// the manager's, as in every load and play.
void releaseLoopingSounds() {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app == nullptr) return;
    if (auto* sfx = dynamic_cast<DSoundSoundSystem*>(app->sfxSystem.get()))
        sfx->releaseLoopingInstances();
    else if (app->mSoundManager)
        app->mSoundManager->ReleaseLoopingInstances();
}

} // namespace

// Each feature library adds one call here when it lands: its class, action and effect keys in
// the order of its tables (a later key replaces an earlier one), then its board slots. A slot
// no library fills gives no board, which the level switch falls back from.
void registerGameFeatures() {
    ClassRegistry& classes = getClassRegistry();
    [[maybe_unused]] ActionRegistry& actions = getActionRegistry();
    [[maybe_unused]] EffectRegistry& effects = EffectFactory();
    BoardCreators& boards = getBoardCreators();

    // The scene model's classes, actions and effects.
    ispy::registerSceneKeys();
    // Video layers play through the media layer's video player.
    movie::registerVideoPlayers();
    // "Movie" levels play on the cut-scene board.
    boards.set(BoardSlot::Movie, createMovieBoard);
    // "FinalMovie" levels: the closing video under the credits.
    boards.set(BoardSlot::FinalMovie, tb::createFinalMovie);
    // Levels of type "ISpy_New_Test" play on the plain hidden-object board.
    boards.set(BoardSlot::ISpyNewTest, ispy::createNewTestBoard);
    // The darkening and blurring sublocation faders and the move handler of "moving" fades.
    ispy::registerSublocationFaders();
    // The game's clipped and shared-image layers.
    ispy::registerGameLayerKeys();
    // The game's hidden-object levels (types containing "C2ISpy").
    boards.set(BoardSlot::ISpy, tb_ispy::createC2ISpyBoard);
    // Levels whose type contains "SokobanRooms" play on the game's Sokoban-rooms board.
    boards.set(BoardSlot::SokobanRooms, tb_ispy::createSokobanRoomsBoard);

    // What boards use of the menus, story and mini-game libraries: the front end's dialog boxes,
    // the shop and the rectangle editor.
    registerMenuDialogs(boardSeamCreators());
    // The boards' character dialogs play on the story library's dialog player.
    boardSeamCreators().createDialogSequence = [] { return std::make_unique<DialogSequence>(); };
    // Boards play their tutorials and help on the story library's player.
    boardSeamCreators().createTutorialSequence = [] {
        return std::unique_ptr<TutorialSequenceInterface>(std::make_unique<TutorialSequence>());
    };
    // The message-driven tutorial model's condition and position frame (nothing in the game
    // builds a sequence of it yet).
    tutorial::registerTutorialModelKeys(classes);
    // Every board's hint spotlight is the word-seek library's.
    boardSeamCreators().createGeneralHint = [](GeneralHintListener* listener, float time) {
        return std::unique_ptr<GeneralHintInterface>(std::make_unique<GeneralHint>(listener, time));
    };
    // Hidden-object boards with a "TbTutorial" element start their sequences by these rules.
    c2ISpyBoardSeams().createTutorial = [] {
        return std::unique_ptr<tb::TbTutorialInterface>(std::make_unique<tb::TbTutorial>());
    };

    // The main menu ("MainMenu" types) on its scene, and the in-game interface's extra pages
    // with HUD button 122's opener.
    boards.set(BoardSlot::MainMenu, tb::createMainMenu);
    tb::registerMenuWindows();
    // The exit screen (types containing "PreExitScreen"): a scene whose video ends the program.
    boards.set(BoardSlot::PreExit, tb::createPreExitWindow);
    // "Match3Many" levels play on the match-3 board with end places; the base factory's "Match3"
    // on the key-piece board (the game's factory sends "Match3" to the juicer's slot first).
    boards.set(BoardSlot::Match3Many, GameMatch3::createMatch3ManyBoard);
    boards.set(BoardSlot::Match3, GameMatch3::createMatch3Board);
    // "TBWordSeek" levels play on the word-seek board.
    boards.set(BoardSlot::WordSeek, GameWordSeek::createWordSeekBoard);
    // "C2SwapPuzzle" levels play on the swap puzzle.
    swap_puzzle::registerSwapPuzzle(boards);
    // The mahjong layers of hidden-object scenes ("mahjong", "mahjong_turn").
    mahjong::registerMahjongLayers();
    // The game's "Match3" levels play the juicer.
    boards.set(BoardSlot::Match3Juicer, GameMatch3Juicer::createJuicerBoard);
    // "MovePuzzle" levels play the traffic-jam puzzle; the class key "TrafficJam" makes it a
    // room of a hidden-object scene.
    GameMovePuzzle::registerMovePuzzle(boards, classes);
    // "C2PhotoRobot" levels play the photo robot.
    GamePhotoRobot::registerPhotoRobot(boards);
    // Pet levels (types containing "TbTama", pet feature on) play in the pet laboratory.
    boards.set(BoardSlot::TamaFeeding, TamagotchiStuff::createPetLevelBoard);
    // "Maze" levels play the maze.
    GameMaze::registerMaze(boards);
    // "FindSingle" levels play the molecules flask; the class key "FindSingle" opens it as a
    // sublocation of a hidden-object scene.
    GameFindSingle::registerFindSingle(boards, classes);
    // "C2JigSaw" levels play the jigsaw board; the class key "C2JigSaw" opens it as a
    // sublocation of a hidden-object scene.
    GameJigSaw::registerJigSaw(boards, classes);
    // The wire puzzle as sublocations of hidden-object scenes: "Level5Sirene" (with goals, skip
    // and hint) and "wire_puzzle_subloc" (plain).
    GameWirePuzzle::registerWirePuzzle(classes);
    // The save and load declarations of the scene's classes, under their type keys.
    quendal::ser::registerEffectorBaseKeys();
    quendal::ser::registerEffectorKeys();
    quendal::ser::registerGraphicKeys();
    quendal::ser::registerLevelEffectKeys();
    quendal::ser::registerTextEffectKeys();
    quendal::ser::registerLayerKeys();
    quendal::ser::registerLevelKeys();
    quendal::ser::registerObjectKeys();
    quendal::ser::registerTutorialKeys();
    quendal::ser::registerTaskShowerKeys();
    // Hidden-object boards keep a level left in the middle (its finds, flags, layers and task
    // list) in an xml archive of these declarations.
    sceneStateSeam().save = quendal::ser::saveSceneState;
    sceneStateSeam().load = quendal::ser::loadSceneState;
}

void fillAppWiring(AppWiring& wiring) {
    wiring.boards = &getBoardCreators();
    wiring.messageAction = [] { return std::unique_ptr<ispy::Action>(new TbMessageAction); };
    wiring.embeddedISpy = tb_ispy::embeddedISpyCreator();
    wiring.createHighlightRegistry = ispy::createHighlightRegistryService;
    wiring.createSharedImages = [] { return std::unique_ptr<AppService>(new SharedImagesService); };
    wiring.createParticleCache = [](BaseApp& app) {
        return std::unique_ptr<ParticleSystemCacheService>(new ParticleSystemCache(&app));
    };
    wiring.createCursors = [](BaseApp& app) { return Cursors::createAppCursorService(app); };
    wiring.createSplash = [](BaseApp& app) {
        return std::unique_ptr<Kit::Widget>(new SplashScreen(SplashScreen::kFile, &app));
    };
    wiring.createJournal = [](BaseApp& app) {
        return std::unique_ptr<JournalService>(new tb::TbJournal(app));
    };
    wiring.createTransition = createLevelTransition;
    wiring.createSfxSystem = createGameSfxSystem;
    wiring.createMusicSystem = createGameMusicSystem;
    wiring.releaseLoopingSounds = releaseLoopingSounds;
    wiring.setAmbientGroups = Ambients::setAmbientFolders;
    wiring.setVideoSettings = movie::setVideoSettings;
    wiring.createClickWidget = [](const Kit::Rect& rect, Kit::ButtonListener* listener) {
        return std::unique_ptr<Kit::Widget>(new SpecialClickWidget(rect, listener));
    };
    // The message dialog, the loading screen, the survey screen and the developer level list.
    fillMenuWiring(wiring);
    // The start-up's hint-blink slot reads the show-object hint's blink settings; the main
    // menu answers the skip-scene flag and the return to the mini-games list.
    wiring.boardOperations = std::make_shared<MainMenuBoardOperations>();
    // The talking characters' name table and its figures: loaded at start-up, dropped at
    // shutdown.
    wiring.loadCharacterNames = [](const std::string& path) { CharacterNameTable::instance().load(path); };
    wiring.deleteCharacterNames = [] { CharacterNameTable::destroy(); };
    // The pet data: made by TbApp::Init only while the pet feature is on.
    wiring.createPetData = [] { return std::unique_ptr<PetService>(new TamagotchiStuff::TgPetService); };
    wiring.petScripts = std::make_shared<TamagotchiStuff::TgScriptService>();
}

} // namespace quendal
