/*
 * Plays story dialogs over a board, with bubbles, buttons, voices, figures and a dimmed
 * background. loadSequence and loadDialog append to mDialogs and mGroups in step, so one index
 * addresses both. startDialog, which needs loadCharacters first, sets the position before the
 * first line and calls nextLine. Clicks, buttons and the skip lead there too; it starts a swap or
 * a walk-in, shows a line or ends the dialog. Update advances the effects until isFinished holds,
 * and leaveIfFinished then takes the player off the board and tells the handler.
 */
#include "story/dialogs/dialog_sequence.h"

#include "base/data_number.h"
#include "base/logic_tick.h"
#include "base/string_utils.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/cell_phone.h"
#include "effects/effectors.h"
#include "framework/app/app_seams.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "game/sound/abstract_sound_system.h"
#include "game/sound/music_player.h"
#include "game/story_texts.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "hidden_object/c2_interface_elements.h"
#include "render/fonts/image_font.h"
#include "story/dialogs/mega_scale_effector.h"

#include <algorithm>

namespace {

const char* const kSettingsFile = "interface/dialogs.xml";
// Fully transparent: the dims fade in from this colour and back to it.
const Kit::Color kClear(0, 0, 0, 0);
// A board sequence frame's anchor and x offset, and its size.
constexpr Kit::DataRange kFramePlace{-Kit::kMaxDataReal, Kit::kMaxDataReal};
constexpr Kit::DataRange kFrameSize{0, Kit::kMaxDataReal};

int utf8Bytes(const std::string& text) {
    return static_cast<int>(text.size());
}

// Two names are equal when neither sorts before the other.
bool sameNoCase(const std::string& a, const std::string& b) {
    return !Kit::StringLessNoCase(a, b) && !Kit::StringLessNoCase(b, a);
}

graphic::EffectorPtr colourTo(float end, const Kit::Color& from, const Kit::Color& to) {
    return graphic::EffectorPtr(new graphic::ColorizeEffector(0, end, false, from, to));
}

graphic::EffectorPtr alphaTo(float start, float end, float from, float to) {
    return graphic::EffectorPtr(new graphic::AlphaEffectorEx(start, end, false, from, to));
}

} // namespace

// Holds no state of its own and draws through its owner, which keeps it in mBackdrop and so lives
// at least as long. It is invisible to the mouse, so presses are left to the other widgets.
DialogBackdrop::DialogBackdrop(DialogSequence& owner) : mOwner(owner) {
    mHasAlpha = true;
    mHasTransparencies = true;
    mMouseVisible = false;
    mZOrder = DialogSequence::kLayerZOrder;
}

void DialogBackdrop::Draw(Kit::Graphics* g) {
    mOwner.drawBackground(g);
}

// Reads the look of all dialogs once. Without the settings file it stops early, with mHasSettings
// false and the arrow, the buttons and the click hint unset; startDialog then refuses to run, and
// the other methods check these pointers before use.
DialogSequence::DialogSequence() : mBackdrop(std::make_unique<DialogBackdrop>(*this)) {
    mHasAlpha = true;
    mHasTransparencies = true;
    mMouseVisible = true;
    XmlDocument doc;
    if (!doc.load(kSettingsFile)) {
        if (BaseApp* app = boards::gameApp())
            app->LogToFile(std::string("Dialogs: \"") + kSettingsFile +
                           "\" not loaded; character dialogs are not shown");
        return;
    }
    mHasSettings = true;
    BaseApp* app = boards::gameApp();

    const XmlNode tooltip = doc.child("tooltip");
    mAnimTime = tooltip.getFloat("anim_time");
    mInsets = Kit::Insets(tooltip.getInt("left"), tooltip.getInt("top"), tooltip.getInt("right"),
                          tooltip.getInt("bottom"));
    mCharDelay = tooltip.getFloat("char_delay");
    mArrow = std::make_unique<DialogArrowWidget>(this, mAnimTime);
    mArrow->mZOrder = kLayerZOrder;

    // The skip button: the application's button look unless the file says otherwise.
    const XmlNode skip = doc.child("skip_button");
    const XmlNode path = skip.child("path");
    mSkipImages[0] = getSharedImageByName(path.getString("normal"));
    mSkipImages[1] = getSharedImageByName(path.getString("hover"));
    mSkipImages[2] = getSharedImageByName(path.getString("pressed"));
    const ButtonParams* params = app != nullptr ? app->buttonParams.get() : nullptr;
    // The disabled colour is copied before the file's clrNormal is read: a file that gives only
    // clrNormal leaves the disabled text in the application's colour, or in black without button
    // parameters.
    Kit::Color normal = params != nullptr ? params->mColor : Kit::Color(0, 0, 0, 255);
    Kit::Color disabled = normal;
    if (skip.hasAttribute("clrNormal")) normal = ParseColor(skip.getString("clrNormal"));
    if (skip.hasAttribute("clrDisabled")) disabled = ParseColor(skip.getString("clrDisabled"));
    const IntPair offset = parseIntPair(skip.getString("offset"));
    const std::string textId = skip.hasAttribute("text") ? skip.getString("text") : "BUTTON_SKIP_DIALOG";
    // The images go in as normal, pressed, hover and normal again, while the array holds normal,
    // hover, pressed; the fourth state has no picture of its own in the file.
    mSkipButton.reset(createFourStateButton(kSkipButtonId, mSkipImages[0], mSkipImages[2], mSkipImages[1],
                                            mSkipImages[0], params != nullptr ? params->mFont : nullptr,
                                            boards::textFor(textId), offset.first, offset.second, normal,
                                            disabled, this));
    mSkipButton->Resize(skip.getInt("x"), skip.getInt("y"), mSkipImages[0] ? mSkipImages[0]->GetWidth() : 0,
                        mSkipImages[0] ? mSkipImages[0]->GetHeight() : 0);

    const XmlNode click = doc.child("click_anywhere");
    mClickHint.reset(new graphic::NonScaledImageGraphic(std::string(click.getString("image"))));
    mClickHint->setLeftTop(click.getFloat("x"), click.getFloat("y"));
    // Invisible until startDialog fades it in.
    mClickHint->setAlpha(0);

    if (const XmlNode look = doc.child("ButtonParams"); look.isValid()) {
        mButtonLook = std::make_unique<FourStateButtonDesc>();
        readFourStateButtonDesc(look, *mButtonLook);
        const std::pair<const char*, std::unique_ptr<FourStateButton>*> buttons[] = {
            {"button_next", &mNextButton}, {"button_yes", &mYesButton}, {"button_no", &mNoButton}};
        // The ids count up along the list, so the next, yes and no ids must follow one another in
        // this order; ButtonDepress tells the buttons apart by them. The one description is used
        // for all three, with only its text changed.
        int id = kNextButtonId;
        for (const auto& [element, button] : buttons) {
            mButtonLook->text = boards::textFor(doc.child(element).getString("text"));
            button->reset(createFourStateButtonFromDesc(*mButtonLook, id++, this));
            if (*button) (*button)->mZOrder = kLayerZOrder;
        }
    }
    if (const XmlNode control = doc.child("DlgSoundControl"); control.isValid()) {
        mVoiceControl = std::make_unique<DialogSoundControl>();
        mVoiceControl->load(control);
    }
    const XmlNode magic = doc.child("magic_window");
    // These values stand in for any attribute a dialog's own window leaves out, see
    // readEntryWindow. Without a setting here, the window appears at once, fades in over 1 second
    // and reaches alpha 255.
    mDefaultEntry.mX = magic.getFloat("x");
    mDefaultEntry.mY = magic.getFloat("y");
    mDefaultEntry.mMinScale = magic.getFloat("min");
    mDefaultEntry.mMaxScale = magic.getFloat("max");
    mDefaultEntry.mPulseTime = magic.getFloat("time");
    mDefaultEntry.mDelay = magic.hasAttribute("delay") ? magic.getFloat("delay") : 0.0f;
    mDefaultEntry.mFade = magic.hasAttribute("fade") ? magic.getFloat("fade") : 1.0f;
    mDefaultEntry.mAlpha = magic.hasAttribute("alpha") ? magic.getFloat("alpha") : 255.0f;
}

