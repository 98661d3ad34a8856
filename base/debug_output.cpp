/*
 * Formats printf-style arguments into one string and passes it to the platform layer's debugger
 * output.
 */
#include "base/debug_output.h"

#include "base/string_utils.h"
#include "platform/debug_output.h"

#include <cstdarg>

namespace Kit {

void OutputDebugF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatStringV(format, args);
    va_end(args);
    platform::OutputDebugString(text);
}

} // namespace Kit
