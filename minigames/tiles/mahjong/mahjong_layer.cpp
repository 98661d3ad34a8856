/*
 * Loads fields of stacked tiles from a level layer's XML, deals them one after another and plays
 * them until their tiles are gone. Loading fills templates in fields; deal copies the template
 * under fieldCursor into currentField, and play uses up that copy, so a field can be dealt again.
 * Clicks take away two free tiles of equal kind, while update drives the animations, the states
 * from deal to won or lost, and the delayed search for a remaining pair. Flying tiles live in
 * tileAnims, and clicks and several state changes wait until it is empty. A variant adds a
 * computer's turn.
 */
#include "minigames/tiles/mahjong/mahjong_layer.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/creator_registry.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/scene_interface.h"

#include <algorithm>

namespace mahjong {

namespace {

// Delay between a deal or a removed pair and the search for a remaining pair; update counts it
// down while the field is in play.
constexpr float kCheckSeconds = 1.0f;
// Used for blocked tiles whose kind has no locked picture of its own.
const Kit::Color kGreyTint(150, 150, 150, 255);

// The kind a row character stands for: -10 for "*", 0..35 for a fixed kind, -100 for none.
constexpr int kNoTile = -100;
// Upper and lower case mean the same kind, so 'B' and 'b' both give 11. A character such as a
// space or a dot gives kNoTile, which readField passes over.
int kindOfCharacter(char c) {
    if (c == '*') return MahjongTile::kRandom;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
    return kNoTile;
}

// A number from 0 to n − 1 (n ≥ 1); two 15-bit draws make 30 bits when n needs more than 15.
int randomBelow(int n) {
    if (n > platform::kRandMax + 1) {
        // The two draws are separate statements because their order inside one expression would be
        // unspecified. The largest result before the remainder is 2^30 - 1, which fits a 32-bit
        // int.
        const int high = platform::Rand();
        const int low = platform::Rand();
        return ((high << 15) | low) % n;
    }
    return platform::Rand() % n;
}

// The delay of the fly-in and the scatter: 0.1 per depth layer, 0.01 per tile.
float delayOf(std::size_t depth, std::size_t tile) {
    // The tile at index 5 of depth layer 2 starts after 0.2 + 0.05 = 0.25 seconds, so lower layers
    // tend to start first.
    return 0.1f * static_cast<float>(depth) + 0.01f * static_cast<float>(tile);
}

} // namespace

// A tile covers two by two half-tile cells, with tile->cell as the upper left one. With 10
// columns, cell 23 stands for 23, 24, 33 and 34. Passing null as the value clears the block again,
// as removePair does. The index test does not notice a block that wraps past the last column;
// readField keeps such tiles out.
void MahjongDepthLayer::fill(MahjongTile* tile, MahjongTile* value) {
    for (const int index : {tile->cell, tile->cell + 1, tile->cell + columns, tile->cell + columns + 1})
        if (index >= 0 && index < cellCount) grid[static_cast<std::size_t>(index)] = value;
}

// Fixed and random tiles both count, so the pair list sized from this number can be longer than
// the random tiles need.
int MahjongField::tileCount() const {
    int n = 0;
    for (const auto& layer : depthLayers)
        n += static_cast<int>(layer->tiles.size());
    return n;
}

// --- the tile animation ------------------------------------------------------------------------------

MahjongLayer::ItemAnim::ItemAnim(ImagePtr image, MahjongTile* tile)
    : graphic::SharedImageGraphic(std::move(image)), animTile(tile) {
    // The tile may be null: removal and scatter pass none, because their tiles are deleted while
    // the picture still flies, and set the position themselves.
    if (tile != nullptr) setLeftTop(static_cast<float>(tile->x), static_cast<float>(tile->y));
}

MahjongLayer::ItemAnim::~ItemAnim() = default;

// Returns whether the animation still lives; the layer's update erases it on false. The effectors
// run first so that the trail follows the position of this frame.
bool MahjongLayer::ItemAnim::updateAnim(float dt) {
    updateEffectors(dt);
    if (trail) {
        const Vec2f centre = getAbsoluteCenter();
        trail->setPosition(centre.x, centre.y);
        trail->update(dt);
    }
    if (!effectorsFinished()) return true;
    if (trail) {
        // The flag lets stop run once, while the animation stays alive until the remaining
        // particles have faded.
        if (!mTrailStopped) {
            mTrailStopped = true;
            trail->stop();
        }
        if (!trail->isFinished()) return true;
    }
    // From here on drawTiles shows the landed tile. Until now the flag set by deal kept it out, or
    // the tile would be seen twice. The tile must still exist, which is why deal drops the
    // animations before it replaces the tiles.
    if (animTile != nullptr) animTile->tileFlags &= ~MahjongTile::kHidden;
    return false;
}

void MahjongLayer::ItemAnim::draw(Kit::Graphics* g) {
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(mColor);
    graphic::SharedImageGraphic::draw(g);
    g->PopState();
    // Drawn after PopState, so the picture's colour does not carry over to the particles.
    if (trail) trail->draw(g);
}

// --- loading --------------------------------------------------------------------------------------------

MahjongLayer::MahjongLayer() = default;

MahjongLayer::~MahjongLayer() {
    // Fly-in animations hold plain pointers to tiles owned by currentField, so they go before the
    // members are destroyed.
    tileAnims.clear();
}

// The order matters: readField needs the tile size for its positions and the finished kinds list
// to check the row characters, so "Items" is read in full before the first "Field". Without a node
// the layer keeps its defaults and no deal is requested.
bool MahjongLayer::loadInLevel(ispy::Level* owner, const XmlNode* node, const Vec2f& offset) {
    ispy::SpecLayer::loadInLevel(owner, node, offset);
    level = owner;
    if (node == nullptr) return true;
    const XmlNode items = node->child("Items");
    tileWidth = items.getInt("x");
    tileHeight = items.getInt("y");
    flyParticles.reset(new ParticlesWrapper(items.getString("fly")));
    // Without a path there are no fly particles, and startRemoveAnim then gives its animations no
    // trail.
    if (std::string(items.getString("fly")).empty()) flyParticles.reset();
    finishParticles = ParticlesAutoStopWrapper::constructFromXml(items.child("Finish"));
    failParticles = ParticlesAutoStopWrapper::constructFromXml(items.child("Fail"));
    finishParticles->moveByHalfScreen();
    failParticles->moveByHalfScreen();
    // Both effects rest after loading; update restarts one of them when a field is won or has no
    // pair left.
    finishParticles->stop();
    failParticles->stop();
    const std::string action = items.getString("fail_action");
    // Anything other than "next" or "finish" means that the same field is dealt again.
    failAction = action == "next" ? kNext : action == "finish" ? kFinish : kRestart;
    selectParticles.reset(new ParticlesWrapper(items.getString("select")));
    // Nothing sparkles until mouseDown moves the effect onto the selected tile and restarts it.
    selectParticles->killParticles();
    selectParticles->stop();
    // The pictures come from scene layers, which are hidden once taken.
    const auto take = [&](const std::string& name) -> ImagePtr {
        ispy::Layer* source = name.empty() || level == nullptr ? nullptr : level->findLayer(name);
        // A missing layer, or one without a picture, gives an empty image. The drawing code then
        // skips that picture or uses its fallback.
        if (source == nullptr || source->Graphic == nullptr || !source->Graphic->hasImage()) return {};
        source->Visible = false;
        return source->Graphic->getImage();
    };
    // Taken before the items, as a kind without a shadow of its own shares this one.
    const ImagePtr defaultShadow = take(items.getString("shadow"));
    // The shift in pixels from one depth layer to the next, which makes the stack look raised.
    const int dx = items.getInt("dx");
    const int dy = items.getInt("dy");
    for (XmlNode item = items.child("Item"); item.isValid(); item.next()) {
        if (kinds.size() == kMaxKinds) {
            Kit::LogWarning("Mahjong", "more \"Item\"s than the layer takes, the rest are left out: %s",
                            getName().c_str());
            break;
        }
        // The position in the list is the kind's number, so '0' in a row means the first "Item"
        // and 'A' the eleventh. Reordering the items changes what the rows show.
        MahjongTileKind kind;
        kind.face = take(item.getString("layer"));
        kind.depthEdge = take(item.getString("depth"));
        kind.shadow = take(item.getString("shadow"));
        kind.lockedFace = take(item.getString("locked"));
        kind.lockedDepthEdge = take(item.getString("loc_depth"));
        kind.selectedFace = take(item.getString("selected"));
        kind.selectedDepthEdge = take(item.getString("sel_depth"));
        if (!kind.shadow) kind.shadow = defaultShadow;
        kinds.push_back(kind);
    }
    for (XmlNode field = node->child("Field"); field.isValid(); field.next()) {
        // Counts accepted fields: one that readField refuses adds nothing to the list.
        if (fields.size() == kMaxFields) {
            Kit::LogWarning("Mahjong", "more \"Field\"s than the layer takes, the rest are left out: %s",
                            getName().c_str());
            break;
        }
        readField(field, dx, dy);
    }
    // Nothing is dealt while loading; the first update does it.
    fieldCursor = 0;
    mahjongState = kDealPending;
    return true;
}

// Turns one "Field" node into a template that deal later copies. Columns and rows count half
// tiles, which lets tiles sit shifted by half their size against their neighbours and the layer
// below.
void MahjongLayer::readField(const XmlNode& node, int dx, int dy) {
    const int columns = node.getInt("cx");
    const int rows = node.getInt("cy");
    // Checked before anything is allocated, as the grid and the skip table are sized from these
    // two numbers.
    if (columns < 1 || columns > kMaxGrid || rows < 1 || rows > kMaxGrid) {
        Kit::LogWarning("Mahjong", "a \"Field\" grid outside 1 to 64 half tiles is left out: %s",
                        getName().c_str());
        return;
    }
    auto field = std::make_unique<MahjongField>();
    field->columns = columns;
    field->rows = rows;
    // With 12 columns and tiles 50 wide the field is 300 pixels wide.
    field->width = columns * tileWidth / 2;
    field->height = rows * tileHeight / 2;
    // Centres the field in its box: x 100, w 800 and a field 600 wide give 200. A field larger
    // than the box sticks out evenly on both sides.
    field->x = node.getInt("x") + (node.getInt("w") - field->width) / 2;
    field->y = node.getInt("y") + (node.getInt("h") - field->height) / 2;
    int dropped = 0;
    int k = 0;
    // The first "Layer" is the bottom one; k counts upwards and later scales the shift by dx and
    // dy.
    for (XmlNode layerNode = node.child("Layer"); layerNode.isValid(); layerNode.next(), ++k) {
        if (static_cast<std::size_t>(k) == kMaxDepthLayers) {
            Kit::LogWarning("Mahjong", "more depth layers than a field takes, the rest are left out: %s",
                            getName().c_str());
            break;
        }
        auto depth = std::make_unique<MahjongDepthLayer>();
        depth->columns = columns;
        depth->cellCount = columns * rows;
        depth->grid.assign(static_cast<std::size_t>(depth->cellCount), nullptr);
        // A layer without kinds holds no tiles: its fields count as won.
        std::vector<bool> skipped(static_cast<std::size_t>((columns + 1) * (rows + 1)), false);
        int r = 0;
        for (XmlNode row = layerNode.child("Row"); row.isValid() && r < rows; row.next(), ++r) {
            const std::string line = row.getString("line");
            for (int c = 0; c < static_cast<int>(line.size()); ++c) {
                // The table has one column and one row more than the grid, so marking the
                // neighbour of a character on the edge stays inside it. Characters further right
                // have no entry and end up as outside.
                if (c <= columns && skipped[static_cast<std::size_t>(r * (columns + 1) + c)]) continue;
                const int kind = kindOfCharacter(line[static_cast<std::size_t>(c)]);
                if (kind == kNoTile) continue;
                // A tile character makes the one to its right and the one below it be passed over,
                // even if the tile itself is refused further down. The line "11" therefore asks
                // for one tile, not two.
                if (c + 1 <= columns) skipped[static_cast<std::size_t>(r * (columns + 1) + c + 1)] = true;
                if (c <= columns && r + 1 <= rows)
                    skipped[static_cast<std::size_t>((r + 1) * (columns + 1) + c)] = true;
                const int cell = r * columns + c;
                // A tile needs two columns and two rows, so with 10 columns the last one it may
                // start in is 8.
                const bool outside = c > columns - 2 || r > rows - 2;
                // A random tile has a negative number and passes the second test, but with no
                // kinds at all it is refused too, since deal would have nothing to draw from.
                const bool noKind = kinds.empty() || kind >= static_cast<int>(kinds.size());
                // The outside test comes first: at the right edge cell + 1 would already belong to
                // the next row.
                if (outside || noKind || depth->at(cell) != nullptr || depth->at(cell + 1) != nullptr ||
                    depth->at(cell + columns) != nullptr || depth->at(cell + columns + 1) != nullptr) {
                    ++dropped;
                    continue;
                }
                auto tile = std::make_unique<MahjongTile>();
                // Random tiles keep their negative kind in the template; deal decides on the copy
                // alone, so another deal can give different kinds.
                tile->kind = kind;
                tile->cell = cell;
                tile->depthLayer = depth.get();
                // Half-tile steps plus the shift of the depth layer: field x 200, dx -4, k 2, c 3
                // and tiles 60 wide give 200 - 8 + 90 = 282.
                tile->x = field->x + k * dx + c * tileWidth / 2;
                tile->y = field->y + k * dy + r * tileHeight / 2;
                tile->width = tileWidth;
                tile->height = tileHeight;
                // All four cells point to the same tile, so a tile covering any one of them is
                // found with a single lookup.
                depth->fill(tile.get(), tile.get());
                depth->tiles.push_back(std::move(tile));
            }
        }
        // A layer without tiles is added as well; updateFreeFlags drops it from the working copy
        // after the deal.
        field->depthLayers.push_back(std::move(depth));
    }
    // Without kinds every tile counts as dropped, so that case does not raise this warning.
    if (dropped > 0 && !kinds.empty())
        Kit::LogWarning("Mahjong",
                        "tiles outside the grid, past the kinds or over a taken cell are left out: %s",
                        getName().c_str());
    fields.push_back(std::move(field));
}

// --- the deal ---------------------------------------------------------------------------------------------

void MahjongLayer::deal(const MahjongField& field) {
    // 1. A clean working field.
    tileAnims.clear();
    // Has to happen while the old tiles exist, because it clears a flag on the selected one. The
    // next line deletes them.
    clearSelection();
    currentField.depthLayers.clear();
    // 2.-3. The copy.
    currentField.x = field.x;
    currentField.y = field.y;
    currentField.width = field.width;
    currentField.height = field.height;
    currentField.columns = field.columns;
    currentField.rows = field.rows;
    bool random = false;
    for (const auto& source : field.depthLayers) {
        auto depth = std::make_unique<MahjongDepthLayer>();
        depth->columns = source->columns;
        depth->cellCount = source->cellCount;
        depth->grid.assign(static_cast<std::size_t>(depth->cellCount), nullptr);
        for (const auto& tile : source->tiles) {
            auto copy = std::make_unique<MahjongTile>(*tile);
            // The copied pointer still names the template's layer. Left as it is, removePair would
            // look for the tile in the wrong list.
            copy->depthLayer = depth.get();
            copy->tileFlags = 0;
            // readField has already refused numbers past the end of kinds, so the index is valid
            // here.
            if (copy->kind >= 0)
                copy->kindRef = &kinds[static_cast<std::size_t>(copy->kind)];
            else
                random = true;
            depth->fill(copy.get(), copy.get());
            depth->tiles.push_back(std::move(copy));
        }
        currentField.depthLayers.push_back(std::move(depth));
    }
    // 4. The random kinds: every retry starts again from the template's kinds; what the last
    // leaves without a kind is dealt in tile order so that every tile has one.
    if (random && !kinds.empty()) {
        // A random deal can get stuck with tiles left that pickDealTile will not offer, which is
        // why it is tried again. The loop makes one first attempt and up to kDealRetries more.
        bool dealt = false;
        for (int attempt = 0; attempt <= kDealRetries && !dealt; ++attempt) {
            // Fixed kinds were set by the copy; only the template's random tiles are reset.
            for (std::size_t d = 0; d < field.depthLayers.size(); ++d)
                for (std::size_t t = 0; t < field.depthLayers[d]->tiles.size(); ++t)
                    if (field.depthLayers[d]->tiles[t]->kind < 0) {
                        // The template tells which tiles are random, since the attempt before has
                        // overwritten the kinds in the copy. Both have the same layers and tiles
                        // in the same order, so the indices match; updateFreeFlags may drop layers
                        // and therefore runs later.
                        MahjongTile& tile = *currentField.depthLayers[d]->tiles[t];
                        tile.kind = MahjongTile::kRandom;
                        tile.kindRef = nullptr;
                    }
            dealt = assignRandomKinds();
        }
        // Goes on in the last attempt's pair list, at the first pair that was not completed.
        if (!dealt) finishRandomKinds(mPairs, mPairsUsed);
    }
    // 5. Free flags, the first no-moves check, clicks refused until the tiles have landed.
    updateFreeFlags();
    checkTimer = kCheckSeconds;
    busy = true;
    // 6. The fly-in.
    for (std::size_t d = 0; d < currentField.depthLayers.size(); ++d) {
        const auto& depth = currentField.depthLayers[d];
        for (std::size_t t = 0; t < depth->tiles.size(); ++t) {
            MahjongTile* tile = depth->tiles[t].get();
            if (tile->kindRef == nullptr) continue;
            const float delay = delayOf(d, t);
            ItemAnimPtr anim(new ItemAnim(tile->kindRef->face, tile));
            // Keeps the resting tile undrawn while its animation is shown; updateAnim takes the
            // flag away on landing.
            tile->tileFlags |= MahjongTile::kHidden;
            const Vec2f place = anim->getAbsoluteCenter();
            const Vec2f from(place.x + kFlyOffset, place.y + kFlyOffset);
            // One tile carries the sound for the whole deal, so it is not started once per tile.
            if (d == 0 && t == 0)
                anim->addEffector(graphic::EffectorPtr(
                    new graphic::SoundEffector(delay + 0.01f, delay + 0.5f, false, "mahjong_deal")));
            anim->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
                delay, delay + 0.5f, false, from, place,
                graphic::modifiers::ModifierPtr(new graphic::modifiers::SinDiminish()))));
            // Grows in the first 0.2 seconds and shrinks back in the last 0.2. For layer 1 and
            // tile 10 the delay is 0.2, so the flight lasts from 0.2 to 0.7, growing until 0.4 and
            // shrinking from 0.5.
            anim->addEffector(
                graphic::EffectorPtr(new graphic::ScaleEffector(delay, delay + 0.2f, false, 1.0f, 1.5f)));
            anim->addEffector(graphic::EffectorPtr(
                new graphic::ScaleEffector(delay + 0.3f, delay + 0.5f, false, 1.5f, 1.0f)));
            anim->addEffector(graphic::EffectorPtr(
                new graphic::RotateEffector(delay, delay + 0.5f, false, 0.0f, graphic::kTwoPi)));
            // Puts the picture at its starting point for the time before its delay is over. The
            // landing place had to be read before this.
            anim->setCenter(from.x, from.y);
            tileAnims.push_back(anim);
        }
    }
}

