#pragma once

// tb_ispy::ISpyGraph: the locations of an open-world level (the main scene and its embedded
// hidden-object sublocations) and the one-way ways between them, read from the level's
// "ISpyLevelGraph" element. A hint aimed at an object in another location asks it for the
// first step of a shortest way there: a gate object to click, a hint position with an arrow
// direction, or the close button that goes back.
//
// The graph is data: names that match nothing give empty links, and every search is bounded
// by maxDepth, so a cyclic or broken graph ends with an error code.

#include "game/xml_node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ispy {
class Level;
class Object;
class SubLocationBase;
} // namespace ispy

namespace tb_ispy {

class ISpyGraph {
public:
    // findFirstStep's answers.
    static constexpr int kStepThroughGate = 1;  // a gate object or a hint position
    static constexpr int kGoBackUsingCross = 2; // the close button
    static constexpr int kNoTarget = -1;
    static constexpr int kNoStart = -2;
    static constexpr int kStartNotInGraph = -3;
    static constexpr int kDepthLimit = -4;
    static constexpr int kTargetNotInGraph = -5;
    static constexpr int kNoWayFromStart = -6;
    static constexpr int kNoGateNorCross = -100;

    // "hintDir" when missing or not one of the eight compass words.
    static constexpr int kDefaultHintDir = 45;

    struct Location {
        // "[root]" for the main scene, else the sublocation's name; empty when the id named
        // no embedded hidden-object sublocation.
        std::string name;
        bool openWorld = false;
        ispy::Level* level = nullptr;
        // Search mark: -1 until the search reaches the location.
        int depth = -1;
    };

    struct Way {
        ispy::Object* gate = nullptr;
        bool goBackUsingCross = false;
        Location* from = nullptr;
        Location* to = nullptr;
        int hintPos[2] = {0, 0};
        // Compass degrees, counter-clockwise from north ("n" 0, "w" 90, "s" 180, "e" 270).
        int hintDir = kDefaultHintDir;
        bool hasHintPos = false;
    };

    // The first step's hint position and the arrow's direction.
    struct HintPosition {
        int x = 0;
        int y = 0;
        int dir = kDefaultHintDir;
    };

    ISpyGraph() = default;
    virtual ~ISpyGraph() = default;
    ISpyGraph(const ISpyGraph&) = delete;
    ISpyGraph& operator=(const ISpyGraph&) = delete;

    // Reads the "Location" and "Way" children of the element (earlier content is dropped);
    // gates are looked up in the main level, whose absence leaves every way without a gate.
    // A gate name that matches no object logs "ISpyGraph failure: cant find gate-object %s".
    // Never fails; sets loaded.
    void load(const XmlNode& graph, ispy::Level* mainLevel);

    // The first step from the location showing `start` towards the one showing `target`
    // (codes above). gateOut is set on every answer past the start check (null unless code 1
    // through a gate); posOut is cleared first and holds a value only for code 1 through a
    // hint position.
    [[nodiscard]] int findFirstStep(ispy::Level* start, ispy::Object*& gateOut,
                                    std::optional<HintPosition>& posOut, ispy::Level* target);

    // A location of that name exists (the first of the name) and is open-world.
    [[nodiscard]] bool isLocationOpen(const std::string& name) const;
    [[nodiscard]] bool hasLocation(const std::string& name) const;

    // The board's load report: "Sublocation %s is not listed in ISpyGraph\n" for every
    // embedded hidden-object sublocation of `current` whose level no location holds, in the
    // level's order; empty when all are listed or there is no level.
    [[nodiscard]] std::string describeUnlistedSublocations(const ispy::Level* current) const;
    // The report line of a level with an embedded hidden-object sublocation and no graph
    // element.
    static constexpr const char* kMissingGraphLine =
        "ISpyLevelGraph for this level is not created, hints won't work PROPERLY\n";

    // The level an embedded hidden-object sublocation shows; null for any other kind.
    [[nodiscard]] static ispy::Level* embeddedLevelOf(ispy::SubLocationBase* sublocation);

    [[nodiscard]] bool isLoaded() const { return loaded; }
    [[nodiscard]] const std::vector<std::unique_ptr<Location>>& getLocations() const { return locations; }
    [[nodiscard]] const std::vector<std::unique_ptr<Way>>& getWays() const { return ways; }

    std::vector<std::unique_ptr<Location>> locations;
    std::vector<std::unique_ptr<Way>> ways;
    std::string rootName = "[root]";
    bool loaded = false;
    int maxDepth = 1000;

private:
    [[nodiscard]] Location* findLocation(const std::string& name) const;
    [[nodiscard]] Location* locationOfLevel(const ispy::Level* level) const;
};

// The compass word of "hintDir" as degrees: "n" 0, "ne" 315, "e" 270, "se" 225, "s" 180,
// "sw" 135, "w" 90, "nw" 45; anything else 45.
[[nodiscard]] int compassDirection(const std::string& word);

} // namespace tb_ispy
