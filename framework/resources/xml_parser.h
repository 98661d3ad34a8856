#pragma once

// Kit::XMLParser: the framework's own small XML reader, which hands out a file one element at
// a time: start tags with their attributes, end tags, text, processing instructions and
// (when asked for) comments. It is what the resource manager reads resource lists with; the
// game's data files go through the XML access layer instead.
//
// Input is UTF-8 (a leading byte-order mark is skipped), read through the pak layer or from
// memory. The reader checks that end tags match their start tags and keeps the path of the
// open sections. Files are untrusted: names, values, the number of attributes and the depth
// of sections are bounded, and a byte sequence that is not UTF-8 is an illegal character.
//
// Errors stop the reader: ReadElement returns false from then on, and GetErrorText says why;
// GetLineNumber tells the line (counted at every line feed read) the reader had reached.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct PakFileHandle;

namespace Kit {

class XMLElement {
public:
    enum Type : std::int32_t {
        TYPE_NONE = 0,
        TYPE_START = 1,       // <name attr="value"> (a self-closing tag also yields its TYPE_END)
        TYPE_END = 2,         // </name>
        TYPE_TEXT = 3,        // text between tags, white space folded, entities decoded
        TYPE_INSTRUCTION = 4, // <?name ...?>
        TYPE_COMMENT = 5,     // <!-- ... --> (only with comments kept)
    };

    std::int32_t mType = TYPE_NONE;
    // The names of the enclosing start tags joined by "/" ("ResourceManifest/Resources").
    std::string mSection;
    // The tag name, the text, or the instruction's name.
    std::string mValue;
    // The instruction's or comment's text between its delimiters.
    std::string mInstruction;
    std::map<std::string, std::string> mAttributes;
    // The attribute names in the order they appeared.
    std::vector<std::string> mAttributeOrder;
};

class XMLParser {
public:
    // What one element may grow to. Longer names or values, more attributes or deeper
    // sections fail the reader.
    static constexpr std::size_t kMaxNameLength = 4096;
    static constexpr std::size_t kMaxValueLength = std::size_t{1} << 20;
    static constexpr std::size_t kMaxAttributes = 1024;
    static constexpr std::size_t kMaxSectionDepth = 256;
    // A file longer than this ends in "File Too Large" instead of growing what its reader
    // collects without end.
    static constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Starts reading a file through the pak layer; false (with "Unable to open file") when it
    // cannot be opened.
    bool OpenFile(const std::string& fileName);
    // Starts reading text held in memory; name is what GetFileName reports (may be empty).
    void SetStringSource(std::string data, const std::string& name = std::string());

    // The next element. False at the end of the input (no error) or on an error (HasFailed).
    bool ReadElement(XMLElement* element);

    // Stops the reader with this text; only the first error is kept.
    void SetError(const std::string& text);
    [[nodiscard]] bool HasFailed() const { return mHasFailed; }
    [[nodiscard]] std::string GetErrorText() const { return mErrorText; }

    // Adds the attribute; true when the name was new (a repeated name keeps its first value).
    bool AddAttribute(XMLElement* element, const std::string& name, const std::string& value);

    [[nodiscard]] int GetLineNumber() const { return mLineNumber; }
    [[nodiscard]] std::string GetFileName() const { return mFileName; }
    [[nodiscard]] const std::string& GetSection() const { return mSection; }

    // Comments come out as TYPE_COMMENT elements instead of being skipped.
    void AllowComments(bool allow) { mAllowComments = allow; }

private:
    // A character from the pushed-back stack, else from the input: a code point, kEnd at the
    // end, or kIllegal for bytes that are not UTF-8 (the error is then set).
    static constexpr std::int32_t kEnd = -1;
    static constexpr std::int32_t kIllegal = -2;
    [[nodiscard]] std::int32_t GetChar();
    void PushBack(std::int32_t c);
    [[nodiscard]] std::int32_t ReadByte();
    [[nodiscard]] std::int32_t DecodeUtf8();
    void Reset();

    // The parts of ReadElement: text up to the next '<', and what follows a '<'.
    bool ReadText(XMLElement* element, std::int32_t first);
    // Returns 1 with an element, 0 for a skipped comment, -1 on an error.
    int ReadTag(XMLElement* element);
    int ReadDelimited(XMLElement* element, std::int32_t type, const char* terminator);
    bool FinishStartTag(XMLElement* element, const std::string& name, bool selfClosing);
    bool FinishEndTag(XMLElement* element, const std::string& name);

    std::string mFileName;
    int mLineNumber = 0;
    bool mHasFailed = false;
    std::string mErrorText;
    std::vector<std::int32_t> mPushedBack;
    std::string mSection;
    // The open start tags' names, innermost last (a name may itself hold a '/').
    std::vector<std::string> mSectionNames;
    bool mAllowComments = false;

    // The input: a file (read in blocks) or a string, and the position in the block.
    PakFileHandle* mFile = nullptr;
    std::string mBuffer;
    std::size_t mBufferPos = 0;
    std::size_t mFileBytesRead = 0;
    bool mAtStart = true;
};

} // namespace Kit