// Hands out the kinds in turn, one entry per pair: 20 tiles and 4 kinds give 0 1 2 3 0 1 2 3 0 1
// before shuffling, so kinds differ by at most one pair. An odd last tile gets no entry. The
// remainder needs at least one kind, which deal checks before it gets here.
std::vector<int> MahjongLayer::pairList(int tileCount) {
    std::vector<int> pairs;
    const int k = static_cast<int>(kinds.size());
    for (int i = 0; i < tileCount / 2; ++i)
        pairs.push_back(i % k);
    // A Fisher-Yates shuffle: position p swaps with one from 0 to p, itself included, so an entry
    // may also stay where it is.
    for (std::size_t p = 1; p < pairs.size(); ++p)
        std::swap(pairs[p], pairs[static_cast<std::size_t>(randomBelow(static_cast<int>(p) + 1))]);
    return pairs;
}

// Deals the shuffled kinds pair by pair, asking pickDealTile for a place for each half, until it
// offers none. That is the end both of a complete deal and of one that got stuck; the return value
// tells them apart.
bool MahjongLayer::assignRandomKinds() {
    const int n = currentField.tileCount();
    mPairs = pairList(n);
    mPairsUsed = 0;
    for (bool going = true; going;) {
        // Past the end of the list kind 0 is used. With 5 random tiles the list holds two pairs,
        // and the fifth tile gets 0 in the third round.
        const int kind = mPairsUsed < mPairs.size() ? mPairs[mPairsUsed] : 0;
        mPairFirst = nullptr;
        for (int half = 0; half < 2; ++half) {
            MahjongTile* tile = pickDealTile();
            // On the second half this leaves one tile without a partner. The pair is then not
            // counted as used, and finishRandomKinds finds the odd kind by counting.
            if (tile == nullptr) {
                going = false;
                break;
            }
            tile->kind = kind;
            tile->kindRef = &kinds[static_cast<std::size_t>(kind)];
            // Remembered while the second half is chosen. A partner lying on this tile would cover
            // it, and the two could not be taken together.
            mPairFirst = tile;
        }
        mPairFirst = nullptr;
        if (going) ++mPairsUsed;
    }
    // The counts are current: the loop ends on a pickDealTile call that found nothing, and that
    // call recounted every layer after the last assignment.
    for (const auto& depth : currentField.depthLayers)
        if (depth->assignedCount != static_cast<int>(depth->tiles.size())) return false;
    return true;
}

