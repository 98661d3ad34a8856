// Loads the in-game interface's widgets from the top-level elements of arbitrary XML, one
// reader per element kind in the table below: "HintButton" and "SkipButton" into the
// recharging buttons (then reset, restarted, given elapsed times from the element, updated,
// hovered, pressed and drawn), "Objectives" into the objectives page (goal texts set, faded and
// drawn), "HintEffects" into the hint effects, "ShowObjectAnimHint" into the blink settings,
// "CellPhone" into the phone (the document's "CellPhoneCall" elements played on it: ringing
// with its waves, the answer button's blink, answering, connecting, stopping, a call started
// over a running one, the point test over a grid, drawing) and "Inventory" into the inventory
// page (objects of a small level added, grouped, hovered, taken, put back, scrolled through,
// removed, purged and drawn). No application exists, so images and fonts do not load, the
// recharge's gate stays shut and no cursor is shown; elements that name files are read from
// the working folder when they exist.

#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "fuzz/reader_probe.h"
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
#include <tuple>
#include <vector>

namespace {

struct Canvas {
    Canvas() {
        std::vector<std::uint32_t> bits(96 * 96, 0xFF000000u);
        image.SetBits(bits.data(), 96, 96, true);
    }
    Kit::MemoryImage image;
};

// What every reader gets: the whole document and the input's size (a seed for sizes and
// delays).
struct Input {
    const XmlDocument& document;
    std::size_t size;
};

void drawWidget(Kit::Widget& widget) {
    Canvas canvas;
    Kit::Graphics g(&canvas.image);
    widget.Draw(&g);
}

// The timer's operations with values from the element ("elapsed", "remaining", "restart").
void exerciseRecharge(Kit::Widget& widget, BaseRechargingButton& timer, const XmlNode& node) {
    for (int round = 0; round < 2; ++round) {
        timer.resetRecharge();
        drawWidget(widget);
        timer.setElapsed(node.getFloat("elapsed"));
        drawWidget(widget);
        timer.restartWithRemaining(node.getFloat("remaining"));
        drawWidget(widget);
        timer.restart(node.getFloat("restart"), node.getFloat("elapsed") * 0.5f);
        for (int i = 0; i < 5; ++i)
            widget.UpdateF(100.0f);
        widget.MouseEnter();
        widget.MouseMove(2, 2);
        widget.MouseDown(2, 2, 1);
        drawWidget(widget);
        widget.MouseUp(2, 2, 1);
        widget.MouseLeave();
        timer.finishRecharge();
        drawWidget(widget);
        (void)timer.getBottomCentre();
        timer.setRechargeTime(-node.getFloat("time"));
    }
}

void readHintButton(const Input&, const XmlNode& node) {
    HintButton button;
    button.loadFromXml(node, nullptr);
    exerciseRecharge(button, button, node);
    (void)button.IsPointVisible(3, 3);
}

void readSkipButton(const Input&, const XmlNode& node) {
    RechargeSkipButton button(nullptr);
    button.loadFromXml(node);
    button.SetVisible(true);
    exerciseRecharge(button, button, node);
    button.onRecharged();
    for (int i = 0; i < 5; ++i)
        button.UpdateF(10.0f);
    drawWidget(button);
}

void readObjectives(const Input& input, const XmlNode& node) {
    Objectives page;
    page.loadFromXml(input.document);
    page.setGoalText(node.getString("goal"));
    page.setGoalText("a second goal text");
    page.setGoalText("a second goal text");
    for (int i = 0; i < 30; ++i) {
        page.UpdateF(5.0f);
        drawWidget(page);
    }
    (void)page.IsPointVisible(1, 1);
}

void readHintEffects(const Input& input, const XmlNode&) {
    HintEffects effects;
    effects.loadFromXml(input.document);
    effects.mGraphic1.reset(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper(effects.mParticlesToObject))));
    effects.mState1 = HintEffects::kRunning;
    for (int i = 0; i < 20; ++i)
        effects.update(0.05f);
    if (effects.mFlaskPath) (void)effects.mFlaskPath->pointAt(effects.mManaOffsetPerSecond);
}

void readBlinkSettings(const Input& input, const XmlNode&) {
    loadHintBlinkSettings("ShowObjectAnimHint", input.document);
    hintBlinkSettings() = HintBlinkSettings{};
}

// --- the cell phone ----------------------------------------------------------------------------

void drawPhone(CellPhone& phone) {
    Canvas canvas;
    Kit::Graphics g(&canvas.image);
    phone.Draw(&g);
    phone.drawOnTop(&g);
    phone.drawWaves(&g);
    if (CellPhoneAnswerButton* button = phone.answerButton()) button->Draw(&g);
}

