// "Sample Mahjong" of data/ played headless on the executable's wiring, through the input queue:
// the game's hidden-object board with a scene whose mahjong layer comes from the class key
// "mahjong"; clicks refused during the fly-in; a scripted player that moves onto each tile of a
// free pair and clicks it until both fields are cleared; the mini-game object's "OnComplete",
// the story task, "[finish]" and the continue button; then the level again, skipped once the skip
// has recharged. The hint on the second deal marks a free pair. Every point is a tile of the
// loaded layer, never a fixed pixel.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "minigames/tiles/mahjong/mahjong_layer.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/minigame_object.h"

#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "render/images/image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using mahjong::MahjongLayer;
using mahjong::MahjongTile;
using tbapp_test::GameRunTest;

constexpr const char* kMahjongLevel = "Sample Mahjong";

class MahjongRun : public GameRunTest {
protected:
    void enterSample(TbApp& app) {
        // The deals follow the seed.
        platform::SRand(7);
        (void)takePlays(app);
        enterLevelAlone(app, kMahjongLevel);
    }
    static C2ISpyBoard* board(TbApp& app) { return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget()); }
    static MahjongLayer* layerOf(C2ISpyBoard& b) {
        return b.getLevel() != nullptr ? dynamic_cast<MahjongLayer*>(b.getLevel()->findLayer("mahjong"))
                                       : nullptr;
    }
    static Kit::Point centre(const MahjongTile& tile) {
        return {tile.x + tile.width / 2, tile.y + tile.height / 2};
    }
    // Two free tiles of one kind on the current field, in tile order; none when there is no pair.
    static std::pair<MahjongTile*, MahjongTile*> freePair(const MahjongLayer& layer) {
        std::vector<MahjongTile*> free;
        for (const auto& depth : layer.getCurrentField().depthLayers)
            for (const auto& tile : depth->tiles)
                if (tile->isFree() && (tile->tileFlags & MahjongTile::kHidden) == 0)
                    free.push_back(tile.get());
        for (std::size_t i = 0; i < free.size(); ++i)
            for (std::size_t j = i + 1; j < free.size(); ++j)
                if (free[i]->kind == free[j]->kind) return {free[i], free[j]};
        return {nullptr, nullptr};
    }
    // The pointer onto the tile (the scene makes the layer under it the active one), then a click.
    void clickTile(TbApp& app, const MahjongTile& tile) {
        const Kit::Point at = centre(tile);
        hoverAt(app, at.mX, at.mY);
        click(app, at);
    }
    static int tileCount(const MahjongLayer& layer) { return layer.getCurrentField().tileCount(); }
};

// The hint pressed on the second deal marks a pair the player can take: a claw over each of two
// free tiles of one kind, and the button recharges. Once taken, that pair is gone from the table.
TEST_F(MahjongRun, TheHintOnTheSecondDealMarksAFreePair) {
    auto app = startActiveAtTheMainMenu();
    enterSample(*app);
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    MahjongLayer* layer = layerOf(*b);
    ASSERT_NE(layer, nullptr);
    ispy::Interface* scene = b->getInterface();
    ASSERT_NE(scene, nullptr);
    HintButton* hint = b->findButtonById(C2ISpyBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);

    // The first field cleared by hand, then the second dealt and landed.
    while (layer->getFieldCursor() == 0) {
        ASSERT_TRUE(waitUntil(*app, [&] {
            return layer->getFieldCursor() != 0 || (!layer->isBusy() && freePair(*layer).first != nullptr);
        }));
        if (layer->getFieldCursor() != 0) break;
        const auto [first, second] = freePair(*layer);
        clickTile(*app, *first);
        clickTile(*app, *second);
    }
    ASSERT_TRUE(waitUntil(*app, [&] {
        return layer->getFieldCursor() == 1 && !layer->isBusy() &&
               layer->getState() == MahjongLayer::kPlaying && freePair(*layer).first != nullptr;
    }));
    ASSERT_TRUE(waitUntil(*app, [&] { return hint->isReady() && b->animator().findSlide(hint) == nullptr; }));
    const int hintsBefore = b->stats().get(BaseBoard::kStatHintsUsed);
    (void)takePlays(*app);
    click(*app, screenCentre(*hint));

    auto* claw = dynamic_cast<tb::ShowObjectAnimHint*>(scene->getHint());
    ASSERT_NE(claw, nullptr) << "the hint marks nothing";
    std::vector<Vec2f> marked{claw->getParams().mPosition};
    marked.insert(marked.end(), claw->getParams().mMorePositions.begin(),
                  claw->getParams().mMorePositions.end());
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(claw->getMoreGraphics().size(), 1u);
    std::vector<MahjongTile*> tiles;
    for (const Vec2f& at : marked)
        for (const auto& depth : layer->getCurrentField().depthLayers)
            for (const auto& tile : depth->tiles) {
                const Kit::Point c = centre(*tile);
                if (tile->isFree() && std::abs(static_cast<float>(c.mX) - at.x) <= 1.0f &&
                    std::abs(static_cast<float>(c.mY) - at.y) <= 1.0f)
                    tiles.push_back(tile.get());
            }
    ASSERT_EQ(tiles.size(), 2u) << "the claws are not over two free tiles";
    EXPECT_NE(tiles[0], tiles[1]);
    EXPECT_EQ(tiles[0]->kind, tiles[1]->kind);
    const std::vector<std::string> plays = takePlays(*app);
    EXPECT_NE(std::find(plays.begin(), plays.end(), "sounds/use_hint"), plays.end()) << "hint_showobject";
    EXPECT_FALSE(hint->isReady());
    EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), hintsBefore + 1);

    // The marked pair is one the click rule takes.
    const int before = tileCount(*layer);
    clickTile(*app, *tiles[0]);
    clickTile(*app, *tiles[1]);
    EXPECT_EQ(tileCount(*layer), before - 2);
    app->Shutdown();
}

