// Builds the front-end boxes from one fuzzed dialog file: the confirmation box (with and without
// cancel), the message box, the player name box (new and rename), the player list, the options
// box with its controls, the pause menu, the shop (no board), the extras box and the loading
// screen (which reads its fixed path, "./interface/loading.xml", so the harness works in a
// scratch folder that holds the input under that name too, and as "./cfg.xml" for the extras
// box's keys). A fuzzed input builds one of them, picked by its size; the corpus replay builds
// every one from every input. Each box slides in, is drawn into a small image, gets its buttons,
// Enter, Escape, typed characters and a click, slides out and deletes itself, or is deleted by
// the harness when it stays; it is drawn every tenth step and around each of those events. The
// framework's bare application holds the widget manager the boxes join and the safe-delete
// queue they leave through; there is no game application, so images, fonts, texts and sounds
// do not resolve and the boxes take their defaults. Files named by the input are read from the
// scratch folder.

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/extras_menu_board.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/loading_board.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "menus/dialogs/shop_dialog.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kBoxFile = "box.xml";

// Small: every box fills the whole canvas with its darkening backdrop at every draw, and the
// drawing code takes the same paths whatever the canvas's size (a 1024 x 768 box is clipped
// either way).
struct Canvas {
    Canvas() {
        std::vector<std::uint32_t> bits(16 * 16, 0xFF000000u);
        image.SetBits(bits.data(), 16, 16, true);
    }
    Kit::MemoryImage image;
};

// Takes every box still in the manager (the played one, error and question boxes it opened)
// out and deletes it.
void dropBoxes(Kit::KitAppBase& app) {
    Kit::WidgetManager* manager = app.GetWidgetManager();
    std::vector<Kit::Widget*> boxes;
    for (Kit::Widget* widget : manager->mWidgets)
        if (dynamic_cast<CommonMenuWidget*>(widget) != nullptr) boxes.push_back(widget);
    for (Kit::Widget* box : boxes) {
        manager->RemoveWidget(box);
        app.SafeDeleteWidget(box);
    }
    app.DeleteQueuedWidgets();
}

// Runs the box to its end: a box that is gone has left the manager and waits in the
// safe-delete queue, so it is never touched once deleted.
void play(Kit::KitAppBase& app, CommonMenuWidget* box) {
    box->Resize(0, 0, 1024, 768);
    app.GetWidgetManager()->AddWidget(box);
    Canvas canvas;
    Kit::Graphics g(&canvas.image);
    for (int step = 0; step < 400; ++step) {
        if (step == 1 || step == 120) {
            box->KeyChar('a');
            box->KeyChar(' ');
            box->KeyDown(13);
        }
        if (step == 2 || step == 130) box->MouseDown(512, 384, 1);
        if (step == 3 || step == 140) box->KeyDown(27);
        if (step == 150)
            for (int id = 0; id < 12; ++id)
                box->ButtonDepress(id);
        if (step == 200) box->startDisappear();
        box->Update();
        // Drawn every tenth step and around each scripted event: a box's darkening backdrop
        // fills the whole canvas, and drawing it 400 times took most of an input's time.
        if (step % 10 == 0 || (step >= 1 && step <= 4) || (step >= 120 && step <= 151) || step == 201)
            box->Draw(&g);
        if (box->mWidgetManager == nullptr) break;
    }
    dropBoxes(app);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inScratch = [] {
        const std::string& folder = fuzz_support::ScratchFolder("dialog_files");
        std::filesystem::create_directories(folder + "/interface");
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)inScratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* path : {kBoxFile, LoadingBoard::kPath, ExtrasMenuBoard::kConfigPath}) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Every box below opens the written file first.
    fuzz::readerEntered();

    Kit::KitAppBase app;
    // The shop runs without a board (every value 0); the extras box looks its keys up in the same
    // file as "./cfg.xml".
    const std::function<void()> boxes[] = {
        [&] { play(app, new ConfirmDialog(nullptr, kBoxFile, nullptr, false)); },
        [&] { play(app, new ConfirmDialog(nullptr, kBoxFile, nullptr, true)); },
        [&] { play(app, new MessageDlg(nullptr, "A message", kBoxFile)); },
        [&] { play(app, new PlayerNameDialog(nullptr, kBoxFile, false)); },
        [&] { play(app, new PlayerNameDialog(nullptr, kBoxFile, true)); },
        [&] { play(app, new SelectPlayerDialog(nullptr, kBoxFile)); },
        [&] {
            auto* options = new OptionsDialog(kBoxFile, nullptr);
            options->createControls();
            play(app, options);
        },
        [&] { play(app, new GameMenuBoard(nullptr, kBoxFile)); },
        [&] { play(app, new LoadingBoard(nullptr)); },
        [&] {
            auto* shop = new ShopDialog(nullptr, nullptr, kBoxFile);
            shop->setPanelPosition(190, 24);
            for (int good = 1; good <= ShopDialog::kPickerCount; ++good)
                if (SliderPlusMinus* picker = shop->picker(good)) {
                    picker->ButtonDepress(SliderPlusMinus::kPlusId);
                    picker->ButtonDepress(SliderPlusMinus::kMinusId);
                }
            play(app, shop);
        },
        [&] { play(app, new ExtrasMenuBoard(nullptr, kBoxFile)); },
    };
    // Fuzzing plays one box per input, picked by the input's size (each box plays a few hundred
    // updates, so all of them made a few inputs a second); the corpus replay plays them all.
    constexpr std::size_t kBoxes = sizeof(boxes) / sizeof(boxes[0]);
    if (fuzz::gReplayingCorpus) {
        for (const auto& box : boxes)
            box();
    } else {
        boxes[size % kBoxes]();
    }
    return 0;
}
