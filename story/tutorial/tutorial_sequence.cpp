#include "story/tutorial/tutorial_sequence.h"

#include "base/mersenne_twister.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "story/tutorial/tooltip_shadow_widget.h"

namespace {

const char* placementFor(const ToolTipFrameDesc& frame) {
    if (frame.vertical) return frame.mirrored ? "top" : "bottom";
    return frame.mirrored ? "right" : "left";
}

// Rect::Contains in 64 bits: a spot from data may reach the int limits.
bool insideSpot(const Kit::Rect& spot, int x, int y) {
    return x >= spot.mX && static_cast<long long>(x) < static_cast<long long>(spot.mX) + spot.mWidth &&
           y >= spot.mY && static_cast<long long>(y) < static_cast<long long>(spot.mY) + spot.mHeight;
}

bool relaxedMode() {
    BaseApp* app = boards::gameApp();
    const GameProfile* profile = app != nullptr && app->profiles ? app->profiles->getActive() : nullptr;
    return profile != nullptr && profile->relaxed;
}

void leaveParent(Kit::Widget* widget) {
    if (widget != nullptr && widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
}

void joinParent(Kit::Widget* widget, Kit::WidgetContainer* parent) {
    if (parent == nullptr || widget->mParent == parent) return;
    leaveParent(widget);
    parent->AddWidget(widget);
}

} // namespace

TutorialSequence::TutorialSequence()
    : mShadow(std::make_unique<ToolTipShadowWidget>(this)),
      mSkipButtonDesc(std::make_unique<FourStateButtonDesc>()), mHolder(std::make_unique<ToolTipHolder>()) {
    mHasTransparencies = true;
    mZOrder = kLayerZOrder;
    mShadow->mZOrder = kLayerZOrder;
    mHolder->mZOrder = kLayerZOrder;
    const XmlDocument settings(kSettingsFile);
    // A missing file leaves every part at its defaults; the player still runs its sequences.
    mHolder->loadParamsFromElement(settings.child("tooltip"));
    mShadow->load(settings.child("spotlight"));
    if (const XmlNode skip = settings.child("skip_button"); skip.isValid()) {
        readFourStateButtonDesc(skip, *mSkipButtonDesc);
        mSkipButton.reset(createFourStateButtonFromDesc(*mSkipButtonDesc, kSkipButtonId, this));
        if (mSkipButton) mSkipButton->mZOrder = kLayerZOrder;
    }
}

TutorialSequence::~TutorialSequence() {
    mHolder->hideAllTips(true);
    if (mSkipButton) {
        if (mSkipButton->mParent != nullptr) clearTutorialFlag(mBoard);
        leaveParent(mSkipButton.get());
        if (mBoard != nullptr && mBoard->tutorialObject == mSkipButton.get())
            mBoard->tutorialObject = nullptr;
    }
    leaveParent(mShadow.get());
    leaveParent(this);
}

// --- loading -------------------------------------------------------------------------------------

void TutorialSequence::loadSequence(const XmlNode& sequence) {
    loadSequenceAt(sequence, 0);
}

void TutorialSequence::loadSequenceAt(const XmlNode& sequence, int depth) {
    if (sequence.hasAttribute("path") && sequence.hasAttribute("name") && depth < kMaxReferenceDepth) {
        const std::string name = sequence.getString("name");
        const XmlDocument other(sequence.getString("path"));
        if (other.isLoaded()) {
            for (const char* top : {"Help", "Tutorial"}) {
                for (XmlNode candidate = other.child(top).child("Sequence"); candidate.isValid();
                     candidate.next()) {
                    if (name == candidate.getString("name")) {
                        loadSequenceAt(candidate, depth + 1);
                        return;
                    }
                }
            }
        }
    }
    readDefinition(sequence);
}

void TutorialSequence::readDefinition(const XmlNode& sequence) {
    std::vector<std::unique_ptr<ToolTipFrames>> groups;
    for (XmlNode node = sequence.child("Frames"); node.isValid(); node.next()) {
        auto group = std::make_unique<ToolTipFrames>();
        const XmlNode spot = node.child("spot");
        group->spot = Kit::Rect(spot.getInt("x"), spot.getInt("y"), spot.getInt("w"), spot.getInt("h"));
        for (XmlNode f = node.child("Frame"); f.isValid(); f.next()) {
            auto frame = std::make_unique<ToolTipFrameDesc>();
            frame->x = f.getInt("x");
            frame->y = f.getInt("y");
            frame->w = f.getInt("w");
            frame->h = f.getInt("h");
            frame->text = boards::textFor(f.getString("text"));
            frame->event = f.getString("event");
            frame->clickEvent = f.getString("click_event");
            frame->mirrored = f.getBool("mirrored");
            frame->vertical = f.getBool("vertical");
            frame->timedOnly = f.getBool("timed_only");
            frame->needSpotClick = f.getBool("needSpotClick");
            // True unless the attribute says otherwise.
            frame->needClickToContinue =
                !f.hasAttribute("needClickToContinue") || f.getBool("needClickToContinue");
            frame->absolutePlacing = f.getBool("absolutePlacing");
            frame->letThrough = f.getBool("let_through");
            frame->pressThrough = f.getBool("press_through");
            group->frames.push_back(std::move(frame));
        }
        groups.push_back(std::move(group));
    }
    mSequences.push_back(std::move(groups));
    mNames.emplace_back(sequence.getString("name"));
    mReset.push_back(sequence.getBool("reset"));
    mUseSubtype.push_back(sequence.getBool("use_subtype"));
    mAlways.push_back(sequence.getBool("always"));
    mNoSkip.push_back(sequence.getBool("no_skip"));
}

// --- queries -------------------------------------------------------------------------------------

bool TutorialSequence::flagAt(const std::vector<bool>& flags, int index) {
    return index >= 0 && index < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(index)];
}

