#include "game/xml_document.h"

#include "base/data_number.h"
#include "game/read_file.h"
#include "game/xml_text_guard.h"
#include "platform/safe_write.h"

#include <cstdio>

XmlDocument::XmlDocument(const std::string& fileName) {
    loadFile(fileName);
}

XmlDocument::XmlDocument() : mLoaded(true) {
    mDocument.LinkEndChild(new TiXmlDeclaration("0.1", "UTF8", ""));
}

XmlDocument::XmlDocument(const XmlDocument& other)
    : mLoaded(other.mLoaded), mDocument(other.mDocument), mFileName(other.mFileName) {}

XmlDocument& XmlDocument::operator=(const XmlDocument& other) {
    if (this != &other) {
        mLoaded = other.mLoaded;
        mDocument = other.mDocument;
        mFileName = other.mFileName;
    }
    return *this;
}

bool XmlDocument::load(const std::string& fileName) {
    return loadFile(fileName);
}

bool XmlDocument::loadFromText(std::string_view text, const std::string& fileName) {
    mFileName = fileName;
    return parse(std::string(text));
}

bool XmlDocument::loadFile(const std::string& fileName) {
    mFileName = fileName;
    std::string bytes;
    switch (readFileBytes(fileName, kMaxFileSize, bytes)) {
    case ReadFileResult::CannotOpen:
        fail("Failed to open file", 0, 0);
        return false;
    case ReadFileResult::NotRegular:
        mDocument.Clear();
        fail("Not a regular file", 0, 0);
        return false;
    case ReadFileResult::TooLarge:
        mDocument.Clear();
        fail("File too large", 0, 0);
        return false;
    case ReadFileResult::Ok:
        break;
    }
    return parse(std::move(bytes));
}

bool XmlDocument::parse(std::string text) {
    mDocument.Clear();
    mDocument.ClearError();
    prepareXmlText(text);
    const XmlScan scan = scanXmlText(text);
    if (scan.deepest > kMaxDepth) {
        fail("Elements nested too deeply", 0, 0);
        return false;
    }
    mDocument.SetValue(mFileName);
    mDocument.Parse(text.c_str());
    if (mDocument.Error()) {
        fail(mDocument.ErrorDesc(), mDocument.ErrorRow(), mDocument.ErrorCol());
        // Whatever the parser kept before the error is not usable.
        mDocument.Clear();
        return false;
    }
    if (scan.cutInside != nullptr) {
        // The parser stops there without an error, so a cut file would read as a shorter or
        // empty one. It is malformed like any other, and the game log names it: the failure
        // line of load carries no file name.
        const std::string what = std::string("File ends inside ") + scan.cutInside;
        fail(what.c_str(), 0, 0);
        Kit::LogDataProblem("XML file \"" + mFileName + "\" not loaded: " + what);
        mDocument.Clear();
        return false;
    }
    mLoaded = true;
    return true;
}

void XmlDocument::fail(const char* description, int row, int column) {
    mLoaded = false;
    // The same line whichever way the file was asked for: a refusal that names no file (an
    // empty story file, say) leaves nobody able to find it.
    std::printf("ERROR <%s: %s (%d:%d)>\n", description, mFileName.c_str(), row, column);
}

XmlNode XmlDocument::child(const std::string& name) const {
    return XmlNode(TiXmlHandle(&mDocument), name);
}

XmlNode XmlDocument::addChild(const std::string& name) {
    TiXmlElement* added = mDocument.LinkEndChild(new TiXmlElement(name.c_str()))->ToElement();
    return XmlNode(TiXmlHandle(&mDocument), name, added);
}

std::string XmlDocument::toText() const {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    mDocument.Accept(&printer);
    return printer.Str();
}

bool XmlDocument::save(const std::string& fileName) {
    mFileName = fileName;
    return platform::WriteFileSafely(fileName, toText());
}
