// The laboratory's pet inventories: one C2Inventory tab per category (food, games, medicine),
// read from the level's "TamaInv" elements, and the interface commands and tab names that
// address them.

#include "pet/tg_feeding_view.h"

#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface.h"
#include "pet/tg_item.h"

namespace TamagotchiStuff {

namespace {

struct CategoryName {
    const char* type;
    const char* tab;
    const char* command;
    int category;
};

// The inventory types in the order an item's wish is tested against them.
constexpr CategoryName kCategories[] = {
    {"hunger", "food", "takeFoodItem=", 0},
    {"health", "health", "takeHealthItem=", 2},
    {"play", "game", "takeGameItem=", 1},
};

// A pet inventory: a drag from one of its entries let go over the scene gives the item to the
// pet under the pointer. The release goes to the inventory, which took the press, so the board
// hears of it here.
class PetInventory : public C2Inventory {
public:
    explicit PetInventory(TgFeedingView& board) : mBoard(board) {}
    using C2Inventory::MouseUp;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override {
        const bool draggedOut = getHeldObject() != nullptr && !mIsOver && buttonIndex == 0;
        C2Inventory::MouseUp(x, y, buttonIndex, clickCount);
        // The inventory is the board's child: its position turns its point into the board's.
        if (draggedOut && mParent == &mBoard) (void)mBoard.dropHeldItemOnPet(x + mX, y + mY);
    }

private:
    TgFeedingView& mBoard;
};

} // namespace

int TgFeedingView::categoryOf(const std::string& type) {
    for (const CategoryName& entry : kCategories)
        if (type == entry.type) return entry.category;
    return -1;
}

C2Inventory* TgFeedingView::petInventory(int category) const {
    const auto found = mPetInventories.find(category);
    return found != mPetInventories.end() ? found->second.get() : nullptr;
}

void TgFeedingView::readPetInventories(const XmlDocument& meta) {
    ispy::Interface* scene = getInterface();
    for (XmlNode node = meta.child("TamaInv"); node.isValid(); node.next()) {
        std::unique_ptr<C2Inventory> inventory = std::make_unique<PetInventory>(*this);
        inventory->loadFromXml(node);
        tabControl().addTab(inventory->button());
        inventory->setTooltipHolder(tooltipHolder());
        inventory->setSceneInterface(scene);
        inventory->chooseLayout();
        if (TabButton* button = inventory->button()) button->subscribe(TabButtonMessage::kPressed, this);
        std::unique_ptr<C2Inventory>& slot = mPetInventories[categoryOf(node.getString("type"))];
        if (slot) mReplacedInventories.push_back(std::move(slot));
        slot = std::move(inventory);
    }
}

void TgFeedingView::selectCategory(int category) {
    ispy::Interface* scene = getInterface();
    if (scene == nullptr) return;
    if (ispy::Inventory* current = scene->getInventory()) current->dropHeldItem();
    scene->setInventory(petInventory(category));
    scene->setHeldItem(nullptr);
}

bool TgFeedingView::addPetItemTo(ispy::Object* object, TgItem* item) {
    if (object == nullptr || item == nullptr) return false;
    if (mPetInventories.empty()) {
        if (C2Inventory* items = inventory()) items->addObject(object);
        return true;
    }
    for (const CategoryName& entry : kCategories) {
        if (item->mForWish != entry.type) continue;
        if (C2Inventory* target = petInventory(entry.category)) target->addObject(object);
        return true;
    }
    return false;
}

void TgFeedingView::clearPetInventories() {
    for (auto& [category, inventory] : mPetInventories)
        inventory->clearItems();
}

void TgFeedingView::scrollBack() {
    for (auto& [category, inventory] : mPetInventories)
        for (int presses = 0; presses < kMaxScrollBack && inventory->firstVisible() > 0; ++presses)
            inventory->ButtonPress(C2Inventory::kScrollLeftId);
}

void TgFeedingView::scrollInventoriesBack() {
    scrollBack();
}

void TgFeedingView::takePetItem(int category, const std::string& itemName) {
    for (int each = 0; each < 3; ++each)
        if (C2Inventory* inventory = petInventory(each)) inventory->dropHeldItem();
    if (C2Inventory* inventory = petInventory(category)) inventory->takeItem(itemName);
}

bool TgFeedingView::sheetHoldsItem() const {
    for (const auto& [category, inventory] : mPetInventories)
        if (inventory->heldEntry() != nullptr) return true;
    return false;
}

void TgFeedingView::dropHeldItem() {
    if (ispy::Interface* scene = getInterface()) scene->setHeldItem(nullptr);
    if (C2Inventory* items = inventory()) items->dropHeldItem();
    for (auto& [category, inventory] : mPetInventories)
        inventory->dropHeldItem();
}

void TgFeedingView::executeClickCommand(const std::string& command) {
    if (!mPetInventories.empty()) {
        for (const CategoryName& entry : kCategories) {
            const std::string marker = entry.command;
            if (const auto at = command.find(marker); at != std::string::npos) {
                takePetItem(entry.category, command.substr(at + marker.size()));
                return;
            }
        }
    }
    C2ISpyBoard::executeClickCommand(command);
}

void TgFeedingView::switchTab(const std::string& name) {
    constexpr std::string_view kPrefix = "tamatab_";
    const auto at = name.find(kPrefix);
    if (at == std::string::npos) {
        C2ISpyBoard::switchTab(name);
        return;
    }
    const std::string tab = name.substr(at + kPrefix.size());
    for (const CategoryName& entry : kCategories) {
        if (tab != entry.tab) continue;
        C2Inventory* inventory = petInventory(entry.category);
        if (inventory == nullptr || inventory->button() == nullptr || !inventory->mVisible) continue;
        // As a press on the header does: the sheet shown is the one the hand takes from.
        selectCategory(entry.category);
        tabControl().selectTab(inventory->button());
    }
}

} // namespace TamagotchiStuff
