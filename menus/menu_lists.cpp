/*
 * Runs the two replay lists as menu windows that share one pattern. Loading turns the meta file's
 * entries into records tied to scene buttons the base class has already built, refresh sets each
 * button's disabled state from the active profile, and ButtonDepress looks the pressed id up in
 * the records and starts what it names. MouseDown filters presses before the base sees them, for
 * locked buttons and for points outside the scene. Loading must therefore come before refresh, and
 * refresh must run again whenever the profile or its progress changes. A started movie stays
 * linked to its list until it ends or the list is destroyed.
 */
#include "menus/menu_lists.h"

#include "base/data_number.h"
#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/sound/music_player.h"
#include "game/tb_app.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_button.h"
#include "menus/dialogs/confirm_dialog.h"
#include "scene/level.h"

namespace {

// Both lists test this id before they look through their entries, so an entry whose button had id
// 100 would close the window instead of starting anything.
constexpr int kCloseButton = 100;
// The main menu's level name: the hub, which no player completes.
constexpr const char* kHubLevel = "Main Menu";

// A locked entry pressed says why nothing opens: the player learns the entry opens later.
constexpr const char* kLockedText = "EXTRAS_LOCKED";

// True (and the locked message shown) when the point is on a locked entry of the window.
bool sayLockedAt(const ISpyButtonContainer& window, int x, int y) {
    // The window's whole button container is searched, so a disabled scene button counts even if
    // no list entry uses it. A button with no shown layer has no bounds to test and is passed
    // over.
    for (const std::unique_ptr<ISpyButton>& button : window.buttons()) {
        if (button == nullptr || !button->isDisabled() || button->shownLayer() == nullptr) continue;
        // The hit area is the layer's full bounding rectangle, so a point in an empty corner of
        // the picture counts as on the button.
        const Kit::Rect r = button->shownLayer()->getBounds();
        if (!r.Contains(x, y)) continue;
        if (BaseApp* app = boards::gameApp()) {
            // Without a text table the key itself is shown, so the box is never left without a
            // message.
            const std::string text = app->texts ? app->texts->getText(kLockedText) : std::string(kLockedText);
            showMessageDialog(*app, text, std::string());
        }
        // The press counts as handled even when there is no application to show the box, so
        // callers stop there either way.
        return true;
    }
    return false;
}

// Null when the application, its profile store or an active profile is missing; callers treat that
// as nothing completed.
GameProfile* activeProfile() {
    BaseApp* app = boards::gameApp();
    GameProfiles* profiles = app != nullptr ? app->getProfiles() : nullptr;
    return profiles != nullptr ? profiles->getActive() : nullptr;
}

// An empty level name is never completed, which keeps entries with missing attributes locked.
bool completedByActive(const std::string& level) {
    GameProfile* profile = activeProfile();
    return profile != nullptr && !level.empty() && profile->isLevelCompleted(level);
}

} // namespace

// --- mini-games ---------------------------------------------------------------------------------

MinigamesLevel::MinigamesLevel(BaseApp* app, const std::string& name, const std::string& levelPath,
                               const std::string& interfacePath)
    : tb::TbMenuSubWindow(app, name, levelPath, interfacePath) {
    makeDimmer(Kit::Color(0, 0, 0, 128));
}

void MinigamesLevel::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                       const XmlDocument& config) {
    // The base call comes first because it creates the scene buttons that sceneButton searches
    // below; before it every entry would be skipped.
    tb::TbMenuSubWindow::loadLevelSettings(type, meta, config);
    for (XmlNode element = meta.child("Minigame"); element.isValid(); element.next()) {
        MinigameEntry entry;
        const int id = element.child("Button").getInt("id");
        entry.button = sceneButton(id, "a mini-game entry");
        entry.checkId = element.getString("check_id");
        entry.miniGameName = element.getString("minigame_name");
        // Only entries with a button are stored, which is why refresh and ButtonDepress use
        // entry.button without a null test.
        if (entry.button == nullptr) continue;
        // Such an entry stays locked for every player: "check_id" names the level whose end
        // unlocks it, and nobody ends the main menu.
        const std::string named = "mini-game entry " + std::to_string(element.index()) + " (button " +
                                  std::to_string(id) + ") in \"" + element.fileName() + "\"";
        if (entry.checkId.empty() || entry.miniGameName.empty())
            Kit::LogDataProblem(named + " has no " +
                                (entry.checkId.empty() ? "\"check_id\"" : "\"minigame_name\"") +
                                ": it stays locked");
        else if (entry.checkId == kHubLevel)
            Kit::LogDataProblem(named + ": \"check_id\" names \"" + entry.checkId +
                                "\", which no player completes: it stays locked");
        // Incomplete entries are kept as well, so that refresh goes on disabling their buttons.
        mEntries.push_back(std::move(entry));
    }
}

