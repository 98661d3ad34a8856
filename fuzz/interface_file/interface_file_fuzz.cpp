// Reads arbitrary XML as an in-game interface file through loadInterface (so its "Include"
// elements are followed through the path resolver, once, from the document only) and through
// parseInterface again with the document as its own level document, with and without a level
// name. Then the interface slides, updates, switches tabs and runs tutorial and dialog
// commands taken from the input. No application and no board exist: images and sounds do not
// load and nothing is shown.

#include "boards/recharge_skip_button.h"
#include "fuzz/reader_probe.h"
#include "game/xml_document.h"
#include "hidden_object/c2_interface_elements.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

class FuzzInterface : public C2InterfaceElements {
public:
    [[nodiscard]] BaseBoard* getBoard() override { return nullptr; }
    [[nodiscard]] ispy::Level* getLevel() override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument doc;
    if (!doc.loadFromText(text, "levels/fuzz_meta.xml")) return 0;
    const std::string levelName = doc.child("Button").getString("tag");
    {
        FuzzInterface elements;
        elements.loadInterface(nullptr, doc, levelName, doc, nullptr);
        elements.parseInterface(doc, "", nullptr, doc, nullptr);
        for (const char* tab : {"inv", "items", "objectives", "other"}) {
            elements.setTabVisible(tab, (size & 1) != 0);
            elements.switchTab(tab);
        }
        elements.animator().animate(elements.skipButton(), true, false, false);
        elements.showContinueButton(true);
        for (int i = 0; i < 5; ++i)
            elements.update(0.3f);
        const std::string command(text.substr(0, 64));
        elements.executeCommand(command);
        elements.executeClickCommand(command);
        elements.executeDialogCommands(std::wstring(command.begin(), command.end()));
        elements.restartHintRecharge("");
        elements.restartHintRechargeWith("ShowObject", 5);
        elements.setHintButtonEnabled("ShowObject", true);
        elements.enableSkipButton(true, 0, 0);
        elements.showHintEarnedEffect(0.1f);
        elements.update(2.0f);
    }
    return 0;
}
