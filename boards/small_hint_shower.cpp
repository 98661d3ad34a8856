/*
 * Shows one short message at a time in a band that comes down from the top edge, in two ways that
 * share the text, the owner and most of the loading. The base class has no states: showing and
 * hiding only set one elapsed time, and drawing works out the band's place and the text's alpha
 * from it. The derived class builds a graphic for each new text and runs it through states with a
 * timer of their own, so the base's elapsed time moves nothing there. The container passes
 * updates, drawing and clicks to its shower. Load before the first message, since the font and
 * line width decide how text is split.
 */
#include "boards/small_hint_shower.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "boards/tb_message_shower.h"
#include "effects/dimmer.h"
#include "effects/effectors.h"
#include "effects/text_graphics.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/path.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kDefaultFont = "./fonts/welcome_Roman20Bold.txt";

// Lets load recognise a colour that has to give way to a default. The alpha counts too, so a
// half-transparent black from the data is kept.
bool isOpaqueBlack(const Kit::Color& c) {
    return c.mRed == 0 && c.mGreen == 0 && c.mBlue == 0 && c.mAlpha == 255;
}

// Breaks are dropped with nothing put in their place: "red\nkey" becomes "redkey". Words stay
// apart only if the text has a blank beside the break.
std::string withoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

// The height of the text word-wrapped to the width in the font (0 without a font).
int wrappedHeight(Kit::Font* font, const std::string& text, int width) {
    if (font == nullptr) return 0;
    // Measuring uses a Graphics of its own, so it also works outside drawing, while a message is
    // being prepared.
    Kit::Graphics g;
    g.SetFont(font);
    return g.GetWordWrappedHeight(std::max(width, 1), text);
}

bool fitsOnOneLine(Kit::Font* font, const std::string& text, int width) {
    if (font == nullptr) return true;
    return wrappedHeight(font, text, width) <= wrappedHeight(font, "x", width);
}

} // namespace

