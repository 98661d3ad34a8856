/*
 * Keeps a map of scene locations joined by one-directional ways and works out the first step from
 * one location towards another, for use as a hint. Loading builds the locations first and then the
 * ways, which point straight at them. The search marks each location it reaches with its distance
 * from the start, then walks back from the target to find the location next to the start. The way
 * into that location decides the answer: a gate object, a hint position or a return by the cross.
 * Distances are stored in the locations themselves, so each search overwrites those of the last.
 */
#include "hidden_object/ispy_graph.h"

#include "boards/board_app.h"
#include "game/text_parsing.h"
#include "scene/embedded_ispy.h"
#include "scene/level.h"
#include "scene/sublocation_base.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tb_ispy {

// The angles run counter-clockwise from north: "w" is 90 and "e" is 270. Matching is exact and
// lower case; other words, the empty one included, give the default direction.
int compassDirection(const std::string& word) {
    static constexpr std::array<std::pair<const char*, int>, 8> kCompass{{
        {"n", 0},
        {"ne", 315},
        {"e", 270},
        {"se", 225},
        {"s", 180},
        {"sw", 135},
        {"w", 90},
        {"nw", 45},
    }};
    for (const auto& [name, degrees] : kCompass)
        if (word == name) return degrees;
    return ISpyGraph::kDefaultHintDir;
}

ispy::Level* ISpyGraph::embeddedLevelOf(ispy::SubLocationBase* sublocation) {
    // The embedded hidden-object sublocation is itself a level: its level part.
    return dynamic_cast<ispy::EmbeddedISpy*>(sublocation);
}

void ISpyGraph::load(const XmlNode& graph, ispy::Level* mainLevel) {
    // Ways hold plain pointers to locations, so both lists are emptied together.
    ways.clear();
    locations.clear();
    for (XmlNode node = graph.child("Location"); node.isValid(); node.next()) {
        auto location = std::make_unique<Location>();
        const std::string id = node.getString("id");
        location->openWorld = node.getBool("openWorld");
        if (id == rootName) {
            location->name = rootName;
            location->level = mainLevel;
        } else if (mainLevel != nullptr) {
            ispy::SubLocationBase* sublocation = mainLevel->findSublocation(id);
            if (ispy::Level* level = sublocation != nullptr ? embeddedLevelOf(sublocation) : nullptr) {
                location->name = sublocation->getName();
                location->level = level;
            }
        }
        // A location whose id could not be resolved is still added, but without a name or level,
        // so neither lookup finds it.
        locations.push_back(std::move(location));
    }
    for (XmlNode node = graph.child("Way"); node.isValid(); node.next()) {
        auto way = std::make_unique<Way>();
        // An end that names no known location becomes null, and the search never follows such a
        // way.
        way->from = findLocation(node.getString("from"));
        way->to = findLocation(node.getString("to"));
        if (node.hasAttribute("hintPos")) {
            const IntPair pos = parseIntPair(node.getString("hintPos"));
            way->hintPos[0] = pos.first;
            way->hintPos[1] = pos.second;
            way->hasHintPos = true;
        }
        way->hintDir = compassDirection(node.getString("hintDir"));
        if (const std::string gate = node.getString("gate"); !gate.empty()) {
            way->gate = mainLevel != nullptr ? mainLevel->findObject(gate) : nullptr;
            // The way is kept after a missing gate and then counts as one without a gate.
            if (way->gate == nullptr) boards::writeAppLog("ISpyGraph failure: cant find gate-object " + gate);
        }
        way->goBackUsingCross = node.getBool("goBackUsingCross");
        ways.push_back(std::move(way));
    }
    loaded = true;
}

