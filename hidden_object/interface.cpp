/*
 * Runs a hidden-object scene from frame to frame: it loads effects and settings, updates and draws
 * the level with its overlays, picks the cursor, and tracks the held item, wrong clicks and open
 * sublocations. While a modal handler is set, the draw and update steps go to it, though the
 * message shower keeps running. Each update first advances a millisecond clock from the platform
 * tick, and runs of wrong clicks are timed by that clock, not by the seconds passed in. Found
 * objects fly as list entries that are removed before their arrival is reported. The application,
 * level, inventory and task list may be absent, and the methods here check for them before use.
 */
#include "hidden_object/interface.h"

#include "hidden_object/inventory.h"
#include "hidden_object/ispy_task_shower.h"

#include "boards/base_board.h"
#include "boards/small_hint_shower.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/time_modifiers.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/sound/abstract_sound_system.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "platform/clock.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"

#include <algorithm>

namespace ispy {

namespace {

constexpr const char* kParticlesFile = "interface/ispy_particles.xml";
constexpr const char* kFoundFallback = "./ps/ispy_found.ps";
constexpr const char* kWrongFallback = "./ps/ispy_wrong.ps";
// Seconds after which the fallback effects stop; they are used when the particles file does not
// load.
constexpr float kFoundFallbackStop = 1.0f;
constexpr float kWrongFallbackStop = 0.5f;
// The longest gap between two wrong clicks of one run.
constexpr std::uint64_t kWrongClickWindowMs = 2000;
// A mask pixel of this alpha or more lies outside the play area.
constexpr int kMaskAlphaOutside = 128;

// An auto-stop wrapper of the element's "particle" file and "autostop" seconds, not emitting.
std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> stoppedWrapper(const std::string& path,
                                                                                  float stopTime) {
    std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> wrapper(
        new ParticlesAutoStopWrapper(path, stopTime));
    // The wrapper must stay silent until something restarts it, as wrongClick does for its own
    // effect.
    if (!wrapper->isStopped()) wrapper->stop();
    return wrapper;
}

} // namespace

Interface::Interface(BaseApp* app, Level* level, LevelButtonsHandler* levelButtons,
                     GeneralHintInterface* generalHint)
    : mApp(app), mLevel(level), mLevelButtons(levelButtons), mGeneralHint(generalHint),
      mHoverHighlight(std::make_unique<HoverHighlight>()),
      mSecondHighlight(std::make_unique<HoverHighlight>()) {
    // The first advanceClock then measures from construction; starting from tick 0 would add the
    // whole tick count to the total.
    mClockLastTick = platform::GetTickCount();
}

Interface::~Interface() {
    // Flights first: they point at layers of the level, which outlives the interface.
    mFoundFlights.clear();
    mPenaltyMarks.clear();
    mWrongClickParticles.reset();
    mFoundParticles.reset();
    mMessageShower.reset();
    // Goes before the hover highlight because it holds this interface as its handler, and
    // highlightObject dereferences mHoverHighlight.
    mAutoHighlights.reset();
    mHoverHighlight.reset();
    mSecondHighlight.reset();
    // Deleting the hint here, not in the HintOwner destructor, lets its listener run while the
    // members of this class still exist.
    setHint(nullptr);
    mMask.reset();
    mPenaltyImage.reset();
    // "wrong_click" is not unloaded here: the interface never loaded it, and whoever did
    // (a sound list) unloads it; unloading it here would take another holder's load away.
}

// --- configuration ----------------------------------------------------------------------------

void Interface::loadConfig(const XmlDocument& document) {
    const XmlNode autoHighlights = document.child("AutoHighlights");
    if (autoHighlights.isValid())
        mAutoHighlights = std::make_unique<AutoHighlights>(autoHighlights, this, this);

    const XmlNode mask = document.child("Mask");
    // Without a mask the whole screen counts as play area.
    if (mask.isValid()) mMask = getSharedImageByName(mask.getString("path"));

    mPenaltyImage = getSharedImageByName("interface/penalty");

    // Brings the total up to now, so that the last wrong click is stamped with the present and not
    // with an older reading.
    advanceClock();
    mLastWrongClickMs = mClockTotalMs;
    mPenaltyCount = 0;

    XmlDocument particles;
    if (particles.load(kParticlesFile)) {
        const XmlNode found = particles.child("found");
        const XmlNode wrong = particles.child("wrong_click");
        mFoundParticles = stoppedWrapper(found.getString("particle"), found.getFloat("autostop"));
        // The wrong-click field holds the base wrapper type, so ownership is moved over by
        // release; the found effect keeps its auto-stop type.
        ParticlesWrapperPtr wrongParticles(
            stoppedWrapper(wrong.getString("particle"), wrong.getFloat("autostop")).release());
        mWrongClickParticles = std::move(wrongParticles);
        mFoundFromEffect = false;
    } else {
        mFoundParticles = stoppedWrapper(kFoundFallback, kFoundFallbackStop);
        mWrongClickParticles.reset(stoppedWrapper(kWrongFallback, kWrongFallbackStop).release());
    }
}

void Interface::loadLevelSettings(const XmlDocument& meta) {
    const XmlNode effect = meta.child("Interface").child("FindEffect");
    if (!effect.isValid()) return;
    // Replaces the effect made by loadConfig. Since loadConfig sets the found particles in both of
    // its branches, it has to run before this method or the level's own effect is lost.
    mFoundParticles.reset(new ParticlesAutoStopWrapper(effect.getString("path"), effect.getFloat("stop")));
    mFoundFromEffect = true;
}

// --- drawing ------------------------------------------------------------------------------------

void Interface::drawParticles(Kit::Graphics* g) {
    if (mWrongClickParticles) mWrongClickParticles->draw(g);
}

void Interface::drawHud(Kit::Graphics* g) {
    if (mModalHandler != nullptr) {
        mModalHandler->drawHud(g);
        // The level's messages (a pet's call, a ringing phone) still reach the player over a
        // puzzle played in a close-up.
        if (mMessageShower) mMessageShower->draw(g);
        return;
    }
    // Later draws lie on top, so the wrong-click particles cover the highlights, and those cover
    // the messages.
    if (mMessageShower) mMessageShower->draw(g);
    mHoverHighlight->draw(g);
    mSecondHighlight->draw(g);
    drawParticles(g);
}

void Interface::draw(Kit::Graphics* g) {
    if (mModalHandler != nullptr) {
        mModalHandler->draw(g);
        return;
    }
    if (mLevel != nullptr) mLevel->draw(g);
    // Drawn after the level, so the dragged layer is on top of the scene.
    if (mDrag.layer != nullptr && mDrag.layer->getGraphic() != nullptr) mDrag.layer->draw(g);
}

void Interface::drawTop(Kit::Graphics* g) {
    if (mModalHandler != nullptr) {
        mModalHandler->drawTop(g);
        return;
    }
    for (const std::unique_ptr<FoundData>& flight : mFoundFlights)
        flight->draw(g);
    // The hint comes last and so covers the flying objects.
    drawHint(g);
}

// --- time ---------------------------------------------------------------------------------------

void Interface::advanceClock() {
    // Across the wrap, a last tick of 4294967290 and a new one of 10 give a step of 16 ms.
    const std::uint32_t now = platform::GetTickCount();
    // Unsigned difference: right across the tick's wrap.
    const std::uint32_t step = now - mClockLastTick;
    // Stored even while the clock is paused, so paused time is dropped and does not arrive in one
    // jump on resuming.
    mClockLastTick = now;
    mClockStep = 0;
    if (mClockPaused) return;
    mClockTotalMs += step;
    mClockStep = static_cast<float>(step) / 1000.0f;
    // Derived afresh from the whole milliseconds at each reading, so rounding errors do not add up
    // over a long session.
    mClockSeconds = static_cast<float>(static_cast<double>(mClockTotalMs) / 1000.0);
}

void Interface::update(float seconds) {
    // Runs before the modal check, so the time between wrong clicks keeps passing while a handler
    // has the scene.
    advanceClock();
    if (mModalHandler != nullptr) {
        mModalHandler->update(seconds);
        if (mMessageShower) mMessageShower->update(seconds);
        return;
    }
    if (mLevel != nullptr) {
        mLevel->update(seconds);
        // Refreshing at the last pointer position lets the hover follow objects that move under a
        // resting pointer. A time of 0.1 s with steps of 0.04 s leaves 0.06 and 0.02, which
        // refresh, then -0.02, which does not unless permanent tracking is on.
        if (mHoverTrackingTime > 0) mHoverTrackingTime -= seconds;
        if (mHoverTrackingTime > 0 || mHoverTracking) refreshHover(mLastX, mLastY);
    }
    settleDrag(seconds);
    stepFlights(seconds);
    if (mMessageShower) mMessageShower->update(seconds);
    mHoverHighlight->update(seconds);
    if (mAutoHighlights) mAutoHighlights->update(seconds);
    mSecondHighlight->update(seconds);
    // The hint may delete itself in this call, so no pointer to it may be kept across it.
    updateHint(seconds);
    if (mWrongClickParticles) mWrongClickParticles->update(seconds);
}

void Interface::stepFlights(float seconds) {
    for (auto it = mFoundFlights.begin(); it != mFoundFlights.end();) {
        (*it)->update(seconds);
        if (!(*it)->isFinished()) {
            ++it;
            continue;
        }
        // Taken out first: the arrival may start new flights.
        std::unique_ptr<FoundData> done = std::move(*it);
        // Adding flights leaves this list iterator valid, but the arrival handler must not remove
        // the flight it now points at.
        it = mFoundFlights.erase(it);
        foundAnimationDone(done->getObject());
    }
}

// Ends the flights at once without playing the rest of their animation. Each is taken off the list
// before its arrival is reported, and the loop runs until the list is empty, so flights started by
// an arrival are completed too.
void Interface::completeFoundAnimations() {
    while (!mFoundFlights.empty()) {
        std::unique_ptr<FoundData> done = std::move(mFoundFlights.front());
        mFoundFlights.pop_front();
        foundAnimationDone(done->getObject());
    }
}

void Interface::finishAnimations() {
    // Simulated time, with no real waiting: a one-second effect takes about 20 passes. The
    // millisecond clock does not move here.
    constexpr float kStep = 0.05f;
    // A drag that is pressed or moving waits for a release that cannot come from here.
    auto dragSettled = [this] {
        return mDrag.object == nullptr || (mDrag.flags & (kDragPressed | kDragMoving)) != 0;
    };
    // Both conditions are tested again after each pass, because an arrival may start another
    // flight.
    while (!mFoundFlights.empty() || !dragSettled()) {
        settleDrag(kStep);
        stepFlights(kStep);
    }
}

// --- cursor and play area -------------------------------------------------------------------------

bool Interface::isInPlayArea(int x, int y) const {
    if (!mMask) return true;
    auto* image = dynamic_cast<Kit::MemoryImage*>(mMask.get());
    // A mask that is not a memory image, or a point beyond its edges, shuts nothing out.
    if (image == nullptr || x < 0 || y < 0 || x >= image->mWidth || y >= image->mHeight) return true;
    const std::uint32_t* bits = image->GetBits();
    if (bits == nullptr) return true;
    // Pixels lie row by row: in a mask 800 wide, the point (10, 2) is at index 2 * 800 + 10 =
    // 1610.
    const std::uint32_t pixel = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->mWidth) +
                                     static_cast<std::size_t>(x)];
    // The top byte is the alpha, so 0x7F (127) is still inside and 0x80 (128) is outside.
    return static_cast<int>(pixel >> 24) < kMaskAlphaOutside;
}

