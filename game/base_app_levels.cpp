// BaseApp's level switching: every screen is reached by a level name. A level is shown at once
// (built on the main thread or handed over by the loader), or a loading screen waits over the
// old board while the loader builds it; after a level is shown, the next one of the story chain
// is preloaded in the background. Main thread only; the loader is read only through its own
// queries.

#include "game/base_app.h"

#include "base/string_utils.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/statistics.h"
#include "game/texts.h"

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"

#include <algorithm>
#include <optional>
#include <vector>

bool BaseApp::isPetLevel(const std::string& name) {
    return name.size() > 5 && name.compare(5, 16, "Tamagochi_Animal") == 0;
}

std::string BaseApp::skipPetLevels(std::string name) {
    if (!petFeatureOff || !levelFactory) return name;
    // A chain of pet levels that loops back on itself ends after as many steps as there are
    // levels.
    for (std::size_t steps = 0; isPetLevel(name) && steps <= levelFactory->records().size(); ++steps) {
        if (GameProfile* active = profiles ? profiles->getActive() : nullptr)
            active->setLevelCompleted(name, true);
        saveActiveProfile();
        name = levelFactory->getLevelAfter(name);
    }
    return isPetLevel(name) ? std::string() : name;
}

void BaseApp::showMainMenu() {
    if (BoardInterface* board = getCurrentBoard()) board->statsParams().set(3, 4);
    if (levelLoader && levelLoader->isFinished() && levelLoader->getLevelName() == "Main Menu" &&
        levelLoader->getResult() != nullptr) {
        loadLevelNow("Main Menu", 0, levelLoader->stop());
        return;
    }
    if (levelFactory && levelFactory->findLevel("Main Menu") != nullptr)
        goToLevel("Main Menu", 0);
    else
        setCurrentWidget(createLevelMenuBoard());
}

void BaseApp::goToLevel(const std::string& name, std::uint8_t option) {
    saveActiveProfile();
    const std::string previous = requestedLevelName;
    const bool cameFromMovie = Kit::StringContains(previous, "MOVIE");
    requestedLevelName = name;
    if (name == "Survey") {
        if (std::unique_ptr<Kit::Widget> survey =
                wiring.createSurveyBoard ? wiring.createSurveyBoard(*this) : nullptr) {
            setCurrentWidget(std::move(survey));
            return;
        }
        loadLevelNow(name, option, nullptr);
        return;
    }
    if (name == "Main Menu" || Kit::StringContains(name, "MOVIE"))
        loadLevelNow(name, option, nullptr);
    else if ((levelFactory && levelFactory->isSuccessor(previous, name)) || previous == "Main Menu")
        switchLevel(name, option, cameFromMovie);
    else if (previous == name)
        loadLevelNow(name, option, nullptr);
    else
        loadLevelWithLoadingScreen(name, option, cameFromMovie);
}

void BaseApp::switchLevel(const std::string& name, std::uint8_t option, bool cameFromMovie) {
    loadLevelWithLoadingScreen(name, option, cameFromMovie);
}

void BaseApp::loadLevelWithLoadingScreen(const std::string& name, std::uint8_t option, bool cameFromMovie) {
    if (!levelLoader) {
        loadLevelNow(name, option, nullptr);
        return;
    }
    if (levelLoader->isFinished() && levelLoader->getLevelName() == name &&
        levelLoader->getResult() != nullptr) {
        const std::uint8_t loadedOption = levelLoader->getOption();
        loadLevelNow(name, loadedOption, levelLoader->stop());
        return;
    }
    // A load of this level still running is left to finish. A load of another level still
    // running (a preload, say) is replaced: the loading screen hands over whatever the loader
    // holds, which must be the level asked for.
    const bool running = !levelLoader->isFinished();
    if (running && levelLoader->getLevelName() == name) {
        levelLoader->setThreadPriority(1);
    } else if (!levelLoader->start(name, option, 1, 1.0f)) {
        // A name the loader refuses has nothing to wait for.
        loadLevelNow(name, option, nullptr);
        return;
    }
    std::unique_ptr<Kit::Widget> screen =
        wiring.createLoadingBoard ? wiring.createLoadingBoard(*this, cameFromMovie) : nullptr;
    if (!screen) {
        // Nothing to wait behind: the level is shown at once.
        loadLevelNow(name, option, nullptr);
        return;
    }
    dropLoadingScreen();
    loadingScreen = screen.release();
    loadingScreen->Resize(0, 0, mWidth, mHeight);
    if (Kit::WidgetManager* tree = GetWidgetManager()) {
        tree->AddWidget(loadingScreen);
        if (running) tree->BringToFront(loadingScreen);
    }
}

