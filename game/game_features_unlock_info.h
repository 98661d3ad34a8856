#pragma once

// The story level after which each extra page opens: numbered pages of the top-secret
// screen, the web-cam page and the sketches page. Filled from the UnlockInfo element of
// "./globals.xml".

#include <cstdint>
#include <string>
#include <vector>

class XmlNode;

namespace tb {

class GameFeaturesUnlockInfo {
public:
    struct Page {
        std::int32_t number = 0;
        // The level at whose end the page unlocks.
        std::string unlockedInTheEndOf;
    };

    virtual ~GameFeaturesUnlockInfo() = default;

    // Appends one page per UnlockPage child of PageUnlockSettings (entries already present
    // stay), then sets the web-cam and sketches levels from the afterLevel attributes of
    // WebCam and Sketches (empty when missing).
    virtual void load(const XmlNode& unlockInfo);

    // The readers' rule: a page is open once its level is among the story levels before the
    // current one (so not while that level itself is being played).
    [[nodiscard]] static bool isUnlocked(const std::string& afterLevel,
                                         const std::vector<std::string>& levelsBefore);

    std::vector<Page> pages;
    std::string webCamAfterLevel;
    std::string sketchesAfterLevel;
};

} // namespace tb
