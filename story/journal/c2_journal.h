#pragma once

// C2Journal: the full-screen book. Its pages are drawn by a small scene (the journal level) with
// scene buttons; text and pictures are blocks laid out page by page from the layout file and
// revealed by the player's journal value. Turning pages cross-fades two spreads and plays a
// flip animation made of level layers; the book shows the total play time. It is opened by the
// player over a board, or covers the screen while the next level loads (loading mode) until
// the loader has finished, the minimum loading time has passed and the loading animation has
// played out; only then does the close button work, and closing hands the loaded board over.
//
// The content (level, layout, blocks) loads once, on a thread of its own; opening and clear
// wait for the loaded flag, which is set on every path, failures included. A journal whose
// level did not load has no content: it does not open.
//
// Time: updates step by frame fraction × 0.01 s. Coordinates of click areas, the click
// rectangle and scene buttons are level coordinates (the book offset subtracted).

#include "hidden_object/ispy_button.h"
#include "scene/spec_layer.h"

#include "base/color.h"
#include "base/geometry.h"
#include "effects/graphic.h"
#include "framework/widgets/dialog.h"
#include "game/vectors.h"
#include "platform/thread.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class BaseApp;
class BaseBoard;
class GameProfile;
class LevelLoader;
class XmlDocument;
class XmlNode;
namespace Kit {
class ImageFont;
class MemoryImage;
} // namespace Kit
namespace graphic {
class PrerenderSurface;
class ScreenshotImage;
} // namespace graphic
namespace ispy {
class Level;
class Layer;
} // namespace ispy

class C2Journal : public Kit::Dialog, public ISpyButtonContainer {
public:
    static constexpr int kDialogId = 2012;
    static constexpr int kClose = 300;
    static constexpr int kPrevious = 301;
    static constexpr int kNext = 302;
    static constexpr int kBackFour = 303;
    static constexpr int kForwardFour = 304;
    // Appear states.
    static constexpr int kOpening = 1;
    static constexpr int kClosing = -1;
    static constexpr int kOpen = 0;

    // The page layer: draws the current spread (and the target during a turn) inside the
    // journal level, after the layout's "after" layer.
    class JournalLayer : public ispy::SpecLayer {
    public:
        explicit JournalLayer(C2Journal& journal);
        void draw(Kit::Graphics* g) override;

    private:
        C2Journal& mJournal;
    };

    struct Block {
        float level = 0;     // visible from this journal value; not positive: always
        bool hasAbs = false; // placed absolutely, drawn in the order of `abs`
        int abs = 0;
        int alpha = 255; // the alpha it was loaded with, given back when shown
        graphic::GraphicPtr graphic;
        Kit::Point position; // top-left in level coordinates
    };

    struct Spread {
        std::vector<Block> blocks; // in drawing order once finished
        std::array<graphic::GraphicPtr, 2> numbers;
        int minLevel = -1; // smallest whole part of the positive levels
    };

    // Which frames of the flip animation show and how strongly.
    struct FlipFrame {
        int index = 0;
        int next = -1; // -1: no next frame (the end of the list)
        int alpha = 255;
        int nextAlpha = 0;
    };

    struct ClickArea {
        Kit::Rect rect;
        int id = 0;
    };

    // The application may be null (the content alone: no profile, loader or dialogs).
    explicit C2Journal(BaseApp* app);
    ~C2Journal() override;
    C2Journal(const C2Journal&) = delete;
    C2Journal& operator=(const C2Journal&) = delete;

    // --- content -------------------------------------------------------------------------------
    // Builds the journal from the files "Journal" of the configuration names; sets the loaded
    // flag at the end, also when something failed.
    void loadContent(const std::string& configPath = "./cfg.xml");
    // The same on the content thread (nothing when one was started already).
    void startContentThread();
    void joinContentThread();
    [[nodiscard]] bool isContentLoaded() const { return mContentLoaded.load(std::memory_order_acquire); }
    // Loaded, and the journal level is there.
    [[nodiscard]] bool hasContent() const { return isContentLoaded() && mLevel != nullptr; }
    // Waits, polling every `pollMs` ms, until the content is loaded.
    void waitForContent(std::uint32_t pollMs) const;

