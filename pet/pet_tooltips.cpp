/*
 * Builds, shows and removes the tooltips of the pet screen: an arrow and a frame that holds either
 * plain text or a row of the pet's wishes. PetToolTipHolder queues each pair with a delay, puts it
 * into the widget tree when due and hands it over for later deletion when hidden. A wish frame
 * listens to the pet data from the moment it is queued, adding and removing views as wishes come
 * and go, and turns fulfilled or penalised wishes into hearts when an effects board is installed.
 * Wishes either share the row evenly or sit at fixed slots that loadWishSlots has worked out
 * beforehand, as wishFixedPositions decides.
 */
#include "pet/pet_tooltips.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/geometry_utils.h"
#include "game/interface_resources.h"
#include "game/xml_node.h"
#include "pet/hearts_effect.h"
#include "pet/pet_messages.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <algorithm>

namespace TamagotchiStuff {

// Seconds a wish view takes to slide to its new place in the row.
float wishMoveDur = 0;
bool wishFixedPositions = false;
// Alpha at which the slot icons are drawn beneath the wishes in fixed-position mode.
int wishSlotAlpha = 0;
// This area and the size below are read by loadWishSlots when it runs; changing them afterwards
// does not move slots already placed.
Kit::Rect publishedWishArea;
int publishedWishSize[2] = {0, 0};

namespace {

// Seconds a removed wish view takes to fade out, and the "no wishes" text to fade.
constexpr float kWishFadeOut = 0.3f;
constexpr float kNoWishesFade = 1.0f;

// Not owned: the installer must put null here before the board is destroyed.
PetEffectsBoard* gHeartsView = nullptr;
std::vector<WishSlot> gWishSlots;

// (width − n × size) / (n + 1) in integers, worked in 64 bits and held to the tooltip
// coordinate range: sizes and counts come from data.
int evenSpacing(int width, int n, int size) {
    // Two wishes of 60 in a width of 300 give (300 - 120) / 3 = 60 between and around them. Six
    // give -60 / 7 = -8, so they overlap slightly instead of running out of the area. With n = 0
    // the divisor is 1, so an empty row is no special case.
    const long long spacing = (static_cast<long long>(width) - static_cast<long long>(n) * size) / (n + 1);
    return tooltipCoordinate(static_cast<int>(std::clamp(spacing, -(1LL << 24), 1LL << 24)));
}

const FontRecord* tutorialStyle() {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !app->fontTable) return nullptr;
    return &app->fontTable->get(Fonts::Tutorial);
}

void removeMoveEffectors(graphic::Graphic& graphic) {
    // The moves are gathered first because removeEffector changes the list being walked; the smart
    // pointers keep each effector alive until its removal is done.
    std::vector<graphic::EffectorPtr> moves;
    for (const graphic::EffectorPtr& effector : graphic.mEffectors)
        if (dynamic_cast<graphic::MoveEffector*>(effector.get()) != nullptr) moves.push_back(effector);
    for (const graphic::EffectorPtr& effector : moves)
        graphic.removeEffector(effector);
}

} // namespace

void installHeartsView(PetEffectsBoard* view) {
    gHeartsView = view;
}

PetEffectsBoard* installedHeartsView() {
    return gHeartsView;
}

// --- arrow ---------------------------------------------------------------------------------------

Kit::Point PetTooltipArrowWidget::placement(int anchorX, int anchorY, int iw, int ih) const {
    using namespace tooltip_bounds;
    // For an anchor at (100, 200), "top" gives (72, 207) and "bottom" (93, 153), before the
    // columns are held inside. A mirrored vertical arrow lies below its anchor, an unmirrored one
    // above.
    if (mVertical) {
        if (mMirrored) return Kit::Point(keepInside(anchorX - 28, 0, kUpArrowColumns), anchorY + 7); // "top"
        return Kit::Point(keepInside(anchorX - 7, 0, kDownArrowColumns), anchorY - 47); // "bottom"
    }
    // The row is worked out from the image height: an anchor at y 200 and a height of 40 give 200
    // - 40 + 7 = 167, then held inside the play area. Mirrored places the arrow to the right of
    // the anchor, otherwise to its left.
    const int y = keepInside(anchorY - ih + 7, ih, playAreaRows(kTop));
    return Kit::Point(mMirrored ? anchorX + 12 : anchorX - 50, y);
}

