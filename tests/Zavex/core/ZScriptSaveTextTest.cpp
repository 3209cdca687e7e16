/*
 * Checks that the globals of a script state can be written as Lua text and loaded back with the
 * same values. Saved runs a chunk in a fresh state and passes it to Save, which has SaveText write
 * a file and returns its contents. Some tests compare that text exactly; others feed it to
 * DoBuffer, usually in a second state, and let a script compare the values. Those scripts leave
 * their verdict in the global ok, which is a number when every comparison held and nil otherwise.
 */
#include "core/ZFile.h"
#include "core/ZScript.h"

#include "support/ScriptTestRoot.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {
class ScriptSaveTextTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { ScriptTestRoot(); }

    // The text SaveText writes for the globals that chunk leaves in a state without libraries (whose
    // globals are then only what the chunk makes, and functions, which are not written).
    static std::string Saved(const std::string& chunk)
    {
        ZScript script(false);
        // EXPECT rather than ASSERT, here and in Save, because gtest's ASSERT macros return
        // without a value and so cannot be used in a function that returns a string.
        EXPECT_EQ(script.DoString(chunk.c_str()), ZSCRIPT_OK) << script.GetLastError();
        return Save(script);
    }

    static std::string Save(ZScript& script)
    {
        // Each call uses the same file name, so the text is read back before the next save
        // replaces it.
        const std::string path = ScriptTestRoot() + "saved.lua";
        ZFile file;
        file.SetName(path.c_str());
        // The file is only given a name here; SaveText does the opening, and its output must have
        // reached the disk when it returns, since file is still in scope during the read.
        EXPECT_TRUE(script.SaveText(&file));
        return ReadScriptTestFile(path);
    }
};

