#include "game/xml_text_guard.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>

namespace {

bool isAsciiSpace(unsigned char c) {
    return c < 0x80 && std::isspace(c) != 0;
}

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    return true;
}

// The parser's element-name start: a letter, "_", or any byte from 0x7F up.
bool isNameStart(unsigned char c) {
    return c >= 0x7F || std::isalpha(c) != 0 || c == '_';
}
bool isNameChar(unsigned char c) {
    return isNameStart(c) || std::isdigit(c) != 0 || c == '-' || c == '.' || c == ':';
}

// The byte-order mark and the two sequences the parser treats like it (U+FEFF, U+FFFE,
// U+FFFF in UTF-8).
bool isByteOrderMark(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xEF && at + 2 < text.size() &&
           ((text[at + 1] == '\xBB' && text[at + 2] == '\xBF') ||
            (text[at + 1] == '\xBF' && (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')));
}

// White space as the parser skips it inside a declaration. Byte-order marks, which it skips
// too in UTF-8 mode, are gone from prepared text but for a leading one.
std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isAsciiSpace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

constexpr std::size_t kEnd = std::string_view::npos;

// Follows the parser through "<?xml ...>" (case-insensitive): only the known attributes
// version, encoding and standalone take quoted values; anything else is skipped to the next
// blank or ">". Returns the position after ">", or kEnd where the parser stops.
std::size_t skipDeclaration(std::string_view text, std::size_t at) {
    at += 5;
    while (at < text.size()) {
        if (text[at] == '>') return at + 1;
        at = skipSpace(text, at);
        if (at >= text.size()) return kEnd;
        if (startsWithNoCase(text, at, "version") || startsWithNoCase(text, at, "encoding") ||
            startsWithNoCase(text, at, "standalone")) {
            while (at < text.size() && isNameChar(static_cast<unsigned char>(text[at])))
                ++at;
            at = skipSpace(text, at);
            if (at >= text.size() || text[at] != '=') return kEnd;
            at = skipSpace(text, at + 1);
            if (at >= text.size()) return kEnd;
            if (text[at] == '"' || text[at] == '\'') {
                const std::size_t close = text.find(text[at], at + 1);
                if (close == kEnd) return kEnd;
                at = close + 1;
            } else {
                while (at < text.size() && !isAsciiSpace(static_cast<unsigned char>(text[at])) &&
                       text[at] != '/' && text[at] != '>') {
                    if (text[at] == '"' || text[at] == '\'') return kEnd;
                    ++at;
                }
            }
        } else {
            while (at < text.size() && text[at] != '>' && !isAsciiSpace(static_cast<unsigned char>(text[at])))
                ++at;
        }
    }
    return kEnd;
}

std::size_t skipPast(std::string_view text, std::size_t from, std::string_view terminator) {
    const std::size_t found = text.find(terminator, from);
    return found == kEnd ? kEnd : found + terminator.size();
}

} // namespace

void prepareXmlText(std::string& text) {
    // Plain ASCII without NUL or CR, as almost every data file is, needs nothing: one scan
    // instead of copying every byte (every XML file of a level load passes here).
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0 || byte == '\r' || byte >= 0x80;
    });
    if (plain) return;
    text.resize(std::min(text.size(), text.find('\0')));
    std::string normalized;
    normalized.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!normalized.empty() && isByteOrderMark(text, i)) {
            i += 2;
            continue;
        }
        if (text[i] == '\r') {
            normalized.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            normalized.push_back(text[i]);
        }
    }
    for (std::size_t i = 0; i < normalized.size(); ++i) {
        const int length = TiXmlBase::utf8ByteTable[static_cast<unsigned char>(normalized[i])];
        for (int k = 1; k < length; ++k) {
            if (i + k >= normalized.size() || static_cast<unsigned char>(normalized[i + k]) < 0x80) {
                normalized[i] = '?';
                break;
            }
        }
    }
    text = std::move(normalized);
}

XmlScan scanXmlText(std::string_view text) {
    XmlScan scan;
    int depth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (next == '/') {
            depth = std::max(0, depth - 1);
            at = skipPast(text, at, ">");
        } else if (startsWithNoCase(text, at, "<?xml")) {
            at = skipDeclaration(text, at);
            if (at == kEnd) scan.cutInside = "its declaration";
        } else if (startsWith(text, at, "<!--")) {
            at = skipPast(text, at + 4, "-->");
            if (at == kEnd) scan.cutInside = "a comment";
        } else if (startsWith(text, at, "<![CDATA[")) {
            at = skipPast(text, at + 9, "]]>");
            if (at == kEnd) scan.cutInside = "a CDATA section";
        } else if (isNameStart(next)) {
            scan.deepest = std::max(scan.deepest, ++depth);
            // Inside the start tag: quoted values hide ">" and "/>".
            ++at;
            while (at < text.size()) {
                const char c = text[at];
                if (c == '"' || c == '\'') {
                    at = skipPast(text, at + 1, std::string_view(&c, 1));
                    if (at == kEnd) break;
                } else if (c == '>') {
                    ++at;
                    break;
                } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '>') {
                    depth = std::max(0, depth - 1);
                    at += 2;
                    break;
                } else {
                    ++at;
                }
            }
        } else {
            // "<!DOCTYPE ...>", "<?other ...>" and stray "<": skipped to the first ">". The
            // parser takes such markup without its ">" (a file cut right after a "<") as the
            // end of the file, without an error.
            at = skipPast(text, at, ">");
            if (at == kEnd) scan.cutInside = "a markup tag";
        }
    }
    return scan;
}

int xmlNestingBound(std::string_view text) {
    return scanXmlText(text).deepest;
}
