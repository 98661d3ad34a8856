#pragma once

// Checks on XML text before it reaches the parser. The parser recurses once per element
// level and, in UTF-8 mode, lets an invalid lead byte swallow the bytes after it (markup and
// the terminator included), so untrusted text is cleaned and its nesting bounded first.

#include <string>
#include <string_view>

// Cuts the text at an embedded NUL, turns CR LF and lone CR into LF (as the parser's file
// loader does), drops every byte-order mark (and the two sequences the parser treats like
// one) except a leading one, and replaces each UTF-8 lead byte whose sequence would take in
// an ASCII byte with "?". The parser skips such a mark as white space only in UTF-8 mode,
// which it may enter after a declaration, so a mark elsewhere could make the parser and the
// nesting bound read the same markup differently. Other well-formed UTF-8 stays as it is.
void prepareXmlText(std::string& text);

// An upper bound of the element nesting the parser reaches on prepared text: every start
// tag opens a level, every end tag and "/>" closes one; comments, CDATA sections,
// declarations, other "<!" and "<?" markup and quoted attribute values open nothing.
[[nodiscard]] int xmlNestingBound(std::string_view text);

// The nesting bound, and whether the text ends inside a comment, an XML declaration, a CDATA
// section or other markup without its ">" (a file cut right after a "<"), where the parser
// stops without an error and the rest of the file (often all of it) silently reads as empty:
// cutInside then says where ("a comment", "its declaration", "a CDATA section", "a markup
// tag"), else null.
struct XmlScan {
    int deepest = 0;
    const char* cutInside = nullptr;
};
[[nodiscard]] XmlScan scanXmlText(std::string_view text);
