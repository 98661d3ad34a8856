// The wire puzzle drawn headless into small pictures: the glow on conducting wires only, the
// quarter turn half-way, the hover cell and when it goes, the flashing lamps and the siren after
// a result, and the solution hint's blinking.

#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"

#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 20;

int red(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xFFu);
}
int green(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xFFu);
}

class WirePuzzleDrawTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        // The white wires: grey bars four pixels wide through the middle of a 20-pixel cell
        // (connected: the same), the lit winning lamp a white square.
        std::vector<std::uint32_t> vertical(kCell * kCell, 0u);
        std::vector<std::uint32_t> horizontal(kCell * kCell, 0u);
        for (int a = 0; a < kCell; ++a)
            for (int b = 8; b < 12; ++b) {
                vertical[static_cast<std::size_t>(a * kCell + b)] = 0xFF404040u;
                horizontal[static_cast<std::size_t>(b * kCell + a)] = 0xFF404040u;
            }
        interface_test::writePng("wires/ns.png", kCell, kCell, vertical);
        interface_test::writePng("wires/we.png", kCell, kCell, horizontal);
        for (auto& pixel : vertical)
            if (pixel != 0u) pixel = 0xFFFFFFFFu;
        interface_test::writePng("wires/ns_white.png", kCell, kCell, vertical);
        for (auto& pixel : horizontal)
            if (pixel != 0u) pixel = 0xFFFFFFFFu;
        interface_test::writePng("wires/we_white.png", kCell, kCell, horizontal);
        interface_test::writePng("wires/ok.png", 10, 10, std::vector<std::uint32_t>(100, 0xFFFFFFFFu));
        interface_test::writePng("wires/fail.png", 10, 10, std::vector<std::uint32_t>(100, 0xFFFF0000u));
    }

    std::unique_ptr<WirePuzzle> make(const std::string& text) {
        mDocuments.push_back(std::make_unique<XmlDocument>());
        EXPECT_TRUE(mDocuments.back()->loadFromText("<?xml version=\"1.0\"?>" + text, "wires.xml")) << text;
        return std::make_unique<WirePuzzle>(*mDocuments.back());
    }
    static std::string wires(const std::string& nsImage = "wires/ns.png") {
        return "<Wire dir=\"NS\" white=\"" + nsImage + "\" cwhite=\"" + nsImage +
               "\"/><Wire dir=\"WE\" white=\"wires/we.png\" cwhite=\"wires/we.png\"/>";
    }
    static boost::intrusive_ptr<Kit::MemoryImage> draw(WirePuzzle& puzzle, int width = 80, int height = 60) {
        auto picture = interface_test::makeImage(width, height, 0xFF000000u);
        Kit::Graphics g(picture.get());
        puzzle.Draw(&g);
        return picture;
    }
    static std::uint32_t at(Kit::MemoryImage& picture, int x, int y) {
        return interface_test::pixelAt(picture, x, y);
    }
};

TEST_F(WirePuzzleDrawTest, OnlyConductingWiresGlow) {
    // Row 1 feeds the cell (1, 0) from the south: its "NS" conducts, its "WE" has nothing on
    // either side.
    auto puzzle = make("<Layout cx=\"0\" cy=\"0\" sx=\"2\" sy=\"2\" cw=\"20\" ch=\"20\"/>" + wires() +
                       "<Wire dir=\"WN\"/><Cell red=\"XX\" white=\"XX\"/><Cell red=\"XX\" white=\"NS WE\"/>"
                       "<Cell red=\"XX\" white=\"WE\"/><Cell red=\"XX\" white=\"WN\"/><Lamps/>");
    const WirePuzzle::Cell& cell = puzzle->whiteCells()[1];
    ASSERT_NE(cell.wires[0] & kWireConducting, 0);
    ASSERT_EQ(cell.wires[1] & kWireConducting, 0);
    puzzle->setGlowPhase(0.5f); // the white glow at its full 128
    auto picture = draw(*puzzle);
    const int vertical = red(at(*picture, 30, 3));
    const int horizontal = red(at(*picture, 23, 9));
    EXPECT_NEAR(horizontal, 0x40, 2);
    // Normal, connected at full strength, connected again at the glow: about 0x40 + 0x40 + 0x20.
    EXPECT_GE(vertical, 0x90);
    // The conducting "WE" of cell (0, 1) glows too.
    EXPECT_GE(red(at(*picture, 3, 30)), 0x90);
}

