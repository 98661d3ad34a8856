#pragma once

// The shared interface resources the application creates once at start-up and keeps until
// shutdown: the font table read from "interface/fonts.xml" (the font and colour of each text
// role), the look of the standard interface button, and the four frame images of the
// talking-character dialog box.

#include "base/color.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace Kit {
class ImageFont;
}
class FontSource;

// The font and colour of one text role.
struct FontRecord {
    std::unique_ptr<Kit::ImageFont> font; // an owned copy; null when the source has no font
    Kit::Color color;                     // opaque black unless the file gives one
};

class Fonts {
public:
    // The text roles, in the order they are read.
    enum Role : std::size_t {
        Numbers,
        IspyNames,
        Tutorial,
        TutorialSmall,
        Dialog,
        MainButton,
        MmenuClick,
        MmenuWelcome,
        Button,
        RoleCount
    };
    static constexpr std::array<const char*, RoleCount> kRoleNames = {
        "numbers",     "ispy_names",  "tutorial",      "tutorial_small", "dialog",
        "main_button", "mmenu_click", "mmenu_welcome", "button"};
    static constexpr const char* kDefaultPath = "interface/fonts.xml";

    // Reads one record per role from the top-level element of that name: "path" names the
    // font (copied from source.getFont, which gives the default font for an empty name),
    // "color" its colour (eight hex digits red, green, blue, alpha; opaque black when missing
    // or shorter). A missing element or file gives the default font in opaque black.
    explicit Fonts(FontSource& source, const std::string& path = kDefaultPath);
    virtual ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    [[nodiscard]] const FontRecord& get(Role role) const { return mRecords[role]; }
    [[nodiscard]] Kit::ImageFont* getFont(Role role) const { return mRecords[role].font.get(); }
    [[nodiscard]] const Kit::Color& getColor(Role role) const { return mRecords[role].color; }
    // The record of a role by its element name, or null.
    [[nodiscard]] const FontRecord* find(const std::string& name) const;

private:
    std::array<FontRecord, RoleCount> mRecords;
};

// The standard interface button: font and colour of the font table's "button" role, and the
// images of its three states.
class ButtonParams {
public:
    static constexpr const char* kNormalPath = "interface/btn_normal";
    static constexpr const char* kHoverPath = "interface/btn_hover";
    static constexpr const char* kPressedPath = "interface/btn_pressed";

    // Takes font and colour from the table and loads the three images through the
    // application's image loader (pixels committed); a missing image leaves that state without
    // one.
    explicit ButtonParams(const Fonts& fontTable);
    virtual ~ButtonParams();
    ButtonParams(const ButtonParams&) = delete;
    ButtonParams& operator=(const ButtonParams&) = delete;

    Kit::ImageFont* mFont = nullptr; // the table's, not owned
    Kit::Color mColor;               // opaque black without a "button" record
    boost::intrusive_ptr<Kit::Image> mNormalImage;
    boost::intrusive_ptr<Kit::Image> mHoverImage;
    boost::intrusive_ptr<Kit::Image> mPressedImage;
};

// The four frame images of the talking-character dialog box, in load order.
class CharDialogImages {
public:
    enum Index : std::size_t { Frame, FrameFlipped, ArrowTop, ArrowBottom, Count };
    static constexpr std::array<const char*, Count> kPaths = {
        "interface/char_dialog", "interface/char_dialog_flip_vert", "interface/char_dialog_arrow_top",
        "interface/char_dialog_arrow_bottom"};

    // Loads the four images in order, each replacing (and releasing) the one held before; an
    // image that does not load leaves null in its place.
    void load();
    // Releases the four images.
    void clear();
    [[nodiscard]] Kit::Image* get(Index index) const { return mImages[index].get(); }

private:
    std::array<boost::intrusive_ptr<Kit::Image>, Count> mImages;
};
