/*
 * Keeps named layers of decoration images read from XML and draws a layer on request, and tints
 * colours set on a drawing context. loadDecor files each entry under its layer name, drawLayer
 * paints them in the order they were read, and clearDecor drops the references. InterfaceGraphics
 * is independent of the layers: SetColor remembers the colour asked for and passes the tinted one
 * to the base context.
 */
#include "boards/decor.h"

#include "boards/board_app.h"
#include "boards/interface_coords.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_node.h"

namespace Decor {

void DecorContainer::loadDecor(const XmlNode& node, const std::string& elementName) {
    for (XmlNode child = node.child(elementName); child.isValid(); child.next()) {
        const std::string layer = child.getString("layer");
        Entry entry;
        entry.image = getSharedImageByName(child.getString("path"));
        entry.y = readInterfaceCoord(child, "y");
        entry.x = readInterfaceCoord(child, "x");
        // Entries are appended, so a second load adds to a layer instead of replacing it.
        mLayers[layer].push_back(std::move(entry));
    }
}

void DecorContainer::drawLayer(Kit::Graphics* g, const std::string& layer) {
    for (const Entry& entry : mLayers[layer])
        if (entry.image)
            g->DrawImageF(entry.image.get(), static_cast<float>(entry.x), static_cast<float>(entry.y));
}

void DecorContainer::clearDecor() {
    for (auto& [name, entries] : mLayers)
        for (Entry& entry : entries)
            entry.image.reset();
    mLayers.clear();
}

const std::vector<DecorContainer::Entry>* DecorContainer::findLayer(const std::string& layer) const {
    const auto it = mLayers.find(layer);
    return it != mLayers.end() ? &it->second : nullptr;
}

Kit::Image* DecorContainer::firstImage(const std::string& layer) const {
    // Only the first entry counts: if it has no image the result is null, even when later entries
    // have one.
    const std::vector<Entry>* entries = findLayer(layer);
    return entries != nullptr && !entries->empty() ? entries->front().image.get() : nullptr;
}

} // namespace Decor

void InterfaceGraphics::interfaceTint(int tint[4]) {
    BaseApp* app = boards::gameApp();
    for (int i = 0; i < 4; ++i)
        tint[i] = app != nullptr ? app->interfaceColor[i] : 255;
}

Kit::Color InterfaceGraphics::tinted(const Kit::Color& color) {
    int tint[4];
    interfaceTint(tint);
    // The shift divides by 256, not 255: 200 under a tint of 128 gives 100, and 255 under 255
    // gives 254.
    return Kit::Color((color.mRed * tint[0]) >> 8, (color.mGreen * tint[1]) >> 8,
                      (color.mBlue * tint[2]) >> 8, (color.mAlpha * tint[3]) >> 8);
}

void InterfaceGraphics::SetColor(const Kit::Color& color) {
    mRequestedColor = color;
    Graphics::SetColor(tinted(color));
    SetColorizeImages(true);
}
