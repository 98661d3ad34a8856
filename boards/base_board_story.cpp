// BaseBoard's dialogs, tutorial and help: the character dialogs that open and close a level,
// the tutorial and help sequences with their "seen" bookkeeping, the help-button reminder, the
// board-button actions (help, shop, progress confirmation, game menu) and the hint button.

#include "boards/base_board.h"

#include "boards/board_seam_creators.h"
#include "boards/game_menu_seam.h"
#include "boards/level_finished_effect.h"
#include "boards/minigame_interface_hint.h"
#include "boards/pause_widget.h"
#include "effects/four_state_button.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include "framework/widgets/widget_manager.h"
#include "render/fonts/image_font.h"

#include <string>

namespace {

constexpr const char* kEnd = "_END";
constexpr const char* kSkipped = "_SKIPPED";

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

GameProfile* activeProfile(BaseApp* app) {
    return app != nullptr && app->profiles ? app->profiles->getActive() : nullptr;
}

// Without an active profile tips count as enabled.
bool tipsDisabled(BaseApp* app) {
    const GameProfile* profile = activeProfile(app);
    return profile != nullptr && profile->disableTips;
}

} // namespace

// --- loading ----------------------------------------------------------------------------------

void BaseBoard::loadDialogs(const XmlDocument& document) {
    // With no "Characters" element or no creator, mDialogs is not set here, and the start and end
    // of the level then pass straight through their finished handlers.
    const XmlNode characters = document.child("Characters");
    if (!characters.isValid() || !boardSeamCreators().createDialogSequence) return;
    mDialogs = boardSeamCreators().createDialogSequence();
    if (!mDialogs) return;
    mDialogs->loadCharacters(characters);
    // Sequences written in the board XML take precedence. Only without a "Dialog" element are
    // dialogs looked up by level name, so a level "cave" asks for "cave_BEGIN" and "cave_END".
    if (const XmlNode dialog = document.child("Dialog"); dialog.isValid()) {
        for (XmlNode sequence = dialog.child("Sequence"); sequence.isValid(); sequence.next())
            mDialogs->loadSequence(sequence);
    } else {
        // The level being built is the factory's last created one (this runs in the
        // constructor, before the board learns its record).
        std::string level = mLevelName;
        if (mApp != nullptr && mApp->levelFactory) level = mApp->levelFactory->lastCreatedLevel();
        (void)mDialogs->loadDialog(level + "_BEGIN");
        (void)mDialogs->loadDialog(level + "_END");
    }
    mDialogs->setButtonsHandler(static_cast<DialogSequenceInterface::DialogButtonsHandler*>(this));
}

void BaseBoard::loadTutorials(const XmlDocument& document) {
    // Shared by both elements. A missing element or creator leaves the given player as it was, so
    // a board can have a tutorial without help, or the reverse.
    const auto readInto = [&](const char* element, std::unique_ptr<TutorialSequenceInterface>& player) {
        const XmlNode node = document.child(element);
        if (!node.isValid() || !boardSeamCreators().createTutorialSequence) return;
        player = boardSeamCreators().createTutorialSequence();
        if (!player) return;
        for (XmlNode sequence = node.child("Sequence"); sequence.isValid(); sequence.next())
            player->loadSequence(sequence);
    };
    readInto("Tutorial", mTutorial);
    readInto("Help", mHelp);
}

// --- character dialogs --------------------------------------------------------------------------

bool BaseBoard::hasStartDialog() const {
    // A first dialog whose name lacks "_END" is taken as the opening one. Otherwise the requested
    // level needs its own "_START" dialog: with "cave_END" first and "cave" requested, the answer
    // depends on finding "cave_START".
    if (!mDialogs || mDialogs->dialogCount() < 1) return false;
    if (!contains(mDialogs->dialogName(0), kEnd)) return true;
    const std::string requested = mApp != nullptr ? mApp->requestedLevelName : std::string();
    return mDialogs->findDialogIndex(requested + "_START") != -1;
}