// --- frame ---------------------------------------------------------------------------------------

PetTooltipFrameDialog::PetTooltipFrameDialog(boost::intrusive_ptr<Kit::Image> frameImage,
                                             const std::string& text, float animTime)
    : Dialog(frameImage.get(), nullptr, 0, false, "", text, "", BUTTONS_NONE), mAppear(0, animTime),
      mFrameImage(std::move(frameImage)) {
    // Without an application or a tutorial font record the fonts and colours set by Dialog remain.
    if (const FontRecord* style = tutorialStyle(); style != nullptr) {
        if (style->font) {
            SetHeaderFont(style->font.get());
            SetLinesFont(style->font.get());
            SetButtonFont(style->font.get());
        }
        SetColor(COLOR_HEADER, style->color);
        SetColor(COLOR_LINES, style->color);
    }
    mTextAlign = -1;
    // The size from which the frame grows as it appears, two thirds of the image. The division
    // comes first, so a width of 100 gives 33 * 2 = 66.
    if (mFrameImage)
        mStartRect = Kit::Rect(0, 0, mFrameImage->GetWidth() / 3 * 2, mFrameImage->GetHeight() / 3 * 2);
    mMouseVisible = false;
}

PetTooltipFrameDialog::~PetTooltipFrameDialog() {
    // The pet data keeps listeners by pointer, so a frame must be taken off before its memory
    // goes.
    TgData::instance().unsubscribeAll(this);
}

// Left-top of the wish area in the frame's own coordinates, inside both insets.
Kit::Point PetTooltipFrameDialog::wishOrigin() const {
    return Kit::Point(mWishArea.mX + mContentInsets.mLeft + mBackgroundInsets.mLeft,
                      mWishArea.mY + mContentInsets.mTop + mBackgroundInsets.mTop);
}

// Sizes and positions the frame from the point it refers to. For a wish tooltip it also creates
// the views and the "no wishes" text, so mPet, the wish area, the font and both insets must be set
// before this call.
void PetTooltipFrameDialog::place(const std::string& placement, int width, int height, int pointX,
                                  int pointY) {
    mPointX = tooltipCoordinate(pointX);
    mPointY = tooltipCoordinate(pointY);
    width = tooltipCoordinate(width);
    height = tooltipCoordinate(height);
    mPlacement = placement;
    mFrameAfterPoint = placement == "top" || placement == "right";
    mVertical = placement == "top" || placement == "bottom";
    int x = 0;
    int y = 0;
    if (mVertical) {
        // A point at x 400 and a width of 300 give x = 160, so the right edge lies 60 past the
        // point unless the screen forces a shift. The gaps of 36 and 37 leave room for the arrow.
        x = keepInside(mPointX - width + 60, width, tooltip_bounds::screenColumns());
        y = placement == "top" ? mPointY + 36 : mPointY - height - 37;
    } else {
        // The bottom edge lies 33 below the point unless the screen forces a shift.
        y = keepInside(mPointY - height + 33, height, tooltip_bounds::screenRows());
        x = placement == "right" ? mPointX + 41 : mPointX - width - 40;
    }
    Resize(x, y, width, height);
    // A frame without a pet is plain text and is complete here.
    if (mPet == nullptr) return;

    // The views are added without a layout each, then placed together, so the spacing is worked
    // out once from the final count.
    for (std::size_t i = 0; i < mPet->wishes().size(); ++i)
        addWishView(mPet->wishes()[i].get(), false, false);
    if (!wishFixedPositions) layoutWishes(false);
    mNoWishesText = new graphic::ScaledMultilineImageText(mFont);
    mNoWishesText->mWidth = mWishArea.mWidth;
    mNoWishesText->mLineSpacing = mLineSpacing;
    mNoWishesText->setColor(Kit::Color(0, 0, 0, 255));
    mNoWishesText->setText(boards::textFor("TAMA_NO_WISHES"));
    const Kit::Point origin = wishOrigin();
    mNoWishesText->setCenter(static_cast<float>(origin.mX) + static_cast<float>(mWishArea.mWidth) / 2,
                             static_cast<float>(origin.mY) + static_cast<float>(mWishArea.mHeight) / 2);
    // Set directly because the fades requested by addWishView above did nothing: the text did not
    // exist yet. It stays in place at alpha 0, ready to fade in when the last wish goes.
    if (!mWishViews.empty()) mNoWishesText->setAlpha(0);
}

