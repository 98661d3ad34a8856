// Loads interface widgets from the top-level elements of arbitrary XML: "tooltip" into a
// tooltip holder (then a bubble shown, typed, moved and hidden), "Button" into the game's
// button, "MenuButton" and "Desc" into four-state buttons, "Tab" into a tab page with its
// header, "SmallHints" into the small-hint container, "Texts", "Decal", "Sounds" and
// "ok_button" into a menu widget (slid in and out), "Sequence" into the dialog player (with
// the cast of "Characters"; the tutorial player has a harness of its own); each widget is drawn
// into a small image, clicked and updated. No application exists, so images and fonts do not load; elements
// that name files are read from the working folder when they exist.

#include "boards/c2_tooltip_holder.h"
#include "boards/common_menu_widget.h"
#include "boards/four_state_button_container.h"
#include "boards/small_hint_shower.h"
#include "boards/tabs.h"
#include "boards/tb_button.h"
#include "boards/tooltip_holder.h"
#include "effects/four_state_button_factory.h"
#include "fuzz/reader_probe.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "story/dialogs/dialog_sequence.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Points for the hit tests: corners, a negative coordinate, and a last pair at the two ends of the
// int range, which meets any arithmetic a test does on its coordinates.
constexpr int kPoints[][2] = {{0, 0}, {5, 5}, {-3, 7}, {47, 47}, {100, 100}, {2147483647, -2147483647}};

struct Canvas {
    Canvas() {
        std::vector<std::uint32_t> bits(64 * 64, 0xFF000000u);
        image.SetBits(bits.data(), 64, 64, true);
    }
    Kit::MemoryImage image;
};

// Each call draws into a fresh canvas, so nothing from an earlier draw carries over. The canvas is
// declared before the graphics object because that one holds a pointer to its image.
void drawWidget(Kit::Widget& widget) {
    Canvas canvas;
    Kit::Graphics g(&canvas.image);
    widget.Draw(&g);
}

// A template, so that both holder classes get the same calls without sharing a base here. Sizes,
// positions and side come from the element as written, so negative, huge or absent values reach
// the holder. The holder outlives the local parent the tips are given, so they are all hidden
// before the return.
template <class Holder> void exerciseHolder(Holder& holder, const XmlNode& element) {
    Kit::Widget parent;
    parent.Resize(0, 0, 1024, 768);
    const std::string text = element.getString("text");
    holder.showTip(element.getInt("w"), element.getInt("h"), element.getInt("x"), element.getInt("y"),
                   element.getString("side"), text, &parent, element.getBool("cont"), nullptr, 3);
    holder.showFollowingTip(element.getInt("w"), element.getInt("h"), 4, 5, element.getString("side"), text,
                            &parent, true);
    // The tips' widgets are used here, before the calls below remove or hide them. A tip may lack
    // its frame or its arrow, and a null one is skipped.
    for (const ToolTipRequest& tip : holder.tips())
        for (Kit::Widget* widget : {tip.frame, tip.arrow})
            if (widget != nullptr) {
                widget->Update();
                drawWidget(*widget);
                widget->MouseDown(1, 1, 1);
            }
    (void)holder.isTyping();
    holder.finishTyping();
    holder.moveTip(3, 7, -9);
    holder.removeTipWidgets(0);
    holder.hideTip(0);
    holder.hideAllTips(true);
}

// One element feeds three holder classes. The load results are dropped, so tips are shown even
// when the parameters did not load.
void readTooltip(const XmlDocument& doc, const XmlNode& element) {
    ToolTipHolder holder;
    (void)holder.loadParams(doc, element);
    exerciseHolder(holder, element);
    SelectItemTooltipHolder selectItem;
    (void)selectItem.loadParamsFromElement(element);
    exerciseHolder(selectItem, element);
    Kit::Widget parent;
    tb::C2ToolTipHolder game(&parent);
    (void)game.loadParamsFromElement(element);
    game.requestTip(element.getString("text"), Kit::Point(element.getInt("x"), element.getInt("y")),
                    element.getInt("w"), element.getString("side"));
    // Time passes once before the hide request and once after it, so the bubble is updated both as
    // shown and as about to go.
    game.updateTips(1.5f);
    game.hideSoon();
    game.updateTips(0.5f);
}

// The updates run between press and release, so the button is drawn while held down; it is
// disabled only after the release and then drawn again.
void readButton(const XmlNode& element) {
    TbButton button(1, nullptr);
    button.loadFromXml(element);
    for (const auto& p : kPoints)
        (void)button.IsPointVisible(p[0], p[1]);
    button.MouseEnter();
    button.MouseMove(2, 2);
    button.MouseDown(2, 2, 1);
    for (int i = 0; i < 5; ++i)
        button.UpdateF(1.0f);
    drawWidget(button);
    button.MouseUp(2, 2, 1);
    button.MouseLeave();
    button.SetDisabled(true);
    drawWidget(button);
}

