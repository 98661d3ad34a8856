// The lines level loading writes to the product log, on a headless application.

#include "scene/level.h"
#include "scene/scene_keys.h"

#include "game/xml_document.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using LoggingApp = kit_test::LoggingDisplayApp;

std::string appFixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/scene/level/" + name;
}

// The elapsed time differs from run to run, so just the fixed text around it is compared. The size
// must exceed both parts together: something has to stand between them, and the same characters
// cannot serve as the end of the head and the start of the tail.
bool isTimingLine(const std::string& line, const std::string& path) {
    const std::string head = "loading " + path + " - ";
    const std::string tail = " (0) msec";
    return line.size() > head.size() + tail.size() && line.starts_with(head) && line.ends_with(tail);
}

class LevelLoadLog : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ispy::registerSceneKeys();
    }
};

TEST_F(LevelLoadLog, BothFilesGiveTheLoadLineAndTheTimingLine) {
    LoggingApp app;
    app.Init();
    // Whatever start-up logged is dropped here, so the count and the indexes below concern the
    // load alone.
    app.mLog.clear();
    ispy::Level level;
    XmlDocument meta;
    const std::string path = appFixture("forest.xml");
    level.load(path, meta, true);
    // A fatal check, because the indexing below would run past the end of a shorter log.
    ASSERT_EQ(app.mLog.size(), 2u);
    EXPECT_EQ(app.mLog[0], "load " + path + ", " + appFixture("forest_meta.xml"));
    EXPECT_TRUE(isTimingLine(app.mLog[1], path)) << app.mLog[1];
}

TEST_F(LevelLoadLog, WithoutTheCompanionOnlyTheTimingLine) {
    LoggingApp app;
    app.Init();
    app.mLog.clear();
    ispy::Level level;
    XmlDocument meta;
    const std::string path = appFixture("lonely.xml");
    level.load(path, meta, true);
    // The "load" line is absent here: it is written when both files are found, while the timing
    // line comes either way.
    ASSERT_EQ(app.mLog.size(), 1u);
    EXPECT_TRUE(isTimingLine(app.mLog[0], path)) << app.mLog[0];
}

} // namespace
