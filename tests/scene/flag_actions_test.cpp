// The flag and variable actions: changeflag records, variable, randomvar and the varlist
// operations on numbers and lists.

#include "tests/scene/action_fixture.h"

#include "scene/flag_actions.h"
#include "scene/scene_keys.h"

#include "base/data_number.h"
#include "platform/crt_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <span>
#include <string>

namespace {

using scene_test::makeAction;
using scene_test::ScriptScene;

struct VarListCase {
    const char* name;
    const char* op;
    const char* op1;
    const char* op2;
    const char* expected;
};

class FlagActions : public ::testing::Test {
protected:
    FlagActions() {
        ispy::registerSceneKeys();
        owner = scene.add("owner");
    }
    // Builds the action from `xml` (its "name" picks the class) and executes it once.
    void run(std::string_view xml) { makeAction(xml, owner)->execute(); }
    const std::string& var(const char* name) { return scene.flags().getVariable(name); }
    // Runs each case as a "varlist" into "out" (reset first) and checks the result.
    void runVarListCases(std::span<const VarListCase> cases) {
        for (const VarListCase& c : cases) {
            SCOPED_TRACE(c.name);
            scene.flags().setVariable("out", "unset");
            run(std::string(R"(<Action name="varlist" var="out" op=")") + c.op + R"(" op1=")" + c.op1 +
                R"(" op2=")" + c.op2 + R"("/>)");
            EXPECT_EQ(var("out"), c.expected);
        }
    }

    ScriptScene scene;
    ispy::Object* owner = nullptr;
};

TEST_F(FlagActions, ChangeFlagLoadsOneRecordPerConditionAndDropsEmptyOnes) {
    auto action = makeAction(R"(<Action name="changeflag" set="a" clear="b" invert="c">
        <Condition state="x" set="d"/>
        <Condition state="y"/>
        <Condition invert="e"/>
    </Action>)",
                             owner);
    const auto& records = dynamic_cast<ispy::ChangeFlagAction&>(*action).mRecords;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].state, "");
    EXPECT_EQ(records[0].set, "a");
    EXPECT_EQ(records[0].clear, "b");
    EXPECT_EQ(records[0].invert, "c");
    EXPECT_EQ(records[1].state, "x");
    EXPECT_EQ(records[1].set, "d");
    EXPECT_EQ(records[2].state, "");
    EXPECT_EQ(records[2].invert, "e");

    // Only an empty child: no record; the action still does its base execution.
    auto empty = makeAction(R"(<Action name="changeflag" once="1"><Condition state="a"/></Action>)", owner);
    EXPECT_TRUE(dynamic_cast<ispy::ChangeFlagAction&>(*empty).mRecords.empty());
    empty->execute();
    EXPECT_FALSE(empty->Active);
}

TEST_F(FlagActions, ChangeFlagTestsEveryRecordBeforeAnyChange) {
    // a is not set when the records are tested, so the child's record is not selected.
    run(R"(<Action name="changeflag" set="a"><Condition state="a" set="b"/></Action>)");
    EXPECT_TRUE(scene.flags().hasFlag("a"));
    EXPECT_FALSE(scene.flags().hasFlag("b"));
    // Now a holds; the element's record clears it after the child's was selected.
    run(R"(<Action name="changeflag" clear="a"><Condition state="a" set="b"/></Action>)");
    EXPECT_FALSE(scene.flags().hasFlag("a"));
    EXPECT_TRUE(scene.flags().hasFlag("b"));

    // Within a record: set, then clear, then invert; names expanded.
    scene.flags().setVariable("n", "2");
    run(R"(<Action name="changeflag" set="p, q_{n}" clear="p" invert="q_{n}; r"/>)");
    EXPECT_FALSE(scene.flags().hasFlag("p"));
    EXPECT_FALSE(scene.flags().hasFlag("q_2"));
    EXPECT_TRUE(scene.flags().hasFlag("r"));
    EXPECT_TRUE(scene.flags().Changed);

    // Without a level only the base execution runs.
    ispy::Object loose;
    auto orphan = makeAction(R"(<Action name="changeflag" set="z" once="1"/>)", &loose);
    orphan->execute();
    EXPECT_FALSE(orphan->Active);
}

