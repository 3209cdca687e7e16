/*
 * Checks the registry store that is kept in a text file: what is set must come back after a save,
 * and what cannot be read must not be lost. A store reads its file when it is constructed and
 * changes only memory until Save, so the tests open a second ZRegistry on the same path to see
 * what reached the disk. A file that was not read whole still yields its good records, but
 * LoadedCleanly turns false and the first Save puts the original aside as ".unread-N" before
 * writing.
 */
#include "ZRegistry.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::TempFolder;
using fixtures::WriteBytes;

namespace {
const std::string Key = "SOFTWARE\\Maker\\Product";

TEST(ZRegistry, KeysNumbersAndTextsRoundTripThroughTheFile)
{
    TempFolder temp;
    const std::string file = (temp / "sub/dir/registry.txt").string(); // folders are created on save
    // These texts hold what the line format itself uses: quotes, line ends, backslashes and
    // control bytes. The explicit length 10 keeps the text going past its embedded zero, and the
    // final "\\x41" is a literal backslash that must not come back as "A".
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "say \"hi\"",
                                            "two\nlines\r\n",
                                            "back\\slash\t",
                                            std::string("nul\0byte\x01\x7f", 10),
                                            "caf\xc3\xa9 \\x41"};
    {
        // This store is gone before the next one opens, so the checks after the block can only be
        // met from the file.
        ZRegistry registry(file);
        EXPECT_TRUE(registry.LoadedCleanly()); // a missing file is an empty store
        EXPECT_FALSE(registry.HasKey(Key));
        registry.SetNumber(Key, "zero", 0);
        registry.SetNumber(Key, "max", 0xFFFFFFFFu);
        // The value names carry a quote and a line end too, since names need the same escaping as
        // texts.
        for (size_t i = 0; i < texts.size(); ++i)
            registry.SetText(Key + "\\sub " + std::to_string(i), "t\"\n" + std::to_string(i), texts[i]);
        ASSERT_TRUE(registry.Save());
    }
    ZRegistry registry(file);
    EXPECT_TRUE(registry.LoadedCleanly());
    EXPECT_TRUE(registry.HasKey("software\\MAKER")); // keys above a key exist, names are case-blind
    // Starts at 1 so that a stored 0 is told apart from a variable left untouched.
    uint32_t number = 1;
    EXPECT_TRUE(registry.GetNumber(Key, "ZERO", number));
    EXPECT_EQ(number, 0u);
    EXPECT_TRUE(registry.GetNumber(Key, "max", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    std::string text;
    EXPECT_FALSE(registry.GetText(Key, "max", text)); // wrong type
    EXPECT_FALSE(registry.GetNumber(Key, "missing", number));
    EXPECT_EQ(registry.GetSubKeys(Key).size(), texts.size());
    // Only direct children are listed, in the casing they were created with, although lookups
    // ignore case.
    EXPECT_EQ(registry.GetSubKeys("SOFTWARE"), std::vector<std::string>{"Maker"});
    // "zero" was set first, yet "max" is listed first.
    EXPECT_EQ(registry.GetValueNames(Key), (std::vector<std::string>{"max", "zero"}));
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(registry.GetText(Key + "\\sub " + std::to_string(i), "t\"\n" + std::to_string(i), text)) << i;
        EXPECT_EQ(text, texts[i]) << i;
    }
    EXPECT_EQ(ReadBytes(file).find('\r'), std::string::npos); // escaped, one record per line
}

TEST(ZRegistry, FilesNotReadWholeKeepWhatParsesAndAreKeptAsideBeforeASave)
{
    // One damaged file and what must survive of it.
    struct Case
    {
        std::string bytes;
        bool keyK;   // key "k" was read
        bool valueA; // its value "a" (1) was read
    };
    // A good record placed after the bad one: reading it shows that the reader skips a bad line
    // and carries on.
    const std::string tail = "dword \"a\" 1\n";
    // An existing empty file counts as damaged, unlike a missing one. A value with no valid key
    // before it is dropped, which is why the row with the empty key name also loses "a".
    // 4294967296 is one more than 32 bits hold. In the last row the line ends push key "z" past
    // the size limit, while the records before it are kept.
    const std::vector<Case> cases = {
        {"", false, false},
        {"not a registry\n", false, false},
        {"ELNREG 2\nkey \"k\"\n" + tail, true, true}, // a newer version's header
        {"ELNREG 1\ndword \"v\" 1\n", false, false},  // value before any key
        {"ELNREG 1\nkey \"k\"\ndword \"v\" 4294967296\n" + tail, true, true},
        {"ELNREG 1\nkey \"k\"\ndword \"v\" -1\n" + tail, true, true},
        {"ELNREG 1\nkey \"k\"\ntext \"v\" \"open\n" + tail, true, true},
        {"ELNREG 1\nkey \"k\"\ntext \"v\" \"bad \\q escape\"\n" + tail, true, true},
        {"ELNREG 1\nkey \"k\"\ntext \"v\" \"x\" trailing\n" + tail, true, true},
        {"ELNREG 1\nkey \"\"\n" + tail, false, false},
        {"ELNREG 1\nkey \"k\"\ntext \"v\" \"" + std::string(ZRegistry::MaxTextBytes + 1, 'a') + "\"\n" + tail, true,
         true},
        {"ELNREG 1\nkey \"k\"\nblob \"v\" 1\n" + tail, true, true},
        {"ELNREG 1\nkey \"k\"\n" + tail + std::string(ZRegistry::MaxFileBytes, '\n') + "key \"z\"\n", true, true},
    };
    for (const Case& c : cases) {
        // Some rows are as large as the limits, so failure messages show only the start.
        const std::string label = c.bytes.substr(0, 60);
        TempFolder temp;
        const std::string file = (temp / "registry.txt").string();
        WriteBytes(file, c.bytes);
        ZRegistry registry(file);
        EXPECT_FALSE(registry.LoadedCleanly()) << label;
        EXPECT_EQ(registry.HasKey("k"), c.keyK) << label;
        uint32_t number = 0;
        EXPECT_EQ(registry.GetNumber("k", "a", number) && number == 1, c.valueA) << label;
        // No row holds a usable "v": it is absent, malformed or has no key.
        EXPECT_FALSE(registry.GetNumber("k", "v", number)) << label;
        EXPECT_EQ(ReadBytes(file), c.bytes) << label; // untouched by reading

        registry.SetNumber("k", "v", 7);
        // Save reports the name of the kept file on stderr; capturing it lets the test check the
        // text.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(registry.Save()) << label;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("registry.txt.unread-1"), std::string::npos) << said;
        EXPECT_EQ(ReadBytes(file + ".unread-1"), c.bytes) << label; // the user's file is kept as it was
        ASSERT_TRUE(registry.Save()); // a second save of the same store keeps nothing more aside
        EXPECT_FALSE(std::filesystem::exists(file + ".unread-2")) << label;
        ZRegistry saved(file);
        EXPECT_TRUE(saved.LoadedCleanly()) << label;
        EXPECT_TRUE(saved.GetNumber("k", "v", number) && number == 7) << label;
        // What was rescued from the damaged file is written to the new one along with the added
        // value.
        EXPECT_EQ(saved.GetNumber("k", "a", number), c.valueA) << label;
    }
}

// A file kept earlier must never be overwritten: with ".unread-1" taken, the garbage goes to
// ".unread-2".
TEST(ZRegistry, AnotherFileKeptAsideTakesTheNextFreeName)
{
    TempFolder temp;
    const std::string file = (temp / "registry.txt").string();
    WriteBytes(file + ".unread-1", "older");
    WriteBytes(file, "garbage\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ZRegistry(file).Save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(file + ".unread-1"), "older");
    EXPECT_EQ(ReadBytes(file + ".unread-2"), "garbage\n");
}

// Save escapes control bytes, but a file holding them raw inside quotes is still well formed. The
// carriage return within the name must stay part of the text and not be taken for a line end.
TEST(ZRegistry, RawControlBytesInAQuotedFieldReadAsTheyStand)
{
    TempFolder temp;
    const std::string file = (temp / "registry.txt").string();
    const std::string name = std::string("Bob\x01\x1b[1m\t\x7f") + '\r' + "x";
    WriteBytes(file, "ELNREG 1\nkey \"k\x02\"\ntext \"name\" \"" + name + "\"\n");
    ZRegistry registry(file);
    EXPECT_TRUE(registry.LoadedCleanly());
    std::string text;
    EXPECT_TRUE(registry.GetText("k\x02", "name", text));
    EXPECT_EQ(text, name);
    // Written back escaped, and read the same again.
    ASSERT_TRUE(registry.Save());
    // The file was read whole, so nothing is put aside even though its spelling changes.
    EXPECT_FALSE(std::filesystem::exists(file + ".unread-1"));
    EXPECT_EQ(ReadBytes(file).find('\x01'), std::string::npos);
    ZRegistry again(file);
    EXPECT_TRUE(again.LoadedCleanly());
    EXPECT_TRUE(again.GetText("k\x02", "name", text) && text == name);
}

// A carriage return before the line feed and a blank last line are both accepted as part of a
// complete file.
TEST(ZRegistry, WindowsLineEndsReadWhole)
{
    TempFolder temp;
    const std::string file = (temp / "registry.txt").string();
    WriteBytes(file, "ELNREG 1\r\nkey \"k\"\r\ndword \"a\" 1\r\ntext \"t\" \"x y\"\r\n\r\n");
    ZRegistry registry(file);
    EXPECT_TRUE(registry.LoadedCleanly());
    uint32_t number = 0;
    std::string text;
    EXPECT_TRUE(registry.GetNumber("k", "a", number) && number == 1);
    EXPECT_TRUE(registry.GetText("k", "t", text) && text == "x y");
    ASSERT_TRUE(registry.Save());
    EXPECT_FALSE(std::filesystem::exists(file + ".unread-1")); // read whole: nothing to keep
}

TEST(ZRegistry, AFailedSaveLeavesTheOldFile)
{
    TempFolder temp;
    const std::string file = (temp / "registry.txt").string();
    ZRegistry registry(file);
    registry.SetText("k", "v", "old");
    ASSERT_TRUE(registry.Save());
    const std::string before = ReadBytes(file);

    // 4000 characters cannot fit under the 1024-byte limit below, while the first, short save did.
    registry.SetText("k", "v", std::string(4000, 'n'));
    {
        fixtures::ScopedFileSizeLimit limit(1024);
        EXPECT_FALSE(registry.Save());
    }
    EXPECT_EQ(ReadBytes(file), before);
    std::string text;
    // A new store has to be opened here, because the one above still holds the long text in
    // memory.
    EXPECT_TRUE(ZRegistry(file).GetText("k", "v", text));
    EXPECT_EQ(text, "old");
}

TEST(ZRegistry, LocationFollowsTheEnvironment)
{
    struct Case
    {
        const char* file; // nullptr: unset
        const char* config;
        const char* home;
        std::string expected;
    };
    // The order is ELN_REGISTRY_FILE, then XDG_CONFIG_HOME, then .config under HOME. Empty means
    // different things: an empty XDG_CONFIG_HOME is passed over like an unset one, but an empty
    // ELN_REGISTRY_FILE ends the search with no store.
    const Case cases[] = {
        {"/tmp/r.txt", "/cfg", "/home/u", "/tmp/r.txt"},
        {"", "/cfg", "/home/u", ""}, // set but empty: no store
        {nullptr, "/cfg", "/home/u", "/cfg/ember-line/registry.txt"},
        {nullptr, "", "/home/u", "/home/u/.config/ember-line/registry.txt"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/ember-line/registry.txt"},
        {nullptr, nullptr, nullptr, ""},
    };
    // Copied into strings because setenv may invalidate the pointers getenv returned. The flags
    // remember unset apart from empty, so that the restore can tell them apart.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const bool hadHome = std::getenv("HOME") != nullptr;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const bool hadXdg = xdg != nullptr;
    // Null removes the variable, which differs from setting it to an empty text.
    auto put = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        put("ELN_REGISTRY_FILE", c.file);
        put("XDG_CONFIG_HOME", c.config);
        put("HOME", c.home);
        EXPECT_EQ(ZRegistry::DefaultPath(), c.expected);
    }
    ::setenv("ELN_REGISTRY_FILE", "", 1);
    put("XDG_CONFIG_HOME", hadXdg ? savedXdg.c_str() : nullptr);
    put("HOME", hadHome ? savedHome.c_str() : nullptr);
    // With ELN_REGISTRY_FILE set but empty, a default store has no file: it reports itself
    // unavailable and Save fails.
    EXPECT_FALSE(ZRegistry().IsAvailable());
    EXPECT_FALSE(ZRegistry().Save());
}
} // namespace
