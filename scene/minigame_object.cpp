/*
 * Watches a special layer named in the object's XML and, once it finishes while the object is
 * active, runs the action list for success or failure. Without such a layer it does nothing.
 */
#include "scene/minigame_object.h"

#include "scene/level.h"
#include "scene/spec_layer.h"

namespace ispy {

void MinigameObject::load(Level* level, XmlNode node) {
    Object::load(level, node);
    // Stays null if the named layer is not a SpecLayer.
    mMinigame =
        level != nullptr ? dynamic_cast<SpecLayer*>(level->findLayer(node.getString("minigame"))) : nullptr;
    const XmlNode complete = node.child("OnComplete");
    if (complete.isValid()) OnComplete.load(this, complete);
    const XmlNode fail = node.child("OnFail");
    if (fail.isValid()) OnFail.load(this, fail);
}

void MinigameObject::update(float dt) {
    if (!Active || mMinigame == nullptr || !mMinigame->isFinished()) return;
    if (mMinigame->isFailed())
        onFail();
    else
        onComplete();
}

void MinigameObject::releaseData() {
    Object::releaseData();
    OnComplete = ActionList();
    OnFail = ActionList();
}

bool MinigameObject::getHint(HintRequest& request) const {
    return mMinigame != nullptr && mMinigame->getHint(request);
}

void MinigameObject::onComplete() {
    // Active is cleared only when the run returns true; until then each update calls this again.
    if (OnComplete.run(this, true)) Active = false;
}

void MinigameObject::onFail() {
    if (OnFail.run(this, true)) Active = false;
}

bool MinigameObject::isRunningIn(const Level& level) const {
    return mMinigame != nullptr && level.containsLayer(mMinigame) && mMinigame->isRunning();
}

} // namespace ispy
