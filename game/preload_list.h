#pragma once

// What a Preload element asks to load at start-up ("./preload.xml", or the Preload element
// of "./globals.xml"). The lists keep file order; they are applied kind by kind: every font,
// then the font aliases, then every particle system, then every sound.

#include <string>
#include <vector>

class XmlNode;

struct PreloadList {
    struct FontAlias {
        std::string name;
        std::string font;
    };
    struct Sound {
        std::string id;
        std::string path;
    };

    // Font path: font descriptors to load once and keep by name.
    std::vector<std::string> fonts;
    // The Font children (name, font) of the first FontMap; a later name replaces an earlier
    // one when applied (names compare without regard to case).
    std::vector<FontAlias> fontAliases;
    // Particles path: particle systems loaded into the cache.
    std::vector<std::string> particles;
    // Sound id, path: sounds loaded with no group.
    std::vector<Sound> sounds;

    [[nodiscard]] static PreloadList read(const XmlNode& preload);
};
