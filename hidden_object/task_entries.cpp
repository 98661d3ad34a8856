/*
 * Builds the lines of the task panel, each around one graphic, and makes the silhouettes that some
 * of them show. The base places, moves and measures whatever graphic an entry has and gives
 * neutral results without one; the derived entries choose the graphic and refine its text, lines
 * or hit area. Text runs from the task through composeText into the graphic, and applyColorCodes
 * first strips the colour codes from the task's own strings. A silhouette entry takes its object's
 * picture when it is built, so makeContourImage has to run before that for its result to show.
 */
#include "hidden_object/task_entries.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/text_graphics.h"
#include "game/app_images.h"
#include "game/value_readers.h"
#include "render/fonts/font.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tb_ispy {

namespace {

// Shared by the move and the fade of moveTo, so that both end together.
constexpr float kMoveSeconds = 0.5f;

} // namespace

// --- BaseTaskView ---------------------------------------------------------------------------------------

BaseTaskView::BaseTaskView(TaskData* shownTask) : task(shownTask) {
    if (shownTask != nullptr) name = shownTask->name;
}

BaseTaskView::~BaseTaskView() = default;

void BaseTaskView::updateEntry(float dt) {
    if (graphic) graphic->updateEffectors(dt);
}

Vec2f BaseTaskView::getTopLeft() const {
    if (!graphic) return {};
    return Vec2f(graphic->mLeftTop.x + graphic->mOffset.x, graphic->mLeftTop.y + graphic->mOffset.y);
}

Vec2f BaseTaskView::getCentre() const {
    if (!graphic) return {};
    return graphic->getAbsoluteCenter();
}

void BaseTaskView::setTopLeft(float x, float y) {
    if (graphic) graphic->setLeftTop(x, y);
}

void BaseTaskView::setCentre(float x, float y) {
    if (graphic) graphic->setCenter(x, y);
}

Kit::Rect BaseTaskView::getRect() const {
    return graphic ? graphic->getScreenRect() : Kit::Rect();
}

std::vector<float> BaseTaskView::lineMiddles() const {
    if (!graphic) return {};
    return {getCentre().y};
}

void BaseTaskView::moveTo(float x, float y) {
    // The destination is recorded even without a graphic, when nothing moves.
    target = Vec2f(x, y);
    if (!graphic) return;
    // This replaces the effectors and has to come before the fade is added: in the other order the
    // fade would be thrown away with the old ones.
    graphic->setEffector(
        graphic::EffectorPtr(new graphic::MoveEffector(0, kMoveSeconds, false, getCentre(), Vec2f(x, y))));
    const int alpha = graphic->mColor.mAlpha;
    if (alpha != 255)
        graphic->addEffector(graphic::EffectorPtr(
            new graphic::AlphaEffector(0, kMoveSeconds, false, static_cast<float>(alpha), 255.0f)));
}

Vec2f BaseTaskView::alignedPosition(float cx, float /*cy*/, float cw, float /*ch*/, float x, float y) const {
    // The width on screen counts, not the picture's own. In a column at cx 100 of width 200, a
    // graphic 50 wide at scale 2 takes 100: centred it starts at 100 + 100 - 50 = 150,
    // right-aligned at 100 + 200 - 100 = 200.
    const float scaledWidth = graphic ? static_cast<float>(graphic->getWidth()) * graphic->mXScale : 0.0f;
    if (alignment == kCentred)
        x = cx + cw / 2 - scaledWidth / 2;
    else if (alignment == kRight)
        x = cx + cw - scaledWidth;
    return Vec2f(x, y);
}

void BaseTaskView::setGraphicColor(const Kit::Color& value) {
    if (graphic) graphic->setColor(value);
}

Kit::Color BaseTaskView::getGraphicColor() const {
    return graphic ? graphic->mColor : Kit::Color(255, 255, 255, 255);
}

// --- NameTaskView ---------------------------------------------------------------------------------------

NameTaskView::NameTaskView(TaskData* shownTask, Kit::Font* font, float columnWidth)
    : BaseTaskView(shownTask), width(columnWidth), startCount(shownTask != nullptr ? shownTask->count : 0) {
    // The width is set before any text arrives; the text itself comes with updateText, so a new
    // entry shows no task text until that is called.
    auto* text = new graphic::ScaledMultilineImageTextFixedWidth(font);
    text->mWidth = static_cast<int>(columnWidth);
    text->mRect.mWidth = text->mWidth;
    graphic.reset(text);
}

