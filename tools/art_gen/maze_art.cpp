/*
 * Paints a maze's tile set, decals, torch, heroes and minimap frame, and pairs each picture with
 * its file name. Walls, shading and corner pieces are all drawn on a full 220 x 220 cell that is
 * empty elsewhere, so they can be stacked at the cell's origin without offsets. They share the
 * wall thickness and shading depth, which keeps a shade starting where its wall ends. MakeMazeArt
 * walks parallel tables of side letters, corner names and file names, whose order must agree.
 */
#include "tools/art_gen/maze_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

constexpr int kCell = 220;
// Thickness of a wall along its cell's side.
constexpr int kWall = 30;
// Depth of the shading a wall casts on the ground.
constexpr int kShade = 44;

const Rgba kStone = Colour(150, 132, 104);
const Rgba kStoneDark = Colour(112, 96, 74);
const Rgba kWallTop = Colour(96, 90, 100);
const Rgba kWallEdge = Colour(62, 58, 70);
const Rgba kMoss = Colour(92, 130, 70);

// Dark fading away from one side of a rectangle: the shading along a wall.
Paint SideShade(double x0, double y0, double x1, double y1, char from) {
    return [=](double x, double y) {
        double t = 0;
        switch (from) {
        case 'n':
            t = (y - y0) / (y1 - y0);
            break;
        case 's':
            t = (y1 - y) / (y1 - y0);
            break;
        case 'w':
            t = (x - x0) / (x1 - x0);
            break;
        default:
            t = (x1 - x) / (x1 - x0);
            break;
        }
        return Colour(20, 16, 24, 0.5 * (1.0 - std::clamp(t, 0.0, 1.0)));
    };
}

// Dark fading with the distance from a point.
Paint RadialShade(double cx, double cy, double radius, double alpha) {
    // The values are captured by copy because the returned paint is used after this call has
    // ended; a reference to the parameters would dangle.
    return [=](double x, double y) {
        const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
        return Colour(20, 16, 24, alpha * (1.0 - std::clamp(d, 0.0, 1.0)));
    };
}

Picture Ground() {
    // Half a cell each way, so two repeats span 220 pixels.
    Picture p(110, 110);
    p.Add(RoundRect(0, 0, 110, 110, 0), kStoneDark);
    p.Add(RoundRect(2, 2, 54, 54, 3), kStone);
    p.Add(RoundRect(56, 2, 108, 54, 3), Mix(kStone, kStoneDark, 0.2));
    p.Add(RoundRect(2, 56, 54, 108, 3), Mix(kStone, kStoneDark, 0.15));
    p.Add(RoundRect(56, 56, 108, 108, 3), kStone);
    return p;
}

Picture Shade(char side) {
    Picture p(kCell, kCell);
    switch (side) {
    case 'n':
        // The strip starts at the wall's inner face (y 30) and ends at 74. The paint gets the same
        // bounds as the rectangle; if they differed, the fade would be cut off or start too light.
        p.Add(RoundRect(0, kWall, kCell, kWall + kShade, 0), SideShade(0, kWall, kCell, kWall + kShade, 'n'));
        break;
    case 's':
        p.Add(RoundRect(0, kCell - kWall - kShade, kCell, kCell - kWall, 0),
              SideShade(0, kCell - kWall - kShade, kCell, kCell - kWall, 's'));
        break;
    case 'w':
        p.Add(RoundRect(kWall, 0, kWall + kShade, kCell, 0), SideShade(kWall, 0, kWall + kShade, kCell, 'w'));
        break;
    default:
        p.Add(RoundRect(kCell - kWall - kShade, 0, kCell - kWall, kCell, 0),
              SideShade(kCell - kWall - kShade, 0, kCell - kWall, kCell, 'e'));
        break;
    }
    return p;
}

// The shading in a corner where a neighbour's wall ends: x and y pick the corner (0 or 1).
Picture CornerShade(int cx, int cy) {
    Picture p(kCell, kCell);
    const double x = cx == 0 ? 0 : kCell;
    const double y = cy == 0 ? 0 : kCell;
    // The circle is centred on the cell's very corner, so only a quarter of it falls on the
    // picture. Its radius of 74 reaches as far into the cell as the strips from Shade do.
    p.Add(Circle(x, y, kWall + kShade), RadialShade(x, y, kWall + kShade, 0.45));
    return p;
}

