/*
 * Feeds dialog scripts to story::Texts, from text in memory and from files, and checks what comes
 * out: the dialogs found by name, the speaker, text and tag values of their lines, and the log
 * lines that odd input causes. A script is a name line followed by spoken lines up to a blank
 * line; a spoken line is a speaker, tags in brackets, a colon and the text. The early tests fix
 * the tag rules on small scripts, and the later ones turn to missing files, very long lines and
 * damaged bytes. Log checks need the capture object to be alive before the load that is to be
 * observed.
 */
#include "game/story_texts.h"

#include "base/string_utils.h"

#include "tests/base/data_log_capture.h"
#include "tests/game/test_files.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Builds the long tag runs below. The size is known beforehand, so the string is reserved once:
// 200,000 copies of "[1]" take 600,000 bytes without growing step by step.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Looks a dialog up and turns a missing one into a test failure that shows its name. EXPECT is
// used because ASSERT returns without a value and so does not compile in a function that returns
// one. The caller then gets an empty list, so it has to assert the size before it indexes a line.
const std::vector<story::DialogLine>& dialog(const story::Texts& texts, const std::string& name) {
    // Static because a reference to it is returned; a local vector would be gone by the time the
    // caller reads it.
    static const std::vector<story::DialogLine> none;
    const std::vector<story::DialogLine>* lines = texts.findDialog(name);
    EXPECT_NE(lines, nullptr) << name;
    return lines != nullptr ? *lines : none;
}

TEST(StoryTexts, ReadsDialogsWithTagsAndComments) {
    story::Texts texts;
    texts.load(fixturePath("dialogs.txt"));
    EXPECT_EQ(texts.dialogCount(), 2u);

    // The byte-order mark is not part of the first name; the second "Intro" starts over.
    const auto& intro = dialog(texts, "Intro");
    ASSERT_EQ(intro.size(), 1u);
    EXPECT_EQ(intro[0].getSpeaker(), L"Anna");
    EXPECT_EQ(intro[0].getText(), " Second take replaces the first.");

    const auto& swap = dialog(texts, " Swap\t");
    ASSERT_EQ(swap.size(), 7u);

    const story::DialogLine& anna = swap[0];
    EXPECT_TRUE(anna.mSwapNext.mSet);
    // The pieces after the tag's name are taken in order: first name, value, second name.
    EXPECT_EQ(anna.mSwapNext.mFirstName, "Anna_happy");
    EXPECT_FLOAT_EQ(anna.mSwapNext.mValue, 0.5f);
    EXPECT_EQ(anna.mSwapNext.mSecondName, "Bob_sad");
    EXPECT_EQ(anna.mMirrorV, 0);
    EXPECT_EQ(anna.mMirrorH, -1);
    // The swap-next tag holds commas, so it is the position tag as well.
    EXPECT_EQ(anna.mPosX, 0);
    // The pieces read as numbers are words, for which atoi gives 0. That differs from the -1 of a
    // line without a position tag.
    EXPECT_EQ(anna.mPosY, 0);

    const story::DialogLine& bob = swap[1];
    EXPECT_TRUE(bob.mSwapNext.mSet);
    EXPECT_EQ(bob.mSwapNext.mFirstName, "A");
    EXPECT_FLOAT_EQ(bob.mSwapNext.mValue, 1.0f);
    // The second name may be empty; the tag still counts as set.
    EXPECT_EQ(bob.mSwapNext.mSecondName, "");
    EXPECT_EQ(bob.getText(), "");

    EXPECT_EQ(swap[2].mVoice, "");
    // The stored voice is a path: the folder prefix is put before the name given in the tag.
    EXPECT_EQ(swap[3].mVoice, "sounds\\dialogs\\short.ogg");

    const story::DialogLine& eve = swap[4];
    EXPECT_EQ(eve.mUserText, L"");
    // The text starts after the first colon of the line even when that colon stands between
    // brackets, so the rest of the cut tag shows up as spoken text.
    EXPECT_EQ(eve.getText(), "b]: The colon inside a tag ends the tags.");

    const story::DialogLine& noColon = swap[5];
    // Without a colon or a bracket to stop it earlier, the speaker runs up to the first tag and
    // keeps its trailing blank. The tags are read all the same, and the text is empty.
    EXPECT_EQ(noColon.mSpeaker, L"No colon here ");
    EXPECT_EQ(noColon.getText(), "");
    EXPECT_TRUE(noColon.mSolo);

    EXPECT_EQ(swap[6].mSpeaker, L"Zo\u00EB");
    EXPECT_EQ(swap[6].mNumber, 7);
    // The speaker is held as wide text while getText gives UTF-8, so the accented letter is two
    // bytes here.
    EXPECT_EQ(swap[6].getText(), " Caf\xC3\xA9");

    // Dialog names are matched with their case: "Swap" exists, "swap" does not.
    EXPECT_EQ(texts.findDialog("swap"), nullptr);
    EXPECT_EQ(texts.findDialog("Missing"), nullptr);
}

