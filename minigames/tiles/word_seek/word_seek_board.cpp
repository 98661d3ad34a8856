/*
 * Runs a word puzzle from its board file to the end of the level. loadBoard builds the field
 * first, then the selection, drawer and particles that work on it. A press, drag and release shape
 * one selection, and the release compares its letters with the word list and hands a new match to
 * wordFound. wordFound changes the counters and starts the effects, while page turns and the end
 * of the level are left to Update, which waits until those effects have run out. foundCount,
 * foundWords and the field's own marks have to change together, because the page test, the solved
 * test and the hint each rely on one of them.
 */
#include "minigames/tiles/word_seek/word_seek_board.h"

#include "base/logger.h"
#include "base/logic_tick.h"
#include "base/string_utils.h"
#include "boards/app_cursor_service.h"
#include "boards/board_app.h"
#include "boards/cell_phone.h"
#include "boards/cursor_container.h"
#include "boards/hint_button.h"
#include "boards/minigame_interface_hint.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "effects/selection_mask_drawer.h"
#include "effects/text_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/minigame_board_creator.h"
#include "minigames/tiles/word_seek/general_hint.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "story/tutorial/tutorial_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace GameWordSeek {

namespace {} // namespace

WordSeekBoard::WordSeekBoard(BaseApp* app, const std::string& storyFile, const std::string& tutorialFile)
    : C2MinigameBoard(app, storyFile, tutorialFile), ClueContainer(this) {
    // The document is read here only for its clue; with an empty name or a failed load the board
    // simply goes on without one.
    XmlDocument story;
    if (!storyFile.empty() && story.load(storyFile)) loadClue(story);
}

WordSeekBoard::~WordSeekBoard() {
    // The player's tips and widgets sit on this board: they go while it still exists.
    tutorial.reset();
    // The rest goes in reverse order of dependence: the letter particles were built on the drawer,
    // and the drawer and the selection on the field, so each is destroyed before the object it
    // refers to.
    letterParticles.reset();
    willParticles.reset();
    selection.reset();
    drawer.reset();
    field.reset();
}

GeneralHint* WordSeekBoard::getGeneralHint() const {
    // Gives null both when the base has no hint and when its hint is of another class, so callers
    // test the result.
    return dynamic_cast<GeneralHint*>(mGeneralHint.get());
}

// --- loading -----------------------------------------------------------------------------------

