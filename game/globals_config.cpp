/*
 * Copies settings from the parsed globals document into the record's plain fields, choosing a
 * fallback where an element or attribute is absent. The two readers fill separate fields, so
 * neither depends on the other having run.
 */
#include "game/globals_config.h"

#include "game/value_readers.h"
#include "game/xml_document.h"

void GlobalsConfig::readSwitches(const XmlDocument& globals) {
    const XmlNode tama = globals.child("Tama");
    // The flag is stored inverted, so validity is tested first: an absent element gives false,
    // which leaves the feature on.
    petFeatureOff = tama.isValid() && !tama.getBool("featureOn");
    const XmlNode preload = globals.child("NextLevelPreload");
    nextLevelPreload = !preload.isValid() || preload.getBool("featureOn");
}

void GlobalsConfig::readSettings(const XmlDocument& globals) {
    const XmlNode hint = globals.child("ShowObjectAnimHint");
    blinkPrewait = hint.getFloat("blinkPrewait");
    blinkScale = hint.getFloat("blinkScale");
    blinksCount = hint.getInt("blinksCount");
    blinkDurStart = hint.getFloat("blinkDurStart");
    blinkDurEnd = hint.getFloat("blinkDurEnd");
    blinkPause = hint.getFloat("blinkPause");
    hintFadeOut = hint.getFloat("hintFadeOut");
    hintWayToFadeOut = hint.getFloat("hintWayToFadeOut");

    const XmlNode penalties = globals.child("Penalties");
    if (penalties.hasAttribute("maxClicks")) maxClicks = penalties.getInt("maxClicks");

    const XmlNode subLocation = globals.child("SubLocation");
    // Defaults are chosen per attribute, not per element: a SubLocation holding only a time still
    // gets the transparent backdrop, outside closing and blur.
    subLocationBackground =
        subLocation.hasAttribute("bkg_color") ? readColor(subLocation, "bkg_color") : Kit::Color(0, 0, 0, 0);
    subLocationTime = subLocation.getFloat("time");
    subLocationCloseOutside =
        !subLocation.hasAttribute("close_outside") || subLocation.getBool("close_outside");
    subLocationEffect = subLocation.hasAttribute("effect") ? subLocation.getString("effect") : "blur";

    const float windowTime = globals.child("WindowAnimation").getFloat("time");
    // Written as >= so that NaN also takes the fallback; 0.25 is kept, 0.005 becomes 0.5.
    windowAnimationTime = windowTime >= 0.01f ? windowTime : 0.5f;

    const XmlNode ambients = globals.child("Ambients");
    environmentalsGroup = ambients.getString("environmentals");
    ambientsGroup = ambients.getString("ambients");
}