// Takes everything out of the widget tree before the members are destroyed, since parents hold
// plain pointers to them. The board is given back its state as well: the skip button's flag and
// pointer, and its drawing if this dialog had locked it.
DialogSequence::~DialogSequence() {
    clearFrames();
    // The board may be going too (it lets its layers go before its dialogs): the backdrop only
    // leaves the tree.
    if (mBackdrop && mBackdrop->mParent != nullptr) mBackdrop->mParent->RemoveWidget(mBackdrop.get());
    // The flag is cleared while the player still stands on its parent, and only when it does.
    if (mParent != nullptr) {
        setBoardInterfaceFlag(false);
        mParent->RemoveWidget(this);
    }
    for (FourStateButton* button : {mNextButton.get(), mYesButton.get(), mNoButton.get(), mSkipButton.get()})
        if (button != nullptr && button->mParent != nullptr) button->mParent->RemoveWidget(button);
    if (mVoiceControl && mVoiceControl->mWidgetManager != nullptr)
        mVoiceControl->mWidgetManager->RemoveWidget(mVoiceControl.get());
    if (BaseBoard* owner = board()) {
        if (owner->dialogObject == mSkipButton.get()) owner->dialogObject = nullptr;
        if (mScreenshotLock == ScreenshotLock::kLocked) owner->lockDrawing(false);
    }
    // Gives back just the sounds that loadDialog noted as loaded here.
    if (AbstractSoundSystem* system = runningSfxSystem())
        for (const std::string& id : mLoadedSounds)
            system->unloadSound(id);
    // A board left during its dialog: the level music comes back.
    endStory();
}

// Null when the parent given to startDialog was no BaseBoard; the callers check for that, and the
// dialog then runs without the board's flags and lock.
BaseBoard* DialogSequence::board() const {
    return mOwner;
}

// Opens the story overlay and its music once per run. A call during a run, also a skipped one,
// only sets it back to playing, so that each opening is matched by one endStory.
void DialogSequence::beginStory() {
    const bool begun = mRun != Run::kIdle;
    mRun = Run::kPlaying;
    if (begun) return;
    if (BaseApp* app = boards::gameApp()) {
        app->onStoryOverlayOpened();
        if (app->musicPlayer) app->musicPlayer->beginStoryMusic();
    }
}

void DialogSequence::endStory() {
    // Makes a second call harmless: the destructor calls this even after leaveIfFinished has
    // already ended the run.
    if (mRun == Run::kIdle) return;
    mRun = Run::kIdle;
    if (BaseApp* app = boards::gameApp()) {
        if (app->musicPlayer) app->musicPlayer->endStoryMusic();
        app->onStoryOverlayClosed();
    }
}

void DialogSequence::setBoardInterfaceFlag(bool on) {
    if (BaseBoard* owner = board()) owner->setInterfaceFlags(kSkipButtonFlag, on);
}

// --- loading ---------------------------------------------------------------------------------------

void DialogSequence::loadCharacters(const XmlNode& characters) {
    // Until this has run, startDialog shows nothing. The player passes itself to the figures,
    // which also supply the blur, the darkness and the background colour of the dims.
    mCharacters = std::make_unique<Characters>(characters, this);
    mScreenshot.reset(new graphic::ScreenshotImage(mCharacters->blurCoefficient(), mCharacters->darkness()));
    // Both dims start transparent and get their colour from the effectors that startDialog sets.
    mScreenshot->setColor(kClear);
    mDarkFill.reset(
        new graphic::FillRectGraphic(Kit::Rect(0, 0, boards::screenWidth(), boards::screenHeight())));
    mDarkFill->setColor(kClear);
}

// Fills everything in the entry but its name. Each number falls back by itself, so a window giving
// only x and y takes its scale, timing and alpha from mDefaultEntry.
void DialogSequence::readEntryWindow(const XmlNode& node, DialogEntry& entry) const {
    entry.mMagicWindow = node.getString("magic_window");
    auto value = [&node](const char* name, float fallback) {
        return node.hasAttribute(name) ? node.getFloat(name) : fallback;
    };
    entry.mX = value("x", mDefaultEntry.mX);
    entry.mY = value("y", mDefaultEntry.mY);
    entry.mMinScale = value("min", mDefaultEntry.mMinScale);
    entry.mMaxScale = value("max", mDefaultEntry.mMaxScale);
    entry.mPulseTime = value("time", mDefaultEntry.mPulseTime);
    entry.mAlpha = value("alpha", mDefaultEntry.mAlpha);
    entry.mDelay = value("delay", mDefaultEntry.mDelay);
    entry.mFade = value("fade", mDefaultEntry.mFade);
}

