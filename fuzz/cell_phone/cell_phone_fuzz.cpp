// Loads the cell phone from the top-level "CellPhone" element of arbitrary XML and plays the
// document's "CellPhoneCall" elements on it over a small level whose flags and objects the
// calls name: ringing with its waves, the answer button's blink, answering, connecting,
// stopping, a call started over a running one, the point test over a grid and drawing into a
// small picture. No application exists, so images do not load and no board holds time up.

#include "boards/cell_phone.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "scene/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

void draw(CellPhone& phone) {
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(96 * 96, 0xFF000000u);
    canvas->SetBits(bits.data(), 96, 96, true);
    Kit::Graphics g(canvas.get());
    phone.Draw(&g);
    phone.drawOnTop(&g);
    phone.drawWaves(&g);
    if (CellPhoneAnswerButton* button = phone.answerButton()) button->Draw(&g);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XmlDocument doc;
    if (!doc.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml")) return 0;
    ispy::Level level;
    level.getFlags().setFlags("door_open");
    for (const char* name : {"drawer", "door"}) {
        auto object = std::make_unique<ispy::Object>(&level);
        object->setName(name);
        level.addObject(std::move(object));
    }

    CellPhone phone;
    phone.loadFromXml(doc);
    phone.setLevel(&level);
    phone.createPetView(doc, static_cast<int>(size % 3));
    for (XmlNode node = doc.child("CellPhoneCall"); node.isValid(); node.next()) {
        auto call = std::make_unique<CellPhoneCall>();
        CellPhoneCall::loadFromXml(node, *call);
        call->delay = static_cast<float>(size % 5) * 0.1f;
        phone.addCall(std::move(call));
    }
    phone.queueDialogCall("Talk", L"Mira", 0.2f);

    for (int frame = 0; frame < 400; ++frame) {
        phone.UpdateF(frame % 7 == 0 ? 3.5f : 1.0f);
        if (CellPhoneAnswerButton* button = phone.answerButton()) {
            button->UpdateF(1.0f);
            if (frame == 150) button->SetDisabled(true);
            if (frame == 170) button->SetDisabled(false);
        }
        if (frame % 60 == 30) phone.ButtonPress(CellPhoneAnswerButton::kId);
        if (frame % 60 == 50) phone.stopCall();
        if (frame == 200) {
            auto over = std::make_unique<CellPhoneCall>();
            over->objToClickInTheEnd = "drawer";
            phone.startCall(std::move(over));
            auto again = std::make_unique<CellPhoneCall>();
            again->callerImagePath = "no/such";
            phone.startCall(std::move(again));
        }
        if (frame % 80 == 10) draw(phone);
    }
    for (int y = -8; y < 260; y += 13)
        for (int x = -8; x < 260; x += 13)
            (void)phone.IsPointVisible(x, y);
    phone.MouseEnter();
    phone.MouseMove(3, 4);
    phone.MouseUp(3, 4, 0, 1);
    phone.MouseLeave();
    (void)phone.getTooltipAnchor();
    draw(phone);
    return 0;
}
