/*
 * Checks how a Flags object evaluates conditions, expands variables, edits its flag list, copies
 * itself and prints itself. Expressions run through a table, with a new object for each row, while
 * the stateful calls are tested in sequences where a later step relies on what the earlier ones
 * left behind. Expansion links these areas: conditions, flag lists and stored variable values all
 * pass through it, and it removes quotes and replaces names in braces. Changed stays raised once a
 * call sets it, so the tests put it back to false before a step whose effect on it they check.
 */
#include "scene/flags.h"

#include "tests/support/game_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ispy::Flags;

struct ConditionCase {
    const char* name;
    const char* flags; // a list for setFlags
    // Stored through setVariable, which expands a value as it stores it, so a value with literal
    // braces would need quotes.
    std::vector<std::pair<const char*, const char*>> variables;
    const char* expression;
    bool expected;
};

// The precedence rows are chosen so that a wrong grouping flips the answer. With only a set, "a |
// b & c" is a | (b & c), true, while reading left to right would give (a | b) & c, false.
// Expansion runs before the parsing and drops quotes if it replaces something: "'a b' = {x}" with
// x holding "a b" becomes "a b = a b", where the bare blanks split the names.
const ConditionCase kConditions[] = {
    {"empty is true", "", {}, "", true},
    {"unset flag", "", {}, "x", false},
    {"not of unset flag", "", {}, "!x", true},
    {"flags are case-insensitive", "a", {}, "A", true},
    {"AND binds tighter than OR", "a", {}, "a | b & c", true},
    {"AND binds tighter than OR, other side", "b", {}, "a | b & c", false},
    {"NOT binds tighter than AND", "a", {}, "!a & b", false},
    {"NOT then AND", "b", {}, "!a & b", true},
    {"comparison binds tighter than AND: names are texts", "f", {}, "f & x = 3", false},
    {"comparison binds tighter than AND: expanded", "f", {{"x", "3"}}, "f & {x} = 3", true},
    {"comparison binds tighter than AND: flag missing", "", {{"x", "3"}}, "f & {x} = 3", false},
    {"lower-case and", "a,b", {}, "a and b", true},
    {"mixed-case AND", "a", {}, "a aNd b", false},
    {"mixed-case or", "b", {}, "a Or b", true},
    {"a flag named and needs quotes", "and", {}, "'and'", true},
    {"unquoted and is an operator", "and", {}, "and", false},
    {"quoted name with a blank", "my flag", {}, "'my flag'", true},
    {"unquoted blank gives two operands, the last decides", "my flag", {}, "my flag", false},
    {"two operands, last one set", "flag", {}, "my flag", true},
    {"tab belongs to the name", "a\tb", {}, "a\tb", true},
    {"quoted operator characters", "a|b", {}, "'a|b'", true},
    {"quote ends the name before it", "c d", {}, "ab'c d'", true},
    {"unclosed quote runs to the end", "x y", {}, "'x y", true},
    {"text comparison, not numbers", "", {}, "9 > 10", true},
    {"leading zero differs", "", {}, "10 = 010", false},
    {"comparison ignores case", "", {}, "ABC = abc", true},
    {"different", "", {}, "a <> b", true},
    {"before or equal", "", {}, "a<=b", true},
    {"after or equal", "", {}, "b>=a", true},
    {"before", "", {}, "b < a", false},
    {"after", "", {}, "b > a", true},
    {"== is two comparisons", "", {}, "a == a", false},
    {"set variable compared", "", {{"v", "5"}}, "{v}=5", true},
    {"unset variable leaves the left side empty", "", {}, "{v}=5", false},
    {"two empty sides are equal", "", {}, "{v}=", true},
    {"expansion removes the quotes", "", {{"x", "a b"}}, "'a b' = {x}", false},
    {"quotes kept without expansion", "", {}, "'a b' = 'a b'", true},
    {"quoted reference expands in a second round", "", {{"v", "5"}}, "'{v}' = 5", true},
    {"expansion to nothing is the empty expression", "", {}, "{v}", true},
    {"expanded flag name", "door_3", {{"n", "3"}}, "door_{n}", true},
    {"double bar", "b", {}, "a || b", true},
    {"double ampersand", "a", {}, "a && b", false},
    {"star is AND", "a,b", {}, "a * b", true},
    {"brackets", "a", {}, "(a | b) & c", false},
    {"unclosed bracket is ignored", "a", {}, "(a", true},
    {"closing bracket without opening empties the stack", "a", {}, "a | b) & c", false},
    {"comparison with other text compares nothing", "", {}, "'a=b'", false},
    {"comparison with other text consumes its operand", "x", {}, "x 'a=b'", false},
    {"truth value reads as empty text", "", {}, "!b =", true},
    // Expressions in which an operator finds no operand are false.
    {"lone NOT", "", {}, "!", false},
    {"NOT after NOT", "a", {}, "!!a", false},
    {"NOT after NOT, flag unset", "", {}, "!!a", false},
    {"AND without left side", "a", {}, "& a", false},
    {"AND without right side", "a", {}, "a &", false},
    {"OR without left side", "a", {}, "| a", false},
    {"OR without right side", "a", {}, "a or", false},
    {"empty brackets", "", {}, "()", false},
    {"blanks only", "", {}, "   ", false},
    {"NOT of empty brackets", "", {}, "!()", false},
};

