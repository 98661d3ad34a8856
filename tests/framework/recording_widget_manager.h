/*
 * Stands in for the widget manager that an application drives. Calls are written down as counters,
 * values or strings for a test to read afterwards, while onUpdate, stayDirty and dirty let the
 * test steer what the application sees. The dirty flag ties the methods together: MarkAllDirty or
 * stayDirty raises it, both update methods report it, and DrawScreen reports and clears it. Input
 * and focus calls share one event list, so their relative order can be checked.
 */
#pragma once

// A widget tree stand-in for the application tests: it records what the application asked of
// it, and deletes the widgets handed to it for deferred deletion.

#include "framework/app/app_seams.h"
#include "framework/widgets/widget.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kit_test {

// A widget that reports its own deletion, for the deferred-deletion tests.
class ProbeWidget : public Kit::Widget {
public:
    // The list is borrowed, not owned, and the destructor writes to it, so it must outlive the
    // widget. With the default null nothing is reported.
    explicit ProbeWidget(std::vector<int>* deleted = nullptr, int id = 0) : mDeleted(deleted), mId(id) {}
    ~ProbeWidget() override {
        if (mDeleted != nullptr) mDeleted->push_back(mId);
    }

private:
    std::vector<int>* mDeleted;
    int mId;
};

class RecordingWidgetManager : public Kit::AppWidgetManager {
public:
    bool UpdateFrame() override {
        ++updates;
        // The hook runs before dirty is read, so a hook that calls MarkAllDirty makes this same
        // update return true.
        if (onUpdate) onUpdate();
        if (stayDirty) dirty = true;
        return dirty;
    }
    bool UpdateFrameF(float fraction) override {
        fractions.push_back(fraction);
        return dirty;
    }
    bool DrawScreen() override {
        ++draws;
        // The flag is copied before it is cleared: after one MarkAllDirty the first draw returns
        // true and the second false, though both are counted.
        const bool wasDirty = dirty;
        dirty = false;
        return wasDirty;
    }
    void MarkAllDirty() override {
        dirty = true;
        ++markAllDirty;
    }
    void SetDestImage(Kit::MemoryImage* image) override { destImages.push_back(image); }
    void SysColorChangedAll() override { ++sysColorPasses; }
    void SetScaledArea(int, int, int, int, int, int, int, int) override {}
    void WindowToLogical(int&, int&) const override {}
    void MouseMove(int x, int y) override { events.push_back("move " + Pos(x, y)); }
    void MouseDown(int x, int y, int clicks) override {
        events.push_back("down " + Pos(x, y) + " " + std::to_string(clicks));
    }
    void MouseUp(int x, int y, int clicks) override {
        events.push_back("up " + Pos(x, y) + " " + std::to_string(clicks));
    }
    void MouseExit() override { events.push_back("exit"); }
    void MouseWheel(int notches) override { events.push_back("wheel " + std::to_string(notches)); }
    void KeyDown(int key) override {
        // The table covers keys 0 to 254. Other codes leave it alone but are still logged as
        // events.
        if (key >= 0 && key < 255) keys[key] = true;
        events.push_back("keydown " + std::to_string(key));
    }
    void KeyUp(int key) override {
        if (key >= 0 && key < 255) keys[key] = false;
        events.push_back("keyup " + std::to_string(key));
    }
    void KeyChar(char ch) override { events.push_back(std::string("char ") + ch); }
    // The range test comes first, so an outside code gives false without indexing the array.
    bool IsKeyDown(int key) const override { return key >= 0 && key < 255 && keys[key]; }
    void ClearKeyStates() override { keys.fill(false); }
    int GetDownButtons() const override { return 0; }
    void ReleaseHeldButtons() override {}
    void GotFocus() override { events.push_back("gotfocus"); }
    void LostFocus() override { events.push_back("lostfocus"); }
    // Takes ownership and deletes at once, so the caller's pointer is dead on return.
    void DeleteWidget(Kit::Widget* widget) override { delete widget; }
    void StopUpdates() override { ++stops; }

    std::function<void()> onUpdate;
    bool stayDirty = false; // every update marks something dirty
    bool dirty = false;
    int updates = 0;
    int draws = 0;
    int stops = 0;
    int markAllDirty = 0;
    int sysColorPasses = 0;
    std::vector<Kit::MemoryImage*> destImages; // every image handed over, null when taken away
    std::vector<float> fractions;
    std::vector<std::string> events;
    std::array<bool, 255> keys{};

private:
    // MouseDown(3, 4, 2) is logged as "down 3,4 2".
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

} // namespace kit_test
