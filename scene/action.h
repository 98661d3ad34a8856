#pragma once

// The verbs of the scene scripts. Every action shares the attributes read by Action::load, a
// target found by name at each execution, and the base execution (play or stop a sound, then
// disable itself when it runs once). A plain Action is a complete action: the key "sound" and
// every unregistered key build one.

#include "game/xml_node.h"

#include <memory>
#include <string>
#include <string_view>

namespace ispy {

class Flags;
class Level;
class Object;

class Action {
public:
    // Values of mSoundAction.
    enum SoundAction : int { kPlaySound = 1, kStopSound = 2 };

    Action() = default;
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Does the action's work. Base: the sound (play or stop through the application's
    // sound-effect system; nothing without an application), then a once-action clears Active.
    virtual void execute();
    // Reads the common attributes in this order: "defer", "condition", "target", "once",
    // "sound", and "soundAction" only when present ("stop" gives 2, any other text 1).
    // Booleans are numbers, so once="true" reads false.
    virtual void load(XmlNode node);
    // Makes the action runnable again. Base: Active = true.
    virtual void reset();
    // One line for developers. Base: the run-time class name ("ispy::ChangeFlagAction"), or
    // "Action" when it cannot be obtained.
    [[nodiscard]] virtual std::string describe() const;

    // The object the action works on: the owner when the target is empty; otherwise the
    // object of that (expanded) name in the owner's level, null when there is none, when the
    // owner is null or when it has no level.
    [[nodiscard]] Object* getTarget() const;
    // The text with variable references replaced from the owner level's flag set when it
    // holds "{" and the owner has a level; otherwise the text unchanged.
    [[nodiscard]] std::string expandText(const std::string& text) const;
    // The owner's level, or null without an owner.
    [[nodiscard]] Level* getOwnerLevel() const;

    bool mOnce = false;
    // May run; cleared after a once-action executed, set again by reset.
    bool Active = true;
    // Meaningful on the first action of a list only: the whole list waits for the end of a
    // level update (ActionList::run).
    bool mDefer = false;
    // The object whose list holds the action; not owned.
    Object* mOwner = nullptr;
    std::string mTarget;
    // Condition expression tested just before the action runs; empty means always.
    std::string mCondition;
    std::string mSound;
    int mSoundAction = kPlaySound;

protected:
    // The base execution's sound step alone.
    void playSound() const;
};

// Builds the action registered under `type` (without regard to case; an unregistered or
// empty type gives a plain Action), sets its owner and loads it from the node. Never null.
[[nodiscard]] std::unique_ptr<Action> createAction(std::string_view type, Object* owner, XmlNode node);

} // namespace ispy