void BaseApp::dropLoadingScreen() {
    if (loadingScreen == nullptr) return;
    if (Kit::WidgetManager* tree = GetWidgetManager()) tree->RemoveWidget(loadingScreen);
    SafeDeleteWidget(loadingScreen);
    loadingScreen = nullptr;
}

void BaseApp::adoptTreeOwnedWidget(Kit::Widget* widget) {
    if (widget != nullptr &&
        std::find(mTreeOwnedWidgets.begin(), mTreeOwnedWidgets.end(), widget) == mTreeOwnedWidgets.end())
        mTreeOwnedWidgets.push_back(widget);
}

void BaseApp::forgetTreeOwnedWidget(Kit::Widget* widget) {
    mTreeOwnedWidgets.erase(std::remove(mTreeOwnedWidgets.begin(), mTreeOwnedWidgets.end(), widget),
                            mTreeOwnedWidgets.end());
}

void BaseApp::dropTreeOwnedWidgets() {
    // A copy to walk: the list changes only when a widget is deleted, which the safe delete
    // does later, but nothing here should rely on that.
    const std::vector<Kit::Widget*> widgets = mTreeOwnedWidgets;
    for (Kit::Widget* widget : widgets) {
        // Out of the tree it has already gone to the safe delete (or is owned elsewhere for now).
        if (widget->mWidgetManager == nullptr) continue;
        if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
        SafeDeleteWidget(widget);
    }
}

void BaseApp::loadLevelNow(const std::string& name, std::uint8_t option,
                           std::unique_ptr<BoardInterface> board) {
    const std::string music = levelFactory ? levelFactory->getLevelMusic(name) : std::string();
    if (musicPlayer) musicPlayer->stopLevelMusic(music);
    if (cursors) cursors->resetAttachedItem();
    dropLoadingScreen();
    if (!board && levelFactory) board = levelFactory->createLevel(name);
    if (!board) {
        // A level whose files are missing or damaged is refused, and the player stays on the
        // level they came from; with none shown yet the fallbacks below take over.
        if (refuseLevel(name) && currentWidget != nullptr && !currentLevelName.empty()) {
            requestedLevelName = currentLevelName;
            if (musicPlayer && levelFactory)
                musicPlayer->playLevelMusic(levelFactory->getLevelMusic(currentLevelName));
            return;
        }
        // The main menu itself failing must not ask for the main menu again (which would load
        // and fail for ever).
        if (developerMode || name == "Main Menu")
            setCurrentWidget(createLevelMenuBoard());
        else
            showMainMenu();
        return;
    }
    if (musicPlayer) musicPlayer->playLevelMusic(music);
    if (statistics) {
        // The board being replaced is deleted later: its record goes first.
        if (wiring.boardOperations) wiring.boardOperations->reportStatistics(currentWidget);
        statistics->levelStarted(name);
    }
    if (levelFactory) {
        levelFactory->setLevelOption(name, option);
        levelFactory->currentLevel = name;
    }
    setCurrentWidget(takeBoardWidget(std::move(board)));
    currentLevelName = name;
    // The level shown is the level last asked for, also when it was shown without a level change
    // (the pet's first cut-scene hands the next level over itself): the next change starts from
    // it, with its transition and the journal.
    requestedLevelName = name;
    loadLevelState();
    if (levelLoader) (void)levelLoader->stop();
    preloadNextLevel();
}

