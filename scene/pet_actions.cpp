/*
 * Lets level scripts act on the virtual pet. Loading keeps the pet's name and the happiness values
 * as text; execution expands the name, looks the pet up through the application's service and
 * converts the numbers, so a repeated run works on whatever pet is found then. Without an
 * application, service or pet the pet work is skipped, while the base execution still runs.
 */
#include "scene/pet_actions.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/pet_service.h"
#include "game/text_parsing.h"
#include "game/texts.h"

#include <cstring>

namespace ispy {

namespace {

// −1 when the attribute is missing, else 0 or 1.
int readSwitch(const XmlNode& node, const char* attribute) {
    return node.hasAttribute(attribute) ? (node.getBool(attribute) ? 1 : 0) : -1;
}

float toNumber(const std::string& text) {
    return static_cast<float>(cAtof(text));
}

} // namespace

PetScriptService* getPetScriptService() {
    // The cast yields null for a null or foreign application object, so callers need only test the
    // result. The pointer is borrowed from the application's wiring.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    return app != nullptr ? app->wiring.petScripts.get() : nullptr;
}

void TamaPetBaseAction::load(XmlNode node) {
    Action::load(node);
    mPet = node.getString("pet");
    mHapGrowthOn = readSwitch(node, "hapGrowthOn");
    const int disable = readSwitch(node, "disableShortMoodChanges");
    // Only a given switch is inverted: 1 becomes 0 and 0 becomes 1, while a missing one stays −1
    // so that applyPetChanges leaves the pet's switch alone.
    mShortMoodChangesOn = disable < 0 ? -1 : 1 - disable;
    mHapAndMoodTied = readSwitch(node, "hapAndMoodTied");
    mHapp = node.getString("happ");
    mHappAdd = node.getString("happAdd");
}

ScriptPet* TamaPetBaseAction::findPet() const {
    PetScriptService* service = getPetScriptService();
    return service != nullptr ? service->findPet(expandText(mPet)) : nullptr;
}

void TamaPetBaseAction::applyPetChanges() {
    ScriptPet* pet = findPet();
    if (pet == nullptr) return;
    if (mHapGrowthOn == 0) pet->setGrowthOn(false);
    if (mShortMoodChangesOn >= 0) pet->setShortMoodChangesAllowed(mShortMoodChangesOn != 0);
    // A missing "hapAndMoodTied" (−1) counts as tied.
    if (!mHapp.empty()) pet->setHappiness(toNumber(mHapp), mHapAndMoodTied != 0);
    // Follows the set, so with both given the addition starts from the new value: "happ" 0.5 and
    // "happAdd" 0.2 ask for 0.7.
    if (!mHappAdd.empty()) pet->addHappiness(toNumber(mHappAdd));
}

void TamaPetBaseAction::execute() {
    Action::execute();
    applyPetChanges();
}

void TamaStartShortMoodChangeAction::execute() {
    ScriptPet* pet = findPet();
    if (pet != nullptr && !mHapp.empty() && pet->shortMoodChangesAllowed())
        pet->setHappiness(toNumber(mHapp), true);
    // Action's own execution, not the pet base's: that one would run applyPetChanges, setting the
    // happiness again without the check on allowed changes and applying the switches and "happAdd"
    // too.
    Action::execute();
}

void TamaShowPetState::load(XmlNode node) {
    TamaPetBaseAction::load(node);
    mDuration = node.hasAttribute("duration") ? node.getFloat("duration") : 1.0f;
    const char* method = node.getString("method");
    if (std::strcmp(method, "show") == 0)
        mMethod = kShow;
    else if (std::strcmp(method, "hideWhenProgressFinished") == 0)
        mMethod = kHideWhenProgressFinished;
    else
        mMethod = kNone;
}

void TamaShowPetState::execute() {
    PetScriptService* service = getPetScriptService();
    if (mMethod != kNone && service != nullptr) {
        if (PetStateView* state = service->findPetState(expandText(mPet))) {
            state->setActive(true);
            if (mMethod == kShow)
                state->fade(true, mDuration);
            else
                state->setHideWhenProgressFinished(true, mDuration);
        }
    }
    TamaPetBaseAction::execute();
}

void TamaShowMsgAction::load(XmlNode node) {
    Action::load(node);
    // Parsed once here, with no expansion of variables, so the point is the same at every run.
    const IntPair point = parseIntPair(node.getString("point"));
    mPointX = point.first;
    mPointY = point.second;
    mArrowPos = node.getString("arrowPos");
    mTextId = node.getString("textId");
}

void TamaShowMsgAction::execute() {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    PetScriptService* service = getPetScriptService();
    if (app != nullptr && service != nullptr) {
        TamaMessageParams params;
        params.owner = app->GetWidgetManager();
        for (int& inset : params.innerInsets)
            inset = 20;
        params.pointX = mPointX;
        params.pointY = mPointY;
        params.placement = mArrowPos;
        params.pinned = true;
        // Without a text table the id itself is shown: "hello" gives "Undefined text: hello".
        params.text = app->texts ? app->texts->getText(mTextId) : "Undefined text: " + mTextId;
        params.contentWidth = 200;
        params.contentHeight = 100;
        service->ensurePetData();
        service->addTooltip(params);
    }
    Action::execute();
}

} // namespace ispy