void WordSeekBoard::loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) {
    C2MinigameBoard::loadBoard(level, interfaceDocument);
    if (const XmlNode tab = interfaceDocument.child("WordSeekTab"); tab.isValid()) {
        infoTab = std::make_unique<WordSeekInfoTab>();
        infoTab->load(tab);
        tabControl().addTab(infoTab->button());
    }
    if (!level.isLoaded()) {
        Kit::LogWarning("WordSeek", "board file not loaded, no field: %s", mLevelRecord.xml_cfg_path.c_str());
    } else {
        background = loadImage(level.child("Background").getString("path"));
        if (const XmlNode offset = level.child("Offset"); offset.isValid())
            backgroundOffset = Kit::Point(offset.getInt("x"), offset.getInt("y"));
        // Everything below up to the phase exists only when the board file loaded, which is why
        // the other methods test field, drawer and selection before use.
        pictures = std::make_unique<WordPictures>();
        for (XmlNode word = level.child("Word"); word.isValid(); word.next()) {
            // The text is kept in two forms: wide for matching letters, and the original UTF-8 as
            // the picture key. wordFound and skipPuzzle convert the wide form back to find the
            // pictures, so both forms must stay the same word.
            const std::string text = word.getString("word");
            WordEntry entry;
            entry.word = utf8ToWide(text);
            // The attribute is taken whole as a single variation; it is not split into several.
            if (word.hasAttribute("variations"))
                entry.variations.push_back(utf8ToWide(word.getString("variations")));
            words.push_back(std::move(entry));
            pictures->add(text, word.child("hidden_pic"), word.child("found_pic"),
                          static_cast<float>(backgroundOffset.mX), static_cast<float>(backgroundOffset.mY));
        }
        randomChars = utf8ToWide(level.child("RandomChars").getString("chars"));
        const XmlNode fieldNode = level.child("Field");
        field = std::make_unique<WordSeekField>(
            fieldNode.getInt("chars_x"), fieldNode.getInt("chars_y"), fieldNode.getInt("pages"),
            readRect(fieldNode, "x", "y", "w", "h"), fieldNode.getString("font"), randomChars, words,
            level.fileName());
        const XmlNode placing = level.child("WordPlacing");
        // Two bits each: 1 for horizontal and 2 for vertical, then 1 for direct and 2 for reversed
        // order. Allowing both directions gives 1 | 2 = 3.
        int directions =
            (placing.getBool("horizontalAllowed") ? 1 : 0) | (placing.getBool("verticalAllowed") ? 2 : 0);
        int orders =
            (placing.getBool("directCharOrder") ? 1 : 0) | (placing.getBool("reversedCharOrder") ? 2 : 0);
        // A file that allows nothing falls back to both directions (3) but only to the direct
        // letter order (1). These flags and the shuffle count must be set before generate, which
        // places the words.
        field->directionFlags = directions != 0 ? directions : 3;
        field->orderFlags = orders != 0 ? orders : 1;
        // Zero counts as not given and selects the field's default.
        const int shuffles = placing.getInt("numShuffles");
        field->shuffleCount = shuffles != 0 ? shuffles : WordSeekField::kDefaultShuffles;
        // A tutorial puzzle is generated too: its frames point at page 0's first word.
        field->generate();
        // Made after generate, and both refer to the field, which therefore has to outlive them.
        selection = std::make_unique<WordSeekSelection>(*field);
        drawer = std::make_unique<WordSeekFieldDrawer>(*field);
        const XmlNode fade = level.child("FieldDrawer");
        drawer->fadeStart = 0;
        drawer->blendTime = fade.getFloat("blend_time");
        drawer->charBlendDelay = fade.getFloat("char_blend_delay");
        const XmlNode page = level.child("page_number");
        if (BaseApp* app = gameApp(); app != nullptr) pageFont = app->createFontCopy(page.getString("font"));
        pageText = createNonScaledText(pageFont.get());
        pageText->setColor(Kit::Color(0, 0, 0, 255));
        pageText->setCenter(page.getFloat("x"), page.getFloat("y"));
        // Without this element endPictures stays null, and Update and finishLevel then take the
        // way through the clue and the end dialog.
        if (const XmlNode ends = level.child("EndPics"); ends.isValid())
            endPictures = std::make_unique<ShowingPictures>(ends, static_cast<ShowingPicturesHandler*>(this));
        if (const XmlNode will = level.child("WillParticles"); will.isValid())
            willParticles = std::make_unique<WillParticles>(will);
        // Given the drawer itself, so it can only be made once the drawer exists.
        if (const XmlNode sparks = level.child("LetterParticles"); sparks.isValid())
            letterParticles = std::make_unique<LetterParticles>(sparks.getString("path"), *drawer);
        const XmlNode mask = level.child("selection_mask");
        selectionMask = std::make_unique<SelectionMaskTilingDrawer>(
            std::string(mask.getString("image")), mask.getFloat("real_w"), mask.getFloat("real_h"));
        selectionColor = readColor(mask.child("selection"), "color");
        const XmlNode colours = level.child("TextColors");
        foundHighlightColor = readColor(colours.child("found_highlight"), "color");
        foundEndColor = readColor(colours.child("found_end"), "color");
        // Has to come after generate, since the tutorial's frames are placed from the cells the
        // field chose for its tutorial word.
        if (const XmlNode tut = level.child("Tutorial"); tut.isValid()) loadTutorial(tut);
        if (infoTab && field->pages > 0) {
            // The tab counts pages from 1, while the field's currentPage starts at 0.
            infoTab->setPages(1, field->pages);
            infoTab->setWordsLeft(static_cast<int>(words.size()));
        }
        phase = "play";
    }
    // Set whether or not the board file loaded; the countdown itself runs in runReminder, which
    // Update reaches only while the puzzle is unsolved.
    reminderArmed = true;
    reminderTicks = kReminderTicks;
}

