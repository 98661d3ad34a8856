#include "game/xml_document.h"

#include "game/xml_text_guard.h"
#include "platform/file.h"
#include "platform/safe_write.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum class ReadResult { Ok, CannotOpen, TooLarge };

ReadResult readWholeFile(const std::string& fileName, std::string& bytes) {
    FilePtr file(platform::OpenFile(fileName.c_str(), "rb"));
    if (!file) return ReadResult::CannotOpen;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return ReadResult::CannotOpen;
    const long size = std::ftell(file.get());
    if (size < 0) return ReadResult::CannotOpen;
    if (size > XmlDocument::kMaxFileSize) return ReadResult::TooLarge;
    std::rewind(file.get());
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return ReadResult::Ok;
}

} // namespace

XmlDocument::XmlDocument(const std::string& fileName) { loadFile(fileName, Report::Constructor); }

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

bool XmlDocument::load(const std::string& fileName) { return loadFile(fileName, Report::Load); }

bool XmlDocument::loadFromText(std::string_view text, const std::string& fileName) {
    mFileName = fileName;
    return parse(std::string(text), Report::Load);
}

bool XmlDocument::loadFile(const std::string& fileName, Report report) {
    mFileName = fileName;
    std::string bytes;
    switch (readWholeFile(fileName, bytes)) {
    case ReadResult::CannotOpen:
        fail("Failed to open file", 0, 0, report);
        return false;
    case ReadResult::TooLarge:
        mDocument.Clear();
        fail("File too large", 0, 0, report);
        return false;
    case ReadResult::Ok:
        break;
    }
    return parse(std::move(bytes), report);
}

bool XmlDocument::parse(std::string text, Report report) {
    mDocument.Clear();
    mDocument.ClearError();
    prepareXmlText(text);
    if (xmlNestingBound(text) > kMaxDepth) {
        fail("Elements nested too deeply", 0, 0, report);
        return false;
    }
    mDocument.SetValue(mFileName);
    mDocument.Parse(text.c_str());
    if (mDocument.Error()) {
        fail(mDocument.ErrorDesc(), mDocument.ErrorRow(), mDocument.ErrorCol(), report);
        // Whatever the parser kept before the error is not usable.
        mDocument.Clear();
        return false;
    }
    mLoaded = true;
    return true;
}

void XmlDocument::fail(const char* description, int row, int column, Report report) {
    mLoaded = false;
    if (report == Report::Constructor)
        std::printf("ERROR <%s: %s (%d:%d)>\n", description, mFileName.c_str(), row, column);
    else if (report == Report::Load)
        std::printf("ERROR <%s>\n", description);
}

XmlNode XmlDocument::child(const std::string& name) const { return XmlNode(TiXmlHandle(&mDocument), name); }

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