TEST_F(WirePuzzleDrawTest, HalfWayThroughATurnOldAndNewWiresMeetOnTheDiagonal) {
    auto puzzle = make(
        "<Layout cx=\"20\" cy=\"20\" sx=\"1\" sy=\"1\" cw=\"20\" ch=\"20\"/>" + wires("wires/ns_white.png") +
        "<Wire dir=\"WE\" white=\"wires/we_white.png\"/><Cell red=\"XX\" white=\"NS\"/><Lamps/>");
    puzzle->MouseDown(25, 25, 1);
    puzzle->update(0.1f);
    ASSERT_EQ(puzzle->whiteCells()[0].turning, 1);
    ASSERT_FLOAT_EQ(puzzle->whiteCells()[0].turnTime, 0.1f);
    auto picture = draw(*puzzle);
    // Turned 45 degrees, both lie on one diagonal through the centre: the old "NS" turned out
    // and the new "WE" turned in from 90 degrees. Each alone shows at about half strength.
    const int onFirst = red(at(*picture, 36, 36));
    const int onSecond = red(at(*picture, 24, 36));
    EXPECT_TRUE((onFirst > 0xA0) != (onSecond > 0xA0)) << onFirst << " " << onSecond;
    EXPECT_TRUE(onFirst < 0x10 || onSecond < 0x10) << onFirst << " " << onSecond;
    // Nothing where the wire lies at rest.
    EXPECT_LT(red(at(*picture, 30, 21)), 0x20);
    EXPECT_LT(red(at(*picture, 30, 39)), 0x20);
    // 128 of white, then 127 more over it: brighter than either, short of full.
    const int centre = red(at(*picture, 30, 30));
    EXPECT_GT(centre, 150);
    EXPECT_LT(centre, 235);
}

TEST_F(WirePuzzleDrawTest, TheHoverCellGoesWithTheNextMoveOnceInputIsBlocked) {
    const std::string layout = "<Layout cx=\"0\" cy=\"0\" sx=\"2\" sy=\"1\" cw=\"20\" ch=\"20\"/>"
                               "<Cell red=\"XX\" white=\"WE\"/><Cell red=\"XX\" white=\"WE\"/>";
    auto result = make(
        layout + "<Lamps fail_time=\"1\" complete_time=\"1\"><Lamp cx=\"2\" cy=\"0\" win=\"1\"/></Lamps>");
    auto solving = make(layout + "<Solution redWires=\"\" whiteWires=\"NS;NS\"/><Lamps/>");
    solving->update(1.0f);
    ASSERT_TRUE(solving->hasSolution());
    for (WirePuzzle* puzzle : {result.get(), solving.get()}) {
        puzzle->MouseMove(25, 5);
        EXPECT_EQ(puzzle->hoverRect().mX, 20);
        EXPECT_GT(red(at(*draw(*puzzle), 35, 2)), 0x20);
        if (puzzle == result.get()) {
            puzzle->update(0.5f);
            ASSERT_GT(puzzle->resultTimer(), 0.0f);
        } else {
            puzzle->solve();
        }
        puzzle->MouseMove(26, 5);
        EXPECT_EQ(puzzle->hoverRect().mWidth, 0);
        EXPECT_LT(red(at(*draw(*puzzle), 35, 2)), 0x08);
    }
}

