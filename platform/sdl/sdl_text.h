#pragma once

// Narrow text for SDL, which wants UTF-8. Captions and message-box texts arrive as narrow
// strings whose callers may have made them from wide text (UTF-8) or from the game's code page
// (Windows-1252): text that is valid UTF-8 is taken as it is, anything else as Windows-1252.

#include "platform/text.h"

#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] inline std::string NarrowToUtf8(std::string_view text) {
    if (WideToUtf8(Utf8ToWide(text)) == text) return std::string(text);
    return WideToUtf8(Cp1252ToWide(text));
}

} // namespace platform