// A wall along one side; the variants differ by their joints, a crack or moss.
Picture Wall(char side, int variant) {
    Picture p(kCell, kCell);
    double x0 = 0, y0 = 0, x1 = kCell, y1 = kCell;
    switch (side) {
    case 'n':
        y1 = kWall;
        break;
    case 's':
        y0 = kCell - kWall;
        break;
    case 'w':
        x1 = kWall;
        break;
    default:
        x0 = kCell - kWall;
        break;
    }
    const bool horizontal = side == 'n' || side == 's';
    p.Add(RoundRect(x0, y0, x1, y1, 0), kWallEdge);
    p.Add(RoundRect(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 3), kWallTop);
    // Variants 1, 2 and 3 get 3, 4 and 5 joints, evenly spaced with none at the ends: variant 1
    // has them at 55, 110 and 165.
    const int joints = 2 + variant;
    for (int i = 1; i <= joints; ++i) {
        const double at = kCell * i / (joints + 1.0);
        if (horizontal)
            p.Add(RoundRect(at - 1.5, y0 + 3, at + 1.5, y1 - 3, 0), kWallEdge);
        else
            p.Add(RoundRect(x0 + 3, at - 1.5, x1 - 3, at + 1.5, 0), kWallEdge);
    }
    if (variant == 2) {
        const double cx = (x0 + x1) / 2;
        const double cy = (y0 + y1) / 2;
        // 0.3 of the cell is 66, midway between this variant's first two joints at 44 and 88, so
        // the moss covers neither.
        p.Add(Circle(horizontal ? kCell * 0.3 : cx, horizontal ? cy : kCell * 0.3, 9),
              Colour(92, 130, 70, 0.85));
    }
    if (variant == 3) {
        // The crack runs from 121 to about 136 along the wall, between the joints at 110 and 147.
        // Changing the joint count can make them cross.
        if (horizontal)
            p.Add(Capsule(kCell * 0.55, y0 + 6, kCell * 0.62, y1 - 6, 1.2), kInk);
        else
            p.Add(Capsule(x0 + 6, kCell * 0.55, x1 - 6, kCell * 0.62, 1.2), kInk);
    }
    return p;
}

// The end of a neighbour's wall in one corner: a stone cap.
Picture CornerOut(int cx, int cy) {
    Picture p(kCell, kCell);
    const double x = cx == 0 ? 0 : kCell - kWall;
    const double y = cy == 0 ? 0 : kCell - kWall;
    p.Add(RoundRect(x, y, x + kWall, y + kWall, 4), kWallEdge);
    p.Add(RoundRect(x + 4, y + 4, x + kWall - 4, y + kWall - 4, 3), Mix(kWallTop, kMoss, 0.25));
    return p;
}

// Where two walls of the cell meet: a pillar over the joint.
Picture CornerIn(int cx, int cy) {
    Picture p(kCell, kCell);
    // The pillar is 6 pixels larger than the wall is thick, so it hides the square where two wall
    // strips overlap and stands out on the inner side. The far corners subtract the same 6 to stay
    // flush with the cell's edge.
    const double x = cx == 0 ? 0 : kCell - kWall - 6;
    const double y = cy == 0 ? 0 : kCell - kWall - 6;
    p.Add(RoundRect(x, y, x + kWall + 6, y + kWall + 6, 5), kWallEdge);
    p.Add(Circle(x + (kWall + 6) / 2.0, y + (kWall + 6) / 2.0, 11), kGreyLight);
    return p;
}

// The vignette around the party: clear in the middle, dark towards the corners.
Picture GlobalShadow() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), [](double x, double y) {
        // Each axis is scaled by its own half size, so the clear area is an ellipse. The distance
        // is 1 at the middle of an edge, giving alpha of about 0.39, and about 1.41 in a corner,
        // where the clamp holds it at 0.7.
        const double dx = (x - 512) / 512;
        const double dy = (y - 384) / 384;
        const double d = std::sqrt(dx * dx + dy * dy);
        return Colour(10, 8, 16, 0.7 * std::clamp((d - 0.55) / 0.8, 0.0, 1.0));
    });
    return p;
}

Picture SmallCircle() {
    Picture p(16, 16);
    p.Add(Circle(8, 8, 7.5), kInk);
    p.Add(Circle(8, 8, 5.5), kGoldLight);
    return p;
}

Picture Rock() {
    Picture p(80, 60);
    p.Add(Circle(40, 34, 26), Colour(0, 0, 0, 0.3));
    p.Add(Circle(36, 30, 24), kGrey);
    p.Add(Circle(30, 24, 12), kGreyLight);
    return p;
}

Picture Fern() {
    Picture p(70, 70);
    for (int i = 0; i < 6; ++i) {
        const double a = i * 3.14159265358979 / 3.0;
        p.Add(Capsule(35, 35, 35 + 30 * std::cos(a), 35 + 30 * std::sin(a), 5),
              i % 2 == 0 ? kMoss : Colour(120, 160, 80));
    }
    p.Add(Circle(35, 35, 6), Colour(70, 100, 50));
    return p;
}

