#include "tools/art_gen/interface_art.h"

#include "render/images/image_lib.h"
#include "tools/art_gen/ambience_art.h"
#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/art_palette.h"
#include "tools/art_gen/board_art.h"
#include "tools/art_gen/demo_b_art.h"
#include "tools/art_gen/dialog_art.h"
#include "tools/art_gen/findsingle_art.h"
#include "tools/art_gen/fruit_market_art.h"
#include "tools/art_gen/harbour_art.h"
#include "tools/art_gen/hud_button_art.h"
#include "tools/art_gen/inventory_art.h"
#include "tools/art_gen/ispy_interface_art.h"
#include "tools/art_gen/jigsaw_art.h"
#include "tools/art_gen/journal_art.h"
#include "tools/art_gen/juicer_art.h"
#include "tools/art_gen/level_finished_art.h"
#include "tools/art_gen/mahjong_art.h"
#include "tools/art_gen/match3_art.h"
#include "tools/art_gen/match3_hud_art.h"
#include "tools/art_gen/maze_art.h"
#include "tools/art_gen/movie_art.h"
#include "tools/art_gen/parking_art.h"
#include "tools/art_gen/particle_art.h"
#include "tools/art_gen/pet_art.h"
#include "tools/art_gen/pet_phone_art.h"
#include "tools/art_gen/phone_art.h"
#include "tools/art_gen/phone_effect_art.h"
#include "tools/art_gen/photo_robot_art.h"
#include "tools/art_gen/recharge_art.h"
#include "tools/art_gen/sample_hall_art.h"
#include "tools/art_gen/scene_art.h"
#include "tools/art_gen/splash_art.h"
#include "tools/art_gen/swap_art.h"
#include "tools/art_gen/task_panel_art.h"
#include "tools/art_gen/top_secret_art.h"
#include "tools/art_gen/traffic_room_art.h"
#include "tools/art_gen/transition_art.h"
#include "tools/art_gen/tutorial_art.h"
#include "tools/art_gen/verandah_art.h"
#include "tools/art_gen/widget_kit_art.h"
#include "tools/art_gen/word_seek_art.h"
#include "tools/art_gen/workshop_art.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

