/*
 * A panel that slides in along one axis over a darkening backdrop and later slides out the same
 * way. mAppearProgress drives the movement: it counts down from the animation time to 0 on the way
 * in and back up after startDisappear, and slideOffset turns it into pixels. Each Update moves it
 * by one tick and then calls Resize; the placing helpers read the offset of that moment, so
 * children follow the slide only if they are placed again. At the end of the way out onDisappeared
 * runs, and the removal helpers can take the widget out of the tree once.
 */
#include "boards/common_menu_widget.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/four_state_button.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cstring>

namespace {

// Steps of 0.01 s do not add up exactly in single precision: 50 of them leave 0.5 s a few
// millionths short. A progress this close to an end is at that end.
constexpr float kEndTolerance = 1e-4f;

// A colour of eight hexadecimal digits, or the fallback for a shorter text.
Kit::Color colorOr(const XmlNode& node, const std::string& attribute, const Kit::Color& fallback) {
    if (!node.hasAttribute(attribute)) return fallback;
    const char* text = node.getString(attribute);
    if (std::strlen(text) < 8) return fallback;
    return ParseColor(text);
}

// A place or size on the panel, held to the data bound.
constexpr Kit::DataRange kPanelValue{-Kit::kMaxDataReal, Kit::kMaxDataReal, Kit::DataRange::Outside::Clamp};

// The caller owns the copy; without an application the result is null.
std::unique_ptr<Kit::Font> fontCopy(BaseApp* app, const std::string& name) {
    if (app == nullptr) return nullptr;
    return app->createFontCopy(name);
}

// Without an application the id itself serves as the text.
std::string resolvedText(BaseApp* app, const std::string& id) {
    if (app == nullptr) return id;
    return app->resolveText(id);
}

} // namespace

int readPanelValue(const XmlNode& node, const std::string& attribute, int fallback) {
    return node.getIntWithin(attribute, kPanelValue, fallback);
}

CommonMenuWidget::CommonMenuWidget(BaseApp* app) : mApp(app) {
    BaseApp* game = boards::orRunningApp(app);
    // The configuration's rule, kept here too: the slide divides by this time.
    if (game != nullptr && game->windowAnimationTime >= 0.01f) mAnimationTime = game->windowAnimationTime;
    // Full progress is the far end of the slide, a whole screen width or height from the resting
    // place.
    mAppearProgress = mAnimationTime;

    // One of each pair is 0, so the panel moves along a single axis. The pair is picked once,
    // which is why it leaves the way it came.
    static constexpr int kDirections[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const int pick = platform::Rand() % 4;
    mSlideDx = kDirections[pick][0];
    mSlideDy = kDirections[pick][1];

    mScreenWidth = boards::screenWidth();
    mScreenHeight = boards::screenHeight();

    mBackdrop = new graphic::FillRectGraphic(Kit::Rect(0, 0, mScreenWidth, mScreenHeight));
    mBackdrop->setColor(Kit::Color(0, 0, 0, 0));
    // The fade lasts as long as the slide, so backdrop and panel arrive together.
    mBackdrop->setEffector(graphic::EffectorPtr(
        new graphic::ColorizeEffector(0.0f, mAnimationTime, false, Kit::Color(0, 0, 0, 0), kBackdropColor)));
}

CommonMenuWidget::~CommonMenuWidget() {
    // The owner must drop its entry here, or it would keep a pointer to a deleted widget.
    if (mTreeOwner != nullptr) mTreeOwner->forgetTreeOwnedWidget(this);
}

// A second call changes nothing once an owner is found. Without an application no owner is set,
// and a later call tries again.
void CommonMenuWidget::ownItself() {
    if (mTreeOwner != nullptr) return;
    mTreeOwner = boards::orRunningApp(mApp);
    if (mTreeOwner != nullptr) mTreeOwner->adoptTreeOwnedWidget(this);
}

void CommonMenuWidget::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
    // The sound plays on entering the tree, so readSounds has to run before the widget is added.
    boards::playSound(mShowSound);
}

void CommonMenuWidget::Update() {
    Kit::Widget::Update();
    MarkDirty();
    updateAppear();
}

void CommonMenuWidget::GotFocus() {
    Kit::Widget::GotFocus();
    if (mFinishOnFocus) onDisappeared();
}

// Losing the focus during the way out arms a shortcut: when the focus returns, onDisappeared runs
// at once instead of waiting for the slide to end.
void CommonMenuWidget::LostFocus() {
    Kit::Widget::LostFocus();
    if (mDisappearing) mFinishOnFocus = true;
}