TEST_F(ScriptSaveTextTest, WritesTheEnginesTableText)
{
    struct Case
    {
        const char* chunk;
        const char* text;
    };
    // In the first case 10 and 20 form the list part, and " ;" after the last of them separates it
    // from the record x = 5. A function inside a list becomes nil so that the 3 behind it keeps
    // index 3, while one under a name is dropped. Keys that are no plain names, such as 'two
    // words' or the keyword end, go in brackets. 1e999 is too large for a double and so reads back
    // as infinity.
    const Case cases[] = {
        {"t = { 10, 20, x = 5 }", "t = \r\n{\r\n    10,\r\n    20, ;\r\n    x = 5,\r\n}\r\n\r\n\r\n"},
        {"t = { 10 }", "t = \r\n{\r\n    [1] = 10,\r\n}\r\n\r\n\r\n"}, // one element is no list part
        {"t = { 10, 20 }", "t = \r\n{\r\n    10,\r\n    20,\r\n}\r\n\r\n\r\n"},
        {"t = {}", "t = \r\n{\r\n}\r\n\r\n\r\n"},
        {"t = { a = { 1, 2 } }",
         "t = \r\n{\r\n    a = \r\n    {\r\n        1,\r\n        2,\r\n    },\r\n}\r\n\r\n\r\n"},
        {"t = { [2.5] = 'x' }", "t = \r\n{\r\n    [2.5] = \"x\",\r\n}\r\n\r\n\r\n"},
        {"x = 1/3", "x = 0.3333333333333333\r\n"},
        {"x = 0.1", "x = 0.1\r\n"},
        {"x = 'plain'", "x = \"plain\"\r\n"},
        {"x = 1 < 2", "x = 1\r\n"},                          // true is the number 1
        {"x = 2 < 1 y = function() end", ""},                // false is nil; functions are not written
        {"t = {} t.self = t", "t = \r\n{\r\n}\r\n\r\n\r\n"}, // a cycle is cut
        {"t = { 1, function() end, 3 }", "t = \r\n{\r\n    1,\r\n    nil,\r\n    3,\r\n}\r\n\r\n\r\n"},
        {"t = { 1, 2, f = function() end }", "t = \r\n{\r\n    1,\r\n    2,\r\n}\r\n\r\n\r\n"},
        {"t = { ['two words'] = 1 }", "t = \r\n{\r\n    [\"two words\"] = 1,\r\n}\r\n\r\n\r\n"},
        {"t = { ['end'] = 1 }", "t = \r\n{\r\n    [\"end\"] = 1,\r\n}\r\n\r\n\r\n"},
        {"x = 1/0", "x = 1e999\r\n"},
        {"x = -1/0", "x = -1e999\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Saved(c.chunk), c.text) << c.chunk;
}

TEST_F(ScriptSaveTextTest, SavedTextLoadsAgainWithTheSameValues)
{
    // The first state is destroyed before the reload, so only the text can carry the values over.
    std::string text;
    {
        ZScript script(false);
        ASSERT_EQ(script.DoString("path = 'Textures\\\\rock\\\\new.dds'\n"
                                  "quote = 'say \"hi\"'\n"
                                  "lines = 'one\\ntwo\\r\\tthree\\1\\0end'\n"
                                  "n = 12345678901234\n"
                                  "big = 1/0\n"
                                  "t = { 10, 20, 'x\\\\y', name = 'a\"b', [3.5] = 7, ['a key'] = 1,\n"
                                  "      sub = { 1, 2, { 3 }, deep = { k = 'v' } } }\n"),
                  ZSCRIPT_OK)
            << script.GetLastError();
        text = Save(script);
    }
    EXPECT_NE(text.find(", ;"), std::string::npos); // the 4.0 separator is written...

    ZScript reloaded(true);
    // The size is passed along, so the text does not depend on a terminating zero.
    ASSERT_EQ(reloaded.DoBuffer(text.data(), text.size(), "saved"), ZSCRIPT_OK) << reloaded.GetLastError();
    ASSERT_EQ(reloaded.DoString("ok = path == 'Textures\\\\rock\\\\new.dds' and quote == 'say \"hi\"'\n"
                                "  and lines == 'one\\ntwo\\r\\tthree\\1\\0end' and n == 12345678901234\n"
                                "  and big == 1/0\n"
                                "  and t[1] == 10 and t[2] == 20 and t[3] == 'x\\\\y' and t.name == 'a\"b'\n"
                                "  and t[3.5] == 7 and t['a key'] == 1 and t.sub[1] == 1 and t.sub[3][1] == 3\n"
                                "  and t.sub.deep.k == 'v'"),
              ZSCRIPT_OK);
    EXPECT_EQ(reloaded.GetGlobal("ok").GetType(), ZSCRIPT_TNUMBER) << text;
    reloaded.Pop();
    ZScript::Object lines = reloaded.GetGlobal("lines");
    // one, two, three and end make 14 characters and the five escapes bring it to 19; counting up
    // to the zero byte would give 15.
    EXPECT_EQ(lines.StrLen(), 19u); // the zero byte survived
}

TEST_F(ScriptSaveTextTest, LibraryTablesAreNotSaved)
{
    ZScript script(true);
    ASSERT_EQ(script.DoString("mine = { 1, 2 }"), ZSCRIPT_OK);
    const std::string text = Save(script);
    EXPECT_EQ(text.find("string"), std::string::npos);
    EXPECT_EQ(text.find("math"), std::string::npos);
    EXPECT_EQ(text.find("_G"), std::string::npos);
    EXPECT_EQ(text.find("_VERSION"), std::string::npos);
    EXPECT_NE(text.find("mine = "), std::string::npos);

    // Loading it back leaves the libraries working.
    ASSERT_EQ(script.DoBuffer(text.data(), text.size(), "saved"), ZSCRIPT_OK) << script.GetLastError();
    ASSERT_EQ(script.DoString("ok = strsub('abc', 2) == 'bc' and strlen('ab') == 2 and floor(1.5) == 1"), ZSCRIPT_OK);
    EXPECT_EQ(script.GetGlobal("ok").GetType(), ZSCRIPT_TNUMBER);
}

TEST_F(ScriptSaveTextTest, DeepNestingIsCutNotOverflowed)
{
    ZScript script(false);
    ASSERT_EQ(script.DoString("t = {} local c = t for i = 1, 300 do c.next = {} c = c.next end"), ZSCRIPT_OK);
    const std::string text = Save(script);
    // Each level indents by four spaces, so the nth next has 4 * n in front. Of the 300 levels 126
    // are written; a deeper line would contain this search text too, so one search covers all the
    // rest.
    EXPECT_EQ(text.find(std::string(4 * 127, ' ') + "next"), std::string::npos);
    EXPECT_NE(text.find(std::string(4 * 126, ' ') + "next"), std::string::npos);
    ZScript reloaded(false);
    // The cut text must still close each brace it opened, or it would not parse.
    EXPECT_EQ(reloaded.DoBuffer(text.data(), text.size(), "saved"), ZSCRIPT_OK) << reloaded.GetLastError();
}

TEST_F(ScriptSaveTextTest, GlobalsBeyondOneChunksConstantsLoadAgain)
{
    // One Lua function holds at most 2^18 constants: a table of 140,000 keys and values, a table nested in
    // another beyond that, and 150,000 small globals each need more.
    const char* const chunks[] = {
        "t = {} for i = 1, 140000 do t['k' .. i] = i + 0.5 end",
        "t = { inner = { 1, 2, x = 'y' }, big = { deep = {} } }\n"
        "for i = 1, 140000 do t.big.deep[i] = 'v' .. i end t.big.deep.name = 'n'",
        "for i = 1, 150000 do setglobal('g' .. i, i) end t = { 'a', 'b', k = 'c' }",
    };
    // Matched to chunks by index, so both arrays must keep the same order and length.
    const char* const checks[] = {
        "n = 0 foreach(t, function(k, v) n = n + 1 end)\n"
        "ok = n == 140000 and t.k1 == 1.5 and t.k140000 == 140000.5",
        "ok = t.inner[2] == 2 and t.inner.x == 'y' and getn(t.big.deep) == 140000\n"
        "  and t.big.deep[140000] == 'v140000' and t.big.deep.name == 'n'",
        "ok = g1 == 1 and g150000 == 150000 and t[2] == 'b' and t.k == 'c'",
    };
    // In the first chunk 140,000 keys and as many different values make 280,000 constants, above
    // the 262,144 that one function can hold; the third needs about 300,000 for its names and
    // numbers.
    for (size_t i = 0; i < std::size(chunks); ++i) {
        std::string text;
        {
            // The libraries are needed here for setglobal, and in the second state for foreach and
            // getn.
            ZScript script(true);
            ASSERT_EQ(script.DoString(chunks[i]), ZSCRIPT_OK) << script.GetLastError();
            text = Save(script);
        }
        ZScript reloaded(true);
        ASSERT_EQ(reloaded.DoBuffer(text.data(), text.size(), "saved"), ZSCRIPT_OK)
            << chunks[i] << ": " << reloaded.GetLastError();
        ASSERT_EQ(reloaded.DoString(checks[i]), ZSCRIPT_OK) << reloaded.GetLastError();
        EXPECT_EQ(reloaded.GetGlobal("ok").GetType(), ZSCRIPT_TNUMBER) << chunks[i];
        reloaded.Pop();
    }
}

TEST_F(ScriptSaveTextTest, AFileThatCannotBeWrittenIsReported)
{
    ZScript script(false);
    ZFile file;
    // The folder does not exist, and taking the ".." out of the path still leaves no/such, which
    // is missing too.
    file.SetName((ScriptTestRoot() + "no/such/folder/../x.lua").c_str());
    EXPECT_FALSE(script.SaveText(&file));
    EXPECT_FALSE(script.SaveText(nullptr));
}
} // namespace