void MinigamesLevel::refresh() {
    BaseApp* app = boards::gameApp();
    // A cheat replaces only the completion test. With a check_id but no minigame_name, named is
    // false and the entry stays disabled even with the cheat on.
    const bool cheat = app != nullptr && app->cheatWord != 0;
    for (MinigameEntry& entry : mEntries) {
        const bool named = !entry.checkId.empty() && !entry.miniGameName.empty();
        const bool unlocked = named && (completedByActive(entry.checkId) || cheat);
        entry.button->setDisabled(!unlocked);
    }
}

void MinigamesLevel::ButtonDepress(int id) {
    if (id == kCloseButton) {
        close();
        return;
    }
    for (const MinigameEntry& entry : mEntries) {
        if (entry.button->getId() != id) continue;
        // Remembered in the window, so selectedMiniGame still gives the last choice after the
        // press has been handled.
        mSelectedMiniGame = entry.miniGameName;
        if (mSelectedMiniGame.empty()) {
            close();
            return;
        }
        // The check_id is looked up by mini-game name, not taken from the pressed entry. If two
        // entries name the same mini-game, the first in file order supplies it.
        std::string checkId;
        for (const MinigameEntry& other : mEntries)
            if (other.miniGameName == mSelectedMiniGame) {
                checkId = other.checkId;
                break;
            }
        if (auto* app = dynamic_cast<TbApp*>(boards::gameApp())) {
            // Set before the start call, so the way back is already known when the mini-game
            // begins. With an application that is not a TbApp, the press only records the
            // selection.
            app->returnLevel = "Minigames Board";
            app->startLevelWithReturn(mSelectedMiniGame, checkId);
        }
        return;
    }
}

void MinigamesLevel::MouseDown(int x, int y, int signedClickCount) {
    // Tested first, so a press on a locked entry neither closes the window nor reaches the
    // buttons.
    if (signedClickCount > 0 && sayLockedAt(*this, x, y)) return;
    ispy::Level* level = ISpyBaseBoard::getLevel();
    // No layer under the point means the press fell outside the scene's artwork, which dismisses
    // the window.
    if (level != nullptr && level->layerAt(x, y) == nullptr) close();
    tb::TbMenuSubWindow::MouseDown(x, y, signedClickCount);
}

// --- movies -------------------------------------------------------------------------------------

MovieList::MovieList(BaseApp* app, const std::string& name, const std::string& levelPath,
                     const std::string& interfacePath)
    : tb::TbMenuSubWindow(app, name, levelPath, interfacePath) {
    makeDimmer(Kit::Color(0, 0, 0, 128));
}

MovieList::~MovieList() {
    if (mPlayingMovie != nullptr) {
        // The listener goes first, so the movie cannot report its end to a list that is being
        // destroyed.
        mPlayingMovie->setFinishListener(nullptr);
        if (mPlayingMovie->mParent != nullptr) mPlayingMovie->mParent->RemoveWidget(mPlayingMovie);
        if (BaseApp* app = boards::gameApp()) app->SafeDeleteWidget(mPlayingMovie);
        mPlayingMovie = nullptr;
    }
}

