// Check box, slider, scroll bar and list: what their listeners hear, the geometry of the
// thumbs, the held-press repeats and the linked column lists.

#include "framework/widgets/checkbox.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/scrollbar_widget.h"
#include "framework/widgets/slider.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/framework/fixed_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class Recorder : public Kit::CheckboxListener,
                 public Kit::SliderListener,
                 public Kit::ScrollListener,
                 public Kit::ListListener {
public:
    void CheckboxToggled(int id, bool checked) override { Add("toggled", id, checked ? "on" : "off"); }
    void SliderMoved(int id, double value) override { Add("moved", id, std::to_string(value)); }
    void SliderClicked(int id, double value, bool flag) override {
        Add("clicked", id, std::to_string(value));
    }
    void ScrollMoved(int id, double value) override { Add("scroll", id, std::to_string(value)); }
    void ListItemClicked(int id, int line, int clicks) override { Add("item", id, std::to_string(line)); }
    void ListHoverChanged(int id, int oldLine, int newLine) override {
        Add("hover", id, std::to_string(oldLine) + ">" + std::to_string(newLine));
    }
    // Hands over the log and leaves it empty, so each check sees only the reports since the one
    // before. Tests also call it to discard the reports of their setup.
    Names Take() {
        Names taken;
        taken.swap(log);
        return taken;
    }
    Names log;

private:
    void Add(const char* what, int id, const std::string& value) {
        log.push_back(std::string(what) + " " + std::to_string(id) + " " + value);
    }
};

// Sends input through a real widget manager, so hit testing, focus and the change to widget
// coordinates are part of what is tested.
class StockWidgetTest : public ::testing::Test {
protected:
    // Both areas are the same 800 by 600 rectangle, so the mouse positions in the tests need no
    // scaling.
    StockWidgetTest() { manager.SetScaledArea(0, 0, 800, 600, 0, 0, 800, 600); }
    ~StockWidgetTest() override { manager.RemoveAllWidgets(); }

    // The move comes first, as it would from a real mouse, so that the widget below the pointer is
    // entered before it is pressed.
    void Click(int x, int y, int clicks = 1) {
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, clicks);
        manager.MouseUp(x, y, clicks);
    }
    // Held-press repeats count frame updates and not clock time, so these tests give the same
    // result at any speed.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            manager.UpdateFrame();
    }

    Kit::WidgetManager manager{nullptr};
    Recorder recorder;
};

// --- check box ---------------------------------------------------------------------------------

TEST_F(StockWidgetTest, CheckboxTogglesWithAnyButtonAndSetCheckedCanStayQuiet) {
    Kit::Checkbox box(nullptr, 3, &recorder);
    box.Resize(10, 10, 12, 12);
    manager.AddWidget(&box);
    Click(15, 15);
    Click(15, 15, -1); // right click
    EXPECT_EQ(recorder.Take(), (Names{"toggled 3 on", "toggled 3 off"}));
    // The second argument decides whether the listener hears of the change; the state changes
    // either way.
    box.SetChecked(true, false);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(recorder.Take().empty());
    box.SetChecked(false, true);
    EXPECT_EQ(recorder.Take(), (Names{"toggled 3 off"}));
    // The box is a local and the manager outlives it: without this line the fixture's destructor
    // would work on a pointer to a dead widget.
    manager.RemoveWidget(&box);
}

TEST_F(StockWidgetTest, CheckboxLooks) {
    Kit::MemoryImage target;
    target.Create(6, 6);
    const auto pixel = [&](int x, int y) { return target.GetBits()[y * 6 + x]; };
    const auto draw = [&](Kit::Checkbox& box) {
        // The odd fill colour makes untouched pixels easy to tell from drawn ones. The image must
        // be told afterwards, because its bits were written directly.
        std::fill(target.GetBits(), target.GetBits() + 36, 0x12345678u);
        target.BitsChanged();
        Kit::Graphics g(&target);
        box.Draw(&g);
    };

    Kit::Checkbox drawn(nullptr, 1, nullptr);
    drawn.Resize(0, 0, 6, 6);
    drawn.SetChecked(true, false);
    draw(drawn);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);          // box colour
    EXPECT_EQ(pixel(2, 1), 0xFF505050u);          // inner colour
    // Red and green are only required to be nearly full, which leaves room for rounding in the
    // line drawing; blue must be exactly 0.
    EXPECT_GT((pixel(1, 1) >> 16) & 0xFF, 0xF0u); // the yellow cross, on both diagonals
    EXPECT_GT((pixel(1, 1) >> 8) & 0xFF, 0xF0u);
    EXPECT_EQ(pixel(1, 1) & 0xFF, 0u);
    EXPECT_EQ(pixel(4, 1), pixel(1, 1));
    EXPECT_EQ(pixel(1, 4), pixel(1, 1));
    drawn.SetChecked(false, false);
    draw(drawn);
    EXPECT_EQ(pixel(1, 1), 0xFF505050u);

    // Only the unchecked image and no cells: nothing is drawn until the owner completes it.
    Kit::MemoryImage unchecked;
    unchecked.Create(6, 6);
    std::fill(unchecked.GetBits(), unchecked.GetBits() + 36, 0xFF00FF00u);
    unchecked.BitsChanged();
    Kit::Checkbox half(&unchecked, 2, nullptr);
    half.Resize(0, 0, 6, 6);
    draw(half);
    EXPECT_EQ(pixel(3, 3), 0x12345678u);
    // With both images known the box can draw itself; the same picture serves for both states, as
    // only the fact of drawing is checked.
    half.mCheckedImage = &unchecked;
    draw(half);
    EXPECT_NE(pixel(3, 3), 0x12345678u);
}

