#include "game/tb_app.h"

#include "game/game_config.h"
#include "game/game_profiles.h"
#include "game/globals_config.h"
#include "game/level_factory2.h"
#include "game/level_loader.h"
#include "game/sound/sound_setup.h"
#include "game/statistics.h"
#include "game/story_texts.h"
#include "game/texts.h"
#include "game/tutorial_events.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include "base/logic_tick.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/thread.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"

#include <algorithm>
#include <limits>

bool TbApp::screenModeChanged = false;

TbApp* getTbApp() {
    return dynamic_cast<TbApp*>(Kit::gAppBase);
}

std::string currentMinigameInterface() {
    if (const TbApp* app = getTbApp()) return app->defaultMinigameInterface;
    return kDefaultMinigameInterface;
}

TbApp::TbApp(const std::string& commandLine, AppWiring& wiringTable) : BaseApp(commandLine, wiringTable) {
    if (wiring.createSharedImages) sharedImages = wiring.createSharedImages();
    mLogFileName = "./quendal.log";
    mWidth = 1024;
    mHeight = 768;
    TbApp::initProductInfo();
    hubLevel = "Main Menu";
    // The game's own classes replace the plain ones of the registries.
    if (wiring.messageAction) getActionRegistry().registerCreator("Message", wiring.messageAction);
    if (wiring.embeddedISpy) getClassRegistry().registerCreator("embedded_ispy", wiring.embeddedISpy);
}

TbApp::~TbApp() {
    // The game's shutdown hooks run while the whole object is still there.
    if (!mShutdown) quitNow();
    if (journal) {
        journal->joinContentThread();
        Kit::Widget* widget = journal->widget();
        if (widget != nullptr && widget->mWidgetManager != nullptr)
            widget->mWidgetManager->RemoveWidget(widget);
        journal.reset();
    }
    if (transition) {
        if (Kit::Widget* widget = transition->widget(); widget->mWidgetManager != nullptr)
            widget->mWidgetManager->RemoveWidget(widget);
        transition.reset();
    }
    releaseScreens();
    keptBoard = nullptr;
    sharedImages.reset();
}

// --- start-up -----------------------------------------------------------------------------------

void TbApp::Init() {
    const XmlDocument globalsFile("./globals.xml");
    GlobalsConfig globals;
    globals.readSwitches(globalsFile);
    if (globalsFile.hasChild("Tama")) petFeatureOff = globals.petFeatureOff;
    nextLevelPreload = globals.nextLevelPreload;

    BaseApp::Init();
    if (mShutdown || !mInitialized) return;

    load(globalsFile.child("UnlockInfo"));

    if (!petFeatureOff) {
        LogToFile("QD: Creating PETS_CAGE");
        if (wiring.createPetData) {
            petData = wiring.createPetData();
            if (petData) petData->loadFromXml(XmlDocument("./tama/tama.xml").child("Tamagotchi"));
        }
        // Without the splash the late data was read by BaseApp::Init, before the pet data
        // existed, and built no pet screen: it is built now.
        if (developerMode || noLogo) createLaboratoryOnce();
    }

    LogToFile("QD: loading dialogs");
    GameConfig config;
    config.read(XmlDocument("./cfg.xml"));
    if (!config.storyPath.empty()) story::Texts::instance().load(config.storyPath);
    if (wiring.setVideoSettings) {
        // "packets" is in KB; a value too large for the byte count in an int is held to its
        // largest value rather than overflowing.
        const long long packetBytes = std::min<long long>(static_cast<long long>(config.videoPackets) * 1024,
                                                          std::numeric_limits<int>::max());
        wiring.setVideoSettings(config.videoFrames, static_cast<int>(packetBytes), config.videoSleep);
    }
    if (wiring.boardOperations) wiring.boardOperations->applySettings(globals, config);
    if (config.storyMusicPath && musicPlayer) musicPlayer->loadStoryMusic(*config.storyMusicPath);
    LogToFile("QD: Init finished");
    // Asked to end while starting: start-up ends here, and the loop never starts.
    if (mQuitRequested) quitNow();
}

