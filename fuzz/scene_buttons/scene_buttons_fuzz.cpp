// Reads one input as the children of a "Buttons" element through ISpyButtonContainer::loadButtons
// against a fixture level built here: the looks "a", "a_hover", "a_pressed", "a_off" at (0, 0)
// and "b" at (100, 0), each 40 × 20 and opaque, and the close-up "drawer" with its own look "c"
// at (200, 0). Then the pointer moves over points taken from the input, every button is
// pressed and released with either kind, disabled and enabled again, and given a caption; the
// container and the level are destroyed. No application exists: sounds, cursors and fonts do
// nothing.

#include "fuzz/reader_probe.h"

#include "effects/image_graphics.h"
#include "framework/widgets/button_listener.h"
#include "game/xml_document.h"
#include "hidden_object/ispy_button.h"
#include "render/images/memory_image.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/scene_keys.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

class CountingListener : public Kit::ButtonListener {
public:
    void ButtonPress(int id) override { sum += static_cast<unsigned>(id); }
    void ButtonDepress(int id) override { sum ^= static_cast<unsigned>(id); }
    unsigned sum = 0;
};

void addLook(ispy::Level& level, const char* name, int x) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(40, 20);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < 40 * 20; ++i)
        bits[i] = 0xFF808080u;
    image->BitsChanged();
    auto layer = std::make_unique<ispy::Layer>();
    layer->mName = name;
    layer->Graphic.reset(new graphic::SharedImageGraphic(image));
    layer->Graphic->setLeftTop(static_cast<float>(x), 0.0f);
    level.addLayer(std::move(layer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool keys = [] {
        ispy::registerSceneKeys();
        return true;
    }();
    (void)keys;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlDocument document;
    fuzz::readerEntered();
    if (!document.loadFromText("<Buttons>" + std::string(text) + "</Buttons>", "levels/fuzz_buttons.xml"))
        return 0;

    auto level = std::make_unique<ispy::Level>();
    for (const char* name : {"a", "a_hover", "a_pressed", "a_off"})
        addLook(*level, name, 0);
    addLook(*level, "b", 100);
    auto drawer = std::make_unique<ispy::EmbeddedISpy>();
    drawer->mName = "drawer";
    addLook(*drawer, "c", 200);
    level->addSublocation(std::move(drawer));

    CountingListener listener;
    {
        ISpyButtonContainer container;
        container.loadButtons(document.child("Buttons"), "Button", level.get(), &listener);
        const int px = size > 0 ? static_cast<int>(data[0]) - 20 : 10;
        const int py = size > 1 ? static_cast<int>(data[1] % 40) - 10 : 10;
        for (const auto& [x, y] :
             {std::pair{px, py}, std::pair{10, 10}, std::pair{110, 5}, std::pair{210, 5}}) {
            (void)container.containerMouseMove(x, y);
            if (ISpyButton* button = container.buttonAt(x, y)) {
                button->mouseDown(x, y, 1);
                (void)container.containerMouseMove(x + 1, y);
                button->mouseUp(x, y, 1);
                button->mouseDown(x, y, -1);
                button->mouseUp(x, y, 1);
            }
        }
        for (int id = -1; id < 16; ++id) {
            if (ISpyButton* button = container.findButton(id)) {
                button->setDisabled(true);
                button->mouseDown(10, 10, 3);
                button->mouseUp(10, 10, -1);
                button->setDisabled(false);
                button->setText(std::string(text.substr(0, 16)));
                (void)button->getText();
                button->mouseLeave();
                button->resetLayers();
            }
        }
    }
    level.reset();
    return 0;
}
