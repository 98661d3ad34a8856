#pragma once

// ispy::SpecLayer: the base of the specialised layers (journal, credits, mini-game layers,
// buttons, ropes). It is loaded by loadInLevel instead of the layer loader, never answers a
// point hit test and has no image. Also the hint request record that objects and mini-game
// layers answer.

#include "scene/layer.h"

#include "base/geometry.h"

#include "game/vectors.h"

#include <string>
#include <vector>

namespace ispy {

class Level;
class Object;

// A request of the scene's hint system. Kinds: 32 shows the object itself (with the value
// 25000), 2 shows the text.
struct HintRequest {
    static constexpr int kShowObject = 32;
    static constexpr int kShowText = 2;

    int mKind = 0;
    Object* mObject = nullptr;
    int mValue = 0;
    // The record's further integer: 0 in a new record. A mini-game layer answers only a
    // request whose further integer is 0 or more.
    int mExtra = 0;
    std::string mText;
    // Points a mini-game layer's answer shows (tile centres, say), in scene coordinates; empty
    // in a new record.
    std::vector<Vec2f> mPoints;
};

class SpecLayer : public Layer {
public:
    explicit SpecLayer(const std::string& name = std::string());

    [[nodiscard]] bool hitTest(int x, int y) override { return false; }
    [[nodiscard]] ImagePtr getImage() override { return {}; }

    // Name = "name"; true.
    virtual bool loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset);
    // A mini-game layer reports that its game has ended, or ended in failure.
    [[nodiscard]] virtual bool isFinished() { return false; }
    [[nodiscard]] virtual bool isFailed() { return false; }
    // Hooks of the mini-game layers; false here.
    virtual bool specHook1() { return false; }
    virtual bool specHook2() { return false; }
    virtual bool specHook3() { return false; }
    // A mini-game layer answers a hint request; false here.
    virtual bool getHint(HintRequest& request) { return false; }
    // A mini-game layer reports that its game is in progress; here: Visible.
    [[nodiscard]] virtual bool isRunning() { return Visible; }
};

} // namespace ispy