namespace artgen {

namespace {

// A rounded panel: a dark hairline outside, a rim, a lighter hairline inside the rim, and the
// fill. The rings do not overlap, so a translucent fill stays translucent.
void Panel(Picture& p, double x0, double y0, double x1, double y1, double radius, double rim,
           const Rgba& rimColour, Paint fill) {
    const Shape outer = RoundRect(x0, y0, x1, y1, radius);
    const Shape rimShape = RoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius - 1);
    const double in = 1 + rim;
    const Shape inner = RoundRect(x0 + in, y0 + in, x1 - in, y1 - in, radius - in);
    const Shape body = RoundRect(x0 + in + 1, y0 + in + 1, x1 - in - 1, y1 - in - 1, radius - in - 1);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    p.Add(Subtract(outer, rimShape), hairline);
    p.Add(Subtract(rimShape, inner), rimColour);
    p.Add(Subtract(inner, body), kSlateEdge);
    p.Add(body, std::move(fill));
}

// A pointer under a panel (tip down): the panel's rim along its two slanted sides, its fill in
// the middle. `tipX` lets the tip lean to one side, like a speech bubble's tail.
void Tail(Picture& p, double width, double height, double tipX, const Rgba& fill) {
    const Shape outer = Polygon({{0, -1}, {width, -1}, {tipX, height}});
    const Shape rim = Polygon({{1.6, -1}, {width - 1.6, -1}, {tipX, height - 2.2}});
    const Shape body = Polygon({{4.6, -1}, {width - 4.6, -1}, {tipX, height - 7}});
    Rgba hairline = kInk;
    hairline.a = 0.85;
    p.Add(Subtract(outer, rim), hairline);
    p.Add(Subtract(rim, body), kGold);
    p.Add(body, fill);
}

// A tooltip's pointer: the tail above with its first 12 rows (where it lies over its bubble)
// filled plain and opaque in the bubble's colour.
void TooltipTail(Picture& p, double width, double height, double tipX) {
    Tail(p, width, height, tipX, kSlate);
    const Shape outer = Polygon({{0, -1}, {width, -1}, {tipX, height}});
    const Shape base = RoundRect(-2, -2, width + 2, 12, 0);
    p.Add([outer, base](double x, double y) { return std::max(outer(x, y), base(x, y)); },
          Colour(40, 44, 56));
}

// A cursor: a soft shadow, a dark outline and the shape's fill.
void Cursor(Picture& p, const Shape& shape, const Rgba& fill) {
    Rgba shadow = kInk;
    shadow.a = 0.3;
    p.Add(Translate(Grow(shape, 1.3), 1.4, 1.6), shadow);
    p.Add(Grow(shape, 1.3), kInk);
    p.Add(shape, fill);
}

Shape ArrowShape() {
    return Polygon({{3, 2}, {3, 23}, {8, 18.5}, {11.5, 26.5}, {15, 25}, {11.5, 17.5}, {18, 17.5}});
}

// The open hand, index finger up; `dy` lowers it (pressed).
Shape HandShape(double dy, double fingerTop) {
    return Union({
        Capsule(13, fingerTop + dy, 13, 15 + dy, 2.6),
        Capsule(17.2, 12 + dy, 17.2, 17 + dy, 2.4),
        Capsule(21, 13.5 + dy, 21, 18 + dy, 2.3),
        Capsule(24.4, 15.5 + dy, 24.4, 19 + dy, 2.0),
        RoundRect(10.4, 13 + dy, 26.4, 28 + dy, 4.5),
        Capsule(11, 22 + dy, 6.5, 16.5 + dy, 2.4),
    });
}

// The fine lines between the curled fingers.
void FingerLines(Picture& p, double dy) {
    for (const double x : {15.1, 19.1, 22.7})
        p.Add(Capsule(x, 16.5 + dy, x, 19.5 + dy, 0.45), kInk);
}

std::vector<ArtFile> Cursors() {
    std::vector<ArtFile> files;
    constexpr int kSize = 32; // smaller than the display's cursor size: the cursor widget draws them

    files.push_back(Drawn("interface/cursors/cursor_empty.png", Picture(kSize, kSize)));

    Picture pointer(kSize, kSize);
    Cursor(pointer, ArrowShape(), kParchment);
    files.push_back(Drawn("interface/cursors/cursor_pointer.png", pointer));

    Picture penalty(kSize, kSize);
    Cursor(penalty, ArrowShape(), kRose);
    files.push_back(Drawn("interface/cursors/cursor_pointer_penalty.png", penalty));

    Picture hand(kSize, kSize);
    Cursor(hand, HandShape(0, 4.5), kParchment);
    FingerLines(hand, 0);
    files.push_back(Drawn("interface/cursors/cursor_hand.png", hand));

    Picture pressed(kSize, kSize);
    Cursor(pressed, HandShape(1.5, 7), kParchmentShade);
    FingerLines(pressed, 1.5);
    files.push_back(Drawn("interface/cursors/cursor_hand_pressed.png", pressed));

    Picture drag(kSize, kSize);
    Cursor(drag,
           Union({
               Capsule(10.5, 12, 10.5, 15, 2.6),
               Capsule(15, 11, 15, 15, 2.6),
               Capsule(19.5, 11.5, 19.5, 15, 2.6),
               Capsule(23.5, 13, 23.5, 16, 2.4),
               RoundRect(8, 13, 26.5, 27, 5),
               Capsule(9.5, 21, 6, 17, 2.4),
           }),
           kParchment);
    for (const double x : {12.8, 17.3, 21.6})
        drag.Add(Capsule(x, 11.5, x, 14.5, 0.45), kInk);
    files.push_back(Drawn("interface/cursors/cursor_drag.png", drag));

    Picture stop(kSize, kSize);
    Cursor(stop,
           Union(Subtract(Circle(16, 16, 11.5), Circle(16, 16, 8)), Capsule(10.3, 10.3, 21.7, 21.7, 1.8)),
           kRose);
    files.push_back(Drawn("interface/cursors/cursor_stop.png", stop));

    Picture wait(kSize, kSize);
    Cursor(wait,
           Union({
               RoundRect(8, 3, 24, 6.5, 1.5),
               RoundRect(8, 25.5, 24, 29, 1.5),
               Polygon({{10, 6}, {22, 6}, {17.2, 16}, {22, 26}, {10, 26}, {14.8, 16}}),
           }),
           kParchment);
    wait.Add(Polygon({{12.8, 9}, {19.2, 9}, {16, 14.5}}), kGold);
    wait.Add(Polygon({{12.2, 24.5}, {19.8, 24.5}, {16, 19.5}}), kGold);
    files.push_back(Drawn("interface/cursors/cursor_wait.png", wait));

    // The text beam is dark with a light halo, so it shows on pages and on panels alike.
    Picture text(kSize, kSize);
    const Shape beam =
        Union({Capsule(16, 5.5, 16, 26.5, 1.0), Capsule(12, 5, 20, 5, 1.0), Capsule(12, 27, 20, 27, 1.0)});
    text.Add(Grow(beam, 1.3), kParchment);
    text.Add(beam, kInk);
    files.push_back(Drawn("interface/cursors/cursor_text.png", text));
    return files;
}

std::vector<ArtFile> Frames() {
    std::vector<ArtFile> files;

    // The message dialog's nine-patch: 32-pixel corners hold the rounded rim, and the edges are
    // uniform along their length so that the middle cells tile without seams.
    Picture dialog(96, 96);
    Panel(dialog, 0.5, 0.5, 95.5, 95.5, 14, 2, kGold, Solid(kSlate));
    files.push_back(Drawn("interface/dialog.png", dialog));

    // The dialog buttons' nine-patch (cells of 24 × 12).
    Picture dialogButton(72, 36);
    Panel(dialogButton, 0.5, 0.5, 71.5, 35.5, 10, 1.5, kGold, Solid(kHeather));
    files.push_back(Drawn("interface/dialog_btn.png", dialogButton));

    // The standard interface button in its three states.
    struct State {
        const char* path;
        Rgba rim;
        Rgba top;
        Rgba bottom;
    };
    const State kStates[] = {
        {"interface/btn_normal.png", kGold, kHeatherLight, kHeather},
        {"interface/btn_hover.png", kGoldLight, kHeatherBright, kHeatherLight},
        {"interface/btn_pressed.png", kGold, kHeatherDark, kHeather},
    };
    for (const State& s : kStates) {
        Picture button(200, 48);
        Panel(button, 0.5, 0.5, 199.5, 47.5, 14, 2, s.rim, VerticalGradient(s.top, s.bottom, 4, 44));
        files.push_back(Drawn(s.path, button));
    }

    // Scene buttons that cannot be pressed: grey on a dim rim, so they never read as live; the
    // locked look (an extras entry not yet earned) carries a padlock at its left end.
    for (const bool locked : {false, true}) {
        Picture button(200, 48);
        Panel(button, 0.5, 0.5, 199.5, 47.5, 14, 2, kGreyLight, VerticalGradient(kGrey, kInk, 4, 44));
        if (locked) {
            button.Add(Subtract(RoundRect(17, 9, 33, 27, 7), RoundRect(20.5, 12.5, 29.5, 27, 4.5)),
                       kParchmentDim);
            button.Add(RoundRect(14, 21, 36, 39, 3), kParchmentDim);
            button.Add(Capsule(25, 27, 25, 32, 1.6), kInk);
        }
        files.push_back(Drawn(locked ? "interface/btn_locked.png" : "interface/btn_disabled.png", button));
    }

    // The tile mini-games' menu and help buttons: the same look, small enough for their places
    // 30 pixels apart left of the shuffle button.
    const State kSmallStates[] = {
        {"interface/btn_small_normal.png", kGold, kHeatherLight, kHeather},
        {"interface/btn_small_hover.png", kGoldLight, kHeatherBright, kHeatherLight},
        {"interface/btn_small_pressed.png", kGold, kHeatherDark, kHeather},
    };
    for (const State& s : kSmallStates) {
        Picture button(72, 28);
        Panel(button, 0.5, 0.5, 71.5, 27.5, 9, 1.5, s.rim, VerticalGradient(s.top, s.bottom, 3, 25));
        files.push_back(Drawn(s.path, button));
    }

    // Tooltip pointers, shaped to the bubbles' placement: the vertical one hangs under a bubble
    // (tip down, 7 pixels from its left edge, where the arrow's anchor lies), its top 17 pixels
    // inside the bubble; turned over (tip up) it sits under the anchor. The horizontal one lies
    // beside a bubble on its left (tip right, 7 pixels above its bottom edge), its left 17 pixels
    // inside; mirrored (tip left) beside a bubble on its right. The arrow is drawn over its
    // bubble, so its first 12 pixels are plain fill, opaque, and its rims start where the
    // bubble's own rim lies: the two read as one speech bubble.
    {
        Picture down(35, 54);
        TooltipTail(down, 35, 54, 7);
        files.push_back(Drawn("interface/tooltip_arrow_vertical.png", down));
    }
    {
        // The same kind of tail drawn 28 across and 64 long, then turned onto its side: a
        // picture's rows become the columns, so its tip at the bottom comes to the right.
        Picture along(28, 64);
        TooltipTail(along, 28, 64, 21);
        const std::vector<std::uint32_t> pixels = along.Render();
        ArtFile file{"interface/tooltip_arrow.png", 64, 28, std::vector<std::uint32_t>(64 * 28)};
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 64; ++x)
                file.pixels[static_cast<std::size_t>(y) * 64 + x] =
                    pixels[static_cast<std::size_t>(x) * 28 + y];
        files.push_back(std::move(file));
    }

