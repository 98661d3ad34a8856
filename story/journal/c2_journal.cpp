/*
 * Runs the journal book, a full-screen dialog whose two-page spreads show the blocks that the
 * profile's journal value has unlocked. The content is loaded once, usually on its own thread, and
 * an atomic flag hands it to the main thread, which waits for it before opening. The appear state
 * goes from opening to open to closing: a prerendered snapshot is scaled while the book moves, and
 * the live level is updated and drawn while it is open. When the book covers a level load, a
 * second state from 0 to 4 runs beside it and holds back closing until the load and its animations
 * are over. A page turn keeps a current and a target spread, both drawn until their fades end.
 */
#include "story/journal/c2_journal.h"

#include "base/data_number.h"
#include "base/logic_tick.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/tooltip_widgets.h"
#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "effects/prerender_graphic.h"
#include "effects/screenshot_image.h"
#include "effects/text_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/clock.h"
#include "platform/window_messages.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

namespace {

// A block's extent: its graphic's size times its scale from the layout file, truncated toward
// zero and held inside the data range, as every number read from data is (a scale of 1e20 must
// not take the int conversion out of range).
int scaledExtent(int size, float scale) {
    const double extent = static_cast<double>(size) * static_cast<double>(scale);
    // NaN compares false with both limits, so the clamp would let it through to an int conversion
    // that has no defined result.
    if (std::isnan(extent)) return 0;
    return static_cast<int>(std::clamp(extent, -Kit::kMaxDataReal, Kit::kMaxDataReal));
}

// The page cursor after a step from data, held inside the data range.
int advanceCursor(int cursor, long long step) {
    // The sum is taken in long long, so it cannot overflow int before the clamp.
    return static_cast<int>(std::clamp<long long>(cursor + step, -Kit::kMaxDataInt, Kit::kMaxDataInt));
}

// The buttons updateButtons switches on and off. The close button is not among them: its state
// follows the loading steps.
constexpr int kTurnButtons[] = {C2Journal::kPrevious, C2Journal::kNext, C2Journal::kBackFour,
                                C2Journal::kForwardFour};
// The journal's own reach for its loading objects.
const char* const kLoadingAnim = "loading_anim";
const char* const kLoadingBox = "loading_box";
const char* const kMenuButton = "but_menu_01";

Vec2f plus(const Vec2f& a, const Vec2f& b) {
    return Vec2f(a.x + b.x, a.y + b.y);
}

Vec2f leftTopOf(const ispy::Layer* layer) {
    return layer != nullptr && layer->Graphic ? layer->Graphic->mLeftTop : Vec2f();
}

Kit::Point toPoint(const IntPair& pair) {
    return Kit::Point(pair.first, pair.second);
}

// Takes the first animated graphic in layer order. The cast of a null graphic gives null, so
// layers without one are passed over, and an empty list answers null.
graphic::AnimatedImageGraphic* animationOf(const std::vector<ispy::Layer*>& layers) {
    for (ispy::Layer* layer : layers)
        if (auto* animation = dynamic_cast<graphic::AnimatedImageGraphic*>(layer->Graphic.get()))
            return animation;
    return nullptr;
}

} // namespace

// --- JournalLayer ---------------------------------------------------------------------------------

C2Journal::JournalLayer::JournalLayer(C2Journal& journal)
    : ispy::SpecLayer("journal_pages"), mJournal(journal) {}

// The level calls this in its own layer order, which puts the pages between the scene's layers. It
// reads the journal's live state, so during a turn the old and the new spread are both drawn, and
// the effectors' alphas make the cross-fade.
void C2Journal::JournalLayer::draw(Kit::Graphics* g) {
    if (!Visible) return;
    // The small margin absorbs rounding in the stored value: 2.96 gives a limit of 3.01 and
    // already shows a block of level 3.
    const float limit = mJournal.mShownValue + 0.05f;
    for (const int index : {mJournal.mCurrentSpread, mJournal.mTargetSpread}) {
        // The target is -1 while no turn runs, and the current index can outlast the spreads once
        // clear() has emptied them.
        if (index < 0 || index >= static_cast<int>(mJournal.mSpreads.size())) continue;
        const Spread& spread = mJournal.mSpreads[static_cast<std::size_t>(index)];
        for (const graphic::GraphicPtr& number : spread.numbers)
            if (number) number->draw(g);
        for (const Block& block : spread.blocks)
            if (block.level <= limit && block.graphic) block.graphic->draw(g);
    }
}

// --- C2Journal ------------------------------------------------------------------------------------

C2Journal::C2Journal(BaseApp* app)
    : Kit::Dialog(nullptr, nullptr, kDialogId, true, "", "", "", Kit::Dialog::BUTTONS_NONE), mApp(app) {
    // mTo is the rectangle the opening ends in and also the size of the snapshot. Without a usable
    // application size it keeps its initial value.
    if (app != nullptr && app->mWidth > 0 && app->mHeight > 0)
        mTo = Kit::Rect(0, 0, app->mWidth, app->mHeight);
    Kit::Dialog::Resize(0, 0, mTo.mWidth, mTo.mHeight);
}

C2Journal::~C2Journal() {
    // The content thread fills what is destroyed next.
    joinContentThread();
    // The application keeps its dialogs by id: it must not keep this one past its end.
    if (mApp != nullptr && mApp->GetDialog(kDialogId) == this) mApp->KillDialog(kDialogId, true, false);
    if (mWidgetManager != nullptr) mWidgetManager->RemoveWidget(this);
    // The buttons were built with pointers to this journal and its level, so they go while both
    // still exist, and the hover pointer is cleared because it may point at one of them.
    mButtons.clear();
    mHoveredButton = nullptr;
}

void C2Journal::log(const std::string& line) const {
    if (mApp != nullptr) mApp->LogToFile(line);
}

std::unique_ptr<Kit::ImageFont> C2Journal::fontCopy(const std::string& name) const {
    return mApp != nullptr ? mApp->createFontCopy(name) : nullptr;
}

GameProfile* C2Journal::activeProfile() const {
    return mApp != nullptr && mApp->profiles ? mApp->profiles->getActive() : nullptr;
}

LevelLoader* C2Journal::loader() const {
    return mApp != nullptr ? mApp->levelLoader.get() : nullptr;
}

Kit::MemoryImage* C2Journal::snapshot() const {
    return mSnapshot ? mSnapshot->mImage.get() : nullptr;
}

void C2Journal::startContentThread() {
    // A second call while the thread runs, or after the load, does nothing, so the content is not
    // filled twice.
    if (mContentThread.Joinable() || isContentLoaded()) return;
    // If no thread can be started the load runs right here. The flag is then set all the same, and
    // waitForContent cannot wait for a load that never began.
    if (!mContentThread.Start([this] { loadContent(); }, platform::ThreadPriority::BelowNormal))
        loadContent();
}

void C2Journal::joinContentThread() {
    mContentThread.Join();
}

