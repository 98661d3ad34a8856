/*
 * Keeps one unowned pointer, null until the setter installs something.
 */
#include "boards/cell_phone_pet.h"

namespace {

CellPhonePetData* gPetData = nullptr;

} // namespace

CellPhonePetData* cellPhonePetData() {
    return gPetData;
}

void setCellPhonePetData(CellPhonePetData* data) {
    gPetData = data;
}