void BaseBoard::startStartDialog() {
    // Without an opening dialog its end is reported at once, because the gameplay starts from that
    // report.
    if (!hasStartDialog()) {
        onStartDialogFinished();
        return;
    }
    // The same choice as in hasStartDialog, made again to learn which index to play.
    if (!contains(mDialogs->dialogName(0), kEnd)) {
        startCharDialog(0, &mStartDialogRedirector, 0);
        return;
    }
    const std::string requested = mApp != nullptr ? mApp->requestedLevelName : std::string();
    const int index = mDialogs->findDialogIndex(requested + "_START");
    if (index != -1)
        startCharDialog(index, &mStartDialogRedirector, 0);
    else
        onStartDialogFinished();
}

int BaseBoard::endDialogFor(int index) const {
    // "<name>_END" has a "<name>_SKIPPED" twin for a level the player skipped, whose line does
    // not praise a puzzle nobody solved; without one the usual closing dialog plays.
    if (!mDialogs || !levelSkippedByPlayer()) return index;
    const std::string name = mDialogs->dialogName(index);
    const std::size_t length = std::char_traits<char>::length(kEnd);
    // Only a name that ends in "_END" has a twin to look for: "cave_END" becomes "cave_SKIPPED",
    // while "cave_END_2" keeps its index. The size test comes first so that the subtraction can't
    // wrap around for a short name.
    if (name.size() < length || name.compare(name.size() - length, length, kEnd) != 0) return index;
    const int skipped = mDialogs->findDialogIndex(name.substr(0, name.size() - length) + kSkipped);
    return skipped != -1 ? skipped : index;
}

// Picks the closing dialog by position and name: a lone dialog, then a first one ending in "_END",
// then the second one unless it is a "_START", and last the requested level's own "_END". Each
// choice passes through endDialogFor, so a skipped level can get its variant. When nothing fits,
// onEndDialogFinished is called directly and the level is left without a dialog.
void BaseBoard::startEndDialog() {
    const int count = mDialogs ? mDialogs->dialogCount() : 0;
    bool anyEnd = false;
    // Stops at the first match. A match also proves that mDialogs exists and holds at least one
    // dialog, which the code below relies on.
    for (int i = 0; i < count && !anyEnd; ++i)
        anyEnd = contains(mDialogs->dialogName(i), kEnd);
    if (!anyEnd) {
        onEndDialogFinished();
        return;
    }
    if (count == 1) {
        startCharDialog(endDialogFor(0), &mEndDialogRedirector, 0);
        return;
    }
    const std::string first = mDialogs->dialogName(0);
    const std::size_t at = first.find(kEnd);
    // The 4 is the length of "_END" and must change with kEnd.
    const bool firstEndsWithEnd = at != std::string::npos && first.size() == at + 4;
    if (firstEndsWithEnd) {
        startCharDialog(endDialogFor(0), &mEndDialogRedirector, 0);
        return;
    }
    // At least two dialogs exist here, so index 1 is valid. For "cave_BEGIN" followed by
    // "cave_END" this plays the second.
    if (!contains(mDialogs->dialogName(1), "_START")) {
        startCharDialog(endDialogFor(1), &mEndDialogRedirector, 0);
        return;
    }
    // The second dialog is a "_START", so position no longer tells which dialog closes this level,
    // and the requested level's name decides.
    const std::string requested = mApp != nullptr ? mApp->requestedLevelName : std::string();
    const int index = mDialogs->findDialogIndex(requested + "_END");
    if (index != -1)
        startCharDialog(endDialogFor(index), &mEndDialogRedirector, 0);
    else
        onEndDialogFinished();
}

void BaseBoard::startCharDialog(int index, ToolTipSequenceHandler* handler, int mode) {
    if (!canInteract()) return;
    if (mDialogs) {
        // Mode 0 sets the first flag and mode 1 the second; another value sets neither.
        mDialogs->startDialog(this, index, handler, mode == 0, mode == 1);
        if (dialogShowing()) return;
    }
    // No player, or the dialog ended at once: the board's own handler, not the given one.
    onCharDialogFinished();
}

void BaseBoard::startCharDialogNamed(const std::string& name) {
    if (!mDialogs) return;
    // The dialog is loaded on request, so it need not be among those read with the board. An
    // unknown name gives -1 and nothing plays.
    const int index = mDialogs->loadDialog(name);
    if (index == -1) return;
    startCharDialog(index, &mCharDialogRedirector, 0);
}

