#pragma once

// JigSawLayer: a jigsaw played inside a hidden-object scene, as a special layer (class key
// "jigsaw") that is also the jigsaw engine. Each piece is shown by a layer of the level (and an
// optional shadow layer) that the jigsaw takes out of the level and draws itself, group by
// group; fixed pieces may instead be drawn as part of another layer of the level ("Appearance"
// "fixed"). The scene interface hands the layer its mouse events; a "minigame_handler" object
// naming the layer asks it each frame whether it has finished.
//
// Four exchangeable effects, chosen by class key, show a fixed piece, a connection, a hint and
// the completion: JigSawVisualEffect (and its particle kind JigSawParticleEffect,
// "jigsaw_fx_particle"), JigSawHintEffect ("jigsaw_hint") and JigSawCompleteEffect. An effect
// class that names a registered class of another kind gives the default kind.
//
// This is not the jigsaw board's GameJigSaw::JigSawIspy::JigSawLayer, which only draws the
// board's pieces at their depth.
//
// Threads: made and loaded with its level on the level-loading thread, then used on the main
// thread only.

#include "minigames/puzzles/jigsaw/jigsaw_logic.h"

#include "effects/particles_wrapper.h"
#include "game/factory_object.h"
#include "render/images/memory_image.h"
#include "scene/effect.h"
#include "scene/layer.h"
#include "scene/spec_layer.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kit {
class Graphics;
}
namespace ispy {
class Level;
}

class JigSawLayer;

class JigSawEffect : public im::FactoryObject {
public:
    JigSawEffect() = default;
    JigSawEffect(const JigSawEffect&) = delete;
    JigSawEffect& operator=(const JigSawEffect&) = delete;
    ~JigSawEffect() override;

    // Owner and "sound".
    virtual void load(JigSawLayer* owner, const XmlNode& element);
    virtual void update(float dt) {}
    virtual void draw(Kit::Graphics* g) {}
    [[nodiscard]] virtual bool isFinished() { return true; }
    virtual void stop() {}
    // The sound through the game's sound-effect system (nothing without one, or when empty).
    virtual void playSound();

    std::string mSound;
    JigSawLayer* mOwner = nullptr;
};

// Shows a fixed piece or a connection; this kind shows nothing and plays nothing.
class JigSawVisualEffect : public JigSawEffect {
public:
    virtual void start(jigsaw::Piece* piece) {}
    virtual void startSeam(const std::set<jigsaw::Piece*>& pieces, jigsaw::Piece* dropped) {}
};

// The hint's look; this kind shows nothing. hide is called on every press and at completion.
class JigSawHintEffect : public JigSawEffect {
public:
    virtual void show() {}
    [[nodiscard]] virtual bool isShown() { return false; }
    virtual void hide() {}
};

class JigSawCompleteEffect : public JigSawEffect {
public:
    // Hides the owner's hint, stops its fix and connect effects, plays the sound.
    virtual void start();
    // Started, and (with an owner) the owner's fix and connect effects finished.
    [[nodiscard]] bool isFinished() override;

    bool mStarted = false;
};

// "jigsaw_fx_particle": a particle burst at each fixed piece, or along the seam of a
// connection; finished when every burst has died out.
class JigSawParticleEffect : public JigSawVisualEffect {
public:
    JigSawParticleEffect();
    ~JigSawParticleEffect() override;

    // Owner, "sound", and the template from "path" and "stop".
    void load(JigSawLayer* owner, const XmlNode& element) override;
    // A copy of the template at the piece's centre (position plus half its size), restarted;
    // then the sound.
    void start(jigsaw::Piece* piece) override;
    // Only with pieces and a dropped piece of the layer: a copy spawning from where the dropped
    // piece's outline meets theirs (alpha above 10), at the mask's centre; then the sound.
    void startSeam(const std::set<jigsaw::Piece*>& pieces, jigsaw::Piece* dropped) override;
    // Each burst; a finished one is removed.
    void update(float dt) override;
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] bool isFinished() override { return mInstances.empty(); }
    // Every burst not yet stopped stops emitting.
    void stop() override;

    struct Instance {
        boost::intrusive_ptr<Kit::MemoryImage> seam; // none for a piece's burst
        ParticlesWrapperPtr system;
    };
    [[nodiscard]] const std::vector<Instance>& instances() const { return mInstances; }
    [[nodiscard]] const ParticlesWrapper* particleTemplate() const { return mTemplate.get(); }

private:
    ParticlesWrapperPtr mTemplate;
    std::vector<Instance> mInstances;
};

class JigSawLayer : public ispy::SpecLayer, public jigsaw::Logic {
public:
    static constexpr int kHintKind = 20;
    static constexpr int kCursorNormal = 0;
    static constexpr int kCursorOverPiece = 1;
    static constexpr int kCursorDragging = 2;

    // A piece shown by a layer of the level (and a shadow layer), both taken out of the level
    // and owned by the piece. Its position is its picture's top-left in scene coordinates.
    class ISpyPiece : public jigsaw::Piece {
    public:
        ~ISpyPiece() override;
        // The picture's top-left goes to p (its graphic's offset taken off, so a graphic with an
        // offset does not drift), the shadow keeps its offset from it; then the set follows.
        void moveTo(Vec2f p) override;
        // Never once fixed; else the picture layer's own test.
        [[nodiscard]] bool hitTest(int x, int y) override;
        // Offset plus top-left of the picture.
        [[nodiscard]] Vec2f getPosition() override;
        // The picture's unscaled size.
        [[nodiscard]] Vec2f getSize() override;
        // The picture layer, then the shadow layer.
        bool update(float dt) override;