void MovieList::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                  const XmlDocument& config) {
    tb::TbMenuSubWindow::loadLevelSettings(type, meta, config);
    for (XmlNode element = meta.child("MovieList").child("Movie"); element.isValid(); element.next()) {
        MovieEntry entry;
        entry.buttonId = element.getInt("btnId");
        entry.level = element.getString("level");
        // The presence of the attribute decides, not its content: with level "m1" and no
        // levelToPass the entry waits for "m1", while an empty levelToPass stays empty and keeps
        // it locked.
        entry.levelToPass =
            element.hasAttribute("levelToPass") ? element.getString("levelToPass") : entry.level;
        // The record holds the id rather than the button, so refresh finds the button again each
        // time.
        if (sceneButton(entry.buttonId, "a movie entry") == nullptr) continue;
        // Without a movie the entry has nothing to play and, without "levelToPass", nothing
        // unlocks it either.
        if (entry.level.empty())
            Kit::LogDataProblem("movie entry " + std::to_string(element.index()) + " (button " +
                                std::to_string(entry.buttonId) + ") in \"" + element.fileName() +
                                "\" has no \"level\": it plays nothing");
        mMovies.push_back(std::move(entry));
    }
}

void MovieList::refresh() {
    // Completion alone unlocks a movie; the cheat that opens mini-games is not consulted here.
    for (const MovieEntry& entry : mMovies)
        if (ISpyButton* button = findButton(entry.buttonId))
            button->setDisabled(!completedByActive(entry.levelToPass));
}

void MovieList::ButtonDepress(int id) {
    if (id == kCloseButton) {
        // close takes the picture for the fade at once, so the button has to drop its hover state
        // before that call.
        if (ISpyButton* button = findButton(kCloseButton)) button->mouseLeave();
        close();
        return;
    }
    if (findButton(id) == nullptr) return;
    std::string level;
    for (const MovieEntry& entry : mMovies)
        if (entry.buttonId == id) {
            level = entry.level;
            break;
        }
    BaseApp* app = boards::gameApp();
    LevelFactory* factory = app != nullptr ? app->getLevelFactory() : nullptr;
    // One movie at a time: while mPlayingMovie is set, further presses are ignored.
    if (factory == nullptr || mPlayingMovie != nullptr) return;
    std::unique_ptr<BoardInterface> board = factory->createLevel(level);
    auto* movie = dynamic_cast<MovieBoardEx*>(board.get());
    if (movie == nullptr) return; // another kind of board is deleted here
    (void)board.release();
    // From here the list tracks the movie by a plain pointer, and movieFinished or the destructor
    // must pass it to SafeDeleteWidget.
    mPlayingMovie = movie;
    movie->setFinishListener(this);
    movie->Resize(0, 0, app->GetWidth(), app->GetHeight());
    if (Kit::WidgetManager* manager = app->GetWidgetManager()) {
        manager->AddWidget(movie);
        manager->BringToFront(movie);
    }
    if (app->musicPlayer) app->musicPlayer->playLevelMusic(std::string());
}

void MovieList::MouseDown(int x, int y, int signedClickCount) {
    if (signedClickCount > 0 && sayLockedAt(*this, x, y)) return;
    ispy::Interface* scene = getInterface();
    ispy::Level* level = ISpyBaseBoard::getLevel();
    // While a sublocation is open, a press outside the layers does not close the list; only with
    // none open does it count as leaving.
    if ((scene == nullptr || scene->currentSublocation().empty()) && level != nullptr &&
        level->layerAt(x, y) == nullptr)
        close();
    tb::TbMenuSubWindow::MouseDown(x, y, signedClickCount);
}

void MovieList::movieFinished(MovieBoardEx* board) {
    if (board == nullptr || board != mPlayingMovie) return;
    // Cleared before anything else, so the list's destructor cannot remove and delete the same
    // board again.
    mPlayingMovie = nullptr;
    BaseApp* app = boards::gameApp();
    if (board->mParent != nullptr) board->mParent->RemoveWidget(board);
    if (app == nullptr) return;
    // Deletion is deferred because the board may still be inside the call that reported its end.
    app->SafeDeleteWidget(board);
    if (Kit::WidgetManager* manager = app->GetWidgetManager()) manager->SetFocus(this);
    if (app->musicPlayer && app->getLevelFactory() != nullptr)
        app->musicPlayer->playLevelMusic(app->getLevelFactory()->getLevelMusic("Main Menu"));
}