TEST(StoryTexts, TagRules) {
    story::Texts texts;
    // One script with a line for each group of rules. Lee's swap value is a 1 followed by sixty
    // zeros, far past what a float can hold, so it has to be limited before it is stored.
    texts.loadFromText("D\n"
                       "Bob[yesno][solo]: Ready?\n"
                       "Anna[next][mirror_h][snd,\"intro_01.ogg\"]: Hello\n"
                       "Guide[120,40][usr,Guide][next]: This way.\n"
                       "Kim[0][x][12abc][yesno][snd,\"a\"][no_mirror_h][mirror_h]:x\n"
                       "Lee[swapnext,A,1" +
                       std::string(60, '0') + "]:\n");
    const auto& lines = dialog(texts, "D");
    ASSERT_EQ(lines.size(), 5u);

    const story::DialogLine& bob = lines[0];
    EXPECT_EQ(bob.mSpeaker, L"Bob");
    EXPECT_EQ(bob.getText(), " Ready?");
    EXPECT_EQ(bob.getKind(), "yesno");
    EXPECT_TRUE(bob.mSolo);
    // -1 is the value of a position, number or mirror setting that no tag has set, which keeps it
    // apart from a 0 that was read from a tag.
    EXPECT_EQ(bob.mPosX, -1);
    EXPECT_EQ(bob.mPosY, -1);
    EXPECT_EQ(bob.mNumber, -1);
    EXPECT_EQ(bob.mMirrorV, -1);
    EXPECT_EQ(bob.mMirrorH, -1);
    EXPECT_EQ(bob.mVoice, "");
    EXPECT_FALSE(bob.mSwapNext.mSet);

    const story::DialogLine& anna = lines[1];
    EXPECT_EQ(anna.getKind(), "next");
    // The mirror settings have three states: -1 unset, 1 from "mirror_h", 0 from "no_mirror_h".
    EXPECT_EQ(anna.mMirrorH, 1);
    EXPECT_EQ(anna.mVoice, "sounds\\dialogs\\intro_01.ogg");

    const story::DialogLine& guide = lines[2];
    EXPECT_EQ(guide.mPosX, 120);
    EXPECT_EQ(guide.mPosY, 40);
    // The position tag also supplies the number, because atoi stops at the comma: "120,40" reads
    // as 120.
    EXPECT_EQ(guide.mNumber, 120);
    EXPECT_EQ(guide.mUserText, L"Guide");
    EXPECT_EQ(guide.getKind(), "next");

    const story::DialogLine& kim = lines[3];
    // "[0]" and "[x]" both come to 0 and do not settle the number; "12abc" is the first tag that
    // gives another value, and atoi takes its leading 12.
    EXPECT_EQ(kim.mNumber, 12);
    EXPECT_EQ(kim.getKind(), "yesno");
    // Quotes are removed only from names longer than three characters.
    EXPECT_EQ(kim.mVoice, "sounds\\dialogs\\\"a\"");
    // Both mirror tags are on this line, "no_mirror_h" first, and the result is 0: the later
    // "mirror_h" does not switch it back on.
    EXPECT_EQ(kim.mMirrorH, 0);
    EXPECT_EQ(kim.getText(), "x");

    // A swap value beyond the data range is clamped.
    EXPECT_EQ(lines[4].mSwapNext.mValue, static_cast<float>(Kit::kMaxDataReal));

    // A position tag without two numbers reads what atoi makes of it (with a log line). Tags
    // left open, or past the first 64, are not read.
    texts.loadFromText("E\n"
                       "Guide[nan,inf][next]: a\n"
                       "Guide[snd,'a.ogg'][350,250]: b\n"
                       "Guide[yesno[350,250:c\n"
                       "Guide" +
                       repeated("[solo]", 64) + "[next]: d\n");
    const auto& refused = dialog(texts, "E");
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused[0].mPosX, 0);
    EXPECT_EQ(refused[0].mPosY, 0);
    EXPECT_EQ(refused[0].getKind(), "next");
    // The first tag with a comma is the position tag, here the voice. It reads as 0, and the real
    // pair "350,250" after it is not used.
    EXPECT_EQ(refused[1].mPosX, 0);
    EXPECT_EQ(refused[1].mVoice, "sounds\\dialogs\\a.ogg");
    // Neither bracket on this line is closed, so kind and position stay unset, yet the colon still
    // splits off the text.
    EXPECT_EQ(refused[2].getKind(), "");
    EXPECT_EQ(refused[2].mPosX, -1);
    EXPECT_EQ(refused[2].getText(), "c");
    EXPECT_TRUE(refused[3].mSolo);
    // The 64 "solo" tags use up the limit; "next" would be the 65th and leaves no trace in the
    // kind.
    EXPECT_EQ(refused[3].getKind(), "");
}

