#pragma once

// Process-wide registries that map a type name to a creator: the class registry (products
// derive from im::FactoryObject), the action registry (ispy::Action) and the effect registry
// (ispy::Effect). Each library registers its keys through one explicit function called at
// start-up in a fixed order (never through static initialisers, which the linker may drop);
// the application's constructor then replaces two entries. Afterwards every thread only reads.
//
// Keys compare without regard to ASCII case. A lookup never fails: a key that is not
// registered (the empty key included) gives an object of the caller's own default class.

#include "game/factory_object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ispy {
class Action;
class Effect;
} // namespace ispy

template <class Base> class CreatorRegistry {
public:
    // Allocates one new object in its default state; loads nothing.
    using Creator = std::function<std::unique_ptr<Base>()>;

    // A key equal to a registered one (without regard to case) replaces that creator and
    // keeps the stored key text; otherwise a new entry is added.
    void registerCreator(std::string_view key, Creator creator) {
        auto found = mCreators.find(key);
        if (found != mCreators.end())
            found->second = std::move(creator);
        else
            mCreators.emplace(std::string(key), std::move(creator));
    }

    // Registers a creator that builds a T in its default state.
    template <class T> void registerClass(std::string_view key) {
        registerCreator(key, [] { return std::unique_ptr<Base>(std::make_unique<T>()); });
    }

    // The registered creator's product, or makeDefault()'s when the key is not registered.
    template <class MakeDefault>
    [[nodiscard]] std::unique_ptr<Base> create(std::string_view key, MakeDefault&& makeDefault) const {
        auto found = mCreators.find(key);
        if (found != mCreators.end() && found->second) return found->second();
        return std::forward<MakeDefault>(makeDefault)();
    }
    // The same with a default class built in its default state.
    template <class Default> [[nodiscard]] std::unique_ptr<Base> create(std::string_view key) const {
        return create(key, [] { return std::unique_ptr<Base>(std::make_unique<Default>()); });
    }

    [[nodiscard]] bool contains(std::string_view key) const { return mCreators.count(key) != 0; }
    // The stored key texts in key order.
    [[nodiscard]] std::vector<std::string> keys() const {
        std::vector<std::string> result;
        for (const auto& entry : mCreators)
            result.push_back(entry.first);
        return result;
    }
    [[nodiscard]] std::size_t size() const { return mCreators.size(); }

private:
    std::map<std::string, Creator, im::istrless> mCreators;
};

using ClassRegistry = CreatorRegistry<im::FactoryObject>;
using ActionRegistry = CreatorRegistry<ispy::Action>;
using EffectRegistry = CreatorRegistry<ispy::Effect>;

// Each registry is built empty on first use and lives until the program ends.
[[nodiscard]] ClassRegistry& getClassRegistry();
[[nodiscard]] ActionRegistry& getActionRegistry();
[[nodiscard]] EffectRegistry& EffectFactory();

// The class registry's product for `key`, or a bare im::FactoryObject.
[[nodiscard]] std::unique_ptr<im::FactoryObject> createFactoryObject(std::string_view key);
