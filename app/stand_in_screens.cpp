/*
 * Draws a level's name and a column of text lines in white on a dark background. Without a default
 * font only the background appears.
 */
#include "app/stand_in_screens.h"

#include "game/base_app.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/tb_app.h"

#include "base/color.h"
#include "framework/widgets/widget_manager.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

namespace quendal {

namespace {
// The first line is drawn at y 75 and each further one 20 lower, so the third is at 115. The title
// at y 40 stays above them.
constexpr int kLinesTop = 75;
constexpr int kLineHeight = 20;
} // namespace

void StandInBoard::setLevelDescription(const LevelRecord& record) {
    level = record;
    title = record.name;
}

void StandInBoard::Draw(Kit::Graphics* g) {
    g->SetColor(Kit::Color(24, 28, 40));
    g->FillRect(0, 0, mWidth, mHeight);
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    Kit::ImageFont* font = app != nullptr ? app->getDefaultFont() : nullptr;
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawString(title, 20, 40);
    int y = kLinesTop;
    for (const std::string& line : lines) {
        g->DrawString(line, 20, y);
        y += kLineHeight;
    }
}

void StandInBoard::Update() {
    WidgetBoard::Update();
    MarkDirty();
}

} // namespace quendal
