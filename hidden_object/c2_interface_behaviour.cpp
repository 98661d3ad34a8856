// The in-game interface while its board runs: flags and slides, the per-frame update, the skip,
// continue and hint buttons, tabs, the commands of tutorials and dialog lines, the pet view and
// the extra pages.

#include "hidden_object/c2_interface_elements.h"

#include "base/data_number.h"
#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/cell_phone_pet.h"
#include "boards/hint_button.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface.h"
#include "hidden_object/interface_pet_data.h"
#include "hidden_object/task_shower.h"
#include "scene/level.h"

#include <algorithm>
#include <codecvt>
#include <cstdlib>
#include <locale>

namespace c2_interface_detail {
// Handed out by reference and possibly empty: openExtraPage tests it before calling it.
C2InterfaceElements::ExtraPageCreator& pageCreator();
} // namespace c2_interface_detail

namespace {

constexpr const char* kHintEarned = "./ps/tama/hint_earned.ps";
// A text id, like the one below: the reminder turns it into words with boards::textFor, and the
// withdrawal compares the band's message with those same words.
constexpr const char* kPhoneCalling = "HINT_PHONE_CALLING";
// The line that tells the player a pet calls on the phone (its click opens the pet screen).
constexpr const char* kPetCalling = "TAMA_PHONE_CALLING";
constexpr const char* kPetPhoneView = "./tama/tama_phone_view.xml";
constexpr const char* kExtraPageInterface = "./interface/tb_ispy/ispy_empty.xml";

// Null while there is no game application; callers test the result.
Kit::WidgetManager* appManager() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->GetWidgetManager() : nullptr;
}

// Tokens split at `separator`, trimmed of spaces and tabs; empty tokens dropped.
std::vector<std::string> splitString(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // "<=" lets a text that ends in the separator, or an empty one, run one more round; the empty
    // token it yields is dropped. After the last token start is size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        // Line breaks are trimmed as well, so a command list may be spread over several lines. A
        // token of nothing but blanks becomes empty and is dropped.
        const auto first = token.find_first_not_of(" \t\r\n");
        const auto last = token.find_last_not_of(" \t\r\n");
        token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
        if (!token.empty()) out.push_back(std::move(token));
        start = end + 1;
    }
    return out;
}

