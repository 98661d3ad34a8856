/*
 * Checks how settings are kept as text in an INI file, from the helpers up to the store itself.
 * Base64 coding and name splitting are tested alone; the fixture then points the store at a
 * temporary folder. Tests write through the Registry functions and look at the raw file text, or
 * plant raw text with Store and read it through the Registry functions, so the two directions can
 * be checked separately. A prefix in the stored text carries the type: dw: for integers and
 * booleans, bn: for Base64 bytes, sz: or none for text.
 */
#include "base/settings_store.h"

#include "base/path_utils.h"
#include "platform/folder.h"
#include "platform/ini_file.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform_test::ScopedCurrentFolder;
using platform_test::TempFolder;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Kit::Base64Encode(Bytes(plain)), encoded);
        EXPECT_EQ(Kit::Base64Decode(encoded), Bytes(plain));
    }
    // Holds every byte value, highest first: FF FE FD encodes as "//79", and the 256th byte is
    // left alone in the last group, so the text ends in "AA==".
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    const std::string encoded = Kit::Base64Encode(all);
    EXPECT_NE(encoded.find('+'), std::string::npos);
    EXPECT_NE(encoded.find('/'), std::string::npos);
    EXPECT_EQ(Kit::Base64Decode(encoded), all);
}

TEST(Base64, DecodingStopsAtPaddingOrAForeignCharacter) {
    // "Zm 9v" stops at the space with 12 bits read, enough for the one byte "f". The lone Y in
    // "Zm9vY" holds 6 bits, less than a byte.
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9vYg", "foob"},   // no padding: a final group of 2 gives 1 byte
        {"Zm9vYmE", "fooba"}, // 3 characters give 2 bytes
        {"Zm9vY", "foo"},     // a lone character gives nothing
        {"Zm9v!Zm9v", "foo"}, // stops at the first foreign character
        {"Zg==Zm9v", "f"},    // and at the first '='
        {"Zm 9v", "f"},       {"=Zm9v", ""},
    };
    for (const auto& [encoded, plain] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(Kit::Base64Decode(encoded), Bytes(plain));
    }
}

