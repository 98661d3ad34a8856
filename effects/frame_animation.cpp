/*
 * Cuts frames out of images as XML describes them and plays them through a separate list of frame
 * indices. Loading has a fixed order: frames are collected, layout() measures them against one
 * reference frame, the options choose the sequence, and a rewind sets the start. mCurFrame is a
 * position in mSequence, not an index into mFrames; frameAt() translates it for drawing, hit tests
 * and timing. Play switches and blend mode share the one word mFlags. update() moves the position
 * and leaves behind the times from which drawBlended() works out its cross-fade.
 */
#include "effects/frame_animation.h"

#include "base/logger.h"
#include "base/transform2d.h"
#include "effects/alpha_masks.h"
#include "effects/app_images.h"
#include "framework/app/kit_app_base.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace graphic {

namespace {

void logAnimation(const char* what, const XmlNode& node) {
    Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning, "animation <%s>: %s", node.name().c_str(),
                              what);
}

} // namespace

// --- loading --------------------------------------------------------------------------------------

void FrameAnimation::load(const XmlNode& node) {
    loadNested(node, 0);
}

void FrameAnimation::loadFile(const std::string& path, const std::string& elementName) {
    loadFileNested(path, elementName, 0);
}

// A file that does not load leaves frames and sequence as they were. When the call came from an
// "xml" attribute, loadNested() still applies the options of the referring element afterwards.
void FrameAnimation::loadFileNested(const std::string& path, const std::string& elementName, int depth) {
    XmlDocument doc(path);
    if (!doc.isLoaded()) return;
    loadNested(doc.child(elementName.empty() ? "Animation" : elementName), depth);
}

// Recurses through loadFileNested(), one level deeper per file. An "xml" attribute met at depth
// kMaxFileDepth is logged and not followed, but the options of that element are still applied.
void FrameAnimation::loadNested(const XmlNode& node, int depth) {
    if (node.hasAttribute("xml")) {
        if (depth < kMaxFileDepth)
            loadFileNested(node.getString("xml"), "", depth + 1);
        else
            logAnimation("animation files nested too deep", node);
    } else {
        parseFrameList(node);
    }
    // Runs after the nested file has applied its own options, so an attribute here, such as "fps",
    // overrides the one in the file, and an absent one keeps the file's value.
    loadOptions(node);
    resetPosition();
    rewind();
}

// Without an application the result is a null image, which parseFrames() answers by adding no
// frame.
boost::intrusive_ptr<Kit::Image> FrameAnimation::getImageByName(Kit::KitAppBase* app,
                                                                const std::string& name) {
    return app != nullptr ? app->GetSharedImageByName(name) : boost::intrusive_ptr<Kit::Image>();
}

// Replaces the frame list. The element itself may be the first group when it has a "path", and its
// child groups follow. The layout has to wait until the end, because any group may still change
// which frame is the reference.
void FrameAnimation::parseFrameList(const XmlNode& node) {
    mFrames.clear();
    int reference = 0;
    Kit::KitAppBase* app = Kit::gAppBase;
    if (node.hasAttribute("path")) parseFrames(app, node, reference);
    // One "Image" child is enough to make "Image" the group name; "Frame" children are then not
    // read.
    const std::string groupName = node.hasChild("Image") ? "Image" : "Frame";
    for (XmlNode group = node.child(groupName); group.isValid(); group.next())
        parseFrames(app, group, reference);
    layout(reference);
}

