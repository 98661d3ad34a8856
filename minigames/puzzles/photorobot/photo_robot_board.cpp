/*
 * Runs a puzzle in which slides are dragged into a projector and turned until they form a face.
 * readLevelSettings builds the scene and must come before loadBoard, which looks up layers in it
 * for the buttons and the parts. Mouse input moves a stock and ends in insertDragged or
 * returnDragged, while button ids reach turnPart, and from there changeSlide swaps the slides
 * behind "prev" and "next" and starts the effects. updateBoard polls those effects and moves
 * mState on. mSlideEffectsRunning ties the paths together: a new change begins after the last one
 * has been ended.
 */
#include "minigames/puzzles/photorobot/photo_robot_board.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "boards/tb_message_shower.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/time_modifiers.h"
#include "game/base_app.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "render/graphics/image.h"
#include "scene/game_interface_hooks.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>

namespace GamePhotoRobot {

namespace {

constexpr const char* kHintProjector = "HINT_PHOTOROBOT_TURN_PROJECTOR_ON";
constexpr const char* kHintInsertAll = "HINT_PHOTOROBOT_INSERT_ALL_SLIDES";
constexpr float kHintSeconds = 4.0f;
constexpr int kInsertHintX = 380;
constexpr int kInsertHintY = 550;
// Seconds of the fades and the glide back.
constexpr float kHintLayerFade = 1.0f;
constexpr float kShadowFadeOut = 0.1f;
constexpr float kRemoteFadeIn = 0.2f;
constexpr float kShadowBackStart = 0.2f;
constexpr float kReturnSeconds = 0.25f;

void setCursor(int cursor) {
    if (BaseApp* app = boards::gameApp()) app->SetCursor(cursor);
}

// The scene's layer of that name; none for an empty name or without a scene.
ispy::Layer* layerNamed(const ispy::Level* scene, const std::string& name) {
    return scene != nullptr && !name.empty() ? scene->findLayer(name) : nullptr;
}

[[nodiscard]] Vec2f absoluteLeftTop(const graphic::Graphic& g) {
    return Vec2f(g.mOffset.x + g.mLeftTop.x, g.mOffset.y + g.mLeftTop.y);
}

void startAll(const ispy::EffectList& effects) {
    for (const std::unique_ptr<ispy::Effect>& effect : effects)
        effect->start();
}

// An empty list counts as finished, so a level without slide effects ends a change at the next
// check.
[[nodiscard]] bool allFinished(const ispy::EffectList& effects) {
    return std::all_of(effects.begin(), effects.end(),
                       [](const std::unique_ptr<ispy::Effect>& effect) { return effect->isFinished(); });
}

} // namespace

// --- the scene -------------------------------------------------------------------------------------------

ispy::Layer* PhotoRobotLevel::findLayer(const std::string& name) const {
    // The two names are answered before the scene is asked, so a layer of the level that carries
    // one of them cannot be found here.
    if (name == "prev") return previousSlide;
    if (name == "next") return nextSlide;
    return ispy::Level::findLayer(name);
}

// --- loading ----------------------------------------------------------------------------------------------

C2PhotoRobotBoard::C2PhotoRobotBoard(BaseApp* app, const std::string& dialogXml,
                                     const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml) {}

C2PhotoRobotBoard::~C2PhotoRobotBoard() {
    // The buttons let go of the scene's layers as they go, so they leave before the scene; the
    // effects may still sit in the attached lists of its layers, so they leave after it.
    mHoveredButton = nullptr;
    // These are plain pointers into the container's buttons, so the list is emptied before the
    // buttons are destroyed.
    mRemoteButtons.clear();
    ISpyButtonContainer::mButtons.clear();
    mParts.clear();
    mScene.reset();
    mSlideEffects.clear();
    mProjectorEffects.clear();
    mFaceFoundEffects.clear();
    // The placeholder layer is a member and outlives this body, so it must drop its pointer before
    // the object is destroyed.
    mPlaceholderLayer.setObject(nullptr);
    mPlaceholderObject.reset();
}

void C2PhotoRobotBoard::readLevelSettings(const std::string& levelPath, const XmlDocument&) {
    // 1. The board's own scene; its "[start]" is not run.
    mLevelPath = levelPath;
    auto scene = std::make_unique<PhotoRobotLevel>();
    XmlDocument meta;
    scene->load(levelPath, meta, true);
    mScene = std::move(scene);
    // 2. The placeholder stands for "prev" and "next" while no slide changes.
    mPlaceholderObject = std::make_unique<ispy::Object>(mScene.get());
    mPlaceholderLayer.setObject(mPlaceholderObject.get());
    // An empty image gives the placeholder a graphic of its own, for effects that reach it through
    // "prev" or "next" when no slide is set.
    mPlaceholderLayer.Graphic =
        graphic::GraphicPtr(new graphic::ImageGraphic(graphic::ImagePtr(new Kit::Image())));
    // 3.
    mScene->previousSlide = &mPlaceholderLayer;
    mScene->nextSlide = &mPlaceholderLayer;
}

void C2PhotoRobotBoard::loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) {
    // Needs mScene from readLevelSettings. The order matters: scene buttons load before remote
    // ones, so that position tells the two groups apart, and the colours are read before the
    // parts, because readPart paints with them.
    const XmlNode robot = level.child("PhotoRobot");
    PhotoRobotLevel* scene = mScene.get();
    // 1.
    const float dx = robot.getFloat("dx");
    // 2. The drop area; a named drop layer that the scene lacks leaves the area to decide.
    const XmlNode drop = robot.child("SlideDrop");
    mSlideDropArea = readRect(drop, "x", "y", "w", "h");
    mSlideDropLayer = layerNamed(scene, drop.getString("layer"));
    // 3. The scene buttons.
    loadButtons(robot, "Button", scene, this);
    if (projectorButton() == nullptr)
        Kit::LogWarning(
            "PhotoRobot", "%s",
            ("the scene has no projector button (id 200), only the skip can end the puzzle: " + mLevelPath)
                .c_str());
    // 4. The remote control: its buttons are disabled until their part is inserted.
    const XmlNode remote = robot.child("RemoteControl");
    mActiveColour = ParseColor(remote.getString("clrActiveImage"));
    mInactiveColour = ParseColor(remote.getString("clrInactiveImg"));
    // loadButtons adds to the shared container, so the remote buttons are those from this count
    // on. With three scene buttons loaded first, the remote ones start at index 3.
    const std::size_t before = ISpyButtonContainer::mButtons.size();
    loadButtons(remote, "Button", scene, this);
    for (std::size_t i = before; i < ISpyButtonContainer::mButtons.size(); ++i) {
        ISpyButtonContainer::mButtons[i]->setDisabled(true);
        mRemoteButtons.push_back(ISpyButtonContainer::mButtons[i].get());
    }
    // 5. The parts.
    for (XmlNode part = robot.child("Part"); part.isValid(); part.next())
        readPart(part, dx);
    // 6. The effects, owned by the placeholder object.
    ispy::loadEffects(mSlideEffects, mPlaceholderObject.get(), robot.child("SlideEffects"), 0.0f, 0.0f);
    ispy::loadEffects(mProjectorEffects, mPlaceholderObject.get(), robot.child("ProjectorButtonEffects"),
                      0.0f, 0.0f);
    ispy::loadEffects(mFaceFoundEffects, mPlaceholderObject.get(), robot.child("FaceFoundEffects"), 0.0f,
                      0.0f);
    // 7.
    C2MinigameBoard::loadBoard(level, interfaceDocument);
}

