// TbApp's level switching: the game's own rules on top of BaseApp's. A step along the story
// chain plays the brush-away transition, then the journal waits for the loader; an unrelated
// level waits behind the loading screen; movies and a few fixed names are shown at once; pet
// levels are stepped over while the pet feature is off.

#include "game/tb_app.h"

#include "base/string_utils.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/story_chain.h"
#include "game/texts.h"

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

namespace {

constexpr int kMinigamesButton = 155;

} // namespace

void TbApp::goToLevel(const std::string& name, std::uint8_t option) {
    changeLevel(name, option, "", false);
}

void TbApp::changeLevel(const std::string& name, std::uint8_t option, const std::string& context,
                        bool withTransition) {
    if (petFeatureOff && isPetLevel(name)) {
        changeLevel(skipPetLevels(name), option, "", true);
        return;
    }
    LogToFile("QD: Changing level to: " + name);
    saveActiveProfile();
    const std::string previous = requestedLevelName;
    const bool cameFromMovie = Kit::StringContains(previous, "MOVIE");
    requestedLevelName = name;

    if (name == "PreExitScreen") {
        loadLevelWithLoadingScreen(name, option, cameFromMovie);
    } else if (name == "Main Menu") {
        if (levelLoader->isFinished() && levelLoader->getLevelName() == "Main Menu") {
            // loadLevelNow answers a pending return level (the mini-games list) itself.
            const bool returning = !returnLevel.empty();
            loadLevelNow(name, option, levelLoader->stop());
            BoardOperations* boards = wiring.boardOperations.get();
            if (boards != nullptr && currentWidget != nullptr) {
                boards->setSkipSceneFlag(currentWidget, true);
                if (!returning && Kit::StringContains(context, "minigames"))
                    boards->pressMainMenuButton(currentWidget, kMinigamesButton);
            } else {
                returnLevel.clear();
            }
        } else {
            (void)levelLoader->start("Main Menu", option, 5, 2.0f);
            loadLevelWithLoadingScreen(name, option, cameFromMovie);
        }
    } else if (Kit::StringContains(name, "MOVIE")) {
        loadLevelNow(name, option, nullptr);
    } else if (name == "Minigames Board") {
        changeLevel("Main Menu", 0, "minigames", false);
    } else if ((levelFactory && levelFactory->isSuccessor(previous, name)) || withTransition ||
               previous == "Main Menu") {
        // Leaving the first story level with the pet feature on, the pet's first cut-scene (which
        // the level's script starts through the interface's pet hooks) takes over and shows the
        // level loaded here when it ends; no transition plays.
        if (previous == "(01)_Tollamberine_01_Fruits" && !petFeatureOff) {
            if (!developerMode) {
                if (sfxSystem) sfxSystem->stopAll();
                if (levelLoader->isFinished() && levelLoader->getLevelName() != name)
                    (void)levelLoader->start(name, option, 5, 1.0f);
            }
        } else {
            startTransition(name, option, cameFromMovie);
        }
    } else if (previous == name) {
        loadLevelNow(name, option, nullptr);
    } else {
        loadLevelWithLoadingScreen(name, option, cameFromMovie);
    }
    LogToFile("QD: Level changed");
}

void TbApp::startTransition(const std::string& name, std::uint8_t option, bool cameFromMovie) {
    std::unique_ptr<LevelTransition> created =
        wiring.createTransition ? wiring.createTransition(kTransitionFile, {}) : nullptr;
    if (!created || created->widget() == nullptr) {
        // No transition file, or one that could never finish: the level changes at once
        // instead of waiting for a report that never comes.
        if (journal) journal->setLoading(true);
        switchLevel(name, option, cameFromMovie);
        return;
    }
    endTransition();
    transition = std::move(created);
    transition->setTarget(name, option, cameFromMovie);
    transition->start();
    if (Kit::WidgetManager* tree = GetWidgetManager()) tree->AddWidget(transition->widget());
}

void TbApp::endTransition() {
    if (!transition) return;
    // The widget is the transition; it may be in its own update (a finished handler).
    Kit::Widget* widget = transition->widget();
    if (Kit::WidgetManager* tree = GetWidgetManager()) tree->RemoveWidget(widget);
    (void)transition.release();
    SafeDeleteWidget(widget);
}

void TbApp::abandonLevelChange() {
    endTransition();
    dropLoadingScreen();
    if (journal) {
        journal->setLoadingIndicator(false);
        journal->setLoading(false);
    }
    journalShown = false;
    (void)levelLoader->stop();
}

void TbApp::onTransitionFinished() {
    if (!transition) return;
    if (journal) journal->setLoading(true);
    // Copies: switching may end the transition.
    const std::string name = transition->levelName();
    const std::uint8_t option = transition->option();
    const bool cameFromMovie = transition->cameFromMovie();
    switchLevel(name, option, cameFromMovie);
    endTransition();
    LogToFile("QD: Transition effect finished");
}

