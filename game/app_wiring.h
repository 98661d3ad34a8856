#pragma once

// The wiring table: every service the application object's start-up, update and shutdown
// touch that is built by a layer above game/ (boards, menus, story, pet, media, effects). The
// executable (app/) fills one table before it constructs the application; game/ reaches those
// layers only through it and includes nothing above itself.
//
// Every slot may stay empty: the application then skips the step (a null service is never
// created, so shutdown has nothing to release either). Where the flow cannot go on without
// one (the first board, the exit screen), app/ puts a working stand-in in the slot until the
// feature exists.

#include "game/board_creators.h"
#include "game/board_interface.h"
#include "game/creator_registry.h"
#include "game/pet_service.h"
#include "game/sound/sound_setup.h"
#include "game/transition_service.h"

#include <functional>
#include <memory>
#include <string>

namespace Kit {
class ButtonListener;
class Widget;
struct Rect;
} // namespace Kit
class BaseApp;
class XmlNode;
struct GlobalsConfig;
struct GameConfig;

// A service the application owns without knowing its class; destroyed with the application.
class AppService {
public:
    virtual ~AppService() = default;
};

// The effects layer's particle system: game/ hands it on without knowing it.
class ParticleSystem;

// The application's particle-system cache (the effects layer's). Called from the loading
// thread (late data) and the main thread.
class ParticleSystemCacheService {
public:
    virtual ~ParticleSystemCacheService() = default;
    // The system of the file: a copy (the caller's) when the path is cached; with cacheIt the
    // system that fills the cache, which stays the cache's; else a new one, the caller's. Null
    // when it does not load. A path without "./" anywhere is served under "./" + path.
    [[nodiscard]] virtual ParticleSystem* loadParticleSystem(const std::string& path, bool cacheIt) = 0;
    // A preload entry: the file loaded into the cache, nothing handed out.
    virtual void preload(const std::string& path) = 0;
    // Deletes every cached system.
    virtual void clear() = 0;
};

// The highlight registry of the scene layer: loaded from "./interface/highlights.xml"
// `Profiles` by the late data, cleared at shutdown.
class HighlightRegistryService {
public:
    virtual ~HighlightRegistryService() = default;
    virtual void loadProfiles(const XmlNode& profiles) = 0;
    virtual void clear() = 0;
};

// The cursor container and the widget that draws its current cursor.
class CursorService {
public:
    virtual ~CursorService() = default;
    // The cursor widget; the service owns it, the application adds it to and removes it from
    // the widget tree.
    [[nodiscard]] virtual Kit::Widget* widget() = 0;
    // The container emptied, its built-in names registered, then loaded from the `Cursors`
    // element of "./globals.xml" when the node is valid.
    virtual void loadCursors(const XmlNode& cursors) = 0;
    // The framework's cursor number to the container (which ignores it while frozen, and shows
    // it only once unlocked). With refreshOnly only the current cursor is shown again.
    virtual void setCursor(int number, bool refreshOnly) = 0;
    // Shown: the system cursor hidden and the container's cursor shown again. Hidden: the
    // system arrow and no display cursor image; the container's cursor is not drawn.
    virtual void showCursor(bool show) = 0;
    // Custom (image) or system cursors.
    virtual void setCustomCursors(bool on) = 0;
    // Drops the item the cursor carries and the overlay graphic (a level change).
    virtual void resetAttachedItem() {}
    // The lock of the cursor set: the current id, whether it is held, taking it with the id to
    // show again when it is released, and releasing it.
    [[nodiscard]] virtual int currentCursor() const = 0;
    [[nodiscard]] virtual bool isLocked() const = 0;
    virtual void takeLock(int savedId) = 0;
    virtual void releaseLock() = 0;
};

// What the application needs of the boards above the foundation (BaseBoard and its in-game
// interface). Every operation is given the widget now shown and does nothing for a widget that
// is not such a board.
class BoardOperations {
public:
    virtual ~BoardOperations() = default;
    // The inner board shown by the in-game interface of `widget`, or null.
    [[nodiscard]] virtual Kit::Widget* innerBoard(Kit::Widget* widget) { return nullptr; }
    [[nodiscard]] virtual bool hasInGameInterface(Kit::Widget* widget) { return false; }
    // The interface is told which level is being entered (pet data, phone).
    virtual void enterLevel(Kit::Widget* widget, const std::string& levelName) {}
    // The hint button's charge (0..1) for the active profile's hint progress, or a negative
    // value when the board has no such button.
    [[nodiscard]] virtual float hintCharge(Kit::Widget* widget) { return -1.0f; }
    // A mouse move while input is locked, for the board's idle-hint component.
    virtual void idleMouseMoved(Kit::Widget* widget) {}
    // A board leaving the screen for another level writes its statistics record now, before the
    // next level's start line, and not again when it is deleted.
    virtual void reportStatistics(Kit::Widget* widget) {}
    // Removes and safe-deletes the interface's extra child widget (pre-shutdown).
    virtual void dropInterfaceExtraChild(Kit::Widget* widget) {}
    // Removes and safe-deletes the boards' shared pop-up widget when there is one.
    virtual void dropSharedPopup() {}
    // The hint-blink, penalty and cell-phone settings of the configuration files.
    virtual void applySettings(const GlobalsConfig& globals, const GameConfig& config) {}
    // The main menu shown in `widget` lets its opening scene be skipped.
    virtual void setSkipSceneFlag(Kit::Widget* widget, bool on) {}
    // Presses the button of that id on the main menu shown in `widget` (155: the mini-games list).
    virtual void pressMainMenuButton(Kit::Widget* widget, int id) {}
};