TEST(StoryTexts, QuotedVoiceAndSwapNames) {
    // One spoken line and the three names expected from it. The names a line does not set are
    // expected empty, so a voice tag must not leak into the swap names, nor the reverse.
    struct Case {
        const char* line;
        const char* voice;
        const char* particles;
        const char* sound;
    };
    const Case cases[] = {
        {"A[snd,'hello.ogg']:x", "sounds\\dialogs\\hello.ogg", "", ""},
        {"A[snd,\"hello.ogg\"]:x", "sounds\\dialogs\\hello.ogg", "", ""},
        {"A[snd,'a']:x", "sounds\\dialogs\\'a'", "", ""},             // three characters: as written
        {"A[snd,'ab.ogg\"]:x", "sounds\\dialogs\\'ab.ogg\"", "", ""}, // not a pair
        {"A[swapnext,'ps/swap.ps',0.5,'swap_snd']:x", "", "ps/swap.ps", "swap_snd"},
        {"A[swapnext,\"ps/swap.ps\",0.5,\"swap_snd\"]:x", "", "ps/swap.ps", "swap_snd"},
        {"A[swapnext,ps/swap.ps,0.5,'a']:x", "", "ps/swap.ps", "'a'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Parses a single line directly, without a dialog around it; the parser takes wide text,
        // hence the conversion.
        const story::DialogLine line = story::DialogLine::parse(Kit::Utf8ToWide(c.line));
        EXPECT_EQ(line.mVoice, c.voice);
        EXPECT_EQ(line.mSwapNext.mFirstName, c.particles);
        EXPECT_EQ(line.mSwapNext.mSecondName, c.sound);
    }
}

TEST(StoryTexts, EmptyLineEndsADialogAndMissingFilesAddNothing) {
    story::Texts texts;
    // The third line holds only a blank and a tab, and that counts as empty.
    texts.loadFromText("A\nx: 1\n \t\ny: 2\nz: 3\n");
    EXPECT_EQ(dialog(texts, "A").size(), 1u);
    // After the blank line "y: 2" is the name of a new dialog.
    EXPECT_EQ(dialog(texts, "y: 2").size(), 1u);

    data_test::DataLogCapture log;
    texts.load("no/such/dialogs.txt");
    // The count is still that of the two dialogs read from memory: a load that fails neither
    // clears nor adds.
    EXPECT_EQ(texts.dialogCount(), 2u);
    EXPECT_TRUE(log.OneLineWith({"story text \"no/such/dialogs.txt\"", "missing"}));
    // Repeated calls give the same shared object.
    EXPECT_EQ(&story::Texts::instance(), &story::Texts::instance());
}

TEST(StoryTexts, LongLinesAndOddInputEndCleanly) {
    const platform_test::TempFolder folder;
    const std::string longText(100000, 'a');
    // After the name come four lines: 5,000 opening brackets closed by a single one, brackets
    // without a colon, closing brackets without an opening one, and bytes that are not valid
    // UTF-8.
    const std::string bytes =
        "Long\nBob[" + std::string(5000, '[') + "]:" + longText + "\n[[[\n]]]:\n\xFF\xFE:\x80\n";
    story::Texts texts;
    texts.load(folder.Write("long.txt", bytes));
    const auto& lines = dialog(texts, "Long");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].getText(), longText);
    EXPECT_EQ(lines[0].mSpeaker, L"Bob");
    // A lone 0x80 byte is no UTF-8 sequence, so it is kept as the replacement character and the
    // line is not dropped.
    EXPECT_EQ(lines[3].mText, L"\uFFFD");
}

