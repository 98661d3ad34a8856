/*
 * Keeps one process-wide table of named highlight definitions, built on demand and filled or torn
 * down through a service object. Loading sets the default mask scale and then turns each element
 * into an ownerless effect. Lookups hand out pointers the table still owns, valid only until clear
 * or deletion. The mutex covers creating and removing the table; callers use the returned
 * reference after it is released.
 */
#include "scene/highlight_registry.h"

#include "game/app_wiring.h"
#include "game/xml_node.h"

#include <cstdio>
#include <mutex>

namespace ispy {

namespace {

// The late data fills the registry on the loading thread while the main thread may already
// ask it; making and deleting it are the moments that need the lock.
std::mutex gRegistryLock;
std::unique_ptr<HighlightRegistry> gRegistry;

class RegistryService final : public HighlightRegistryService {
public:
    void loadProfiles(const XmlNode& profiles) override { getHighlightRegistry().loadProfiles(profiles); }
    void clear() override { deleteHighlightRegistry(); }
};

} // namespace

void HighlightRegistry::loadProfiles(const XmlNode& profiles) {
    const XmlNode defaults = profiles.isValid() ? profiles.child("Defaults") : XmlNode();
    // Set before the loop because a new HighlightEffect takes its starting maskScale from the
    // registry.
    maskscale =
        defaults.isValid() && defaults.hasAttribute("maskscale") ? defaults.getFloat("maskscale") : 1.0f;
    if (!profiles.isValid()) return;
    for (XmlNode node = profiles.child("Highlight"); node.isValid(); node.next()) {
        HighlightEffectPtr definition(new HighlightEffect(nullptr));
        // A "type" can copy only a definition already registered, so a base must come before the
        // elements built on it.
        definition->load(nullptr, node);
        const std::string name = node.getString("name");
        if (mDefinitions.count(name) != 0) {
            std::printf("ERROR:: duplicated highlight effect detected (%s)\n", name.c_str());
            std::fflush(stdout);
            continue;
        }
        mDefinitions.emplace(name, std::move(definition));
    }
}

HighlightEffect* HighlightRegistry::find(const std::string& name) const {
    const auto found = mDefinitions.find(name);
    return found != mDefinitions.end() ? found->second.get() : nullptr;
}

void HighlightRegistry::clear() {
    mDefinitions.clear();
}

HighlightRegistry& getHighlightRegistry() {
    std::lock_guard<std::mutex> lock(gRegistryLock);
    if (!gRegistry) gRegistry = std::make_unique<HighlightRegistry>();
    return *gRegistry;
}

HighlightEffect* findHighlightDefinition(const std::string& name) {
    return getHighlightRegistry().find(name);
}

void deleteHighlightRegistry() {
    // The definitions are destroyed after the lock is released: the mutex is not recursive, so a
    // destructor asking for the registry would otherwise deadlock.
    std::unique_ptr<HighlightRegistry> registry;
    {
        std::lock_guard<std::mutex> lock(gRegistryLock);
        registry = std::move(gRegistry);
    }
    if (registry) registry->clear();
}

std::unique_ptr<HighlightRegistryService> createHighlightRegistryService() {
    return std::make_unique<RegistryService>();
}

} // namespace ispy
