#pragma once

// Kit::Widget: one on-screen element of the widget tree. It adds to the container the state
// and the hooks of an element: visibility, enabled state, focus, colours, mouse and keyboard
// handlers and the text-drawing helpers. Positions are relative to the parent; the manager
// calls the handlers with coordinates relative to the widget.

#include "base/color.h"
#include "base/geometry.h"
#include "framework/widgets/widget_container.h"

#include <string>
#include <vector>

namespace Kit {

class Image;

class Widget : public WidgetContainer {
public:
    // Cursor numbers the stock widgets ask the application for.
    enum {
        CURSOR_POINTER = 0,
        CURSOR_HAND_POINTING = 1,
        CURSOR_DRAGGING = 2,
        CURSOR_HAND = 13,
        CURSOR_PRESSED = 14
    };

    Widget() = default;
    ~Widget() override = default;

    virtual void OrderInManagerChanged() {}
    // Hiding repaints what lies behind; showing repaints the widget and what lies in front.
    virtual void SetVisible(bool visible);
    // Rows of four ints (red, green, blue, alpha).
    virtual void SetColors(const int colors[][4], int count);
    // Rows of three ints, opaque.
    virtual void SetColors(const int colors[][3], int count);
    // Grows the table with opaque black entries as needed.
    virtual void SetColor(int index, const Color& color);
    [[nodiscard]] virtual Color GetColor(int index, const Color& fallback);
    [[nodiscard]] virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool on);
    virtual void Resize(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    [[nodiscard]] virtual bool WantsFocus() { return mWantsFocus; }
    virtual void DrawDeferredOverlay(Graphics* g, int priority) { DrawDeferredOverlay(g); }
    virtual void DrawDeferredOverlay(Graphics* g) {}
    virtual void GotFocus() { mHasFocus = true; }
    virtual void LostFocus() { mHasFocus = false; }
    virtual void KeyChar(char ch) {}
    // Tab moves the focus to the tab neighbour (the previous one while Shift is held).
    virtual void KeyDown(int key);
    virtual void KeyUp(int key) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseMove(int x, int y) {}
    // Button index: 0 left, 1 right, 2 middle.
    virtual void MouseDown(int x, int y, int buttonIndex, int clickCount) {}
    // Signed click count: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    virtual void MouseDown(int x, int y, int signedClickCount);
    virtual void MouseUp(int x, int y, int buttonIndex, int clickCount) {}
    virtual void MouseUp(int x, int y, int signedClickCount);
    virtual void MouseUp(int x, int y) {}
    virtual void MouseDrag(int x, int y) {}
    virtual void MouseWheel(int delta) {}
    // False for transparent points, so that the mouse reaches what lies behind.
    [[nodiscard]] virtual bool IsPointVisible(int x, int y) { return true; }
    // Text helpers, drawn with the context's current font.
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::wstring& line, const Color& color,
                                   const Color& shadowColor, const Point& shadowOffset);
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::string& line, const Color& color,
                                   const Color& shadowColor, const Point& shadowOffset);
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::wstring& line);
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::string& line);
    virtual int WriteString(Graphics* g, const std::wstring& string, int x, int y, int width,
                            int justification, bool drawString, int offset, int length);
    virtual int WriteString(Graphics* g, const std::string& string, int x, int y, int width,
                            int justification, bool drawString, int offset, int length);
    // The height used.
    virtual int WriteWordWrapped(Graphics* g, const Rect& rect, const std::wstring& line, int lineSpacing,
                                 int justification);
    virtual int WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& line, int lineSpacing,
                                 int justification);
    [[nodiscard]] virtual int GetWordWrappedHeight(Graphics* g, int width, const std::wstring& line,
                                                   int lineSpacing);
    [[nodiscard]] virtual int GetWordWrappedHeight(Graphics* g, int width, const std::string& line,
                                                   int lineSpacing);
    // 1 for every n below 10, negatives included.
    [[nodiscard]] virtual int GetNumDigits(int number);
    // Digits of a non-negative number from a strip of ten equal cells 0..9.
    virtual void WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* numberStrip, int spacing);
    // In the parent's coordinates.
    [[nodiscard]] virtual bool Contains(int x, int y);
    [[nodiscard]] virtual Rect GetInsetRect();

    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets mMouseInsets;
    bool mDoFinger = false;
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

protected:
    // The application's cursor, while the widget is in a tree of an application's manager.
    void SetAppCursor(int cursorNumber);
};

} // namespace Kit