// Appends the frames of one group. An empty path reuses the image of the last frame added, so a
// group without a path adds nothing when it comes first. Offsets stay as written in the XML until
// layout() runs.
void FrameAnimation::parseFrames(Kit::KitAppBase* app, const XmlNode& node, int& referenceIndex) {
    const std::string path = node.getString("path");
    boost::intrusive_ptr<Kit::Image> image;
    if (!path.empty())
        image = getImageByName(app, path);
    else if (!mFrames.empty())
        image = mFrames.back().mImage;
    if (!image) return;
    if (mFrames.size() >= kMaxFrames) {
        logAnimation("too many frames", node);
        return;
    }
    const int imageWidth = std::max(image->mWidth, 0);
    const int imageHeight = std::max(image->mHeight, 0);
    // The frame about to be added becomes the reference, in a grid its first cell. When several
    // groups have an anchor, the last one wins.
    if (node.hasAttribute("anchor")) {
        const IntPair anchor = parseIntPair(node.getString("anchor"));
        mAnchor = Kit::Point(anchor.first, anchor.second);
        referenceIndex = static_cast<int>(mFrames.size());
    }

    if (node.hasAttribute("rows") || node.hasAttribute("cols")) {
        // Cells are at least one pixel: more rows or columns than pixels would cut empty cells.
        const int rows = std::clamp(node.getInt("rows"), 1, std::max(imageHeight, 1));
        const int cols = std::clamp(node.getInt("cols"), 1, std::max(imageWidth, 1));
        // Division drops the remainder: an image 100 pixels wide in 3 columns gives cells of 33,
        // and the last pixel column belongs to no cell.
        const int cellWidth = imageWidth / cols;
        const int cellHeight = imageHeight / rows;
        // Computed in 64 bits, since rows times columns of a large image may not fit an int.
        const long long cells = static_cast<long long>(rows) * cols;
        const long long room = static_cast<long long>(kMaxFrames - mFrames.size());
        // Without "count" a grid yields a single cell. The count is also held to the cells that
        // exist and to the room left under kMaxFrames.
        const long long count =
            std::min({node.hasAttribute("count") ? std::max(node.getInt("count"), 1) : 1LL, cells, room});
        for (long long i = 0; i < count; ++i) {
            AnimationFrame frame;
            frame.mImage = image;
            // Cells run left to right, then down: with 3 columns, i = 4 is column 1 of row 1.
            frame.mX = static_cast<int>(i % cols) * cellWidth;
            frame.mY = static_cast<int>(i / cols) * cellHeight;
            frame.mW = cellWidth;
            frame.mH = cellHeight;
            mFrames.push_back(frame);
        }
        return;
    }

    AnimationFrame frame;
    frame.mImage = image;
    const Kit::Rect whole(0, 0, imageWidth, imageHeight);
    Kit::Rect rect = node.hasAttribute("rect") ? parseRect(node.getString("rect")) : whole;
    // The source rectangle comes from the file: it never reaches outside the image.
    rect = rect.Intersection(whole);
    frame.mX = rect.mX;
    frame.mY = rect.mY;
    // An intersection that leaves nothing must not store a negative size, because layout() and the
    // hit tests calculate with it.
    frame.mW = std::max(rect.mWidth, 0);
    frame.mH = std::max(rect.mHeight, 0);
    const IntPair offset = parseIntPair(node.getString("offset"));
    frame.mOffsetX = offset.first;
    frame.mOffsetY = offset.second;
    frame.mDelay = node.getFloat("delay");
    mFrames.push_back(frame);
}