// Gives the remaining tiles a kind by counting alone, without pickDealTile's tests on their
// position. It keeps the number of tiles per kind even as far as the number of tiles allows.
void MahjongLayer::finishRandomKinds(const std::vector<int>& pairs, std::size_t next) {
    // Kinds left on an odd number of tiles get their partners first.
    std::vector<int> counts(kinds.size(), 0);
    for (const auto& depth : currentField.depthLayers)
        for (const auto& tile : depth->tiles)
            if (tile->kind >= 0) ++counts[static_cast<std::size_t>(tile->kind)];
    std::vector<int> pending;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] % 2 != 0) pending.push_back(static_cast<int>(k));
    for (const auto& depth : currentField.depthLayers)
        for (const auto& tile : depth->tiles) {
            if (tile->kind >= 0) continue;
            int kind = 0;
            // If kind 2 is odd and the list goes on with 0 and 3, the next tiles get 2, 0, 0, 3,
            // 3. A fresh kind waits in pending so that the following tile completes it.
            if (!pending.empty()) {
                kind = pending.front();
                pending.erase(pending.begin());
            } else {
                kind = next < pairs.size() ? pairs[next] : 0;
                ++next;
                pending.push_back(kind);
            }
            tile->kind = kind;
            tile->kindRef = &kinds[static_cast<std::size_t>(kind)];
        }
}