// --- interface ---------------------------------------------------------------------------------

void WordSeekBoard::AddedToManager(Kit::WidgetManager* manager) {
    C2MinigameBoard::AddedToManager(manager);
    if (infoTab) tabControl().selectTab(infoTab->button());
}

void WordSeekBoard::addToBoard(Kit::Widget* board, Kit::WidgetManager* manager) {
    // The parent test keeps the tab from being added a second time when the board is added again.
    if (infoTab && infoTab->mParent == nullptr) AddWidget(infoTab.get());
    C2MinigameBoard::addToBoard(board, manager);
}

void WordSeekBoard::removeFromBoard(Kit::Widget* board, Kit::WidgetManager* manager) {
    // The tab is taken from whichever parent holds it now, and the board keeps ownership, so it
    // can be added again later.
    if (infoTab && infoTab->mParent != nullptr) infoTab->mParent->RemoveWidget(infoTab.get());
    C2MinigameBoard::removeFromBoard(board, manager);
}

void WordSeekBoard::switchTab(const std::string& name) {
    // This name belongs to the board's own tab and is handled here even when no tab was loaded;
    // other names go to the base.
    if (name == "wordseek") {
        if (infoTab) tabControl().selectTab(infoTab->button());
        return;
    }
    C2MinigameBoard::switchTab(name);
}

// --- per tick ----------------------------------------------------------------------------------

bool WordSeekBoard::isSolved() const {
    // A page change between its fade-out and its fade-in is idle for a tick, with every letter
    // invisible: the puzzle is not solved until the change has run to its end.
    return foundCount >= static_cast<int>(words.size()) &&
           (!drawer || (drawer->isIdle() && drawer->pageChangeState() == 0)) &&
           (!pictures || pictures->isIdle());
}

void WordSeekBoard::Update() {
    C2MinigameBoard::Update();
    if (!isPlayable()) return;
    // The page turns only when its words are found, the drawer has finished its running letter
    // effects, and another page follows. With 3 pages the last turn starts from currentPage 1,
    // because 2 is no longer below 3 - 1.
    if (field && drawer && field->allFoundUpToPage(foundCount) && drawer->isIdle() &&
        field->currentPage < field->pages - 1)
        drawer->advancePageChange();
    // Pictures go on fading while the board's own tutorial runs, unlike the letters, which stand
    // still until it is over.
    if (pictures) pictures->update(Kit::kTickSeconds);
    if (!ownTutorialRuns()) {
        if (drawer) drawer->update(Kit::kTickSeconds);
        if (isSolved()) {
            // End pictures come before the clue: completing the level leads to finishLevel, which
            // starts them. The clue is tried only when there are no pictures to show.
            if (endPictures && endPictures->pictureCount() > 0) {
                levelCompleted();
            } else if (phase != "end") {
                // The phase is changed before the clue is asked for, so later solved ticks do not
                // ask again. A result other than 0 completes the level at once; otherwise that is
                // left to onClueClosed.
                phase = "end";
                if (showClue() != 0) levelCompleted();
            }
        } else {
            if (willParticles) willParticles->update(Kit::kTickSeconds);
            runReminder();
        }
        if (endPictures) endPictures->update(Kit::kTickSeconds);
    }
    if (letterParticles) letterParticles->update(Kit::kTickSeconds);
}

