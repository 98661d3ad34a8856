#pragma once

// BaseApp: the game's reusable application layer on the framework's application object. It
// owns the game's process-wide services (level list and factory, level loader, profiles,
// statistics, texts, fonts, cursors, the sound systems), builds them in a fixed order at
// start-up and tears them down at exit. What it builds from the layers above game/ comes
// through the wiring table (app_wiring.h). TbApp (tb_app.h) is the game itself.

#include "framework/app/kit_app_base.h"
#include "game/app_wiring.h"
#include "game/font_source.h"
#include "game/game_owner.h"
#include "game/interface_resources.h"
#include "game/sound/abstract_sound_system.h"
#include "game/sound/music_player.h"

#include "base/color.h"
#include "base/critical_section.h"
#include "base/geometry.h"
#include "render/graphics/image.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AppLog;
class BaseStatistics;
class BoardInterface;
class GameProfiles;
class LevelFactory;
class LevelLoader;
class LevelTexts;
class Texts;
class XmlDocument;
class XmlNode;
struct GlobalsConfig;
struct PreloadList;
namespace Kit {
class Font;
class ImageFont;
class Image;
} // namespace Kit

// Process-wide switches, written on the main thread during start-up only.
extern bool developerMode;       // "-developer"
extern bool saveInDeveloperMode; // "-save": profiles are written in developer mode too
extern bool petFeatureOff;       // "./globals.xml" Tama featureOn = 0

// The game's five switches, each a plain substring anywhere in the command line (so also
// inside another word).
struct GameSwitches {
    bool developer = false;
    bool save = false;
    bool cheat = false;
    bool noLogo = false;
    bool tester = false;

    [[nodiscard]] static GameSwitches read(std::string_view commandLine);
};

// The process's exit code when the start folder holds no game data or no levels.
inline constexpr int kExitNoGameData = 3;

// A text of the table with its first two "%d" replaced by the numbers ("%%" gives "%"). The
// text comes from a data file, so it is never used as a printf format: any other
// conversion stays as written.
[[nodiscard]] std::string formatWithTwoNumbers(const std::string& text, int first, int second);

class BaseApp : public Kit::KitAppBase, public GameOwner, public FontSource {
public:
    // Builds the object and reads the switches from the command line (one string).
    explicit BaseApp(const std::string& commandLine, AppWiring& wiring = getAppWiring());
    ~BaseApp() override;

    // --- start-up ----------------------------------------------------------------------------
    void Init() override;
    // The display check before the framework's start-up: full screen when a window of the
    // logical size does not fit the work area; the game ends when no display mode fits either.
    virtual void checkVideoMode();
    virtual void onLateDataLoaded() {}
    // The character names, the preload list, the highlight registry. Runs on the main thread
    // in developer or "-nologo" mode, otherwise on the loading thread before its first board.
    void loadLateData() override;
    virtual void loadPreload();
    virtual void readPreload(const XmlNode& preload);
    virtual void initProductInfo();
    virtual void initCursors();
    // Custom cursors on or off: the framework's switch, then the cursor set's.
    void setCustomCursors(bool on);
    // The widescreen presentation. A change is stored and makes the next screen-mode switch
    // rebuild the display even when the mode stays, so it shows at once.
    [[nodiscard]] bool isWideScreenMode() const { return mWideScreenMode; }
    void setWideScreenMode(bool on);
    // Hides the cursor for a while (the scene's cursor lock): the current cursor is kept for
    // the release, cursor 11 ("none") is shown and the set is locked; nothing while it is
    // locked already.
    void beginCursorOverride();
    virtual void loadConfig();
    // The sound-effect system: the wiring's real one, or the silent "sfx" system.
    virtual void createSfxSystem();
    // The interface sounds under their fixed ids.
    virtual void registerSounds();
    [[nodiscard]] virtual std::unique_ptr<BaseStatistics> createStatistics();
    virtual void createProfiles();
    virtual void createLevelFactory();
    // The game cannot start without levels: when the factory's list is empty the fatal box
    // says why (no level list in the start folder: no game data there; or a list without
    // levels) and the process ends with kExitNoGameData.
    void requireLevels();
    [[nodiscard]] virtual std::unique_ptr<Kit::Widget> createLevelMenuBoard();
    [[nodiscard]] virtual std::unique_ptr<Kit::Widget> createSplash();
    [[nodiscard]] virtual std::unique_ptr<BoardInterface> createFirstLevelBoard();

