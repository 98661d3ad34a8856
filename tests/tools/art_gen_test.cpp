// The placeholder art in data/ is exactly what tools/art_gen draws: a change to the drawing
// without a regenerated data/ (or an edited picture without a change to the drawing) fails.
// Every picture is drawn and compared whole, one group of pictures per test; the writer is
// checked on a small group.
#include "tools/art_gen/art_canvas.h"
#include "tools/art_gen/hud_button_art.h"
#include "tools/art_gen/interface_art.h"
#include "tools/art_gen/ispy_interface_art.h"
#include "tools/art_gen/jigsaw_art.h"
#include "tools/art_gen/scene_art.h"

#include "render/images/image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace artgen {
// Test names and messages show a group by its name.
void PrintTo(const ArtGroup& group, std::ostream* out) {
    *out << group.name;
}
} // namespace artgen

namespace {

// The number of pixels of the PNG file that differ from the picture; -1 when it does not read
// or has another size.
long Differences(const std::string& path, const artgen::ArtFile& file) {
    const auto image = ImageLib::ReadPNG(path);
    if (image == nullptr || image->GetWidth() != file.width || image->GetHeight() != file.height) return -1;
    long differing = 0;
    for (std::size_t i = 0; i < file.pixels.size(); ++i)
        differing += image->mBits[i] != file.pixels[i] ? 1 : 0;
    return differing;
}

// Each group of pictures, drawn, is exactly what data/ holds: one test per group, so that a
// slow group does not hold up the others.
class ArtGroupTest : public testing::TestWithParam<artgen::ArtGroup> {};

TEST_P(ArtGroupTest, CommittedPicturesAreWhatTheGeneratorDraws) {
    const std::vector<artgen::ArtFile> files = GetParam().make();
    EXPECT_FALSE(files.empty());
    std::set<std::string> paths;
    for (const artgen::ArtFile& file : files) {
        SCOPED_TRACE(file.path);
        EXPECT_TRUE(paths.insert(file.path).second); // no two pictures share a file
        EXPECT_EQ(Differences(std::string(PROJECT_DATA_DIR) + "/" + file.path, file), 0)
            << "regenerate with: build/<config>/tools/art_gen/art_gen data";
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ArtGroupTest, testing::ValuesIn(artgen::ArtGroups()),
                         [](const testing::TestParamInfo<artgen::ArtGroup>& info) {
                             return std::string(info.param.name);
                         });

// The painter skips whole pixels by the distance at their centres: a picture of distance
// layers (curves, corners, a polygon, differences, growths, gradients, thin strokes and shapes
// smaller than a pixel) draws exactly what the same layers asked at every sample draw.
TEST(ArtGen, DistanceLayersDrawWhatEverySampleAskedDraws) {
    using namespace artgen;
    const std::vector<std::pair<Shape, Paint>> layers = {
        {RoundRect(2, 3, 61, 45, 9), VerticalGradient(Colour(200, 40, 30), Colour(20, 30, 180), 3, 45)},
        {Subtract(Circle(30, 24, 17.3), Circle(36, 20, 6.2)), Solid(Colour(240, 220, 60, 0.7))},
        {Polygon({{5, 40}, {33, 2.5}, {58.7, 41}, {31, 30}}), Solid(Colour(10, 160, 90, 0.5))},
        {Grow(Capsule(4, 4, 60, 44, 0.3), 0.2), Solid(Colour(0, 0, 0))},
        {Union(Circle(12.4, 12.6, 0.25), Translate(Circle(0, 0, 0.6), 50.5, 8.5)),
         Solid(Colour(255, 255, 255))},
        {RepeatX(Circle(5, 46, 1.5), 7, 8), Solid(Colour(90, 60, 30, 0.9))},
    };
    Picture skipping(64, 48), asking(64, 48);
    for (const auto& [shape, paint] : layers) {
        skipping.Add(shape, paint);
        asking.AddRegion(shape, paint);
    }
    for (const int samples : {1, 2, 6}) {
        SCOPED_TRACE(samples);
        EXPECT_EQ(skipping.Render(samples), asking.Render(samples));
    }
}

// The sample jigsaw's four pieces, laid on their home places in either order, cover the whole
// picture opaquely: where a tab meets its socket no pixel lets what lies under show through.
TEST(ArtGen, JigsawPiecesJoinWithoutSeams) {
    const std::vector<artgen::ArtFile> files = artgen::MakeJigsawArt();
    std::vector<const artgen::ArtFile*> pieces;
    for (const artgen::ArtFile& file : files)
        if (file.path.find("/piece_") != std::string::npos) pieces.push_back(&file);
    ASSERT_EQ(pieces.size(), 4u);
    constexpr int kW = 464, kH = 364; // two cells of 200 × 150 and the 32-pixel margins
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in file order");
        if (reversed) std::reverse(pieces.begin(), pieces.end());
        std::vector<double> alpha(static_cast<std::size_t>(kW) * kH, 0.0);
        for (const artgen::ArtFile* piece : pieces) {
            const std::size_t at = piece->path.find("piece_") + 6;
            const int ox = (piece->path[at] - '0') * 200, oy = (piece->path[at + 1] - '0') * 150;
            for (int y = 0; y < piece->height; ++y)
                for (int x = 0; x < piece->width; ++x) {
                    const double a =
                        (piece->pixels[static_cast<std::size_t>(y) * piece->width + x] >> 24) / 255.0;
                    double& under = alpha[static_cast<std::size_t>(oy + y) * kW + ox + x];
                    under = a + under * (1.0 - a);
                }
        }
        int seams = 0;
        for (int y = 32; y < 332; ++y)
            for (int x = 32; x < 432; ++x)
                seams += alpha[static_cast<std::size_t>(y) * kW + x] < 254.5 / 255.0 ? 1 : 0;
        EXPECT_EQ(seams, 0);
    }
}

// A picture that differs from its drawing by one pixel is found.
TEST(ArtGen, APictureOnePixelOffItsDrawingDiffers) {
    std::vector<artgen::ArtFile> files = artgen::MakeHudButtonArt();
    ASSERT_FALSE(files.empty());
    artgen::ArtFile& file = files.front();
    EXPECT_EQ(Differences(std::string(PROJECT_DATA_DIR) + "/" + file.path, file), 0);
    file.pixels[file.pixels.size() / 2] ^= 0x00010000u;
    EXPECT_EQ(Differences(std::string(PROJECT_DATA_DIR) + "/" + file.path, file), 1);
    file.width += 1;
    EXPECT_EQ(Differences(std::string(PROJECT_DATA_DIR) + "/" + file.path, file), -1);
}

TEST(ArtGen, PicturesAndTextsAreWrittenAsTheyAreDrawn) {
    // The writer on a small group: the files read back as drawn.
    const std::vector<artgen::ArtFile> files = artgen::MakeHudButtonArt();
    std::string error;
    ASSERT_TRUE(artgen::WriteArt(files, "art", error)) << error;
    for (const artgen::ArtFile& file : files) {
        SCOPED_TRACE(file.path);
        EXPECT_EQ(Differences("art/" + file.path, file), 0);
    }

    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::vector<artgen::TextFile> texts = artgen::MakeSceneTexts();
    for (artgen::TextFile& file : artgen::MakeIspyInterfaceTexts())
        texts.push_back(std::move(file));
    for (const artgen::TextFile& file : texts) {
        SCOPED_TRACE(file.path);
        EXPECT_EQ(read(std::string(PROJECT_DATA_DIR) + "/" + file.path), file.text)
            << "regenerate with: build/<config>/tools/art_gen/art_gen data";
    }
    ASSERT_TRUE(artgen::WriteTexts(artgen::MakeSceneTexts(), "art", error)) << error;
    EXPECT_EQ(read("art/animations/demo_a_lamp.xml"), artgen::MakeSceneTexts().front().text);

    // A folder that cannot be made gives the reason.
    std::ofstream("not_a_folder") << "x";
    EXPECT_FALSE(artgen::WriteArt(files, "not_a_folder", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    error.clear();
    EXPECT_FALSE(artgen::WriteTexts(artgen::MakeSceneTexts(), "not_a_folder", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

} // namespace