void TbApp::loadPreload() {
    const XmlDocument preload("./preload.xml");
    readPreload(preload.child("Preload"));
    LogToFile("QD: Creating journal");
    if (wiring.createJournal && !journal) {
        journal = wiring.createJournal(*this);
        if (journal) journal->startContentThread();
    }
    createLaboratoryOnce();
}

void TbApp::createLaboratoryOnce() {
    if (petFeatureOff || !petData || mLaboratoryCreated) return;
    petData->createLaboratory();
    mLaboratoryCreated = true;
}

void TbApp::initProductInfo() {
    const ProductInfo info = tbAppProductInfo(texts.get());
    mCompanyName = info.company;
    mProductName = info.productName;
    mVersionText = info.productVersion;
    mTitle = info.title;
    baseTitle = info.title;
    mRegistryKey = info.registryKey;
}

void TbApp::initCursors() {
    static const char* const kEmpty = "interface/cursors/cursor_empty";
    static const char* const kPaths[kCursorSlotCount] = {kEmpty, kEmpty, kEmpty, kEmpty,
                                                         kEmpty, kEmpty, kEmpty, kEmpty};
    installCursorImages(kPaths);
    setUpCursorContainer();
    LogToFile("QD: cursors init finished");
}

std::unique_ptr<BaseStatistics> TbApp::createStatistics() {
    return std::make_unique<TbStats>(profiles ? profiles->getFolder() : std::string());
}

void TbApp::createLevelFactory() {
    levelFactory = std::make_unique<LevelFactory2>(this, "./levels.xml", *wiring.boards);
}

void TbApp::createSfxSystem() {
    sfxSystem = createSfxSystemWithFallback(wiring.createSfxSystem,
                                            musicPlayer ? musicPlayer->getMusicController() : nullptr,
                                            SfxUnloadRule::AllowUnloading);
}

void TbApp::registerSounds() {
    if (sfxSystem) loadInterfaceSounds(*sfxSystem, tbInterfaceSounds());
}

// --- first board ----------------------------------------------------------------------------------

void TbApp::LoadingThreadCompleted() {
    if (mShutdownRequested) return;
    if (texts) {
        texts->setText("CREDITS_PAGE_0", mTitle);
        texts->setText("CREDITS_GAMEVERSION", *texts->findText("CREDITS_GAMEVERSION") + mVersionText);
    }
    if (developerMode) {
        if (std::unique_ptr<Kit::Widget> list = createLevelMenuBoard()) setCurrentWidget(std::move(list));
    } else if (noLogo) {
        showMainMenu();
    } else if (std::unique_ptr<Kit::Widget> splash = createSplash()) {
        setCurrentWidget(std::move(splash));
    }
}

void TbApp::showMainMenu() {
    BaseApp::showMainMenu();
    mainMenuShown = true;
    LogToFile("QD: Main menu started");
}

// --- the shown board ----------------------------------------------------------------------------

void TbApp::setCurrentWidget(std::unique_ptr<Kit::Widget> widget) {
    replaceCurrentWidget(std::move(widget));
    keptBoard = currentWidget;
    if (BoardOperations* boards = wiring.boardOperations.get();
        boards != nullptr && currentWidget != nullptr && boards->hasInGameInterface(currentWidget)) {
        if (!returnLevel.empty())
            boards->enterLevel(currentWidget, minigameReturnLevel);
        else if (levelFactory && levelFactory->isOnStoryChain(levelFactory->currentLevel))
            boards->enterLevel(currentWidget, levelFactory->currentLevel);
    }
    showCurrentWidget();
}

Kit::Widget* TbApp::getCurrentWidget() {
    if (wiring.boardOperations && currentWidget != nullptr)
        if (Kit::Widget* inner = wiring.boardOperations->innerBoard(currentWidget)) return inner;
    return currentWidget;
}

BoardInterface* TbApp::getCurrentBoard() {
    return dynamic_cast<BoardInterface*>(getCurrentWidget());
}

BoardInterface* TbApp::getKeptBoard() {
    return dynamic_cast<BoardInterface*>(keptBoard);
}

void TbApp::onJournalShown() {
    LogToFile("QD: shournal shown");
    if (sfxSystem) sfxSystem->play("open_journal");
    if (journal) journal->showAsDialog();
    journalShown = true;
}