// Makes offsets relative to the reference frame and derives the centre displacements and the
// overall bounds. An index outside the list falls back to frame 0. Repeating it with the same
// reference changes nothing, as that frame's offset is 0 by then.
void FrameAnimation::layout(int referenceIndex) {
    if (mFrames.empty()) return;
    if (referenceIndex < 0 || referenceIndex >= static_cast<int>(mFrames.size())) referenceIndex = 0;
    // A copy, not a reference: the loop also rewrites the reference frame's own offset to 0, and
    // the frames after it would then be shifted by nothing.
    const AnimationFrame reference = mFrames[static_cast<std::size_t>(referenceIndex)];
    mRefWidth = mWidth = reference.mW;
    mRefHeight = mHeight = reference.mH;
    mLeft = 0;
    mTop = 0;
    mRight = mRefWidth;
    mBottom = mRefHeight;
    for (AnimationFrame& frame : mFrames) {
        frame.mOffsetX -= reference.mOffsetX;
        frame.mOffsetY -= reference.mOffsetY;
        // With a 100 by 80 reference at offset 0, a 40 by 20 frame at offset (10, 5) gets mDx = 20
        // + 10 - 50 = -20 and mDy = 10 + 5 - 40 = -25.
        frame.mDx = static_cast<float>(frame.mW) / 2 + static_cast<float>(frame.mOffsetX) -
                    static_cast<float>(mRefWidth) / 2;
        frame.mDy = static_cast<float>(frame.mH) / 2 + static_cast<float>(frame.mOffsetY) -
                    static_cast<float>(mRefHeight) / 2;
        // The bounds start as the reference rectangle and only grow, so they hold each frame at
        // its offset; mLeft and mTop are never positive.
        mLeft = std::min(mLeft, frame.mOffsetX);
        mTop = std::min(mTop, frame.mOffsetY);
        mRight = std::max(mRight, frame.mOffsetX + frame.mW);
        mBottom = std::max(mBottom, frame.mOffsetY + frame.mH);
    }
}

// Apart from "stopped", an absent attribute leaves its setting alone, which lets options of nested
// files add up. "range" takes precedence over "frames"; with neither, an existing sequence is kept
// and an empty one becomes all frames.
void FrameAnimation::loadOptions(const XmlNode& node) {
    if (node.hasAttribute("fps")) setFps(node.getFloat("fps"));
    // setFps() accepts anything above 0.001, so a rate such as 0.005 gets through it and is
    // replaced by 12 here.
    if (mFPS < 0.01f) {
        mFPS = 12;
        mFrameDelay = 1.0f / 12.0f;
    }
    if (node.hasAttribute("once")) setFlag(kLoop, !node.getBool("once"));
    if (node.hasAttribute("rev")) setFlag(kReverse, node.getBool("rev"));
    if (node.hasAttribute("pp")) setFlag(kPingPong, node.getBool("pp"));
    if (node.hasAttribute("smooth")) setSmooth(node.getInt("smooth"));
    if (node.hasAttribute("range")) {
        const IntPair range = parseIntPair(node.getString("range"));
        setRange(range.first, range.second);
    } else if (node.hasAttribute("frames")) {
        std::vector<int> frames;
        parseIntList(node.getString("frames"), frames);
        setSequence(frames);
    } else if (mSequence.empty()) {
        setRange(0, -1);
    }
    if (mSequence.empty() && !mFrames.empty() && (node.hasAttribute("range") || node.hasAttribute("frames")))
        logAnimation("no frame of the play sequence exists", node);
    // Must follow the flags and the sequence: setRange() and setSequence() put the position at 0,
    // while reverse play starts at the last entry. play() then judges from this position whether
    // the animation stands at its end.
    rewind();
    if (!node.getBool("stopped")) play();
}

// With ten frames, 5..2 gives 5, 4, 3, 2 and 7..20 gives 7, 8, 9. An empty frame list gives an
// empty sequence.
void FrameAnimation::setRange(int first, int last) {
    mSequence.clear();
    const int count = static_cast<int>(mFrames.size());
    if (first == -1) first = 0;
    if (last == -1) last = count - 1;
    if (count > 0) {
        // Positions outside the frame list name no frame; the ends are brought inside, which
        // keeps exactly the entries that exist (and never fills a huge list first).
        const int from = std::clamp(first, 0, count - 1);
        const int to = std::clamp(last, 0, count - 1);
        const bool outside = from != first || to != last;
        // Both ends beyond the same side means no frame was named. Clamping alone would turn
        // 12..20 of ten frames into 9..9 and show the last frame.
        const bool empty = (first < 0 && last < 0) || (first >= count && last >= count);
        if (outside) {
            // The flag is shared by all animations, so the warning appears once per program run.
            static std::atomic<bool> logged{false};
            if (!logged.exchange(true))
                Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning,
                                          "animation range %d..%d outside its %d frames", first, last, count);
        }
        if (!empty) {
            const int step = to < from ? -1 : 1;
            // The test sits after the push so that the end is included in both directions and a
            // range of one frame still yields one entry.
            for (int i = from;; i += step) {
                mSequence.push_back(i);
                if (i == to) break;
            }
        }
    }
    resetPosition();
}

