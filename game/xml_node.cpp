/*
 * Steps through the same-named child elements of one parent, and reads or writes the attributes of
 * the element it stands on. A node holds the parent handle and the name, plus a cached element
 * pointer and a position, which next() moves on together. Reads and writes first ask element() for
 * the current element; without one, reads give empty or default values and writes do nothing.
 * Numeric reads pass the raw text to the shared number helpers along with its source, so that log
 * lines can name it.
 */
#include "game/xml_node.h"

#include "base/data_number.h"
#include "game/load_abandon.h"
#include "game/text_parsing.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// One counter per thread, so counting needs no lock. It is not reset here, so the cost of an
// operation is the difference between two readings.
thread_local std::uint64_t tSteps = 0;

} // namespace

std::uint64_t XmlNode::stepsTaken() {
    return tSteps;
}

XmlNode::XmlNode(TiXmlHandle parent, std::string name) : mParent(parent), mName(std::move(name)) {
    mElement = findByIndex();
}

// Adopts the target without a search, but only if it is a child of this parent with this name.
// Otherwise the node is placed after the last match.
XmlNode::XmlNode(TiXmlHandle parent, std::string name, const TiXmlElement* target)
    : mParent(parent), mName(std::move(name)) {
    TiXmlNode* parentNode = mParent.ToNode();
    if (target != nullptr && parentNode != nullptr && target->Parent() == parentNode &&
        target->ValueStr() == mName) {
        // Counted only when asked: appending many children stays linear.
        mElement = const_cast<TiXmlElement*>(target);
        mIndex = kIndexUnknown;
        return;
    }
    // Not among them: one past the last of them.
    mIndex = 0;
    // The search starts from index 0, the first match. With three matches the loop leaves mIndex
    // at 3, where findByIndex finds nothing.
    for (const TiXmlElement* current = findByIndex(); current != nullptr;
         current = current->NextSiblingElement(mName.c_str())) {
        ++mIndex;
        ++tSteps;
    }
}

// Walks from the first match on each call, so the cost grows with the index: reaching index 2
// counts three steps.
TiXmlElement* XmlNode::findByIndex() const {
    TiXmlNode* parent = mParent.ToNode();
    if (parent == nullptr || mIndex < 0) return nullptr;
    TiXmlElement* current = parent->FirstChildElement(mName.c_str());
    ++tSteps;
    for (int i = 0; i < mIndex && current != nullptr; ++i) {
        current = current->NextSiblingElement(mName.c_str());
        ++tSteps;
    }
    return current;
}

// Without a cached pointer the search is repeated on each call and not stored, so a node made
// before its element existed finds it once it has been added.
TiXmlElement* XmlNode::element() const {
    return mElement != nullptr ? mElement : findByIndex();
}

// An unknown index is counted backwards over earlier siblings of the same name, skipping comments
// and other elements: the last of a, b, a gets 1. The result is not stored, so each call counts
// again.
int XmlNode::index() const {
    if (mIndex != kIndexUnknown) return mIndex;
    int index = 0;
    for (const TiXmlNode* node = mElement->PreviousSibling(); node != nullptr;
         node = node->PreviousSibling()) {
        ++tSteps;
        if (node->ToElement() != nullptr && node->ValueStr() == mName) ++index;
    }
    return index;
}

void XmlNode::next() {
    if (isLoadAbandoned()) {
        // The quit cuts the walk short: the node addresses nothing from here on.
        noteAbandonedRead(fileName());
        // Cleared only after the file was noted, because fileName() reads through the element or
        // the parent.
        mParent = TiXmlHandle(nullptr);
        mElement = nullptr;
        return;
    }
    // Must run before mElement moves, since an unknown index is counted from that element. From
    // the last of two elements, the node goes to index 2 with no element.
    const int current = index();
    TiXmlElement* self = element();
    mIndex = current + 1;
    mElement = self != nullptr ? self->NextSiblingElement(mName.c_str()) : nullptr;
    ++tSteps;
}

XmlNode XmlNode::addChild(const std::string& name) {
    TiXmlElement* self = element();
    if (self == nullptr) return XmlNode();
    // The tree takes ownership of the new element. Passing the pointer on spares the new node a
    // search.
    TiXmlElement* added = self->LinkEndChild(new TiXmlElement(name.c_str()))->ToElement();
    return XmlNode(TiXmlHandle(self), name, added);
}

// The pointer refers to text owned by the tree, so copy it before changing the attribute or
// dropping the document.
const char* XmlNode::getString(const std::string& attribute) const {
    const TiXmlElement* self = element();
    const char* text = self != nullptr ? self->Attribute(attribute.c_str()) : nullptr;
    return text != nullptr ? text : "";
}