std::string TutorialSequence::sequenceName(int index) const {
    if (index < 0 || index >= sequenceCount()) return {};
    return mNames[static_cast<std::size_t>(index)];
}

int TutorialSequence::findSequenceIndex(const std::string& name) const {
    for (std::size_t i = 0; i < mNames.size(); ++i)
        if (mNames[i] == name) return static_cast<int>(i);
    return -1;
}

const std::vector<std::unique_ptr<ToolTipFrames>>& TutorialSequence::groups(int sequence) const {
    static const std::vector<std::unique_ptr<ToolTipFrames>> kNone;
    if (sequence < 0 || sequence >= sequenceCount()) return kNone;
    return mSequences[static_cast<std::size_t>(sequence)];
}

bool TutorialSequence::removeLastGroupOfCurrent() {
    if (mCurrentSequence < 0 || mCurrentSequence >= sequenceCount()) return false;
    auto& list = mSequences[static_cast<std::size_t>(mCurrentSequence)];
    if (list.empty() || static_cast<int>(list.size()) - 1 <= mCurrentGroup) return false;
    list.pop_back();
    return true;
}

void TutorialSequence::appendGroupToCurrent(std::unique_ptr<ToolTipFrames> group) {
    if (mCurrentSequence < 0 || mCurrentSequence >= sequenceCount() || group == nullptr) return;
    mSequences[static_cast<std::size_t>(mCurrentSequence)].push_back(std::move(group));
}

void TutorialSequence::setFirstFramePoint(int sequence, int group, int x, int y) {
    const auto& list = groups(sequence);
    if (group < 0 || group >= static_cast<int>(list.size())) return;
    auto& frames = list[static_cast<std::size_t>(group)]->frames;
    if (frames.empty()) return;
    frames.front()->x = x;
    frames.front()->y = y;
}

void TutorialSequence::setGroupSpot(int sequence, int group, const Kit::Rect& spot) {
    const auto& list = groups(sequence);
    if (group < 0 || group >= static_cast<int>(list.size())) return;
    list[static_cast<std::size_t>(group)]->spot = spot;
}

bool TutorialSequence::groupPending() const {
    return mCurrentGroup < static_cast<int>(groups(mCurrentSequence).size());
}

bool TutorialSequence::isRunning() const {
    return mParent != nullptr && (groupPending() || mShadow->mElapsed < mShadow->animTime());
}