void C2PhotoRobotBoard::readPart(const XmlNode& node, float dx) {
    const ispy::Level* scene = mScene.get();
    auto part = std::make_unique<PhotoRobotPart>();
    part->stockName = node.getString("stock");
    part->stock = layerNamed(scene, part->stockName);
    // From here on a stock that is not null also has a graphic. MouseDrag, insertDragged and
    // returnDragged use that graphic without testing it.
    if (part->stock != nullptr && part->stock->getGraphic() != nullptr) {
        part->stockShadow = layerNamed(scene, part->stockName + "_shadow");
        part->stockPosition = absoluteLeftTop(*part->stock->getGraphic());
    } else {
        part->stock = nullptr;
        Kit::LogWarning("PhotoRobot", "%s",
                        ("a \"Part\" names a stock layer the scene does not have, it cannot be dragged: \"" +
                         part->stockName + "\" in " + mLevelPath)
                            .c_str());
    }
    part->remoteImage = layerNamed(scene, node.getString("rcImage"));
    if (graphic::Graphic* image = part->remoteImage != nullptr ? part->remoteImage->getGraphic() : nullptr) {
        image->setColor(mActiveColour);
        image->setAlpha(0);
    }
    // Counts accepted slides, not "Slide" nodes, so that correct stays an index into slides. If
    // the first of three nodes names a missing layer and the second is marked correct, correct
    // becomes 0. Without a mark it stays 0; with several marks the last one wins.
    int index = 0;
    for (XmlNode slide = node.child("Slide"); slide.isValid(); slide.next()) {
        ispy::Layer* layer = layerNamed(scene, slide.getString("layer"));
        if (layer == nullptr || layer->getGraphic() == nullptr) continue;
        part->slides.push_back(layer);
        graphic::Graphic* g = layer->getGraphic();
        const Vec2f at = absoluteLeftTop(*g);
        // The slide is shifted by dx from its absolute place: an offset of 100, a left-top of 20
        // and a dx of 30 set 150.
        g->setLeftTop(at.x + dx, at.y);
        if (slide.getBool("correct")) part->correct = index;
        ++index;
    }
    part->hintLayer = layerNamed(scene, node.getString("hintLayer"));
    mParts.push_back(std::move(part));
}

