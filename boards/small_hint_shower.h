#pragma once

// The small-hint band: short messages of the scene in a band at the top of the screen that
// slides down, stays a while and slides back up.
//
// ispy::SmallHintShower draws the band itself from its elapsed time. tb::TbSmallHintShower
// (the game's) builds the band as a composite graphic with the text and an open-up tab below
// it, moves it with effectors through the states hidden (0), opening (1), open (2) and
// closing (3), and lets the player click it open or closed. tb::SmallHintContainer is the part
// of the in-game interface that loads and owns the shower from a "SmallHints" element.

#include "base/color.h"
#include "base/geometry.h"
#include "effects/image_graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class XmlNode;
namespace Kit {
class Font;
class Graphics;
class ImageFont;
} // namespace Kit
namespace ispy {
class Object;
}

namespace ispy {

class SmallHintShower {
public:
    SmallHintShower();
    SmallHintShower(const SmallHintShower&) = delete;
    SmallHintShower& operator=(const SmallHintShower&) = delete;
    virtual ~SmallHintShower();

    // The object the message belongs to.
    virtual void setTarget(Object* owner) { mOwner = owner; }
    // Jumps to the hiding part of the display time.
    virtual void hideMessage();
    [[nodiscard]] virtual bool isShowingHint() const { return !mText.empty(); }
    void showMessage(const std::string& text) { showMessage(nullptr, text); }
    // Nothing for an empty text. The same text again shows at full strength for a new
    // display time; another text replaces it (sliding in only when nothing was shown) and
    // plays the sound.
    virtual void showMessage(Object* owner, const std::string& text);
    [[nodiscard]] virtual std::string getText() const { return mText; }
    // The pointer left an object: when it is the owner, the message starts hiding.
    virtual void objectGone(Object* object);
    virtual void draw(Kit::Graphics* g);
    // The elapsed time grows; past the display time the message is gone.
    virtual void update(float dt);
    // No message, no owner.
    virtual void reset();
    // Whether a click at the point is taken.
    [[nodiscard]] virtual bool clickTest(int x, int y);
    [[nodiscard]] virtual float getHideTime() const { return mHideTime; }
    [[nodiscard]] virtual bool hasHintGraphic() const { return false; }
    // "font" (default "./fonts/welcome_Roman20Bold.txt"), "top", "bottom" (10 for 0),
    // "hide_time", "time" (5 and 3.75 when "time" is 0), "bg_color" ((0, 0, 0, 160) for opaque
    // black or missing), "color" (white for opaque black or missing), "w" and "x" (the screen
    // width less 100 at x 50 for "w" 0), "sound".
    virtual void load(const XmlNode& element);

    // The band's top and text alpha at the current elapsed time for a band of that height.
    [[nodiscard]] std::pair<int, int> bandPlacement(int bandHeight) const;

    std::unique_ptr<Kit::ImageFont> mFont;
    Kit::Color mTextColor{255, 255, 255, 255};
    Kit::Color mBackgroundColor{0, 0, 0, 160};
    Kit::Rect mTextBox;
    std::string mText;
    std::string mSound;
    float mSlideTime = 0.3f;
    float mHideTime = 3.75f;
    float mDisplayTime = 5.0f;
    float mElapsed = 0;
    Object* mOwner = nullptr;
    int mTopMargin = 10;
    int mBottomMargin = 10;
};

} // namespace ispy

namespace tb {

// A composite graphic that owns its children (one count each) and is hit where any child is.
class AutoDeletingMetaGraphic : public graphic::MetaGraphic {
public:
    AutoDeletingMetaGraphic() = default;
    AutoDeletingMetaGraphic(const AutoDeletingMetaGraphic&) = delete;
    AutoDeletingMetaGraphic& operator=(const AutoDeletingMetaGraphic&) = delete;
    ~AutoDeletingMetaGraphic() override;

