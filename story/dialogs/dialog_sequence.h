#pragma once

// DialogSequence: plays the character dialogs of one board (the board's DialogSequenceInterface).
// A dialog is a list of line groups, from the dialog script plus "story/story.xml" or from a
// board file's "Sequence". Lines are shown one after another in speech bubbles; the speaker walks
// in first when it is not in place, a swap line cross-fades two figures, and a click (or the
// line's "next", "yes" or "no" button) goes on; "no" to a question whose dialog has an answer of
// its own ("<dialog>_NO") goes on with that answer's lines instead. At the end everybody walks
// out, the backgrounds fade and the handler is told. The board owns the player and starts
// dialogs with itself as the parent; while a dialog runs the player is a child of that parent
// (isActive).
//
// Without a loadable "interface/dialogs.xml" the player refuses to start dialogs: startDialog
// shows nothing (the board then calls its own handler) and logs one line.
//
// Threads: built and loaded with its board on the level-loading thread (sounds load through the
// sound system's lock); everything else runs on the main thread, one 0.01 s tick at a time.

#include "base/geometry.h"
#include "boards/board_seams.h"
#include "boards/widget_animation.h"
#include "effects/four_state_button.h"
#include "effects/four_state_button_factory.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_frame_diag.h"
#include "story/dialogs/dialog_sound_control.h"
#include "story/dialogs/widget_animator.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class BaseBoard;

struct DialogEntry {
    std::string mMagicWindow; // image name; empty for none
    std::string mName;
    float mX = 0;
    float mY = 0;
    float mMinScale = 0;
    float mMaxScale = 0;
    float mPulseTime = 0;
    float mDelay = 0;
    float mFade = 0;
    float mAlpha = 0;
};

struct DialogLine {
    struct Swap {
        bool mSet = false;
        std::string mParticles;
        float mTime = 0;
        std::string mSound;
    };
    int mAnchorX = 0;
    int mAnchorY = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::string mText; // UTF-8
    std::wstring mCommands;
    int mSpeaker = -1;
    bool mMirrored = false;
    bool mAbove = true;
    int mXOffset = 0;
    std::string mButtons; // "next", "yesno" or empty
    bool mSolo = false;
    Swap mSwap;
    std::string mVoice;
};

// A group of lines shown one after another and cleared together.
class DialogFrames {
public:
    virtual ~DialogFrames() = default;
    std::vector<std::unique_ptr<DialogLine>> mLines;
};

class DialogSequence;

// What a running dialog lays over its board: the screenshot or the dark fill, the magic window,
// the cast and the click hint. It lies above the board's own widgets (the in-game interface's
// panels, buttons and phone) and below the dialog's bubbles, so that under the lines the player
// sees one dimmed picture. It takes no mouse: a click reaches what it reached without it.
class DialogBackdrop : public Kit::Widget {
public:
    explicit DialogBackdrop(DialogSequence& owner);
    void Draw(Kit::Graphics* g) override;

private:
    DialogSequence& mOwner;
};

