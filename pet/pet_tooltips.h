#pragma once

// The laboratory's tooltips: a frame (PetTooltipFrameDialog) and an arrow
// (PetTooltipArrowWidget) pointing at a spot, kept by a PetToolTipHolder that shows them after
// their delay. A pet tooltip shows the pet's live wishes as WishViews (spaced evenly across the
// wish area, sliding when one comes or goes) or, without wishes, the text "TAMA_NO_WISHES"; a
// message tooltip shows a text. Placements keep to the bounds of boards/tooltip_widgets.h.
//
// A fulfilled wish (310) sends hearts from its icon to the pet, a penalty (313) from the pet to
// the icon, through the installed hearts view (installHeartsView): the change is marked taken
// over only when a view got it, so without one the pet applies it itself.

#include "base/geometry.h"
#include "base/time_interval.h"
#include "boards/tooltip_widgets.h"
#include "effects/text_graphics.h"
#include "framework/widgets/dialog.h"
#include "game/message_queue.h"
#include "game/pet_service.h"
#include "pet/wish_view.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class XmlNode;
namespace Kit {
class Font;
class Image;
class Widget;
class WidgetContainer;
} // namespace Kit

namespace TamagotchiStuff {

class PetEffectsBoard;
class PetRecord;
class TgPet;
struct TgPetWish;

// The laboratory view file's settings the tooltips share (the last file read sets them).
extern float wishMoveDur;
extern bool wishFixedPositions;
extern int wishSlotAlpha;
// "WishArea" and "wishSize" as the view file published them; the wish slots are laid out in it.
extern Kit::Rect publishedWishArea;
extern int publishedWishSize[2];

// The pet view whose hearts the tooltips feed (the laboratory installs itself); null: none.
void installHeartsView(PetEffectsBoard* view);
[[nodiscard]] PetEffectsBoard* installedHeartsView();

class PetTooltipArrowWidget : public ToolTipArrowWidget {
public:
    using ToolTipArrowWidget::ToolTipArrowWidget;

protected:
    // "top": (px − 28 in the up arrow's columns, py + 7), drawn turned; "bottom": (px − 7 in the
    // down arrow's columns, py − 47); "left" and "right": y = py − ih + 7 kept in the play area's
    // rows from the bounds' top (21), at x = px − 50 or px + 12 (mirrored).
    [[nodiscard]] Kit::Point placement(int anchorX, int anchorY, int iw, int ih) const override;
};

class PetTooltipFrameDialog : public Kit::Dialog, public Messaging::MessageListener {
public:
    struct WishEntry {
        TgPetWish* wish = nullptr;
        boost::intrusive_ptr<WishView> view;
        bool removing = false;
        bool placed = false;
    };

    PetTooltipFrameDialog(boost::intrusive_ptr<Kit::Image> frameImage, const std::string& text,
                          float animTime);
    // Unsubscribes from the pet data.
    ~PetTooltipFrameDialog() override;

    // Stores the point and places the frame of that size beside it; a pet tooltip then shows
    // the pet's live wishes and makes its "TAMA_NO_WISHES" text.
    void place(const std::string& placement, int width, int height, int pointX, int pointY);
    void addWishView(TgPetWish* wish, bool animateIn, bool relayout);
    // The view freezes and fades out over 0.3 s; it leaves once its alpha is 0.
    void removeWishView(TgPetWish* wish);
    // n views evenly across the wish area: spacing (w − n × size) / (n + 1); a view's first
    // layout starts from the area's right end.
    void layoutWishes(bool animate);
    // The text's alpha goes to 255 (show) or 0 over 1.0 s.
    void fadeNoWishesText(bool show);
    // The wish views' positions are relative to it: the wish area inside both insets.
    [[nodiscard]] Kit::Point wishOrigin() const;
    // The growing frame box at appear progress p: from startRect's size to the full box,
    // centred on the point, kept inside the full box.
    [[nodiscard]] Kit::Rect appearBox(float p) const;

    // The first draw's sizing (the frame grows to its text, upward unless placed "top"), done
    // once; the holder calls it when it shows the frame, so no draw sees the frame before its
    // final size.
    void layOutNow();

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using Dialog::MouseDown;
    // The plain widget's: a tooltip is never dragged.
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void onMessage(Messaging::Message& message) override;

    TgPet* mPet = nullptr;
    PetRecord* mRecord = nullptr;
    Kit::Rect mWishArea;
    int mWishSize[2] = {0, 0};
    std::vector<WishEntry> mWishViews;
    boost::intrusive_ptr<graphic::ScaledMultilineImageText> mNoWishesText;
    Kit::Font* mFont = nullptr;
    int mLineSpacing = 0;
    Kit::Widget* mAnchor = nullptr;
    float mTime = 0;
    bool mNeedsLayout = true;
    bool mFrameAfterPoint = false;
    bool mVertical = false;
    Kit::Rect mStartRect;
    Kit::TimeInterval mAppear;
    int mPointX = 0;
    int mPointY = 0;
    float mPulseTimer = 0;
    std::string mPlacement;
    boost::intrusive_ptr<Kit::Image> mFrameImage;

private:
    // The view's centre plus offset plus the frame's position; (0, 0) when no view shows it.
    [[nodiscard]] std::pair<float, float> wishScreenPosition(const TgPetWish* wish) const;
};

class PetToolTipHolder {
public:
    struct Entry {
        PetTooltipFrameDialog* frame = nullptr;
        PetTooltipArrowWidget* arrow = nullptr;
        float delay = 0;
        bool shown = false;
        bool pinned = false;
    };

    virtual ~PetToolTipHolder();
    virtual void loadFromXml(const XmlNode& element);

    // Builds the frame and the arrow and queues them until the delay runs out.
    void addTooltip(const TamaMessageParams& request);
    // addTooltip, then shown at once.
    void showTooltipNow(const TamaMessageParams& request);
    void update(float dt);
    // Every entry (pinned ones only with force) leaves its parent and goes to deferred deletion.
    void hideAllTips(bool force);

    [[nodiscard]] const std::vector<Entry>& tips() const { return mTips; }

    float mAnimTime = 0;
    Kit::WidgetContainer* mOwner = nullptr;
    boost::intrusive_ptr<Kit::Image> mArrowImage;
    boost::intrusive_ptr<Kit::Image> mArrowImageV;
    boost::intrusive_ptr<Kit::Image> mFrameImage;
    Kit::Font* mFont = nullptr;
    int mLineSpacing = 0;

private:
    // Shows the entry of that frame, when the holder still has it.
    void show(PetTooltipFrameDialog* frame);
    [[nodiscard]] bool holds(const PetTooltipFrameDialog* frame) const;

    std::vector<Entry> mTips;
};

struct WishSlot {
    std::string wishId;
    float x = 0;
    float y = 0;
    boost::intrusive_ptr<Kit::Image> icon;
};

// The process's slot table from the "WishSlot" elements, laid out across the published wish
// area like the wish views.
void loadWishSlots(const XmlNode& petTooltips);
[[nodiscard]] const WishSlot* findWishSlot(const std::string& wishId);
[[nodiscard]] const std::vector<WishSlot>& wishSlots();

} // namespace TamagotchiStuff