// Adds a dialog described on the board itself. An entry is pushed here and its groups at the end,
// with no return between them, since the same index must fit both lists. A sequence without frames
// is reported but still added.
void DialogSequence::loadSequence(const XmlNode& sequence) {
    DialogEntry entry;
    if (sequence.hasAttribute("magic_window")) readEntryWindow(sequence, entry);
    entry.mName = sequence.getString("name");
    mDialogs.push_back(entry);
    const std::string named = "dialog sequence \"" + entry.mName + "\" in \"" + sequence.fileName() + "\"";
    if (!sequence.hasAttribute("name") && !sequence.hasChild("Frames"))
        Kit::LogDataProblem(named + " has neither a name nor frames: it shows nothing");
    int textless = 0;
    std::vector<std::unique_ptr<DialogFrames>> groups;
    for (XmlNode frames = sequence.child("Frames"); frames.isValid(); frames.next()) {
        auto group = std::make_unique<DialogFrames>();
        for (XmlNode frame = frames.child("Frame"); frame.isValid(); frame.next()) {
            // A frame without a text would show "Undefined text: " in a bubble of no size at the
            // screen's corner, and wait for a click on it: it is left out.
            if (!frame.hasAttribute("text")) {
                ++textless;
                continue;
            }
            auto line = std::make_unique<DialogLine>();
            // A value that is no number, or one outside the data range (a size below 0), is
            // refused for the 0 a missing one gives.
            line->mAnchorX = frame.getIntWithin("x", kFramePlace, 0);
            line->mAnchorY = frame.getIntWithin("y", kFramePlace, 0);
            line->mWidth = frame.getIntWithin("w", kFrameSize, 0);
            line->mHeight = frame.getIntWithin("h", kFrameSize, 0);
            line->mText = boards::textFor(frame.getString("text"));
            // Here the speaker is given as an index, whereas loadDialog looks it up by name.
            line->mSpeaker = frame.getInt("char");
            line->mXOffset = frame.getIntWithin("xoff", kFramePlace, 0);
            line->mAbove = frame.getBool("vertical");
            line->mMirrored = frame.getBool("mirrored");
            line->mButtons = frame.getString("buttons");
            line->mSolo = frame.getBool("solo");
            group->mLines.push_back(std::move(line));
        }
        // A group without lines is kept (it counts among the dialog's groups); the player passes
        // over it.
        groups.push_back(std::move(group));
    }
    if (textless > 0)
        Kit::LogDataProblem(named + ": " + std::to_string(textless) +
                            (textless == 1 ? " frame has" : " frames have") + " no \"text\": left out");
    mGroups.push_back(std::move(groups));
}

namespace {

const char* const kStoryFile = "story/story.xml";

// The story file's "Dialog" of that name (compared exactly), or a node addressing nothing.
XmlNode storyDialog(const XmlDocument& story, const std::string& name) {
    XmlNode dialog = story.child("Dialogs").child("Dialog");
    while (dialog.isValid() && name != dialog.getString("name"))
        dialog.next();
    return dialog;
}

} // namespace

// Returns the index of a script dialog and builds it at the first request; -1 when the script has
// none of that name, in which case nothing is added.
int DialogSequence::loadDialog(const std::string& name) {
    const story::Texts& texts = story::Texts::instance();
    const std::vector<story::DialogLine>* script = texts.findDialog(name);
    // A dialog that is already there is used again, whatever the case of its letters, so asking
    // twice adds no second copy and loads no sound twice.
    for (std::size_t i = 0; i < mDialogs.size(); ++i)
        if (sameNoCase(mDialogs[i].mName, name)) return static_cast<int>(i);

    XmlDocument story;
    const bool storyLoaded = story.load(kStoryFile);
    const XmlNode storyEntry = storyLoaded ? storyDialog(story, name) : XmlNode();
    if (script == nullptr) {
        // A level's "_BEGIN" or "_END" may simply not exist; one the story file dresses is meant
        // to play, so a script that lacks it (cut short, say) is said when it is asked for.
        if (storyEntry.isValid())
            Kit::LogDataProblem("dialog \"" + name + "\", named by \"" + std::string(kStoryFile) +
                                "\", is not in the dialog script \"" + texts.fileName() +
                                "\": it is not played");
        return -1;
    }

    DialogEntry entry;
    // A dialog that the story file does not mention keeps the entry's initial values; startDialog
    // makes a magic window only for a non-empty image name.
    if (storyEntry.isValid()) readEntryWindow(storyEntry, entry);
    entry.mName = name;
    mDialogs.push_back(entry);

    AbstractSoundSystem* system = runningSfxSystem();
    std::vector<std::unique_ptr<DialogFrames>> groups;
    for (const story::DialogLine& source : *script) {
        auto line = std::make_unique<DialogLine>();
        // Without loaded characters the speaker counts as standing on the right and has the index
        // -1.
        const bool left = mCharacters && mCharacters->isOnLeft(source.getSpeaker());
        line->mSpeaker = mCharacters ? mCharacters->indexOf(source.getSpeaker()) : -1;
        // The default place is used only when both coordinates are -1; one given coordinate makes
        // both count.
        if (source.mPosX != -1 || source.mPosY != -1) {
            line->mAnchorX = source.mPosX;
            line->mAnchorY = source.mPosY;
        } else {
            line->mAnchorX = left ? 350 : 780;
            line->mAnchorY = 250;
        }
        // Together with the anchor, this sets the bubble's side: a bubble 400 wide starts at x 290
        // for a left speaker, after bubblePosition has cut the offset to 280, and at x 440 for a
        // right one.
        line->mXOffset = left ? 400 : 0;
        line->mWidth = source.mNumber != -1 ? source.mNumber : 550;
        line->mHeight = 125;
        // -1 leaves the choice to the side, which mirrors the bubbles of right-hand speakers; 1
        // mirrors, and any other value does not.
        line->mMirrored = source.mMirrorH == -1 ? !left : source.mMirrorH == 1;
        line->mAbove = source.mMirrorV != 1;
        line->mText = source.getText();
        line->mButtons = source.getKind();
        line->mSolo = source.mSolo;
        line->mCommands = source.mUserText;
        line->mSwap.mSet = source.mSwapNext.mSet;
        line->mSwap.mParticles = source.mSwapNext.mFirstName;
        line->mSwap.mTime = source.mSwapNext.mValue;
        line->mSwap.mSound = source.mSwapNext.mSecondName;
        line->mVoice = source.mVoice;
        // A sound is noted for unloading only when loadSound reports success, and this holds for
        // the voice below too.
        if (system != nullptr && !line->mSwap.mSound.empty() &&
            system->loadSound(line->mSwap.mSound, line->mSwap.mSound, ""))
            mLoadedSounds.push_back(line->mSwap.mSound);
        if (system != nullptr && !line->mVoice.empty() &&
            system->loadSound(line->mVoice, line->mVoice, "dlg"))
            mLoadedSounds.push_back(line->mVoice);
        // Each script line gets a group of its own, so its bubble is cleared before the next
        // appears. In a group of several lines, as loadSequence can build, the earlier bubbles
        // stay beside the new one.
        auto group = std::make_unique<DialogFrames>();
        group->mLines.push_back(std::move(line));
        groups.push_back(std::move(group));
    }
    mGroups.push_back(std::move(groups));
    // The entry pushed above is the last one, and mGroups has just caught up with it.
    return static_cast<int>(mDialogs.size()) - 1;
}

