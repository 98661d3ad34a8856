#include "tools/art_gen/findsingle_art.h"

#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"

namespace artgen {

namespace {

constexpr double kBulbX = 512;
constexpr double kBulbY = 440;
constexpr double kBulbRadius = 230;
constexpr double kNeckHalfWidth = 56;
constexpr double kNeckTop = 90;

Shape Flask(double grow) {
    return Union(Circle(kBulbX, kBulbY, kBulbRadius + grow),
                 RoundRect(kBulbX - kNeckHalfWidth - grow, kNeckTop - grow, kBulbX + kNeckHalfWidth + grow,
                           kBulbY, 6));
}

// The laboratory wall and bench, the flask's dark inside.
Picture Background() {
    Picture p(1024, 768);
    p.Add(RoundRect(0, 0, 1024, 768, 0), VerticalGradient(kHeatherDark, kInk, 0, 768));
    p.Add(RoundRect(0, 660, 1024, 768, 0),
          VerticalGradient(Colour(110, 82, 60), Colour(70, 50, 38), 660, 768));
    p.Add(RoundRect(352, 650, 672, 690, 10), Colour(60, 64, 72));
    p.Add(Flask(10), Colour(160, 200, 210, 0.55));
    p.Add(Flask(0), VerticalGradient(Colour(30, 46, 60), Colour(22, 30, 44), kNeckTop, kBulbY + kBulbRadius));
    return p;
}

// The flask alone, for the study's close-up: only the glass and its dark inside, so the study
// stays visible around it.
Picture StudyFlask() {
    Picture p(1024, 768);
    p.Add(Flask(10), Colour(160, 200, 210, 0.55));
    p.Add(Flask(0), VerticalGradient(Colour(30, 46, 60), Colour(22, 30, 44), kNeckTop, kBulbY + kBulbRadius));
    return p;
}

// The glass in front of the molecules: a thin rim, a reflection, the stopper ring.
Picture Front() {
    Picture p(1024, 768);
    p.Add(Subtract(Flask(10), Flask(0)), Colour(190, 226, 236, 0.75));
    p.Add(Subtract(Circle(kBulbX - 60, kBulbY - 70, 170), Circle(kBulbX - 40, kBulbY - 50, 170)),
          Colour(255, 255, 255, 0.25));
    p.Add(
        RoundRect(kBulbX - kNeckHalfWidth - 16, kNeckTop - 14, kBulbX + kNeckHalfWidth + 16, kNeckTop + 4, 6),
        kGold);
    return p;
}

// A round molecule with two small atoms and a highlight.
Picture Molecule(const Rgba& body, const Rgba& light) {
    Picture p(44, 44);
    p.Add(Circle(22, 24, 16), Colour(0, 0, 0, 0.3));
    p.Add(Circle(22, 22, 15), body);
    p.Add(Circle(8, 10, 6), light);
    p.Add(Circle(36, 34, 6), light);
    p.Add(Circle(17, 16, 5), Colour(255, 255, 255, 0.6));
    return p;
}

// The flask on the study's desk, the gate to its close-up: a small round flask with molecules.
Picture DeskFlask() {
    Picture p(96, 120);
    const Shape flask = Union(Circle(48, 76, 40), RoundRect(34, 8, 62, 70, 4));
    p.Add(Grow(flask, 4), Colour(190, 226, 236, 0.8));
    p.Add(flask, Colour(30, 46, 60));
    p.Add(Circle(36, 70, 9), kRose);
    p.Add(Circle(60, 86, 9), kRose);
    p.Add(Circle(46, 96, 9), Colour(70, 110, 180));
    p.Add(RoundRect(28, 2, 68, 12, 4), kGold);
    return p;
}

// The same flask once its close-up has calmed it: the molecules have flown out.
Picture DeskFlaskCalm() {
    Picture p(96, 120);
    const Shape flask = Union(Circle(48, 76, 40), RoundRect(34, 8, 62, 70, 4));
    p.Add(Grow(flask, 4), Colour(190, 226, 236, 0.8));
    p.Add(flask, Colour(30, 46, 60));
    p.Add(RoundRect(28, 2, 68, 12, 4), kGold);
    return p;
}

} // namespace

std::vector<ArtFile> MakeFindSingleArt() {
    return {
        Drawn("minigames/findsingle/background.png", Background(), 2),
        Drawn("minigames/findsingle/front.png", Front(), 2),
        Drawn("minigames/findsingle/molecule_red.png", Molecule(kRose, Colour(240, 150, 140))),
        Drawn("minigames/findsingle/molecule_blue.png",
              Molecule(Colour(70, 110, 180), Colour(150, 190, 240))),
        Drawn("minigames/findsingle/desk_flask.png", DeskFlask()),
        Drawn("minigames/findsingle/desk_flask_calm.png", DeskFlaskCalm()),
        Drawn("minigames/findsingle/study_flask.png", StudyFlask(), 2),
    };
}

} // namespace artgen
