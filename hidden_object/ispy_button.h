#pragma once

// ISpyButton: a button made of layers of a scene, one per look (normal, hover, pressed,
// disabled), described by an XML element. Screens drawn as scenes (menus, the journal, the
// photo robot) place their buttons this way. A button reports presses to a Kit::ButtonListener
// by its id and mirrors its enabled state into the level's flags as "ispybtn_<id>" (set while
// enabled), so the scene's actions can react to it. Its "Click" actions run on every press, even
// on a disabled button.
//
// ISpyButtonContainer: the part of a screen that loads its buttons, finds the button under the
// pointer (through the layers' button back pointer) and tracks hovering.

#include <memory>
#include <string>
#include <vector>

class ISpyLayerTextEffect;
class XmlNode;
namespace Kit {
class ButtonListener;
class ImageFont;
} // namespace Kit
namespace quendal::ser {
struct Access;
}
namespace ispy {
class Layer;
class Level;
class Object;
} // namespace ispy

class ISpyButton {
public:
    static constexpr int kPressNone = 0;
    static constexpr int kPressLeft = 1;
    static constexpr int kPressOther = 2; // right or middle

    // Reads the element; all four layers hidden, then the enabled state applied ("btnDisabled"),
    // which shows the right layer and sets or clears the level flag.
    ISpyButton(const XmlNode& element, Kit::ButtonListener* listener, ispy::Level* level);
    ISpyButton(const ISpyButton&) = delete;
    ISpyButton& operator=(const ISpyButton&) = delete;
    // The caption leaves its layer before it goes; the layers forget their button.
    virtual ~ISpyButton();

    // Whether the button is hovered now; false for a disabled button.
    virtual bool mouseMove(int x, int y);
    // signedClickCount: 1 or 2 left, below 1 or 3 right or middle.
    virtual void mouseDown(int x, int y, int signedClickCount);
    virtual void mouseUp(int x, int y, int signedClickCount);
    virtual void setDisabled(bool disabled);
    virtual void setText(const std::string& text);
    [[nodiscard]] virtual Kit::ImageFont* captionFont();
    [[nodiscard]] virtual std::string getText();
    [[nodiscard]] virtual bool hitTest(int x, int y);
    virtual void resetLayers();
    virtual void mouseLeave();
    virtual void mouseEnter();

    [[nodiscard]] int getId() const { return mId; }
    [[nodiscard]] bool isDisabled() const { return mDisabled; }
    [[nodiscard]] bool isHovered() const { return mHovered; }
    [[nodiscard]] bool isPressed() const { return mPressed; }
    [[nodiscard]] int pressKind() const { return mPressKind; }
    [[nodiscard]] ispy::Layer* shownLayer() const { return mShownLayer; }
    [[nodiscard]] ispy::Level* getLevel() const { return mLevel; }
    [[nodiscard]] ISpyLayerTextEffect* caption() const { return mText.get(); }
    [[nodiscard]] const std::string& pressSound() const { return mPressSound; }
    [[nodiscard]] const std::string& hoverSound() const { return mHoverSound; }

    // The visibility given to the shown layer.
    bool visibility = true;
    // The cursor set while hovered.
    int hoverCursor = 13;

private:
    friend struct quendal::ser::Access;

    // A button with no caption, layers or click object: what a pointer load builds before it
    // restores the caption.
    ISpyButton() = default;

    // Shows the layer of the current state (a missing layer keeps the previous one shown) and
    // moves the caption to it with the look index.
    void chooseLayer();

    std::unique_ptr<ISpyLayerTextEffect> mText;
    ispy::Layer* mNormal = nullptr;
    ispy::Layer* mPressedLayer = nullptr;
    ispy::Layer* mHover = nullptr;
    ispy::Layer* mDisabledLayer = nullptr;
    int mId = 0;
    bool mDisabled = false;
    bool mHovered = false;
    bool mPressed = false;
    Kit::ButtonListener* mListener = nullptr;
    ispy::Layer* mShownLayer = nullptr;
    std::string mPressSound = "buttonclick";
    std::string mHoverSound = "buttonhover";
    int mPressKind = kPressNone;
    ispy::Level* mLevel = nullptr;
    std::unique_ptr<ispy::Object> mClick;
};

class ISpyButtonContainer {
public:
    ISpyButtonContainer() = default;
    ISpyButtonContainer(const ISpyButtonContainer&) = delete;
    ISpyButtonContainer& operator=(const ISpyButtonContainer&) = delete;
    virtual ~ISpyButtonContainer();

    // With a level and buttons: the button of the level's layer at the point; otherwise the
    // first button whose hitTest holds.
    [[nodiscard]] virtual ISpyButton* buttonAt(int x, int y);
    // A button for every child of `element` named `name`, in document order, on `level` (or on
    // the embedded scene a child's "level" attribute names among the level's sublocations).
    virtual void loadButtons(const XmlNode& element, const std::string& name, ispy::Level* level,
                             Kit::ButtonListener* listener);

    // The pressed button keeps the move; else hovering follows the pointer. Whether a button is
    // hovered.
    bool containerMouseMove(int x, int y);
    // The first button with that id, or null.
    [[nodiscard]] ISpyButton* findButton(int id) const;

    [[nodiscard]] const std::vector<std::unique_ptr<ISpyButton>>& buttons() const { return mButtons; }
    [[nodiscard]] ISpyButton* hoveredButton() const { return mHoveredButton; }

protected:
    ispy::Level* mButtonLevel = nullptr;
    std::vector<std::unique_ptr<ISpyButton>> mButtons;
    ISpyButton* mHoveredButton = nullptr;
};
