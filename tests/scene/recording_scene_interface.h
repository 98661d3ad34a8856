#pragma once

// A scene interface for tests: records every call as one line of text in order and answers
// from fields the test sets.

#include "scene/scene_interface.h"

#include <set>
#include <string>
#include <vector>

namespace ispy {

class RecordingSceneInterface : public SceneInterface {
public:
    [[nodiscard]] Level* getCurrentLevel() const override { return mLevel; }
    void setCurrentLevel(Level* level) override { mLevel = level; }
    void setSublocationShown(const std::string& name, bool shown) override {
        record("setSublocationShown " + name + (shown ? " 1" : " 0"));
    }
    void taskObjectFound(Object* object) override;
    [[nodiscard]] Object* findObject(const std::string& name) const override;
    void showMessage(Object* object, const std::string& message, const std::string& sound) override;
    void showMessage(const std::string& message) override { record("showMessage " + message); }
    void addToInventory(const std::string& name) override {
        mItems.insert(name);
        record("addToInventory " + name);
    }
    void removeFromInventory(const std::string& name) override {
        mItems.erase(name);
        record("removeFromInventory " + name);
    }
    bool callFunction(const std::string& name) override {
        record("callFunction " + name);
        return mCallFunctionResult;
    }
    [[nodiscard]] std::string currentSublocation() const override { return mSublocation; }
    void setHoverUpdates(bool enabled, float timeout) override;
    void setSpotActive(const std::string& name, bool active) override {
        record("setSpotActive " + name + (active ? " 1" : " 0"));
    }
    void dropHeldItem() override { record("dropHeldItem"); }
    [[nodiscard]] bool hasItem(const std::string& name) const override { return mItems.count(name) != 0; }
    [[nodiscard]] Object* findItem(const std::string& name) const override;

    void record(const std::string& line) const { mCalls.push_back(line); }

    Level* mLevel = nullptr;
    std::set<std::string> mItems;
    std::string mSublocation;
    bool mCallFunctionResult = true;
    mutable std::vector<std::string> mCalls;
};

} // namespace ispy
