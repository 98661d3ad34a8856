// The word seek's smaller parts: the information tab's lines, the word pictures' cross-fade, the
// field drawer's page change, flash and particles, and the clue dialog with its fireworks.

#include "minigames/tiles/word_seek/clue_dialog.h"
#include "minigames/tiles/word_seek/word_pictures.h"
#include "minigames/tiles/word_seek/word_seek_field.h"
#include "minigames/tiles/word_seek/word_seek_field_drawer.h"
#include "minigames/tiles/word_seek/word_seek_info_tab.h"
#include "minigames/tiles/word_seek/word_seek_selection.h"

#include "base/mersenne_twister.h"
#include "effects/four_state_button.h"
#include "effects/particle_system.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/widget_manager.h"
#include "game/xml_document.h"
#include "platform/crt_random.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GameWordSeek;

// Both random sources, the platform's and Kit's, are reseeded before each test, so a test draws
// the same numbers whether it runs alone or after others.
class WordSeekPartsTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        platform::SRand(3);
        Kit::SeedRand(3);
    }
};

TEST_F(WordSeekPartsTest, TheInfoTabsLines) {
    WordSeekInfoTab tab;
    tab.load(element(R"(<WordSeekTab font="fonts/Windsor15.txt">
        <Text x="0" y="0" w="100" h="20" color="000000FF" id="wordsLeft"/>
        <Text x="0" y="40" w="100" h="20" color="000000FF" id="wordsLeft"/>
        <Text x="0" y="80" w="100" h="20" color="000000FF" id="other"/></WordSeekTab>)",
                     "WordSeekTab"));
    // Two texts share the id "wordsLeft", so the centre tells which one was picked: y 40 with
    // height 20 gives 50, while the first text would give 10.
    ASSERT_NE(tab.wordsLeftLine(), nullptr);
    // The second "wordsLeft" is the line that changes.
    EXPECT_FLOAT_EQ(tab.wordsLeftLine()->mCenter.y, 50.0f);
    // One and zero have wordings of their own; 2 is the smallest count that still uses the
    // numbered text, which pins the border between the two forms.
    const std::pair<int, const char*> cases[] = {
        {5, "Words to find: 5"}, {2, "Words to find: 2"}, {1, "One word left!"}, {0, "All words found!"}};
    for (const auto& [left, text] : cases) {
        tab.setWordsLeft(left);
        EXPECT_EQ(tab.wordsLeftLine()->getText(), text);
    }
    // No "pages" text: setPages changes nothing.
    EXPECT_EQ(tab.pagesLine(), nullptr);
    tab.setPages(1, 2);
    EXPECT_EQ(tab.pagesLine(), nullptr);
}

TEST_F(WordSeekPartsTest, AFoundPictureCrossFadesWithinOneSecond) {
    WordPictures pictures;
    const XmlNode word =
        element(R"(<Word><hidden_pic path="minigames/wordseek/word_0_hidden.png" x="10" y="20"/>
        <found_pic path="minigames/wordseek/word_0_found.png" x="10" y="20"/></Word>)",
                "Word");
    // The last two arguments shift both pictures: x 10 + 5 = 15 and y 20 + 7 = 27, as checked
    // below.
    pictures.add("SUN", word.child("hidden_pic"), word.child("found_pic"), 5, 7);
    ASSERT_NE(pictures.found("SUN"), nullptr);
    EXPECT_EQ(pictures.found("SUN")->mColor.mAlpha, 0);
    EXPECT_FLOAT_EQ(pictures.hidden("SUN")->mLeftTop.x, 15.0f);
    EXPECT_FLOAT_EQ(pictures.hidden("SUN")->mLeftTop.y, 27.0f);
    // Adding a word starts no fade, so the pictures stay idle until showFound is called.
    EXPECT_TRUE(pictures.isIdle());
    pictures.showFound("SUN");
    // Fifty steps of 0.01 s reach 0.5 s, halfway through the fade. The 52 steps further down end
    // at 1.02 s, a little past the full second so that float rounding in the summed steps cannot
    // leave the fade unfinished.
    for (int i = 0; i < 50; ++i)
        pictures.update(0.01f);
    EXPECT_FALSE(pictures.isIdle());
    for (int i = 0; i < 52; ++i)
        pictures.update(0.01f);
    EXPECT_TRUE(pictures.isIdle());
    EXPECT_EQ(pictures.hidden("SUN")->mColor.mAlpha, 0);
    EXPECT_EQ(pictures.found("SUN")->mColor.mAlpha, 255);
}

