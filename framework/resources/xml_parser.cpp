/*
 * Turns UTF-8 text into a sequence of XML elements, one for each successful ReadElement call.
 * Bytes go from ReadByte through DecodeUtf8 to GetChar, which empties the pushed-back stack first;
 * ReadElement then passes each character to ReadText or, after a '<', calls ReadTag. The two
 * Finish methods keep mSection and mSectionNames in step, since the reported path and the matching
 * of end tags rest on them. OpenFile or SetStringSource starts a source and wipes the state of the
 * one before, including its error.
 */
#include "framework/resources/xml_parser.h"

#include "base/pak_file.h"
#include "base/string_utils.h"

#include <cassert>

namespace Kit {

namespace {

bool IsSpace(std::int32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string NarrowDecoded(const std::wstring& text) {
    return WideToUtf8(XmlDecodeWide(text));
}

} // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() {
    if (mFile != nullptr) PakFileClose(mFile);
}

// Closes the old file before its pointer is lost. mFileName is left to the caller, and
// mAllowComments stays as set, so that choice carries over from one source to the next.
void XMLParser::Reset() {
    if (mFile != nullptr) PakFileClose(mFile);
    mFile = nullptr;
    mBuffer.clear();
    mBufferPos = 0;
    mFileBytesRead = 0;
    mAtStart = true;
    mLineNumber = 1;
    mHasFailed = false;
    mErrorText.clear();
    mPushedBack.clear();
    mSection.clear();
    mSectionNames.clear();
}

bool XMLParser::OpenFile(const std::string& fileName) {
    Reset();
    mFileName = fileName;
    mFile = PakFileOpen(fileName, "rb");
    if (mFile == nullptr) {
        mLineNumber = 0; // no line was read
        SetError("Unable to open file");
        return false;
    }
    return true;
}

void XMLParser::SetStringSource(std::string data, const std::string& name) {
    Reset();
    mFileName = name;
    mBuffer = std::move(data);
}

// Later errors often follow from the first: after "File Too Large" ReadByte returns kEnd, and
// ReadTag would otherwise replace the text with "Unexpected End of File".
void XMLParser::SetError(const std::string& text) {
    if (mHasFailed) return;
    mHasFailed = true;
    mErrorText = text;
}

bool XMLParser::AddAttribute(XMLElement* element, const std::string& name, const std::string& value) {
    const bool isNew = element->mAttributes.emplace(name, value).second;
    if (isNew) element->mAttributeOrder.push_back(name);
    return isNew;
}

std::int32_t XMLParser::ReadByte() {
    if (mBufferPos >= mBuffer.size()) {
        if (mFile == nullptr) return kEnd;
        // The file is read in blocks; the block replaces the one before.
        mBuffer.resize(4096);
        const std::size_t got = PakFileRead(mBuffer.data(), 1, mBuffer.size(), mFile);
        mBuffer.resize(got);
        mBufferPos = 0;
        mFileBytesRead += got;
        // The total is checked after each block: 64 << 20 is 67108864 bytes, so a file of just
        // that length passes and one byte more fails. Clearing the buffer keeps the last block
        // from being handed out.
        if (mFileBytesRead > kMaxFileSize) {
            SetError("File Too Large");
            mBuffer.clear();
            return kEnd;
        }
        if (got == 0) return kEnd;
    }
    // The cast keeps bytes from 0x80 up from turning negative, where 0xFF would look like kEnd.
    return static_cast<std::uint8_t>(mBuffer[mBufferPos++]);
}

// Takes the length of a sequence from its first byte, then adds six bits for each byte that
// follows. For 0xC3 0xA9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 233, or U+00E9.
std::int32_t XMLParser::DecodeUtf8() {
    std::int32_t c = ReadByte();
    if (mAtStart) {
        mAtStart = false;
        // A byte-order mark is not part of the text. Its first byte alone is no character
        // either, so only the whole mark may follow.
        if (c == 0xEF) {
            if (ReadByte() != 0xBB || ReadByte() != 0xBF) {
                SetError("Illegal Character");
                return kIllegal;
            }
            c = ReadByte();
        }
    }
    // kEnd is negative and leaves here too. Lines are counted here and not in GetChar, so a
    // pushed-back character is not counted twice.
    if (c < 0x80) {
        if (c == '\n') ++mLineNumber;
        return c;
    }
    int extra = 0;
    // The smallest code point that needs this many bytes. 0xC0 0x80 decodes to 0, which is below
    // 0x80, so it is refused as overlong.
    std::int32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        minimum = 0x80;
        c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        minimum = 0x800;
        c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        minimum = 0x10000;
        c &= 0x07;
    } else {
        SetError("Illegal Character");
        return kIllegal;
    }
    for (int i = 0; i < extra; ++i) {
        const std::int32_t next = ReadByte();
        if (next < 0 || (next & 0xC0) != 0x80) {
            SetError("Illegal Character");
            return kIllegal;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        SetError("Illegal Character");
        return kIllegal;
    }
    return c;
}

std::int32_t XMLParser::GetChar() {
    if (!mPushedBack.empty()) {
        const std::int32_t c = mPushedBack.back();
        mPushedBack.pop_back();
        return c;
    }
    return DecodeUtf8();
}

void XMLParser::PushBack(std::int32_t c) {
    // Only a '<' ending a text and the end tag of one self-closing tag are ever pushed back,
    // and a tag name is bounded, so the stack stays small.
    assert(mPushedBack.size() < kMaxNameLength + 8);
    mPushedBack.push_back(c);
}

// Loops until there is something to hand out, so skipped comments and blank text never reach the
// caller. The element is cleared in each round; at a normal end of the input it stays TYPE_NONE
// with only mSection set.
bool XMLParser::ReadElement(XMLElement* element) {
    for (;;) {
        *element = XMLElement();
        element->mSection = mSection;
        if (mHasFailed) return false;
        const std::int32_t c = GetChar();
        if (c == kIllegal) return false;
        if (c == kEnd) {
            // The input may end only outside every section.
            if (!mSectionNames.empty()) SetError("Unexpected End of File");
            return false;
        }
        if (c == '<') {
            const int result = ReadTag(element);
            if (result < 0) return false;
            if (result == 0) continue;
            return true;
        }
        if (ReadText(element, c)) return true;
        if (mHasFailed) return false;
        // White space only: nothing to hand out.
    }
}

// first is the character ReadElement has already taken. "  a  b " comes out as "a b ": leading
// white space is dropped, but one space stays at the end.
bool XMLParser::ReadText(XMLElement* element, std::int32_t first) {
    std::wstring text;
    for (std::int32_t c = first;; c = GetChar()) {
        if (c == kIllegal) return false;
        if (c == kEnd) break;
        if (c == '<') {
            PushBack(c);
            break;
        }
        if (c == '>') {
            SetError("Unexpected '>'");
            return false;
        }
        if (IsSpace(c)) {
            // Runs of white space become one space; leading white space is dropped.
            if (!text.empty() && text.back() != L' ') text.push_back(L' ');
            continue;
        }
        if (c < 0x20) {
            SetError("Illegal Character");
            return false;
        }
        if (text.size() >= kMaxValueLength) {
            SetError("Value Too Long");
            return false;
        }
        text.push_back(static_cast<wchar_t>(c));
    }
    if (text.empty()) return false;
    element->mType = XMLElement::TYPE_TEXT;
    // Decoding comes last, so a '<' written as an entity does not end the text.
    element->mValue = XmlDecode(WideToUtf8(text));
    return true;
}

int XMLParser::ReadTag(XMLElement* element) {
    std::int32_t c = GetChar();
    if (c == '?') return ReadDelimited(element, XMLElement::TYPE_INSTRUCTION, "?>");

    if (c == '/') {
        // '</' name, optional white space, '>'.
        std::wstring name;
        bool nameEnded = false;
        for (;;) {
            c = GetChar();
            if (c == kIllegal) return -1;
            if (c == kEnd) {
                SetError("Unexpected End of File");
                return -1;
            }
            if (c == '>') break;
            if (c == '<') {
                SetError("Unexpected '<'");
                return -1;
            }
            if (IsSpace(c)) {
                // White space before the name is skipped; after it only more white space or '>'
                // may come, so '</a b>' fails at 'b'.
                nameEnded = !name.empty();
                continue;
            }
            if (c < 0x20 || nameEnded) {
                SetError("Illegal Character");
                return -1;
            }
            if (name.size() >= kMaxNameLength) {
                SetError("Name Too Long");
                return -1;
            }
            name.push_back(static_cast<wchar_t>(c));
        }
        return FinishEndTag(element, WideToUtf8(name)) ? 1 : -1;
    }

    // A start tag: its name, then attributes as name '=' value (a name alone is an attribute
    // with an empty value). Double quotes enclose any characters; a '/' (not quoted) at the
    // end of the name or of the last attribute makes the tag self-closing.
    enum State { kName, kAttrName, kAfterAttrName, kBeforeValue, kValue };
    State state = kName;
    std::wstring name;
    std::wstring attrName;
    std::wstring attrValue;
    bool quoted = false;
    bool endsInSlash = false;

    auto current = [&]() -> std::wstring& {
        switch (state) {
        case kName:
            return name;
        case kAttrName:
        case kAfterAttrName:
            return attrName;
        default:
            return attrValue;
        }
    };
    auto append = [&](std::int32_t ch) {
        std::wstring& token = current();
        const std::size_t limit = (state == kName || state == kAttrName) ? kMaxNameLength : kMaxValueLength;
        if (token.size() >= limit) {
            SetError(limit == kMaxNameLength ? "Name Too Long" : "Value Too Long");
            return false;
        }
        token.push_back(static_cast<wchar_t>(ch));
        return true;
    };
    auto commit = [&]() {
        if (attrName.empty()) return true;
        // Tested before AddAttribute looks for duplicates, so once 1024 names are held even a
        // repeated one fails.
        if (element->mAttributeOrder.size() >= kMaxAttributes) {
            SetError("Too Many Attributes");
            return false;
        }
        (void)AddAttribute(element, NarrowDecoded(attrName), NarrowDecoded(attrValue));
        attrName.clear();
        attrValue.clear();
        return true;
    };

    // c still holds the character read at the top. In '<t a = 1 b>' the space after t leads to
    // kAttrName, the one after a to kAfterAttrName, '=' to kBeforeValue and 1 to kValue; the next
    // space stores a as "1", and '>' stores b with an empty value.
    for (;; c = GetChar()) {
        if (c == kIllegal) return -1;
        if (c == kEnd) {
            SetError("Unexpected End of File");
            return -1;
        }
        // Inside quotes only the closing quote has a meaning, so '<', '>', '=' and line breaks are
        // kept. Clearing endsInSlash keeps a '/' within the quotes from closing the tag.
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (!append(c))
                return -1;
            endsInSlash = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            endsInSlash = false;
            // The quote starts the value even when it is empty. In 'a="" b' the space then finds
            // kValue and stores a; in kBeforeValue it would be skipped and b taken as the value.
            if (state == kBeforeValue)
                state = kValue;
            else if (state == kAfterAttrName) {
                if (!commit()) return -1;
                state = kAttrName;
            }
            continue;
        }
        if (c == '<') {
            SetError("Unexpected '<'");
            return -1;
        }
        if (c == '>') {
            // The '/' was added to its token like any other character, as only the '>' shows that
            // it was the last. It comes off before the empty-name test, so '< />' still fails.
            if (endsInSlash) current().pop_back();
            if (state != kName && !commit()) return -1;
            if (name.empty()) {
                SetError("Unexpected '>'");
                return -1;
            }
            return FinishStartTag(element, WideToUtf8(name), endsInSlash) ? 1 : -1;
        }
        if (IsSpace(c)) {
            endsInSlash = false;
            if (state == kName && !name.empty())
                state = kAttrName;
            else if (state == kAttrName && !attrName.empty())
                state = kAfterAttrName;
            else if (state == kValue) {
                if (!commit()) return -1;
                state = kAttrName;
            }
            continue;
        }
        if (c < 0x20) {
            SetError("Illegal Character");
            return -1;
        }
        // Within a value '=' is plain text, so a=b=c gives a the value "b=c".
        if (c == '=' && (state == kAttrName || state == kAfterAttrName)) {
            if (attrName.empty()) {
                SetError("Illegal Character");
                return -1;
            }
            state = kBeforeValue;
            endsInSlash = false;
            continue;
        }
        if (c == '=' && state == kName) {
            SetError("Illegal Character");
            return -1;
        }
        // A new word after a finished name shows that the name had no value, so it is stored with
        // an empty one first.
        if (state == kAfterAttrName) {
            if (!commit()) return -1;
            state = kAttrName;
        } else if (state == kBeforeValue) {
            state = kValue;
        }
        if (!append(c)) return -1;
        endsInSlash = c == '/';
        if (state == kName && name == L"!--") return ReadDelimited(element, XMLElement::TYPE_COMMENT, "-->");
    }
}

