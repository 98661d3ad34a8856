#pragma once

// CommonMenuWidget: the base of every dialog, menu screen and board. It holds a background
// image, decor images, text labels, a show and a hide sound, a darkening backdrop, and a
// slide-in / slide-out along one of the four screen axes (picked at random when it is built).
// Dialogs read their layout files into it and draw through it; boards override its update and
// draw and so never slide.
//
// Threads: built on the main thread or, for boards, on the level-loading thread; everything
// else runs on the main thread.

#include "base/color.h"
#include "base/geometry.h"
#include "effects/image_graphics.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"
#include "render/fonts/font.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class BaseApp;
class FourStateButton;
class XmlDocument;
class XmlNode;
namespace Kit {
class Graphics;
class Image;
} // namespace Kit

// A position or size of a dialog file (a button's, a decal's, a label's or a text's "x", "y",
// "w", "h"): the fallback when missing or when it is no number ("nan"), and held at the data
// bound beyond it; a value refused or held leaves one line naming it and the file.
[[nodiscard]] int readPanelValue(const XmlNode& node, const std::string& attribute, int fallback = 0);

class CommonMenuWidget : public Kit::Widget, public Kit::ButtonListener {
public:
    // The backdrop's colour once it has darkened.
    static constexpr Kit::Color kBackdropColor{0, 0, 0, 160};

    struct DecorImage {
        int x = 0;
        int y = 0;
        boost::intrusive_ptr<Kit::Image> image;
    };

    struct Label {
        std::string text;
        std::unique_ptr<Kit::Font> font; // an own copy
        Kit::Rect rect;
        Kit::Color color;
        int align = 0;
    };

    // app may be null (the running game application is used for screen size, window-animation
    // time, texts and fonts where it is needed; a widget without one uses 1024 × 768 and 0.5 s).
    explicit CommonMenuWidget(BaseApp* app);
    ~CommonMenuWidget() override;
    CommonMenuWidget(const CommonMenuWidget&) = delete;
    CommonMenuWidget& operator=(const CommonMenuWidget&) = delete;

    // The container's added-to-manager, then the show sound.
    void AddedToManager(Kit::WidgetManager* manager) override;
    // Marks the widget dirty, then one animation step.
    void Update() override;
    // When the widget lost the focus while sliding out, it finishes now (onDisappeared).
    void GotFocus() override;
    // While sliding out, remembers to finish when the focus comes back.
    void LostFocus() override;

    // Hooks for a confirmation box that has this widget as its owner: its first button calls
    // onDialogYes, any other onDialogNo. Empty here.
    virtual void onDialogYes() {}
    virtual void onDialogNo() {}
    // Two more hooks, empty; nothing calls them yet.
    virtual void onMenuHook3() {}
    virtual void onMenuHook4() {}
    // True while the widget is not at rest: sliding in, sliding out, or gone.
    [[nodiscard]] virtual bool isAppearing() const;
    // Starts the slide-out from where the slide stands now; the backdrop clears and the hide
    // sound plays.
    virtual void startDisappear();
    // Called on every update once the slide-out has finished (dialogs remove and delete
    // themselves here). Empty here.
    virtual void onDisappeared() {}
    // "show" and "hide" of the node: the sound ids played on showing and on the slide-out.
    virtual void readSounds(const XmlNode& node);