// Supplies the drawer tests with generated fields. The word list stays empty, so every cell holds
// a filler letter from the alphabet. The field works on the fixture's own alphabet and word list,
// which therefore have to outlive it.
class DrawerTest : public WordSeekPartsTest {
protected:
    std::unique_ptr<WordSeekField> field(int columns, int rows, int pages) {
        auto made =
            std::make_unique<WordSeekField>(columns, rows, pages, Kit::Rect(0, 0, columns * 30, rows * 30),
                                            "fonts/Windsor16.txt", alphabet, words);
        // The letters exist only after generate(), and a drawer built on a field without them has
        // no cells, so this has to come before the drawer is constructed.
        made->generate();
        return made;
    }
    std::wstring alphabet = L"abc";
    std::vector<WordEntry> words;
};

// Letters start to fade one after another, charBlendDelay apart, and each takes blendTime. In a
// field of 100 letters the last has index 99, so it starts at 99 × 0.01 = 0.99 s and ends 0.5 s
// later. State 1 is the fade out, 2 the fade in and 0 means no change is running.
TEST_F(DrawerTest, APageChangeFadesLetterByLetterAndNeverPassesTheLastPage) {
    auto f = field(10, 10, 2);
    WordSeekFieldDrawer drawer(*f);
    drawer.blendTime = 0.5f;
    drawer.charBlendDelay = 0.01f;
    EXPECT_EQ(drawer.cellCount(), 100);
    drawer.advancePageChange();
    EXPECT_EQ(drawer.pageChangeState(), 1);
    graphic::Graphic* last = drawer.letter(0, 9, 9);
    // The last letter fades from 0.99 s to 1.49 s.
    for (int i = 0; i < 98; ++i)
        drawer.update(0.01f);
    // At 0.98 s the last letter's turn has not come, so it is still fully opaque.
    EXPECT_EQ(last->mColor.mAlpha, 255);
    for (int i = 0; i < 27; ++i)
        drawer.update(0.01f);
    // At 1.25 s the last letter is about half way through: (1.25 - 0.99) / 0.5 = 0.52.
    EXPECT_GT(last->mColor.mAlpha, 0);
    EXPECT_LT(last->mColor.mAlpha, 255);
    for (int i = 0; i < 22; ++i)
        drawer.update(0.01f);
    EXPECT_EQ(f->currentPage, 0) << "the last letter still fades at 1.47 s";
    for (int i = 0; i < 6; ++i)
        drawer.update(0.01f);
    EXPECT_EQ(f->currentPage, 1) << "the next page begins once the last letter is out";
    EXPECT_EQ(drawer.pageChangeState(), 2);
    // The new page has to start transparent, or its letters would flash up before their own turn
    // to fade in.
    EXPECT_EQ(drawer.letter(1, 9, 9)->mColor.mAlpha, 0);
    // Two seconds cover the whole fade in, which takes 1.49 s like the fade out.
    for (int i = 0; i < 200; ++i)
        drawer.update(0.01f);
    EXPECT_EQ(drawer.pageChangeState(), 0);
    EXPECT_EQ(drawer.letter(1, 9, 9)->mColor.mAlpha, 255);
    // Started on the last page: out and back in on the same page.
    drawer.advancePageChange();
    // Four seconds cover both halves, 2 × 1.49 = 2.98 s.
    for (int i = 0; i < 400; ++i)
        drawer.update(0.01f);
    EXPECT_EQ(f->currentPage, 1);
    EXPECT_EQ(drawer.pageChangeState(), 0);
    EXPECT_EQ(drawer.letter(1, 0, 0)->mColor.mAlpha, 255);
}