    // --- level switching (base_app_levels.cpp) -----------------------------------------------------
    // Screens change by level name only. All of it runs on the main thread; the loader builds
    // boards in the background and the waiting screens hand its board over to loadLevelNow.
    virtual void showMainMenu();
    // The general request to show a level.
    virtual void goToLevel(const std::string& name, std::uint8_t option);
    // Shows the level now: the given board, or one built at once. A level refused for its
    // files (refuseLevel) leaves the level shown as it is; otherwise, when none can be built,
    // the main menu (developer list in developer mode, or when the main menu itself fails).
    virtual void loadLevelNow(const std::string& name, std::uint8_t option,
                              std::unique_ptr<BoardInterface> board);
    // The loading screen over the shown board while the loader builds the level.
    virtual void loadLevelWithLoadingScreen(const std::string& name, std::uint8_t option, bool cameFromMovie);
    // The waiting screen of a level change (here the loading screen).
    virtual void switchLevel(const std::string& name, std::uint8_t option, bool cameFromMovie);
    // Builds and shows a level now, without the loader; a failed build changes nothing more.
    void loadLevelImmediately(const std::string& name);
    // A level whose build the factory refused (its files missing or damaged): the player is
    // told which file in a warning box captioned kLevelNotLoadedCaption. False, and nothing
    // shown, for a level that was not refused.
    bool refuseLevel(const std::string& name);
    static constexpr const char* kLevelNotLoadedCaption = "Level not loaded";
    // Starts the background load of the level that follows the shown one.
    virtual void preloadNextLevel();
    // A board has been won: the level is completed and the next one asked for.
    virtual void levelFinished();
    virtual void completeCurrentLevel();
    virtual void startNewGame();
    virtual void goToLevelMap();
    virtual void returnToLevelMap();
    void goToFtRoom();
    void showMinigamesBoard();
    void restartCurrentLevel();
    // The saved state of a hidden-object level (a level the factory builds on its hidden-object
    // board slot, or of the type "ISpy"), under the active player's folder of the profiles
    // folder; a path that would leave the profiles folder is skipped and logged.
    // One rule keeps the state from going stale: it is written (the end of the run, the in-game
    // menu's questions before leaving) only for the level installed last, while that level's
    // board is shown, the profile has not completed it and it is no replay (a return level).
    // It stays on disk while the level it restored plays, until a newer state replaces it, and
    // is removed when the level is completed or restarted, or found for a completed level. Each
    // state names the profile it was kept for (levelStateOwner) and is refused for any other.
    // True when the level's state is on disk once it has been written.
    bool saveLevelState();
    // Before the question that leaves a level (the in-game menu's, the board's own): the level's
    // state is saved, and the question's text ("CONFIRM_PROGRESS", which the question's file
    // names) is set to say what leaving keeps: the finds ("CONFIRM_PROGRESS_KEPT") or nothing
    // ("CONFIRM_PROGRESS_AFRESH"), when the text table has both.
    void prepareLeaveQuestion();
    void loadLevelState();
    // The key of the active profile that the level states are kept for ("" without one).
    [[nodiscard]] std::string levelStateOwner();
    // Removes the current level's saved state, if any.
    void discardLevelState();
    // The saved-state path of the current level, or "" when there is none or it would leave
    // the profiles folder.
    [[nodiscard]] std::string levelStatePath();
    virtual void saveActiveProfile();

    // --- the shown board ---------------------------------------------------------------------
    // Takes the widget over: the one shown before is removed and safe-deleted.
    virtual void setCurrentWidget(std::unique_ptr<Kit::Widget> widget);
    virtual void onCurrentWidgetChanged() {}
    [[nodiscard]] virtual Kit::Widget* getCurrentWidget() { return currentWidget; }
    [[nodiscard]] virtual BoardInterface* getCurrentBoard();

    // --- profiles -------------------------------------------------------------------------------
    // Sets the settings of every profile to !on and saves them all; nothing before profiles exist.
    void setEyeCandiesForAllProfiles(bool on);
    void setTipsForAllProfiles(bool on);

    // --- journal ----------------------------------------------------------------------------------
    // A level script opened the journal (empty here), or changed its values without opening
    // it (the shown mark is cleared; empty here).
    virtual void onJournalShown() {}
    virtual void clearJournalShown() {}
    [[nodiscard]] bool isJournalShown() const { return journalShown; }

    // --- fonts ----------------------------------------------------------------------------------
    // The font of that name (aliases followed, a leading "./" dropped, loaded once); the
    // default font for a name whose descriptor does not load. "" is "def15".
    [[nodiscard]] Kit::ImageFont* getFont(const std::string& name) override;
    [[nodiscard]] std::unique_ptr<Kit::ImageFont> createFontCopy(const std::string& name);
    // The name a font is kept under, or "".
    [[nodiscard]] std::string getFontName(Kit::Font* font);
    void addFontAlias(const std::string& alias, const std::string& fontName);
    [[nodiscard]] Kit::ImageFont* getDefaultFont() const { return fonts[1].get(); }
    // Alias chains longer than this end at the last name reached (a loop never ends otherwise).
    static constexpr int kMaxAliasDepth = 16;

