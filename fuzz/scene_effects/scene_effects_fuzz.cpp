// Cuts one input at the first line "%%" into effect elements and a composite effect file.
// Every top-level element of the first part is read twice: by ispy::loadEffects into an effect
// object of a small level (bound in turn to a picture layer, a layer group and no layer), and
// as an effect layer (its particles, `Shakers` and `Scrollers`). The second part is written to
// a file that a "composite_file" effect of the owner reads. Everything is then started, run,
// drawn, restarted, stopped, finished and terminated as the level's holders do it. No
// application exists, so pictures, particle files and sounds do not load; shakers and
// scrollers get small pictures of sizes taken from the input, so their tiling and turning run
// on positions from data. The sanitizers watch every access.

#include "fuzz/reader_probe.h"
#include "scene/effect.h"
#include "scene/effect_layer.h"
#include "scene/effect_object.h"
#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/shake_effect.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <tinyxml.h>

#include <stdlib.h>

#include "fuzz/scratch_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

const std::string& scratchFolder() {
    return fuzz_support::ScratchFolder("scene_effects");
}

boost::intrusive_ptr<Kit::MemoryImage> picture(int width, int height) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(width, height);
    return image;
}

ispy::Layer* addPictureLayer(ispy::Level& level, const char* name) {
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    layer->Graphic = graphic::GraphicPtr(new graphic::ImageGraphic(picture(12, 9)));
    return level.addLayer(std::move(layer));
}

ispy::Object* addObject(ispy::Level& level, const char* name, ispy::Layer* layer) {
    auto object = std::make_unique<ispy::Object>(&level);
    object->setName(name);
    if (layer != nullptr) object->addLayer(layer);
    return level.addObject(std::move(object));
}

// Pictures for the shakers and scrollers whose paths did not load, sized from the input (a
// size of 1 makes the most tiles); every third one stays without a picture.
void givePictures(ispy::EffectLayer& layer, std::uint32_t seed) {
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    if (layer.mShakers)
        for (const auto& shaker : *layer.mShakers)
            if (next() % 3 != 0)
                shaker->mImage =
                    picture(1 + static_cast<int>((seed >> 8) % 40), 1 + static_cast<int>((seed >> 16) % 40));
    if (layer.mScrollers)
        for (const auto& scroller : *layer.mScrollers)
            if (next() % 3 != 0)
                scroller->mImage = picture(1 + static_cast<int>((seed >> 8) % 300),
                                           1 + static_cast<int>((seed >> 16) % 200));
}

std::size_t run(ispy::Level& level, int updates, float dt) {
    Kit::MemoryImage screen;
    screen.Create(64, 48);
    Kit::Graphics g(&screen);
    std::size_t sum = 0;
    for (int i = 0; i < updates; ++i) {
        sum += level.update(dt) ? 1 : 0;
        level.draw(&g);
    }
    return sum;
}

// What the holders of effects do with them besides the first start.
void exercise(ispy::Effect& effect, ispy::Object* owner, ispy::Layer* layer, std::size_t& sum) {
    graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
    effect.setOwner(owner);
    effect.start();
    effect.update(0.02f);
    sum += effect.isFinished() ? 1 : 0;
    sum += effect.getTypeName().size();
    effect.stop();
    effect.start();
    effect.finish();
    effect.start();
    effect.terminate(false, graphic);
    effect.start();
    effect.terminate(true, graphic);
    effect.start();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        ispy::registerSceneKeys();
        return true;
    }();
    (void)registered;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find("\n%%\n");
    const std::string compositePath = scratchFolder() + "/composite.xml";
    {
        const std::string_view file =
            cut == std::string_view::npos ? std::string_view() : input.substr(cut + 4);
        std::ofstream(compositePath, std::ios::binary | std::ios::trunc)
            .write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument document;
    if (!document.loadFromText(input.substr(0, cut), "fuzz.xml")) return 0;

    std::size_t sum = 0;
    {
        ispy::Level level;
        level.setOffset(Vec2f(3, 4));
        ispy::Layer* a = addPictureLayer(level, "a");
        ispy::Layer* b = addPictureLayer(level, "b");
        auto group = std::make_unique<ispy::LayerGroup>();
        group->setName("grp");
        group->addLayer(a, true);
        group->addLayer(b, true);
        ispy::Layer* grp = level.addLayer(std::move(group));
        ispy::Object* owner = addObject(level, "owner", a);
        addObject(level, "door", b);
        addObject(level, "nothing", nullptr);
        ispy::Layer* const targets[] = {a, grp, nullptr};

        const TiXmlNode* root = document.root().ToNode();
        std::uint32_t index = 0;
        std::vector<ispy::EffectObject*> holders;
        for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr && index < 16;
             e = e->NextSiblingElement(), ++index) {
            const XmlNode node(document.root(), e->ValueStr(), e);
            ispy::Layer* target = targets[index % 3];
            auto holder = std::make_unique<ispy::EffectObject>(&level, target);
            ispy::loadEffects(holder->mEffects, holder.get(), node, 3, 4);
            holders.push_back(static_cast<ispy::EffectObject*>(level.addObject(std::move(holder))));
            holders.back()->startEffects();

            auto effectLayer = std::make_unique<ispy::EffectLayer>();
            effectLayer->load(node, 3, 4);
            givePictures(*effectLayer, static_cast<std::uint32_t>(size) * 31u + index);
            ispy::EffectLayer* added =
                static_cast<ispy::EffectLayer*>(level.addLayer(std::move(effectLayer)));
            sum += added->hitTest(5, 5) ? 1 : 0;
            int left = 0;
            int right = 0;
            added->getHorizontalExtent(left, right);
            sum += static_cast<std::size_t>(left ^ right);
        }

        // The composite file, as an effect of the owner's own list.
        auto composite = std::make_unique<ispy::EffectObject>(&level, a);
        {
            XmlDocument effect;
            if (effect.loadFromText("<Effect name=\"composite_file\" path=\"" + compositePath + "\"/>",
                                    "effect.xml"))
                ispy::loadEffects(composite->mEffects, owner, effect.child("Effect"), 3, 4);
        }
        ispy::EffectObject* compositeHolder =
            static_cast<ispy::EffectObject*>(level.addObject(std::move(composite)));
        for (const auto& effect : compositeHolder->mEffects) {
            effect->setOwner(owner);
            effect->start();
        }

        sum += run(level, 30, 0.05f);
        sum += run(level, 3, 1.5f);

        for (ispy::EffectObject* holder : holders)
            for (const auto& effect : holder->mEffects)
                exercise(*effect, owner, holder->currentLayer(), sum);
        for (const auto& effect : compositeHolder->mEffects)
            exercise(*effect, owner, a, sum);
        sum += run(level, 10, 0.1f);

        for (const auto& layer : level.getLayers()) {
            layer->setOffset(7, -2);
            layer->moveBy(-1, 1);
            sum += layer->isIdle() ? 1 : 0;
            layer->stopEffects(true);
        }
        sum += run(level, 5, 0.3f);
        for (const auto& layer : level.getLayers())
            layer->stopEffects(false);
        sum += run(level, 2, 0.01f);
    }
    gSink = sum;
    return 0;
}