const ToolTipFrameDesc* TutorialSequence::currentFrameDesc() const {
    const auto& list = groups(mCurrentSequence);
    if (mCurrentGroup < 0 || mCurrentGroup >= static_cast<int>(list.size())) return nullptr;
    const auto& frames = list[static_cast<std::size_t>(mCurrentGroup)]->frames;
    if (mCurrentFrame < 0 || mCurrentFrame >= static_cast<int>(frames.size())) return nullptr;
    return frames[static_cast<std::size_t>(mCurrentFrame)].get();
}

int TutorialSequence::frameCount() const {
    return static_cast<int>(mHolder->tips().size());
}

void TutorialSequence::hideFrame(int index) {
    if (index >= 0) mHolder->hideTip(static_cast<std::size_t>(index));
}

BaseBoard* TutorialSequence::currentBoard() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
}

BaseBoard* TutorialSequence::playingBoard() const {
    return mBoard != nullptr ? mBoard : currentBoard();
}

void TutorialSequence::clearTutorialFlag(BaseBoard* board) {
    if (board != nullptr) board->setInterfaceFlags(kTutorialFlag, false);
    // The interface slides the button out over a second, across the top of the screen. Its
    // sequence no longer offers a skip, so a press there goes on to what lies beneath (the "?",
    // a piece parked at the top) instead of being spent on a button that does nothing.
    if (mSkipButton) mSkipButton->mMouseVisible = false;
}

// --- playing -------------------------------------------------------------------------------------

void TutorialSequence::startSequence(int index, Kit::WidgetContainer* parent,
                                     ToolTipSequenceHandler* handler) {
    if (!mStartByName.empty()) index = findSequenceIndex(mStartByName);
    if (index < 0 || index >= sequenceCount() || mSequences[static_cast<std::size_t>(index)].empty()) return;
    if (BaseApp* app = boards::gameApp()) app->SetCursor(0);
    if (mReset[static_cast<std::size_t>(index)]) mStartByName.clear();

    mHandler = handler;
    mCurrentSequence = index;
    mCurrentGroup = -1;
    mCurrentFrame = -1;
    mTypingCounter = 0;
    mPressesSeen.reset();
    if (auto* board = dynamic_cast<BaseBoard*>(parent))
        mBoard = board;
    else if (BaseBoard* current = currentBoard())
        mBoard = current;
    if (parent != nullptr) Resize(0, 0, parent->mWidth, parent->mHeight);
    joinParent(this, parent);
    // Its start and its end are logged: a script driving the game waits for the tips it passes.
    if (BaseApp* app = boards::gameApp())
        app->LogToFile("Tips: sequence \"" + sequenceName(index) + "\" shows");

    if ((sequenceCount() == 1 || mNoSkip[static_cast<std::size_t>(index)]) && mSkipButton &&
        mSkipButton->mParent != nullptr)
        clearTutorialFlag(playingBoard());
}

void TutorialSequence::Update() {
    Kit::Widget::Update();
    if (mCurrentGroup == -1) nextFrame();
    followPressAboveTheSpot();
    if (!isRunning()) finish();
    if (mHolder->isTyping()) {
        const int threshold = Kit::Rand(6) + 3;
        if (mTypingCounter >= threshold) {
            boards::playSound("char_type");
            mTypingCounter = 0;
        } else {
            ++mTypingCounter;
        }
    }
}

void TutorialSequence::Resize(int x, int y, int width, int height) {
    Kit::Widget::Resize(x, y, width, height);
    mShadow->Resize(x, y, width, height);
}

void TutorialSequence::nextFrame() {
    // A loop, not recursion: data may hold any number of passed-over frames.
    while (stepFrame()) {
    }
}

