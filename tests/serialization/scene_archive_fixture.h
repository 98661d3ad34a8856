#pragma once

// A fixture level built from tests/data/serialization (the scene loader builds it once per
// copy): layers and effects are saved from one copy and loaded into another, with the level
// registered for the archive.

#include "tests/serialization/archive_test_support.h"

#include "game/xml_document.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "serialization/in_place.h"

#include <memory>
#include <string>
#include <vector>

namespace ser_test {

[[nodiscard]] inline std::string serializationFixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/serialization/" + name;
}

// One copy of the yard level, loaded with its objects linked (their idle effects started).
struct Yard {
    Yard() { level.load(serializationFixture("yard.xml"), meta, true); }

    [[nodiscard]] ispy::Layer& layer(const std::string& name) const { return *level.findLayer(name); }
    [[nodiscard]] ispy::Object& object(const std::string& name) const { return *level.findObject(name); }
    // Every layer in z-order.
    [[nodiscard]] std::vector<ispy::Layer*> layers() const {
        std::vector<ispy::Layer*> all;
        for (const auto& l : level.getLayers())
            all.push_back(l.get());
        return all;
    }
    // Plays the level for `seconds` in steps of a tenth.
    void play(float seconds) {
        for (float t = 0; t < seconds - 0.05f; t += 0.1f)
            level.update(0.1f);
    }

    XmlDocument meta;
    ispy::Level level;
};

// Every layer of the copy in place, in z-order.
[[nodiscard]] inline std::string saveLayers(Kind kind, Yard& yard) {
    std::vector<ispy::Layer*> layers = yard.layers();
    return saveIn(kind, &yard.level, quendal::ser::inPlaceList(layers, "LayerState"), "Layers");
}

inline void loadLayers(Kind kind, const std::string& data, Yard& yard) {
    std::vector<ispy::Layer*> layers = yard.layers();
    auto list = quendal::ser::inPlaceList(layers, "LayerState");
    loadIn(kind, data, &yard.level, list, "Layers");
}

} // namespace ser_test