namespace ispy {

SmallHintShower::SmallHintShower() = default;
SmallHintShower::~SmallHintShower() = default;

void SmallHintShower::hideMessage() {
    // Only ever jumps forward. A second call while the band is already sliding out would otherwise
    // put it back at full height and start the slide again.
    if (mElapsed < mHideTime) mElapsed = mHideTime;
}

void SmallHintShower::showMessage(Object* owner, const std::string& text) {
    if (text.empty()) return;
    mOwner = owner;
    if (text == mText) {
        // The end of the slide-in is the first moment at full strength, so a band that was already
        // hiding comes back at once, without sound.
        mElapsed = mSlideTime;
        return;
    }
    // Must run before mText is replaced: isShowingHint looks at the old text to decide whether a
    // band is already down and the slide-in can be skipped.
    mElapsed = isShowingHint() ? mSlideTime : 0;
    mText = text;
    boards::playSound(mSound);
}

void SmallHintShower::objectGone(Object* object) {
    // A null object matches a message without an owner, which is what SmallHintContainer::hide
    // relies on. Messages that belong to some other object stay.
    if (object != mOwner) return;
    mOwner = nullptr;
    hideMessage();
}

void SmallHintShower::update(float dt) {
    mElapsed += dt;
    if (mElapsed > mDisplayTime) mText.clear();
}

void SmallHintShower::reset() {
    mText.clear();
    mOwner = nullptr;
}

bool SmallHintShower::clickTest(int /*x*/, int /*y*/) {
    return false;
}

std::pair<int, int> SmallHintShower::bandPlacement(int bandHeight) const {
    // b is the visible share of the band, from 0 (just above the screen) to 1 (fully down). With a
    // slide time of 0.3 and a height of 40, an elapsed time of 0.15 gives b = 0.5, so top -20 and
    // alpha 127. With the default times the hiding part runs from 3.75 to 5, and 4.375 gives the
    // same values on the way up.
    float b = 1.0f;
    if (mElapsed < mSlideTime) {
        b = mSlideTime > 0 ? mElapsed / mSlideTime : 1.0f;
    } else if (mElapsed >= mHideTime) {
        // A span of 0 or less (data with "time" equal to "hide_time") means the band is gone.
        const float span = mDisplayTime - mHideTime;
        b = span > 0 ? (mDisplayTime - mElapsed) / span : 0.0f;
    }
    if (b >= 1.0f) return {0, 255};
    // Past the display time b turns negative, which would give a negative alpha; it is held at 0
    // instead.
    b = std::max(b, 0.0f);
    const auto height = static_cast<float>(bandHeight);
    return {static_cast<int>(-height + b * height), static_cast<int>(b * 255.0f)};
}

void SmallHintShower::draw(Kit::Graphics* g) {
    if (mText.empty()) return;
    // The text box is loaded with height 0, so the height is measured from the current text on
    // each draw.
    const int h = wrappedHeight(mFont.get(), mText, mTextBox.mWidth);
    const int bandHeight = mTopMargin + mBottomMargin + h;
    const auto [y, alpha] = bandPlacement(bandHeight);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(mBackgroundColor);
    g->FillRect(0, y, boards::screenWidth(), bandHeight);
    if (mFont) {
        g->SetFont(mFont.get());
        Kit::Color color = mTextColor;
        // Only the text fades. The alpha from bandPlacement replaces the text colour's own, while
        // the background keeps its alpha and just moves.
        color.mAlpha = alpha;
        g->SetColor(color);
        g->WriteWordWrapped(Kit::Rect(mTextBox.mX, y + mTopMargin + mFont->GetDescent(), mTextBox.mWidth, h),
                            mText);
    }
    g->PopState();
}

void SmallHintShower::load(const XmlNode& element) {
    std::string fontPath = element.getString("font");
    if (fontPath.empty()) fontPath = kDefaultFont;
    if (BaseApp* app = boards::gameApp(); app != nullptr) mFont = app->createFontCopy(fontPath);
    mSlideTime = 0.3f;
    mTopMargin = element.getInt("top");
    // 0 means "not given" here and for the bottom margin, so the data cannot ask for a band
    // without margins.
    if (mTopMargin == 0) mTopMargin = 10;
    mBottomMargin = element.getInt("bottom");
    if (mBottomMargin == 0) mBottomMargin = 10;
    mHideTime = element.getFloat("hide_time");
    mDisplayTime = element.getFloat("time");
    // Without a display time the data's "hide_time" is dropped as well, so that the two defaults
    // fit together.
    if (mDisplayTime == 0) {
        mDisplayTime = 5.0f;
        mHideTime = 3.75f;
    }
    mElapsed = 0;
    mBackgroundColor = ParseColor(element.getString("bg_color"));
    if (isOpaqueBlack(mBackgroundColor)) mBackgroundColor = Kit::Color(0, 0, 0, 160);
    mTextColor = ParseColor(element.getString("color"));
    if (isOpaqueBlack(mTextColor)) mTextColor = Kit::Color(255, 255, 255, 255);
    int width = element.getInt("w");
    int x = element.getInt("x");
    // A width of 0 also overrides "x". On a screen 1024 wide the box is 924 wide from 50, which
    // leaves 50 on both sides.
    if (width == 0) {
        width = boards::screenWidth() - 100;
        x = 50;
    }
    mTextBox = Kit::Rect(x, 0, width, 0);
    mSound = element.getString("sound");
}

} // namespace ispy

