// Cuts one input into a layout file and its "_meta.xml" companion at the first line "%%" (no
// such line: the layout file alone, without a companion); a third and a fourth part, after
// further "%%" lines, become "sub.xml" and "sub_meta.xml", the own files that a `SubLocation`
// of the level can name (the process works in the folder of the files, so "level.xml" names
// the level itself). It loads them into a level through
// ispy::Level::load and plays the level a little through the scene interface: start,
// updates, left clicks over a coarse grid of points and at each layer's centre, the hit
// tests, the named lists, the developer display and finish. Then every top-level element of
// the companion is copied into the level as a section, twice, and a second load of the same
// files is merged into it. No application exists, so pictures and sounds do not load. The sanitizers watch
// every access.

#include "fuzz/reader_probe.h"
#include "hidden_object/interface.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"

#include "base/color.h"
#include "base/geometry.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <tinyxml.h>

#include <stdlib.h>

#include "fuzz/scratch_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

// The files live in this process's scratch folder, which is also the working folder, so a
// level's "xml" can name the level itself.
const std::string& scratchFolder() {
    static const std::string& folder = []() -> const std::string& {
        const std::string& path = fuzz_support::ScratchFolder("scene_level");
        std::filesystem::current_path(path);
        return path;
    }();
    return folder;
}

void writeFile(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Names of the companion's top-level elements, each once, at most eight.
std::vector<std::string> sectionNames(const XmlDocument& meta) {
    std::vector<std::string> names;
    const TiXmlNode* root = meta.root().ToNode();
    if (root == nullptr) return names;
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr && names.size() < 8;
         e = e->NextSiblingElement()) {
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || name == e->ValueStr();
        if (!seen) names.push_back(e->ValueStr());
    }
    return names;
}

// The points the pointer visits: a coarse grid over the screen and beyond its edges, and the
// centre of each of the first layers, where the clicks meet what the input placed. Every point
// hit-tests every layer, so a fine grid (374 points) took most of an input's time.
std::vector<Kit::Point> pointsToVisit(const ispy::Level& level) {
    std::vector<Kit::Point> points;
    for (int y = -8; y < 800; y += 128)
        for (int x = -8; x < 1040; x += 128)
            points.emplace_back(x, y);
    std::size_t layers = 0;
    for (const auto& layer : level.getLayers()) {
        if (++layers > 32) break;
        const Kit::Rect bounds = layer->getBounds();
        points.emplace_back(bounds.mX + bounds.mWidth / 2, bounds.mY + bounds.mHeight / 2);
    }
    return points;
}

std::size_t play(ispy::Level& level, ispy::Interface& scene) {
    std::size_t sum = 0;
    level.start();
    level.update(0.01f);
    for (const Kit::Point& point : pointsToVisit(level)) {
        const int x = point.mX;
        const int y = point.mY;
        scene.mouseMove(x, y);
        scene.mouseDown(x, y, 1);
        sum += scene.mouseUp(x, y, 1) ? 1 : 0;
        sum += scene.isClickConsumed() ? 1 : 0;
        sum += level.layerAtRect(x, y, 24, 24) != nullptr ? 1 : 0;
    }
    for (const auto& object : level.getObjects()) {
        sum += level.objectAtItem(object.get(), 100, 100) != nullptr ? 1 : 0;
        sum += object->onTimer("t") ? 1 : 0;
        sum += object->callFunction("f") ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i) {
        level.update(0.75f);
        scene.update(0.75f);
    }
    for (const auto& list : level.getNamedLists())
        sum += list.Name.size();
    level.runNamedList("a");
    level.onComplete();
    level.update(0.01f);

    Kit::MemoryImage screen;
    screen.Create(64, 48);
    Kit::Graphics g(&screen);
    level.draw(&g);
    level.drawBusyLayers(&g);
    level.drawDebugInfo(&g, Kit::Point(10, 10), Kit::Point(0, 0), Kit::Point(0, 0),
                        Kit::Color(255, 255, 255));
    level.finish();
    return sum + level.getFlags().describe().size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        ispy::registerSceneKeys();
        return true;
    }();
    (void)registered;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string layoutPath = scratchFolder() + "/level.xml";
    const std::string metaPath = scratchFolder() + "/level_meta.xml";
    // The parts between "%%" lines: layout, companion, the sublocation's layout and companion.
    std::vector<std::string_view> parts;
    for (std::string_view rest = input; parts.size() < 4;) {
        const std::size_t cut = parts.size() < 3 ? rest.find("\n%%\n") : std::string_view::npos;
        parts.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 4);
    }
    const std::string paths[4] = {layoutPath, metaPath, scratchFolder() + "/sub.xml",
                                  scratchFolder() + "/sub_meta.xml"};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < parts.size())
            writeFile(paths[i], parts[i]);
        else
            std::filesystem::remove(paths[i]);
    }

    std::size_t sum = 0;
    {
        ispy::Level level;
        // No application: no pictures, sounds, texts or cursor.
        auto interface = std::make_unique<ispy::Interface>(nullptr, &level);
        ispy::Interface& scene = *interface;
        level.setSceneInterface(&scene);
        XmlDocument meta;
        fuzz::readerEntered();
        level.load(layoutPath, meta, true);
        sum += play(level, scene);

        for (const std::string& section : sectionNames(meta))
            for (int copy = 0; copy < 2; ++copy)
                sum += level.instantiateSection(metaPath, section) != nullptr ? 1 : 0;

        {
            ispy::Level other;
            other.setSceneInterface(&scene);
            XmlDocument otherMeta;
            other.load(layoutPath, otherMeta, true);
            level.mergeLevel(other);
        }
        sum += level.topObject() != nullptr ? 1 : 0;
        sum += play(level, scene);
        // The interface's flights point into the level: it goes first.
        scene.finishAnimations();
        level.setSceneInterface(nullptr);
        interface.reset();
    }
    gSink = sum;
    return 0;
}