void PetTooltipFrameDialog::addWishView(TgPetWish* wish, bool animateIn, bool relayout) {
    WishEntry entry;
    entry.wish = wish;
    entry.view = new WishView();
    entry.view->setup(wish);
    if (animateIn)
        entry.view->addEffector(
            graphic::EffectorPtr(new graphic::AlphaEffector(0, wishAppearDur, false, 0, 255)));
    mWishViews.push_back(entry);
    if (wishFixedPositions) {
        if (const WishSlot* slot = wish != nullptr ? findWishSlot(wish->type) : nullptr) {
            // The slot coordinates already contain the wish area's offset, so only the two insets
            // are added here; wishOrigin would count the area twice.
            mWishViews.back().view->setCenter(
                slot->x + static_cast<float>(mContentInsets.mLeft + mBackgroundInsets.mLeft),
                slot->y + static_cast<float>(mContentInsets.mTop + mBackgroundInsets.mTop));
            // Marks the position as real, so a later layout would slide the view from here and not
            // from the right end.
            mWishViews.back().placed = true;
        } else {
            // Left where it was made.
            if (BaseApp* app = boards::gameApp())
                app->logToFile("Pets: no wish slot for the wish type \"" +
                               (wish != nullptr ? wish->type : std::string()) + "\"");
        }
    } else if (relayout) {
        // The new view enters from the right end while the others slide to make room.
        layoutWishes(true);
    }
    fadeNoWishesText(false);
}

void PetTooltipFrameDialog::removeWishView(TgPetWish* wish) {
    for (WishEntry& entry : mWishViews) {
        // An entry already fading is passed over, so a repeated removal does not restart its fade.
        if (entry.wish != wish || entry.removing) continue;
        entry.removing = true;
        entry.view->mFrozen = true;
        entry.view->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
            0, kWishFadeOut, false, static_cast<float>(entry.view->mColor.mAlpha), 0)));
        // The view stays until its fade ends; the wish itself is freed after this message.
        entry.view->mWish = nullptr;
        // From here the entry matches no wish: a later wish allocated at the same address cannot
        // be mistaken for it.
        entry.wish = nullptr;
        break;
    }
    // The fading view is still counted in this pass; the row closes up when Update has dropped it.
    if (!wishFixedPositions) layoutWishes(true);
    // The wish leaving is still in the pet's list while its 309 is delivered.
    const std::size_t live = mPet != nullptr ? mPet->liveWishCount() : 0;
    // Only pointers are compared. With a live count of 1 and that wish leaving, 1 - 1 = 0 brings
    // up the text; with 2 it stays hidden.
    const bool leaving = mPet != nullptr && wish != nullptr &&
                         std::any_of(mPet->wishes().begin(), mPet->wishes().end(),
                                     [wish](const std::unique_ptr<TgPetWish>& w) { return w.get() == wish; });
    if (live - (leaving ? 1 : 0) == 0) fadeNoWishesText(true);
}

