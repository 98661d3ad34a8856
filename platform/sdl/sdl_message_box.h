#pragma once

// Message boxes shown by SDL. Installed as the active sink by SdlWindowSystem::Create.

#include "platform/message_box.h"

namespace platform {

class SdlMessageBoxSink final : public MessageBoxSink {
public:
    // Yes/No boxes: Enter answers Yes, Escape No. When SDL cannot show the box (no display
    // left), OK boxes answer kIdOk and Yes/No boxes kIdNo, and the text goes to stderr.
    int Show(std::string_view text, std::string_view caption, MessageBoxKind kind) override;
    // SDL has no system beep: the terminal bell rings when standard error is a terminal,
    // otherwise nothing happens. Every type sounds the same.
    void Beep(std::uint32_t type) override;
};

} // namespace platform