bool CommonMenuWidget::isAppearing() const {
    // Also true on the way out, from the first tick that moves the panel off its resting place.
    return mAppearProgress > 0.0f;
}

void CommonMenuWidget::startDisappear() {
    mDisappearing = true;
    mBackdrop->setEffector(graphic::EffectorPtr(
        new graphic::ColorizeEffector(0.0f, mAnimationTime, false, kBackdropColor, Kit::Color(0, 0, 0, 0))));
    boards::playSound(mHideSound);
}

void CommonMenuWidget::readSounds(const XmlNode& node) {
    mShowSound = node.getString("show");
    mHideSound = node.getString("hide");
}

void CommonMenuWidget::loadBackground(const XmlDocument& doc) {
    mBackground = loadImageEx(doc.child("Background").getString("path"), true);
    if (mBackground) {
        // The content size is what slidPosition centres; without a background image it keeps its
        // earlier value.
        mContentWidth = mBackground->GetWidth();
        mContentHeight = mBackground->GetHeight();
    }
}

void CommonMenuWidget::loadDecorImages(const XmlNode& node) {
    for (XmlNode decal = node; decal.isValid(); decal.next()) {
        boost::intrusive_ptr<Kit::Image> image = loadImage(decal.getString("path"));
        // Images that failed to load are left out, so drawDecor can use each entry without a
        // check.
        if (!image) continue;
        mDecor.push_back(
            DecorImage{readPanelValue(decal, "x"), readPanelValue(decal, "y"), std::move(image)});
    }
}

void CommonMenuWidget::loadLabels(const XmlNode& node) {
    BaseApp* game = boards::orRunningApp(mApp);
    // Font, colour and alignment on the parent element are defaults that a single Label may
    // override.
    const std::string defaultFont = node.getString("font");
    const Kit::Color defaultColor = colorOr(node, "color", Kit::Color(0, 0, 0, 255));
    const int defaultAlign = node.getInt("align");
    for (XmlNode child = node.child("Label"); child.isValid(); child.next()) {
        Label label;
        label.text = resolvedText(game, child.getString("text"));
        label.font =
            fontCopy(game, child.hasAttribute("font") ? std::string(child.getString("font")) : defaultFont);
        label.color = colorOr(child, "color", defaultColor);
        label.rect = Kit::Rect(readPanelValue(child, "x"), readPanelValue(child, "y"),
                               readPanelValue(child, "w"), readPanelValue(child, "h"));
        label.align = child.hasAttribute("align") ? child.getInt("align") : defaultAlign;
        mLabels.push_back(std::move(label));
    }
}

void CommonMenuWidget::drawDecor(Kit::Graphics* g, int x, int y) {
    if (mBackground) g->DrawImage(mBackground.get(), x, y);
    for (const DecorImage& decal : mDecor)
        g->DrawImage(decal.image.get(), x + decal.x, y + decal.y);
    for (Label& label : mLabels) {
        g->SetFont(label.font.get());
        g->SetColor(label.color);
        // A copy, because the label's rectangle stays relative to the panel; shifting it in place
        // would add the offset again on every draw.
        Kit::Rect rect = label.rect;
        rect.mX += x;
        rect.mY += y;
        g->WriteWordWrapped(rect, label.text, -1, label.align);
    }
}

FourStateButton* CommonMenuWidget::createButtonFromXml(const std::string& textId, const XmlDocument& doc,
                                                       int buttonId, const std::string& elementName,
                                                       Kit::Point& outPos) {
    const XmlNode node = doc.child(elementName);
    // Without the element there is no button and outPos is left untouched, so callers must test
    // the result first.
    if (!node.isValid()) return nullptr;
    outPos = Kit::Point(readPanelValue(node, "x"), readPanelValue(node, "y"));

    BaseApp* game = boards::orRunningApp(mApp);
    const ButtonParams* defaults = game != nullptr ? game->buttonParams.get() : nullptr;
    Kit::Color color = defaults != nullptr ? defaults->mColor : Kit::Color(0, 0, 0, 255);
    color = colorOr(node, "color", color);
    std::unique_ptr<Kit::Font> font;
    // The element's own font wins, then a duplicate of the application's default; with neither,
    // the font stays null.
    if (node.hasAttribute("font"))
        font = fontCopy(game, node.getString("font"));
    else if (defaults != nullptr && defaults->mFont != nullptr)
        font.reset(defaults->mFont->Duplicate());
    const IntPair offset = readIntPairAttribute(node, "offset");

    const XmlNode paths = node.child("path");
    const std::string normalPath = paths.getString("normal");
    const boost::intrusive_ptr<Kit::Image> normal = loadImage(normalPath);
    const boost::intrusive_ptr<Kit::Image> hover = loadImage(paths.getString("hover"));
    const boost::intrusive_ptr<Kit::Image> pressed = loadImage(paths.getString("pressed"));
    const boost::intrusive_ptr<Kit::Image> disabled =
        paths.hasAttribute("disabled") ? loadImage(paths.getString("disabled")) : normal;

    const std::string caption = game != nullptr && game->texts ? game->texts->getText(textId) : textId;
    // The button keeps a copy of its own; the one made here goes with this scope.
    return createFourStateButton(buttonId, normal, pressed, hover, disabled, font.get(), caption,
                                 offset.first, offset.second, color, color, this);
}