    // The talking-character dialog: a wide panel lighter at the top, its upside-down form for
    // dialogs whose speaker stands below, and speech tails for both.
    Picture charDialog(560, 150);
    Panel(charDialog, 0.5, 0.5, 559.5, 149.5, 22, 3, kGold, VerticalGradient(kSlateTop, kSlate, 6, 144));
    ArtFile frame = Drawn("interface/char_dialog.png", charDialog);
    ArtFile flipped{"interface/char_dialog_flip_vert.png", frame.width, frame.height,
                    FlipVertical(frame.pixels, frame.width, frame.height)};
    files.push_back(std::move(frame));
    files.push_back(std::move(flipped));

    // The tail spans the whole gap the bubble leaves to its speaker: its tip 9 pixels above the
    // speaker's point both ways, and its base 17 pixels into a bubble above (84 = 93 - 9) and
    // 4 pixels into one below (71 + 4 + 9), so it joins the frame without a gap.
    Picture tail(40, 84);
    Tail(tail, 40, 84, 11, kSlate);
    ArtFile bottom = Drawn("interface/char_dialog_arrow_bottom.png", tail);
    ArtFile top{"interface/char_dialog_arrow_top.png", bottom.width, bottom.height,
                FlipVertical(bottom.pixels, bottom.width, bottom.height)};
    files.push_back(std::move(top));
    files.push_back(std::move(bottom));
    return files;
}