void WordSeekBoard::runReminder() {
    // A failed condition only holds the countdown: reminderTicks keeps its value and goes on from
    // there when play resumes. From the second found word on, the reminder no longer counts.
    if (!canInteract() || !mTutorial || mTutorial->sequenceCount() <= 0 || !reminderArmed ||
        reminderTicks <= 0 || foundCount >= 2)
        return;
    if (const CellPhone* phone = cellPhone(); phone != nullptr && phone->callState() == 1) return;
    // The help never comes up under a held button: its shade would cut into the drag under way.
    // Its last tick waits for the release.
    if (reminderTicks == 1 && mWidgetManager != nullptr && mWidgetManager->GetDownButtons() != 0) return;
    // One step per tick: the starting 500 reaches 0 after 500 counted ticks, and disarming here
    // makes the help come up once for that countdown.
    if (--reminderTicks == 0) {
        reminderArmed = false;
        BaseApp* app = gameApp();
        showHelp("wordseek", app == nullptr || app->returnLevel.empty());
    }
}

// --- drawing -----------------------------------------------------------------------------------

void WordSeekBoard::drawBoard(Kit::Graphics* g) {
    if (background) g->DrawImage(background.get(), backgroundOffset.mX, backgroundOffset.mY);
    // A start cell of -1, -1 means that nothing is selected, so no box is drawn between a release
    // and the next press.
    if (selection && selectionMask && (selection->startColumn != -1 || selection->startRow != -1)) {
        // The box is clipped to the screen: a field near an edge must not draw outside it.
        const Kit::Rect r = selection->pixelRect();
        // Colorizing is a state of the drawing context; it is switched off again right after the
        // box, or the images drawn next would take the selection's tint.
        g->SetColorizeImages(true);
        g->SetColor(selectionColor);
        selectionMask->draw(g, r.mX, r.mY, r.mWidth, r.mHeight);
        g->SetColorizeImages(false);
    }
    if (drawer) drawer->draw(g);
    if (pictures) pictures->draw(g);
    if (pageText && field) {
        char text[32];
        // Pages are shown from 1: currentPage 0 of 3 gives "1/3". The precision is zero, so a
        // value of 0 would print as a blank instead of a digit.
        std::snprintf(text, sizeof text, "%1.d/%1.d", field->currentPage + 1, field->pages);
        pageLine = text;
        pageText->setText(pageLine);
        pageText->draw(g);
    }
    // The sparks pause while letters fade or flash and appear again once the drawer is idle.
    if (drawer && drawer->isIdle() && letterParticles) letterParticles->draw(g);
    if (endPictures) endPictures->draw(g);
    drawBoardOverlay(g);
    if (!ownTutorialRuns() && !isSolved() && willParticles) willParticles->draw(g);
}

// --- hint and skip -----------------------------------------------------------------------------

void WordSeekBoard::useHint(const std::string& name) {
    // The base's completion-started and failed flags say the level is over: no hint then.
    if (isSolved() || mCompletionStarted || mFailed || !field || !selection) return;
    const Kit::Rect cells = field->firstUnfoundCells();
    // An empty rectangle means there is no word to point at; returning here also skips the base's
    // handling of a used hint.
    if (cells.mWidth == 0 && cells.mHeight == 0) return;
    // A temporary selection does the conversion from cells to pixels, leaving the player's own
    // selection untouched. Its end cell is inclusive: a word from column 2 with width 5 ends at 2
    // + 5 - 1 = 6.
    WordSeekSelection spot(*field);
    spot.startColumn = cells.mX;
    spot.startRow = cells.mY;
    spot.endColumn = cells.mX + cells.mWidth - 1;
    spot.endRow = cells.mY + cells.mHeight - 1;
    if (GeneralHint* hint = getGeneralHint()) {
        // The offsets and the rectangle are written before show, which works from them.
        hint->spotOffsetX = 1;
        hint->spotOffsetY = 1;
        hint->rects = {spot.pixelRect()};
        hint->show();
    }
    // A player who has used a hint needs no reminder, so runReminder stops counting from here.
    reminderArmed = false;
    C2MinigameBoard::useHint(name);
}