// Deals in the reverse of play: a tile given its kind later is meant to be taken earlier. A tile
// is offered once the layer below has no unassigned tile under it and the tests of its sides pass.
// Tiles with a fixed kind count as assigned from the start. Each call looks at the whole field
// again, as one assignment changes what its neighbours may do.
MahjongTile* MahjongLayer::pickDealTile() {
    std::vector<MahjongTile*> candidates;
    const MahjongDepthLayer* below = nullptr;
    const int rows = currentField.rows;
    for (const auto& depthPtr : currentField.depthLayers) {
        MahjongDepthLayer& depth = *depthPtr;
        const int columns = depth.columns;
        // Recounted from zero on each call; assignRandomKinds compares it with the number of
        // tiles.
        depth.assignedCount = 0;
        const auto unassigned = [&](const MahjongDepthLayer& layer, int index) {
            const MahjongTile* t = layer.at(index);
            return t != nullptr && t->kind < 0;
        };
        const auto assignedAt = [&](int x, int y) {
            // The column is tested by itself, because y * columns + x would otherwise run on into
            // the next row.
            if (x < 0 || y < 0 || x >= columns || y >= rows) return false;
            const MahjongTile* t = depth.at(y * columns + x);
            return t != nullptr && t->kind >= 0;
        };
        // Cell (x, y) holds an unassigned tile with assigned tiles on both sides.
        const auto sandwich = [&](int x, int y) {
            if (x < 0 || y < 0 || x > columns - 2 || y > rows - 2) return false;
            if (!unassigned(depth, y * columns + x)) return false;
            // Two rows are looked at on each side, as a neighbour may sit half a tile higher or
            // lower.
            const bool left = x >= 1 && (assignedAt(x - 1, y) || assignedAt(x - 1, y + 1));
            const bool right = x < columns - 2 && (assignedAt(x + 2, y) || assignedAt(x + 2, y + 1));
            return left && right;
        };
        for (const auto& tilePtr : depth.tiles) {
            MahjongTile& tile = *tilePtr;
            if (tile.kind >= 0) {
                ++depth.assignedCount;
                continue;
            }
            const int i = tile.cell;
            const int c = i % columns;
            const int r = i / columns;
            // The bottom layer has nothing below it and passes at once. One unassigned tile under
            // any of the four cells is enough to rule a tile out.
            bool candidate =
                below == nullptr || !(unassigned(*below, i) || unassigned(*below, i + 1) ||
                                      unassigned(*below, i + columns) || unassigned(*below, i + columns + 1));
            // Never the partner of the pair's first tile on top of it (tiles above it can only
            // be dealt once it has its kind, so only the layer directly above can cover it).
            if (candidate && mPairFirst != nullptr && below != nullptr)
                for (const int under : {i, i + 1, i + columns, i + columns + 1})
                    candidate = candidate && below->at(under) != mPairFirst;
            if (candidate) {
                // Counted as assigned for the test.
                tile.kind = 0;
                // Seen from a tile starting at c + 2, this one stands on its left. If an assigned
                // tile also stands at c + 4, the one between would be shut in before it has a
                // kind, so this place is not offered.
                candidate = !sandwich(c - 1, r) && !sandwich(c + 2, r);
            }
            // Takes back the trial value. It also turns kRandom into kUnassigned on the first
            // call; the tests for a missing kind ask for a negative number and accept both.
            tile.kind = MahjongTile::kUnassigned;
            if (candidate) candidates.push_back(&tile);
        }
        // Layers run from bottom to top, so the current one lies under the next.
        below = &depth;
    }
    // Either every tile has a kind or the deal is stuck; the caller finds out which.
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<std::size_t>(platform::Rand()) % candidates.size()];
}