TEST(FlagsCondition, Table) {
    for (const ConditionCase& c : kConditions) {
        SCOPED_TRACE(c.name);
        Flags flags;
        flags.setFlags(c.flags);
        // Variables come after the flags, so a row's flag list cannot refer to them in braces.
        for (const auto& [name, value] : c.variables)
            flags.setVariable(name, value);
        // setFlags may have raised Changed. It is lowered here so that the last check of the loop
        // shows whether evaluation alone touches it.
        flags.Changed = false;
        EXPECT_EQ(flags.checkCondition(c.expression), c.expected) << '"' << c.expression << '"';
        EXPECT_FALSE(flags.Changed);
    }
}

TEST(FlagsCondition, SelfReferringVariablesEvaluateFalse) {
    Flags flags;
    // The flag "5" makes "{p} | 5" true by its right side alone, so a false answer proves that a
    // circular reference fails the whole expression and not just its own operand.
    flags.setFlags("5");
    // Quotes keep the braces in the stored values.
    flags.setVariable("self", "'{self}'");
    // A circle of two: p leads to q and q back to p, so looking for a variable that names itself
    // directly would not find it.
    flags.setVariable("p", "'{q}'");
    flags.setVariable("q", "'{p}'");
    // Multiplies by four in each round, giving 4, 16, then 64 references, so the text grows
    // quickly as well as never settling.
    flags.setVariable("grow", "'{grow}{grow}{grow}{grow}'");
    // Stored before target exists. The quotes keep the reference as text, and it is resolved when
    // a condition is checked.
    flags.setVariable("indirect", "'{target}'");
    flags.setVariable("target", "5");
    // Stops the test if the reference was expanded on storing, since nothing below would then be
    // circular.
    ASSERT_EQ(flags.getVariable("self"), "{self}");
    EXPECT_FALSE(flags.checkCondition("{self}"));
    EXPECT_FALSE(flags.checkCondition("!{self}"));
    EXPECT_FALSE(flags.checkCondition("{p} | 5"));
    EXPECT_FALSE(flags.checkCondition("{grow}"));
    // References a few levels deep still resolve.
    EXPECT_TRUE(flags.checkCondition("{indirect} = 5"));
    // The result "5" is read as a flag name here, and that flag was set at the top.
    EXPECT_TRUE(flags.checkCondition("{indirect}"));
}

// Rows of the game log that hold `text`.
int gameLogRowsWith(const std::string& text) {
    // Reads the log from its start on each call, so callers compare with an earlier count. A row
    // that holds the text twice still counts once.
    std::istringstream in(test_support::GameLogText());
    int rows = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) ++rows;
    return rows;
}

TEST(FlagsCondition, ASelfReferringVariableIsReportedOncePerFlagSet) {
    // Tests that ran earlier in the same process may have logged the same message, hence a
    // starting count and not zero.
    const int before = gameLogRowsWith("refers to itself");
    // Two levels, each with the fault, each tested every frame.
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        // A new object for each level: the report is held back per Flags object, so the second
        // level must report again.
        Flags flags;
        flags.setVariable("self", "'{self}'");
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_FALSE(flags.checkCondition("{self}"));
        // Three checks add one row: before + 1 after the first level and before + 2 after the
        // second. A report on each check would already give before + 3.
        EXPECT_EQ(gameLogRowsWith("refers to itself"), before + level);
    }
}

