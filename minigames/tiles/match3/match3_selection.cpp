/*
 * Remembers the picked element, gives it a sparkle and frames its cell. selected is a plain
 * pointer that draw and deselect read through, so deselect must come before the element is
 * deleted. select does not stop the sparkle of an earlier choice; that is the work of deselect.
 */
#include "minigames/tiles/match3/match3_selection.h"

#include "game/app_images.h"
#include "game/xml_node.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "render/graphics/graphics.h"

namespace GameMatch3 {

Match3Selection::Match3Selection(const XmlNode& node, const Match3ElementTypes* types,
                                 Match3GridDrawer* gridDrawer)
    : frameWidth(node.getInt("width")), frameHeight(node.getInt("height")),
      frameImage(loadImage(node.getString("path"))), gridDrawer(gridDrawer), types(types) {
    for (XmlNode sparkle = node.child("selection_particle"); sparkle.isValid(); sparkle.next())
        sparkles.push_back(ParticlesWrapperPtr(new ParticlesWrapper(sparkle.getString("path"))));
}

void Match3Selection::select(Match3Element* element) {
    selected = element;
    if (element == nullptr) return;
    // Without a type table the first sparkle serves whatever the element's type.
    const std::size_t index = types != nullptr ? types->indexOf(*element) : 0;
    // The data gives one sparkle per type; a shorter list selects without one.
    if (index < sparkles.size()) element->setParticles(sparkles[index]->clone());
}

void Match3Selection::deselect() {
    // An element selected without a sparkle, or one whose sparkle has already stopped, is left as
    // it is.
    if (selected != nullptr && selected->particles && !selected->particles->isStopped()) {
        selected->particles->setSpawnCount(0);
        selected->particles->setStopped(true);
    }
    selected = nullptr;
}

void Match3Selection::draw(Kit::Graphics* g) {
    if (selected == nullptr || !frameImage) return;
    const Kit::Rect source(0, 0, frameImage->mWidth, frameImage->mHeight);
    g->DrawImage(frameImage.get(),
                 gridDrawer->cellRect(frameWidth, frameHeight, selected->column, selected->row), source);
}

} // namespace GameMatch3
