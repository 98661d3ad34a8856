// The tutorial declarations (frames and conditions by position, a count that differs thrown
// as the bare text after what could be read) and the scene button's caption.

#include "tests/serialization/archive_test_support.h"

#include "hidden_object/ispy_button.h"
#include "scene/layer.h"
#include "scene/layer_text_effect.h"
#include "serialization/access.h"
#include "story/tutorial/tutorial_model.h"

#include <boost/archive/archive_exception.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ser_test::Kind;
using ser_test::kKinds;

namespace {

constexpr const char* kSequenceMismatch = "invalid sequence frames array";
constexpr const char* kFrameMismatch = "invalid frame conditions array";

// A sequence of frames with one message condition each; `met` marks the met ones in order.
std::unique_ptr<tutorial::Sequence> sequence(std::size_t frames, bool met = false) {
    auto s = std::make_unique<tutorial::Sequence>();
    for (std::size_t i = 0; i < frames; ++i) {
        s->frames.push_back(std::make_unique<tutorial::PositionFrame>());
        s->frames.back()->conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        s->frames.back()->conditions.back()->met = met;
    }
    return s;
}

// The text a load threw as the bare text; "" when it threw nothing.
template <class T> std::string thrownText(Kind kind, const std::string& data, T& into) {
    try {
        ser_test::load(kind, data, into);
    } catch (const char* text) {
        return text;
    }
    return "";
}

} // namespace

TEST(TutorialDeclarations, ASequenceWithoutFramesLoadsOnlyIntoOneWithoutFrames) {
    auto saved = sequence(0);
    saved->completed = true;
    saved->current = 4;
    EXPECT_EQ(ser_test::itemNames(ser_test::save(Kind::Xml, *saved)), "Frames Completed CurFrame");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        const std::string data = ser_test::save(kind, *saved);
        auto empty = sequence(0);
        ser_test::load(kind, data, *empty);
        EXPECT_TRUE(empty->completed);
        EXPECT_EQ(empty->current, 4);

        // With a frame: the flag and index are read, then the count fails; the frame is not read.
        auto one = sequence(1, true);
        EXPECT_EQ(thrownText(kind, data, *one), kSequenceMismatch);
        EXPECT_TRUE(one->completed);
        EXPECT_EQ(one->current, 4);
        EXPECT_TRUE(one->frames[0]->conditions[0]->met);
    }
}

TEST(TutorialDeclarations, ARestoredFrameIndexOutsideTheFramesIsNoFrame) {
    for (const int stored : {-7, 2, 0x7FFFFFFF}) {
        SCOPED_TRACE(stored);
        auto saved = sequence(2);
        saved->current = stored;
        auto loaded = sequence(2);
        ser_test::load(Kind::Binary, ser_test::save(Kind::Binary, *saved), *loaded);
        EXPECT_EQ(loaded->current, stored);
        EXPECT_EQ(loaded->currentFrame(), nullptr);
        // Moving on reads no frame outside the list: from below it settles on the first open one.
        loaded->deliverEvent(tutorial::Event{});
        EXPECT_EQ(loaded->nextFrame(), stored < 0);
        EXPECT_EQ(loaded->currentFrame(), stored < 0 ? loaded->frames[0].get() : nullptr);
    }
}

TEST(TutorialDeclarations, MoreFramesThanStoredReadTheStoredOnesTheFlagAndTheIndexThenFail) {
    auto saved = sequence(2, true);
    saved->completed = true;
    saved->current = 1;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        auto three = sequence(3);
        EXPECT_EQ(thrownText(kind, ser_test::save(kind, *saved), *three), kSequenceMismatch);
        EXPECT_TRUE(three->frames[0]->conditions[0]->met);
        EXPECT_TRUE(three->frames[1]->conditions[0]->met);
        EXPECT_FALSE(three->frames[2]->conditions[0]->met);
        EXPECT_TRUE(three->completed);
        EXPECT_EQ(three->current, 1);
    }
}

// The third stored frame is null (one integer 0): a stored frame starts with its object id,
// which reads as a flag only when it is 0 or 1, so a null frame shows the misread plainly.
TEST(TutorialDeclarations, FewerFramesThanStoredReadTheFlagAndIndexFromTheNextFrame) {
    auto saved = sequence(2, true);
    saved->frames.push_back(nullptr);
    saved->completed = true;
    saved->current = 1;
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        auto two = sequence(2);
        const std::string data = ser_test::save(kind, *saved);
        if (kind == Kind::Xml) {
            EXPECT_THROW(ser_test::load(kind, data, *two), boost::archive::archive_exception)
                << "the library's error at the third Frame element";
            continue;
        }
        EXPECT_EQ(thrownText(kind, data, *two), kSequenceMismatch);
        EXPECT_TRUE(two->frames[1]->conditions[0]->met);
        EXPECT_FALSE(two->completed) << "the null frame's 0";
        // Text: the stored flag's 1; binary: the three bytes left of the null frame's four and
        // the stored flag's byte.
        EXPECT_EQ(two->current, kind == Kind::Text ? 1 : 0x01000000);
    }
}

