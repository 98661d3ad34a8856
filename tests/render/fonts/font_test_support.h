#pragma once

// A font host for tests: shared images loaded from files into memory images, error boxes
// recorded. Helpers write small glyph images and descriptor files into the test's sandbox.

#include "base/critical_section.h"
#include "render/fonts/font_host.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"
#include "render/images/shared_image.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fonttest {

class TestFontHost : public Kit::FontHost {
public:
    Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                       bool* isNew) override {
        mRequested.push_back(fileName);
        return mRegistry.Get(fileName, variant, isNew, mLock, [](const std::string& name) -> Kit::Image* {
            auto image = std::make_unique<Kit::MemoryImage>();
            if (!Kit::LoadImageFile(*image, name, true)) return nullptr;
            return image.release();
        });
    }
    void Popup(const std::string& text) override { mPopups.push_back(text); }

    std::vector<std::string> mPopups;
    std::vector<std::string> mRequested;
    Kit::CriticalSection mLock;
    Kit::SharedImageRegistry mRegistry;
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An image of w × h pixels, each (x, y) filled by the function.
template <class Fill> void WriteImage(const std::string& path, int w, int h, Fill fill) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    ImageLib::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.mBits[static_cast<std::size_t>(y) * w + x] = fill(x, y);
    if (!ImageLib::WritePNGImage(path, image)) throw std::runtime_error("cannot write " + path);
}

} // namespace fonttest