    // --- particle systems -------------------------------------------------------------------------
    // Through the cache (ParticleSystemCacheService::loadParticleSystem); null without one.
    ParticleSystem* loadParticleSystem(const std::string& path, bool cacheIt);

    // --- texts ----------------------------------------------------------------------------------
    [[nodiscard]] std::string resolveText(const std::string& id) override;

    // --- saving ---------------------------------------------------------------------------------
    // A save of the player's data failed. Logged every time; the player is told once per run,
    // at the first failure, with a warning box (headless: its one line on standard error):
    // what they do from then on may not last beyond the run. Called on another thread, the
    // box waits for the next update of the main thread.
    void reportSaveFailure(const std::string& file);
    // The warning's caption and text for that file.
    static constexpr const char* kSaveFailedCaption = "Not saved";
    [[nodiscard]] static std::string saveFailedText(const std::string& file);

    // --- developer aids ---------------------------------------------------------------------------
    // A JPEG of the screen: "screen_shots/<y>_<mm>_<dd>/<hh>h<mm>m<ss>s.jpg".
    void makeScreenshot();

    // --- GameOwner ------------------------------------------------------------------------------
    void logToFile(const std::string& text) override { LogToFile(text); }
    [[nodiscard]] LevelFactory* getLevelFactory() override { return levelFactory.get(); }
    void switchScreenMode(bool windowed) override { SwitchScreenMode(windowed); }
    void setCheatBits(std::uint32_t bits, bool on) override;
    [[nodiscard]] bool isDeveloperMode() const override { return developerMode; }
    [[nodiscard]] bool saveInDeveloperMode() const override { return ::saveInDeveloperMode; }
    [[nodiscard]] bool isPetFeatureOn() const override { return !petFeatureOff; }
    [[nodiscard]] GameProfiles* getProfiles() override { return profiles.get(); }
    // A profile could not be written: the player is told (reportSaveFailure).
    void saveFailed(const std::string& file) override { reportSaveFailure(file); }

    // A character dialog covers the level (just before its story music begins) and leaves it
    // again (next to the music's end); nothing here.
    virtual void onStoryOverlayOpened() {}
    virtual void onStoryOverlayClosed() {}

    // --- framework hooks ----------------------------------------------------------------------------
    void SetMusicVolume(double volume) override;
    // With a cursor set, the framework shows the number only while the set is unlocked, the
    // number is new and it has an image slot (below 16).
    void SetCursor(int number) override;
    void PreShutdown() override;
    // The settings could not be written: the player is told (reportSaveFailure).
    void UserDataNotSaved(const std::string& file) override { reportSaveFailure(file); }
    // Shows the warning of a failed save asked for on another thread.
    void UpdateFrames() override;
    bool KeepWorkingDirHook(const std::string& directory) override { return true; }