// --- slider --------------------------------------------------------------------------------------

class SliderTest : public StockWidgetTest {
protected:
    // A thumb 20 wide on a track 200 long leaves 180 pixels of travel, the number behind the
    // values below.
    SliderTest() {
        thumb.Create(20, 10);
        slider.Resize(0, 100, 200, 10);
        manager.AddWidget(&slider);
    }
    // Removal is repeated here because the slider dies before the base class destructor runs,
    // which would otherwise meet a pointer to it.
    ~SliderTest() override { manager.RemoveAllWidgets(); }

    Kit::MemoryImage thumb;
    Kit::Slider slider{&thumb, 4, &recorder};
};

TEST_F(SliderTest, ClickOnTheTrackJumpsAndReportsThenTheReleaseReportsTheValue) {
    Click(50, 105);
    // A click on the track divides by the whole width, 50 / 200 = 0.25, while the thumb is placed
    // within its travel: 0.25 * 180 = 45.
    EXPECT_EQ(slider.mVal, 0.25);
    EXPECT_EQ(recorder.Take(), (Names{"clicked 4 0.250000", "moved 4 0.250000"}));
    EXPECT_EQ(slider.GetThumbX(), 45);
}

TEST_F(SliderTest, DraggingThePinsTheValueAndReportsOnlyChanges) {
    manager.MouseMove(5, 105);
    manager.MouseDown(5, 105, 1); // on the thumb at 0, grabbed 5 pixels in
    manager.MouseDrag(-50, 105);
    EXPECT_TRUE(recorder.Take().empty()); // no change at 0
    // The grab offset is taken off first: 95 - 5 = 90, and 90 / 180 = 0.5.
    manager.MouseDrag(95, 105);
    EXPECT_EQ(recorder.Take(), (Names{"moved 4 0.500000"}));
    manager.MouseDrag(500, 105);
    EXPECT_EQ(slider.mVal, 1.0);
    manager.MouseUp(500, 105, 1);
    // The first report comes from the drag that reached the end, the second from the release,
    // which reports even without a change.
    EXPECT_EQ(recorder.Take(), (Names{"moved 4 1.000000", "moved 4 1.000000"}));
    EXPECT_FALSE(slider.mDragging);
}

TEST_F(SliderTest, ThumbWithoutRoomOrWithoutImageIgnoresDrags) {
    // The travel is now 200 - 200 = 0, so a drag has nothing to divide by and must leave the value
    // alone. The slider sees the new size because it holds a pointer to this image.
    thumb.Create(200, 10); // as long as the track
    manager.MouseMove(100, 105);
    manager.MouseDown(100, 105, 1);
    manager.MouseDrag(150, 105);
    manager.MouseUp(150, 105, 1);
    EXPECT_EQ(slider.mVal, 0.0);

    Kit::Slider bare(nullptr, 5, &recorder);
    bare.Resize(0, 0, 100, 10);
    // Set by hand, since this slider gets its drag directly and was never pressed through the
    // manager.
    bare.mDragging = true;
    bare.MouseDrag(50, 5); // a missing thumb is a thumb of size 0
    EXPECT_EQ(bare.mVal, 0.5);
    EXPECT_EQ(bare.GetThumbX(), 50);
}

// --- scroll bar ------------------------------------------------------------------------------------

class ScrollbarTest : public StockWidgetTest {
protected:
    // The height of 232 is the track plus both buttons; the thumb therefore starts at 16 when the
    // value is 0.
    ScrollbarTest() {
        // A 200-pixel track between two 16-pixel buttons.
        bar.ResizeWithButtons(100, 0, 16, 232);
        manager.AddWidget(&bar);
    }
    ~ScrollbarTest() override { manager.RemoveAllWidgets(); }

