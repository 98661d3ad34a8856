#include "scene/sublocation_base.h"

namespace ispy {

// The fader kinds come with the sublocations that fade; until then none is ever made.
SubLocationBase::~SubLocationBase() = default;

void SubLocationBase::init(const std::string& name, Object* gate, Level* level, XmlNode node) {
    mName = name;
    mGate = gate;
    mOwnerLevel = level;
    load(node);
}

} // namespace ispy
