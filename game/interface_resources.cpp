/*
 * Builds the fonts, colours and images that interface elements draw with. The font table is filled
 * once, in its constructor, and must exist before the button parameters, which take their font and
 * colour from its Button role. Dialog images are instead loaded and released on request.
 */
#include "game/interface_resources.h"

#include "game/app_images.h"
#include "game/font_source.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "render/fonts/image_font.h"

// --- Fonts ---------------------------------------------------------------------------------------

Fonts::Fonts(FontSource& source, const std::string& path) {
    // A file that does not load reads as a document without elements: every role gets the
    // default font in opaque black.
    const XmlDocument document(path);
    // The role number indexes both kRoleNames and mRecords, so the names must stay in the order of
    // the roles.
    for (std::size_t role = 0; role < RoleCount; ++role) {
        const XmlNode element = document.child(kRoleNames[role]);
        FontRecord& record = mRecords[role];
        // The record gets its own ImageFont object, copied from the source's; on null only the
        // colour is set.
        if (Kit::ImageFont* font = source.getFont(element.getString("path")))
            record.font = std::make_unique<Kit::ImageFont>(*font);
        record.color = readColor(element, "color");
    }
}

// Defined where ImageFont is a complete type, as deleting one requires.
Fonts::~Fonts() = default;

// Matches the exact letter case; the result points into this table and must not outlive it.
const FontRecord* Fonts::find(const std::string& name) const {
    for (std::size_t role = 0; role < RoleCount; ++role)
        if (name == kRoleNames[role]) return &mRecords[role];
    return nullptr;
}

// --- ButtonParams --------------------------------------------------------------------------------

ButtonParams::ButtonParams(const Fonts& fontTable)
    : mFont(fontTable.getFont(Fonts::Button)), mColor(fontTable.getColor(Fonts::Button)),
      mNormalImage(loadImage(kNormalPath)), mHoverImage(loadImage(kHoverPath)),
      mPressedImage(loadImage(kPressedPath)) {}

ButtonParams::~ButtonParams() = default;

// --- CharDialogImages ----------------------------------------------------------------------------

void CharDialogImages::load() {
    for (std::size_t index = 0; index < Count; ++index)
        mImages[index] = loadImage(kPaths[index]);
}

// Empties the slots but keeps them, so load can fill them again.
void CharDialogImages::clear() {
    for (auto& image : mImages)
        image.reset();
}
