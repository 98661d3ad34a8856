/*
 * Turns the generated letters into text graphics, one per cell, animates them by attaching
 * effectors, and places the board's particle systems. The texts are taken from the field once, at
 * construction, while the page shown follows field.currentPage, which the page change here moves
 * forward. One call of advancePageChange() starts that change; update() then takes the further
 * steps, one each time the letters come to rest. The field is held by reference and must outlive
 * the drawer.
 */
#include "minigames/tiles/word_seek/word_seek_field_drawer.h"

#include "effects/effectors.h"
#include "effects/text_graphics.h"
#include "effects/time_modifiers.h"
#include "game/xml_node.h"
#include "minigames/tiles/word_seek/word_seek_field.h"
#include "minigames/tiles/word_seek/word_seek_selection.h"
#include "render/fonts/image_font.h"

namespace GameWordSeek {

WordSeekFieldDrawer::WordSeekFieldDrawer(WordSeekField& wordField) : field(wordField) {
    const float w = field.cellWidth();
    const float h = field.cellHeight();
    for (const im::Array2d<std::wstring>& grid : field.grids) {
        std::vector<std::vector<graphic::GraphicPtr>> page;
        for (std::size_t i = 0; i < grid.data.size(); ++i) {
            std::vector<graphic::GraphicPtr> row;
            for (std::size_t j = 0; j < grid.data[i].size(); ++j) {
                graphic::GraphicPtr text(createNonScaledText(field.getFont()));
                text->setText(grid.data[i][j]);
                text->setColor(letterColor);
                // Half a cell is added to reach the cell's centre: with the area at 100 and cells
                // 50 wide, column 2 is centred at 100 + 25 + 100 = 225.
                text->setCenter(static_cast<float>(field.area.mX) + w * 0.5f + w * static_cast<float>(j),
                                static_cast<float>(field.area.mY) + h * 0.5f + h * static_cast<float>(i));
                row.push_back(text);
            }
            page.push_back(std::move(row));
        }
        letters.push_back(std::move(page));
    }
}

WordSeekFieldDrawer::~WordSeekFieldDrawer() = default;

const std::vector<std::vector<graphic::GraphicPtr>>* WordSeekFieldDrawer::currentLetters() const {
    if (field.currentPage < 0 || field.currentPage >= static_cast<int>(letters.size())) return nullptr;
    return &letters[static_cast<std::size_t>(field.currentPage)];
}

graphic::Graphic* WordSeekFieldDrawer::letter(int page, int column, int row) const {
    if (page < 0 || page >= static_cast<int>(letters.size())) return nullptr;
    const auto& grid = letters[static_cast<std::size_t>(page)];
    if (row < 0 || row >= static_cast<int>(grid.size())) return nullptr;
    const auto& line = grid[static_cast<std::size_t>(row)];
    if (column < 0 || column >= static_cast<int>(line.size())) return nullptr;
    return line[static_cast<std::size_t>(column)].get();
}

void WordSeekFieldDrawer::update(float seconds) {
    // Only a change already begun is carried on here, and a running flash holds it up as well as a
    // fade. Stepping first lets the new fades take part in this same update.
    if (isIdle() && pageChange != 0) advancePageChange();
    if (const auto* page = currentLetters())
        for (const auto& row : *page)
            for (const graphic::GraphicPtr& text : row)
                text->updateEffectors(seconds);
}

void WordSeekFieldDrawer::draw(Kit::Graphics* g) {
    if (const auto* page = currentLetters())
        for (const auto& row : *page)
            for (const graphic::GraphicPtr& text : row)
                text->draw(g);
}

bool WordSeekFieldDrawer::isIdle() const {
    if (const auto* page = currentLetters())
        for (const auto& row : *page)
            for (const graphic::GraphicPtr& text : row)
                if (!text->effectorsFinished()) return false;
    return true;
}

void WordSeekFieldDrawer::advancePageChange() {
    if (!isIdle()) return;
    float from = 255;
    float to = 0;
    if (pageChange == 2) {
        pageChange = 0;
        return;
    }
    if (pageChange == 1) {
        pageChange = 2;
        // On the last page currentPage stays, so the letters that have just faded out fade in
        // again.
        if (field.currentPage < field.pages - 1) field.currentPage += 1;
        from = 0;
        to = 255;
    } else {
        pageChange = 1;
    }
    // Looked up only after currentPage has moved, so the fade in goes to the new page's letters.
    const auto* page = currentLetters();
    if (page == nullptr) return;
    int k = 0;
    for (const auto& row : *page)
        for (const graphic::GraphicPtr& text : row) {
            // k runs on across the rows: in a 10 by 10 field the last letter has k = 99 and, with
            // the default times, fades from 0.99 s to 1.49 s.
            const float delay = static_cast<float>(k) * charBlendDelay;
            text->addEffector(graphic::EffectorPtr(
                new graphic::AlphaEffector(delay + fadeStart, delay + blendTime, false, from, to)));
            // Sets the starting alpha at once, so a letter of the next page is already at 0 when
            // its delay begins.
            text->setAlpha(static_cast<int>(from));
            ++k;
        }
}

void WordSeekFieldDrawer::flashCells(const WordSeekSelection& selection, const Kit::Color& highlight,
                                     const Kit::Color& end) {
    const Kit::Rect cells = cellRectFromCorners(selection);
    // The end bounds are exclusive: mX 2 and mWidth 5 cover columns 2 to 6. Cells outside the page
    // have no graphic and are skipped.
    for (int row = cells.mY; row < cells.mY + cells.mHeight; ++row)
        for (int column = cells.mX; column < cells.mX + cells.mWidth; ++column) {
            graphic::Graphic* text = letter(field.currentPage, column, row);
            if (text == nullptr) continue;
            const graphic::modifiers::ModifierPtr curve(new graphic::modifiers::SinExpand());
            // This call has to come before addEffector(), since it replaces what the letter had,
            // an unfinished flash included. The start colour is the one the letter has at this
            // moment.
            text->setEffector(graphic::EffectorPtr(
                new graphic::ColorizeEffector(0.0f, 0.5f, false, text->mColor, highlight, curve)));
            text->addEffector(graphic::EffectorPtr(
                new graphic::ColorizeEffector(0.5f, 1.0f, false, highlight, end, curve)));
        }
}

// Measured on the two corner letters rather than taken from field.area: a first letter starting at
// 110 and a last one at 560 that is 20 wide give a width of 470.
Kit::Rect WordSeekFieldDrawer::fieldBounds() const {
    const auto* page = currentLetters();
    if (page == nullptr || page->empty() || page->front().empty() || page->back().empty())
        return Kit::Rect(0, 0, 0, 0);
    const graphic::Graphic& first = *page->front().front();
    const graphic::Graphic& last = *page->back().back();
    const float x0 = first.mLeftTop.x + first.mOffset.x;
    const float y0 = first.mLeftTop.y + first.mOffset.y;
    const float x1 = last.mLeftTop.x + last.mOffset.x + static_cast<float>(last.getWidth());
    const float y1 = last.mLeftTop.y + last.mOffset.y + static_cast<float>(last.getHeight());
    return Kit::Rect(toPixel(x0), toPixel(y0), toPixel(static_cast<double>(x1) - x0),
                     toPixel(static_cast<double>(y1) - y0));
}

int WordSeekFieldDrawer::cellCount() const {
    if (letters.empty() || letters.front().empty()) return 0;
    return static_cast<int>(letters.front().size() * letters.front().front().size());
}

LetterParticles::LetterParticles(const std::string& path, const WordSeekFieldDrawer& drawer) {
    // Of cellCount / 3 systems, system e / 3 sits on letter e for every tenth letter e; only those
    // are made. The others would stay where their file puts them, which for the game's glints is
    // the screen's top-left corner: a glow there that belongs to nothing, updated and drawn every
    // frame.
    const int n = drawer.cellCount() / 3;
    const WordSeekField& field = drawer.getField();
    if (field.grids.empty()) return;
    const int columns =
        field.grids.front().data.empty() ? 0 : static_cast<int>(field.grids.front().data.front().size());
    if (columns == 0) return;
    for (int e = 0; e < drawer.cellCount(); e += 10) {
        // With 31 letters letter 30 would ask for system 10 of 10: passed over.
        if (e / 3 >= n) break;
        // e is split by the row length: with 12 columns, letter 30 is column 6 of row 2. The
        // return for zero columns above keeps this from dividing by zero.
        const graphic::Graphic* text = drawer.letter(0, e % columns, e / columns);
        if (text == nullptr) continue;
        ParticlesWrapperPtr system(new ParticlesWrapper(path));
        // Set once, from the letter's top-left corner, 3 to the left and 10 down; a later page
        // change does not move the system.
        system->setPosition(text->mLeftTop.x + text->mOffset.x - 3.0f,
                            text->mLeftTop.y + text->mOffset.y + 10.0f);
        systems.push_back(std::move(system));
    }
}

WillParticles::WillParticles(const XmlNode& node) : particles(new ParticlesWrapper(node.getString("path"))) {
    particles->setPosition(node.getFloat("particle_x"), node.getFloat("particle_y"));
}

} // namespace GameWordSeek
