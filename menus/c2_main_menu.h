#pragma once

// C2MainMenu: the hub screen, the board of the level "Main Menu". A painted hidden-object scene
// (an ispy::Level on the record's layout file) whose clickable parts are scene buttons of its
// "_meta.xml" companion; the scene's own actions set "btns_ready" (the first group: play,
// options, exit, player list with the welcome text, extras) and, after the extras sequence
// that button 151 starts, "magicstickready" (the second group: credits, movies, web cam,
// mini-games, top-secret pages). The five extras windows are built while the menu loads, on the
// loading thread, and cross-fade in and out through tb::MenuWidgetOpener.
//
// Two process-wide flags live for the run: introSeen (a later menu sets
// "callevatoskipthescene" so the scene can skip its opening) and extrasStarted (a later menu
// shows the extras state at once). resetRunFlags is for tests.
//
// Missing pieces of the meta file or scene (buttons 151 and 154, "immediate_stone",
// "monstr_shadow3") are skipped with one log line each; a record without a layout file gives a
// menu without scene.
//
// MainMenuBoardOperations: the board operations of the game with the two main-menu answers
// (the skip-scene flag and a button press on the kept menu).

#include "boards/board_operations.h"
#include "boards/common_menu_widget.h"
#include "effects/prerender_graphic.h"
#include "game/board_creators.h"
#include "game/board_interface.h"
#include "game/level_record.h"
#include "hidden_object/ispy_button.h"

#include <memory>
#include <string>

class Credits;
class MinigamesLevel;
class MovieList;
class PlayerNameDialog;
class SelectPlayerDialog;
class TopSecret;
class WebCam;
namespace ispy {
class Level;
}

class C2MainMenu : public CommonMenuWidget, public ISpyButtonContainer, public BoardInterface {
public:
    static constexpr const char* kSkipSceneFlag = "callevatoskipthescene";
    static constexpr const char* kEmptyInterface = "./interface/tb_ispy/ispy_empty.xml";
    static constexpr const char* kWebCamFile = "./tb/tb_siberia.xml";
    static constexpr const char* kMoviesFile = "./tb/tb_movies.xml";
    static constexpr const char* kMinigamesFile = "./tb/tb_minigames.xml";
    static constexpr const char* kTopSecretFile = "./tb/tb_topsecret.xml";
    static constexpr const char* kTopSecretNoSketchesFile = "./tb/tb_topsecret_nosketches.xml";
    static constexpr const char* kCreditsFile = "./tb/tb_credits.xml";

    // Sized to the application's logical screen, wanting the focus; nothing loaded.
    explicit C2MainMenu(BaseApp* app);
    // Sub-screens leave the manager and go, child dialogs are removed and deleted, the buttons
    // go before the level they sit on, then the level and the snapshot.
    ~C2MainMenu() override;

    // Builds and starts the scene, its buttons and the sub-screens (loading thread). An empty
    // path gives no scene; the sub-screens are built all the same.
    void loadLevel(const std::string& layoutPath);
    using BoardInterface::loadLevel;
    // With a level: skip sets "callevatoskipthescene"; false clears it and marks the intro seen.
    void setSkipSceneFlag(bool skip);
    void unfreeze();
    void freeze();

    // --- BoardInterface -------------------------------------------------------------------------
    [[nodiscard]] Kit::Widget* boardWidget() override { return this; }
    void setLevelDescription(const LevelRecord& record) override { mRecord = record; }

    // --- widget ---------------------------------------------------------------------------------
    void RemoveWidget(Kit::Widget* child) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    using CommonMenuWidget::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    using CommonMenuWidget::MouseUp;
    void MouseUp(int x, int y, int signedClickCount) override;
    void onDialogYes() override;
    void ButtonDepress(int id) override;

