/*
 * Routes an item used on a pet to the shared TgData, whose result code decides between an answer
 * message to the pet and using the item up; a target that is no pet falls through to the base
 * class.
 */
#include "pet/tama_interface.h"

#include "game/tama_msg.h"
#include "hidden_object/inventory.h"
#include "pet/pet_messages.h"
#include "pet/tg_data.h"
#include "scene/object.h"

namespace TamagotchiStuff {

bool CTamaInterface::applyHeldItem(ispy::Object* target, ispy::Object* item) {
    TgData& data = TgData::instance();
    TgPet* pet = target != nullptr ? data.findPet(target->mName) : nullptr;
    if (pet == nullptr) return CTbIspyInterface::applyHeldItem(target, item);
    // Tested before the item, so a pet not yet freed refuses an empty hand too.
    if (!pet->mFreed) {
        TamaMsg refused(pet->mName, kMsgShowIdea, TgData::kNotFreed);
        data.onMessage(refused);
        return true;
    }
    if (item == nullptr) return true;
    const int result = data.applyItem(pet->mName, item->mName);
    if (result != TgData::kApplied) {
        TamaMsg answer(pet->mName, kMsgShowIdea, result);
        data.onMessage(answer);
        return true;
    }
    if (item->inventory != nullptr && !item->inventory->parts.empty()) return true;
    ispy::Inventory* current = getInventory();
    if (current == nullptr) {
        setHeldItem(nullptr);
        return true;
    }
    if (item->inventory == nullptr || !item->inventory->noRemove) {
        if (ispy::Object* next = current->removeObject(item)) {
            setHeldItem(next);
            current->setHeldObject(next);
            return true;
        }
    }
    // Reached with "no_remove" set, or when removeObject gave back no further copy to hold.
    current->dropHeldItem();
    setHeldItem(nullptr);
    return true;
}

void CTamaInterface::showIncorrectUse(ispy::Object* object) {
    if (TgData::instance().mCareState == TgData::kCareIdle) CTbIspyInterface::showIncorrectUse(object);
}

} // namespace TamagotchiStuff
