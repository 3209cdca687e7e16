#include "core/ZScript.h"

#include "support/ScriptTestRoot.h"

#include "ZRand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
class ScriptPreludeTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { ScriptTestRoot(); }

    // Expected errors stay off standard error.
    void SetUp() override { script.DoString("_ALERT = function(s) alerted = s end"); }

    // Runs chunk, which sets the global result, and returns result as text.
    std::string Result(const std::string& chunk)
    {
        script.SetTop(0);
        script.DoString("result = nil");
        const int code = script.DoString(chunk.c_str());
        if (code != ZSCRIPT_OK)
            return "<error " + std::to_string(code) + ": " + script.GetLastError() + ">";
        const char* text = script.GetGlobal("result").GetString();
        std::string value = text ? text : "<" + std::string(script.Name(-1)) + ">";
        script.SetTop(0);
        return value;
    }

    ZScript script{true};
};

struct Snippet
{
    const char* chunk;
    const char* result;
};

// Lua 4.0 snippets and what Lua 4.0 gave for them.
const Snippet Snippets[] = {
    // Trigonometry in degrees.
    {"result = sin(90)", "1"},
    {"result = cos(180)", "-1"},
    {"result = floor(tan(45) * 1000 + 0.5)", "1000"},
    {"result = asin(1)", "90"},
    {"result = acos(0)", "90"},
    {"result = atan(1)", "45"},
    {"result = atan2(1, 1)", "45"},
    {"result = atan2(1, -1)", "135"},
    {"result = floor(sin(30) * 100 + 0.5)", "50"},
    // The rest of the mathematical names.
    {"result = PI", "3.141592653589793"},
    {"result = mod(7, 3)", "1"},
    {"result = abs(-2) .. ceil(1.2) .. floor(1.8)", "221"},
    {"result = sqrt(16) + min(3, 1, 2) + max(3, 1, 2)", "8"},
    {"result = deg(PI) .. ' ' .. rad(180)", "180 3.1415926535898"},
    {"result = log10(1000) + exp(0) + log(1)", "4"},
    {"result = ldexp(1, 3)", "8"},
    {"local m, e = frexp(8) result = m .. ',' .. e", "0.5,4"},
    {"result = 2^10", "1024"},
    // Strings.
    {"result = strsub('hello', 2, 4)", "ell"},
    {"result = strsub('hello', -3)", "llo"},
    {"result = strlen('abc')", "3"},
    {"result = strupper('ab') .. strlower('CD')", "ABcd"},
    {"result = strrep('ab', 3)", "ababab"},
    {"result = strchar(65, 66)", "AB"},
    {"result = strbyte('A') + ascii('B')", "131"},
    {"result = format('%d-%s-%5.2f', 7, 'x', 3.14159)", "7-x- 3.14"},
    {"local s, e = strfind('hello world', 'o w') result = s .. ',' .. e", "5,7"},
    {"result = strfind('a.b', '.', 1, 1)", "2"},
    {"local s, n = gsub('hello', 'l', 'L') result = s .. n", "heLLo2"},
    {"result = gsub('abc', '(%w)', '%1%1')", "aabbcc"},
    {"result = tostring(1/3)", "0.3333333333333333"},
    {"result = tostring(tonumber('0x10'))", "nil"},
    {"result = tonumber(' 12 ') + tonumber('ff', 16)", "267"},
    // Tables: getn with field "n", tinsert and tremove keep it.
    {"result = getn({ 1, 2, 3 })", "3"},
    {"result = getn({ 1, 2, 3, n = 5 })", "5"},
    {"local t = {} tinsert(t, 'a') tinsert(t, 'b') tinsert(t, 1, 'c') result = t[1] .. t[2] .. t[3] .. t.n", "cab3"},
    {"local t = { 'a', 'b', 'c' } local x = tremove(t, 1) result = x .. t[1] .. t[2] .. t.n .. tostring(t[3])",
     "abc2nil"},
    {"local t = { 'a', 'b' } result = tremove(t) .. t.n", "b1"},
    {"result = tostring((tremove({})))", "nil"},
    {"local t = { 3, 1, 2 } sort(t) result = t[1] .. t[2] .. t[3]", "123"},
    {"local t = { 'b', 'c', 'a', n = 2 } sort(t) result = t[1] .. t[2] .. t[3]", "bca"},
    {"local t = { 3, 1, 2 } sort(t, function(a, b) return a > b end) result = t[1] .. t[2] .. t[3]", "321"},
    {"local s = '' foreachi({ 'x', 'y' }, function(i, v) s = s .. i .. v end) result = s", "1x2y"},
    {"result = foreachi({ 5, 6, 7 }, function(i, v) if v == 6 then return i end end)", "2"},
    {"local n = 0 foreach({ a = 1, b = 2 }, function(k, v) n = n + v end) result = n", "3"},
    // Globals and calls.
    {"setglobal('dyn', 41) result = getglobal('dyn') + 1", "42"},
    {"result = rawgettable(globals(), 'dyn')", "41"},
    {"local t = {} rawsettable(t, 'k', 'v') result = rawget(t, 'k')", "v"},
    {"result = call(function(a, b) return a + b end, { 1, 2 })", "3"},
    {"result = tostring(call(error, { 'x' }, 'x', function() end))", "nil"},
    {"result = dostring('return 5 + 1')", "6"},
    {"local r, kind = dostring('x = = 1') result = tostring(r) .. ' ' .. kind", "nil syntax error"},
    {"local r, kind = dostring('error(1)') result = kind", "run-time error"},
    {"result = type(dostring('local x = 1'))", "userdata"},
    // Only base, string and math, without what reaches files or loads code from outside.
    {"result = tostring(dofile) .. tostring(loadfile) .. tostring(loadstring) .. tostring(load)", "nilnilnilnil"},
    {"result = tostring(newproxy)", "nil"},
    {"result = tostring(require) .. tostring(io) .. tostring(os) .. tostring(coroutine)", "nilnilnilnil"},
    {"result = tostring(package) .. tostring(debug) .. tostring(strdump)", "nilnilnil"},
    // Lua 4.0's table constructor with an explicit list/record separator.
    {"local t = { 10, 20, ; x = 5, } result = t[2] + t.x", "25"},
    {"local t = { ; x = 1 } result = t.x", "1"},
    {"local t = { 'a', ; } result = t[1]", "a"},
    {"local t = {\r\n    10,\r\n    20, ;\r\n    x = 5,\r\n} result = t[1] + t[2] + t.x", "35"},
    {"result = 'a, ;b' -- , ;", "a, ;b"},
    {"result = [[{ ;]] .. \"{ ;\"", "{ ;{ ;"},
    // "%name" upvalues and the generic "for" over a table.
    {"local x = 5 local f = function() return %x + 1 end result = f()", "6"},
    {"local x = 2 local f = function(y) return % x * y end result = f(4) .. '%x'", "8%x"},
    {"local t = { a = 1, b = 2, 3 } local n = 0 for k, v in t do n = n + v end result = n", "6"},
    {"local n = 0 for k, v in { 4, 5 } do n = n + k * v end result = n", "14"},
    {"local n = 0 for i = 1, 3 do n = n + i end for k in next, { 7 } do n = n + k end result = n", "7"},
    // gsub: a replacement function that gives nil deletes the match; numbers are written with "%.16g".
    {"result = gsub('hello', 'l', function(c) end)", "heo"},
    {"result = gsub('ab', 'a', function() return 1/3 end)", "0.3333333333333333b"},
    {"result = gsub('hello', '(l)', function(c) return strupper(c) end)", "heLLo"},
    // String functions read numbers as "%.16g" text.
    {"result = strlen(1/3)", "18"},
    {"result = format('%s|%5.1f|%s', 1/3, 2.25, 'x')", "0.3333333333333333|  2.2|x"},
    {"result = strsub(1/3, 1, 18)", "0.3333333333333333"},
    // Errors: no position in front of the message; a nil handler given to call silences it.
    {"call(error, { 'boom' }, 'x', function(m) msg = m end) result = msg", "boom"},
    {"call(foreach, { 1, print }, 'x', function(m) msg = m end) result = msg",
     "bad argument #1 to `foreach' (table expected)"},
    {"alerted = nil local r = call(error, { 'x' }, 'x', nil) result = tostring(r) .. tostring(alerted)", "nilnil"},
    {"alerted = nil call(error, { 'x' }, 'x') result = alerted", "error: x\n"},
    // "not" gives the number 1 or nil.
    {"result = type(not nil) .. type(not 1)", "numbernil"},
    {"result = (not nil) + (not not 5) .. tostring(not 0)", "2nil"},
    {"local t = { x = 1, f = function(s) return s.x end } "
     "result = tostring(not t.x) .. tostring(not t['y']) .. tostring(not t:f()) .. tostring(not -1)",
     "nil1nilnil"},
    {"local t = { not nil, ; n = not{} } result = t[1] .. tostring(t.n)", "1nil"},
    {"result = tostring(not -2 ^ 2) .. (not nil and 'a' or 'b') .. tostring(not (nil))", "nila1"},
    {"local x result = (function() return not %x end)() .. strlen('not x') .. [[not]]", "15not"},
    {"local notx = 1 if not nil then result = notx end", "1"},
    // What Lua 5.1 adds is out of sight.
    {"result = tostring(_G) .. tostring(string) .. tostring(math) .. tostring(pairs) .. tostring(pcall)",
     "nilnilnilnilnil"},
    {"result = tostring(setmetatable) .. tostring(unpack) .. tostring(select) .. _VERSION", "nilnilnilLua 4.0"},
};