std::string TbApp::makeWindowTitle() const {
    return ::makeWindowTitle(texts.get());
}

void TbApp::resetHintProgress() {
    if (GameProfile* active = profiles ? profiles->getActive() : nullptr) active->hintProgress = 0.0f;
}

void TbApp::generateTestProfile(const XmlDocument& document) {
    const XmlNode request = document.child("GenerateProfile");
    if (!request.isValid() || !request.getBool("on")) return;
    const std::string level = request.getString("curLevel");
    if (!levelFactory || !levelFactory->isOnStoryChain(level)) {
        MsgBox("Failed to creat test profile, no such level", "", 0);
        return;
    }
    if (!profiles) return;
    const std::string name = request.getString("name");
    if (const int existing = profiles->indexOf(name); existing >= 0) profiles->deleteProfile(existing);
    GameProfile* profile = profiles->addProfile(name);
    profiles->setActive(profile);
    (void)profile->rebuildLevelState(level);
}

// --- exit ---------------------------------------------------------------------------------------

void TbApp::quitNow() {
    Kit::KitAppBase::Shutdown();
}

void TbApp::requestQuit() {
    mQuitRequested = true;
    // The main thread's loop calls Shutdown at its next step while this is set.
    mShutdownRequested = true;
}

void TbApp::Shutdown() {
    if (mMainThreadId != 0 && mMainThreadId != platform::CurrentThreadId()) {
        Kit::KitAppBase::Shutdown(); // only raises the request for the main thread
        return;
    }
    if (mQuitRequested) {
        // The loading thread still fills what the shutdown clears (journal, pet data): the
        // request waits for it, and the loop asks again at every step until then. An earlier
        // close's exit screen does not stop it.
        if (!mShutdown && !(mLoaderStarted && !mLoaderFinished)) quitNow();
        return;
    }
    if (shutdownRequested || mShutdown) return;
    shutdownRequested = true;
    // Minimised, the exit screen could not be seen, and it would never end: a minimised game
    // updates no widgets, so its count of updates would never run out.
    if (!mInitialized || getTotalPlayTime() > 3600 || mMinimized) {
        quitNow();
        return;
    }
    // Without the exit screen's level, or when its board cannot be built, there is nothing to
    // show: the game ends at once instead of showing no board and never ending.
    std::unique_ptr<BoardInterface> exitScreen =
        levelFactory ? levelFactory->createLevel("PreExitScreen") : nullptr;
    if (!exitScreen) {
        quitNow();
        return;
    }
    // The level played is left for the exit screen: its finds are kept for the next start.
    saveLevelState();
    // A level change still under way would replace the exit screen once its level is loaded,
    // and the game would then never end (a second close is ignored): it is abandoned.
    abandonLevelChange();
    setCurrentWidget(takeBoardWidget(std::move(exitScreen)));
}

void TbApp::PreShutdown() {
    if (mEndedInDisplayCheck) return;
    // However the run ends (the close box, Alt+F4, the menu's Exit, a signal, the display
    // lost), the level played keeps its finds for the next start: saved while its board is
    // whole, before anything below clears what it uses, and before the profile is written.
    saveLevelState();
    if (wiring.boardOperations && currentWidget != nullptr &&
        wiring.boardOperations->hasInGameInterface(currentWidget))
        wiring.boardOperations->dropInterfaceExtraChild(currentWidget);
    resetHintProgress();
    // The loader's threads and the journal's thread may still be filling what is cleared next
    // (the late data, the journal, the pet data): they end first.
    if (levelLoader) {
        (void)levelLoader->stop();
        levelLoader->cancel();
    }
    if (journal) {
        journal->joinContentThread();
        // The service owns its widget: the dialog leaves the list and the tree, undeleted.
        if (journal->dialogId() != 0) KillDialog(journal->dialogId(), true, false);
        journal->clear();
    }
    if (petData) petData->clear();
    BaseApp::PreShutdown();
}

// --- update, focus, settings, windows -------------------------------------------------------------

