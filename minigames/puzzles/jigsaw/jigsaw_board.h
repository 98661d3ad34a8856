#pragma once

// The jigsaw mini-game board ("C2JigSaw" levels) and its parts:
// - ISpyPiece: a piece shown by two layers of the board's scene level (picture and shadow),
//   taken out of the level when the piece is made and owned by it from then on.
// - ConnectHint: the hint button's help; two groups that belong together pulse for a while.
// - TbJigSaw: what comes after play (a particle trail along a spline, or the assembled picture
//   gliding to a point), the two-second animated solve of the skip, and the message asking the
//   player to put a joined picture in its place.
// - JigSawIspy: the board. The rule model, the mini-game board base, the scene holder and the
//   finale, in that order of bases. Pieces are scattered over the working area at load (never
//   within the snapping distance of their home, where the next drop would fix them), with an
//   optional text stamped across the picture; fixed pieces and seams show particles; a loose
//   piece pulses when the player is idle; a solved board ends through the skipped flag of the
//   board base (continue button or id 121).
//
// Random numbers: the scattering and the idle pulse use the 15-bit platform::Rand.
// Threads: built and loaded on the level-loading thread (the text stamping draws there with
// the software renderer, whose scratch state is per call); everything else on the main thread.

#include "minigames/puzzles/jigsaw/jigsaw_model.h"

#include "effects/natural_cubic_spline.h"
#include "effects/particle_graphic.h"
#include "effects/particles_wrapper.h"
#include "game/xml_document.h"
#include "hidden_object/game_layers.h"
#include "hidden_object/minigame_board.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ispy {
class HighlightEffect;
class Level;
class Object;
} // namespace ispy

namespace GameJigSaw {

class JigSawIspy;

// A piece whose position is the top-left corner of its picture layer's graphic.
class ISpyPiece : public JigSaw::Piece {
public:
    // The model's reading of the element ("id", "connect", "fixed"), then both layers taken
    // out of the level, the outline and the shadow offset. Null (one log line) when "layer"
    // names no layer of the level or the level is missing.
    [[nodiscard]] static std::unique_ptr<ISpyPiece> create(const XmlNode& element, ispy::Level* level);
    ~ISpyPiece() override;

    void moveTo(Vec2f p) override;
    [[nodiscard]] bool hitTest(int x, int y) override;
    [[nodiscard]] Vec2f getPosition() override;
    [[nodiscard]] Vec2f getSize() override;
    bool update(float seconds) override;

    [[nodiscard]] graphic::Graphic* graphic() const { return layer->getGraphic(); }
    // Null without a shadow.
    [[nodiscard]] graphic::Graphic* shadowGraphic() const { return shadow ? shadow->getGraphic() : nullptr; }
    // The picture, then the shadow when there is one.
    [[nodiscard]] std::vector<graphic::Graphic*> graphics() const;

    std::unique_ptr<ispy::Layer> shadow;
    std::unique_ptr<ispy::Layer> layer;
    boost::intrusive_ptr<Kit::MemoryImage> outline;
    Vec2f shadowOffset;
};

// graphic's top-left corner in scene coordinates (its offset included).
[[nodiscard]] Vec2f absoluteLeftTop(const graphic::Graphic& graphic);

class ConnectHint {
public:
    struct Group {
        std::vector<ISpyPiece*> pieces;
        // One per piece, its picture layer the only layer; the layer stays the piece's.
        std::vector<std::unique_ptr<ispy::Object, void (*)(ispy::Object*)>> targets;
        std::vector<Vec2f> centres;
    };

    ConnectHint();
    ~ConnectHint();
    ConnectHint(const ConnectHint&) = delete;
    ConnectHint& operator=(const ConnectHint&) = delete;

    // "time" (seconds, missing 0) and "effect", a highlight of the registry prepared but
    // not shown.
    void load(JigSaw* owner, const XmlNode& element);
    // Both pieces' groups pulse; a running hint is stopped first.
    void start(std::pair<ISpyPiece*, ISpyPiece*> pair, const std::string& hintName);
    // True on the frame in which the hint ends: its time ran out, or a press wound it down.
    bool update(float seconds);
    // A press on a hinted piece winds the pulses down over 0.1 s.
    void onClick(int x, int y);
    // The pulses jump to their ends; the hint still ends through update.
    void stop();