// Order and repeats are kept: with three frames, 0, 5, 1, 0 becomes 0, 1, 0.
void FrameAnimation::setSequence(const std::vector<int>& frames) {
    mSequence = frames;
    dropInvalidEntries();
    resetPosition();
}

void FrameAnimation::dropInvalidEntries() {
    const int count = static_cast<int>(mFrames.size());
    const auto bad = [count](int index) { return index < 0 || index >= count; };
    const auto end = std::remove_if(mSequence.begin(), mSequence.end(), bad);
    if (end == mSequence.end()) return;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Kit::GetGameLogger()->Log("Effects", Kit::Logger::Warning,
                                  "animation sequence names frames outside its %d frames", count);
    mSequence.erase(end, mSequence.end());
}

// --- play state --------------------------------------------------------------------------------------

void FrameAnimation::setFlag(std::uint32_t mask, bool on) {
    if (on)
        mFlags |= mask;
    else
        mFlags &= ~mask;
}

// Only the low four bits of mode are used, so a larger number cannot disturb the play switches in
// the same word.
void FrameAnimation::setSmooth(int mode) {
    mFlags = (mFlags & ~kBlendMask) | (static_cast<std::uint32_t>(mode) & kBlendMask);
}

void FrameAnimation::setFps(float fps) {
    // Written as a negated comparison so that NaN is refused too. The limit also keeps the
    // division below away from zero.
    if (!(fps > 0.001f)) return;
    mFPS = fps;
    mFrameDelay = 1.0f / fps;
}

// Leaves kPlaying alone, so a running animation goes on from the start. An empty sequence in
// reverse gives position -1, for which frameAt() returns null.
void FrameAnimation::rewind() {
    mFlags &= ~kPhase;
    mElapsed = 0;
    mHold = 0;
    mLastFrameTime = 0;
    mPrevFrame = -1;
    mCurFrame = (mFlags & kReverse) != 0 ? getLength() - 1 : 0;
}

// Fewer than two entries never start, and the listener is not told. A play-once animation that
// stands at its end is rewound first; otherwise play resumes where it stopped.
void FrameAnimation::play() {
    if (mSequence.size() < 2) return;
    mFlags |= kPlaying;
    if ((mFlags & kLoop) == 0) {
        const bool reversed = (mFlags & kReverse) != 0;
        const int length = getLength();
        bool atEnd;
        // In ping-pong the end is the starting side reached on the way back, so the position alone
        // is not enough. A run that finished in update() has kPhase cleared already and stands at
        // its start.
        if ((mFlags & kPingPong) != 0)
            atEnd = (mFlags & kPhase) != 0 && mCurFrame == (reversed ? length - 1 : 0);
        else
            atEnd = mCurFrame == (reversed ? 0 : length - 1);
        if (atEnd) rewind();
    }
    if (mPlayListener != nullptr) mPlayListener->onPlay(*this);
}

void FrameAnimation::stop() {
    mFlags &= ~kPlaying;
    if (mPlayListener != nullptr) mPlayListener->onStop(*this);
}

// In ping-pong, numbers from the length upward select the way back: with 4 entries, 5 means
// position 1 with kPhase set. The result is clamped into the sequence, and the frame times are not
// touched.
void FrameAnimation::setFrame(int n) {
    const int length = getLength();
    if ((mFlags & kPingPong) != 0) {
        if (n >= length) {
            n -= length;
            mFlags |= kPhase;
        } else {
            mFlags &= ~kPhase;
        }
    }
    mCurFrame = std::clamp(n, 0, std::max(length - 1, 0));
}