    Kit::ScrollbarWidget bar{6, &recorder};
};

TEST_F(ScrollbarTest, ThumbGeometry) {
    struct Case {
        double max, page, value;
        int size, position;
    };
    // The thumb's size is track * page / max: 200 * 10 / 100 = 20, which leaves 180 pixels of
    // travel. For a maximum of 10000 the same sum gives 0.2 and is raised to 8. The 16 added to
    // each position is the upper button.
    const Case cases[] = {
        {100, 10, 45, 20, 90 + 16}, // 180 × 45 / 90 + 0.5
        {100, 10, 0, 20, 16},       {100, 10, 90, 20, 180 + 16},
        {10000, 10, 0, 8, 16}, // never below 8 pixels
        {10, 10, 0, 0, 16},    // nothing to scroll: no thumb
        {0, 0, 0, 0, 16},           {5, 10, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + "/" + std::to_string(c.page) + "@" + std::to_string(c.value));
        // The value goes last because it is clamped to max - page, which must already be that of
        // this case.
        bar.SetMaxValue(c.max);
        bar.SetPageSize(c.page);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetThumbSize(), c.size);
        EXPECT_EQ(bar.GetThumbPosition(), c.position);
        EXPECT_EQ(bar.mDisabled, !(c.max > c.page));
    }
}

TEST_F(ScrollbarTest, ArrowsAndThumbAreBevelled) {
    // Grey levels of a few pixels, each within 2 of the expected value.
    const auto grey = [](Kit::MemoryImage& image, int x, int y) {
        return static_cast<int>(image.GetBits()[y * image.GetWidth() + x] & 0xFF);
    };
    Kit::MemoryImage target;
    // As large as the bar and drawn from 0, 0 although the bar sits at x = 100: widgets draw in
    // their own coordinates.
    target.Create(16, 232);
    {
        Kit::Graphics g(&target);
        bar.SetMaxValue(100);
        bar.SetPageSize(10);
        bar.Draw(&g);
    }
    struct Probe {
        int x, y, level;
    };
    // The thumb covers rows 16 to 35 at value 0, so the first four probes hit its face and edges
    // and the one at row 100 hits the track below.
    for (const Probe& p :
         std::vector<Probe>{{5, 25, 212}, {1, 17, 255}, {15, 25, 0}, {14, 25, 132}, {5, 100, 232}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_NEAR(grey(target, p.x, p.y), p.level, 2);
    }
    Kit::MemoryImage arrow;
    arrow.Create(16, 16);
    {
        Kit::Graphics g(&arrow);
        bar.mUpButton->Draw(&g);
    }
    for (const Probe& p : std::vector<Probe>{
             {3, 12, 212}, {1, 1, 255}, {15, 5, 0}, {14, 5, 132}, {7, 6, 0}, {4, 9, 0}, {3, 9, 212}}) {
        SCOPED_TRACE("arrow " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_NEAR(grey(arrow, p.x, p.y), p.level, 2);
    }
}

TEST_F(ScrollbarTest, NothingToScrollDisablesHidesAndKeepsTheThumbStill) {
    bar.SetHideWhenNoScroll(true);
    bar.SetPageSize(10);
    // A maximum equal to the page means that everything is in view, so the bar goes away together
    // with its buttons.
    bar.SetMaxValue(10);
    EXPECT_TRUE(bar.mDisabled);
    EXPECT_FALSE(bar.mVisible);
    EXPECT_FALSE(bar.mUpButton->mVisible);
    bar.SetThumbPosition(50); // no room: nothing happens
    EXPECT_EQ(bar.mValue, 0.0);
    bar.SetMaxValue(20);
    EXPECT_TRUE(bar.mVisible);
    EXPECT_FALSE(bar.mDownButton->mDisabled);
}

TEST_F(ScrollbarTest, SetValueClampsAndReportsTwice) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    // Drops what the two setters above may have reported.
    recorder.Take();
    bar.SetValue(-3);
    // Both reports arrive even though the value was 0 before and is 0 again after clamping;
    // listeners must cope with repeats.
    EXPECT_EQ(recorder.Take(), (Names{"scroll 6 0.000000", "scroll 6 0.000000"}));
    bar.SetValue(200);
    // The highest value is max - page, 100 - 10 = 90, where the last page is fully in view.
    EXPECT_EQ(bar.mValue, 90.0);
    EXPECT_TRUE(bar.IsAtEnd());
}

TEST_F(ScrollbarTest, HeldArrowStepsAtOnceAfter25TicksThenEveryTick) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(108, 225);
    manager.MouseDown(108, 225, 1); // the down button
    Ticks(30);
    manager.MouseUp(108, 225, 1);
    // One step on the press, then one on each tick from 25 to 30, which is six more.
    EXPECT_EQ(bar.mValue, 7.0);
}