TEST(TutorialDeclarations, AFrameLoadsItsConditionsByPositionAndRefusesADifferentCount) {
    tutorial::FrameBase saved;
    saved.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
    saved.conditions.push_back(nullptr);
    saved.conditions.push_back(std::make_unique<tutorial::Condition>());
    saved.conditions[0]->met = true;
    saved.conditions[2]->met = true;
    const std::string xml = ser_test::save(Kind::Xml, saved);
    EXPECT_EQ(ser_test::itemNames(xml), "Conditions completed Completed completed completed Completed");
    EXPECT_NE(xml.find("<completed>0</completed>"), std::string::npos) << xml;

    tutorial::FrameBase none;
    EXPECT_EQ(ser_test::itemNames(ser_test::save(Kind::Xml, none)), "Conditions");

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        // A null entry reads one integer and keeps the rest in step.
        tutorial::FrameBase same;
        same.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        same.conditions.push_back(nullptr);
        same.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        ser_test::load(kind, ser_test::save(kind, saved), same);
        EXPECT_TRUE(same.conditions[0]->met);
        EXPECT_TRUE(same.conditions[2]->met);

        // A stored 0 into a frame with one condition: nothing more is read.
        tutorial::FrameBase one;
        one.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        one.conditions[0]->met = true;
        EXPECT_EQ(thrownText(kind, ser_test::save(kind, none), one), kFrameMismatch);
        EXPECT_TRUE(one.conditions[0]->met);

        // Two conditions from one stored: the first is read, then the error.
        tutorial::FrameBase savedOne;
        savedOne.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        savedOne.conditions[0]->met = true;
        tutorial::FrameBase two;
        two.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        two.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        EXPECT_EQ(thrownText(kind, ser_test::save(kind, savedOne), two), kFrameMismatch);
        EXPECT_TRUE(two.conditions[0]->met);
        EXPECT_FALSE(two.conditions[1]->met);
    }
}

TEST(TutorialDeclarations, ANegativeConditionCountFailsBeforeAnythingIsRead) {
    tutorial::FrameBase saved;
    saved.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
    saved.conditions[0]->met = true;
    // Tokens: the header (three), the frame's tracking level, version and object id, then
    // "Conditions".
    std::istringstream tokens(ser_test::save(Kind::Text, saved));
    std::vector<std::string> words{std::istream_iterator<std::string>(tokens),
                                   std::istream_iterator<std::string>()};
    ASSERT_GT(words.size(), 6u);
    ASSERT_EQ(words[6], "1");
    words[6] = "-1";
    std::string text;
    for (const std::string& word : words)
        text += word + " ";
    tutorial::FrameBase loaded;
    loaded.conditions.push_back(std::make_unique<tutorial::MsgCondition>());
    EXPECT_EQ(thrownText(Kind::Text, text, loaded), kFrameMismatch) << text;
    EXPECT_FALSE(loaded.conditions[0]->met);
}

namespace {

// A button as its construct function makes it: no caption, no layers, no click object.
std::unique_ptr<ISpyButton> defaultButton() {
    void* memory = ::operator new(sizeof(ISpyButton));
    auto* button = static_cast<ISpyButton*>(memory);
    quendal::ser::Access::constructButton(button);
    return std::unique_ptr<ISpyButton>(button);
}

} // namespace

TEST(ButtonDeclarations, LoadingReplacesTheCaptionAndUnbindsTheOldOneEvenForANullArchive) {
    auto withCaption = defaultButton();
    auto caption = std::make_unique<ISpyLayerTextEffect>();
    caption->setText("Play");
    quendal::ser::Access::captionOf(*withCaption) = std::move(caption);
    auto withoutCaption = defaultButton();
    EXPECT_EQ(ser_test::itemNames(ser_test::save(Kind::Xml, *withoutCaption)), "TextEffect");

    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        for (const bool storedNull : {false, true}) {
            SCOPED_TRACE(storedNull ? "null stored" : "caption stored");
            ispy::Layer layer;
            auto loading = defaultButton();
            auto old = std::make_unique<ISpyLayerTextEffect>();
            old->setText("Quit");
            old->setLayer(&layer, 0);
            quendal::ser::Access::captionOf(*loading) = std::move(old);
            ASSERT_EQ(layer.AssignedEffects.size(), 1u);

            ser_test::load(kind, ser_test::save(kind, storedNull ? *withoutCaption : *withCaption), *loading);
            EXPECT_TRUE(layer.AssignedEffects.empty()) << "the old caption left its layer before it went";
            ISpyLayerTextEffect* now = loading->caption();
            if (storedNull) {
                EXPECT_EQ(now, nullptr);
            } else {
                ASSERT_NE(now, nullptr);
                EXPECT_EQ(now->getText(), "Play");
                EXPECT_EQ(now->getLayer(), nullptr) << "the button binds nothing itself";
            }
        }
    }
}

TEST(ButtonDeclarations, APointerLoadBuildsADefaultButtonAroundTheCaption) {
    auto saved = defaultButton();
    auto caption = std::make_unique<ISpyLayerTextEffect>();
    caption->setText("Options");
    quendal::ser::Access::captionOf(*saved) = std::move(caption);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(ser_test::kindName(kind));
        ISpyButton* pointer = saved.get();
        ISpyButton* loaded = nullptr;
        ser_test::load(kind, ser_test::save(kind, pointer), loaded);
        quendal::ser::adoptPendingAt(loaded);
        const std::unique_ptr<ISpyButton> held(loaded);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->caption(), nullptr);
        EXPECT_EQ(loaded->caption()->getText(), "Options");
        EXPECT_EQ(loaded->shownLayer(), nullptr);
        EXPECT_EQ(loaded->getLevel(), nullptr);
        EXPECT_EQ(loaded->getId(), 0);
    }
}