void TbApp::UpdateFrames() {
    // A quit asked for from outside is honoured at the update (the loop's step asks too).
    if (mQuitRequested && !mShutdown) Shutdown();
    // After the shutdown nothing of the game is updated: PreShutdown has cleared what it uses.
    // That holds also when the widgets' update just now ended the run (the exit screen's end):
    // no transition ends into a level, and no tutorial event reaches a board.
    if (!mShutdown) BaseApp::UpdateFrames();
    if (mShutdown) {
        getTutorialEventQueue().clear();
        return;
    }
    if (transition && transition->isFinished()) onTransitionFinished();
    updateSoundSystems(Kit::kTickSeconds);
    if (wiring.deliverTutorialEvents) wiring.deliverTutorialEvents();
    // Delivered or not, the events are spent: their payloads are released now.
    getTutorialEventQueue().clear();
}

void TbApp::setWindowTitle(const std::string& title) {
    if (mMainWindow != platform::WindowHandle::None) (void)WindowSys().SetWindowText(mMainWindow, title);
}

void TbApp::GotFocus() {
    mPaused = 0;
    setWindowTitle(makeWindowTitle());
}

void TbApp::LostFocus() {
    mPaused = 1;
    setWindowTitle(pausedWindowTitle(texts.get()));
}

void TbApp::ReadFromRegistry() {
    BaseApp::ReadFromRegistry();
    playTime.readSettings();
}

void TbApp::WriteToRegistry() {
    playTime.writeSettings();
    BaseApp::WriteToRegistry();
}

void TbApp::RegisterWindowClassHook(platform::WindowClass& windowClass, int systemKind) {
    // Two single clicks instead of a double click.
    windowClass.style &= ~platform::CS_DBLCLKS;
}

bool TbApp::DebugKeyDown(int key) {
    if (BoardInterface* board = getCurrentBoard(); board != nullptr && board->handleHotKey(key)) return true;
    return BaseApp::DebugKeyDown(key);
}

bool TbApp::WindowProcHook(const platform::Message& msg, std::intptr_t& result) {
    if (msg.message >= platform::WM_MOUSEFIRST && msg.message <= platform::WM_MOUSELAST)
        if (BoardInterface* board = getCurrentBoard()) board->applyCursorThrow();
    if (mInputLock > 0 && msg.message >= platform::WM_MOUSEFIRST && msg.message <= platform::WM_MOUSELAST) {
        if (msg.message == platform::WM_MOUSEMOVE) {
            platform::Point now{};
            if (WinCurWrapper::instance().getCursorPos(now) &&
                (now.x != mLastLockedMouse.x || now.y != mLastLockedMouse.y)) {
                mLastLockedMouse = now;
                if (wiring.boardOperations && currentWidget != nullptr)
                    wiring.boardOperations->idleMouseMoved(currentWidget);
            }
        }
        result = 0;
        return true;
    }
    return BaseApp::WindowProcHook(msg, result);
}

void TbApp::SetCursor(int number) {
    if (!cursors) {
        BaseApp::SetCursor(number);
        return;
    }
    cursors->setCursor(number, false);
    mCursorNumber = number;
}

void TbApp::EnforceCursor() {
    if (!mDDInterface) return;
    if (!cursors) {
        BaseApp::EnforceCursor();
        return;
    }
    cursors->showCursor(!(mCrashed || !mMouseIn));
}

void TbApp::ShowScreenModeUnavailable() {
    const char* id = nullptr;
    if (mWindowedUnavailable && !mWindowedMode)
        id = "WINDOWED_NOT_AVAILABLE_XY";
    else if (mFullScreenUnavailable && mWindowedMode)
        id = "FULLSCREEN_NOT_AVAILABLE_XY";
    if (id == nullptr) return;
    const std::string text =
        formatWithTwoNumbers(texts ? texts->getText(id) : std::string(id), mWidth, mHeight);
    if (wiring.showMessageDialog)
        wiring.showMessageDialog(*this, text, "");
    else
        MsgBox(text, "", 0);
}

void TbApp::SwitchScreenMode(bool windowed, bool is3D, bool force) {
    if (windowed != mWindowedMode) {
        if (mSettingsRead) WriteToRegistry();
        saveActiveProfile();
    }
    BaseApp::SwitchScreenMode(windowed, is3D, force);
    screenModeChanged = true;
}
