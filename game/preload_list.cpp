/*
 * Collects four kinds of element in four separate walks and loads nothing itself. Order is kept
 * within a kind, but not between kinds.
 */
#include "game/preload_list.h"

#include "game/xml_node.h"

PreloadList PreloadList::read(const XmlNode& preload) {
    PreloadList list;
    for (XmlNode font = preload.child("Font"); font.isValid(); font.next())
        list.fonts.emplace_back(font.getString("path"));
    // These Font elements sit inside FontMap, so the walk over direct Font children above does not
    // pick them up as paths.
    for (XmlNode alias = preload.child("FontMap").child("Font"); alias.isValid(); alias.next())
        list.fontAliases.push_back(FontAlias{alias.getString("name"), alias.getString("font")});
    for (XmlNode particles = preload.child("Particles"); particles.isValid(); particles.next())
        list.particles.emplace_back(particles.getString("path"));
    for (XmlNode sound = preload.child("Sound"); sound.isValid(); sound.next())
        list.sounds.push_back(Sound{sound.getString("id"), sound.getString("path")});
    return list;
}
