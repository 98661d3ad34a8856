#include "framework/sound/sound_instance.h"

namespace Kit {

bool SoundInstance::Play(bool looping, bool releaseWhenDone) {
    mReleaseWhenDone = releaseWhenDone;
    mLooping = looping;
    mPlaying = false;  // nothing to play through: the sound is over at once
    return true;
}

} // namespace Kit