void Interface::setCursor(int number) const {
    if (mApp != nullptr) mApp->SetCursor(number);
}

// The first case that applies wins: modal handler, active layer, hint, moving drag, held item,
// hover highlight. The early returns leave the cursor to whoever claimed it. Outside the play area
// the plain pointer is set, even while a modal handler is present.
void Interface::updateCursor() {
    if (isInPlayArea(mLastX, mLastY)) {
        if (mModalHandler != nullptr) {
            mModalHandler->updateCursor();
            return;
        }
        if (mActiveLayer != nullptr && mActiveLayer->afterMouseButton()) return;
        if (hintSetsCursor()) return;
        if (mDrag.object != nullptr && (mDrag.flags & kDragMoving) != 0) {
            setCursor(kCursorDragging);
            return;
        }
        if (mHeldItem != nullptr) {
            setCursor(kCursorHolding);
            return;
        }
        if (mHoverHighlight->applyCursor()) return;
    }
    setCursor(kCursorPointer);
}

void Interface::setHeldItem(Object* item) {
    mHeldItem = item;
    // An item without a picture is still held; just its graphic is dropped.
    Kit::Image* picture = item != nullptr ? item->inventoryImage() : nullptr;
    if (picture == nullptr) {
        mHeldItemPicture.reset();
        return;
    }
    if (!mHeldItemPicture) mHeldItemPicture.reset(new graphic::SharedImageGraphic());
    // The smart pointer takes its own reference, so the graphic shares the picture with the item.
    mHeldItemPicture->setImage(boost::intrusive_ptr<Kit::Image>(picture));
}