// Reverse play and the way back of a ping-pong cancel each other, so exactly one of the two has to
// be set.
bool FrameAnimation::playingBackward() const {
    return ((mFlags & kReverse) != 0) != ((mFlags & kPhase) != 0);
}

// Spends a pending hold first, then steps one entry per full mFrameDelay. The unused rest stays in
// mElapsed, so the speed does not depend on how often this is called.
void FrameAnimation::update(float dt) {
    if ((mFlags & kPlaying) == 0) return;
    if (mHold > 0) {
        mHold -= dt;
        if (mHold > 0) return;
        // Time beyond the hold still counts: a hold of 0.05 with dt 0.08 leaves 0.03 for stepping.
        dt = -mHold;
        mHold = 0;
    }
    mElapsed += dt;
    const bool backward = playingBackward();
    const int length = getLength();
    int last = backward ? 0 : length - 1;
    int first = backward ? length - 1 : 0;
    int step = backward ? -1 : 1;
    int steps = 0;
    while (mElapsed > mFrameDelay) {
        // A frame rate from a file can be so high that one update would step for hours; past
        // this many frames the whole frame times left are dropped.
        if (++steps > kMaxStepsPerUpdate) {
            mElapsed = std::fmod(mElapsed, mFrameDelay);
            break;
        }
        mElapsed -= mFrameDelay;
        // Mode 2 also fades out the frame being left, so its position is noted before the step.
        if (getSmooth() == 2) mPrevFrame = mCurFrame;
        // A position outside the sequence (a restored state may hold one) starts again at the
        // first; stepping on from it would never meet the last and could overflow.
        if (mCurFrame < 0 || mCurFrame >= length) mCurFrame = first;
        if (mCurFrame != last) {
            mCurFrame += step;
        } else if ((mFlags & kPingPong) != 0) {
            // The local first, last and step were taken from the flags before the loop, so they
            // have to turn together with kPhase.
            mFlags ^= kPhase;
            step = -step;
            std::swap(first, last);
            if ((mFlags & kLoop) != 0 || (mFlags & kPhase) != 0) {
                // Steps away from the end at once, so an end is not shown twice: three entries run
                // 0, 1, 2, 1, 0, 1.
                mCurFrame += step;
                if (mPlayListener != nullptr) mPlayListener->onLoop(*this);
            } else {
                stop();
            }
        } else if ((mFlags & kLoop) != 0) {
            mCurFrame = first;
            if (mPlayListener != nullptr) mPlayListener->onLoop(*this);
        } else {
            stop();
        }
        const AnimationFrame* frame = currentFrame();
        if (frame != nullptr && frame->mDelay > 0) {
            if (mElapsed < frame->mDelay) {
                // Time already past the step is taken off the delay: with 0.02 left over and a
                // delay of 0.5, the hold is 0.48. The normal frame time follows after the hold.
                mHold = frame->mDelay - mElapsed;
                mElapsed = 0;
            } else {
                mElapsed -= frame->mDelay;
            }
        }
        // Marks the start of the new frame's fade; drawBlended() measures from here, so the fade
        // begins at 0 even when time was left over.
        mLastFrameTime = mElapsed;
        // A stopped animation stays on its frame; the rest of the step changes nothing.
        if ((mFlags & kPlaying) == 0) break;
    }
    if (mUpdateListener != nullptr) mUpdateListener->onUpdate(*this);
}

AnimationState FrameAnimation::getState() const {
    return AnimationState{mCurFrame, mPrevFrame, mLastFrameTime, mElapsed, mHold, mFlags};
}

// Takes the values unchecked. A state holds neither frames nor sequence, so it fits an animation
// with the same sequence.
void FrameAnimation::setState(const AnimationState& state) {
    mCurFrame = state.mCurFrame;
    mPrevFrame = state.mPrevFrame;
    mLastFrameTime = state.mLastFrameTime;
    mElapsed = state.mElapsed;
    mHold = state.mHold;
    mFlags = state.mFlags;
}

