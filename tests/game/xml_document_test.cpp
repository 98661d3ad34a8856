#include "game/load_abandon.h"
#include "game/xml_document.h"
#include "game/xml_text_guard.h"

#include "tests/base/data_log_capture.h"
#include "tests/game/test_files.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include <filesystem>

namespace {

const char* const kLevels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Level name=\"first\" value=\"1\"/>\n"
                            "<!-- between -->\n"
                            "<level name=\"lower case\"/>\n"
                            "<Other/>\n"
                            "<Level name=\"second\">\n"
                            "    <Item id=\"a\"/><Note/><Item id=\"b\"/>\n"
                            "</Level>\r\n"
                            "<Level name=\"third\"/>\n";

XmlDocument documentFrom(const std::string& text) {
    XmlDocument document;
    EXPECT_TRUE(document.loadFromText(text, "test.xml"));
    return document;
}

TEST(XmlDocument, WalksSeveralTopLevelElementsByExactName) {
    const XmlDocument document = documentFrom(kLevels);
    XmlNode level = document.child("Level");
    ASSERT_TRUE(level.isValid());
    EXPECT_STREQ(level.getString("name"), "first");
    level.next();
    EXPECT_STREQ(level.getString("name"), "second");
    level.next();
    EXPECT_STREQ(level.getString("name"), "third");
    level.next();
    EXPECT_FALSE(level.isValid());
    EXPECT_FALSE(level.exists());
    EXPECT_STREQ(level.getString("name"), "");
    EXPECT_EQ(level.getInt("value"), 0);

    EXPECT_STREQ(document.child("level").getString("name"), "lower case");
    EXPECT_FALSE(document.hasChild("LEVEL"));
    // Attribute names are exact too.
    EXPECT_EQ(document.child("Level").getInt("value"), 1);
    EXPECT_FALSE(document.child("Level").hasAttribute("Value"));
}

TEST(XmlDocument, ChildrenSkipOtherNamesAndStayCorrectWhenSiblingsAreAdded) {
    XmlDocument document = documentFrom(kLevels);
    XmlNode second = document.child("Level");
    second.next();
    XmlNode item = second.child("Item");
    item.next();
    EXPECT_STREQ(item.getString("id"), "b");
    EXPECT_TRUE(second.hasChild("Note"));
    EXPECT_FALSE(second.child("Item").child("Item").isValid());

    // Elements of other names added in front do not move a node.
    document.addChild("Other");
    second.addChild("Extra");
    EXPECT_STREQ(item.getString("id"), "b");
}

TEST(XmlDocument, PositioningConstructorFindsItsElementOrEndsPastTheLast) {
    const XmlDocument document = documentFrom(kLevels);
    XmlNode third = document.child("Level");
    third.next();
    third.next();
    const XmlNode positioned(TiXmlHandle(third.element()->Parent()), "Level", third.element());
    EXPECT_EQ(positioned.index(), 2);

    XmlNode second = document.child("Level");
    second.next();
    const XmlNode stranger(TiXmlHandle(third.element()->Parent()), "Level", second.child("Item").element());
    EXPECT_EQ(stranger.index(), 3);
    EXPECT_FALSE(stranger.isValid());
}

struct GetterCase {
    const char* text;
    int asInt;
    double asDouble;
    bool asBool;
};

TEST(XmlNode, ConvertsAttributesAsTheRuntimeLibraryDoes) {
    const GetterCase cases[] = {
        {"1", 1, 1.0, true},      {"2", 2, 2.0, true},    {"0", 0, 0.0, false},     {"true", 0, 0.0, false},
        {"yes", 0, 0.0, false},   {" 7", 7, 7.0, true},   {"12px", 12, 12.0, true}, {"abc", 0, 0.0, false},
        {"0x10", 0, 16.0, false}, {"-3", -3, -3.0, true}, {"2.75", 2, 2.75, true},  {"1e3", 1, 1000.0, true},
        {"", 0, 0.0, false},
    };
    for (const GetterCase& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument document;
        XmlNode node = document.addChild("E");
        node.setAttribute("v", c.text);
        EXPECT_EQ(node.getInt("v"), c.asInt);
        EXPECT_DOUBLE_EQ(node.getDouble("v"), c.asDouble);
        EXPECT_FLOAT_EQ(node.getFloat("v"), static_cast<float>(c.asDouble));
        EXPECT_EQ(node.getBool("v"), c.asBool);
    }
}

// Every getter holds what a damaged file says inside the data range, with one log line naming
// the attribute and the file; "nan" is refused and reads 0.
TEST(XmlNode, ExtremeNumbersAreHeldInTheDataRangeWithOneLogLine) {
    const int maxInt = Kit::kMaxDataInt;
    const double max = Kit::kMaxDataReal;
    const struct {
        const char* text;
        int asInt;
        double asDouble;
        std::size_t lines; // over getInt, getDouble and getFloat
    } cases[] = {
        {"1e20", 1, max, 2},
        {"-1e20", -1, -max, 2},
        {"2147483647", maxInt, max, 3},
        {"-2147483648", -maxInt, -max, 3},
        {"99999999999999999999", maxInt, max, 3},
        // atoi finds no number in these: 0, said once for getInt too.
        {"nan", 0, 0.0, 3},
        {"inf", 0, max, 3},
        {"-inf", 0, -max, 3},
        {"16777216", maxInt, max, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(std::string("<Layer y=\"") + c.text + "\"/>", "levels/hall.xml"));
        const XmlNode layer = document.child("Layer");
        data_test::DataLogCapture log;
        EXPECT_EQ(layer.getInt("y"), c.asInt);
        EXPECT_EQ(layer.getDouble("y"), c.asDouble);
        EXPECT_EQ(layer.getFloat("y"), static_cast<float>(c.asDouble));
        ASSERT_EQ(log.Lines().size(), c.lines) << testing::PrintToString(log.Lines());
        for (const std::string& line : log.Lines()) {
            EXPECT_NE(line.find("\"y\" in \"levels/hall.xml\""), std::string::npos) << line;
            EXPECT_NE(line.find(c.text), std::string::npos) << line;
        }
    }
}

TEST(XmlNode, MissingElementsAndAttributesReadAsDefaults) {
    const XmlDocument document = documentFrom("<A empty=\"\"/>");
    const XmlNode a = document.child("A");
    EXPECT_TRUE(a.hasAttribute("empty"));
    EXPECT_FALSE(a.hasAttribute("missing"));
    const char* missing = a.getString("missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, "");

    const XmlNode nothing = document.child("B").child("C");
    EXPECT_FALSE(nothing.isValid());
    EXPECT_FALSE(nothing.hasAttribute("x"));
    EXPECT_STREQ(nothing.getString("x"), "");
    EXPECT_EQ(nothing.getInt("x"), 0);
    EXPECT_EQ(nothing.getDouble("x"), 0.0);
    EXPECT_FALSE(nothing.getBool("x"));
    EXPECT_EQ(nothing.element(), nullptr);
    EXPECT_EQ(XmlNode().element(), nullptr);
}

TEST(XmlNode, SettersOnANodeThatAddressesNothingDoNothing) {
    XmlDocument document;
    XmlNode nothing = document.child("Missing");
    nothing.setInt("a", 1);
    nothing.setString("b", "x");
    XmlNode added = nothing.addChild("Child");
    EXPECT_FALSE(added.isValid());
    added.setFloat("c", 1.0f);
    EXPECT_EQ(document.toText(), "<?xml version=\"0.1\" encoding=\"UTF8\" ?>\n");
}

TEST(XmlDocument, WritesTheExactSavedForm) {
    XmlDocument document;
    XmlNode profile = document.addChild("Profile");
    profile.setString("name", "Ann & \"Bob\" <x>");
    profile.setInt("level", -12);
    profile.setFloat("volume", 0.25f);
    profile.setBool("muted", true);
    profile.setFloat("half", 0.5f);
    // Setting an existing attribute keeps its place.
    profile.setInt("level", 3);
    XmlNode stats = profile.addChild("Stats");
    stats.addChild("Entry").setInt("n", 1);
    stats.addChild("Entry").setInt("n", 2);
    EXPECT_EQ(stats.child("Entry").index(), 0);
    document.addChild("Empty");

    const std::string expected =
        "<?xml version=\"0.1\" encoding=\"UTF8\" ?>\n"
        // A value holding a double quote is written between single quotes.
        "<Profile name='Ann &amp; &quot;Bob&quot; &lt;x&gt;' level=\"3\" volume=\"0.250000\" muted=\"1\" "
        "half=\"0.500000\">\n"
        "    <Stats>\n"
        "        <Entry n=\"1\" />\n"
        "        <Entry n=\"2\" />\n"
        "    </Stats>\n"
        "</Profile>\n"
        "<Empty />\n";
    EXPECT_EQ(document.toText(), expected);

    const platform_test::TempFolder folder;
    ASSERT_TRUE(document.save(folder / "profile.xml"));
    EXPECT_EQ(folder.Read("profile.xml"), expected);
    EXPECT_EQ(document.fileName(), (folder / "profile.xml"));

    // What was written reads back the same.
    const XmlDocument reread(folder / "profile.xml");
    ASSERT_TRUE(reread.isLoaded());
    EXPECT_STREQ(reread.child("Profile").getString("name"), "Ann & \"Bob\" <x>");
    EXPECT_FLOAT_EQ(reread.child("Profile").getFloat("volume"), 0.25f);
}

TEST(XmlDocument, EmptyDocumentWithTwoElementsSavesThreeLines) {
    XmlDocument document;
    document.addChild("A").setInt("x", 1);
    document.addChild("B");
    EXPECT_EQ(document.toText(), "<?xml version=\"0.1\" encoding=\"UTF8\" ?>\n<A x=\"1\" />\n<B />\n");
}

TEST(XmlDocument, FailedSaveIsReportedAndLeavesTheOldFile) {
    const platform_test::TempFolder folder;
    XmlDocument document;
    document.addChild("A");
    EXPECT_FALSE(document.save(folder / "no/such/folder/a.xml"));

    // A folder in the way of the target: the rename fails, nothing is left behind.
    std::filesystem::create_directories(folder / "taken");
    EXPECT_FALSE(document.save(folder / "taken"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    folder.Write("kept.xml", "<Old/>");
    ASSERT_TRUE(document.save(folder / "kept.xml"));
    EXPECT_NE(folder.Read("kept.xml").find("<A />"), std::string::npos);
}

TEST(XmlDocument, OpensAndSavesThroughThePathResolver) {
    const platform_test::TempFolder folder;
    folder.Write("Levels/Cave.XML", "<Level name=\"cave\"/>");
    const XmlDocument document(folder / "levels\\cave.xml");
    ASSERT_TRUE(document.isLoaded());
    EXPECT_STREQ(document.child("Level").getString("name"), "cave");

    XmlDocument written;
    written.addChild("Saved");
    ASSERT_TRUE(written.save(folder / "LEVELS\\cave.xml"));
    EXPECT_EQ(folder.Read("Levels/Cave.XML"), "<?xml version=\"0.1\" encoding=\"UTF8\" ?>\n<Saved />\n");
}

TEST(XmlDocument, ReportsLoadFailuresWithOneLine) {
    const platform_test::TempFolder folder;
    const std::string missing = (folder / "missing.xml");
    const std::string broken = folder.Write("broken.xml", "<A>\n  <B>\n</A>\n");

    testing::internal::CaptureStdout();
    const XmlDocument absent(missing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR <Failed to open file: " + missing + " (0:0)>\n");
    EXPECT_FALSE(absent.isLoaded());
    EXPECT_FALSE(absent.child("A").isValid());

    testing::internal::CaptureStdout();
    XmlDocument loaded;
    EXPECT_FALSE(loaded.load(missing));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR <Failed to open file: " + missing + " (0:0)>\n");
    EXPECT_FALSE(loaded.isLoaded());

    // A parse refusal says where the parser stopped: the row and column of the end tag that
    // does not match (counted from 1), so the file can be mended at that place.
    testing::internal::CaptureStdout();
    const XmlDocument malformed(broken);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR <Error reading end tag.: " + broken + " (3:1)>\n");
    EXPECT_FALSE(malformed.isLoaded());
    // Nothing of a half-parsed file is reachable.
    EXPECT_FALSE(malformed.child("A").isValid());

    testing::internal::CaptureStdout();
    const XmlDocument empty(folder.Write("empty.xml", ""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR <Error document empty.: " + (folder / "empty.xml") + " (0:0)>\n");
}

// A board's story file read through load (a damaged mini-game story: empty, garbage, a FIFO, a
// folder, nested far too deep): the level plays without it, and its one line names the file.
TEST(XmlDocument, LoadNamesTheFileItRefuses) {
    const platform_test::TempFolder folder;
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const std::string fifo = folder / "fifo_story.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = folder / "folder_story.xml";
    std::filesystem::create_directory(directory);
    const struct {
        std::string path;
        std::string description;
    } cases[] = {
        {folder.Write("empty_story.xml", ""), "Error document empty."},
        {folder.Write("garbage_story.xml", "\x01\x02 not xml <<<"), ""},
        {fifo, "Not a regular file"},
        {directory, "Not a regular file"},
        {folder.Write("deep_story.xml", deep), "Elements nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        XmlDocument story;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(story.load(c.path));
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(line.rfind("ERROR <" + c.description, 0), 0u) << line;
        EXPECT_NE(line.find(": " + c.path + " ("), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_FALSE(story.isLoaded());
    }
}

// A FIFO would block the open and /dev/zero never ends: only regular files are read.
TEST(XmlDocument, RefusesWhatIsNotARegularFileWithoutWaiting) {
    const platform_test::TempFolder folder;
    const std::string fifo = folder / "fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder / "zero.xml";
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string directory = folder / "folder.xml";
    std::filesystem::create_directory(directory);
    for (const std::string& path : {fifo, zero, directory}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        const XmlDocument document(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR <Not a regular file: " + path + " (0:0)>\n");
        EXPECT_FALSE(document.isLoaded());
    }
}

// The parser stops inside an unfinished comment, declaration or other markup without an error,
// so such a file would read as empty (or shorter) without a word: it fails like any malformed
// file, and the game log names it.
TEST(XmlDocument, FileCutInsideACommentDeclarationOrMarkupFailsWithALogLine) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"<?xml version><Level name=\"a\"/>", "its declaration"},
        {"<?xml version=\"1.0", "its declaration"},
        {"<Level name=\"a\"/>\n<!-- the rest", "a comment"},
        {"<!-- <Level name=\"a\"/>", "a comment"},
        // Cut right after a "<", or inside other markup: the parser ends there, no error.
        {"<Level name=\"a\"/>\n<", "a markup tag"},
        {"<Level name=\"a\"/><!DOCTYPE level", "a markup tag"},
        {"<Level name=\"a\"/><? note", "a markup tag"},
        {"<Level name=\"a\"/><![CDATA[ text", "a CDATA section"},
    };
    const platform_test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = folder.Write("cut.xml", c.text);
        data_test::DataLogCapture log;
        testing::internal::CaptureStdout();
        const XmlDocument document(path);
        const std::string what = std::string("File ends inside ") + c.where;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR <" + what + ": " + path + " (0:0)>\n");
        EXPECT_FALSE(document.isLoaded());
        EXPECT_FALSE(document.hasChild("Level"));
        EXPECT_TRUE(log.OneLineWith({path, what})) << testing::PrintToString(log.Lines());
    }
    // Whole comments and declarations are fine.
    data_test::DataLogCapture log;
    const XmlDocument whole(folder.Write(
        "whole.xml",
        "<?xml version=\"1.0\"?><!-- note --><!DOCTYPE level><Level><![CDATA[ a ]]></Level><!---->"));
    EXPECT_TRUE(whole.isLoaded());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(XmlDocument, LoadOfAnUnopenableFileKeepsTheEarlierContent) {
    const platform_test::TempFolder folder;
    XmlDocument document(folder.Write("a.xml", "<A v=\"1\"/>"));
    ASSERT_TRUE(document.isLoaded());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document.load(folder / "gone.xml"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(document.isLoaded());
    EXPECT_EQ(document.child("A").getInt("v"), 1);

    // A file that opens replaces everything, the declaration of an empty document included.
    XmlDocument written;
    ASSERT_TRUE(written.load(folder.Write("b.xml", "<B/>")));
    EXPECT_EQ(written.toText(), "<B />\n");
}

TEST(XmlDocument, CopyOwnsItsTree) {
    auto source = std::make_unique<XmlDocument>(documentFrom("<A v=\"1\"/>"));
    XmlDocument copy(*source);
    copy.child("A").setInt("v", 2);
    EXPECT_EQ(source->child("A").getInt("v"), 1);
    source.reset();
    EXPECT_EQ(copy.child("A").getInt("v"), 2);

    XmlDocument assigned;
    assigned = copy;
    copy.child("A").setInt("v", 3);
    EXPECT_EQ(assigned.child("A").getInt("v"), 2);
    EXPECT_TRUE(assigned.isLoaded());
}

TEST(XmlDocument, RefusesNestingDeeperThanTheLimit) {
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    XmlDocument document;
    EXPECT_TRUE(document.loadFromText(nested(XmlDocument::kMaxDepth), "deep.xml"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document.loadFromText(nested(XmlDocument::kMaxDepth + 1), "deeper.xml"));
    EXPECT_FALSE(document.loadFromText(nested(200000), "deepest.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR <Elements nested too deeply: deeper.xml (0:0)>\n"
              "ERROR <Elements nested too deeply: deepest.xml (0:0)>\n");
    EXPECT_FALSE(document.child("a").isValid());
}

TEST(XmlTextGuard, BoundFollowsTheParserThroughMarkupThatOpensNothing) {
    struct Case {
        const char* name;
        std::string text;
        int bound;
    };
    std::string closes;
    for (int i = 0; i < 300; ++i)
        closes += "</a>";
    const Case cases[] = {
        {"plain", "<a><b/><b></b></a><c/>", 2},
        {"comment, CDATA, doctype, processing instruction",
         "<a><!-- <b> --><![CDATA[<c>]]><!DOCTYPE <d>><?pi <e>?></a>", 1},
        {"quoted values hide tags", "<a x=\"<b>\" y='/>'><c/></a>", 2},
        // End tags inside a quoted declaration value close nothing.
        {"declaration value", "<?xml version=\"" + closes + "\"?><a><a><a/></a></a>", 3},
        {"unterminated comment", "<a><!-- <b>", 1},
        // Before a declaration has chosen UTF-8 the parser does not skip a mark as space. The
        // mark is dropped, so both read "<?xmlversion?>": a broken declaration that ends the
        // document, and "<?xml?>", after which the elements follow.
        {"mark inside the declaration", "<?xml\xEF\xBB\xBFversion?><a><b/></a>", 0},
        {"mark alone in the declaration", "<?xml\xEF\xBB\xBF?><a><b/></a>", 2},
        {"marks between attributes",
         "<?xml version='1.0' encoding='x'?><a\xEF\xBF\xBE x\xEF\xBF\xBF='\xEF\xBB\xBF'><b/></a>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        prepareXmlText(text);
        EXPECT_EQ(xmlNestingBound(text), c.bound);
    }

    std::string cleaned("a\r\nb\rc\0<d/>", 11);
    prepareXmlText(cleaned);
    EXPECT_EQ(cleaned, "a\nb\nc");
    // Only a leading byte-order mark stays.
    std::string marks = "\xEF\xBB\xBF<a>\xEF\xBB\xBFx\xEF\xBF\xBE\xEF\xBF\xBF</a>";
    prepareXmlText(marks);
    EXPECT_EQ(marks, "\xEF\xBB\xBF<a>x</a>");
}

TEST(XmlDocument, ByteOrderMarkInsideTheDeclarationDoesNotHideNesting) {
    // A mark inside the declaration once made the bound 0 while the parser nested on.
    std::string text = "<?xml\xEF\xBB\xBFversion?>";
    for (int i = 0; i < 50000; ++i)
        text += "<a>";
    XmlDocument document;
    (void)document.loadFromText(text, "marked.xml");
    EXPECT_FALSE(document.child("a").isValid());
    std::string unnamed = "<?xml\xEF\xBB\xBF?>";
    for (int i = 0; i < 50000; ++i)
        unnamed += "<a>";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document.loadFromText(unnamed, "unnamed.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR <Elements nested too deeply: unnamed.xml (0:0)>\n");
    EXPECT_TRUE(document.loadFromText("<?xml\xEF\xBB\xBF?><a><b v='1'/></a>", "small.xml"));
    EXPECT_EQ(document.child("a").child("b").getInt("v"), 1);
}

TEST(XmlDocument, InvalidLeadBytesDoNotSwallowMarkup) {
    // In UTF-8 mode a lead byte claims the bytes after it; here they are a quote and markup.
    const XmlDocument document = documentFrom("\xEF\xBB\xBF<A v=\"x\xF0\"/><B w=\"\xC3\xA9\"/>\xE0");
    EXPECT_STREQ(document.child("A").getString("v"), "x?");
    EXPECT_STREQ(document.child("B").getString("w"), "\xC3\xA9");
}

// On a loading thread whose load a quit abandons, a large text is parsed on a thread of its own
// and left to it once the quit comes, and no further file is read: the document is not loaded,
// no line is printed, and the scope names the file parsed. Without the quit the same text
// loads whole, and outside a scope the flag means nothing.
TEST(XmlDocument, AnAbandonedLoadLeavesALargeParseBehindAndReadsNoMore) {
    const platform_test::TempFolder folder;
    const std::string later = folder.Write("later.xml", "<A v=\"1\"/>");
    std::string big = "<Dialog>";
    while (big.size() < XmlDocument::kBackgroundParseSize)
        big += "<Frame x=\"1\" text=\"LINE\"/>";
    big += "</Dialog>";
    std::atomic<bool> quit{false};
    {
        const LoadAbandonScope scope(quit);
        XmlDocument whole;
        ASSERT_TRUE(whole.loadFromText(big, "big.xml"));
        EXPECT_EQ(whole.child("Dialog").child("Frame").getInt("x"), 1);
        EXPECT_EQ(LoadAbandonScope::cutFile(), "");
    }

    // The quit comes once the parse has begun, and the parse is held until the reader has
    // given it up, so it always comes while the parse runs.
    std::mutex lock;
    std::condition_variable changed;
    bool givenUp = false;
    XmlDocument::setBackgroundParseHook([&] {
        quit = true;
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(60), [&] { return givenUp; });
    });
    {
        const LoadAbandonScope scope(quit);
        XmlDocument story;
        ASSERT_TRUE(story.loadFromText("<Old/>", "old.xml"));
        testing::internal::CaptureStdout();
        const bool loaded = story.loadFromText(big, "story.xml");
        {
            const std::lock_guard<std::mutex> guard(lock);
            givenUp = true;
        }
        changed.notify_all();
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(story.isLoaded());
        EXPECT_FALSE(story.child("Dialog").isValid());
        EXPECT_FALSE(story.child("Old").isValid());
        const XmlDocument next(later);
        EXPECT_FALSE(next.isLoaded());
        EXPECT_FALSE(next.child("A").isValid());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(LoadAbandonScope::cutFile(), "story.xml");
    }
    XmlDocument::setBackgroundParseHook(nullptr);
    const XmlDocument outside(later);
    EXPECT_EQ(outside.child("A").getInt("v"), 1);

    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (XmlDocument::backgroundParsesRunning() != 0 && std::chrono::steady_clock::now() < hang)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(XmlDocument::backgroundParsesRunning(), 0);
}

// Reading a list of n elements takes a number of steps in proportion to n, however the walk
// reads each element: a walk that looked for each element from the first again would take
// n²/2 steps (40,000 elements took 22 s instead of 4 ms).
TEST(XmlNode, WalkingAListStepsInProportionToItsLength) {
    constexpr int kCount = 4000;
    std::string text = "<List>";
    for (int i = 0; i < kCount; ++i)
        text += "<Item v=\"" + std::to_string(i) + "\"/><Other/>";
    text += "</List>";
    const XmlDocument document = documentFrom(text);

    const std::uint64_t before = XmlNode::stepsTaken();
    int seen = 0;
    long long sum = 0;
    for (XmlNode item = document.child("List").child("Item"); item.isValid(); item.next()) {
        sum += item.getInt("v");
        if (item.hasAttribute("v") && item.index() == seen) ++seen;
    }
    const std::uint64_t walked = XmlNode::stepsTaken() - before;
    EXPECT_EQ(seen, kCount);
    EXPECT_EQ(sum, static_cast<long long>(kCount) * (kCount - 1) / 2);
    EXPECT_LE(walked, 4u * kCount);

    // Appending children one after the other, each through the node addChild returns, and
    // walking on from a node so made.
    XmlDocument written;
    XmlNode list = written.addChild("List");
    const std::uint64_t beforeAdding = XmlNode::stepsTaken();
    for (int i = 0; i < kCount; ++i)
        list.addChild("Item").setInt("v", i);
    XmlNode first = list.child("Item");
    int count = 0;
    for (; first.isValid(); first.next())
        ++count;
    EXPECT_EQ(count, kCount);
    EXPECT_LE(XmlNode::stepsTaken() - beforeAdding, 4u * kCount);
}

} // namespace
