// Loads the in-game interface's widgets from the top-level elements of arbitrary XML, one
// reader per element kind in the table below: "HintButton" and "SkipButton" into the
// recharging buttons (then reset, restarted, given elapsed times from the element, updated,
// hovered, pressed and drawn), "Objectives" into the objectives page (goal texts set, faded and
// drawn), "HintEffects" into the hint effects and "ShowObjectAnimHint" into the blink
// settings. No application exists, so images and fonts do not load and the recharge's gate
// stays shut; elements that name files are read from the working folder when they exist.

#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

struct Canvas {
    Canvas() {
        std::vector<std::uint32_t> bits(64 * 64, 0xFF000000u);
        image.SetBits(bits.data(), 64, 64, true);
    }
    Kit::MemoryImage image;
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

void readHintButton(const XmlDocument&, const XmlNode& node) {
    HintButton button;
    button.loadFromXml(node, nullptr);
    exerciseRecharge(button, button, node);
    (void)button.IsPointVisible(3, 3);
}

void readSkipButton(const XmlDocument&, const XmlNode& node) {
    RechargeSkipButton button(nullptr);
    button.loadFromXml(node);
    button.SetVisible(true);
    exerciseRecharge(button, button, node);
    button.onRecharged();
    for (int i = 0; i < 5; ++i)
        button.UpdateF(10.0f);
    drawWidget(button);
}

void readObjectives(const XmlDocument& document, const XmlNode& node) {
    Objectives page;
    page.loadFromXml(document);
    page.setGoalText(node.getString("goal"));
    page.setGoalText("a second goal text");
    page.setGoalText("a second goal text");
    for (int i = 0; i < 30; ++i) {
        page.UpdateF(5.0f);
        drawWidget(page);
    }
    (void)page.IsPointVisible(1, 1);
}

void readHintEffects(const XmlDocument& document, const XmlNode&) {
    HintEffects effects;
    effects.loadFromXml(document);
    effects.mGraphic1.reset(
        new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper(effects.mParticlesToObject))));
    effects.mState1 = HintEffects::kRunning;
    for (int i = 0; i < 20; ++i)
        effects.update(0.05f);
    if (effects.mFlaskPath) (void)effects.mFlaskPath->pointAt(effects.mManaOffsetPerSecond);
}

void readBlinkSettings(const XmlDocument& document, const XmlNode&) {
    loadHintBlinkSettings("ShowObjectAnimHint", document);
    hintBlinkSettings() = HintBlinkSettings{};
}

// One line per element kind.
struct ElementKind {
    const char* element;
    void (*read)(const XmlDocument& document, const XmlNode& node);
};
constexpr ElementKind kKinds[] = {
    {"HintButton", readHintButton},
    {"SkipButton", readSkipButton},
    {"Objectives", readObjectives},
    {"HintEffects", readHintEffects},
    {"ShowObjectAnimHint", readBlinkSettings},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    for (const ElementKind& kind : kKinds)
        for (XmlNode node = doc.child(kind.element); node.isValid(); node.next())
            kind.read(doc, node);
    return 0;
}
