/*
 * Switches between pages that lie over one another in a container, each with a header button. A
 * click on a header goes to the control, which restacks pages and headers so that the chosen pair
 * ends on top, and marks that header active. The other pages are not hidden: when drawn, a page
 * finds the current one through its button and the control, and leaves out the part which that
 * page's opaque image covers. The control and its buttons point at each other without owning, so
 * both destructors cut these links.
 */
#include "boards/tabs.h"

#include "base/logic_tick.h"
#include "base/string_utils.h"
#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/interface_coords.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The point in 64 bits: it is a widget point less a layer position from data, which may lie
// anywhere in the int range.
bool insideOpaque(Kit::Image* image, long long x, long long y) {
    if (image == nullptr || x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return false;
    // Only full alpha counts. Soft edges are treated as outside, both for clicks and for the area
    // a page is taken to cover.
    return readImagePixel(image, static_cast<int>(x), static_cast<int>(y)).mAlpha == 255;
}

// a + b held to the int range (offsets and sizes come from data).
int addClamped(long long a, long long b) {
    // The sum is made in 64 bits and then clamped, so INT_MAX + 5 gives INT_MAX instead of
    // overflowing.
    return static_cast<int>(
        std::clamp(a + b, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

void bringToFrontIn(Kit::WidgetContainer* container, Kit::Widget* widget) {
    // A page or header may be missing or sit in another parent, such as a header inside its page;
    // those are left where they are.
    if (container != nullptr && widget != nullptr && container->HasWidget(widget))
        container->BringToFront(widget);
}

} // namespace

// --- Tab ----------------------------------------------------------------------------------------------

Tab::Tab() = default;

Tab::~Tab() {
    // The button has to leave the child list before it is destroyed, or the page would keep a
    // pointer to a dead widget.
    if (mButton && mButton->mParent == this) RemoveWidget(mButton.get());
    mButton.reset();
    clearDecor();
}

void Tab::loadFromXml(const XmlNode& node) {
    loadDecor(node, "Decor");
    int width = readInterfaceCoord(node, "w");
    int height = readInterfaceCoord(node, "h");
    // The size of the background image wins over "w" and "h", which matter only for a page without
    // one.
    if (Kit::Image* back = firstImage("back"); back != nullptr) {
        width = back->GetWidth();
        height = back->GetHeight();
    }
    Resize(readInterfaceCoord(node, "x"), readInterfaceCoord(node, "y"), width, height);
    if (XmlNode buttonNode = node.child("Button"); buttonNode.isValid()) {
        if (mButton && mButton->mParent == this) RemoveWidget(mButton.get());
        mButton = std::make_unique<TabButton>();
        mButton->loadFromXml(buttonNode);
        mButton->setPage(this);
    }
}

void Tab::AddedToManager(Kit::WidgetManager* manager) {
    // The button is a child of the page from here until RemovedFromManager, which is why other
    // code checks its parent before removing it.
    if (mButton) AddWidget(mButton.get());
    Widget::AddedToManager(manager);
}

void Tab::RemovedFromManager(Kit::WidgetManager* manager) {
    if (mButton) RemoveWidget(mButton.get());
    Widget::RemovedFromManager(manager);
}

void Tab::Draw(Kit::Graphics* g) {
    InterfaceGraphics tinted(*g);
    tinted.SetColor(Kit::Color(255, 255, 255, 255));
    drawLayer(&tinted, "back");
}

void Tab::DrawAll(Kit::PassFlags* flags, Kit::Graphics* g) {
    const Kit::Rect cover = areaCoveredBySelectedPage();
    if (cover.mWidth <= 0 || cover.mHeight <= 0) {
        Widget::DrawAll(flags, g);
        return;
    }
    // The plane around the covered rectangle as four bands (above, below, left, right), each
    // drawn with its own clip; kFar reaches past any screen from the page's origin.
    constexpr int kFar = 1 << 16;
    const int right = cover.mX + cover.mWidth;
    const int bottom = cover.mY + cover.mHeight;
    // For a cover at 10, 20 of 100 by 50, the bands are the rows above 20, the rows from 70 down,
    // and between them the columns left of 10 and from 110 on. They do not overlap, so translucent
    // pixels are not blended twice. The page's widgets may be drawn up to four times a frame, so
    // their drawing must not advance any state.
    const Kit::Rect bands[] = {
        Kit::Rect(-kFar, -kFar, 2 * kFar, kFar + cover.mY),
        Kit::Rect(-kFar, bottom, 2 * kFar, kFar),
        Kit::Rect(-kFar, cover.mY, kFar + cover.mX, cover.mHeight),
        Kit::Rect(right, cover.mY, kFar, cover.mHeight),
    };
    for (const Kit::Rect& band : bands) {
        Kit::Graphics clipped(*g);
        clipped.ClipRect(band);
        if (clipped.mClipRect.mWidth <= 0 || clipped.mClipRect.mHeight <= 0) continue;
        Widget::DrawAll(flags, &clipped);
    }
}

void Tab::clearDecor() {
    // The cached area is keyed by the image's address. A later image could get the same address
    // once this one is freed, so the key must go with the decor.
    mOpaqueAreaOf = nullptr;
    Decor::DecorContainer::clearDecor();
}

Kit::Rect Tab::opaqueArea() const {
    Kit::Image* back = firstImage("back");
    if (back == nullptr) return {};
    const std::vector<Entry>& entries = *findLayer("back");
    // Reading pixels on every draw would be slow, so the area is kept until the image changes. An
    // empty result is kept too.
    if (mOpaqueAreaOf != back) {
        mOpaqueAreaOf = back;
        mOpaqueAreaInImage = {};
        const int width = back->GetWidth();
        const int height = back->GetHeight();
        const int cx = width / 2;
        const int cy = height / 2;
        // Walks outwards from the centre along one row and one column only. A 100 by 60 image with
        // a clear border of 5 starts at 50, 30, reaches 5 to 94 and 5 to 54, and gives 5, 5, 90,
        // 50. A centre that is not opaque gives an empty area, and nothing is left out when
        // drawing.
        if (insideOpaque(back, cx, cy)) {
            int left = cx;
            int right = cx;
            int top = cy;
            int bottom = cy;
            while (left > 0 && insideOpaque(back, left - 1, cy))
                --left;
            while (right + 1 < width && insideOpaque(back, right + 1, cy))
                ++right;
            while (top > 0 && insideOpaque(back, cx, top - 1))
                --top;
            while (bottom + 1 < height && insideOpaque(back, cx, bottom + 1))
                ++bottom;
            mOpaqueAreaInImage = Kit::Rect(left, top, right - left + 1, bottom - top + 1);
        }
    }
    const Kit::Rect& area = mOpaqueAreaInImage;
    if (area.mWidth <= 0 || area.mHeight <= 0) return {};
    // From image to page coordinates: the layer entry's offset is added.
    return Kit::Rect(addClamped(entries.front().x, area.mX), addClamped(entries.front().y, area.mY),
                     area.mWidth, area.mHeight);
}

// An empty result means "draw everything", the answer whenever a link is missing, this page is
// itself the current one, or the shown page is invisible or has another parent.
Kit::Rect Tab::areaCoveredBySelectedPage() const {
    if (!mButton || mButton->mControl == nullptr || mParent == nullptr) return {};
    const TabButton* current = mButton->mControl->mCurrent;
    if (current == nullptr || current == mButton.get()) return {};
    Tab* shown = current->mPage;
    if (shown == nullptr || shown == this || !shown->mVisible || shown->mParent != mParent) return {};
    // Only a page drawn after this one covers it.
    if (!mParent->IsBelow(const_cast<Tab*>(this), shown)) return {};
    Kit::Rect area = shown->opaqueArea();
    // From the shown page's coordinates to this page's: with the shown page at x 100, this one at
    // 80 and an area from 5, the cover starts at 25.
    area.mX = addClamped(area.mX, static_cast<long long>(shown->mX) - mX);
    area.mY = addClamped(area.mY, static_cast<long long>(shown->mY) - mY);
    return area;
}

bool Tab::IsPointVisible(int x, int y) {
    const std::vector<Entry>* back = findLayer("back");
    // A page without a background takes clicks over its whole area; with one, only the opaque
    // pixels of the first image do.
    if (back == nullptr || back->empty()) return true;
    const Entry& first = back->front();
    return insideOpaque(first.image.get(), static_cast<long long>(x) - first.x,
                        static_cast<long long>(y) - first.y);
}

// --- TabButton ----------------------------------------------------------------------------------------

TabButton::TabButton() {
    mZOrder = 100;
    mHasAlpha = true;
    mHasTransparencies = true;
}

TabButton::~TabButton() {
    // The control goes first: removeTab may already take the button out of the container. The
    // parent check after it covers a button that sits elsewhere, such as in its page.
    if (mControl != nullptr) mControl->removeTab(this);
    if (mParent != nullptr) mParent->RemoveWidget(this);
    clearDecor();
}

void TabButton::setActive(bool active) {
    // Tested before mBlinking is cleared below, since afterwards the particles of a header just
    // selected would run on.
    if (mBlinking != 0 && mBlinkParticles && !mBlinkParticles->isStopped()) mBlinkParticles->stop();
    mActive = active;
    if (active) mBlinking = 0;
    MarkDirty();
}

void TabButton::startBlink() {
    if (mActive) return;
    // A call during a blink starts the time again, so the blink lasts its full length from the
    // latest call. The active header does not blink.
    mBlinkTime = 0;
    mBlinking = 1;
    if (mBlinkParticles) mBlinkParticles->restart();
    MarkDirty();
}

void TabButton::loadFromXml(const XmlNode& node) {
    loadDecor(node, "Decor");
    if (XmlNode images = node.child("Images"); images.isValid()) {
        mDownImage = loadImage(images.getString("down"));
        mNormalImage = loadImage(images.getString("normal"));
    }
    if (XmlNode text = node.child("Text"); text.isValid()) {
        mTextBox = Kit::Rect(readInterfaceCoord(text, "x"), readInterfaceCoord(text, "y"),
                             readInterfaceCoord(text, "w"), 0);
        BaseApp* app = boards::gameApp();
        if (app != nullptr && text.hasAttribute("font")) mFont = app->createFontCopy(text.getString("font"));
        mTextColor = readColor(text, "color");
        const std::string id = text.getString("id");
        std::string resolved = id;
        // An id that is unknown, or whose text is empty, is shown as it stands.
        if (app != nullptr && app->texts && app->texts->hasText(id) && !app->texts->findText(id)->empty())
            resolved = app->texts->getText(id);
        mHeaderText = utf8ToWide(resolved);
        if (mFont) {
            // Centred in the box: x 20, width 100 and a text 60 wide give 40. A text 120 wide
            // gives 10 and sticks out equally on both sides.
            mTextX = addClamped(
                mTextBox.mX, (static_cast<long long>(mTextBox.mWidth) - mFont->StringWidth(mHeaderText)) / 2);
            mTextY = addClamped(mTextBox.mY, mFont->GetAscent());
        }
    }
    if (XmlNode rect = node.child("Rect"); rect.isValid())
        mRect = Kit::Rect(readInterfaceCoord(rect, "x"), readInterfaceCoord(rect, "y"),
                          readInterfaceCoord(rect, "w"), readInterfaceCoord(rect, "h"));
    if (mNormalImage)
        Resize(readInterfaceCoord(node, "x"), readInterfaceCoord(node, "y"), mNormalImage->GetWidth(),
               mNormalImage->GetHeight());
    else
        Resize(mRect);
    if (XmlNode blink = node.child("Blink"); blink.isValid()) {
        mBlinkStopTime = blink.getFloat("stop");
        if (blink.hasAttribute("particles")) {
            mBlinkParticles.reset(new ParticlesAutoStopWrapper(blink.getString("particles"), mBlinkStopTime));
            // Needs the final size, so it comes after Resize: the offsets count from the middle of
            // the button.
            mBlinkParticles->setPosition(static_cast<float>(addClamped(mWidth / 2, blink.getInt("dx"))),
                                         static_cast<float>(addClamped(mHeight / 2, blink.getInt("dy"))));
            // Loading leaves the particles idle; startBlink restarts them.
            mBlinkParticles->killParticles();
            mBlinkParticles->stop();
        }
    }
    // A down image larger than the button would be cut off at its edges, as the normal image sets
    // the size; clipping is switched off for it.
    if (mDownImage && mNormalImage &&
        (mNormalImage->GetWidth() < mDownImage->GetWidth() ||
         mNormalImage->GetHeight() < mDownImage->GetHeight()))
        mClip = false;
    if (XmlNode tooltip = node.child("Tooltip"); tooltip.isValid()) loadTooltip(tooltip);
}

void TabButton::UpdateF(float fraction) {
    if (mBlinking == 0) return;
    const float dt = fraction * Kit::kTickSeconds;
    mBlinkTime += dt;
    // The particles are stopped here and no longer updated. The MarkDirty below still runs, so the
    // header is redrawn in its normal look.
    if (mBlinkStopTime <= mBlinkTime) {
        if (mBlinkParticles) mBlinkParticles->stop();
        mBlinking = 0;
    } else if (mBlinkParticles) {
        mBlinkParticles->update(dt);
    }
    MarkDirty();
}

const char* TabButton::currentLayer() const {
    bool over = false;
    if (mBlinking != 0)
        over = static_cast<long long>(mBlinkTime * 6.0f) % 2 == 0;
    else
        over = mActive || mIsOver;
    return over ? "back_over" : "back";
}

void TabButton::Draw(Kit::Graphics* g) {
    // The look comes from the decor layers alone; the normal image serves for the size and for hit
    // tests.
    drawLayer(g, currentLayer());
    if (mFont && !mHeaderText.empty()) {
        g->PushState();
        g->SetFont(mFont.get());
        g->SetColor(InterfaceGraphics::tinted(mTextColor));
        g->WriteString(mHeaderText, mTextX, mTextY, -1, -1);
        g->PopState();
    }
    if (mBlinking != 0 && mBlinkParticles) mBlinkParticles->draw(g);
}

void TabButton::MouseDown(int /*x*/, int /*y*/, int /*buttonIndex*/, int /*clickCount*/) {
    // Listeners are told before the selection changes, so the control's mCurrent is still the
    // previous header for them.
    if (hasListeners(TabButtonMessage::kPressed)) dispatch(new TabButtonMessage(this), true);
    // A header outside any control takes the click without selecting anything.
    if (mControl != nullptr) mControl->selectTab(this);
    if (mHolder != nullptr) mHolder->hideUnpinnedTips();
}

void TabButton::requestHeaderTip() {
    if (mHolder != nullptr && !mText.empty())
        mHolder->requestTipDefaultWidth(mText, getTooltipAnchor(), "left");
}

void TabButton::MouseEnter() {
    // The current header stays silent, as a click on it would change nothing.
    if (mControl != nullptr && mControl->mCurrent != this && !mHoverSound.empty())
        boards::playSound(mHoverSound);
    requestHeaderTip();
    MarkDirty();
}

void TabButton::MouseMove(int /*x*/, int /*y*/) {
    // Asked for again on each move, so a tip hidden by a click comes back as soon as the pointer
    // moves.
    requestHeaderTip();
}

void TabButton::MouseLeave() {
    if (mHolder != nullptr) mHolder->hideUnpinnedTips();
    MarkDirty();
}

bool TabButton::IsPointVisible(int x, int y) {
    if (mNormalImage) return insideOpaque(mNormalImage.get(), x, y);
    return x >= 0 && y >= 0 && x < mWidth && y < mHeight;
}

Kit::Point TabButton::getTooltipAnchor() {
    const Kit::Point position = GetAbsPos();
    // A tenth of the width in and halfway down: a 100 by 30 button at 200, 40 gives 210, 55.
    return Kit::Point(position.mX + mWidth / 10, position.mY + mHeight / 2);
}

// --- TabControl ---------------------------------------------------------------------------------------

TabControl::~TabControl() {
    // Buttons may outlive the control. Their destructor calls removeTab through mControl, which
    // must not point at a dead control.
    for (TabButton* button : mButtons)
        if (button->mControl == this) button->mControl = nullptr;
}

// Only registers the button; it is neither put into the container nor selected here.
void TabControl::addTab(TabButton* button) {
    if (button == nullptr) return;
    button->mControl = this;
    mButtons.push_back(button);
    button->setProperty("deleteByTabControl", "0");
    button->setProperty("addToWidgetManager", "0");
}

void TabControl::removeTab(TabButton* button) {
    // No other tab takes over, so nothing is current until attach or selectTab is called.
    if (button == mCurrent) mCurrent = nullptr;
    const auto it = std::find(mButtons.begin(), mButtons.end(), button);
    if (it == mButtons.end()) return;
    button->removeProperty("deleteByTabControl");
    if (mContainer != nullptr) mContainer->RemoveWidget(button);
    mButtons.erase(it);
    if (button->mControl == this) button->mControl = nullptr;
}

void TabControl::attach() {
    // Picks the first tab only if none is current. detach leaves mCurrent alone, so the choice
    // survives a detach and a new attach.
    if (mCurrent == nullptr && !mButtons.empty()) selectTab(mButtons.front());
}

void TabControl::detach() {
    if (mContainer == nullptr) return;
    for (TabButton* button : mButtons)
        if (button->mParent == mContainer) mContainer->RemoveWidget(button);
}

void TabControl::selectTab(TabButton* selected) {
    for (TabButton* button : mButtons) {
        if (button == selected) continue;
        // Each page is raised before its header, so the header ends above it. With A, B and C and
        // B selected, the order from the bottom is A, C, B.
        bringToFrontIn(mContainer, button->mPage);
        bringToFrontIn(mContainer, button);
        button->setActive(false);
    }
    // With null, all headers become inactive but mCurrent keeps its value.
    if (selected == nullptr) return;
    bringToFrontIn(mContainer, selected->mPage);
    bringToFrontIn(mContainer, selected);
    mCurrent = selected;
    selected->setActive(true);
}