Kit::Point CommonMenuWidget::slideOffset() const {
    // The offset follows the square of the remaining share, so the panel slows down as it arrives
    // and speeds up as it leaves. With 0.25 s left of 0.5 s, f is 0.5 and the square 0.25: on a
    // screen 1000 wide the panel is 250 pixels away.
    const float f = mAppearProgress / mAnimationTime;
    const float square = f * f;
    return Kit::Point(
        static_cast<int>(square * static_cast<float>(mSlideDx) * static_cast<float>(boards::screenWidth())),
        static_cast<int>(square * static_cast<float>(mSlideDy) * static_cast<float>(boards::screenHeight())));
}

Kit::Point CommonMenuWidget::slidPosition(int x, int y) const {
    const Kit::Point offset = slideOffset();
    // Centres the content in the widget, then adds the place on the panel. For a width of 800, a
    // content width of 400 and x = 10, the resting place is 10 + 400 - 200 = 210.
    return Kit::Point(offset.mX + x + mWidth / 2 - mContentWidth / 2,
                      offset.mY + y + mHeight / 2 - mContentHeight / 2);
}

void CommonMenuWidget::placeScaled(FourStateButton* button, int x, int y) {
    if (button == nullptr) return;
    const Kit::Point at = slidPosition(x, y);
    const Kit::Image* normal = button->mButtonImage.get();
    // The size comes from the normal image; a button without one shrinks to nothing.
    button->Resize(at.mX, at.mY, normal != nullptr ? normal->GetWidth() : 0,
                   normal != nullptr ? normal->GetHeight() : 0);
}

void CommonMenuWidget::placeScaledWidget(Kit::Widget* widget, int x, int y) {
    if (widget == nullptr) return;
    const Kit::Point at = slidPosition(x, y);
    widget->Resize(at.mX, at.mY, widget->mWidth, widget->mHeight);
}

void CommonMenuWidget::updateAppear() {
    mBackdrop->updateEffectors(Kit::kTickSeconds);
    if (mDisappearing) {
        mAppearProgress += Kit::kTickSeconds;
        // Snapping to the exact end lets the comparison below succeed on this tick rather than one
        // later.
        if (mAppearProgress > mAnimationTime - kEndTolerance) mAppearProgress = mAnimationTime;
    } else {
        mAppearProgress -= Kit::kTickSeconds;
        if (mAppearProgress < kEndTolerance) mAppearProgress = 0.0f;
    }
    // The bounds do not change; the call is there for the layout work that Resize does with the
    // new progress.
    Resize(mX, mY, mWidth, mHeight);
    if (mDisappearing && mAppearProgress >= mAnimationTime) {
        // The flag first: a widget may be deleted by its own onDisappeared.
        mDisappeared = true;
        onDisappeared();
    }
}

void CommonMenuWidget::removeAndDelete() {
    // While the widget lives on after its slide, each Update calls onDisappeared again, so a
    // repeated removal must do nothing.
    if (mRemoved) return;
    mRemoved = true;
    if (mParent != nullptr) mParent->RemoveWidget(this);
    // Deletion is put off because this can run inside the widget's own Update, which still uses
    // the object.
    boards::deleteWidgetLater(this);
}

void CommonMenuWidget::removeAndRestoreFocus() {
    if (mRemoved) return;
    // Both pointers are read before the removal, which may detach the widget from its manager. The
    // focus moves only afterwards, when this widget has left its parent.
    Kit::WidgetManager* manager = mWidgetManager;
    Kit::Widget* focus = previousFocus;
    removeAndDelete();
    if (focus != nullptr && manager != nullptr) manager->SetFocus(focus);
}

void CommonMenuWidget::drawBackdrop(Kit::Graphics* g) {
    mBackdrop->draw(g);
}