TEST_F(FlagActions, VariableStoresTheExpandedValueUnderTheNameAsWritten) {
    scene.flags().setVariable("x", "4");
    run(R"(<Action name="variable" var="v" value="{x}1"/>)");
    EXPECT_EQ(var("v"), "41");
    run(R"(<Action name="variable" var="{x}" value="y"/>)");
    EXPECT_EQ(var("{x}"), "y");
    EXPECT_EQ(var("4"), "");
    run(R"(<Action name="variable" var="V" value="{v}2" global="1"/>)");
    EXPECT_EQ(var("v"), "412");
    EXPECT_TRUE(scene.flags().Variables.at("v").Global);
    // global="0" never clears the mark.
    run(R"(<Action name="variable" var="v" value="" global="0"/>)");
    EXPECT_TRUE(scene.flags().Variables.at("v").Global);

    // No base execution: once has no effect.
    auto once = makeAction(R"(<Action name="variable" var="w" value="1" once="1"/>)", owner);
    once->execute();
    EXPECT_TRUE(once->Active);
}

TEST_F(FlagActions, RandomVarDrawsFromTheRuntimesGenerator) {
    // min="1" max="1": no positive range, the prefix alone.
    run(R"(<Action name="randomvar" var="r" prefix="p_" min="1" max="1"/>)");
    EXPECT_EQ(var("r"), "p_");
    // A list of empty pieces is no choice either, and the range is not tried.
    run(R"(<Action name="randomvar" var="r" values=" ,; " min="1" max="4"/>)");
    EXPECT_EQ(var("r"), "");

    // The same draws as rand() from the same seed: min + rand() mod (max - min).
    std::set<std::string> seen;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        platform::SRand(seed);
        const int expected = platform::Rand() % 3 + 1;
        platform::SRand(seed);
        run(R"(<Action name="randomvar" var="r" min="1" max="4"/>)");
        EXPECT_EQ(var("r"), std::to_string(expected));
        seen.insert(var("r"));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3"}));

    // Values: expanded, split, rand() mod count; the variable name expanded too.
    scene.flags().setVariable("more", "c;d");
    scene.flags().setVariable("which", "choice");
    platform::SRand(7);
    const int index = platform::Rand() % 4;
    platform::SRand(7);
    run(R"(<Action name="randomvar" var="{which}" prefix="x" values="a, b,{more}" min="5" max="9"/>)");
    EXPECT_EQ(var("choice"), std::string("x") + "abcd"[index]);

    // The widest range from data, held in the data range: the result stays between its ends.
    run(R"(<Action name="randomvar" var="wide" min="-2147483648" max="2147483647"/>)");
    const long long wide = std::stoll(var("wide"));
    EXPECT_GE(wide, -Kit::kMaxDataInt);
    EXPECT_LE(wide, Kit::kMaxDataInt);
    // max below min: no range.
    run(R"(<Action name="randomvar" var="down" prefix="q" min="2147483647" max="-2147483648"/>)");
    EXPECT_EQ(var("down"), "q");
}

TEST_F(FlagActions, VarListNumbersWrapAroundIn32Bits) {
    const VarListCase kCases[] = {
        {"add", "num+", "7", "5", "12"},
        {"subtract", "num-", "7", "12", "-5"},
        {"multiply", "num*", "-6", "7", "-42"},
        {"divide truncates toward zero", "num/", "-7", "2", "-3"},
        {"divide by zero keeps op1", "num/", "9", "0", "9"},
        {"other character keeps op1", "numx", "9", "3", "9"},
        {"upper case op", "NUM+", "1", "2", "3"},
        {"num at the end keeps op1", "xnum", "4", "2", "4"},
        {"atoi of text", "num+", "12px", "abc", "12"},
        {"atoi saturates", "num+", "99999999999", "0", "2147483647"},
        {"sum wraps", "num+", "2147483647", "1", "-2147483648"},
        {"difference wraps", "num-", "-2147483648", "1", "2147483647"},
        {"product wraps", "num*", "65536", "65536", "0"},
        {"product wraps to negative", "num*", "2147483647", "2", "-2"},
        {"minimum by -1 is the minimum", "num/", "-2147483648", "-1", "-2147483648"},
        {"minimum by 1", "num/", "-2147483648", "1", "-2147483648"},
    };
    scene.flags().setVariable("a", "7");
    runVarListCases(kCases);
    // Operands are expanded; "num" alone is shorter than four characters and does nothing.
    run(R"(<Action name="varlist" var="out" op="num*" op1="{a}" op2="'3'"/>)");
    EXPECT_EQ(var("out"), "21");
    run(R"(<Action name="varlist" var="out" op="num" op1="1" op2="1"/>)");
    EXPECT_EQ(var("out"), "21");
}

