// Feeds arbitrary bytes to the XML reader (comments kept) and, as a file, to the resource
// manager's list reader. The manager has no application, so loading a group fails at its
// first record without touching any file; lookups and releasing run on what was read. The
// sanitizers watch every access; the checks below trap on broken invariants.

#include "framework/resources/resource_manager.h"
#include "framework/resources/xml_parser.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void ReadAllElements(const std::uint8_t* data, std::size_t size) {
    Kit::XMLParser parser;
    parser.AllowComments(true);
    parser.SetStringSource(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    Kit::XMLElement element;
    while (parser.ReadElement(&element)) {
        if (element.mType < Kit::XMLElement::TYPE_START || element.mType > Kit::XMLElement::TYPE_COMMENT)
            __builtin_trap();
        if (element.mAttributes.size() != element.mAttributeOrder.size() ||
            element.mAttributes.size() > Kit::XMLParser::kMaxAttributes)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    ReadAllElements(data, size);

    {
        std::ofstream out(fuzz_support::ScratchPath("resource_list_fuzz"),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const bool allowDuplicates : {false, true}) {
        Kit::ResourceManager manager(nullptr);
        manager.mAllowAlreadyDefinedResources = allowDuplicates;
        manager.mAllowMissingProgramResources = true;
        const bool ok = manager.ParseResourceFile(fuzz_support::ScratchPath("resource_list_fuzz"));
        if (ok == manager.HasFailed() || manager.mXMLParser != nullptr) __builtin_trap();
        // Every record listed in a group is one of the maps' records.
        std::size_t listed = 0;
        for (const auto& [group, list] : manager.mResGroupMap)
            listed += list.size();
        if (listed != manager.mImageMap.size() + manager.mSoundMap.size() + manager.mFontMap.size())
            __builtin_trap();
        for (const auto& [group, list] : manager.mResGroupMap)
            (void)manager.LoadGroup(group);
        for (Kit::ResourceManager::ResMap* map :
             {&manager.mImageMap, &manager.mSoundMap, &manager.mFontMap}) {
            for (const auto& [id, res] : *map) {
                try {
                    (void)manager.GetImageOrThrow(id);
                    (void)manager.GetSoundOrThrow(id);
                    (void)manager.GetFontOrThrow(id);
                } catch (const Kit::ResourceManagerException&) {
                }
            }
        }
        manager.ReleaseGroup(manager.mResGroupMap.empty() ? std::string()
                                                          : manager.mResGroupMap.begin()->first);
        manager.ReleaseGroup("");
    }
    return 0;
}
