#pragma once

// A light handle on one element of an XmlDocument: the index-th child element named exactly
// `name` under `parent` (only elements of that name count, in document order). The element is
// found when the node is made and kept, and next() steps to the following one of the name, so a
// walk over n siblings reads in O(n) whatever is read of each; the document's elements are only
// ever appended, so a kept element stays the index-th. A node that runs past the last one
// addresses nothing and looks again on every use: an element of its name appended later is
// found. A node must not outlive its document, nor a reload of it.
//
// While a level load is being abandoned (a quit; game/load_abandon.h), next() on that loading
// thread ends every walk: readers of long lists come to their end at once.
//
// Lookups never fail loudly: a missing element or attribute reads as 0, 0.0, false or "".
// Setters and addChild on a node that addresses nothing do nothing (addChild then returns a
// node that addresses nothing too).

#include "base/data_number.h"

#include <cstdint>
#include <optional>
#include <string>

#include <tinyxml.h>

class XmlNode {
public:
    XmlNode() : mParent(nullptr) {}
    XmlNode(TiXmlHandle parent, std::string name);
    // Positioned on `element`: the index is raised until the node addresses it; when it is not
    // among the parent's children of that name, the node ends one past the last of them.
    XmlNode(TiXmlHandle parent, std::string name, const TiXmlElement* element);

    [[nodiscard]] bool isValid() const { return element() != nullptr; }
    [[nodiscard]] bool exists() const { return isValid(); }
    // Moves to the next sibling of the same name.
    void next();

    [[nodiscard]] TiXmlHandle handle() const { return TiXmlHandle(element()); }
    [[nodiscard]] TiXmlElement* element() const;
    [[nodiscard]] int index() const;
    [[nodiscard]] const std::string& name() const { return mName; }
    // The steps from element to element that nodes on the calling thread have taken to find
    // their elements, since the thread began: what keeps a walk linear is seen in its count.
    [[nodiscard]] static std::uint64_t stepsTaken();

    [[nodiscard]] XmlNode child(const std::string& name) const { return XmlNode(handle(), name); }
    [[nodiscard]] bool hasChild(const std::string& name) const { return child(name).isValid(); }
    // Appends an empty element as the last child and returns a node on it.
    XmlNode addChild(const std::string& name);

    // The attribute text, pointing into the document: valid until the attribute changes or
    // the document is destroyed. Never null: "" when the element or attribute is missing.
    [[nodiscard]] const char* getString(const std::string& attribute) const;
    // atoi: leading blanks, optional sign, decimal digits up to the first other character.
    // Like every number read from a data file the value is held inside ±Kit::kMaxDataInt
    // (base/data_number.h); a clamped value leaves one log line, and so does a text that holds
    // no number at all ("nan", "yes"), which reads 0.
    [[nodiscard]] int getInt(const std::string& attribute) const;
    // atof in the C locale, held inside ±Kit::kMaxDataReal; "nan" reads 0.0, with a log line.
    [[nodiscard]] double getDouble(const std::string& attribute) const;
    // The checked reads, for a value the data may only set within a range (a size that
    // allocates, a divisor, a time that must not run backwards): the number is read in full
    // (Kit::ReadDataRealIn: "1e20" is 1e20; "nan", "yes" and "2abc" no number at all) and a value the
    // range refuses gives nothing, or the fallback, with one log line naming the value, the
    // attribute, the element and the file. A missing attribute gives nothing, or the fallback,
    // without a line. The int reads truncate toward zero.
    [[nodiscard]] std::optional<double> findDouble(const std::string& attribute,
                                                   const Kit::DataRange& range) const;
    [[nodiscard]] double getDoubleWithin(const std::string& attribute, const Kit::DataRange& range,
                                         double fallback) const;
    [[nodiscard]] float getFloatWithin(const std::string& attribute, const Kit::DataRange& range,
                                       float fallback) const {
        return static_cast<float>(getDoubleWithin(attribute, range, fallback));
    }
    [[nodiscard]] int getIntWithin(const std::string& attribute, const Kit::DataRange& range,
                                   int fallback) const;
    // A value outside [low, high] refused.
    [[nodiscard]] int getIntWithin(const std::string& attribute, int low, int high, int fallback) const {
        return getIntWithin(attribute, Kit::DataRange{static_cast<double>(low), static_cast<double>(high)},
                            fallback);
    }
    [[nodiscard]] float getFloat(const std::string& attribute) const {
        return static_cast<float>(getDouble(attribute));
    }
    // Booleans are numbers: any non-zero getInt is true; a text without a number ("true",
    // "yes") reads false, with a log line (Kit::ReadDataBool).
    [[nodiscard]] bool getBool(const std::string& attribute) const;
    // "1" true, anything else false; a text other than "0" or "1" leaves a log line.
    [[nodiscard]] bool getSwitch(const std::string& attribute) const;
    // The file this node's document was read from ("" for one built in memory). Known while the
    // element is missing too, for the lines that say so.
    [[nodiscard]] std::string fileName() const;
    [[nodiscard]] bool hasAttribute(const std::string& attribute) const;

    // An existing attribute keeps its place; a new one is appended after the others.
    void setAttribute(const std::string& attribute, const char* text);
    void setString(const std::string& attribute, const std::string& text) {
        setAttribute(attribute, text.c_str());
    }
    // "%d".
    void setInt(const std::string& attribute, int value);
    // The value widened to double and written as "%f" in the C locale (0.5 -> "0.500000").
    void setFloat(const std::string& attribute, float value);
    void setBool(const std::string& attribute, bool value) { setInt(attribute, value ? 1 : 0); }

private:
    // The attribute's text for the checked reads (null when the element or the attribute is
    // missing) and what their log lines name: the attribute, the file and this element.
    struct CheckedRead {
        const char* text = nullptr;
        Kit::DataSource where;
    };
    [[nodiscard]] CheckedRead checkedRead(const std::string& attribute) const;

    // The index-th element of the name under the parent, searched from the first.
    [[nodiscard]] TiXmlElement* findByIndex() const;

    // kIndexUnknown for a node positioned on an element and not yet counted: index() counts.
    static constexpr int kIndexUnknown = -1;
    int mIndex = 0;
    TiXmlHandle mParent;
    std::string mName;
    // The element addressed, or null past the last one.
    TiXmlElement* mElement = nullptr;
};