void C2Journal::waitForContent(std::uint32_t pollMs) const {
    // This blocks the calling thread until loadContent has set its flag, so a load must have been
    // started before. It also returns after a failed load; callers ask hasContent for the outcome.
    while (!isContentLoaded()) {
        platform::Sleep(pollMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void C2Journal::loadContent(const std::string& configPath) {
    // A failed load leaves nothing half filled, yet the flag below is still set so that waiting
    // callers go on.
    if (!loadLevelAndLayout(configPath)) {
        mLevel.reset();
        mSpreads.clear();
        mButtons.clear();
    }
    // Written after the content: the main thread reads the content only after it sees this.
    mContentLoaded.store(true, std::memory_order_release);
}

bool C2Journal::loadLevelAndLayout(const std::string& configPath) {
    // The config file names two more files: "xml" is the level and "path" is the layout. A missing
    // level fails the load. A missing layout is only logged and leaves a book with one empty
    // spread.
    XmlDocument config(configPath);
    const XmlNode journal = config.child("Journal");
    if (!journal.isValid()) {
        log("Journal: no \"Journal\" in " + configPath);
        return false;
    }
    const std::string levelPath = journal.getString("xml");
    const std::string layoutPath = journal.getString("path");

    // 1. The level and its scene buttons.
    auto level = std::make_unique<ispy::Level>();
    // The level's load also fills this document, and the buttons, fade layers and click rectangle
    // are read from it further down.
    XmlDocument meta;
    if (levelPath.empty() || !level->load(levelPath, meta, true)) {
        log("Journal: the journal level " + levelPath + " is missing or damaged");
        return false;
    }
    // Kept in the member from here on, since the buttons, the layout and the layer lookups below
    // all work on mLevel.
    mLevel = std::move(level);
    mButtonLevel = mLevel.get();
    for (XmlNode child = meta.child("Button"); child.isValid(); child.next())
        mButtons.push_back(std::make_unique<ISpyButton>(child, this, mLevel.get()));

    // 2.–5. The layout.
    XmlDocument layoutFile(layoutPath);
    if (!layoutFile.isLoaded()) log("Journal: the layout " + layoutPath + " is missing or damaged");
    const XmlNode layout = layoutFile.child("Layout");
    readLayout(layout);
    for (XmlNode fade = meta.child("Fade"); fade.isValid(); fade.next())
        for (XmlNode child = fade.child("Layer"); child.isValid(); child.next())
            if (ispy::Layer* layer = mLevel->findLayer(child.getString("name"))) mFadeLayers.push_back(layer);

    // The page corners and the defaults must be known before layoutBlocks runs, because
    // makeBlockGraphic falls back on the default font and color and the cursor on the default
    // interval.
    const Vec2f leftPage = graphic::toVec2f(parseFloatPair(layout.getString("left_page")));
    const Vec2f rightPage = graphic::toVec2f(parseFloatPair(layout.getString("right_page")));
    const XmlNode defaults = layoutFile.child("Default");
    mDefaultFont = defaults.getString("font");
    if (defaults.hasAttribute("color")) mDefaultColor = ParseColor(defaults.getString("color"));
    mDefaultInterval = defaults.getInt("interval");
    layoutBlocks(layoutFile, leftPage, rightPage, layout.getInt("width"), layout.getInt("height"));

    const XmlNode numbers = layout.child("Numbers");
    if (numbers.isValid()) {
        // Set before finishSpreads, which makes the two page number texts of each spread from
        // these values.
        mHasNumbers = true;
        mNumbersRects = {parseRect(numbers.getString("left")), parseRect(numbers.getString("right"))};
        mNumbersFont = fontCopy(numbers.getString("font"));
        if (numbers.hasAttribute("color")) mNumbersColor = ParseColor(numbers.getString("color"));
    }
    finishSpreads();

    // The flip animation: one frame per "layer" of the "List" elements and their children.
    for (XmlNode list = layout.child("List"); list.isValid(); list.next()) {
        // The list's own layer comes first and then its frames, in file order. This order is the
        // order of the flip's frames.
        std::vector<std::string> names;
        if (list.hasAttribute("layer")) names.emplace_back(list.getString("layer"));
        for (XmlNode frame = list.child("Frame"); frame.isValid(); frame.next())
            names.emplace_back(frame.getString("layer"));
        for (const std::string& name : names)
            if (ispy::Layer* layer = mLevel->findLayer(name)) {
                // Flip layers start hidden; updateFlip shows at most two of them at a time and
                // stopFlip hides them all.
                layer->Visible = false;
                mFlip.layers.push_back(layer);
            }
    }
    // The rate is in frames per second: 12 layers with a list time of 0.6 s give 20.
    const float listTime = layout.getFloat("list_time");
    // Without a positive list time there is no flip animation (the rate would be infinite).
    mFlip.rate =
        listTime > 0.0f ? static_cast<float>(std::max<std::size_t>(mFlip.layers.size(), 1)) / listTime : 0.0f;

    // 6. The loading objects, "Appearing", the play-time text, the click rectangle.
    mAnimPos = leftTopOf(objectLayers(kLoadingAnim).empty() ? nullptr : objectLayers(kLoadingAnim).front());
    mBoxPos = leftTopOf(objectLayers(kLoadingBox).empty() ? nullptr : objectLayers(kLoadingBox).front());
    mMenuPos = leftTopOf(objectLayers(kMenuButton).empty() ? nullptr : objectLayers(kMenuButton).front());
    readAppearing(layout.child("Appearing"));
    if (ISpyLayerTextEffect* time = mLevel->findTextEffect("game_time_box")) {
        mHasPlayTime = true;
        // The text in the level file is the format. It has to be saved here because
        // refreshPlayTime overwrites the effect's text with the formatted time.
        mPlayTimeFormat = time->getText();
    }
    const XmlNode clickRect = meta.child("JournalClickRect");
    if (clickRect.isValid()) {
        mHasClickRect = true;
        mClickRect = Kit::Rect(clickRect.getInt("x"), clickRect.getInt("y"), clickRect.getInt("w"),
                               clickRect.getInt("h"));
    }
    return true;
}

void C2Journal::readLayout(const XmlNode& layout) {
    // The rectangles are in book coordinates. MouseDown hands the id of the first one hit to
    // ButtonDepress, so an area acts like the button with that id.
    for (XmlNode area = layout.child("ClickArea"); area.isValid(); area.next())
        mClickAreas.push_back(ClickArea{parseRect(area.getString("rect")), area.getInt("id")});
    if (layout.hasAttribute("after") || layout.isValid())
        mLevel->insertLayer(std::make_unique<JournalLayer>(*this), layout.getString("after"), 1);
    // A missing attribute leaves the member's initial value in place.
    if (layout.hasAttribute("switch_time")) mSwitchTime = layout.getFloat("switch_time");
    mListDelay = layout.getFloat("list_delay");
}

void C2Journal::readAppearing(const XmlNode& appearing) {
    if (!appearing.isValid()) return;
    if (appearing.hasAttribute("from")) mFrom = parseRect(appearing.getString("from"));
    if (appearing.hasAttribute("time")) mAppearTime = appearing.getFloat("time");
    if (appearing.hasAttribute("pos")) {
        mBookOffset = toPoint(parseIntPair(appearing.getString("pos")));
        // snapshotRect adds the book offset to the interpolated rectangle, so it is taken off here
        // to keep "from" a screen position: x 400 with an offset of 50 is stored as 350 and drawn
        // at 400.
        mFrom.mX -= mBookOffset.mX;
        mFrom.mY -= mBookOffset.mY;
    }
    if (appearing.hasAttribute("anim_time")) mLoadingMoveTime = appearing.getFloat("anim_time");
    if (appearing.hasAttribute("load_shift"))
        mLoadShift = graphic::toVec2f(parseFloatPair(appearing.getString("load_shift")));
    // Files written with both names mean "load_time"; otherwise whichever one is there.
    if (appearing.hasAttribute("min_load_time") && appearing.hasAttribute("load_time"))
        mMinLoadingTime = appearing.getFloat("load_time");
    else if (appearing.hasAttribute("min_load_time"))
        mMinLoadingTime = appearing.getFloat("min_load_time");
    else if (appearing.hasAttribute("load_time"))
        mMinLoadingTime = appearing.getFloat("load_time");
}

graphic::GraphicPtr C2Journal::makeBlockGraphic(const XmlNode& node, int pageWidth) {
    // A node with neither "image" nor "text" answers null, and layoutBlocks leaves it out.
    graphic::GraphicPtr made;
    if (node.hasAttribute("image")) {
        made.reset(new graphic::ImageGraphic(std::string(node.getString("image"))));
    } else if (node.hasAttribute("text")) {
        std::unique_ptr<Kit::ImageFont> font =
            fontCopy(node.hasAttribute("font") ? node.getString("font") : mDefaultFont);
        // The text graphic gets a bare font pointer, so the copy has to outlive it; it moves to
        // mFonts below for that reason.
        auto* text = new graphic::ScaledMultilineImageTextFixedWidth(font.get());
        made.reset(text);
        const int align = node.getInt("align");
        // The same code as in layoutBlocks: 0 is centred, 1 is right, and any other value is left,
        // which the text graphic takes as -1.
        text->mAlign = align == 0 ? 0 : (align == 1 ? 1 : -1);
        // Without a width of its own the text gets the full page width.
        text->mWidth = node.hasAttribute("width") ? node.getInt("width") : pageWidth;
        text->mRect.mWidth = text->mWidth;
        text->setColor(node.hasAttribute("color") ? ParseColor(node.getString("color")) : mDefaultColor);
        text->setText(std::string(node.getString("text")));
        if (font) mFonts.push_back(std::move(font));
    } else {
        return made;
    }
    if (node.hasAttribute("scale")) made->setScale(node.getFloat("scale"));
    if (node.hasAttribute("alpha")) made->setAlpha(std::clamp(node.getInt("alpha"), 0, 255));
    // The file gives degrees and the graphic takes radians: 90 becomes about 1.571.
    if (node.hasAttribute("angle"))
        made->setRotation(node.getFloat("angle") * std::numbers::pi_v<float> / 180.0f);
    return made;
}

void C2Journal::layoutBlocks(const XmlDocument& document, const Vec2f& leftPage, const Vec2f& rightPage,
                             int pageWidth, int pageHeight) {
    // Blocks flow down the left page (0), then the right page (1), then onto a new spread. The
    // cursor is the height already used on the page. One spread is made up front, so there is a
    // spread to fill, and later to show, even when the file has no blocks.
    mSpreads.clear();
    mSpreads.emplace_back();
    int page = 0;
    int cursor = 0;
    // Going from left to right stays in the same spread; going on from the right page opens a new
    // one. The cursor starts at the top either way.
    const auto pageBreak = [&] {
        if (page == 0) {
            page = 1;
        } else {
            page = 0;
            mSpreads.emplace_back();
        }
        cursor = 0;
    };
    for (XmlNode node = document.child("Block"); node.isValid(); node.next()) {
        graphic::GraphicPtr made = makeBlockGraphic(node, pageWidth);
        // Skipped before "page_break" is read, so a node without a graphic has no effect on the
        // flow.
        if (!made) continue;
        if (node.getBool("page_break")) pageBreak();
        // On a page 300 wide, a picture of 100 at scale 0.5 has w = 50: centred it starts at 125,
        // right-aligned at 250.
        const int w = scaledExtent(made->getWidth(), made->mXScale);
        const int align = node.getInt("align");
        const int a = align == 0 ? (pageWidth - w) / 2 : (align == 1 ? pageWidth - w : 0);
        const Kit::Point offset = toPoint(parseIntPair(node.getString("offset")));
        Block block;
        block.level = node.getFloat("level");
        // The block's full alpha is kept apart from the graphic because the fades change the
        // graphic's alpha and need this value to fade from and back to.
        block.alpha = made->mColor.mAlpha;
        block.graphic = made;
        // An "abs" block is placed from the page corner and leaves the cursor alone, so it lies
        // over or under the flow. Its number counts later, in the drawing order.
        if (node.hasAttribute("abs")) {
            block.hasAbs = true;
            block.abs = node.getInt("abs");
            const Vec2f& origin = page == 0 ? leftPage : rightPage;
            block.position = Kit::Point(static_cast<int>(origin.x) + offset.mX + a,
                                        static_cast<int>(origin.y) + offset.mY);
        } else {
            // With a page height of 400, a cursor at 350 and h = 80 the block would end at 430 and
            // goes to the next page; a "gap" of 40 allows 440 and keeps it. The test is not
            // repeated after the break, so a block taller than a page is still placed, at the top
            // of the new one.
            const int h = scaledExtent(made->getHeight(), made->mYScale);
            // The overflow test breaks the page at most once more per block, so the spreads stay
            // bounded by the blocks of the file.
            if (static_cast<long long>(cursor) + offset.mY + h >
                static_cast<long long>(pageHeight) + node.getInt("gap"))
                pageBreak();
            // Picked after the break test, which may have changed the page.
            const Vec2f& origin = page == 0 ? leftPage : rightPage;
            block.position = Kit::Point(static_cast<int>(origin.x) + offset.mX + a,
                                        static_cast<int>(origin.y) + cursor + offset.mY);
            // The offset pushes the following blocks down too: from cursor 0, an offset of 10, a
            // height of 80 and an interval of 12 lead to 102.
            cursor = advanceCursor(cursor, static_cast<long long>(offset.mY) + h);
            cursor = advanceCursor(cursor, node.hasAttribute("interval") ? node.getInt("interval")
                                                                         : mDefaultInterval);
        }
        made->setLeftTop(static_cast<float>(block.position.mX), static_cast<float>(block.position.mY));
        mSpreads.back().blocks.push_back(std::move(block));
    }
}

void C2Journal::finishSpreads() {
    for (std::size_t k = 0; k < mSpreads.size(); ++k) {
        Spread& spread = mSpreads[k];
        if (mHasNumbers) {
            for (std::size_t side = 0; side < 2; ++side) {
                auto* text = new graphic::ScaledImageText(mNumbersFont.get());
                spread.numbers[side].reset(text);
                text->setColor(mNumbersColor);
                // Page numbers count from 1 with two to a spread: spread 0 has 1 and 2, spread 2
                // has 5 and 6.
                text->setText(std::to_string(2 * k + 1 + side));
                const Kit::Rect& rect = mNumbersRects[side];
                // The number starts at the rectangle's left edge and is centred in its height, so
                // the font and text must be set before getHeight is asked: a text 20 high in a
                // rectangle of 40 sits 10 below its top.
                text->setLeftTop(static_cast<float>(rect.mX),
                                 static_cast<float>(rect.mY) +
                                     static_cast<float>(rect.mHeight - text->getHeight()) / 2.0f);
            }
        }
        // Drawing order: abs -1 first, then blocks without abs, then the rest; file order within.
        const auto group = [](const Block& block) { return block.hasAbs ? (block.abs == -1 ? 0 : 2) : 1; };
        std::stable_sort(spread.blocks.begin(), spread.blocks.end(),
                         [&](const Block& a, const Block& b) { return group(a) < group(b); });
        // The lowest whole level among the blocks that need one; -1 means none does. Levels 0, 3.5
        // and 2.7 give 2.
        spread.minLevel = -1;
        for (const Block& block : spread.blocks)
            if (block.level > 0.0f) {
                const int whole = static_cast<int>(std::floor(block.level));
                if (spread.minLevel < 0 || whole < spread.minLevel) spread.minLevel = whole;
            }
    }
}

// --- rules ------------------------------------------------------------------------------------------

int C2Journal::chooseSpread(const std::vector<Spread>& spreads, float pendingShowValue, int lastPage,
                            float value) {
    if (spreads.empty()) return 0;
    int index = 0;
    // A pending value of 0 or more asks for the first spread with a block of at least that level.
    // With levels {1, 3} and {4, 6}, a pending 5 picks spread 1. When no block reaches it, the
    // book opens at the start. A negative value means no request, and the last page is used.
    if (pendingShowValue >= 0.0f) {
        index = 0;
        bool found = false;
        // The break leaves just the inner loop, so the outer one tests found as well.
        for (std::size_t k = 0; k < spreads.size() && !found; ++k)
            for (const Block& block : spreads[k].blocks)
                if (block.level > 0.0f && block.level >= pendingShowValue) {
                    index = static_cast<int>(k);
                    found = true;
                    break;
                }
    } else {
        index = lastPage;
    }
    // The page may come from an old or edited profile.
    index = std::clamp(index, 0, static_cast<int>(spreads.size()) - 1);
    // Steps back from a spread that is not yet unlocked. Spread 0 is accepted without a test, so
    // there is a result for any value.
    while (index > 0 && !spreadAllowed(spreads[static_cast<std::size_t>(index)], value))
        --index;
    return index;
}

int C2Journal::turnTarget(const std::vector<Spread>& spreads, int current, int buttonId, float value) {
    const int count = static_cast<int>(spreads.size());
    // The bounds are tested before the spread is read, so callers may ask about an index past
    // either end.
    const auto allowed = [&](int index) {
        return index >= 0 && index < count && spreadAllowed(spreads[static_cast<std::size_t>(index)], value);
    };
    switch (buttonId) {
    case kPrevious:
        // Going back asks for no unlocking, unlike going forward. An answer equal to current means
        // that there is no turn, and ButtonDepress then does nothing.
        return current > 0 ? current - 1 : current;
    case kNext:
        return allowed(current + 1) ? current + 1 : current;
    case kBackFour:
        // Near the front the jump is shortened: from spread 2 it goes to 0.
        return std::max(0, current - 4);
    case kForwardFour: {
        int target = current;
        // Advances one spread at a time and stops before the first locked one: from 1, with 2 and
        // 3 unlocked and 4 locked, the target is 3.
        while (target - current < 4 && allowed(target + 1))
            ++target;
        return target;
    }
    default:
        return current;
    }
}

C2Journal::FlipFrame C2Journal::flipFrame(float rate, float elapsed, int count, bool reverse) {
    FlipFrame frame;
    if (count <= 0) return frame;
    // At 10 frames a second, 0.25 s is position 2.5. Forward that is frame 2 with e = 0.5, fading
    // into frame 3 with alphas 175 and 127; in reverse the partner is frame 1.
    const float position = std::max(0.0f, rate * elapsed);
    const int whole = static_cast<int>(position);
    const float fraction = position - static_cast<float>(whole);
    // Held inside the list: the end of the animation shows the last frame alone.
    frame.index = std::clamp(whole, 0, count - 1);
    // At the very end the position equals the count, one past the last frame. The clamp then gives
    // the last frame at full alpha without a partner.
    const bool clamped = frame.index != whole;
    // The unfinished part of the frame: forward it runs out towards the next frame, in reverse
    // towards the previous one.
    const float e = clamped ? 1.0f : (reverse ? fraction : 1.0f - fraction);
    const int next = reverse ? frame.index - 1 : frame.index + 1;
    frame.next = next >= 0 && next < count && !clamped ? next : -1;
    // The factor 350 keeps the frame opaque until e falls below about 0.73, so the picture under
    // the flip does not shine through at the start of a blend.
    frame.alpha = std::min(static_cast<int>(e * 350.0f), 255);
    frame.nextAlpha = static_cast<int>(255.0f - e * 255.0f);
    return frame;
}

std::string C2Journal::formatPlayTime(const std::string& format, int seconds) {
    // The format comes from a data file, so it is not handed to printf: its first conversion is
    // cut out by hand and replaced, whatever type it names.
    if (seconds < 0) seconds = 0;
    char time[32];
    // Hours and two-digit minutes, seconds dropped: 3725 seconds give "1 : 02".
    std::snprintf(time, sizeof time, "%d : %02d", seconds / 3600, (seconds / 60) % 60);
    std::string out;
    bool replaced = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // The time goes in once. A later percent sign is copied as plain text, and the characters
        // after it follow by the normal path.
        if (replaced) {
            out += '%';
            continue;
        }
        // The first conversion: flags, width, precision and length letters, then its letter.
        std::size_t end = i + 1;
        // In "Time: %5.2f h" this runs over "5.2" and stops at the "f", and the result is "Time: 1
        // : 02 h".
        while (end < format.size() && std::strchr("-+ #0123456789.hlLqjzt", format[end]) != nullptr)
            ++end;
        if (end < format.size()) {
            out += time;
            replaced = true;
            i = end;
        } else {
            // The text ended before a conversion letter came, so the rest is copied as it stands.
            out += format.substr(i);
            break;
        }
    }
    return out;
}

// --- state queries ----------------------------------------------------------------------------------

ISpyButton* C2Journal::button(int id) const {
    return findButton(id);
}

bool C2Journal::canClose() const {
    ISpyButton* close = findButton(kClose);
    // In loading mode the button alone is not enough: the last loading step must be reached as
    // well, the same condition close() checks.
    return close != nullptr && !close->isDisabled() && (!mLoadingMode || mLoadingState == 4);
}

Kit::Point C2Journal::buttonCentre(int id) const {
    ISpyButton* found = findButton(id);
    // (-1, -1) stands for a missing button or one that shows no layer.
    if (found == nullptr || found->shownLayer() == nullptr) return Kit::Point(-1, -1);
    const Kit::Rect bounds = found->shownLayer()->getBounds();
    // Layer bounds are in book coordinates, so the widget's position and the book offset are
    // added. The mouse methods take the offset off again.
    return Kit::Point(mX + mBookOffset.mX + bounds.mX + bounds.mWidth / 2,
                      mY + mBookOffset.mY + bounds.mY + bounds.mHeight / 2);
}

Kit::Rect C2Journal::snapshotRect(float f) const {
    // f = 0 gives the small starting rectangle and f = 1 the full one, both then moved by the book
    // offset.
    Kit::Rect rect = interpolateRect(mFrom, mTo, f);
    rect.mX += mBookOffset.mX;
    rect.mY += mBookOffset.mY;
    return rect;
}

std::string C2Journal::playTimeText() const {
    int seconds = 0;
    if (GameProfile* profile = activeProfile()) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms.
        const std::uint32_t running = platform::GetTickCount() - profile->activeSinceTicks;
        seconds = profile->timePassed + static_cast<int>(running / 1000u);
    }
    return formatPlayTime(mPlayTimeFormat, seconds);
}

// --- opening and closing ------------------------------------------------------------------------------

bool C2Journal::open() {
    waitForContent(20);
    // Without content the call fails before any state has changed.
    if (!hasContent()) return false;
    // The mode is set before the dialog is added, because AddedToManager decides by it whether the
    // loading objects are moved out of the way.
    mLoadingMode = true;
    mLoadingState = 0;
    if (ISpyButton* close = findButton(kClose)) close->setDisabled(true);
    // The menu button starts away from its place by the load shift and slides in when the load is
    // over, while the animation and the box start in place and slide out.
    placeObject(kMenuButton, plus(mMenuPos, mLoadShift));
    placeObject(kLoadingAnim, mAnimPos);
    if (auto* animation = animationOf(objectLayers(kLoadingAnim))) {
        animation->setLoop(true);
        animation->startPlaying();
    }
    placeObject(kLoadingBox, mBoxPos);
    mAnimSlide.running = mBoxSlide.running = mMenuSlide.running = false;
    // The loader gets priority 1 while the book opens; onOpened changes it to 5.
    setLoaderPriority(1);
    platform::Sleep(10);
    mLoadingTimer = 0;
    if (mApp == nullptr) return false;
    mApp->AddDialog(kDialogId, this);
    takeKeyboardFocus();
    return true;
}

void C2Journal::takeKeyboardFocus() {
    // The keys go to the book while it covers the screen (Escape closes it), not to the board
    // under it, which lost them to the book's modality and gets them back when the book goes.
    if (mWidgetManager != nullptr) mWidgetManager->SetFocus(this);
}

void C2Journal::AddedToManager(Kit::WidgetManager* manager) {
    // Opening.
    if (mApp != nullptr && mApp->musicPlayer) mApp->musicPlayer->beginStoryMusic();
    // One opening plays the sound once: the application played it when it showed the journal.
    if (!soundPlayedByApp) boards::playSound("open_journal");
    soundPlayedByApp = false;
    waitForContent(20);
    // A new screenshot for this showing, fully transparent at first. Draw raises its alpha along
    // with the opening.
    mBackground.reset(new graphic::ScreenshotImage(3, 2));
    mBackground->setColor(Kit::Color(0, 0, 0, 0));
    GameProfile* profile = activeProfile();
    mShownValue = profile != nullptr ? profile->journalValue : 0.0f;
    // A set cheat word unlocks blocks up to level 1000000 for this showing and leaves the value in
    // the profile untouched.
    if (mApp != nullptr && mApp->cheatWord != 0) mShownValue = 1000000.0f;
    mOpenedInPlay = !mLoadingMode;
    // Opened during play there is nothing to wait for, so the loading objects go straight to where
    // the end of a load would have left them.
    if (!mLoadingMode) {
        placeObject(kLoadingAnim, plus(mAnimPos, mLoadShift));
        placeObject(kLoadingBox, plus(mBoxPos, mLoadShift));
        placeObject(kMenuButton, mMenuPos);
        if (ISpyButton* close = findButton(kClose)) close->setDisabled(false);
    }
    Kit::Dialog::AddedToManager(manager);
    mAppearTimer = 0;
    mAppearState = kOpening;
    if (profile != nullptr) {
        const float pending = profile->journalShowValue;
        mCurrentSpread = chooseSpread(mSpreads, pending, profile->journalPage, mShownValue);
        // The request counts for one opening; after it, the remembered page decides again.
        if (pending >= 0.0f) profile->journalShowValue = -1.0f;
        // The choice may have been stepped back from a locked spread, so the page really shown is
        // the one stored.
        profile->journalPage = mCurrentSpread;
    } else {
        mCurrentSpread = chooseSpread(mSpreads, -1.0f, 0, mShownValue);
    }
    // A turn left over from an earlier showing is dropped. Alphas and buttons are set before the
    // snapshot, because the snapshot is drawn from them and stays on screen for the whole opening.
    mTargetSpread = -1;
    showSpreadAlphas(mCurrentSpread);
    updateButtons();
    renderSnapshot();
    pauseBoard();
    mFirstOpen = false;
    setStandardCursor();
}

void C2Journal::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::Dialog::RemovedFromManager(manager);
    // The screenshot belongs to one showing; the next one makes its own.
    mBackground.reset();
    mAppearState = kOpening;
}

