#pragma once
// Temporary stand-ins for the object and flag declarations, which land from another branch;
// removed when they do.
#include "scene/flags.h"
#include "scene/object.h"
namespace boost::serialization {
template <class Archive>
void serialize(Archive& ar, ispy::Object& o, const unsigned int) { ar& make_nvp("Found", o.Found); ar& make_nvp("Enabled", o.Enabled); }
template <class Archive>
void serialize(Archive& ar, ispy::Flags& f, const unsigned int) { ar& make_nvp("Changed", f.Changed); ar& make_nvp("FlagsToRemove", f.FlagsToRemove); }
}
