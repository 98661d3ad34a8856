/*
 * Turns attributes of level elements into changes of a level's flags and variables. Loading only
 * stores the attribute texts and numbers; conditions, variable references and random choices are
 * resolved at execution, against the flag set as it is then. That flag set is the state the
 * actions share: what one stores, a later one can test or expand. Three of them work on the
 * owner's level, the list and number action on its target's level.
 */
#include "scene/flag_actions.h"

#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include "game/text_parsing.h"
#include "platform/crt_random.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace ispy {

namespace {

using Items = std::vector<std::string>;

Items splitList(std::string_view text) {
    Items items;
    SplitString(items, text, ";,");
    return items;
}

// An empty list gives an empty text, and "a" with "b" gives "a, b".
std::string join(const Items& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) joined += ", ";
        joined += items[i];
    }
    return joined;
}

// An empty part is found in every text.
bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool listHolds(const Items& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The name between the first "{" and the next "}", or nothing.
bool bracedName(const std::string& text, std::string& name) {
    // "{bag}" gives "bag" and "{a}{b}" gives "a"; name stays untouched when the result is false.
    const std::size_t open = text.find('{');
    if (open == std::string::npos) return false;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string::npos) return false;
    name = text.substr(open + 1, close - open - 1);
    return true;
}

// The arithmetic of "num" ops on numbers from level data: 32-bit two's-complement
// wrap-around instead of overflow, and no trap for the minimum divided by −1.
int numberOp(char op, int a, int b) {
    // Unsigned arithmetic wraps by definition where signed overflow would be undefined: 2147483647
    // + 1 becomes −2147483648.
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case '*':
        return static_cast<int>(ua * ub);
    case '+':
        return static_cast<int>(ua + ub);
    case '-':
        return static_cast<int>(ua - ub);
    case '/':
        if (b == 0) return a;
        if (b == -1) return static_cast<int>(0u - ua); // −min wraps to min
        // Rounds toward zero: −7 / 2 gives −3.
        return a / b;
    default:
        return a;
    }
}

} // namespace

// --- changeflag --------------------------------------------------------------------------

void ChangeFlagAction::load(XmlNode node) {
    // Cleared so that loading again replaces the records instead of adding to them.
    mRecords.clear();
    mRecords.push_back({"", node.getString("set"), node.getString("clear"), node.getString("invert")});
    for (XmlNode child = node.child("Condition"); child.isValid(); child.next())
        mRecords.push_back({child.getString("state"), child.getString("set"), child.getString("clear"),
                            child.getString("invert")});
    std::erase_if(mRecords,
                  [](const ChangeRecord& r) { return r.set.empty() && r.clear.empty() && r.invert.empty(); });
    Action::load(node);
}

void ChangeFlagAction::execute() {
    if (Level* level = getOwnerLevel()) {
        Flags& flags = level->getFlags();
        // Selection is finished before the first change. With A off, a record setting A under "!A"
        // and one clearing A under "A" leave A on, because only the first was selected.
        std::vector<const ChangeRecord*> selected;
        for (const ChangeRecord& record : mRecords)
            if (record.state.empty() || flags.checkCondition(record.state)) selected.push_back(&record);
        for (const ChangeRecord* record : selected) {
            // The order matters for a flag named twice in one record: in set and clear it ends
            // off, in set and invert it is set and then toggled off.
            flags.setFlags(record->set);
            flags.clearFlags(record->clear);
            flags.toggleFlags(record->invert);
        }
    }
    Action::execute();
}

// --- variable ----------------------------------------------------------------------------

void VariableAction::load(XmlNode node) {
    Action::load(node);
    mVar = node.getString("var");
    mValue = node.getString("value");
    mGlobal = node.getBool("global");
}

void VariableAction::execute() {
    if (Level* level = getOwnerLevel()) level->getFlags().setVariable(mVar, mValue, mGlobal);
}

// --- randomvar ---------------------------------------------------------------------------

void RandomVarAction::load(XmlNode node) {
    Action::load(node);
    mValues = node.getString("values");
    mMin = node.getInt("min");
    mMax = node.getInt("max");
    mPrefix = node.getString("prefix");
    mVar = node.getString("var");
}

void RandomVarAction::execute() {
    Level* level = getOwnerLevel();
    if (level == nullptr) return;
    std::string choice;
    if (!mValues.empty()) {
        // The test above looks at the unexpanded text, so values that expand to an empty list do
        // not fall back to min and max; the prefix alone is stored.
        const Items pieces = splitList(expandText(mValues));
        if (!pieces.empty()) choice = pieces[static_cast<std::size_t>(platform::Rand()) % pieces.size()];
    } else {
        // max − min in 64 bits: two ints from level data may be 2^32 − 1 apart.
        const std::int64_t range = static_cast<std::int64_t>(mMax) - mMin;
        // With min 1 and max 7 the range is 6, and a random 10 gives 10 % 6 + 1 = 5. A max not
        // above min leaves the choice empty, which also avoids a remainder by zero.
        if (range > 0) choice = std::to_string(platform::Rand() % range + mMin);
    }
    // Unlike in the other variable actions, the variable's name is expanded too.
    level->getFlags().setVariable(expandText(mVar), mPrefix + choice, false);
}

// --- varlist -----------------------------------------------------------------------------

