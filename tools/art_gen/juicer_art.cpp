/*
 * Paints the juicer level's pictures in memory and returns them as a list of files, each with its
 * path under one folder. A picture is built from back to front: later shapes cover earlier ones,
 * so the order of the Add calls is part of the drawing. The fruits share one recipe that takes two
 * colours and a silhouette, while the glass and the cup are split into back and front pictures of
 * equal size whose shapes line up.
 */
#include "tools/art_gen/juicer_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

#include <string>

namespace artgen {

namespace {

constexpr int kSide = 44;
constexpr double kMid = kSide / 2.0;

// The whole body is laid down in ink and then covered by itself shrunk by 1.5 pixels, which leaves
// the outline. The gradient runs from y 4 to y 40 of the picture, not of the body, so a small body
// shows only part of it.
Picture Fruit(const Rgba& light, const Rgba& dark, const Shape& body, bool leaf) {
    Picture p(kSide, kSide);
    p.Add(body, kInk);
    p.Add(Grow(body, -1.5), VerticalGradient(light, dark, 4, 40));
    p.Add(Circle(kMid - 7, kMid - 6, 4), Colour(255, 255, 255, 0.6));
    if (leaf) {
        p.Add(Capsule(kMid, 9, kMid + 1, 3, 1.2), Colour(90, 60, 30));
        p.Add(Capsule(kMid + 3, 6, kMid + 9, 4, 2.2), Colour(70, 150, 60));
    }
    return p;
}

// Three rows of three, two and one berries. Centres are 8 apart and the radius is 6.5, so
// neighbours overlap and the union is one silhouette: the ink outline runs round the bunch, not
// round each berry. Both arrays need an entry for each turn of the loop.
Shape Grapes() {
    std::vector<Shape> berries;
    const double xs[] = {14, 22, 30, 18, 26, 22};
    const double ys[] = {14, 14, 14, 22, 22, 30};
    for (int i = 0; i < 6; ++i)
        berries.push_back(Circle(xs[i], ys[i] + 2, 6.5));
    return Union(berries);
}

// The kitchen behind the board on the 1024 × 768 screen: a warm wall, a counter along the
// bottom, and a darker well under the 7 × 7 grid at (120, 160) with cells of 56.
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0),
          VerticalGradient(Colour(246, 222, 180), Colour(214, 170, 120), 0, 768));
    // Strips 76 wide repeat every 80 pixels with alpha 0.06 and 0.09 in turn. The last one ends at
    // 1038, past the right edge, so the wall is covered to its end.
    for (int i = 0; i < 13; ++i)
        p.Add(RoundRect(i * 80 + 2, 0, i * 80 + 78, 570, 0), Colour(255, 255, 255, 0.06 + 0.03 * (i % 2)));
    p.Add(RoundRect(0, 570, 1024, 768, 0),
          VerticalGradient(Colour(150, 96, 60), Colour(96, 58, 36), 570, 768));
    p.Add(RoundRect(0, 566, 1024, 574, 0), Colour(120, 76, 48));
    // Seven cells of 56 make 392, so the grid ends at (512, 552). The well leaves 12 pixels round
    // it, and the ink 2 more.
    p.Add(RoundRect(106, 146, 526, 566, 16), kInk);
    p.Add(RoundRect(108, 148, 524, 564, 14), Colour(40, 36, 44, 0.85));
    return p;
}

// Shared by the back and the front of the glass so that their outlines coincide.
Shape GlassBody() {
    return RoundRect(6, 4, 58, 96, 8);
}

} // namespace

std::vector<ArtFile> MakeJuicerArt() {
    std::vector<ArtFile> files;
    const std::string dir = "minigames/juicer/";
    files.push_back(Drawn(dir + "fruit_1.png",
                          Fruit(Colour(240, 90, 80), Colour(150, 20, 30), Circle(kMid, kMid + 2, 18), true)));
    files.push_back(Drawn(dir + "fruit_2.png", Fruit(Colour(255, 190, 90), Colour(220, 110, 20),
                                                     Circle(kMid, kMid + 1, 19), false)));
    files.push_back(
        Drawn(dir + "fruit_3.png",
              Fruit(Colour(255, 244, 130), Colour(210, 180, 30),
                    Union(Circle(kMid, kMid + 1, 15), Capsule(6, kMid + 1, 38, kMid + 1, 9)), false)));
    files.push_back(
        Drawn(dir + "fruit_4.png", Fruit(Colour(190, 130, 230), Colour(90, 40, 130), Grapes(), true)));
    files.push_back(
        Drawn(dir + "fruit_5.png", Fruit(Colour(200, 236, 120), Colour(100, 160, 40),
                                         Union(Circle(kMid, 28, 14), Circle(kMid, 17, 9)), true)));
    Picture shadow(kSide, kSide);
    shadow.Add(Grow(Circle(kMid, kMid + 3, 14), 3), Colour(0, 0, 0, 0.12));
    shadow.Add(Circle(kMid, kMid + 3, 14), Colour(0, 0, 0, 0.22));
    files.push_back(Drawn(dir + "fruit_shadow.png", shadow));

    files.push_back(Drawn(dir + "background.png", Background()));

    Picture back(64, 100);
    back.Add(GlassBody(), Colour(220, 236, 244, 0.35));
    files.push_back(Drawn(dir + "glass_back.png", back));
    Picture front(64, 100);
    // Taking away the body shrunk by 2 leaves only a wall 2 pixels thick, and the middle stays
    // see-through.
    front.Add(Subtract(GlassBody(), Grow(GlassBody(), -2)), Colour(255, 255, 255, 0.85));
    front.Add(RoundRect(4, 2, 60, 7, 3), Colour(255, 255, 255, 0.9));
    front.Add(Capsule(14, 16, 14, 80, 2), Colour(255, 255, 255, 0.45));
    files.push_back(Drawn(dir + "glass_front.png", front));
    Picture glassShadow(64, 100);
    glassShadow.Add(RoundRect(10, 88, 62, 99, 5), Colour(0, 0, 0, 0.25));
    files.push_back(Drawn(dir + "glass_shadow.png", glassShadow));
    // As wide as the glass inside its walls: 58 - 6 - 2 * 2 = 48.
    Picture juice(48, 76);
    juice.Add(RoundRect(0, 0, 48, 76, 6), Colour(255, 255, 255));
    juice.Add(RoundRect(0, 0, 48, 6, 3), Colour(235, 235, 235));
    files.push_back(Drawn(dir + "juice.png", juice));

    Picture cupBack(120, 120);
    cupBack.Add(Circle(60, 64, 50), kInk);
    cupBack.Add(Circle(60, 64, 48), VerticalGradient(Colour(90, 90, 100), Colour(50, 50, 60), 16, 112));
    files.push_back(Drawn(dir + "cup_back.png", cupBack));
    Picture cupFront(120, 120);
    // Cutting away everything above y 62 leaves the lower part of a circle with the same centre as
    // the cup's back. The bar added last, from y 58 to 66, hides the straight cut.
    const Shape bowl = Subtract(Circle(60, 64, 54), RoundRect(0, 0, 120, 62, 0));
    cupFront.Add(bowl, kInk);
    cupFront.Add(Grow(bowl, -2), VerticalGradient(Colour(200, 210, 220), Colour(120, 130, 150), 62, 118));
    cupFront.Add(RoundRect(4, 58, 116, 66, 4), Colour(230, 236, 244));
    files.push_back(Drawn(dir + "cup_front.png", cupFront));
    return files;
}

} // namespace artgen
