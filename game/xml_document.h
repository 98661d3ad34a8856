#pragma once

// A parsed game XML file. Game files hold a sequence of top-level elements without one
// enclosing root, so lookups start at the document itself. Files are opened through the
// platform's path resolver (any letter case, "\" separators) and read whole before parsing.
//
// A file that does not load leaves the document not loaded and prints one line on standard
// output; lookups into a document that failed to parse address nothing.
//
// On a loading thread whose load can be abandoned at a quit (game/load_abandon.h), a file is not
// read once the load is abandoned, and a large text is parsed on a thread of its own while the
// loading thread watches for the quit: the parser cannot be stopped part-way, so an abandoned
// load leaves the parse behind (its thread drops the tree when done, or ends with the process)
// instead of waiting seconds for a tree nobody will read. Either way the document is not
// loaded, prints no line, and the file is noted as the one cut short.

#include "game/xml_node.h"

#include <cstddef>
#include <functional>
#include <memory>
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
    [[nodiscard]] TiXmlHandle root() const { return TiXmlHandle(mDocument.get()); }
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
    // Text from this size on, read on a loading thread, is parsed on a thread of its own (about
    // a tenth of a second of parsing: smaller files are not worth a thread).
    static constexpr std::size_t kBackgroundParseSize = 1024 * 1024;
    // The parses running on threads of their own, those left behind by an abandoned load
    // included.
    [[nodiscard]] static int backgroundParsesRunning();
    // Tests: runs on every parsing thread of its own before it parses (empty for none). Set
    // while no such parse runs.
    static void setBackgroundParseHook(std::function<void()> hook);

private:
    bool loadFile(const std::string& fileName);
    bool parse(std::string text);
    // Parses into mDocument; false, with mDocument empty, when the calling thread's load was
    // abandoned before the parse ended.
    bool parseTree(std::string text);
    // The document not loaded, with no line, and its file noted as cut short by the quit.
    bool abandon();
    void fail(const char* description, int row, int column);

    bool mLoaded = false;
    // Mutable because lookups hand out non-const handles; the tree is changed only by the
    // non-const operations. Held apart so that a tree parsed on another thread is taken over
    // without a copy. Never null.
    mutable std::unique_ptr<TiXmlDocument> mDocument;
    std::string mFileName;
};
