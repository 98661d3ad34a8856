/*
 * Gives a special layer its name, first from the constructor, then from its level element.
 */
#include "scene/spec_layer.h"

namespace ispy {

SpecLayer::SpecLayer(const std::string& name) {
    mName = name;
}

bool SpecLayer::loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset) {
    if (node != nullptr) mName = node->getString("name");
    return true;
}

} // namespace ispy