    // --- the level switch ------------------------------------------------------------------------
    // Shows the journal over a level being loaded. False when there is no content.
    bool open();
    // Starts closing (button 300, a click outside the click rectangle). In loading mode only
    // once the close button is enabled; the loaded board is handed over first.
    void close();
    // Asked to show while it is still closing (the HUD button pressed as the book closes over a
    // loaded level): the book turns round and opens again from where its closing had got to, now
    // in play over the board under it. False, doing nothing, when it is not closing.
    bool reopenWhileClosing();
    // Loading mode ends without a hand-over (the level was shown another way).
    void abandonLoading();
    // Waits for the content, then drops spreads, blocks, snapshot and screenshot.
    void clear();

    // --- widget ----------------------------------------------------------------------------------
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    using Dialog::MouseDown;
    using Dialog::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override {}
    // Escape closes the book when a click could close it at that moment: open, no turn running
    // and, over a level load, only once the close button works.
    void KeyDown(int key) override;
    using Dialog::ButtonDepress;
    void ButtonDepress(int id) override;
    // One update of `dt` seconds (UpdateF's work).
    virtual void update(float dt);

    // --- pure rules, tested on their own ----------------------------------------------------------
    // The spread the book opens on (step: pending value, else the last page, held inside the
    // list, then moved back while the spread needs a higher value).
    [[nodiscard]] static int chooseSpread(const std::vector<Spread>& spreads, float pendingShowValue,
                                          int lastPage, float value);
    // Whether a spread may be shown at that journal value.
    [[nodiscard]] static bool spreadAllowed(const Spread& spread, float value) {
        return static_cast<float>(spread.minLevel) - 0.001f <= value;
    }
    // The target of a turn by button id, or `current` when none.
    [[nodiscard]] static int turnTarget(const std::vector<Spread>& spreads, int current, int buttonId,
                                        float value);
    // The flip animation's frames at `elapsed` seconds into it.
    [[nodiscard]] static FlipFrame flipFrame(float rate, float elapsed, int count, bool reverse);
    // The format with its first conversion replaced by the play time as "%d : %02d" (hours,
    // minutes) and "%%" written as "%"; everything else copied as it is. Never a printf format.
    [[nodiscard]] static std::string formatPlayTime(const std::string& format, int seconds);

    // --- state ---------------------------------------------------------------------------------------
    [[nodiscard]] ispy::Level* level() const { return mLevel.get(); }
    [[nodiscard]] const std::vector<Spread>& spreads() const { return mSpreads; }
    [[nodiscard]] int currentSpread() const { return mCurrentSpread; }
    [[nodiscard]] bool isTurning() const { return mTargetSpread >= 0; }
    [[nodiscard]] float shownValue() const { return mShownValue; }
    [[nodiscard]] int appearState() const { return mAppearState; }
    [[nodiscard]] float appearTime() const { return mAppearTime; }
    [[nodiscard]] float appearTimer() const { return mAppearTimer; }
    [[nodiscard]] bool isLoadingMode() const { return mLoadingMode; }
    [[nodiscard]] int loadingState() const { return mLoadingState; }
    [[nodiscard]] float minLoadingTime() const { return mMinLoadingTime; }
    [[nodiscard]] float switchTime() const { return mSwitchTime; }
    [[nodiscard]] float flipRate() const { return mFlip.rate; }
    [[nodiscard]] bool isFlipping() const { return mFlip.timer >= 0.0f; }
    [[nodiscard]] const std::vector<ispy::Layer*>& flipLayers() const { return mFlip.layers; }
    [[nodiscard]] const std::vector<ClickArea>& clickAreas() const { return mClickAreas; }
    [[nodiscard]] ISpyButton* button(int id) const;
    // The close button can be pressed (enabled, shown).
    [[nodiscard]] bool canClose() const;
    // Centre of a scene button in screen coordinates; (-1, -1) when it is missing.
    [[nodiscard]] Kit::Point buttonCentre(int id) const;
    [[nodiscard]] Kit::Point bookOffset() const { return mBookOffset; }
    [[nodiscard]] Kit::Rect snapshotRect(float f) const;
    [[nodiscard]] const std::string& playTimeFormat() const { return mPlayTimeFormat; }
    [[nodiscard]] Kit::MemoryImage* snapshot() const;
    // The play time text shown now.
    [[nodiscard]] std::string playTimeText() const;

    // The next opening skips the "open_journal" sound (the application played it).
    bool soundPlayedByApp = false;

protected:
    // The standard cursor (tb::TbJournal sets it; nothing here).
    virtual void setStandardCursor() {}
    // Opening's end, closing's end.
    virtual void onOpened();
    virtual void onClosed();
    void startTurn(int target);
    // Called once the book is in the widget tree as the modal dialog.
    void takeKeyboardFocus();

