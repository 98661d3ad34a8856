/*
 * Builds, starts and tears down the application object that owns the game's services: texts,
 * profiles, sounds, cursors, fonts and the shown board. Construction reads the configuration and
 * the command-line switches, Init then creates the services in the order they need each other, and
 * PreShutdown and the destructor release them. What higher layers supply comes through the wiring
 * table, and most steps are skipped when their slot is empty. A new board passes through
 * setCurrentWidget, which replaces the old one, shows the new one and then announces the change.
 */
#include "game/base_app.h"

#include "game/app_images.h"
#include "game/app_log.h"
#include "game/game_config.h"
#include "game/game_profiles.h"
#include "game/globals_config.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/level_texts.h"
#include "game/message_font_config.h"
#include "game/play_time.h"
#include "game/preload_list.h"
#include "game/resolve_text.h"
#include "game/sound/sound_setup.h"
#include "game/statistics.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include "base/string_utils.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/message_box.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/display/dd_image.h"
#include "render/fonts/image_font.h"
#include "swrender/sw_tri.h"

#include <cstdio>
#include <mutex>

bool developerMode = false;
bool saveInDeveloperMode = false;
bool petFeatureOff = false;

BaseApp* runningBaseApp() {
    // A dynamic_cast of null gives null, so callers get null both before an application exists and
    // when another kind of application runs.
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

AbstractSoundSystem* runningSfxSystem() {
    BaseApp* app = runningBaseApp();
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

// The switches are found as plain pieces of the line, so their order and spacing play no part, and
// a longer word such as "-saved" also turns on "-save".
GameSwitches GameSwitches::read(std::string_view commandLine) {
    GameSwitches switches;
    switches.developer = Kit::StringContains(commandLine, "-developer");
    switches.save = Kit::StringContains(commandLine, "-save");
    switches.cheat = Kit::StringContains(commandLine, "-llmgzzz");
    switches.noLogo = Kit::StringContains(commandLine, "-nologo");
    switches.tester = Kit::StringContains(commandLine, "-tester");
    return switches;
}

// Replaces the first two %d with the numbers in order and each %% with one %. Everything else is
// copied unchanged, a third %d and a lone % at the end included. With 800 and 600, "%d x %d,
// 100%%" becomes "800 x 600, 100%". The text comes from the text table, so it is not handed to
// printf as a format.
std::string formatWithTwoNumbers(const std::string& text, int first, int second) {
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (text[i + 1] == 'd' && used < 2) {
                out += std::to_string(used == 0 ? first : second);
                ++used;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// --- construction and destruction -----------------------------------------------------------

BaseApp::BaseApp(const std::string& commandLine, AppWiring& wiringTable) : wiring(wiringTable) {
    hubLevel = "LEVEL MAP";
    levelLoader = std::make_unique<LevelLoader>(this);
    setGameOwner(this);
    BaseApp::loadConfig();
    BaseApp::initProductInfo();

    mWidth = 800;
    mHeight = 600;
    // The framework's own switches are never read: the game's switches are matched anywhere
    // in the command line, and the framework would refuse every word it does not know.
    mCommandLineParsed = true;
    mWaitForVSync = false;
    // One logic update per display frame with fractional updates in between: what moves by
    // itself between updates (transitions, graphics) gets its time from them.
    mSmoothUpdates = true;

    const GameSwitches switches = GameSwitches::read(commandLine);
    developerMode = switches.developer;
    ::saveInDeveloperMode = switches.save;
    if (switches.cheat) {
        cheatWord = 1;
        mDeveloperKeysOn = true;
    }
    noLogo = switches.noLogo;
    tester = switches.tester;
    petFeatureOff = false;
    // The creator receives this object while it is still being constructed: profiles, sounds,
    // fonts and the level factory do not exist until Init, so it must not use them here.
    if (wiring.createParticleCache) particleCache = wiring.createParticleCache(*this);
}

BaseApp::~BaseApp() {
    // The game's shutdown hooks must run while the game's part of the object still exists.
    if (!mShutdown) Kit::KitAppBase::Shutdown();
    // Screens go before the services below, because boards may still use sounds, fonts and texts
    // while they are being deleted.
    releaseScreens();
    if (sfxSystem) unloadInterfaceSounds(*sfxSystem, baseInterfaceSounds());
    // Made from the font table in Init, so it is released first, then the table, then the fonts.
    buttonParams.reset();
    fontTable.reset();
    charDialogImages.clear();
    for (auto& font : fonts)
        font.reset();
    dialogImage.reset();
    dialogButtonImage.reset();
    tooltipArrowImage.reset();
    tooltipArrowVerticalImage.reset();
    // createSfxSystem gave this system the music player's controller, so it is destroyed before
    // the music player further down.
    sfxSystem.reset();
    statistics.reset();
    texts.reset();
    levelTexts.reset();
    {
        std::lock_guard<Kit::CriticalSection> lock(mFontLock);
        mFontsByName.clear();
    }
    // The cursor widget belongs to this service and goes with it; releaseScreens has taken it off
    // the tree by now.
    cursors.reset();
    cursorImages.clear();
    for (int slot = 0; slot < kNumCursorImages; ++slot)
        SetCursorImage(slot, nullptr);
    levelFactory.reset();
    profiles.reset();
    musicPlayer.reset();
    appLog.reset();
    highlights.reset();
    petData.reset();
    // Cleared only while this object is still the registered owner, so another owner registered in
    // the meantime is kept.
    if (getGameOwner() == this) setGameOwner(nullptr);
}

void BaseApp::releaseScreens() {
    // The loader was given a pointer to this application, so it is stopped and destroyed before
    // the screens and services go.
    if (levelLoader) levelLoader->cancel();
    levelLoader.reset();
    // Widgets still queued for deletion (a board replaced at shutdown) go now, while the sound
    // system and the rest of the game they release into still exist.
    DeleteQueuedWidgets();
    Kit::AppWidgetManager* manager = mWidgetManager.get();
    Kit::WidgetManager* tree = GetWidgetManager();
    // A cursor widget without a manager is not in a tree, as after PreShutdown, and the removal is
    // skipped.
    if (cursors && tree != nullptr && cursors->widget() != nullptr &&
        cursors->widget()->mWidgetManager != nullptr)
        tree->RemoveWidget(cursors->widget());
    // The loop takes the addresses of both members so that it can null each one after deletion; a
    // second call then finds nothing to delete. The loading screen goes first because it lies over
    // the board.
    for (Kit::Widget** widget : {&loadingScreen, &currentWidget}) {
        if (*widget == nullptr) continue;
        if (tree != nullptr) tree->RemoveWidget(*widget);
        if (manager != nullptr)
            manager->DeleteWidget(*widget);
        else
            delete *widget;
        *widget = nullptr;
    }
}

// --- start-up ---------------------------------------------------------------------------------

GlobalsConfig BaseApp::readGlobals(const std::string& fileName) {
    // The feature switches are the game application's to read (TbApp::Init).
    GlobalsConfig globals;
    globals.readSettings(XmlDocument(fileName));
    return globals;
}

// Each step relies on earlier ones: the level list is checked before any other service is made,
// the profiles give the folder for statistics and log, the music player comes before the sound
// effects, and the fonts before the font table. An early return leaves the later members null,
// which is why many methods here test them before use.
void BaseApp::Init() {
    checkVideoMode();
    // checkVideoMode has already shut the application down when no usable display mode was found.
    if (mShutdown) return;
    Kit::KitAppBase::Init();
    if (mShutdown || !mInitialized) return;
    createLevelFactory();
    requireLevels();
    // Memory images draw triangles and matrix blits through these tables.
    SWTri_InitDrawFuncs();
    createProfiles();
    // A profile without a player name gets the default one from the text table. This needs both
    // the table, loaded in the constructor, and the profiles made just above.
    if (GameProfile* active = profiles ? profiles->getActive() : nullptr;
        active != nullptr && active->playerName.empty())
        active->playerName = texts->getText("DEFAULT_PLAYER");
    statistics = createStatistics();
    // The log lies in the profiles folder, so it cannot be opened before createProfiles. An empty
    // folder name puts it in the current folder.
    appLog = std::make_unique<AppLog>(profiles ? profiles->getFolder() : std::string());
    musicPlayer =
        std::make_unique<MusicPlayer>(wiring.createMusicSystem ? wiring.createMusicSystem() : nullptr);
    // A volume set before this point found no music player to pass it to, so it is applied again
    // now.
    applyMusicVolume();
    createSfxSystem();
    registerSounds();

    fonts[0] = std::make_unique<Kit::ImageFont>(this, "fonts/Windsor8.txt");
    fonts[1] = std::make_unique<Kit::ImageFont>(this, "fonts/Windsor15.txt");
    fonts[2] = std::make_unique<Kit::ImageFont>(this, "fonts/Windsor16.txt");
    fonts[3] = std::make_unique<Kit::ImageFont>(this, "fonts/Windsor16.txt");
    dialogImage = loadImage("interface/dialog");
    dialogButtonImage = loadImage("interface/dialog_btn");
    tooltipArrowImage = loadImage("interface/tooltip_arrow");
    tooltipArrowVerticalImage = loadImage("interface/tooltip_arrow_vertical");
    fontTable = std::make_unique<Fonts>(*this);
    buttonParams = std::make_unique<ButtonParams>(*fontTable);
    {
        MessageFontConfig message;
        // The present values go in as defaults and come back only when the read succeeds, so a
        // failed read leaves all three members as they were.
        message.messageFontName = messageFontName;
        message.messageColor = messageColor;
        message.messageRect = messageRect;
        if (message.read(XmlDocument("interface/fonts.xml"))) {
            messageFontName = message.messageFontName;
            messageColor = message.messageColor;
            messageRect = message.messageRect;
        }
    }

    charDialogImages.load();

    const GlobalsConfig globals = readGlobals("globals.xml");
    subLocationBackground = globals.subLocationBackground;
    subLocationTime = globals.subLocationTime;
    subLocationEffect = globals.subLocationEffect;
    subLocationCloseOutside = globals.subLocationCloseOutside;
    windowAnimationTime = globals.windowAnimationTime;
    if (wiring.setAmbientGroups) wiring.setAmbientGroups(globals.environmentalsGroup, globals.ambientsGroup);

    initCursors();
    // Developer mode and the no-logo switch load the late data before Init returns; an ordinary
    // start leaves it to a later call. The sound system and the particle cache must exist by then,
    // or applyPreload skips their entries.
    if (developerMode || noLogo) loadLateData();
}

// Chooses between window and full screen for the game's size. If the window with its frame does
// not fit the work area, full screen is forced, and then a display mode of exactly that size with
// 16 or 32 bits must exist. On a 1024 x 600 screen an 800 x 600 game is too high once the title
// bar is added, so it needs a listed 800 x 600 mode to start.
void BaseApp::checkVideoMode() {
    platform::WindowSystem& windows = WindowSys();
    const platform::Rect work = windows.GetWorkArea();
    const platform::Size outer = windows.OuterSizeForClient({mWidth, mHeight}, true);
    // A 768-line game on an 800-line screen keeps its window even though the frame makes it higher
    // than the work area. The width must still fit.
    const bool shortScreenAllowed = windows.GetSystemMetrics(platform::SM_CYSCREEN) == 800 && mHeight == 768;
    if (outer.width > work.Width() || (outer.height > work.Height() && !shortScreenAllowed)) {
        mWindowedMode = false;
        mWindowedUnavailable = true;
        // Before the framework has read the settings, writing them would replace the player's
        // values (and the play time) with the defaults; the framework's own start-up makes the
        // same choice again once it has read them.
        if (mSettingsRead) WriteToRegistry();
    }
    if (mWindowedMode) return;
    for (const platform::DisplayMode& mode : windows.EnumDisplayModes())
        if (mode.width == mWidth && mode.height == mHeight &&
            (mode.bitsPerPixel == 32 || mode.bitsPerPixel == 16))
            return;
    // A missing display mode ends the start only when a window was ruled out above as well;
    // otherwise start-up goes on.
    if (!mWindowedUnavailable) return;
    // The text table is available this early because the constructor loads it, before Init runs.
    MsgBox(formatWithTwoNumbers(texts->getText("UNSUPPORTED_VIDEO_MODE_XY"), mWidth, mHeight), "Error",
           0x10); // the error icon
    // Nothing of the game exists yet: the framework's shutdown runs without the game's hooks.
    mEndedInDisplayCheck = true;
    Kit::KitAppBase::Shutdown();
}

void BaseApp::loadLateData() {
    GameConfig config;
    config.read(XmlDocument("./cfg.xml"));
    if (wiring.loadCharacterNames) {
        wiring.loadCharacterNames(config.charactersMapPath);
        // Remembers that PreShutdown has a table to delete.
        characterNamesLoaded = true;
    }
    LogToFile("Dialog characters loaded");
    loadPreload();
    const XmlDocument highlightsFile("./interface/highlights.xml");
    if (wiring.createHighlightRegistry) {
        // Filled as a local and stored in the member only afterwards, so highlights does not point
        // to a registry that is still loading.
        std::unique_ptr<HighlightRegistryService> registry = wiring.createHighlightRegistry();
        if (registry) registry->loadProfiles(highlightsFile.child("Profiles"));
        highlights = std::move(registry);
    }
    // Called last, so the handler finds the character names, the preloaded files and the
    // highlights in place.
    onLateDataLoaded();
}

void BaseApp::loadPreload() {
    const XmlDocument globals("globals.xml");
    readPreload(globals.child("Preload"));
}

void BaseApp::readPreload(const XmlNode& preload) {
    applyPreload(PreloadList::read(preload));
}

// The results are dropped because the calls are made only to have things loaded before their first
// use. Fonts come before the aliases that refer to them by name. Particles and sounds are passed
// over when their service does not exist.
void BaseApp::applyPreload(const PreloadList& list) {
    for (const std::string& font : list.fonts)
        (void)getFont(font);
    for (const PreloadList::FontAlias& alias : list.fontAliases)
        addFontAlias(alias.name, alias.font);
    if (particleCache)
        for (const std::string& path : list.particles)
            particleCache->preload(path);
    if (sfxSystem)
        for (const PreloadList::Sound& sound : list.sounds)
            (void)sfxSystem->loadSound(sound.path, sound.id, "");
}

void BaseApp::initProductInfo() {
    const ProductInfo info = baseAppProductInfo();
    mCompanyName = info.company;
    mProductName = info.productName;
    mVersionText = info.productVersion;
    mTitle = info.title;
    mRegistryKey = info.registryKey;
}

// Puts paths[i] into cursor slot kSlots[i], so paths[4] goes to slot 13 and paths[7] to slot 7.
// The order of the paths must therefore match the table. A path named twice is loaded once:
// initCursors gives the default cursor at positions 0 and 3, and both slots share one image.
void BaseApp::installCursorImages(const char* const paths[kCursorSlotCount]) {
    static constexpr int kSlots[kCursorSlotCount] = {0, 1, 2, 3, 13, 14, 15, 7};
    std::map<std::string, boost::intrusive_ptr<Kit::Image>> loaded;
    cursorImages.clear();
    for (int i = 0; i < kCursorSlotCount; ++i) {
        auto& image = loaded[paths[i]];
        // A failed load leaves an empty entry in the map, so a later use of the same path tries
        // again.
        if (!image) image = loadImage(paths[i]);
        if (image) cursorImages.push_back(image);
        // Slot 7 is left untouched when it already holds this image. In the table, position 7 is
        // the one for slot 7, so comparing i with the size also guards the read of
        // mCursorImages[7].
        if (kSlots[i] == 7 && i < static_cast<int>(mCursorImages.size()) && mCursorImages[7] == image)
            continue;
        // A picture that did not load is passed on as an empty pointer, the same value the
        // destructor uses to clear the slots.
        SetCursorImage(kSlots[i], image);
    }
}

void BaseApp::initCursors() {
    static const char* const kPaths[kCursorSlotCount] = {
        "interface/cursor_default", "interface/cursor_hand",    "interface/cursor_dragging",
        "interface/cursor_default", "interface/cursor_clickup", "interface/cursor_clickdown",
        "interface/cursor_stop",    "interface/cursor_wand"};
    installCursorImages(kPaths);
    setUpCursorContainer();
}

void BaseApp::setUpCursorContainer() {
    if (!wiring.createCursors) return;
    Kit::WidgetManager* tree = GetWidgetManager();
    // This method can run again. The old service owns its widget, so the widget must leave the
    // tree before the assignment below destroys the service.
    if (cursors && tree != nullptr && cursors->widget() != nullptr) tree->RemoveWidget(cursors->widget());
    cursors = wiring.createCursors(*this);
    if (!cursors) return;
    // Without a `Cursors` element the node is not valid: the set stays empty.
    const XmlDocument globals("./globals.xml");
    cursors->loadCursors(globals.child("Cursors"));
    // Selected, not only refreshed: a new set has no current cursor, and a refresh of another
    // id does nothing, so the game would start without a cursor.
    cursors->setCursor(GetCursor(), false);
    if (tree != nullptr && cursors->widget() != nullptr) tree->AddWidget(cursors->widget());
}

void BaseApp::SetCursor(int number) {
    // With a cursor service, a request is dropped while the set is locked, when the number is
    // already current, or when it lies past the last slot. Without one, every number goes straight
    // to the framework.
    if (cursors && (cursors->isLocked() || number == GetCursor() || number >= kNumCursorImages)) return;
    Kit::KitAppBase::SetCursor(number);
}

void BaseApp::setCustomCursors(bool on) {
    EnableCustomCursors(on);
    if (cursors) cursors->setCustomCursors(on);
}

void BaseApp::setWideScreenMode(bool on) {
    // Returning on an unchanged value avoids asking for a mode switch that would change nothing.
    if (on == mWideScreenMode) return;
    mWideScreenMode = on;
    mForceNextModeSwitch = true;
}

// Shows cursor 11 until the lock is released. The order matters: the current id is read before
// SetCursor changes it, and the lock is taken last because SetCursor refuses while it is held. A
// second call during the lock does nothing, so the saved id is not replaced by 11.
void BaseApp::beginCursorOverride() {
    if (!cursors || cursors->isLocked()) return;
    const int saved = cursors->currentCursor();
    SetCursor(11);
    cursors->takeLock(saved);
}

void BaseApp::loadConfig() {
    GameConfig config;
    const XmlDocument cfg("cfg.xml");
    config.read(cfg);
    // A configuration without the table paths leaves the tables empty; a missing cfg.xml has
    // said so already.
    if (cfg.isLoaded() && config.textsPath.empty())
        std::printf("ERROR <No texts file: cfg.xml has no Texts path>\n");
    if (cfg.isLoaded() && config.levelTextsPath.empty())
        std::printf("ERROR <No level texts file: cfg.xml has no Levels path>\n");
    texts.reset();
    levelTexts.reset();
    // The name is looked up at each call, since no profiles exist yet when the constructor builds
    // this table; until then it is empty. The callback holds a pointer to this application, so the
    // table must not outlive it.
    texts = std::make_unique<Texts>(config.textsPath, [this]() -> std::string {
        GameProfile* active = profiles ? profiles->getActive() : nullptr;
        return active != nullptr ? active->playerName : std::string();
    });
    levelTexts = std::make_unique<LevelTexts>(config.levelTextsPath);
}

std::unique_ptr<BaseStatistics> BaseApp::createStatistics() {
    return std::make_unique<Statistics>(profiles ? profiles->getFolder() : std::string());
}

void BaseApp::createProfiles() {
    profiles = std::make_unique<GameProfiles>();
    profiles->init(this);
}

void BaseApp::createLevelFactory() {
    // The board creators are dereferenced without a test, so this slot must be set, unlike the
    // optional ones; by default it points to the shared creators.
    levelFactory = std::make_unique<LevelFactory>(this, "levels.xml", *wiring.boards);
}

void BaseApp::requireLevels() {
    // An empty record list covers both a missing and an unreadable file. The file test further
    // down only picks which message the player sees.
    if (!levelFactory || !levelFactory->records().empty()) return;
    const std::string folder = platform::CurrentFolder();
    const std::string& list = levelFactory->levelsFile();
    std::string text;
    if (!platform::FileExists(list))
        text = "No game data in " + folder + ": the level list " + list +
               " is not there. The game must be started in its data folder.";
    else
        text = "The level list " + list + " in " + folder + " holds no levels: it is empty or damaged.";
    LogToFile(text);
    Popup(text);
    ExitProcess(kExitNoGameData);
}

std::unique_ptr<Kit::Widget> BaseApp::createLevelMenuBoard() {
    return wiring.createLevelMenuBoard ? wiring.createLevelMenuBoard(*this) : nullptr;
}

std::unique_ptr<Kit::Widget> BaseApp::createSplash() {
    return wiring.createSplash ? wiring.createSplash(*this) : nullptr;
}

std::unique_ptr<BoardInterface> BaseApp::createFirstLevelBoard() {
    return levelFactory ? levelFactory->createFirstLevel() : nullptr;
}

void BaseApp::saveActiveProfile() {
    if (profiles) (void)profiles->saveActive();
}

// --- saving -------------------------------------------------------------------------------------

std::string BaseApp::saveFailedText(const std::string& file) {
    return "Your progress and settings could not be saved: " + file +
           " could not be written. You can play on, but what changes from now on may be lost "
           "when the game ends.";
}

// May be called from a saving thread. Each failure is logged, but the player is told once per run:
// exchange returns the old value, so when two threads fail together exactly one goes on. Away from
// the main thread the file name is only stored, and UpdateFrames shows the message later.
void BaseApp::reportSaveFailure(const std::string& file) {
    LogToFile("Not saved: " + file);
    if (mSaveFailureReported.exchange(true)) return;
    // A main thread id of 0 means it is not known yet; the message is then shown at once on the
    // calling thread.
    if (mMainThreadId != 0 && mMainThreadId != platform::CurrentThreadId()) {
        std::lock_guard<Kit::CriticalSection> lock(mSaveFailureLock);
        mPendingSaveFailure = file;
        return;
    }
    showSaveFailure(file);
}

void BaseApp::showSaveFailure(const std::string& file) {
    MsgBox(saveFailedText(file), kSaveFailedCaption, 0x30); // the warning icon
}

void BaseApp::UpdateFrames() {
    Kit::KitAppBase::UpdateFrames();
    std::string pending;
    {
        std::lock_guard<Kit::CriticalSection> lock(mSaveFailureLock);
        // The swap takes the name and empties the member in one step under the lock. The box opens
        // after the lock is released, so a saving thread does not wait while the player reads it.
        pending.swap(mPendingSaveFailure);
    }
    if (!pending.empty()) showSaveFailure(pending);
}

// --- the shown board ----------------------------------------------------------------------------

void BaseApp::replaceCurrentWidget(std::unique_ptr<Kit::Widget> widget) {
    // Done before the old board goes, so its looping sounds do not play on under the next one.
    if (wiring.releaseLoopingSounds) wiring.releaseLoopingSounds();
    Kit::WidgetManager* tree = GetWidgetManager();
    if (currentWidget != nullptr) {
        if (tree != nullptr) tree->RemoveWidget(currentWidget);
        // The old widget leaves the tree at once but is only queued for deletion, since this call
        // may come from its own code. releaseScreens empties the queue at the end.
        SafeDeleteWidget(currentWidget);
    }
    // The plain pointer owns the widget from here on. A null argument is allowed and leaves no
    // board shown.
    currentWidget = widget.release();
    levelStateWidget = nullptr;
    auto* board = dynamic_cast<BoardInterface*>(currentWidget);
    if (board != nullptr) board->shownAsLevel = true;
    if (board != nullptr && board->leavesRelaxedModeWhenShown) {
        // The request counts once: it is cleared here, so showing the same board again does not
        // touch the profile's relaxed mode.
        board->leavesRelaxedModeWhenShown = false;
        if (profiles && profiles->getActive() != nullptr) profiles->getActive()->relaxed = false;
    }
}

void BaseApp::showCurrentWidget() {
    if (currentWidget == nullptr) return;
    // The widget gets its full size before it joins the tree, and the focus last, when it is
    // already part of it.
    currentWidget->Resize(0, 0, mWidth, mHeight);
    if (Kit::WidgetManager* tree = GetWidgetManager()) {
        tree->AddWidget(currentWidget);
        tree->SetFocus(currentWidget);
    }
}

void BaseApp::setCurrentWidget(std::unique_ptr<Kit::Widget> widget) {
    replaceCurrentWidget(std::move(widget));
    showCurrentWidget();
    // Runs for a null widget too, so the handler must cope with nothing being shown.
    onCurrentWidgetChanged();
}

BoardInterface* BaseApp::getCurrentBoard() {
    // Null when nothing is shown and also when the shown widget is not a board, so callers must
    // test the result.
    return dynamic_cast<BoardInterface*>(getCurrentWidget());
}

// --- profiles -----------------------------------------------------------------------------------

void BaseApp::setEyeCandiesForAllProfiles(bool on) {
    if (!profiles) return;
    // The profiles store the opposite sense: turning the effects on writes false to
    // disableEyeCandies. The change reaches every profile, not just the active one.
    for (int i = 0; i < profiles->count(); ++i)
        profiles->at(i)->disableEyeCandies = !on;
    (void)profiles->saveAll();
}

void BaseApp::setTipsForAllProfiles(bool on) {
    if (!profiles) return;
    for (int i = 0; i < profiles->count(); ++i)
        profiles->at(i)->disableTips = !on;
    (void)profiles->saveAll();
}

// Changes only the given bits: with a word of 1, turning on 4 gives 5, and turning off 4 gives 1
// again.
void BaseApp::setCheatBits(std::uint32_t bits, bool on) {
    if (on)
        cheatWord |= bits;
    else
        cheatWord &= ~bits;
}

// --- texts --------------------------------------------------------------------------------------

std::string BaseApp::resolveText(const std::string& id) {
    // Until both tables are loaded the id itself is returned, so a caller still has something to
    // show.
    if (!texts || !levelTexts) return id;
    // The leading :: picks the free function; without it the name would find this method, which
    // takes a single argument.
    return ::resolveText(id, *texts, *levelTexts);
}

// --- particle systems -----------------------------------------------------------------------------

ParticleSystem* BaseApp::loadParticleSystem(const std::string& path, bool cacheIt) {
    // Ownership of the result depends on cacheIt and on what is cached already, so a caller must
    // know which case it has before deleting. Null without a cache.
    return particleCache ? particleCache->loadParticleSystem(path, cacheIt) : nullptr;
}

// --- framework hooks ------------------------------------------------------------------------------

void BaseApp::SetMusicVolume(double volume) {
    // The framework goes first because applyMusicVolume reads the stored volume, not the argument.
    Kit::KitAppBase::SetMusicVolume(volume);
    applyMusicVolume();
}

void BaseApp::applyMusicVolume() {
    // While muted the player gets 0 but the stored volume stays, so a call after unmuting brings
    // the old loudness back.
    if (musicPlayer) musicPlayer->setMasterVolume(IsMuted() ? 0.0f : static_cast<float>(mMusicVolume));
}

void BaseApp::updateSoundSystems(float step) {
    if (musicPlayer) musicPlayer->update(step);
    if (sfxSystem) sfxSystem->update(step);
}

void BaseApp::createSfxSystem() {
    // Needs the music player to exist already, since its controller is passed on; without a player
    // the controller is null.
    sfxSystem = createSfxSystemWithFallback(wiring.createSfxSystem,
                                            musicPlayer ? musicPlayer->getMusicController() : nullptr,
                                            SfxUnloadRule::KeepSwitch);
}

void BaseApp::registerSounds() {
    // The destructor unloads the same list, so the two calls must stay matched.
    if (sfxSystem) loadInterfaceSounds(*sfxSystem, baseInterfaceSounds());
}

void BaseApp::PreShutdown() {
    // When the display check ended the start, Init had created none of the game's services, so
    // there is nothing to release.
    if (mEndedInDisplayCheck) return;
    // Loading stops first, before the things a load could still use are cleared below.
    if (levelLoader) levelLoader->cancel();
    if (wiring.boardOperations) wiring.boardOperations->dropSharedPopup();
    if (musicPlayer) musicPlayer->stopLevelMusic("");
    if (characterNamesLoaded && wiring.deleteCharacterNames) wiring.deleteCharacterNames();
    // Cleared so that a second run does not delete the table again.
    characterNamesLoaded = false;
    if (tester) offerStatistics();
    if (highlights) {
        highlights->clear();
        highlights.reset();
    }
    if (cursors && cursors->widget() != nullptr)
        if (Kit::WidgetManager* tree = GetWidgetManager()) tree->RemoveWidget(cursors->widget());
    // Only the cached systems go here; the service itself stays until the application object is
    // destroyed.
    if (particleCache) particleCache->clear();
    dropTreeOwnedWidgets();
}
