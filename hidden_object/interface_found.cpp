// The scene interface's found objects: the flights of found objects, their arrival at the task
// list or the inventory, and the use of held items.

#include "hidden_object/interface.h"

#include "hidden_object/inventory.h"
#include "hidden_object/ispy_task_shower.h"

#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cmath>

namespace ispy {

namespace {

// A picture wider or taller than this shrinks when it pulses; a smaller one grows.
constexpr int kPulseSizeLimit = 70;
// Factor at the middle of the pulse for a large picture: one 100 wide shrinks to 50 and returns to
// 100, where one 40 wide grows to 80 by kPulseGrow.
constexpr float kPulseShrink = 0.5f;
constexpr float kPulseGrow = 2.0f;
// One full turn in radians, so the picture lands upright after spinning once during its flight.
constexpr float kTurn = 6.2831855f;

} // namespace

// --- FoundData ------------------------------------------------------------------------------------

Interface::FoundData::FoundData(Object* object, Level* level, ParticlesWrapperPtr particles)
    : mObject(object), mLevel(level), mParticles(std::move(particles)),
      mLayer(object != nullptr ? object->currentLayer() : nullptr) {}

Interface::FoundData::~FoundData() = default;

void Interface::FoundData::draw(Kit::Graphics* g) {
    if (mLayer != nullptr && mLayer->getGraphic() != nullptr) mLayer->draw(g);
    if (mParticles) mParticles->draw(g);
}

void Interface::FoundData::update(float seconds) {
    if (mParticles) mParticles->update(seconds);
    if (mLayer != nullptr) mLayer->update(seconds);
}

// Takes the picture's centre in screen coordinates, moves the particles there and returns it.
// Without a picture it returns a default vector and leaves the particles alone.
Vec2f Interface::FoundData::placeAtObject() {
    graphic::Graphic* graphic = mLayer != nullptr ? mLayer->getGraphic() : nullptr;
    Vec2f position;
    if (graphic == nullptr) return position;
    position = graphic->getAbsoluteCenter();
    if (mLevel != nullptr) mLevel->levelToScreen(position);
    if (mParticles) {
        mParticles->restart();
        mParticles->setPosition(position.x, position.y);
    }
    // The centre has already been read above, so resetting the anchor cannot shift the returned
    // position.
    graphic->mAnchor = Vec2f(0, 0);
    graphic->setAlpha(255);
    graphic->finishEffectors();
    return position;
}

// Queues two scale steps that meet at 1.1 seconds: from 1 to the peak factor, then back to 1 by
// 1.45. DefaultFoundData starts its move at 1.45, so changing these times means changing the
// flight's times too.
void Interface::FoundData::addPulse(graphic::Graphic& graphic) {
    // One side over the limit is enough, and the limit itself still counts as small: 70 by 70
    // grows, 71 by 20 shrinks.
    const bool large = graphic.getWidth() > kPulseSizeLimit || graphic.getHeight() > kPulseSizeLimit;
    const float scale = large ? kPulseShrink : kPulseGrow;
    graphic.addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0.75f, 1.1f, false, 1.0f, scale)));
    graphic.addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(1.1f, 1.45f, false, scale, 1.0f)));
}