// A press below the thumb moves by one page at once, again after 25 ticks and then after 5 more.
// It stops when the thumb lies under the mouse: at value 80 the thumb covers 176 to 195 and misses
// 200, at 90 it covers 196 to 215.
TEST_F(ScrollbarTest, HeldTrackPagesUntilTheThumbReachesTheMouse) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(108, 200);
    manager.MouseDown(108, 200, 1);
    EXPECT_EQ(bar.mValue, 10.0);
    Ticks(24);
    EXPECT_EQ(bar.mValue, 10.0);
    Ticks(1);
    EXPECT_EQ(bar.mValue, 20.0);
    Ticks(5);
    EXPECT_EQ(bar.mValue, 30.0);
    Ticks(200);
    EXPECT_EQ(bar.mUpdateMode, 0);
    // The bar's own coordinates: x is 108 - 100.
    EXPECT_EQ(bar.CompareWithThumb(8, 200), 0);
    manager.MouseUp(108, 200, 1);
}

TEST_F(ScrollbarTest, DraggingTheThumbSetsTheValue) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(108, 20);
    manager.MouseDown(108, 20, 1); // on the thumb at 16
    // The thumb moves by the distance dragged, wherever it was grabbed: 90 of 180 pixels is half
    // of the range 0 to 90, so 45.
    manager.MouseDrag(108, 20 + 90);
    manager.MouseUp(108, 20 + 90, 1);
    EXPECT_EQ(bar.mValue, 45.0);
}

// --- list ------------------------------------------------------------------------------------------

class ListTest : public StockWidgetTest {
protected:
    // Two lists are linked as columns of one table, each four rows of 14 pixels high plus 8 for
    // the margins. Only the left one has a listener, so what is recorded under id 7 shows what the
    // chain reports.
    ListTest() {
        left.mNextList = &right;
        right.mPrevList = &left;
        left.Resize(0, 0, 100, 14 * 4 + 8);
        right.Resize(100, 0, 100, 14 * 4 + 8);
        manager.AddWidget(&left);
        manager.AddWidget(&right);
    }
    ~ListTest() override { manager.RemoveAllWidgets(); }

    kit_test::FixedFont font;
    Kit::ListWidget left{7, &font, &recorder};
    Kit::ListWidget right{8, &font, nullptr};
};

TEST_F(ListTest, SortedInsertionIsByteWise) {
    Kit::ListWidget list(1, &font, nullptr);
    list.AddLine("a", false);
    list.AddLine("c", false);
    EXPECT_EQ(list.AddLine("b", true), 1);
    // Upper case sorts before lower case by byte value: "B" is 0x42 and "a" is 0x61. The returned
    // index is where the line went in.
    EXPECT_EQ(list.AddLine("B", true), 0);
    EXPECT_EQ(list.mLines, (std::vector<std::string>{"B", "a", "b", "c"}));
    EXPECT_EQ(list.FindLine("b"), 2);
    EXPECT_EQ(list.FindLine("x"), -1);
}

