#pragma once

// TutorialSequence: the tutorial and help player of a board. It darkens the screen except a
// spotlight (ToolTipShadowWidget), points at things with tooltips, lets the player click
// through the frames of each group ("Frames") and the groups of a sequence, runs the board's
// tutorial commands on the way and reports the end of a sequence to its handler.
//
// Files: "interface/tutorial.xml" is read once at construction ("tooltip" for the holder,
// "spotlight" for the shadow, "skip_button" for the skip button); a board's "Tutorial" and
// "Help" elements hand each "Sequence" to loadSequence. A sequence is a definition ("name",
// "reset", "use_subtype", "always", "no_skip", "Frames" with "spot" and "Frame" children) or a
// reference ("path" and "name"): the first sequence of that name in the other file's "Help",
// then "Tutorial". References are followed at most kMaxReferenceDepth files deep, so files
// that refer to each other (or to themselves) end; past that, and for a missing file or name,
// the referring node is read as a definition.
//
// The board the player works on is the application's current board, except that flag 8 is
// cleared on destruction on the board the player was started on.
//
// Layering: the player, its shade, its tips and its skip button stand above every other child
// of their parent (kLayerZOrder), so the shade dims the interface's controls that are drawn
// above the board (the phone, the task panel's tabs) as well. A press inside the spot on such a
// control passes through the shade to the control, as a press on it did when it stood above
// the shade; on the sequence's last frame, and on a frame marked press_through, a press anywhere
// in the spot reaches what it shows, the board too (the fruit its tip asks to click, the letters
// the help says to drag, the button or the key it names). The player follows such a press
// (followPressAboveTheSpot), also while the tip still types. Elsewhere the shade takes every press, except
// where the player steps aside before the press is looked at (PressComing): while the spot opens
// at the end, a press ends the sequence and goes on to what it lands on; off the spot of a frame
// that lets presses through, the offer is passed by and the press goes on.
//
// Threads: made and loaded on the level-loading thread; everything else on the main thread.

#include "base/geometry.h"
#include "boards/board_seams.h"
#include "boards/tooltip_holder.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BaseBoard;
class FourStateButton;
struct FourStateButtonDesc;
class ToolTipShadowWidget;
class XmlNode;

// One frame of a group.
struct ToolTipFrameDesc {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text; // resolved at load time
    std::string event;
    std::string clickEvent;
    bool mirrored = false;
    bool vertical = false;
    bool timedOnly = false;
    bool needSpotClick = false;
    bool needClickToContinue = true;
    bool absolutePlacing = false;
    // "let_through": an offer the player may pass by (a pet's invitation). Off the spot the
    // shade takes no press: the press is the scene's, and it ends the sequence without the
    // click event; a press on the spot or on the tip takes the offer.
    bool letThrough = false;
    // "press_through": the tip names what its spot lights as the thing to press (the red button,
    // the key): a press in the spot reaches it, and the player follows, as on a sequence's last
    // frame.
    bool pressThrough = false;
};

// One spotlight step: the spot rectangle and its frames.
struct ToolTipFrames {
    virtual ~ToolTipFrames() = default;
    Kit::Rect spot;
    std::vector<std::unique_ptr<ToolTipFrameDesc>> frames;
};