// Compares exactly, unlike loadDialog, and loads nothing.
int DialogSequence::findDialogIndex(const std::string& name) const {
    for (std::size_t i = 0; i < mDialogs.size(); ++i)
        if (mDialogs[i].mName == name) return static_cast<int>(i);
    return -1;
}

std::string DialogSequence::dialogName(int index) const {
    if (index < 0 || index >= dialogCount()) return {};
    return mDialogs[static_cast<std::size_t>(index)].mName;
}

// --- running ---------------------------------------------------------------------------------------

int DialogSequence::groupCount() const {
    // With no dialog chosen the count is 0, so the loops and range checks that use it stop without
    // touching mGroups.
    if (mCurrentDialog < 0 || mCurrentDialog >= dialogCount()) return 0;
    return static_cast<int>(mGroups[static_cast<std::size_t>(mCurrentDialog)].size());
}

// Null before the first line, during the first walk-in and past the last group, so each caller has
// to check it.
const DialogLine* DialogSequence::currentLine() const {
    if (mCurrentGroup < 0 || mCurrentLine < 0 || mCurrentGroup >= groupCount()) return nullptr;
    const auto& lines =
        mGroups[static_cast<std::size_t>(mCurrentDialog)][static_cast<std::size_t>(mCurrentGroup)]->mLines;
    return mCurrentLine < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(mCurrentLine)].get()
                                                         : nullptr;
}

// Groups without lines are passed over: the next line shown is the first of the next group
// that has lines.
const DialogLine* DialogSequence::nextGroupFirstLine() const {
    for (int next = std::max(mCurrentGroup + 1, 0); next < groupCount(); ++next) {
        const auto& lines =
            mGroups[static_cast<std::size_t>(mCurrentDialog)][static_cast<std::size_t>(next)]->mLines;
        if (!lines.empty()) return lines.front().get();
    }
    return nullptr;
}

// Looks at the first line of the next group, not at a further line of the current one: figures are
// exchanged only between groups. Null at the end of the dialog, for a speaker without a figure, or
// without characters.
BaseCharacter* DialogSequence::nextSpeaker() const {
    const DialogLine* line = nextGroupFirstLine();
    return line != nullptr && mCharacters ? mCharacters->getCharacter(line->mSpeaker) : nullptr;
}

// A speaker without a figure counts as in place: its line shows without moving anybody.
bool DialogSequence::nextSpeakerInPlace() const {
    const BaseCharacter* speaker = nextSpeaker();
    return speaker == nullptr || speaker->isAtHome();
}

FourStateButton* DialogSequence::lineButton(int id) const {
    switch (id) {
    case kNextButtonId:
        return mNextButton.get();
    case kYesButtonId:
        return mYesButton.get();
    case kNoButtonId:
        return mNoButton.get();
    default:
        return nullptr;
    }
}

// Puts the player on the parent and starts the dialog at its first line. A bad index, a null
// parent, missing settings or characters and a dialog without groups leave everything as it was,
// and the handler is then not called. The handler is not owned and must live until it has been
// told of the end.
void DialogSequence::startDialog(Kit::Widget* parent, int index, ToolTipSequenceHandler* handler,
                                 bool useScreenshot, bool useDarkFill) {
    if (index < 0 || index >= dialogCount() || parent == nullptr) return;
    if (!mHasSettings || !mCharacters) {
        if (BaseApp* app = boards::gameApp())
            app->LogToFile("Dialogs: dialog \"" + dialogName(index) + "\" not shown without its settings");
        return;
    }
    const auto& groups = mGroups[static_cast<std::size_t>(index)];
    if (groups.empty()) return;
    beginStory();
    if (BaseApp* app = boards::gameApp()) app->SetCursor(0);
    // The position -1, -1 stands before the first line; nextLine turns it into 0, 0.
    mCurrentGroup = -1;
    mCurrentLine = -1;
    mCurrentDialog = index;
    mHandler = handler;
    // No line of this dialog has been shown, so there is none to report as done.
    mShownLine.reported = true;
    mUseScreenshot = useScreenshot;
    mUseDarkFill = useDarkFill;
    mOwner = dynamic_cast<BaseBoard*>(parent);
    Resize(0, 0, parent->mWidth, parent->mHeight);
    // Adding comes after beginStory, since ButtonDepress takes a player on the screen to have
    // begun its run. A player already on this parent stays where it is.
    if (mParent != parent) {
        if (mParent != nullptr) mParent->RemoveWidget(this);
        parent->AddWidget(this);
    }
    placeBackdrop(parent);
    if (useDarkFill) mDarkFill->setEffector(colourTo(1.0f, kClear, mCharacters->backgroundColor()));
    if (useScreenshot) {
        // Drops the picture of an earlier dialog.
        mScreenshot->mImage.reset();
        mScreenshot->setEffector(colourTo(1.0f, kClear, Kit::Color::White));
        // Update moves this on to kLocked when the fade has ended. A lock still held from before
        // is left alone.
        if (mScreenshotLock == ScreenshotLock::kOff) mScreenshotLock = ScreenshotLock::kFading;
    }
    if (mClickHint) mClickHint->setEffector(alphaTo(0, 1.0f, 0, 255));

    mMagicWindow.reset();
    const DialogEntry& entry = mDialogs[static_cast<std::size_t>(index)];
    if (!entry.mMagicWindow.empty()) {
        boost::intrusive_ptr<graphic::ImageGraphic> magic(new graphic::ImageGraphic(entry.mMagicWindow));
        // A window whose picture does not load is left out, and mMagicWindow stays null.
        if (magic->hasImage()) {
            magic->setAlpha(0);
            // Invisible through the delay, then faded in: with a delay of 0.5 and a fade of 1,
            // alpha rises from 0.5 to 1.5 seconds while the pulse runs beside it.
            magic->addEffector(alphaTo(entry.mDelay, entry.mDelay + entry.mFade, 0, entry.mAlpha));
            magic->addEffector(graphic::EffectorPtr(
                new graphic::MegaScaleEffector(entry.mMinScale, entry.mMaxScale, entry.mPulseTime)));
            magic->setCenter(entry.mX, entry.mY);
            mMagicWindow = magic;
        }
    }
    // Must come before nextLine, which asks whether the first speaker is in place.
    mCharacters->reset();
    nextLine();

    // With a single group there is nothing to skip to. nextLine may just have raised the flags for
    // a group of several lines, so this has to follow it.
    if (groups.size() == 1) {
        setBoardInterfaceFlag(false);
        setFlag(kVoicePanelFlag, false);
        if (mSkipButton) mSkipButton->SetVisible(false);
    }
}

