#pragma once

// A level's flag set: named flags that are on or off, named text variables, the expansion of
// variable references ("{name}") and the condition language that tests both. Flag and
// variable names are case-insensitive everywhere. One flag set belongs to one level and is
// used by one thread at a time (the loading thread, then the main thread); it has no lock.

#include "game/factory_object.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace ispy {

class Flags {
public:
    struct Variable {
        std::string Value;
        // Only ever switched on (by the variable actions' "global" attribute); copied with
        // the variable when a flag set is copied.
        bool Global = false;
    };

    // The flag order: case-insensitive byte comparison (_stricmp order), so "Door_Open" and
    // "door_open" are one flag.
    struct FlagCompare {
        using is_transparent = void;
        [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const;
    };

    // Expansion inside a condition repeats while the text still holds "{"; a variable whose
    // value brings back a reference to itself would repeat forever. After this many rounds
    // the condition is false (and one warning is logged per flag set, that is per level).
    static constexpr int kMaxConditionExpansions = 16;
    // A value that brings back several references to itself grows the text geometrically
    // from round to round; a condition whose expansion passes this many bytes is false too.
    static constexpr std::size_t kMaxConditionLength = std::size_t{1} << 16;

    Flags() = default;
    virtual ~Flags() = default;
    Flags(const Flags&) = default;
    Flags& operator=(const Flags&) = default;

    // The three list operations expand variables in `list`, split it at "," and ";" (pieces
    // trimmed of blanks and tabs, empty pieces skipped) and apply every name in order.
    // setFlags: inserts; true and `Changed` set when the set grew.
    bool setFlags(std::string_view list);
    // clearFlags: erases; true and `Changed` set when the set shrank.
    bool clearFlags(std::string_view list);
    // toggleFlags: erases the names present and inserts the absent ones, one after the other
    // in list order ("a,a" leaves a as it was); true and `Changed` set whenever the list
    // named at least one flag.
    bool toggleFlags(std::string_view list);

    // Membership of exactly this name (no expansion, no splitting).
    [[nodiscard]] bool hasFlag(std::string_view name) const;

    // Evaluates a condition expression: the empty text is true; "|"/"or", "&"/"*"/"and",
    // "!", brackets and the comparisons "=", "<>", "<", "<=", ">", ">=" over names (text,
    // compared case-insensitively, never as numbers); a bare name tests the flag. An
    // expression in which an operator finds no operand is false. Changes nothing.
    [[nodiscard]] bool checkCondition(std::string_view expression) const;

    // Copy of `text` with every "{name}" replaced by the variable's value (the empty text for
    // a missing variable). Text between single quotes is copied as it is (braces included;
    // "''" inside quotes gives one quote); the quotes themselves are dropped. A "{" that is
    // never closed swallows the rest of the text.
    [[nodiscard]] std::string expandVariables(std::string_view text) const;

    // Creates the variable when missing (empty, not global), marks it global when `global`
    // is true (false never clears the mark) and stores `value` after expansion, which sees
    // the old value: "{v}x" appends x to v.
    void setVariable(const std::string& name, std::string_view value, bool global = false);
    // The value, or the empty text for a missing variable (nothing is created).
    [[nodiscard]] const std::string& getVariable(std::string_view name) const;

    // Unless `other` is this flag set, replaces the flags and the variables (with their
    // global marks) by copies of the other's. Sets `Changed` in every case.
    void copyFrom(const Flags& other);

    // Developer listing: every flag followed by " , ", then "\n ====== Variables =====\n",
    // then "name = value\n" for every variable in table order.
    [[nodiscard]] std::string describe() const;

    // Fields in their persistent order. The level reads and clears `Changed` and
    // `FlagsToRemove` directly; flag-change handlers append to `FlagsToRemove`.
    std::map<std::string, Variable, im::istrless> Variables;
    // Set by an operation that changed the flag set; read and cleared by the level update.
    bool Changed = false;
    // Comma-separated flag names to clear (without setting `Changed`) at the end of the
    // level's next flag-change pass.
    std::string FlagsToRemove;
    // The flags that are on (serialised as "Flags"; a member cannot share the class's name).
    std::set<std::string, FlagCompare> FlagSet;

private:
    // A runaway expansion was logged for this flag set; not part of its saved state.
    mutable bool mRunawayLogged = false;
    // The expansion into `out`; false (with `out` cut short) once `out` passes `limit` bytes.
    bool expandInto(std::string_view text, std::string& out, std::size_t limit) const;
    [[nodiscard]] bool evaluateTokens(std::string_view expression) const;
};

} // namespace ispy