// Spreads the views over the wish area in list order, sliding them or setting them directly.
// Fading views keep their place in the row.
void PetTooltipFrameDialog::layoutWishes(bool animate) {
    const int n = static_cast<int>(mWishViews.size());
    if (n == 0) return;
    const int size = tooltipCoordinate(mWishSize[0]);
    const int spacing = evenSpacing(mWishArea.mWidth, n, size);
    const Kit::Point origin = wishOrigin();
    for (int i = 0; i < n; ++i) {
        WishEntry& entry = mWishViews[static_cast<std::size_t>(i)];
        WishView& view = *entry.view;
        // A slide still running would pull the view towards its old target, so it is removed
        // before a new one is given.
        removeMoveEffectors(view);
        Vec2f from;
        // A placed view starts from where it is now, even in the middle of a slide, so repeated
        // layouts do not make it jump. A new one starts at the right end of the area.
        if (entry.placed) {
            from = view.getAbsoluteCenter();
        } else {
            from = Vec2f(static_cast<float>(origin.mX) + static_cast<float>(mWishArea.mWidth) -
                             static_cast<float>(size) * 0.5f,
                         static_cast<float>(origin.mY) + static_cast<float>(mWishArea.mHeight) * 0.5f);
            entry.placed = true;
        }
        // With spacing 60 and size 60, the centres lie at 60 + 30 = 90 and 120 + 60 + 30 = 210
        // from the origin.
        const Vec2f target(
            static_cast<float>(origin.mX) + static_cast<float>(i + 1) * static_cast<float>(spacing) +
                static_cast<float>(i) * static_cast<float>(size) + static_cast<float>(size) * 0.5f,
            static_cast<float>(origin.mY) + static_cast<float>(mWishArea.mHeight) * 0.5f);
        if (animate) {
            // from includes the view's offset while setCenter sets the centre without it, so the
            // offset is taken off to keep the view where it is seen.
            view.setCenter(from.x - view.mOffset.x, from.y - view.mOffset.y);
            view.addEffector(
                graphic::EffectorPtr(new graphic::MoveEffector(0, wishMoveDur, false, from, target)));
        } else {
            view.setCenter(target.x, target.y);
        }
    }
}

void PetTooltipFrameDialog::fadeNoWishesText(bool show) {
    if (!mNoWishesText) return;
    // Replaces any fade in progress and starts from the present alpha, so a quick change of
    // direction does not flash.
    mNoWishesText->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
        0, kNoWishesFade, false, static_cast<float>(mNoWishesText->mColor.mAlpha), show ? 255.0f : 0.0f)));
}

// The frame's box at progress p, in the frame's own coordinates. A start width of 60 and a full
// width of 260 give 60 + 100 = 160 at p = 0.5. The box is centred on the point the tooltip refers
// to and then fitted inside the full frame, since that point normally lies outside it.
Kit::Rect PetTooltipFrameDialog::appearBox(float p) const {
    const Kit::Rect full(mBackgroundInsets.mLeft, mBackgroundInsets.mTop,
                         mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight,
                         mHeight - mBackgroundInsets.mTop - mBackgroundInsets.mBottom);
    const int w =
        mStartRect.mWidth + static_cast<int>(static_cast<float>(full.mWidth - mStartRect.mWidth) * p);
    const int h =
        mStartRect.mHeight + static_cast<int>(static_cast<float>(full.mHeight - mStartRect.mHeight) * p);
    const Kit::Rect wanted(mPointX - mX - w / 2, mPointY - mY - h / 2, w, h);
    return fitRectInside(full, wanted);
}

// Advances the clock that Draw reads, then, for a pet's frame, the views, the pulses and the text.
// A plain text tooltip needs only the clock.
void PetTooltipFrameDialog::Update() {
    Dialog::Update();
    mTime += Kit::kTickSeconds;
    if (mPet == nullptr) return;
    bool removedAny = false;
    bool pulsing = false;
    for (std::size_t i = 0; i < mWishViews.size();) {
        WishView& view = *mWishViews[i].view;
        view.update(Kit::kTickSeconds);
        // Only a view that is leaving goes at alpha 0: a new wish's view also starts at alpha 0
        // and fades in, and dropping it then would lose the wish before it was ever shown.
        if (view.mColor.mAlpha <= 0 && mWishViews[i].removing) {
            mWishViews.erase(mWishViews.begin() + static_cast<std::ptrdiff_t>(i));
            removedAny = true;
            // The next view has moved into this index, so it is not advanced.
            continue;
        }
        if (!view.isPulseDone()) pulsing = true;
        ++i;
    }
    // The timer stands still while a view pulses, which leaves a pause of wishPulsingDuration
    // after each pulse. With no views it runs on, so the first wish to arrive may pulse straight
    // away.
    if (!pulsing) {
        mPulseTimer += Kit::kTickSeconds;
        if (mPulseTimer >= wishPulsingDuration && !mWishViews.empty()) {
            mPulseTimer = 0;
            // Picks one view at random, with the count known to be above 0 from the test before.
            mWishViews[static_cast<std::size_t>(platform::Rand()) % mWishViews.size()].view->pulse();
        }
    }
    // The leaving views were still counted until now; the rest slide together to close the gap.
    if (removedAny && !wishFixedPositions) layoutWishes(true);
    if (mNoWishesText) mNoWishesText->update(Kit::kTickSeconds);
    MarkDirty();
}