// Goes one line on, in up to two passes. If a swap or a walk-in must come first, it starts that
// and returns with the position unchanged; the next call finds the figures in place and shows the
// line. Every way forward passes here, so the end of the dialog is also found here.
void DialogSequence::nextLine() {
    const int groups = groupCount();
    // Past the last group nothing more happens, so further calls cannot end the dialog twice.
    if (mCurrentGroup >= groups) return;
    reportLineDone();
    // The talk lasts by the length in bytes, 0.2 for each: 50 bytes give 10. A letter of two bytes
    // counts twice.
    if (BaseCharacter* speaker = nextSpeaker())
        speaker->startTalk(static_cast<float>(utf8Bytes(nextGroupFirstLine()->mText)) * 0.2f);

    bool swapEnded = false;
    const DialogLine* line = currentLine();
    // The pass after a swap: the figure that left is put away, and swapEnded keeps showLine from
    // setting the speaker again, since swapSpeaker was already given the new one.
    if (mSwap.pending) {
        mSwap.pending = false;
        if (mSwap.leaver != nullptr) mSwap.leaver->hideAway();
        mSwap.leaver = nullptr;
        swapEnded = true;
    } else if (line != nullptr && line->mSwap.mSet) {
        boards::playSound(line->mSwap.mSound);
        clearFrames();
        mSwap.pending = true;
        // Noted before swapSpeaker makes another figure the current one.
        mSwap.leaver = mCharacters->currentSpeaker();
        const DialogLine* next = nextGroupFirstLine();
        // When no line follows, -1 is passed as the new speaker.
        mCharacters->swapSpeaker(line->mSwap.mTime, line->mSwap.mParticles,
                                 next != nullptr ? next->mSpeaker : -1);
        return;
    }
    if (!nextSpeakerInPlace()) {
        clearFrames();
        // Not null here: nextSpeakerInPlace is false only when the next group's line has a figure.
        const DialogLine* next = nextGroupFirstLine();
        mCharacters->selectSpeaker(next->mSpeaker);
        // A solo line's speaker walks in while the others walk out: one transition, reported
        // as charactersAppeared, after which the line shows.
        if (next->mSolo) mCharacters->hideOthers(next->mSpeaker);
        return;
    }
    stopVoice(line);

    if (mCurrentGroup == -1) mCurrentGroup = 0;
    const auto& dialogGroups = mGroups[static_cast<std::size_t>(mCurrentDialog)];
    // Groups of two lines and one line run through the positions 0, 0; 0, 1; 1, 0 and then 2, 0,
    // which is past the end. The size is cast before 1 is taken off, so an empty group gives -1
    // and is left at once.
    if (mCurrentGroup < groups &&
        mCurrentLine ==
            static_cast<int>(dialogGroups[static_cast<std::size_t>(mCurrentGroup)]->mLines.size()) - 1) {
        // Lowered between groups; the first line of the next group raises both again where a skip
        // is allowed.
        setBoardInterfaceFlag(false);
        setFlag(kVoicePanelFlag, false);
        clearFrames();
        ++mCurrentGroup;
        mCurrentLine = -1;
    }
    ++mCurrentLine;
    // A group without lines shows nothing and waits for nothing.
    while (mCurrentGroup < groups && dialogGroups[static_cast<std::size_t>(mCurrentGroup)]->mLines.empty()) {
        ++mCurrentGroup;
        mCurrentLine = 0;
    }

    if (mCurrentGroup >= groups) {
        if (mCharacters->isLeaving()) return;
        // Fades out from the alpha reached so far, so a hint that was still fading in does not
        // jump.
        if (mClickHint)
            mClickHint->setEffector(alphaTo(0, 1.0f, static_cast<float>(mClickHint->mColor.mAlpha), 0));
        finishDialog();
        return;
    }
    const auto& lines = dialogGroups[static_cast<std::size_t>(mCurrentGroup)]->mLines;
    if (mCurrentLine == 0) {
        // Skipping is offered only in a dialog without any button line, as a skip would pass over
        // a question, and only when there is more than one line to go through.
        bool anyButtons = false;
        for (const auto& group : dialogGroups)
            for (const auto& each : group->mLines)
                anyButtons |= !each->mButtons.empty();
        if (!anyButtons && (groups >= 2 || lines.size() >= 2)) {
            if (BaseBoard* owner = board()) owner->dialogObject = mSkipButton.get();
            setBoardInterfaceFlag(true);
            setFlag(kVoicePanelFlag, true);
        }
    }
    // Guards the index: showLine needs a position that names a line.
    if (mCurrentLine >= static_cast<int>(lines.size())) return;
    showLine(mCurrentGroup, mCurrentLine, mCurrentDialog, mParent, !swapEnded);
    const DialogLine* shown = currentLine();
    // A voiced line plays its voice in place of the pop-up sound.
    if (shown != nullptr && !shown->mVoice.empty())
        boards::playSound(shown->mVoice);
    else
        boards::playSound("popup");
}

// Once per shown line: nextLine runs again for the same line after a walk-in or a swap, and a
// skip jumps to a line that was never shown.
void DialogSequence::reportLineDone() {
    if (mShownLine.reported || mCurrentGroup < 0 || mCurrentLine < 0) return;
    mShownLine.reported = true;
    if (mHandler != nullptr) mHandler->lineDone(mCurrentDialog, mCurrentGroup, mCurrentLine);
}

// Makes the given position current and puts up its bubble and the arrow. The position has to be
// set first: currentLine reads it, and so does buttonsSize, which the bubble calls while it is
// laid out.
void DialogSequence::showLine(int group, int line, int dialog, Kit::WidgetContainer* parent,
                              bool showSpeaker) {
    mFrameParent = parent;
    mShownLine.voiceEnded = false;
    mCurrentGroup = group;
    mCurrentLine = line;
    mCurrentDialog = dialog;
    const DialogLine* shown = currentLine();
    if (shown == nullptr || parent == nullptr) return;
    // Set only once a line is really there; from now on reportLineDone has something to report.
    mShownLine.reported = false;
    if (showSpeaker) {
        mCharacters->setSpeaker(shown->mSpeaker);
        if (shown->mSolo) mCharacters->hideOthers(shown->mSpeaker);
    }
    // The commands go to the board the application shows at this moment, which is looked up anew
    // and need not be mOwner.
    if (BaseApp* app = boards::gameApp())
        if (auto* current = dynamic_cast<BaseBoard*>(app->getCurrentWidget()))
            current->executeDialogLineCommands(shown->mCommands);
    // The line's text as written after the speaker's colon: a blank there is the writer's.
    auto bubble = std::make_unique<DialogFrameDiag>(
        shown->mText, shown->mXOffset, mAnimTime, this, shown->mMirrored, shown->mAbove, mCharDelay, this,
        !shown->mButtons.empty(), Kit::Point(shown->mWidth, shown->mHeight),
        Kit::Point(shown->mAnchorX, shown->mAnchorY), mInsets);
    // Needed before GetRect below, because the arrow is placed by the finished rectangle.
    bubble->layout();
    bubble->mZOrder = kLayerZOrder;
    DialogFrameDiag* added = bubble.get();
    mBubbles.push_back(std::move(bubble));
    if (mArrow)
        mArrow->place(Kit::Point(shown->mAnchorX, shown->mAnchorY), added->GetRect(), shown->mMirrored,
                      shown->mAbove);
    parent->AddWidget(added);
    if (mArrow) {
        // One arrow serves all bubbles, so it leaves its old parent before it is added for the new
        // one.
        if (mArrow->mParent != nullptr) mArrow->mParent->RemoveWidget(mArrow.get());
        parent->AddWidget(mArrow.get());
    }
    // The dialog is on the screen from its first bubble on: the log says so once a dialog, so
    // that a script driving the game can tell a dialog that shows from one still to come.
    if (group == 0 && line == 0)
        if (BaseApp* app = boards::gameApp())
            app->LogToFile("Dialogs: dialog \"" + dialogName(dialog) + "\" shows its first line");
}