    [[nodiscard]] const std::string& hintName() const { return mHintName; }
    [[nodiscard]] bool isActive() const { return mActive; }
    [[nodiscard]] float timer() const { return mTimer; }
    [[nodiscard]] float time() const { return mTime; }
    [[nodiscard]] const std::array<Group, 2>& groups() const { return mGroups; }

private:
    void clear(Group& group);

    JigSaw* mOwner = nullptr;
    float mTimer = -1.0f;
    float mTime = 0.0f;
    bool mActive = false;
    std::array<Group, 2> mGroups;
    std::string mHintName;
    std::unique_ptr<ispy::HighlightEffect> mEffect;
};

class TbJigSaw {
public:
    static constexpr int kDefaultTargetX = 347;
    static constexpr int kDefaultTargetY = 300;
    static constexpr float kGlideSeconds = 2.0f;
    static constexpr float kTrailSeconds = 2.0f;

    explicit TbJigSaw(JigSawIspy* board) : mBoard(board) {}
    virtual ~TbJigSaw();
    TbJigSaw(const TbJigSaw&) = delete;
    TbJigSaw& operator=(const TbJigSaw&) = delete;

    // "HereWord" (trail particles and the "herewordpath" spline, moved by the scene's offset)
    // and "AssembledImage" ("center"; "duration" is read, the glide keeps two seconds).
    virtual void load(const XmlDocument& document);
    virtual void draw(Kit::Graphics* g);
    virtual void update(float dt);
    [[nodiscard]] virtual bool isFinished();
    virtual void checkPlaceCorrectly(const std::set<JigSaw::Piece*>& connected, JigSaw::Piece* piece);
    // Takes the "put the picture in its place" message off the band, its tab too, once a piece
    // is fixed: the message is done with.
    void dropPlaceMessage();

    // Every piece glides home over d seconds; once it has, the model fixes and joins them all.
    void solve(float d);
    void connectAll();
    [[nodiscard]] Kit::Rect assembledBounds() const;
    void moveAssembled(int dx, int dy);
    [[nodiscard]] bool movesFinished() const;
    [[nodiscard]] int countFixed() const;
    [[nodiscard]] bool allFullyConnected() const;

    [[nodiscard]] graphic::ParticleGraphic* finaleGraphic() const { return mFinale.get(); }
    [[nodiscard]] const im::NaturalCubicSpline& trailSpline() const { return mTrailSpline; }
    [[nodiscard]] const std::string& trailParticles() const { return mTrailParticles; }
    [[nodiscard]] bool isSolving() const { return mSolving; }
    [[nodiscard]] bool glideEnabled() const { return mGlideEnabled; }
    [[nodiscard]] bool glideStarted() const { return mGlideStarted; }
    [[nodiscard]] Kit::Point glideTarget() const { return mGlideTarget; }
    [[nodiscard]] float assembledDuration() const { return mAssembledDuration; }

protected:
    boost::intrusive_ptr<graphic::ParticleGraphic> mFinale;
    im::NaturalCubicSpline mTrailSpline;
    std::string mTrailParticles;
    JigSawIspy* mBoard;
    bool mSolving = false;
    float mSolveDuration = 2.0f;
    float mSolveElapsed = 0.0f;
    bool mGlideEnabled = false;
    bool mGlideStarted = false;
    Kit::Point mGlideTarget{kDefaultTargetX, kDefaultTargetY};
    float mAssembledDuration = 1.0f;
    // The place message as the shower holds it; empty when none was shown.
    std::string mPlaceMessage;
};

class JigSawIspy : public JigSaw, public C2MinigameBoard, public IspyLevelContainer, public TbJigSaw {
public:
    using ISpyPiece = GameJigSaw::ISpyPiece;

    // The layer through which the scene level draws and updates the pieces at its depth.
    class JigSawLayer : public ispy::Layer {
    public:
        explicit JigSawLayer(JigSaw* model) : model(model) {}
        // Groups back to front; in each, the shadows, then the pictures.
        void draw(Kit::Graphics* g) override;
        bool update(float dt) override;
        [[nodiscard]] bool hitTest(int, int) override { return false; }
        JigSaw* model; // the board's
    };

