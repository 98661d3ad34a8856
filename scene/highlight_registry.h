#pragma once

// The highlight registry: the process-wide table of named highlight definitions read once
// from "./interface/highlights.xml" `Profiles` by the application's late data, and the default
// scale of the masked particles. Names compare case-sensitively; the first definition of a
// name wins. Created on first use; the application's pre-shutdown deletes it.

#include "scene/highlight_effect.h"

#include <map>
#include <memory>
#include <string>

class HighlightRegistryService;
class XmlNode;

namespace ispy {

class HighlightRegistry {
public:
    // `Defaults` "maskscale" (1.0 when absent); then each `Highlight` child in order becomes a
    // definition (a highlight effect without owner loaded from the element) under its "name".
    // A name already held prints "ERROR:: duplicated highlight effect detected (%s)\n" on
    // standard output and the new definition is dropped. An invalid node leaves maskscale 1.0.
    void loadProfiles(const XmlNode& profiles);
    // The definition of that name, or null.
    [[nodiscard]] HighlightEffect* find(const std::string& name) const;
    // Deletes every definition.
    void clear();
    [[nodiscard]] std::size_t size() const { return mDefinitions.size(); }

    float maskscale = 1.0f;

private:
    std::map<std::string, HighlightEffectPtr> mDefinitions;
};

// The registry, made on first use.
[[nodiscard]] HighlightRegistry& getHighlightRegistry();
// getHighlightRegistry().find(name).
[[nodiscard]] HighlightEffect* findHighlightDefinition(const std::string& name);
// Deletes every definition and then the registry; the next use makes a new, empty one.
void deleteHighlightRegistry();

// The application's slot for the registry: loadProfiles fills the process-wide registry and
// clear deletes it.
[[nodiscard]] std::unique_ptr<HighlightRegistryService> createHighlightRegistryService();

} // namespace ispy
