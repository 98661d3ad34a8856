#pragma once

// The four actions that change a level's flags and variables, out of which level data builds
// small state machines and counters: "changeflag", "variable", "randomvar" and "varlist".

#include "scene/action.h"

#include <string>
#include <vector>

namespace ispy {

class Flags;

// Sets, clears and toggles flags of the owner's level, each record under its own condition.
class ChangeFlagAction : public Action {
public:
    struct ChangeRecord {
        // Condition expression; empty means always.
        std::string state;
        // Flag lists as Flags::setFlags takes them.
        std::string set;
        std::string clear;
        std::string invert;
    };

    // One record from the element's own "invert", "clear" and "set" (no condition), then one
    // per `Condition` child ("state" too) in document order; records that change nothing are
    // dropped. Then the common attributes.
    void load(XmlNode node) override;
    // Without an owner level only the base execution runs. Otherwise every record is tested
    // before any change (records never see each other's changes), then each selected record
    // sets, clears, then toggles; then the base execution. The target is not used.
    void execute() override;

    std::vector<ChangeRecord> mRecords;
};

// Stores a text (expanded) in a variable of the owner's level; "var" is used as written. No
// base execution: "sound" and "once" do nothing here.
class VariableAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mVar;
    std::string mValue;
    bool mGlobal = false;
};

// Stores a random choice in a variable of the owner's level: one of the (expanded) "values"
// split at "," and ";", else a number from min up to max − 1, after "prefix". The runtime's
// 15-bit rand() decides. No base execution.
class RandomVarAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    int mMin = 0;
    int mMax = 0;
    std::string mValues;
    std::string mVar;
    std::string mPrefix;
};

// Computes with variables holding numbers or lists, in the flag set of the target's level,
// and stores the result in "var" (as written). Operands are always expanded. No base
// execution; nothing without a target in a level.
//
// Numbers (op contains "num"; ops shorter than 4 characters do nothing): the character three
// places after "num" picks "*", "+", "-" or "/" over atoi of both operands, with 32-bit
// wrap-around; "/" by 0 keeps the left operand and the minimum divided by −1 gives the
// minimum; any other character keeps the left operand.
//
// Lists (items split at ";" and ",", compared exactly, results joined with ", "): "add",
// "add+", "intersect", "unique", "remove", "remove+", "xor", "size", then ops containing
// "find" ("_first", "_all" or moving), "front" ("-" pops the braced list variable of op1)
// and "index" ("+" / "-" step the braced index variable of op2); any other op stores op1's
// list joined.
class VarListAction : public Action {
public:
    void load(XmlNode node) override;
    void execute() override;

    std::string mVar;
    std::string mOp1;
    std::string mOp2;
    // Lower-cased when read.
    std::string mOp;
};

} // namespace ispy
