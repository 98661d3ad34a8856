/*
 * Translates one SDL key into a virtual-key code plus the extended flag. Letters are tried first
 * by what the layout types, then runs of consecutive scancodes are mapped by offset, and the
 * remaining keys go through a switch. It keeps no state: SdlWindowSystem::TranslateKey calls it
 * for key presses and releases, drops a result whose code is 0 and hands the others to NativeKey.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/window_messages.h"

#include <SDL.h>

namespace platform {

VirtualKey SdlKeyToVirtualKey(int scancode, int keycode, bool numLock) {
    // Must come before the position tests so that the layout wins: on a French keyboard the key in
    // the US Q position has keycode 'a' and gives 'A', not 'Q'.
    if (keycode >= 'a' && keycode <= 'z') return {keycode - 'a' + 'A', false};
    const auto sc = static_cast<SDL_Scancode>(scancode);
    // Reached when the key types no Latin letter, as on a Cyrillic layout; its US position then
    // names the letter.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {'A' + (sc - SDL_SCANCODE_A), false};
    // SDL places 0 after 9, so 0 cannot join this offset and has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return {'1' + (sc - SDL_SCANCODE_1), false};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return {VK_F1 + (sc - SDL_SCANCODE_F1), false};
    // SDL's F13 does not follow its F12, though the virtual-key codes run on without a gap: F13
    // gives VK_F1 + 12.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return {VK_F1 + 12 + (sc - SDL_SCANCODE_F13), false};
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
        // Keypad 7 has offset 6: VK_NUMPAD0 + 7 with Num Lock on, otherwise kNav[6], which is
        // VK_HOME.
        if (numLock) return {VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1), false};
        // The keypad's cursor block: End, Down, Page Down, Left, Clear, Right, Home, Up, Page Up.
        static constexpr int kNav[] = {VK_END,   VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR,
                                       VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        // The table must stay in scancode order. Extended stays false here, which tells these keys
        // from the separate cursor keys below, whose codes are the same.
        return {kNav[sc - SDL_SCANCODE_KP_1], false};
    }
    switch (sc) {
    case SDL_SCANCODE_0:
        return {'0', false};
    case SDL_SCANCODE_RETURN:
        return {VK_RETURN, false};
    case SDL_SCANCODE_KP_ENTER:
        return {VK_RETURN, true};
    case SDL_SCANCODE_ESCAPE:
        return {VK_ESCAPE, false};
    case SDL_SCANCODE_BACKSPACE:
        return {VK_BACK, false};
    case SDL_SCANCODE_TAB:
        return {VK_TAB, false};
    case SDL_SCANCODE_SPACE:
        return {VK_SPACE, false};
    case SDL_SCANCODE_MINUS:
        return {VK_OEM_MINUS, false};
    case SDL_SCANCODE_EQUALS:
        return {VK_OEM_PLUS, false};
    case SDL_SCANCODE_LEFTBRACKET:
        return {VK_OEM_4, false};
    case SDL_SCANCODE_RIGHTBRACKET:
        return {VK_OEM_6, false};
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return {VK_OEM_5, false};
    case SDL_SCANCODE_SEMICOLON:
        return {VK_OEM_1, false};
    case SDL_SCANCODE_APOSTROPHE:
        return {VK_OEM_7, false};
    case SDL_SCANCODE_GRAVE:
        return {VK_OEM_3, false};
    case SDL_SCANCODE_COMMA:
        return {VK_OEM_COMMA, false};
    case SDL_SCANCODE_PERIOD:
        return {VK_OEM_PERIOD, false};
    case SDL_SCANCODE_SLASH:
        return {VK_OEM_2, false};
    case SDL_SCANCODE_NONUSBACKSLASH:
        return {VK_OEM_102, false};
    case SDL_SCANCODE_CAPSLOCK:
        return {VK_CAPITAL, false};
    case SDL_SCANCODE_PRINTSCREEN:
        return {VK_SNAPSHOT, true};
    case SDL_SCANCODE_SCROLLLOCK:
        return {VK_SCROLL, false};
    case SDL_SCANCODE_PAUSE:
        return {VK_PAUSE, false};
    case SDL_SCANCODE_INSERT:
        return {VK_INSERT, true};
    case SDL_SCANCODE_HOME:
        return {VK_HOME, true};
    case SDL_SCANCODE_PAGEUP:
        return {VK_PRIOR, true};
    case SDL_SCANCODE_DELETE:
        return {VK_DELETE, true};
    case SDL_SCANCODE_END:
        return {VK_END, true};
    case SDL_SCANCODE_PAGEDOWN:
        return {VK_NEXT, true};
    case SDL_SCANCODE_RIGHT:
        return {VK_RIGHT, true};
    case SDL_SCANCODE_LEFT:
        return {VK_LEFT, true};
    case SDL_SCANCODE_DOWN:
        return {VK_DOWN, true};
    case SDL_SCANCODE_UP:
        return {VK_UP, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return {VK_NUMLOCK, true};
    case SDL_SCANCODE_KP_DIVIDE:
        return {VK_DIVIDE, true};
    case SDL_SCANCODE_KP_MULTIPLY:
        return {VK_MULTIPLY, false};
    case SDL_SCANCODE_KP_MINUS:
        return {VK_SUBTRACT, false};
    case SDL_SCANCODE_KP_PLUS:
        return {VK_ADD, false};
    // Follows Num Lock like keypad 1 to 9, but lies outside their range because SDL numbers it
    // after 9.
    case SDL_SCANCODE_KP_0:
        return {numLock ? VK_NUMPAD0 : VK_INSERT, false};
    case SDL_SCANCODE_KP_PERIOD:
        return {numLock ? VK_DECIMAL : VK_DELETE, false};
    case SDL_SCANCODE_APPLICATION:
        return {VK_APPS, true};
    case SDL_SCANCODE_LCTRL:
        return {VK_CONTROL, false};
    case SDL_SCANCODE_RCTRL:
        return {VK_CONTROL, true};
    case SDL_SCANCODE_LSHIFT:
        return {VK_SHIFT, false};
    // Unlike Control and Alt, the right Shift is not marked extended, so both Shift keys give the
    // same result.
    case SDL_SCANCODE_RSHIFT:
        return {VK_SHIFT, false};
    case SDL_SCANCODE_LALT:
        return {VK_MENU, false};
    // An AltGr reported as SDLK_MODE never gets here; TranslateKey has already sent it as Control
    // plus Alt.
    case SDL_SCANCODE_RALT:
        return {VK_MENU, true};
    case SDL_SCANCODE_LGUI:
        return {VK_LWIN, true};
    case SDL_SCANCODE_RGUI:
        return {VK_RWIN, true};
    default:
        return {};
    }
}

} // namespace platform
