#pragma once

// GameWordSeek::WordSeekInfoTab: the word seek's page of the in-game interface's tab control.
// It tells how many words are left ("TB_WORDSEEK_FIND_WORDS" and the number, then
// "TB_WORDSEEK_ONE_WORD_LEFT", then "TB_WORDSEEK_ALL_WORDS_FOUND") and which page shows
// ("TB_WORDSEEK_PAGES_PROGRESS" and "current/total"). Loaded from the interface file's
// "WordSeekTab": the tab's own look, "font", and "Text" children whose "id" says which line
// each is ("wordsLeft", "pages"; a later one replaces an earlier one, other ids are dropped).
// A line the file does not give is never shown and its setter does nothing.

#include "boards/tabs.h"
#include "effects/graphic.h"
#include "framework/widgets/button_listener.h"

#include <memory>

class XmlNode;
namespace Kit {
class ImageFont;
}

namespace GameWordSeek {

class WordSeekInfoTab : public Tab, public Kit::ButtonListener {
public:
    WordSeekInfoTab();
    ~WordSeekInfoTab() override;

    void load(const XmlNode& node);
    void setPages(int current, int total);
    void setWordsLeft(int count);

    // Marks the tab dirty every frame.
    void UpdateF(float fraction) override;
    // White interface tint: "back", the words-left line, the page line, "front".
    void Draw(Kit::Graphics* g) override;

    [[nodiscard]] graphic::Graphic* wordsLeftLine() const { return wordsLeftText.get(); }
    [[nodiscard]] graphic::Graphic* pagesLine() const { return pagesText.get(); }

private:
    std::unique_ptr<Kit::ImageFont> font;
    graphic::GraphicPtr wordsLeftText;
    graphic::GraphicPtr pagesText;
};

} // namespace GameWordSeek
