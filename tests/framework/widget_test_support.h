/*
 * Each event that reaches a LogWidget becomes one line in a log shared by the fixture's widgets,
 * so the order of lines is the order of delivery across widgets. A test builds its tree with
 * Named, drives the manager, and compares what TakeLog hands over. The fixture owns the widgets
 * while the tree only links them, so the tree is emptied before they are destroyed.
 */
#pragma once

// A widget manager without an application, and widgets that log what reaches them, for the
// widget tree's tests.

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit_test {

using EventLog = std::vector<std::string>;

// Logs its events as "<name> <event> [args]".
class LogWidget : public Kit::Widget {
public:
    // The log is borrowed and must outlive the widget; a null log silences it.
    LogWidget(std::string name, EventLog* log) : mName(std::move(name)), mLog(log) {}

    void Update() override {
        Widget::Update();
        Log("update");
        // The hook runs last, so a widget that removes itself here has already logged its update.
        if (onUpdate) onUpdate();
    }
    void UpdateF(float) override { Log("updatef"); }
    void Draw(Kit::Graphics*) override { Log("draw"); }
    void MouseEnter() override { Log("enter"); }
    void MouseLeave() override { Log("leave"); }
    void MouseMove(int x, int y) override { Log("move", x, y); }
    using Widget::MouseDown;
    using Widget::MouseUp;
    // Button and clicks arrive decoded from the signed count: -2 is logged as button 1, clicks 2.
    void MouseDown(int x, int y, int button, int clicks) override { Log("down", x, y, button, clicks); }
    void MouseUp(int x, int y, int button, int clicks) override { Log("up", x, y, button, clicks); }
    // The separate name tells the plain release from the decoded one.
    void MouseUp(int x, int y) override { Log("up2", x, y); }
    void MouseDrag(int x, int y) override { Log("drag", x, y); }
    void MouseWheel(int delta) override { Log("wheel", delta); }
    void KeyDown(int key) override {
        // Logged before the base handler, so anything that sets off appears after the key.
        Log("keydown", key);
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Log("keyup", key); }
    // The character is logged as its number: x gives 120.
    void KeyChar(char ch) override { Log("char", ch); }
    void GotFocus() override {
        Widget::GotFocus();
        Log("gotfocus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        Log("lostfocus");
    }
    bool IsPointVisible(int x, int y) override { return !transparent; }

    std::function<void()> onUpdate;
    bool transparent = false;

private:
    // Arguments are appended in order, each after a space, as in "a down 10 20 1 1".
    template <class... Args> void Log(const char* what, Args... args) {
        if (mLog == nullptr) return;
        std::string line = mName;
        line += ' ';
        line += what;
        ((line += ' ', line += std::to_string(args)), ...);
        mLog->push_back(line);
    }

    std::string mName;
    EventLog* mLog;
};

// A manager on an 800 × 600 logical screen, with helpers that make and place widgets.
class WidgetManagerTest : public ::testing::Test {
protected:
    // Equal window and logical areas make test coordinates map one to one.
    WidgetManagerTest() { manager.SetScaledArea(0, 0, 800, 600, 0, 0, 800, 600); }
    // Removal can still send events such as a leave, which is fine here because the log and
    // widgets are alive until this body ends.
    ~WidgetManagerTest() override { manager.RemoveAllWidgets(false, true); }

    // A logging widget at (x, y, w, h) with the z-order, added to the parent (the manager by
    // default) unless `add` is false.
    LogWidget* Named(const std::string& name, int x, int y, int w, int h,
                     Kit::WidgetContainer* parent = nullptr, int zOrder = 0, bool add = true) {
        widgets.push_back(std::make_unique<LogWidget>(name, &log));
        names.push_back(name);
        LogWidget* widget = widgets.back().get();
        widget->Resize(x, y, w, h);
        widget->mZOrder = zOrder;
        // Adding comes last because the container sorts by z-order on insertion; a later change of
        // mZOrder alone moves nothing.
        if (add) (parent != nullptr ? parent : &manager)->AddWidget(widget);
        return widget;
    }
    // Also gives "null" for a widget that Named did not make.
    std::string NameOf(const Kit::Widget* w) const {
        for (std::size_t i = 0; i < widgets.size(); ++i)
            if (widgets[i].get() == w) return names[i];
        return "null";
    }
    // Names of the container's children, back to front.
    std::vector<std::string> Order(const Kit::WidgetContainer& container) const {
        std::vector<std::string> result;
        for (const Kit::Widget* w : container.mWidgets)
            result.push_back(NameOf(w));
        return result;
    }
    void ClearDirty() {
        manager.mDirty = false;
        for (const auto& w : widgets)
            w->mDirty = false;
    }
    std::vector<std::string> Dirty() const {
        std::vector<std::string> result;
        // Names come out in creation order, not z-order.
        for (std::size_t i = 0; i < widgets.size(); ++i)
            if (widgets[i]->mDirty) result.push_back(names[i]);
        return result;
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> taken;
        // The swap empties the log, so the next call returns only newer events.
        taken.swap(log);
        return taken;
    }

    // Declared first and so destroyed last, after the widgets.
    Kit::WidgetManager manager{nullptr};
    EventLog log;
    std::vector<std::unique_ptr<LogWidget>> widgets;
    // Runs parallel to widgets: the same index is the same widget.
    std::vector<std::string> names;
};

} // namespace kit_test
