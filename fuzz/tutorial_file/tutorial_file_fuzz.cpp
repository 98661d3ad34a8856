// Tutorial documents from arbitrary XML: the input is the player's settings file
// ("interface/tutorial.xml": "tooltip", "spotlight", "skip_button") and, as "tut.xml", a file
// its "Sequence" references may name (itself included). Every "Sequence" of "Tutorial" and
// "Help" is loaded and played: started, updated, clicked inside and outside its spots, skipped,
// its tips hidden and its spotlight drawn into a small image; "TbTutorial" is read into the
// game's rules. Every top-level "Sequence" is also read as a sequence of the message-driven
// tutorial model (registry classes, frames and conditions), started, fed events of every channel
// of the message table and stepped by its runner. No application exists, so images and fonts do
// not load.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/creator_registry.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "story/tutorial/tb_tutorial.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "story/tutorial/tutorial_model.h"
#include "story/tutorial/tutorial_runner.h"
#include "story/tutorial/tutorial_sequence.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void play(TutorialSequence& player, int index) {
    Kit::Widget parent;
    parent.Resize(0, 0, 1024, 768);
    ToolTipSequenceHandler handler;
    player.startSequence(index, &parent, &handler);
    std::vector<std::uint32_t> bits(64 * 48, 0xFF000000u);
    Kit::MemoryImage image;
    image.SetBits(bits.data(), 64, 48, true);
    Kit::Graphics g(&image);
    for (int step = 0; step < 12 && player.mParent != nullptr; ++step) {
        player.Update();
        player.shadow()->Update();
        player.shadow()->Draw(&g);
        if (player.holder().isTyping()) player.holder().finishTyping();
        // Inside the spot of the group shown, then far outside it.
        const auto& groups = player.groups(player.currentSequence());
        const int group = player.currentGroup();
        if (group >= 0 && group < static_cast<int>(groups.size())) {
            const Kit::Rect& spot = groups[static_cast<std::size_t>(group)]->spot;
            player.MouseDown(spot.mX, spot.mY, 0, 1);
        }
        player.MouseDown(-5, -5, 0, 1);
        if (step == 6) player.ButtonDepress(TutorialSequence::kSkipButtonId);
        if (player.frameCount() > 0) player.hideFrame(player.frameCount() - 1);
    }
    player.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inScratch = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("tutorial_file"));
        std::filesystem::create_directories("interface");
        return true;
    }();
    (void)inScratch;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ofstream(TutorialSequence::kSettingsFile, std::ios::binary | std::ios::trunc) << text;
    std::ofstream("tut.xml", std::ios::binary | std::ios::trunc) << text;

    fuzz::readerEntered();
    XmlDocument doc;
    const bool parsed = doc.loadFromText(text, "tut.xml");
    TutorialSequence player;
    if (!parsed) return 0;
    for (const char* top : {"Tutorial", "Help"})
        for (XmlNode node = doc.child(top).child("Sequence"); node.isValid(); node.next())
            player.loadSequence(node);
    for (int i = 0; i < player.sequenceCount() && i < 8; ++i) {
        player.setCurrentName(i % 2 == 0 ? std::string() : player.sequenceName(i));
        play(player, i);
    }

    static const bool keysRegistered = [] {
        tutorial::registerTutorialModelKeys(getClassRegistry());
        return true;
    }();
    (void)keysRegistered;
    std::vector<std::unique_ptr<tutorial::Sequence>> models;
    for (XmlNode node = doc.child("Sequence"); node.isValid() && models.size() < 8; node.next()) {
        models.push_back(std::make_unique<tutorial::Sequence>());
        models.back()->load(node, nullptr);
    }
    tutorial::Listener listener;
    tutorial::Runner runner(nullptr, {});
    for (auto& model : models)
        runner.request(model.get(), &listener);
    const int channels[] = {tutorial::kChannelTasks, tutorial::kChannelInventory, tutorial::kChannelButtons,
                            tutorial::kChannelScene, tutorial::kChannelActionMessages};
    for (int step = 0; step < 40; ++step) {
        tutorial::Event event{channels[step % 5], step % 6, nullptr};
        if (step % 3 == 0) event.payload = new msg::StringData(step % 2 == 0 ? "Door" : "");
        runner.deliverEvent(event);
        runner.tick();
        for (auto& model : models)
            if (tutorial::FrameBase* frame = model->currentFrame()) (void)frame->point(nullptr);
    }

    tb::TbTutorial rules;
    rules.loadFromXml(doc.child("TbTutorial"));
    rules.update(0.5f);
    (void)rules.onHintButton();
    rules.onHintRequested();
    return 0;
}
