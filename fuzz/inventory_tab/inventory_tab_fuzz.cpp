// Loads the inventory page from the top-level "Inventory" element of arbitrary XML and plays
// it against a small level: three coins of one task, two gems kept in slots of their own, a
// lantern and a key, each with an inventory picture whose size comes from the input. Objects
// are added, hovered, taken, put back, scrolled through, removed and purged, and the page is
// drawn into a small picture after each round. No application exists, so images do not load
// and no cursor is shown.

#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

boost::intrusive_ptr<Kit::MemoryImage> picture(int width, int height) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF804020u);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

struct SampleLevel {
    explicit SampleLevel(std::size_t seed) {
        int size = 1 + static_cast<int>(seed % 97);
        for (const auto& [name, task, single] :
             {std::tuple{"coin1", "gold_coin", false}, std::tuple{"coin2", "gold_coin", false},
              std::tuple{"gem1", "gem", true}, std::tuple{"coin3", "gold_coin", false},
              std::tuple{"gem2", "gem", true}, std::tuple{"lantern", "lantern", false},
              std::tuple{"key", "find_key", false}}) {
            auto object = std::make_unique<ispy::Object>(&level);
            object->setName(name);
            object->taskName = task;
            object->inventory = std::make_unique<ispy::Object::InventoryData>();
            object->inventory->image = picture(size, 1 + (size * 7) % 61);
            object->inventory->cursorImage = object->inventory->image;
            object->inventory->singleSlot = single;
            if (std::string(name) == "key") object->inventory->Tasks.push_back("open_door");
            objects.push_back(level.addObject(std::move(object)));
            size = 1 + (size * 13) % 113;
        }
    }
    ispy::Level level;
    std::vector<ispy::Object*> objects;
};

void draw(C2Inventory& inventory) {
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(96 * 96, 0xFF000000u);
    canvas->SetBits(bits.data(), 96, 96, true);
    Kit::Graphics g(canvas.get());
    inventory.Draw(&g);
}

// The pointer sweeps a grid of points, pressing at some of them.
void sweep(C2Inventory& inventory, int round) {
    for (int y = -30; y < 330; y += 17)
        for (int x = -30; x < 330; x += 19) {
            inventory.MouseMove(x, y);
            if ((x + y + round) % 5 == 0) {
                inventory.MouseDown(x, y, 0, 1);
                inventory.MouseUp(x, y, 0, 1);
            }
        }
    inventory.MouseLeave();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    SampleLevel sample(size);
    C2Inventory inventory;
    inventory.loadFromXml(doc.child("Inventory"));

    for (int round = 0; round < 3; ++round) {
        for (ispy::Object* object : sample.objects)
            inventory.addObject(object);
        sweep(inventory, round);
        for (int i = 0; i < 4; ++i)
            inventory.ButtonPress(i % 2 == 0 ? C2Inventory::kScrollLeftId : C2Inventory::kScrollRightId);
        inventory.UpdateF(1.0f);
        draw(inventory);
        inventory.takeItem(round == 1 ? "coin1" : "gem2");
        inventory.reattachCursorPicture();
        (void)inventory.getFlyTarget(nullptr);
        (void)inventory.IsPointVisible(10, 10);
        for (std::size_t i = 0; i < sample.objects.size(); i += 2)
            (void)inventory.removeObject(
                sample.objects[(i + static_cast<std::size_t>(round)) % sample.objects.size()]);
        inventory.purgeObjects();
        draw(inventory);
        inventory.dropHeldItem();
    }
    for (ispy::Object* object : sample.objects)
        (void)inventory.removeObject(object);
    draw(inventory);
    return 0;
}
