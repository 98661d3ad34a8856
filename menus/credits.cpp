/*
 * Builds a scrolling column from the "Credits" element of the meta file and runs the window around
 * it. loadLevelSettings creates the layer and gives it to the level, while the window keeps a raw
 * pointer to read the scroll. AddedToManager starts each showing afresh: it chooses the song and
 * rewinds the layer. Then update moves the column, draw drops what has left at the top, and
 * UpdateF watches isEnd to fade the song or close. Whatever ends a showing goes through close,
 * which asks for the level's music again.
 */
#include "menus/credits.h"

#include "platform/window_messages.h"

#include "menus/c2_main_menu.h"

#include "boards/board_app.h"
#include "effects/image_graphics.h"
#include "effects/text_graphics.h"
#include "game/base_app.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/profile_progress.h"
#include "game/sound/abstract_sound_system.h"
#include "game/sound/music_player.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"

#include <cstdlib>

namespace {

// "pos": two numbers separated by blanks, commas or semicolons; a missing one is 0.
Vec2f readPos(const char* text) {
    float values[2] = {0, 0};
    const char* at = text;
    for (float& value : values) {
        while (*at == ' ' || *at == ',' || *at == ';' || *at == '\t')
            ++at;
        char* end = nullptr;
        value = std::strtof(at, &end);
        // strtof leaves end at its start when it finds no number, so "12" gives (12, 0) and "12;
        // 30" gives (12, 30).
        if (end == at) break;
        at = end;
    }
    return Vec2f(values[0], values[1]);
}

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

} // namespace

CreditsLayer::CreditsLayer(float layerSpeed) : ispy::SpecLayer(std::string()), speed(layerSpeed) {}

// Needed although the base has its own destructor: once that one runs, a virtual release() no
// longer reaches this class.
CreditsLayer::~CreditsLayer() {
    release();
}

void CreditsLayer::release() {
    for (const graphic::GraphicPtr& graphic : allGraphics)
        graphic->releaseResources();
}

// Stacks the entries downwards: "pos" is an offset from the column's x and from the bottom of the
// entry before, not a screen position. With y at 100, a picture 50 high with pos "0,10" has its
// top at 110 and leaves y at 160 for the next entry. An entry with an image ignores its text
// attributes.
void CreditsLayer::build(BaseApp* app, ispy::Level& level, const XmlNode& credits) {
    const float columnX = static_cast<float>(credits.getInt("x"));
    const int width = credits.getInt("w");
    float y = static_cast<float>(credits.getInt("y"));
    for (XmlNode entry = credits.child("Description"); entry.isValid(); entry.next()) {
        const Vec2f pos = readPos(entry.getString("pos"));
        const std::string image = entry.getString("image");
        if (!image.empty()) {
            graphic::GraphicPtr picture(new graphic::ImageGraphic(image));
            picture->setAlpha(255);
            picture->setLeftTop(columnX + pos.x, y + pos.y);
            y += pos.y + static_cast<float>(picture->getHeight());
            allGraphics.push_back(picture);
            continue;
        }
        std::unique_ptr<Kit::ImageFont> font =
            app != nullptr ? app->createFontCopy(entry.getString("font")) : nullptr;
        // The text takes the font over from the unique_ptr, and the GraphicPtr on the next line
        // holds the text from then on. Without an app the font is null and the text stays
        // unresolved.
        auto* text = new graphic::ScaledMultilineImageTextFixedWidth(font.release());
        graphic::GraphicPtr held(text);
        const int align = entry.getInt("align");
        text->mWidth = width;
        text->mAlign = align;
        text->setColor(readColor(entry, "color"));
        text->setText(app != nullptr ? app->resolveText(entry.getString("text"))
                                     : std::string(entry.getString("text")));
        if (entry.hasAttribute("angle")) text->setRotation(entry.getFloat("angle") * kDegreesToRadians);
        text->setAlpha(255);
        // Align 0 centres the line: in a column 400 wide, a text 100 wide at scale 1 starts at 200
        // - 50 = 150, plus pos.x. Other values start at pos.x. The text must be set before this,
        // as its measured width is used here.
        const float left = align != 0
                               ? pos.x
                               : static_cast<float>(width) / 2.0f -
                                     static_cast<float>(text->getWidth()) * text->mXScale / 2.0f + pos.x;
        text->setLeftTop(columnX + left, y + pos.y);
        y += pos.y + static_cast<float>(text->getHeight()) * text->mYScale;
        allGraphics.push_back(held);
    }
    // y is now the bottom of the last entry, so "h" is extra scrolling after that entry has
    // reached the top of the screen. With y at 2768 and h at 100, the end lies at 2868.
    contentHeight = static_cast<float>(credits.getInt("h")) + y;
    setAlpha(0);
    setName("credits_layer");
    reset();
    setAlpha(255);
    (void)level;
}

