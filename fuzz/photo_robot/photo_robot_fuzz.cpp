// Loads the photo-robot board from a level file made of the sample scene's layers (the "Layer"
// lines of data/'s sample_photo_robot.xml) followed by the fuzzed input ("PhotoRobot" with its
// buttons, remote control, parts, slides and effects, or anything else), with data/'s
// photo-robot interface. Then the projector's button, drags of every part's stock into the slot
// and to points taken from the input, presses of every remote id, hints, the skip on some
// inputs, a few hundred frames and a draw every ten. No application exists: pictures, fonts and
// sounds do not load, so the layers are empty and only the drop area takes a stock.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/puzzles/photorobot/photo_robot_board.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 300;

// The sample scene's "Layer" lines (their pictures do not load without an application).
const std::string& sampleLayers() {
    static const std::string layers = fuzz_support::SceneLayerLines(
        std::string(PROJECT_DATA_DIR) + "/minigames/photorobot/sample_photo_robot.xml");
    return layers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = fuzz_support::ScratchFolder("photo_robot");
    const std::string path = folder + "/photo_robot.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << sampleLayers();
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    platform::SRand(1);
    GamePhotoRobot::C2PhotoRobotBoard board(nullptr, std::string(), std::string());
    board.Resize(0, 0, 1024, 768);
    board.loadLevel(path, std::string(PROJECT_DATA_DIR) + "/interface/iface_xmls/iface_photorobot.xml",
                    "minigame");
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
    const Kit::Rect slot = board.slideDropArea();
    for (int frame = 0; frame < kFrames; ++frame) {
        board.updateBoard(0.01f);
        board.Update();
        if (frame == 1) board.ButtonPress(GamePhotoRobot::C2PhotoRobotBoard::kProjectorButton);
        if (frame % 25 == 3) {
            for (const auto& part : board.parts()) {
                if (part->stock == nullptr) continue;
                const Vec2f at = part->stock->getGraphic()->getAbsoluteCenter();
                board.MouseDown(static_cast<int>(at.x), static_cast<int>(at.y), 1);
                board.MouseDrag(slot.mX + slot.mWidth / 2, slot.mY + slot.mHeight / 2);
                board.MouseUp(slot.mX + slot.mWidth / 2, slot.mY + slot.mHeight / 2, 1);
            }
            if (size > 1) {
                const std::uint8_t a = data[static_cast<std::size_t>(frame) % size];
                const std::uint8_t b = data[static_cast<std::size_t>(frame + 1) % size];
                board.MouseMove(a * 4, b * 3);
                board.MouseDown(a * 4, b * 3, 1);
                board.MouseDrag(b * 4, a * 3);
                board.MouseUp(b * 4, a * 3, 1);
            }
        }
        if (frame % 25 == 10)
            for (int id = 199; id <= 212; ++id)
                board.ButtonPress(id);
        if (frame == kFrames / 4 || frame == kFrames / 3) board.useHint("ShowObject");
        if (frame == kFrames / 2 && mode % 2 == 1) board.skipPuzzle();
        if (frame % 10 == 0) board.Draw(&g);
    }
    return 0;
}