// --- slides
// -------------------------------------------------------------------------------------------------

void C2PhotoRobotBoard::changeSlide(PhotoRobotPart& part, int index) {
    // Makes the slide current at once, so showsCorrect can be true while the change is still being
    // played. The callers see to it that no change is running, by completeSlideEffects or by
    // testing the flag, because running effects would not be started again for the new pair.
    if (part.slides.empty() || index < 0 || static_cast<std::size_t>(index) >= part.slides.size()) return;
    // 1.
    if (part.current >= 0) mScene->previousSlide = part.slides[static_cast<std::size_t>(part.current)];
    // 2.
    part.current = index;
    // Both pointers must be in place before the effects start, since these reach the slides
    // through them. On a part's first turn current is -1, and previousSlide stays on the
    // placeholder.
    mScene->nextSlide = part.slides[static_cast<std::size_t>(index)];
    // 3.
    if (!mSlideEffectsRunning) {
        mSlideEffectsRunning = true;
        startAll(mSlideEffects);
    }
}

void C2PhotoRobotBoard::showHintLayer(PhotoRobotPart& part) {
    ispy::Layer* hint = part.hintLayer;
    // An already visible layer is left alone. A part set right by the hint or the skip comes here
    // twice, at the change and again from endSlideEffects, and the fade must not start over.
    if (hint == nullptr || hint->Visible) return;
    hint->Visible = true;
    if (graphic::Graphic* g = hint->getGraphic())
        g->addEffector(
            graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, kHintLayerFade, false, 0.0f, 255.0f)));
}

