/*
 * Shows rows of text and can be chained with other lists through mPrevList and mNextList, each
 * forming one column of a table. Changes to rows, colours, selection and highlight go through
 * ForChain, which starts at the head, so they reach every column whichever list was called. Row
 * indexes therefore have to mean the same row in all of them. Scrolling instead travels only
 * forwards, from the list that receives it. Mouse movement sets the highlighted row, which a press
 * then reports.
 */
#include "framework/widgets/list_widget.h"

#include "framework/widgets/widget_manager.h"
#include "render/fonts/font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <numeric>

namespace Kit {

ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListListener(listener), mItemHeight(font != nullptr ? font->GetHeight() : -1) {
    static const int kColors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                     {0, 192, 0},     {0, 0, 128},     {255, 255, 255}};
    SetColors(kColors, 6);
}

ListWidget* ListWidget::GetChainHead() {
    ListWidget* head = this;
    while (head->mPrevList != nullptr)
        head = head->mPrevList;
    return head;
}

// Applies the change to the whole chain, the calling list included, from head to tail. The links
// must not form a ring, or neither this loop nor the search for the head would end.
template <class Change> void ListWidget::ForChain(Change change) {
    for (ListWidget* list = GetChainHead(); list != nullptr; list = list->mNextList)
        change(*list);
}

int ListWidget::GetItemHeight() {
    // A font that failed to load has height 0; rows are never thinner than one pixel.
    int height = mItemHeight;
    if (height == -1) height = mFont != nullptr ? mFont->GetHeight() : 0;
    return std::max(height, 1);
}

// Builds the key from this list onwards; lists before it do not count. Zeros on the left make
// numbers compare correctly as text: with three places "7" becomes "007" and sorts before "012",
// whereas plain "7" would come after "12".
std::string ListWidget::GetSortKey(int index) {
    std::string key = GetStringAt(index);
    if (static_cast<int>(key.size()) < mMaxNumericPlaces)
        key.insert(0, static_cast<std::size_t>(mMaxNumericPlaces) - key.size(), '0');
    if (mNextList == nullptr) return key;
    const std::string next = mNextList->GetSortKey(index);
    return mSortFromChild ? next + key : key + next;
}

// Works out the new order from the keys before any list is touched, then applies it to the whole
// chain so that rows stay together. For the keys c, b, a in ascending order, order ends as 2, 1,
// 0: each entry names the old row that moves there.
void ListWidget::Sort(bool ascending) {
    const int count = GetLineCount();
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(GetSortKey(i));
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Bubble sort, passes from the end; equal keys keep their order.
    for (std::size_t pass = 0; pass + 1 < keys.size(); ++pass) {
        for (std::size_t j = keys.size() - 1; j > pass; --j) {
            const int cmp = keys[j - 1].compare(keys[j]);
            if ((ascending && cmp > 0) || (!ascending && cmp < 0)) {
                std::swap(keys[j - 1], keys[j]);
                std::swap(order[j - 1], order[j]);
            }
        }
    }
    ForChain([&](ListWidget& list) {
        std::vector<std::string> lines;
        std::vector<Color> colors;
        for (std::size_t from : order) {
            if (from < list.mLines.size()) lines.push_back(list.mLines[from]);
            if (from < list.mLineColors.size()) colors.push_back(list.mLineColors[from]);
        }
        list.mLines = std::move(lines);
        list.mLineColors = std::move(colors);
        list.MarkDirty();
    });
}

std::string ListWidget::GetStringAt(int index) {
    if (index < 0 || index >= static_cast<int>(mLines.size())) return {};
    return mLines[static_cast<std::size_t>(index)];
}

// Inserts the text here and "-" at the same row of the other lists, to be filled with SetLine, so
// the columns stay aligned. The sorted mode expects lines already in order; an equal text goes
// after the existing ones. Adding "a" to "Ab", "b" gives index 1, since capitals sort first.
int ListWidget::AddLine(const std::string& line, bool sorted) {
    int index = static_cast<int>(mLines.size());
    if (sorted) {
        // Byte-wise, case-sensitive: the first line greater than the text.
        const auto it = std::find_if(mLines.begin(), mLines.end(),
                                     [&](const std::string& l) { return l.compare(line) > 0; });
        index = static_cast<int>(it - mLines.begin());
    }
    const Color color = GetColor(COLOR_TEXT);
    ForChain([&](ListWidget& list) {
        const auto at = static_cast<std::size_t>(std::min(index, static_cast<int>(list.mLines.size())));
        list.mLines.insert(list.mLines.begin() + static_cast<std::ptrdiff_t>(at),
                           &list == this ? line : std::string("-"));
        const auto colorAt = std::min(at, list.mLineColors.size());
        list.mLineColors.insert(list.mLineColors.begin() + static_cast<std::ptrdiff_t>(colorAt), color);
        list.MarkDirty();
    });
    if (mScrollbar != nullptr) mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
    return index;
}