// Grows the frame to fit its wrapped text, once per request. show calls it right after the frame
// is added and Draw calls it again as a fallback; the flag makes the second call free. Without a
// font for the lines the size given by place stays.
void PetTooltipFrameDialog::layOutNow() {
    if (!mNeedsLayout) return;
    mNeedsLayout = false;
    if (mLinesFont == nullptr) return;
    Kit::Graphics measure;
    measure.SetFont(mLinesFont);
    // The 4 matches the margin of 2 on each side in Draw; if the two differed, the text could wrap
    // into more lines than were measured.
    const int width = mWidth - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft -
                      mBackgroundInsets.mRight - 4;
    const int h =
        measure.GetWordWrappedHeight(width, mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset);
    // The frame never shrinks below the height it already has.
    const int newHeight = std::max(h + mContentInsets.mTop + mContentInsets.mBottom, mHeight);
    int y = mY;
    // A "top" frame hangs below its point and keeps its top edge. The others keep the bottom edge:
    // y 100 and height 50 growing to 80 give y = 70, so the bottom stays at 150.
    if (mPlacement != "top")
        y = keepInside(mY + mHeight - newHeight, newHeight, tooltip_bounds::screenRows());
    Resize(mX, y, mWidth, newHeight);
}

void PetTooltipFrameDialog::Draw(Kit::Graphics* g) {
    const float p = mAppear.progress(mTime);
    const int alpha = static_cast<int>(p * 255.0f);
    layOutNow();
    const Kit::Rect full(mBackgroundInsets.mLeft, mBackgroundInsets.mTop,
                         mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight,
                         mHeight - mBackgroundInsets.mTop - mBackgroundInsets.mBottom);
    // During the appear interval the box grows and fades in; after it the full box is used.
    const Kit::Rect box = mAppear.contains(mTime) ? appearBox(p) : full;
    if (mFrameImage) {
        g->SetColorizeImages(true);
        g->SetColor(Kit::Color(255, 255, 255, alpha));
        g->DrawImageBox(box, mFrameImage.get());
        g->SetColorizeImages(false);
    }
    // While the frame is growing only its background is drawn, because the contents are placed for
    // the full size.
    if (mTime < mAppear.mEnd) return;
    if (mPet != nullptr) {
        // The slot icons come before the views, so a present wish covers the icon of its slot.
        if (wishFixedPositions)
            for (const WishSlot& slot : gWishSlots) {
                // A slot whose wish id has no description keeps its place but has nothing to draw.
                if (!slot.icon) continue;
                g->SetColorizeImages(true);
                g->SetColor(Kit::Color(255, 255, 255, wishSlotAlpha));
                g->DrawImageF(slot.icon.get(),
                              slot.x + static_cast<float>(mContentInsets.mLeft + mBackgroundInsets.mLeft) -
                                  static_cast<float>(slot.icon->GetWidth()) / 2,
                              slot.y + static_cast<float>(mContentInsets.mTop + mBackgroundInsets.mTop) -
                                  static_cast<float>(slot.icon->GetHeight()) / 2);
                g->SetColorizeImages(false);
            }
        for (const WishEntry& entry : mWishViews) {
            entry.view->drawChildren(g);
        }
    }
    // This text exists only in a pet's frame, which therefore never reaches the word-wrapped lines
    // below. While wishes are shown it is drawn at alpha 0.
    if (mNoWishesText) {
        mNoWishesText->draw(g);
        return;
    }
    if (mDialogLines.empty() || mLinesFont == nullptr) return;
    g->SetFont(mLinesFont);
    // Falls back to black when fewer than two colours are set.
    Kit::Color color = mColors.size() > 1 ? mColors[1] : Kit::Color(0, 0, 0, 255);
    color.mAlpha = alpha;
    g->SetColor(color);
    const int left = mBackgroundInsets.mLeft + mContentInsets.mLeft;
    g->WriteWordWrapped(Kit::Rect(left + 2, mBackgroundInsets.mTop + mContentInsets.mTop,
                                  mWidth - left - mContentInsets.mRight - mBackgroundInsets.mRight - 4, 0),
                        mDialogLines, -1, -1);
}

