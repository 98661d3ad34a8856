#pragma once

// WordPictures: two pictures per listed word, keyed by the word's UTF-8 text (ordered byte-wise):
// one shown while the word is hidden, one that cross-fades in over 1 s when it is found.

#include "effects/graphic.h"

#include <map>
#include <string>

class XmlNode;
namespace Kit {
class Graphics;
}

namespace GameWordSeek {

class WordPictures {
public:
    static constexpr float kFadeTime = 1.0f;

    // The hidden and the found picture of the nodes' "path" at their ("x" + offsetX, "y" +
    // offsetY); the found one starts at alpha 0. A second call for the word replaces both.
    void add(const std::string& word, const XmlNode& hiddenNode, const XmlNode& foundNode, float offsetX,
             float offsetY);
    // The hidden picture fades out and the found one in, both over 1 s. Nothing for an unknown word.
    void showFound(const std::string& word);
    void update(float seconds);
    // Every hidden picture, then every found one, each in key order.
    void draw(Kit::Graphics* g);
    // No picture has an unfinished effector.
    [[nodiscard]] bool isIdle() const;

    [[nodiscard]] graphic::Graphic* hidden(const std::string& word) const;
    [[nodiscard]] graphic::Graphic* found(const std::string& word) const;

private:
    std::map<std::string, graphic::GraphicPtr> hiddenPictures;
    std::map<std::string, graphic::GraphicPtr> foundPictures;
};

} // namespace GameWordSeek