void WordSeekBoard::skipPuzzle() {
    for (const WordEntry& entry : words) {
        // Words already found are passed over, so they are not counted twice and their pictures do
        // not fade again. Calling this a second time would add nothing.
        if (std::find(foundWords.begin(), foundWords.end(), entry) != foundWords.end()) continue;
        foundWords.push_back(entry);
        if (field) field->markFound(entry.word);
        resetHelpReminder();
        // Raised together with foundWords and the field's mark, as in wordFound; after the loop
        // the count equals the number of words and the solved test only waits for the effects.
        foundCount += 1;
        if (pictures) pictures->showFound(wideToUtf8(entry.word));
    }
    // The tutorial word's frame waits for a first find that no longer comes.
    if (tutorial && !tutorial->isRunning()) tutorial->holder().hideTips(nullptr);
    boards::playSound("skip_puzzle");
    if (skipButton() != nullptr) {
        setInterfaceFlags(2, false);
        enableSkipButton(false, 0.0f, 0.0f);
    }
    // The puzzle is over for the player, so the hint and help buttons are closed along with the
    // skip button.
    if (HintButton* hint = findButtonById(kButtonHint)) hint->SetDisabled(true);
    if (TbButton* help = interfaceHelpButton()) help->SetDisabled(true);
}

// --- input -------------------------------------------------------------------------------------

void WordSeekBoard::showCursorNamed(const std::string& name) {
    BaseApp* app = gameApp();
    if (app == nullptr) return;
    int id = 0;
    // An empty name leaves the id at 0, and a negative answer from idOf is raised to 0, so an
    // unknown cursor name ends up as the same cursor as no name.
    if (Cursors::CursorContainer* cursors = Cursors::getAppCursorContainer(*app);
        cursors != nullptr && !name.empty())
        id = std::max(cursors->idOf(name), 0);
    app->SetCursor(id);
}

void WordSeekBoard::MouseLeave() {
    showCursorNamed(std::string());
}

void WordSeekBoard::MouseMove(int x, int y) {
    mIdleCounter = kIdleTicks;
    if (MinigameInterfaceHint* hint = minigameHint()) hint->mouseMove(x, y);
    // Either tutorial counts here, the board's own or the story file's: under both the text cursor
    // is withheld even over the letters.
    const bool tutorialRuns = ownTutorialRuns() || (mTutorial && mTutorial->isRunning());
    bool overLetters = false;
    if (!tutorialRuns && !isSolved() && drawer) {
        const Kit::Rect bounds = drawer->fieldBounds();
        // The left and top edges belong to the field, the right and bottom ones do not. The sums
        // are formed in 64 bits so that a large position plus size cannot overflow an int.
        overLetters = x >= bounds.mX && y >= bounds.mY &&
                      x < static_cast<long long>(bounds.mX) + bounds.mWidth &&
                      y < static_cast<long long>(bounds.mY) + bounds.mHeight;
    }
    showCursorNamed(overLetters ? cursorName : std::string());
}

void WordSeekBoard::MouseDown(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseDown(x, y, signedClickCount);
    // A press that clickTest reports as taken goes no further and leaves the selection as it was.
    if (clickTest(x, y)) return;
    if (signedClickCount <= 0 || signedClickCount == 3) return;
    // Once the end pictures are running, a press anywhere moves on to the next one instead of
    // selecting letters.
    if (endPictures && endPictures->currentIndex() >= 0) {
        endPictures->next();
        return;
    }
    if (!selection || !field) return;
    const Kit::Rect& area = field->area;
    const long long right = static_cast<long long>(area.mX) + area.mWidth;
    const long long bottom = static_cast<long long>(area.mY) + area.mHeight;
    if (!locked && x >= area.mX && y >= area.mY && x < right && y < bottom) {
        // A press begins with a selection of one cell, start and end alike; MouseDrag later moves
        // only the end.
        selection->startColumn = selection->endColumn = field->columnAt(x);
        selection->startRow = selection->endRow = field->rowAt(y);
    } else {
        // A press outside the letters, or after the last word was found, clears the start cell, so
        // the drag and release that follow find nothing running.
        selection->startColumn = -1;
        selection->startRow = -1;
    }
}