void VarListAction::load(XmlNode node) {
    Action::load(node);
    mVar = node.getString("var");
    mOp1 = node.getString("op1");
    mOp2 = node.getString("op2");
    mOp = node.getString("op");
    // The comparisons in execute are against lower-case names, so level data may write the op in
    // any case.
    std::transform(mOp.begin(), mOp.end(), mOp.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
}

void VarListAction::execute() {
    Object* target = getTarget();
    Level* level = target != nullptr ? target->getLevel() : nullptr;
    if (level == nullptr) return;
    Flags& flags = level->getFlags();
    // Expanded into copies: mOp1 and mOp2 must keep their braces, because "front" and "index" read
    // from them the name of the variable to write back.
    const std::string op1 = flags.expandVariables(mOp1);
    const std::string op2 = flags.expandVariables(mOp2);
    const std::string& op = mOp;

    // Checked before the list ops, so an op with "num" anywhere in it is arithmetic.
    const std::size_t num = op.find("num");
    if (num != std::string::npos) {
        if (op.size() < 4) return;
        // The operator must directly follow "num": "num+" on 5 and 3 stores 8, while "num_+" picks
        // "_" and stores 5.
        const char which = num + 3 < op.size() ? op[num + 3] : '\0';
        flags.setVariable(mVar, std::to_string(numberOp(which, cAtoi(op1), cAtoi(op2))), false);
        return;
    }

    Items a = splitList(op1);
    Items b = splitList(op2);
    std::string result;
    if (op == "add") {
        // The test sees items already appended, so "a, b" with "b, c, c" gives "a, b, c";
        // duplicates already in the left list stay.
        for (const std::string& item : b)
            if (!listHolds(a, item)) a.push_back(item);
        result = join(a);
    } else if (op == "add+") {
        a.insert(a.end(), b.begin(), b.end());
        result = join(a);
    } else if (op == "intersect") {
        // The left list's order and duplicates survive.
        std::erase_if(a, [&b](const std::string& item) { return !listHolds(b, item); });
        result = join(a);
    } else if (op == "unique") {
        // std::unique drops only neighbouring equals, hence the sort; the original order is lost,
        // and "10" sorts before "9" as text.
        std::sort(a.begin(), a.end());
        a.erase(std::unique(a.begin(), a.end()), a.end());
        result = join(a);
    } else if (op == "remove") {
        // Each right item takes out one occurrence at most: "a, a, b" without "a" leaves "a, b",
        // where "remove+" leaves "b".
        for (const std::string& item : b) {
            const auto found = std::find(a.begin(), a.end(), item);
            if (found != a.end()) a.erase(found);
        }
        result = join(a);
    } else if (op == "remove+") {
        std::erase_if(a, [&b](const std::string& item) { return listHolds(b, item); });
        result = join(a);
    } else if (op == "xor") {
        // Equal items cancel one for one, so b shrinks with each match. "a, a, b" against "a, c"
        // keeps the second "a" and "b", then adds the leftover "c".
        Items kept;
        for (std::string& item : a) {
            const auto found = std::find(b.begin(), b.end(), item);
            if (found != b.end())
                b.erase(found);
            else
                kept.push_back(std::move(item));
        }
        kept.insert(kept.end(), b.begin(), b.end());
        result = join(kept);
    } else if (op == "size") {
        result = std::to_string(a.size());
    } else if (contains(op, "find")) {
        Items found;
        if (contains(op, "_first")) {
            // One pass over the items, moving to the next pattern only after a hit, so matches
            // must come in pattern order: "cat, dog, cow" with "dog, c" finds "dog, cow".
            std::size_t pattern = 0;
            for (std::size_t i = 0; i < a.size() && pattern < b.size(); ++i)
                if (contains(a[i], b[pattern])) {
                    found.push_back(a[i]);
                    ++pattern;
                }
        } else if (contains(op, "_all")) {
            // Grouped by pattern, and an item can appear once per pattern: "cat, cow" with "c, o"
            // gives "cat, cow, cow".
            for (const std::string& pattern : b)
                for (const std::string& item : a)
                    if (contains(item, pattern)) found.push_back(item);
        } else {
            // A matched item leaves the list before the next pattern is tried, so the same input
            // gives "cat, cow".
            for (const std::string& pattern : b) {
                Items rest;
                for (std::string& item : a)
                    (contains(item, pattern) ? found : rest).push_back(std::move(item));
                a = std::move(rest);
            }
        }
        result = join(found);
    } else if (contains(op, "front")) {
        if (!a.empty()) {
            result = a.front();
            std::string listVar;
            // With op1 "{bag}" holding "a, b, c", "front-" yields "a" and leaves "b, c" in bag. An
            // op1 without braces has no variable to shorten.
            if (contains(op, "-") && bracedName(mOp1, listVar)) {
                a.erase(a.begin());
                flags.setVariable(listVar, join(a), false);
            }
        }
    } else if (contains(op, "index")) {
        // Without an index nothing is stored, not even an empty result.
        if (b.empty()) return;
        const int i = cAtoi(b.front());
        const auto count = static_cast<std::int64_t>(a.size());
        // An index outside the list gives an empty result, but the stepping below still runs.
        if (i >= 0 && i < count) result = a[static_cast<std::size_t>(i)];
        std::string indexVar;
        if (bracedName(mOp2, indexVar)) {
            int next = i;
            if (contains(op, "+")) {
                // Stepping up stops at the item count, one past the last item: with 3 items, 2
                // becomes 3 and 3 stays. Stepping down stops at 0.
                if (i < count) next = i + 1;
            } else if (contains(op, "-") && i > 0) {
                next = i - 1;
            }
            flags.setVariable(indexVar, std::to_string(next), false);
        }
    } else {
        // Rewrites the separators only: "a;b" is stored as "a, b".
        result = join(a);
    }
    // Written last, so when mVar also names the popped list or the stepped index, this result is
    // what remains.
    flags.setVariable(mVar, result, false);
}

} // namespace ispy
