/*
 * Carries out three actions on the level found through the action's owner or target. Each load
 * reads attributes into fields, and each execute acts on the level and then runs the base
 * execution; without a level that base step is all that happens. The exception is a sublocation
 * action that has to wait: it queues itself on the level and leaves the base step to the run that
 * gets through.
 */
#include "scene/flow_actions.h"

#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"

#include "game/text_parsing.h"

#include <vector>

namespace ispy {

// --- sublocation -------------------------------------------------------------------------

void SublocationAction::load(XmlNode node) {
    Action::load(node);
    mLocation = node.getString("location");
    mShow = node.hasAttribute("show") ? node.getBool("show") : true;
    mWaitClose = node.getBool("wait_close");
    // The empty test keeps a repeated load from listing the action twice. The list is a member of
    // this action, so it must hold the action without owning it.
    if (mWaitClose && mSelf.empty()) mSelf.addUnowned(this);
}

void SublocationAction::execute() {
    Level* level = getOwnerLevel();
    if (level != nullptr) {
        SceneInterface* scene = level->getSceneInterface();
        // A location with show off also takes this branch: it waits in the same way and then hides
        // that location.
        if (mShow || !mLocation.empty()) {
            if (mWaitClose && scene != nullptr && !scene->currentSublocation().empty()) {
                // Tried again at the end of the update, until the open sublocation closes.
                level->deferActionList(mOwner, &mSelf);
                return;
            }
            level->showSublocation(mLocation, mShow);
        } else if (scene != nullptr) {
            const std::string open = scene->currentSublocation();
            if (!open.empty()) level->showSublocation(open, false);
        }
    }
    Action::execute();
}

// --- timer -------------------------------------------------------------------------------

void TimerAction::load(XmlNode node) {
    Action::load(node);
    mId = node.getString("id");
    mTime = node.getFloat("time");
    mTimeMax = node.hasAttribute("time_max") ? node.getFloat("time_max") : mTime;
    mMulti = node.getBool("multi");
    mStop = node.getBool("stop");
}

void TimerAction::execute() {
    if (Level* level = getOwnerLevel()) {
        if (mStop)
            level->stopTimer(mId);
        else
            level->startTimer(mId, mTime, mTimeMax, mMulti ? 1 : 0);
    }
    Action::execute();
}

// --- function ----------------------------------------------------------------------------

void FunctionAction::load(XmlNode node) {
    Action::load(node);
    mFunction = node.getString("function");
    if (mFunction.empty()) mFunction = node.getString("func");
    mParams = node.getString("params");
}

void FunctionAction::execute() {
    Object* target = getTarget();
    Level* level = target != nullptr ? target->getLevel() : nullptr;
    if (level == nullptr) {
        Action::execute();
        return;
    }
    Flags& flags = level->getFlags();
    static constexpr std::string_view kGlobal = "[global]";
    std::vector<std::string> pieces;
    SplitString(pieces, mParams, ";");
    std::vector<std::string> locals;
    // Parameters are stored in order, so a later value can use an earlier one: "a = 1; b = {a}2"
    // makes b 12. A piece without = sets its name to the empty text.
    for (const std::string& piece : pieces) {
        const std::size_t equals = piece.find('=');
        std::string name = piece.substr(0, equals);
        std::string value = equals != std::string::npos ? piece.substr(equals + 1) : std::string();
        trimString(name);
        trimString(value);
        if (name.starts_with(kGlobal)) {
            name.erase(0, kGlobal.size());
            trimString(name);
        } else if (flags.Variables.count(name) == 0) {
            // Decided before setVariable below creates the name; afterwards no parameter would
            // count as new. A variable that existed beforehand is not listed and keeps its new
            // value after the call.
            locals.push_back(name);
        }
        flags.setVariable(name, value, false);
    }
    // The function name is expanded after the parameters are set, so it can be built from them.
    target->callFunction(expandText(mFunction));
    for (const std::string& name : locals)
        flags.Variables.erase(name);
    Action::execute();
}

std::string FunctionAction::describe() const {
    const Object* target = getTarget();
    if (target == nullptr) return "--- Function : NoObject -> \"" + mFunction + "\"";
    if (mFunction.find('{') != std::string::npos)
        return "Function : \"" + target->getName() + "\"->\"" + expandText(mFunction) + "\"()";
    return "Function : \"" + target->getName() + "\"->\"" + mFunction + "\"";
}

} // namespace ispy