TEST_F(DrawerTest, ASecondFlashStartsFromTheCurrentColour) {
    // The two flashes cross in one cell: the first covers columns 0 to 2 of row 0, the second
    // column 1 of rows 0 to 2, so they share only column 1, row 0.
    auto f = field(6, 4, 1);
    WordSeekFieldDrawer drawer(*f);
    WordSeekSelection s(*f);
    s.startColumn = 0;
    s.startRow = 0;
    s.endColumn = 2;
    s.endRow = 0;
    const Kit::Color red(255, 0, 0, 255);
    const Kit::Color grey(100, 100, 100, 255);
    drawer.flashCells(s, red, grey);
    for (int i = 0; i < 30; ++i)
        drawer.update(0.01f);
    graphic::Graphic* cell = drawer.letter(0, 1, 0);
    // Copied by value, since the letter's own colour goes on changing; it is compared again right
    // after the second flash starts.
    const Kit::Color midway = cell->mColor;
    EXPECT_GT(midway.mRed, 0);
    EXPECT_FALSE(drawer.isIdle());
    s.startColumn = 1;
    s.endColumn = 1;
    s.endRow = 2;
    drawer.flashCells(s, Kit::Color(0, 0, 255, 255), grey);
    // If the first flash's effectors stayed in place beside the new ones, both sets would drive
    // the same colour and the count would be higher.
    ASSERT_EQ(cell->mEffectors.size(), 2u) << "the effectors are replaced";
    // No update has run since the copy was taken, so any difference here would be a visible jump
    // in colour.
    EXPECT_EQ(cell->mColor.mRed, midway.mRed);
    for (int i = 0; i < 110; ++i)
        drawer.update(0.01f);
    EXPECT_TRUE(drawer.isIdle());
    EXPECT_EQ(cell->mColor, grey);
    // This cell belongs to the first flash only. It still reaches the end colour, so the second
    // flash leaves cells outside its selection to finish undisturbed.
    EXPECT_EQ(drawer.letter(0, 0, 0)->mColor, grey);
}

TEST_F(DrawerTest, WithoutLettersTheDrawerIsIdleAndEmpty) {
    // Built directly instead of through field(), because that helper calls generate() and this
    // test needs a field without letters.
    WordSeekField empty(5, 5, 1, Kit::Rect(0, 0, 100, 100), "fonts/Windsor16.txt", alphabet, words);
    WordSeekFieldDrawer drawer(empty);
    EXPECT_TRUE(drawer.isIdle());
    EXPECT_EQ(drawer.cellCount(), 0);
    EXPECT_EQ(drawer.fieldBounds(), Kit::Rect(0, 0, 0, 0));
    // A page change with no letters has no last letter to wait for; starting and updating it must
    // still work.
    drawer.advancePageChange();
    drawer.update(0.01f);
    LetterParticles none("ps/sparkle.ps", drawer);
    EXPECT_EQ(none.size(), 0u);
}