// The guide of the sample dialogs: a hooded figure.
ArtFile GuidePortrait() {
    Picture p(160, 200);
    const Shape hood = Circle(80, 76, 50);
    const Shape cloak = RoundRect(12, 108, 148, 260, 62);
    const Shape face = [](double x, double y) {
        // An ellipse, 26 × 33 half axes; scaled distance is close enough for a soft shape.
        const double dx = (x - 80) / 26, dy = (y - 84) / 33;
        return (std::sqrt(dx * dx + dy * dy) - 1) * 26;
    };
    Rgba hairline = kInk;
    hairline.a = 0.85;
    p.Add(Grow(Union(hood, cloak), 1.5), hairline);
    p.Add(cloak, VerticalGradient(kHeatherLight, kHeatherDark, 108, 200));
    p.Add(hood, VerticalGradient(kHeather, kHeatherDark, 26, 126));
    p.Add(Grow(face, 3), kHeatherDark);
    p.Add(face, VerticalGradient(kParchment, kParchmentShade, 51, 117));
    p.Add(Circle(80, 146, 8), kGold);
    p.Add(Circle(80, 146, 4.5), kGoldLight);
    return Drawn("characters/guide.png", p);
}

// The harbour's lighthouse keeper: a broad figure in a sea-blue coat and a flat cap, drawn by
// the animated figure file "characters/keeper.xml" with its mouth frames.
ArtFile KeeperPortrait() {
    const Rgba coat = Colour(52, 84, 122);
    const Rgba coatDark = Colour(30, 52, 82);
    const Rgba cap = Colour(44, 44, 52);
    Picture p(160, 200);
    const Shape body = RoundRect(6, 112, 154, 260, 70);
    const Shape head = Circle(80, 84, 36);
    const Shape brim = RoundRect(34, 46, 126, 60, 7);
    const Shape crown = RoundRect(44, 30, 116, 56, 14);
    Rgba hairline = kInk;
    hairline.a = 0.85;
    p.Add(Grow(Union(Union(body, head), Union(brim, crown)), 1.5), hairline);
    p.Add(body, VerticalGradient(coat, coatDark, 112, 200));
    p.Add(head, VerticalGradient(kParchment, kParchmentShade, 48, 120));
    p.Add(Circle(80, 116, 20), Colour(200, 200, 206)); // the beard
    p.Add(crown, cap);
    p.Add(brim, cap);
    p.Add(Circle(66, 82, 3.5), kInk);
    p.Add(Circle(94, 82, 3.5), kInk);
    p.Add(Circle(80, 150, 6), kGold);
    return Drawn("characters/keeper.png", p);
}