        [[nodiscard]] graphic::Graphic* graphic() const { return mLayer->getGraphic(); }

        std::unique_ptr<ispy::Layer> mShadow;
        std::unique_ptr<ispy::Layer> mLayer;
        boost::intrusive_ptr<Kit::MemoryImage> mOutline;
        Vec2f mShadowOffset;
    };

    // Attached to the layer named by "Appearance" "fixed": draws the fixed pieces there, after
    // that layer's graphic and particles. Owned by the jigsaw layer; never finishes.
    class FixedDrawEffect : public ispy::Effect {
    public:
        explicit FixedDrawEffect(JigSawLayer* owner) : mJigSaw(owner) {}
        void draw(Kit::Graphics* g) override { mJigSaw->drawFixed(g); }
        [[nodiscard]] bool isFinished() override { return false; }

        JigSawLayer* mJigSaw;
    };

    JigSawLayer();
    ~JigSawLayer() override;

    // --- the special layer ---------------------------------------------------------------------
    // Name; the engine's load (pieces, area, sounds); "Appearance"; the four effects; the
    // unfixed pieces scattered over the area. The offset is not used. True.
    bool loadInLevel(ispy::Level* level, const XmlNode* node, const Vec2f& offset) override;
    // The fixed-piece effect leaves the layer it sits on while every layer is still there; the
    // pieces' layers are told too.
    void release() override;
    // Groups back to front, shadows before pictures (fixed pieces here only without a
    // fixed-piece effect); then the four effects.
    void draw(Kit::Graphics* g) override;
    // The pieces; the completion, once; the four effects. True.
    bool update(float dt) override;
    // The working area, else a piece; nothing while the layer is hidden.
    [[nodiscard]] bool hitTest(int x, int y) override;
    void mouseMove(int x, int y) override { Logic::mouseMove(x, y); }
    void mouseDrag(int x, int y) override { Logic::mouseDrag(x, y); }
    // Hides the hint effect, then the engine's press. True.
    bool mouseDown(int x, int y, int clicks) override;
    bool mouseUp(int x, int y, int clicks) override;
    // The engine's release stays callable beside the layer's.
    using Logic::mouseUp;
    [[nodiscard]] bool wantsMouse() override { return true; }
    // Sets the cursor: dragging, over a piece that can be taken, or normal. True: the interface
    // sets none.
    bool afterMouseButton() override;
    // Complete and the complete effect finished.
    [[nodiscard]] bool isFinished() override;
    // Only for a request whose further integer is 0 or more: kind 20 and two points, the
    // centres of a pair still to join (the neighbour's first), or of a loose piece and of its
    // home place. False when there is nothing left to show.
    bool getHint(ispy::HintRequest& request) override;

    // --- the engine ---------------------------------------------------------------------------------
    // An ISpyPiece; none (one log line) when "layer" names no layer of the level with a graphic.
    [[nodiscard]] std::unique_ptr<jigsaw::Piece> createPiece(const XmlNode& element) override;
    // Starts the fix effect (which plays its own sound, if any).
    void onPieceFixed(jigsaw::Piece* piece) override;

    // --- own ----------------------------------------------------------------------------------------
    // The fixed pieces: by their fixed flag in file order with "original_order", else group −1.
    void drawFixed(Kit::Graphics* g);
    // Every unfixed piece to a random place of the working area.
    void scatterPieces();
    // Group number to that group's pieces in file order, ascending.
    [[nodiscard]] std::map<int, std::vector<ISpyPiece*>> collectGroups() const;

    [[nodiscard]] FixedDrawEffect* fixedDrawEffect() const { return mFixedDraw.get(); }
    [[nodiscard]] ispy::Layer* fixedLayer() const { return mFixedLayer; }
    [[nodiscard]] bool fileOrder() const { return mFileOrder; }
    [[nodiscard]] bool complete() const { return mComplete; }
    [[nodiscard]] JigSawVisualEffect* fixEffect() const { return mFixEffect.get(); }
    [[nodiscard]] JigSawVisualEffect* connectEffect() const { return mConnectEffect.get(); }
    [[nodiscard]] JigSawHintEffect* hintEffect() const { return mHintEffect.get(); }
    [[nodiscard]] JigSawCompleteEffect* completeEffect() const { return mCompleteEffect.get(); }
    [[nodiscard]] ISpyPiece* piece(std::size_t i) const {
        return static_cast<ISpyPiece*>(mPieces.at(i).get());
    }

private:
    // The shadows of the pieces that have one, then their pictures.
    static void drawPieces(Kit::Graphics* g, const std::vector<ISpyPiece*>& pieces);
    void detachFixedDraw();

    std::unique_ptr<FixedDrawEffect> mFixedDraw;
    // The layer the fixed-piece effect sits on (it stays the level's).
    ispy::Layer* mFixedLayer = nullptr;
    bool mFileOrder = false;
    bool mComplete = false;
    ispy::Level* mLevel = nullptr;
    std::unique_ptr<JigSawVisualEffect> mFixEffect;
    std::unique_ptr<JigSawVisualEffect> mConnectEffect;
    std::unique_ptr<JigSawHintEffect> mHintEffect;
    std::unique_ptr<JigSawCompleteEffect> mCompleteEffect;
};

namespace jigsaw {

// "jigsaw", "area_rect", "area_circle", "jigsaw_fx_particle" and "jigsaw_hint" in the class
// registry.
void registerJigSawLayer();

} // namespace jigsaw
