/*
 * Shows a modal box through SDL and returns the id of the chosen button, with a fixed answer and a
 * line on stderr as the fallback. Beep is independent of it and writes straight to the terminal.
 */
#include "platform/sdl/sdl_message_box.h"

#include "platform/sdl/sdl_text.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdio>

namespace platform {

int SdlMessageBoxSink::Show(std::string_view text, std::string_view caption, MessageBoxKind kind) {
    // These strings must outlive the SDL call, since the box data only borrows their c_str
    // pointers.
    const std::string body = NarrowToUtf8(text);
    const std::string title = NarrowToUtf8(caption);
    const bool yesNo = kind == MessageBoxKind::YesNo;
    // SDL lays buttons out right to left on some systems; the ids decide, not the order.
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdOk, "OK"}};
    const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "Yes"},
                                                     {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"}};
    // Yes/No boxes keep this icon, as only Error and Warning replace it.
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (kind == MessageBoxKind::Error)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (kind == MessageBoxKind::Warning)
        flags = SDL_MESSAGEBOX_WARNING;
    const SDL_MessageBoxData data{
        flags, nullptr, title.c_str(), body.c_str(), yesNo ? 2 : 1, yesNo ? yesNoButtons : okButton, nullptr};
    int pressed = -1;
    // SDL leaves -1 when the box is closed without a button, so that takes the fallback too; the
    // ids themselves must therefore not be negative.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
        return yesNo ? kIdNo : kIdOk;
    }
    return pressed;
}

void SdlMessageBoxSink::Beep(std::uint32_t /*type*/) {
    if (::isatty(STDERR_FILENO) == 1) {
        const char bell = '\a';
        // A failed write only means no bell.
        if (::write(STDERR_FILENO, &bell, 1) < 0) return;
    }
}

} // namespace platform