// Every glint sits on a letter: system e / 3 of cellCount / 3 on every tenth letter e, and no
// other system is made (one left where its file puts it glowed in the screen's top-left corner).
TEST_F(DrawerTest, LetterParticlesSitOnlyOnLetters) {
    // The letters list holds the indexes that should carry a system. For 10 x 8 there are 80
    // letters and 80 / 3 = 26 systems asked for; letters 0, 10, 20 up to 70 use systems 0, 3, 6,
    // 10, 13, 16, 20 and 23, which makes eight.
    const struct {
        int columns, rows;
        std::vector<int> letters;
    } cases[] = {
        // The sample's field: 26 systems asked for, 8 placed.
        {10, 8, {0, 10, 20, 30, 40, 50, 60, 70}},
        // 31 letters: ten systems; letter 30 would ask for system 10, which is not there.
        {31, 1, {0, 10, 20}},
        // Fewer than ten letters: the first one only.
        {3, 2, {0}},
        // Too few letters for one system.
        {2, 1, {}},
    };
    for (const auto& c : cases) {
        // The field starts at (110, 110), away from the screen's corner, so a system that was
        // never moved onto its letter fails the position checks.
        WordSeekField f(c.columns, c.rows, 1, Kit::Rect(110, 110, c.columns * 30, c.rows * 30),
                        "fonts/Windsor16.txt", alphabet, words);
        f.generate();
        WordSeekFieldDrawer drawer(f);
        LetterParticles sparks("ps/sparkle.ps", drawer);
        ASSERT_EQ(sparks.size(), c.letters.size()) << c.columns << " x " << c.rows;
        for (std::size_t i = 0; i < c.letters.size(); ++i) {
            const int e = c.letters[i];
            // Letters are numbered row by row: with 10 columns, letter 30 is column 0 of row 3.
            // The index i counts placed systems only, so it is not e / 3.
            const graphic::Graphic* letter = drawer.letter(0, e % c.columns, e / c.columns);
            ASSERT_NE(letter, nullptr);
            ASSERT_NE(sparks.system(i)->getSystem(), nullptr);
            EXPECT_FLOAT_EQ(sparks.system(i)->getSystem()->getX(),
                            letter->mLeftTop.x + letter->mOffset.x - 3.0f)
                << "letter " << e;
            EXPECT_FLOAT_EQ(sparks.system(i)->getSystem()->getY(),
                            letter->mLeftTop.y + letter->mOffset.y + 10.0f)
                << "letter " << e;
        }
        // Also runs for the 2 x 1 field, where there is no system to update.
        sparks.update(0.01f);
    }
}

// With random_time 0 every gap is exactly 0.5 s, which makes the launches countable. The first
// comes with the first update, without waiting for a gap.
TEST_F(WordSeekPartsTest, FireworksLaunchOnTimeWithinTheirLimit) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Particles random_time="0" constant_time="0.5" max="3">
        <particle path="ps/sparkle.ps" autostop="5"/></Particles>)",
                                 "f.xml"));
    Fireworks fireworks(doc.child("Particles"));
    fireworks.update(0.01f);
    EXPECT_EQ(fireworks.launchCount(), 1);
    for (int i = 0; i < 48; ++i)
        fireworks.update(0.01f);
    // 49 steps make 0.49 s, just short of the first gap; the next step of 0.02 s crosses it.
    EXPECT_EQ(fireworks.launchCount(), 1);
    fireworks.update(0.02f);
    EXPECT_EQ(fireworks.launchCount(), 2);
    // One large step launches every burst that is due, at most "max" at once.
    fireworks.update(2.0f);
    // The clock goes from 0.51 s to 2.51 s, so four more gaps of 0.5 s end within the one step: 2
    // + 4 = 6. The count is of all launches so far and is not held down by "max".
    EXPECT_EQ(fireworks.launchCount(), 6);
    EXPECT_LE(fireworks.runningCount(), 3u);
    // Nothing is compared here; the loop only requires that each index below runningCount can be
    // read.
    for (std::size_t i = 0; i < fireworks.runningCount(); ++i)
        (void)fireworks.runningBurst(i);

    // Gaps of nothing: one launch per update, never an endless loop.
    XmlDocument zero;
    ASSERT_TRUE(zero.loadFromText(
        R"(<Particles max="2"><particle path="ps/sparkle.ps" autostop="1"/></Particles>)", "z.xml"));
    Fireworks busy(zero.child("Particles"));
    for (int i = 0; i < 10; ++i)
        busy.update(0.01f);
    // Ten updates give ten launches even though "max" is 2, so the limit does not stop launches
    // from being counted.
    EXPECT_EQ(busy.launchCount(), 10);
}

