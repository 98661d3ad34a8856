#pragma once

// Actions that steer a level's flow: open and close sublocations ("sublocation"), start and
// stop level timers ("timer") and call the function handlers of an object with parameters
// that live for the call ("function").

#include "scene/action.h"
#include "scene/action_list.h"

#include <string>

namespace ispy {

class SublocationAction : public Action {
public:
    // The common attributes, "location", "show" (true when absent), "wait_close"; with
    // wait_close the action goes into its own list.
    void load(XmlNode node) override;
    // Needs the owner's level. With show or a location: when waiting for a close while a
    // sublocation is open, the own list is queued on the level for the owner and the action
    // ends without its base execution (so it tries again at the end of each update until no
    // sublocation is open); otherwise the location is shown or hidden. With neither, the open
    // sublocation, if any, is closed. Then the base execution.
    void execute() override;

    std::string mLocation;
    bool mShow = true;
    bool mWaitClose = false;
    // With wait_close: this action, held but not owned.
    ActionList mSelf;
};

// Starts ("time", "time_max" defaulting to "time", "multi") or stops ("stop") the level timer
// "id"; then the base execution.
class TimerAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mId;
    bool mMulti = false;
    bool mStop = false;
    float mTime = 0.0f;
    float mTimeMax = 0.0f;
};

// Calls the target's function handlers of that name ("function", else "func"; expanded when
// it holds "{"). "params" ("name = value; …") are set as variables of the target's level
// for the call: names that did not exist before are removed afterwards, unless written with
// the prefix "[global]" (which is dropped). Without a target only the base execution runs.
class FunctionAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;
    // `Function : "object"->"name"`, with "()" after an expanded name, or
    // `--- Function : NoObject -> "name"` without a target.
    [[nodiscard]] std::string describe() const override;

    std::string mFunction;
    std::string mParams;
};

} // namespace ispy
