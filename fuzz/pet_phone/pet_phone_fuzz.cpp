// Writes the input as the phone's pet view file and reads its "TamaPhoneView" element into the
// pet's phone view (in the mode the input's size picks), then plays it: the idle peek, calls of
// every pet, of an unknown pet and a call during a call, the pet screen opening in the middle.
// Every "Phone" element at the top, under "TamaOpenEffect" and under
// "TransitionEffectParameters" is read as a phone picture record. No application exists:
// pictures do not load, so the animations are empty and only their timing runs. The sanitizers
// watch every access.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

volatile std::size_t gSink;

constexpr const char* kPets =
    R"(<Tamagotchi><Pets><Pet name="cavy" /><Pet name="hare" /></Pets></Tamagotchi>)";

void prepareFolder() {
    static const bool ready = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("pet_phone"));
        std::filesystem::create_directories("tama");
        std::ofstream("tama/tama.xml", std::ios::binary | std::ios::trunc) << kPets;
        return true;
    }();
    (void)ready;
}

std::size_t readPhones(const XmlNode& parent) {
    std::size_t sum = 0;
    TamagotchiStuff::PhonePicture record;
    for (XmlNode phone = parent.child("Phone"); phone.isValid(); phone.next()) {
        TamagotchiStuff::readPhonePicture(phone, record);
        for (int i = 0; i < 4; ++i)
            sum += static_cast<std::size_t>(record.rectSrc[i] != 0) +
                   static_cast<std::size_t>(record.videoRect[i] != 0);
        sum += static_cast<std::size_t>(record.phonePicture != nullptr);
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFolder();
    std::ofstream("tama/tama_phone_view.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    petFeatureOff = false;
    platform::SRand(static_cast<std::uint32_t>(size));
    TamagotchiStuff::TgData& pets = TamagotchiStuff::TgData::instance();
    pets.clear();
    {
        const XmlDocument file("./tama/tama.xml");
        pets.loadFromXml(file.child("Tamagotchi"));
    }

    std::size_t sum = 0;
    {
        const XmlDocument document("./tama/tama_phone_view.xml");
        fuzz::readerEntered();
        sum += readPhones(document.child("Phone"));
        sum += readPhones(document.child("TamaOpenEffect"));
        sum += readPhones(document.child("TransitionEffectParameters"));

        TamagotchiStuff::TgCellPhoneView view;
        view.loadPetAnims(document.child("TamaPhoneView"), pets, 1 + static_cast<int>(size % 2),
                          Kit::Rect(14, 30, 92, 110));
        std::vector<std::string> callers;
        for (const auto& [name, anim] : view.petAnims())
            callers.push_back(name);
        callers.emplace_back("nobody");
        for (std::size_t c = 0; c < callers.size(); ++c) {
            view.startCall(callers[c], 0.5f + static_cast<float>(c % 3));
            for (int i = 0; i < 120; ++i)
                view.update(1.0f);
            sum += view.fading().size() + static_cast<std::size_t>(view.call() != nullptr);
        }
        view.click();
        view.stopAnimation();
        view.reset();
        for (int i = 0; i < 1000; i += 5)
            view.update(5.0f);
        sum += static_cast<std::size_t>(view.idle().state) + view.petAnims().size();
    }
    pets.clear();
    gSink = sum;
    return 0;
}