void C2Journal::close() {
    if (mLoadingMode) {
        // Closing is refused until the last loading step, whichever way the call came.
        if (mLoadingState != 4) return;
        mLoadingMode = false;
        LevelLoader* loader = C2Journal::loader();
        const std::string name = loader != nullptr ? loader->getLevelName() : std::string();
        // When the factory does not know the level, the book still closes but no level is handed
        // over.
        if (loader != nullptr && mApp->levelFactory && mApp->levelFactory->findLevel(name) != nullptr) {
            // The board the journal covered goes with its level: there is nothing to resume.
            mPausedBoard = nullptr;
            // Read in a statement of its own: the order in which a call's arguments are evaluated
            // is not fixed, and stop() is one of them.
            const std::uint8_t option = loader->getOption();
            mApp->loadLevelNow(name, option, loader->stop());
            // The book still has its closing animation to play, so it goes back above what the new
            // level put on screen.
            if (mWidgetManager != nullptr) mWidgetManager->BringToFront(this);
        }
    }
    // A call during the opening or the closing ends here, so endStoryMusic is called once for one
    // closing.
    if (mAppearState != kOpen) return;
    if (mApp != nullptr && mApp->musicPlayer) mApp->musicPlayer->endStoryMusic();
    // Drawn again because the page and the play time may have changed since the opening's
    // snapshot.
    renderSnapshot();
    mAppearTimer = 0;
    mAppearState = kClosing;
}