void ListWidget::SetLine(int index, const std::string& line) {
    if (index < 0 || index >= static_cast<int>(mLines.size())) return;
    mLines[static_cast<std::size_t>(index)] = line;
    MarkDirty();
}

int ListWidget::GetLineCount() {
    return static_cast<int>(mLines.size());
}

int ListWidget::FindLine(const std::string& line) {
    const auto it = std::find(mLines.begin(), mLines.end(), line);
    return it == mLines.end() ? -1 : static_cast<int>(it - mLines.begin());
}

// Colours the first matching row only; for an unknown text FindLine gives -1, which SetLineColor
// ignores.
void ListWidget::SetLineColorByText(const std::string& line, const Color& color) {
    SetLineColor(FindLine(line), color);
}

void ListWidget::SetLineColor(int index, const Color& color) {
    if (index < 0 || index >= GetLineCount()) return;
    ForChain([&](ListWidget& list) {
        if (index < static_cast<int>(list.mLineColors.size()))
            list.mLineColors[static_cast<std::size_t>(index)] = color;
        list.MarkDirty();
    });
}

// Accepts the -1 of a failed FindLine. The bounds are checked per list, so a shorter column is
// left as it is.
void ListWidget::RemoveLine(int index) {
    if (index == -1) return;
    ForChain([&](ListWidget& list) {
        if (index >= 0 && index < static_cast<int>(list.mLines.size()))
            list.mLines.erase(list.mLines.begin() + index);
        if (index >= 0 && index < static_cast<int>(list.mLineColors.size()))
            list.mLineColors.erase(list.mLineColors.begin() + index);
        list.MarkDirty();
    });
    if (mScrollbar != nullptr) mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
}

void ListWidget::RemoveAll() {
    ForChain([](ListWidget& list) {
        list.mLines.clear();
        list.mLineColors.clear();
        // Set directly rather than through SetHilite, so the listener gets no hover change.
        list.mHiliteIdx = -1;
        list.mSelectIdx = -1;
        list.MarkDirty();
    });
    if (mScrollbar != nullptr) mScrollbar->SetMaxValue(0);
}

int ListWidget::GetOptimalWidth() {
    int widest = 0;
    if (mFont != nullptr)
        for (const std::string& line : mLines)
            widest = std::max(widest, mFont->StringWidth(line));
    return widest + 16;
}

int ListWidget::GetOptimalHeight() {
    return GetItemHeight() * GetLineCount() + 8;
}

void ListWidget::SetSelected(int index) {
    ForChain([&](ListWidget& list) {
        list.mSelectIdx = index;
        list.MarkDirty();
    });
}

// Passes the value on to the following lists only, so a scrollbar shared by the chain has to
// report to its first list. The position is in rows and may be fractional.
void ListWidget::ScrollMoved(int id, double value) {
    if (mNextList != nullptr) mNextList->ScrollMoved(id, value);
    mPosition = value;
    MarkDirty();
}

void ListWidget::Resize(int x, int y, int width, int height) {
    Widget::Resize(x, y, width, height);
    const int h = GetItemHeight();
    // Page size in rows, without the 4 pixel margins at top and bottom: height 108 with rows of 20
    // gives 5.0. GetItemHeight is at least 1, so the division is defined.
    mPageSize = height > h + 8 ? static_cast<double>(height - 8) / h : 1.0;
    if (mScrollbar != nullptr) mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::SetHilite(int index) {
    ForChain([&](ListWidget& list) {
        const int old = list.mHiliteIdx;
        list.mHiliteIdx = index;
        // Each list tells its own listener under its own id, after its index has changed.
        if (list.mListListener != nullptr && old != index)
            list.mListListener->ListHoverChanged(list.mId, old, index);
        list.MarkDirty();
    });
}

void ListWidget::MouseMove(int x, int y) {
    Widget::MouseMove(x, y);
    const int h = GetItemHeight();
    int line = static_cast<int>(static_cast<double>(y - 4) / h + mPosition);
    // The sign is tested before the cast, which rounds towards zero: y = 0 with rows of 20 gives
    // -0.2, and the cast alone would pick row 0. For y = 50 at position 1.5 the sum is 3.8, so row
    // 3.
    if (static_cast<double>(y - 4) / h + mPosition < 0 || line >= GetLineCount()) line = -1;
    if (line != mHiliteIdx) SetHilite(line);
    SetAppCursor(mHiliteIdx != -1 && mDoFingerWhenHilited ? CURSOR_HAND_POINTING : CURSOR_POINTER);
}

void ListWidget::MouseLeave() {
    Widget::MouseLeave();
    SetHilite(-1);
    SetAppCursor(CURSOR_POINTER);
}

// The reported row is the highlighted one, not one computed from y, so it rests on the preceding
// MouseMove.
void ListWidget::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    Widget::MouseDown(x, y, buttonIndex, clickCount);
    // The list does not select by itself: the owner calls SetSelected.
    if (mHiliteIdx != -1 && mListListener != nullptr)
        mListListener->ListItemClicked(mId, mHiliteIdx, clickCount);
}