TEST_F(ScriptPreludeTest, Lua40SnippetsGiveTheirResults)
{
    for (const Snippet& snippet : Snippets)
        EXPECT_EQ(Result(snippet.chunk), snippet.result) << snippet.chunk;
}

TEST_F(ScriptPreludeTest, RandomRunsOnTheEnginesGenerator)
{
    // Lua 4.0's formulas over the generator: r = (rand() % 32767) / 32767, random(u) = floor(r * u) + 1,
    // random(l, u) = floor(r * (u - l + 1)) + l.
    ZSRand(7);
    const double r1 = (ZRand() % ZRAND_MAX) / static_cast<double>(ZRAND_MAX);
    const double r2 = (ZRand() % ZRAND_MAX) / static_cast<double>(ZRAND_MAX);
    const double r3 = (ZRand() % ZRAND_MAX) / static_cast<double>(ZRAND_MAX);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "%.14g %d %d", r1, static_cast<int>(r2 * 100) + 1,
                  static_cast<int>(r3 * 5) + 5);
    EXPECT_EQ(Result("randomseed(7) result = random() .. ' ' .. random(100) .. ' ' .. random(5, 9)"), expected);

    // The script's seed is the engine's: the next engine number follows the script's draws.
    ZSRand(7);
    ZRand();
    const int second = ZRand();
    Result("randomseed(7) random()");
    EXPECT_EQ(ZRand(), second);

    ZSRand(3);
    const std::string afterEngineSeed = Result("result = random(10)");
    EXPECT_EQ(Result("randomseed(3) result = random(10)"), afterEngineSeed);
    EXPECT_EQ(Result("result = random(2, 1)").rfind("<error 1", 0), 0u);
}