    static constexpr float kFirstIdlePulse = 10.0f;
    static constexpr int kMaxTextWidth = 4096;
    static constexpr int kTextHeight = 1000;
    // Draws of a scattered piece's place at most, while it lands on its home place.
    static constexpr int kScatterTries = 16;
    static constexpr int kCursorNormal = 0;
    static constexpr int kCursorOverPiece = 1;
    static constexpr int kCursorDragging = 2;

    JigSawIspy(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    ~JigSawIspy() override;
    JigSawIspy(const JigSawIspy&) = delete;
    JigSawIspy& operator=(const JigSawIspy&) = delete;

    // --- the model ----------------------------------------------------------------------------
    [[nodiscard]] std::unique_ptr<Piece> createPiece(const XmlNode& element) override;
    void onPieceFixed(Piece* piece) override;
    void onPiecesConnected(const std::set<Piece*>& connected, Piece* dragged) override;

    // --- mini-game base -----------------------------------------------------------------------
    using C2MinigameBoard::loadLevel;
    using IspyLevelContainer::loadLevel;
    // The scene level (the level file and its "_meta.xml"), before the interface and loadBoard.
    void readLevelSettings(const std::string& levelPath, const XmlDocument& levelDocument) override;
    void loadBoard(const XmlDocument& levelDocument, const XmlDocument& interfaceDocument) override;
    void drawBoard(Kit::Graphics* g) override;
    void updateBoard(float seconds) override;
    [[nodiscard]] bool canFinishAfterSkip() override;
    void useHint(const std::string& name) override;
    // Starts the connect hint on the first link without partner; false (nothing happens)
    // without a connect hint or when every link is joined.
    bool tryHint(const std::string& name);
    void skipPuzzle() override;
    [[nodiscard]] std::string getMinigameKind() const override { return "C2JigSaw"; }
    [[nodiscard]] ispy::Level* getLevel() override { return level.get(); }
    using BaseBoard::MouseDown;
    using BaseBoard::MouseUp;
    void MouseDown(int x, int y, int signedClickCount) override;
    void MouseUp(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseMove(int x, int y) override;

    // --- for the finale and tests ---------------------------------------------------------------
    [[nodiscard]] ISpyPiece& piece(std::size_t i) const { return static_cast<ISpyPiece&>(*mPieces.at(i)); }
    [[nodiscard]] ConnectHint* connectHint() const { return mConnectHint.get(); }
    [[nodiscard]] JigSawLayer* jigsawLayer() const { return mLayer; }
    [[nodiscard]] ispy::Layer* hintLayer() const { return mHintLayer; }
    [[nodiscard]] Vec2f hintLayerTarget() const { return mHintTarget; }
    [[nodiscard]] float idleTimer() const { return mIdleTimer; }
    [[nodiscard]] ISpyPiece* pulsedPiece() const { return mPulsed; }
    [[nodiscard]] bool inputEnabled() const { return mInputEnabled; }
    [[nodiscard]] std::size_t fixEffectCount() const { return mFixEffects.size(); }
    [[nodiscard]] std::size_t seamEffectCount() const { return mSeamEffects.size(); }
    [[nodiscard]] ParticlesAutoStopWrapper* fixParticles() const { return mFixParticles.get(); }
    void disableIdleAndInput() {
        mIdlePulses = false;
        mInputEnabled = false;
    }
    // The stamping of "PieceText" on the pieces' pictures (loadBoard's step); public for tests.
    void stampPieceText(const XmlNode& text);
    void rearmIdleTimer();

private:
    std::unique_ptr<ParticlesAutoStopWrapper, ParticlesWrapperDeleter> mFixParticles;
    std::vector<ParticlesWrapperPtr> mFixEffects;
    std::vector<std::pair<boost::intrusive_ptr<Kit::MemoryImage>, ParticlesWrapperPtr>> mSeamEffects;
    ispy::Layer* mHintLayer = nullptr;
    Vec2f mHintCentre;
    Vec2f mHintTarget;
    float mIdleTimer = kFirstIdlePulse;
    ISpyPiece* mPulsed = nullptr;
    bool mIdlePulses = true;
    bool mInputEnabled = true;
    std::unique_ptr<ConnectHint> mConnectHint;
    bool mSeamEffectsEnabled = true;
    bool mFixEffectsEnabled = true;

    JigSawLayer* mLayer = nullptr; // the level's
    bool mWinPlayed = false;
    XmlDocument mSceneMeta;
};

} // namespace GameJigSaw
