#pragma once

// InterfaceItems: a counter of two numbers shown as "%.2d/%.2d" (done/total) in the font and
// colour of the font table's "numbers" entry, centred at the board file's "items" element. The
// owner writes both numbers; `draw` sets the text and draws it. A board file that does not load
// leaves the counter without text: it then draws nothing (one log line at construction).

#include "effects/text_graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace Kit {
class Graphics;
}

class InterfaceItems {
public:
    explicit InterfaceItems(const std::string& boardFile);
    virtual ~InterfaceItems();
    InterfaceItems(const InterfaceItems&) = delete;
    InterfaceItems& operator=(const InterfaceItems&) = delete;

    // The two numbers as "%.2d/%.2d".
    [[nodiscard]] std::string text() const;
    void draw(Kit::Graphics* g);
    // Null when the board file did not load.
    [[nodiscard]] graphic::NonScaledText* getItemsText() const { return itemsText.get(); }

    int itemsDone = 0;
    int itemsTotal = 0;

private:
    boost::intrusive_ptr<graphic::NonScaledText> itemsText;
};
