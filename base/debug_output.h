#pragma once

// Developer messages for the debugger output (platform/debug_output.h says where they go).

namespace Kit {

// Formats like printf (through FormatStringV) and sends the text to the debugger output.
void OutputDebugF(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Kit