    // --- state, for the application and tests ----------------------------------------------------
    [[nodiscard]] ispy::Level* level() const { return mLevel.get(); }
    [[nodiscard]] const std::string& metaPath() const { return mMetaPath; }
    [[nodiscard]] ISpyButton* welcomeButton() const { return mWelcomeButton; }
    [[nodiscard]] bool buttonsReady() const { return mButtonsReady; }
    [[nodiscard]] bool magicStickReady() const { return mMagicStickReady; }
    [[nodiscard]] PlayerNameDialog* playerNameDialog() const { return mPlayerNameDialog; }
    [[nodiscard]] SelectPlayerDialog* playersDialog() const { return mPlayersDialog; }
    [[nodiscard]] WebCam* webCam() const { return mWebCam.get(); }
    [[nodiscard]] Credits* credits() const { return mCredits.get(); }
    [[nodiscard]] MinigamesLevel* miniGames() const { return mMiniGames.get(); }
    [[nodiscard]] TopSecret* topSecret() const { return mTopSecret.get(); }
    [[nodiscard]] MovieList* movieList() const { return mMovieList.get(); }
    [[nodiscard]] bool isFrozen() const { return mFrozen; }
    [[nodiscard]] graphic::ImageForPrerenderGraphic* snapshot() const { return mSnapshot.get(); }
    [[nodiscard]] const LevelRecord& record() const { return mRecord; }

    static bool introSeen;
    static bool extrasStarted;
    // Both flags back to a fresh run (tests).
    static void resetRunFlags();

    // The welcome text: the first "%s" becomes the name, "%%" a "%", everything else literal.
    [[nodiscard]] static std::string formatWelcome(const std::string& format, const std::string& name);

private:
    void loadMenuButtons();
    void buildSubScreens();
    void refreshSubScreens();
    // Over every profile: the story finished by one, or the furthest level reached.
    void unlockState(bool& webCam, bool& sketches) const;
    void applyWebCamButton();
    void firstGroup();
    void secondGroup();
    void showExtrasAtOnce();
    void showNamePrompt();
    void showWelcome();
    // A greeting that the plate's width cannot hold in two lines (a long name of wide letters)
    // is drawn smaller, so it stays on its plate.
    void fitWelcomeToPlate();
    void openSubScreen(Kit::Widget* screen);
    void showButton(int id, bool logMissing);
    void runObjectFunction(const char* object, const char* function);
    void log(const std::string& line) const;

    BaseApp* mApp = nullptr;
    std::unique_ptr<ispy::Level> mLevel;
    std::string mMetaPath;
    ISpyButton* mWelcomeButton = nullptr;
    // Set once the menu joined the widget tree (main thread); a menu built for a load that was
    // replaced is deleted on the loading thread and never touches the tree or the openers.
    bool mEverShown = false;
    bool mButtonsReady = false;
    bool mMagicStickReady = false;
    PlayerNameDialog* mPlayerNameDialog = nullptr;
    SelectPlayerDialog* mPlayersDialog = nullptr;
    std::unique_ptr<WebCam> mWebCam;
    std::unique_ptr<Credits> mCredits;
    std::unique_ptr<MinigamesLevel> mMiniGames;
    std::unique_ptr<TopSecret> mTopSecret;
    std::unique_ptr<MovieList> mMovieList;
    bool mFrozen = false;
    std::unique_ptr<graphic::ImageForPrerenderGraphic> mSnapshot;
    LevelRecord mRecord;
};

// The board operations of the game (boards/) with the main menu's two answers.
class MainMenuBoardOperations : public GameBoardOperations {
public:
    void setSkipSceneFlag(Kit::Widget* widget, bool on) override;
    void pressMainMenuButton(Kit::Widget* widget, int id) override;
};

namespace tb {
// The factory's "MainMenu" slot: a C2MainMenu loaded from the record's layout file.
[[nodiscard]] std::unique_ptr<BoardInterface> createMainMenu(const BoardRequest& request);
// The in-game interface's extra pages (top secret, sketches, web cam) and HUD button 122's
// opener, installed in the hidden-object board's seams.
void registerMenuWindows();
} // namespace tb