namespace tb {

// --- AutoDeletingMetaGraphic ------------------------------------------------------------------------

AutoDeletingMetaGraphic::~AutoDeletingMetaGraphic() {
    // Gives back the count addChild took for each child. The list is then emptied so that no
    // pointer to a released child is left in it.
    for (graphic::Graphic* child : mChildren)
        intrusive_ptr_release(child);
    mChildren.clear();
}

void AutoDeletingMetaGraphic::addChild(graphic::Graphic* child) {
    if (child == nullptr) return;
    intrusive_ptr_add_ref(child);
    mChildren.push_back(child);
}

bool AutoDeletingMetaGraphic::hitTest(int x, int y, bool checkAlpha, int alphaThreshold) {
    for (graphic::Graphic* child : mChildren)
        if (child->hitTest(x, y, checkAlpha, alphaThreshold)) return true;
    return false;
}

bool AutoDeletingMetaGraphic::hitTestMargin(int x, int y, int margin) const {
    for (const graphic::Graphic* child : mChildren) {
        // The rectangles are taken anew on each call because the band moves. With a margin of 10,
        // a child from x 0 and 100 wide is hit from -10 up to 109.
        const Kit::Rect r = child->getScreenRect();
        if (x >= r.mX - margin && x < r.mX + r.mWidth + margin && y >= r.mY - margin &&
            y < r.mY + r.mHeight + margin)
            return true;
    }
    return false;
}

// --- TbSmallHintShower ------------------------------------------------------------------------------

TbSmallHintShower::TbSmallHintShower() = default;
TbSmallHintShower::~TbSmallHintShower() = default;

void TbSmallHintShower::load(const XmlNode& element) {
    mShowTime = element.getFloat("showTime");
    mHideDuration = element.getFloat("hideTime");
    mHangTime = element.getFloat("hangTime");
    mFadeTime = 0.3f;
    mHitMargin = 10;
    if (XmlNode tab = element.child("OpenUpButton"); tab.isValid()) {
        mTabImage = loadImage(tab.getString("img"));
        mTopOffset = tab.getFloat("topOffset");
        mLeftOffset = tab.getFloat("leftOffset");
    }
    SmallHintShower::load(element);
    // Has to follow the base load, which sets the text box this width is taken from.
    mLineWidth = mTextBox.mWidth;
}

// With room for "find the red" but not for "find the red key", the blanks at 4, 8 and 12 all fit,
// so the break goes in at 12: "find the red\n key". The blank stays, behind the break. If not even
// the first word fits, no break is added.
std::string TbSmallHintShower::prepareText(const std::string& text) const {
    std::string prepared = withoutLineBreaks(text);
    Kit::Font* font = mFont.get();
    if (fitsOnOneLine(font, prepared, mLineWidth)) return prepared;
    std::size_t lastBlank = std::string::npos;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (prepared[i] != ' ') continue;
        if (!fitsOnOneLine(font, prepared.substr(0, i), mLineWidth)) break;
        lastBlank = i;
    }
    if (lastBlank != std::string::npos) prepared.insert(lastBlank, 1, '\n');
    return prepared;
}

void TbSmallHintShower::moveBand(float x, float y, float seconds) {
    if (!mBand) return;
    if (seconds <= 0) {
        // An effector left in place could go on moving the band away from the point set next.
        mBand->setEffector(nullptr);
        mBand->setCenter(x, y);
        return;
    }
    // Starts from where the band is now, so one that is clicked halfway up turns round without a
    // jump. The move still takes the full time.
    mBand->setEffector(
        graphic::EffectorPtr(new graphic::MoveEffector(0, seconds, false, mBand->mCenter, Vec2f(x, y))));
}

void TbSmallHintShower::openBand() {
    mState = Opening;
    mStateTimer = 0;
    moveBand(0, 0, mShowTime);
}

void TbSmallHintShower::closeBand() {
    mState = Closing;
    mStateTimer = 0;
    if (mBand) moveBand(0, -mBand->getScaledHeight(), mHideDuration);
}

void TbSmallHintShower::placeBandOutOfSight() {
    if (!mBand) return;
    mBand->setEffector(nullptr);
    mBand->setCenter(0, -mBand->getScaledHeight());
}