// --- free tiles and pairs ------------------------------------------------------------------------------

void MahjongLayer::updateFreeFlags() {
    // Emptied layers go first, so the layer above is the next one that still holds tiles. An empty
    // list afterwards is what update takes as a cleared field.
    auto& layers = currentField.depthLayers;
    layers.erase(std::remove_if(layers.begin(), layers.end(), [](const auto& d) { return d->tiles.empty(); }),
                 layers.end());
    if (layers.empty()) return;
    // A tile is held when both its left and right sides touch another tile; one open side is
    // enough to take it out. The limits on c keep the lookups inside the row: with 10 columns a
    // tile at column 8 ends at the edge, so its right side is open.
    const auto sidesTaken = [](const MahjongDepthLayer& depth, const MahjongTile& tile) {
        const int i = tile.cell;
        const int c = i % depth.columns;
        const int n = depth.columns;
        const bool left = c >= 1 && (depth.at(i - 1) != nullptr || depth.at(i + n - 1) != nullptr);
        const bool right = c < n - 2 && (depth.at(i + 2) != nullptr || depth.at(i + n + 2) != nullptr);
        return left && right;
    };
    for (std::size_t d = layers.size(); d-- > 0;) {
        const MahjongDepthLayer* above = d + 1 < layers.size() ? layers[d + 1].get() : nullptr;
        for (const auto& tile : layers[d]->tiles) {
            const int i = tile->cell;
            const int n = layers[d]->columns;
            // A tile over any one of the four cells covers this one, even if it overlaps just a
            // quarter.
            const bool covered =
                above != nullptr && (above->at(i) != nullptr || above->at(i + 1) != nullptr ||
                                     above->at(i + n) != nullptr || above->at(i + n + 1) != nullptr);
            if (covered || sidesTaken(*layers[d], *tile))
                tile->tileFlags |= MahjongTile::kBlocked;
            else
                tile->tileFlags &= ~MahjongTile::kBlocked;
        }
    }
}

// Looks for two free tiles of one kind. A given first is tried as half of the pair; with null a
// random free tile of the top layer takes its place. With searchAll any other pair will do if that
// tile has no partner, and first is then replaced. On failure first may still hold the tile drawn,
// so callers pass a local variable and use the result on success.
bool MahjongLayer::findPair(MahjongTile*& first, MahjongTile*& second, bool searchAll) {
    second = nullptr;
    auto& layers = currentField.depthLayers;
    if (layers.empty()) return false;
    // Takes the first match from the bottom layer upwards and leaves out the tile itself, so a
    // pair has two different tiles.
    const auto partner = [&](const MahjongTile* one) -> MahjongTile* {
        for (const auto& depth : layers)
            for (const auto& tile : depth->tiles)
                if (tile.get() != one && tile->isFree() && tile->kind == one->kind) return tile.get();
        return nullptr;
    };
    if (first == nullptr) {
        const auto& top = layers.back()->tiles;
        bool anyFree = false;
        for (const auto& tile : top)
            anyFree = anyFree || tile->isFree();
        // The drawing loop below ends on a free tile, so there has to be one. With current flags
        // the leftmost tile of the top layer qualifies: nothing lies on it or to its left.
        if (top.empty() || !anyFree) return false;
        while (first == nullptr) {
            MahjongTile* drawn = top[static_cast<std::size_t>(platform::Rand()) % top.size()].get();
            if (drawn->isFree()) first = drawn;
        }
    }
    second = partner(first);
    if (second != nullptr) return true;
    if (searchAll)
        for (const auto& depth : layers)
            for (const auto& tile : depth->tiles)
                if (tile->isFree()) {
                    // Reached when the starting tile has no partner; each free tile is then tried
                    // in turn.
                    if (MahjongTile* other = partner(tile.get())) {
                        first = tile.get();
                        second = other;
                        return true;
                    }
                }
    return false;
}