void BaseBoard::onCharDialogFinished() {
    // A replayed level asks for its end dialog after any dialog that ends here. Otherwise the
    // gameplay starts, and since that happens only once, a dialog in the middle of play does not
    // restart it.
    if (replay)
        mEndDialogRequested = true;
    else
        startGameplayOnce();
}

// --- tutorial and help --------------------------------------------------------------------------

void BaseBoard::startTutorial(int index, ToolTipSequenceHandler* handler) {
    if (!canInteract()) {
        // The tutorial is put off, not dropped: the delay is set again so that it can be tried
        // once it runs out.
        mTutorialDelay = 2.0f;
        return;
    }
    if (mTutorial && !tipsDisabled(mApp) && !helpSuppressed) {
        mTutorial->startSequence(index, this, handler);
        onTutorialStarted();
        return;
    }
    // With no player, or with tips off or suppressed, the board's own finished operation runs and
    // the given handler is not called.
    onTutorialFinished();
}

void BaseBoard::startTutorialDefault(int index) {
    startTutorial(index, &mTutorialRedirector);
}

// Builds the key under which the profile remembers a help topic. For board kind "minigame",
// mini-game kind "pipes" and name "rules" it is "minigamepipesrules" when the matching sequence
// uses the subtype, and "minigamerules" otherwise. showHelp, hasHelp and resetHelpSeen all take
// their key from here, so changing its form makes topics already seen count as new.
std::string BaseBoard::fullHelpName(const std::string& name, bool* always) const {
    const int count = mHelp ? mHelp->sequenceCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (mHelp->sequenceName(i) == name && mHelp->usesSubtype(i)) {
            if (always != nullptr) *always = mHelp->isAlways(i);
            return getBoardKind() + getMinigameKind() + name;
        }
    }
    if (always != nullptr) *always = count > 0 && mHelp->isAlways(count - 1);
    return getBoardKind() + name;
}

bool BaseBoard::hasHelp(const std::string& name, bool checkSeen) {
    if (!mHelp || mHelp->findSequenceIndex(name) == -1) return false;
    // Without checkSeen only the existence of the sequence matters, and the profile is not
    // touched.
    if (!checkSeen) return true;
    const std::string full = fullHelpName(name, nullptr);
    GameProfile* profile = activeProfile(mApp);
    // With no profile to remember anything, the topic counts as unseen.
    if (profile == nullptr) return true;
    // Asking about a topic the profile has never heard of records it as unseen.
    if (profile->helpSeen.find(full) == profile->helpSeen.end()) profile->setHelpSeen(full, false);
    return !profile->isHelpSeen(full);
}

void BaseBoard::showHelp(const std::string& name, bool force) {
    if (!mHelp) return;
    bool always = false;
    const std::string full = fullHelpName(name, &always);
    GameProfile* profile = activeProfile(mApp);
    // Read before the next line marks the topic seen; in the other order every topic would look
    // already seen. An "always" sequence ignores the mark.
    const bool seen = !always && profile != nullptr && profile->isHelpSeen(full);
    if (profile != nullptr) profile->setHelpSeen(full, true);
    // The topic is chosen before onHelp, which passes only index 0 to the player. It is set for
    // the reminder too, so a later press of the help button finds it.
    mHelp->setCurrentName(name);
    if (tipsDisabled(mApp) || helpSuppressed || (seen && !force))
        showHelpReminder();
    else
        onHelp();
}

void BaseBoard::resetHelpSeen(const std::string& name) {
    if (GameProfile* profile = activeProfile(mApp)) profile->setHelpSeen(fullHelpName(name, nullptr), false);
}

FourStateButton* BaseBoard::helpButton() const {
    return mInterfaceWidget != nullptr ? mInterfaceWidget->getHelpButton() : nullptr;
}

void BaseBoard::showHelpReminder() {
    FourStateButton* button = helpButton();
    if (button == nullptr) return;
    // Particles still playing are left alone, so repeated calls don't restart the reminder.
    if (button->mParticles && !button->mParticles->isStopped()) return;
    if (dialogShowing() || mCompletionStarted) return;
    if (button->mParticles) {
        button->mParticles->restart();
        return;
    }
    if (!mHelpParticles) return;
    // The button gets its own copy, centred on it, and mHelpParticles stays as the pattern. Later
    // reminders take the branch above and restart that copy.
    button->mParticles = mHelpParticles->clone();
    button->mParticles->setPosition(static_cast<float>(button->mWidth / 2),
                                    static_cast<float>(button->mHeight / 2));
}

