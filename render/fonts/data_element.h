#pragma once

// The parsed form of a descriptor command and of defined values: a single word (a number, a
// name or a quoted text, quotes kept) or a list of further elements.

#include <memory>
#include <string>
#include <vector>

namespace Kit {

class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = delete;
    virtual ~DataElement() = default;

    // A deep copy.
    [[nodiscard]] virtual std::unique_ptr<DataElement> Duplicate() const = 0;

    bool mIsList;
};

class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(std::wstring text) : DataElement(false), mString(std::move(text)) {}
    [[nodiscard]] std::unique_ptr<DataElement> Duplicate() const override;

    std::wstring mString;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    [[nodiscard]] std::unique_ptr<DataElement> Duplicate() const override;

    std::vector<std::unique_ptr<DataElement>> mElementVector;
};

} // namespace Kit