void C2PhotoRobotBoard::endSlideEffects() {
    for (const std::unique_ptr<ispy::Effect>& effect : mSlideEffects)
        effect->stop();
    mScene->previousSlide = &mPlaceholderLayer;
    mScene->nextSlide = &mPlaceholderLayer;
    mSlideEffectsRunning = false;
    // The change does not record its part, so all parts are looked at. Those without slides count
    // as right and are left out by the first test.
    for (const std::unique_ptr<PhotoRobotPart>& part : mParts)
        if (!part->slides.empty() && part->showsCorrect()) showHintLayer(*part);
}

void C2PhotoRobotBoard::checkSlideEffects() {
    if (allFinished(mSlideEffects)) endSlideEffects();
}

// Steps the effects by hand instead of waiting for frames. checkSlideEffects clears the flag when
// the effects are finished, which ends the loop; an empty list ends it in the first pass. The
// limit of 2000 steps of 0.05 seconds allows 100 seconds of effect time.
void C2PhotoRobotBoard::completeSlideEffects() {
    for (int step = 0; mSlideEffectsRunning; ++step) {
        if (step == kMaxCompletionSteps) {
            // An effect that never reports finished would hold every turn, hint and insertion.
            Kit::LogWarning(
                "PhotoRobot", "%s",
                ("a slide effect does not end, the slide effects are stopped where they stand in " +
                 mLevelPath)
                    .c_str());
            endSlideEffects();
            return;
        }
        for (const std::unique_ptr<ispy::Effect>& effect : mSlideEffects)
            effect->update(kCompletionStep);
        checkSlideEffects();
    }
}

// --- projector, remote control ---------------------------------------------------------------------------

void C2PhotoRobotBoard::turnProjectorOn() {
    // Later calls return here, so a skip with the projector already on does not start its effects
    // again.
    if (mProjectorOn) return;
    mProjectorOn = true;
    // The disabled button is also what tells useHint that the projector message is no longer
    // needed.
    if (ISpyButton* button = projectorButton()) button->setDisabled(true);
    startAll(mProjectorEffects);
}

void C2PhotoRobotBoard::ButtonPress(int id) {
    if (id == kProjectorButton) {
        turnProjectorOn();
        return;
    }
    // Two ids per part, odd for back and even for forward. 201 gives (201 - 201) / 2 = 0 and turns
    // part 0 back, 202 turns it forward, and 210 gives 9 / 2 = 4, so five parts can be reached.
    if (id < kFirstRemoteButton || id > kLastRemoteButton) return;
    const auto index = static_cast<std::size_t>((id - kFirstRemoteButton) / 2);
    if (index < mParts.size()) turnPart(index, (id % 2) != 0 ? -1 : 1);
}

void C2PhotoRobotBoard::turnPart(std::size_t index, int step) {
    if (!mProjectorOn || mState != kStatePlaying || index >= mParts.size()) return;
    PhotoRobotPart& part = *mParts[index];
    if (part.slides.empty()) return;
    // Must come before changeSlide, which would not start the effects for this turn while the last
    // ones still run.
    completeSlideEffects();
    boards::playSound("slide_turn");
    const int count = static_cast<int>(part.slides.size());
    // With four slides, 3 + 1 = 4 wraps to 0 and 0 - 1 = -1 wraps to 3. An unturned part starts
    // from -1: forward gives 0, back gives -2 and so slide 3.
    int next = part.current + step;
    if (next >= count)
        next = 0;
    else if (next < 0)
        next = count - 1;
    changeSlide(part, next);
}

void C2PhotoRobotBoard::setRemoteColours(int index, bool active) {
    const Kit::Color& colour = active ? mActiveColour : mInactiveColour;
    // Part 2 owns buttons 4 and 5. This pairing goes by place in the level's button list, while
    // ButtonPress goes by id, so the level must list the remote buttons in id order, without gaps.
    auto paint = [&](std::size_t i) {
        for (const std::size_t b : {2 * i, 2 * i + 1})
            if (b < mRemoteButtons.size()) mRemoteButtons[b]->setDisabled(!active);
        ispy::Layer* image = mParts[i]->remoteImage;
        if (graphic::Graphic* g = image != nullptr ? image->getGraphic() : nullptr) g->setColor(colour);
    };
    if (index < 0) {
        // Every remote button, also those beyond the parts.
        for (ISpyButton* button : mRemoteButtons)
            button->setDisabled(!active);
        for (std::size_t i = 0; i < mParts.size(); ++i)
            paint(i);
    } else if (static_cast<std::size_t>(index) < mParts.size()) {
        paint(static_cast<std::size_t>(index));
    }
}