bool TutorialSequence::stepFrame() {
    const auto& list = groups(mCurrentSequence);
    if (currentFrameDesc() != nullptr && mHandler != nullptr)
        mHandler->lineDone(mCurrentSequence, mCurrentGroup, mCurrentFrame);
    if (mCurrentGroup == -1) mCurrentGroup = 0;

    const int groupCount = static_cast<int>(list.size());
    if (mCurrentGroup < groupCount) {
        const int frames = static_cast<int>(list[static_cast<std::size_t>(mCurrentGroup)]->frames.size());
        // At or past the group's last frame (a group without frames ends at once).
        if (mCurrentFrame >= frames - 1) {
            if (mSkipButton && mSkipButton->mParent != nullptr) clearTutorialFlag(playingBoard());
            leaveParent(mShadow.get());
            mHolder->hideTips(nullptr);
            ++mCurrentGroup;
            mCurrentFrame = -1;
        }
    }
    ++mCurrentFrame;

    if (mCurrentGroup >= groupCount) {
        // Past the last group the spot opens to the full screen.
        mShadow->setSpot(0, 0, boards::screenWidth(), boards::screenHeight());
        joinParent(mShadow.get(), mParent);
        return false;
    }
    if (mCurrentFrame > 0) return showFrame();

    const ToolTipFrames& group = *list[static_cast<std::size_t>(mCurrentGroup)];
    if (group.frames.empty()) return true;
    const Kit::Rect& spot = group.spot;
    if (mCurrentGroup == 0)
        mShadow->setSpotFromScreen(spot.mX, spot.mY, spot.mWidth, spot.mHeight);
    else
        mShadow->setSpot(spot.mX, spot.mY, spot.mWidth, spot.mHeight);
    joinParent(mShadow.get(), mParent);
    if (groupCount >= 2 || group.frames.size() >= 2) showSkipButton();
    return showGroupFirstFrame();
}

const ToolTipFrameDesc* TutorialSequence::enterFrame(bool& passed) {
    passed = true;
    const ToolTipFrameDesc* frame = currentFrameDesc();
    if (frame == nullptr || (frame->timedOnly && relaxedMode())) return nullptr;
    if (!frame->event.empty())
        if (BaseBoard* board = currentBoard()) board->executeTutorialEvent(frame->event);
    passed = false;
    // An offer the player may pass by does not ask for a click anywhere.
    mShadow->mShowClickAnywhere = !frame->letThrough;
    // The command may have ended the player (a board that changes level); show nothing then.
    return currentFrameDesc() == frame ? frame : nullptr;
}

bool TutorialSequence::showGroupFirstFrame() {
    bool passed = false;
    const ToolTipFrameDesc* frame = enterFrame(passed);
    if (frame == nullptr) return passed;
    mHolder->showTip(frame->w, frame->h, frame->x, frame->y, placementFor(*frame), frame->text, mParent,
                     frame->needClickToContinue, this);
    return false;
}

void TutorialSequence::showGroupFirstFrame(int group, int sequence, Kit::WidgetContainer* parent,
                                           bool noOwner) {
    const auto& list = groups(sequence);
    if (group < 0 || group >= static_cast<int>(list.size())) return;
    mCurrentSequence = sequence;
    mCurrentGroup = group;
    mCurrentFrame = 0;
    bool passed = false;
    const ToolTipFrameDesc* frame = enterFrame(passed);
    if (frame == nullptr) return;
    mHolder->showTip(frame->w, frame->h, frame->x, frame->y, placementFor(*frame), frame->text, parent,
                     frame->needClickToContinue, noOwner ? nullptr : this);
}

bool TutorialSequence::showFrame() {
    bool passed = false;
    const ToolTipFrameDesc* frame = enterFrame(passed);
    if (frame == nullptr) return passed;
    if (frame->absolutePlacing)
        mHolder->showTip(frame->w, frame->h, frame->x, frame->y, placementFor(*frame), frame->text, mParent,
                         frame->needClickToContinue, this);
    else
        mHolder->showFollowingTip(frame->w, frame->h, frame->x, frame->y, placementFor(*frame), frame->text,
                                  mParent, true, this);
    return false;
}

Kit::Point TutorialSequence::fromManager(Kit::Point at) const {
    for (const Kit::WidgetContainer* c = this;
         c != nullptr && c != static_cast<const Kit::WidgetContainer*>(mWidgetManager); c = c->mParent) {
        at.mX -= c->mX;
        at.mY -= c->mY;
    }
    return at;
}

bool TutorialSequence::onOwnTip(int x, int y) {
    for (const ToolTipRequest& tip : mHolder->tips())
        for (Kit::Widget* part : {tip.frame, tip.arrow}) {
            if (part == nullptr || part->mParent == nullptr) continue;
            const Kit::Point origin = part->GetAbsPos();
            if (insideSpot(Kit::Rect(origin.mX, origin.mY, part->mWidth, part->mHeight), x, y)) return true;
        }
    return false;
}

