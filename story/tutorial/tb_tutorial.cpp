#include "story/tutorial/tb_tutorial.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tama_msg.h"
#include "game/xml_node.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/task_shower.h"
#include "scene/level.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"

#include <cctype>
#include <memory>

namespace tb {

namespace {

constexpr const char* kLaboratoryCondition =
    "free_animal1_active * !tama_mode * !tut_quest_happiness_increasing_played * [cavy_task2_completed]";

bool tipsDisabled() {
    BaseApp* app = boards::gameApp();
    const GameProfile* profile = app != nullptr && app->profiles ? app->profiles->getActive() : nullptr;
    return profile != nullptr && profile->disableTips;
}

bool petFeatureOn() {
    const BaseApp* app = boards::gameApp();
    return app != nullptr && app->isPetFeatureOn();
}

bool equalsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// The message's text: the pet's messages carry one; the task panel's carry the task name.
std::string messageText(const Messaging::Message& message) {
    if (const auto* pet = dynamic_cast<const TamagotchiStuff::TamaMsg*>(&message)) return pet->text();
    if ((message.mId == TbTutorial::kMessageFoundWood || message.mId == TbTutorial::kMessageAppliedWood) &&
        message.mPayload != nullptr)
        return *static_cast<const std::string*>(message.mPayload);
    return {};
}

} // namespace

std::string conditionFlagNames(const std::string& condition) {
    std::string names;
    std::string word;
    const auto flush = [&] {
        if (!word.empty() && !equalsNoCase(word, "and") && !equalsNoCase(word, "or")) {
            if (!names.empty()) names += ',';
            names += word;
        }
        word.clear();
    };
    for (const char c : condition) {
        if (std::string_view(" \t\r\n|&*!()=<>,;").find(c) != std::string_view::npos) {
            flush();
            continue;
        }
        word += c;
    }
    flush();
    return names;
}

TbTutorial::~TbTutorial() {
    if (const auto& queue = c2ISpyBoardSeams().petMessageQueue)
        if (Messaging::MessageQueue* pet = queue()) pet->unsubscribeAll(this);
}

void TbTutorial::loadFromXml(const XmlNode& element) {
    for (XmlNode node = element.child("AutoHint"); node.isValid(); node.next()) {
        // Without a trigger the empty condition holds: the hint shows whenever the panel is free.
        mAutoHints.push_back(
            {node.getString("triggerFlag"), node.getString("taskName"), node.getString("hintType")});
    }
    if (const XmlNode hint = element.child("HintButtonTut"); hint.isValid()) {
        mHasHintButtonRule = true;
        mHintButtonSequence = hint.getString("seqToRun");
        const float period = hint.getFloat("autoStartPeriod");
        if (period > 0.0f) mAutoStartPeriod = period;
    }
    for (XmlNode node = element.child("ConditionalTut"); node.isValid(); node.next())
        mConditional.push_back({node.getString("condition"), node.getString("seqName")});
    if (petFeatureOn()) {
        if (const XmlNode invite = element.child("TamaInvitation"); invite.isValid()) {
            mInvitationSequence = invite.getString("tutSeqName");
            mInvitationCount = invite.getInt("times");
            mInvitationEnabled = true;
        }
    }
}

bool TbTutorial::isRunning() const {
    if (mBoard == nullptr) return false;
    const TutorialSequenceInterface* tutorial = mBoard->tutorial();
    const TutorialSequenceInterface* help = mBoard->help();
    return (tutorial != nullptr && tutorial->isRunning()) || (help != nullptr && help->isRunning());
}

ispy::Level* TbTutorial::levelOf(BaseBoard* board) {
    auto* ispyBoard = dynamic_cast<C2ISpyBoard*>(board);
    return ispyBoard != nullptr ? ispyBoard->getLevel() : nullptr;
}

bool TbTutorial::closeUpFading(BaseBoard* board) {
    ispy::Level* level = levelOf(board);
    if (level == nullptr) return false;
    for (const std::unique_ptr<ispy::SubLocationBase>& sublocation : level->getSublocations())
        if (sublocation->mFader && !sublocation->mFader->isIdle()) return true;
    return false;
}

ispy::Level* TbTutorial::shownLevel() const {
    auto* ispyBoard = dynamic_cast<C2ISpyBoard*>(mBoard);
    if (ispyBoard == nullptr) return nullptr;
    if (ispy::Interface* scene = ispyBoard->getInterface();
        scene != nullptr && scene->getCurrentLevel() != nullptr)
        return scene->getCurrentLevel();
    return ispyBoard->getLevel();
}

bool TbTutorial::playerIsPressing(const BaseBoard* board) {
    const Kit::WidgetManager* manager = board != nullptr ? board->mWidgetManager : nullptr;
    return manager != nullptr && manager->GetDownButtons() != 0;
}

void TbTutorial::startTutorialNamed(BaseBoard* board, const std::string& name) {
    if (board == nullptr || board->tutorial() == nullptr) return;
    board->startTutorialDefault(board->tutorial()->findSequenceIndex(name));
}

void TbTutorial::endFollowedInvitation() {
    if (mVisitsAtInvitation < 0 || mBoard == nullptr) return;
    auto* player = dynamic_cast<TutorialSequence*>(mBoard->tutorial());
    if (player == nullptr || !player->isRunning() ||
        player->sequenceName(player->currentSequence()) != "animal_needs_help") {
        mVisitsAtInvitation = -1;
        return;
    }
    // The spotlight shows the phone, and the phone's calling pet opens the pet screen too: a
    // player who clicks it has followed the invitation. Left running, it would ask again over
    // the board once the pet screen closes and hold the board until its line is clicked.
    const auto* hud = dynamic_cast<const C2InterfaceElements*>(mBoard);
    if (hud == nullptr || hud->petViewVisits() <= mVisitsAtInvitation) return;
    mVisitsAtInvitation = -1;
    player->stop();
}

void TbTutorial::update(float seconds) {
    endFollowedInvitation();
    if (mBoard == nullptr || tipsDisabled() || !mBoard->isPlayable()) return;

    if (mTaskList != nullptr && !mTaskList->hintMode) {
        if (ispy::Level* level = shownLevel()) {
            for (const AutoHint& hint : mAutoHints) {
                if (!level->getFlags().checkCondition(hint.trigger)) continue;
                if (mTaskList->hintHandler != nullptr)
                    (void)mTaskList->hintHandler->onTaskPicked(hint.taskName, hint.hintType, false);
                mBoard->stats().add(BaseBoard::kStatHintsUsed, -1);
                // Fires once per setting of its flags.
                (void)level->getFlags().clearFlags(conditionFlagNames(hint.trigger));
            }
        }
    }

    // Once a hint has been used the help never comes back on this board, even when the button
    // is pressed again (which marks it pressed without showing the help).
    if (mHasHintButtonRule && mHintButtonPressed && mHintsUsed == 0) {
        mHesitation += seconds;
        if (mHesitation >= mAutoStartPeriod) {
            mBoard->showHelp(mHintButtonSequence, true);
            mHesitation = 0;
        }
    }

    // A tutorial explains what the scene shows, and the scene stands still under it: one that
    // started while a close-up fades in (its door clicked just now) would freeze the close-up
    // half-drawn and point at what is not there yet. It waits for the fade to end.
    if (mBoard->tutorial() != nullptr && !mConditional.empty() && !closeUpFading(mBoard)) {
        ispy::Level* level = levelOf(mBoard);
        for (std::size_t i = 0; level != nullptr && i < mConditional.size();) {
            if (!level->getFlags().checkCondition(mConditional[i].condition)) {
                ++i;
                continue;
            }
            const std::string name = mConditional[i].sequence;
            mConditional.erase(mConditional.begin() + static_cast<std::ptrdiff_t>(i));
            startTutorialNamed(mBoard, name);
        }
    }
}

void TbTutorial::onHintRequested() {
    if (!mHasHintButtonRule) return;
    ++mHintsUsed;
    mHesitation = 0;
    mHintButtonPressed = false;
}

bool TbTutorial::onHintButton() {
    if (tipsDisabled() || !mHasHintButtonRule || mBoard == nullptr) return false;
    mHintButtonPressed = true;
    if (mHintsUsed > 0) return false;
    mBoard->showHelp(mHintButtonSequence, true);
    return true;
}

void TbTutorial::onMessage(Messaging::Message& message) {
    if (tipsDisabled() || mBoard == nullptr) return;
    const std::string text = messageText(message);
    if (petFeatureOn() && message.mId == kMessageLaboratory &&
        dynamic_cast<TamagotchiStuff::TamaMsg*>(&message) != nullptr) {
        if (text != "cavy" || mPet == nullptr || !mPet->petHasHappinessLevel(text, 1)) return;
        BaseApp* app = boards::gameApp();
        auto* laboratory = app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
        ispy::Level* level = levelOf(laboratory);
        if (laboratory == nullptr || !mPet->isPetLaboratory(laboratory) || level == nullptr ||
            !level->getFlags().checkCondition(kLaboratoryCondition))
            return;
        startTutorialNamed(laboratory, "quest_happiness_increasing");
        (void)level->getFlags().setFlags("tut_quest_happiness_increasing_played");
        return;
    }
    switch (message.mId) {
    case kMessageFoundWood:
        if (text == "firewood") startTutorialNamed(mBoard, "foundWood");
        break;
    case kMessageAppliedWood:
        if (text == "apply_wood") startTutorialNamed(mBoard, "appliedWood");
        break;
    case kMessageInvite:
        if (!petFeatureOn() || !mInvitationEnabled || mBoard->tutorial() == nullptr ||
            mBoard->isCompletionStarted())
            break;
        // A calling pet holds its pose on every update for as long as its call lasts: "times"
        // limits the invitations, or it would come back for ever and the level could not be
        // played under it. Nor does it start over anything that keeps the board busy (itself
        // running, a dialog, the pet screen): the board would refuse it and start its first
        // tutorial sequence 2 s later in its place.
        if (mInvitationCount <= 0 || !mBoard->canInteract()) break;
        // Its frame lets the scene's clicks through, so a player who keeps clicking gets it
        // between two clicks; only a press still held (a drag under way) waits for its release.
        if (playerIsPressing(mBoard)) break;
        if (const int index = mBoard->tutorial()->findSequenceIndex("animal_needs_help"); index != -1) {
            --mInvitationCount;
            const auto* hud = dynamic_cast<const C2InterfaceElements*>(mBoard);
            mVisitsAtInvitation = hud != nullptr ? hud->petViewVisits() : -1;
            mBoard->startTutorialDefault(index);
        }
        break;
    default:
        break;
    }
}

} // namespace tb