// --- frames
// -------------------------------------------------------------------------------------------------------

void C2PhotoRobotBoard::updateBoard(float seconds) {
    // 1.
    if (mScene != nullptr) mScene->update(seconds);
    // The placeholder belongs to the board, not to the scene, so it needs its own update. Both
    // updates come before the effects are polled.
    if (mPlaceholderLayer.Visible) mPlaceholderLayer.update(seconds);
    // 2.
    if (mSlideEffectsRunning) checkSlideEffects();
    // 3. After a skip: one wrong part at a time, each after the previous change's effects.
    if (mState == kStateSolving && !mSlideEffectsRunning) {
        auto wrong =
            std::find_if(mParts.begin(), mParts.end(),
                         [](const std::unique_ptr<PhotoRobotPart>& part) { return !part->showsCorrect(); });
        if (wrong != mParts.end()) {
            // current becomes the right index at once, so the next pass finds another part and the
            // solving comes to an end.
            changeSlide(**wrong, (*wrong)->correct);
            showHintLayer(**wrong);
        } else {
            // Nothing is wrong any more and no effect runs, so the test below succeeds in this
            // same update and the player gets no turn in between.
            mState = kStatePlaying;
        }
    }
    // 4.
    if (mState == kStatePlaying && !mSlideEffectsRunning &&
        std::all_of(mParts.begin(), mParts.end(),
                    [](const std::unique_ptr<PhotoRobotPart>& part) { return part->showsCorrect(); })) {
        // Leaving kStatePlaying here makes the win sound and the effects start once. mSkipped
        // follows when the face-found effects are over. A board without parts passes the test
        // above at its first update.
        mState = kStateFound;
        boards::playSound("puzzle_win");
        setRemoteColours(-1, false);
        startAll(mFaceFoundEffects);
    }
    // 5.
    if (mState == kStateFound && !mSkipped && allFinished(mFaceFoundEffects)) mSkipped = true;
}

void C2PhotoRobotBoard::drawBoard(Kit::Graphics* g) {
    if (mScene != nullptr) mScene->draw(g);
}

// --- hints and skip
// ---------------------------------------------------------------------------------------------

void C2PhotoRobotBoard::useHint(const std::string& name) {
    auto* shower = dynamic_cast<tb::TbMessageShower*>(getShower());
    auto show = [shower](const std::string& id, int x, int y) {
        if (shower == nullptr) return;
        SmallHintRequest request;
        request.flags = SmallHintRequest::kPosition | SmallHintRequest::kTime;
        request.text = boards::textFor(id);
        request.time = kHintSeconds;
        request.x = x;
        request.y = y;
        shower->showRequest(request);
    };
    ISpyButton* projector = projectorButton();
    ispy::Layer* projectorLayer = projector != nullptr ? projector->shownLayer() : nullptr;
    graphic::Graphic* projectorGraphic = projectorLayer != nullptr ? projectorLayer->getGraphic() : nullptr;
    // An enabled button means the projector is still off, because turnProjectorOn disables it. A
    // button without a graphic gives no place for the message, and the later cases are tried
    // instead.
    if (projector != nullptr && !projector->isDisabled() && projectorGraphic != nullptr) {
        const Vec2f centre = projectorGraphic->getAbsoluteCenter();
        show(kHintProjector, static_cast<int>(centre.x), static_cast<int>(centre.y));
    } else if (!mAllInserted) {
        show(kHintInsertAll, kInsertHintX, kInsertHintY);
    } else {
        completeSlideEffects();
        std::vector<std::size_t> wrong;
        for (std::size_t i = 0; i < mParts.size(); ++i)
            if (!mParts[i]->showsCorrect()) wrong.push_back(i);
        // Every part may already be right while the last turn's effects still ran: there is
        // nothing to show, so the hint is not spent (the face is found at the next update).
        if (wrong.empty()) return;
        // The remainder picks among the wrong parts: with parts 0, 2 and 3 wrong and a random 7, 7
        // % 3 = 1 chooses part 2.
        const std::size_t chosen = wrong[static_cast<std::size_t>(platform::Rand()) % wrong.size()];
        PhotoRobotPart& part = *mParts[chosen];
        changeSlide(part, part.correct);
        showHintLayer(part);
        // The part is now right, and with its buttons disabled it cannot be turned away again.
        setRemoteColours(static_cast<int>(chosen), false);
    }
    C2MinigameBoard::useHint(name);
}