// Reads up to the terminator without regard to quotes or tags. For '<?xml version="1.0"?>'
// mInstruction becomes 'xml version="1.0"' and mValue 'xml'.
int XMLParser::ReadDelimited(XMLElement* element, std::int32_t type, const char* terminator) {
    const std::wstring end(terminator, terminator + std::char_traits<char>::length(terminator));
    std::wstring text;
    for (;;) {
        const std::int32_t c = GetChar();
        if (c == kIllegal) return -1;
        if (c == kEnd) {
            SetError("Unexpected End of File");
            return -1;
        }
        if (c < 0x20 && !IsSpace(c)) {
            SetError("Illegal Character");
            return -1;
        }
        // text holds the terminator until it is cut off, so the limit is raised by its length.
        if (text.size() >= kMaxValueLength + end.size()) {
            SetError("Value Too Long");
            return -1;
        }
        text.push_back(static_cast<wchar_t>(c));
        if (text.ends_with(end)) break;
    }
    text.resize(text.size() - end.size());
    // A skipped comment is still read to its end and held to the same limits; 0 makes ReadElement
    // go on with what follows.
    if (type == XMLElement::TYPE_COMMENT && !mAllowComments) return 0;
    element->mType = type;
    element->mInstruction = WideToUtf8(text);
    if (type == XMLElement::TYPE_INSTRUCTION) {
        std::size_t length = 0;
        while (length < text.size() && !IsSpace(text[length]))
            ++length;
        element->mValue = WideToUtf8(std::wstring_view(text).substr(0, length));
    }
    return 1;
}