void WordSeekBoard::MouseDrag(int x, int y) {
    if (locked || !selection || !field || !selection->isRunning()) return;
    const float w = field->cellWidth();
    const float h = field->cellHeight();
    // Distances are measured from the centre of the start cell. With the field at x 100, cells 40
    // wide and start column 2, the centre is 100 + 80 + 20 = 200, so a pointer at 290 gives dx =
    // 90.
    const long long dx = static_cast<long long>(x) -
                         toPixel(w * static_cast<float>(selection->startColumn) + w * 0.5f) - field->area.mX;
    const long long dy = static_cast<long long>(y) -
                         toPixel(h * static_cast<float>(selection->startRow) + h * 0.5f) - field->area.mY;
    // The longer distance chooses the axis and the other coordinate snaps back to the start cell,
    // so a selection is always a straight row or column. With dx = 90 and dy = 30 it runs along
    // the row; equal distances go to the column.
    if (std::llabs(dy) < std::llabs(dx)) {
        selection->endColumn = field->columnAt(x);
        selection->endRow = selection->startRow;
    } else {
        selection->endColumn = selection->startColumn;
        selection->endRow = field->rowAt(y);
    }
}

void WordSeekBoard::MouseUp(int x, int y, int signedClickCount) {
    C2MinigameBoard::MouseUp(x, y, signedClickCount);
    if (signedClickCount <= 0 || signedClickCount == 3) return;
    if (!selection) return;
    if (!locked && selection->isRunning()) {
        const std::wstring forward = selection->letters();
        // A word may be dragged from either end, so the letters are also tried in reverse. When
        // both readings are listed, the one in drag direction wins.
        const std::wstring backward(forward.rbegin(), forward.rend());
        const auto listed = [this](const std::wstring& text) {
            return std::any_of(words.begin(), words.end(),
                               [&](const WordEntry& e) { return e.matches(text); });
        };
        std::wstring text;
        if (listed(forward))
            text = forward;
        else if (listed(backward))
            text = backward;
        // The comparison goes through matches, so a variation of a word that has already been
        // found counts as found too.
        const bool found = std::any_of(foundWords.begin(), foundWords.end(),
                                       [&](const WordEntry& e) { return e.matches(text); });
        // Must run before the selection is cleared below, because wordFound takes the cells to
        // flash from it.
        if (!text.empty() && !found) wordFound(text);
    }
    selection->startColumn = -1;
    selection->startRow = -1;
}

