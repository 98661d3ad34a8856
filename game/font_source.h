#pragma once

// Where the interface resources find fonts by name: the application object, which follows its
// font aliases and gives its default font for an empty or unknown name.

#include <string>

namespace Kit {
class ImageFont;
}

class FontSource {
public:
    virtual ~FontSource() = default;
    // The loaded font of that name (not a copy, owned by the source), or the default font;
    // null only when the source has no font at all.
    virtual Kit::ImageFont* getFont(const std::string& name) = 0;
};
