#pragma once

// What a player must always be able to see and reach, checked on the widget tree of a running
// game:
// - every tooltip, tutorial box and dialog that has come to rest lies on the 1024 × 768 screen,
//   and so does every button at rest that shows on it at all (a button parked wholly off the
//   screen is not shown);
// - a tooltip's box leaves the spot its arrow points at in view, and its arrow reaches that spot;
// - an arrow points at what its tip is about: a tutorial tip into the spotlight of its step, a
//   tip of the interface's tooltip holder at the control nearest its point (the caller's tip of
//   the phone included), never past it or away from it;
// - a character dialog's bubble, its skip button and its voice panel leave the in-game
//   interface's controls (the widgets that show a tooltip of their own: phone, buttons, tabs)
//   uncovered;
// - a character dialog's tail points at the figure of the character who speaks;
// - a tutorial's tip box leaves the tutorial's skip button and the interface's controls outside
//   its step's spotlight uncovered, and a spotlight lights a control whole or not at all.
// Widgets in motion (sliding in, growing, fading) are judged once they have stood still for half a
// second of game time, so an animation that starts off the screen is not a fault; one that ends
// there is.

#include "boards/base_board.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/tooltip_widgets.h"
#include "boards/tooltiped_object.h"
#include "effects/four_state_button.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/tb_app.h"
#include "story/dialogs/character.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_frame_diag.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/dialogs/dialog_sound_control.h"
#include "story/tutorial/tutorial_sequence.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace tbapp_test {

class ScreenCheck {
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    // Updates a widget must keep its place before it is judged.
    static constexpr int kRestUpdates = 50;
    // How far from its spot (in pixels) a tooltip arrow's picture may end: the placements put
    // the tip a few pixels short of the anchor or past it.
    static constexpr int kArrowReach = 12;
    // How far from the speaking figure's picture a dialog tail's point may lie.
    static constexpr int kTailReach = 24;
    // How far from what it points at an arrow's point may lie, and how deep into it (along the
    // arrow's direction) that thing must reach beyond the point: an arrow whose point stands
    // inside a spot near its edge, turned outward, points away from it.
    static constexpr int kPointReach = 40;
    static constexpr int kPointDepth = 16;

    // Looks at the tree once (call it once per update); the faults found at this look, each
    // reported once per widget and place.
    std::vector<std::string> look(TbApp& app) {
        std::vector<std::string> faults;
        std::map<const Kit::Widget*, Seen> seen;
        mControls.clear();
        mDialogBoxes.clear();
        mHolderControls.clear();
        mTutorials.clear();
        mPointsAt.clear();
        mTutorialSkips.clear();
        mTutorialFrames.clear();
        if (Kit::WidgetManager* tree = app.GetWidgetManager()) {
            for (Kit::Widget* widget : tree->mWidgets)
                collect(widget, true);
            collectTargets(app);
            for (Kit::Widget* widget : tree->mWidgets)
                visit(widget, seen, faults);
        }
        mSeen = std::move(seen);
        for (std::string& fault : mSpotFaults)
            faults.push_back(std::move(fault));
        mSpotFaults.clear();
        lookAtTheSpeaker(app, faults);
        lookAtTheMagicWindow(app, faults);
        return faults;
    }

private:
    struct Seen {
        Kit::Rect rect;
        int updates = 0;
        bool reported = false;
    };

    static bool onScreen(const Kit::Rect& r) {
        return r.mX >= 0 && r.mY >= 0 && r.mX + r.mWidth <= kScreenWidth && r.mY + r.mHeight <= kScreenHeight;
    }
    static bool contains(const Kit::Rect& r, int x, int y) {
        return x > r.mX && y > r.mY && x < r.mX + r.mWidth && y < r.mY + r.mHeight;
    }
    static bool overlap(const Kit::Rect& a, const Kit::Rect& b) {
        return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
               b.mY < a.mY + a.mHeight;
    }
    static bool inside(const Kit::Rect& inner, const Kit::Rect& outer) {
        return inner.mX >= outer.mX && inner.mY >= outer.mY &&
               inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
               inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
    }
    static Kit::Rect grown(const Kit::Rect& r, int by) {
        return Kit::Rect(r.mX - by, r.mY - by, r.mWidth + 2 * by, r.mHeight + 2 * by);
    }
    static Kit::Rect screenRect(Kit::Widget& widget) {
        const Kit::Point at = widget.GetAbsPos();
        return Kit::Rect(at.mX, at.mY, widget.mWidth, widget.mHeight);
    }
    // The arrow's direction: "left" places the box left of the point and points right, and so on.
    static Kit::Point direction(const ToolTipArrowWidget& arrow) {
        if (arrow.mVertical) return arrow.mMirrored ? Kit::Point(0, -1) : Kit::Point(0, 1);
        return arrow.mMirrored ? Kit::Point(-1, 0) : Kit::Point(1, 0);
    }
    // The arrow's point lies within reach of the target and the target reaches deep enough ahead
    // of it (or as deep as it is, for a thin target).
    static bool pointsAt(const ToolTipArrowWidget& arrow, const Kit::Rect& target) {
        const int x = arrow.mAnchorX;
        const int y = arrow.mAnchorY;
        const int dx = std::max({target.mX - x, 0, x - (target.mX + target.mWidth)});
        const int dy = std::max({target.mY - y, 0, y - (target.mY + target.mHeight)});
        if (dx * dx + dy * dy > kPointReach * kPointReach) return false;
        const Kit::Point d = direction(arrow);
        const int ahead = d.mX > 0   ? target.mX + target.mWidth - x
                          : d.mX < 0 ? x - target.mX
                          : d.mY > 0 ? target.mY + target.mHeight - y
                                     : y - target.mY;
        const int extent = d.mX != 0 ? target.mWidth : target.mHeight;
        return ahead >= std::min(kPointDepth, extent / 2);
    }
    static std::string describe(const Kit::Widget& widget, const Kit::Rect& r) {
        std::ostringstream out;
        out << typeid(widget).name() << " at (" << r.mX << ", " << r.mY << ") " << r.mWidth << " x "
            << r.mHeight;
        return out.str();
    }