    // Takes a count of the child.
    void addChild(graphic::Graphic* child);
    void draw(Kit::Graphics* g) override { drawChildren(g); }
    [[nodiscard]] bool hitTest(int x, int y, bool checkAlpha, int alphaThreshold) override;
    // Any child's screen rectangle grown by the margin holds the point.
    [[nodiscard]] bool hitTestMargin(int x, int y, int margin) const;
};

class TbSmallHintShower : public ispy::SmallHintShower {
public:
    enum State { Hidden = 0, Opening = 1, Open = 2, Closing = 3 };

    TbSmallHintShower();
    ~TbSmallHintShower() override;

    void hideMessage() override;
    void showMessage(ispy::Object* owner, const std::string& text) override;
    using SmallHintShower::showMessage;
    void draw(Kit::Graphics* g) override;
    void update(float dt) override;
    // No message and no band: nothing is left at the top of the screen to open.
    void reset() override;
    // False without a band or off it (10 pixels of margin); otherwise taken, and with a
    // message a hidden or closing band opens, an open or opening one closes.
    [[nodiscard]] bool clickTest(int x, int y) override;
    [[nodiscard]] float getHideTime() const override { return mHideDuration; }
    [[nodiscard]] bool hasHintGraphic() const override { return mBand != nullptr; }
    // "showTime", "hideTime", "hangTime", "OpenUpButton" ("img", "topOffset", "leftOffset"),
    // then the base load.
    void load(const XmlNode& element) override;
    [[nodiscard]] virtual bool bandHitTest(int x, int y, int margin) const;

    // The text with its line breaks removed and, when it does not fit on one line of the line
    // width, one break inserted just before the last blank up to which it fits.
    [[nodiscard]] std::string prepareText(const std::string& text) const;
    void openBand();
    void closeBand();

    int mState = Hidden;
    float mShowTime = 0;
    float mHideDuration = 0;
    float mHangTime = 0;
    float mFadeTime = 0.3f;
    float mStateTimer = 0;
    int mHitMargin = 10;
    boost::intrusive_ptr<AutoDeletingMetaGraphic> mBand;
    std::vector<boost::intrusive_ptr<AutoDeletingMetaGraphic>> mFadingBands;
    boost::intrusive_ptr<Kit::Image> mTabImage;
    float mLeftOffset = 0;
    float mTopOffset = 0;
    int mLineWidth = 0;

private:
    void buildBand();
    void placeBandOutOfSight();
    // Moves the band's centre to the point over [0, seconds]; at once for a time of 0 or less
    // (an effector window that short would never start).
    void moveBand(float x, float y, float seconds);
};

class SmallHintContainer {
public:
    // Files named through "loadFromXmlFile" are followed at most this deep.
    static constexpr int kMaxFileDepth = 4;

    SmallHintContainer() = default;
    SmallHintContainer(const SmallHintContainer&) = delete;
    SmallHintContainer& operator=(const SmallHintContainer&) = delete;
    virtual ~SmallHintContainer();

    // With "loadFromXmlFile": that file's "SmallHints" element instead (0 when it has none, or
    // when the chain is too deep or comes back to a file already on it, with one log line).
    // Otherwise a new shower loads from the element. Answers 0.
    virtual int loadFromElement(const XmlNode& element);
    [[nodiscard]] virtual ispy::SmallHintShower* getShower() { return mShower; }
    virtual void update(float dt);
    virtual void draw(Kit::Graphics* g);
    // The shower starts hiding a message that has no owner.
    virtual void hide();
    [[nodiscard]] virtual bool clickTest(int x, int y);

    ispy::SmallHintShower* mShower = nullptr;
    bool mOwnsShower = true;
    bool mEnabled = true;

private:
    int loadChain(const XmlNode& element, std::vector<std::string>& chain);
};

} // namespace tb

// Splits the text into lines that fit the width in the font: line breaks removed; at each
// white space (and at the end of the text) the text up to and including it is measured, and
// when it no longer fits on one line the line ends after the last white space that fitted (at
// the current position when none did). Every line takes at least one character, so any width
// ends the split; a single word wider than the width stays whole.
[[nodiscard]] std::vector<std::string> wrapTextLines(Kit::Font* font, const std::string& text, int width);
