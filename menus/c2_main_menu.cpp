/*
 * Runs the main menu: an animated scene with buttons, the dialogs they open and the sub-screens
 * built along with the menu. loadLevel loads the scene, creates its buttons disabled, builds the
 * sub-screens and then starts the scene. UpdateF advances the scene and watches two flags; when
 * one comes up, firstGroup or secondGroup reveals its buttons. ButtonDepress carries out a
 * button's action by opening a dialog, starting a sub-screen through tb::startMenuOpener or
 * calling into the scene. Two static flags carry over from one menu object to the next.
 */
#include "menus/c2_main_menu.h"

#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "menus/menu_lists.h"
#include "menus/menu_widget_opener.h"
#include "menus/top_secret.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/text_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/file_names.h"
#include "game/game_features_unlock_info.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/profile_progress.h"
#include "game/tb_app.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "render/graphics/graphics.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <vector>

// Static because createMainMenu builds a new object each time: introSeen makes the next menu set
// the skip flag, extrasStarted makes it show both button groups at once.
bool C2MainMenu::introSeen = false;
bool C2MainMenu::extrasStarted = false;

namespace {

constexpr int kPlay = 100;
constexpr int kOptions = 101;
constexpr int kExit = 102;
constexpr int kPlayers = 104;
constexpr int kExtras = 151;
constexpr int kCredits = 152;
constexpr int kMovies = 153;
constexpr int kWebCam = 154;
constexpr int kMinigames = 155;
constexpr int kTopSecret = 156;
// A new button id belongs in one of the two groups, since loadMenuButtons disables every button
// and the groups' showButton calls are what reveal and enable them.
constexpr int kFirstGroup[] = {kPlay, kExit, kOptions, kPlayers, kExtras};
constexpr int kSecondGroup[] = {kCredits, kMovies, kWebCam, kMinigames, kTopSecret};

const tb::GameFeaturesUnlockInfo* unlockInfo(BaseApp* app) {
    return dynamic_cast<TbApp*>(app);
}

template <class Window> std::unique_ptr<Window> buildWindow(BaseApp* app, const char* path) {
    auto window = std::make_unique<Window>(app, std::string(), path, C2MainMenu::kEmptyInterface);
    window->loadWindow(path, C2MainMenu::kEmptyInterface);
    return window;
}

} // namespace

C2MainMenu::C2MainMenu(BaseApp* app) : CommonMenuWidget(app), mApp(app) {
    if (mApp != nullptr) Resize(0, 0, mApp->GetWidth(), mApp->GetHeight());
    mWantsFocus = true;
}

// Tears down in order of dependence: sub-screens, child dialogs, buttons, and last the scene the
// buttons were built on.
C2MainMenu::~C2MainMenu() {
    Kit::WidgetManager* manager = mApp != nullptr ? mApp->GetWidgetManager() : nullptr;
    // Takes a sub-screen out of its parent or the manager before its unique_ptr frees it, so
    // neither keeps a dangling pointer. Openers are cancelled first because they refer to the
    // screen.
    const auto drop = [this, manager](Kit::Widget* screen) {
        if (screen == nullptr || !mEverShown) return;
        tb::MenuWidgetOpener::cancelOpenersOf(screen);
        if (screen->mParent != nullptr)
            screen->mParent->RemoveWidget(screen);
        else if (manager != nullptr && manager->HasWidget(screen))
            manager->RemoveWidget(screen);
    };
    drop(mWebCam.get());
    drop(mCredits.get());
    drop(mMiniGames.get());
    drop(mTopSecret.get());
    drop(mMovieList.get());
    mWebCam.reset();
    mCredits.reset();
    mMiniGames.reset();
    mTopSecret.reset();
    mMovieList.reset();
    // Child dialogs delete themselves through the deferred deletion once they have left.
    while (!mWidgets.empty()) {
        Kit::Widget* child = mWidgets.front();
        // The qualified call passes by this class's own RemoveWidget, which would answer a closing
        // dialog by changing the active profile or refreshing sub-screens in the middle of
        // destruction. The loop relies on the child leaving mWidgets.
        Kit::Widget::RemoveWidget(child);
        boards::deleteWidgetLater(child);
    }
    mPlayerNameDialog = nullptr;
    mPlayersDialog = nullptr;
    mWelcomeButton = nullptr;
    mHoveredButton = nullptr;
    mButtons.clear();
    mButtonLevel = nullptr;
    mLevel.reset();
    mSnapshot.reset();
}