std::vector<float> NameTaskView::lineMiddles() const {
    auto* text = dynamic_cast<graphic::ScaledMultilineImageText*>(graphic.get());
    Kit::Font* font = text != nullptr ? text->mFont : nullptr;
    // Without a text graphic or a font there is nothing to count lines with, and the base's single
    // middle, the graphic's centre, stands in.
    if (font == nullptr) return BaseTaskView::lineMiddles();
    // A wrapped text is one line's height plus a line spacing for every further line.
    const int spacing = text->mLineSpacing == -1 ? font->GetLineSpacing() : text->mLineSpacing;
    const int oneLine = font->GetAscent() - font->GetAscentPadding() + font->GetDescent();
    if (spacing <= 0 || text->getHeight() <= oneLine) return BaseTaskView::lineMiddles();
    const int lines = (text->getHeight() - oneLine + spacing / 2) / spacing + 1;
    const Kit::Rect rect = getRect();
    // Font measures are unscaled while the rectangle is on screen, so the ratio of the two heights
    // converts one to the other.
    const float scale = text->getHeight() > 0
                            ? static_cast<float>(rect.mHeight) / static_cast<float>(text->getHeight())
                            : 1.0f;
    std::vector<float> middles;
    for (int line = 0; line < lines; ++line)
        middles.push_back(static_cast<float>(rect.mY) +
                          (static_cast<float>(oneLine) / 2 + static_cast<float>(line * spacing)) * scale);
    return middles;
}

void NameTaskView::drawEntry(Kit::Graphics* g) {
    if (graphic) graphic->draw(g);
}