void WordSeekBoard::wordFound(const std::wstring& text) {
    // The text may be the word or one of its variations; the entry it belongs to supplies the full
    // word for the field, the pictures and the count.
    const auto it =
        std::find_if(words.begin(), words.end(), [&](const WordEntry& e) { return e.matches(text); });
    if (it == words.end()) return;
    const WordEntry entry = *it;
    boards::playSound("combination_right");
    foundWords.push_back(entry);
    // Finding any word ends the spotlight, not only finding the one it points at.
    if (GeneralHint* hint = getGeneralHint(); hint != nullptr && hint->isShown()) hint->hide();
    if (field) field->markFound(entry.word);
    resetHelpReminder();
    foundCount += 1;
    if (pictures) pictures->showFound(wideToUtf8(entry.word));
    if (drawer && selection) {
        std::unique_ptr<WordSeekSelection> extended;
        // A shorter variation was dragged, yet the whole word should flash. A copy of the
        // selection is lengthened by the missing letters, which are taken to be the word's tail;
        // the player's selection stays as it is.
        if (text != entry.word && text.size() < entry.word.size()) {
            extended = selection->clone();
            WordSeekSelection& s = *extended;
            // The unit direction of the drag: one part is 1 or -1 and the other 0. A selection of
            // a single cell has length 0, keeps the direction 0, 0 and is not lengthened.
            float ux = static_cast<float>(s.endColumn - s.startColumn);
            float uy = static_cast<float>(s.endRow - s.startRow);
            const float length = std::sqrt(ux * ux + uy * uy);
            if (length > 0) {
                ux /= length;
                uy /= length;
            }
            const float L = static_cast<float>(entry.word.size());
            const float l = static_cast<float>(text.size());
            // Dragged in reading order, so the end moves. For a word of 4 letters matched by 3
            // from column 2 to 4, the end becomes 1 * (4 - 1) + 2 = 5.
            if (s.letters() == text) {
                if (ux == 0)
                    s.endRow = static_cast<int>(uy * (L - 1)) + s.startRow;
                else if (uy == 0)
                    s.endColumn = static_cast<int>(ux * (L - 1)) + s.startColumn;
            } else {
                // Dragged from the tail to the head, so the start moves, away from the end. The
                // same letters taken from column 4 to 2 give -1, turned to 1, and the start
                // becomes 1 * (4 - 3) + 4 = 5.
                ux = -ux;
                uy = -uy;
                if (ux == 0)
                    s.startRow = static_cast<int>(uy * (L - l)) + s.startRow;
                else if (uy == 0)
                    s.startColumn = static_cast<int>(ux * (L - l)) + s.startColumn;
            }
            // If the lengthened copy is not a valid selection, it is dropped and the cells the
            // player dragged flash instead.
            if (!s.isValid()) extended.reset();
        }
        drawer->flashCells(extended ? *extended : *selection, foundHighlightColor, foundEndColor);
    }
    // The first find removes the tip left standing by sequenceFinished and starts the second
    // "Sequence", which has index 2 because of the loading order.
    if (foundCount == 1 && tutorial) {
        tutorial->holder().hideTips(nullptr);
        tutorial->startSequence(2, this, this);
    }
    if (infoTab) infoTab->setWordsLeft(static_cast<int>(words.size()) - foundCount);
    if (field && field->allFoundUpToPage(foundCount)) {
        if (foundCount < static_cast<int>(words.size())) {
            if (infoTab) {
                // currentPage is still the finished page, since Update turns it later. The next
                // page counted from 1 is therefore currentPage + 2: finishing page 0 of 3 shows
                // page 2.
                infoTab->setPages(field->currentPage + 2, field->pages);
                infoTab->setWordsLeft(static_cast<int>(words.size()) - foundCount);
            }
        } else {
            boards::playSound("puzzle_win");
            // Stops new selections at once, while the solved test still waits for the last letters
            // and pictures to settle.
            locked = true;
        }
    }
}

// --- end -----------------------------------------------------------------------------------------

void WordSeekBoard::finishLevel() {
    // Pictures that have not started are started, and their end leads to the end dialog through
    // onPicturesFinished. Without any picture object the dialog opens directly; while pictures are
    // already running nothing happens here.
    if (endPictures && endPictures->currentIndex() < 0)
        endPictures->next();
    else if (!endPictures)
        startEndDialog();
}

// --- the board's own tutorial ------------------------------------------------------------------

void WordSeekBoard::loadTutorial(const XmlNode& element) {
    tutorial = std::make_unique<TutorialSequence>();
    // The loading order fixes the indices used elsewhere: 0 for the first "Sequence", 1 for
    // "InGameplayFrame" and 2 for the second "Sequence".
    tutorial->loadSequence(element.child("Sequence"));
    const XmlNode inGameplay = element.child("InGameplayFrame");
    tutorial->loadSequence(inGameplay);
    tutorialMirrored = inGameplay.getBool("mirrored");
    XmlNode second = element.child("Sequence");
    second.next();
    tutorial->loadSequence(second);
    // Comes last because it needs both the loaded sequences and the mirrored setting.
    pointTutorialAtWord();
}

