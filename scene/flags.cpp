/*
 * Keeps flag names and text variables in ordered containers and resolves variable references for
 * the calls that take lists or values. List text takes one path: it is expanded, split into names
 * and applied name by name, so a variable may hold several flags, as when {v} stands for "a,b".
 * Lookups by exact name skip that path. Changed is raised by the flag operations and by copyFrom,
 * while setVariable leaves it alone.
 */
#include "scene/flags.h"

#include "game/text_parsing.h"

#include <string>
#include <vector>

namespace ispy {

namespace {

// Flag lists are split at both separators; pieces are trimmed and empty ones skipped.
constexpr std::string_view kListDelimiters = ",;";

std::vector<std::string> splitFlagList(const Flags& flags, std::string_view list) {
    std::vector<std::string> names;
    SplitString(names, flags.expandVariables(list), kListDelimiters);
    return names;
}

} // namespace

bool Flags::FlagCompare::operator()(std::string_view a, std::string_view b) const {
    return compareNoCase(a, b) < 0;
}

bool Flags::setFlags(std::string_view list) {
    bool grew = false;
    // The insert stands left of ||, so it still runs for later names once grew is true; swapped,
    // the list "a,b" could stop at a.
    for (std::string& name : splitFlagList(*this, list))
        grew = FlagSet.insert(std::move(name)).second || grew;
    if (grew) Changed = true;
    return grew;
}

bool Flags::clearFlags(std::string_view list) {
    bool shrank = false;
    for (const std::string& name : splitFlagList(*this, list))
        shrank = FlagSet.erase(name) > 0 || shrank;
    if (shrank) Changed = true;
    return shrank;
}

bool Flags::toggleFlags(std::string_view list) {
    const std::vector<std::string> names = splitFlagList(*this, list);
    for (const std::string& name : names) {
        const auto found = FlagSet.find(name);
        if (found != FlagSet.end())
            FlagSet.erase(found);
        else
            FlagSet.insert(name);
    }
    // Reported as a change even when the names cancel out ("a,a").
    if (names.empty()) return false;
    Changed = true;
    return true;
}

bool Flags::hasFlag(std::string_view name) const {
    return FlagSet.find(name) != FlagSet.end();
}

// Walks the text once as a three-state scanner. With v holding 1, the text a{v}'b''c' gives a1b'c.
// A value goes in as it is, without being scanned again, so braces inside it survive for a further
// round.
bool Flags::expandInto(std::string_view text, std::string& out, std::size_t limit) const {
    enum class Mode { Plain, Name, Literal };
    Mode mode = Mode::Plain;
    std::string name;
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (mode) {
        case Mode::Plain:
            if (c == '{') {
                mode = Mode::Name;
                name.clear();
            } else if (c == '\'') {
                mode = Mode::Literal;
            } else {
                out += c;
            }
            break;
        case Mode::Name:
            // A quote is an ordinary name character here.
            if (c == '}') {
                out += getVariable(name);
                mode = Mode::Plain;
            } else {
                name += c;
            }
            break;
        case Mode::Literal:
            if (c != '\'') {
                out += c;
            } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                // Two quotes in a row: one is written and ++i skips the second, which would
                // otherwise end the literal.
                out += '\'';
                ++i;
            } else {
                mode = Mode::Plain;
            }
            break;
        }
        // Tested after each step of the scan, so one long value can carry out past the limit
        // before the loop stops.
        if (out.size() > limit) return false;
    }
    // A name still open at the end swallows the rest of the text; an open literal just ends.
    return true;
}

std::string Flags::expandVariables(std::string_view text) const {
    std::string out;
    (void)expandInto(text, out, std::string::npos);
    return out;
}

void Flags::setVariable(const std::string& name, std::string_view value, bool global) {
    // Expanded before the store, so the value may refer to the variable's old value.
    std::string expanded = expandVariables(value);
    Variable& variable = Variables[name];
    if (global) variable.Global = true;
    variable.Value = std::move(expanded);
}

// The shared empty string gives the returned reference something lasting to point at when the name
// is missing.
const std::string& Flags::getVariable(std::string_view name) const {
    static const std::string kEmptyValue;
    const auto found = Variables.find(name);
    return found != Variables.end() ? found->second.Value : kEmptyValue;
}

// FlagsToRemove stays as it is here; the other set's pending removals are not taken over.
void Flags::copyFrom(const Flags& other) {
    if (&other != this) {
        FlagSet = other.FlagSet;
        Variables = other.Variables;
    }
    Changed = true;
}

std::string Flags::describe() const {
    std::string text;
    for (const std::string& flag : FlagSet) {
        text += flag;
        text += " , ";
    }
    text += "\n ====== Variables =====\n";
    for (const auto& [name, variable] : Variables) {
        text += name;
        text += " = ";
        text += variable.Value;
        text += '\n';
    }
    return text;
}

} // namespace ispy