// Neither lays out the frame nor adds it to the sequence; call useAllFrames() once the last frame
// is in. The size is read before the move, which leaves the pointer null.
void FrameAnimation::addFrame(boost::intrusive_ptr<Kit::Image> image) {
    if (!image) return;
    AnimationFrame frame;
    frame.mW = image->mWidth;
    frame.mH = image->mHeight;
    frame.mImage = std::move(image);
    mFrames.push_back(frame);
}

void FrameAnimation::useAllFrames() {
    layout(0);
    setRange(0, -1);
}

const AnimationFrame* FrameAnimation::frameAt(int position) const {
    if (position < 0 || position >= getLength()) return nullptr;
    const int index = mSequence[static_cast<std::size_t>(position)];
    // The index needs its own check, because parseFrameList() and addFrame() change mFrames
    // without touching mSequence.
    if (index < 0 || index >= static_cast<int>(mFrames.size())) return nullptr;
    return &mFrames[static_cast<std::size_t>(index)];
}

// --- hit tests ---------------------------------------------------------------------------------------------

bool FrameAnimation::hitTest(int x, int y, bool checkAlpha, int alphaThreshold) {
    const AnimationFrame* frame = currentFrame();
    if (frame == nullptr) return false;
    // From here on the point is relative to the frame's own corner, since frames may be shifted
    // against the reference.
    x -= frame->mOffsetX;
    y -= frame->mOffsetY;
    if (x < 0 || y < 0 || x >= frame->mW || y >= frame->mH) return false;
    if (!checkAlpha) return true;
    return IsOpaqueAt(frame->mImage.get(), Kit::Rect(frame->mX, frame->mY, frame->mW, frame->mH),
                      Kit::Rect(x, y, 1, 1), true, alphaThreshold);
}

bool FrameAnimation::hitTestRect(int x, int y, int w, int h, bool checkAlpha, int alphaThreshold) {
    const AnimationFrame* frame = currentFrame();
    if (frame == nullptr) return false;
    return IsOpaqueAt(frame->mImage.get(), Kit::Rect(frame->mX, frame->mY, frame->mW, frame->mH),
                      Kit::Rect(x - frame->mOffsetX, y - frame->mOffsetY, w, h), checkAlpha, alphaThreshold);
}

// --- drawing
// -------------------------------------------------------------------------------------------------

void FrameAnimation::draw(Kit::Graphics* g, float x, float y) {
    drawBlended(g, DrawKind::Float, x, y, nullptr);
}

// The coordinates travel as float and are cut back to int in drawFrame(), which is exact up to
// 16777216.
void FrameAnimation::drawAt(Kit::Graphics* g, int x, int y) {
    drawBlended(g, DrawKind::Whole, static_cast<float>(x), static_cast<float>(y), nullptr);
}

void FrameAnimation::drawTransformed(Kit::Graphics* g, const Kit::Transform2D& transform) {
    drawBlended(g, DrawKind::Transformed, 0, 0, &transform);
}

void FrameAnimation::drawFrame(Kit::Graphics* g, const AnimationFrame& frame, DrawKind kind, float x, float y,
                               const Kit::Transform2D* transform) {
    const Kit::Rect source(frame.mX, frame.mY, frame.mW, frame.mH);
    switch (kind) {
    case DrawKind::Float:
        g->DrawImageF(frame.mImage.get(), x + static_cast<float>(frame.mOffsetX),
                      y + static_cast<float>(frame.mOffsetY), source);
        break;
    case DrawKind::Whole:
        g->DrawImage(frame.mImage.get(), static_cast<int>(x) + frame.mOffsetX,
                     static_cast<int>(y) + frame.mOffsetY, source);
        break;
    case DrawKind::Transformed: {
        Kit::Matrix3 shift;
        // The displacement goes into the matrix before the transform, so frames of different sizes
        // scale and turn around the reference frame's centre instead of their own.
        shift.Translate(frame.mDx, frame.mDy);
        Kit::Matrix3 matrix;
        Kit::Matrix3::Multiply(shift, transform->GetMatrix(), matrix);
        g->DrawImageMatrix(frame.mImage.get(), matrix, source, -0.5f, -0.5f);
        break;
    }
    }
}

