#pragma once

// TamagotchiStuff::TgItem: a pet item: the wish type it fulfils, the pets it is meant for,
// how it looks in the inventory, and the scene objects (spots) where the player finds it.

#include "scene/object.h"

#include <memory>
#include <string>
#include <vector>

class XmlNode;

namespace TamagotchiStuff {

struct TgItemSpot {
    std::string level;
    std::string objectName;
    bool collected = false;
    bool secondFlag = false;
};

class TgItem {
public:
    virtual ~TgItem();

    // forWish, name, forPets; the optional Inventory element; a spot per IspyObj name.
    void loadFromXml(const XmlNode& item);
    [[nodiscard]] bool isForPet(const std::string& petName) const;
    [[nodiscard]] bool servesWish(const std::string& wishType) const { return mForWish == wishType; }
    [[nodiscard]] TgItemSpot* findSpot(const std::string& level, const std::string& objectName);

    std::string mName;
    std::string mForWish;
    std::vector<std::string> mForPets;
    std::unique_ptr<ispy::Object::InventoryData> mInventory;
    bool mNeedUseInventory = true;
    bool mNeedHideCursor = false;
    std::vector<TgItemSpot> mSpots;
};

// Splits at any of "," and ";", trims the tokens and drops empty ones.
[[nodiscard]] std::vector<std::string> splitNameList(const std::string& text);

} // namespace TamagotchiStuff