TEST_F(ListTest, ColumnsKeepTheirRows) {
    left.AddLine("one", false);
    right.SetLine(0, "1");
    right.AddLine("2", false);
    left.SetLine(1, "two");
    EXPECT_EQ(left.mLines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(right.mLines, (std::vector<std::string>{"1", "2"}));
    // Either column may start the removal; "one" leaves the left list too, so the rows stay side
    // by side.
    right.RemoveLine(0);
    EXPECT_EQ(left.mLines, (std::vector<std::string>{"two"}));
    EXPECT_EQ(right.mLines, (std::vector<std::string>{"2"}));
    left.SetSelected(0);
    EXPECT_EQ(right.mSelectIdx, 0);
    left.RemoveAll();
    EXPECT_TRUE(right.mLines.empty());
    EXPECT_EQ(right.mSelectIdx, -1);
}

TEST_F(ListTest, HoverHighlightsTheRowInEveryColumnAndClicksOnlyReport) {
    left.AddLine("one", false);
    left.AddLine("two", false);
    // The first row starts at y = 4, so 21 falls in row (21 - 4) / 14 = 1. The pointer is over the
    // right column, yet the report goes out under the left list's id.
    manager.MouseMove(150, 4 + 14 + 3);
    EXPECT_EQ(left.mHiliteIdx, 1);
    EXPECT_EQ(right.mHiliteIdx, 1);
    EXPECT_EQ(recorder.Take(), (Names{"hover 7 -1>1"}));
    manager.MouseMove(50, 4 + 3);
    manager.MouseDown(50, 4 + 3, 2);
    manager.MouseUp(50, 4 + 3, 2);
    // Leaving the right column clears the row, entering the left one hovers its row.
    EXPECT_EQ(recorder.Take(), (Names{"hover 7 1>-1", "hover 7 -1>0", "item 7 0"}));
    EXPECT_EQ(left.mSelectIdx, -1);    // the owner selects
    // y = 46 would be row 3, but there are only two lines, so no row is highlighted in either
    // column.
    manager.MouseMove(50, 4 + 14 * 3); // below the last line
    EXPECT_EQ(right.mHiliteIdx, -1);
}

TEST_F(ListTest, SortKeysPadNumbersAndSortTheChain) {
    for (const char* n : {"12", "7", "100"})
        left.AddLine(n, false);
    for (int i = 0; i < 3; ++i)
        right.SetLine(i, std::string(1, static_cast<char>('a' + i)));
    left.mMaxNumericPlaces = 3;
    // The number is padded to three places and the next column's text follows: "7" and "b" give
    // "007b". Without padding, "7" would sort after "12" and "100" as text.
    EXPECT_EQ(left.GetSortKey(1), "007b");
    // Puts the next column's text in front, so that it decides the order and the number only
    // breaks ties.
    left.mSortFromChild = true;
    EXPECT_EQ(left.GetSortKey(1), "b007");
    left.mSortFromChild = false;
    left.Sort(true);
    EXPECT_EQ(left.mLines, (std::vector<std::string>{"7", "12", "100"}));
    // The rows move as a whole: "7" was beside "b", "12" beside "a" and "100" beside "c".
    EXPECT_EQ(right.mLines, (std::vector<std::string>{"b", "a", "c"}));
    left.Sort(false);
    EXPECT_EQ(left.mLines, (std::vector<std::string>{"100", "12", "7"}));
}

TEST_F(ListTest, ScrollBarDrivesEveryColumnAndTheWheelScrollsByFive) {
    Kit::ScrollbarWidget bar(0, &left);
    bar.ResizeWithButtons(200, 0, 16, 64);
    left.mScrollbar = &bar;
    // Resizing again after the bar is attached passes it the page size: (64 - 8) / 14 = 4 rows.
    left.Resize(0, 0, 100, 14 * 4 + 8);
    EXPECT_EQ(bar.mPageSize, 4.0);
    for (int i = 0; i < 20; ++i)
        left.AddLine(std::to_string(i), false);
    EXPECT_EQ(bar.mMaxValue, 20.0);
    manager.SetFocus(&left); // the wheel goes to the focus widget
    manager.MouseWheel(-1);
    EXPECT_EQ(left.mPosition, 5.0);
    EXPECT_EQ(right.mPosition, 5.0);
    manager.MouseMove(50, 4 + 3);
    // The pointer is on the first visible row, and the list is scrolled by 5, so the line below it
    // is number 5.
    EXPECT_EQ(left.mHiliteIdx, 5);
    manager.MouseWheel(1);
    EXPECT_EQ(right.mPosition, 0.0);
    // The bar is a local and dies before the list does, so the link has to be cut while both still
    // exist.
    left.mScrollbar = nullptr;
}

TEST_F(ListTest, AFontOfHeightZeroOrNoFontStillLaysOutRows) {
    kit_test::FixedFont flat;
    flat.mHeight = 0;
    Kit::ListWidget broken(1, &flat, nullptr);
    broken.Resize(0, 0, 50, 50);
    // A row height of 0 would be a divisor when a mouse position is turned into a row, so it is
    // raised to 1.
    EXPECT_EQ(broken.GetItemHeight(), 1);
    broken.AddLine("x", false);
    broken.MouseMove(10, 4);
    EXPECT_EQ(broken.mHiliteIdx, 0);

    Kit::ListWidget fontless(2, nullptr, nullptr);
    fontless.AddLine("x", false);
    fontless.Resize(0, 0, 50, 50);
    // One line of height 1 plus the 8 pixels of margins, the same fallback height as for the flat
    // font.
    EXPECT_EQ(fontless.GetOptimalHeight(), 1 * 1 + 8);
    Kit::MemoryImage target;
    target.Create(50, 50);
    Kit::Graphics g(&target);
    // Nothing is checked after these draws: the point is that they return with no font, or with
    // one of height 0.
    fontless.Draw(&g);
    broken.Draw(&g);
}

} // namespace
