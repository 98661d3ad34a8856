#pragma once

// Kit::ListWidget: a list of text lines with hover highlight, a selected line, per-line
// colours, sorted insertion and sorting. It scrolls through a Kit::ScrollbarWidget, and lists
// linked through mPrevList / mNextList form a chain of columns that keep the same rows: the
// operations that say "on the chain" repeat their change on every list of it.

#include "base/color.h"
#include "framework/widgets/scrollbar_widget.h"
#include "framework/widgets/widget.h"

#include <string>
#include <vector>

namespace Kit {

class Font;

class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void ListItemClicked(int id, int line, int clickCount) {}
    virtual void ListLeftManager(int id) {}
    virtual void ListHoverChanged(int id, int oldLine, int newLine) {}
};

class ListWidget : public Widget, public ScrollListener {
public:
    // Colour roles.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
    };

    // The font is not owned; the scroll bar and the chain links are set (and owned) by the owner.
    ListWidget(int id, Font* font, ListListener* listener);

    // The line left-padded with '0' to mSortKeyWidth, joined with the next list's key.
    [[nodiscard]] virtual std::string GetSortKey(int index);
    virtual void Sort(bool ascending);
    [[nodiscard]] virtual std::string GetStringAt(int index);
    virtual int AddLine(const std::string& line, bool sorted);
    virtual void SetLine(int index, const std::string& line);
    [[nodiscard]] virtual int GetLineCount();
    [[nodiscard]] virtual int FindLine(const std::string& line);
    virtual void SetLineColorByText(const std::string& line, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    [[nodiscard]] virtual int GetOptimalWidth();
    [[nodiscard]] virtual int GetOptimalHeight();
    virtual void SetSelected(int index);

    void ScrollMoved(int id, double value) override;

    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    using Widget::Resize;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseWheel(int delta) override;

    // The first list of the chain.
    [[nodiscard]] ListWidget* GetChainHead();
    // The row height in use: the item height, or the font's height while it is -1; at least 1.
    [[nodiscard]] int GetItemHeight();

    int mId;
    Font* mFont;
    ScrollbarWidget* mScrollbar = nullptr;
    int mJustify = 0; // 0 left, 1 centred, other right-aligned
    std::vector<std::string> mLines;
    std::vector<Color> mLineColors;
    double mPosition = 0;
    double mPageSize = 0;
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListListener;
    ListWidget* mPrevList = nullptr;
    ListWidget* mNextList = nullptr;
    bool mSortFromChild = false; // the next list's key goes first
    bool mDrawOutline = true;
    int mMaxNumericPlaces = 0; // sort key width
    int mItemHeight;           // -1 = the font's height
    bool mDrawSelectWhenHilited = false;
    bool mDoFingerWhenHilited = true;

private:
    template <class Change> void ForChain(Change change);
    void SetHilite(int index);
};

} // namespace Kit
