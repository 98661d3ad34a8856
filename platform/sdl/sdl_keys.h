#pragma once

// SDL's keys as the virtual-key codes the game expects.

namespace platform {

struct VirtualKey {
    int vk = 0; // 0: a key the game has no code for
    bool extended = false;
};

// scancode and keycode are SDL's; letters follow the keyboard layout (as virtual keys do), all
// other keys their position. The keypad gives digits while Num Lock is on, else the cursor block.
[[nodiscard]] VirtualKey SdlKeyToVirtualKey(int scancode, int keycode, bool numLock);

} // namespace platform