    // The document's "Background" image ("path"); when it loads, the content size is its size.
    void loadBackground(const XmlDocument& doc);
    // The run of same-named elements starting at `node`: each "path" image that loads becomes
    // a decor entry at ("x", "y").
    void loadDecorImages(const XmlNode& node);
    // The node's "font", "color" and "align" are the defaults of its "Label" children, each of
    // which becomes a label (text id "text", rectangle "x", "y", "w", "h").
    void loadLabels(const XmlNode& node);
    // The background at (x, y), the decor images at their offsets from (x, y), then the labels.
    void drawDecor(Kit::Graphics* g, int x, int y);
    // A four-state button from the document's top-level element `elementName`: its "x", "y"
    // go to `outPos`, its "color", "font" and "offset" change the standard button look, its
    // "path" child names the images ("disabled" defaults to "normal"); the caption is the text
    // of `textId`. The widget's listener part hears the button. Null without the element.
    [[nodiscard]] FourStateButton* createButtonFromXml(const std::string& textId, const XmlDocument& doc,
                                                       int buttonId, const std::string& elementName,
                                                       Kit::Point& outPos);
    // Places the button at the slid position of (x, y), sized to its normal image.
    void placeScaled(FourStateButton* button, int x, int y);
    // Places the widget at the slid position of (x, y), keeping its size.
    void placeScaledWidget(Kit::Widget* widget, int x, int y);
    // One slide step (0.01 s); subclasses that replace the update call it for the slide.
    void updateAppear();

    // The slide offset now: progress² ÷ time² of the screen along the slide direction.
    [[nodiscard]] Kit::Point slideOffset() const;
    // The slid position of a point of the content (centred in the widget).
    [[nodiscard]] Kit::Point slidPosition(int x, int y) const;
    // Draws the backdrop (the darkening fill over the whole screen).
    void drawBackdrop(Kit::Graphics* g);

    [[nodiscard]] float appearProgress() const { return mAppearProgress; }
    [[nodiscard]] Kit::Point slideDirection() const { return {mSlideDx, mSlideDy}; }
    [[nodiscard]] bool isDisappearing() const { return mDisappearing; }
    [[nodiscard]] bool hasDisappeared() const { return mDisappeared; }
    [[nodiscard]] float windowAnimationTime() const { return mAnimationTime; }
    [[nodiscard]] const std::vector<DecorImage>& decor() const { return mDecor; }
    [[nodiscard]] const std::vector<Label>& labels() const { return mLabels; }
    [[nodiscard]] graphic::FillRectGraphic* backdrop() const { return mBackdrop.get(); }
    [[nodiscard]] BaseApp* app() const { return mApp; }

    // Expires when this widget is destroyed. A box that answers this widget later (it is
    // deleted through the safe delete at another time than its owner) holds it weakly and
    // answers nobody once it has expired.
    [[nodiscard]] std::weak_ptr<const void> lifetimeToken() const { return mLifetime; }

    // The widget that had the keyboard focus when a menu took it; the menu gives it back when
    // it is gone (removeAndRestoreFocus). Null when there is none to give back.
    Kit::Widget* previousFocus = nullptr;
    // Leaves the widget manager, goes through the application's safe delete, then gives the
    // focus back to previousFocus when it is set. Once only.
    void removeAndRestoreFocus();
    // Leaves the widget manager and goes through the application's safe delete. Once only.
    void removeAndDelete();

    // Marks this widget as owned by the widget tree: its opener keeps no pointer and it deletes
    // itself once gone. The application takes it out of the tree and deletes it when it ends
    // with the widget still open (BaseApp::adoptTreeOwnedWidget). Main thread only (boards,
    // built on the loading thread, never are).
    void ownItself();

protected:
    BaseApp* mApp;
    boost::intrusive_ptr<Kit::Image> mBackground;
    std::vector<DecorImage> mDecor;
    int mContentWidth = 0;
    int mContentHeight = 0;
    float mAppearProgress = 0.0f;
    int mSlideDx = 0;
    int mSlideDy = 1;
    int mScreenWidth = 1024;
    int mScreenHeight = 768;
    bool mDisappearing = false;
    bool mDisappeared = false;
    bool mFinishOnFocus = false;
    std::vector<Label> mLabels;
    boost::intrusive_ptr<graphic::FillRectGraphic> mBackdrop;
    std::string mShowSound;
    std::string mHideSound;

private:
    // The window-animation time, read once at construction.
    float mAnimationTime = 0.5f;
    std::shared_ptr<const void> mLifetime = std::make_shared<int>(0);
    bool mRemoved = false;
    // The application that deletes this widget at its end, set by ownItself.
    BaseApp* mTreeOwner = nullptr;
};