    // A box the player reads or a button the player presses: a tooltip's frame or arrow, a
    // tutorial box, a dialog, a button.
    static bool judged(const Kit::Widget& widget) {
        return dynamic_cast<const ToolTipFrameDialog*>(&widget) != nullptr ||
               dynamic_cast<const ToolTipArrowWidget*>(&widget) != nullptr ||
               dynamic_cast<const Kit::Dialog*>(&widget) != nullptr ||
               dynamic_cast<const Kit::ButtonWidget*>(&widget) != nullptr;
    }
    // A control of the in-game interface: a widget with a tooltip of its own.
    static bool control(Kit::Widget& widget) {
        const auto* tooltiped = dynamic_cast<const TooltipedObject*>(&widget);
        return tooltiped != nullptr && tooltiped->mEnabled && !tooltiped->mText.empty();
    }

    // The visible controls and the character dialogs' boxes (bubbles, the skip button, the
    // voice panel) of the tree.
    void collect(Kit::Widget* widget, bool visible) {
        if (widget == nullptr) return;
        visible = visible && widget->mVisible;
        if (!visible) return;
        if (widget->mWidth > 0 && widget->mHeight > 0) {
            if (control(*widget)) mControls.push_back(widget);
            if (const auto* tooltiped = dynamic_cast<const TooltipedObject*>(widget);
                tooltiped != nullptr && tooltiped->mHolder != nullptr && !tooltiped->mText.empty())
                mHolderControls[tooltiped->mHolder].push_back(widget);
            if (auto* tutorial = dynamic_cast<TutorialSequence*>(widget)) mTutorials.insert(tutorial);
            if (dynamic_cast<DialogFrameDiag*>(widget) != nullptr ||
                dynamic_cast<DialogSoundControl*>(widget) != nullptr)
                mDialogBoxes.insert(widget);
            if (auto* sequence = dynamic_cast<DialogSequence*>(widget))
                if (Kit::Widget* skip = sequence->skipButton()) mDialogBoxes.insert(skip);
        }
        for (Kit::Widget* child : widget->mWidgets)
            collect(child, visible);
    }

