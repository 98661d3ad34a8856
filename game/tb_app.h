#pragma once

// TbApp: the game itself on BaseApp. Start-up in its fixed order (Init), the first board, the
// per-tick additions to the update step, focus and title, the window classes, the exit rule
// (the exit screen until an hour of play) and the shutdown hooks.

#include "game/base_app.h"
#include "game/game_features_unlock_info.h"
#include "game/play_time.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The interface file of mini-game boards unless the game names another.
inline constexpr const char* kDefaultMinigameInterface = "./interface/iface_xmls/iface_minigame_default.xml";

class TbApp : public BaseApp, public tb::GameFeaturesUnlockInfo {
public:
    explicit TbApp(const std::string& commandLine, AppWiring& wiring = getAppWiring());
    ~TbApp() override;

    void Init() override;

    // --- overrides of BaseApp ------------------------------------------------------------------
    void loadPreload() override;
    void initProductInfo() override;
    void initCursors() override;
    void showMainMenu() override;
    // --- level switching (tb_app_levels.cpp) ---
    void goToLevel(const std::string& name, std::uint8_t option) override;
    void loadLevelNow(const std::string& name, std::uint8_t option,
                      std::unique_ptr<BoardInterface> board) override;
    void loadLevelWithLoadingScreen(const std::string& name, std::uint8_t option,
                                    bool cameFromMovie) override;
    // The journal as the waiting screen (the loading screen when there is no journal to open).
    void switchLevel(const std::string& name, std::uint8_t option, bool cameFromMovie) override;
    void preloadNextLevel() override;
    void levelFinished() override;
    void startNewGame() override;
    void returnToLevelMap() override;
    [[nodiscard]] std::unique_ptr<BaseStatistics> createStatistics() override;
    void createLevelFactory() override;
    void createSfxSystem() override;
    void registerSounds() override;
    void setCurrentWidget(std::unique_ptr<Kit::Widget> widget) override;
    [[nodiscard]] Kit::Widget* getCurrentWidget() override;
    [[nodiscard]] BoardInterface* getCurrentBoard() override;
    // The product-log line "QD: shournal shown", the sound "open_journal", the journal as a
    // dialog, then the shown mark.
    void onJournalShown() override;
    void clearJournalShown() override { journalShown = false; }

    // --- TbApp's own -----------------------------------------------------------------------------
    // The framework's shutdown, without the exit screen.
    void quitNow();
    // A request from outside the game to end the run (SIGINT, SIGTERM), from any thread. It is
    // kept until start-up can end and then honoured by the main thread with quitNow (settings
    // and profiles saved as on any shutdown; no exit screen, which nobody asked to see): at the
    // end of Init when it came before, else at the next update once the loading thread is done,
    // whatever is shown then (a splash, a level change, the exit screen of an earlier close).
    void requestQuit();
    [[nodiscard]] bool quitRequested() const { return mQuitRequested.load(); }
    // The game's level change: by the level's role, at once, behind the loading screen or
    // after the transition (withTransition forces it).
    void changeLevel(const std::string& name, std::uint8_t option, const std::string& context,
                     bool withTransition);
    // The transition has covered the screen: the level it carries is switched to. Acts once.
    void onTransitionFinished();
    // A level started from the mini-games list: the interface is told `reported`.
    void startLevelWithReturn(const std::string& name, const std::string& reported);
    // The board last handed to setCurrentWidget.
    [[nodiscard]] BoardInterface* getKeptBoard();
    [[nodiscard]] std::string makeWindowTitle() const;
    void resetHintProgress();
    // Builds the profile a `GenerateProfile` element asks for (developer aid).
    void generateTestProfile(const XmlDocument& document);
    [[nodiscard]] int getTotalPlayTime() const { return playTime.getTotalPlayTime(); }

    // --- framework hooks ---------------------------------------------------------------------------
    // Acts once: the exit screen while the total play time is at most an hour, otherwise the
    // framework's shutdown at once.
    void Shutdown() override;
    void PreShutdown() override;
    void LoadingThreadCompleted() override;
    void UpdateFrames() override;
    void GotFocus() override;
    void LostFocus() override;
    void ReadFromRegistry() override;
    void WriteToRegistry() override;
    void RegisterWindowClassHook(platform::WindowClass& windowClass, int systemKind) override;
    bool DebugKeyDown(int key) override;
    bool WindowProcHook(const platform::Message& msg, std::intptr_t& result) override;
    void ShowScreenModeUnavailable() override;
    // The number goes to the cursor container (which ignores it while locked) and is recorded
    // as the framework's current cursor; no framework cursor image is applied.
    void SetCursor(int number) override;
    // The system arrow while the framework asks for it (a crash, the mouse outside the
    // window), otherwise the cursor set's cursor; nothing before the display exists.
    void EnforceCursor() override;
    void SwitchScreenMode(bool windowed, bool is3D, bool force) override;
    using Kit::KitAppBase::SwitchScreenMode;

    // --- fields -----------------------------------------------------------------------------------
    std::unique_ptr<JournalService> journal;
    std::string defaultMinigameInterface = kDefaultMinigameInterface;
    std::string minigameReturnLevel;
    Kit::Widget* keptBoard = nullptr;
    std::unique_ptr<AppService> sharedImages;
    bool shutdownRequested = false;
    std::atomic<bool> mQuitRequested{false};
    bool mainMenuShown = false;
    // "tpt", "fstart" and the run's start.
    PlayTime playTime;
    bool nextLevelPreload = true;
    // The running level-change transition, carrying the level it leads to; null when none.
    std::unique_ptr<LevelTransition> transition;
    static constexpr const char* kTransitionFile = "./interface/transitions/transition_quendal.xml";
    // Raised when the screen mode changed; the options screen takes it down.
    static bool screenModeChanged;

private:
    // Plays the transition to the level, or switches at once when there is none.
    void startTransition(const std::string& name, std::uint8_t option, bool cameFromMovie);
    // Takes the transition off the tree and hands it to the deferred deletion.
    void endTransition();
    // The transition, the waiting screens and the load of a level change under way end.
    void abandonLevelChange();
    void setWindowTitle(const std::string& title);
    // The pet screen, built once the pet data and the preload list both exist (with the pet on).
    void createLaboratoryOnce();
    platform::Point mLastLockedMouse{-1, -1};
    bool mLaboratoryCreated = false;
};

// The global application object as a TbApp, or null.
[[nodiscard]] TbApp* getTbApp();
// The running game's mini-game interface (its defaultMinigameInterface); the default file
// without the game's application.
[[nodiscard]] std::string currentMinigameInterface();