void TbSmallHintShower::buildBand() {
    // mText must already hold the new text, with its break from prepareText, or the background
    // gets the wrong height.
    const int h = wrappedHeight(mFont.get(), mText, mTextBox.mWidth);
    boost::intrusive_ptr<AutoDeletingMetaGraphic> band(new AutoDeletingMetaGraphic());

    auto* dimmer = new graphic::Dimmer();
    dimmer->setup(16, 1, boards::screenWidth(), h + mTopMargin + mBottomMargin, mBackgroundColor);
    dimmer->setLeftTop(0, 0);
    band->addChild(dimmer);

    if (mFont) {
        auto* text = new graphic::ScaledMultilineImageTextFixedWidth(mFont.get());
        text->setColor(mTextColor);
        text->mWidth = mTextBox.mWidth;
        text->setText(mText);
        // The text is placed by its middle: a box at 50 and 924 wide gives x 512; a top margin of
        // 10 and a text height of 20 give y 20.
        text->setCenter(static_cast<float>(mTextBox.mX) + static_cast<float>(mTextBox.mWidth) / 2.0f,
                        static_cast<float>(mTopMargin) + static_cast<float>(h) / 2.0f);
        band->addChild(text);
    }
    if (mTabImage) {
        auto* tab = new graphic::ImageGraphic(mTabImage);
        // The dimmer's height times its scale is its lower edge as drawn; the tab hangs from
        // there, shifted by the offsets from the data.
        tab->setLeftTop(mLeftOffset, mTopOffset + static_cast<float>(dimmer->getHeight()) * dimmer->mYScale);
        band->addChild(tab);
    }
    band->setCenter(0, 0);
    // Starts out above the screen, so that openBand has a way to slide down.
    band->setCenter(0, -band->getScaledHeight());
    mBand = band;
}

void TbSmallHintShower::showMessage(ispy::Object* owner, const std::string& text) {
    if (text.empty()) return;
    mOwner = owner;
    // mText holds prepared text, so the new text must be prepared before the two are compared; a
    // split message would otherwise look new each time.
    const std::string prepared = prepareText(text);
    if (prepared != mText) {
        if (mBand) {
            // The old band fades where it stands: this effector takes the place of its move and
            // starts from its present alpha. mFadingBands keeps it alive until update sees the
            // fade finished.
            mBand->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
                0, mFadeTime, false, static_cast<float>(mBand->mColor.mAlpha), 0)));
            mFadingBands.push_back(mBand);
            mBand.reset();
        }
        mText = prepared;
        buildBand();
        openBand();
        boards::playSound(mSound);
        return;
    }
    // The same text again builds nothing and plays no sound. A band on its way down needs no
    // change, and an open one starts its hang time afresh.
    if (mState == Hidden || mState == Closing)
        openBand();
    else if (mState == Open)
        mStateTimer = 0;
}

void TbSmallHintShower::hideMessage() {
    SmallHintShower::hideMessage();
    // A hidden band has nowhere to go, and closing one that is already closing would restart its
    // move and stretch it.
    if (mState == Opening || mState == Open) closeBand();
}

void TbSmallHintShower::update(float dt) {
    for (auto it = mFadingBands.begin(); it != mFadingBands.end();) {
        (*it)->update(dt);
        if ((*it)->effectorsFinished())
            it = mFadingBands.erase(it);
        else
            ++it;
    }
    if (!mBand) return;
    mBand->update(dt);
    mStateTimer += dt;
    if (mBand->effectorsFinished()) {
        if (mState == Opening) {
            mState = Open;
            // Restarted so that the hang time counts from the moment the band is fully down, not
            // from the start of the slide. With a hang time of 0 it begins to close in this same
            // update.
            mStateTimer = 0;
        } else if (mState == Closing) {
            mState = Hidden;
            mStateTimer = 0;
            placeBandOutOfSight();
        }
    }
    if (mState == Open && mStateTimer >= mHangTime) closeBand();
}

void TbSmallHintShower::reset() {
    SmallHintShower::reset();
    mStateTimer = 0;
    // With no message left to open, no band: its tab would stay at the top of the screen and
    // take clicks that open nothing.
    mBand.reset();
    mState = Hidden;
    mFadingBands.clear();
}

bool TbSmallHintShower::bandHitTest(int x, int y, int margin) const {
    return mBand && mBand->hitTestMargin(x, y, margin);
}

bool TbSmallHintShower::clickTest(int x, int y) {
    if (!mBand || !bandHitTest(x, y, mHitMargin)) return false;
    // A message the band holds, shown or not: the tab left at the top after the band went up
    // opens it again. (The game's shower counts only a band in sight as showing.)
    if (SmallHintShower::isShowingHint()) {
        if (mState == Hidden || mState == Closing)
            openBand();
        else
            closeBand();
    }
    return true;
}

