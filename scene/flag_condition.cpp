// The condition language of the flag set: tokens, the conversion to postfix order with an
// operator stack, and the evaluation over a stack of names and truth values.

#include "scene/flags.h"

#include "base/logger.h"
#include "game/text_parsing.h"

#include <string>
#include <vector>

namespace ispy {

namespace {

enum class Kind { Operand, Open, Close, Or, And, Compare, Not };

struct Token {
    Kind kind = Kind::Operand;
    std::string text;
};

// Precedences of the operator stack; equal precedences group from the left.
int precedence(Kind kind) {
    switch (kind) {
    case Kind::Open:
        return 2;
    case Kind::Or:
        return 3;
    case Kind::And:
        return 4;
    case Kind::Compare:
        return 5;
    case Kind::Not:
        return 6;
    default:
        return 0;
    }
}

bool isComparisonText(std::string_view text) {
    return text.find_first_of("=<>") != std::string_view::npos;
}

// A name outside quotes: "or" and "and" in any case are operators.
Token classifyName(std::string text) {
    if (compareNoCase(text, "or") == 0) return {Kind::Or, std::move(text)};
    if (compareNoCase(text, "and") == 0) return {Kind::And, std::move(text)};
    return {Kind::Operand, std::move(text)};
}

// Only the blank splits names; quoted text is one name (operator characters included) and
// cannot be "and" or "or", but text holding a comparison character still reads as a
// comparison (one that compares nothing).
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::string name;
    const auto endName = [&] {
        if (!name.empty()) tokens.push_back(classifyName(std::move(name)));
        name.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (c) {
        case ' ':
            endName();
            break;
        case '\'': {
            endName();
            std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos) close = text.size();
            std::string quoted(text.substr(i + 1, close - i - 1));
            if (!quoted.empty()) {
                const Kind kind = isComparisonText(quoted) ? Kind::Compare : Kind::Operand;
                tokens.push_back({kind, std::move(quoted)});
            }
            i = close;
            break;
        }
        case '(':
            endName();
            tokens.push_back({Kind::Open, "("});
            break;
        case ')':
            endName();
            tokens.push_back({Kind::Close, ")"});
            break;
        case '!':
            endName();
            tokens.push_back({Kind::Not, "!"});
            break;
        case '*':
            endName();
            tokens.push_back({Kind::And, "*"});
            break;
        case '|':
        case '&':
            endName();
            tokens.push_back({c == '|' ? Kind::Or : Kind::And, std::string(1, c)});
            if (next == c) ++i; // "||" and "&&" read as one operator
            break;
        case '=':
        case '<':
        case '>':
            endName();
            if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=')) {
                tokens.push_back({Kind::Compare, std::string{c, next}});
                ++i;
            } else {
                tokens.push_back({Kind::Compare, std::string(1, c)}); // "==" is two of these
            }
            break;
        default:
            name += c;
            break;
        }
    }
    endName();
    return tokens;
}

std::vector<Token> toPostfix(std::vector<Token> tokens) {
    std::vector<Token> output;
    std::vector<Token> operators;
    for (Token& token : tokens) {
        switch (token.kind) {
        case Kind::Operand:
            output.push_back(std::move(token));
            break;
        case Kind::Open:
            operators.push_back(std::move(token));
            break;
        case Kind::Close:
            // Without its "(" this moves every operator out and leaves the stack empty.
            while (!operators.empty() && operators.back().kind != Kind::Open) {
                output.push_back(std::move(operators.back()));
                operators.pop_back();
            }
            if (!operators.empty()) operators.pop_back();
            break;
        default: {
            const int p = precedence(token.kind);
            while (!operators.empty() && precedence(operators.back().kind) >= p) {
                output.push_back(std::move(operators.back()));
                operators.pop_back();
            }
            operators.push_back(std::move(token));
            break;
        }
        }
    }
    while (!operators.empty()) {
        output.push_back(std::move(operators.back()));
        operators.pop_back();
    }
    return output;
}

struct Entry {
    bool isName = false;
    bool value = false;
    std::string name;
};

bool compareTexts(std::string_view op, std::string_view left, std::string_view right, bool& result) {
    const int order = compareNoCase(left, right);
    if (op == "=")
        result = order == 0;
    else if (op == "<>")
        result = order != 0;
    else if (op == "<")
        result = order < 0;
    else if (op == "<=")
        result = order <= 0;
    else if (op == ">")
        result = order > 0;
    else if (op == ">=")
        result = order >= 0;
    else
        return false;
    return true;
}

void logRunawayExpansion() {
    Kit::GetGameLogger()->Log(
        "Scene", Kit::Logger::Warning,
        "condition still holds variable references after %d expansions (a variable refers to "
        "itself); the condition is false",
        Flags::kMaxConditionExpansions);
}

} // namespace

bool Flags::checkCondition(std::string_view expression) const {
    std::string expanded;
    std::string text(expression);
    for (int round = 0; text.find('{') != std::string::npos; ++round) {
        if (round == kMaxConditionExpansions || !expandInto(text, expanded, kMaxConditionLength)) {
            // Conditions are tested every frame: one line per flag set (per level) is enough
            // to find the variable, and each level's own fault still shows.
            if (!mRunawayLogged) {
                mRunawayLogged = true;
                logRunawayExpansion();
            }
            return false;
        }
        text.swap(expanded);
    }
    if (text.empty()) return true;
    return evaluateTokens(text);
}

bool Flags::evaluateTokens(std::string_view expression) const {
    std::vector<Entry> stack;
    const auto truth = [this](const Entry& entry) {
        return entry.isName ? hasFlag(entry.name) : entry.value;
    };
    // A comparison operand: the text of a name entry (popped); a truth value reads as the
    // empty text and stays; a missing entry is the empty text as well.
    const auto takeText = [&stack]() -> std::string {
        if (stack.empty() || !stack.back().isName) return {};
        std::string text = std::move(stack.back().name);
        stack.pop_back();
        return text;
    };
    for (Token& token : toPostfix(tokenize(expression))) {
        switch (token.kind) {
        case Kind::Operand:
            stack.push_back({true, false, std::move(token.text)});
            break;
        case Kind::Not:
            if (stack.empty()) return false; // nothing to negate: the expression has no value
            stack.back() = {false, !truth(stack.back()), {}};
            break;
        case Kind::And:
        case Kind::Or: {
            if (stack.size() < 2) return false; // an operand is missing
            const bool right = truth(stack.back());
            stack.pop_back();
            const bool left = truth(stack.back());
            stack.back() = {false, token.kind == Kind::And ? left && right : left || right, {}};
            break;
        }
        case Kind::Compare: {
            const std::string right = takeText();
            const std::string left = takeText();
            bool result = false;
            if (compareTexts(token.text, left, right, result)) stack.push_back({false, result, {}});
            break;
        }
        default:
            break; // an unmatched "(" that reached the output
        }
    }
    // Blanks only, "()" or a comparison that pushed nothing leave no value.
    if (stack.empty()) return false;
    return truth(stack.back());
}

} // namespace ispy