// --- services -------------------------------------------------------------------------------------

BaseBoard* Interface::currentBoard() const {
    BoardInterface* board = mApp != nullptr ? mApp->getCurrentBoard() : nullptr;
    // Null also when the current board's widget is of another type, so callers have to check the
    // answer.
    return board != nullptr ? dynamic_cast<BaseBoard*>(board->boardWidget()) : nullptr;
}

void Interface::playSound(const std::string& id) const {
    if (mApp != nullptr && mApp->sfxSystem) mApp->sfxSystem->play(id);
}

Vec2f Interface::layerScreenPosition(Layer* layer) const {
    Vec2f position;
    // A layer without a graphic gives the default position, which callers cannot tell from a real
    // one.
    if (layer == nullptr || layer->getGraphic() == nullptr) return position;
    position = layer->getGraphic()->getAbsoluteCenter();
    if (mLevel != nullptr) mLevel->levelToScreen(position);
    return position;
}

void Interface::placeLayer(Layer* layer, Vec2f screenPoint) const {
    graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
    if (graphic == nullptr) return;
    if (mLevel != nullptr) mLevel->screenToLevel(screenPoint);
    // The inverse of layerScreenPosition: the offset is added to the centre when drawing, so it is
    // taken off here. For a point at x 300 and an offset of 20 the centre becomes 280.
    graphic->setCenter(screenPoint.x - graphic->mOffset.x, screenPoint.y - graphic->mOffset.y);
}