// The bubbles leave their parent before clear destroys them. The arrow and the line buttons only
// leave the tree and are used again. With mFrameParent null, placeButtons does nothing until the
// next line is shown.
void DialogSequence::clearFrames() {
    for (auto& bubble : mBubbles)
        if (bubble->mParent != nullptr) bubble->mParent->RemoveWidget(bubble.get());
    mBubbles.clear();
    if (mArrow && mArrow->mParent != nullptr) mArrow->mParent->RemoveWidget(mArrow.get());
    for (FourStateButton* button : {mNextButton.get(), mYesButton.get(), mNoButton.get()})
        if (button != nullptr && button->mParent != nullptr) button->mParent->RemoveWidget(button);
    mFrameParent = nullptr;
}

// Moves the backdrop to a parent, or only takes it away when the parent is null. The board left
// behind gets its top layer released, and the new one has it held, so that drawBackground can draw
// it under the dim.
void DialogSequence::placeBackdrop(Kit::WidgetContainer* parent) {
    if (!mBackdrop) return;
    if (mBackdrop->mParent != nullptr && mBackdrop->mParent != parent) {
        if (auto* left = dynamic_cast<BaseBoard*>(mBackdrop->mParent); left != nullptr && left->onTopLayer())
            left->onTopLayer()->holdBelow(false);
        mBackdrop->mParent->RemoveWidget(mBackdrop.get());
    }
    if (parent == nullptr) return;
    // The board's layer above it and below its dialogs goes under the dim with the board.
    if (auto* owner = dynamic_cast<BaseBoard*>(parent); owner != nullptr && owner->onTopLayer())
        owner->onTopLayer()->holdBelow(true);
    mBackdrop->Resize(0, 0, parent->mWidth, parent->mHeight);
    if (mBackdrop->mParent == nullptr) parent->AddWidget(mBackdrop.get());
}

// The caller may pass null, as there is no current line before the first one.
void DialogSequence::stopVoice(const DialogLine* line) {
    if (line == nullptr || line->mVoice.empty()) return;
    if (AbstractSoundSystem* system = runningSfxSystem()) system->stop(line->mVoice);
}

// The bubble leaves this much room, so it must fit what placeButtons puts there. Two buttons 80
// wide need 180, with 20 between them. A button that the settings did not provide takes no room.
Kit::Point DialogSequence::buttonsSize() {
    const DialogLine* line = currentLine();
    if (line == nullptr) return Kit::Point(0, 0);
    if (line->mButtons == "next" && mNextButton) return Kit::Point(mNextButton->mWidth, mNextButton->mHeight);
    if (line->mButtons == "yesno" && mYesButton && mNoButton)
        return Kit::Point(mYesButton->mWidth + mNoButton->mWidth + 20, mYesButton->mHeight);
    return Kit::Point(0, 0);
}

// Called by the newest bubble once it has popped up. Positions count from its lower right corner:
// for a bubble at (290, 24) of 400 × 150, Next stands at (596, 119), No at (596, 129) and Yes at
// (513, 129).
void DialogSequence::placeButtons() {
    const DialogLine* line = currentLine();
    if (line == nullptr || mBubbles.empty() || mFrameParent == nullptr) return;
    const Kit::Rect r = mBubbles.back()->GetRect();
    auto put = [this](FourStateButton* button, int x, int y) {
        if (button == nullptr) return;
        button->Move(x, y);
        // A button already on the screen is only moved, not added twice.
        if (button->mParent == nullptr) mFrameParent->AddWidget(button);
    };
    if (line->mButtons == "next") {
        put(mNextButton.get(), r.mX + r.mWidth - 94, r.mY + r.mHeight - 55);
    } else if (line->mButtons == "yesno") {
        put(mNoButton.get(), r.mX + r.mWidth - 94, r.mY + r.mHeight - 45);
        put(mYesButton.get(), r.mX + r.mWidth - 177, r.mY + r.mHeight - 45);
    }
}

void DialogSequence::ButtonDepress(int id) {
    // The Next button stands in its bubble from the moment the bubble has popped up: a click
    // there while the line still types completes the line, as a click on the rest of the bubble
    // does, and the next click goes on; the line does not go before it was read.
    if (id == kNextButtonId && mParent != nullptr && !mSwap.pending && !mBubbles.empty() &&
        mBubbles.back()->isTyping()) {
        mBubbles.back()->finishTyping();
        return;
    }
    // This handler hears of the press before the checks below, so it is told even when the dialog
    // has ended.
    if (mButtonsHandler != nullptr) {
        if (id == kNextButtonId) mButtonsHandler->nextPressed();
        if (id == kYesButtonId) mButtonsHandler->yesPressed();
        if (id == kNoButtonId) mButtonsHandler->noPressed();
    }
    if (mParent == nullptr || isFinished()) return;
    if (id == kSkipButtonId) {
        // A dialog on screen has begun its run (startDialog adds the player after beginStory).
        if (mRun != Run::kPlaying) return;
        // Skipping counts once per run: a second press finds the run no longer playing and does
        // nothing.
        mRun = Run::kSkipped;
        if (mCurrentGroup >= 0 && mCurrentLine >= 0) {
            const int groups = groupCount();
            if (mCurrentGroup >= groups) return;
            stopVoice(currentLine());
            // The line on the screen is reported before the jump; the last line, which was not
            // shown, then counts as reported already, so nextLine adds no report for it.
            reportLineDone();
            // Stands on the last line of the last group, so that nextLine steps past the end. With
            // three groups, the last of one line, this is 2, 0, and nextLine ends the dialog at 3,
            // 0.
            mCurrentGroup = groups - 1;
            mCurrentLine =
                static_cast<int>(
                    mGroups[static_cast<std::size_t>(mCurrentDialog)][static_cast<std::size_t>(mCurrentGroup)]
                        ->mLines.size()) -
                1;
        }
        nextLine();
        return;
    }
    // The dialog's own lines go on after a No only when there is no separate answer dialog.
    if (id == kNoButtonId && followNoAnswer()) return;
    if (id == kNextButtonId || id == kYesButtonId || id == kNoButtonId) nextLine();
}