TEST(SettingsValueName, SplitsAtTheLastBackslash) {
    // No backslash means the section "settings", but a leading one means an empty section, not the
    // default. A forward slash is part of the key.
    const struct {
        const char* name;
        const char* section;
        const char* key;
    } cases[] = {
        {"MusicVolume", "settings", "MusicVolume"},
        {"Test3D\\RuntimeError", "Test3D", "RuntimeError"},
        {"a\\b\\c", "a\\b", "c"},
        {"\\lead", "", "lead"},
        {"a/b", "settings", "a/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Kit::SettingsValueName split = Kit::SplitSettingsValueName(c.name);
        EXPECT_EQ(split.mSection, c.section);
        EXPECT_EQ(split.mKey, c.key);
    }
}

// Gives each test its own settings file. mFolder is built before the constructor body uses it and
// destroyed after the destructor body has run, so the store is pointed away before the folder
// object goes.
class SettingsStoreTest : public testing::Test {
protected:
    SettingsStoreTest() { Kit::SetAppDataFolder(mFolder / "Company/Product"); }
    ~SettingsStoreTest() override { Kit::SetAppDataFolder(""); }

    [[nodiscard]] std::string File() const { return mFolder.Read("Company/Product/settings.ini"); }
    [[nodiscard]] std::string Stored(const char* section, const char* key) const {
        return platform::GetIniString(section, key, "<none>", Kit::GetSettingsFilePath());
    }
    // Writes past the store, so that a test chooses the exact stored text, prefix included, and
    // therefore has to create the folder itself. A failed ASSERT_TRUE leaves only this helper; the
    // calling test goes on.
    void Store(const char* section, const char* key, const char* text) const {
        platform::CreateFolderTree(mFolder / "Company/Product");
        ASSERT_TRUE(platform::WriteIniString(section, key, text, Kit::GetSettingsFilePath()));
    }

    // The value as RegistryReadValue gives it, with a buffer of `capacity` bytes.
    struct Read {
        bool ok;
        std::uint32_t type;
        // The bytes read or, after a refused read, a single byte holding the reported length.
        std::vector<std::uint8_t> data;
    };
    static Read ReadValue(const char* name, std::uint32_t capacity = 1024) {
        // The 0xEE filling makes bytes stand out that the read claims but never wrote.
        std::vector<std::uint8_t> buffer(capacity, 0xEE);
        Read read{};
        // Goes in as the room available and comes back as the length of the value.
        std::uint32_t length = capacity;
        read.ok = Kit::RegistryReadValue(name, read.type, buffer.data(), length);
        // A refused read can report more than the buffer holds, so the copy is limited to
        // capacity.
        read.data.assign(buffer.begin(), buffer.begin() + std::min(length, capacity));
        // Keeps only the low 8 bits, so lengths up to 255 come through whole.
        if (!read.ok) read.data.assign(1, static_cast<std::uint8_t>(length));
        return read;
    }

    TempFolder mFolder;
};

TEST_F(SettingsStoreTest, IntegersAndBooleansUseTheDwForm) {
    EXPECT_TRUE(Kit::RegistryWriteInteger("MusicVolume", 50)); // creates the data folder
    EXPECT_TRUE(Kit::RegistryWriteInteger("PreferredX", -1));
    EXPECT_TRUE(Kit::RegistryWriteBoolean("WaitForVSync", true));
    EXPECT_TRUE(Kit::RegistryWriteBoolean("Muted", false));
    EXPECT_EQ(File(), "[settings]\nMusicVolume=dw:50\nPreferredX=dw:-1\nWaitForVSync=dw:1\nMuted=dw:0\n");

    std::int32_t number = 7;
    // Written as MusicVolume: the lookup of a key ignores case.
    EXPECT_TRUE(Kit::RegistryReadInteger("musicvolume", number));
    EXPECT_EQ(number, 50);
    EXPECT_TRUE(Kit::RegistryReadInteger("PreferredX", number));
    EXPECT_EQ(number, -1);
    bool flag = false;
    EXPECT_TRUE(Kit::RegistryReadBoolean("WaitForVSync", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(Kit::RegistryReadBoolean("Muted", flag));
    EXPECT_FALSE(flag);

    const Read read = ReadValue("MusicVolume");
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.type, Kit::kRegistryTypeInteger);
    EXPECT_EQ(read.data.size(), 4u);
}

// atol's syntax, but held inside the data range so a damaged window position cannot overflow
// the placement arithmetic.
TEST_F(SettingsStoreTest, IntegerTextIsReadLikeAtolWithinTheDataRange) {
    // Reading stops at the first character that cannot belong to a whole number, so "1e20" gives 1
    // and "nan" gives 0. Values beyond 32 bits end at the limit instead of wrapping.
    const struct {
        const char* stored;
        std::int32_t value;
    } cases[] = {
        {"dw:12x", 12},
        {"dw:", 0},
        {"dw:-0", 0},
        {"dw:+5", 5},
        {"dw:16777216", Kit::kMaxDataInt},
        {"dw:2147483647", Kit::kMaxDataInt},
        {"dw:99999999999", Kit::kMaxDataInt},
        {"dw:-2147483648", -Kit::kMaxDataInt},
        {"dw:-99999999999", -Kit::kMaxDataInt},
        {"dw:1e20", 1},
        {"dw:nan", 0},
        {"dw:inf", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("settings", "Number", c.stored);
        // No case expects 77, so a read that left the variable alone would show.
        std::int32_t number = 77;
        EXPECT_TRUE(Kit::RegistryReadInteger("Number", number));
        EXPECT_EQ(number, c.value);
    }
}

TEST_F(SettingsStoreTest, OtherFormsAreNotIntegers) {
    // Without the dw: prefix, digits are only text; after sz:, a second prefix is part of the
    // text.
    Store("settings", "MusicVolume", "50");
    Store("settings", "Text", "sz:dw:5");
    // These four bytes are the integer 5 in little-endian memory, but the stored type decides, not
    // size or content.
    EXPECT_TRUE(Kit::RegistryWriteValue("Binary", "\x05\0\0\0", Kit::kRegistryTypeBinary, 4));
    for (const char* name : {"MusicVolume", "Text", "Binary", "Missing", "Other\\MusicVolume"}) {
        SCOPED_TRACE(name);
        std::int32_t number = 77;
        bool flag = true;
        EXPECT_FALSE(Kit::RegistryReadInteger(name, number));
        EXPECT_FALSE(Kit::RegistryReadBoolean(name, flag));
        // A refused read leaves the caller's variable as it was, so a default set beforehand
        // survives.
        EXPECT_EQ(number, 77);
        EXPECT_TRUE(flag);
    }
}

TEST_F(SettingsStoreTest, TextsKeepTheirFormAndLoseSz) {
    EXPECT_TRUE(Kit::RegistryWriteString("Test3D\\RuntimeError", "CreateDevice: D3DERR_NOTAVAILABLE"));
    // Without a colon, "dw" is no prefix and stays text.
    EXPECT_TRUE(Kit::RegistryWriteString("Plain", "dw"));
    EXPECT_EQ(Stored("Test3D", "RuntimeError"), "CreateDevice: D3DERR_NOTAVAILABLE");
    EXPECT_EQ(File(), "[Test3D]\nRuntimeError=CreateDevice: D3DERR_NOTAVAILABLE\n\n[settings]\nPlain=dw\n");
    Store("settings", "Prefixed", "sz:abc");
    Store("settings", "Short", "sz");

    // A missing value, even in a missing section, reads as an empty text with success, so success
    // alone does not show that a value exists.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"Test3D\\RuntimeError", "CreateDevice: D3DERR_NOTAVAILABLE"},
        {"Prefixed", "abc"},
        {"Plain", "dw"},
        {"Short", "sz"},
        {"Missing", ""},
        {"NoSection\\Missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadValue(c.name);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.type, Kit::kRegistryTypeText);
        EXPECT_EQ(read.data, Bytes(c.text));
    }

    // Text stops at its terminator, and never reads past the length given.
    EXPECT_TRUE(Kit::RegistryWriteValue("Cut", "abc\0def", Kit::kRegistryTypeText, 8));
    // Of the 8 bytes offered, the zero at index 3 ends the text.
    EXPECT_EQ(Stored("settings", "Cut"), "abc");
    const char unterminated[2] = {'x', 'y'};
    EXPECT_TRUE(Kit::RegistryWriteValue("Cut", unterminated, Kit::kRegistryTypeText, 2));
    EXPECT_EQ(Stored("settings", "Cut"), "xy");
}

TEST_F(SettingsStoreTest, BinaryValuesRoundTrip) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    // Bytes such as line breaks would split an INI line if stored raw; Base64 keeps the value on
    // one line.
    const std::vector<std::vector<std::uint8_t>> values = {{}, {0}, {0xFF, 0x0A}, Bytes("\r\n=[x]"), all};
    for (const std::vector<std::uint8_t>& bytes : values) {
        SCOPED_TRACE(bytes.size());
        // The name stays the same throughout the loop, so a write must also fully replace the
        // value before it.
        EXPECT_TRUE(Kit::RegistryWriteValue("Blob", bytes.data(), Kit::kRegistryTypeBinary,
                                            static_cast<std::uint32_t>(bytes.size())));
        const Read read = ReadValue("Blob");
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.type, Kit::kRegistryTypeBinary);
        EXPECT_EQ(read.data, bytes);
    }
    EXPECT_TRUE(Kit::RegistryWriteValue("Empty", nullptr, Kit::kRegistryTypeBinary, 0));
    // The bare prefix marks a binary value of no bytes.
    EXPECT_EQ(Stored("settings", "Empty"), "bn:");
    EXPECT_TRUE(Kit::RegistryWriteValue("Blob", "foo", Kit::kRegistryTypeBinary, 3));
    EXPECT_EQ(Stored("settings", "Blob"), "bn:Zm9v");
}

TEST_F(SettingsStoreTest, UnknownTypeWritesAnEmptyText) {
    const std::int32_t value = 5;
    // Type 2 has no stored form: the write succeeds and the key exists, but the 5 is lost.
    EXPECT_TRUE(Kit::RegistryWriteValue("Odd", &value, 2, sizeof value));
    EXPECT_EQ(Stored("settings", "Odd"), "");
}

TEST_F(SettingsStoreTest, ValuesLongerThanTheBufferAreRefused) {
    EXPECT_TRUE(Kit::RegistryWriteString("Long", "hello"));
    // "hello" needs 5 bytes: room for 4 is refused and room for 5 is enough, because no terminator
    // is counted.
    const Read small = ReadValue("Long", 4);
    EXPECT_FALSE(small.ok);
    EXPECT_EQ(small.data, std::vector<std::uint8_t>{5}); // the length needed
    const Read exact = ReadValue("Long", 5);
    EXPECT_TRUE(exact.ok);
    EXPECT_EQ(exact.data, Bytes("hello"));

    // The caller's buffer has room for all 70000 characters, so the read is not refused; the
    // store's own limit cuts the text, and the read still reports success.
    const std::string huge(70000, 'h');
    ASSERT_TRUE(Kit::RegistryWriteString("Huge", huge));
    const Read read = ReadValue("Huge", 70000);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.data.size(), Kit::kSettingsReadBufferSize - 1);
}

TEST_F(SettingsStoreTest, TextThatWouldBreakTheFileIsNotWritten) {
    EXPECT_TRUE(Kit::RegistryWriteString("Keep", "old"));
    const std::string before = File();
    // Stored as it is, the text after the line break would become a setting of its own.
    EXPECT_FALSE(Kit::RegistryWriteString("Keep", "line\nInjected=dw:1"));
    // An '=' inside a key would end the key early when the file is read.
    EXPECT_FALSE(Kit::RegistryWriteString("Bad=Key", "x"));
    EXPECT_EQ(File(), before);
}

TEST(SettingsStore, WithoutADataFolderTheWorkingFolderHoldsTheFile) {
    TempFolder folder;
    // Declared after folder, so it is destroyed first, while the folder it was given still exists.
    ScopedCurrentFolder current(folder.Path());
    Kit::SetAppDataFolder("");
    EXPECT_EQ(Kit::GetSettingsFilePath(), "settings.ini");
    EXPECT_TRUE(Kit::RegistryWriteInteger("SfxVolume", 80));
    EXPECT_EQ(folder.Read("settings.ini"), "[settings]\nSfxVolume=dw:80\n");
}

} // namespace