bool C2Journal::reopenWhileClosing() {
    // The book is still in its manager here, so AddedToManager does not run again, and the lines
    // below repeat what it does for an opening in play.
    if (mWidgetManager == nullptr || mAppearState != kClosing) return false;
    // Closing ended the story music and, in loading mode, the loading itself: what opens now is
    // the book in play. The board it closed over keeps the pause it already has; a board handed
    // over by the close was never paused, so it is paused now.
    if (mApp != nullptr && mApp->musicPlayer) mApp->musicPlayer->beginStoryMusic();
    mLoadingMode = false;
    mOpenedInPlay = true;
    placeObject(kLoadingAnim, plus(mAnimPos, mLoadShift));
    placeObject(kLoadingBox, plus(mBoxPos, mLoadShift));
    placeObject(kMenuButton, mMenuPos);
    if (ISpyButton* closeButton = findButton(kClose)) closeButton->setDisabled(false);
    if (mPausedBoard == nullptr) pauseBoard();
    // The same picture on the way back: opening draws f, closing 1 − f.
    mAppearTimer = std::max(0.0f, mAppearTime - mAppearTimer);
    // With an appear time of 1 s and 0.3 s of closing done, the last picture had f = 0.7. The
    // timer is now 0.7, so the opening goes on from the same size.
    mAppearState = kOpening;
    // The board the close handed over took the keys; the book covers it again, above it.
    if (mWidgetManager != nullptr) mWidgetManager->BringToFront(this);
    takeKeyboardFocus();
    return true;
}