// Draws the current frame alone when stopped, when the mode is outside 1 to 5, or when no frame
// follows. Otherwise the previous, current and next frames are laid over each other in that order.
void FrameAnimation::drawBlended(Kit::Graphics* g, DrawKind kind, float x, float y,
                                 const Kit::Transform2D* transform) {
    const AnimationFrame* current = currentFrame();
    if (current == nullptr) return;
    const int mode = getSmooth();
    const bool playing = (mFlags & kPlaying) != 0;
    int next = -1;
    if (playing && mode >= 1 && mode <= 5) {
        const int length = getLength();
        const bool backward = playingBackward();
        const int step = backward ? -1 : 1;
        next = mCurFrame + step;
        // Predicts the step update() will take at an end: ping-pong turns back, so position 3 of 4
        // is followed by 2, a loop wraps around, and a final end gives -1, which frameAt() turns
        // into null.
        if (next < 0 || next >= length) {
            if ((mFlags & kPingPong) != 0)
                next = ((mFlags & kLoop) == 0 && (mFlags & kPhase) != 0) ? -1 : mCurFrame - step;
            else if ((mFlags & kLoop) != 0)
                next = backward ? length - 1 : 0;
            else
                next = -1;
        }
    }
    const AnimationFrame* nextFrame = frameAt(next);
    if (nextFrame == nullptr) {
        drawFrame(g, *current, kind, x, y, transform);
        return;
    }
    // Share of the frame time passed since the last step. During a hold both times are 0, so the
    // fade waits at its start.
    const float t = (mElapsed - mLastFrameTime) / mFrameDelay;
    float currentFactor = 1, nextFactor = t;
    // Mode 1 brings the next frame in, then takes the current one out: t = 0.25 gives 1 and 0.5, t
    // = 0.75 gives 0.5 and 1. Mode 4 fades both evenly, and mode 5 overlaps the two fades between
    // 0.3 and 0.7.
    switch (mode) {
    case 1:
        if (t < 0.5f) {
            nextFactor = 2 * t;
        } else {
            currentFactor = 2 * (1 - t);
            nextFactor = 1;
        }
        break;
    case 4:
        currentFactor = 1 - t;
        break;
    case 5:
        currentFactor = t <= 0.3f ? 1 : 1 - (t - 0.3f) / 0.7f;
        nextFactor = t < 0.7f ? t / 0.7f : 1;
        break;
    default: // 2 and 3
        break;
    }
    // The fading colours are set on a second Graphics built from g, so the colour of g itself is
    // not replaced.
    Kit::Graphics blend(*g);
    blend.SetColorizeImages(true);
    const Kit::Color base = g->GetColor();
    // Scales the caller's alpha instead of replacing it: 200 at a factor of 0.5 is drawn with 100,
    // so a half-transparent animation stays so while blending.
    const auto withAlpha = [&](float factor) {
        Kit::Color c = base;
        c.mAlpha = static_cast<int>(factor * static_cast<float>(base.mAlpha));
        blend.SetColor(c);
    };
    if (const AnimationFrame* previous = mPrevFrame != -1 ? frameAt(mPrevFrame) : nullptr) {
        withAlpha(1 - nextFactor);
        drawFrame(&blend, *previous, kind, x, y, transform);
    }
    withAlpha(currentFactor);
    drawFrame(&blend, *current, kind, x, y, transform);
    withAlpha(nextFactor);
    drawFrame(&blend, *nextFrame, kind, x, y, transform);
}

} // namespace graphic