// --- play -------------------------------------------------------------------------------------------------

void MahjongLayer::clearSelection() {
    // Writes to the tile, so the selection has to be cleared before its tile is deleted.
    if (selectedTile != nullptr) selectedTile->tileFlags &= ~MahjongTile::kSelected;
    selectedTile = nullptr;
    selectedDepth = nullptr;
}

bool MahjongLayer::hitTest(int x, int y) {
    // After the last field the layer takes no more clicks, although currentField still has its old
    // position and size.
    if (fieldCursor >= fields.size()) return false;
    if (mParent != nullptr) mParent->transformPoint(x, y);
    return x >= currentField.x && x < currentField.x + currentField.width && y >= currentField.y &&
           y < currentField.y + currentField.height;
}

// Merely notes that a button was used; afterMouseButton picks this up.
bool MahjongLayer::mouseUp(int, int, int) {
    mButtonSeen = true;
    return false;
}

bool MahjongLayer::afterMouseButton() {
    // Reads and clears the mark in one step, so the held item is dropped once and a call without a
    // button event in between does nothing.
    if (!std::exchange(mButtonSeen, false)) return false;
    if (level != nullptr && level->getSceneInterface() != nullptr) level->getSceneInterface()->dropHeldItem();
    return false;
}

// The first click selects a tile, and a second one on it deselects it. A click on another tile of
// the same kind removes both, while one of a different kind becomes the new selection. All paths
// return true, a miss and a refused click included.
bool MahjongLayer::mouseDown(int x, int y, int) {
    mButtonSeen = true;
    if (busy) return true;
    // Tile positions are in the parent's coordinates, so the point is converted before it is
    // compared.
    if (mParent != nullptr) mParent->transformPoint(x, y);
    MahjongTile* clicked = nullptr;
    for (std::size_t d = currentField.depthLayers.size(); d-- > 0;)
        for (const auto& tile : currentField.depthLayers[d]->tiles)
            if (tile->isFree() && x >= tile->x && x < tile->x + tile->width && y >= tile->y &&
                y < tile->y + tile->height) {
                clicked = tile.get();
                break;
            }
    if (clicked == nullptr) return true;
    if (selectedTile != nullptr) {
        if (clicked == selectedTile) {
            clearSelection();
            return true;
        }
        // Compares kind numbers, not pictures: two items with the same face are still different
        // kinds.
        if (clicked->kind == selectedTile->kind) {
            boards::playSound("mahjong_match");
            removePair(selectedTile, clicked);
            return true;
        }
        // No return here: the code below selects the clicked tile instead.
        clearSelection();
    }
    boards::playSound("mahjong_sel");
    clicked->tileFlags |= MahjongTile::kSelected;
    selectedTile = clicked;
    selectedDepth = clicked->depthLayer;
    if (selectParticles) {
        // The middle of the tile: x 282 and width 60 give 312.
        selectParticles->setPosition(
            static_cast<float>(clicked->x) + static_cast<float>(clicked->width) * 0.5f,
            static_cast<float>(clicked->y) + static_cast<float>(clicked->height) * 0.5f);
        selectParticles->restart();
    }
    return true;
}

// Deletes both tiles, so the pointers are invalid for the caller afterwards. They must be two
// different tiles of currentField.
void MahjongLayer::removePair(MahjongTile* first, MahjongTile* second) {
    clearSelection();
    for (MahjongTile* tile : {first, second}) {
        // Takes over the picture and position while the tile still exists.
        startRemoveAnim(tile, flyParticles.get());
        MahjongDepthLayer* depth = tile->depthLayer;
        // The grid is emptied before the tile goes, or its cells would point to a deleted tile and
        // go on blocking neighbours.
        depth->fill(tile, nullptr);
        auto& tiles = depth->tiles;
        // Deletes the tile through its owning pointer. The search relies on depthLayer naming the
        // layer that holds it.
        tiles.erase(std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.get() == tile; }));
    }
    updateFreeFlags();
    // Starts the wait anew, so quick removals put the search off until one second after the last.
    checkTimer = kCheckSeconds;
    // Called last, when the grid, the tile lists and the free flags agree again.
    onPairRemoved();
}

void MahjongLayer::startRemoveAnim(MahjongTile* tile, const ParticlesWrapper* particles) {
    // Gets no tile, because removePair deletes it right after this call. A tile without a kind
    // flies without a picture.
    ItemAnimPtr anim(new ItemAnim(tile->kindRef != nullptr ? tile->kindRef->face : ImagePtr(), nullptr));
    anim->setLeftTop(static_cast<float>(tile->x), static_cast<float>(tile->y));
    const Vec2f centre = anim->getAbsoluteCenter();
    // The flight lasts one second; the scaling from 0.5 to 0.8 and the turn from 0.2 to 1.0 fall
    // inside it.
    anim->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
        0.0f, 1.0f, false, centre, Vec2f(centre.x + kFlyOffset, centre.y + kFlyOffset),
        graphic::modifiers::ModifierPtr(new graphic::modifiers::SinExpand()))));
    anim->addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0.5f, 0.8f, false, 1.2f, 0.8f)));
    anim->addEffector(
        graphic::EffectorPtr(new graphic::RotateEffector(0.2f, 1.0f, false, 0.0f, graphic::kTwoPi)));
    // Both tiles of a pair get a copy of their own, so each trail follows its tile and fades by
    // itself.
    if (particles != nullptr) anim->trail = particles->clone();
    tileAnims.push_back(anim);
}