void C2Journal::onOpened() {
    if (mLoadingMode) {
        // The loader may still be in its start delay: the waiting screen ends it.
        if (LevelLoader* loader = C2Journal::loader()) loader->endDelay();
    }
    setLoaderPriority(5);
}

void C2Journal::onClosed() {
    if (mApp != nullptr) {
        // The application lets go of the dialog, but the object must live on: the lines below
        // still use its members, and it can be opened again.
        mApp->KillDialog(kDialogId, true, false);
        // The keys go back to the widget that had them when the book first opened. A book that
        // covered a level load and was opened again as it closed took them from the board the
        // load handed over: nobody had them before it, and the board under it gets them back.
        Kit::WidgetManager* manager = mApp->GetWidgetManager();
        auto* board = dynamic_cast<BaseBoard*>(mApp->getCurrentBoard());
        if (manager != nullptr && manager->mFocusWidget == nullptr && board != nullptr &&
            board->mWidgetManager == manager)
            manager->SetFocus(board);
    }
    resumeBoard();
    if (mApp != nullptr) mApp->clearJournalShown();
}

void C2Journal::abandonLoading() {
    // The level was shown another way: the board the waiting book covered went with its level.
    mPausedBoard = nullptr;
    mLoadingMode = false;
    // The steps start from the beginning next time, and no slide is left to move the objects on.
    mLoadingState = 0;
    mAnimSlide.running = mBoxSlide.running = mMenuSlide.running = false;
}

