// Fuzzes the XML access layer: parsing untrusted text, walking every element through
// XmlNode, reading attributes with every getter and value reader, copying, printing and
// parsing the printed text again. It also checks the nesting bound that protects the
// parser's recursion: the tree the parser builds is never deeper than the bound computed
// before parsing.
#include "fuzz/reader_probe.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_text_guard.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

int treeDepth(const TiXmlNode* root) {
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            if (child->ToElement() == nullptr) continue;
            if (depth + 1 > deepest) deepest = depth + 1;
            pending.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

volatile std::int64_t gSink;

// Every element of the tree, reached through XmlNode as the game's readers reach them: by
// name under its parent, walking same-named siblings with next().
void readEverything(XmlDocument& document) {
    std::int64_t sum = 0;
    std::vector<XmlNode> pending;
    const auto queueChildren = [&pending](const TiXmlNode* parent, TiXmlHandle handle) {
        for (const TiXmlElement* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
            pending.emplace_back(handle, e->ValueStr(), e);
    };
    queueChildren(document.root().ToNode(), document.root());
    while (!pending.empty()) {
        XmlNode node = pending.back();
        pending.pop_back();
        const TiXmlElement* element = node.element();
        if (element == nullptr) std::abort();
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
            sum += node.getInt(a->Name()) + static_cast<std::int64_t>(node.getDouble(a->Name()) != 0) +
                   node.getBool(a->Name()) + static_cast<std::int64_t>(node.getFloat(a->Name()) != 0);
            if (!node.hasAttribute(a->Name())) std::abort();
            sum += static_cast<std::int64_t>(std::string(node.getString(a->Name())).size());
            sum += readColor(node, a->Name()).ToInt();
            sum += readRect(node, a->Name(), a->Name(), "w", "h").mWidth;
            sum += static_cast<std::int64_t>(readPointF(node, a->Name(), "y").x != 0);
            sum += readIntPair(node, "x", a->Name()).mY;
        }
        if (node.hasAttribute("\x01missing")) std::abort();
        queueChildren(element, node.handle());
    }
    gSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    fuzz::readerEntered();
    std::string prepared = input;
    prepareXmlText(prepared);
    const int bound = xmlNestingBound(prepared);
    if (bound <= XmlDocument::kMaxDepth) {
        TiXmlDocument raw;
        raw.Parse(prepared.c_str());
        if (treeDepth(&raw) > bound) std::abort();
    }

    XmlDocument document;
    if (!document.loadFromText(input, "fuzz.xml")) return 0;
    readEverything(document);

    // A copy owns its tree; what it prints is parsed again. (The parser does not promise
    // that every tree it accepts prints as text it accepts: declaration values are printed
    // unescaped.)
    const XmlDocument copy(document);
    XmlDocument reread;
    if (reread.loadFromText(copy.toText(), "reread.xml")) readEverything(reread);
    return 0;
}