bool BaseApp::refuseLevel(const std::string& name) {
    const std::string failure = levelFactory ? levelFactory->loadFailure(name) : std::string();
    if (failure.empty()) return false;
    MsgBox("The level \"" + name + "\" cannot be played: " + failure + ".", kLevelNotLoadedCaption,
           0x30); // the warning icon
    return true;
}

void BaseApp::loadLevelImmediately(const std::string& name) {
    const std::string music = levelFactory ? levelFactory->getLevelMusic(name) : std::string();
    if (musicPlayer) musicPlayer->stopLevelMusic(music);
    if (cursors) cursors->resetAttachedItem();
    requestedLevelName = name;
    std::unique_ptr<BoardInterface> board = levelFactory ? levelFactory->createLevel(name) : nullptr;
    if (!board) {
        (void)refuseLevel(name);
        return;
    }
    levelFactory->currentLevel = name;
    if (musicPlayer) musicPlayer->playLevelMusic(music);
    setCurrentWidget(takeBoardWidget(std::move(board)));
    currentLevelName = name;
    loadLevelState();
}

void BaseApp::preloadNextLevel() {
    if (developerMode || !levelFactory || !levelLoader) return;
    const LevelRecord* record = levelFactory->findLevel(currentLevelName);
    if (record == nullptr) return;
    if (!record->level_after.empty()) {
        if (record->type == "Movie")
            (void)levelLoader->start(record->level_after, record->option, 3, 0.0f);
        else if (record->level_after != "Survey")
            (void)levelLoader->start(record->level_after, record->option, 1, 20.0f);
    } else if (!record->next_part.empty()) {
        (void)levelLoader->start(record->next_part, record->option, 1, 20.0f);
    }
}

void BaseApp::completeCurrentLevel() {
    // Won: played again, the level starts afresh.
    discardLevelState();
    if (GameProfile* active = profiles ? profiles->getActive() : nullptr)
        active->setLevelCompleted(currentLevelName, true);
    saveActiveProfile();
    // The level is won from here on, as the profile now says: its statistics record says so
    // too, also when the run ends before the level is left (a quit during its closing line),
    // which would otherwise leave the "result" of a level never finished.
    if (BoardInterface* board = getCurrentBoard()) board->statsParams().set(3, 1);
}

void BaseApp::levelFinished() {
    completeCurrentLevel();
    if (!returnLevel.empty()) {
        goToLevel(returnLevel, 0);
        return;
    }
    if (developerMode) {
        setCurrentWidget(createLevelMenuBoard());
        return;
    }
    const LevelRecord* record = levelFactory ? levelFactory->findLevel(currentLevelName) : nullptr;
    if (record == nullptr) {
        goToLevel(hubLevel, 0);
        return;
    }
    // Copies: the request may change the record's option.
    const LevelRecord current = *record;
    if (current.level_after.empty()) {
        if (!current.next_part.empty())
            goToLevel(current.next_part, current.option);
        else
            goToLevel(hubLevel, 0);
    } else if (current.type == "Movie" && current.option != 0) {
        goToLevel("LEVEL MAP", 0);
    } else {
        goToLevel(current.level_after, current.option);
    }
}

void BaseApp::startNewGame() {
    GameProfile* active = profiles ? profiles->getActive() : nullptr;
    if (active != nullptr && active->isLevelCompleted("START_INTRO"))
        returnToLevelMap();
    else
        goToLevel("START_INTRO", 0);
}

void BaseApp::goToLevelMap() {
    if (developerMode)
        setCurrentWidget(createLevelMenuBoard());
    else
        goToLevel("LEVEL MAP", 0);
}

void BaseApp::returnToLevelMap() {
    goToLevelMap();
}

void BaseApp::goToFtRoom() {
    goToLevel("FT_ROOM", 0);
}

void BaseApp::showMinigamesBoard() {
    goToLevel("Minigames Board", 0);
}

void BaseApp::restartCurrentLevel() {
    // On purpose: the state the in-game menu saved before asking does not come back.
    discardLevelState();
    goToLevel(currentLevelName, 0);
}