void WordSeekBoard::pointTutorialAtWord() {
    if (!tutorial || !field) return;
    // The frames point at the tutorial word: its start cell to its end column on its row.
    WordSeekSelection word(*field);
    word.startColumn = field->tutorialColumn;
    word.startRow = field->tutorialRow;
    word.endColumn = field->tutorialEndColumn;
    word.endRow = field->tutorialRow;
    const Kit::Rect r = word.pixelRect();
    // The anchor lies halfway down the word, at its right edge when mirrored. A word at x 100 with
    // width 200 is pointed at from 300 when mirrored and from 100 otherwise.
    const int anchorX = tutorialMirrored ? r.mX + r.mWidth : r.mX;
    const int anchorY = r.mY + r.mHeight / 2;
    tutorial->setFirstFramePoint(1, 0, anchorX, anchorY);
    // The hanging tip stands on the side of the word towards the field's middle, where there is
    // room for it: above a word of the top rows it would be held inside the screen's bounds and
    // pushed down over the word's own row.
    if (const auto& hanging = tutorial->groups(1); !hanging.empty() && !hanging.front()->frames.empty())
        if (ToolTipFrameDesc& frame = *hanging.front()->frames.front(); frame.vertical)
            frame.mirrored = anchorY < field->area.mY + field->area.mHeight / 2;
    // The last group of the first sequence is the one that shows the word, so besides the anchor
    // it also receives the word's rectangle as its spot.
    const int lastGroup = static_cast<int>(tutorial->groups(0).size()) - 1;
    tutorial->setFirstFramePoint(0, lastGroup, anchorX, anchorY);
    tutorial->setGroupSpot(0, lastGroup, r);
}

bool WordSeekBoard::ownTutorialRuns() const {
    return tutorial && tutorial->isRunning();
}

void WordSeekBoard::startGameplay() {
    C2MinigameBoard::startGameplay();
    // The base has already started the gameplay by now; the returns below only leave out the
    // tutorial. With no active profile the tips count as enabled.
    if (!tutorial || helpSuppressed) return;
    BaseApp* app = gameApp();
    const GameProfile* profile = app != nullptr && app->profiles ? app->profiles->getActive() : nullptr;
    if (profile != nullptr && profile->disableTips) return;
    tutorial->startSequence(0, this, this);
}

void WordSeekBoard::sequenceFinished(int index) {
    // Only the opening sequence leaves a tip behind; the end of sequence 2 needs no further step.
    if (!tutorial || index != 0) return;
    // The word's frame stays beside it, without spotlight and without owner, until the first find.
    tutorial->showGroupFirstFrame(0, 1, this, true);
    // It hangs over the letters while the player plays: its frame and arrow take no press, so a
    // drag that starts on a letter under them starts there as on any other letter (a tip without
    // owner would keep the press, and the drag and release after it, to itself).
    if (tutorial->holder().tips().empty()) return;
    const ToolTipRequest& tip = tutorial->holder().tips().back();
    // Either part may be null. The remove flags take the mouse permission away from these two
    // widgets alone.
    for (Kit::Widget* part : {tip.frame, tip.arrow})
        if (part != nullptr) part->mWidgetFlagsMod.mRemoveFlags |= Kit::WIDGETFLAGS_ALLOW_MOUSE;
}

} // namespace GameWordSeek

namespace GameWordSeek {

std::unique_ptr<BoardInterface> createWordSeekBoard(const BoardRequest& request) {
    return createMinigameBoard<WordSeekBoard>(request);
}

} // namespace GameWordSeek
