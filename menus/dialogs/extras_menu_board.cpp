/*
 * Shows a box whose button count, labels and targets come from a data file. The constructor fills
 * three vectors in step (buttons, positions, url keys), so a button's index is also its id, and
 * ButtonDepress uses that id to find the key. Resize places the buttons from the stored positions,
 * and joining or leaving the manager adds or takes out the buttons along with the box. A press
 * either starts the slide-out or looks its key up in the configuration file at that moment.
 */
#include "menus/dialogs/extras_menu_board.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/dialog_text.h"
#include "render/graphics/graphics.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// Counts the direct children of the root whatever their names, nested elements excluded, as an
// upper bound for the button loop.
int topLevelElementCount(const XmlDocument& doc) {
    int count = 0;
    for (TiXmlElement* element = doc.root().FirstChildElement().ToElement(); element != nullptr;
         element = element->NextSiblingElement())
        ++count;
    return count;
}

// The address as it goes into the log: control characters shown as '?' so a line from the data
// stays one line, and at most 200 bytes.
std::string loggable(const std::string& address) {
    std::string shown = address.substr(0, 200);
    // The bytes are compared as unsigned: where char is signed, those from 0x80 up would be
    // negative, fall below 0x20 and turn accented letters into '?'.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    // An address of 250 bytes becomes its first 200 plus "...", while one of exactly 200 gets no
    // dots.
    if (address.size() > shown.size()) shown += "...";
    return shown;
}

} // namespace

ExtrasMenuBoard::ExtrasMenuBoard(BaseApp* app, const std::string& path) : CommonMenuWidget(app) {
    mHasTransparencies = true;
    ownItself();
    const XmlDocument doc(path);
    if (doc.isLoaded()) {
        loadBackground(doc);
        // In a file with 7 top-level elements, a "buttons" of 50 gives 7 and one of -2 gives 0, so
        // a wild number cannot make the loop run long.
        const int count = std::clamp(doc.child("Count").getInt("buttons"), 0, topLevelElementCount(doc));
        for (int i = 0; i < count; ++i) {
            const std::string element = "button_" + std::to_string(i);
            const XmlNode node = doc.child(element);
            Kit::Point position;
            std::unique_ptr<FourStateButton> button(
                createButtonFromXml(node.getString("text"), doc, i, element, position));
            // A null button is stored as well: skipping it would shift later entries away from
            // their ids and pair a press with another button's key.
            mButtons.push_back(std::move(button));
            mButtonPositions.push_back(position);
            mUrlKeys.emplace_back(node.getString("url"));
        }
        const XmlNode particles = doc.child("Particles");
        if (particles.isValid()) {
            mParticles.reset(new ParticlesWrapper(particles.getString("path")));
            // The file's coordinates are centred on the screen.
            mParticles->moveByHalfScreen();
            mParticles->restart();
        }
        loadDecorImages(doc.child("Decal"));
        loadLabels(doc.child("Texts"));
    } else {
        logDialogProblem(boards::orRunningApp(app), "Extras menu file not loaded: " + path);
    }
    boards::playSound("pause");
}

ExtrasMenuBoard::~ExtrasMenuBoard() = default;

FourStateButton* ExtrasMenuBoard::button(int index) const {
    return index >= 0 && index < buttonCount() ? mButtons[static_cast<std::size_t>(index)].get() : nullptr;
}

std::string ExtrasMenuBoard::addressOf(const std::string& configPath, const std::string& key) {
    if (key.empty()) return {};
    const XmlDocument config(configPath);
    return config.child(key).getString("url");
}

void ExtrasMenuBoard::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    for (auto& button : mButtons)
        if (button) manager->AddWidget(button.get());
    // Must be read before SetFocus, or the box would remember itself as the widget to give the
    // focus back to.
    previousFocus = manager->mFocusWidget;
    manager->SetFocus(this);
}

void ExtrasMenuBoard::RemovedFromManager(Kit::WidgetManager* manager) {
    // The buttons belong to this box and the tree holds plain pointers to them, so they leave the
    // tree before the box can be deleted. A button without a parent was not added and is skipped.
    for (auto& button : mButtons)
        if (button && button->mParent != nullptr) button->mParent->RemoveWidget(button.get());
    CommonMenuWidget::RemovedFromManager(manager);
}

void ExtrasMenuBoard::Update() {
    CommonMenuWidget::Update();
    if (mParticles) mParticles->update(Kit::kTickSeconds);
}

void ExtrasMenuBoard::Draw(Kit::Graphics* g) {
    drawBackdrop(g);
    if (mParticles) mParticles->draw(g);
    // Only the decor follows the slide; the particles above are drawn without an offset.
    const Kit::Point origin = slidPosition(0, 0);
    drawDecor(g, origin.mX, origin.mY);
}

void ExtrasMenuBoard::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        placeScaled(mButtons[i].get(), mButtonPositions[i].mX, mButtonPositions[i].mY);
}

void ExtrasMenuBoard::ButtonDepress(int id) {
    // Sliding out counts too: a second press in the closing tick must not close twice.
    if (isAppearing() || isDisappearing() || id < 0 || id >= buttonCount()) return;
    const std::string& key = mUrlKeys[static_cast<std::size_t>(id)];
    if (key.empty()) {
        startDisappear();
        return;
    }
    const std::string address = addressOf(kConfigPath, key);
    // A key that names no address leaves the box open and does nothing.
    if (address.empty()) return;
    BaseApp* game = boards::orRunningApp(mApp);
    if (game == nullptr) return;
    if (!game->OpenURL(address, false))
        logDialogProblem(game, "Extras address refused: " + loggable(address));
}
