#pragma once

// The common base of every object built by type name through the class registry (boards,
// layers, objects, sublocations, tutorial conditions, jigsaw areas and effects). Builders get
// products as FactoryObject pointers and check the class they need with dynamic_cast.

#include <string_view>

namespace im {

class FactoryObject {
public:
    FactoryObject() = default;
    virtual ~FactoryObject() = default;
};

// The key order of the registries: byte-wise compare with ASCII letters folded to lower case,
// so "Message" and "message" are one key.
struct istrless {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

} // namespace im