// Every file refused, or read with nothing or something odd in it, says so in one log line
// naming the file; a sound file says nothing. A refused file adds nothing.
TEST(StoryTexts, EachRefusedEmptyCutOrOddFileSaysSoInTheLog) {
    const platform_test::TempFolder folder;
    struct Case {
        const char* name;
        // A std::string because the "binary" case contains a NUL. Its length of 10 is given
        // explicitly: seven bytes of script, the NUL at offset 7, then two more.
        std::string bytes;
        std::vector<std::string> pieces; // one per log line; empty: no log line
        // A dialog counts even when it has no lines: "cut after a name" gives 2 although "B" is
        // empty, and "names only" gives 2 along with its two log lines.
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"good", "A\nx: 1\n\nB\ny: 2\n", {}, 2},
        {"empty", "", {"holds no dialog"}, 0},
        {"blanks and comments", "\xEF\xBB\xBF\n  \n# nothing yet\n\t\n", {"holds no dialog"}, 0},
        {"cut after a name", "A\nx: 1\n\nB", {"dialog \"B\" (line 4) has no lines"}, 2},
        {"names only",
         "A\n\nB\n",
         {"holds no dialog", "dialog \"A\" (line 1) has no lines, nor have 1 more"},
         2},
        {"binary",
         std::string("A\nx: 1\n\0\x01\x02", 10),
         {"refused: not a text file (a NUL byte at offset 7)"},
         0},
        {"not UTF-8", "A\nx: caf\xE9\n", {"line 2 is not UTF-8"}, 1},
        {"a sequence cut at the end", "A\nx: \xE2\x82", {"line 2 is not UTF-8"}, 1},
        // A tag's number beyond the data range is held to it; the line names the script.
        {"a number tag beyond the range", "A\nx[99999999999]: 1\n", {"\"99999999999\" of \"dialog tag\""}, 1},
        {"a position tag beyond the range", "A\nx[5,-99999999999]: 1\n", {"\"-99999999999\""}, 1},
        // A swap tag before any position is the position tag too, and not two numbers.
        {"a swap value beyond the range",
         "A\nx[swapnext,A,-99999999999]: 1\n",
         {"\"-99999999999\" of \"swapnext\"", "\"swapnext,A,-99999999999\" of \"dialog position tag\""},
         1},
        {"a swap value that is no number", "A\nx[9,9][swapnext,A,1e4x]: 1\n", {"refused: not a number"}, 1},
        // A number in exponent form is a number: beyond the range it is held, and said so.
        {"a swap value beyond the range in exponent form",
         "A\nx[9,9][swapnext,A,1e30]: 1\n",
         {"\"1e30\" of \"swapnext\" in \"" + folder.Path() +
          "/a swap value beyond the range in exponent form.txt\" out of range: clamped to 16777216"},
         1},
        {"a position that is no number",
         "A\nGuide[nan,inf]: 1\n",
         {"\"nan,inf\" of \"dialog position tag\""},
         1},
        // Numbers, but not the ones atoi reads (1 and 0).
        {"a position in exponent form",
         "A\nGuide[1e3,250]: 1\n",
         {"\"1e3,250\" of \"dialog position tag\""},
         1},
        {"an infinite position", "A\nGuide[inf,250]: 1\n", {"\"inf,250\" of \"dialog position tag\""}, 1},
        {"a voice before the position",
         "A\nGuide[snd,'a.ogg'][350,250]: 1\n",
         {"\"snd,'a.ogg'\" of \"dialog position tag\""},
         1},
        {"an unclosed tag", "A\nGuide[350,250: 1\n", {"tag \"[350,250\" is not closed: left out"}, 1},
        {"unclosed tags", "A\nGuide[next[350,250\n", {"tag \"[next\" is not closed, nor are 1 more"}, 1},
        // One line for the line, not one for each tag.
        {"200,000 tags",
         "A\nGuide" + repeated("[1]", 200000) + ": 1\n",
         {"200000 tags, only the first 64"},
         1},
        {"200,000 unclosed tags", "A\nGuide" + repeated("[1", 200000) + ": 1\n", {"nor are 199999 more"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        story::Texts texts;
        // The file is named after its case, so the path searched for in the log belongs to this
        // case alone.
        const std::string path = folder.Write(std::string(c.name) + ".txt", c.bytes);
        // Made anew for each case, just before the load, so lines of earlier cases are not
        // counted.
        data_test::DataLogCapture log;
        texts.load(path);
        EXPECT_EQ(texts.dialogCount(), c.dialogs);
        std::size_t expectedLines = 0;
        for (const std::string& piece : c.pieces) {
            bool found = false;
            // A piece counts as found only in a line that also contains the path; the two in
            // separate lines are not enough.
            for (const std::string& line : log.Lines())
                found =
                    found || (line.find(piece) != std::string::npos && line.find(path) != std::string::npos);
            EXPECT_TRUE(found) << piece;
            ++expectedLines;
        }
        // Comparing the totals rejects additional lines; for "good" it demands an empty log.
        EXPECT_EQ(log.Lines().size(), expectedLines);
    }
}

} // namespace
