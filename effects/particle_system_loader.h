#pragma once

// Particle system files (".ps"): an XML document describing one ParticleSystem, read with the
// XML parser directly (not the game's XML access layer), the file opened through the path
// resolver. Progress and errors go to standard output.

#include <memory>
#include <string>

class ParticleSystem;
class ParticleEmitter;
class ParticleSystemAPI;
class TiXmlElement;

// A new system, or null when the file cannot be read or parsed ("ERROR <...>" printed). A root
// without emitters still gives a system.
[[nodiscard]] std::unique_ptr<ParticleSystem> LoadParticleSystem(const std::string& path,
                                                                 ParticleSystemAPI& api);

// A new emitter owned by the caller (not yet added to the system), or null without a message
// when one of its four group elements is missing.
[[nodiscard]] std::unique_ptr<ParticleEmitter>
ReadParticleEmitter(const TiXmlElement& element, ParticleSystemAPI& api, ParticleSystem& system);