    BaseApp* mApp;

private:
    struct Slide {
        std::vector<ispy::Layer*> layers;
        Vec2f from;
        Vec2f to;
        float time = 0;
        float elapsed = 0;
        bool arc = false; // full arc: out to `to` and back
        bool running = false;
        [[nodiscard]] bool done() const { return !running; }
    };
    struct Flip {
        std::vector<ispy::Layer*> layers;
        float rate = 10.0f;
        float timer = -1.0f; // -1: stopped
        float frameTime = 0;
        float totalTime = 0;
        float delay = 0;
        int repeats = 0;
        bool repeating = false;
        bool reverse = false;
        int current = -1;
        int shownNext = -1;
    };

    bool loadLevelAndLayout(const std::string& configPath);
    void readLayout(const XmlNode& layout);
    void layoutBlocks(const XmlDocument& document, const Vec2f& leftPage, const Vec2f& rightPage,
                      int pageWidth, int pageHeight);
    [[nodiscard]] graphic::GraphicPtr makeBlockGraphic(const XmlNode& node, int pageWidth);
    void finishSpreads();
    void readAppearing(const XmlNode& appearing);
    void updateButtons();
    void updateFlip(float dt);
    void startFlip(bool single, bool reverse, bool jump);
    void stopFlip();
    void updateLoading(float dt);
    void updateTurn();
    void renderSnapshot();
    void refreshPlayTime();
    void showSpreadAlphas(int index);
    void slideTo(Slide& slide, const std::string& object, const Vec2f& from, const Vec2f& to, float time,
                 bool arc);
    static void stepSlide(Slide& slide, float dt);
    void placeObject(const std::string& object, const Vec2f& at);
    [[nodiscard]] std::vector<ispy::Layer*> objectLayers(const std::string& name) const;
    void setLoaderPriority(int priority);
    void log(const std::string& line) const;
    [[nodiscard]] std::unique_ptr<Kit::ImageFont> fontCopy(const std::string& name) const;
    [[nodiscard]] GameProfile* activeProfile() const;
    [[nodiscard]] LevelLoader* loader() const;
    void pauseBoard();
    void resumeBoard();

    boost::intrusive_ptr<graphic::ScreenshotImage> mBackground;
    float mAppearTime = 0.7f;
    float mAppearTimer = 0;
    int mAppearState = kOpening;
    std::unique_ptr<ispy::Level> mLevel;
    std::vector<Spread> mSpreads;
    int mCurrentSpread = 0;
    int mTargetSpread = -1;
    float mShownValue = 0;
    float mSwitchTime = 0.5f;
    float mListDelay = 0;
    std::atomic<bool> mContentLoaded{false};
    std::string mDefaultFont;
    Kit::Color mDefaultColor{0, 0, 0, 255};
    int mDefaultInterval = 0;
    std::vector<ispy::Layer*> mFadeLayers;
    Flip mFlip;
    std::unique_ptr<Kit::ImageFont> mNumbersFont;
    Kit::Color mNumbersColor{0, 0, 0, 255};
    std::array<Kit::Rect, 2> mNumbersRects{};
    bool mHasNumbers = false;
    std::unique_ptr<graphic::PrerenderSurface> mSnapshot;
    Kit::Rect mFrom{890, 700, 64, 48};
    Kit::Rect mTo{0, 0, 1024, 768};
    Kit::Point mBookOffset{0, 0};
    bool mLoadingMode = false;
    int mLoadingState = 0;
    float mLoadingTimer = 0;
    float mMinLoadingTime = 2.0f;
    float mLoadingMoveTime = 0.5f;
    Vec2f mAnimPos;
    Vec2f mBoxPos;
    Vec2f mMenuPos;
    Vec2f mLoadShift{0, 100};
    std::vector<ClickArea> mClickAreas;
    std::string mPlayTimeFormat;
    bool mHasClickRect = false;
    Kit::Rect mClickRect;
    bool mHasPlayTime = false;
    bool mFirstOpen = true;

    std::vector<std::unique_ptr<Kit::ImageFont>> mFonts; // the blocks' fonts
    Slide mAnimSlide;
    Slide mBoxSlide;
    Slide mMenuSlide;
    BaseBoard* mPausedBoard = nullptr;
    bool mOpenedInPlay = false;
    platform::Thread mContentThread;
};
