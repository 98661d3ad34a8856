/*
 * Releases the text first, then the payload through its stored deleter.
 */
#include "game/tama_msg.h"

namespace TamagotchiStuff {

TamaMsg::~TamaMsg() {
    mText.clear();
    mText.shrink_to_fit();
    if (mDeleter != nullptr) mDeleter(mPayload);
    mPayload = nullptr;
}

} // namespace TamagotchiStuff
