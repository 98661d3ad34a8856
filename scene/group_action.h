#pragma once

// The "changegroup" action: moves layers of the level in and out of a layer group.

#include "scene/action.h"

#include <string>

namespace ispy {

class GroupAction : public Action {
public:
    // Nothing without an owner level or when the expanded "group" names no layer group. The
    // names of "add" (split at "," and ";", trimmed, empty ones skipped) join the group in
    // order: "+name" with assign, any other name without; those of "remove" leave it. Each
    // name is expanded and looked up in the level; a missing layer is ignored. No base
    // execution: "sound" and "once" take no part.
    void execute() override;
    // The common attributes, then "group", "add" and "remove".
    void load(XmlNode node) override;

    std::string mGroup;
    std::string mAdd;
    std::string mRemove;
};

} // namespace ispy