void C2MainMenu::resetRunFlags() {
    introSeen = false;
    extrasStarted = false;
}

void C2MainMenu::log(const std::string& line) const {
    if (mApp != nullptr) mApp->logToFile(line);
}

// --- loading (level-loading thread) ---------------------------------------------------------------

void C2MainMenu::loadLevel(const std::string& layoutPath) {
    // An empty path gives a menu without scene or buttons: the sub-screens are still built, and
    // Draw fills the screen with black.
    if (!layoutPath.empty()) {
        mLevel = std::make_unique<ispy::Level>();
        XmlDocument meta;
        if (!mLevel->load(layoutPath, meta, true)) log("QD: MainMenu: " + layoutPath + " did not load");
        mButtonLevel = mLevel.get();
        mMetaPath = replaceExtension(layoutPath, "_meta.xml");
        loadMenuButtons();
    }
    buildSubScreens();
    refreshSubScreens();
    // The skip flag and the extras state are set before the scene starts. On the first menu of a
    // run introSeen is false, so the flag is cleared and introSeen turns true; the next menu then
    // sets the flag.
    setSkipSceneFlag(introSeen);
    if (extrasStarted) showExtrasAtOnce();
    if (mLevel) mLevel->start();
}

void C2MainMenu::loadMenuButtons() {
    // Without a readable file mButtons stays empty. The kPlayers button stays visible with a blank
    // caption until showWelcome writes one; the others are hidden together with their shown layer
    // until showButton reveals them.
    XmlDocument meta;
    if (!meta.load(mMetaPath)) return;
    for (XmlNode element = meta.child("Button"); element.isValid(); element.next()) {
        mButtons.push_back(std::make_unique<ISpyButton>(element, this, mLevel.get()));
        ISpyButton* button = mButtons.back().get();
        button->setDisabled(true);
        if (button->getId() == kPlayers) {
            mWelcomeButton = button;
            button->setText(std::string());
        } else {
            button->visibility = false;
            if (ispy::Layer* layer = button->shownLayer()) layer->Visible = false;
        }
    }
}

// Goes by the furthest progress among all profiles, not the active one. A result of 1 opens both
// features outright; otherwise each is tested against the levels before the furthest one. Without
// a level factory or profiles both stay locked.
void C2MainMenu::unlockState(bool& webCam, bool& sketches) const {
    webCam = false;
    sketches = false;
    LevelFactory* factory = mApp != nullptr ? mApp->getLevelFactory() : nullptr;
    GameProfiles* profiles = mApp != nullptr ? mApp->getProfiles() : nullptr;
    const tb::GameFeaturesUnlockInfo* info = unlockInfo(mApp);
    if (factory == nullptr || profiles == nullptr) return;
    std::vector<GameProfile*> all;
    for (int i = 0; i < profiles->count(); ++i)
        if (GameProfile* profile = profiles->at(i)) all.push_back(profile);
    const ResumePoint furthest = furthestResumeLevel(*factory, all);
    if (furthest.result == 1) {
        webCam = sketches = true;
        return;
    }
    std::vector<std::string> before;
    factory->collectLevelsBefore(furthest.level, before);
    if (info != nullptr) {
        webCam = tb::GameFeaturesUnlockInfo::isUnlocked(info->webCamAfterLevel, before);
        sketches = tb::GameFeaturesUnlockInfo::isUnlocked(info->sketchesAfterLevel, before);
    }
}

void C2MainMenu::buildSubScreens() {
    bool webCamOpen = false;
    bool sketchesOpen = false;
    unlockState(webCamOpen, sketchesOpen);
    if (webCamOpen) {
        log("QD: MainMenu: loading webcam");
        mWebCam = buildWindow<WebCam>(mApp, kWebCamFile);
    }
    log("QD: MainMenu: loading movies");
    mMovieList = buildWindow<MovieList>(mApp, kMoviesFile);
    log("QD: MainMenu: loading minigames");
    mMiniGames = buildWindow<MinigamesLevel>(mApp, kMinigamesFile);
    log("QD: MainMenu: loading topsecret");
    mTopSecret = buildWindow<TopSecret>(mApp, sketchesOpen ? kTopSecretFile : kTopSecretNoSketchesFile);
    mTopSecret->refresh();
    log("QD: MainMenu: loading credits");
    mCredits = buildWindow<Credits>(mApp, kCreditsFile);
    mCredits->owner = this;
}

