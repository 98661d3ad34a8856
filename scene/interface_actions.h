#pragma once

// Actions that reach from the scene into the game around it: messages ("message", the
// scene's own `ispy::MessageAction` and the game's `TbMessageAction` that replaces it at
// start-up), help sequences, character dialogs and tutorial events ("tutorialdialog"), the
// journal ("journal"), the end of the level ("FinishLevel"), the task counter's total
// ("SetTotalTasksCount") and "SetGoal", which only has the common behaviour.

#include "scene/action.h"

#include <string>

namespace ispy {

// Shows the message (a text key) through the owner level's scene interface, for the target
// when "target" is given (which may find none), else for no object. Then the base execution.
class MessageAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mMessage;
};

// Starts a help sequence ("tutorial"; "force:" shows it even when seen), else a character
// dialog ("dialog") on the application's current board, else posts the tutorial event
// "custom_msg" with the expanded "msg_param" as its payload (none when empty). Then the base
// execution.
class TutorialDialogAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mTutorial;
    std::string mDialog;
    bool mHasCustomMessage = false;
    int mCustomMsg = 0;
    std::string mMsgParam;
};

// Advances the active profile's journal ("level", or "sub_level" inside the current
// chapter) and opens it ("show") or clears the application's journal-shown mark. No base
// execution: "sound" and "once" do nothing here.
class JournalAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    float mLevel = -1.0f;
    float mSubLevel = -1.0f;
    bool mShow = false;
};

} // namespace ispy

// The game's "message": the request goes to the game's small-hint shower of the scene
// interface (nothing is shown by any other interface). The text comes from the
// application's text table; "target" is looked up exactly as written.
class TbMessageAction : public ispy::MessageAction {
public:
    // Bits of mGiven.
    static constexpr int kSize = 1;
    static constexpr int kPosition = 2;
    static constexpr int kTime = 8;

    // The message's attributes, then "time", "hide", "msgType" ("tooltip" or "smallhint",
    // anything else empty), and only with "tooltip" "bblPos" and "bblSize".
    void load(XmlNode node) override;
    // Without an owner only the base execution. Otherwise, on the game's interface: hide
    // hides the small hint, else a request is shown. Then the base execution.
    void execute() override;

    int mGiven = 0;
    std::string mMsgType;
    float mTime = 0.0f;
    int mBubbleX = 0;
    int mBubbleY = 0;
    int mBubbleWidth = 0;
    int mBubbleHeight = 0;
    bool mHide = false;
};

// Asks the application's kept board to finish the level (only a board that can); then the
// base execution.
class FinishLevelAction : public ispy::Action {
public:
    void execute() override;
};

// The common behaviour only.
class SetGoalAction : public ispy::Action {};

// The base execution first; then, when "taskCount" was given, the total of the game's task
// counter on the scene interface.
class TbSetTotalTasksCountAction : public ispy::Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    int mTaskCount = 0;
    bool mGiven = false;
};