// The phone reads the document's first "CellPhone" (as the interface does), played over a small
// level whose flags and objects the calls name.
void readCellPhone(const Input& input, const XmlNode&) {
    const XmlDocument& doc = input.document;
    ispy::Level level;
    level.getFlags().setFlags("door_open");
    for (const char* name : {"drawer", "door"}) {
        auto object = std::make_unique<ispy::Object>(&level);
        object->setName(name);
        level.addObject(std::move(object));
    }

    CellPhone phone;
    phone.loadFromXml(doc);
    phone.setLevel(&level);
    phone.createPetView(doc, static_cast<int>(input.size % 3));
    for (XmlNode node = doc.child("CellPhoneCall"); node.isValid(); node.next()) {
        auto call = std::make_unique<CellPhoneCall>();
        CellPhoneCall::loadFromXml(node, *call);
        call->delay = static_cast<float>(input.size % 5) * 0.1f;
        phone.addCall(std::move(call));
    }
    phone.queueDialogCall("Talk", L"Mira", 0.2f);

    for (int frame = 0; frame < 400; ++frame) {
        phone.UpdateF(frame % 7 == 0 ? 3.5f : 1.0f);
        if (CellPhoneAnswerButton* button = phone.answerButton()) {
            button->UpdateF(1.0f);
            if (frame == 150) button->SetDisabled(true);
            if (frame == 170) button->SetDisabled(false);
        }
        if (frame % 60 == 30) phone.ButtonPress(CellPhoneAnswerButton::kId);
        if (frame % 60 == 50) phone.stopCall();
        if (frame == 200) {
            auto over = std::make_unique<CellPhoneCall>();
            over->objToClickInTheEnd = "drawer";
            phone.startCall(std::move(over));
            auto again = std::make_unique<CellPhoneCall>();
            again->callerImagePath = "no/such";
            phone.startCall(std::move(again));
        }
        if (frame % 80 == 10) drawPhone(phone);
    }
    for (int y = -8; y < 260; y += 13)
        for (int x = -8; x < 260; x += 13)
            (void)phone.IsPointVisible(x, y);
    phone.MouseEnter();
    phone.MouseMove(3, 4);
    phone.MouseUp(3, 4, 0, 1);
    phone.MouseLeave();
    (void)phone.getTooltipAnchor();
    drawPhone(phone);
}

// --- the inventory page ------------------------------------------------------------------------

boost::intrusive_ptr<Kit::MemoryImage> picture(int width, int height) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF804020u);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

// Three coins of one task, two gems kept in slots of their own, a lantern and a key, each with
// an inventory picture whose size comes from the seed.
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

void readInventory(const Input& input, const XmlNode& node) {
    SampleLevel sample(input.size);
    C2Inventory inventory;
    inventory.loadFromXml(node);

    for (int round = 0; round < 3; ++round) {
        for (ispy::Object* object : sample.objects)
            inventory.addObject(object);
        sweep(inventory, round);
        for (int i = 0; i < 4; ++i)
            inventory.ButtonPress(i % 2 == 0 ? C2Inventory::kScrollLeftId : C2Inventory::kScrollRightId);
        inventory.UpdateF(1.0f);
        drawWidget(inventory);
        inventory.takeItem(round == 1 ? "coin1" : "gem2");
        inventory.reattachCursorPicture();
        (void)inventory.getFlyTarget(nullptr);
        (void)inventory.IsPointVisible(10, 10);
        for (std::size_t i = 0; i < sample.objects.size(); i += 2)
            (void)inventory.removeObject(
                sample.objects[(i + static_cast<std::size_t>(round)) % sample.objects.size()]);
        inventory.purgeObjects();
        drawWidget(inventory);
        inventory.dropHeldItem();
    }
    for (ispy::Object* object : sample.objects)
        (void)inventory.removeObject(object);
    drawWidget(inventory);
}

// One line per element kind. A reader that takes the whole document runs once, whatever the
// number of its elements.
struct ElementKind {
    const char* element;
    void (*read)(const Input& input, const XmlNode& node);
    bool once = false;
};
constexpr ElementKind kKinds[] = {
    {"HintButton", readHintButton},
    {"SkipButton", readSkipButton},
    {"Objectives", readObjectives},
    {"HintEffects", readHintEffects},
    {"ShowObjectAnimHint", readBlinkSettings},
    {"CellPhone", readCellPhone, true},
    {"Inventory", readInventory},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    const Input input{doc, size};
    for (const ElementKind& kind : kKinds)
        for (XmlNode node = doc.child(kind.element); node.isValid(); node.next()) {
            kind.read(input, node);
            if (kind.once) break;
        }
    return 0;
}
