// Buttons: what the listener hears, the hover fade, the looks chosen from images and cells,
// the bevelled look, and links.

#include "framework/widgets/button_listener.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/hyperlink_widget.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/framework/widget_test_support.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Kit::Color;

// Drives buttons in two ways and checks what comes out. Behaviour tests send mouse input and frame
// updates through a widget manager, which passes them to the button, which in turn calls this
// listener; each call becomes one line of text, so order and arguments are compared together. Look
// tests skip the manager: they set the button's state fields directly, draw it on a small memory
// image and compare pixels. The helpers in between make plain coloured images and map drawn pixels
// back to the sample colours.
class LogListener : public Kit::ButtonListener {
public:
    using ButtonListener::ButtonPress;
    void ButtonPress(int id, int clicks) override {
        log.push_back("press " + std::to_string(id) + " " + std::to_string(clicks));
    }
    void ButtonDepress(int id) override { log.push_back("depress " + std::to_string(id)); }
    void ButtonDownTick(int id) override { log.push_back("tick " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { log.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { log.push_back("leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override {
        log.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    // Swapping empties the log, so each check sees only the calls made since the one before.
    Names Take() {
        Names taken;
        taken.swap(log);
        return taken;
    }
    Names log;
};

class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() {
        // Both areas are the same size and origin, so mouse points map one to one. The point (110,
        // 105) used below lies inside the button, at (10, 5) in its own coordinates.
        manager.SetScaledArea(0, 0, 800, 600, 0, 0, 800, 600);
        button.Resize(100, 100, 50, 20);
        manager.AddWidget(&button);
    }
    // The manager holds a plain pointer to the button. Members are destroyed in reverse order, the
    // button before the manager, so the widget has to be taken out first.
    ~ButtonTest() override { manager.RemoveAllWidgets(); }

    Kit::WidgetManager manager{nullptr};
    LogListener listener;
    Kit::ButtonWidget button{7, &listener};
};

TEST_F(ButtonTest, AnyMouseButtonPressesAndAReleaseOverItDepresses) {
    manager.MouseMove(110, 105);
    manager.MouseDown(110, 105, -1);
    manager.MouseUp(110, 105, -1);
    // A right press (-1) reaches the listener as a count of 1: the sign that marks the button is
    // not passed on.
    EXPECT_EQ(listener.Take(), (Names{"enter 7", "move 7 10,5", "press 7 1", "depress 7"}));
    // Released elsewhere: no depress.
    manager.MouseDown(110, 105, 2);
    manager.MouseMove(300, 300);
    manager.MouseUp(300, 300, 1);
    // No second enter, as the pointer had stayed on the button since the first release. While
    // dragged away the button reports only the leave.
    EXPECT_EQ(listener.Take(), (Names{"press 7 2", "leave 7"}));
}

TEST_F(ButtonTest, NoDepressWhenTheWindowLostFocusBetweenPressAndRelease) {
    manager.MouseMove(110, 105);
    manager.MouseDown(110, 105, 1);
    listener.Take();
    manager.LostFocus();
    // The pointer is still over the button, so an ordinary release here would report a depress.
    // After the lost focus the held button is let go silently, yet its down state is cleared.
    manager.ReleaseHeldButtons();
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_FALSE(button.mIsDown);
}

TEST_F(ButtonTest, DownTicksWhilePressedAndHovered) {
    manager.MouseMove(110, 105);
    manager.MouseDown(110, 105, 1);
    listener.Take();
    // One tick per frame update. The second update adds none, because the pointer has left
    // although the mouse button is still held.
    manager.UpdateFrame();
    manager.MouseMove(300, 300);
    manager.UpdateFrame();
    EXPECT_EQ(listener.Take(), (Names{"tick 7", "leave 7"}));
}

// A speed of zero means no fade in that direction. With no fade in, the alpha stays 0 while
// hovered and jumps to 1 on leaving, where the fade out starts; with no fade out it drops to 0 at
// once. The steps stop at the ends: quarters reach 1 on the fourth tick and stay there, eighths
// reach 0 on the eighth.
TEST_F(ButtonTest, HoverFadesInAndOutByTheTick) {
    struct Case {
        const char* name;
        double fadeIn, fadeOut;
        std::vector<double> hovering; // over alpha after each tick while hovered
        std::vector<double> leaving;  // right after leaving, then after each tick
    } const cases[] = {
        {"fade in by quarters", 0.25, 0, {0.25, 0.5, 0.75, 1, 1}, {0}},
        {"at once, fading out by eighths",
         0,
         0.125,
         {0, 0},
         {1, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with the pointer outside, so the move below is a fresh enter for the next
        // one.
        button.mOverAlpha = 0;
        button.mOverAlphaFadeInSpeed = c.fadeIn;
        button.mOverAlphaSpeed = c.fadeOut;
        manager.MouseMove(110, 105);
        for (double expected : c.hovering) {
            manager.UpdateFrame();
            EXPECT_DOUBLE_EQ(button.mOverAlpha, expected);
        }
        manager.MouseMove(300, 300);
        // Checked before any tick, since leaving itself sets this value. The loop after it
        // therefore starts at index 1.
        EXPECT_DOUBLE_EQ(button.mOverAlpha, c.leaving[0]);
        for (std::size_t i = 1; i < c.leaving.size(); ++i) {
            manager.UpdateFrame();
            EXPECT_DOUBLE_EQ(button.mOverAlpha, c.leaving[i]);
        }
    }
}

// --- looks ----------------------------------------------------------------------------------------

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF808080,
                        kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

boost::intrusive_ptr<Kit::Image> Solid(int w, int h, std::uint32_t color) {
    auto image = boost::intrusive_ptr<Kit::MemoryImage>(new Kit::MemoryImage());
    image->Create(w, h);
    std::fill(image->GetBits(), image->GetBits() + w * h, color);
    // The pixels were written straight into the buffer, so the image must be told that they
    // changed.
    image->BitsChanged();
    return image;
}

// A strip of four 4 × 4 cells: normal red, over green, down blue, disabled grey.
boost::intrusive_ptr<Kit::Image> CellStrip() {
    auto image = boost::intrusive_ptr<Kit::MemoryImage>(new Kit::MemoryImage());
    image->Create(16, 4);
    const std::uint32_t colors[] = {kRed, kGreen, kBlue, kGrey};
    // Column x belongs to cell x / 4: columns 0 to 3 are red and 12 to 15 grey.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            image->GetBits()[y * 16 + x] = colors[x / 4];
    image->BitsChanged();
    return image;
}

// The sample colour nearest to the pixel (blits may lose a step of 255 in their arithmetic).
std::uint32_t Nearest(std::uint32_t pixel) {
    std::uint32_t best = 0;
    // Larger than any possible distance (3 * 255 * 255 = 195075), so the first sample always
    // replaces it.
    int bestDistance = 1 << 30;
    for (std::uint32_t sample : {kRed, kGreen, kBlue, kGrey, kWhite, kBlack}) {
        int distance = 0;
        for (int shift : {16, 8, 0}) {
            const int d =
                static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((sample >> shift) & 0xFF);
            // Squared differences of red, green and blue; alpha is left out. A pixel 0xFFFE0000 is
            // at distance 1 from red and so counts as red.
            distance += d * d;
        }
        // Strictly less, so on a tie the earlier sample in the list stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = sample;
        }
    }
    return best;
}

// The button drawn on a black 6 × 6 canvas; the sample colours at (0, 0) and (1, 1).
std::pair<std::uint32_t, std::uint32_t> DrawOn(Kit::ButtonWidget& button) {
    Kit::MemoryImage canvas;
    canvas.Create(6, 6);
    std::fill(canvas.GetBits(), canvas.GetBits() + 36, kBlack);
    canvas.BitsChanged();
    Kit::Graphics g(&canvas);
    button.Draw(&g);
    // Index 7 is (1, 1) in rows of six. Comparing it with (0, 0) reveals a look shifted by one
    // pixel: the corner then still shows the black canvas.
    return {Nearest(canvas.GetBits()[0]), Nearest(canvas.GetBits()[7])};
}

TEST(ButtonLooks, ImagesAndCellsChooseTheLook) {
    LogListener listener;
    // A pressed button without a look of its own borrows the hover or normal look, drawn one pixel
    // right and down, hence black at (0, 0). Pressed counts only while hovered; dragged off, the
    // button shows the hover look. Inverted swaps this: released shows the down look and pressed
    // the hover look.
    struct Case {
        const char* name;
        bool cells, downImage, overImage, isDown, isOver, disabled, inverted;
        std::uint32_t at00, at11;
    } const cases[] = {
        {"normal", false, true, true, false, false, false, false, kRed, kRed},
        {"hovered", false, true, true, false, true, false, false, kGreen, kGreen},
        {"pressed", false, true, true, true, true, false, false, kBlue, kBlue},
        {"pressed without a down look: hover look shifted", false, false, true, true, true, false, false,
         kBlack, kGreen},
        {"pressed with only the normal look: shifted", false, false, false, true, true, false, false, kBlack,
         kRed},
        {"pressed but dragged off", false, true, true, true, false, false, false, kGreen, kGreen},
        {"disabled", false, true, true, false, false, true, false, kGrey, kGrey},
        {"inverted and released", false, true, true, false, false, false, true, kBlue, kBlue},
        {"inverted and pressed", false, true, true, true, true, false, true, kGreen, kGreen},
        {"cells: the down cell wins over a down image", true, true, true, true, true, false, false, kBlue,
         kBlue},
        {"cells: hovered", true, false, false, false, true, false, false, kGreen, kGreen},
        {"cells: disabled", true, false, false, false, false, true, false, kGrey, kGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::ButtonWidget button(1, &listener);
        button.Resize(0, 0, 4, 4);
        if (c.cells) {
            button.mButtonImage = CellStrip();
            button.mNormalRect = Kit::Rect(0, 0, 4, 4);
            button.mOverRect = Kit::Rect(4, 0, 4, 4);
            button.mDownRect = Kit::Rect(8, 0, 4, 4);
            button.mDisabledRect = Kit::Rect(12, 0, 4, 4);
            // White appears in no cell, so it would show up at once if the down image were chosen
            // over the down cell.
            if (c.downImage) button.mDownImage = Solid(4, 4, kWhite);
        } else {
            button.mButtonImage = Solid(4, 4, kRed);
            if (c.overImage) button.mOverImage = Solid(4, 4, kGreen);
            if (c.downImage) button.mDownImage = Solid(4, 4, kBlue);
            button.mDisabledImage = Solid(4, 4, kGrey);
        }
        // The flags are set directly, so combinations are drawn without the mouse events that
        // would lead to them.
        button.mIsDown = c.isDown;
        button.mIsOver = c.isOver;
        button.mDisabled = c.disabled;
        button.mInverted = c.inverted;
        const auto [at00, at11] = DrawOn(button);
        EXPECT_EQ(at00, c.at00);
        EXPECT_EQ(at11, c.at11);
    }
}

TEST(ButtonLooks, HoverCrossFadeBlendsTheOverLookOnTheNormalLook) {
    LogListener listener;
    Kit::ButtonWidget button(1, &listener);
    button.Resize(0, 0, 4, 4);
    button.mButtonImage = Solid(4, 4, kRed);
    button.mOverImage = Solid(4, 4, kGreen);
    // The alpha alone brings in the over look; the hover flag is not set here. The normal look is
    // drawn first and the over look on top at about 127 of 255, which leaves 255 - 127 = 128 of
    // red. The tolerance of 2 covers rounding in the blend.
    button.mOverAlpha = 0.5;
    Kit::MemoryImage canvas;
    canvas.Create(4, 4);
    Kit::Graphics g(&canvas);
    button.Draw(&g);
    const std::uint32_t pixel = canvas.GetBits()[0];
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    EXPECT_NEAR(red, 128, 2);
    EXPECT_NEAR(green, 127, 2);
}

TEST(ButtonLooks, BevelWithoutImages) {
    LogListener listener;
    Kit::ButtonWidget button(1, &listener);
    button.Resize(0, 0, 8, 6);
    // Every call draws on a new canvas and returns a copy of its 8 * 6 = 48 pixels, since the
    // canvas ends with the call.
    auto draw = [&] {
        Kit::MemoryImage canvas;
        canvas.Create(8, 6);
        Kit::Graphics g(&canvas);
        button.Draw(&g);
        std::vector<std::uint32_t> pixels(canvas.GetBits(), canvas.GetBits() + 48);
        return pixels;
    };
    auto at = [](const std::vector<std::uint32_t>& p, int x, int y) {
        return p[static_cast<std::size_t>(y * 8 + x)];
    };
    // Released, the outer edge is light on the left and top and dark on the right (x = 7) and
    // bottom (y = 5), with the middle tone just inside the dark edges at x = 6 and y = 4. Pressed,
    // light and dark change places and the middle tone moves inside the top and left, at y = 1 and
    // x = 1.
    const std::uint32_t light = 0xFFFFFFFF, dark = 0xFF000000, middle = 0xFF848484, face = 0xFFD4D4D4;

    auto released = draw();
    EXPECT_EQ(at(released, 0, 0), light);
    EXPECT_EQ(at(released, 0, 4), light);
    EXPECT_EQ(at(released, 7, 0), dark);
    EXPECT_EQ(at(released, 3, 5), dark);
    EXPECT_EQ(at(released, 6, 2), middle);
    EXPECT_EQ(at(released, 3, 4), middle);
    EXPECT_EQ(at(released, 3, 2), face);

    // Both flags are needed for the pressed look, as a button held down but not hovered is not
    // drawn pressed.
    button.mIsDown = button.mIsOver = true;
    auto pressed = draw();
    EXPECT_EQ(at(pressed, 0, 0), dark);
    EXPECT_EQ(at(pressed, 7, 3), light);
    EXPECT_EQ(at(pressed, 3, 1), middle);
    EXPECT_EQ(at(pressed, 1, 3), middle);
    EXPECT_EQ(at(pressed, 6, 4), face);

    // Without the frame only the label would be drawn.
    button.mFrameNoDraw = true;
    // The canvas is not filled beforehand, so a pixel that nothing drew on reads as 0.
    auto bare = draw();
    EXPECT_EQ(at(bare, 0, 0), 0u);
    // An empty label never makes a font.
    EXPECT_EQ(button.mFont, nullptr);
}

TEST_F(ButtonTest, LinkShowsTheHandAndRepaintsFully) {
    Kit::HyperlinkWidget link(9, &listener);
    link.Resize(400, 100, 80, 20);
    manager.AddWidget(&link);
    EXPECT_TRUE(link.mDoFinger);
    // Adding and sizing the link may already have marked it dirty. Both flags are cleared so that
    // the mark seen below can come only from the hover.
    manager.mDirty = false;
    link.mDirty = false;
    manager.MouseMove(410, 105);
    EXPECT_TRUE(link.mIsOver);
    EXPECT_TRUE(link.mDirty);
    manager.MouseDown(410, 105, 1);
    manager.MouseUp(410, 105, 1);
    EXPECT_EQ(listener.Take(), (Names{"enter 9", "move 9 10,5", "press 9 1", "depress 9"}));
    // The link is a local and ends before the fixture's destructor runs, so it must leave the
    // manager here or a dangling pointer would stay behind.
    manager.RemoveWidget(&link);
}

} // namespace
