// Feeds arbitrary text to a flag set as level data would: as a condition, as text to expand,
// as flag lists and as a variable's value. The flag set holds a few flags and variables,
// some of which refer to themselves or to each other, so expansion inside conditions meets
// references that never resolve. A NUL byte splits the input: the part before it becomes the
// value of the variable "in", the part after it the expression.

#include "fuzz/reader_probe.h"
#include "scene/flags.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view value = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view expression = split == std::string_view::npos ? input : input.substr(split + 1);

    ispy::Flags flags;
    flags.setFlags("a, B, door_3, [start], 5");
    flags.setVariable("n", "3");
    flags.setVariable("self", "'{self}'");
    flags.setVariable("p", "'{q}'");
    flags.setVariable("q", "'{p}'");
    flags.setVariable("grow", "'{grow}{grow}{grow}'");
    flags.setVariable("list", "x, y; z");
    flags.setVariable("in", value);
    flags.Changed = false;

    fuzz::readerEntered();
    (void)flags.checkCondition(expression);
    (void)flags.checkCondition(value);
    if (flags.Changed) std::abort(); // a test changes nothing
    (void)flags.expandVariables(expression);

    flags.setFlags(value);
    flags.toggleFlags(expression);
    (void)flags.checkCondition(expression);
    flags.clearFlags(value);
    flags.setVariable(std::string(expression), "{in}");
    (void)flags.checkCondition("{in} = {n} | !{self}");
    (void)flags.describe();
    return 0;
}
