/*
 * Keeps each registry in a function-local static, so threads racing on the first call still build
 * it once.
 */
#include "game/creator_registry.h"

#include "game/text_parsing.h"

bool im::istrless::operator()(std::string_view a, std::string_view b) const {
    return compareNoCase(a, b) < 0;
}

ClassRegistry& getClassRegistry() {
    static ClassRegistry registry;
    return registry;
}

ActionRegistry& getActionRegistry() {
    static ActionRegistry registry;
    return registry;
}

EffectRegistry& EffectFactory() {
    static EffectRegistry registry;
    return registry;
}

std::unique_ptr<im::FactoryObject> createFactoryObject(std::string_view key) {
    // A key registered with an empty creator also gives the bare object.
    return getClassRegistry().create<im::FactoryObject>(key);
}