class TutorialSequence : public Kit::Widget,
                         public Kit::ButtonListener,
                         public TutorialSequenceInterface,
                         public Kit::PressWatcher {
public:
    static constexpr int kMaxReferenceDepth = 8;
    // Above the interface's controls among the parent's children (the task panel's tabs stand
    // at 100).
    static constexpr int kLayerZOrder = 1000;
    static constexpr int kSkipButtonId = 1;
    // The interface flag of the skip button.
    static constexpr int kTutorialFlag = 8;
    static constexpr const char* kSettingsFile = "interface/tutorial.xml";

    TutorialSequence();
    ~TutorialSequence() override;

    // --- TutorialSequenceInterface ---
    void loadSequence(const XmlNode& sequence) override;
    // Has a parent, and a group is still pending or the spot still moves.
    [[nodiscard]] bool isRunning() const override;
    // Start-by-name, when set, replaces the index; an index outside the sequences or a
    // sequence without groups does nothing and calls no handler.
    void startSequence(int index, Kit::WidgetContainer* parent, ToolTipSequenceHandler* handler) override;
    [[nodiscard]] int sequenceCount() const override { return static_cast<int>(mSequences.size()); }
    [[nodiscard]] std::string sequenceName(int index) const override;
    [[nodiscard]] bool usesSubtype(int index) const override { return flagAt(mUseSubtype, index); }
    [[nodiscard]] bool isAlways(int index) const override { return flagAt(mAlways, index); }
    void setCurrentName(const std::string& name) override { mStartByName = name; }
    [[nodiscard]] std::string currentName() const override { return mStartByName; }
    [[nodiscard]] int findSequenceIndex(const std::string& name) const override;
    // The tooltips the holder shows, and hiding one of them.
    [[nodiscard]] int frameCount() const override;
    void hideFrame(int index) override;
    // The skip button's flag cleared on the board it plays on, then finish.
    void stop() override;

    // --- widget ---
    void Update() override;
    using Widget::Resize;
    void Resize(int x, int y, int width, int height) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    // False inside the current step's spot where a control of the parent below this layer (and
    // above the board's own level) takes the point, and anywhere in the spot of the sequence's
    // last frame or of a press_through frame: the press is what the spot shows. False off the spot
    // of a frame that lets presses through.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;
    void ButtonDepress(int id) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // Before a press is looked at: while the spot opens it ends the sequence (what a click on the
    // opening does), and off the spot of a frame that lets presses through, unless it lands on
    // the frame's own tip, the offer is passed by (stop). Either way the press then reaches what
    // lies under the shade.
    void PressComing(int x, int y, int clickCount) override;
    // A press that went past the shade to what the spot shows is followed at once: the control it
    // reached may stop the board's updates (the phone opens the pet screen over it), and the tip
    // and its shade would stay up meanwhile.
    void PressTaken(const Kit::Widget* target) override;

    void nextFrame();
    void finish();

    // The groups of a sequence (empty out of range).
    [[nodiscard]] const std::vector<std::unique_ptr<ToolTipFrames>>& groups(int sequence) const;
    // Boards that build frames while a sequence plays change the current sequence: its last
    // group goes (false when it has none, or when that group is being shown or is already past),
    // or a group is appended (dropped when there are no sequences).
    bool removeLastGroupOfCurrent();
    void appendGroupToCurrent(std::unique_ptr<ToolTipFrames> group);
    // Boards whose tutorial points at what they generated at load time move its frames there:
    // the point of a group's first frame, and a group's spot rectangle. Out of range (no such
    // sequence, group or frame) nothing changes.
    void setFirstFramePoint(int sequence, int group, int x, int y);
    void setGroupSpot(int sequence, int group, const Kit::Rect& spot);
    // Shows the first frame of a group as a tip in `parent`, without the spotlight and without
    // starting the sequence (isRunning stays false, no handler is told). Without owner the tip's
    // clicks reach nobody, so it stays until the holder hides it. A group without frames, or a
    // timed-only frame in relaxed mode, shows nothing.
    void showGroupFirstFrame(int group, int sequence, Kit::WidgetContainer* parent, bool noOwner);
    [[nodiscard]] int currentGroup() const { return mCurrentGroup; }
    [[nodiscard]] int currentSequence() const { return mCurrentSequence; }
    [[nodiscard]] int currentFrame() const { return mCurrentFrame; }
    [[nodiscard]] ToolTipShadowWidget* shadow() const { return mShadow.get(); }
    [[nodiscard]] FourStateButton* skipButton() const { return mSkipButton.get(); }
    [[nodiscard]] ToolTipHolder& holder() { return *mHolder; }

protected:
    // The application's current board, or null.
    [[nodiscard]] static BaseBoard* currentBoard();
    // The board the player plays on (the one it was started on), else the current board. The
    // skip button belongs to it: a board shown over the current one (the pet screen) keeps it on
    // its own interface, not on the paused one under it.
    [[nodiscard]] BaseBoard* playingBoard() const;

private:
    void loadSequenceAt(const XmlNode& sequence, int depth);
    void readDefinition(const XmlNode& sequence);
    // One step of nextFrame; true when the frame it reached was passed over (relaxed mode's
    // timed-only frames, groups without frames), so the caller steps again.
    [[nodiscard]] bool stepFrame();
    // Runs the current frame's event and gives the frame to show; null when there is none to
    // show, with `passed` telling whether it counts as passed (no frame, or a timed-only frame in
    // relaxed mode) rather than ended by its event.
    [[nodiscard]] const ToolTipFrameDesc* enterFrame(bool& passed);
    [[nodiscard]] bool showGroupFirstFrame();
    [[nodiscard]] bool showFrame();
    [[nodiscard]] const ToolTipFrameDesc* currentFrameDesc() const;
    [[nodiscard]] bool groupPending() const;
    void runClickEvent();
    // A press on the current spot that went through the shade to what the spot shows (the task
    // panel's tab, the phone, the board): the player followed the spotlight, so the frame moves
    // on as if the press had reached the shade.
    void followPressAboveTheSpot();
    // A point of the manager in this widget's coordinates.
    [[nodiscard]] Kit::Point fromManager(Kit::Point at) const;
    // The current frame is the last frame of the last group.
    [[nodiscard]] bool onLastFrame() const;
    // Whether a point of the manager lies on one of the shown tips (frame or arrow).
    [[nodiscard]] bool onOwnTip(int x, int y);
    // The board's interface shows the skip button (slid in by the interface); it takes presses.
    void showSkipButton();
    // The interface flag of the skip button cleared on `board`: the interface slides the button
    // out, and from now on it takes no press (one landing on it reaches what lies beneath).
    void clearTutorialFlag(BaseBoard* board);
    static bool flagAt(const std::vector<bool>& flags, int index);

    std::vector<std::vector<std::unique_ptr<ToolTipFrames>>> mSequences;
    int mCurrentGroup = -1;
    int mCurrentSequence = 0;
    int mCurrentFrame = -1;
    std::vector<std::string> mNames;
    std::vector<bool> mReset;
    std::vector<bool> mUseSubtype;
    std::vector<bool> mAlways;
    std::vector<bool> mNoSkip;
    std::string mStartByName;
    std::unique_ptr<ToolTipShadowWidget> mShadow;
    ToolTipSequenceHandler* mHandler = nullptr;
    std::unique_ptr<FourStateButton> mSkipButton;
    std::unique_ptr<FourStateButtonDesc> mSkipButtonDesc;
    std::unique_ptr<ToolTipHolder> mHolder;
    bool mSkipAllowed = true;
    int mTypingCounter = 0;
    // The widget manager's press count this sequence has already seen; none before its first
    // update of a start, so no press from before the start counts.
    std::optional<unsigned> mPressesSeen;
    // The board the player was last started on (not owned).
    BaseBoard* mBoard = nullptr;
};
