// The scene interface's input: hover, the click road, the release and dragging objects.

#include "hidden_object/interface.h"

#include "hidden_object/inventory.h"

#include "boards/base_board.h"
#include "boards/small_hint_shower.h"
#include "effects/effectors.h"
#include "scene/layer.h"
#include "scene/layer_actions.h"
#include "scene/layer_fade_effector.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>

namespace ispy {

namespace {

// How long the shadow of a dragged object takes to fade out and back in.
constexpr float kShadowFade = 0.2f;

// The button is coded in the click count: 0, negative values and exactly 3 are right or middle,
// while 1 and 2 are left.
bool isRightOrMiddle(int clickCount) {
    return clickCount < 1 || clickCount == 3;
}

} // namespace

// --- hover ----------------------------------------------------------------------------------------

Object* Interface::objectUnder(int x, int y) {
    // An item marked isApplyByRect is matched through the item itself, other cases through the
    // pointer's point alone.
    if (mLevel == nullptr) return nullptr;
    if (mHeldItem != nullptr && mHeldItem->isApplyByRect()) return mLevel->objectAtItem(mHeldItem, x, y);
    return mLevel->objectAt(x, y);
}

// Moves the hover from the old object to the new one, in that order, so the shared highlight is
// released before it is given out again. A null object just clears the hover.
void Interface::changeHoveredObject(Object* object) {
    if (object != mHoveredObject) {
        if (object != nullptr && object->hasHighlight() && mAutoHighlights) mAutoHighlights->restartIdle();
        if (Object* old = mHoveredObject) {
            old->hover(false, mHeldItem);
            // The same condition guards setObject below, so a highlight is released under the rule
            // by which it was lit.
            if (mHeldItem == nullptr || old->hasNamedHandlers()) mHoverHighlight->release();
            if (mMessageShower) mMessageShower->objectGone(old);
        }
        mHoveredObject = object;
        if (object != nullptr) {
            object->hover(true, mHeldItem);
            // While an item is held, only objects that can take items light up.
            if (mHeldItem == nullptr || object->hasNamedHandlers()) mHoverHighlight->setObject(object, true);
            object->showMessage(false, mHeldItem);
        }
    }
    // Runs even when the object is unchanged, because the held item or the drag may have changed
    // under a still pointer.
    updateCursor();
}

void Interface::mouseMove(int x, int y) {
    if (mLevel == nullptr) return;
    // Comes before the modal check, so the inventory learns whether the pointer is in the play
    // area even while a modal handler takes the moves.
    if (mHeldItem != nullptr && mInventory != nullptr) mInventory->setPointerInPlayArea(isInPlayArea(x, y));
    if (mModalHandler != nullptr) {
        mModalHandler->mouseMove(x, y);
        return;
    }
    // Kept for startDrag, which measures the grab offset from this point, and for mouseDown, which
    // repeats the hover here after a click. Moves taken by a modal handler do not reach it.
    mLastX = x;
    mLastY = y;
    mHoverHighlight->pointerMoved(x, y);
    if (getHint() != nullptr && isInPlayArea(x, y)) hintPointerMoved(x, y);

    Layer* layer = mLevel->layerAt(x, y);
    Object* object = layer != nullptr ? mLevel->objectOfLayer(layer) : nullptr;
    if (layer != nullptr && layer->wantsMouse()) {
        // Enter and leave stay paired: the old layer is left before the new one is entered, and a
        // layer that is still active gets only the move.
        if (layer != mActiveLayer) {
            if (mActiveLayer != nullptr) mActiveLayer->mouseLeave();
            mActiveLayer = layer;
            layer->mouseEnter();
        }
        layer->mouseMove(x, y);
    } else if (mActiveLayer != nullptr) {
        mActiveLayer->mouseLeave();
        mActiveLayer = nullptr;
    }
    changeHoveredObject(object);
}

void Interface::refreshHover(int x, int y) {
    Object* object = objectUnder(x, y);
    // Nothing there: the hovered object stays.
    if (object == nullptr) return;
    changeHoveredObject(object);
}

// A query that changes nothing: tells whether a press here would have an effect. Its checks follow
// the order of mouseDown, with layers that want the mouse ahead of objects.
bool Interface::takesPressAt(int x, int y) {
    if (mLevel == nullptr || mModalHandler != nullptr || !isInPlayArea(x, y)) return false;
    if (Layer* layer = mLevel->layerAt(x, y); layer != nullptr && layer->wantsMouse()) return true;
    Object* object = objectUnder(x, y);
    if (object == nullptr || !object->isClickable(false)) return false;
    // Something happens: an item is applied, the object is found or taken, dragged, or runs its
    // click actions or says its click remark. A plain object there would only count a wrong click.
    return mHeldItem != nullptr || object->hasClicker || object->hasInventoryData() || object->drag ||
           !object->ClickActions.empty() || !object->clickMessages.empty();
}

// Stricter than takesPressAt: the object must have an apply action whose name matches the held
// item, and must not be cooling down. An active layer rules it out because mouseDown would give
// that layer the press.
bool Interface::takesHeldItemAt(int x, int y) {
    if (mLevel == nullptr || mHeldItem == nullptr || mModalHandler != nullptr || mActiveLayer != nullptr ||
        !isInPlayArea(x, y))
        return false;
    if (Layer* layer = mLevel->layerAt(x, y); layer != nullptr && layer->wantsMouse()) return false;
    Object* object = objectUnder(x, y);
    if (object == nullptr || !object->isClickable(false) || object->isCoolingDown()) return false;
    return std::any_of(object->ApplyActions.begin(), object->ApplyActions.end(),
                       [&](const NamedAction& entry) { return Object::matches(entry.Name, mHeldItem); });
}

// --- the click road -------------------------------------------------------------------------------

void Interface::mouseDown(int x, int y, int clickCount) {
    const bool rightOrMiddle = isRightOrMiddle(clickCount);
    // Done ahead of the modal check, so a right or middle press cancels the hint even when a modal
    // handler receives the press.
    if (rightOrMiddle) setHint(nullptr);
    if (mModalHandler != nullptr) {
        mModalHandler->mouseDown(x, y, clickCount);
        return;
    }
    if (mActiveLayer != nullptr) {
        mClickConsumed = mActiveLayer->mouseDown(x, y, clickCount);
        static_cast<void>(mActiveLayer->afterMouseButton());
        return;
    }
    // Once the board has begun its completion, presses on the scene are dropped and the consumed
    // flag keeps its value.
    if (BaseBoard* board = currentBoard(); board != nullptr && board->isCompletionStarted()) return;
    if (rightOrMiddle) {
        // The consumed flag of the last left press stays.
        if (mHeldItem != nullptr) dropHeldItem();
        return;
    }

    // The message shower gets the press before the scene. A press it takes, or one outside the
    // play area, ends here as consumed, so mouseUp passes true on to clickedNothing.
    mClickConsumed = mMessageShower && mMessageShower->clickTest(x, y);
    if (!isInPlayArea(x, y) || mClickConsumed) {
        mClickConsumed = true;
        return;
    }
    Object* object = objectUnder(x, y);
    if (object != nullptr && object->hasHighlight() && mAutoHighlights &&
        mAutoHighlights->indexOf(object) >= 0) {
        // Happens before the clickable test, so pressing a candidate takes it off the automatic
        // highlights even if the press then does nothing else.
        mAutoHighlights->removeCandidate(object);
        mAutoHighlights->restartIdle();
    }
    if (object == nullptr || !object->isClickable(false)) {
        clickedNoObject(object);
        mClickConsumed = false;
        return;
    }
    // A press during the cooldown is swallowed as consumed and does not count as a click on
    // nothing.
    if (object->isCoolingDown()) {
        mClickConsumed = true;
        return;
    }
    // A draggable object is clicked like a plain one once its drag is completed, or while an item
    // is held, since the item is then applied to it.
    if (!object->drag || object->drag->Completed || mHeldItem != nullptr) {
        // Remembered before the click, because clickObject may use up the item and change
        // mHeldItem, while useHeldItem needs the one that was applied.
        Object* item = mHeldItem;
        const bool handled = clickObject(object);
        mClickConsumed = useHeldItem(handled, object, item);
        // The click may have removed or changed what lies under the pointer, so the hover is
        // worked out again without waiting for a move.
        mouseMove(mLastX, mLastY);
        return;
    }
    if (mLevel != nullptr && !mLevel->getFlags().checkCondition(object->drag->condition)) {
        // The drag's condition is not met: the object may say its message, but no drag starts and
        // the press stays unconsumed.
        static_cast<void>(useHeldItem(false, object, nullptr));
        mClickConsumed = false;
        return;
    }
    startDrag(object);
    mClickConsumed = true;
}

// Ends whatever mouseDown began and returns the consumed flag. An active layer can set that flag
// here but not clear it.
bool Interface::mouseUp(int x, int y, int clickCount) {
    if (mModalHandler != nullptr) return mModalHandler->mouseUp(x, y, clickCount);
    if (mActiveLayer != nullptr) {
        if (mActiveLayer->mouseUp(x, y, clickCount)) mClickConsumed = true;
        static_cast<void>(mActiveLayer->afterMouseButton());
    }
    if (mDrag.object != nullptr) {
        if ((mDrag.flags & kDragPressed) != 0) {
            // Pressed and let go without moving: the object's click message, no click actions.
            static_cast<void>(useHeldItem(true, mDrag.object, nullptr));
            if (mDrag.layer != nullptr) {
                // Undoes startDrag, which hid the layer. This must come before clearDrag, which
                // wipes both the layer and its start position.
                placeLayer(mDrag.layer, mDrag.start);
                mDrag.layer->Visible = true;
            }
            clearDrag();
        } else if ((mDrag.flags & kDragMoving) != 0) {
            releaseDrag(x, y);
        }
    }
    // Runs after the drag is dealt with, for consumed and unconsumed releases alike; the flag
    // tells it which one this was.
    clickedNothing(x, y, mClickConsumed);
    mouseMove(x, y);
    return mClickConsumed;
}

// --- dragging -------------------------------------------------------------------------------------

void Interface::startDrag(Object* object) {
    Object::DragData& settings = *object->drag;
    object->playPickupSound();
    // A fresh record drops the flags, shadow offset and highlight of an earlier drag.
    mDrag = DragRecord{};
    mDrag.object = object;
    mDrag.layer = object->currentLayer();

    // The configured area is the fallback: when the drop object is found and has a current layer,
    // that layer's bounds replace it.
    Kit::Rect dropArea = settings.dropArea;
    if (!settings.dropObject.empty() && mLevel != nullptr) {
        Object* dropObject = mLevel->findObject(settings.dropObject);
        if (Layer* dropLayer = dropObject != nullptr ? dropObject->currentLayer() : nullptr)
            dropArea = dropLayer->getBounds();
    }
    // Only the corner goes through levelToScreen; width and height are taken over as they are.
    Vec2f corner(static_cast<float>(dropArea.mX), static_cast<float>(dropArea.mY));
    if (mLevel != nullptr) mLevel->levelToScreen(corner);
    mDrag.dropArea =
        Kit::Rect(static_cast<int>(corner.x), static_cast<int>(corner.y), dropArea.mWidth, dropArea.mHeight);

    Vec2f dragCorner(static_cast<float>(settings.dragArea.mX), static_cast<float>(settings.dragArea.mY));
    if (mLevel != nullptr) mLevel->levelToScreen(dragCorner);
    mDrag.left = static_cast<int>(dragCorner.x);
    mDrag.top = static_cast<int>(dragCorner.y);
    // Limits are stored as edges. A dragArea of zero width makes left equal right, which mouseDrag
    // reads as no limits at all.
    mDrag.right = mDrag.left + settings.dragArea.mWidth;
    mDrag.bottom = mDrag.top + settings.dragArea.mHeight;

    const Vec2f position = layerScreenPosition(mDrag.layer);
    mDrag.destination = Vec2f(static_cast<float>(settings.destination.first),
                              static_cast<float>(settings.destination.second));
    if (mLevel != nullptr) mLevel->levelToScreen(mDrag.destination);
    // Offset from pointer to layer, kept for the whole drag so the picture does not jump to the
    // pointer. With the layer at 300 and the pointer at 320 it is -20, and a pointer at 350 puts
    // the layer at 330.
    mDrag.grab = Vec2f(position.x - static_cast<float>(mLastX), position.y - static_cast<float>(mLastY));
    mDrag.start = position;
    // The press is not yet a drag: the first real move in mouseDrag changes this to kDragMoving,
    // and a release before that counts as a plain click.
    mDrag.flags = kDragPressed;
    // The interface draws the dragged layer from now on.
    if (mDrag.layer != nullptr) mDrag.layer->Visible = false;

    if (!settings.highlight.empty() && mLevel != nullptr) {
        mDrag.highlight = mLevel->findLayer(settings.highlight);
        if (mDrag.highlight != nullptr && mDrag.highlight->getGraphic() != nullptr) {
            // setEffector and the visible flag start the blink; releaseDrag clears the effectors
            // and hides the layer again.
            mDrag.highlight->getGraphic()->setEffector(
                graphic::EffectorPtr(new graphic::BlinkEffector(0.0f, 0.5f, false, 0.0f, 255.0f)));
            mDrag.highlight->Visible = true;
        }
    }
    updateCursor();
}

void Interface::mouseDrag(int x, int y) {
    if (mModalHandler != nullptr) {
        mModalHandler->mouseDrag(x, y);
        return;
    }
    if (mActiveLayer != nullptr) {
        mActiveLayer->mouseDrag(x, y);
        static_cast<void>(mActiveLayer->afterMouseButton());
        return;
    }
    if (mDrag.object == nullptr) return;
    // A drag event at an unchanged position leaves the state as pressed, so a still hand does not
    // turn a click into a drag. The test needs the old mLastX and mLastY, which are overwritten
    // only further down.
    if ((mDrag.flags & kDragPressed) != 0 && (x != mLastX || y != mLastY)) {
        mDrag.flags = kDragMoving;
        Layer* shadow = mDrag.object->shadow;
        if (shadow != nullptr && shadow->Visible && shadow->getGraphic() != nullptr) {
            const Vec2f shadowAt = layerScreenPosition(shadow);
            // Stored relative to the layer's starting place, so restoreShadow can put the shadow
            // under the layer wherever it ends up.
            mDrag.shadowOffset = Vec2f(shadowAt.x - mDrag.start.x, shadowAt.y - mDrag.start.y);
            shadow->getGraphic()->addEffector(
                graphic::EffectorPtr(new LayerFadeEffector(shadow, 0.0f, kShadowFade, false)));
        }
        updateCursor();
    }
    mLastX = x;
    mLastY = y;
    // Nothing moves while merely pressed, nor once the release has set kDragSettling.
    if ((mDrag.flags & kDragMoving) == 0) return;

    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    const Object::DragData& settings = *mDrag.object->drag;
    // The limits adjust the pointer position, not the layer, in all three modes; the grab offset
    // is added back once at the end.
    if (mDrag.left < mDrag.right) {
        const float left = static_cast<float>(mDrag.left);
        const float top = static_cast<float>(mDrag.top);
        const float right = static_cast<float>(mDrag.right);
        const float bottom = static_cast<float>(mDrag.bottom);
        if ((settings.flags & Object::kByRect) != 0 && mDrag.layer != nullptr) {
            // The layer's bounds, placed at point + grab, stay inside.
            const Kit::Rect bounds = mDrag.layer->getBounds();
            const Vec2f now = layerScreenPosition(mDrag.layer);
            const float dx = static_cast<float>(bounds.mX) - now.x;
            const float dy = static_cast<float>(bounds.mY) - now.y;
            // Example for limits 0 to 200, a layer 50 wide, dx 0 and grab -20: a pointer at 180
            // asks for left edge 160, which is clamped to 150, so px becomes 170 and the layer
            // lands at 150. The max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow; a layer wider than the area sticks to its left edge.
            const float boundsX = std::clamp(px + mDrag.grab.x + dx, left,
                                             std::max(left, right - static_cast<float>(bounds.mWidth)));
            const float boundsY = std::clamp(py + mDrag.grab.y + dy, top,
                                             std::max(top, bottom - static_cast<float>(bounds.mHeight)));
            px = boundsX - dx - mDrag.grab.x;
            py = boundsY - dy - mDrag.grab.y;
        } else if ((settings.flags & Object::kTarget) != 0) {
            // The target is a point measured from the layer's position, and it is this point that
            // stays inside. With grab -20 and target 30 the offset is 10, so under a right limit
            // of 200 the pointer value stops at 190.
            const float offsetX = mDrag.grab.x + static_cast<float>(settings.target.first);
            const float offsetY = mDrag.grab.y + static_cast<float>(settings.target.second);
            px = std::clamp(px + offsetX, left, std::max(left, right)) - offsetX;
            py = std::clamp(py + offsetY, top, std::max(top, bottom)) - offsetY;
        } else {
            // Here the pointer itself is limited. Left is known to be below right, but top and
            // bottom were not compared, hence the max on the second line only.
            px = std::clamp(px, left, right);
            py = std::clamp(py, top, std::max(top, bottom));
        }
    }
    placeLayer(mDrag.layer, Vec2f(px + mDrag.grab.x, py + mDrag.grab.y));
    mHoverHighlight->release();
}

// Tests the drop in one of three ways: the layer's size placed at pointer plus grab, the target
// point, or the bare pointer. It reads mDrag.object without a check, so a drag must be in
// progress.
bool Interface::overDropArea(int x, int y) const {
    const Object::DragData& settings = *mDrag.object->drag;
    const Kit::Rect& area = mDrag.dropArea;
    const float px = static_cast<float>(x) + mDrag.grab.x;
    const float py = static_cast<float>(y) + mDrag.grab.y;
    if ((settings.flags & Object::kByRect) != 0) {
        // Overlap with edges included.
        const Kit::Rect bounds = mDrag.layer != nullptr ? mDrag.layer->getBounds() : Kit::Rect();
        const float w = static_cast<float>(bounds.mWidth);
        const float h = static_cast<float>(bounds.mHeight);
        // Touching is enough: with an area starting at 100 and a layer 40 wide, a left edge at 60
        // still counts.
        return px <= static_cast<float>(area.mX + area.mWidth) && px + w >= static_cast<float>(area.mX) &&
               py <= static_cast<float>(area.mY + area.mHeight) && py + h >= static_cast<float>(area.mY);
    }
    float tx = static_cast<float>(x);
    float ty = static_cast<float>(y);
    if ((settings.flags & Object::kTarget) != 0) {
        tx = px + static_cast<float>(settings.target.first);
        ty = py + static_cast<float>(settings.target.second);
    }
    // Left and top inside, right and bottom outside.
    return tx >= static_cast<float>(area.mX) && tx < static_cast<float>(area.mX + area.mWidth) &&
           ty >= static_cast<float>(area.mY) && ty < static_cast<float>(area.mY + area.mHeight);
}

// Decides the outcome of a moving drag. The switch and special effects finish at once through
// completeDrop; other drops and misses leave the record in place for settleDrag to finish.
void Interface::releaseDrag(int x, int y) {
    Object* object = mDrag.object;
    const Object::DragData& settings = *object->drag;
    // Replaces kDragMoving, so later drag events no longer move the layer and settleDrag takes
    // over.
    mDrag.flags = kDragSettling;
    if (mDrag.highlight != nullptr) {
        if (graphic::Graphic* graphic = mDrag.highlight->getGraphic()) graphic->mEffectors.clear();
        mDrag.highlight->Visible = false;
    }
    // The setting has the form word:name. "before:lamp" gives placement -1 and the name lamp,
    // "after:lamp" gives 1, and another word gives 0 with an empty name. Without a colon the layer
    // keeps its order.
    const std::string::size_type colon = settings.zOrder.find(':');
    if (colon != std::string::npos && mLevel != nullptr && mDrag.layer != nullptr) {
        const std::string word = settings.zOrder.substr(0, colon);
        const std::string name = settings.zOrder.substr(colon + 1);
        const int placement = word == "before" ? -1 : word == "after" ? 1 : 0;
        mLevel->moveLayer(mDrag.layer, placement == 0 ? std::string() : name, placement);
    }

    if (overDropArea(x, y)) {
        mDrag.flags |= kDragOnArea;
        const int effect = settings.flags & Object::kEffectMask;
        if (effect == Object::kEffectSwitch) {
            // The layer is shown before the action runs, since completeDrop clears the record and
            // settleDrag will not get to do it.
            if (mDrag.layer != nullptr) mDrag.layer->Visible = true;
            SwitchLayerAction action;
            action.mOwner = object;
            action.execute();
            completeDrop();
        } else if (effect == Object::kEffectSpecial) {
            if (mDrag.layer != nullptr) mDrag.layer->Visible = true;
            completeDrop();
        } else {
            // Each axis is chosen separately: a specified axis keeps the release position, the
            // other snaps to the destination.
            const float landX = (settings.flags & Object::kSpecifyX) != 0
                                    ? static_cast<float>(x) + mDrag.grab.x
                                    : mDrag.destination.x;
            const float landY = (settings.flags & Object::kSpecifyY) != 0
                                    ? static_cast<float>(y) + mDrag.grab.y
                                    : mDrag.destination.y;
            placeLayer(mDrag.layer, Vec2f(landX, landY));
            // Only the sound plays now; the drop and click actions wait for settleDrag.
            object->playDropSound(true);
        }
        return;
    }
    object->playDropSound(false);
    // A miss returns the layer to its start, and the shadow is then placed from that position.
    // With stayWhereDragged the layer stays put and settleDrag brings the shadow back there.
    if (!settings.stayWhereDragged) {
        placeLayer(mDrag.layer, mDrag.start);
        restoreShadow();
    }
    mDrag.flags |= kDragOffArea;
}

// The immediate end of a drop. The clickable test comes after runDrop, so drop actions that change
// it decide whether the click follows.
void Interface::completeDrop() {
    Object* object = mDrag.object;
    object->playDropSound(true);
    object->runDrop();
    if (object->isClickable(false)) static_cast<void>(clickObject(object));
    restoreShadow();
    clearDrag();
}

// Finishes a released drag, and does nothing in the pressed and moving states. It may need several
// calls, as it returns early until the layer's effectors are done.
void Interface::settleDrag(float seconds) {
    if (mDrag.object == nullptr || (mDrag.flags & kDragSettling) == 0) return;
    Layer* layer = mDrag.layer;
    if (layer != nullptr) {
        // The layer is hidden from the scene during the drag, so its effectors are stepped here;
        // otherwise the wait below might not end.
        layer->update(seconds);
        if (layer->getGraphic() != nullptr && !layer->getGraphic()->effectorsFinished()) return;
        layer->Visible = true;
    }
    Object* object = mDrag.object;
    // A miss carries kDragOffArea instead and skips both actions. Clickability is tested before
    // runDrop here, so an object that is not clickable runs neither.
    if ((mDrag.flags & kDragOnArea) != 0 && object->isClickable(false)) {
        object->runDrop();
        static_cast<void>(clickObject(object));
    }
    // Reads the layer and shadow offset from mDrag, so it has to come before clearDrag.
    restoreShadow();
    clearDrag();
}

void Interface::restoreShadow() {
    Layer* shadow = mDrag.object != nullptr ? mDrag.object->shadow : nullptr;
    // A visible shadow needs nothing, which makes a second call harmless once the shadow is
    // showing.
    if (shadow == nullptr || shadow->Visible || shadow->getGraphic() == nullptr) return;
    const Vec2f at = layerScreenPosition(mDrag.layer);
    // Adds the offset saved at the first move: with the layer at 400 and an offset of 5, the
    // shadow goes to 405.
    placeLayer(shadow, Vec2f(at.x + mDrag.shadowOffset.x, at.y + mDrag.shadowOffset.y));
    shadow->getGraphic()->addEffector(
        graphic::EffectorPtr(new LayerFadeEffector(shadow, 0.0f, kShadowFade, true, 0.0f, 255.0f)));
}

// Back to a default record. The input and settling methods take a null mDrag.object to mean that
// no drag is going on.
void Interface::clearDrag() {
    mDrag = DragRecord{};
}

} // namespace ispy
