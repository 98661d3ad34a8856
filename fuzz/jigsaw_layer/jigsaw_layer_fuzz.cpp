// Reads one input as the "Layer" element of a jigsaw layer (its "class" becomes "jigsaw") and
// loads it through the level's layer creation into a scene like the sample's: a "board" picture
// and four 60 × 60 pieces "piece_1" … "piece_4" (a transparent corner each, so outlines have a
// shape) whose homes form a square at (400, 300) … (460, 360), with shadows "shadow_1" …
// "shadow_4" 5 pixels down and right. The platform's generator is seeded. Then, for a few hundred
// frames of 10 ms: every few frames each piece is hovered, pressed, dragged home (through a point
// taken from the input) and released, with the cursor hook after each button; the hint is asked
// with a new record and with a negative further integer; the layer and the board are drawn every
// ten frames. The level is deleted at the end, which lets the fixed-piece effect go. No
// application exists: sounds do nothing and particle files are not found, giving empty systems.
// The corpus: the sample layer, unknown and duplicated links, pieces naming missing or shared
// layers, a circle of negative radius, classes of other kinds for the area and the effects.

#include "fuzz/reader_probe.h"

#include "effects/image_graphics.h"
#include "game/xml_document.h"
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"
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

constexpr int kTicks = 400;
constexpr int kPieceSize = 60;

void addPicture(ispy::Level& level, const std::string& name, float x, float y, int size,
                std::uint32_t colour) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(size) * size, colour);
    // A transparent top-left corner.
    for (int row = 0; row < size / 4; ++row)
        for (int column = 0; column < size / 4; ++column)
            bits[static_cast<std::size_t>(row) * size + column] = 0;
    image->SetBits(bits.data(), size, size, true);
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    layer->Graphic.reset(new graphic::SharedImageGraphic(image));
    layer->Graphic->setLeftTop(x, y);
    level.addLayer(std::move(layer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool keys = [] {
        ispy::registerSceneKeys();
        jigsaw::registerJigSawLayer();
        return true;
    }();
    (void)keys;
    fuzz::readerEntered();
    XmlDocument document;
    if (!document.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size),
                               "minigames/fuzz_jigsaw.xml"))
        return 0;
    XmlNode node = document.child("Layer");
    if (!node.isValid()) return 0;
    node.setAttribute("class", "jigsaw");

    auto level = std::make_unique<ispy::Level>();
    addPicture(*level, "board", 380, 280, 8, 0xFF404040u);
    const float homes[4][2] = {{400, 300}, {460, 300}, {400, 360}, {460, 360}};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        addPicture(*level, "shadow_" + n, homes[i][0] + 5, homes[i][1] + 5, kPieceSize, 0x60000000u);
        addPicture(*level, "piece_" + n, homes[i][0], homes[i][1], kPieceSize,
                   0xFF000000u | (0x305070u * static_cast<std::uint32_t>(i + 1)));
    }
    platform::SRand(1);
    std::unique_ptr<ispy::Layer> created = level->createLayer(node);
    auto* layer = dynamic_cast<JigSawLayer*>(created.get());
    if (layer == nullptr) return 0;
    level->addLayer(std::move(created));

    // Points from the input's bytes, as drag stops.
    const auto stop = [&](std::size_t k) {
        if (size == 0) return std::pair{0, 0};
        return std::pair{static_cast<int>(data[k % size]) * 4, static_cast<int>(data[(k + 1) % size]) * 3};
    };
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    ispy::Layer* board = level->findLayer("board");
    std::size_t k = 0;
    for (int tick = 0; tick < kTicks && !layer->isFinished(); ++tick) {
        layer->update(0.01f);
        if (tick % 5 == 0) {
            for (std::size_t i = 0; i < layer->pieces().size(); ++i) {
                JigSawLayer::ISpyPiece& piece = *layer->piece(i);
                const Vec2f centre = piece.graphic()->getAbsoluteCenter();
                const int x = static_cast<int>(centre.x);
                const int y = static_cast<int>(centre.y);
                layer->mouseMove(x, y);
                (void)layer->hitTest(x, y);
                (void)layer->mouseDown(x, y, 1);
                (void)layer->afterMouseButton();
                const auto [sx, sy] = stop(k++);
                layer->mouseDrag(sx, sy);
                (void)layer->afterMouseButton();
                // Home: the grab keeps the piece's centre under the point.
                const Vec2f size = piece.getSize();
                const int hx = static_cast<int>(piece.home.x + size.x * 0.5f);
                const int hy = static_cast<int>(piece.home.y + size.y * 0.5f);
                layer->mouseDrag(hx, hy);
                (void)layer->mouseUp(hx, hy, 1);
                (void)layer->afterMouseButton();
            }
            ispy::HintRequest hint;
            (void)layer->getHint(hint);
            ispy::HintRequest refused;
            refused.mExtra = -1;
            (void)layer->getHint(refused);
        }
        if (tick % 10 == 0) {
            layer->draw(&g);
            if (board != nullptr) board->draw(&g);
        }
    }
    return 0;
}
