/*
 * Turns a descriptor file into executed commands and reads values out of their parameters.
 * LoadFile picks the encoding from the first bytes, ExecuteText cuts the text into commands, and
 * RunCommand records the text and line before ParseCommandText tokenizes it and calls
 * HandleCommand. The subclass then uses the Read methods, which replace names by copies of the
 * values in mDefineMap. Commands run one at a time as they are cut, so a define is visible just to
 * the commands after it. A false result travels straight up and stops the file.
 */
#include "render/fonts/desc_parser.h"

#include "base/data_number.h"
#include "base/pak_file.h"
#include "base/string_utils.h"

#include <cwctype>

namespace Kit {

namespace {

struct PakFileCloser {
    void operator()(PakFileHandle* handle) const { PakFileClose(handle); }
};

// A comma counts as a blank, so "a, b" and "a b" give the same two elements, and a run of
// separators gives no empty ones. Carriage returns need no entry because ExecuteText drops them.
bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L',';
}

// Elements and nesting depth of a value, for the growth bound of resolved lists.
void Measure(const DataElement& element, int depth, std::size_t& count, int& maxDepth) {
    // The value itself counts too: a define holding a list of two words adds 3. Called with depth
    // 1, it reports a maxDepth of 2.
    ++count;
    if (depth > maxDepth) maxDepth = depth;
    if (!element.mIsList) return;
    for (const auto& child : static_cast<const ListDataElement&>(element).mElementVector)
        Measure(*child, depth + 1, count, maxDepth);
}

} // namespace

DescParser::~DescParser() = default;

// Returning false lets a caller report and fail in one statement. A later error overwrites the
// text, and LoadFile clears it at the start.
bool DescParser::ReportError(const std::string& text) {
    mError = text;
    return false;
}

DataElement* DescParser::LookupDefine(const std::wstring& name) {
    // Lookup ignores case only if whoever fills mDefineMap stores upper-case keys. The map keeps
    // ownership, so the pointer dies when its entry is replaced or removed.
    auto it = mDefineMap.find(WStringToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

bool DescParser::DereferenceError(const std::wstring& name) {
    return ReportError("Unable to Dereference \"" + WideToUtf8(name) + "\"");
}

// ---------------------------------------------------------------------------------------------
// File reading

bool DescParser::LoadFile(const std::string& path) {
    mCurrentLineNum = 0;
    mCommandsRun = 0;
    mError.clear();
    mDescriptorPath = path;
    std::unique_ptr<PakFileHandle, PakFileCloser> file(PakFileOpen(path, "r"));
    if (!file) {
        LogDataProblem("descriptor \"" + path + "\" not read: missing, or not a regular file");
        return false;
    }

    std::string bytes;
    char chunk[4096];
    for (;;) {
        std::size_t got = PakFileRead(chunk, 1, sizeof(chunk), file.get());
        bytes.append(chunk, got);
        // Checked after each chunk, so an oversized file is given up at most one chunk past the
        // limit instead of being read to its end.
        if (bytes.size() > kMaxFileSize) {
            LogDataProblem("descriptor \"" + path + "\" not read: larger than " +
                           std::to_string(kMaxFileSize) + " bytes");
            return false;
        }
        if (got < sizeof(chunk)) break;
    }
    // The encoding tests below index bytes 0 to 2, so these must exist.
    if (bytes.size() < 3) {
        LogDataProblem("descriptor \"" + path + "\" not read: shorter than three bytes");
        return false;
    }

    // Plain char may be signed, in which case 0xFF would read as -1 and the byte-order marks would
    // never match.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool ok;
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        // Little-endian 16-bit units; a surrogate pair is one code point, a lone surrogate
        // stays as it is, an odd last byte is dropped.
        std::wstring text;
        text.reserve((bytes.size() - 2) / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char32_t unit = byte(i) | (byte(i + 1) << 8);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                char32_t low = byte(i + 2) | (byte(i + 3) << 8);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Each half carries ten bits. The bytes 3D D8 00 DE give units 0xD83D and
                    // 0xDE00, so 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            text.push_back(static_cast<wchar_t>(unit));
        }
        ok = ExecuteText(text, false);
    } else if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        ok = ExecuteText(bytes.substr(3), true);
    } else {
        ok = ExecuteText(bytes, false);
    }
    // The current line and its number are meaningful only while commands run, so an override of
    // ReportError that wants them must read them during the call.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    // Nothing but comments and blanks (a file cut short after its opening comment) describes
    // nothing: refused like a file that cannot be read.
    if (ok && mCommandsRun == 0) {
        LogDataProblem("descriptor \"" + path + "\" not read: it holds no command");
        return false;
    }
    return ok;
}

bool DescParser::RunCommand(std::wstring text, std::int32_t line) {
    mCurrentLine = std::move(text);
    mCurrentLineNum = line;
    return ParseCommandText(mCurrentLine);
}

