#pragma once

// PropertyContainer: a small property bag over an ordered map. The game's buttons carry one
// with integer keys and text values; the hint button and the tab button carry text-keyed ones.

#include <map>

template <class Key, class Value> class PropertyContainer {
public:
    virtual ~PropertyContainer() = default;
    [[nodiscard]] virtual bool hasProperty(const Key& key) const { return mProperties.count(key) != 0; }
    // The value, a default one inserted when the key is missing.
    virtual Value& getProperty(const Key& key) { return mProperties[key]; }
    virtual void setProperty(const Key& key, const Value& value) { mProperties[key] = value; }
    virtual void removeProperty(const Key& key) { mProperties.erase(key); }
    virtual void clearProperties() { mProperties.clear(); }

    std::map<Key, Value> mProperties;
};
