/*
 * Looks the sound system up through the global application pointer on each call, so no pointer is
 * cached.
 */
#include "minigames/tiles/match3/match3_sounds.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"

namespace GameMatch3 {

AbstractSoundSystem* effectSounds() {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

} // namespace GameMatch3