// Detaches the object's picture from the scene and queues the whole flight up front. After this,
// update only has to step time and isFinished only has to ask whether the effectors are done.
void Interface::DefaultFoundData::start(Vec2f destination, bool fromEffect) {
    if (mLayer == nullptr || mLayer->getGraphic() == nullptr) return;
    mLayer->stopEffects(false);
    graphic::Graphic& graphic = *mLayer->getGraphic();
    // P before the layer's offset is folded into the centre.
    Vec2f position = graphic.getAbsoluteCenter();
    if (mLevel != nullptr) mLevel->levelToScreen(position);
    if (mParticles) {
        mParticles->restart();
        mParticles->setPosition(position.x, position.y);
    }
    mCentre = position;
    // The particles circle the found object only when the find did not come from an effect;
    // otherwise they stay at the centre set above.
    mCircling = !fromEffect;
    mAngle = 0;
    graphic.mAnchor = Vec2f(0, 0);
    // Both offsets are already part of the position read above. They are zeroed before setCenter,
    // or the picture would be displaced by them a second time.
    mLayer->setOffset(0, 0);
    graphic.setOffset(0, 0);
    graphic.setCenter(position.x, position.y);
    // The flight is drawn by the interface from now on.
    mLayer->Visible = false;
    if (mObject != nullptr) mObject->fadeShadow();
    graphic.setAlpha(255);
    // Old effectors are finished before the new ones are added, so that this call does not end the
    // flight itself.
    graphic.finishEffectors();

    addPulse(graphic);
    graphic.addEffector(graphic::EffectorPtr(
        new graphic::MoveEffector(1.45f, 2.15f, false, position, destination,
                                  graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand()))));
    // Turn and move share the window from 1.45 to 2.15, right after the pulse.
    graphic.addEffector(graphic::EffectorPtr(new graphic::RotateEffector(1.45f, 2.15f, false, 0.0f, kTurn)));
    // The fade fills only the last 0.0875 seconds of the flight, so the picture vanishes as it
    // reaches its destination.
    graphic.addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(2.0625f, 2.15f, false, 255.0f, 0.0f)));
}

// Sets the particles' place on the circle before the base class steps them, so each step works
// from the current angle.
void Interface::DefaultFoundData::update(float seconds) {
    if (mParticles && mCircling) {
        mAngle += kCircleSpeed * seconds;
        mParticles->setPosition(mCentre.x + kCircleRadius * std::cos(mAngle),
                                mCentre.y + kCircleRadius * std::sin(mAngle));
    }
    FoundData::update(seconds);
}

// A missing layer or picture counts as finished, so a flight that could not start does not wait
// for effectors that were never added.
bool Interface::DefaultFoundData::isFinished() {
    return mLayer == nullptr || mLayer->getGraphic() == nullptr || mLayer->getGraphic()->effectorsFinished();
}

void Interface::BlinkOnlyFoundData::start(int flags) {
    if (mLayer == nullptr || mLayer->getGraphic() == nullptr) {
        // Dropping the layer matters to update, which reads the picture's effectors without
        // checking for a picture.
        mLayer = nullptr;
        return;
    }
    placeAtObject();
    addPulse(*mLayer->getGraphic());
}

// The object stays in the scene, whose level draws and updates its visible layer: the layer is
// only drawn and stepped here while hidden, so the pulse keeps its time windows and is drawn
// once.
void Interface::BlinkOnlyFoundData::draw(Kit::Graphics* g) {
    if (mLayer != nullptr && !mLayer->Visible && mLayer->getGraphic() != nullptr) mLayer->draw(g);
    if (mParticles) mParticles->draw(g);
}

void Interface::BlinkOnlyFoundData::update(float seconds) {
    if (mParticles) mParticles->update(seconds);
    if (mLayer == nullptr) return;
    if (!mLayer->Visible) mLayer->update(seconds);
    // Once the pulse is over the layer is let go, and later frames step and draw only the
    // particles.
    if (mLayer->getGraphic()->effectorsFinished()) mLayer = nullptr;
}

// The particles alone decide the end here, not the pulse; with no particles the answer is true at
// once.
bool Interface::BlinkOnlyFoundData::isFinished() {
    return !mParticles || mParticles->isFinished();
}

// --- flights --------------------------------------------------------------------------------------