void C2Journal::clear() {
    // The content thread may still be writing the lists that are emptied next.
    waitForContent(10);
    // The spreads go before the fonts, since the block texts hold bare pointers to them.
    mSpreads.clear();
    mFonts.clear();
    mSnapshot.reset();
    mBackground.reset();
    mTargetSpread = -1;
    mCurrentSpread = 0;
}

// --- update -------------------------------------------------------------------------------------------

void C2Journal::UpdateF(float fraction) {
    update(fraction * Kit::kTickSeconds);
}

void C2Journal::update(float dt) {
    if (!hasContent()) return;
    if (mAppearState != kOpen) {
        mAppearTimer += dt;
        // Without a positive appear time the book is open, or closed, on the first update.
        if (mAppearTimer > mAppearTime || mAppearTime <= 0.0f) {
            const bool closing = mAppearState == kClosing;
            mAppearState = kOpen;
            if (closing) {
                onClosed();
                // The book has just been taken out of the application, so nothing more is updated.
                return;
            }
            onOpened();
        }
    } else {
        updateFlip(dt);
        mLevel->update(dt);
        // Null stands for an index outside the list, such as the target when no turn runs.
        for (Spread* spread : {mCurrentSpread >= 0 && mCurrentSpread < static_cast<int>(mSpreads.size())
                                   ? &mSpreads[static_cast<std::size_t>(mCurrentSpread)]
                                   : nullptr,
                               mTargetSpread >= 0 && mTargetSpread < static_cast<int>(mSpreads.size())
                                   ? &mSpreads[static_cast<std::size_t>(mTargetSpread)]
                                   : nullptr}) {
            if (spread == nullptr) continue;
            // No null test is needed: layoutBlocks stores a block only with a graphic.
            for (Block& block : spread->blocks)
                block.graphic->update(dt);
            for (graphic::GraphicPtr& number : spread->numbers)
                if (number) number->update(dt);
        }
        // Comes after the graphics have moved on, so a fade that ends in this update also ends the
        // turn in it.
        updateTurn();
    }
    // This runs during the opening too, so the minimum loading time counts from open() and not
    // from when the book is fully shown.
    if (mLoadingMode) updateLoading(dt);
    MarkDirty();
}

void C2Journal::updateLoading(float dt) {
    // The loader drops to priority 1 while pages flip and returns to 5 afterwards.
    setLoaderPriority(isFlipping() ? 1 : 5);
    LevelLoader* loader = C2Journal::loader();
    switch (mLoadingState) {
    case 0:
        mLoadingTimer += dt;
        // A missing loader counts as finished. Even a quick load keeps the waiting picture up for
        // longer than the minimum time.
        if ((loader == nullptr || loader->isFinished()) && mLoadingTimer > mMinLoadingTime) {
            // The animation is not cut off: with looping off it plays to its end, and state 1
            // waits for that.
            if (auto* animation = animationOf(objectLayers(kLoadingAnim))) animation->setLoop(false);
            mLoadingState = 1;
        }
        break;
    case 1: {
        // Without the animation object there is nothing to wait for.
        auto* animation = animationOf(objectLayers(kLoadingAnim));
        if (animation == nullptr || animation->isStopped()) {
            slideTo(mAnimSlide, kLoadingAnim, mAnimPos, plus(mAnimPos, mLoadShift), mLoadingMoveTime, false);
            slideTo(mBoxSlide, kLoadingBox, mBoxPos, plus(mBoxPos, mLoadShift), mLoadingMoveTime, false);
            slideTo(mMenuSlide, kMenuButton, plus(mMenuPos, mLoadShift), mMenuPos, mLoadingMoveTime, false);
            mLoadingState = 2;
        }
        break;
    }
    case 2:
        stepSlide(mAnimSlide, dt);
        stepSlide(mBoxSlide, dt);
        stepSlide(mMenuSlide, dt);
        // The three slides started together with the same duration, so one stands for all. A slide
        // without layers still runs on its clock, so a missing object does not hold up the state.
        if (mAnimSlide.done()) {
            // One more move of the menu button: out a tenth of the load shift and back.
            const Vec2f nudge(mLoadShift.x * -0.1f, mLoadShift.y * -0.1f);
            // The nudge points against the load shift: with a shift of (0, 100) the button goes 10
            // past its place in the direction it was moving and swings back, like a small bounce.
            slideTo(mMenuSlide, kMenuButton, mMenuPos, plus(mMenuPos, nudge), mLoadingMoveTime, true);
            mLoadingState = 3;
        }
        break;
    case 3:
        stepSlide(mMenuSlide, dt);
        if (mMenuSlide.done()) {
            // From here on the player can close the book, and close() hands over the loaded level.
            if (ISpyButton* close = findButton(kClose)) close->setDisabled(false);
            mLoadingState = 4;
        }
        break;
    default:
        break;
    }
}

void C2Journal::updateTurn() {
    // The turn has no timer of its own. It lasts until the effectors of both spreads have
    // finished, and any one still running returns from here.
    if (mTargetSpread < 0) return;
    for (const int index : {mCurrentSpread, mTargetSpread}) {
        if (index < 0 || index >= static_cast<int>(mSpreads.size())) continue;
        const Spread& spread = mSpreads[static_cast<std::size_t>(index)];
        for (const Block& block : spread.blocks)
            if (!block.graphic->effectorsFinished()) return;
        for (const graphic::GraphicPtr& number : spread.numbers)
            if (number && !number->effectorsFinished()) return;
    }
    mCurrentSpread = mTargetSpread;
    mTargetSpread = -1;
    // The page is remembered once the turn is complete, not when it starts.
    if (GameProfile* profile = activeProfile()) profile->journalPage = mCurrentSpread;
    updateButtons();
    // MouseMove is ignored during a turn, so the last pointer position is sent again to bring the
    // hover up to date.
    if (mWidgetManager != nullptr)
        MouseMove(mWidgetManager->mLastMouseX - mX, mWidgetManager->mLastMouseY - mY);
}