TEST(FlagsExpansion, Modes) {
    Flags flags;
    flags.setVariable("n", "3");
    // A quote inside braces belongs to the variable's name, which the "{n'}" row reads back.
    flags.setVariable("N'", "q");
    // Unclosed marks differ: "a{n" loses everything from the brace on, while "'open {n}" loses
    // just the quote and keeps the rest unexpanded. A doubled quote inside quotes gives one quote.
    const std::pair<const char*, const char*> cases[] = {
        {"flag_{n}", "flag_3"},
        {"'{n}' is {n}", "{n} is 3"},
        {"{N}{n}", "33"},
        {"'it''s'", "it's"},
        {"''", ""},
        {"a{missing}b", "ab"},
        {"a{n", "a"},
        {"'open {n}", "open {n}"},
        {"{n'}", "q"},
        {"x}y", "x}y"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(flags.expandVariables(text), expected) << text;
}

TEST(FlagsList, SetClearToggleAndChanged) {
    Flags flags;
    // Commas and semicolons both separate, blanks around a name are dropped and the empty entry
    // between ";;" is skipped, leaving a, b and c.
    EXPECT_TRUE(flags.setFlags("a, b;;c"));
    EXPECT_TRUE(flags.Changed);
    EXPECT_TRUE(flags.hasFlag("a") && flags.hasFlag("B") && flags.hasFlag("c"));
    EXPECT_FALSE(flags.hasFlag("a, b")); // no splitting
    EXPECT_FALSE(flags.hasFlag(" a"));

    flags.Changed = false;
    // The answer tells whether the set grew. "A" is already held as "a", so nothing changes.
    EXPECT_FALSE(flags.setFlags("A"));
    EXPECT_FALSE(flags.Changed);
    EXPECT_TRUE(flags.setFlags("A, d")); // grew by d
    EXPECT_TRUE(flags.Changed);

    flags.Changed = false;
    EXPECT_FALSE(flags.clearFlags("z"));
    EXPECT_FALSE(flags.Changed);
    // One removed name is enough for true: z is not set, but D removes d.
    EXPECT_TRUE(flags.clearFlags("z; D"));
    EXPECT_TRUE(flags.Changed);
    EXPECT_FALSE(flags.hasFlag("d"));

    flags.Changed = false;
    // The same name twice toggles on and off again. The set ends as it began, yet the call still
    // counts as a change.
    EXPECT_TRUE(flags.toggleFlags("x,x"));
    EXPECT_TRUE(flags.Changed);
    EXPECT_FALSE(flags.hasFlag("x"));
    EXPECT_TRUE(flags.toggleFlags("a,e"));
    EXPECT_FALSE(flags.hasFlag("a"));
    EXPECT_TRUE(flags.hasFlag("e"));

    flags.Changed = false;
    EXPECT_FALSE(flags.toggleFlags(""));
    // Separators and blanks alone hold no name, so there is nothing to toggle.
    EXPECT_FALSE(flags.toggleFlags(" ; ,\t"));
    EXPECT_FALSE(flags.Changed);

    flags.setVariable("n", "7");
    // List entries are expanded before they are stored: "door_{n}" with n = 7 sets door_7.
    EXPECT_TRUE(flags.setFlags("door_{n}"));
    EXPECT_TRUE(flags.hasFlag("DOOR_7"));
    EXPECT_TRUE(flags.clearFlags("Door_{N}"));
    EXPECT_FALSE(flags.hasFlag("door_7"));
}

TEST(FlagsVariables, GetSetGlobalAndCopy) {
    Flags flags;
    EXPECT_EQ(flags.getVariable("missing"), "");
    // Reading an unknown variable must not create an empty entry for it.
    EXPECT_TRUE(flags.Variables.empty());

    flags.setVariable("v", "ab");
    // The value is expanded with the old content before it replaces it: "{v}x" becomes "abx". V
    // and v are one variable, so the count stays at 1.
    flags.setVariable("V", "{v}x");
    EXPECT_EQ(flags.getVariable("v"), "abx");
    EXPECT_EQ(flags.Variables.size(), 1u);
    EXPECT_FALSE(flags.Variables.at("v").Global);
    flags.setVariable("v", "1", true);
    // Once global, a variable stays global. This call changes the value but does not take the mark
    // away.
    flags.setVariable("v", "2", false);
    EXPECT_TRUE(flags.Variables.at("v").Global);
    EXPECT_EQ(flags.getVariable("v"), "2");
    EXPECT_FALSE(flags.Changed); // variables do not mark the flag set changed

    Flags copy;
    // Gives the target contents of its own, to show that copying replaces them and does not merge.
    copy.setFlags("old");
    copy.setVariable("gone", "1");
    copy.Changed = false;
    flags.setFlags("a");
    // Set in the source so that the empty value in the copy shows the field is left out of
    // copyFrom.
    flags.FlagsToRemove = "a";
    copy.copyFrom(flags);
    EXPECT_TRUE(copy.Changed);
    EXPECT_TRUE(copy.hasFlag("a"));
    EXPECT_FALSE(copy.hasFlag("old"));
    EXPECT_EQ(copy.getVariable("gone"), "");
    EXPECT_TRUE(copy.Variables.at("v").Global);
    EXPECT_EQ(copy.FlagsToRemove, "");

    copy.Changed = false;
    // Copying onto itself must keep the contents, which clearing the target before reading the
    // source would lose.
    copy.copyFrom(copy);
    EXPECT_TRUE(copy.Changed);
    EXPECT_TRUE(copy.hasFlag("a"));
}

TEST(FlagsDescribe, ListsFlagsInStricmpOrderThenVariables) {
    Flags flags;
    EXPECT_EQ(flags.describe(), "\n ====== Variables =====\n");
    // _stricmp folds to lower case, so "_" (0x5F) sorts before the letters.
    flags.setFlags("B, _x, a");
    // Stored before alpha but printed after it. Plain byte order would put "Zed" first, as 'Z'
    // (0x5A) is below 'a' (0x61).
    flags.setVariable("Zed", "1");
    flags.setVariable("alpha", "two words");
    EXPECT_EQ(flags.describe(), "_x , a , B , \n ====== Variables =====\nalpha = two words\nZed = 1\n");
}

} // namespace
