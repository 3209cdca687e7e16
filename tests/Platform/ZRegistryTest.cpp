#include "ZRegistry.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using fixtures::ReadBytes;
using fixtures::TempFolder;
using fixtures::WriteBytes;

namespace
{
const std::string Key = "SOFTWARE\\Maker\\Product";

TEST(ZRegistry, KeysNumbersAndTextsRoundTripThroughTheFile)
{
    TempFolder temp;
    const std::string file = (temp / "sub/dir/registry.txt").string(); // folders are created on save
    const std::vector<std::string> texts = {"", "plain", "say \"hi\"", "two\nlines\r\n", "back\\slash\t",
                                            std::string("nul\0byte\x01\x7f", 10), "caf\xc3\xa9 \\x41"};
    {
        ZRegistry registry(file);
        EXPECT_TRUE(registry.LoadedCleanly()); // a missing file is an empty store
        EXPECT_FALSE(registry.HasKey(Key));
        registry.SetNumber(Key, "zero", 0);
        registry.SetNumber(Key, "max", 0xFFFFFFFFu);
        for (size_t i = 0; i < texts.size(); ++i)
            registry.SetText(Key + "\\sub " + std::to_string(i), "t\"\n" + std::to_string(i), texts[i]);
        ASSERT_TRUE(registry.Save());
    }
    ZRegistry registry(file);
    EXPECT_TRUE(registry.LoadedCleanly());
    EXPECT_TRUE(registry.HasKey("software\\MAKER")); // keys above a key exist, names are case-blind
    uint32_t number = 1;
    EXPECT_TRUE(registry.GetNumber(Key, "ZERO", number));
    EXPECT_EQ(number, 0u);
    EXPECT_TRUE(registry.GetNumber(Key, "max", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    std::string text;
    EXPECT_FALSE(registry.GetText(Key, "max", text)); // wrong type
    EXPECT_FALSE(registry.GetNumber(Key, "missing", number));
    EXPECT_EQ(registry.GetSubKeys(Key).size(), texts.size());
    EXPECT_EQ(registry.GetSubKeys("SOFTWARE"), std::vector<std::string>{"Maker"});
    EXPECT_EQ(registry.GetValueNames(Key), (std::vector<std::string>{"max", "zero"}));
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(registry.GetText(Key + "\\sub " + std::to_string(i), "t\"\n" + std::to_string(i), text)) << i;
        EXPECT_EQ(text, texts[i]) << i;
    }
    EXPECT_EQ(ReadBytes(file).find('\r'), std::string::npos); // escaped, one record per line
}

TEST(ZRegistry, CorruptFilesGiveAnEmptyStoreAndStayUntilASave)
{
    const std::vector<std::string> files = {
        "",
        "not a registry\n",
        "ELNREG 2\n",
        "ELNREG 1\ndword \"v\" 1\n",                // value before any key
        "ELNREG 1\nkey \"k\"\ndword \"v\" 4294967296\n", // number out of range
        "ELNREG 1\nkey \"k\"\ndword \"v\" -1\n",
        "ELNREG 1\nkey \"k\"\ntext \"v\" \"open\n",
        "ELNREG 1\nkey \"k\"\ntext \"v\" \"bad \\q escape\"\n",
        "ELNREG 1\nkey \"k\"\ntext \"v\" \"x\" trailing\n",
        "ELNREG 1\nkey \"\"\n",
        "ELNREG 1\nkey \"k\"\ntext \"v\" \"" + std::string(ZRegistry::MaxTextBytes + 1, 'a') + "\"\n",
        "ELNREG 1\nkey \"k\"\nblob \"v\" 1\n",
    };
    for (const std::string& bytes : files) {
        TempFolder temp;
        const std::string file = (temp / "registry.txt").string();
        WriteBytes(file, bytes);
        ZRegistry registry(file);
        EXPECT_FALSE(registry.LoadedCleanly()) << bytes;
        EXPECT_TRUE(registry.GetSubKeys("").empty() && !registry.HasKey("k")) << bytes;
        EXPECT_EQ(ReadBytes(file), bytes); // untouched by reading
        registry.SetNumber("k", "v", 7);
        ASSERT_TRUE(registry.Save());
        uint32_t number = 0;
        EXPECT_TRUE(ZRegistry(file).GetNumber("k", "v", number) && number == 7) << bytes;
    }
}

TEST(ZRegistry, OversizedFilesAreRefused)
{
    TempFolder temp;
    const std::string file = (temp / "registry.txt").string();
    WriteBytes(file, "ELNREG 1\n" + std::string(ZRegistry::MaxFileBytes, '\n'));
    EXPECT_FALSE(ZRegistry(file).LoadedCleanly());
}

TEST(ZRegistry, AFailedSaveLeavesTheOldFile)
{
    TempFolder temp;
    const std::string file = (temp / "registry.txt").string();
    ZRegistry registry(file);
    registry.SetText("k", "v", "old");
    ASSERT_TRUE(registry.Save());
    const std::string before = ReadBytes(file);

    registry.SetText("k", "v", std::string(4000, 'n'));
    {
        fixtures::ScopedFileSizeLimit limit(1024);
        EXPECT_FALSE(registry.Save());
    }
    EXPECT_EQ(ReadBytes(file), before);
    std::string text;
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
    const Case cases[] = {
        {"/tmp/r.txt", "/cfg", "/home/u", "/tmp/r.txt"},
        {"", "/cfg", "/home/u", ""}, // set but empty: no store
        {nullptr, "/cfg", "/home/u", "/cfg/ember-line/registry.txt"},
        {nullptr, "", "/home/u", "/home/u/.config/ember-line/registry.txt"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/ember-line/registry.txt"},
        {nullptr, nullptr, nullptr, ""},
    };
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const bool hadHome = std::getenv("HOME") != nullptr;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const bool hadXdg = xdg != nullptr;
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
    EXPECT_FALSE(ZRegistry().IsAvailable());
    EXPECT_FALSE(ZRegistry().Save());
}
} // namespace
