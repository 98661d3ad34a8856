#pragma once

// Decor layers and the interface tint. Decor::DecorContainer keeps named layers of decoration
// images that interface parts draw at chosen moments; InterfaceGraphics is a drawing context
// that tints every colour it is given by the application's interface colour.

#include "base/color.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>
#include <vector>

class XmlNode;

namespace Decor {

class DecorContainer {
public:
    struct Entry {
        boost::intrusive_ptr<Kit::Image> image; // a counted use of the application's shared image
        int x = 0;
        int y = 0;
    };

    DecorContainer() = default;
    DecorContainer(const DecorContainer&) = delete;
    DecorContainer& operator=(const DecorContainer&) = delete;
    virtual ~DecorContainer() = default;
    // The layer's images in reading order at their positions; an unknown name makes an empty
    // layer and draws nothing.
    virtual void drawLayer(Kit::Graphics* g, const std::string& layer);
    // Every image reference released, every layer gone. A shared image is never deleted here:
    // the application's registry does that once nobody uses it.
    virtual void clearDecor();

    // Appends an entry per child of that name: "layer", "path" (the application's shared
    // image by name), "y", "x". A path that does not load gives an entry without image.
    void loadDecor(const XmlNode& node, const std::string& elementName);
    // The layer's entries, or null.
    [[nodiscard]] const std::vector<Entry>* findLayer(const std::string& layer) const;
    // The first image of the layer, or null.
    [[nodiscard]] Kit::Image* firstImage(const std::string& layer) const;

    std::map<std::string, std::vector<Entry>> mLayers;
};

} // namespace Decor

// A drawing context that tints every colour set on it by the application's interface colour:
// (r × R) >> 8 and so on, with colourised image drawing switched on. GetColor answers the
// colour asked for, before the tint.
class InterfaceGraphics : public Kit::Graphics {
public:
    explicit InterfaceGraphics(Kit::Image* destination = nullptr) : Graphics(destination) {}
    // Takes over the other context's state (destination, translation, clip, font...).
    explicit InterfaceGraphics(const Kit::Graphics& other) : Graphics(other) {}

    void SetColor(const Kit::Color& color) override;
    [[nodiscard]] const Kit::Color& GetColor() const override { return mRequestedColor; }

    // The tint (the application's interface colour; white without an application).
    static void interfaceTint(int tint[4]);
    // The colour with the tint applied.
    [[nodiscard]] static Kit::Color tinted(const Kit::Color& color);

    Kit::Color mRequestedColor;
};
