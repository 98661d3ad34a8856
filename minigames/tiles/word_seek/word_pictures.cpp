/*
 * Holds two sets of pictures under the same word keys and moves a word from one to the other by
 * changing alpha alone. add fills both maps, showFound queues a pair of opposite fades, and those
 * fades advance only through update. Both pictures stay in the maps afterwards, so draw and isIdle
 * keep going over them.
 */
#include "minigames/tiles/word_seek/word_pictures.h"

#include "effects/app_images.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "game/xml_node.h"

namespace GameWordSeek {

namespace {

graphic::GraphicPtr picture(const XmlNode& node, float offsetX, float offsetY) {
    graphic::GraphicPtr shown(createImageGraphic(node.getString("path")));
    // An image that cannot be created is replaced by an empty graphic, so the maps hold no null
    // and the loops below need no test.
    if (!shown) shown = new graphic::EmptyGraphic();
    shown->setLeftTop(node.getFloat("x") + offsetX, node.getFloat("y") + offsetY);
    return shown;
}

graphic::Graphic* lookup(const std::map<std::string, graphic::GraphicPtr>& pictures,
                         const std::string& word) {
    const auto it = pictures.find(word);
    return it != pictures.end() ? it->second.get() : nullptr;
}

} // namespace

void WordPictures::add(const std::string& word, const XmlNode& hiddenNode, const XmlNode& foundNode,
                       float offsetX, float offsetY) {
    hiddenPictures[word] = picture(hiddenNode, offsetX, offsetY);
    graphic::GraphicPtr found = picture(foundNode, offsetX, offsetY);
    // Found pictures are drawn from the start as well; alpha 0 is what keeps this one out of sight
    // until showFound.
    found->setAlpha(0);
    foundPictures[word] = found;
}

void WordPictures::showFound(const std::string& word) {
    // Both fades have fixed start values, 255 and 0, whatever the present alpha, so a repeated
    // call would begin again from there. The board calls this once per word.
    if (graphic::Graphic* hidden = lookup(hiddenPictures, word))
        hidden->addEffector(graphic::EffectorPtr(new graphic::AlphaEffectorEx(0, kFadeTime, false, 255, 0)));
    if (graphic::Graphic* found = lookup(foundPictures, word))
        found->addEffector(graphic::EffectorPtr(new graphic::AlphaEffectorEx(0, kFadeTime, false, 0, 255)));
}

void WordPictures::update(float seconds) {
    for (auto& [word, shown] : hiddenPictures)
        shown->updateEffectors(seconds);
    for (auto& [word, shown] : foundPictures)
        shown->updateEffectors(seconds);
}

void WordPictures::draw(Kit::Graphics* g) {
    for (auto& [word, shown] : hiddenPictures)
        shown->draw(g);
    for (auto& [word, shown] : foundPictures)
        shown->draw(g);
}

bool WordPictures::isIdle() const {
    // The board's solved test waits for this, so a level does not end in the middle of a
    // cross-fade. With no pictures the answer is true.
    for (const auto& [word, shown] : hiddenPictures)
        if (!shown->effectorsFinished()) return false;
    for (const auto& [word, shown] : foundPictures)
        if (!shown->effectorsFinished()) return false;
    return true;
}

graphic::Graphic* WordPictures::hidden(const std::string& word) const {
    return lookup(hiddenPictures, word);
}
graphic::Graphic* WordPictures::found(const std::string& word) const {
    return lookup(foundPictures, word);
}

} // namespace GameWordSeek