// Splits the text into commands (narrow units are converted per command: UTF-8 or
// Windows-1252; wide units are code points already). Lines are numbered from 1.
template <class Unit> bool DescParser::ExecuteText(const std::basic_string<Unit>& text, bool utf8) {
    // One pass over the text, with the state below carried from unit to unit. Quotes and escapes
    // are tracked only to find where a command ends; the units are copied unchanged for Tokenize
    // to interpret.
    std::basic_string<Unit> command;
    std::int32_t line = 1;
    std::int32_t commandLine = 1;
    bool lineStart = true;
    bool indented = false;
    bool comment = false;
    bool singleQuote = false;
    bool doubleQuote = false;
    bool escaped = false;
    bool started = false; // the command holds more than line breaks

    // Runs the collected command and resets the quote state, so an unclosed quote cannot spill
    // into the next command. Nothing collected is a success, which covers text that ends right
    // after a ";".
    const auto finish = [&]() -> bool {
        singleQuote = doubleQuote = escaped = started = false;
        if (command.empty()) return true;
        std::wstring wide;
        // Converting after the cut is sound for both narrow encodings: bytes of a multi-byte UTF-8
        // character are all 0x80 or above, so none can look like a quote, a ";" or a line break.
        if constexpr (sizeof(Unit) == 1)
            wide = MultiByteToWide(command, utf8 ? kCodePageUtf8 : 1252);
        else
            wide.assign(command.begin(), command.end());
        command.clear();
        return RunCommand(std::move(wide), commandLine);
    };
    const auto append = [&](Unit c) {
        if (!started && c != '\n') {
            started = true;
            commandLine = line;
        }
        command.push_back(c);
    };

    for (Unit c : text) {
        if (c == '\r') continue;
        // The comment's own text and line break are dropped while the collected command stays, so
        // a comment can stand between the lines of one command.
        if (comment) {
            if (c == '\n') {
                ++line;
                comment = false;
                lineStart = true;
                indented = false;
            }
            continue;
        }
        // Indentation is only noted, not copied, even when a quoted text runs over several lines.
        // The line break already copied still separates the words.
        if (lineStart) {
            if (c == ' ' || c == '\t') {
                indented = true;
                continue;
            }
            if (c == '\n') {
                ++line;
                indented = false;
                continue;
            }
            // This comes before the comment test, so with CMDSEP_NO_INDENT an unindented "#" also
            // ends the command before it, while an indented one does not.
            if ((mCmdSep & CMDSEP_NO_INDENT) && !indented && !command.empty() && !finish()) return false;
            if (c == '#') {
                comment = true;
                continue;
            }
            lineStart = false;
        }
        if (c == '\n') {
            append(c);
            ++line;
            lineStart = true;
            indented = false;
            escaped = false;
            continue;
        }
        if (escaped) {
            append(c);
            escaped = false;
            continue;
        }
        // The backslash stays in the command because Tokenize removes it. Here it just stops the
        // next character from closing the quote.
        if ((singleQuote || doubleQuote) && c == '\\') {
            append(c);
            escaped = true;
            continue;
        }
        if (c == '\'' && !doubleQuote)
            singleQuote = !singleQuote;
        else if (c == '"' && !singleQuote)
            doubleQuote = !doubleQuote;
        else if (c == ';' && (mCmdSep & CMDSEP_SEMICOLON) && !singleQuote && !doubleQuote) {
            if (!finish()) return false;
            continue;
        }
        append(c);
    }
    // The last command needs no terminator.
    return finish();
}

// ---------------------------------------------------------------------------------------------
// Tokenizing

bool DescParser::ParseCommandText(const std::wstring& text) {
    ListDataElement command;
    std::size_t pos = 0;
    if (!Tokenize(text, command, false, pos, 0)) return false;
    // Blank commands, such as the line breaks after a final ";", succeed without being counted,
    // which is how LoadFile notices a file with no command.
    if (command.mElementVector.empty()) return true;
    if (command.mElementVector.front()->mIsList) return ReportError("Missing Command");
    ++mCommandsRun;
    return HandleCommand(command);
}