// Builds the button along both routes: straight from the element, and through a description read
// from the same element. The second is disabled before drawing, so both looks are covered.
void readFourState(const XmlNode& element) {
    std::unique_ptr<FourStateButton> button(createFourStateButtonFromXml(element, nullptr));
    button->Update();
    drawWidget(*button);
    FourStateButtonDesc desc;
    readFourStateButtonDesc(element, desc);
    std::unique_ptr<FourStateButton> fromDesc(createFourStateButtonFromDesc(desc, 2, nullptr));
    fromDesc->SetDisabled(true);
    drawWidget(*fromDesc);
}

void readTab(const XmlNode& element) {
    Tab tab;
    tab.loadFromXml(element);
    for (const auto& p : kPoints)
        (void)tab.IsPointVisible(p[0], p[1]);
    drawWidget(tab);
    TabButton* header = tab.button();
    // A tab can come without a header; the rest needs one, so it ends here.
    if (header == nullptr) return;
    TabControl control;
    control.addTab(header);
    header->startBlink();
    for (int i = 0; i < 30; ++i)
        header->UpdateF(1.0f);
    for (const auto& p : kPoints)
        (void)header->IsPointVisible(p[0], p[1]);
    drawWidget(*header);
    header->MouseDown(1, 1, 1);
    control.removeTab(header);
    // The same press as before the removal, now with the header no longer in the control.
    header->MouseDown(1, 1, 1);
}

void readSmallHints(const XmlNode& element) {
    tb::SmallHintContainer container;
    (void)container.loadFromElement(element);
    ispy::SmallHintShower* shower = container.getShower();
    if (shower == nullptr) return;
    shower->showMessage(element.getString("text"));
    // No update separates the two messages, so the second arrives before the first has had any
    // time.
    shower->showMessage("a message for the band");
    Canvas canvas;
    Kit::Graphics g(&canvas.image);
    for (int i = 0; i < 40; ++i) {
        container.update(0.05f);
        // Over the 40 rounds x runs from 0 to 39 * 13 = 507, so the modulo never wraps, and y runs
        // from -10 to 29, starting above the top edge.
        container.draw(&g);
        (void)container.clickTest(i * 13 % 1024, i % 40 - 10);
    }
    container.hide();
    shower->reset();
    (void)wrapTextLines(nullptr, element.getString("text"), element.getInt("w"));
}

// Takes every "Texts" element but only the first "Decal" and "Sounds". It runs for each document
// that parses, so absent elements reach the loaders as invalid nodes.
void readMenu(const XmlDocument& doc) {
    CommonMenuWidget menu(nullptr);
    menu.Resize(0, 0, 64, 64);
    for (XmlNode node = doc.child("Texts"); node.isValid(); node.next())
        menu.loadLabels(node);
    menu.loadDecorImages(doc.child("Decal"));
    menu.readSounds(doc.child("Sounds"));
    Kit::Point position;
    std::unique_ptr<FourStateButton> button(
        menu.createButtonFromXml("BUTTON_YES", doc, 0, "ok_button", position));
    Canvas canvas;
    Kit::Graphics g(&canvas.image);
    for (int i = 0; i < 60; ++i) {
        // The menu gets 20 updates before it is told to disappear and 40 from then on, and is
        // drawn after each one.
        if (i == 20) menu.startDisappear();
        menu.Update();
        menu.placeScaled(button.get(), position.mX, position.mY);
        menu.drawDecor(&g, 0, 0);
    }
}

// The cast is loaded before the sequences. Each dialog is loaded by name, then started by index
// and given three updates, each followed by a click; the next one starts whether or not it has
// ended.
void readSequences(const XmlDocument& doc) {
    DialogSequence dialogs;
    dialogs.loadCharacters(doc.child("Characters"));
    for (XmlNode node = doc.child("Sequence"); node.isValid(); node.next()) {
        dialogs.loadSequence(node);
    }
    Kit::Widget parent;
    ToolTipSequenceHandler handler;
    for (int i = 0; i < dialogs.dialogCount(); ++i) {
        (void)dialogs.loadDialog(dialogs.dialogName(i));
        dialogs.startDialog(&parent, i, &handler, true, false);
        for (int tick = 0; tick < 3; ++tick) {
            dialogs.Update();
            dialogs.MouseDown(10, 10, 0, 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument doc;
    // The input has no terminating zero, so its length is passed along.
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    for (XmlNode node = doc.child("tooltip"); node.isValid(); node.next())
        readTooltip(doc, node);
    for (XmlNode node = doc.child("Button"); node.isValid(); node.next())
        readButton(node);
    for (XmlNode node = doc.child("MenuButton"); node.isValid(); node.next())
        readFourState(node);
    for (XmlNode node = doc.child("Desc"); node.isValid(); node.next())
        readFourState(node);
    for (XmlNode node = doc.child("Tab"); node.isValid(); node.next())
        readTab(node);
    for (XmlNode node = doc.child("SmallHints"); node.isValid(); node.next())
        readSmallHints(node);
    // Unlike the readers above, which run once per element, these two search the document
    // themselves and run once.
    readMenu(doc);
    readSequences(doc);
    return 0;
}
