#pragma once

// The actions through which level scripts talk to the virtual pet: change a pet's happiness
// and switches, start a short mood change, show or hide a pet's state bar, show a pet tooltip.
// The pet lives above the scene layer; the actions reach it through the application's
// PetScriptService (game/pet_service.h) and skip their pet parts without one.

#include "scene/action.h"

#include <string>

class PetScriptService;
class ScriptPet;

namespace ispy {

// "TamaPetAction".
class TamaPetBaseAction : public Action {
public:
    // The base execution; then, with the pet found: "hapGrowthOn" 0 switches its happiness
    // growth off (1 changes nothing); "disableShortMoodChanges" sets the short-mood-change
    // switch to its opposite; "happ" sets the happiness (the mood recomputed unless
    // "hapAndMoodTied" is 0); "happAdd" adds to it (kept within 0..1 by the pet).
    void execute() override;
    // The common attributes, then "pet", "hapGrowthOn", "disableShortMoodChanges" (stored
    // inverted), "hapAndMoodTied" (each switch −1 when missing), "happ", "happAdd".
    // "forceTieHapAndMood" and "mood" take no part and are not kept.
    void load(XmlNode node) override;

    std::string mPet;
    int mHapGrowthOn = -1;
    // The short-mood-change switch to set: the opposite of "disableShortMoodChanges".
    int mShortMoodChangesOn = -1;
    int mHapAndMoodTied = -1;
    std::string mHapp;
    std::string mHappAdd;

protected:
    // The pet named by the expanded "pet", or null (no service, no such pet).
    [[nodiscard]] ScriptPet* findPet() const;
    // The pet changes of execute, without the base execution.
    void applyPetChanges();
};

// "TamaStartShortMoodChange": with the pet found, "happ" given and the pet's short mood
// changes allowed, the happiness is set with the mood recomputed; then the base execution.
class TamaStartShortMoodChangeAction : public TamaPetBaseAction {
public:
    void execute() override;
};

// "TamaShowPetState".
class TamaShowPetState : public TamaPetBaseAction {
public:
    enum Method : int { kNone = -1, kShow = 0, kHideWhenProgressFinished = 1 };

    // With a method, the pet's entry in the current pet view (when there is one) gets its
    // state layer marked active and then, for "show", faded in over duration, or for
    // "hideWhenProgressFinished" set to hide itself with duration as the fade time. Then all
    // of "TamaPetAction" (base execution and pet changes, which apply without a view too).
    void execute() override;
    // As "TamaPetAction", then "duration" (seconds, 1 when missing) and "method".
    void load(XmlNode node) override;

    float mDuration = 1.0f;
    int mMethod = kNone;
};

// "TamaShowMsg": a message tooltip of the text "textId" pointing at "point" with its arrow
// at "arrowPos" goes to the tooltip holder of the current pet view (the pet data made sure to
// exist first); then the base execution.
class TamaShowMsgAction : public Action {
public:
    void execute() override;
    void load(XmlNode node) override;

    int mPointX = 0;
    int mPointY = 0;
    std::string mArrowPos;
    std::string mTextId;
};

// "TamaHideMsg": the common behaviour only.
class TamaHideMsgAction : public Action {};

// The application's pet service, or null.
[[nodiscard]] PetScriptService* getPetScriptService();

} // namespace ispy