bool XMLParser::FinishStartTag(XMLElement* element, const std::string& name, bool selfClosing) {
    if (mSectionNames.size() >= kMaxSectionDepth) {
        SetError("Sections Nested Too Deeply");
        return false;
    }
    element->mType = XMLElement::TYPE_START;
    element->mValue = name;
    // The element gets the path before its own name is added: opening B inside A reports "A" and
    // leaves mSection at "A/B".
    element->mSection = mSection;
    if (!mSection.empty()) mSection.push_back('/');
    mSection += name;
    mSectionNames.push_back(name);
    if (selfClosing) {
        // The matching end tag is read next, from the pushed-back stack (last in, first out).
        const std::wstring endTag = L"</" + Utf8ToWide(name) + L">";
        // For '<b/>' the pushes are '>', 'b', '/', '<', which GetChar returns as '</b>';
        // FinishEndTag then closes the section as for a written end tag.
        for (auto it = endTag.rbegin(); it != endTag.rend(); ++it)
            PushBack(static_cast<std::int32_t>(*it));
    }
    return true;
}

bool XMLParser::FinishEndTag(XMLElement* element, const std::string& name) {
    if (mSectionNames.empty()) {
        SetError("Unexpected End");
        return false;
    }
    if (name != mSectionNames.back()) {
        SetError("End '" + name + "' Doesn't Match Start '" + mSection + "'");
        return false;
    }
    // The '/' before the name goes too, except for the outermost section, which has none: "A/B"
    // loses 1 + 1 characters and leaves "A". Cutting at the last '/' instead would fail for a name
    // that holds one.
    const std::size_t removed = mSectionNames.back().size() + (mSectionNames.size() > 1 ? 1 : 0);
    mSection.resize(mSection.size() - removed);
    mSectionNames.pop_back();
    element->mType = XMLElement::TYPE_END;
    element->mValue = name;
    element->mSection = mSection;
    return true;
}

} // namespace Kit