TEST_F(ScriptPreludeTest, ErrorFunctionsOf40)
{
    // _ERRORMESSAGE hands "error: <message>" to _ALERT.
    EXPECT_EQ(Result("local said _ALERT = function(s) said = s end _ERRORMESSAGE('oops') result = said"),
              "error: oops\n");

    // error gives its message as it stands: no chunk or line in front (the engine's log keeps the place).
    for (const char* chunk : {"error('bare')", "\nlocal function f() error('bare') end f()",
                              "local function f() error('bare', 2) end f()", "call(error, { 'bare' })"}) {
        script.DoString("function _ERRORMESSAGE(m) said = m end");
        EXPECT_EQ(script.DoString(chunk), ZSCRIPT_ERRRUN);
        EXPECT_EQ(Result("result = said"), "bare") << chunk;
    }
    script.DoString("function _ERRORMESSAGE(m) said = m end");
    EXPECT_EQ(script.DoString("\n\nerror('placed')"), ZSCRIPT_ERRRUN);
    EXPECT_EQ(Result("result = said"), "placed");
    EXPECT_NE(std::string(script.GetLastError()).find(":3: placed"), std::string::npos) << script.GetLastError();
}
TEST_F(ScriptPreludeTest, AScriptThatNeverEndsIsStopped)
{
    script.SetInstructionBudget(2000000);
    EXPECT_EQ(script.DoString("while 1 do end"), ZSCRIPT_ERRRUN);
    EXPECT_NE(std::string(script.GetLastError()).find("instructions"), std::string::npos);

    // A script's own protected call does not keep it alive.
    EXPECT_EQ(script.DoString("while 1 do call(function() while 1 do end end, {}, 'x', nil) end"), ZSCRIPT_ERRRUN);

    // The budget is per outermost call: the state goes on working.
    EXPECT_EQ(Result("local n = 0 for i = 1, 1000 do n = n + i end result = n"), "500500");
}
} // namespace
