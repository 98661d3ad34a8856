#pragma once

// The lines of the game's task panel. Each entry shows one task in one way (its name, a
// silhouette of its object, nothing at all for a story task) or separates two tasks; the panel
// places, moves, colours and draws it through the entry's one graphic. An entry keeps its own
// copy of the task's name: a task is deleted when it completes while its entry still strikes
// and fades, and the panel clears the entry's task pointer then.
//
// The entry's property bag holds the panel's per-entry records (the strike, "strikeEffect").

#include "base/color.h"
#include "base/geometry.h"
#include "boards/property_container.h"
#include "effects/graphic.h"
#include "game/vectors.h"
#include "hidden_object/ispy_task_shower.h"

#include <string>
#include <vector>

namespace Kit {
class Font;
class Graphics;
} // namespace Kit
namespace ispy {
class Object;
}

namespace tb_ispy {

class BaseTaskView : public PropertyContainer<std::string, void*> {
public:
    using TaskData = ispy::ISpyTaskShower::TaskData;

    enum State { kLive = 0, kRemoved = 2 };
    enum Alignment { kUnset = 0, kCentred = 2, kRight = 3 };

    // The task may be null (a separator); its name is copied.
    explicit BaseTaskView(TaskData* shownTask);
    ~BaseTaskView() override;
    BaseTaskView(const BaseTaskView&) = delete;
    BaseTaskView& operator=(const BaseTaskView&) = delete;

    // The graphic advances its effectors.
    virtual void updateEntry(float dt);
    virtual void drawEntry(Kit::Graphics* g) {}
    // True when the number of text lines changed.
    virtual bool updateText() { return false; }
    // The graphic's top-left and centre with its offset; (0, 0) without a graphic.
    [[nodiscard]] virtual Vec2f getTopLeft() const;
    [[nodiscard]] virtual Vec2f getCentre() const;
    virtual void setTopLeft(float x, float y);
    virtual void setCentre(float x, float y);
    // The graphic's screen rectangle (position plus offset, size times scale); empty without one.
    [[nodiscard]] virtual Kit::Rect getRect() const;
    [[nodiscard]] virtual Kit::Rect getHitRect() const { return getRect(); }
    // The heights (screen y) of the middles of the entry's lines, where a strike runs through
    // it: the graphic's centre for an entry of one line.
    [[nodiscard]] virtual std::vector<float> lineMiddles() const;
    // A 0.5 s move of the centre from where it is now to (x, y), replacing the graphic's
    // effectors, with a fade to full alpha alongside when the graphic is not opaque.
    virtual void moveTo(float x, float y);
    // The x of a graphic placed in the column (cx, cy, cw, ch) by the alignment: centred,
    // right-aligned, or x unchanged; y unchanged.
    [[nodiscard]] virtual Vec2f alignedPosition(float cx, float cy, float cw, float ch, float x,
                                                float y) const;
    virtual void setHoverState(int value) { hoverState = value; }
    virtual void setColor(const Kit::Color& value) { color = value; }
    [[nodiscard]] virtual Kit::Color getColor() const { return color; }
    virtual void setGraphicColor(const Kit::Color& value);
    [[nodiscard]] virtual Kit::Color getGraphicColor() const;

    [[nodiscard]] graphic::Graphic* getGraphic() const { return graphic.get(); }

    TaskData* task = nullptr; // not owned; null for a separator and once the task is gone
    std::string name;
    int state = kLive;
    int alignment = kUnset;
    graphic::GraphicPtr graphic;
    int hoverState = 0;
    Kit::Color color{0, 0, 0, 255};
    Vec2f target;
};

// The task's text on the panel font, wrapped to the column width.
class NameTaskView : public BaseTaskView {
public:
    // The font is the panel's (not owned); width is the column width.
    NameTaskView(TaskData* shownTask, Kit::Font* font, float columnWidth);

    void drawEntry(Kit::Graphics* g) override;
    // The plural text (line break at its last blank, " : count" appended) while more than one
    // object is left, or while the task started with several and has a plural text; otherwise
    // the display text. The first character is made upper case.
    bool updateText() override;
    // Only a changed colour is set, and the text is laid out again in it.
    void setGraphicColor(const Kit::Color& value) override;
    // The graphic's x-scale becomes the truncated width over its width.
    virtual void setTextWidth(float value);
    // One middle per wrapped line of the text, a line spacing apart.
    [[nodiscard]] std::vector<float> lineMiddles() const override;

    // The text updateText shows for a count (exposed for the panel's tests).
    [[nodiscard]] std::string composeText() const;

    float width = 0;
    int startCount = 0;
};

// The silhouette of the task's first object (its contour picture), drawn in the entry's colour.
class ContourTaskView : public BaseTaskView {
public:
    ContourTaskView(TaskData* shownTask, int columnWidth);

    void drawEntry(Kit::Graphics* g) override;
    // The whole row: x = 0 and the column's width.
    [[nodiscard]] Kit::Rect getHitRect() const override;

    int width = 0;
};

// A task with no visible line (a story task).
class NonVisibleTaskView : public BaseTaskView {
public:
    explicit NonVisibleTaskView(TaskData* shownTask);
    void drawEntry(Kit::Graphics* g) override;
};

// The border image between two tasks.
class SplitterTaskView : public BaseTaskView {
public:
    static constexpr const char* kImage = "./interface/tb_ispy/note_pages/border";

    SplitterTaskView();
    void drawEntry(Kit::Graphics* g) override;
};

// Strips every colour code ("^", six hex digits RRGGBB and one more character) from the text
// and answers the colours they named (opaque), in order.
std::vector<Kit::Color> parseColorCodes(std::string& text);
// Strips the codes of the task's display text (the last one becomes the entry's colour and
// its graphic's colour) and of its plural text, then updateText.
void applyColorCodes(BaseTaskView& entry);
// Makes the object's contour picture: its current picture (or its layer's graphic) fitted into
// w × h and turned into a white silhouette. Nothing without a current layer with a graphic, for
// a picture of size 0, or for a size that is not positive or exceeds the logical screen (one
// log line).
void makeContourImage(ispy::Object* object, int w, int h);

} // namespace tb_ispy
