#pragma once

// Saving and loading one named item through each of the three archive kinds, and the
// registrations the game makes at start-up (archive_test_support.cpp registers them once,
// through app/'s registerGameFeatures, before the first test).

#include "serialization/archive_levels.h"
#include "serialization/archives.h"
#include "serialization/declarations.h"

#include <sstream>
#include <string>

namespace ser_test {

enum class Kind { Xml, Text, Binary };
inline constexpr Kind kKinds[] = {Kind::Xml, Kind::Text, Kind::Binary};

[[nodiscard]] inline const char* kindName(Kind kind) {
    return kind == Kind::Xml ? "xml" : kind == Kind::Text ? "text" : "binary";
}

template <class T> [[nodiscard]] std::string save(Kind kind, const T& item, const char* tag = "Item") {
    std::ostringstream out;
    {
        switch (kind) {
        case Kind::Xml: {
            boost::archive::xml_oarchive ar(out);
            ar << boost::serialization::make_nvp(tag, item);
            break;
        }
        case Kind::Text: {
            boost::archive::text_oarchive ar(out);
            ar << boost::serialization::make_nvp(tag, item);
            break;
        }
        case Kind::Binary: {
            boost::archive::binary_oarchive ar(out);
            ar << boost::serialization::make_nvp(tag, item);
            break;
        }
        }
    }
    return out.str();
}

template <class T> void load(Kind kind, const std::string& data, T& item, const char* tag = "Item") {
    std::istringstream in(data);
    switch (kind) {
    case Kind::Xml: {
        boost::archive::xml_iarchive ar(in);
        ar >> boost::serialization::make_nvp(tag, item);
        break;
    }
    case Kind::Text: {
        boost::archive::text_iarchive ar(in);
        ar >> boost::serialization::make_nvp(tag, item);
        break;
    }
    case Kind::Binary: {
        boost::archive::binary_iarchive ar(in);
        ar >> boost::serialization::make_nvp(tag, item);
        break;
    }
    }
}

// The same with a level registered for the archive while the item goes through it (none for
// null), as the level's own declaration registers it.
template <class T>
[[nodiscard]] std::string saveIn(Kind kind, ispy::Level* level, const T& item, const char* tag = "Item") {
    std::ostringstream out;
    {
        auto run = [&](auto& ar) {
            quendal::ser::ArchiveLevelGuard guard(ar, level);
            ar << boost::serialization::make_nvp(tag, item);
        };
        switch (kind) {
        case Kind::Xml: {
            boost::archive::xml_oarchive ar(out);
            run(ar);
            break;
        }
        case Kind::Text: {
            boost::archive::text_oarchive ar(out);
            run(ar);
            break;
        }
        case Kind::Binary: {
            boost::archive::binary_oarchive ar(out);
            run(ar);
            break;
        }
        }
    }
    return out.str();
}

template <class T>
void loadIn(Kind kind, const std::string& data, ispy::Level* level, T& item, const char* tag = "Item") {
    std::istringstream in(data);
    auto run = [&](auto& ar) {
        quendal::ser::ArchiveLevelGuard guard(ar, level);
        ar >> boost::serialization::make_nvp(tag, item);
    };
    switch (kind) {
    case Kind::Xml: {
        boost::archive::xml_iarchive ar(in);
        run(ar);
        break;
    }
    case Kind::Text: {
        boost::archive::text_iarchive ar(in);
        run(ar);
        break;
    }
    case Kind::Binary: {
        boost::archive::binary_iarchive ar(in);
        run(ar);
        break;
    }
    }
}

// The element names of an xml archive in document order (attributes and text dropped).
[[nodiscard]] std::string elementNames(const std::string& xml);
// The element names below the archive's own root and its item ("boost_serialization Item").
[[nodiscard]] std::string itemNames(const std::string& xml);

} // namespace ser_test