void TbSmallHintShower::draw(Kit::Graphics* g) {
    // Old bands first, so that the new one slides down over them.
    for (const auto& band : mFadingBands)
        band->draw(g);
    if (mBand) mBand->draw(g);
}

// --- SmallHintContainer -----------------------------------------------------------------------------

SmallHintContainer::~SmallHintContainer() {
    // mOwnsShower is true from the start, when mShower is still null; deleting null does nothing.
    // Whoever sets a shower owned elsewhere must clear the flag.
    if (mOwnsShower) delete mShower;
}

int SmallHintContainer::loadFromElement(const XmlNode& element) {
    std::vector<std::string> chain;
    return loadChain(element, chain);
}

int SmallHintContainer::loadChain(const XmlNode& element, std::vector<std::string>& chain) {
    if (element.hasAttribute("loadFromXmlFile")) {
        const std::string path = element.getString("loadFromXmlFile");
        // Normalized so that two spellings of one path count as the same file.
        const std::string key = platform::NormalizePath(path);
        const bool seen = std::find(chain.begin(), chain.end(), key) != chain.end();
        // The chain holds the files already opened, so with a limit of 4 the fifth is refused. The
        // return leaves a shower loaded earlier in place.
        if (seen || static_cast<int>(chain.size()) >= kMaxFileDepth) {
            Kit::GetGameLogger()->Log("Interface", Kit::Logger::Warning,
                                      "small hints: \"%s\" not followed (%s)", path.c_str(),
                                      seen ? "it is already on the chain" : "the chain is too deep");
            return 0;
        }
        XmlDocument document(path);
        const XmlNode inner = document.child("SmallHints");
        if (!inner.isValid()) return 0;
        chain.push_back(key);
        // The recursion runs while document is still in scope, because inner is read from it.
        return loadChain(inner, chain);
    }
    // The game's shower: message bubbles over the small-hint band.
    auto shower = std::make_unique<TbMessageShower>();
    shower->load(element);
    if (mOwnsShower) delete mShower;
    mShower = shower.release();
    mOwnsShower = true;
    return 0;
}

void SmallHintContainer::update(float dt) {
    // mEnabled stops only the passing of time; the band is still drawn and still takes clicks.
    if (mEnabled && mShower != nullptr) mShower->update(dt);
}

void SmallHintContainer::draw(Kit::Graphics* g) {
    if (mShower != nullptr) mShower->draw(g);
}

void SmallHintContainer::hide() {
    if (mShower != nullptr) mShower->objectGone(nullptr);
}

bool SmallHintContainer::clickTest(int x, int y) {
    return mShower != nullptr && mShower->clickTest(x, y);
}

} // namespace tb

// If "ab cd " fits and "ab cd ef" does not, the lines are "ab cd " and "ef": the blank stays at
// the end of its line, so joining the lines gives back the text without its breaks. An empty text
// gives no lines.
std::vector<std::string> wrapTextLines(Kit::Font* font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string rest = withoutLineBreaks(text);
    while (!rest.empty()) {
        std::size_t lastFit = std::string::npos;
        std::size_t cut = std::string::npos;
        // The end of the text is measured like a white space, so the last line fits too.
        for (std::size_t i = 0; i <= rest.size(); ++i) {
            const bool end = i == rest.size();
            if (!end && std::isspace(static_cast<unsigned char>(rest[i])) == 0) continue;
            if (fitsOnOneLine(font, rest.substr(0, end ? i : i + 1), width)) {
                if (end) break;
                lastFit = i;
                continue;
            }
            // After a white space that fitted, the cut falls behind it; with none, it falls before
            // the current one, which then starts the next line.
            cut = lastFit != std::string::npos ? lastFit + 1 : i;
            break;
        }
        if (cut == std::string::npos || cut >= rest.size()) {
            lines.push_back(rest);
            break;
        }
        // A leading white space that does not fit gives a cut of 0. Without this minimum nothing
        // would be erased and the loop would not end.
        cut = std::max<std::size_t>(cut, 1);
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    return lines;
}
