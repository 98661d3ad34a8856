#pragma once

// What a player must always be able to see and reach, checked on the widget tree of a running
// game:
// - every tooltip, tutorial box and dialog that has come to rest lies on the 1024 × 768 screen,
//   and so does every button at rest that shows on it at all (a button parked wholly off the
//   screen is not shown);
// - a tooltip's box leaves the spot its arrow points at in view, and its arrow reaches that spot;
// - a character dialog's bubble, its skip button and its voice panel leave the in-game
//   interface's controls (the widgets that show a tooltip of their own: phone, buttons, tabs)
//   uncovered;
// - a character dialog's tail points at the figure of the character who speaks.
// Widgets in motion (sliding in, growing, fading) are judged once they have stood still for half a
// second of game time, so an animation that starts off the screen is not a fault; one that ends
// there is.

#include "boards/base_board.h"
#include "boards/tooltip_widgets.h"
#include "boards/tooltiped_object.h"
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

#include <cmath>
#include <map>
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

    // Looks at the tree once (call it once per update); the faults found at this look, each
    // reported once per widget and place.
    std::vector<std::string> look(TbApp& app) {
        std::vector<std::string> faults;
        std::map<const Kit::Widget*, Seen> seen;
        mControls.clear();
        mDialogBoxes.clear();
        if (Kit::WidgetManager* tree = app.GetWidgetManager()) {
            for (Kit::Widget* widget : tree->mWidgets)
                collect(widget, true);
            for (Kit::Widget* widget : tree->mWidgets)
                visit(widget, seen, faults);
        }
        mSeen = std::move(seen);
        lookAtTheSpeaker(app, faults);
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
        return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
    }
    static Kit::Rect grown(const Kit::Rect& r, int by) {
        return Kit::Rect(r.mX - by, r.mY - by, r.mWidth + 2 * by, r.mHeight + 2 * by);
    }
    static Kit::Rect screenRect(Kit::Widget& widget) {
        const Kit::Point at = widget.GetAbsPos();
        return Kit::Rect(at.mX, at.mY, widget.mWidth, widget.mHeight);
    }
    static std::string describe(const Kit::Widget& widget, const Kit::Rect& r) {
        std::ostringstream out;
        out << typeid(widget).name() << " at (" << r.mX << ", " << r.mY << ") " << r.mWidth << " x " << r.mHeight;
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
            if (dynamic_cast<DialogFrameDiag*>(widget) != nullptr || dynamic_cast<DialogSoundControl*>(widget) != nullptr)
                mDialogBoxes.insert(widget);
            if (auto* sequence = dynamic_cast<DialogSequence*>(widget))
                if (Kit::Widget* skip = sequence->skipButton()) mDialogBoxes.insert(skip);
        }
        for (Kit::Widget* child : widget->mWidgets)
            collect(child, visible);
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
            out << describe(widget, rect) << " does not reach the spot it points at (" << arrow->mAnchorX << ", "
                << arrow->mAnchorY << ")";
            return out.str();
        }
        if (mDialogBoxes.count(&widget) != 0)
            for (Kit::Widget* other : mControls) {
                const Kit::Rect at = screenRect(*other);
                if (overlap(rect, at)) return describe(widget, rect) + " covers " + describe(*other, at);
            }
        return {};
    }

    void visit(Kit::Widget* widget, std::map<const Kit::Widget*, Seen>& seen, std::vector<std::string>& faults) {
        if (widget == nullptr || !widget->mVisible) return;
        if ((judged(*widget) || mDialogBoxes.count(widget) != 0) && widget->mWidth > 0 && widget->mHeight > 0) {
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
        if (player == nullptr || player->mParent == nullptr || player->bubbles().empty() || player->cast() == nullptr)
            return;
        const DialogLine* line = player->currentLine();
        if (line == nullptr || mSpokenLines.count(line->mText) != 0) return;
        auto* figure = dynamic_cast<Character*>(player->cast()->getCharacter(line->mSpeaker));
        if (figure == nullptr || figure->picture() == nullptr || !figure->isAtHome()) return;
        mSpokenLines.insert(line->mText);
        const int width = static_cast<int>(figure->picture()->getWidth());
        const int height = static_cast<int>(figure->picture()->getHeight());
        const Kit::Rect picture(static_cast<int>(std::lround(figure->mHomePoint.x)) - width / 2,
                                static_cast<int>(std::lround(figure->mHomePoint.y)) - height / 2, width, height);
        if (contains(grown(picture, kTailReach), line->mAnchorX, line->mAnchorY)) return;
        std::ostringstream out;
        out << "the dialog tail of \"" << line->mText << "\" points at (" << line->mAnchorX << ", " << line->mAnchorY
            << "), away from its speaker at (" << picture.mX << ", " << picture.mY << ") " << picture.mWidth << " x "
            << picture.mHeight;
        faults.push_back(out.str());
    }

    std::map<const Kit::Widget*, Seen> mSeen;
    std::vector<Kit::Widget*> mControls;
    std::set<const Kit::Widget*> mDialogBoxes;
    std::set<std::string> mSpokenLines;
};

} // namespace tbapp_test