// Rebuilds the active list, which draw shortens during a showing, and undoes the zero alpha that
// Credits::close leaves behind. The list holds raw pointers into allGraphics, so nothing may leave
// allGraphics while it is in use.
void CreditsLayer::reset() {
    scrollOffset = 0;
    position = 0;
    activeGraphics.clear();
    for (const graphic::GraphicPtr& graphic : allGraphics) {
        activeGraphics.push_back(graphic.get());
        graphic->setOffset(0, 0);
    }
    setAlpha(255);
}

void CreditsLayer::setAlpha(int alpha) {
    for (const graphic::GraphicPtr& graphic : allGraphics)
        graphic->setAlpha(alpha);
}

bool CreditsLayer::update(float dt) {
    // A speed of 2 and a dt of 0.5 move the column up by 10. The offset is set from the running
    // total, not added up in each graphic.
    position += speed * dt * 10.0f;
    scrollOffset = position;
    for (graphic::Graphic* graphic : activeGraphics) {
        graphic->setOffset(0, -scrollOffset);
        graphic->update(dt);
    }
    return true;
}

void CreditsLayer::draw(Kit::Graphics* g) {
    const Kit::Rect view(static_cast<int>(viewRect[0]), static_cast<int>(viewRect[1]),
                         static_cast<int>(viewRect[2]), static_cast<int>(viewRect[3]));
    for (auto it = activeGraphics.begin(); it != activeGraphics.end();) {
        graphic::Graphic* graphic = *it;
        const Kit::Rect rect = graphic->getScreenRect();
        const bool inside = rect.mX < view.mX + view.mWidth && rect.mX + rect.mWidth > view.mX &&
                            rect.mY < view.mY + view.mHeight && rect.mY + rect.mHeight > view.mY;
        if (inside) {
            graphic->draw(g);
            ++it;
            continue;
        }
        // Entries below the view must stay in the list, as they have yet to scroll in; only a
        // bottom edge above the view's top removes one. With its top at 700, an offset of -760 and
        // a height of 40, the bottom is at -20 and the entry goes. erase returns the next entry,
        // so the iterator is not advanced as well.
        const float bottom = graphic->mLeftTop.y + graphic->mOffset.y + graphic->getScaledHeight();
        if (bottom < viewRect[1])
            it = activeGraphics.erase(it);
        else
            ++it;
    }
}

// --- the window ---------------------------------------------------------------------------------

Credits::Credits(BaseApp* app, const std::string& name, const std::string& levelPath,
                 const std::string& interfacePath)
    : tb::TbMenuSubWindow(app, name, levelPath, interfacePath) {
    makeDimmer(Kit::Color(0, 0, 0, 192));
}

// The level owns the layer, so it is detached only if the level still has it by name; the window's
// pointer alone proves nothing.
Credits::~Credits() {
    ispy::Level* level = ISpyBaseBoard::getLevel();
    if (layer != nullptr && level != nullptr && level->findLayer("credits_layer") != nullptr)
        (void)level->detachLayer("credits_layer");
    layer = nullptr;
}

