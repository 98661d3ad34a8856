#pragma once

// Level sound lists: a "Sounds" element in level or interface XML whose "Sound" children
// ("id", "path", "group", optional "loop" and "volume" in percent) load into the application's
// sound-effect system while the level loads (on the loading thread; the system's lock covers
// every call) and leave it again with the level.

#include <string>
#include <vector>

class AbstractSoundSystem;
class XmlNode;

// For every "Sound" child in document order: loadSound (path, id, group); setLooping when it
// has "loop"; setBaseVolume (volume / 100) when it has "volume" (so it only tells for sounds
// with a parameter file); the id appended to the list when one is given. Without an
// application sound-effect system nothing is loaded, but the ids are still listed.
void loadSoundsFromXml(const XmlNode& node, std::vector<std::string>* ids = nullptr);
void loadSoundsFromXml(AbstractSoundSystem* system, const XmlNode& node, std::vector<std::string>* ids);
// unloadSound for every id of the list, in order.
void unloadSoundList(const std::vector<std::string>& ids);
void unloadSoundList(AbstractSoundSystem* system, const std::vector<std::string>& ids);