void PetTooltipFrameDialog::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    // Calls the Widget version directly, so a press gets no Dialog handling.
    Widget::MouseDown(x, y, buttonIndex, clickCount);
}

// Adds the frame's position to the view's centre. A wish without a view gives (0, 0), and a null
// wish is never matched, although fading entries hold null.
std::pair<float, float> PetTooltipFrameDialog::wishScreenPosition(const TgPetWish* wish) const {
    for (const WishEntry& entry : mWishViews)
        if (entry.wish == wish && wish != nullptr) {
            const Vec2f at = entry.view->getAbsoluteCenter();
            return {at.x + static_cast<float>(mX), at.y + static_cast<float>(mY)};
        }
    return {0, 0};
}

void PetTooltipFrameDialog::onMessage(Messaging::Message& message) {
    auto* tama = dynamic_cast<TamaMsg*>(&message);
    // Messages about other pets arrive here too; the pet's name in the text sorts them out.
    if (tama == nullptr || mPet == nullptr || tama->text() != mPet->mName) return;
    if (message.mId == kMsgWishAdded) {
        // The cast is unchecked: a message with this id must carry a TgPetWish, and the same holds
        // for the removal below.
        addWishView(static_cast<TgPetWish*>(tama->object()), true, true);
        return;
    }
    if (message.mId == kMsgWishRemoved) {
        removeWishView(static_cast<TgPetWish*>(tama->object()));
        return;
    }
    if (message.mId != kMsgWishFulfilled && message.mId != kMsgWishPenalty) return;
    auto* wishMsg = dynamic_cast<TamaPetWishMsg*>(&message);
    // The sender must have allowed a takeover; without it the frame leaves the change alone.
    if (wishMsg == nullptr || wishMsg->data() == nullptr || !wishMsg->data()->mayTakeOver) return;
    PetWishMsgData& data = *wishMsg->data();
    HeartsRequest request;
    request.petName = mPet->mName;
    request.happiness = data.delta;
    request.duration = 2.0f;
    if (message.mId == kMsgWishFulfilled) {
        request.particleFile = "./ps/tama/hearts.ps";
        request.kind = 2;
        // Hearts for a fulfilled wish start at the wish, while those of a penalty, below, end at
        // it.
        request.from = wishScreenPosition(data.wish);
    } else {
        // With no happiness shown there are no hearts to take away. Returning before takenOver is
        // set leaves the change to the pet.
        if (!(mPet->mShownHappiness > 0)) return;
        request.particleFile = "./ps/tama/hearts_rare.ps";
        request.kind = 1;
        request.to = wishScreenPosition(data.wish);
    }
    // Taken over only when a view carries it: otherwise the pet applies the change itself.
    PetEffectsBoard* view = installedHeartsView();
    if (view == nullptr) return;
    startHearts(*view, request);
    // Set last, once the hearts have been started with the change in happiness they carry.
    data.takenOver = true;
}

// --- holder --------------------------------------------------------------------------------------

PetToolTipHolder::~PetToolTipHolder() {
    // Forced, so that pinned tooltips go too.
    hideAllTips(true);
}

// Must run before the first addTooltip: each arrow and frame is given the images and the time held
// at that moment.
void PetToolTipHolder::loadFromXml(const XmlNode& element) {
    mAnimTime = element.getFloat("anim_time");
    mArrowImage = loadImage(element.getString("imgArrow"));
    mArrowImageV = loadImage(element.getString("imgArrowV"));
    mFrameImage = loadImage(element.getString("imgDlg"));
    mFont = boards::appFont(element.getString("font"));
    mLineSpacing = element.getInt("textLineSpacing");
}

