#pragma once

// WidgetAnimationTemplate: slides widgets of the in-game interface in from a screen edge and
// out to it. Each slide runs one second on a cosine ease, (1 − cos πt) / 2, with coordinates
// truncated to whole pixels. A slide reversed before its end starts from where the widget stands
// and keeps the home position of the slide it replaces, so the widget turns back without a jump
// and still ends where it belongs.

#include "boards/board_app.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace boards {
// (cos(a0 + (a1 − a0) × min(t, 1)) − cos a0) / (cos a1 − cos a0); for (0, π): (1 − cos πt) / 2.
[[nodiscard]] inline float cosineEase(float t, float a0, float a1) {
    const float k = std::min(t, 1.0f);
    return (std::cos(a0 + (a1 - a0) * k) - std::cos(a0)) / (std::cos(a1) - std::cos(a0));
}
} // namespace boards

template <class WidgetType> class WidgetAnimationTemplate {
public:
    struct Slide {
        WidgetType* widget = nullptr;
        bool show = false;
        bool manage = false;
        int startX = 0, startY = 0;
        int targetX = 0, targetY = 0;
        int homeX = 0, homeY = 0;
        float elapsed = 0;
        float duration = 1.0f;
    };

    // The widget manager that managed slides add widgets to (not owned; may be null).
    void setManager(Kit::WidgetManager* manager) { mManager = manager; }
    [[nodiscard]] Kit::WidgetManager* manager() const { return mManager; }

    // Starts a slide of `widget`: in to its home position (show) or out past the left or right
    // screen edge. With `manage`, the widget joins the manager (in front) here and leaves it
    // when a slide out ends.
    void animate(WidgetType* widget, bool show, bool manage, bool fromRight) {
        Kit::WidgetManager* manager = mManager;
        if (widget == nullptr) return;
        bool reversed = false;
        int homeX = widget->mX;
        int homeY = widget->mY;
        for (auto it = mSlides.begin(); it != mSlides.end(); ++it) {
            if (it->widget != widget) continue;
            if (it->show == show) return;
            homeX = it->homeX;
            homeY = it->homeY;
            reversed = true;
            mSlides.erase(it);
            break;
        }
        if (manage && manager != nullptr) {
            if (!manager->HasWidget(widget)) manager->AddWidget(widget);
            manager->BringToFront(widget);
        }
        Slide slide;
        slide.widget = widget;
        slide.show = show;
        slide.manage = manage;
        slide.homeX = homeX;
        slide.homeY = homeY;
        const int offX = fromRight ? boards::screenWidth() : -widget->mWidth;
        const int offY = homeY;
        if (show) {
            // A reversed slide turns back from where the widget stands.
            slide.startX = reversed ? widget->mX : offX;
            slide.startY = reversed ? widget->mY : offY;
            slide.targetX = homeX;
            slide.targetY = homeY;
            widget->Move(slide.startX, slide.startY);
            widget->SetVisible(true);
        } else {
            slide.startX = reversed ? widget->mX : homeX;
            slide.startY = reversed ? widget->mY : homeY;
            slide.targetX = offX;
            slide.targetY = offY;
        }
        mSlides.push_back(slide);
    }

    void update(float seconds) {
        for (auto it = mSlides.begin(); it != mSlides.end();) {
            Slide& s = *it;
            s.elapsed += seconds;
            if (s.elapsed < s.duration) {
                const float k = boards::cosineEase(s.elapsed / s.duration, 0.0f, 3.14159265358979f);
                s.widget->Move(static_cast<int>(s.startX + (s.targetX - s.startX) * k),
                               static_cast<int>(s.startY + (s.targetY - s.startY) * k));
                ++it;
                continue;
            }
            if (s.show) {
                s.widget->Move(s.targetX, s.targetY);
            } else {
                if (s.manage && s.widget->mWidgetManager != nullptr)
                    s.widget->mWidgetManager->RemoveWidget(s.widget);
                s.widget->SetVisible(false);
                s.widget->Move(s.homeX, s.homeY);
            }
            it = mSlides.erase(it);
        }
    }

    // Every slide ends at once where it was going, as its last update would end it.
    void finishSlides() {
        for (Slide& s : mSlides)
            s.elapsed = s.duration;
        update(0.0f);
    }

    // Forgets the slides of a widget that is going away (no move, no removal).
    void forget(WidgetType* widget) {
        mSlides.remove_if([widget](const Slide& s) { return s.widget == widget; });
    }

    [[nodiscard]] const Slide* findSlide(const WidgetType* widget) const {
        for (const Slide& s : mSlides)
            if (s.widget == widget) return &s;
        return nullptr;
    }
    [[nodiscard]] const std::list<Slide>& slides() const { return mSlides; }

private:
    std::list<Slide> mSlides;
    Kit::WidgetManager* mManager = nullptr;
};