TEST_F(MahjongRun, BothFieldsAreClearedByHandThenTheLevelIsSkipped) {
    auto app = startActiveAtTheMainMenu();
    enterSample(*app);

    // --- 1. the game's hidden-object board; the layer made through "mahjong" from the scene ---
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    MahjongLayer* layer = layerOf(*b);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(dynamic_cast<mahjong::MahjongLayerTurn*>(layer), nullptr);
    ASSERT_EQ(layer->getKinds().size(), 4u);
    for (const mahjong::MahjongTileKind& kind : layer->getKinds()) {
        EXPECT_TRUE(kind.face && kind.lockedFace && kind.selectedFace);
        EXPECT_TRUE(kind.depthEdge && kind.lockedDepthEdge && kind.selectedDepthEdge);
        EXPECT_TRUE(kind.shadow);
    }
    ASSERT_EQ(layer->getFields().size(), 2u);
    EXPECT_EQ(layer->getFields()[0]->tileCount(), 8);
    EXPECT_EQ(layer->getFields()[1]->tileCount(), 8);
    // The first field was dealt while the journal closed over the level.
    EXPECT_TRUE(played(takePlays(*app), "shuffle")) << "mahjong_deal";
    auto* watcher = dynamic_cast<ispy::MinigameObject*>(b->getLevel()->findObject("mahjong_game"));
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->mMinigame, layer);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_FLOAT_EQ(skip->getRechargeTime(), 30.0f);

    bool sawLost = false;
    const auto watchForLoss = [&] {
        sawLost = sawLost || layer->getState() == MahjongLayer::kLost ||
                  layer->getState() == MahjongLayer::kLostFading;
    };
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            watchForLoss();
            return !layer->isBusy() && layer->getState() == MahjongLayer::kPlaying;
        },
        300));
    EXPECT_TRUE(layer->getTileAnims().empty());
    // The level's one task is listed on the panel, so it counts "0 / 1" until the table is clear.
    ASSERT_NE(b->taskPanel(), nullptr);
    EXPECT_EQ(b->taskPanel()->countRemaining(), 1);

    // --- 2. the scripted player clears both fields, a pair at a time ---
    (void)takePlays(*app);
    bool framed = false;
    std::vector<std::string> plays;
    for (int field = 0; field < 2; ++field) {
        SCOPED_TRACE(field);
        ASSERT_EQ(layer->getFieldCursor(), static_cast<std::size_t>(field));
        if (field == 1) {
            // The second field flies in, and clicks are refused until it has landed: the end of
            // the bottom row is free.
            EXPECT_TRUE(layer->isBusy());
            EXPECT_FALSE(layer->getTileAnims().empty());
            const MahjongTile* end = layer->getCurrentField().depthLayers.front()->at(0);
            ASSERT_NE(end, nullptr);
            EXPECT_TRUE(end->isFree());
            clickTile(*app, *end);
            EXPECT_EQ(layer->getSelectedTile(), nullptr);
            // It flies in as the first did: each tile from the lower right at most half again
            // its size, every tile landed half a second after its start (0.1 s later for each
            // depth layer, 0.01 s for each tile before it in its layer).
            float lastStart = 0.0f;
            const auto& depths = layer->getCurrentField().depthLayers;
            for (std::size_t d = 0; d < depths.size(); ++d)
                if (!depths[d]->tiles.empty())
                    lastStart =
                        std::max(lastStart, 0.1f * static_cast<float>(d) +
                                                0.01f * static_cast<float>(depths[d]->tiles.size() - 1));
            float largest = 0.0f;
            int updates = 0;
            while (!layer->getTileAnims().empty() && updates < 600) {
                for (const MahjongLayer::ItemAnimPtr& anim : layer->getTileAnims())
                    largest = std::max({largest, anim->mXScale, anim->mYScale});
                if (const char* folder = std::getenv("QUENDAL_MAHJONG_PICTURES");
                    folder != nullptr && updates % 10 == 0)
                    tbapp_test::WriteOpaqueFrame(drawFrame(*app), std::string(folder) + "/deal2_" +
                                                                      std::to_string(updates) + ".png");
                seconds(*app, 0.01f);
                ++updates;
            }
            EXPECT_LE(largest, 1.5f + 1e-3f) << "the second deal's tiles grow past half again their size";
            EXPECT_LE(updates, static_cast<int>((lastStart + 0.5f) * 100.0f) + 3)
                << "the second deal flies for " << updates * 10 << " ms";
        }
        for (int pair = 0; pair < 8 && tileCount(*layer) > 0; ++pair) {
            // Wait for the tiles to land.
            ASSERT_TRUE(stepUntil(
                *app,
                [&] {
                    watchForLoss();
                    return !layer->isBusy() && freePair(*layer).first != nullptr;
                },
                600));
            const auto [first, second] = freePair(*layer);
            const int before = tileCount(*layer);
            clickTile(*app, *first);
            EXPECT_EQ(layer->getSelectedTile(), first);
            if (!framed) {
                // The first field with a selected tile and its sparkle.
                seconds(*app, 0.3f);
                compareFrame(*app, "mahjong_selected");
                framed = true;
            }
            clickTile(*app, *second);
            EXPECT_EQ(tileCount(*layer), before - 2);
            EXPECT_EQ(layer->getSelectedTile(), nullptr);
            const std::vector<std::string> now = takePlays(*app);
            plays.insert(plays.end(), now.begin(), now.end());
        }
        ASSERT_EQ(tileCount(*layer), 0);
        // The field is won: its burst, then the next field is dealt (or the layer is done).
        ASSERT_TRUE(stepUntil(
            *app,
            [&] {
                watchForLoss();
                return layer->getState() == MahjongLayer::kDone ||
                       (layer->getFieldCursor() == static_cast<std::size_t>(field + 1) &&
                        tileCount(*layer) > 0);
            },
            600));
        const std::vector<std::string> now = takePlays(*app);
        plays.insert(plays.end(), now.begin(), now.end());
        EXPECT_TRUE(played(now, "puzzle_win")) << "mahjong_fin";
    }
    EXPECT_TRUE(played(plays, "select")) << "mahjong_sel";
    EXPECT_TRUE(played(plays, "puzzlematch")) << "mahjong_match";
    EXPECT_TRUE(played(plays, "shuffle")) << "mahjong_deal of the second field";
    // Neither field was dead, whatever the order of the pairs taken: the layer never lost one to
    // scatter it and deal it again.
    EXPECT_FALSE(sawLost);

    // --- 3. the layer is finished; "OnComplete" once; the story task; "[finish]"; continue ---
    EXPECT_TRUE(layer->isFinished());
    EXPECT_FALSE(layer->isFailed());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !watcher->Active; }, 100));
    auto& flags = b->getLevel()->getFlags();
    EXPECT_FALSE(flags.hasFlag("mahjong_failed"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->isFinished(); }, 600));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return (b->interfaceFlagWord() & C2InterfaceElements::kFlagContinue) != 0; }, 600));
    continueToTheNextLevel(*app, continueShown(*app, *b), kMahjongLevel);
    const std::string statistics = readFile(app->profiles->getFolder() + "statistics.xml");
    const std::size_t end =
        statistics.find("<LevelEnd ", statistics.find(std::string("name=\"") + kMahjongLevel + "\""));
    ASSERT_NE(end, std::string::npos) << statistics;
    const std::string record = statistics.substr(end, statistics.find('\n', end) - end);
    EXPECT_NE(record.find("result=\"1\""), std::string::npos) << record;

    // --- 4. again, skipped once the skip has recharged for 30 s ---
    enterSample(*app);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && b->animator().findSlide(skip) == nullptr; }, 3300));
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(b->hasHandedOver());
    // The guide's closing line comes after a skip too, one that praises no cleared table, and is
    // clicked through.
    const std::vector<std::string> lines = clickThroughDialog(
        *app,
        [&] {
            closeWaitingJournal(*app);
            return app->currentLevelName != kMahjongLevel;
        },
        3000);
    EXPECT_EQ(lines, std::vector<std::string>{app->texts->getText("SAMPLE_MAHJONG_DIALOG_SKIPPED")});
    EXPECT_NE(app->currentLevelName, kMahjongLevel);
    app->Shutdown();
}

} // namespace
