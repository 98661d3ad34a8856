#pragma once

// A parsed game XML file. Game files hold a sequence of top-level elements without one
// enclosing root, so lookups start at the document itself. Files are opened through the
// platform's path resolver (any letter case, "\" separators) and read whole before parsing.
//
// A file that does not load leaves the document not loaded and prints one line on standard
// output; lookups into a document that failed to parse address nothing.

#include "game/xml_node.h"

#include <string>
#include <string_view>

#include <tinyxml.h>

class XmlDocument {
public:
    // Parses the file at once; on failure prints "ERROR <description: file (row:column)>".
    explicit XmlDocument(const std::string& fileName);
    // An empty document for writing: loaded, no file name, and a declaration with version
    // "0.1" and encoding "UTF8".
    XmlDocument();
    // A copy holds a tree of its own; nodes and strings taken from it die with it.
    XmlDocument(const XmlDocument& other);
    XmlDocument& operator=(const XmlDocument& other);
    ~XmlDocument() = default;

    // Replaces the content by the parsed file; on failure prints the constructor's line, which
    // names the file. When the file cannot be opened the previous content stays (not loaded,
    // though).
    bool load(const std::string& fileName);
    // Parses text held in memory under the given name, as load does with a file's bytes.
    bool loadFromText(std::string_view text, const std::string& fileName);
    [[nodiscard]] bool isLoaded() const { return mLoaded; }
    [[nodiscard]] const std::string& fileName() const { return mFileName; }

    // The handle under which top-level lookups happen: this document's own tree.
    [[nodiscard]] TiXmlHandle root() const { return TiXmlHandle(&mDocument); }
    [[nodiscard]] XmlNode child(const std::string& name) const;
    [[nodiscard]] bool hasChild(const std::string& name) const { return child(name).isValid(); }
    // Appends an empty top-level element after every existing top-level node.
    XmlNode addChild(const std::string& name);

    // Writes the tree as four-blank indented text through a temporary file that replaces
    // the target only when complete; remembers the name. False when anything failed, in
    // which case an earlier file of that name is untouched.
    [[nodiscard]] bool save(const std::string& fileName);
    // The text save writes.
    [[nodiscard]] std::string toText() const;

    // The deepest element nesting a loaded file may have. The parser recurses per level,
    // so a deeper file is refused before parsing instead of exhausting the stack.
    static constexpr int kMaxDepth = 256;
    // Files larger than this are refused before they are read.
    static constexpr std::size_t kMaxFileSize = 64L * 1024 * 1024;

private:
    bool loadFile(const std::string& fileName);
    bool parse(std::string text);
    void fail(const char* description, int row, int column);

    bool mLoaded = false;
    // Mutable because lookups hand out non-const handles; the tree is changed only by the
    // non-const operations.
    mutable TiXmlDocument mDocument;
    std::string mFileName;
};