void TutorialSequence::followPressAboveTheSpot() {
    if (mWidgetManager == nullptr) return;
    const unsigned presses = mWidgetManager->pressCount();
    const bool fresh = mPressesSeen.has_value() && *mPressesSeen != presses;
    mPressesSeen = presses;
    if (!fresh) return;
    const Kit::Widget* target = mWidgetManager->lastPressTarget();
    if (target == nullptr || target == this || !groupPending()) return;
    const ToolTipFrameDesc* frame = currentFrameDesc();
    if (frame == nullptr) return;
    const Kit::Point at = fromManager(mWidgetManager->lastPressAt());
    const Kit::Rect& spot = groups(mCurrentSequence)[static_cast<std::size_t>(mCurrentGroup)]->spot;
    if (!insideSpot(spot, at.mX, at.mY)) {
        // The player passed the offer by and clicked the scene: it goes, its event unrun.
        if (frame->letThrough) stop();
        return;
    }
    // The press did what the spot shows, which is what the tip asks for: the tip has said enough,
    // even while it still types (finishing its text only would leave it and the shade over the
    // board until one more press, which the board would take as a wrong click).
    runClickEvent();
    nextFrame();
    // An offer taken through what it points at (the phone opens the pet screen over the board)
    // ends there: the board stops meanwhile, and its spot would stand half open over it.
    if (frame->letThrough && !groupPending()) finish();
}

void TutorialSequence::AddedToManager(Kit::WidgetManager* manager) {
    Kit::Widget::AddedToManager(manager);
    if (manager != nullptr) manager->WatchPresses(this);
}

void TutorialSequence::RemovedFromManager(Kit::WidgetManager* manager) {
    if (manager != nullptr) manager->StopWatchingPresses(this);
    Kit::Widget::RemovedFromManager(manager);
}

void TutorialSequence::PressComing(int x, int y, int /*clickCount*/) {
    if (mParent == nullptr) return;
    if (!groupPending()) {
        // The spot opens at the end: the press ends the sequence, as a click on the opening does,
        // rather than being spent on it.
        runClickEvent();
        finish();
        return;
    }
    const ToolTipFrameDesc* frame = currentFrameDesc();
    if (frame == nullptr || !frame->letThrough) return;
    const Kit::Point at = fromManager(Kit::Point(x, y));
    const Kit::Rect& spot = groups(mCurrentSequence)[static_cast<std::size_t>(mCurrentGroup)]->spot;
    if (insideSpot(spot, at.mX, at.mY) || onOwnTip(x, y)) return;
    // The player passed the offer by: it goes, its event unrun, before the press reaches the
    // scene or the button it lands on (which would refuse it while a sequence runs).
    stop();
}

void TutorialSequence::PressTaken(const Kit::Widget* /*target*/) {
    // The manager's last press is this one.
    followPressAboveTheSpot();
}

bool TutorialSequence::onLastFrame() const {
    const auto& list = groups(mCurrentSequence);
    return !list.empty() && mCurrentGroup == static_cast<int>(list.size()) - 1 &&
           mCurrentFrame == static_cast<int>(list.back()->frames.size()) - 1;
}