void TbApp::switchLevel(const std::string& name, std::uint8_t option, bool cameFromMovie) {
    if (name == "Minigames Board" || name == "Survey") {
        loadLevelNow(name, option, nullptr);
        return;
    }
    if (sfxSystem) sfxSystem->stopAll();
    if (Kit::StringContains(name, "MOVIE")) {
        loadLevelNow(name, option, nullptr);
        return;
    }
    // A load of this level (its preload, say) is left to finish; a finished or running load of
    // another level is replaced, or the waiting screen would hand that level over.
    if (levelLoader->getLevelName() != name && !levelLoader->start(name, option, 5, 3.0f)) {
        loadLevelNow(name, option, nullptr);
        return;
    }
    if (journal && journal->open()) {
        journal->setLoadingIndicator(true);
        journalShown = true;
        return;
    }
    // No journal to wait in: the loading screen waits instead.
    loadLevelWithLoadingScreen(name, option, cameFromMovie);
}

void TbApp::loadLevelWithLoadingScreen(const std::string& name, std::uint8_t option, bool cameFromMovie) {
    if (name == "Minigames Board" || name == "Survey" || Kit::StringContains(name, "MOVIE"))
        loadLevelNow(name, option, nullptr);
    else
        BaseApp::loadLevelWithLoadingScreen(name, option, cameFromMovie);
}

void TbApp::loadLevelNow(const std::string& name, std::uint8_t option,
                         std::unique_ptr<BoardInterface> board) {
    const std::string shown =
        levelFactory && levelFactory->findLevel(name) != nullptr ? name : std::string("Main Menu");
    if (journal) {
        journal->setLoadingIndicator(false);
        journal->setLoading(false);
    }
    journalShown = false;
    endTransition();
    if (!board && levelLoader->isFinished() && levelLoader->getLevelName() == shown)
        board = levelLoader->stop();
    BaseApp::loadLevelNow(shown, option, std::move(board));
    // A main menu shown while a return level is pending (a mini-game started from the
    // mini-games list has ended) opens that list again, whether the menu was preloaded or had
    // to be loaded behind the loading screen.
    if (shown == "Main Menu" && !returnLevel.empty()) {
        returnLevel.clear();
        if (BoardOperations* boards = wiring.boardOperations.get();
            boards != nullptr && currentWidget != nullptr)
            boards->pressMainMenuButton(currentWidget, kMinigamesButton);
    }
}

void TbApp::startLevelWithReturn(const std::string& name, const std::string& reported) {
    minigameReturnLevel = reported;
    loadLevelImmediately(name);
}

void TbApp::preloadNextLevel() {
    if (!nextLevelPreload || !levelFactory) return;
    const std::string next = skipPetLevels(levelFactory->getLevelAfter(requestedLevelName));
    if (Kit::StringContains(requestedLevelName, "MOVIE") || next.empty() ||
        Kit::StringContains(next, "MOVIE") || developerMode)
        return;
    const LevelRecord* record = levelFactory->findLevel(levelFactory->currentLevel);
    if (record == nullptr || record->level_after.empty()) return;
    const std::string type = record->type;
    const std::uint8_t option = record->option;
    const std::string after = skipPetLevels(record->level_after);
    if (type == "Movie")
        (void)levelLoader->start(after, option, 1, 5.0f);
    else if (after != "Survey" && !after.empty())
        (void)levelLoader->start(after, option, 1, 10.0f);
}

void TbApp::levelFinished() {
    BoardOperations* boards = wiring.boardOperations.get();
    GameProfile* active = profiles ? profiles->getActive() : nullptr;
    if (boards != nullptr && currentWidget != nullptr && active != nullptr && returnLevel.empty() &&
        boards->hasInGameInterface(currentWidget)) {
        if (const float charge = boards->hintCharge(currentWidget); charge >= 0.0f)
            active->hintProgress = charge;
    }
    BaseApp::levelFinished();
    LogToFile("QD: level finished");
}

void TbApp::startNewGame() {
    GameProfile* active = profiles ? profiles->getActive() : nullptr;
    std::string first;
    if (levelFactory)
        walkStoryChain(levelFactory->records(), [&](const std::string& name, const LevelRecord*) {
            if (active != nullptr && active->isLevelCompleted(name)) return true;
            first = name;
            return false;
        });
    if (first.empty() || first == "Main Menu") {
        const std::string text = texts ? texts->getText("PLAYER_GAME_OVER") : std::string("PLAYER_GAME_OVER");
        if (wiring.showMessageDialog)
            wiring.showMessageDialog(*this, text, "");
        else
            MsgBox(text, "", 0);
        return;
    }
    goToLevel(first, 0);
    LogToFile("QD: New game started");
}

void TbApp::returnToLevelMap() {
    returnLevel.clear();
    BaseApp::returnToLevelMap();
}
