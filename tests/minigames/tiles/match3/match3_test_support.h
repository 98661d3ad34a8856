#pragma once

// Small fixtures of the match-3 engine tests: the headless game application (sounds recorded)
// on a copy of data/, element pictures of known sizes written into the sandbox, a type table
// with its drawer, and grids drawn from text, one letter per element type ('.' an empty cell).

#include "base/mersenne_twister.h"
#include "game/xml_document.h"
#include "minigames/tiles/match3/grid_swapper.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace match3_test {

// Three types: "a" 40 × 40 with a shadow, "b" 40 × 40, "c" 41 × 41; each with its see-through
// picture. Colours differ per picture so a test can tell which one is drawn.
inline const char* kElementsXml = R"(
<Element type="a" coeff="1" path="m3/a.png" empty_path="m3/a_empty.png" shadow_path="m3/a_shadow.png" width="40" height="40"/>
<Element type="b" coeff="1" path="m3/b.png" empty_path="m3/b_empty.png" width="40" height="40"/>
<Element type="c" coeff="1" path="m3/c.png" empty_path="m3/c_empty.png" width="41" height="41"/>
)";

// An opaque black picture with a drawing context on it.
struct Canvas {
    explicit Canvas(int width = 200, int height = 200)
        : image(interface_test::makeImage(width, height, 0xFF000000u)), g(image.get()) {}
    [[nodiscard]] std::uint32_t at(int x, int y) const { return interface_test::pixelAt(*image, x, y); }
    boost::intrusive_ptr<Kit::MemoryImage> image;
    Kit::Graphics g;
};

class Match3Test : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        writePicture("m3/a.png", 40, 40, 0xFFFF0000u);
        writePicture("m3/a_empty.png", 40, 40, 0x80FF0000u);
        writePicture("m3/a_shadow.png", 40, 40, 0x40000000u);
        writePicture("m3/b.png", 40, 40, 0xFF00FF00u);
        writePicture("m3/b_empty.png", 40, 40, 0x8000FF00u);
        writePicture("m3/c.png", 41, 41, 0xFF0000FFu);
        writePicture("m3/c_empty.png", 41, 41, 0x800000FFu);
        ASSERT_TRUE(mDocument.loadFromText(kElementsXml, "elements.xml"));
        mDrawer = std::make_unique<GameMatch3::Match3Drawer>(mDocument);
        mTypes.add("a", 1);
        mTypes.add("b", 1);
        mTypes.add("c", 1);
        mTypes.drawer = mDrawer.get();
    }
    void TearDown() override {
        for (const auto& grid : mGrids)
            GameMatch3::deleteGridElements(*grid, nullptr);
        mGrids.clear();
        mDrawer.reset();
        InterfaceAppTest::TearDown();
    }
    static void writePicture(const std::string& path, int width, int height, std::uint32_t argb) {
        interface_test::writePng(path, width, height,
                                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
    }
    // Rows top down, one letter per column; each letter is a type name. The grid's elements
    // are deleted when the test ends unless the test hands them on.
    GameMatch3::Match3Grid& gridFrom(const std::vector<std::string>& rows) {
        const int height = static_cast<int>(rows.size());
        const int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
        mGrids.push_back(std::make_unique<GameMatch3::Match3Grid>(width, height));
        GameMatch3::Match3Grid& grid = *mGrids.back();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '.')
                    place(grid, x, y,
                          std::string(1, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
        return grid;
    }
    GameMatch3::Match3Element* place(GameMatch3::Match3Grid& grid, int x, int y, const std::string& type) {
        GameMatch3::Match3Element* element = mTypes.createElement(type).release();
        element->column = x;
        element->row = y;
        grid.setCell(x, y, element);
        return element;
    }
    // The grid's letters, rows top down ('.' for empty).
    static std::vector<std::string> letters(const GameMatch3::Match3Grid& grid) {
        std::vector<std::string> rows(static_cast<std::size_t>(grid.height),
                                      std::string(static_cast<std::size_t>(grid.width), '.'));
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x)
                if (const GameMatch3::Match3Element* e = grid.getCell(x, y))
                    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                        e->type.empty() ? '?' : e->type[0];
        return rows;
    }
    // Sound calls since the last take, only those naming the id.
    std::vector<std::string> soundsNaming(const std::string& id) {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.find(id) != std::string::npos) out.push_back(call);
        return out;
    }

    XmlDocument mDocument;
    std::unique_ptr<GameMatch3::Match3Drawer> mDrawer;
    Match3ElementTypes mTypes;
    std::vector<std::unique_ptr<GameMatch3::Match3Grid>> mGrids;
};

} // namespace match3_test