// Turns the tiles still lying into free-flying pictures and empties the field. The timing is that
// of the deal, but each tile ends at a random place nearby.
void MahjongLayer::startScatter() {
    clearSelection();
    for (std::size_t d = 0; d < currentField.depthLayers.size(); ++d) {
        const auto& depth = currentField.depthLayers[d];
        for (std::size_t t = 0; t < depth->tiles.size(); ++t) {
            const MahjongTile& tile = *depth->tiles[t];
            const float delay = delayOf(d, t);
            ItemAnimPtr anim(
                new ItemAnim(tile.kindRef != nullptr ? tile.kindRef->face : ImagePtr(), nullptr));
            anim->setLeftTop(static_cast<float>(tile.x), static_cast<float>(tile.y));
            const Vec2f centre = anim->getAbsoluteCenter();
            if (d == 0 && t == 0)
                anim->addEffector(graphic::EffectorPtr(
                    new graphic::SoundEffector(delay + 0.01f, delay + 0.5f, false, "mahjong_nomoves")));
            // dy is drawn first, then dx.
            const float dy = static_cast<float>(platform::Rand() % 10000) * 600.0f * 0.0001f - 300.0f;
            // Both offsets lie between -300 and 299.94: a draw of 7500 gives 7500 * 0.06 - 300 =
            // 150.
            const float dx = static_cast<float>(platform::Rand() % 10000) * 600.0f * 0.0001f - 300.0f;
            anim->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
                delay, delay + 0.5f, false, centre, Vec2f(centre.x + dx, centre.y + dy),
                graphic::modifiers::ModifierPtr(new graphic::modifiers::SinDiminish()))));
            anim->addEffector(
                graphic::EffectorPtr(new graphic::ScaleEffector(delay, delay + 0.2f, false, 1.0f, 1.5f)));
            anim->addEffector(graphic::EffectorPtr(
                new graphic::ScaleEffector(delay + 0.3f, delay + 0.5f, false, 1.5f, 1.0f)));
            anim->addEffector(graphic::EffectorPtr(
                new graphic::RotateEffector(delay, delay + 0.5f, false, 0.0f, graphic::kTwoPi)));
            tileAnims.push_back(anim);
        }
    }
    // The tiles may go now, as the animations hold no pointers to them. The caller has already
    // left kPlaying, so update does not take the emptied field for a won one.
    currentField.depthLayers.clear();
}

// The animations come first, so a state waiting for tileAnims to become empty moves on in the same
// frame in which the last one ends.
bool MahjongLayer::update(float dt) {
    // 1. The animations.
    for (auto it = tileAnims.begin(); it != tileAnims.end();)
        it = (*it)->updateAnim(dt) ? std::next(it) : tileAnims.erase(it);
    const bool atEnd = fieldCursor >= fields.size();
    // 2. The state.
    switch (mahjongState) {
    case kDealPending:
        // A layer without fields is done at once, finished and not failed.
        if (atEnd) {
            mahjongState = kDone;
            break;
        }
        deal(*fields[fieldCursor]);
        mahjongState = kDealing;
        break;
    case kDealing:
        if (tileAnims.empty()) mahjongState = kPlaying;
        break;
    case kWon:
        finishParticles->update(dt);
        // The next field is dealt as soon as the effect stops, while its last particles are still
        // fading.
        if (finishParticles->isStopped()) {
            nextField();
            mahjongState = kWonFading;
        }
        break;
    case kWonFading:
        finishParticles->update(dt);
        // A field dealt during the fading goes straight to kPlaying without passing kDealing. If
        // its tiles are still in the air then, busy keeps refusing clicks until they land.
        if (finishParticles->isFinished()) mahjongState = fieldCursor >= fields.size() ? kDone : kPlaying;
        break;
    case kLost:
        failParticles->update(dt);
        // Waits for the scattered tiles as well as the effect, since a new deal would clear their
        // animations.
        if (tileAnims.empty() && failParticles->isStopped()) {
            mahjongState = kLostFading;
            runFailAction();
        }
        break;
    case kLostFading:
        failParticles->update(dt);
        if (failParticles->isFinished()) {
            busy = false;
            // The fail action may have moved the cursor past the last field, and then there is
            // nothing left to play.
            mahjongState = fieldCursor >= fields.size() ? kDone : kPlaying;
        }
        break;
    default:
        break;
    }
    // 3. Clicks come back once nothing flies.
    if (busy && tileAnims.empty()) busy = false;
    // 4. The field won.
    if (mahjongState == kPlaying && currentField.depthLayers.empty() && tileAnims.empty()) {
        boards::playSound("mahjong_fin");
        // Leaving kPlaying makes sure that the sound and the effect start once, though the field
        // stays empty for a while.
        mahjongState = kWon;
        finishParticles->restart();
    }
    // 5. The no-moves check, counted in play only: a long fly-in is never judged half landed.
    if (checkTimer > 0.0f && mahjongState == kPlaying) {
        // Once it has fallen to zero or below, the timer stays there until a deal or a removal
        // sets it again, so one search is made for each.
        checkTimer -= dt;
        if (checkTimer <= 0.0f && !currentField.depthLayers.empty()) {
            MahjongTile* first = nullptr;
            MahjongTile* second = nullptr;
            // It matters here only whether a pair exists; the two tiles are not used.
            if (!findPair(first, second, true)) {
                mahjongState = kLost;
                failParticles->restart();
                // Refuses clicks from this frame on, while the tiles scatter.
                busy = true;
                startScatter();
            }
        }
    }
    // 6. The selection's sparkle.
    if (selectedTile != nullptr && selectParticles) selectParticles->update(dt);
    return true;
}

void MahjongLayer::nextField() {
    if (fieldCursor >= fields.size()) return;
    // A cursor equal to the number of fields marks the end; the fading states then lead to kDone.
    ++fieldCursor;
    if (fieldCursor >= fields.size()) return;
    // Cleared only if another field follows, so a failure on the last one is kept.
    failed = false;
    deal(*fields[fieldCursor]);
}

void MahjongLayer::runFailAction() {
    switch (failAction) {
    case kNext:
        // Set before nextField, which clears it again when there is another field to play.
        failed = true;
        nextField();
        break;
    case kFinish:
        // Skips all remaining fields; the layer is done once the effect has faded.
        fieldCursor = fields.size();
        failed = true;
        break;
    default:
        // Deals from the same template: fixed kinds return as they were, random ones are drawn
        // anew.
        if (fieldCursor < fields.size()) deal(*fields[fieldCursor]);
        break;
    }
}

bool MahjongLayer::isFinished() {
    // The cursor alone is not enough: it reaches the end while the last effect still fades, and
    // the state waits for that.
    return fieldCursor >= fields.size() && mahjongState == kDone;
}

