/*
 * Stands in for the window system and the picture files, so that a cursor container can be driven
 * from a test alone. A test fills the host's path maps, the container then calls the host while it
 * loads and switches cursors, and the test reads back the lists, counters and last values the host
 * kept. Cursor requests are only written down until a container is attached.
 */
#pragma once

// A cursor host that records what the cursors ask of the window system and the display, and
// makes pictures of given sizes (or of given images) for the paths a cursor file names.

#include "boards/cursor_container.h"
#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace cursor_test {

inline boost::intrusive_ptr<Kit::MemoryImage> makeImage(int width, int height, std::uint32_t fill) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, fill);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

// An animation of one frame size without an image.
class SizedAnimation : public graphic::AnimatedImageGraphic {
public:
    SizedAnimation(int width, int height) {
        mAnimation.mWidth = width;
        mAnimation.mHeight = height;
    }
    void play() override { ++plays; }
    void update(float dt) override { updated += dt; }
    int plays = 0;
    float updated = 0;
};

class RecordingHost : public Cursors::CursorHost {
public:
    platform::CursorHandle systemCursor(int systemId) override {
        // The id itself becomes the handle, so a test can compare the shown system cursor with the
        // id it asked for.
        return static_cast<platform::CursorHandle>(systemId);
    }
    platform::CursorHandle loadCursorFile(const std::string& path) override {
        files.push_back(path);
        // Each path gets the same handle, so only the recorded list tells one file from another.
        return kFileCursor;
    }
    void setSystemCursor(platform::CursorHandle cursor) override { shownSystemCursor = cursor; }
    bool setDisplayCursorImage(const boost::intrusive_ptr<Kit::Image>& image) override {
        // Compared by pointer, not by pixels: a second image with equal contents still counts as a
        // change.
        const bool changed = displayImage != image;
        displayImage = image;
        return changed;
    }
    void setSystemCursorShown(bool shown) override { systemCursorShown = shown; }
    void cursorImageChanged() override { ++imageChanges; }
    void requestCursor(int id) override {
        requests.push_back(id);
        if (container != nullptr) container->setCursor(id, false);
    }
    graphic::GraphicPtr loadImageGraphic(const std::string& path) override {
        // A given image wins over a given size for the same path; a path in neither map yields
        // null.
        if (auto it = images.find(path); it != images.end())
            return graphic::GraphicPtr(new graphic::ImageGraphic(it->second));
        if (auto it = sizes.find(path); it != sizes.end())
            return graphic::GraphicPtr(
                new graphic::ImageGraphic(makeImage(it->second.first, it->second.second, 0xFFFFFFFFu)));
        return nullptr;
    }
    graphic::GraphicPtr loadAnimatedGraphic(const std::string& path) override {
        // Only the sizes are searched here, so a path listed just among the images has no
        // animation.
        auto it = sizes.find(path);
        return it == sizes.end()
                   ? nullptr
                   : graphic::GraphicPtr(new SizedAnimation(it->second.first, it->second.second));
    }

    static constexpr platform::CursorHandle kFileCursor = static_cast<platform::CursorHandle>(777);
    std::map<std::string, std::pair<int, int>> sizes;
    std::map<std::string, boost::intrusive_ptr<Kit::Image>> images;
    std::vector<std::string> files;
    std::vector<int> requests;
    platform::CursorHandle shownSystemCursor = platform::CursorHandle::None;
    boost::intrusive_ptr<Kit::Image> displayImage;
    bool systemCursorShown = true;
    int imageChanges = 0;
    // Requests go back to this container, as the application routes them.
    Cursors::CursorContainer* container = nullptr;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace cursor_test