    // What each arrow shown should point at: the spotlight of a running tutorial's step for its
    // tips; for the tips of a holder that controls show their tooltips through, the control with
    // that holder nearest the arrow's point.
    void collectTargets(TbApp& app) {
        if (auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget()))
            for (TutorialSequenceInterface* sequence : {board->tutorial(), board->help()})
                if (auto* player = dynamic_cast<TutorialSequence*>(sequence);
                    player != nullptr && player->mParent != nullptr)
                    mTutorials.insert(player);
        for (TutorialSequence* player : mTutorials) {
            if (FourStateButton* skip = player->skipButton();
                skip != nullptr && skip->mParent != nullptr && skip->mVisible &&
                std::find(mTutorialSkips.begin(), mTutorialSkips.end(), skip) == mTutorialSkips.end())
                mTutorialSkips.push_back(skip);
            const auto& groups = player->groups(player->currentSequence());
            const int group = player->currentGroup();
            if (group < 0 || group >= static_cast<int>(groups.size())) continue;
            Kit::Rect spot = groups[static_cast<std::size_t>(group)]->spot;
            const bool lit = spot.mWidth > 0 && spot.mHeight > 0;
            const Kit::Point origin = player->GetAbsPos();
            spot.mX += origin.mX;
            spot.mY += origin.mY;
            for (const ToolTipRequest& tip : player->holder().tips())
                if (tip.frame != nullptr) mTutorialFrames[tip.frame] = lit ? spot : Kit::Rect();
            // A step without a spot lights nothing: there is nothing its tip must point into.
            if (!lit) continue;
            for (const ToolTipRequest& tip : player->holder().tips())
                if (tip.arrow != nullptr) mPointsAt[tip.arrow] = spot;
            // The spotlight's edge runs through a control: half of it lit, half in the shade.
            for (Kit::Widget* control : mControls) {
                const Kit::Rect at = screenRect(*control);
                if (!overlap(spot, at) || inside(at, spot)) continue;
                std::ostringstream out;
                out << "the spotlight at (" << spot.mX << ", " << spot.mY << ") " << spot.mWidth << " x "
                    << spot.mHeight << " lights part of " << describe(*control, at);
                if (mSpotReported.insert(out.str()).second) mSpotFaults.push_back(out.str());
            }
        }
        for (const auto& [holder, controls] : mHolderControls)
            for (const ToolTipRequest& tip : holder->tips()) {
                auto* arrow = dynamic_cast<ToolTipArrowWidget*>(tip.arrow);
                if (arrow == nullptr) continue;
                std::optional<Kit::Rect> nearest;
                long best = 0;
                for (Kit::Widget* control : controls) {
                    const Kit::Rect at = screenRect(*control);
                    const long dx =
                        std::max({at.mX - arrow->mAnchorX, 0, arrow->mAnchorX - (at.mX + at.mWidth)});
                    const long dy =
                        std::max({at.mY - arrow->mAnchorY, 0, arrow->mAnchorY - (at.mY + at.mHeight)});
                    if (!nearest || dx * dx + dy * dy < best) {
                        nearest = at;
                        best = dx * dx + dy * dy;
                    }
                }
                if (nearest) mPointsAt[arrow] = *nearest;
            }
    }

    std::string faultOf(Kit::Widget& widget, const Kit::Rect& rect) {
        const bool button = dynamic_cast<const Kit::ButtonWidget*>(&widget) != nullptr;
        if (!onScreen(rect) && (!button || overlap(rect, Kit::Rect(0, 0, kScreenWidth, kScreenHeight))))
            return describe(widget, rect) + " leaves the screen";
        if (const auto* frame = dynamic_cast<const ToolTipFrameDialog*>(&widget);
            frame != nullptr && contains(rect, frame->mAnchorX, frame->mAnchorY))
            return describe(widget, rect) + " covers the spot its arrow points at";
        if (const auto* arrow = dynamic_cast<const ToolTipArrowWidget*>(&widget);
            arrow != nullptr && !contains(grown(rect, kArrowReach), arrow->mAnchorX, arrow->mAnchorY)) {
            std::ostringstream out;
            out << describe(widget, rect) << " does not reach the spot it points at (" << arrow->mAnchorX
                << ", " << arrow->mAnchorY << ")";
            return out.str();
        }
        if (const auto* arrow = dynamic_cast<const ToolTipArrowWidget*>(&widget); arrow != nullptr) {
            if (const auto target = mPointsAt.find(arrow);
                target != mPointsAt.end() && !pointsAt(*arrow, target->second)) {
                const Kit::Rect& t = target->second;
                std::ostringstream out;
                out << describe(widget, rect) << ", placed \""
                    << placementWord(arrow->mMirrored, arrow->mVertical) << "\", points at ("
                    << arrow->mAnchorX << ", " << arrow->mAnchorY << "), away from its spot at (" << t.mX
                    << ", " << t.mY << ") " << t.mWidth << " x " << t.mHeight;
                return out.str();
            }
        }
        if (const auto tip = mTutorialFrames.find(&widget); tip != mTutorialFrames.end()) {
            for (Kit::Widget* skip : mTutorialSkips) {
                const Kit::Rect at = screenRect(*skip);
                if (overlap(rect, at))
                    return describe(widget, rect) + " lies under the tutorial's skip button";
            }
            // What the step lights is what the tip is about; a control outside it stays readable.
            for (Kit::Widget* other : mControls) {
                const Kit::Rect at = screenRect(*other);
                if (overlap(rect, at) && !inside(at, tip->second))
                    return describe(widget, rect) + " covers " + describe(*other, at);
            }
        }
        if (mDialogBoxes.count(&widget) != 0)
            for (Kit::Widget* other : mControls) {
                const Kit::Rect at = screenRect(*other);
                if (overlap(rect, at)) return describe(widget, rect) + " covers " + describe(*other, at);
            }
        return {};
    }

    void visit(Kit::Widget* widget, std::map<const Kit::Widget*, Seen>& seen,
               std::vector<std::string>& faults) {
        if (widget == nullptr || !widget->mVisible) return;
        if ((judged(*widget) || mDialogBoxes.count(widget) != 0) && widget->mWidth > 0 &&
            widget->mHeight > 0) {
            const Kit::Rect rect = screenRect(*widget);
            Seen now{rect, 1, false};
            if (auto before = mSeen.find(widget); before != mSeen.end() && before->second.rect == rect) {
                now.updates = before->second.updates + 1;
                now.reported = before->second.reported;
            }
            if (now.updates >= kRestUpdates && !now.reported) {
                const std::string fault = faultOf(*widget, rect);
                if (!fault.empty()) {
                    faults.push_back(fault);
                    now.reported = true;
                }
            }
            seen[widget] = now;
        }
        for (Kit::Widget* child : widget->mWidgets)
            visit(child, seen, faults);
    }

    // The current line's tail and the figure of its speaker, once per line: the spot the tail
    // points at lies on the figure's picture (a still figure standing at home).
    void lookAtTheSpeaker(TbApp& app, std::vector<std::string>& faults) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
        if (player == nullptr || player->mParent == nullptr || player->bubbles().empty() ||
            player->cast() == nullptr)
            return;
        const DialogLine* line = player->currentLine();
        if (line == nullptr || mSpokenLines.count(line->mText) != 0) return;
        auto* figure = dynamic_cast<Character*>(player->cast()->getCharacter(line->mSpeaker));
        if (figure == nullptr || figure->picture() == nullptr || !figure->isAtHome()) return;
        mSpokenLines.insert(line->mText);
        const int width = static_cast<int>(figure->picture()->getWidth());
        const int height = static_cast<int>(figure->picture()->getHeight());
        const Kit::Rect picture(static_cast<int>(std::lround(figure->mHomePoint.x)) - width / 2,
                                static_cast<int>(std::lround(figure->mHomePoint.y)) - height / 2, width,
                                height);
        if (contains(grown(picture, kTailReach), line->mAnchorX, line->mAnchorY)) return;
        std::ostringstream out;
        out << "the dialog tail of \"" << line->mText << "\" points at (" << line->mAnchorX << ", "
            << line->mAnchorY << "), away from its speaker at (" << picture.mX << ", " << picture.mY << ") "
            << picture.mWidth << " x " << picture.mHeight;
        faults.push_back(out.str());
    }

    // A dialog's magic window stands clear of its bubbles: under a bubble it shows through the
    // bubble's edges and its see-through face. Once per dialog.
    void lookAtTheMagicWindow(TbApp& app, std::vector<std::string>& faults) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
        if (player == nullptr || player->mParent == nullptr || player->magicWindow() == nullptr) return;
        const std::string dialog = player->dialogName(player->currentDialog());
        if (mMagicLooked.count(dialog) != 0) return;
        // Its largest pulse.
        graphic::Graphic* magic = player->magicWindow();
        const Kit::Rect now = magic->getScreenRect();
        const DialogEntry& entry = player->entry(player->currentDialog());
        const float scale =
            magic->mXScale > 0 ? std::max(entry.mMaxScale, entry.mMinScale) / magic->mXScale : 1.0f;
        const int w = static_cast<int>(std::lround(static_cast<float>(now.mWidth) * scale));
        const int h = static_cast<int>(std::lround(static_cast<float>(now.mHeight) * scale));
        const Kit::Rect largest(now.mX + now.mWidth / 2 - w / 2, now.mY + now.mHeight / 2 - h / 2, w, h);
        for (const auto& bubble : player->bubbles()) {
            if (bubble == nullptr || bubble->mParent == nullptr || !bubble->mVisible) continue;
            const Kit::Rect box = screenRect(*bubble);
            if (!overlap(box, largest)) continue;
            mMagicLooked.insert(dialog);
            std::ostringstream out;
            out << "the magic window of \"" << dialog << "\" at (" << largest.mX << ", " << largest.mY << ") "
                << largest.mWidth << " x " << largest.mHeight << " lies under " << describe(*bubble, box);
            faults.push_back(out.str());
            return;
        }
    }

    std::map<const Kit::Widget*, Seen> mSeen;
    std::set<std::string> mMagicLooked;
    std::vector<Kit::Widget*> mControls;
    std::set<const Kit::Widget*> mDialogBoxes;
    std::map<const tb::C2ToolTipHolder*, std::vector<Kit::Widget*>> mHolderControls;
    std::set<TutorialSequence*> mTutorials;
    std::map<const Kit::Widget*, Kit::Rect> mPointsAt;
    std::set<std::string> mSpokenLines;
    // The skip buttons of the tutorials showing, and the tutorials' tip boxes with their step's
    // spot (empty for a step that lights nothing).
    std::vector<Kit::Widget*> mTutorialSkips;
    std::map<const Kit::Widget*, Kit::Rect> mTutorialFrames;
    std::vector<std::string> mSpotFaults;
    std::set<std::string> mSpotReported;
};

} // namespace tbapp_test