// Fills out from pos onwards and calls itself for each "(". All levels share pos, so the caller
// goes on right behind the ")" that ended the inner list. Quotes stay in the word, because
// ResolveList uses them to tell a text from a define name.
bool DescParser::Tokenize(const std::wstring& text, ListDataElement& out, bool insideList, std::size_t& pos,
                          int depth) {
    bool singleQuote = false;
    bool doubleQuote = false;
    // The word being built, or null between words. It points at the element itself, which the
    // vector owns through a pointer, so growth of the vector does not move it.
    SingleDataElement* current = nullptr;
    const auto append = [&](wchar_t c) {
        if (!current) {
            auto element = std::make_unique<SingleDataElement>();
            current = element.get();
            out.mElementVector.push_back(std::move(element));
        }
        current->mString.push_back(c);
    };

    while (pos < text.size()) {
        wchar_t c = text[pos++];
        // The next character joins the word with no special meaning, so "a\,b" is the single word
        // "a,b". A backslash at the very end is dropped.
        if (c == L'\\') {
            if (pos < text.size()) append(text[pos++]);
            continue;
        }
        if (c == L'\'' && !doubleQuote) {
            singleQuote = !singleQuote;
            append(c);
            continue;
        }
        if (c == L'"' && !singleQuote) {
            doubleQuote = !doubleQuote;
            append(c);
            continue;
        }
        if (singleQuote || doubleQuote) {
            append(c);
            continue;
        }
        if (c == L')') {
            if (insideList) return true;
            return ReportError("Unexpected List End");
        }
        if (c == L'(') {
            // A list must be separated from a word before it: "a (b)" is accepted, "a(b)" is not.
            // The command is depth 0, so 64 nested lists pass and the 65th is refused.
            if (current || depth >= kMaxListDepth) return ReportError("Unexpected List Start");
            auto list = std::make_unique<ListDataElement>();
            ListDataElement& inner = *list;
            out.mElementVector.push_back(std::move(list));
            if (!Tokenize(text, inner, true, pos, depth + 1)) return false;
            continue;
        }
        if (IsSeparator(c)) {
            current = nullptr;
            continue;
        }
        append(c);
    }
    if (singleQuote) return ReportError("Unterminated Single Quotes");
    if (doubleQuote) return ReportError("Unterminated Double Quotes");
    if (insideList) return ReportError("Unterminated List");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Value readers

bool DescParser::ResolveList(const ListDataElement& in, ListDataElement& out) {
    // One count is shared by all levels, so the bound covers the whole result and not each list
    // separately.
    std::size_t count = 0;
    return ResolveList(in, out, 0, count);
}

bool DescParser::ResolveList(const ListDataElement& in, ListDataElement& out, int depth, std::size_t& count) {
    if (depth >= kMaxListDepth) return ReportError("Unexpected List Start");
    for (const auto& element : in.mElementVector) {
        std::unique_ptr<DataElement> resolved;
        if (element->mIsList) {
            auto list = std::make_unique<ListDataElement>();
            if (!ResolveList(static_cast<const ListDataElement&>(*element), *list, depth + 1, count))
                return false;
            resolved = std::move(list);
            ++count;
        } else {
            const std::wstring& text = static_cast<const SingleDataElement&>(*element).mString;
            if (text.empty()) continue;
            if (text[0] == L'\'' || text[0] == L'"') {
                // The result no longer shows that this was a text. Resolving it again would take a
                // quoted 'Arial' for a define name, so a resolved list must not go through here
                // twice.
                resolved = std::make_unique<SingleDataElement>(StripQuotes(text));
                ++count;
            } else if (IsLiteral(text)) {
                resolved = element->Duplicate();
                ++count;
            } else {
                DataElement* value = LookupDefine(text);
                if (!value) return DereferenceError(text);
                int valueDepth = 0;
                // The copy lands one level below this list, so its depth is measured from there.
                // This catches defines that are shallow alone but too deep once nested.
                Measure(*value, depth + 1, count, valueDepth);
                if (valueDepth > kMaxListDepth) return ReportError("Unexpected List Start");
                resolved = value->Duplicate();
            }
        }
        // Repeated defines grow fast: if each holds the previous one twice, starting from a
        // number, the counts run 2, 6, 14, and the sixteenth reaches 131070 and is refused.
        if (count > kMaxResolvedElements) return ReportError("List Size Mismatch");
        out.mElementVector.push_back(std::move(resolved));
    }
    return true;
}

bool DescParser::ReadText(const DataElement& element, std::wstring& out) {
    if (element.mIsList) return false;
    const std::wstring& text = static_cast<const SingleDataElement&>(element).mString;
    // A define wins over the word itself, and an undefined word reads as its own text without an
    // error. The lookup sees the quotes, so a quoted 'Main' does not match a define stored as
    // MAIN.
    if (DataElement* value = LookupDefine(text)) {
        if (value->mIsList) return false;
        out = StripQuotes(static_cast<const SingleDataElement&>(*value).mString);
        return true;
    }
    out = StripQuotes(text);
    return true;
}

bool DescParser::ResolveListOrDefine(const DataElement& element, ListDataElement& out, bool reportUndefined) {
    if (element.mIsList) return ResolveList(static_cast<const ListDataElement&>(element), out);
    const std::wstring& name = static_cast<const SingleDataElement&>(element).mString;
    DataElement* value = LookupDefine(name);
    // ReadList passes false here and fails without an error text, while the text and number lists
    // report the unknown name. A define that holds a single word fails silently for both.
    if (!value) return reportUndefined ? DereferenceError(name) : false;
    if (!value->mIsList) return false;
    // Defined lists were resolved when they were defined.
    for (const auto& child : static_cast<const ListDataElement&>(*value).mElementVector)
        out.mElementVector.push_back(child->Duplicate());
    return true;
}

bool DescParser::ReadTextList(const DataElement& element, std::vector<std::wstring>& out) {
    ListDataElement list;
    if (!ResolveListOrDefine(element, list, true)) return false;
    out.clear();
    for (const auto& child : list.mElementVector) {
        // A nested list fails after earlier texts were stored, so out is only meaningful when the
        // result is true.
        if (child->mIsList) return false;
        out.push_back(static_cast<const SingleDataElement&>(*child).mString);
    }
    return true;
}

bool DescParser::ReadList(const DataElement& element, ListDataElement& out) {
    return ResolveListOrDefine(element, out, false);
}

bool DescParser::ReadIntList(const DataElement& element, std::vector<std::int32_t>& out) {
    std::vector<std::wstring> texts;
    if (!ReadTextList(element, texts)) return false;
    out.clear();
    for (const std::wstring& text : texts) {
        std::int32_t value = 0;
        if (!ReadDataInt(text, value)) return false;
        out.push_back(value);
    }
    return true;
}

bool DescParser::ReadDataInt(const std::wstring& text, std::int32_t& out) {
    // Only the syntax check matters here; the wrapped value is thrown away.
    std::int32_t wrapped = 0;
    if (!WStringToInt(text, wrapped)) return false;
    // The syntax is known good; the magnitude again, the same way, saturating just past
    // the bound.
    const bool negative = text[0] == L'-';
    std::int64_t base = 10;
    std::int64_t magnitude = 0;
    // Stops at the first magnitude past kMaxDataInt, since further digits cannot bring it back
    // into range.
    for (std::size_t i = negative ? 1 : 0; i < text.size() && magnitude <= kMaxDataInt; ++i) {
        const wchar_t c = text[i];
        // For "0x1F" the 0 leaves magnitude 0, the x switches to base 16, then 1 and F give 1 * 16
        // + 15 = 31.
        if ((c == L'x' || c == L'X') && i == 1 && magnitude == 0) {
            base = 16;
            continue;
        }
        // Setting bit 0x20 makes a letter lower case, so F and f both give 15.
        const int digit = c <= L'9' ? static_cast<int>(c - L'0') : static_cast<int>((c | 0x20) - L'a' + 10);
        magnitude = magnitude * base + digit;
    }
    out = BoundDataInt(negative ? -magnitude : magnitude, WideToUtf8(text), {"number", mDescriptorPath});
    return true;
}

bool DescParser::ReadNumberList(const DataElement& element, std::vector<double>& out) {
    std::vector<std::wstring> texts;
    if (!ReadTextList(element, texts)) return false;
    out.clear();
    for (const std::wstring& text : texts) {
        double value = 0;
        if (!WStringToDouble(text, value)) return false;
        out.push_back(BoundDataReal(value, WideToUtf8(text), {"number", mDescriptorPath}));
    }
    return true;
}

// Only the first character decides: "0.5" and "-3" are literals, while ".5" is looked up as a
// define name.
bool DescParser::IsLiteral(const std::wstring& text) {
    if (text.empty()) return false;
    wchar_t c = text[0];
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'\'' || c == L'"';
}

std::wstring DescParser::StripQuotes(const std::wstring& text) {
    if (text.empty() || (text[0] != L'\'' && text[0] != L'"')) return text;
    const wchar_t quote = text[0];
    std::wstring result;
    result.reserve(text.size());
    // A quote directly after a removed quote is a quote written twice: it stays, once.
    bool previousRemoved = false;
    for (wchar_t c : text) {
        // With 'it''s' the opening quote goes, the first of the middle pair goes, the second stays
        // because it follows a removed one, and the closing quote goes, leaving it's. Quotes of
        // the other kind are ordinary characters.
        if (c == quote && !previousRemoved) {
            previousRemoved = true;
            continue;
        }
        previousRemoved = false;
        result.push_back(c);
    }
    return result;
}

// Writes an element back in descriptor form, for example (a, (b, c)), with words exactly as
// stored; an empty list gives ().
std::wstring DescParser::FormatElement(const DataElement& element) {
    if (!element.mIsList) return static_cast<const SingleDataElement&>(element).mString;
    std::wstring result = L"(";
    bool first = true;
    for (const auto& child : static_cast<const ListDataElement&>(element).mElementVector) {
        if (!first) result += L", ";
        first = false;
        result += FormatElement(*child);
    }
    return result + L")";
}

} // namespace Kit