void C2MainMenu::refreshSubScreens() {
    if (mWebCam) mWebCam->refresh();
    if (mCredits) mCredits->refresh();
    if (mMiniGames) mMiniGames->refresh();
    if (mMovieList) mMovieList->refresh();
    if (mTopSecret) mTopSecret->refresh();
    applyWebCamButton();
}

// Unlike unlockState this goes by the active profile alone, so the webcam screen can exist thanks
// to another player while the button stays disabled for this one. An empty webCamAfterLevel also
// leaves it disabled.
void C2MainMenu::applyWebCamButton() {
    ISpyButton* button = findButton(kWebCam);
    if (button == nullptr) {
        if (mLevel) log("QD: MainMenu: no scene button 154");
        return;
    }
    const tb::GameFeaturesUnlockInfo* info = unlockInfo(mApp);
    GameProfile* profile = activeProfileOf(mApp);
    const bool completed = profile != nullptr && info != nullptr && !info->webCamAfterLevel.empty() &&
                           profile->isLevelCompleted(info->webCamAfterLevel);
    button->setDisabled(!completed);
}

// Clearing the flag also marks the intro as seen, so a call with false is what makes the next menu
// skip. Without a scene neither changes.
void C2MainMenu::setSkipSceneFlag(bool skip) {
    if (!mLevel) return;
    if (skip) {
        (void)mLevel->getFlags().setFlags(kSkipSceneFlag);
    } else {
        (void)mLevel->getFlags().clearFlags(kSkipSceneFlag);
        introSeen = true;
    }
}

// --- the groups -----------------------------------------------------------------------------------

void C2MainMenu::showButton(int id, bool logMissing) {
    ISpyButton* button = findButton(id);
    if (button == nullptr) {
        if (logMissing) log("QD: MainMenu: no scene button " + std::to_string(id));
        return;
    }
    button->visibility = true;
    button->setDisabled(false);
    if (ispy::Layer* layer = button->shownLayer()) layer->Visible = true;
}

// Reached from UpdateF once the scene raises btns_ready, or from showExtrasAtOnce without waiting
// for it. mButtonsReady keeps UpdateF from running it again, and setting the flag here gives the
// scene the same state either way.
void C2MainMenu::firstGroup() {
    mButtonsReady = true;
    for (int id : kFirstGroup)
        showButton(id, false);
    if (mLevel) (void)mLevel->getFlags().setFlags("btns_ready");
    showNamePrompt();
    showWelcome();
}

void C2MainMenu::secondGroup() {
    mMagicStickReady = true;
    for (int id : kSecondGroup)
        showButton(id, false);
    if (mLevel) (void)mLevel->getFlags().setFlags("magicstickready");
    // showButton has just enabled the webcam button with the rest, so its lock has to be applied
    // again afterwards.
    applyWebCamButton();
}

void C2MainMenu::runObjectFunction(const char* object, const char* function) {
    ispy::Object* target = mLevel ? mLevel->findObject(object) : nullptr;
    if (target == nullptr) {
        log(std::string("QD: MainMenu: no object ") + object + " for " + function);
        return;
    }
    (void)target->callFunction(function);
}

void C2MainMenu::showExtrasAtOnce() {
    // Restores the state of a menu whose extras were opened earlier in the run. The extras button
    // is disabled last, because firstGroup enables it.
    runObjectFunction("immediate_stone", "show_us_the_stone");
    firstGroup();
    secondGroup();
    if (ISpyButton* extras = findButton(kExtras))
        extras->setDisabled(true);
    else
        log("QD: MainMenu: no scene button 151");
}

// --- the player -----------------------------------------------------------------------------------