// The return code says how to read the outputs. posOut is emptied on every call, but gateOut keeps
// the caller's value when the target or the start is null.
int ISpyGraph::findFirstStep(ispy::Level* start, ispy::Object*& gateOut, std::optional<HintPosition>& posOut,
                             ispy::Level* target) {
    posOut.reset();
    if (target == nullptr) return kNoTarget;
    if (start == nullptr) return kNoStart;
    gateOut = nullptr;
    for (const auto& location : locations)
        location->depth = -1;

    Location* const s = locationOfLevel(start);
    if (s == nullptr) return kStartNotInGraph;

    // Breadth-first from the start: every location is marked once, so the search ends on any
    // graph; maxDepth bounds the passes as well.
    std::vector<Location*> frontier{s};
    int depth = -1;
    while (!frontier.empty()) {
        ++depth;
        std::vector<Location*> next;
        for (Location* location : frontier) {
            if (location->depth != -1) continue;
            location->depth = depth;
            if (location->level == target) {
                // Emptying the next frontier ends the search once the target has its distance.
                next.clear();
                break;
            }
            for (const auto& way : ways)
                if (way->from == location && way->to != nullptr && way->to->depth == -1)
                    next.push_back(way->to);
        }
        // Two ways can lead to the same location; unique drops only adjacent repeats, so the
        // pointers are sorted first.
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        frontier = std::move(next);
        // The check follows the pass, so with a maxDepth of 3 a target at distance 1 gets through,
        // while the search stops with kDepthLimit after the pass for distance 2.
        if (depth + 1 >= maxDepth) return kDepthLimit;
    }

    Location* const t = locationOfLevel(target);
    if (t == nullptr) return kTargetNotInGraph;

    // Walk back from the target along ways to reached locations, always to the nearest one,
    // until the location next to the start. A target with no way back towards the start (or
    // a walk that does not come nearer) would not end: it is cut after maxDepth steps.
    Location* cur = t;
    if (t != s) {
        bool arrived = false;
        for (int step = 0; step < maxDepth && !arrived; ++step) {
            Location* nearest = nullptr;
            for (const auto& way : ways)
                if (way->from == cur && way->to != nullptr && way->to->depth != -1 &&
                    (nearest == nullptr || way->to->depth < nearest->depth))
                    nearest = way->to;
            if (nearest == nullptr) return kNoWayFromStart;
            if (nearest == s)
                arrived = true;
            else
                cur = nearest;
        }
        if (!arrived) return kNoWayFromStart;
    }

    // The walk used the return links, so the forward way from the start must still be found. If
    // several join the same pair, the first in load order wins. When start and target are the
    // same, only a way from the location to itself would match.
    const auto first = std::find_if(ways.begin(), ways.end(), [&](const std::unique_ptr<Way>& way) {
        return way->from == s && way->to == cur;
    });
    if (first == ways.end()) return kNoWayFromStart;
    const Way& way = **first;
    if (way.gate != nullptr) {
        // A hint position takes precedence over the gate object: posOut is filled and gateOut
        // stays null, otherwise the reverse.
        if (way.hasHintPos)
            posOut = HintPosition{way.hintPos[0], way.hintPos[1], way.hintDir};
        else
            gateOut = way.gate;
        return kStepThroughGate;
    }
    return way.goBackUsingCross ? kGoBackUsingCross : kNoGateNorCross;
}

// Looks only at the direct sublocations of the given level and passes over those that are not
// embedded scenes. The result has one line per unlisted scene and is empty when there are none.
std::string ISpyGraph::describeUnlistedSublocations(const ispy::Level* current) const {
    std::string report;
    if (current == nullptr) return report;
    for (const auto& sublocation : current->getSublocations()) {
        const ispy::Level* level = embeddedLevelOf(sublocation.get());
        if (level != nullptr && locationOfLevel(level) == nullptr)
            report += "Sublocation " + sublocation->getName() + " is not listed in ISpyGraph\n";
    }
    return report;
}

// An unknown name counts as closed, the same answer as for a known location that is not
// open-world.
bool ISpyGraph::isLocationOpen(const std::string& name) const {
    const Location* location = findLocation(name);
    return location != nullptr && location->openWorld;
}

bool ISpyGraph::hasLocation(const std::string& name) const {
    return findLocation(name) != nullptr;
}

ISpyGraph::Location* ISpyGraph::findLocation(const std::string& name) const {
    // The empty name marks a location whose id named nothing usable: no link leads there.
    if (name.empty()) return nullptr;
    for (const auto& location : locations)
        if (location->name == name) return location.get();
    return nullptr;
}

ISpyGraph::Location* ISpyGraph::locationOfLevel(const ispy::Level* level) const {
    // Unresolved locations have no level, so without this test a null argument could match one of
    // them.
    if (level == nullptr) return nullptr;
    for (const auto& location : locations)
        if (location->level == level) return location.get();
    return nullptr;
}

} // namespace tb_ispy