void Interface::setMessageShower(std::unique_ptr<SmallHintShower> shower) {
    mMessageShower = std::move(shower);
}

void Interface::highlightObject(Object* object, bool on) {
    if (on)
        mHoverHighlight->setObject(object, false);
    else
        mHoverHighlight->release();
}

void Interface::showMessage(Object* owner, const std::string& textId) {
    if (!mMessageShower) return;
    // Without an application the text id itself is shown.
    mMessageShower->showMessage(owner, mApp != nullptr ? mApp->resolveText(textId) : textId);
}

void Interface::showMessage(Object* owner, const std::string& textId, const std::string& sound) {
    // The sound is played even when there is no message shower.
    if (!sound.empty()) playSound(sound);
    showMessage(owner, textId);
}

void Interface::showIncorrectUse(Object* object) {
    if (!mMessageShower) return;
    const std::string text =
        mApp != nullptr && mApp->texts ? mApp->texts->randomIncorrectApplyText() : std::string();
    mMessageShower->showMessage(object, text);
}

void Interface::callFunction(const std::string& name, Object* object, const std::string& params) {
    const auto it = mFunctions.find(name);
    // Names that were not registered are ignored without a report.
    if (it != mFunctions.end()) (this->*(it->second))(object, params);
}

bool Interface::isHintable(Object* object) const {
    if (object == nullptr || !object->Active || object->hint == nullptr || object->hint->messages.empty())
        return false;
    // An object of another level is refused, even if it is active and has messages.
    if (object->getLevel() != mLevel) return false;
    const Layer* layer = object->currentLayer();
    return layer != nullptr && layer->Visible;
}

Object* Interface::objectToHint() {
    return mTaskList != nullptr ? mTaskList->pickHintObject(nullptr) : nullptr;
}

bool Interface::taskListAccepts(const std::string& task, Object* object) {
    // With no task list, any object is accepted for any task.
    return mTaskList == nullptr || mTaskList->isNeeded(task, object);
}

Object* Interface::findObject(const std::string& name) const {
    return mLevel != nullptr ? mLevel->findObject(name) : nullptr;
}

// --- inventory ------------------------------------------------------------------------------------

void Interface::itemRemoved(Object* item) {
    if (mInventory == nullptr) return;
    // Dropped while the inventory still lists the item, so that mHeldItem does not go on pointing
    // at something already removed.
    if (item != nullptr && item == mHeldItem) dropHeldItem();
    mInventory->removeObject(item);
}

void Interface::addToInventory(Object* object) {
    if (mInventory != nullptr && object != nullptr && object->hasInventoryData())
        mInventory->addObject(object);
}

void Interface::dropHeldItem() {
    if (mInventory != nullptr) mInventory->dropHeldItem();
    // Also clears the held picture, and does so even without an inventory.
    setHeldItem(nullptr);
}

bool Interface::hasItem(const std::string& name) const {
    return mInventory != nullptr && mInventory->hasItem(name);
}

Object* Interface::findItem(const std::string& name) const {
    return mInventory != nullptr ? mInventory->findItem(name) : nullptr;
}

// --- wrong clicks ---------------------------------------------------------------------------------

