#pragma once

// ispy::AmbientHolderService: what the level needs of the ambient sound holder, which lives
// above the scene model; the application's wiring hands the level an implementation.

#include <string>

namespace ispy {

class AmbientHolderService {
public:
    virtual ~AmbientHolderService() = default;
    // Loads the ambient set of that name: 0 loaded; anything else is a failure or a set
    // already held.
    virtual int loadAmbient(const std::string& name) = 0;
    [[nodiscard]] virtual bool hasAmbient(const std::string& name) const = 0;
};

} // namespace ispy