// Goes over to the dialog named like this one plus kNoAnswerSuffix. False, with the position
// unchanged, when the line is no question or no such dialog with lines to play exists; the caller
// then goes on as after a Yes.
bool DialogSequence::followNoAnswer() {
    const DialogLine* line = currentLine();
    if (line == nullptr || line->mButtons != "yesno") return false;
    // Loading may enlarge mGroups, but the lines are held through pointers, so the line found
    // above stays valid.
    const int answer = loadDialog(dialogName(mCurrentDialog) + kNoAnswerSuffix);
    if (answer < 0 || answer == mCurrentDialog || mGroups[static_cast<std::size_t>(answer)].empty())
        return false;
    stopVoice(line);
    reportLineDone();
    setBoardInterfaceFlag(false);
    setFlag(kVoicePanelFlag, false);
    clearFrames();
    // The answer's lines run in place of what was left of the question's dialog: one run, one
    // handler call at its end.
    mCurrentDialog = answer;
    // Before the first line again, as in startDialog, but without a new start of the music, the
    // dims or the handler.
    mCurrentGroup = -1;
    mCurrentLine = -1;
    nextLine();
    return true;
}

void DialogSequence::MouseMove(int x, int y) {
    if (BaseApp* app = boards::gameApp()) app->SetCursor(0);
}

// A press does one thing, the first that applies: nothing during a swap, then completing a line
// that still types, hurrying the figures out at the end, hurrying a walk-in, and only then going
// on to the next line.
void DialogSequence::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    if (mSwap.pending || !mCharacters) return;
    if (!mBubbles.empty() && mBubbles.back()->isTyping()) {
        mBubbles.back()->finishTyping();
        return;
    }
    const bool inPlace = nextSpeakerInPlace();
    if (inPlace && mCurrentGroup >= groupCount()) {
        // Past the last line a press only hurries the figures; the dialog itself is left through
        // leaveIfFinished.
        if (mCharacters->anyBusy()) mCharacters->finishAll();
        return;
    }
    if (!inPlace && mCharacters->anyAppearing()) {
        mCharacters->finishAll();
        return;
    }
    const DialogLine* line = currentLine();
    // A line with buttons waits for one of them, so a press elsewhere does not answer it.
    if (line != nullptr && line->mButtons.empty()) nextLine();
}

// Makes the whole bubble act as its Next button, once the typing is over and the button stands
// there. In all other cases the press is handled like one beside the bubble, which also completes
// a line that still types.
void DialogSequence::BubblePressed(int x, int y, int buttonIndex, int clickCount) {
    const DialogLine* line = currentLine();
    if (!mSwap.pending && line != nullptr && line->mButtons == "next" && !mBubbles.empty() &&
        !mBubbles.back()->isTyping() && mNextButton && mNextButton->mParent != nullptr) {
        ButtonDepress(kNextButtonId);
        return;
    }
    MouseDown(x, y, buttonIndex, clickCount);
}

// Starts the closing: the figures leave and the dims fade out over 1 second. The player stays on
// its parent meanwhile, and leaveIfFinished removes it later.
void DialogSequence::finishDialog() {
    // Unlocked first, so the board can draw again while the screenshot fades away over it.
    if (mScreenshotLock == ScreenshotLock::kLocked) {
        if (BaseBoard* owner = board()) owner->lockDrawing(false);
        mScreenshotLock = ScreenshotLock::kOff;
    }
    mCharacters->hideAll();
    if (mUseDarkFill) mDarkFill->setEffector(colourTo(1.0f, mDarkFill->mColor, kClear));
    if (mUseScreenshot) mScreenshot->setEffector(colourTo(1.0f, Kit::Color::White, kClear));
    // The fade-out replaces the pulse and starts from the dialog's full alpha; isFinished waits
    // for it.
    if (mMagicWindow && mCurrentDialog >= 0)
        mMagicWindow->setEffector(
            alphaTo(0, 1.0f, mDialogs[static_cast<std::size_t>(mCurrentDialog)].mAlpha, 0));
}

// True before any dialog was started. Afterwards the position must be past the last group, and the
// figures, the slides and the magic window must have come to rest; the fades of the dims are not
// waited for.
bool DialogSequence::isFinished() const {
    if (mCurrentDialog < 0) return true;
    if (mCurrentGroup < groupCount()) return false;
    if (mCharacters && mCharacters->anyBusy()) return false;
    if (!slides().empty()) return false;
    return !mMagicWindow || mMagicWindow->effectorsFinished() ||
           std::all_of(mMagicWindow->mEffectors.begin(), mMagicWindow->mEffectors.end(),
                       [](const graphic::EffectorPtr& e) { return e->isFinished(); });
}

void DialogSequence::leaveIfFinished() {
    if (!isFinished() || mParent == nullptr) return;
    // Also releases the board's top layer, which has to happen while the backdrop still knows its
    // parent.
    placeBackdrop(nullptr);
    mParent->RemoveWidget(this);
    // The end of a dialog is logged as its start is: a script driving the game goes on from it.
    if (BaseApp* app = boards::gameApp())
        app->LogToFile("Dialogs: dialog \"" + dialogName(mCurrentDialog) + "\" has ended");
    // Also without a handler: the story music began with the dialog.
    endStory();
    if (mHandler != nullptr) {
        // The handler may start the next dialog from this call, which sets mHandler again. So the
        // member is cleared before it, and the player has by then left its parent and ended its
        // run.
        ToolTipSequenceHandler* handler = mHandler;
        mHandler = nullptr;
        handler->sequenceFinished(mCurrentDialog);
    }
}

// While on the screen the player also hears of presses through PressComing. RemovedFromManager
// ends this, so the manager keeps no pointer to a player that is gone.
void DialogSequence::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
    if (manager != nullptr) manager->WatchPresses(this);
}

void DialogSequence::RemovedFromManager(Kit::WidgetManager* manager) {
    if (manager != nullptr) manager->StopWatchingPresses(this);
    Kit::Widget::RemovedFromManager(manager);
}

// Acts only in the closing, past the last group. Everything isFinished waits for is brought to its
// end first, so that leaveIfFinished can remove the player at once.
void DialogSequence::PressComing(int /*x*/, int /*y*/, int /*clickCount*/) {
    if (mParent == nullptr || mSwap.pending || !mCharacters || mCurrentGroup < groupCount()) return;
    // The player clicked on: the end of the dialog would only have taken the press from them.
    if (mCharacters->anyBusy()) mCharacters->finishAll();
    finishSlides();
    if (mMagicWindow) mMagicWindow->finishEffectors();
    leaveIfFinished();
}

