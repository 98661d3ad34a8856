// Reads one input as the "Layer" element of a mahjong layer (a class other than "mahjong_turn"
// becomes "mahjong") and loads it through the level's layer creation against a level holding the
// sample level's picture layers: "kind1" … "kind4" with their "_locked", "_selected", "_depth",
// "_loc_depth" and "_sel_depth" looks and "tile_shadow", as opaque memory images of the sample's
// sizes. Then every field is played with a fixed seed: the deal is waited out, every free tile is
// clicked (which matches every free pair it can), a hint is asked, and the clock runs on until
// the layer is done or a bound is reached; the frame is drawn now and then. No application
// exists: sounds do nothing and particle files that are not found give empty systems. The corpus
// holds the sample's layer and fixture layouts: a dead-end field for each "fail_action", the turn
// variant, a layout with tiles outside the grid, past the kinds and over taken cells, a layer
// without "Item"s and one without "Field"s.

#include "fuzz/reader_probe.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "minigames/tiles/mahjong/mahjong_layer.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Enough ticks of 10 ms for two dealt fields of many tiles with their bursts.
constexpr int kTicks = 1500;

void addLook(ispy::Level& level, const std::string& name, int width, int height, std::uint32_t colour) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = colour;
    image->BitsChanged();
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    layer->Graphic.reset(new graphic::SharedImageGraphic(image));
    level.addLayer(std::move(layer));
}

// Every free, shown tile of the current field.
std::vector<mahjong::MahjongTile*> freeTiles(const mahjong::MahjongLayer& layer) {
    std::vector<mahjong::MahjongTile*> free;
    for (const auto& depth : layer.getCurrentField().depthLayers)
        for (const auto& tile : depth->tiles)
            if (tile->isFree() && (tile->tileFlags & mahjong::MahjongTile::kHidden) == 0)
                free.push_back(tile.get());
    return free;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool keys = [] {
        ispy::registerSceneKeys();
        mahjong::registerMahjongLayers();
        return true;
    }();
    (void)keys;
    fuzz::readerEntered();
    XmlDocument document;
    if (!document.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size),
                               "minigames/fuzz_mahjong.xml"))
        return 0;
    XmlNode node = document.child("Layer");
    if (!node.isValid()) return 0;
    // Only the two mahjong classes: any other would make some other layer.
    node.setAttribute("class",
                      std::string(node.getString("class")) == "mahjong_turn" ? "mahjong_turn" : "mahjong");

    auto level = std::make_unique<ispy::Level>();
    for (int k = 1; k <= 4; ++k) {
        const std::string kind = "kind" + std::to_string(k);
        const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(0x402010 * k);
        addLook(*level, kind, 80, 104, colour);
        addLook(*level, kind + "_locked", 80, 104, colour & 0xFF7F7F7Fu);
        addLook(*level, kind + "_selected", 80, 104, colour | 0xFF808000u);
        for (const char* edge : {"_depth", "_loc_depth", "_sel_depth"})
            addLook(*level, kind + edge, 86, 110, 0xFFC0B090u);
    }
    addLook(*level, "tile_shadow", 92, 116, 0x59000000u);
    std::unique_ptr<ispy::Layer> created = level->createLayer(node);
    auto* layer = dynamic_cast<mahjong::MahjongLayer*>(created.get());
    if (layer == nullptr) return 0;
    layer->setName("mahjong");
    level->addLayer(std::move(created));

    platform::SRand(1);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    ispy::HintRequest hint;
    for (int tick = 0; tick < kTicks && !layer->isFinished(); ++tick) {
        layer->update(0.01f);
        if (!layer->isBusy() && layer->getState() == mahjong::MahjongLayer::kPlaying && tick % 7 == 0) {
            // Every free tile in turn; a match removes tiles, so the list is read again each time.
            for (std::size_t i = 0;; ++i) {
                const std::vector<mahjong::MahjongTile*> free = freeTiles(*layer);
                if (i >= free.size()) break;
                const int x = free[i]->x + free[i]->width / 2;
                const int y = free[i]->y + free[i]->height / 2;
                if (layer->hitTest(x, y)) (void)layer->mouseDown(x, y, 1);
                (void)layer->mouseUp(x, y, 1);
                (void)layer->afterMouseButton();
            }
            hint = ispy::HintRequest();
            (void)layer->getHint(hint);
        }
        if (tick % 50 == 0) layer->draw(&g);
    }
    (void)layer->isFailed();
    return 0;
}
