#pragma once

// GameMatch3::Match3Selection: the one element the player has picked, marked by a frame and
// given a sparkle chosen by its type.

#include "effects/particles_wrapper.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

class Match3ElementTypes;
class XmlNode;

namespace Kit {
class Graphics;
}

namespace GameMatch3 {

class Match3Element;
class Match3GridDrawer;

class Match3Selection {
public:
    // The frame from "path", "width", "height"; one sparkle per child "selection_particle"
    // ("path") in document order, the i-th for the i-th type of the table.
    Match3Selection(const XmlNode& node, const Match3ElementTypes* types, Match3GridDrawer* gridDrawer);
    virtual ~Match3Selection() = default;
    Match3Selection(const Match3Selection&) = delete;
    Match3Selection& operator=(const Match3Selection&) = delete;

    // The element becomes the selected one and gets a copy of its type's sparkle; when the
    // list has no sparkle at the type's position it is selected without one.
    void select(Match3Element* element);
    // Emission stops once (spawn count 0, marked stopped) and nothing is selected; the
    // sparkle stays on the element until it has died out.
    void deselect();
    // The frame stretched into cellRect(frameWidth, frameHeight, selected cell).
    virtual void draw(Kit::Graphics* g);

    Match3Element* selected = nullptr; // not owned
    int frameWidth = 0;
    int frameHeight = 0;
    boost::intrusive_ptr<Kit::Image> frameImage;
    Match3GridDrawer* gridDrawer = nullptr;    // not owned
    const Match3ElementTypes* types = nullptr; // not owned
    ParticlesWrapperVector sparkles;
};

} // namespace GameMatch3