// Builds the arrow and the frame and queues them; nothing is on the screen until show adds them to
// a parent.
void PetToolTipHolder::addTooltip(const TamaMessageParams& request) {
    // Kept for the whole holder, so tooltips still waiting without an anchor of their own will
    // also go to the latest owner.
    mOwner = request.owner;
    Entry entry;
    entry.delay = request.delay;
    entry.pinned = request.pinned;

    entry.arrow = new PetTooltipArrowWidget(mAnimTime, mArrowImage, mArrowImageV,
                                            Kit::Rect(0, 0, boards::screenWidth(), boards::screenHeight()));
    entry.arrow->place(request.pointX, request.pointY, request.placement, request.anchor);
    entry.arrow->mMouseVisible = false;

    // Every number comes from data: each is held to the tooltip range first, so the sums fit.
    TamaMessageParams r = request;
    // Works on the copy r, since the arrays are changed in place and the request is const.
    for (int* v : {r.outerInsets, r.innerInsets, r.wishArea})
        for (int i = 0; i < 4; ++i)
            v[i] = tooltipCoordinate(v[i]);
    r.wishSize[0] = tooltipCoordinate(r.wishSize[0]);
    const bool petTip = r.pet != nullptr;
    // A pet's content reaches from the inner edge to the far side of the wish area: an offset of
    // 10 and a width of 200 give 210.
    const int contentWidth = tooltipCoordinate(petTip ? r.wishArea[0] + r.wishArea[2] : r.contentWidth);
    const int contentHeight = tooltipCoordinate(petTip ? r.wishArea[1] + r.wishArea[3] : r.contentHeight);
    // Entries 0 and 2 are the horizontal insets, 1 and 3 the vertical ones. Outer insets of 8 and
    // inner ones of 12 on both sides with a content of 210 give a width of 250.
    const int width = tooltipCoordinate(r.outerInsets[0] + r.outerInsets[2] + r.innerInsets[0] +
                                        r.innerInsets[2] + contentWidth);
    const int height = tooltipCoordinate(r.outerInsets[1] + r.outerInsets[3] + r.innerInsets[1] +
                                         r.innerInsets[3] + contentHeight);

    auto* frame = new PetTooltipFrameDialog(mFrameImage, r.text, mAnimTime);
    if (petTip) {
        // These fields must be set before place, which reads them to build the wish row.
        frame->mPet = r.pet;
        frame->mRecord = r.record;
        frame->mWishArea = Kit::Rect(r.wishArea[0], r.wishArea[1], r.wishArea[2], r.wishArea[3]);
        frame->mWishSize[0] = r.wishSize[0];
        frame->mWishSize[1] = r.wishSize[1];
        frame->mFont = mFont;
        frame->mLineSpacing = mLineSpacing;
        // Subscribing already here keeps the row current while the tooltip is still waiting for
        // its delay.
        for (int id : {kMsgWishAdded, kMsgWishRemoved, kMsgWishFulfilled, kMsgWishPenalty})
            TgData::instance().subscribe(id, frame);
    }
    frame->mAnchor = r.anchor;
    frame->mBackgroundInsets =
        Kit::Insets(r.outerInsets[0], r.outerInsets[1], r.outerInsets[2], r.outerInsets[3]);
    frame->mContentInsets =
        Kit::Insets(r.innerInsets[0], r.innerInsets[1], r.innerInsets[2], r.innerInsets[3]);
    frame->place(r.placement, width, height, r.pointX, r.pointY);
    entry.frame = frame;
    mTips.push_back(entry);
}

void PetToolTipHolder::showTooltipNow(const TamaMessageParams& request) {
    addTooltip(request);
    // The new tooltip is at the back of the list; its delay is ignored.
    show(mTips.back().frame);
}

// Compares addresses without reading the frame, so it can be asked about one that has been hidden
// meanwhile.
bool PetToolTipHolder::holds(const PetTooltipFrameDialog* frame) const {
    return std::any_of(mTips.begin(), mTips.end(),
                       [frame](const Entry& entry) { return entry.frame == frame; });
}

// Adding a widget moves the mouse over the tree again (RehupMouse), and the laboratory's hover
// test may hide every tooltip in the middle of it: the entry is looked up again after each add,
// and an arrow whose frame went is never added.
void PetToolTipHolder::show(PetTooltipFrameDialog* frame) {
    const auto found = std::find_if(mTips.begin(), mTips.end(),
                                    [frame](const Entry& entry) { return entry.frame == frame; });
    if (found == mTips.end()) return;
    // Marked before the frame is added, so an update does not pick it a second time.
    found->shown = true;
    // Copied out now because the iterator may no longer be valid once a widget has been added.
    PetTooltipArrowWidget* arrow = found->arrow;
    Kit::WidgetContainer* frameParent = frame->mAnchor != nullptr ? frame->mAnchor : mOwner;
    Kit::WidgetContainer* arrowParent = arrow != nullptr && arrow->mOwner != nullptr ? arrow->mOwner : mOwner;
    if (frameParent != nullptr) frameParent->AddWidget(frame);
    if (!holds(frame)) return;
    // The final size is settled before the first draw.
    frame->layOutNow();
    if (arrow != nullptr && arrowParent != nullptr) arrowParent->AddWidget(arrow);
}