void C2Journal::updateFlip(float dt) {
    // A negative timer means that no flip runs.
    if (mFlip.timer < 0.0f || mFlip.layers.empty()) return;
    if (mFlip.delay > 0.0f) {
        mFlip.delay -= dt;
        return;
    }
    mFlip.timer += dt;
    if (mFlip.timer > mFlip.totalTime) {
        // A jump starts with two repeats and so plays three passes: the count goes from 2 to 1 to
        // 0, and the end of the pass at 0 stops the flip.
        if (mFlip.repeats <= 0) {
            stopFlip();
            return;
        }
        --mFlip.repeats;
        if (mFlip.repeats == 0) mFlip.repeating = false;
        mFlip.timer = 0;
    }
    // Reverse plays the same frames with the time running down from the total.
    const float elapsed = mFlip.reverse ? mFlip.totalTime - mFlip.timer : mFlip.timer;
    const int count = static_cast<int>(mFlip.layers.size());
    const FlipFrame frame = flipFrame(mFlip.rate, elapsed, count, mFlip.reverse);
    // Hides what the last update showed unless the new frame still uses it: going from 2 and 3 to
    // 3 and 4 hides 2 and keeps 3.
    if (mFlip.current >= 0 && mFlip.current != frame.index && mFlip.current != frame.next)
        mFlip.layers[static_cast<std::size_t>(mFlip.current)]->Visible = false;
    if (mFlip.shownNext >= 0 && mFlip.shownNext != frame.index && mFlip.shownNext != frame.next)
        mFlip.layers[static_cast<std::size_t>(mFlip.shownNext)]->Visible = false;
    ispy::Layer* shown = mFlip.layers[static_cast<std::size_t>(frame.index)];
    shown->Visible = true;
    shown->Graphic->setAlpha(frame.alpha);
    if (frame.next >= 0) {
        ispy::Layer* next = mFlip.layers[static_cast<std::size_t>(frame.next)];
        next->Visible = true;
        next->Graphic->setAlpha(frame.nextAlpha);
    }
    mFlip.current = frame.index;
    mFlip.shownNext = frame.next;
}

void C2Journal::startFlip(bool single, bool reverse, bool jump) {
    // Without frames or a rate the turn is just the cross-fade.
    if (mFlip.layers.empty() || mFlip.rate <= 0.0f) return;
    mFlip.timer = 0;
    mFlip.frameTime = 1.0f / mFlip.rate;
    mFlip.totalTime = static_cast<float>(mFlip.layers.size()) / mFlip.rate;
    // A single turn waits for the list delay before its first frame; a jump starts at once.
    mFlip.delay = single ? mListDelay : 0.0f;
    mFlip.reverse = reverse;
    mFlip.repeats = jump ? 2 : 0;
    mFlip.repeating = jump;
    // Nothing is shown yet, so the first updateFlip has nothing to hide.
    mFlip.current = -1;
    mFlip.shownNext = -1;
}

void C2Journal::stopFlip() {
    mFlip.timer = -1.0f;
    mFlip.current = -1;
    mFlip.shownNext = -1;
    for (ispy::Layer* layer : mFlip.layers)
        layer->Visible = false;
}

// --- turning ------------------------------------------------------------------------------------------

void C2Journal::updateButtons() {
    const int count = static_cast<int>(mSpreads.size());
    const bool turning = isTurning();
    const bool first = mCurrentSpread <= 0;
    // The first test also guards the index in the second.
    const bool noNext = mCurrentSpread + 1 >= count ||
                        !spreadAllowed(mSpreads[static_cast<std::size_t>(mCurrentSpread + 1)], mShownValue);
    for (const int id : kTurnButtons) {
        ISpyButton* turn = findButton(id);
        if (turn == nullptr) continue;
        const bool back = id == kPrevious || id == kBackFour;
        // All four are off during a turn. The jumps share the tests of the single steps, because a
        // jump can move at least one spread whenever the single step can.
        turn->setDisabled(turning || (back ? first : noNext));
    }
}

void C2Journal::ButtonDepress(int id) {
    // Closing is tested ahead of the turn check, and close() applies its own conditions. Click
    // areas arrive here with their ids as well.
    if (id == kClose) {
        close();
        return;
    }
    if (isTurning() || mAppearState != kOpen) return;
    const int target = turnTarget(mSpreads, mCurrentSpread, id, mShownValue);
    if (target == mCurrentSpread) return;
    startTurn(target);
    const bool jump = id == kBackFour || id == kForwardFour;
    // The current spread is still the old one after startTurn, since updateTurn changes it when
    // the fades end, so the comparison gives the direction.
    startFlip(!jump, target < mCurrentSpread, jump);
}

void C2Journal::startTurn(int target) {
    // Blocks cross-fade over the whole switch time. Page numbers and fade layers go out in the
    // first half and start to come back at the half, so the old and new numbers are not seen on
    // top of each other.
    const float half = mSwitchTime / 2.0f;
    using graphic::AlphaEffector;
    Spread& from = mSpreads[static_cast<std::size_t>(mCurrentSpread)];
    Spread& to = mSpreads[static_cast<std::size_t>(target)];
    // Each block fades from its own alpha, so a half transparent one does not jump to full
    // strength first.
    for (Block& block : from.blocks)
        block.graphic->setEffector(graphic::EffectorPtr(
            new AlphaEffector(0, mSwitchTime, false, static_cast<float>(block.alpha), 0.0f)));
    for (graphic::GraphicPtr& number : from.numbers)
        if (number)
            number->setEffector(graphic::EffectorPtr(new AlphaEffector(0, half, false, 255.0f, 0.0f)));
    for (Block& block : to.blocks) {
        // The target spread is drawn as soon as the turn starts, so it must be invisible before
        // its effector has made a step.
        block.graphic->setAlpha(0);
        block.graphic->setEffector(graphic::EffectorPtr(
            new AlphaEffector(0, mSwitchTime, false, 0.0f, static_cast<float>(block.alpha))));
    }
    for (graphic::GraphicPtr& number : to.numbers)
        if (number) {
            number->setAlpha(0);
            number->setEffector(
                graphic::EffectorPtr(new AlphaEffector(half, mSwitchTime, false, 0.0f, 255.0f)));
        }
    for (ispy::Layer* layer : mFadeLayers) {
        layer->Graphic->setEffector(graphic::EffectorPtr(new AlphaEffector(0, half, false, 255.0f, 0.0f)));
        // Added to the effector set above rather than replacing it, so the fade-in follows the
        // fade-out.
        layer->Graphic->addEffector(
            graphic::EffectorPtr(new AlphaEffector(half, mSwitchTime, false, 0.0f, 255.0f)));
    }
    mTargetSpread = target;
    updateButtons();
}

void C2Journal::showSpreadAlphas(int index) {
    if (index < 0 || index >= static_cast<int>(mSpreads.size())) return;
    Spread& spread = mSpreads[static_cast<std::size_t>(index)];
    for (Block& block : spread.blocks) {
        // An effector left from a turn that was cut off would go on changing the alpha set here.
        block.graphic->setEffector(graphic::EffectorPtr());
        block.graphic->setAlpha(block.alpha);
    }
    for (graphic::GraphicPtr& number : spread.numbers)
        if (number) number->setAlpha(255);
}

// --- drawing ------------------------------------------------------------------------------------------

void C2Journal::refreshPlayTime() {
    if (!mHasPlayTime) return;
    if (ISpyLayerTextEffect* time = mLevel->findTextEffect("game_time_box")) time->setText(playTimeText());
}

void C2Journal::renderSnapshot() {
    if (!mLevel) return;
    refreshPlayTime();
    // The surface is made once and reused, so it has to be cleared: where the level leaves it
    // transparent, the earlier picture would show through.
    if (!mSnapshot) mSnapshot = std::make_unique<graphic::PrerenderSurface>(mTo.mWidth, mTo.mHeight);
    mSnapshot->mImage->Clear();
    Kit::Graphics& g = *mSnapshot->mGraphics;
    g.PushState();
    mLevel->draw(&g);
    g.PopState();
}

