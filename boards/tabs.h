#pragma once

// Tab pages of the in-game interface. A Tab is a page drawn from decor layers with a
// clickable header (TabButton); a TabControl groups the headers, keeps one of them current and
// brings the selected page to the front. A header blinks to draw attention when its page gets
// something new while another page is shown.

#include "boards/decor.h"
#include "boards/property_container.h"
#include "boards/tooltiped_object.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/widget.h"
#include "game/message_queue.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class XmlNode;
class TabButton;
class TabControl;
namespace Kit {
class ImageFont;
}

class Tab : public Kit::Widget, public Decor::DecorContainer {
public:
    Tab();
    // Deletes the header.
    ~Tab() override;

    // "Decor" children (the page's layers; "back" is its body), the size of the first "back"
    // image (else "w", "h"), placed at ("x", "y"); a "Button" child makes the header.
    virtual void loadFromXml(const XmlNode& node);

    // The header becomes a child of the page, then the base behaviour; the reverse on removal.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    // A page behind the selected one (its header belongs to a control whose current header
    // opens another page of the same container, drawn later) draws itself and its children
    // only outside that page's opaque area: the pages are drawn through the interface tint,
    // which leaves even an opaque body a little translucent, so whatever a hidden page drew
    // there would show through.
    void DrawAll(Kit::PassFlags* flags, Kit::Graphics* g) override;
    void clearDecor() override;
    // Anywhere without a "back" image; else only on its fully opaque pixels.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;

    [[nodiscard]] TabButton* button() const { return mButton.get(); }
    // The rectangle through the centre of the first "back" image that it paints fully opaque
    // (the opaque run of its middle row by that of its middle column), in page coordinates;
    // empty without such an image or when its centre is not opaque.
    [[nodiscard]] Kit::Rect opaqueArea() const;
    // The part of this page that the selected page covers, in this page's coordinates; empty
    // when this page is the selected one or nothing covers it.
    [[nodiscard]] Kit::Rect areaCoveredBySelectedPage() const;

    std::unique_ptr<TabButton> mButton;

private:
    // opaqueArea is asked every frame by the pages behind this one; the scan is kept for the
    // "back" image it was made of (held by the layer until clearDecor, which forgets it).
    mutable const Kit::Image* mOpaqueAreaOf = nullptr;
    mutable Kit::Rect mOpaqueAreaInImage;
};

// Sent to the header's listeners when it is pressed, before the control selects it.
class TabButtonMessage : public Messaging::Message {
public:
    static constexpr int kPressed = 103;
    explicit TabButtonMessage(TabButton* sender) : Message(kPressed), mSender(sender) {}
    TabButton* mSender;
};

class TabButton : public Kit::Widget,
                  public TooltipedObject,
                  public PropertyContainer<std::string, std::string>,
                  public Decor::DecorContainer,
                  public Messaging::MessageQueue {
public:
    TabButton();
    // Leaves its control and its parent.
    ~TabButton() override;

    virtual void setPage(Tab* tab) { mPage = tab; }
    // Stops the blink particles' emission when blinking; active = a; becoming active ends
    // the blinking.
    virtual void setActive(bool active);
    // Nothing for the active header; otherwise the blink starts again from 0 with its
    // particles emptied and emitting.
    void startBlink();

    // "Decor", "Images" ("down", "normal"), "Text" ("w", "y", "x", "font", "color", "id"),
    // "Rect", the position ("x", "y" with the normal image's size, else the "Rect"), "Blink"
    // ("stop", "particles", "dx", "dy"), "Tooltip".
    virtual void loadFromXml(const XmlNode& node);

    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    [[nodiscard]] bool IsPointVisible(int x, int y) override;
    // The absolute position plus (width / 10, height / 2).
    [[nodiscard]] Kit::Point getTooltipAnchor() override;

    // The decor layer drawn now: "back_over" or "back".
    [[nodiscard]] const char* currentLayer() const;

    TabControl* mControl = nullptr;
    Tab* mPage = nullptr;
    boost::intrusive_ptr<Kit::Image> mDownImage;
    boost::intrusive_ptr<Kit::Image> mNormalImage;
    bool mActive = false;
    std::wstring mHeaderText;
    int mTextX = 0;
    int mTextY = 0;
    Kit::Rect mTextBox; // x, y, width (the height is not used)
    Kit::Color mTextColor{0, 0, 0, 255};
    std::unique_ptr<Kit::ImageFont> mFont;
    float mBlinkStopTime = 0;
    float mBlinkTime = 0;
    int mBlinking = 0;
    std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> mBlinkParticles;
    std::string mHoverSound = "buttonhover";
    Kit::Rect mRect;

private:
    void requestHeaderTip();
};

class TabControl {
public:
    TabControl() = default;
    TabControl(const TabControl&) = delete;
    TabControl& operator=(const TabControl&) = delete;
    // Forgets the headers; they stay with their pages.
    ~TabControl();

    // Nothing for null; the header joins this control with "deleteByTabControl" and
    // "addToWidgetManager" "0".
    void addTab(TabButton* button);
    // The current header is current no more; a header not in the list is ignored; otherwise
    // it loses "deleteByTabControl", leaves the container and the list.
    void removeTab(TabButton* button);
    // Selects the first header when none is current.
    void attach();
    // The headers that are children of the container leave it.
    void detach();
    // Every other page and header brought to the front and made inactive in list order, then
    // the selected ones, which so end on top; the selected header becomes current and active.
    void selectTab(TabButton* selected);

    std::vector<TabButton*> mButtons;
    Kit::WidgetContainer* mContainer = nullptr;
    TabButton* mCurrent = nullptr;
};