    // --- fields ---------------------------------------------------------------------------------
    AppWiring& wiring;
    std::string baseTitle;
    std::unique_ptr<LevelLoader> levelLoader;
    std::string messageFontName;
    Kit::Color messageColor;
    Kit::Rect messageRect;
    bool journalShown = false;
    std::string returnLevel;
    Kit::Widget* currentWidget = nullptr;
    // The loading screen while it is on the tree (owned through the tree's safe delete).
    Kit::Widget* loadingScreen = nullptr;
    // A loading screen that hands its board over and then slides out over it leaves the slot
    // first: the pointer is forgotten (when it is this screen) and the widget stays where it
    // is, so the next loadLevelNow does not drop it. The screen removes itself when gone.
    void releaseLoadingScreen(Kit::Widget* screen) {
        if (loadingScreen == screen) loadingScreen = nullptr;
    }
    // Widgets the widget tree owns: boxes whose openers keep no pointer and which delete
    // themselves once gone. One still in the tree when the application ends leaves it at the
    // pre-shutdown and is deleted with the safe-delete queue, while the sound system and the
    // rest of the game it releases into still exist. A widget forgets itself when deleted.
    void adoptTreeOwnedWidget(Kit::Widget* widget);
    void forgetTreeOwnedWidget(Kit::Widget* widget);
    // Windsor8, Windsor15 (the default font), Windsor16 and a second Windsor16.
    std::unique_ptr<Kit::ImageFont> fonts[4];
    boost::intrusive_ptr<Kit::Image> dialogImage;
    boost::intrusive_ptr<Kit::Image> dialogButtonImage;
    boost::intrusive_ptr<Kit::Image> tooltipArrowImage;
    boost::intrusive_ptr<Kit::Image> tooltipArrowVerticalImage;
    std::unique_ptr<Texts> texts;
    std::unique_ptr<LevelTexts> levelTexts;
    std::unique_ptr<AbstractSoundSystem> sfxSystem;
    std::unique_ptr<BaseStatistics> statistics;
    std::unique_ptr<ButtonParams> buttonParams;
    std::unique_ptr<Fonts> fontTable;
    CharDialogImages charDialogImages;
    std::vector<boost::intrusive_ptr<Kit::Image>> cursorImages;
    std::uint32_t cheatWord = 0;
    bool noLogo = false;
    bool tester = false;
    std::unique_ptr<AppLog> appLog;
    std::unique_ptr<LevelFactory> levelFactory;
    std::string currentLevelName;
    // The widget of the level installed last with a level-state path: its state is saved only
    // while it is the widget shown (an exit screen shown over the run's end is not the level).
    Kit::Widget* levelStateWidget = nullptr;
    std::string requestedLevelName;
    std::unique_ptr<GameProfiles> profiles;
    std::unique_ptr<MusicPlayer> musicPlayer;
    std::unique_ptr<CursorService> cursors;
    // The in-game interface's tint (red, green, blue, alpha, 0..255 each); InterfaceGraphics
    // multiplies every colour by it. Main thread only: a board's interface keeps the colour it
    // loaded and sets it here when the board is shown.
    int interfaceColor[4] = {255, 255, 255, 255};
    Kit::Color subLocationBackground{0, 0, 0, 0};
    float subLocationTime = 0;
    std::string subLocationEffect = "blur";
    bool subLocationCloseOutside = true;
    float windowAnimationTime = 0.5f;
    std::string hubLevel;
    std::unique_ptr<HighlightRegistryService> highlights;
    std::unique_ptr<PetService> petData;
    std::unique_ptr<ParticleSystemCacheService> particleCache;
    // The character name table was loaded (and must be deleted at shutdown).
    bool characterNamesLoaded = false;

protected:
    // Stops the level loader and deletes the queued widgets, the loading screen and the current
    // board. The most derived destructor calls it first, so no worker thread a board owns (a
    // video's decoder, the loader) still calls into the application while it is torn down;
    // a second call does nothing.
    void releaseScreens();
    // Reads "globals.xml" (both names reach the same file), all but the feature switches.
    [[nodiscard]] static GlobalsConfig readGlobals(const std::string& fileName);
    // Applies one preload list (fonts, aliases, particles, sounds).
    void applyPreload(const PreloadList& list);
    // The statistics prompt of tester mode.
    void offerStatistics();
    // The cursor images of slots 0, 1, 2, 3, 13, 14, 15 and 7 (slot 7 only when it changes);
    // a path named twice is loaded once.
    static constexpr int kCursorSlotCount = 8;
    void installCursorImages(const char* const paths[kCursorSlotCount]);
    // A new cursor container from "./globals.xml" `Cursors` and its widget on the tree.
    void setUpCursorContainer();
    // setCurrentWidget's parts: the old widget removed and safe-deleted, the new one stored;
    // then the new one sized to the screen, added and focused.
    void replaceCurrentWidget(std::unique_ptr<Kit::Widget> widget);
    void showCurrentWidget();
    // The music player's master volume: the framework's music volume, 0 while muted.
    void applyMusicVolume();
    // Both sound systems advance by the step (seconds).
    void updateSoundSystems(float step);
    // Takes the loading screen off the tree and safe-deletes it.
    void dropLoadingScreen();
    // The tree-owned widgets still in the tree leave it and go to the safe delete.
    void dropTreeOwnedWidgets();
    // The names a level steps over when the pet feature is off: each pet level is marked
    // completed in the active profile (saved); the result is the first other level, or "".
    [[nodiscard]] std::string skipPetLevels(std::string name);
    [[nodiscard]] static bool isPetLevel(const std::string& name);
    // Set when the display check ends the program: the game's shutdown hooks are skipped, as
    // nothing they release exists yet.
    bool mEndedInDisplayCheck = false;

private:
    void showSaveFailure(const std::string& file);
    // Set by the first failed save of the run; the file of a warning still to be shown on the
    // main thread.
    std::atomic<bool> mSaveFailureReported{false};
    Kit::CriticalSection mSaveFailureLock;
    std::string mPendingSaveFailure;
    // adoptTreeOwnedWidget's widgets, live, in adoption order. Main thread only.
    std::vector<Kit::Widget*> mTreeOwnedWidgets;

    [[nodiscard]] std::string resolveFontAlias(const std::string& name) const;

    // The fonts by name and the aliases are filled by the late data on the loading thread
    // while the main thread may already draw with fonts.
    mutable Kit::CriticalSection mFontLock;
    std::map<std::string, std::string, im::istrless> mFontAliases;
    std::map<std::string, std::unique_ptr<Kit::ImageFont>> mFontsByName;
};

// The running application when it is the game's, else null (tools, tests of a part alone).
[[nodiscard]] BaseApp* runningBaseApp();
// Its sound-effect system, or null.
[[nodiscard]] AbstractSoundSystem* runningSfxSystem();