// The keeper's mouth, open and half open (talk) and a blink (idle), 40 × 24 each, drawn over
// the portrait at the mouth by the figure file.
std::vector<ArtFile> KeeperFrames() {
    std::vector<ArtFile> files;
    const double openings[] = {9, 5};
    const char* const names[] = {"characters/keeper_talk_1.png", "characters/keeper_talk_2.png"};
    for (int i = 0; i < 2; ++i) {
        Picture p(40, 24);
        const double h = openings[i];
        const Shape mouth = [h](double x, double y) {
            const double dx = (x - 20) / 11, dy = (y - 12) / h;
            return (std::sqrt(dx * dx + dy * dy) - 1) * 8;
        };
        p.AddRegion(mouth, Colour(96, 32, 36));
        files.push_back(Drawn(names[i], p));
    }
    Picture blink(40, 24);
    blink.Add(RoundRect(4, 10, 16, 14, 2), kInk);
    blink.Add(RoundRect(24, 10, 36, 14, 2), kInk);
    files.push_back(Drawn("characters/keeper_blink.png", blink));
    return files;
}

// The interface's own pictures: frames, cursors, the guide's portrait, the transition brush.
std::vector<ArtFile> MakeFrameArt() {
    std::vector<ArtFile> files = Frames();
    for (ArtFile& f : Cursors())
        files.push_back(std::move(f));
    files.push_back(GuidePortrait());
    files.push_back(KeeperPortrait());
    for (ArtFile& f : KeeperFrames())
        files.push_back(std::move(f));
    files.push_back(MakeTransitionBrush());
    return files;
}

} // namespace

const std::vector<ArtGroup>& ArtGroups() {
    static const std::vector<ArtGroup> groups = {
        {"Frames", MakeFrameArt},
        {"Particles", MakeParticleArt},
        {"WidgetKit", MakeWidgetKitArt},
        {"Scenes", MakeSceneArt},
        {"Boards", MakeBoardArt},
        {"LevelFinished", MakeLevelFinishedArt},
        {"Ambience", MakeAmbienceArt},
        {"DemoB", MakeDemoBArt},
        {"IspyInterface", MakeIspyInterfaceArt},
        {"TaskPanel", MakeTaskPanelArt},
        {"Recharge", MakeRechargeArt},
        {"Inventory", MakeInventoryArt},
        {"Phone", MakePhoneArt},
        {"HudButtons", MakeHudButtonArt},
        {"SampleLevels", MakeSampleLevelsArt},
        {"Match3", MakeMatch3Art},
        {"Match3Hud", MakeMatch3HudArt},
        {"Swap", MakeSwapArt},
        {"Mahjong", MakeMahjongArt},
        {"Juicer", MakeJuicerArt},
        {"Parking", MakeParkingArt},
        {"Dialogs", MakeDialogArt},
        {"Pet", MakePetArt},
        {"PetPhone", MakePetPhoneArt},
        {"Journal", MakeJournalArt},
        {"TopSecret", MakeTopSecretArt},
        {"Tutorial", MakeTutorialArt},
        {"WordSeek", MakeWordSeekArt},
        {"Splash", MakeSplashArt},
        {"Movies", MakeMovieArt},
        {"TrafficRoom", MakeTrafficRoomArt},
        {"PhotoRobot", MakePhotoRobotArt},
        {"Maze", MakeMazeArt},
        {"FindSingle", MakeFindSingleArt},
        {"Jigsaw", MakeJigsawArt},
        {"Workshop", MakeWorkshopArt},
        {"PhoneEffect", MakePhoneEffectArt},
        {"FruitMarket", MakeFruitMarketArt},
        {"Verandah", MakeVerandahArt},
        {"Harbour", MakeHarbourArt},
    };
    return groups;
}

std::vector<ArtFile> MakeInterfaceArt() {
    std::vector<ArtFile> files;
    for (const ArtGroup& group : ArtGroups())
        for (ArtFile& f : group.make())
            files.push_back(std::move(f));
    return files;
}

bool WriteArt(const std::vector<ArtFile>& files, const std::string& folder, std::string& error) {
    for (const ArtFile& file : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / file.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        ImageLib::Image image(file.width, file.height);
        image.mBits = file.pixels;
        if (!ImageLib::WritePNGImage(path.string(), image)) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace artgen
