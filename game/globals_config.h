#pragma once

// The values of "./globals.xml" that the application keeps, with their defaults. The
// UnlockInfo element goes to tb::GameFeaturesUnlockInfo, Preload to PreloadList, and
// Cursors to the cursor set-up.

#include "base/color.h"

#include <string>

class XmlDocument;

struct GlobalsConfig {
    // Tama featureOn, a number: 0 off, any other number on; a text that is no number reads 0
    // (with a log line). The pet feature is on when the element is missing.
    bool petFeatureOff = false;
    // NextLevelPreload featureOn; on when the element is missing.
    bool nextLevelPreload = true;

    // ShowObjectAnimHint: the show-object hint animation.
    float blinkPrewait = 0;
    float blinkScale = 0;
    int blinksCount = 0;
    float blinkDurStart = 0;
    float blinkDurEnd = 0;
    float blinkPause = 0;
    float hintFadeOut = 0;
    float hintWayToFadeOut = 0;

    // Penalties maxClicks: wrong clicks allowed before a penalty; stays when missing.
    int maxClicks = 3;

    // SubLocation: backdrop colour (RRGGBBAA; transparent black when missing), time, whether
    // a click outside closes it (yes when missing) and its effect ("blur" when missing).
    Kit::Color subLocationBackground{0, 0, 0, 0};
    float subLocationTime = 0;
    bool subLocationCloseOutside = true;
    std::string subLocationEffect = "blur";

    // WindowAnimation time in seconds; 0.5 when below 0.01.
    float windowAnimationTime = 0.5f;

    // Ambients: the sound groups of environmental and ambient sounds.
    std::string environmentalsGroup;
    std::string ambientsGroup;

    // Reads the document's elements; a value marked "stays when missing" keeps what the
    // record held. A document that did not load leaves every value at its default.
    void read(const XmlDocument& globals) {
        readSwitches(globals);
        readSettings(globals);
    }
    // The two feature switches (Tama, NextLevelPreload), which the game application reads, and
    // the rest, which the framework's start-up reads: each start-up reads only its part, so a
    // value the file gets wrong is reported once.
    void readSwitches(const XmlDocument& globals);
    void readSettings(const XmlDocument& globals);
};
