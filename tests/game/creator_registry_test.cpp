/*
 * Checks the registry that turns a text key into a new object through a registered creator
 * function. Each creator puts its own text into a Product and madeBy reads it back, which shows
 * whether a creator or the default built the object. Most tests use a local registry; the last
 * uses the process-wide ones, where a registration outlives the test and so needs a key no one
 * else uses.
 */
#include "game/creator_registry.h"

#include <gtest/gtest.h>

namespace {

struct Product : im::FactoryObject {
    explicit Product(std::string made = "default") : madeBy(std::move(made)) {}
    std::string madeBy;
};

// A null pointer also gives "bare", since dynamic_cast of null is null.
std::string madeBy(const std::unique_ptr<im::FactoryObject>& object) {
    auto* product = dynamic_cast<Product*>(object.get());
    return product != nullptr ? product->madeBy : "bare";
}

TEST(CreatorRegistry, KeysIgnoreCaseAndALaterRegistrationReplacesKeepingTheStoredText) {
    ClassRegistry registry;
    registry.registerCreator("message", [] { return std::make_unique<Product>("first"); });
    registry.registerCreator("Message", [] { return std::make_unique<Product>("second"); });
    registry.registerCreator("changeflag", [] { return std::make_unique<Product>("flag"); });

    // Keys come back sorted, not in order of registration. The replaced entry keeps its first
    // spelling, "message", though the second creator is the one that runs.
    EXPECT_EQ(registry.keys(), (std::vector<std::string>{"changeflag", "message"}));
    for (const char* key : {"message", "Message", "MESSAGE"})
        EXPECT_EQ(madeBy(registry.create<im::FactoryObject>(key)), "second") << key;
    for (const char* key : {"CHANGEFLAG", "ChangeFlag", "changeflag"})
        EXPECT_EQ(madeBy(registry.create<im::FactoryObject>(key)), "flag") << key;
}

TEST(CreatorRegistry, AnUnregisteredKeyGivesTheCallersDefault) {
    ClassRegistry registry;
    registry.registerCreator("rect", [] { return std::make_unique<Product>("rect"); });
    EXPECT_EQ(madeBy(registry.create<im::FactoryObject>("")), "bare");
    // "rect" is registered, but a key must match whole, not by its beginning.
    EXPECT_EQ(madeBy(registry.create<im::FactoryObject>("rectangle")), "bare");
    EXPECT_EQ(madeBy(registry.create<Product>("area_unknown")), "default");
    // A default built with arguments, as a full-screen working area is.
    auto area = registry.create("area_unknown", [] { return std::make_unique<Product>("0 0 1024 768"); });
    EXPECT_EQ(madeBy(area), "0 0 1024 768");
}

TEST(CreatorRegistry, TheThreeRegistriesAreDistinctAndLastTheProcess) {
    EXPECT_EQ(&getClassRegistry(), &getClassRegistry());
    EXPECT_EQ(&getActionRegistry(), &getActionRegistry());
    EXPECT_EQ(&EffectFactory(), &EffectFactory());
    getClassRegistry().registerCreator("registry_test_key",
                                       [] { return std::make_unique<Product>("global"); });
    // createFactoryObject looks in the class registry and ignores case as well.
    EXPECT_EQ(madeBy(createFactoryObject("REGISTRY_TEST_KEY")), "global");
    EXPECT_FALSE(getActionRegistry().contains("registry_test_key"));
    EXPECT_FALSE(EffectFactory().contains("registry_test_key"));
}

} // namespace
