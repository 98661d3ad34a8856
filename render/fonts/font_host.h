#pragma once

// What image fonts need of the application: the layers' images as shared images, and the
// error box that shows a faulty descriptor. The application object implements it; render/
// never sees the application class.

#include "render/images/shared_image.h"

#include <string>

namespace Kit {

class FontHost {
public:
    virtual ~FontHost() = default;

    // The shared image of (file name, variant), loaded once; a reference without an image
    // when the file cannot be loaded. isNew: the entry was made by this call.
    [[nodiscard]] virtual SharedImageRef
    GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew = nullptr) = 0;
    // The error box ("FATAL ERROR"); it does not end the process.
    virtual void Popup(const std::string& text) = 0;
};

} // namespace Kit
