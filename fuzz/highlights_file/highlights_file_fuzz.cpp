// Reads one input as the highlight profiles file ("interface/highlights.xml") into the
// process-wide highlight registry, then gives an object of a small level each profile by
// "type" and, a second time, loads the profile's own element into it, and runs every such
// highlight over the object's 300 × 200 picture: start (spawn masks and the tint), updates,
// the draws of the layer and of the interface, a second start, finish and the particles'
// end. The registry is deleted after every input. No application exists, so particle files
// and mask pictures do not load. The sanitizers watch every access.

#include "fuzz/reader_probe.h"
#include "scene/highlight_effect.h"
#include "scene/highlight_registry.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

std::size_t run(ispy::HighlightEffect& effect, Kit::Graphics& g) {
    effect.start();
    for (int i = 0; i < 3; ++i)
        effect.update(0.05f);
    effect.draw(&g);
    effect.drawParticles(&g);
    effect.start();
    effect.finish();
    effect.update(0.05f);
    effect.killParticles();
    return effect.isFinished() ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t sum = 0;
    {
        XmlDocument document;
        fuzz::readerEntered();
        if (document.loadFromText(input, "interface/highlights.xml"))
            ispy::getHighlightRegistry().loadProfiles(document.child("Profiles"));
        const XmlNode profiles = document.child("Profiles");

        ispy::Level level;
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = "vase";
        boost::intrusive_ptr<Kit::MemoryImage> picture(new Kit::MemoryImage());
        std::vector<std::uint32_t> bits(300u * 200u, 0xFF808080u);
        for (std::size_t i = 0; i < bits.size(); i += 7)
            bits[i] = 0x00000000u; // some transparent pixels for the masks
        picture->SetBits(bits.data(), 300, 200, true);
        layer->Graphic.reset(new graphic::SharedImageGraphic(picture));
        layer->Graphic->setCenter(150, 100);
        ispy::Layer* look = level.addLayer(std::move(layer));
        auto owned = std::make_unique<ispy::Object>(&level);
        owned->setName("vase");
        owned->addLayer(look);
        ispy::Object* object = level.addObject(std::move(owned));

        Kit::MemoryImage screen;
        screen.Create(64, 48);
        Kit::Graphics g(&screen);
        int count = 0;
        for (XmlNode node = profiles.isValid() ? profiles.child("Highlight") : XmlNode();
             node.isValid() && count < 16; node.next(), ++count) {
            // What a "type" naming the profile does, then the profile's own element.
            ispy::HighlightEffect byType(object);
            byType.copyFrom(ispy::findHighlightDefinition(node.getString("name")));
            sum += run(byType, g);
            ispy::HighlightEffect own(object);
            own.load(object, node);
            sum += run(own, g);
        }
    }
    ispy::deleteHighlightRegistry();
    gSink = sum;
    return 0;
}
