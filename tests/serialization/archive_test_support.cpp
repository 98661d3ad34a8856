/*
 * Reduces an xml archive to its opening tag names, joined by single spaces, so a test can compare
 * the archive's shape as one string. It also adds a global test environment whose SetUp makes the
 * game's registrations.
 */
#include "tests/serialization/archive_test_support.h"

#include "app/wiring.h"

#include <gtest/gtest.h>

namespace ser_test {

std::string elementNames(const std::string& xml) {
    std::string names;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const char next = at + 1 < xml.size() ? xml[at + 1] : '\0';
        // Closing tags, the xml declaration and the doctype would repeat or add names that are not
        // elements.
        if (next == '/' || next == '?' || next == '!') continue;
        std::size_t end = at + 1;
        while (end < xml.size() && xml[end] != ' ' && xml[end] != '>' && xml[end] != '/')
            ++end;
        if (!names.empty()) names += ' ';
        names += xml.substr(at + 1, end - at - 1);
    }
    return names;
}

std::string itemNames(const std::string& xml) {
    const std::string names = elementNames(xml);
    const std::string root = "boost_serialization Item ";
    // rfind from position 0 matches a prefix only.
    return names.rfind(root, 0) == 0 ? names.substr(root.size()) : names;
}

namespace {

class Registrations : public ::testing::Environment {
public:
    void SetUp() override { quendal::registerGameFeatures(); }
};

[[maybe_unused]] ::testing::Environment* const gRegistrations =
    ::testing::AddGlobalTestEnvironment(new Registrations);

} // namespace

} // namespace ser_test