// Writes one to four bytes for a character, by its size: U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29,
// the bytes C3 A9.
std::string toUtf8(const std::wstring& text) {
    std::string out;
    for (wchar_t w : text) {
        auto c = static_cast<std::uint32_t>(w);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Character names are plain text in the dialog files; each byte becomes one wide character
// after UTF-8 decoding of the common cases.
std::wstring toWide(const std::string& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits: 0x1F,
        // 0x0F or 0x07 for one, two or three. C3 A9 gives 3, then 3 × 64 + 0x29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t value = extra == 0 ? c : c & (0x3F >> extra);
        std::size_t j = i + 1;
        // A sequence cut off by the end of the text stops here and yields the bits gathered so
        // far.
        for (; extra > 0 && j < text.size(); --extra, ++j)
            value = (value << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        out += static_cast<wchar_t>(value);
        i = j;
    }
    return out;
}

// Null when the running application is not a TbApp, as well as when there is none.
TbApp* tbApp() {
    return dynamic_cast<TbApp*>(boards::gameApp());
}

} // namespace

// --- flags and slides ------------------------------------------------------------------------------

void C2InterfaceElements::applyInterfaceFlags(BaseBoard* board) {
    if (board == nullptr) return;
    // Bits 16 to 23 hold the flags asked for, bits 0 to 7 those already on screen; the rest of the
    // word is kept. With 0x00060002, flag 0x04 is still to be shown, and once it is the word reads
    // 0x00060006.
    const int word = board->interfaceFlagWord();
    const int requested = (word >> 16) & 0xFF;
    int applied = word & 0xFF;
    if (requested != applied) {
        // The order matters when several flags change in one pass. Skip comes before continue, so
        // if both are asked for, skip is applied first and continue then hides it. Close and skip
        // come before the tutorial, so a button just taken back is not brought in again when the
        // tutorial leaves.
        for (const int flag :
             {kFlagCloseButton, kFlagSkip, kFlagTutorial, kFlagDialog, kFlagContinue, kFlagUnlockedStuff}) {
            const bool want = (requested & flag) != 0;
            const bool have = (applied & flag) != 0;
            if (want && !have) {
                // Called before the flag joins the applied set, while hideFlag is called after the
                // flag has left it: both see the other flags on screen, without the one that is
                // changing.
                showFlag(board, flag, applied);
                applied |= flag;
            } else if (!want && have) {
                applied &= ~flag;
                hideFlag(board, flag, applied);
            }
        }
        board->setInterfaceFlagWord((word & ~0xFF) | applied);
    }
    // Done on every call with a board, not just when a flag changed, so the line goes back to the
    // text box's full width by itself once the buttons are gone.
    if (auto* shower = dynamic_cast<tb::TbSmallHintShower*>(getShower()))
        shower->mLineWidth =
            board->hasInterfaceFlags(kFlagSkip | kFlagContinue) ? 300 : shower->mTextBox.mWidth;
}

void C2InterfaceElements::showFlag(BaseBoard* board, int flag, int applied) {
    switch (flag) {
    case kFlagCloseButton:
        mAnimator.animate(sublocationCloseButton, true, false, true);
        break;
    case kFlagSkip:
        mAnimator.animate(getSkipButton(), true, false, false);
        break;
    // Continue takes the place of skip. The skip flag stays applied although its button is hidden,
    // which is why the end of a tutorial has to look at both flags before bringing skip back.
    case kFlagContinue:
        mAnimator.animate(mContinueButton.get(), true, false, false);
        if ((applied & kFlagSkip) != 0) mAnimator.animate(getSkipButton(), false, false, false);
        break;
    case kFlagTutorial:
        mAnimator.animate(board->tutorialObject, true, true, true);
        // Without a tutorial object nothing covers the buttons, so they stay. hideFlag makes the
        // same test, so it does not bring in buttons that were not sent away here.
        if (board->tutorialObject != nullptr) {
            if ((applied & kFlagCloseButton) != 0)
                mAnimator.animate(sublocationCloseButton, false, false, true);
            if ((applied & kFlagSkip) != 0) mAnimator.animate(getSkipButton(), false, false, false);
        }
        break;
    case kFlagDialog:
        mAnimator.animate(board->dialogObject, true, true, true);
        break;
    case kFlagUnlockedStuff:
        mAnimator.animate(unlockedStuffButton.get(), true, false, true);
        break;
    default:
        break;
    }
}

void C2InterfaceElements::hideFlag(BaseBoard* board, int flag, int applied) {
    switch (flag) {
    case kFlagCloseButton:
        mAnimator.animate(sublocationCloseButton, false, false, true);
        break;
    case kFlagSkip:
        mAnimator.animate(getSkipButton(), false, false, false);
        break;
    case kFlagContinue:
        mAnimator.animate(mContinueButton.get(), false, false, false);
        break;
    case kFlagTutorial:
        mAnimator.animate(board->tutorialObject, false, true, true);
        if (board->tutorialObject != nullptr) {
            if ((applied & kFlagCloseButton) != 0)
                mAnimator.animate(sublocationCloseButton, true, false, true);
            // Skip returns only if continue is not applied, since continue would have hidden it.
            if ((applied & kFlagSkip) != 0 && (applied & kFlagContinue) == 0)
                mAnimator.animate(getSkipButton(), true, false, false);
        }
        break;
    case kFlagDialog:
        mAnimator.animate(board->dialogObject, false, true, true);
        break;
    case kFlagUnlockedStuff:
        mAnimator.animate(unlockedStuffButton.get(), false, false, true);
        break;
    default:
        break;
    }
}

// --- the frame -----------------------------------------------------------------------------------------

void C2InterfaceElements::update(float seconds) {
    // The manager may not exist yet when the interface is made, so it is asked for on each update
    // until there is one.
    if (mAnimator.manager() == nullptr) mAnimator.setManager(appManager());
    mAnimator.update(seconds);
    // Repeated on each update, so that a hint button made visible by other code during the
    // withholding is hidden again.
    keepHintButtonsWithheld();
    applyInterfaceFlags(getBoard());
    if (mContinueButton && mContinueHighlight) mContinueHighlight->update(seconds);
    if (unlockedStuffButton && unlockedStuffHighlight) unlockedStuffHighlight->update(seconds);
    if (mToolTipHolder1) mToolTipHolder1->updateTips(seconds);
    if (mToolTipHolder2) mToolTipHolder2->updateTips(seconds);
    tb::SmallHintContainer::update(seconds);
    // Holds while the cutscene is at stage 1 and not under the application's widget manager.
    if (firstPetCutscene != nullptr && !firstPetCutscene->isChildOf(appManager()) &&
        firstPetCutscene->stage() == 1)
        firstPetCutscene->showCallerTooltip();
    if (mHintEarnedEffect) {
        mHintEarnedEffect->update(seconds);
        ParticlesWrapper* wrapper = mHintEarnedEffect->getWrapper();
        // The effect goes once its effectors are done and its particles have run out; a missing
        // wrapper counts as run out.
        if (mHintEarnedEffect->effectorsFinished() && (wrapper == nullptr || wrapper->isFinished()))
            mHintEarnedEffect.reset();
    }
    updatePhoneReminder(seconds);
}

// Prefers the message shower of the level's scene interface and falls back to this interface's own
// shower when a link of that chain is missing. The result can be null.
ispy::SmallHintShower* C2InterfaceElements::messageShower() {
    ispy::SmallHintShower* shower = getShower();
    if (ispy::Level* level = getLevel())
        if (auto* scene = dynamic_cast<ispy::Interface*>(level->getSceneInterface());
            scene != nullptr && scene->getMessageShower() != nullptr)
            shower = scene->getMessageShower();
    return shower;
}

// Tells the player about a waiting call at intervals and takes the message back when the call
// ends. mPhoneWasRinging remembers the last state to catch that end, and mPhoneHintTimer measures
// the time since the last message.
void C2InterfaceElements::updatePhoneReminder(float seconds) {
    const bool ringing = mCellPhone && mCellPhone->callState() == CellPhone::kRinging;
    // A pet calling on the phone is told at once, then reminded like a ringing phone: its call
    // waits for the player, and a face in the corner alone is easily missed.
    const CellPhonePetView* petView = mCellPhone ? mCellPhone->petView() : nullptr;
    // A ringing phone goes before a calling pet, so the two never count together and the text
    // chosen below is unambiguous.
    const bool petCalling = !ringing && petView != nullptr && petView->isVisible() && petView->isCalling();
    BaseBoard* board = getBoard();
    // A help or tutorial sequence lays its skip button across the top of the screen, where the
    // band runs: the reminder leaves for the sequence and is told again once it is over.
    const bool sequenceShown = board != nullptr && board->tutorialShown();
    const bool calling = (ringing || petCalling) && !sequenceShown;
    // Acts on the change from calling to not calling. It stands before the early returns below, so
    // the message also goes when the board has stopped being playable.
    if (mPhoneWasRinging && !calling) withdrawPhoneReminder();
    mPhoneWasRinging = calling;
    // Stopping the timer makes the wait start afresh after the sequence: a pet's call is then told
    // at once, a ringing phone after a full period.
    if (sequenceShown) mPhoneHintTimerRunning = false;
    // On a board that is not playable the timer stands still and keeps its value, unless a
    // sequence has stopped it.
    if (!mCellPhone || board == nullptr || !board->isPlayable()) return;
    if (!calling) {
        mPhoneHintTimerRunning = false;
        return;
    }
    if (!mPhoneHintTimerRunning) {
        mPhoneHintTimerRunning = true;
        // A pet's call starts with the period already used up. With a period of 10 seconds its
        // timer goes from 10 past the test below on this same update, while a ringing phone starts
        // at 0 and is first told after 10 seconds.
        mPhoneHintTimer = petCalling ? CellPhone::pickupMessagePeriod() : 0;
    }
    mPhoneHintTimer += seconds;
    if (mPhoneHintTimer < CellPhone::pickupMessagePeriod()) return;
    const std::string text = boards::textFor(petCalling ? kPetCalling : kPhoneCalling);
    ispy::SmallHintShower* shower = messageShower();
    // This return and the next leave the timer past the period, so the attempt is repeated on the
    // next update. A new period starts only when a message has been handed over.
    if (shower == nullptr) return;
    if (shower->isShowingHint() && shower->getText() == text) return;
    mPhoneHintTimer = 0;
    shower->showMessage(text);
}

void C2InterfaceElements::withdrawPhoneReminder() {
    ispy::SmallHintShower* shower = messageShower();
    if (shower == nullptr) return;
    // The band keeps its last message for its tab to open again; about a call that has been
    // taken (or has stopped) it would tell the player to answer a phone that no longer rings.
    std::string held = shower->getText();
    // Line breaks are taken out before comparing, so a message that was broken into lines is still
    // recognised. Any other message is left in the band.
    held.erase(std::remove(held.begin(), held.end(), '\n'), held.end());
    if (!held.empty() && (held == boards::textFor(kPhoneCalling) || held == boards::textFor(kPetCalling)))
        shower->reset();
}

// --- skip and continue --------------------------------------------------------------------------------

void C2InterfaceElements::enableSkipButton(bool enabled, float rechargeTime, float elapsedTime) {
    RechargeSkipButton* skip = getSkipButton();
    if (skip == nullptr) return;
    if (BaseBoard* board = getBoard()) board->setInterfaceFlags(kFlagSkip, enabled);
    // Turning off takes effect at once. Turning on frees the button only if the recharge is
    // already complete: with 30 and 10 it keeps its present state and the recharge restarts below
    // at 10 of 30.
    if (!enabled)
        skip->setButtonDisabled(true);
    else if (rechargeTime <= elapsedTime)
        skip->setButtonDisabled(false);
    skip->mActive = enabled;
    // A time of -1 means that the recharge is to be left alone. If both are -1 the test above
    // still holds (-1 <= -1), so a plain "enable" frees the button without restarting it.
    if (rechargeTime != -1.0f && elapsedTime != -1.0f) skip->restart(rechargeTime, elapsedTime);
}

void C2InterfaceElements::showContinueButton(bool show) {
    // Works on the buttons directly and leaves the board's flag word as it is, so
    // applyInterfaceFlags, which compares that word alone, does not know of the change.
    if (mContinueButton) mAnimator.animate(mContinueButton.get(), show, false, true);
    RechargeSkipButton* skip = getSkipButton();
    if (show && skip != nullptr && skip->mVisible) mAnimator.animate(skip, false, false, true);
}

// --- hint buttons ------------------------------------------------------------------------------------------

void C2InterfaceElements::setHintButtonEnabled(const std::string& name, bool enabled) {
    if (HintButton* button = findButtonByName(name)) button->setButtonDisabled(!enabled);
}

void C2InterfaceElements::setHintButtonFlag(const std::string& name, int flag) {
    // The base class is named in the call so that the flag is written to the int properties.
    if (HintButton* button = findButtonByName(name))
        button->PropertyContainer<std::string, int>::setProperty("flag", flag);
}

// Picks the button for the two recharge calls below: an empty name means the first entry of
// mHintButtons. Null when there are no hint buttons.
HintButton* C2InterfaceElements::hintTarget(const std::string& name) const {
    if (mHintButtons.empty()) return nullptr;
    return name.empty() ? mHintButtons.begin()->second.get() : findButtonByName(name);
}

void C2InterfaceElements::restartHintRecharge(const std::string& name) {
    if (HintButton* button = hintTarget(name)) button->resetRecharge();
}

void C2InterfaceElements::restartHintRechargeWith(const std::string& name, float seconds) {
    if (HintButton* button = hintTarget(name)) {
        button->resetRecharge();
        button->restartWithRemaining(seconds);
    }
}

void C2InterfaceElements::withholdHintButtons(bool withhold) {
    // A repeated call changes nothing; in particular a second release does not show buttons that
    // were hidden since the first.
    if (withhold == mHintButtonsWithheld) return;
    mHintButtonsWithheld = withhold;
    if (withhold) {
        keepHintButtonsWithheld();
        return;
    }
    // Brings back just the buttons that the withholding itself hid. The list holds plain pointers
    // to buttons owned by mHintButtons, so these must stay there until the release.
    for (HintButton* button : mWithheldHintButtons)
        button->SetVisible(true);
    mWithheldHintButtons.clear();
}

void C2InterfaceElements::keepHintButtonsWithheld() {
    if (!mHintButtonsWithheld) return;
    for (const auto& [name, button] : mHintButtons) {
        // A button that is already hidden is not noted down, so the release does not show one that
        // was meant to be invisible.
        if (!button->mVisible) continue;
        button->SetVisible(false);
        // A button shown again in the meantime is hidden a second time but is in the list already;
        // the search keeps it from being entered twice.
        if (std::find(mWithheldHintButtons.begin(), mWithheldHintButtons.end(), button.get()) ==
            mWithheldHintButtons.end())
            mWithheldHintButtons.push_back(button.get());
    }
}

// The ShowObject hint button comes first if it is implemented; otherwise the skip button stands in
// while the board has its skip flag. Null when neither applies, and showHintEarnedEffect then
// shows nothing.
BaseRechargingButton* C2InterfaceElements::getShowObjectRecharger() {
    if (HintButton* button = findButtonByName("ShowObject"); button != nullptr && button->mImplemented)
        return button;
    BaseBoard* board = getBoard();
    if (board != nullptr && board->hasInterfaceFlags(kFlagSkip) && getSkipButton() != nullptr)
        return getSkipButton();
    return nullptr;
}

void C2InterfaceElements::restoreHintProgress() {
    TbApp* app = tbApp();
    BaseBoard* board = getBoard();
    // Progress is restored only on the board the application keeps, and not while a return level
    // is set.
    if (app == nullptr || board == nullptr || app->keptBoard != board || !app->returnLevel.empty()) return;
    HintButton* button = findButtonByName("ShowObject");
    if (button == nullptr || !button->mImplemented) return;
    GameProfile* profile = app->profiles ? app->profiles->getActive() : nullptr;
    // The profile stores a share of the recharge, not seconds: 0.25 of a 60-second recharge sets
    // 15 seconds elapsed, so the share holds even if the recharge time differs.
    if (profile != nullptr) button->setElapsed(button->getRechargeTime() * profile->hintProgress);
}

void C2InterfaceElements::showHintEarnedEffect(float stopTime) {
    BaseRechargingButton* recharger = getShowObjectRecharger();
    if (recharger == nullptr) return;
    const Vec2f at = recharger->getBottomCentre();
    ParticlesWrapperPtr wrapper(new ParticlesAutoStopWrapper(kHintEarned, stopTime));
    // A new effect replaces one that is still running.
    mHintEarnedEffect =
        boost::intrusive_ptr<graphic::ParticleGraphic>(new graphic::ParticleGraphic(std::move(wrapper)));
    // The casts drop the fraction so that the effect sits on a whole pixel: 120.7 becomes 120.
    mHintEarnedEffect->setCenter(static_cast<float>(static_cast<int>(at.x)),
                                 static_cast<float>(static_cast<int>(at.y)));
    // The wrapper was moved into the graphic above, so it has to be fetched back from there to be
    // started.
    if (ParticlesWrapper* w = mHintEarnedEffect->getWrapper()) w->resume();
}

void C2InterfaceElements::drawFront(Kit::Graphics* g, bool underTutorial) {
    // Under a tutorial just the phone is left out; the hint effect is drawn in both cases.
    if (mCellPhone != nullptr && !underTutorial) mCellPhone->drawOnTop(g);
    if (mHintEarnedEffect != nullptr) mHintEarnedEffect->draw(g);
}

// --- tabs ------------------------------------------------------------------------------------------------

namespace {
// Null for an unknown name and also for a known one whose panel does not exist, so callers need a
// single test for both.
Tab* tabNamed(const std::string& name, C2Inventory* inventory, tb_ispy::TaskShower* tasks,
              Objectives* objectives) {
    if (name == "inv") return inventory;
    if (name == "items") return tasks;
    if (name == "objectives") return objectives;
    return nullptr;
}
} // namespace

bool C2InterfaceElements::isTabHidden(const std::string& name) const {
    return std::find(mHiddenTabs.begin(), mHiddenTabs.end(), name) != mHiddenTabs.end();
}

void C2InterfaceElements::switchTab(const std::string& name) {
    Tab* tab = tabNamed(name, mInventory.get(), mTaskPanel.get(), mObjectives.get());
    // A tab hidden by setTabVisible cannot be selected by a command either; it is refused with a
    // log line, like an unknown one.
    if (tab == nullptr || isTabHidden(name) || tab->button() == nullptr) {
        boards::writeAppLog("Failed to switch to tab: \"" + name + "\"");
        return;
    }
    mTabControl.selectTab(tab->button());
}

void C2InterfaceElements::setTabVisible(const std::string& name, bool visible) {
    Tab* tab = tabNamed(name, mInventory.get(), mTaskPanel.get(), mObjectives.get());
    if (tab == nullptr) return;
    if (tab->button() != nullptr) {
        tab->button()->SetVisible(visible);
        tab->SetVisible(visible);
    }
    // The name is taken out before it may be added, so hiding a tab twice leaves one entry and
    // showing it once is enough. The entry is kept even for a tab that has no button.
    mHiddenTabs.erase(std::remove(mHiddenTabs.begin(), mHiddenTabs.end(), name), mHiddenTabs.end());
    if (!visible) mHiddenTabs.push_back(name);
}

// --- commands ----------------------------------------------------------------------------------------------

void C2InterfaceElements::dropHeldItem() {
    if (mInventory) mInventory->dropHeldItem();
}

void C2InterfaceElements::executeCommand(const std::string& command) {
    // While the pet view is open the pet entry receives all commands, "tab=" included, and the
    // board behind it is not touched.
    if (mPetViewOpen) {
        if (InterfacePetData* pet = interfacePetData()) pet->entryCommand(command);
        return;
    }
    // Everything after the marker is the tab's name, so it has to stand last: "tab=inv" switches
    // to "inv".
    if (const auto at = command.find("tab="); at != std::string::npos) {
        switchTab(command.substr(at + 4));
        return;
    }
    BaseBoard* board = getBoard();
    TutorialSequenceInterface* tutorial = board != nullptr ? board->tutorial() : nullptr;
    if (tutorial != nullptr && tutorial->isRunning() && command.find("hideLastFrame") != std::string::npos) {
        // Frames count from 0, so the last is count - 1; without frames there is nothing to hide.
        if (const int count = tutorial->frameCount(); count > 0) tutorial->hideFrame(count - 1);
    }
}

void C2InterfaceElements::executeClickCommand(const std::string& command) {
    // Tested before the open pet view, so this command is never passed on to the pet entry;
    // openTamaView ignores it when the view is already open.
    if (command.find("tamaEnter") != std::string::npos) {
        openTamaView();
        return;
    }
    if (mPetViewOpen) {
        if (InterfacePetData* pet = interfacePetData()) pet->entryClickCommand(command);
        return;
    }
    // The first 12 characters (the marker's length) go, wherever the marker stands.
    constexpr std::size_t kMarker = 12;
    // The marker is 12 characters long, so "takeInvItem=lamp" hands "lamp" to the inventory.
    if (command.find("takeInvItem=") != std::string::npos && mInventory)
        mInventory->takeItem(command.substr(std::min(kMarker, command.size())));
}

void C2InterfaceElements::executeDialogCommands(const std::wstring& commands) {
    // Commands are separated by ";" and their fields by ",":
    // "phoneCall,intro,Guard,2.5;phoneCallStop" is two commands. Splitting the UTF-8 bytes cannot
    // cut a character, since the bytes of a longer sequence are all 0x80 or above.
    for (const std::string& item : splitString(toUtf8(commands), ';')) {
        const std::vector<std::string> fields = splitString(item, ',');
        // splitString drops empty fields, so later ones move up: "phoneCall,intro,,2.5" has three
        // fields, not four, and is ignored below.
        if (fields.empty()) continue;
        const std::string& name = fields[0];
        if (name == "phoneCall") {
            // Dialog, caller and delay: an item with fewer fields means nothing.
            if (fields.size() >= 4 && mCellPhone)
                mCellPhone->queueDialogCall(
                    fields[1], toWide(fields[2]),
                    static_cast<float>(Kit::ReadDataReal(fields[3], {"phoneCall", {}})));
        } else if (name == "phoneCallStop") {
            if (mCellPhone) mCellPhone->stopCall();
        } else if (name == "hideChar") {
            BaseBoard* board = getBoard();
            DialogSequenceInterface* dialogs = board != nullptr ? board->dialogs() : nullptr;
            CharactersInterface* characters = dialogs != nullptr ? dialogs->characters() : nullptr;
            if (fields.size() >= 2 && characters != nullptr) {
                const int index = characters->indexOfCharacterNamed(toWide(fields[1]));
                // A negative index means that no character has that name; the command then does
                // nothing.
                if (CharacterInterface* character = index >= 0 ? characters->getCharacter(index) : nullptr)
                    character->hide();
            }
        }
    }
}

// --- the pet view
// ---------------------------------------------------------------------------------------------

void C2InterfaceElements::updateTamaData(float seconds) {
    InterfacePetData* pet = interfacePetData();
    BaseBoard* board = getBoard();
    // Looks at the interface of the current board, which need not be this object.
    auto* elements =
        board != nullptr ? dynamic_cast<C2InterfaceElements*>(board->inGameInterface()) : nullptr;
    // The pets' clock is advanced here only if that interface has a pet entry and its pet view is
    // closed.
    if (pet != nullptr && elements != nullptr && elements->petEntry() != nullptr &&
        !elements->isPetViewOpen())
        pet->advanceClock(seconds);
}

void C2InterfaceElements::openTamaView() {
    InterfacePetData* pet = interfacePetData();
    // Nothing changes unless there is a pet entry, the view is closed and at least one pet is
    // active, so the visit count below rises only for real openings.
    if (mPetEntry == nullptr || mPetViewOpen || pet == nullptr || !pet->hasActivePets()) return;
    ++mPetViewVisits;
    mPetViewOpen = true;
    dropHeldItem();
    if (mCellPhone && mCellPhone->petView() != nullptr) {
        mCellPhone->petView()->stopAnimation();
        mCellPhone->petView()->reset();
    }
    if (ispy::Level* level = getLevel()) {
        if (auto* scene = dynamic_cast<ispy::Interface*>(level->getSceneInterface())) {
            scene->completeFoundAnimations();
            scene->dropHint();
        }
    }
    // The board's updates stand still under the pet screen, and with them its tooltips'
    // countdowns: a hover tip on its way out (the phone's, hidden by the click that opened the
    // screen) would stay over the pet screen until it closes, so it goes now.
    if (mToolTipHolder1) mToolTipHolder1->hideNow();
    BaseBoard* board = getBoard();
    // Undone in closeTamaView; the board stands still until then.
    if (board != nullptr) board->SetUpdatesPaused(true);
    BaseApp* app = boards::gameApp();
    pet->enterTamaMode(app != nullptr ? app->currentLevelName : std::string());
    if (Kit::WidgetManager* manager = appManager()) {
        // The entry is added once and before it gets the focus. closeTamaView takes it out again,
        // so the next opening adds it anew.
        if (!manager->HasWidget(mPetEntry)) manager->AddWidget(mPetEntry);
        pet->openEntry();
        mPetEntry->SetVisible(true);
        manager->SetFocus(mPetEntry);
    } else {
        pet->openEntry();
        mPetEntry->SetVisible(true);
    }
    if (mPetOpenEffect) mPetOpenEffect->start();
}

void C2InterfaceElements::closeTamaView() {
    InterfacePetData* pet = interfacePetData();
    // Closing without an open view does nothing, so the board's updates are not resumed by a stray
    // call.
    if (mPetEntry == nullptr || !mPetViewOpen) return;
    mPetViewOpen = false;
    // Without pet data the state and the entry's closing are skipped, but the view still goes and
    // the board runs on.
    if (pet != nullptr) {
        pet->setState(1);
        pet->closeEntry();
    }
    mPetEntry->SetVisible(false);
    BaseBoard* board = getBoard();
    Kit::WidgetManager* manager = appManager();
    // The focus goes back to the board before the entry is removed below, so it does not rest on a
    // widget that is leaving.
    if (manager != nullptr && board != nullptr) manager->SetFocus(board);
    if (board != nullptr) board->SetUpdatesPaused(false);
    if (manager != nullptr && manager->HasWidget(mPetEntry)) manager->RemoveWidget(mPetEntry);
    if (mPetOpenEffect) mPetOpenEffect->close();
}

void C2InterfaceElements::startPetLevel(const std::string& levelName) {
    InterfacePetData* pet = interfacePetData();
    if (pet == nullptr) return;
    BaseBoard* board = getBoard();
    TbApp* app = tbApp();
    const bool feeding = board != nullptr && pet->isFeedingView(board);
    // The pets' level starts only on the board the application keeps. A feeding view decides the
    // mode before the pet entry does, and with neither the pets keep their earlier mode.
    if (app != nullptr && board != nullptr && app->keptBoard == board) {
        const PetMode mode = feeding                ? PetMode::kPetLevel
                             : mPetEntry != nullptr ? PetMode::kPetScreen
                                                    : PetMode::kNone;
        if (mode != PetMode::kNone) pet->startLevel(mode, levelName);
    }
    if (mCellPhone) {
        PetMode phoneMode = PetMode::kNone;
        // Reads the mode that startLevel may just have set, so this part must come after it. On a
        // board that is not the kept one, the mode is the one left from before. The pet screen
        // mode also asks for an active pet; the feeding mode does not.
        if (mPetEntry != nullptr && pet->levelMode() == PetMode::kPetScreen && pet->hasActivePets())
            phoneMode = PetMode::kPetScreen;
        else if (mPetEntry == nullptr && feeding && pet->levelMode() == PetMode::kPetLevel)
            phoneMode = PetMode::kPetLevel;
        // The view's file is read only when the phone shows a pet; the phone hands the mode's
        // number on to the pet's phone view.
        if (phoneMode != PetMode::kNone)
            mCellPhone->createPetView(XmlDocument(kPetPhoneView), static_cast<int>(phoneMode));
    }
}

// --- extra pages
// -----------------------------------------------------------------------------------------------

void C2InterfaceElements::openExtraPage(ExtraPageKind kind, const char* labelId, const char* levelFile) {
    // Hidden and relabelled even if no page can be made below; applyInterfaceFlags brings the
    // button in when its flag is asked for, and by then the label fits.
    if (unlockedStuffButton) {
        unlockedStuffButton->SetVisible(false);
        unlockedStuffButton->mLabel = boards::textFor(labelId);
    }
    const ExtraPageCreator& creator = c2_interface_detail::pageCreator();
    if (!creator) return;
    std::unique_ptr<Kit::Widget> page = creator(kind, levelFile, kExtraPageInterface);
    // If the creator returns nothing, the earlier page stays in place.
    if (page) {
        // The old page leaves its parent first, because the assignment below destroys it and the
        // parent would be left with a pointer to a dead widget.
        if (mExtraPage && mExtraPage->mParent != nullptr) mExtraPage->mParent->RemoveWidget(mExtraPage.get());
        mExtraPage = std::move(page);
    }
}

// This and the two methods below differ only in the kind, the label's text id and the level file
// they pass on.
void C2InterfaceElements::openTopSecret() {
    openExtraPage(ExtraPageKind::TopSecret, "BUTTON_TOPSECRET", "./tb/tb_topsecret_sep.xml");
}
void C2InterfaceElements::openSketches() {
    openExtraPage(ExtraPageKind::Sketches, "BUTTON_SKETCHES", "./tb/tb_sketches_sep.xml");
}
void C2InterfaceElements::openWebCam() {
    openExtraPage(ExtraPageKind::WebCam, "BUTTON_WEBCAM", "./tb/tb_siberia.xml");
}
