// Loads the task panel from the top-level "Tasks" element of arbitrary XML, and the game's
// message shower from its "SmallHints" element, against a small level built like the sample
// scenes (three coins of one task, a lantern, a key shown as its
// silhouette, a story task and a blocker) and plays it: the filling rule in list or random
// order, finds that count down, complete and strike tasks, a second of strikes and fades, the
// hint mode with the pointer moved and released over a grid of points, and drawing into a
// small picture; the message shower gets messages, requests of every flag and kind, finds of
// its target and hides between updates. No application exists, so images, fonts and particle files do not
// load; the contour picture's size comes from the document.

#include "boards/tb_message_shower.h"
#include "effects/image_graphics.h"
#include "fuzz/reader_probe.h"
#include "game/message_queue.h"
#include "game/xml_document.h"
#include "hidden_object/task_entries.h"
#include "hidden_object/task_shower.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/game_interface_hooks.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

class Handler : public tb_ispy::TaskShowerHintModeHandler {
public:
    bool onTaskPicked(const std::string& taskName, const std::string&, bool) override {
        return (++calls + taskName.size()) % 2 == 0;
    }
    std::size_t calls = 0;
};

class Listener : public Messaging::MessageListener {
public:
    void onMessage(Messaging::Message& message) override {
        total += static_cast<const std::string*>(message.mPayload)->size();
    }
    std::size_t total = 0;
};

struct SampleLevel {
    SampleLevel() {
        for (const char* name : {"coin1", "coin2", "coin3"})
            addClicker(name, "gold_coin");
        addClicker("lantern", "lantern");
        ispy::Object* key = addClicker("key", "find_key");
        key->taskViewType = ispy::Object::kViewContour;
        auto layer = std::make_unique<ispy::Layer>();
        boost::intrusive_ptr<Kit::MemoryImage> picture(new Kit::MemoryImage());
        std::vector<std::uint32_t> bits(12 * 6, 0xFF804020u);
        bits[0] = 0;
        picture->SetBits(bits.data(), 12, 6, true);
        layer->Graphic = new graphic::ImageGraphic(picture);
        key->addLayer(level.addLayer(std::move(layer)));
        for (const auto& [name, story, blocker] :
             {std::tuple{"letter", true, false}, std::tuple{"gate", false, true},
              std::tuple{"lantern", false, false}}) {
            ispy::TaskRecord record;
            record.name = name;
            record.story = story;
            record.blocker = blocker;
            level.getTasks().push_back(record);
        }
    }
    ispy::Object* addClicker(const std::string& name, const std::string& task) {
        auto object = std::make_unique<ispy::Object>(&level);
        object->setName(name);
        object->taskName = task;
        object->hasClicker = true;
        return level.addObject(std::move(object));
    }
    ispy::Level level;
};

// Messages and requests of every flag and kind over 3 s of updates, with the target found and
// hidden between them.
void playMessages(tb::TbMessageShower& shower, ispy::Level& level, std::size_t size) {
    ispy::Object* coin = level.findObject("coin1");
    shower.showMessage(coin, "A coin.");
    shower.showMessage(nullptr, "Nothing there.");
    for (int step = 0; step < 300; ++step) {
        shower.update(0.01f);
        if (step % 37 == 0) {
            SmallHintRequest request;
            request.flags = static_cast<int>((size + static_cast<std::size_t>(step)) % 16);
            request.kind = step % 2 == 0 ? "tooltip" : "smallhint";
            request.target = step % 3 == 0 ? nullptr : coin;
            request.text =
                step % 74 == 0 ? "Same again." : std::string(static_cast<std::size_t>(step % 50), 'w');
            request.time = static_cast<float>(step % 5) * 0.3f;
            request.x = step * 7 - 100;
            request.y = step * 3 - 50;
            request.maxWidth = step % 4 == 0 ? 0 : step;
            shower.showRequest(request);
        }
        if (step == 120) shower.objectGone(coin);
        if (step == 150) shower.setTarget(coin);
        if (step == 200) shower.hideMessage();
    }
    shower.reset();
}

void draw(tb_ispy::TaskShower& panel) {
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(96 * 96, 0xFF000000u);
    canvas->SetBits(bits.data(), 96, 96, true);
    Kit::Graphics g(canvas.get());
    panel.Draw(&g);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    SampleLevel sample;
    Messaging::MessageQueue queue;
    Listener listener;
    queue.subscribe(tb_ispy::TaskShower::kMessageObjectFound, &listener);
    queue.subscribe(tb_ispy::TaskShower::kMessageStrikeDone, &listener);
    Handler handler;
    tb::TbMessageShower messages;
    messages.load(doc.child("SmallHints"));
    playMessages(messages, sample.level, size);

    tb_ispy::TaskShower panel(&sample.level);
    panel.loadPanel(doc);
    panel.setDefaultAlignment(static_cast<int>(size % 4));
    panel.setTasksAddMode(static_cast<int>(size % 3));
    panel.setInterfaceLink(&queue);
    panel.setHintHandler(&handler);
    panel.setMessageShower(&messages);
    panel.prepareTasks();

    const char* finds[] = {"coin1", "lantern", "coin2", "key", "coin3"};
    for (int frame = 0; frame < 240; ++frame) {
        panel.UpdateF(1.0f);
        if (frame % 40 == 5) {
            const int n = frame / 40;
            if (n < 5) (void)panel.objectFound("", sample.level.findObject(finds[n]));
            (void)panel.objectFound(n % 2 == 0 ? "letter" : "gate", nullptr);
            (void)panel.getTargetPoint("lantern", nullptr);
            draw(panel);
        }
        if (frame == 60) panel.setHintMode(true, true);
        if (frame >= 60 && frame < 100)
            for (int y = -20; y < 400; y += 23) {
                panel.MouseMove(frame * 3 % 256, y);
                if (y % 3 == 0) panel.MouseUp(frame * 3 % 256, y, 1, 1);
            }
        if (frame == 100) panel.MouseLeave();
        if (frame == 120) panel.toggleAllTasksActive();
    }
    draw(panel);
    (void)panel.strikeEffectsDone();
    panel.setHintMode(false, true);
    return 0;
}
