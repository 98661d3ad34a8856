/*
 * Scripted actions that take their parameters from an XML element in load and look up their
 * receiver at each execute: the scene interface, the current or kept board, the application or the
 * active profile. Where that receiver does not exist, its step is skipped. Attributes whose
 * absence matters carry a flag or a negative marker from load to execute.
 */
#include "scene/interface_actions.h"

#include "scene/game_interface_hooks.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"
#include "scene/task_actions.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/board_interface.h"
#include "game/finishable_board.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/tutorial_events.h"

#include <cmath>
#include <cstring>

namespace {

BaseApp* baseApp() {
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

// The application's text of the id; "Undefined text: " and the id without a text table, as
// for an id the table lacks.
std::string appText(const std::string& id) {
    BaseApp* app = baseApp();
    if (app == nullptr || !app->texts) return "Undefined text: " + id;
    return app->texts->getText(id);
}

} // namespace

namespace ispy {

// --- message -----------------------------------------------------------------------------

void MessageAction::load(XmlNode node) {
    Action::load(node);
    mMessage = node.getString("message");
}

void MessageAction::execute() {
    if (SceneInterface* scene = ownerInterface(*this))
        scene->showMessage(mTarget.empty() ? nullptr : getTarget(), mMessage);
    Action::execute();
}

// --- tutorialdialog ----------------------------------------------------------------------

void TutorialDialogAction::load(XmlNode node) {
    Action::load(node);
    mTutorial = node.getString("tutorial");
    mDialog = node.getString("dialog");
    // Presence is kept apart from the number, so a custom_msg of 0 still posts an event.
    mHasCustomMessage = node.hasAttribute("custom_msg");
    if (mHasCustomMessage) {
        mCustomMsg = node.getInt("custom_msg");
        mMsgParam = node.getString("msg_param");
    }
}

void TutorialDialogAction::execute() {
    BaseApp* app = baseApp();
    BoardInterface* board = app != nullptr ? app->getCurrentBoard() : nullptr;
    // At most one branch runs, in the order tutorial, dialog, custom message. The attributes
    // decide, not success: without a board, a tutorial still keeps the other two from running.
    if (!mTutorial.empty()) {
        static constexpr std::string_view kForce = "force:";
        if (board != nullptr) {
            // "force:intro" calls showHelp with "intro" and true; a plain "intro" passes false.
            if (mTutorial.starts_with(kForce))
                board->showHelp(mTutorial.substr(kForce.size()), true);
            else
                board->showHelp(mTutorial, false);
        }
    } else if (!mDialog.empty()) {
        if (board != nullptr) board->startCharDialogNamed(mDialog);
    } else if (mHasCustomMessage) {
        boost::intrusive_ptr<msg::StringData> payload;
        if (!mMsgParam.empty()) payload = new msg::StringData(expandText(mMsgParam));
        postTutorialEvent(mCustomMsg, std::move(payload));
    }
    Action::execute();
}

// --- journal -----------------------------------------------------------------------------

void JournalAction::load(XmlNode node) {
    Action::load(node);
    // -1 marks an absent value; execute applies only values above 0, so a level of 0 is ignored
    // too.
    mLevel = node.hasAttribute("level") ? node.getFloat("level") : -1.0f;
    mSubLevel = node.hasAttribute("sub_level") ? node.getFloat("sub_level") : -1.0f;
    mShow = node.getBool("show");
}

void JournalAction::execute() {
    BaseApp* app = baseApp();
    if (app == nullptr) return;
    bool applied = false;
    if (GameProfile* profile = app->profiles ? app->profiles->getActive() : nullptr) {
        if (mLevel > 0.0f) {
            applied = true;
            // Progress can drop only within the 0.01 tolerance: at 3.2 a level of 3 is ignored,
            // while a level equal to the current value still resets journalShowValue to it.
            if (mLevel + 0.01f > profile->journalValue)
                profile->journalValue = profile->journalShowValue = mLevel;
        }
        // Runs after the level so that it counts in the new chapter: from 3.2, level 4 with
        // sub-level 0.3 ends at 4.3. A lower target is dropped, as 0.1 at 3.2 gives 3.1.
        if (mSubLevel > 0.0f) {
            applied = true;
            // The sub-level counts inside the current chapter: 0.5 at 3.2 gives 3.5.
            const float target = mSubLevel + std::trunc(profile->journalValue);
            if (profile->journalValue < target) profile->journalValue = profile->journalShowValue = target;
        }
    }
    // show wins and needs no profile. applied means that a positive value met an active profile,
    // even if the journal stayed where it was.
    if (mShow)
        app->onJournalShown();
    else if (applied)
        app->clearJournalShown();
}

} // namespace ispy

// --- TbMessageAction -----------------------------------------------------------------------

void TbMessageAction::load(XmlNode node) {
    MessageAction::load(node);
    // Rebuilt by each load; its bits tell the hint's receiver which of time, position and size
    // came from the data.
    mGiven = 0;
    if (node.hasAttribute("time")) {
        mTime = node.getFloat("time");
        mGiven |= kTime;
    }
    mHide = node.getBool("hide");
    mMsgType = node.getString("msgType");
    // Other types become empty, and the bubble attributes are read for a tooltip only, so bblPos
    // on a smallhint leaves kPosition unset.
    if (mMsgType != "tooltip" && mMsgType != "smallhint") mMsgType.clear();
    if (mMsgType == "tooltip") {
        if (node.hasAttribute("bblPos")) {
            const IntPair position = parseIntPair(node.getString("bblPos"));
            mBubbleX = position.first;
            mBubbleY = position.second;
            mGiven |= kPosition;
        }
        if (node.hasAttribute("bblSize")) {
            const IntPair size = parseIntPair(node.getString("bblSize"));
            mBubbleWidth = size.first;
            mBubbleHeight = size.second;
            mGiven |= kSize;
        }
    }
}

void TbMessageAction::execute() {
    ispy::Level* level = getOwnerLevel();
    auto* host = dynamic_cast<SmallHintHost*>(level != nullptr ? level->getSceneInterface() : nullptr);
    // A host can only come from a non-null level, which is why level is used below without a
    // check.
    if (host != nullptr) {
        if (mHide) {
            host->hideSmallHint();
        } else {
            SmallHintRequest request;
            // The name as written: no variable expansion here.
            request.target = mTarget.empty() ? mOwner : level->findObject(mTarget);
            request.kind = mMsgType;
            request.text = appText(mMessage);
            request.time = mTime;
            request.x = mBubbleX;
            request.y = mBubbleY;
            // The bubble's size is read as two numbers; the shower takes the first as the
            // widest its text may be.
            request.maxWidth = mBubbleWidth;
            // With an object the bubble points where the mouse is.
            request.flags = mGiven | (request.target != nullptr ? SmallHintRequest::kAtMouse : 0);
            host->showSmallHint(request);
        }
    }
    Action::execute();
}

// --- FinishLevel, SetTotalTasksCount -------------------------------------------------------

void FinishLevelAction::execute() {
    // Only a kept board that is a FinishableBoard is asked; the base step follows either way.
    if (TbApp* app = getTbApp())
        if (auto* board = dynamic_cast<FinishableBoard*>(app->getKeptBoard())) board->tryFinishLevel();
    Action::execute();
}

void TbSetTotalTasksCountAction::load(XmlNode node) {
    Action::load(node);
    mGiven = node.hasAttribute("taskCount");
    mTaskCount = node.getInt("taskCount");
}

void TbSetTotalTasksCountAction::execute() {
    // The base step comes first here and runs even without a taskCount. Members are read after it,
    // so the action must still exist when it returns.
    Action::execute();
    if (!mGiven) return;
    ispy::Level* level = getOwnerLevel();
    if (auto* host = dynamic_cast<TaskTotalHost*>(level != nullptr ? level->getSceneInterface() : nullptr))
        host->setTotalTasksCount(mTaskCount);
}