bool TutorialSequence::IsPointVisible(int x, int y) {
    if (mParent == nullptr || !groupPending() || mCurrentGroup < 0) return true;
    const Kit::Rect& spot = groups(mCurrentSequence)[static_cast<std::size_t>(mCurrentGroup)]->spot;
    const ToolTipFrameDesc* frame = currentFrameDesc();
    if (!insideSpot(spot, x, y)) return frame == nullptr || !frame->letThrough;
    // The last step has nothing more to show, and a step marked press_through names what its spot
    // lights as the thing to press: a press there is the player doing what the tip says (the fruit
    // to click, the letters to drag, the red button, the key), and the board has it. Other steps
    // keep the board's own presses: their click moves the sequence on first (a drag on the letters
    // while the word seek's tip explains them finds nothing). The spot of an offer the player may
    // pass by is the offer itself.
    if ((frame == nullptr || !frame->letThrough) &&
        (onLastFrame() || (frame != nullptr && frame->pressThrough)))
        return false;
    // The point in the parent's coordinates; the controls raised above the board are the
    // parent's children between the board's own level (0) and this layer.
    const int px = x + mX;
    const int py = y + mY;
    for (Kit::Widget* child : mParent->mWidgets) {
        if (child->mZOrder <= 0 || child->mZOrder >= kLayerZOrder || !child->mVisible ||
            !child->mMouseVisible)
            continue;
        int wx = 0;
        int wy = 0;
        bool found = false;
        if (child->GetWidgetAtHelper(px - child->mX, py - child->mY, Kit::WIDGETFLAGS_ALLOW_MOUSE, &found,
                                     &wx, &wy) != nullptr ||
            found)
            return false;
        if (child->GetInsetRect().Contains(px, py) && child->IsPointVisible(px - child->mX, py - child->mY))
            return false;
    }
    return true;
}

void TutorialSequence::MouseDown(int x, int y, int /*buttonIndex*/, int /*clickCount*/) {
    // This press reached the shade itself: the update must not take it again.
    if (mWidgetManager != nullptr) mPressesSeen = mWidgetManager->pressCount();
    if (mHolder->isTyping()) {
        mHolder->finishTyping();
        return;
    }
    if (groupPending()) {
        const ToolTipFrameDesc* frame = currentFrameDesc();
        if (frame == nullptr) return;
        const Kit::Rect& spot = groups(mCurrentSequence)[static_cast<std::size_t>(mCurrentGroup)]->spot;
        // A press on a let-through frame's tip arrives here in the tip's coordinates; off the
        // spot the shade let it through, so whatever reaches here takes the offer.
        if (!frame->needSpotClick || frame->letThrough || insideSpot(spot, x, y)) {
            runClickEvent();
            nextFrame();
        }
        return;
    }
    runClickEvent();
    finish();
}

void TutorialSequence::runClickEvent() {
    const ToolTipFrameDesc* frame = currentFrameDesc();
    if (frame == nullptr || frame->clickEvent.empty()) return;
    if (BaseBoard* board = currentBoard()) board->executeTutorialClickEvent(frame->clickEvent);
}

void TutorialSequence::showSkipButton() {
    if (!mSkipAllowed || !mSkipButton) return;
    mSkipButton->mMouseVisible = true;
    BaseBoard* board = playingBoard();
    if (board != nullptr) {
        board->tutorialObject = mSkipButton.get();
        board->setInterfaceFlags(kTutorialFlag, true);
    }
    if (mParent != nullptr && mSkipButton->mParent == mParent) mParent->BringToFront(mSkipButton.get());
}

void TutorialSequence::ButtonDepress(int id) {
    if (id != kSkipButtonId || mParent == nullptr) return;
    // The last frame of the last group that has one: nextFrame reports it done and opens the spot.
    const auto& list = groups(mCurrentSequence);
    for (int g = static_cast<int>(list.size()) - 1; g >= 0; --g) {
        const auto& frames = list[static_cast<std::size_t>(g)]->frames;
        if (frames.empty()) continue;
        mCurrentGroup = g;
        mCurrentFrame = static_cast<int>(frames.size()) - 1;
        break;
    }
    nextFrame();
    if (BaseBoard* board = playingBoard()) board->helpSuppressed = true;
}

void TutorialSequence::stop() {
    if (mSkipButton) clearTutorialFlag(playingBoard());
    finish();
}

void TutorialSequence::finish() {
    if (mParent != nullptr) {
        if (BaseApp* app = boards::gameApp())
            app->LogToFile("Tips: sequence \"" + sequenceName(mCurrentSequence) + "\" ended");
        mShadow->mElapsed = mShadow->animTime();
        leaveParent(mShadow.get());
        leaveParent(this);
        // A sequence ended before its last click (stopped, passed by) takes its tips along;
        // left behind they would ask for a click nobody takes.
        mHolder->hideTips(nullptr);
    }
    ToolTipSequenceHandler* handler = mHandler;
    mHandler = nullptr;
    if (handler != nullptr) handler->sequenceFinished(mCurrentSequence);
}
