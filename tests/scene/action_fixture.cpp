/*
 * Fills a level with named objects and builds actions from XML text; a failed update or parse is
 * recorded without ending the helper.
 */
#include "tests/scene/action_fixture.h"

#include <gtest/gtest.h>

namespace scene_test {

ScriptScene::ScriptScene() = default;

ispy::Object* ScriptScene::add(const std::string& name) {
    auto object = std::make_unique<ispy::Object>(&level);
    object->setName(name);
    // Ownership moves to the level; the caller only borrows the pointer.
    return level.addObject(std::move(object));
}

ispy::Flags& ScriptScene::flags() {
    return level.getFlags();
}

void ScriptScene::runDeferred() {
    EXPECT_TRUE(level.update(0.01f));
}

XmlNode parseElement(XmlDocument& document, std::string_view xml, const std::string& element) {
    EXPECT_TRUE(document.loadFromText(xml, "test.xml")) << xml;
    return document.child(element);
}

std::unique_ptr<ispy::Action> makeAction(std::string_view xml, ispy::Object* owner) {
    // Destroyed on return, so the action must not keep the node.
    XmlDocument document;
    const XmlNode node = parseElement(document, xml);
    return ispy::createAction(node.getString("name"), owner, node);
}

} // namespace scene_test
