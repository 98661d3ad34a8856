/*
 * Reads from XML which story level opens each extra page, and answers whether such a level is
 * already behind the player.
 */
#include "game/game_features_unlock_info.h"

#include "game/xml_node.h"

#include <algorithm>

namespace tb {

void GameFeaturesUnlockInfo::load(const XmlNode& unlockInfo) {
    const XmlNode settings = unlockInfo.child("PageUnlockSettings");
    for (XmlNode page = settings.child("UnlockPage"); page.isValid(); page.next())
        pages.push_back(Page{page.getInt("number"), page.getString("unlockedInTheEndOf")});
    webCamAfterLevel = unlockInfo.child("WebCam").getString("afterLevel");
    sketchesAfterLevel = unlockInfo.child("Sketches").getString("afterLevel");
}

bool GameFeaturesUnlockInfo::isUnlocked(const std::string& afterLevel,
                                        const std::vector<std::string>& levelsBefore) {
    // Names compare exactly, case included; an empty afterLevel stays locked unless the list
    // itself holds an empty name.
    return std::find(levelsBefore.begin(), levelsBefore.end(), afterLevel) != levelsBefore.end();
}

} // namespace tb