void ListWidget::MouseWheel(int delta) {
    Widget::MouseWheel(delta);
    if (mScrollbar == nullptr || delta == 0) return;
    // A step of five rows, whatever the size of delta; a positive one goes towards the start.
    mScrollbar->SetValue(mScrollbar->mValue + (delta >= 1 ? -5 : 5));
}

void ListWidget::OrderInManagerChanged() {
    Widget::OrderInManagerChanged();
    if (mWidgetManager == nullptr) return;
    // Each list places just its direct successor and its own scrollbar.
    if (mNextList != nullptr) mWidgetManager->PutInFront(mNextList, this);
    if (mScrollbar != nullptr) mWidgetManager->PutInFront(mScrollbar, this);
}

void ListWidget::RemovedFromManager(WidgetManager* manager) {
    Widget::RemovedFromManager(manager);
    if (mListListener != nullptr) mListListener->ListLeftManager(mId);
}

void ListWidget::Draw(Graphics* g) {
    g->SetColor(GetColor(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);
    Graphics text(*g);
    text.ClipRect(4, 4, mWidth - 8, mHeight - 8);
    text.SetFont(mFont);
    Graphics select(*g);
    // The selection bar spans the full width, while the text is also clipped at the sides.
    select.ClipRect(0, 4, mWidth, mHeight - 8);

    const int first = static_cast<int>(mPosition);
    // The extra row covers fractions lost by both casts: page size 5.5 at position 2.9 reaches
    // 8.4, so row 8 shows, and 5 + 2 + 1 is 8.
    const int last = std::min(static_cast<int>(mPageSize) + first + 1, GetLineCount() - 1);
    const int h = GetItemHeight();
    const int fontHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    const int textOffset = mItemHeight != -1 ? (h - fontHeight) / 2 : 0;
    for (int i = std::max(first, 0); i <= last; ++i) {
        // A partly scrolled row starts above the margin and is cut by the clip: row 2 at position
        // 2.5 with height 20 gives -6.
        const int y = static_cast<int>((i - mPosition) * h) + 4;
        if (i == mSelectIdx || (i == mHiliteIdx && mDrawSelectWhenHilited)) {
            select.SetColor(GetColor(COLOR_SELECT));
            select.FillRect(0, y, mWidth, h);
        }
        if (mFont == nullptr) continue;
        // Hover wins over selection for the text colour; a colour list with fewer than six entries
        // leaves a selected row in its line colour.
        if (i == mHiliteIdx)
            text.SetColor(GetColor(COLOR_HILITE));
        else if (i == mSelectIdx && mColors.size() >= 6)
            text.SetColor(GetColor(COLOR_SELECT_TEXT));
        else
            text.SetColor(static_cast<std::size_t>(i) < mLineColors.size()
                              ? mLineColors[static_cast<std::size_t>(i)]
                              : GetColor(COLOR_TEXT));
        const std::string& line = mLines[static_cast<std::size_t>(i)];
        int x = 4;
        // For a width of 200 and a text of 60, centred text starts at 70 and right-aligned text at
        // 136.
        if (mJustify == 1)
            x = (mWidth - mFont->StringWidth(line)) / 2;
        else if (mJustify != 0)
            x = mWidth - mFont->StringWidth(line) - 4;
        text.DrawString(line, x, mFont->GetAscent() + y + textOffset);
    }
    if (mDrawOutline) {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

} // namespace Kit