// Four frames of a flickering flame on a bracket.
Picture Torch() {
    Picture p(4 * 48, 64);
    for (int f = 0; f < 4; ++f) {
        const double x = f * 48 + 24;
        // The heights come out as 16, 28, 24, 20: a jump, then a slow sinking, which repeats when
        // the frames loop. Both circles below have their lowest point at y 44 whatever the height,
        // so the flame grows upwards and stays on its bracket.
        const double flame = 16 + 4 * ((f * 3) % 4);
        p.Add(RoundRect(x - 4, 40, x + 4, 62, 2), kWallEdge);
        p.Add(Circle(x, 40 - flame / 2, flame / 2 + 4), Colour(230, 120, 40, 0.8));
        p.Add(Circle(x, 42 - flame / 3, flame / 3 + 2), kGoldLight);
    }
    return p;
}

// A hero seen from above, facing one way, in two walking frames.
Picture Hero(const Rgba& body, char facing) {
    Picture p(2 * 56, 56);
    // A unit vector towards the facing side, with y growing downwards, so north is -1. It lets one
    // set of formulas serve all four directions.
    double fx = 0, fy = 0;
    switch (facing) {
    case 'n':
        fy = -1;
        break;
    case 's':
        fy = 1;
        break;
    case 'w':
        fx = -1;
        break;
    default:
        fx = 1;
        break;
    }
    for (int f = 0; f < 2; ++f) {
        const double cx = f * 56 + 28;
        const double cy = 28;
        const double step = f == 0 ? 6 : -6;
        // Feet, swinging with the frame.
        p.Add(Circle(cx + fx * step - fy * 9, cy + fy * step + fx * 9, 6), kInk);
        p.Add(Circle(cx - fx * step + fy * 9, cy - fy * step - fx * 9, 6), kInk);
        p.Add(Circle(cx, cy, 17), body);
        // Offset 9 plus radius 8 equals the body's 17, so the light disc just touches the rim on
        // the facing side.
        p.Add(Circle(cx + fx * 9, cy + fy * 9, 8), kParchment);
    }
    return p;
}

Picture MinimapFrame() {
    Picture p(229, 229);
    p.Add(RoundRect(0, 0, 229, 229, 14), kGold);
    p.Add(RoundRect(3, 3, 226, 226, 12), kSlate);
    p.Add(RoundRect(8, 8, 221, 221, 6), Colour(200, 184, 150));
    return p;
}

} // namespace

std::vector<ArtFile> MakeMazeArt() {
    const std::string tiles = "images/maze/";
    const std::string own = "minigames/maze/";
    std::vector<ArtFile> files;
    // Same order as sideNames and wallNames below; reordering one alone would save pictures under
    // the wrong side's name.
    const char* sides = "nwse";
    const char* sideNames[] = {"n", "w", "s", "e"};
    for (int i = 0; i < 4; ++i)
        files.push_back(Drawn(tiles + "ground_light_" + sideNames[i] + ".png", Shade(sides[i]), 2));
    // The index splits into column i % 2 and row i / 2, so "sw" (2) gives cx 0, cy 1: left,
    // bottom.
    const char* corners[] = {"nw", "ne", "sw", "se"};
    for (int i = 0; i < 4; ++i)
        files.push_back(
            Drawn(tiles + "ground_light_corner_" + corners[i] + ".png", CornerShade(i % 2, i / 2), 2));
    for (int i = 0; i < 4; ++i)
        files.push_back(Drawn(tiles + "corner_out_" + corners[i] + ".png", CornerOut(i % 2, i / 2), 2));
    for (int i = 0; i < 4; ++i)
        files.push_back(Drawn(tiles + "corner_in_" + corners[i] + ".png", CornerIn(i % 2, i / 2), 2));
    // The names end in 0 and the variant number is appended, giving "wall_gorizont_n_01.png" and
    // so on.
    const char* wallNames[] = {"wall_gorizont_n_0", "wall_vert_w_0", "wall_gorizont_s_0", "wall_vert_e_0"};
    for (int i = 0; i < 4; ++i)
        for (int v = 1; v <= 3; ++v)
            files.push_back(Drawn(tiles + wallNames[i] + std::to_string(v) + ".png", Wall(sides[i], v), 2));
    files.push_back(Drawn(tiles + "ground_tile.png", Ground()));
    files.push_back(Drawn(tiles + "global_shadow.png", GlobalShadow(), 1));
    files.push_back(Drawn(tiles + "small_circle.png", SmallCircle()));

    files.push_back(Drawn(own + "rock.png", Rock()));
    files.push_back(Drawn(own + "fern.png", Fern()));
    files.push_back(Drawn(own + "torch.png", Torch()));
    const Rgba bodies[] = {kRose, kTeal};
    const char* heroes[] = {"a", "b"};
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 4; ++i)
            files.push_back(
                Drawn(own + "hero_" + heroes[h] + "_" + sideNames[i] + ".png", Hero(bodies[h], sides[i]), 3));
    files.push_back(Drawn(own + "minimap_frame.png", MinimapFrame()));
    return files;
}

} // namespace artgen
