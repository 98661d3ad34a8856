/*
 * Checks the two text tables, Texts and LevelTexts, and resolveText, which picks between them by
 * the prefix of an id. The tables answer an unknown id differently: Texts gives a visible
 * "Undefined text" message, while LevelTexts gives the id back. In both, findText returns the
 * stored text without any of this, or one shared empty string.
 */
#include "game/level_texts.h"
#include "game/resolve_text.h"
#include "game/texts.h"

#include "platform/crt_random.h"
#include "tests/game/test_files.h"

#include <gtest/gtest.h>

#include <set>

namespace {

Texts loadTexts() {
    // The second argument is a function that supplies the player's name when a text needs it.
    return Texts(fixturePath("texts.xml"), [] { return std::string("Ann"); });
}

TEST(Texts, LoadsIdsAndResolvesThePlayerName) {
    const Texts texts = loadTexts();
    EXPECT_EQ(texts.getText("MENU_PLAY"), "Play now");
    // Only the first name token of a text is replaced; the second one stays as written.
    EXPECT_EQ(texts.getText("GREETING"), "Hello, Ann! Bye, %PLAYERNAME%.");
    EXPECT_EQ(*texts.findText("GREETING"), "Hello, %PLAYERNAME%! Bye, %PLAYERNAME%.");
    EXPECT_EQ(texts.getText("UNICODE"), "Caf\xC3\xA9 \xE2\x98\x83");
    EXPECT_EQ(texts.getText("IGNORED"), "Undefined text: IGNORED");
    EXPECT_EQ(texts.getText("menu_play"), "Undefined text: menu_play");
    EXPECT_TRUE(texts.hasText("MENU_PLAY"));
    EXPECT_FALSE(texts.hasText("NOPE"));
    ASSERT_NE(texts.findText("NOPE"), nullptr);
    // Comparing addresses shows that a missing id yields the shared empty string itself, so
    // callers need no null check.
    EXPECT_EQ(texts.findText("NOPE"), &sharedEmptyText());

    // Without a name source the token stays visible instead of vanishing.
    const Texts anonymous(fixturePath("texts.xml"));
    EXPECT_EQ(anonymous.getText("GREETING"), "Hello, %PLAYERNAME%! Bye, %PLAYERNAME%.");
}

TEST(Texts, SetTextReplacesOnlyExistingIds) {
    Texts texts = loadTexts();
    texts.setText("MENU_PLAY", "Start");
    // An unknown id is ignored and creates no entry.
    texts.setText("NEW_ID", "x");
    EXPECT_EQ(texts.getText("MENU_PLAY"), "Start");
    EXPECT_FALSE(texts.hasText("NEW_ID"));
    EXPECT_EQ(texts.getText("NEW_ID"), "Undefined text: NEW_ID");
}

TEST(Texts, IncorrectApplyRepliesKeepEveryTextInFileOrder) {
    const Texts texts = loadTexts();
    // A fixed seed makes the 200 draws the same in each run, so whether all three replies turn up
    // does not depend on luck.
    platform::SRand(7);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(texts.randomIncorrectApplyText());
    EXPECT_EQ(seen, (std::set<std::string>{"That does not fit.", "Nothing happens.", "No, not there."}));

    // The same seed gives the same reply: rand() % count, as the scene expects.
    platform::SRand(1);
    const std::string first = texts.randomIncorrectApplyText();
    // Seeding again rewinds the generator, so the pick below uses the same random number as the
    // reply above. This holds only while the call draws a single number.
    platform::SRand(1);
    const int pick = platform::Rand() % 3;
    // The order has to be that of the file, since the random number is used as an index.
    const char* const replies[] = {"That does not fit.", "Nothing happens.", "No, not there."};
    EXPECT_EQ(first, replies[pick]);
}

TEST(Texts, MissingFilesLeaveEmptyTables) {
    // Keeps what the failed loads print out of the test's output.
    testing::internal::CaptureStdout();
    const Texts texts("no/such/texts.xml");
    const LevelTexts levels("no/such/levels.xml");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(texts.getText("MENU_PLAY"), "Undefined text: MENU_PLAY");
    // With no replies loaded there is nothing to pick from, and the result is empty.
    EXPECT_EQ(texts.randomIncorrectApplyText(), "");
    EXPECT_EQ(levels.getText("CAVE_1"), "CAVE_1");
    EXPECT_EQ(*levels.findText("CAVE_1"), "");
}

TEST(LevelTexts, TextsReplaceLevelNames) {
    const LevelTexts levels(fixturePath("level_texts.xml"));
    EXPECT_EQ(levels.getText("CAVE_1"), "The Cave");
    EXPECT_EQ(levels.getText("HARBOUR"), "Old Harbour");
    EXPECT_EQ(levels.getText("CAVE_1_HINT"), "Look behind the rocks.");
    EXPECT_EQ(levels.getText("NOPE"), "NOPE");
    EXPECT_EQ(levels.findText("NOPE"), &sharedEmptyText());
    EXPECT_EQ(*levels.findText("CAVE_1"), "The Cave");
}

TEST(ResolveText, PrefixesCountOnlyAtTheStart) {
    const Texts texts = loadTexts();
    const LevelTexts levels(fixturePath("level_texts.xml"));
    struct Case {
        const char* id;
        const char* text;
    };
    // ":lvl:" returns the rest of the id as it is, ":loc_lvl:" looks the rest up in the level
    // texts, and anything else is looked up whole in Texts. Prefixes are matched with their case,
    // so ":LVL:Cave" is just an unknown id.
    const Case cases[] = {
        {":lvl:Cave", "Cave"},
        {":lvl:", ""},
        {":loc_lvl:CAVE_1", "The Cave"},
        {":loc_lvl:CAVE_2", "CAVE_2"},
        {"x:lvl:Cave", "Undefined text: x:lvl:Cave"},
        {"MENU_PLAY", "Play now"},
        {"GREETING", "Hello, Ann! Bye, %PLAYERNAME%."},
        {":LVL:Cave", "Undefined text: :LVL:Cave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(resolveText(c.id, texts, levels), c.text);
    }
}

} // namespace