void Credits::loadLevelSettings(const std::string& type, const XmlDocument& meta, const XmlDocument& config) {
    tb::TbMenuSubWindow::loadLevelSettings(type, meta, config);
    ispy::Level* level = ISpyBaseBoard::getLevel();
    if (XmlNode column = meta.child("Credits"); column.isValid() && level != nullptr) {
        auto built = std::make_unique<CreditsLayer>(column.getFloat("speed"));
        built->build(boards::gameApp(), *level, column);
        // The pointer is taken before the move, which leaves built empty.
        layer = built.get();
        (void)level->insertLayer(std::move(built), column.getString("after"), 1);
    }
    if (XmlNode song = meta.child("FinalSong"); song.isValid()) finalSongPath = song.getString("path");
}

// Without a layer this is never true, so UpdateF cannot close the window.
bool Credits::isEnd() const {
    return layer != nullptr && layer->scrollOffset > layer->contentHeight;
}

void Credits::ButtonDepress(int id) {
    if (id != kCloseButton) return;
    if (ISpyButton* button = findButton(kCloseButton)) button->mouseLeave();
    close();
}

void Credits::MouseDown(int /*x*/, int /*y*/, int /*signedClickCount*/) {
    close();
}

void Credits::AddedToManager(Kit::WidgetManager* manager) {
    tb::TbMenuSubWindow::AddedToManager(manager);
    // Opens the guard in close() again; without this a window shown a second time could not be
    // closed.
    mClosedThisShowing = false;
    songPlaying = false;
    BaseApp* app = boards::gameApp();
    if (!finalSongPath.empty() && app != nullptr) {
        // The song needs either the force flag or an active profile whose story is complete,
        // checked against the level factory. Otherwise songPlaying stays false and the end of the
        // scroll closes the window directly.
        bool finished = forceFinalSong;
        GameProfiles* profiles = app->getProfiles();
        if (!finished && profiles != nullptr && profiles->getActive() != nullptr &&
            app->getLevelFactory() != nullptr)
            finished = isStoryCompleted(*app->getLevelFactory(), *profiles->getActive());
        if (finished && app->musicPlayer) {
            app->musicPlayer->playLevelMusic(finalSongPath);
            songElapsed = 0;
            songPlaying = true;
        }
    }
    endReached = false;
    if (layer != nullptr) layer->reset();
}

void Credits::UpdateF(float fraction) {
    tb::TbMenuSubWindow::UpdateF(fraction);
    BaseApp* app = boards::gameApp();
    // endReached lets this run once per showing; isEnd stays true while the layer keeps scrolling,
    // and the fade would otherwise be started on every update.
    if (isEnd() && !endReached) {
        endReached = true;
        if (songPlaying) {
            // 1 / songFadeTime / 100 per music update: silent after songFadeTime seconds.
            if (app != nullptr && app->musicPlayer)
                app->musicPlayer->getMusicSystem().fadeOut(app->musicPlayer->getActiveSlot(),
                                                           1.0f / songFadeTime / 100.0f);
        } else {
            close();
        }
    }
    if (endReached && songPlaying) {
        // Fractions count hundredths of a second: with songFadeTime at 5, a total of 500 closes
        // the window. The wait runs on this counter, not on the player, so it ends even when there
        // is no player to fade.
        songElapsed += fraction / 100.0f;
        if (songElapsed >= songFadeTime) {
            songPlaying = false;
            close();
        }
    }
}

void Credits::KeyDown(int key) {
    if (key == platform::VK_ESCAPE && finishHandler != nullptr) close();
}

void Credits::close() {
    if (mClosedThisShowing) return;
    mClosedThisShowing = true;
    if (finishHandler != nullptr) finishHandler->creditsFinished();
    if (owner != nullptr) owner->unfreeze();
    // Hides the lines still in the active list; those already dropped are above the view. reset
    // makes them all opaque again for the next showing.
    if (layer != nullptr)
        for (graphic::Graphic* graphic : layer->activeGraphics)
            graphic->setAlpha(0);
    // Done at every close, with or without a final song, so a click in the middle of the song does
    // not leave it as the chosen music.
    BaseApp* app = boards::gameApp();
    if (app != nullptr && app->musicPlayer && app->getLevelFactory() != nullptr)
        app->musicPlayer->playLevelMusic(
            app->getLevelFactory()->getLevelMusic(app->getLevelFactory()->currentLevel));
    tb::TbMenuSubWindow::close();
}