void BaseBoard::resetHelpReminder() {
    // The mark is a reading of the time left, not of time passed, and the wait before the next
    // reminder is measured from it.
    if (mClock != nullptr) mHelpMark = mClock->timeLeft();
    if (FourStateButton* button = helpButton(); button != nullptr && button->mParticles) {
        // Removes the particles on screen and stops new ones. The object stays on the button for
        // showHelpReminder to restart.
        button->mParticles->killParticles();
        button->mParticles->setSpawnCount(0);
    }
}

void BaseBoard::onHelp() {
    if (!isPlayable()) return;
    resetHelpReminder();
    if (mHelp) {
        mHelp->startSequence(0, this, &mHelpRedirector);
        // The clock is paused only for a help that runs: its end resumes it. A help that does
        // not start would leave the clock stopped for good.
        if (mHelp->isRunning()) pauseLevelTimer();
    }
    // Counts each press on a playable board, even when there is no help player or its sequence did
    // not start.
    statsParams().add(kStatHelpPressed, 1);
}

void BaseBoard::onResetHelpName() {
    if (mHelp) mHelp->setCurrentName("");
}

// --- menus --------------------------------------------------------------------------------------

void BaseBoard::onShop() {
    if (!isPlayable() || !canInteract() || mCompletionStarted || !boardSeamCreators().createShopDialog)
        return;
    // The pause comes after all the refusals above, so a refused shop does not raise the pause
    // count.
    pause(0);
    ShopDialogBase* shop = boardSeamCreators().createShopDialog(mApp, this, "interface/shop.xml");
    if (shop == nullptr) return;
    shop->setPanelPosition(getBoardKind() == "ispy" ? 190 : 223, 24);
    shop->Resize(0, 0, mWidth, mHeight);
    if (mWidgetManager != nullptr) mWidgetManager->AddWidget(shop);
    putOverlayBehind(shop);
}

void BaseBoard::onConfirmProgress() {
    if (!canInteract() || mCompletionStarted || !boardSeamCreators().createConfirmDialog) return;
    if (mApp != nullptr) mApp->prepareLeaveQuestion();
    pause(0);
    CommonMenuWidget* box =
        boardSeamCreators().createConfirmDialog(mApp, "interface/confirm_progress.xml", this, false);
    if (box == nullptr) return;
    box->Resize(0, 0, mWidth, mHeight);
    if (Kit::WidgetManager* manager = mApp != nullptr ? mApp->GetWidgetManager() : nullptr)
        manager->AddWidget(box);
    putOverlayBehind(box);
}

bool BaseBoard::gameMenuAllowed() const {
    // The last test keeps a second game menu from opening over the first.
    return canInteract() && !mCompletionStarted && openGameMenu() == nullptr;
}

void BaseBoard::onGameMenu() {
    if (!gameMenuAllowed() || !boardSeamCreators().createGameMenu) return;
    CommonMenuWidget* menu = boardSeamCreators().createGameMenu(mApp, "interface/game_menu.xml");
    if (menu == nullptr) return;
    menu->Resize(0, 0, mWidth, mHeight);
    if (Kit::WidgetManager* manager = mApp != nullptr ? mApp->GetWidgetManager() : nullptr)
        manager->AddWidget(menu);
    putOverlayBehind(menu);
}

void BaseBoard::onMenuRequest() {
    // Stricter than onGameMenu: a failed level also refuses the request.
    if (!canInteract() || mCompletionStarted || mFailed) return;
    if (openGameMenu() == nullptr) onGameMenu();
}

// --- the hint button ------------------------------------------------------------------------------

void BaseBoard::makeMinigameHint(const std::string& kind) {
    Kit::Font* font = mApp != nullptr ? mApp->getDefaultFont() : nullptr;
    // Replaces any earlier hint object, so its remaining uses are lost and the count starts again
    // at three.
    mMinigameHint =
        std::make_unique<MinigameInterfaceHint>(font, static_cast<MinigameInterfaceHintHandler*>(this), kind);
    mMinigameHint->usesLeft = 3;
    // Must follow the assignment, so that the refreshed count is the new one.
    mMinigameHint->refreshCount();
}