void C2Journal::Draw(Kit::Graphics* g) {
    if (!hasContent()) return;
    if (mAppearState != kOpen) {
        // Closing runs the same fraction backwards. At f = 0.5 the screenshot has alpha 127 and
        // the book lies halfway between its two rectangles.
        float f = mAppearTime > 0.0f ? std::clamp(mAppearTimer / mAppearTime, 0.0f, 1.0f) : 1.0f;
        if (mAppearState == kClosing) f = 1.0f - f;
        if (mBackground) {
            mBackground->setColor(Kit::Color(255, 255, 255, static_cast<int>(f * 255.0f)));
            mBackground->draw(g);
        }
        if (Kit::MemoryImage* image = snapshot()) {
            g->PushState();
            g->SetColorizeImages(false);
            g->DrawImage(image, snapshotRect(f), Kit::Rect(0, 0, image->mWidth, image->mHeight));
            g->PopState();
        }
        return;
    }
    // Set before each drawing, so the shown time moves on while the book is open.
    refreshPlayTime();
    if (mBackground) {
        mBackground->setColor(Kit::Color(255, 255, 255, 255));
        mBackground->draw(g);
    }
    g->PushState();
    // The level draws in book coordinates; the mouse methods take the same offset off the pointer
    // position.
    g->Translate(mBookOffset.mX, mBookOffset.mY);
    mLevel->draw(g);
    g->PopState();
}

// --- input --------------------------------------------------------------------------------------------

void C2Journal::MouseMove(int x, int y) {
    if (!hasContent() || isTurning()) return;
    (void)containerMouseMove(x - mBookOffset.mX, y - mBookOffset.mY);
}

void C2Journal::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    if (!hasContent() || isTurning() || mAppearState != kOpen) return;
    const int lx = x - mBookOffset.mX;
    const int ly = y - mBookOffset.mY;
    // Click areas win over scene buttons that lie under them, and the first area in file order
    // wins over later ones.
    for (const ClickArea& area : mClickAreas)
        if (area.rect.Contains(lx, ly)) {
            ButtonDepress(area.id);
            return;
        }
    (void)containerMouseMove(lx, ly);
    // The hover was refreshed at the press position just above, so the press goes to the button
    // under it even if no mouse move came first.
    if (ISpyButton* hovered = hoveredButton()) {
        // A negative click count tells the button that another mouse button than 0 was used: a
        // double click with one arrives as -2.
        hovered->mouseDown(lx, ly, buttonIndex == 0 ? clickCount : -clickCount);
        return;
    }
    // A press beside the book closes it. During a load close() still refuses until the last step.
    if (mHasClickRect && !mClickRect.Contains(lx, ly)) close();
}

void C2Journal::KeyDown(int key) {
    if (key != platform::VK_ESCAPE) {
        Kit::Dialog::KeyDown(key);
        return;
    }
    // Unlike the close button, Escape is also ignored while a page turns.
    if (!hasContent() || isTurning() || mAppearState != kOpen) return;
    if (mLoadingMode && !canClose()) return;
    close();
}

void C2Journal::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    if (!hasContent() || isTurning()) return;
    // The release goes to the button hovered at the last move or press; the hover is not worked
    // out again here.
    if (ISpyButton* hovered = hoveredButton())
        hovered->mouseUp(x - mBookOffset.mX, y - mBookOffset.mY, buttonIndex == 0 ? clickCount : -clickCount);
}

// --- loading objects ----------------------------------------------------------------------------------

std::vector<ispy::Layer*> C2Journal::objectLayers(const std::string& name) const {
    // An empty list means that the object is missing, and the callers then move nothing.
    if (!mLevel) return {};
    ispy::Object* object = mLevel->findObject(name);
    if (object != nullptr && !object->getLayers().empty()) return object->getLayers();
    // An object without layers of its own is its layer of the same name.
    if (ispy::Layer* layer = mLevel->findLayer(name)) return {layer};
    return {};
}

void C2Journal::placeObject(const std::string& object, const Vec2f& at) {
    // A missing loading object is left out: there is nothing to move.
    const std::vector<ispy::Layer*> layers = objectLayers(object);
    if (layers.empty()) return;
    // The first layer is the reference and the others keep their distance to it: layers at (10,
    // 10) and (30, 15) placed at (100, 50) end at (100, 50) and (120, 55). The origin is a copy,
    // because the loop moves the first layer too.
    const Vec2f origin = leftTopOf(layers.front());
    for (ispy::Layer* layer : layers) {
        const Vec2f own = leftTopOf(layer);
        layer->setPosition(at.x + own.x - origin.x, at.y + own.y - origin.y);
    }
}

void C2Journal::slideTo(Slide& slide, const std::string& object, const Vec2f& from, const Vec2f& to,
                        float time, bool arc) {
    slide.layers = objectLayers(object);
    slide.from = from;
    slide.to = to;
    slide.time = time;
    slide.elapsed = 0;
    slide.arc = arc;
    slide.running = true;
    // A step of no time puts the object at its start at once, so it is not drawn at its old place
    // first. With no positive time the slide ends in this same call.
    stepSlide(slide, 0.0f);
}

void C2Journal::stepSlide(Slide& slide, float dt) {
    if (!slide.running) return;
    slide.elapsed += dt;
    // Halfway through its time a straight slide is halfway along (k = 0.5), while an arc is at its
    // far point (k = 1) and is back at the start when t reaches 1.
    const float t = slide.time > 0.0f ? std::clamp(slide.elapsed / slide.time, 0.0f, 1.0f) : 1.0f;
    // The full arc goes out and comes back: sin(πt).
    const float k = slide.arc ? std::sin(t * std::numbers::pi_v<float>) : t;
    const Vec2f at(slide.from.x + (slide.to.x - slide.from.x) * k,
                   slide.from.y + (slide.to.y - slide.from.y) * k);
    if (!slide.layers.empty()) {
        const Vec2f origin = leftTopOf(slide.layers.front());
        for (ispy::Layer* layer : slide.layers) {
            const Vec2f own = leftTopOf(layer);
            layer->setPosition(at.x + own.x - origin.x, at.y + own.y - origin.y);
        }
    }
    if (t >= 1.0f) slide.running = false;
}

void C2Journal::setLoaderPriority(int priority) {
    LevelLoader* loader = C2Journal::loader();
    // updateLoading calls this on each update, so the thread is touched only when the priority
    // changes.
    if (loader != nullptr && loader->getPriority() != priority) loader->setThreadPriority(priority);
}

void C2Journal::pauseBoard() {
    // The board under the book stops, in play or under a level load alike: its clock, its
    // sounds and its tutorial wait. A board under a load goes with its level when the close
    // hands the new board over, and is not resumed.
    mPausedBoard = mApp != nullptr ? dynamic_cast<BaseBoard*>(mApp->getCurrentBoard()) : nullptr;
    if (mPausedBoard != nullptr) mPausedBoard->pause(0);
}

void C2Journal::resumeBoard() {
    // Only the board this journal paused, and only while it is still shown: resuming a board
    // that was never paused would leave its pause count below zero.
    BaseBoard* paused = std::exchange(mPausedBoard, nullptr);
    // The pointer is compared before it is used, because the board it names may have gone while
    // the book was open.
    if (paused != nullptr && mApp != nullptr && paused == dynamic_cast<BaseBoard*>(mApp->getCurrentBoard()))
        paused->resume();
}
