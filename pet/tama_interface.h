#pragma once

// CTamaInterface: the scene interface of the mode 1 laboratory. A held pet item dropped on a
// pet goes to the pet data's item application instead of the object's own handlers; anything
// else is the game's ordinary scene interface.

#include "hidden_object/tb_interfaces.h"

namespace TamagotchiStuff {

class CTamaInterface : public CTbIspyInterface {
public:
    using CTbIspyInterface::CTbIspyInterface;

    // Not a pet: the base. A pet not freed: 317 with 3 (the pet says it cannot take it). A
    // freed pet: the pet data applies the item; a result other than 0 goes back as 317. On
    // success the held item is used up unless its record lists parts: with "no_remove" the hand
    // is emptied, otherwise the next copy from the current inventory takes its place. Always
    // handled.
    bool applyHeldItem(ispy::Object* target, ispy::Object* item) override;
    // Only while no care phase runs (TgData::kCareIdle).
    void showIncorrectUse(ispy::Object* object) override;
};

} // namespace TamagotchiStuff