TEST_F(WirePuzzleDrawTest, AfterAWinTheLampsFlashWithoutTheSiren) {
    const std::string cells =
        "<Layout cx=\"0\" cy=\"0\" sx=\"1\" sy=\"1\" cw=\"20\" ch=\"20\"/><Cell red=\"WE\" white=\"WE\"/>";
    const auto lamps = [](bool win, bool siren) {
        return std::string("<Lamps ") + (siren ? "sirene=\"ps/sparkle.ps\" " : "") +
               "ok=\"wires/ok.png\" fail=\"wires/fail.png\" fail_time=\"2\" complete_time=\"2\">"
               "<Lamp cx=\"1\" cy=\"0\" x=\"30\" y=\"5\" win=\"" +
               (win ? "1" : "0") + "\"/></Lamps>";
    };
    auto won = make(cells + lamps(true, true));
    auto wonQuiet = make(cells + lamps(true, false));
    auto lost = make(cells + lamps(false, true));
    auto lostQuiet = make(cells + lamps(false, false));
    for (WirePuzzle* puzzle : {won.get(), wonQuiet.get(), lost.get(), lostQuiet.get()}) {
        puzzle->update(0.5f);  // the check: the lamp lights, the result runs
        puzzle->update(0.75f); // 0.75 s left: the lamps at alpha 384 & 255 = 128
        ASSERT_FLOAT_EQ(puzzle->resultTimer(), 0.75f);
    }
    auto wonPicture = draw(*won, 1024, 768);
    auto wonQuietPicture = draw(*wonQuiet, 1024, 768);
    const int lampRed = red(at(*wonPicture, 34, 8));
    EXPECT_GT(lampRed, 0x60);
    EXPECT_LT(lampRed, 0xA0);
    EXPECT_GT(green(at(*wonPicture, 34, 8)), 0x60);
    // The winning picture is the same with or without a siren; the losing one shows it.
    EXPECT_EQ(
        std::vector<std::uint32_t>(wonPicture->GetBits(), wonPicture->GetBits() + 1024 * 768),
        std::vector<std::uint32_t>(wonQuietPicture->GetBits(), wonQuietPicture->GetBits() + 1024 * 768));
    auto lostPicture = draw(*lost, 1024, 768);
    auto lostQuietPicture = draw(*lostQuiet, 1024, 768);
    EXPECT_GT(red(at(*lostPicture, 34, 8)), 0x60);
    EXPECT_LT(green(at(*lostPicture, 34, 8)), 0x10);
    EXPECT_NE(
        std::vector<std::uint32_t>(lostPicture->GetBits(), lostPicture->GetBits() + 1024 * 768),
        std::vector<std::uint32_t>(lostQuietPicture->GetBits(), lostQuietPicture->GetBits() + 1024 * 768));
}

TEST_F(WirePuzzleDrawTest, TheDefaultHintFlashesFiveTimesEachDimmer) {
    WirePuzzleShowSolutionHint hint(nullptr);
    hint.load(XmlNode());
    ASSERT_FLOAT_EQ(hint.duration(), 4.0f);
    ASSERT_EQ(hint.blinkCount(), 4);
    hint.start();
    std::vector<int> alphas{hint.alpha()};
    while (!hint.isFinished()) {
        hint.update(0.01f);
        alphas.push_back(hint.alpha());
    }
    EXPECT_LT(alphas.front(), 10);
    EXPECT_EQ(alphas.back(), 0);
    // A peak is where the brightness turns from rising to falling (runs of equal values skipped).
    std::vector<int> peaks;
    int direction = 0;
    for (std::size_t i = 1; i < alphas.size(); ++i) {
        const int change = alphas[i] - alphas[i - 1];
        if (change == 0) continue;
        if (change < 0 && direction > 0) peaks.push_back(alphas[i - 1]);
        direction = change;
    }
    ASSERT_EQ(peaks.size(), 5u);
    for (std::size_t i = 1; i < peaks.size(); ++i)
        EXPECT_LT(peaks[i], peaks[i - 1]);

    // The hint draws only the white solution cells that conduct.
    auto puzzle = make(
        "<Layout cx=\"0\" cy=\"0\" sx=\"2\" sy=\"1\" cw=\"20\" ch=\"20\"/>" + wires() +
        "<Cell red=\"XX\" white=\"XX\"/><Cell red=\"XX\" white=\"XX\"/>"
        "<Solution redWires=\"WE;WE\" whiteWires=\"WE;NS\"/><WireHintShowSolution duration=\"1\"/><Lamps/>");
    EXPECT_EQ(puzzle->showSolutionHint("hint"), 0);
    EXPECT_EQ(puzzle->showSolutionHint("hint"), 1);
    EXPECT_EQ(puzzle->runningHint()->blinkCount(), 4);
    puzzle->update(0.25f);
    auto picture = draw(*puzzle);
    EXPECT_GT(red(at(*picture, 3, 9)), 0x20);
    EXPECT_LT(red(at(*picture, 30, 3)), 0x08);
    puzzle->update(1.0f);
    EXPECT_EQ(puzzle->runningHint(), nullptr);
}

} // namespace
