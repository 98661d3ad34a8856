/*
 * Moves highlight effects from current to fading to gone, and decides when an idle player is shown
 * one. HoverHighlight.setObject releases the current effect into mFading and starts the new one;
 * update drops a fading effect once it reports itself finished. AutoHighlights counts mTimer down
 * through alternating dark and lit phases and tells its handler which object to light or darken,
 * playing no effect itself. Both keep plain pointers to things owned elsewhere, which must stay
 * alive as long as they are held here.
 */
#include "hidden_object/highlights.h"

#include "game/xml_node.h"
#include "hidden_object/ispy_task_shower.h"
#include "platform/crt_random.h"
#include "scene/highlight_effect.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"

#include <algorithm>

namespace ispy {

HoverHighlight::HoverHighlight() = default;

HoverHighlight::~HoverHighlight() = default;

bool HoverHighlight::applyCursor() {
    return mCurrent != nullptr && mWithCursor && mCurrent->applyCursor();
}

void HoverHighlight::setObject(Object* object, bool withCursor) {
    // Releasing first also covers the object that is already current: its effect goes to mFading,
    // is taken out again below and restarts, instead of being drawn and updated twice per frame.
    release();
    if (object == nullptr) return;
    HighlightEffect* effect = object->currentHighlight();
    if (effect == nullptr) return;
    // The effect may still be fading from an earlier hover: it is shown once, as the current.
    mFading.erase(std::remove(mFading.begin(), mFading.end(), effect), mFading.end());
    mCurrent = effect;
    mWithCursor = withCursor;
    effect->start();
}

void HoverHighlight::pointerMoved(int x, int y) {
    if (mCurrent == nullptr || !mCurrent->specialParticles) return;
    // Both bits have to be set, hence the comparison with the whole mask; a non-zero test would
    // also move particles that carry just one of the flags.
    constexpr int kFollowsPointer = HighlightEffect::kSpecialParticles | HighlightEffect::kWithCursor;
    if ((mCurrent->getFlags() & kFollowsPointer) == kFollowsPointer)
        mCurrent->specialParticles->setPosition(x, y);
}

void HoverHighlight::draw(Kit::Graphics* g) {
    if (mCurrent != nullptr) mCurrent->draw(g);
    for (HighlightEffect* effect : mFading)
        effect->draw(g);
}

void HoverHighlight::update(float seconds) {
    if (mCurrent != nullptr) mCurrent->update(seconds);
    for (auto it = mFading.begin(); it != mFading.end();) {
        (*it)->update(seconds);
        if ((*it)->isFinished())
            it = mFading.erase(it);
        else
            ++it;
    }
}

void HoverHighlight::release() {
    if (mCurrent != nullptr) {
        mFading.push_back(mCurrent);
        mCurrent->finish();
        mCurrent = nullptr;
    }
    mWithCursor = true;
}

void HoverHighlight::clear() {
    release();
    // The fade is cut short: the effects are forgotten without waiting for isFinished, so their
    // particles are removed first.
    for (HighlightEffect* effect : mFading)
        effect->killParticles();
    mFading.clear();
    mWithCursor = true;
}

bool HoverHighlight::hasCurrent() const {
    return mCurrent != nullptr;
}

AutoHighlights::AutoHighlights(const XmlNode& element, Handler* handler, const SceneInterface* scene)
    : mHandler(handler), mScene(scene) {
    if (element.hasAttribute("idle_delay")) mIdleDelay = element.getFloat("idle_delay");
    if (element.hasAttribute("play_delay")) mPlayDelay = element.getFloat("play_delay");
    mTimer = mIdleDelay;
}

AutoHighlights::~AutoHighlights() = default;

void AutoHighlights::fillCandidates(Level& level, ISpyTaskShower* taskList) {
    // Candidates are appended without a check for duplicates, so filling twice from one level
    // lists its objects twice, and removeCandidate then takes out one entry per call.
    for (const auto& object : level.getObjects()) {
        if (taskList != nullptr && taskList->isObjectNeeded(object.get())) continue;
        if (object->hasAutoHighlight()) mCandidates.push_back(object.get());
    }
    mLast = nullptr;
}

void AutoHighlights::update(float seconds) {
    if (mCandidates.empty() || mDisabled) return;
    // With the default delays of 8 and 2 seconds an object lights at 8, goes dark at 10 and the
    // next lights at 18. The timer is reset, not topped up, so the overshoot of a long frame is
    // dropped.
    mTimer -= seconds;
    if (mTimer > 0.0f) return;
    if (mCurrent != nullptr) {
        if (mHandler != nullptr) mHandler->highlightObject(mCurrent, false);
        mCurrent = nullptr;
        mTimer = mIdleDelay;
        return;
    }
    mCurrent = pickNext();
    if (mCurrent != nullptr) {
        if (mHandler != nullptr) mHandler->highlightObject(mCurrent, true);
        mTimer = mPlayDelay;
    } else {
        mTimer = mIdleDelay;
    }
}

void AutoHighlights::removeCandidate(Object* object) {
    const auto found = std::find(mCandidates.begin(), mCandidates.end(), object);
    if (found != mCandidates.end()) mCandidates.erase(found);
}

int AutoHighlights::indexOf(Object* object) const {
    const auto found = std::find(mCandidates.begin(), mCandidates.end(), object);
    return found == mCandidates.end() ? -1 : static_cast<int>(found - mCandidates.begin());
}

void AutoHighlights::restartIdle() {
    mCurrent = nullptr;
    mTimer = mIdleDelay;
}

bool AutoHighlights::isEligible(const Object* object) const {
    if (object == nullptr || !object->Active) return false;
    const Layer* layer = object->currentLayer();
    if (layer == nullptr || !layer->Visible) return false;
    return mScene == nullptr || object->getLevel() == mScene->getCurrentLevel();
}

Object* AutoHighlights::pickNext() {
    const bool lastEligible = mLast != nullptr && isEligible(mLast);
    std::vector<Object*> others;
    for (Object* object : mCandidates)
        if (object != mLast && isEligible(object)) others.push_back(object);
    if (others.empty()) {
        // A failed draw below costs another idle wait: 3 of 10 remainders light the object, so
        // with a delay of 8 seconds that takes about 27 seconds on average.
        if (!lastEligible) {
            mLast = nullptr;
            return nullptr;
        }
        // Only the last one is left: lit again now and then, else the scene stays unlit.
        return platform::Rand() % 10 < 3 ? mLast : nullptr;
    }
    const int n = static_cast<int>(others.size());
    // With n = 4 a draw of 19 gives 19 % 12 = 7, then 7 % 4 = 3, the last entry. Each index comes
    // from three of the 3n remainders, and the result stays below n.
    const int index = (platform::Rand() % (3 * n)) % n;
    mLast = others[static_cast<std::size_t>(index)];
    return mLast;
}

} // namespace ispy