// The closing is checked first. leaveIfFinished may take the player off its parent, or its handler
// may start another dialog, so the state is tested again before anything is advanced.
void DialogSequence::Update() {
    Widget::Update();
    leaveIfFinished();
    if (mParent == nullptr || isFinished()) return;
    if (mDarkFill) mDarkFill->updateEffectors(Kit::kTickSeconds);
    if (mScreenshot) mScreenshot->updateEffectors(Kit::kTickSeconds);
    if (mClickHint) mClickHint->updateEffectors(Kit::kTickSeconds);
    // The board is locked only when the screenshot has fully appeared; until then it has to be
    // drawn beneath the fade.
    if (mScreenshotLock == ScreenshotLock::kFading && mScreenshot && mScreenshot->effectorsFinished()) {
        if (BaseBoard* owner = board()) owner->lockDrawing(true);
        mScreenshotLock = ScreenshotLock::kLocked;
    }
    mCharacters->update(Kit::kTickSeconds);
    if (mMagicWindow) mMagicWindow->updateEffectors(Kit::kTickSeconds);
    if (const DialogLine* line = currentLine(); line != nullptr && !line->mVoice.empty()) {
        AbstractSoundSystem* system = runningSfxSystem();
        // Once per line: stopTalk restarts an idle animation, so every tick would make it flicker.
        if (!mShownLine.voiceEnded && system != nullptr && system->hasSound(line->mVoice) &&
            !system->isPlaying(line->mVoice)) {
            mShownLine.voiceEnded = true;
            system->stop(line->mVoice);
            if (BaseCharacter* speaker = mCharacters->currentSpeaker()) speaker->stopTalk();
        }
    }
    WidgetAnimationTemplate<Kit::Widget>::update(Kit::kTickSeconds);
    WidgetAnimator::update();
    MarkDirty();
}

// Brings the voice panel towards the wanted flags and returns the flags now reached; only the
// panel's bit changes. Without a panel the bit stays clear, so the result truthfully says that
// nothing is shown.
int DialogSequence::transition(int current, int target) {
    const bool wanted = (target & kVoicePanelFlag) != 0;
    const bool shown = (current & kVoicePanelFlag) != 0;
    if (wanted && !shown) {
        if (!mVoiceControl) return current;
        // Set before animate, so that the panel slides in under the manager this player belongs
        // to.
        setManager(mWidgetManager);
        animate(mVoiceControl.get(), true, true, false);
        return current | kVoicePanelFlag;
    }
    if (!wanted && shown) {
        if (mVoiceControl) animate(mVoiceControl.get(), false, true, false);
        return current & ~kVoicePanelFlag;
    }
    return current;
}

// False whenever the screenshot is not in use or the dialog is over, so the board is drawn as
// usual then; otherwise the screenshot decides for the given size.
bool DialogSequence::hidesBoard(int width, int height) const {
    return mParent != nullptr && !isFinished() && mUseScreenshot && mScreenshot &&
           mScreenshot->hidesUnder(width, height);
}

// Draws from back to front: the board's held top layer, the dim, the magic window, the figures and
// the click hint. The bubbles are widgets of their own and are not drawn here. The backdrop calls
// this with its graphics, so all positions are taken relative to the player.
void DialogSequence::drawBackground(Kit::Graphics* g) {
    if (mParent == nullptr || isFinished()) return;
    // The screenshot goes before the dark fill when both are asked for; with neither, nothing is
    // dimmed.
    graphic::Graphic* dim = nullptr;
    if (mUseScreenshot && mScreenshot)
        dim = mScreenshot.get();
    else if (mUseDarkFill && mDarkFill)
        dim = mDarkFill.get();
    if (BaseBoard* owner = board(); owner != nullptr && owner->onTopLayer() != nullptr) {
        DrawOnTopButBelowDialogsHelper* layer = owner->onTopLayer();
        const Kit::Point from = layer->GetAbsPos();
        const Kit::Point to = GetAbsPos();
        g->PushState();
        // The layer draws in its own coordinates: one at (100, 50) with the player at (0, 0) is
        // shifted by (100, 50). The state is restored afterwards, so the dim is not shifted.
        g->Translate(from.mX - to.mX, from.mY - to.mY);
        layer->drawHeld(g);
        g->PopState();
    }
    if (dim != nullptr) {
        // A call's speaker talks from inside the phone: the phone stays lit around it.
        Kit::Rect phone;
        if (auto* hud = dynamic_cast<C2InterfaceElements*>(board()); hud != nullptr)
            if (CellPhone* call = hud->cellPhone();
                call != nullptr && call->mVisible && call->speakingCharacter() != nullptr &&
                mCharacters != nullptr &&
                call->speakingCharacter() ==
                    static_cast<CharacterInterface*>(mCharacters->currentSpeaker())) {
                const Kit::Point at = call->GetAbsPos();
                const Kit::Point origin = GetAbsPos();
                // The visible area is relative to the phone, so the phone's distance from the
                // player is added. Without a speaking phone the rectangle stays empty, and the dim
                // covers everything.
                phone = call->visibleArea();
                phone.mX += at.mX - origin.mX;
                phone.mY += at.mY - origin.mY;
            }
        if (phone.mWidth <= 0 || phone.mHeight <= 0) {
            dim->draw(g);
        } else {
            const int right = phone.mX + phone.mWidth;
            const int bottom = phone.mY + phone.mHeight;
            // Four bands around the phone, without overlap. On 1024 × 768 with the phone at (700,
            // 300), 200 × 400, the top one is 300 high, the bottom one 68 high from y 700, the
            // left one 700 wide and the right one 124 wide from x 900.
            const Kit::Rect bands[] = {
                Kit::Rect(0, 0, mWidth, phone.mY),
                Kit::Rect(0, bottom, mWidth, mHeight - bottom),
                Kit::Rect(0, phone.mY, phone.mX, phone.mHeight),
                Kit::Rect(right, phone.mY, mWidth - right, phone.mHeight),
            };
            for (const Kit::Rect& band : bands) {
                // A phone that touches or passes an edge leaves no band there, or one of negative
                // size.
                if (band.mWidth <= 0 || band.mHeight <= 0) continue;
                // Each band gets its own state, so that its clip ends before the next one is set.
                g->PushState();
                g->ClipRect(band);
                dim->draw(g);
                g->PopState();
            }
        }
    }
    if (mMagicWindow) mMagicWindow->draw(g);
    if (mCharacters) mCharacters->draw(g);
    if (mClickHint) mClickHint->draw(g);
}