// The journal of the story layer.
class JournalService {
public:
    virtual ~JournalService() = default;
    // Starts the thread that loads the journal's content; returns at once.
    virtual void startContentThread() = 0;
    // Ends and joins the content thread (at once when it is not running).
    virtual void joinContentThread() = 0;
    // The journal's widget (owned by the service).
    [[nodiscard]] virtual Kit::Widget* widget() = 0;
    // The dialog id under which it is shown as a dialog, or 0.
    [[nodiscard]] virtual int dialogId() const { return 0; }
    virtual void clear() = 0;
    // Opens the journal as the waiting screen of a level change. Once open it ends the loader's
    // start delay, raises the load to priority 5 and, when the loader is finished, leads on to
    // the level with BaseApp::loadLevelNow (the loader's level, option and board). False when
    // it cannot stand in for a loading screen: the application shows the loading screen then.
    virtual bool open() { return false; }
    // The loading indicator of the waiting screen.
    virtual void setLoadingIndicator(bool running) {}
    // Loading starts again (a transition has covered the screen) or is over (a level is shown).
    virtual void setLoading(bool on) {}
    // Shows the journal as a dialog over the board (a level script opened it).
    virtual void showAsDialog() {}
};

// The pet data and its laboratory screen.
class PetService {
public:
    virtual ~PetService() = default;
    virtual void loadFromXml(const XmlNode& tamagotchi) = 0;
    virtual void createLaboratory() {}
    virtual void clear() = 0;
};

struct AppWiring {
    // The level factory's board creators (the registries' seam).
    BoardCreators* boards = &getBoardCreators();
    // The constructor's replacements in the registries: "Message" → TbMessageAction in the
    // action registry, "embedded_ispy" → tb_ispy::TbEmbeddedISpy in the class registry.
    ActionRegistry::Creator messageAction;
    ClassRegistry::Creator embeddedISpy;

    std::function<std::unique_ptr<HighlightRegistryService>()> createHighlightRegistry;
    // The particle-system cache, made with the application.
    std::function<std::unique_ptr<ParticleSystemCacheService>(BaseApp& app)> createParticleCache;
    std::function<std::unique_ptr<CursorService>(BaseApp& app)> createCursors;
    std::shared_ptr<BoardOperations> boardOperations;

    // The real sound-effect system (given the music system as its controller) and the real
    // music system. Empty, null or not valid: the silent systems.
    SfxSystemCreator createSfxSystem;
    std::function<std::unique_ptr<AbstractSoundSystem>()> createMusicSystem;
    // The two ambient sound-group names of "./globals.xml" `Ambients`.
    std::function<void(const std::string& environmentals, const std::string& ambients)> setAmbientGroups;
    // Releases every looping sound instance of the framework's sound manager.
    std::function<void()> releaseLoopingSounds;
    // The video player's buffering: frames, packets (the file's number × 1024), sleep.
    std::function<void(int frames, int packets, int sleep)> setVideoSettings;

    // Screens the application builds itself (the level factory builds the others). Each
    // returns an owned widget the application shows with setCurrentWidget.
    std::function<std::unique_ptr<Kit::Widget>(BaseApp& app)> createSplash;
    std::function<std::unique_ptr<Kit::Widget>(BaseApp& app)> createLevelMenuBoard;
    // The loading screen: added over the shown board while the loader works; it waits for the
    // loader and then shows the level with BaseApp::loadLevelNow (the loader's level, option
    // and board). The application takes it off the tree when a level is shown.
    std::function<std::unique_ptr<Kit::Widget>(BaseApp& app, bool cameFromMovie)> createLoadingBoard;
    // The level-change transition from its file ("./interface/transitions/transition_quendal.xml");
    // null when the file gives none. The application polls it after every update and passes
    // no finished handler. Empty: level changes go without a transition.
    LevelTransitionCreator createTransition;
    // The board of the level name "Survey" (goToLevel); empty: the level is asked of the factory.
    std::function<std::unique_ptr<Kit::Widget>(BaseApp& app)> createSurveyBoard;
    // The game's message dialog: the text in a box read from the dialog file ("" is
    // "interface/msgbox.xml"), added over the screen and not modal. Without one, the
    // framework's box.
    std::function<void(BaseApp& app, const std::string& text, const std::string& dialogPath)>
        showMessageDialog;

    std::function<std::unique_ptr<JournalService>(BaseApp& app)> createJournal;
    // The character name table: loaded from a file, deleted at shutdown.
    std::function<void(const std::string& path)> loadCharacterNames;
    std::function<void()> deleteCharacterNames;
    // The tutorial event queue: delivers the pending events (every update), and drops them.
    std::function<void()> deliverTutorialEvents;
    std::function<void()> clearTutorialEvents;
    std::function<std::unique_ptr<PetService>()> createPetData;
    // What the scene's pet actions ask of the pet; null: they skip their pet parts.
    std::shared_ptr<PetScriptService> petScripts;
    // The boards' click-area widget (SpecialClickWidget): as large as the logical screen, it
    // reports a click inside the rectangle (all of it for width 0) to the listener as button
    // 100. The scene's zoom action makes its click spot with it.
    std::function<std::unique_ptr<Kit::Widget>(const Kit::Rect& rect, Kit::ButtonListener* listener)>
        createClickWidget;
    // The graphics core's shared-images manager, registered while the service lives.
    std::function<std::unique_ptr<AppService>()> createSharedImages;
};

// The process's table, filled by app/ before the application object is built.
[[nodiscard]] AppWiring& getAppWiring();