std::string NameTaskView::composeText() const {
    if (task == nullptr) return name;
    std::string text;
    // The starting count keeps the wording steady as objects are found: a task that began with 3
    // and has a plural text still reads plural, with " : 1", when one is left. Without a plural
    // text the count disappears at 1.
    const bool plural = task->count > 1 || (!task->pluralText.empty() && startCount > 1);
    // A task with several objects and no plural text keeps its display text in front of the
    // count rather than showing the count alone.
    if (plural && !task->pluralText.empty()) {
        text = task->pluralText;
        // Searches backwards and stops before index 0, so a leading blank is not turned into a
        // line break. "old red apples" becomes "old red" over "apples"; a text of one word stays
        // on one line.
        for (std::size_t i = text.size(); i-- > 1;) {
            if (text[i] == ' ') {
                text[i] = '\n';
                break;
            }
        }
    } else {
        text = task->displayText;
    }
    if (plural) {
        // Room for the longest int: three characters of separator, eleven of number and the
        // terminator make 15.
        char count[24];
        std::snprintf(count, sizeof count, " : %d", task->count);
        text += count;
    }
    // Tests for the ASCII letters a to z, so a first byte of any other kind, such as the start of
    // a multi-byte UTF-8 character, is left as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

bool NameTaskView::updateText() {
    if (!graphic || task == nullptr) return false;
    // A change in the number of lines is recognised by the height, so new wording that wraps to
    // the same height answers false.
    const int before = graphic->getHeight();
    graphic->setText(composeText());
    return graphic->getHeight() != before;
}

void NameTaskView::setGraphicColor(const Kit::Color& value) {
    // An unchanged colour stops here, which spares the layout and rendering below when the panel
    // sets the same colour repeatedly.
    if (!graphic || graphic->mColor == value) return;
    graphic->setColor(value);
    if (auto* text = dynamic_cast<graphic::ScaledImageText*>(graphic.get()); text != nullptr) {
        text->measure();
        text->render();
    }
}

void NameTaskView::setTextWidth(float value) {
    // Converting NaN or a float outside the range of int is undefined in C++, so NaN becomes 0 and
    // the rest is clamped to a range that int can hold before the cast.
    const int whole = std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
    auto* text = dynamic_cast<graphic::ScaledMultilineImageText*>(graphic.get());
    if (text == nullptr) return;
    if (text->getWidth() > 0)
        text->setXScale(static_cast<float>(whole) / static_cast<float>(text->getWidth()));
    // Stored after the scale was taken from the text's previous width: 150.7 asked of a text 300
    // wide gives 150 / 300 = 0.5. The entry's own column width is not changed.
    text->mWidth = whole;
}

// --- ContourTaskView ------------------------------------------------------------------------------------

ContourTaskView::ContourTaskView(TaskData* shownTask, int columnWidth)
    : BaseTaskView(shownTask), width(columnWidth) {
    alignment = kCentred;
    graphic::ImagePtr contour;
    // A task without objects, or with a null first object, leaves the picture null, and the entry
    // still gets a graphic.
    if (shownTask != nullptr && !shownTask->objects.empty() && shownTask->objects.front() != nullptr)
        contour = shownTask->objects.front()->contour;
    graphic.reset(new graphic::ImageGraphic(contour));
}

void ContourTaskView::drawEntry(Kit::Graphics* g) {
    if (graphic) graphic->draw(g);
}

Kit::Rect ContourTaskView::getHitRect() const {
    Kit::Rect rect = getRect();
    rect.mX = 0;
    rect.mWidth = width;
    return rect;
}

// --- NonVisibleTaskView, SplitterTaskView ----------------------------------------------------------------

NonVisibleTaskView::NonVisibleTaskView(TaskData* shownTask) : BaseTaskView(shownTask) {
    // An empty graphic instead of none, so the panel can place and move this entry through the
    // same calls as the others.
    graphic.reset(new graphic::EmptyGraphic());
}

void NonVisibleTaskView::drawEntry(Kit::Graphics* g) {
    if (graphic) graphic->draw(g);
}

SplitterTaskView::SplitterTaskView() : BaseTaskView(nullptr) {
    graphic.reset(new graphic::ImageGraphic(loadImage(kImage)));
}

void SplitterTaskView::drawEntry(Kit::Graphics* g) {
    if (graphic) graphic->draw(g);
}

// --- Colour codes ------------------------------------------------------------------------------------------

std::vector<Kit::Color> parseColorCodes(std::string& text) {
    std::vector<Kit::Color> colors;
    // Each pass erases one whole code, so the search can start from the front again and still
    // ends. A code takes 8 characters: "^ff0000;Key" yields red and leaves "Key". A caret with
    // fewer than 8 characters from it to the end stops the loop and stays in the text.
    for (std::size_t at = text.find('^'); at != std::string::npos && text.size() - at >= 8;
         at = text.find('^')) {
        colors.push_back(ParseColor(text.substr(at + 1, 6) + "ff"));
        text.erase(at, 8);
    }
    return colors;
}

void applyColorCodes(BaseTaskView& entry) {
    if (entry.task != nullptr) {
        // The codes are removed from the task itself, so a later call for the same task finds none
        // and leaves the entry's colours alone. Stripping comes before updateText, which would
        // otherwise lay out the codes as text.
        const std::vector<Kit::Color> colors = parseColorCodes(entry.task->displayText);
        if (!colors.empty()) {
            entry.setColor(colors.back());
            entry.setGraphicColor(colors.back());
        }
        (void)parseColorCodes(entry.task->pluralText);
    }
    (void)entry.updateText();
}

// --- Contour pictures
// ----------------------------------------------------------------------------------------

void makeContourImage(ispy::Object* object, int w, int h) {
    if (object == nullptr) return;
    ispy::Layer* layer = object->currentLayer();
    graphic::Graphic* layerGraphic = layer != nullptr ? layer->getGraphic() : nullptr;
    if (layerGraphic == nullptr) return;
    // The size comes from interface data and sizes a new picture.
    if (w <= 0 || h <= 0 || w > boards::screenWidth() || h > boards::screenHeight()) {
        Kit::GetGameLogger()->Log(
            "Interface", Kit::Logger::Warning,
            "task panel: contour size %d x %d of \"%s\" is not within the screen; no contour", w, h,
            object->mName.c_str());
        return;
    }

    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    // Zero pixels are fully transparent, which is how the last step tells untouched pixels from
    // drawn ones. The sides are widened before they are multiplied, so the product is not formed
    // in int.
    std::vector<std::uint32_t> clear(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    image->SetBits(clear.data(), w, h, true);
    Kit::Graphics g(image.get());
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);

    // A contour the object already has is preferred to the layer's graphic, so a repeated call
    // refits the earlier silhouette.
    if (Kit::Image* picture = object->contour.get(); picture != nullptr) {
        // A picture that did not load has no size: no scale fits it.
        if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
        // The smaller ratio keeps the proportions and fits both sides: a picture of 200 x 100 in
        // 50 x 50 gets min(0.25, 0.5) = 0.25 and is drawn 50 x 25.
        const float scale = std::min(fw / static_cast<float>(picture->GetWidth()),
                                     fh / static_cast<float>(picture->GetHeight()));
        graphic::ImageGraphic fitted(object->contour);
        fitted.setScale(scale);
        fitted.setCenter(fw / 2, fh / 2);
        fitted.draw(&g);
    } else {
        const int gw = layerGraphic->getWidth();
        const int gh = layerGraphic->getHeight();
        if (gw <= 0 || gh <= 0) return;
        // Unlike an existing contour, the layer's graphic is enlarged at most twice: 10 x 10 in 60
        // x 60 is drawn 20 x 20 in the middle, not 60 x 60.
        const float scale =
            std::min(2.0f, std::min(fw / static_cast<float>(gw), fh / static_cast<float>(gh)));
        // Drawn off its place in the scene; everything moved is put back afterwards.
        const Vec2f center = layerGraphic->mCenter;
        const Vec2f leftTop = layerGraphic->mLeftTop;
        const Vec2f offset = layerGraphic->mOffset;
        const float xScale = layerGraphic->mXScale;
        const float yScale = layerGraphic->mYScale;
        // The scene's offset would shift the drawing away from the middle of the small picture.
        layerGraphic->mOffset = Vec2f();
        layerGraphic->setScale(scale);
        layerGraphic->setCenter(fw / 2, fh / 2);
        layerGraphic->draw(&g);
        // The fields are written back directly: a single setScale could not restore x and y scales
        // that differ.
        layerGraphic->mXScale = xScale;
        layerGraphic->mYScale = yScale;
        layerGraphic->mOffset = offset;
        layerGraphic->mCenter = center;
        layerGraphic->mLeftTop = leftTop;
    }

    // The silhouette: white wherever anything was drawn, its alpha kept.
    std::uint32_t* bits = image->GetBits();
    // Only the colour bits change, so soft edges survive: 0x80123456 becomes 0x80FFFFFF.
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h); i < n; ++i)
        if ((bits[i] >> 24) != 0) bits[i] = (bits[i] & 0xFF000000u) | 0x00FFFFFFu;
    image->BitsChanged();
    // Replaced only at the very end; the early returns above leave the object's contour as it was.
    object->contour = image;
}

} // namespace tb_ispy
