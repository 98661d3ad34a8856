#pragma once

// A scene interface for tests: records every call as one line of text in order and answers
// from fields the test sets. Showing a sublocation makes it the open one; hiding the open one
// leaves none open.

#include "scene/scene_interface.h"

#include <set>
#include <string>
#include <vector>

namespace ispy {

class RecordingSceneInterface : public SceneInterface {
public:
    [[nodiscard]] Level* getCurrentLevel() const override { return mLevel; }
    void setCurrentLevel(Level* level) override { mLevel = level; }
    void setSublocationShown(SubLocationBase* sublocation, bool shown) override;
    void taskObjectFound(const std::string& task, Object* object) override;
    [[nodiscard]] Object* findObject(const std::string& name) const override;
    bool findObject(Object* object) override;
    void showMessage(Object* object, const std::string& message, const std::string& sound) override;
    void showMessage(Object* object, const std::string& message) override;
    void addToInventory(Object* object) override;
    void itemRemoved(Object* object) override;
    void callFunction(const std::string& name, Object* object, const std::string& params) override;
    [[nodiscard]] std::string currentSublocation() const override { return mSublocation; }
    [[nodiscard]] bool isHoverTracking() const override { return mHoverUpdates; }
    void setHoverTracking(bool enabled) override;
    void setHoverTrackingTime(float seconds) override;
    void setSpotActive(bool active) override { record(active ? "setSpotActive 1" : "setSpotActive 0"); }
    void dropHeldItem() override { record("dropHeldItem"); }
    [[nodiscard]] bool hasItem(const std::string& name) const override { return mItems.count(name) != 0; }
    [[nodiscard]] Object* findItem(const std::string& name) const override;
    [[nodiscard]] SublocationHandler* getSublocationHandler() const override { return mHandler; }

    void record(const std::string& line) const { mCalls.push_back(line); }
    // The name of the object, or "(none)".
    [[nodiscard]] static std::string nameOf(const Object* object);

    Level* mLevel = nullptr;
    std::set<std::string> mItems;
    std::string mSublocation;
    bool mHoverUpdates = true;
    SublocationHandler* mHandler = nullptr;
    mutable std::vector<std::string> mCalls;
};

} // namespace ispy