void C2MainMenu::showNamePrompt() {
    GameProfile* profile = activeProfileOf(mApp);
    GameProfiles* profiles = mApp != nullptr ? mApp->getProfiles() : nullptr;
    if (profile == nullptr || profiles == nullptr || mPlayerNameDialog != nullptr || !mApp->texts) return;
    // The prompt is for a lone profile that still has the default name; a second profile or a
    // changed name means the player has already been asked or has chosen.
    if (profile->playerName != mApp->texts->getText("DEFAULT_PLAYER") || profiles->count() >= 2) return;
    auto* prompt = new PlayerNameDialog(mApp, "interface/player_name.xml", false);
    prompt->nameRequired = true;
    prompt->Resize(0, 0, mWidth, mHeight);
    // Setting the text selects all of it, so typing replaces the suggestion.
    if (Kit::EditWidget* field = prompt->editField())
        field->SetText(mApp->texts->getText("DEFAULT_PLAYER_NAME"));
    mPlayerNameDialog = prompt;
    AddWidget(prompt);
    // When loadLevel gets here by way of showExtrasAtOnce, the menu is not in a manager yet, so
    // there is nothing to set the focus with.
    if (mWidgetManager != nullptr) mWidgetManager->SetFocus(prompt);
}

// Handles just two sequences: %% gives one percent sign and the first %s gives the name.
// Everything else is copied as it stands, a second %s or a closing percent sign included. The name
// is appended without being scanned, so percent signs in it survive. "Hi %s, 100%%" with "Ann"
// gives "Hi Ann, 100%".
std::string C2MainMenu::formatWelcome(const std::string& format, const std::string& name) {
    std::string text;
    bool named = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !named) {
                text += name;
                named = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

// No active profile or an empty name blanks and disables the button; otherwise it is enabled and
// captioned. Without texts the format is %s, which shows the bare name.
void C2MainMenu::showWelcome() {
    if (mWelcomeButton == nullptr) return;
    GameProfile* profile = activeProfileOf(mApp);
    const std::string name = profile != nullptr ? profile->playerName : std::string();
    if (name.empty()) {
        mWelcomeButton->setText(std::string());
        mWelcomeButton->setDisabled(true);
        return;
    }
    mWelcomeButton->setDisabled(false);
    const std::string format =
        mApp != nullptr && mApp->texts ? mApp->texts->getText("BUTTON_WELCOME_PLAYER") : "%s";
    mWelcomeButton->setText(formatWelcome(format, name));
    fitWelcomeToPlate();
}

// Shrinks the caption to fit the plate on both axes and never enlarges it. A 200 by 40 plate
// leaves 192 by 32; a text of 240 by 64 asks for 192 / 240 = 0.8 and 32 / 64 = 0.5, and the
// smaller, 0.5, is used. The caller must have checked mWelcomeButton.
void C2MainMenu::fitWelcomeToPlate() {
    ISpyLayerTextEffect* caption = mWelcomeButton->caption();
    graphic::ScaledMultilineImageText* text = caption != nullptr ? caption->getTextGraphic() : nullptr;
    ispy::Layer* plate = caption != nullptr ? caption->getLayer() : nullptr;
    if (text == nullptr || plate == nullptr) return;
    // A few pixels of the plate's rim stay clear.
    constexpr int kRim = 4;
    const Kit::Rect bounds = plate->getBounds();
    const int roomX = bounds.mWidth - 2 * kRim;
    const int roomY = bounds.mHeight - 2 * kRim;
    float scale = 1.0f;
    if (roomX > 0 && text->getWidth() > roomX)
        scale = std::min(scale, static_cast<float>(roomX) / static_cast<float>(text->getWidth()));
    if (roomY > 0 && text->getHeight() > roomY)
        scale = std::min(scale, static_cast<float>(roomY) / static_cast<float>(text->getHeight()));
    text->setScale(scale);
}

// --- widget ---------------------------------------------------------------------------------------

void C2MainMenu::RemoveWidget(Kit::Widget* child) {
    // The base takes the child out first. The dialog pointers must then be cleared, or
    // showNamePrompt and the kPlayers case would take the dialog as still open and refuse another.
    CommonMenuWidget::RemoveWidget(child);
    if (child == nullptr) return;
    if (child == mPlayerNameDialog) {
        mPlayerNameDialog = nullptr;
        GameProfiles* profiles = mApp != nullptr ? mApp->getProfiles() : nullptr;
        if (profiles != nullptr && profiles->count() > 0) profiles->setActive(profiles->at(0));
        showWelcome();
    } else if (child == mPlayersDialog) {
        mPlayersDialog = nullptr;
        refreshSubScreens();
        showWelcome();
    }
}

void C2MainMenu::AddedToManager(Kit::WidgetManager* manager) {
    mEverShown = true;
    // Only the children's registration of the plain container: no show sound of the menu base.
    Kit::WidgetContainer::AddedToManager(manager);
    if (mApp != nullptr) mApp->requestedLevelName = "Main Menu";
    if (auto* app = dynamic_cast<TbApp*>(mApp)) app->resetHintProgress();
}

void C2MainMenu::Update() {
    MarkDirty();
}

void C2MainMenu::UpdateF(float fraction) {
    const float dt = fraction * Kit::kTickSeconds;
    // While frozen only the snapshot is updated, even when the application is inactive; the scene
    // and its flags stand still.
    if (mFrozen) {
        if (mSnapshot) mSnapshot->update(dt);
        return;
    }
    if (mApp != nullptr && !mApp->mActive) return;
    if (!mLevel) return;
    (void)mLevel->update(dt);
    // Checked after the scene's update, so a flag raised in this step reveals its group in the
    // same step. The two booleans let this happen once per group.
    if (!mButtonsReady && mLevel->getFlags().checkCondition("btns_ready")) firstGroup();
    if (!mMagicStickReady && mLevel->getFlags().checkCondition("magicstickready")) secondGroup();
}

void C2MainMenu::Draw(Kit::Graphics* g) {
    if (mFrozen) {
        if (mSnapshot) mSnapshot->draw(g);
        return;
    }
    if (mLevel) {
        mLevel->draw(g);
        return;
    }
    // A menu without a scene still covers the screen, so nothing drawn before stays behind.
    g->SetColor(Kit::Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
}

void C2MainMenu::MouseMove(int x, int y) {
    (void)containerMouseMove(x, y);
}

void C2MainMenu::MouseDown(int x, int y, int signedClickCount) {
    // The hover follows the press point first: a button that appeared (or was enabled) under a
    // pointer resting on it has had no move to hover it, and takes the press all the same.
    (void)containerMouseMove(x, y);
    if (ISpyButton* button = hoveredButton()) button->mouseDown(x, y, signedClickCount);
}

void C2MainMenu::MouseUp(int x, int y, int signedClickCount) {
    if (ISpyButton* button = hoveredButton()) button->mouseUp(x, y, signedClickCount);
}

void C2MainMenu::onDialogYes() {
    if (auto* app = dynamic_cast<TbApp*>(mApp)) app->Shutdown();
}

void C2MainMenu::freeze() {
    // Draws the live scene once into an off-screen image, which Draw and UpdateF then use in its
    // place. mFrozen is dropped first, or a menu that is already frozen would copy its old
    // snapshot instead of the scene.
    auto snapshot = std::make_unique<graphic::ImageForPrerenderGraphic>(mWidth, mHeight);
    mFrozen = false;
    Draw(snapshot->surface().mGraphics.get());
    mSnapshot = std::move(snapshot);
    mFrozen = true;
}

void C2MainMenu::unfreeze() {
    mSnapshot.reset();
    mFrozen = false;
}

void C2MainMenu::openSubScreen(Kit::Widget* screen) {
    if (screen == nullptr || mApp == nullptr) return;
    tb::startMenuOpener(mApp, screen, mApp->GetWidgetManager(), true);
}

void C2MainMenu::ButtonDepress(int id) {
    if (id != kPlay && id != kExit && id != kPlayers)
        if (ISpyButton* button = findButton(id)) button->mouseLeave();
    switch (id) {
    case kPlay:
        if (mApp != nullptr) mApp->startNewGame();
        break;
    case kOptions: {
        auto* options = new OptionsDialog("interface/options.xml", mApp);
        options->createControls();
        options->Resize(mX, mY, mWidth, mHeight);
        // Without a manager to take the dialog nobody would own it, so it goes to the deferred
        // deletion.
        if (mApp != nullptr && mApp->GetWidgetManager() != nullptr)
            mApp->GetWidgetManager()->AddWidget(options);
        else
            boards::deleteWidgetLater(options);
        break;
    }
    case kExit: {
        auto* box = new ConfirmDialog(mApp, "interface/confirm_exit.xml", this, false);
        box->Resize(mX, mY, mWidth, mHeight);
        if (mApp != nullptr && mApp->GetWidgetManager() != nullptr)
            mApp->GetWidgetManager()->AddWidget(box);
        else
            boards::deleteWidgetLater(box);
        break;
    }
    case kPlayers: {
        // This dialog becomes a child of the menu, while options and exit go to the manager, so
        // this class's RemoveWidget sees it close. A press while it is open does nothing.
        if (mPlayersDialog != nullptr) break;
        auto* players = new SelectPlayerDialog(mApp, "interface/players.xml");
        players->Resize(0, 0, mWidth, mHeight);
        mPlayersDialog = players;
        AddWidget(players);
        break;
    }
    case kExtras:
        if (ISpyButton* extras = findButton(kExtras)) extras->setDisabled(true);
        runObjectFunction("monstr_shadow3", "start_extras");
        // Outlives this object: the next menu calls showExtrasAtOnce instead of waiting for the
        // scene's flags.
        extrasStarted = true;
        break;
    case kCredits:
        freeze();
        if (mCredits) openSubScreen(mCredits.get());
        break;
    case kMovies:
        if (mMovieList) {
            mMovieList->beforeOpen();
            openSubScreen(mMovieList.get());
        }
        break;
    case kWebCam:
        if (mWebCam) {
            mWebCam->beforeOpen();
            openSubScreen(mWebCam.get());
        }
        break;
    case kMinigames:
        if (mMiniGames) openSubScreen(mMiniGames.get());
        break;
    case kTopSecret:
        if (mTopSecret) openSubScreen(mTopSecret.get());
        break;
    default:
        break;
    }
}

// --- the application's side ----------------------------------------------------------------------

void MainMenuBoardOperations::setSkipSceneFlag(Kit::Widget* widget, bool on) {
    if (auto* menu = dynamic_cast<C2MainMenu*>(widget)) menu->setSkipSceneFlag(on);
}

void MainMenuBoardOperations::pressMainMenuButton(Kit::Widget* widget, int id) {
    if (auto* menu = dynamic_cast<C2MainMenu*>(widget)) menu->ButtonDepress(id);
}

namespace tb {

std::unique_ptr<BoardInterface> createMainMenu(const BoardRequest& request) {
    auto menu = std::make_unique<C2MainMenu>(boards::gameApp());
    menu->loadLevel(request.record.xml_cfg_path);
    menu->setLevelDescription(request.record);
    return menu;
}

void registerMenuWindows() {
    C2InterfaceElements::setExtraPageCreator(
        [](C2InterfaceElements::ExtraPageKind kind, const std::string& levelFile,
           const std::string& interfaceFile) -> std::unique_ptr<Kit::Widget> {
            BaseApp* app = boards::gameApp();
            if (kind == C2InterfaceElements::ExtraPageKind::WebCam) {
                auto page = std::make_unique<WebCam>(app, std::string(), levelFile, interfaceFile);
                page->loadWindow(levelFile, interfaceFile);
                return page;
            }
            auto page = std::make_unique<TopSecret>(app, std::string(), levelFile, interfaceFile);
            page->loadWindow(levelFile, interfaceFile);
            return page;
        });
    c2ISpyBoardSeams().openPage = [](BaseApp* app, Kit::Widget* page, const std::string& levelName) {
        if (page == nullptr) return;
        // A TbMenuSubWindow restarts on the given level even when it is already on screen; the
        // opener is started only for a page that has no parent yet.
        if (auto* window = dynamic_cast<TbMenuSubWindow*>(page)) window->restartLevel(levelName);
        if (page->mParent != nullptr) return; // already shown
        tb::startMenuOpener(app, page, app != nullptr ? app->GetWidgetManager() : nullptr, true);
    };
}

} // namespace tb
