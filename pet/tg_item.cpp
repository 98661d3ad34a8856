/*
 * Fills a pet item from its XML element, splitting name lists into separate strings, and then
 * answers by exact string comparison whether it suits a pet and which scene spot an object belongs
 * to.
 */
#include "pet/tg_item.h"

#include "game/text_parsing.h"
#include "game/xml_node.h"

#include <algorithm>

namespace TamagotchiStuff {

std::vector<std::string> splitNameList(const std::string& text) {
    std::vector<std::string> names;
    SplitString(names, text, ",;");
    return names;
}

TgItem::~TgItem() = default;

void TgItem::loadFromXml(const XmlNode& item) {
    mForWish = item.getString("forWish");
    mName = item.getString("name");
    mForPets = splitNameList(item.getString("forPets"));
    const XmlNode inventory = item.child("Inventory");
    if (inventory.isValid()) {
        // An absent attribute leaves the member as it was, which for a new item means true here
        // and false for mNeedHideCursor.
        if (inventory.hasAttribute("needUseInventory"))
            mNeedUseInventory = inventory.getBool("needUseInventory");
        if (inventory.hasAttribute("needHideCursor")) mNeedHideCursor = inventory.getBool("needHideCursor");
        // The scene model's own reader, on an object named after the item.
        ispy::Object reader;
        reader.mName = mName;
        reader.loadInventory(inventory);
        mInventory = std::move(reader.inventory);
    }
    // Each name gets its own spot under the element's level: names "ball, bone;cup" gives three.
    for (XmlNode spots = item.child("IspyObj"); spots.isValid(); spots.next()) {
        const std::string level = spots.getString("level");
        for (const std::string& name : splitNameList(spots.getString("names")))
            mSpots.push_back(TgItemSpot{level, name, false, false});
    }
}

bool TgItem::isForPet(const std::string& petName) const {
    return std::find(mForPets.begin(), mForPets.end(), petName) != mForPets.end();
}

// The pointer leads into mSpots, so adding or removing spots can invalidate it.
TgItemSpot* TgItem::findSpot(const std::string& level, const std::string& objectName) {
    for (TgItemSpot& spot : mSpots)
        if (spot.level == level && spot.objectName == objectName) return &spot;
    return nullptr;
}

} // namespace TamagotchiStuff