// The step equals the gap of 0.1 s, so each update stands for one launch and counting updates
// measures the distance between sounds.
TEST_F(WordSeekPartsTest, TheFireworksSoundComesOnceInFourToEightLaunches) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Particles random_time="0" constant_time="0.1" max="1">
        <particle path="ps/sparkle.ps" autostop="0.1"/></Particles>)",
                                 "f.xml"));
    Fireworks fireworks(doc.child("Particles"));
    (void)mApp->takeSounds();
    int sinceLast = 0;
    int sounds = 0;
    for (int i = 0; i < 200; ++i) {
        fireworks.update(0.1f);
        ++sinceLast;
        bool fired = false;
        for (const std::string& call : mApp->takeSounds())
            fired = fired || call == "play fireworks";
        if (fired) {
            EXPECT_GE(sinceLast, 4);
            EXPECT_LE(sinceLast, 8);
            sinceLast = 0;
            ++sounds;
        }
    }
    // At most eight launches apart, 200 launches give at least 200 / 8 = 25 sounds; the bound of
    // 20 leaves some room. It also catches a run with no sound at all, which the checks inside the
    // loop would let pass.
    EXPECT_GT(sounds, 20);
}

// Records, from inside the callback, whether the dialog still belongs to a widget manager. The
// flag starts as true, so a callback that never comes cannot pass for a dialog that has left.
class ClosingOwner : public ClueDialogCloseHandler {
public:
    void onClueDialogClosed() override {
        ++closed;
        stillManaged = dialog != nullptr && dialog->mWidgetManager != nullptr;
    }
    ClueDialog* dialog = nullptr;
    int closed = 0;
    bool stillManaged = true;
};

TEST_F(WordSeekPartsTest, TheClueDialogSlidesAndTellsItsOwnerOnceAfterLeaving) {
    ClosingOwner owner;
    ClueDialog dialog(mApp.get(), "interface/clues.xml", "interface/clues/sample_clue.png",
                      "TB_WORDSEEK_CLUE", &owner);
    // Set afterwards because each needs the other: the dialog takes its owner in the constructor.
    // The owner is declared first and so outlives the dialog.
    owner.dialog = &dialog;
    ASSERT_NE(dialog.button(), nullptr);
    ASSERT_NE(dialog.fireworksOf(), nullptr);
    dialog.setPanelPosition(242, 100);
    (void)mApp->takeSounds();
    dialog.showIn(mApp->GetWidgetManager());
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "play clue_found"), sounds.end());
    // During the slide-in the panel and the button follow the slide offset.
    dialog.Update();
    const Kit::Point offset = dialog.slideOffset();
    EXPECT_EQ(dialog.panelOrigin(), Kit::Point(242 + offset.mX, 100 + offset.mY));
    // The button lies 200 to the right of the panel's origin and has to carry the same slide
    // offset, or it would come loose from the panel while it moves.
    EXPECT_EQ(dialog.button()->mX, 242 + offset.mX + 200);
    // A press during the slide-in starts the slide-out.
    EXPECT_TRUE(dialog.isAppearing());
    dialog.ButtonDepress(0);
    EXPECT_TRUE(dialog.isDisappearing());
    // Stops at the first callback; the cap of 300 updates turns a slide-out that never ends into a
    // failed check instead of a hang.
    for (int i = 0; i < 300 && owner.closed == 0; ++i)
        dialog.Update();
    EXPECT_EQ(owner.closed, 1);
    EXPECT_FALSE(owner.stillManaged);
    EXPECT_EQ(dialog.button()->mWidgetManager, nullptr);
    // A further update after closing must not tell the owner a second time.
    dialog.Update();
    EXPECT_EQ(owner.closed, 1);
}

} // namespace
