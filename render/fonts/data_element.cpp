/*
 * Deep-copies parsed element trees: a list calls Duplicate on its children in order, so the copy
 * shares no element with its source and each can be changed alone.
 */
#include "render/fonts/data_element.h"

namespace Kit {

std::unique_ptr<DataElement> SingleDataElement::Duplicate() const {
    return std::make_unique<SingleDataElement>(mString);
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    mElementVector.reserve(other.mElementVector.size());
    for (const auto& element : other.mElementVector)
        mElementVector.push_back(element->Duplicate());
}

std::unique_ptr<DataElement> ListDataElement::Duplicate() const {
    return std::make_unique<ListDataElement>(*this);
}

} // namespace Kit