void C2PhotoRobotBoard::skipPuzzle() {
    if (mState == kStateFound) {
        // The face is already found and its effects end the level: nothing left to solve.
        enableSkipButton(false, 0.0f, 0.0f);
        boards::playSound("skip_puzzle");
        return;
    }
    // This just sets the solving going; updateBoard then does one part per change. With mState
    // away from kStatePlaying, turnPart refuses and a dropped stock goes back.
    turnProjectorOn();
    setRemoteColours(-1, false);
    mState = kStateSolving;
    enableSkipButton(false, 0.0f, 0.0f);
    if (findButtonByName("ShowObject") != nullptr) setHintButtonEnabled("ShowObject", false);
    boards::playSound("skip_puzzle");
}

// --- the mouse
// -----------------------------------------------------------------------------------------------------

bool C2PhotoRobotBoard::canTake(const PhotoRobotPart& part, int x, int y) {
    if (part.stock == nullptr) return false;
    const graphic::Graphic* g = part.stock->getGraphic();
    // A stock that still glides home has an unfinished effector and cannot be taken until it has
    // arrived.
    return g != nullptr && g->effectorsFinished() && part.stock->hitTest(x, y);
}

void C2PhotoRobotBoard::updateCursor(int x, int y) {
    setCursor(0);
    for (const std::unique_ptr<PhotoRobotPart>& part : mParts)
        if (canTake(*part, x, y)) {
            setCursor(1);
            break;
        }
}

void C2PhotoRobotBoard::MouseMove(int x, int y) {
    C2MinigameBoard::MouseMove(x, y);
    updateCursor(x, y);
    containerMouseMove(x, y);
}

void C2PhotoRobotBoard::MouseDown(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseDown(x, y, signedClickCount);
    // 1.
    if (clickTest(x, y)) return;
    // 2. A later part over the point replaces an earlier one.
    for (const std::unique_ptr<PhotoRobotPart>& part : mParts) {
        if (!canTake(*part, x, y)) continue;
        mDraggedPart = part.get();
        mDragging = true;
        // Kept as stock position minus pointer, so MouseDrag just adds the pointer. A stock at
        // (100, 50) gripped at (110, 60) stores (-10, -10), and a drag to (200, 200) puts it at
        // (190, 190).
        mGrabOffset = Vec2f(part->stockPosition.x - static_cast<float>(x),
                            part->stockPosition.y - static_cast<float>(y));
        if (graphic::Graphic* shadow =
                part->stockShadow != nullptr ? part->stockShadow->getGraphic() : nullptr)
            shadow->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
                0.0f, kShadowFadeOut, false, static_cast<float>(shadow->mColor.mAlpha), 0.0f)));
        setCursor(2);
    }
    // 3.
    if (ISpyButton* button = hoveredButton()) button->mouseDown(x, y, signedClickCount);
}

