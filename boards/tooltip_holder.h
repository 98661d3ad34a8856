#pragma once

// ToolTipHolderTemplate: creates, places and removes tooltip bubbles (an arrow widget and a
// frame dialog each) and keeps the list of those shown, with the look read from a "tooltip"
// element. The tutorial holds one over the base frame and arrow, the task panel's select-item
// bubble and the game's own tooltips hold theirs over their subclasses.
//
// Frames are plain children of the parent given to showTip; they never enter the
// application's modal dialog stack. Removed widgets are deleted by the application after the
// current update, never at once.

#include "boards/board_app.h"
#include "boards/tooltip_widgets.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/clock.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Kit {
class WidgetContainer;
}

// One shown tooltip.
struct ToolTipRequest {
    Kit::Widget* frame = nullptr; // owned by the holder until removed
    Kit::Widget* arrow = nullptr; // may be null
    int anchorX = 0;
    int anchorY = 0;
    std::string arrowSide;
    bool pinned = false;
    int id = 0;
    std::int64_t shownAt = -1;
    std::string text;
};

template <class FrameDialog, class ArrowWidget> class ToolTipHolderTemplate {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    ToolTipHolderTemplate()
        : mBounds(0, tooltip_bounds::kTop, boards::screenWidth(),
                  boards::screenHeight() - tooltip_bounds::kTop) {}
    virtual ~ToolTipHolderTemplate() { hideAllTips(true); }
    ToolTipHolderTemplate(const ToolTipHolderTemplate&) = delete;
    ToolTipHolderTemplate& operator=(const ToolTipHolderTemplate&) = delete;

    // A new arrow and frame at the anchor for the side, added to the parent (frame first). A
    // forced width or height replaces the one asked for. The owner receives the widgets'
    // mouse-downs.
    virtual void showTip(int width, int height, int anchorX, int anchorY, const std::string& side,
                         const std::string& text, Kit::WidgetContainer* parent, bool withContinueLine,
                         Kit::Widget* owner = nullptr, int id = 0, bool pinned = false) {
        applyForcedSize(width, height);
        anchorX = tooltipCoordinate(anchorX);
        anchorY = tooltipCoordinate(anchorY);
        ToolTipRequest request;
        request.anchorX = anchorX;
        request.anchorY = anchorY;
        request.arrowSide = side;
        request.id = id;
        request.pinned = pinned;
        request.text = text;

        auto* arrow = new ArrowWidget(mAnimTime, mArrowImage, mArrowImageV, mBounds);
        arrow->mZOrder = mZOrder;
        FrameDialog* frame = makeFrame(text, withContinueLine, owner);
        const int offset = withContinueLine && side == "bottom" ? frame->continueFontHeight() : 0;
        arrow->place(anchorX, anchorY + offset, side, owner);
        frame->mTextAlign = mTextAlign;
        frame->SetColor(Kit::Dialog::COLOR_LINES, mTextColor);
        frame->mBounds = mBounds;
        frame->placeAround(width, height, anchorX, anchorY, side);
        request.frame = frame;
        request.arrow = arrow;
        request.shownAt = platform::CalendarSeconds();
        mTips.push_back(request);

        onTipShown();
        boards::playSound(mOpenUpSound);
        addWhileShown(parent, frame, frame);
        frame->layOutNow();
        addWhileShown(parent, frame, arrow);
    }

    // A further frame without an arrow next to the last one shown, moved by the offset; the
    // entry's anchor is the previous frame's centre. Nothing while no tooltip is shown.
    virtual void showFollowingTip(int width, int height, int offsetX, int offsetY, const std::string& side,
                                  const std::string& text, Kit::WidgetContainer* parent,
                                  bool withContinueLine, Kit::Widget* owner = nullptr, bool pinned = false) {
        if (mTips.empty() || mTips.back().frame == nullptr) return;
        applyForcedSize(width, height);
        const Kit::Widget* previous = mTips.back().frame;
        const int x0 = previous->mX;
        const int y0 = previous->mY;
        const int w0 = previous->mWidth;
        const int h0 = previous->mHeight;
        const int id = mTips.back().id;

        FrameDialog* frame = makeFrame(text, withContinueLine, owner);
        frame->mTextAlign = mTextAlign;
        frame->SetColor(Kit::Dialog::COLOR_LINES, mTextColor);
        frame->mBounds = mBounds;
        frame->placeAfter(width, height, x0, y0, w0, h0, offsetX, offsetY, x0 + w0 / 2, y0 + h0 / 2, side);

        ToolTipRequest request;
        request.frame = frame;
        request.anchorX = x0 + w0 / 2;
        request.anchorY = y0 + h0 / 2;
        request.arrowSide = side;
        request.id = id;
        request.pinned = pinned;
        request.text = text;
        request.shownAt = platform::CalendarSeconds();
        mTips.push_back(request);
        boards::playSound(mOpenUpSound);
        addWhileShown(parent, frame, frame);
        frame->layOutNow();
    }

    // The first tooltip with that id moves with its anchor; nothing for an unknown id.
    virtual void moveTip(int id, int anchorX, int anchorY) {
        anchorX = tooltipCoordinate(anchorX);
        anchorY = tooltipCoordinate(anchorY);
        for (ToolTipRequest& tip : mTips) {
            if (tip.id != id) continue;
            const int dx = anchorX - tip.anchorX;
            const int dy = anchorY - tip.anchorY;
            for (Kit::Widget* widget : {tip.frame, tip.arrow})
                if (widget != nullptr) widget->Move(widget->mX + dx, widget->mY + dy);
            if (auto* frame = dynamic_cast<FrameDialog*>(tip.frame); frame != nullptr) {
                frame->mAnchorX += dx;
                frame->mAnchorY += dy;
            }
            if (auto* arrow = dynamic_cast<ArrowWidget*>(tip.arrow); arrow != nullptr) {
                arrow->mAnchorX += dx;
                arrow->mAnchorY += dy;
            }
            tip.anchorX = anchorX;
            tip.anchorY = anchorY;
            return;
        }
    }

    // The parameters of the element; "ClickToContinueParams" is a top-level element of the
    // document. Answers 0.
    virtual int loadParams(const XmlDocument& document, const XmlNode& element) {
        readParams(element, document.child("ClickToContinueParams"));
        return 0;
    }
    // The same, "ClickToContinueParams" under the element. Answers 1.
    virtual int loadParamsFromElement(const XmlNode& element) {
        readParams(element, element.child("ClickToContinueParams"));
        return 1;
    }
    // The file's "tooltip" element; a file that does not load changes nothing and answers 1.
    virtual int loadFromFile(const std::string& path) {
        XmlDocument document(path);
        if (!document.isLoaded()) return 1;
        return loadParams(document, document.child("tooltip"));
    }

    // Every tooltip that is not pinned goes.
    virtual void hideUnpinnedTips() { hideAllTips(false); }
    // The tutorial's name for hideUnpinnedTips; the parent is not used.
    void hideTips(Kit::WidgetContainer* /*parent*/) { hideUnpinnedTips(); }

    // The tooltip's widgets leave their parent and go to the application; the entry stays.
    virtual void removeTipWidgets(std::size_t index) {
        if (index >= mTips.size()) return;
        releaseWidgets(mTips[index]);
    }
    // The same, and the entry goes too.
    virtual void hideTip(std::size_t index) {
        if (index >= mTips.size()) return;
        releaseWidgets(mTips[index]);
        mTips.erase(mTips.begin() + static_cast<std::ptrdiff_t>(index));
    }
    virtual void hideAllTips(bool includePinned) {
        for (std::size_t i = mTips.size(); i-- > 0;) {
            if (mTips[i].pinned && !includePinned) continue;
            releaseWidgets(mTips[i]);
            mTips.erase(mTips.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The last tooltip has not shown its whole text yet.
    [[nodiscard]] virtual bool isTyping() const {
        const FrameDialog* frame = lastFrame();
        return frame != nullptr && !frame->isTyped();
    }
    virtual void finishTyping() {
        if (FrameDialog* frame = lastFrame(); frame != nullptr) frame->completeTyping();
    }
    // "imgArrow", "imgArrowV", "imgDlg", "imgDlgBtn"; a missing or unloadable one takes the
    // application's default tooltip image.
    virtual void loadImages(const XmlNode& element) {
        BaseApp* app = boards::gameApp();
        auto pick = [&element](const char* attribute, const ImagePtr& fallback) {
            ImagePtr image;
            if (element.hasAttribute(attribute)) image = loadImage(element.getString(attribute));
            return image ? image : fallback;
        };
        mArrowImage = pick("imgArrow", app != nullptr ? app->tooltipArrowImage : ImagePtr());
        mArrowImageV = pick("imgArrowV", app != nullptr ? app->tooltipArrowVerticalImage : ImagePtr());
        mFrameImage = pick("imgDlg", app != nullptr ? app->dialogImage : ImagePtr());
        mButtonImage = pick("imgDlgBtn", app != nullptr ? app->dialogButtonImage : ImagePtr());
    }
    // Called after each showTip.
    virtual void onTipShown() {}

    [[nodiscard]] const std::vector<ToolTipRequest>& tips() const { return mTips; }

    std::vector<ToolTipRequest> mTips;
    float mAnimTime = 0;
    Kit::Insets mMargins;
    float mCharDelay = 0;
    Kit::Point mContinueOffset;
    Kit::Rect mBounds;
    ImagePtr mArrowImage;
    ImagePtr mArrowImageV;
    ImagePtr mFrameImage;
    ImagePtr mButtonImage;
    int mTextAlign = 0;
    Kit::Color mTextColor;
    int mForcedWidth = -1;
    int mForcedHeight = -1;
    std::string mOpenUpSound;
    // The z-order the tips' widgets take among their parent's children.
    int mZOrder = 0;

protected:
    [[nodiscard]] FrameDialog* lastFrame() const {
        return mTips.empty() ? nullptr : dynamic_cast<FrameDialog*>(mTips.back().frame);
    }

private:
    void applyForcedSize(int& width, int& height) const {
        if (mForcedWidth != -1) width = mForcedWidth;
        if (mForcedHeight != -1) height = mForcedHeight;
    }
    FrameDialog* makeFrame(const std::string& text, bool withContinueLine, Kit::Widget* owner) const {
        auto* frame = new FrameDialog(mFrameImage, mButtonImage, text, mAnimTime, mMargins, mContinueOffset,
                                      mCharDelay, withContinueLine, owner);
        frame->mZOrder = mZOrder;
        return frame;
    }
    // Adds a part of the tip whose frame is `frame` to `parent` while that tip is still shown.
    // Adding a widget makes the manager re-check what lies under the pointer, and the owner may
    // hide its tips from that hover: a hidden tip's parts are already on their way out.
    void addWhileShown(Kit::WidgetContainer* parent, const FrameDialog* frame, Kit::Widget* part) {
        if (parent == nullptr) return;
        const bool shown = std::any_of(mTips.begin(), mTips.end(),
                                       [&](const ToolTipRequest& tip) { return tip.frame == frame; });
        if (shown) parent->AddWidget(part);
    }
    static void releaseWidgets(ToolTipRequest& tip) {
        for (Kit::Widget** widget : {&tip.frame, &tip.arrow}) {
            if (*widget == nullptr) continue;
            if ((*widget)->mParent != nullptr) (*widget)->mParent->RemoveWidget(*widget);
            boards::deleteWidgetLater(*widget);
            *widget = nullptr;
        }
    }
    void readParams(const XmlNode& element, const XmlNode& continueParams) {
        loadImages(element);
        mAnimTime = element.getFloat("anim_time");
        mMargins = Kit::Insets(element.getInt("left"), element.getInt("top"), element.getInt("right"),
                               element.getInt("bottom"));
        mTextAlign = element.getInt("textAlign");
        mTextColor = element.hasAttribute("textColor") ? ParseColor(element.getString("textColor"))
                                                       : Kit::Color(0, 0, 0, 255);
        mForcedWidth = -1;
        mForcedHeight = -1;
        if (element.hasAttribute("forcedWidth")) mForcedWidth = element.getInt("forcedWidth");
        if (element.hasAttribute("forcedHeight")) mForcedHeight = element.getInt("forcedHeight");
        mCharDelay = element.getFloat("char_delay");
        mOpenUpSound = element.getString("openUpSoundId");
        if (element.hasAttribute("screenBounds")) mBounds = parseRect(element.getString("screenBounds"));
        const IntPair offset = parseIntPair(continueParams.getString("offset"));
        mContinueOffset = Kit::Point(offset.first, offset.second);
    }
};

// The tutorial's holder.
using ToolTipHolder = ToolTipHolderTemplate<ToolTipFrameDialog, ToolTipArrowWidget>;

// The task panel's bubble that asks the player to choose a task for the hint.
class SelectItemTooltipHolder
    : public ToolTipHolderTemplate<SelectItemToolTipFrameDialog, SelectItemToolTipArrowWidget> {};