TEST_F(FlagActions, VarListListOperations) {
    const VarListCase kCases[] = {
        {"add appends what A lacks, once", "add", "a, b", "b; c; c", "a, b, c"},
        {"add+ appends everything", "add+", "a, b", "b; c; c", "a, b, b, c, c"},
        {"add to empty", "add", "", "x", "x"},
        {"intersect keeps order and repeats of A", "intersect", "c, a, b, a", "a;c", "c, a, a"},
        {"unique sorts by byte", "unique", "b,a,b", "", "a, b"},
        {"unique is case-sensitive", "unique", "b,B,a,\xc3\xa9", "", "B, a, b, \xc3\xa9"},
        {"remove takes the first occurrence", "remove", "a, b, a, c", "a, c, z", "b, a"},
        {"remove+ takes all", "remove+", "a, b, a, c", "a, z", "b, c"},
        {"xor", "xor", "a, b, a, c", "a, d, c, d", "b, a, d, d"},
        {"size", "size", "a; b;; c", "", "3"},
        {"size of nothing", "size", "", "", "0"},
        {"find moves matches in pattern order", "find", "apple, bean, pear, plum", "pl, ea",
         "apple, plum, bean, pear"},
        {"find_all may repeat", "find_all", "apple, bean, pear", "p, ea", "apple, pear, bean, pear"},
        {"find_first walks once", "find_first", "ab, cd, ab, ef", "ab, ef, ab", "ab, ef"},
        {"find_first needs the first pattern first", "find_first", "cd, ab", "cd, ab, zz", "cd, ab"},
        {"find_first skips past", "find_first", "ab, cd", "cd, ab", "cd"},
        {"front", "front", "x, y", "", "x"},
        {"front of nothing", "front", "", "", ""},
        {"items compare exactly", "remove", "A, a", "a", "A"},
        {"other ops give A joined", "sort", "b;a", "c", "b, a"},
        {"index", "index", "p, q, r", "1", "q"},
        {"index out of range", "index", "p, q, r", "3", ""},
        {"negative index", "index", "p, q, r", "-1", ""},
    };
    runVarListCases(kCases);

    // index with an empty B does nothing at all.
    scene.flags().setVariable("out", "unset");
    run(R"(<Action name="varlist" var="out" op="index" op1="p" op2=""/>)");
    EXPECT_EQ(var("out"), "unset");
}

TEST_F(FlagActions, VarListFrontPopsTheBracedListVariable) {
    scene.flags().setVariable("queue", "x, y");
    run(R"(<Action name="varlist" var="head" op="front-" op1="{queue}"/>)");
    EXPECT_EQ(var("head"), "x");
    EXPECT_EQ(var("queue"), "y");
    run(R"(<Action name="varlist" var="head" op="front-" op1="{queue}"/>)");
    EXPECT_EQ(var("head"), "y");
    EXPECT_EQ(var("queue"), "");
    // Empty: var receives the empty text and nothing is popped.
    run(R"(<Action name="varlist" var="head" op="front-" op1="{queue}"/>)");
    EXPECT_EQ(var("head"), "");
    // Without "-" the list stays.
    scene.flags().setVariable("queue", "m;n");
    run(R"(<Action name="varlist" var="head" op="front" op1="{queue}"/>)");
    EXPECT_EQ(var("head"), "m");
    EXPECT_EQ(var("queue"), "m;n");
}

TEST_F(FlagActions, VarListIndexStepsTheBracedIndexVariable) {
    scene.flags().setVariable("i", "2");
    run(R"(<Action name="varlist" var="item" op="index+" op1="p, q, r" op2="{i}"/>)");
    EXPECT_EQ(var("item"), "r");
    EXPECT_EQ(var("i"), "3");
    run(R"(<Action name="varlist" var="item" op="index+" op1="p, q, r" op2="{i}"/>)");
    EXPECT_EQ(var("item"), "");
    EXPECT_EQ(var("i"), "3");

    scene.flags().setVariable("i", "1");
    run(R"(<Action name="varlist" var="item" op="index-" op1="p, q, r" op2="{i}"/>)");
    EXPECT_EQ(var("item"), "q");
    EXPECT_EQ(var("i"), "0");
    run(R"(<Action name="varlist" var="item" op="index-" op1="p, q, r" op2="{i}"/>)");
    EXPECT_EQ(var("item"), "p");
    EXPECT_EQ(var("i"), "0");
}

TEST_F(FlagActions, VarListWorksInTheTargetsLevelAndNeedsOne) {
    scene.add("other");
    scene.flags().setVariable("out", "unset");
    // A target that names nothing: nothing happens.
    run(R"(<Action name="varlist" target="nobody" var="out" op="size" op1="a"/>)");
    EXPECT_EQ(var("out"), "unset");
    run(R"(<Action name="varlist" target="other" var="out" op="size" op1="a"/>)");
    EXPECT_EQ(var("out"), "1");
    // No base execution.
    auto once = makeAction(R"(<Action name="varlist" var="out" op="size" once="1"/>)", owner);
    once->execute();
    EXPECT_TRUE(once->Active);
    EXPECT_EQ(var("out"), "0");
}

} // namespace