std::unique_ptr<Interface::FoundData> Interface::makeFoundAnimation(Object* object) {
    playSound("object_found");
    hintObjectFound(object);
    object->Found = true;
    // Each flight gets its own clone, so several finds can run at once without moving each other's
    // particles.
    ParticlesWrapperPtr particles = mFoundParticles ? mFoundParticles->clone() : ParticlesWrapperPtr();
    Level* level = object->getLevel() != nullptr ? object->getLevel() : mLevel;

    if (object->isNoRemove()) {
        auto flight = std::make_unique<BlinkOnlyFoundData>(object, level, std::move(particles));
        flight->start(0);
        return flight;
    }

    // A missing task list or inventory gives no place: the flight goes to the default point.
    Vec2f destination(static_cast<float>(kDefaultFlightX), static_cast<float>(kDefaultFlightY));
    // The task list goes first: an object with both a clicker and inventory data flies to the
    // list, though foundAnimationDone hands it to both.
    if (object->hasClicker && mTaskList != nullptr) {
        const Kit::Point target = mTaskList->getTargetPoint(object->taskName, object);
        destination = Vec2f(static_cast<float>(target.mX), static_cast<float>(target.mY));
    } else if (object->hasInventoryData() && mInventory != nullptr) {
        const Kit::Point target = mInventory->getFlyTarget(object);
        destination = Vec2f(static_cast<float>(target.mX), static_cast<float>(target.mY));
    }
    auto flight = std::make_unique<DefaultFoundData>(object, level, std::move(particles));
    flight->start(destination, mFoundFromEffect);
    return flight;
}

// A held item turns the click into an application of that item, with no click actions and no
// flight. Otherwise the click actions run first, and objects that can be collected then start a
// flight, which makes the click handled whatever runClick returned. A specialFind object stops
// after its click actions.
bool Interface::clickObject(Object* object) {
    if (mHeldItem != nullptr) return applyHeldItem(object, mHeldItem);
    const bool result = object->runClick();
    if ((!object->hasInventoryData() && !object->hasClicker) || object->specialFind) return result;
    mFoundFlights.push_back(makeFoundAnimation(object));
    return true;
}

// Starts the same flight as a click but runs no click actions and ignores any held item. Returns
// false when the object is null or has nowhere to go.
bool Interface::findObject(Object* object) {
    if (object == nullptr || (!object->hasInventoryData() && !object->hasClicker)) return false;
    mFoundFlights.push_back(makeFoundAnimation(object));
    return true;
}

void Interface::foundAnimationDone(Object* object) {
    if (object == nullptr) return;
    if (object->hasClicker) taskObjectFound(object->taskName, object);
    if (object->hasInventoryData() && mInventory != nullptr) mInventory->addObject(object);
}

// An object the list does not need stops here, before the inventory purge and the hint call.
// Without a task list both of those still run.
void Interface::taskObjectFound(const std::string& task, Object* object) {
    if (mTaskList != nullptr) {
        if (!mTaskList->isNeeded(task, object)) return;
        if (mTaskList->objectFound(task, object) && mInventory != nullptr) mInventory->dropHeldItem();
    }
    if (mInventory != nullptr) mInventory->purgeObjects();
    hintObjectFound(object);
}

// --- held items -----------------------------------------------------------------------------------

bool Interface::applyHeldItem(Object* target, Object* item) {
    const bool result = target->applyObject(item);
    // The item stays in hand when the target refused it, and also when it has a non-empty parts
    // list.
    if (!result || mInventory == nullptr || item == nullptr ||
        (item->inventory != nullptr && !item->inventory->parts.empty()))
        return result;
    // A noRemove item skips the removal and is only put back from the hand below.
    if (item->inventory == nullptr || !item->inventory->noRemove) {
        if (Object* next = mInventory->removeObject(item)) {
            // Interface and inventory each keep a held item, so both are given the next one to
            // stay in step.
            setHeldItem(next);
            mInventory->setHeldObject(next);
            return result;
        }
    }
    mInventory->dropHeldItem();
    setHeldItem(nullptr);
    return result;
}

// Decides whether a click counts as handled. The object's own message wins even over a successful
// click; after that, an item that did nothing brings the incorrect use reply and still counts as
// handled. With no item, the caller's value passes through.
bool Interface::useHeldItem(bool handled, Object* object, Object* item) {
    if (object != nullptr && object->showMessage(true, item)) return true;
    if (handled || item == nullptr) return handled;
    showIncorrectUse(object);
    return true;
}

} // namespace ispy