namespace {

// The file an element was read from, for log lines: the document carries its file name.
std::string_view fileOf(const TiXmlElement* element) {
    const TiXmlDocument* document = element != nullptr ? element->GetDocument() : nullptr;
    return document != nullptr ? std::string_view(document->Value()) : std::string_view();
}

} // namespace

int XmlNode::getInt(const std::string& attribute) const {
    const TiXmlElement* self = element();
    const char* attributeText = self != nullptr ? self->Attribute(attribute.c_str()) : nullptr;
    if (attributeText == nullptr) return 0;
    const Kit::DataSource where{attribute, fileOf(self)};
    // atoi's 0 for a text without a number ("nan", "yes") is a value the file never gave: said
    // once, as the real read says "nan". A blank text stays silent, like a missing one.
    const std::string_view text(attributeText);
    // Skips the white space and the one sign that atoi accepts, so that the test below looks at
    // the first character that must be a digit.
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) return 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    // The size test comes first because a lone "-" leaves i at the end. "-5px" passes and is read
    // as a number; ".5" is logged and gives 0.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        (void)Kit::CheckDataReal(std::nan(""), text, where, {-Kit::kMaxDataReal, Kit::kMaxDataReal}, 0.0);
        return 0;
    }
    return Kit::ReadDataInt(text, where);
}

// A null text means that the element or the attribute is missing, which callers can tell from an
// empty one. The source also carries the element's name.
XmlNode::CheckedRead XmlNode::checkedRead(const std::string& attribute) const {
    const TiXmlElement* self = element();
    return {self != nullptr ? self->Attribute(attribute.c_str()) : nullptr, {attribute, fileOf(self), mName}};
}

std::optional<double> XmlNode::findDouble(const std::string& attribute, const Kit::DataRange& range) const {
    const CheckedRead read = checkedRead(attribute);
    if (read.text == nullptr) return std::nullopt;
    return Kit::ReadDataRealIn(read.text, read.where, range);
}

double XmlNode::getDoubleWithin(const std::string& attribute, const Kit::DataRange& range,
                                double fallback) const {
    const CheckedRead read = checkedRead(attribute);
    if (read.text == nullptr) return fallback;
    // The fallback serves twice: for a missing attribute above, and here when the helper yields no
    // value.
    return Kit::ReadDataRealIn(read.text, read.where, range, fallback).value_or(fallback);
}

int XmlNode::getIntWithin(const std::string& attribute, const Kit::DataRange& range, int fallback) const {
    // Inside an int range, so the conversion is defined; the fallback converts back exactly.
    return static_cast<int>(getDoubleWithin(attribute, range, fallback));
}

bool XmlNode::getBool(const std::string& attribute) const {
    const CheckedRead read = checkedRead(attribute);
    // The null test comes first, so a missing attribute is false without reaching the helper.
    return read.text != nullptr && Kit::ReadDataBool(read.text, read.where);
}

bool XmlNode::getSwitch(const std::string& attribute) const {
    const CheckedRead read = checkedRead(attribute);
    return read.text != nullptr && Kit::ReadDataSwitch(read.text, read.where);
}

std::string XmlNode::fileName() const {
    // With no current element the parent still leads to the document, so a node past the last
    // match can name its file.
    if (const TiXmlElement* self = element()) return std::string(fileOf(self));
    const TiXmlNode* parent = mParent.ToNode();
    const TiXmlDocument* document = parent != nullptr ? parent->GetDocument() : nullptr;
    return document != nullptr ? std::string(document->Value()) : std::string();
}

double XmlNode::getDouble(const std::string& attribute) const {
    const TiXmlElement* self = element();
    const char* text = self != nullptr ? self->Attribute(attribute.c_str()) : nullptr;
    if (text == nullptr) return 0.0;
    return Kit::ReadDataReal(text, {attribute, fileOf(self)});
}

// True for an attribute that is present but empty, which getString cannot tell from a missing one.
bool XmlNode::hasAttribute(const std::string& attribute) const {
    const TiXmlElement* self = element();
    return self != nullptr && self->Attribute(attribute.c_str()) != nullptr;
}

void XmlNode::setAttribute(const std::string& attribute, const char* text) {
    TiXmlElement* self = element();
    if (self == nullptr) return;
    // A null text stores an empty value and does not remove the attribute.
    self->SetAttribute(attribute.c_str(), text != nullptr ? text : "");
}

void XmlNode::setInt(const std::string& attribute, int value) {
    char buffer[16];
    // to_chars writes no terminator, so the string is built from the range it filled. The longest
    // 32-bit value, -2147483648, takes 11 of the 16 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    setAttribute(attribute, std::string(buffer, result.ptr).c_str());
}

void XmlNode::setFloat(const std::string& attribute, float value) {
    // Six decimals are kept, so 0.5 is stored as "0.500000" and 0.0000001 as "0.000000".
    setAttribute(attribute, formatFixed6(static_cast<double>(value)).c_str());
}