// --- saved level state -----------------------------------------------------------------------------

std::string BaseApp::levelStatePath() {
    if (getCurrentBoard() == nullptr || !levelFactory || !profiles) return {};
    const LevelRecord* record = levelFactory->findLevel(currentLevelName);
    GameProfile* active = profiles->getActive();
    const std::string folder = profiles->getFolder();
    if (record == nullptr || active == nullptr || folder.empty()) return {};
    // Every level the factory builds on its hidden-object board keeps its state, whatever its
    // type says beside "C2ISpy"; the plain type "ISpy" keeps its place.
    const std::optional<LevelFactory::SlotRow> row = levelFactory->slotOf(record->type);
    if (record->type != "ISpy" && !(row && row->slot == BoardSlot::ISpy)) return {};
    // Both parts come from outside the program (a typed name, the level list): ".." in either
    // would reach files outside the profiles folder, and saving creates the folders on the way.
    std::string path = folder + active->playerName + "/" + record->xml_cfg_path;
    if (!platform::IsInsideFolder(folder, path)) {
        LogToFile("Level state path leaves the profiles folder, skipped: " + path);
        return {};
    }
    return path;
}

void BaseApp::prepareLeaveQuestion() {
    const bool kept = saveLevelState();
    if (texts && texts->hasText("CONFIRM_PROGRESS_KEPT") && texts->hasText("CONFIRM_PROGRESS_AFRESH"))
        texts->setText("CONFIRM_PROGRESS",
                       *texts->findText(kept ? "CONFIRM_PROGRESS_KEPT" : "CONFIRM_PROGRESS_AFRESH"));
}

bool BaseApp::saveLevelState() {
    // Only the level installed last, while its own board is shown: a board shown over it
    // (the exit screen) is not that level.
    if (currentWidget == nullptr || currentWidget != levelStateWidget) return false;
    // A completed level starts afresh when played again, and a replay (a return level) is
    // not the player's progress.
    GameProfile* active = profiles ? profiles->getActive() : nullptr;
    if (!returnLevel.empty() || (active != nullptr && active->isLevelCompleted(currentLevelName)))
        return false;
    const std::string path = levelStatePath();
    if (path.empty()) return false;
    // The state names the profile's key: the key is in the profile's file first, or the state
    // would be refused at the next start.
    if (active != nullptr && !active->stateKeyStored) saveActiveProfile();
    const std::string normal = platform::NormalizePath(path);
    if (const std::size_t slash = normal.rfind('/'); slash != std::string::npos)
        (void)platform::CreateFolderTree(normal.substr(0, slash));
    getCurrentBoard()->saveState(path);
    // A scene that cannot be kept (an item taken, what no archive holds) removes its file.
    return platform::FileExists(path);
}

void BaseApp::loadLevelState() {
    const std::string path = levelStatePath();
    if (path.empty()) return;
    levelStateWidget = currentWidget;
    // A replay starts afresh and leaves the story's saved state alone.
    if (!returnLevel.empty()) return;
    // A level the profile has completed starts afresh: a state of it is left over from before.
    GameProfile* active = profiles ? profiles->getActive() : nullptr;
    if (active != nullptr && active->isLevelCompleted(currentLevelName)) {
        if (platform::PathExists(path)) {
            discardLevelState();
            LogToFile("Level state of a completed level not loaded, removed: " + path);
        }
        return;
    }
    // The file stays while the level plays: however the run ends (a crash, a power cut), the
    // finds it brought come back. A newer state replaces it; completing or restarting the level
    // removes it; a file that did not load has been moved aside by the board.
    getCurrentBoard()->loadState(path);
}

std::string BaseApp::levelStateOwner() {
    GameProfile* active = profiles ? profiles->getActive() : nullptr;
    return active != nullptr ? active->stateKey : std::string();
}

void BaseApp::discardLevelState() {
    const std::string path = levelStatePath();
    if (!path.empty() && platform::FileExists(path)) (void)platform::DeleteFile(path);
}