bool MahjongLayer::getHint(ispy::HintRequest& request) {
    // A local copy, since findPair may replace it; the player's selection stays as it is.
    MahjongTile* first = selectedTile;
    MahjongTile* second = nullptr;
    const bool hadSelection = first != nullptr;
    if (!findPair(first, second, true)) return false;
    // Filled in after a pair is found, so a failed call leaves the request untouched.
    request.mKind = kHintKind;
    const auto centre = [](const MahjongTile* t) {
        return Vec2f(static_cast<float>(t->x) + static_cast<float>(t->width) * 0.5f,
                     static_cast<float>(t->y) + static_cast<float>(t->height) * 0.5f);
    };
    // The selected tile is already marked; a pair found elsewhere (the selected tile has no free
    // partner) is shown whole, or the hint would point at half of a pair the player cannot see.
    if (!hadSelection || first != selectedTile) request.mPoints.push_back(centre(first));
    request.mPoints.push_back(centre(second));
    return true;
}

// --- drawing
// ------------------------------------------------------------------------------------------------

void MahjongLayer::drawTiles(Kit::Graphics* g) {
    const auto image = [&](const ImagePtr& picture, float x, float y, bool grey, bool additive) {
        if (!picture) return;
        // The saved state keeps the tint and the draw mode from reaching the next picture.
        g->PushState();
        if (grey) {
            g->SetColorizeImages(true);
            g->SetColor(kGreyTint);
        }
        if (additive) g->SetDrawMode(1);
        g->DrawImageF(picture.get(), x, y);
        g->PopState();
    };
    // A picture, or its fallback: the face tinted grey for a blocked tile, drawn a second time
    // additively for the selected one.
    const auto withFallback = [&](const MahjongTile& tile, const ImagePtr& normal, const ImagePtr& locked,
                                  const ImagePtr& selected, float x, float y) {
        // Tested first, so a tile that is both blocked and selected is drawn as blocked.
        if ((tile.tileFlags & MahjongTile::kBlocked) != 0) {
            if (locked)
                image(locked, x, y, false, false);
            else
                image(normal, x, y, true, false);
        } else if ((tile.tileFlags & MahjongTile::kSelected) != 0) {
            if (selected) {
                image(selected, x, y, false, false);
            } else {
                image(normal, x, y, false, false);
                image(normal, x, y, false, true);
            }
        } else {
            image(normal, x, y, false, false);
        }
    };
    for (const auto& depth : currentField.depthLayers) {
        // Shadows of the whole layer come first, then edges, then faces, so no shadow falls on a
        // face of the same layer. The next layer is drawn over all three.
        for (int pass = 0; pass < 3; ++pass)
            for (const auto& tilePtr : depth->tiles) {
                const MahjongTile& tile = *tilePtr;
                const MahjongTileKind* kind = tile.kindRef;
                // A hidden tile is still flying in and is drawn by its animation.
                if ((tile.tileFlags & MahjongTile::kHidden) != 0 || kind == nullptr) continue;
                const int faceWidth = kind->face ? kind->face->mWidth : 0;
                const float x = static_cast<float>(tile.x);
                const float y = static_cast<float>(tile.y);
                // Shadow and edge are aligned with the right side of the face: a face 60 wide and
                // a shadow 70 wide put the shadow 10 pixels further left.
                if (pass == 0 && kind->shadow)
                    image(kind->shadow, x + static_cast<float>(faceWidth - kind->shadow->mWidth), y, false,
                          false);
                if (pass == 1 && kind->depthEdge)
                    withFallback(tile, kind->depthEdge, kind->lockedDepthEdge, kind->selectedDepthEdge,
                                 x + static_cast<float>(faceWidth - kind->depthEdge->mWidth), y);
                if (pass == 2) withFallback(tile, kind->face, kind->lockedFace, kind->selectedFace, x, y);
            }
    }
}

void MahjongLayer::draw(Kit::Graphics* g) {
    // The same parent transform that mouseDown applies to the point, so clicks and pictures agree.
    if (mParent != nullptr) g = mParent->transformGraphics(g);
    drawTiles(g);
    // Flying tiles are drawn over all resting ones, whatever layer they belong to.
    for (const ItemAnimPtr& anim : tileAnims)
        anim->draw(g);
    if (selectedTile != nullptr && selectParticles) selectParticles->draw(g);
    // Shown in the same two states in which update advances the effect.
    if (mahjongState == kWon || mahjongState == kWonFading) finishParticles->draw(g);
    if (mahjongState == kLost || mahjongState == kLostFading) failParticles->draw(g);
}

// --- the turn variant
// -----------------------------------------------------------------------------------------

bool MahjongLayerTurn::mouseDown(int x, int y, int clicks) {
    // The click is swallowed during the computer's turn and does not reach the selection.
    if (computerTurn == 1) return true;
    return MahjongLayer::mouseDown(x, y, clicks);
}

bool MahjongLayerTurn::update(float dt) {
    MahjongLayer::update(dt);
    // The computer waits until nothing flies, so the pair removed before has left the screen and a
    // fresh deal has landed.
    if (computerTurn != 1 || !tileAnims.empty()) return true;
    // On an emptied field the won and lost paths change the field; the computer only hands the
    // turn back.
    if (currentField.depthLayers.empty()) {
        computerTurn = 0;
        return true;
    }
    MahjongTile* first = nullptr;
    MahjongTile* second = nullptr;
    // Starts from a random free tile of the top layer, so the computer's choice varies.
    if (findPair(first, second, true)) {
        removePair(first, second);
        return true;
    }
    // Tiles are left but no pair: the field is dealt afresh from its template, and the player has
    // the next turn.
    if (fieldCursor < fields.size()) deal(*fields[fieldCursor]);
    computerTurn = 0;
    return true;
}

// Enters both classes under the type names by which the registry can create them; "mahjong_turn"
// is the one with the computer's turn.
void registerMahjongLayers() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerClass<MahjongLayer>("mahjong");
    classes.registerClass<MahjongLayerTurn>("mahjong_turn");
}

} // namespace mahjong