void Interface::clickedNothing(int x, int y, bool consumed) {
    // The loading-start effects end at once when the board leaves its level, so the
    // completion flag covers them.
    if (BaseBoard* board = currentBoard(); board != nullptr && board->isCompletionStarted()) return;
    // A click that was used breaks the run, so the count covers consecutive misses.
    if (consumed) {
        resetWrongClicks();
        return;
    }
    const GameProfile* profile = mApp != nullptr && mApp->profiles ? mApp->profiles->getActive() : nullptr;
    // A relaxed profile gets neither the effect and sound nor the count. With no active profile,
    // misses are treated as in normal play.
    if (profile != nullptr && profile->relaxed) return;
    wrongClick(x, y);
    countWrongClick(x, y);
}

void Interface::wrongClick(int x, int y) {
    if (mWrongClickParticles) {
        mWrongClickParticles->setPosition(x, y);
        mWrongClickParticles->restart();
    }
    playSound("wrong_click");
}

void Interface::countWrongClick(int x, int y) {
    // The gap is measured from the previous miss, not from the first of the run, and exactly 2000
    // ms still continues it. Misses at 1000, 2500 and 4600 ms count 1, 2 and then 1 again, because
    // the last gap is 2100 ms.
    if (mClockTotalMs - mLastWrongClickMs <= kWrongClickWindowMs)
        ++mWrongClicks;
    else
        mWrongClicks = 1;
    mLastWrongClickMs = mClockTotalMs;
    if (BaseBoard* board = currentBoard()) board->onWrongClick();
    penalty(x, y);
    // Reset after penalty, which needs the full count to decide. With the default limit of 3, the
    // third miss leaves a mark and the next one starts again at 1.
    if (mWrongClicks >= mMaxWrongClicks) mWrongClicks = 0;
}

void Interface::penalty(int x, int y) {
    // Without the penalty image there is no mark, mPenaltyCount stays as it is and onPenalty is
    // not called.
    if (mWrongClicks < mMaxWrongClicks || !mPenaltyImage) return;
    graphic::GraphicPtr mark(new graphic::SharedImageGraphic(mPenaltyImage));
    mark->setCenter(static_cast<float>(x), static_cast<float>(y));
    // The mark keeps full alpha for the first second and fades over the next, while it moves
    // during both.
    mark->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(1.0f, 2.0f, false, 255.0f, 0.0f)));
    const Vec2f from = mark->getAbsoluteCenter();
    // The mark rises 70 pixels, but its end is never above y 30: from 200 it goes to 130, from 80
    // just to 30, and from 10 it moves down to 30.
    const Vec2f to(from.x, std::max(from.y - 70.0f, 30.0f));
    mark->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
        0.0f, 2.0f, false, from, to, graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand()))));
    mPenaltyMarks.push_back(mark);
    ++mPenaltyCount;
    onPenalty();
}

// --- sublocations ---------------------------------------------------------------------------------

void Interface::setSublocationShown(SubLocationBase* sublocation, bool shown) {
    if (sublocation == nullptr) return;
    // Opening or closing changes what lies under the pointer, so both highlights are let go in
    // either case.
    mHoverHighlight->release();
    mSecondHighlight->release();
    // A sublocation named attic gives the flag [sublocation_attic].
    const std::string flag = "[sublocation_" + sublocation->getName() + "]";
    const auto it = std::find(mSublocationStack.begin(), mSublocationStack.end(), sublocation);
    if (shown) {
        setHint(nullptr);
        // Shown again while open: it stays where it is, once.
        if (it == mSublocationStack.end()) mSublocationStack.push_back(sublocation);
        if (mLevel != nullptr) mLevel->getFlags().setFlags(flag);
    } else {
        // Erased wherever it stands, so a sublocation below the top can close while the ones above
        // it stay open.
        if (it != mSublocationStack.end()) mSublocationStack.erase(it);
        if (mLevel != nullptr) mLevel->getFlags().clearFlags(flag);
    }
    // Told last, when the stack and the flags are already up to date; the first argument is the
    // new top, or null when none is left open.
    if (mSublocationHandler != nullptr) mSublocationHandler->shown(topSublocation(), sublocation, shown);
}

SubLocationBase* Interface::topSublocation() const {
    return mSublocationStack.empty() ? nullptr : mSublocationStack.back();
}

std::string Interface::currentSublocation() const {
    const SubLocationBase* top = topSublocation();
    return top != nullptr ? top->getName() : std::string();
}

} // namespace ispy