class DialogSequence : public Kit::Widget,
                       public Kit::ButtonListener,
                       public CharactersHandler,
                       public DialogFrameDiag::ReadyForButtonsHandler,
                       public DialogFrameDiag::PressListener,
                       public WidgetAnimator,
                       public WidgetAnimationTemplate<Kit::Widget>,
                       public DialogSequenceInterface,
                       public Kit::PressWatcher {
public:
    static constexpr int kSkipButtonId = 0;
    static constexpr int kNextButtonId = 10;
    static constexpr int kYesButtonId = 11;
    static constexpr int kNoButtonId = 12;
    // A yes/no line answered "no" goes on with the dialog of the question's dialog's name plus
    // this, when there is one (in the board file or the dialog script).
    static constexpr const char* kNoAnswerSuffix = "_NO";
    static constexpr int kVoicePanelFlag = 0x20;
    // The board's interface flag that slides its dialog skip button in.
    static constexpr int kSkipButtonFlag = 16;
    // The z-order of the backdrop and of the bubbles, arrow and line buttons over it: above the
    // in-game interface's widgets (its tab pages lie at 100), below the tutorial's layer (1000).
    static constexpr int kLayerZOrder = 500;

    // Reads "interface/dialogs.xml".
    DialogSequence();
    ~DialogSequence() override;

    // --- DialogSequenceInterface
    void loadCharacters(const XmlNode& characters) override;
    [[nodiscard]] CharactersInterface* characters() override { return mCharacters.get(); }
    void loadSequence(const XmlNode& sequence) override;
    [[nodiscard]] int loadDialog(const std::string& name) override;
    [[nodiscard]] int findDialogIndex(const std::string& name) const override;
    [[nodiscard]] std::string dialogName(int index) const override;
    [[nodiscard]] int dialogCount() const override { return static_cast<int>(mDialogs.size()); }
    void startDialog(Kit::Widget* parent, int index, ToolTipSequenceHandler* handler, bool useScreenshot,
                     bool useDarkFill) override;
    // No group left to show, no figure busy, no slide running, the magic window at rest; also
    // true when no dialog was started.
    [[nodiscard]] bool isFinished() const override;
    [[nodiscard]] int currentDialog() const override { return mCurrentDialog; }
    [[nodiscard]] bool isActive() const override { return mParent != nullptr; }
    [[nodiscard]] bool isHolding() const override { return false; }
    // The backdrop's picture (drawn by the backdrop widget, not by the board): the screenshot
    // or the dark fill, except over a phone that carries the call and shows its speaker, then
    // the magic window, the cast and the click hint.
    void drawBackground(Kit::Graphics* g) override;
    [[nodiscard]] bool hidesBoard(int width, int height) const override;
    void setButtonsHandler(DialogButtonsHandler* handler) override { mButtonsHandler = handler; }
    [[nodiscard]] graphic::Graphic* backgroundGraphic() override { return mScreenshot.get(); }

    // --- widget
    void Update() override;
    void Draw(Kit::Graphics* g) override {}
    void MouseMove(int x, int y) override;
    using Kit::Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    // A press on the bubble of a line with a Next button, once its text is typed, presses Next:
    // the bubble is where a player clicks to go on, as on the lines without buttons. Elsewhere,
    // and on a question's bubble, the click is MouseDown's.
    void BubblePressed(int x, int y, int buttonIndex, int clickCount) override;
    void ButtonDepress(int id) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // A press while the dialog ends (its last line gone, the figures walking out) ends it at once
    // and lets the press reach what it lands on: the walk-out, the voice panel's slide and the
    // magic window's fade finish, the player leaves and its handler is told. While lines show,
    // the clicks stay the dialog's.
    void PressComing(int x, int y, int clickCount) override;

    // --- cast and bubble
    void charactersAppeared() override { nextLine(); }
    // Only the leaving at a dialog's end moves on: others walking out for a solo line whose
    // speaker was in place must not end that line before it was read.
    void charactersLeft() override {
        if (mCharacters && mCharacters->isLeaving()) nextLine();
    }
    void speakerChanged(int speaker) override {}
    void placeButtons() override;
    [[nodiscard]] Kit::Point buttonsSize() override;
    [[nodiscard]] int transition(int current, int target) override;

    void nextLine();
    void finishDialog();

    // For tests and the whole-game runs.
    [[nodiscard]] bool hasSettings() const { return mHasSettings; }
    [[nodiscard]] Characters* cast() const { return mCharacters.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<DialogFrameDiag>>& bubbles() const { return mBubbles; }
    [[nodiscard]] DialogArrowWidget* arrow() const { return mArrow.get(); }
    [[nodiscard]] DialogBackdrop* backdrop() const { return mBackdrop.get(); }
    [[nodiscard]] graphic::Graphic* clickHint() const { return mClickHint.get(); }
    [[nodiscard]] graphic::Graphic* magicWindow() const { return mMagicWindow.get(); }
    [[nodiscard]] FourStateButton* skipButton() const { return mSkipButton.get(); }
    [[nodiscard]] FourStateButton* lineButton(int id) const;
    [[nodiscard]] DialogSoundControl* voiceControl() const { return mVoiceControl.get(); }
    [[nodiscard]] const DialogLine* currentLine() const;
    [[nodiscard]] int currentGroup() const { return mCurrentGroup; }
    // The board's drawing under a dialog that covers it with its screenshot: off, the screenshot
    // fading in (the board still drawn), then locked (the board's drawing stopped until the
    // dialog ends or goes).
    enum class ScreenshotLock {
        kOff,
        kFading,
        kLocked,
    };
    [[nodiscard]] ScreenshotLock screenshotLock() const { return mScreenshotLock; }
    [[nodiscard]] const DialogEntry& entry(int index) const {
        return mDialogs[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] const std::vector<std::unique_ptr<DialogFrames>>& groups(int index) const {
        return mGroups[static_cast<std::size_t>(index)];
    }

private:
    // "No" on a yes/no line whose dialog has a "no" answer (kNoAnswerSuffix): that dialog's lines
    // follow in place of the rest of this one. False, and nothing done, without one: "no" then
    // moves on as "yes" does.
    bool followNoAnswer();
    [[nodiscard]] BaseBoard* board() const;
    [[nodiscard]] int groupCount() const;
    // The speaker of the first line of the group after the current one, or null.
    [[nodiscard]] BaseCharacter* nextSpeaker() const;
    [[nodiscard]] const DialogLine* nextGroupFirstLine() const;
    [[nodiscard]] bool nextSpeakerInPlace() const;
    void showLine(int group, int line, int dialog, Kit::WidgetContainer* parent, bool showSpeaker);
    // A finished dialog leaves its parent and tells its handler (once).
    void leaveIfFinished();
    void clearFrames();
    // The backdrop joins the parent under the bubbles to come, or leaves it with the player.
    void placeBackdrop(Kit::WidgetContainer* parent);
    void stopVoice(const DialogLine* line);
    void readEntryWindow(const XmlNode& node, DialogEntry& entry) const;
    void setBoardInterfaceFlag(bool on);
    void reportLineDone();
    // The story music and the application's story overlay, begun once when a dialog shows and
    // ended once when it ends, with or without a handler, or when the player goes during it
    // (the music player nests: an unmatched begin would keep the level music silent).
    void beginStory();
    void endStory();

    // A dialog's run, as the story music and the skip button see it. Its transitions are
    // beginStory (→ kPlaying: from kIdle the story music and overlay begin; a dialog started over
    // a running one keeps them and gets its skip back), the skip button (kPlaying → kSkipped: one
    // skip per dialog) and endStory (→ kIdle: the music and overlay end).
    enum class Run {
        kIdle,    // no dialog shows: no story music
        kPlaying, // a dialog shows; its skip is unused
        kSkipped, // a dialog shows; its skip was used
    };

    std::vector<DialogEntry> mDialogs;
    std::vector<std::vector<std::unique_ptr<DialogFrames>>> mGroups;
    std::vector<std::unique_ptr<DialogFrameDiag>> mBubbles;
    int mCurrentGroup = -1;
    int mCurrentDialog = -1;
    int mCurrentLine = -1;
    ScreenshotLock mScreenshotLock = ScreenshotLock::kOff;
    Run mRun = Run::kIdle;
    // A swap line's cross-fade, from the nextLine that starts it to the one its end brings (which
    // hides the leaver away and shows the next line without moving its speaker); clicks wait
    // meanwhile. Independent of the line facts below: a swap runs past a shown line.
    struct Swap {
        bool pending = false;
        BaseCharacter* leaver = nullptr;
    };
    Swap mSwap;
    // Two independent facts of the shown line, both reset when a line shows: its voice has ended
    // and its speaker was told to stop talking (once per line), and it was reported to the
    // handler as done (once per line; true while no line is shown).
    struct ShownLine {
        bool voiceEnded = false;
        bool reported = true;
    };
    ShownLine mShownLine;
    float mCharDelay = 0;
    std::unique_ptr<Characters> mCharacters;
    std::unique_ptr<DialogArrowWidget> mArrow;
    std::unique_ptr<DialogBackdrop> mBackdrop;
    ToolTipSequenceHandler* mHandler = nullptr;
    float mAnimTime = 0;
    boost::intrusive_ptr<graphic::ImageGraphic> mMagicWindow;
    DialogEntry mDefaultEntry;
    boost::intrusive_ptr<graphic::FillRectGraphic> mDarkFill;
    boost::intrusive_ptr<graphic::ScreenshotImage> mScreenshot;
    bool mUseScreenshot = false;
    bool mUseDarkFill = false;
    boost::intrusive_ptr<graphic::NonScaledImageGraphic> mClickHint;
    std::unique_ptr<FourStateButtonDesc> mButtonLook;
    std::unique_ptr<FourStateButton> mNextButton;
    std::unique_ptr<FourStateButton> mYesButton;
    std::unique_ptr<FourStateButton> mNoButton;
    DialogButtonsHandler* mButtonsHandler = nullptr;
    std::unique_ptr<FourStateButton> mSkipButton;
    boost::intrusive_ptr<Kit::Image> mSkipImages[3];
    std::unique_ptr<DialogSoundControl> mVoiceControl;
    Kit::WidgetContainer* mFrameParent = nullptr;
    // The board that started the last dialog: it holds the skip button as its dialog object
    // and its drawing lock, both handed back at destruction even after the dialog has ended.
    BaseBoard* mOwner = nullptr;
    Kit::Insets mInsets;
    bool mHasSettings = false;
    // Sounds this player loaded (swap sounds and voices), unloaded at destruction.
    std::vector<std::string> mLoadedSounds;
};
