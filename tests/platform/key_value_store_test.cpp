/*
 * Checks a store of typed values, addressed by registry-style key paths and kept as text in an ini
 * file. A test creates or opens a key, sets values through one handle and reads them back through
 * the same or another one, so results must come from the shared store and not from the handle. The
 * last test goes the other way and reads a file written by hand. The fixture points the store at a
 * temporary folder.
 */
#include "platform/key_value_store.h"

#include "platform/data_folder.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform_test::TempFolder;

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetUserDataRoot(mTmp.Path()); }
    // Both settings are global, so they are cleared before mTmp is destroyed; otherwise a later
    // test would inherit a path into this one's folder.
    void TearDown() override {
        platform::SetUserDataRoot("");
        platform::SetKeyValueStorePath("");
    }
    TempFolder mTmp;
};

TEST_F(KeyValueStoreTest, StoresTypedValuesUnderKeyPaths) {
    EXPECT_EQ(platform::KeyValueStorePath(), mTmp / "quendal/registry.ini");
    // Open does not create a key, unlike Create below.
    EXPECT_FALSE(platform::RegistryKey::Open("SOFTWARE\\Company\\Game").has_value());

    auto key = platform::RegistryKey::Create("SOFTWARE\\Company\\Game\\");
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->SetDword("tpt", 4000000000u));
    EXPECT_TRUE(key->SetString("DemoJumpTime", "1:30"));
    EXPECT_TRUE(key->SetBinary("fstart", {0x00, 0xFF, 0x10}));

    // Another handle, another spelling of the path.
    auto again = platform::RegistryKey::Open("software/COMPANY//game");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->QueryDword("tpt"), 4000000000u);
    EXPECT_EQ(again->QueryString("demojumptime"), "1:30");
    EXPECT_EQ(again->QueryBinary("fstart"), (std::vector<std::uint8_t>{0x00, 0xFF, 0x10}));

    // Typed reads of another type, and missing values, give nothing.
    EXPECT_FALSE(again->QueryString("tpt").has_value());
    EXPECT_FALSE(again->QueryDword("DemoJumpTime").has_value());
    EXPECT_FALSE(again->QueryValue("missing").has_value());
    const auto raw = again->QueryValue("tpt");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->type, platform::ValueType::Dword);
    // 4000000000 is 0xEE6B2800, and the raw bytes are stored lowest first.
    EXPECT_EQ(raw->data, (std::vector<std::uint8_t>{0x00, 0x28, 0x6B, 0xEE}));

    EXPECT_TRUE(again->DeleteValue("TPT"));
    // The value was deleted through the other handle, and this one must see that at once.
    EXPECT_FALSE(key->QueryDword("tpt").has_value());
    EXPECT_TRUE(again->DeleteValue("tpt"));
    // A closed handle refuses writes.
    again->Close();
    EXPECT_FALSE(again->SetString("x", "y"));

    // Keys are separate sections.
    auto other = platform::RegistryKey::Create("SOFTWARE\\Other");
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(other->QueryString("DemoJumpTime").has_value());
}

TEST_F(KeyValueStoreTest, StringsSurviveTheFileAsTheyAre) {
    auto key = platform::RegistryKey::Create("SOFTWARE\\Company\\Game");
    ASSERT_TRUE(key.has_value());
    // Written as they are, these would come back changed: blanks trimmed, quotes stripped, a line
    // break starting a new section, "dw:12" read as a number. The store has to encode them so that
    // each returns byte for byte.
    const std::string cases[] = {
        "",
        "  blanks both sides  ",
        "\"quoted\"",
        "line\nbreak\r\n[section]\nk=v",
        "back\\slash \\x41 tab\t",
        std::string("nul\0byte", 8),
        "dw:12",
        "hex:00",
    };
    for (const std::string& s : cases) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(key->SetString("value", s));
        EXPECT_EQ(key->QueryString("value"), s);
    }
    // Names get no such encoding, so one that contains '=' or is empty is refused, as is a path
    // made up of separators alone.
    EXPECT_FALSE(key->SetString("bad=name", "x"));
    EXPECT_FALSE(key->SetString("", "x"));
    EXPECT_FALSE(platform::RegistryKey::Create("\\/").has_value());
}

TEST_F(KeyValueStoreTest, ReadsHandWrittenAndDamagedValues) {
    platform::SetKeyValueStorePath(mTmp / "reg.ini");
    // Text without a type prefix reads as a string. The value big is one more than the largest
    // 32-bit number, which max holds, and odd has three hex digits, which do not make whole bytes.
    mTmp.Write("reg.ini", "[Key]\n"
                          "plain=written by hand\n"
                          "big=dw:4294967296\n"
                          "neg=dw:-1\n"
                          "odd=hex:abc\n"
                          "nothex=hex:zz\n"
                          "max=dw:4294967295\n");
    auto key = platform::RegistryKey::Open("key");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->QueryString("plain"), "written by hand");
    EXPECT_EQ(key->QueryDword("max"), 4294967295u);
    for (const char* name : {"big", "neg", "odd", "nothex"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(key->QueryValue(name).has_value());
    }
}

} // namespace