void PetToolTipHolder::update(float dt) {
    // By frame: showing one may hide the others (see show).
    std::vector<PetTooltipFrameDialog*> due;
    for (Entry& entry : mTips) {
        if (entry.shown) continue;
        entry.delay -= dt;
        // The test is strict: a delay of 0 is due at the first update whose dt is above 0.
        if (entry.delay < 0) due.push_back(entry.frame);
    }
    // If showing one frame hides a later one in this list, show no longer finds that one and
    // returns.
    for (PetTooltipFrameDialog* frame : due)
        show(frame);
}

// Removes the tooltips that are not pinned, or every one when forced, shown or still waiting.
void PetToolTipHolder::hideAllTips(bool force) {
    std::vector<Entry> kept;
    std::vector<Entry> gone;
    for (Entry& entry : mTips)
        (entry.pinned && !force ? kept : gone).push_back(entry);
    // The list is replaced before any widget is touched, so code that runs during a removal
    // already sees these tooltips as gone.
    mTips = std::move(kept);
    for (Entry& entry : gone) {
        // A hidden frame hears no more wish messages: it waits for its deletion after the update
        // and must not send hearts from where it stood.
        if (entry.frame != nullptr) TgData::instance().unsubscribeAll(entry.frame);
        for (Kit::Widget* widget :
             {static_cast<Kit::Widget*>(entry.frame), static_cast<Kit::Widget*>(entry.arrow)}) {
            if (widget == nullptr) continue;
            // A tooltip still waiting has no parent yet but must be deleted all the same. Deletion
            // is put off because hiding can happen in the middle of an AddWidget call on the same
            // frame.
            if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
            boards::deleteWidgetLater(widget);
        }
    }
}

// --- wish slots ----------------------------------------------------------------------------------

void loadWishSlots(const XmlNode& petTooltips) {
    // Rebuilds the list from nothing. The wish descriptions and the published area and size must
    // be in place first, because icons and positions are taken from them here.
    gWishSlots.clear();
    for (XmlNode slot = petTooltips.child("WishSlot"); slot.isValid(); slot.next()) {
        WishSlot entry;
        entry.wishId = slot.getString("wishId");
        // An unknown id keeps an empty icon but still takes up a place in the spacing.
        if (const TgWishDesc* desc = TgData::instance().wishDesc(entry.wishId)) entry.icon = desc->icon;
        gWishSlots.push_back(entry);
    }
    const int n = static_cast<int>(gWishSlots.size());
    const int size = tooltipCoordinate(publishedWishSize[0]);
    const int spacing = evenSpacing(publishedWishArea.mWidth, n, size);
    for (int i = 0; i < n; ++i) {
        WishSlot& slot = gWishSlots[static_cast<std::size_t>(i)];
        // Slot centres. An area starting at 10 and 300 wide with three slots of 60 has a spacing
        // of (300 - 180) / 4 = 30, so the centres are 70, 160 and 250. The frame's insets are
        // added by the users of a slot.
        slot.x = static_cast<float>(publishedWishArea.mX) +
                 static_cast<float>(spacing) * static_cast<float>(i + 1) +
                 static_cast<float>(i) * static_cast<float>(size) + static_cast<float>(size) * 0.5f;
        slot.y =
            static_cast<float>(publishedWishArea.mY) + static_cast<float>(publishedWishArea.mHeight) * 0.5f;
    }
}

const WishSlot* findWishSlot(const std::string& wishId) {
    // The first slot wins when an id occurs twice. The pointer is valid only until the next
    // loadWishSlots.
    for (const WishSlot& slot : gWishSlots)
        if (slot.wishId == wishId) return &slot;
    return nullptr;
}

const std::vector<WishSlot>& wishSlots() {
    return gWishSlots;
}

} // namespace TamagotchiStuff