void C2PhotoRobotBoard::MouseDrag(int x, int y) {
    C2MinigameBoard::MouseDrag(x, y);
    if (!mDragging || mDraggedPart == nullptr) return;
    mDraggedPart->stock->getGraphic()->setLeftTop(static_cast<float>(x) + mGrabOffset.x,
                                                  static_cast<float>(y) + mGrabOffset.y);
    setCursor(2);
}

void C2PhotoRobotBoard::MouseUp(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseUp(x, y, signedClickCount);
    if (mDragging && mDraggedPart != nullptr) {
        // The pointer decides, not the stock's outline, and either the layer or the rectangle is
        // enough.
        bool inSlot = mSlideDropLayer != nullptr && mSlideDropLayer->hitTest(x, y);
        if (!inSlot) inSlot = mSlideDropArea.Contains(x, y);
        if (mProjectorOn && mState == kStatePlaying && inSlot)
            insertDragged();
        else
            returnDragged();
    }
    // insertDragged leaves mDraggedPart set, so both are cleared here, before the cursor is chosen
    // again.
    mDragging = false;
    mDraggedPart = nullptr;
    updateCursor(x, y);
    if (ISpyButton* button = hoveredButton()) button->mouseUp(x, y, signedClickCount);
}

void C2PhotoRobotBoard::insertDragged() {
    PhotoRobotPart& part = *mDraggedPart;
    boards::playSound("slide_inserted");
    completeSlideEffects();
    const auto found =
        std::find_if(mParts.begin(), mParts.end(),
                     [&](const std::unique_ptr<PhotoRobotPart>& p) { return p.get() == &part; });
    const int index = static_cast<int>(found - mParts.begin());
    setRemoteColours(index, true);
    if (graphic::Graphic* image = part.remoteImage != nullptr ? part.remoteImage->getGraphic() : nullptr)
        image->setEffector(
            graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, kRemoteFadeIn, false, 0.0f, 255.0f)));
    mDragging = false;
    part.stock->getGraphic()->setAlpha(0);
    part.stock->Active = false;
    part.stock->Visible = false;
    // A remote button still disabled means a part is missing. With ten buttons and part 4 still
    // out, buttons 8 and 9 keep this false.
    mAllInserted = std::none_of(mRemoteButtons.begin(), mRemoteButtons.end(),
                                [](const ISpyButton* button) { return button->isDisabled(); });
}

void C2PhotoRobotBoard::returnDragged() {
    PhotoRobotPart& part = *mDraggedPart;
    if (graphic::Graphic* shadow = part.stockShadow != nullptr ? part.stockShadow->getGraphic() : nullptr)
        shadow->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
            kShadowBackStart, kReturnSeconds, false, static_cast<float>(shadow->mColor.mAlpha), 255.0f)));
    graphic::Graphic* g = part.stock->getGraphic();
    const Vec2f centre = g->getAbsoluteCenter();
    const Vec2f leftTop = absoluteLeftTop(*g);
    // The move effector is given centres, while the stored home is a left-top, so the distance
    // from left-top to centre is added. A home of (100, 50), a left-top of (190, 140) and a centre
    // of (215, 165) give (100 + 25, 50 + 25) = (125, 75).
    const Vec2f home(part.stockPosition.x + (centre.x - leftTop.x),
                     part.stockPosition.y + (centre.y - leftTop.y));
    // In that example the distance is about 127, so the stock glides. A distance of exactly 10 is
    // not greater than the limit, and the stock is set back directly.
    if (std::hypot(centre.x - home.x, centre.y - home.y) > kGlideDistance)
        g->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
            0.0f, kReturnSeconds, false, centre, home,
            graphic::modifiers::ModifierPtr(new graphic::modifiers::SinDiminish()))));
    else
        g->setLeftTop(part.stockPosition.x, part.stockPosition.y);
    mDragging = false;
    mDraggedPart = nullptr;
}

} // namespace GamePhotoRobot
