/*
 * Exercises the script wrapper from both sides: text chunks and files run through it, and the C++
 * side reads the outcome from the Lua stack, from globals or from the last error text. Each test
 * gets a fresh fixture and so its own ZScript, which keeps globals, tags and references from
 * leaking between tests. Chunks meant to fail run after _ALERT has been replaced. C callbacks
 * cannot see the fixture, so they find the running script through ZScript::Script or leave results
 * in namespace-level variables. Positive stack indices count from the last SetTop(0), so an extra
 * push shifts the ones after it.
 */
#include "core/ZLog.h"
#include "core/ZScript.h"

#include "support/ScriptTestRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {
class ScriptTest : public testing::Test
{
protected:
    // Runs once, before the first fixture object exists, so the root is set up by the time a
    // ZScript constructor looks for its init script.
    static void SetUpTestSuite() { ScriptTestRoot(); }

    // A failed ASSERT returns from this helper only; the calling test carries on. Results of the
    // chunk stay on the stack, which Evaluate depends on.
    void Run(const std::string& text) { ASSERT_EQ(script.DoString(text.c_str()), ZSCRIPT_OK) << script.GetLastError(); }

    // Runs "return <expression>" and leaves its one result at index 1 of an otherwise empty stack.
    void Evaluate(const std::string& expression)
    {
        // Old values would be counted together with the new result, so the stack is emptied before
        // the count is checked.
        script.SetTop(0);
        Run("return " + expression);
        ASSERT_EQ(script.GetTop(), 1) << expression;
    }

    std::string Global(const char* name)
    {
        // GetGlobal leaves the value on the stack. The text is copied before the pop, because the
        // pointer belongs to a Lua value that nothing may hold afterwards. GetString gives null
        // for tables and user data, which become "<not text>".
        const char* text = script.GetGlobal(name).GetString();
        std::string value = text ? text : "<not text>";
        script.Pop();
        return value;
    }

    // Stops _ALERT from writing expected errors to standard error; keeps the last one in the global alerted.
    void CaptureAlerts() { Run("_ALERT = function(s) alerted = s end"); }

    // true loads the standard libraries, which the chunks need for strsub, error, settagmethod and
    // others; a ZScript made with false has no strsub.
    ZScript script{true};
};

TEST_F(ScriptTest, TypeCodesAndNamesAreLua40s)
{
    struct Case
    {
        const char* expression;
        int type;
        const char* name;
    };
    const Case cases[] = {
        {"nil", ZSCRIPT_TNIL, "nil"},
        {"42", ZSCRIPT_TNUMBER, "number"},
        {"'text'", ZSCRIPT_TSTRING, "string"},
        {"{}", ZSCRIPT_TTABLE, "table"},
        {"function() end", ZSCRIPT_TFUNCTION, "function"},
        {"strsub", ZSCRIPT_TFUNCTION, "function"},
        {"1 < 2", ZSCRIPT_TNUMBER, "number"}, // no booleans: true is the number 1
        {"2 < 1", ZSCRIPT_TNIL, "nil"},       // and false is nil
    };
    for (const Case& c : cases) {
        Evaluate(c.expression);
        EXPECT_EQ(script.GetObjectA(1).GetType(), c.type) << c.expression;
        EXPECT_STREQ(script.Name(1), c.name) << c.expression;
    }

    // Only index 1 is filled here. Index 2 lies above the top, which reads as "no value" and not
    // as nil.
    int object = 0;
    script.SetTop(0);
    script.PushReturnValue(&object);
    EXPECT_EQ(script.GetObjectA(1).GetType(), ZSCRIPT_TUSERDATA);
    EXPECT_STREQ(script.Name(1), "userdata");
    EXPECT_EQ(script.GetObjectA(2).GetType(), ZSCRIPT_TNONE);
    EXPECT_STREQ(script.Name(2), "no value");
    EXPECT_TRUE(script.IsNull(2));
    EXPECT_TRUE(script.IsUserData(1));
    EXPECT_FALSE(script.IsNil(1));
}

TEST_F(ScriptTest, ChunksReturnLua40ResultCodes)
{
    CaptureAlerts();
    struct Case
    {
        const char* chunk;
        int result;
    };
    // DoString gets no length, so the last chunk ends at its embedded zero and only its first five
    // bytes count.
    const Case cases[] = {
        {"x = 1", ZSCRIPT_OK},
        {"error('boom')", ZSCRIPT_ERRRUN},
        {"local t = nil; t.x = 1", ZSCRIPT_ERRRUN},
        {"return 1 + {}", ZSCRIPT_ERRRUN},
        {"x = = 1", ZSCRIPT_ERRSYNTAX},
        {"\033Lua\x51\x00\x01\x04", ZSCRIPT_ERRSYNTAX}, // precompiled chunks are refused
    };
    for (const Case& c : cases) {
        script.SetTop(0);
        EXPECT_EQ(script.DoString(c.chunk), c.result) << c.chunk;
        // Failed chunks must leave nothing behind, neither partial results nor the error message.
        if (c.result != ZSCRIPT_OK) {
            EXPECT_EQ(script.GetTop(), 0) << c.chunk;
        }
    }
    // Reads the error of the last case in the table, so the precompiled chunk has to stay last.
    EXPECT_NE(std::string(script.GetLastError()).find("precompiled"), std::string::npos);

    // A precompiled chunk is refused whatever its length, also through DoBuffer.
    const char compiled[] = {'\033', 'L', 'u', 'a'};
    // The array has no terminating zero, so the length must be passed. The four signature bytes
    // alone are enough for the refusal.
    EXPECT_EQ(script.DoBuffer(compiled, sizeof(compiled), "compiled"), ZSCRIPT_ERRSYNTAX);
}

TEST_F(ScriptTest, DoFileTellsAMissingFileFromARunTimeError)
{
    CaptureAlerts();
    WriteScriptTestFile("Scripts/ok.zls", "fileValue = 2\n");
    WriteScriptTestFile("Scripts/fails.zls", "fileValue = 3\nerror('in file')\nfileValue = 4\n");
    WriteScriptTestFile("Scripts/bad.zls", "fileValue = = 2\n");
    WriteScriptTestFile("Scripts/compiled.zls", std::string("\033Lua\x51", 5));
    WriteScriptTestFile("Scripts/returns.zls", "return 1, 2, 3\n");
    struct Case
    {
        const char* name;
        long result;
    };
    // returns.zls returns three values, yet the stack must be empty after DoFile. DoString
    // differs: it leaves results on the stack.
    const Case cases[] = {
        {"Scripts\\ok.zls", ZSCRIPT_OK},           {"Scripts\\fails.zls", ZSCRIPT_ERRRUN},
        {"Scripts\\bad.zls", ZSCRIPT_ERRSYNTAX},   {"Scripts\\compiled.zls", ZSCRIPT_ERRSYNTAX},
        {"Scripts\\missing.zls", ZSCRIPT_ERRFILE}, {"Scripts\\returns.zls", ZSCRIPT_OK},
    };
    for (const Case& c : cases) {
        script.SetTop(0);
        EXPECT_EQ(script.DoFile(c.name, ZFSP_ROOT), c.result) << c.name;
        EXPECT_EQ(script.GetTop(), 0) << c.name;
    }
    // Run again because the later cases have replaced the last error text.
    EXPECT_EQ(script.DoFile("Scripts\\fails.zls", ZFSP_ROOT), ZSCRIPT_ERRRUN);
    EXPECT_EQ(Global("fileValue"), "3"); // the failing file stopped at its error
    EXPECT_NE(std::string(script.GetLastError()).find("fails.zls:2: in file"), std::string::npos)
        << script.GetLastError();
}

TEST_F(ScriptTest, ConstructionRunsTheInitScriptAndSetsTheEngineScript)
{
    EXPECT_TRUE(script.GetGlobal("InitScriptRan").IsFunction());
    // The constructor makes the new object the engine script, so the most recently built one wins.
    EXPECT_EQ(ZScript::Script, &script);
    {
        ZScript other(false);
        EXPECT_EQ(ZScript::Script, &other);
        EXPECT_TRUE(other.GetGlobal("InitScriptRan").IsFunction());
        EXPECT_TRUE(other.GetGlobal("strsub").IsNil()); // no libraries
    }
    // Destroying the current engine script sets the pointer to null; it does not go back to the
    // fixture's script, which is still alive.
    EXPECT_EQ(ZScript::Script, nullptr); // not left dangling

    // Wrapping an existing state shares it and, unlike the other constructor, leaves
    // ZScript::Script alone.
    ZScript wrapper(script.GetState());
    EXPECT_EQ(wrapper.GetState(), script.GetState());
    EXPECT_EQ(ZScript::Script, nullptr);
}

// Filled by Observe, which is a plain function and cannot reach the fixture. It outlives a test,
// so the user clears it first.
std::vector<std::string> s_logged;

void Observe(const ZLog&, const char* message)
{
    s_logged.emplace_back(message);
}

TEST_F(ScriptTest, ErrorsAreLoggedAndReportedThroughTheErrorMessageFunction)
{
    ZLog errorLog("errors.log", "ELN error log\n");
    ZLog::SetErrorLog(&errorLog);
    ZLog::SetObserver(Observe);
    s_logged.clear();
    CaptureAlerts();

    EXPECT_EQ(script.DoString("local a = 1\nerror('boom')"), ZSCRIPT_ERRRUN);
    // One failure gives exactly one log message, although it is also reported through _ALERT.
    ASSERT_EQ(s_logged.size(), 1u);
    EXPECT_NE(s_logged[0].find("boom"), std::string::npos);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(Global("alerted").rfind("error: ", 0), 0u);
    EXPECT_NE(Global("alerted").find("boom"), std::string::npos);
    EXPECT_NE(std::string(script.GetLastError()).find("boom"), std::string::npos);

    EXPECT_EQ(script.DoString("x = = 1"), ZSCRIPT_ERRSYNTAX);
    ASSERT_EQ(s_logged.size(), 2u);
    EXPECT_NE(Global("alerted").find("'='"), std::string::npos);

    // A script's own _ERRORMESSAGE replaces the default report.
    Run("_ERRORMESSAGE = function(m) handled = m end");
    EXPECT_EQ(script.DoString("error('custom')"), ZSCRIPT_ERRRUN);
    EXPECT_NE(Global("handled").find("custom"), std::string::npos);

    // The observer and the error log are set for the whole class, and errorLog is a local, so both
    // pointers are cleared before it goes out of scope.
    ZLog::SetObserver(nullptr);
    ZLog::SetErrorLog(nullptr);
}

// Error must unwind out of this function. An ordinary return of 0 would let the calling chunk go
// on to its next statement.
int CallsError(lua_State*)
{
    ZScript::Script->Error("raised by the engine");
    return 0;
}

TEST_F(ScriptTest, ErrorUnwindsTheRunningCallAndIsOnlyLoggedOutsideOne)
{
    CaptureAlerts();
    script.Register("Fail", CallsError);
    EXPECT_EQ(script.DoString("before = 1 Fail() after = 1"), ZSCRIPT_ERRRUN);
    EXPECT_EQ(Global("before"), "1");
    // The chunk was cut off inside Fail, so the assignment behind it never ran. GetGlobal still
    // pushed a nil, hence the pop.
    EXPECT_TRUE(script.GetGlobal("after").IsNil());
    script.Pop();
    EXPECT_NE(std::string(script.GetLastError()).find("raised by the engine"), std::string::npos);

    script.SetTop(0);
    // With no call to unwind, Error only records its message and leaves the stack as it was.
    script.Error("outside any call");
    EXPECT_STREQ(script.GetLastError(), "outside any call");
    EXPECT_EQ(script.GetTop(), 0);
}

TEST_F(ScriptTest, MembersThatRaiseAreSafeOutsideACall)
{
    CaptureAlerts();
    script.SetTop(0);
    script.PushNumber(1);
    script.NewTable();
    // The raised error is caught and turned into 0, and both operands stay in place, as the top of
    // 2 shows.
    EXPECT_EQ(script.LessThan(1, 2), 0); // comparing a number with a table raises in Lua
    EXPECT_NE(std::string(script.GetLastError()).find("compare"), std::string::npos);
    EXPECT_EQ(script.GetTop(), 2);

    // On failure the two operands are still replaced by one value, here nil, so callers can count
    // on the same stack depth as after success.
    script.Concat(2); // a table cannot be concatenated
    EXPECT_EQ(script.GetTop(), 1);
    EXPECT_TRUE(script.IsNil(1));

    Run("function Explode() error('exploded') end");
    script.SetTop(0);
    script.GetGlobal("Explode");
    // The checks take no result code from RawCall, so the failure shows in the last error. The
    // function is taken off the stack even though it raised.
    script.RawCall(0, 0);
    EXPECT_EQ(script.GetTop(), 0);
    EXPECT_NE(std::string(script.GetLastError()).find("exploded"), std::string::npos);

    script.GetGlobal("Explode");
    EXPECT_EQ(script.Call(0, 0), ZSCRIPT_ERRRUN);
    EXPECT_EQ(script.GetTop(), 0);

    // A hostile tag method on undefined globals does not take the engine down.
    Run("settagmethod(tag(nil), 'getglobal', function(name) error('no ' .. name) end)");
    script.SetTop(0);
    // An undefined global has the value nil, so the lookup runs the method of nil's tag, which
    // raises. The caller still gets exactly one slot, holding nil.
    EXPECT_TRUE(script.GetGlobal("Loading_RetVal").IsNil());
    EXPECT_EQ(script.GetTop(), 1);
    EXPECT_NE(std::string(script.GetLastError()).find("no Loading_RetVal"), std::string::npos);
}

TEST_F(ScriptTest, BooleansReadAsOneAndNil)
{
    script.SetTop(0);
    script.PushBool(true);
    script.PushBool(false);
    EXPECT_EQ(script.GetObjectA(1).GetType(), ZSCRIPT_TNUMBER);
    EXPECT_EQ(script.GetObjectA(1).GetNumber(), 1.0f);
    EXPECT_TRUE(script.IsNil(2));

    // Comparisons made in a script must give the same two values as PushBool: the number 1 for
    // true and nil for false.
    Run("yes = (1 < 2) no = (2 < 1)");
    ZScript::Object yes = script.GetGlobal("yes");
    EXPECT_EQ(yes.GetType(), ZSCRIPT_TNUMBER);
    EXPECT_TRUE(yes.IsNumber());
    // Lua converts numbers to text on demand, so a number also passes as a string. nil does not,
    // and its text is a null pointer.
    EXPECT_TRUE(yes.IsString());
    EXPECT_EQ(yes.GetInteger(), 1);
    EXPECT_STREQ(yes.GetString(), "1");
    ZScript::Object no = script.GetGlobal("no");
    EXPECT_TRUE(no.IsNil());
    EXPECT_FALSE(no.IsNumber());
    EXPECT_EQ(no.GetString(), nullptr);
}

TEST_F(ScriptTest, NumbersReadAsTextWithSixteenDigits)
{
    struct Case
    {
        const char* expression;
        const char* text;
    };
    // Sixteen significant digits show 2^53 in full and still print 0.1 without a rounding tail; a
    // seventeenth would give 0.10000000000000001. 1e20 needs 21 digits and so gets an exponent. '
    // 7' is already a string and keeps its spaces.
    const Case cases[] = {
        {"1/3", "0.3333333333333333"}, {"0.1", "0.1"},   {"100", "100"},   {"1e20", "1e+20"},
        {"2^53", "9007199254740992"},  {"-0.5", "-0.5"}, {"'  7'", "  7"},
    };
    for (const Case& c : cases) {
        Evaluate(c.expression);
        ZScript::Object value = script.GetObjectA(1);
        EXPECT_STREQ(value.GetString(), c.text) << c.expression;
        EXPECT_EQ(value.StrLen(), std::string(c.text).size()) << c.expression;
    }
}

TEST_F(ScriptTest, NumberTestAcceptsDecimalTextOnly)
{
    struct Case
    {
        const char* expression;
        bool number;
        double value;
    };
    // Surrounding spaces, signs and exponents are accepted. Hexadecimal, inf and nan are refused
    // although C's strtod would take them, and so are trailing letters and empty text.
    const Case cases[] = {
        {"'12'", true, 12},  {"' 12 '", true, 12}, {"'1e5'", true, 1e5}, {"'-.5'", true, -0.5},
        {"'+3'", true, 3},   {"'0x10'", false, 0}, {"'inf'", false, 0},  {"'nan'", false, 0},
        {"'12a'", false, 0}, {"'.'", false, 0},    {"''", false, 0},     {"{}", false, 0},
    };
    for (const Case& c : cases) {
        Evaluate(c.expression);
        ZScript::Object value = script.GetObjectA(1);
        EXPECT_EQ(value.IsNumber(), c.number) << c.expression;
        if (c.number) {
            EXPECT_FLOAT_EQ(value.GetNumber(), static_cast<float>(c.value)) << c.expression;
        }
    }
}

TEST_F(ScriptTest, GetIntegerTruncatesTowardZero)
{
    struct Case
    {
        double value;
        long integer;
    };
    // Values outside the 32-bit range, on either side, and NaN all give INT32_MIN. The largest int
    // must come through exactly: as a float, 2147483647 would round up to 2147483648 and fall out
    // of range.
    const Case cases[] = {{2.9, 2},         {-2.9, -2},        {2147483647.0, 2147483647},
                          {3e9, INT32_MIN}, {-3e9, INT32_MIN}, {std::nan(""), INT32_MIN}};
    for (const Case& c : cases) {
        script.SetTop(0);
        script.PushNumber(c.value);
        EXPECT_EQ(script.GetObjectA(1).GetInteger(), c.integer) << c.value;
    }
}

// Only its address matters: Thing hands it out on every call, so two calls can be compared in a
// script.
int s_thing = 0;

// The return value tells Lua how many results were pushed.
int PushThing(lua_State*)
{
    ZScript::Script->PushReturnValue(&s_thing);
    return 1;
}

int PushNothing(lua_State*)
{
    ZScript::Script->PushReturnValue(nullptr);
    return 1;
}

TEST_F(ScriptTest, EnginePointersAreOneEqualUserDatumEach)
{
    int a = 0;
    int b = 0;
    script.SetTop(0);
    script.PushReturnValue(&a);
    script.PushReturnValue(&a);
    script.PushReturnValue(&b);
    script.PushReturnValue(nullptr);
    // Equality follows the pointer and not the push: slots 1 and 2 hold the same address, slot 3
    // another.
    EXPECT_EQ(script.Equal(1, 2), 1);
    EXPECT_EQ(script.Equal(1, 3), 0);
    EXPECT_EQ(script.GetObjectA(1).GetUserData(), &a);
    // A null pointer is still a user datum and differs from nil, so scripts cannot detect it with
    // == nil.
    EXPECT_TRUE(script.IsUserData(4));
    EXPECT_FALSE(script.IsNil(4));
    EXPECT_EQ(script.GetObjectA(4).GetUserData(), nullptr);
    script.PushUserData(&a);
    // PushUserData and PushReturnValue give equal values for the same pointer.
    EXPECT_EQ(script.Equal(1, 5), 1);

    script.Register("Thing", PushThing);
    script.Register("Nothing", PushNothing);
    Run("a = Thing() b = Thing() same = (a == b) n = Nothing() isnil = (n == nil) kind = type(n)");
    EXPECT_EQ(Global("same"), "1");
    // n == nil is false, and false is stored as nil.
    EXPECT_TRUE(script.GetGlobal("isnil").IsNil());
    EXPECT_EQ(Global("kind"), "userdata");
    EXPECT_EQ(script.GetGlobal("a").GetUserData(), &s_thing);
}

TEST_F(ScriptTest, TagMethodsRunOnTaggedTables)
{
    // The index method runs only for absent fields: obj.abc gives "abc!" while the stored
    // obj.present stays "here". The add method gets the event name as its third argument. A called
    // table is passed first, so obj(21) computes 21 * 2 = 42. The getglobal method on nil's tag
    // stays active for the rest of the test, so an undefined global reads as its name plus "?".
    Run("T = newtag() obj = settag({}, T) other = settag({}, T)\n"
        "settagmethod(T, 'index', function(o, k) return k .. '!' end)\n"
        "settagmethod(T, 'add', function(a, b, event) return event end)\n"
        "settagmethod(T, 'function', function(o, x) return x * 2 end)\n"
        "settagmethod(T, 'lt', function(a, b, event) return 1 end)\n"
        "settagmethod(tag(nil), 'getglobal', function(name, value) return name .. '?' end)\n"
        "f = function() end settagmethod(T, 'concat', f)\n"
        "obj.present = 'here'\n"
        "tagOfObj = tag(obj) indexed = obj.abc present = obj.present added = obj + 1 called = obj(21)\n"
        "less = (obj < other) undefined = someUndefinedName same = (gettagmethod(T, 'concat') == f)\n"
        "plainTag = tag({}) numberTag = tag(1) nilTag = tag(nil) functionTag = tag(print)");
    EXPECT_EQ(Global("T"), "6"); // the first user tag
    EXPECT_EQ(Global("tagOfObj"), "6");
    EXPECT_EQ(Global("indexed"), "abc!");
    EXPECT_EQ(Global("present"), "here");
    EXPECT_EQ(Global("added"), "add");
    EXPECT_EQ(Global("called"), "42");
    EXPECT_EQ(Global("less"), "1");
    EXPECT_EQ(Global("undefined"), "someUndefinedName?");
    EXPECT_EQ(Global("same"), "1");
    EXPECT_EQ(Global("plainTag"), "4");
    EXPECT_EQ(Global("numberTag"), "2");
    EXPECT_EQ(Global("nilTag"), "1");
    EXPECT_EQ(Global("functionTag"), "5");

    // A method for a type's tag replaces, and gives back, what the type had.
    Run("settagmethod(tag(''), 'gettable', function(s, k) return k end) viaTag = ('abc').len\n"
        "settagmethod(tag(''), 'gettable', nil) viaString = ('abc'):len()");
    // While the method is set, ('abc').len yields the key itself, "len". Once it is set to nil,
    // the string functions answer again and ('abc'):len() is 3.
    EXPECT_EQ(Global("viaTag"), "len");
    EXPECT_EQ(Global("viaString"), "3");

    CaptureAlerts();
    // These cover an unknown event name, a tag that was never created, events refused for the
    // given tag, and settag with a built-in tag. T must still exist from the first chunk, or the
    // cases using it would fail for another reason.
    const char* refused[] = {"settagmethod(T, 'nonsense', print)", "settagmethod(99, 'index', print)",
                             "settagmethod(T, 'gc', print)", "settagmethod(tag(1), 'add', print)", "settag({}, 3)"};
    for (const char* chunk : refused)
        EXPECT_EQ(script.DoString(chunk), ZSCRIPT_ERRRUN) << chunk;
}

TEST_F(ScriptTest, TagsFromTheEngineSide)
{
    CaptureAlerts();
    int a = 0;
    // NewTag draws on the same numbering as a script's newtag: the first user tag is 6 here as
    // well.
    const int tag = script.NewTag();
    EXPECT_EQ(tag, 6);
    script.SetTop(0);
    // A pointer and its tag together identify a datum. Slots 1 and 2 agree in both and are equal;
    // slot 3 has the same pointer under tag 0 and is not.
    script.PushUserTag(&a, tag);
    script.PushUserTag(&a, tag);
    script.PushUserTag(&a, 0);
    EXPECT_EQ(script.Equal(1, 2), 1);
    EXPECT_EQ(script.Equal(1, 3), 0);
    EXPECT_EQ(script.GetObjectA(1).Tag(), tag);
    EXPECT_EQ(script.GetObjectA(3).Tag(), 0);
    EXPECT_EQ(script.GetObjectA(1).GetUserData(), &a);
    EXPECT_EQ(script.GetObjectA(1).GetType(), ZSCRIPT_TUSERDATA);
    script.PushUserTag(&a, ZSCRIPT_ANYTAG); // finds the tagged datum
    EXPECT_EQ(script.Equal(1, 4), 1);

    // A light user datum given a tag becomes the tagged datum of its pointer.
    script.PushUserData(&a);
    // SetTag works on the top value and leaves the result in the same slot, 5.
    script.SetTag(tag);
    EXPECT_EQ(script.Equal(1, 5), 1);

    // A refused tag still pushes one value, nil, so the stack grows by one as it does on success.
    script.PushUserTag(&a, 3); // not a user datum's tag
    EXPECT_TRUE(script.IsNil(6));
    EXPECT_NE(std::string(script.GetLastError()).find("invalid tag for a userdata (3)"), std::string::npos);

    // gettable runs for every access to a tagged user datum; a cloned tag keeps the methods.
    Run("settagmethod(6, 'gettable', function(u, k) return k .. '@' end)");
    script.SetTop(0);
    script.PushUserTag(&a, tag);
    script.SetGlobal("ud");
    // The clone is taken after gettable was set, so it starts with that method. Cloning uses up
    // the next tag number, 7.
    const long clone = script.CloneTag(tag);
    EXPECT_EQ(clone, 7);
    int b = 0;
    script.PushUserTag(&b, static_cast<int>(clone));
    script.SetGlobal("cloned");
    Run("r1 = ud.name r2 = cloned.other");
    EXPECT_EQ(Global("r1"), "name@");
    EXPECT_EQ(Global("r2"), "other@");

    script.GetTagMethod(tag, "gettable");
    EXPECT_TRUE(script.IsFunction(-1));
    // SetTagMethod takes the method from the top of the stack; nil removes the one that was set.
    script.PushNil();
    script.SetTagMethod(tag, "gettable");
    script.SetTop(0);
    script.GetTagMethod(tag, "gettable");
    EXPECT_TRUE(script.IsNil(-1));
}

TEST_F(ScriptTest, ConfigurationStore)
{
    script.SetTop(0);
    // Neither the section nor the key exists yet, so the default comes back. Reads and writes both
    // leave the stack depth unchanged.
    EXPECT_EQ(script.ConfigGetInteger("video", "width", 640), 640);
    EXPECT_EQ(script.GetTop(), 0);
    script.ConfigSetInteger("video", "width", 800);
    EXPECT_EQ(script.ConfigGetInteger("video", "width", 640), 800);
    EXPECT_EQ(script.GetTop(), 0);

    // A section is a plain global table and a key is a field in it, so scripts and the engine
    // share the settings.
    Run("cfg = { up = 2.9, down = -2.9, big = 2147483647, name = 'Alpha', count = 12, text = '34' }");
    EXPECT_EQ(script.ConfigGetInteger("cfg", "up", 0), 2);
    EXPECT_EQ(script.ConfigGetInteger("cfg", "down", 0), -2);
    EXPECT_EQ(script.ConfigGetInteger("cfg", "big", 0), 2147483647); // not through a float
    // Numeric text converts, while text that is no number, such as 'Alpha', gives the default.
    EXPECT_EQ(script.ConfigGetInteger("cfg", "text", 0), 34);
    EXPECT_EQ(script.ConfigGetInteger("cfg", "name", 5), 5);
    EXPECT_FLOAT_EQ(script.ConfigGetReal("cfg", "up", 0), 2.9f);
    EXPECT_FLOAT_EQ(script.ConfigGetReal("cfg", "missing", 1.5), 1.5f);
    EXPECT_STREQ(script.ConfigGetString("cfg", "name", ""), "Alpha");
    EXPECT_STREQ(script.ConfigGetString("cfg", "missing", "none"), "none");
    EXPECT_STREQ(script.ConfigGetString("nothing", "name", "none"), "none");
    EXPECT_STREQ(script.ConfigGetString("cfg", "count", "x"), "12");

    // A number read as text stays valid after the stack moves on.
    const char* count = script.ConfigGetString("cfg", "up", "");
    // The pushes reuse the stack slots and the collection frees strings that nothing refers to, so
    // the returned text must be kept alive somewhere else.
    for (int i = 0; i < 100; ++i)
        script.PushString("filler");
    script.SetTop(0);
    Run("collectgarbage()");
    EXPECT_STREQ(count, "2.9");

    script.ConfigSetString("player", "name", "Bravo");
    script.ConfigSetReal("player", "volume", 0.25);
    EXPECT_STREQ(script.ConfigGetString("player", "name", ""), "Bravo");
    EXPECT_FLOAT_EQ(script.ConfigGetReal("player", "volume", 0), 0.25f);
    EXPECT_EQ(Global("player"), "<not text>");

    // A global of the same name that is not a table counts as missing, and a setter replaces it.
    Run("audio = 5");
    EXPECT_EQ(script.ConfigGetInteger("audio", "volume", 3), 3);
    script.ConfigSetInteger("audio", "volume", 9);
    EXPECT_EQ(script.ConfigGetInteger("audio", "volume", 3), 9);

    // Fields are read and written without tag methods.
    Run("guarded = settag({}, newtag()) settagmethod(tag(guarded), 'index', function() return 99 end)\n"
        "settagmethod(tag(guarded), 'settable', function() error('no writes') end)");
    // If tag methods ran, the read would give 99 and the write would raise an error.
    EXPECT_EQ(script.ConfigGetInteger("guarded", "x", 7), 7);
    script.ConfigSetInteger("guarded", "x", 8);
    EXPECT_EQ(script.ConfigGetInteger("guarded", "x", 7), 8);
    EXPECT_EQ(script.GetTop(), 0);
}

int s_seen = 0;
std::string s_seenText;

// Joins the arguments in order and uses "?" for those without text, so one string shows both order
// and content.
int CountArguments(lua_State* L)
{
    s_seen = lua_gettop(L);
    s_seenText.clear();
    for (int i = 1; i <= s_seen; ++i)
        s_seenText += lua_tostring(L, i) ? lua_tostring(L, i) : "?";
    return 0;
}

TEST_F(ScriptTest, StackInterface)
{
    // C closures get their upvalues after the actual arguments.
    script.SetTop(0);
    script.PushNumber(10);
    script.PushString("up");
    // Takes the two upvalues off the stack and leaves the closure. Called with 'a' and 'b', the
    // function sees four values: a, b, 10, up.
    script.PushCClosure(CountArguments, 2);
    EXPECT_EQ(script.GetObjectA(-1).GetCFunction(), CountArguments);
    EXPECT_TRUE(script.GetObjectA(-1).IsCFunction());
    script.SetGlobal("f");
    EXPECT_EQ(script.GetTop(), 0);
    Run("f('a', 'b')");
    EXPECT_EQ(s_seen, 4);
    EXPECT_EQ(s_seenText, "ab10up");

    Run("withN = { 1, 2, n = 5 } plain = { 1, 2, 3 } sparse = { [10] = 1, [2.5] = 1 } empty = {}");
    const struct
    {
        const char* name;
        int n;
    } counts[] = {{"withN", 5}, {"plain", 3}, {"sparse", 10}, {"empty", 0}};
    // A field n decides when present: withN gives 5 with only two elements. Otherwise the largest
    // numeric key counts, so sparse gives 10.
    for (const auto& c : counts) {
        script.GetGlobal(c.name);
        EXPECT_EQ(script.GetN(-1), c.n) << c.name;
        script.Pop();
    }

    // Iteration.
    script.SetTop(0);
    Run("pairsOf = { a = 1, b = 2, 3 }");
    script.GetGlobal("pairsOf");
    int visited = 0;
    // nil asks for the first pair. Next swaps the key on top for the next key and value; popping
    // only the value leaves the key for the following step. At the end the key is gone too, and
    // only the table remains.
    script.PushNil();
    while (script.Next(1)) {
        ++visited;
        script.Pop();
    }
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(script.GetTop(), 1);

    // Table access, with and without tag methods.
    script.PushString("a");
    script.GetTable(1);
    EXPECT_EQ(script.GetObjectA(-1).GetInteger(), 1);
    script.Pop();
    script.PushString("c");
    script.PushNumber(7);
    // SetTable takes key and value off the stack, so the table stays at index 1 throughout.
    script.SetTable(1);
    script.RawGetI(1, 1);
    EXPECT_EQ(script.GetObjectA(-1).GetInteger(), 3);
    script.Pop();
    script.PushNumber(8);
    script.RawSetI(1, 2);
    script.PushString("c");
    script.RawGet(1);
    EXPECT_EQ(script.GetObjectA(-1).GetInteger(), 7);
    script.Pop();
    // Keys 1 and 2 are present now; the string keys do not count.
    EXPECT_EQ(script.GetN(1), 2);

    // Concatenation with Lua 4.0's number text.
    script.SetTop(0);
    script.PushString("a");
    script.PushNumber(3);
    script.PushString("b");
    script.Concat(3);
    EXPECT_EQ(script.GetTop(), 1);
    EXPECT_STREQ(script.GetObjectA(1).GetString(), "a3b");

    // Stack shape.
    script.SetTop(0);
    script.PushNumber(1);
    script.PushNumber(2);
    script.PushNumber(3);
    // Moves the top value below the others: 1 2 3 becomes 3 1 2. Remove(1) then leaves 1 2.
    script.Insert(1);
    EXPECT_EQ(script.GetObjectA(1).GetInteger(), 3);
    script.Remove(1);
    EXPECT_EQ(script.GetObjectA(1).GetInteger(), 1);
    script.PushValue(1);
    EXPECT_EQ(script.GetTop(), 3);
    script.Pop(2);
    EXPECT_EQ(script.GetTop(), 1);
    // Raising the top fills the new slots with nil. The Pop(10) that follows exceeds the four
    // values present and stops at an empty stack.
    script.SetTop(4);
    EXPECT_TRUE(script.IsNil(4));
    script.Pop(10);
    EXPECT_EQ(script.GetTop(), 0);
    EXPECT_GT(script.StackSpace(), 1000);
}

TEST_F(ScriptTest, References)
{
    script.SetTop(0);
    Run("kept = {}");
    script.GetGlobal("kept");
    // Ref pops the value. Argument 1 makes a locked reference, which keeps the value alive; 0
    // makes a weak one.
    const int locked = script.Ref(1);
    EXPECT_GT(locked, 0);
    EXPECT_EQ(script.GetTop(), 0);
    script.PushNumber(5);
    const int number = script.Ref(1);
    EXPECT_NE(number, locked);

    // GetRef returns 1 and pushes the value, or returns 0 and pushes nothing, so the result must
    // be checked before index 1 is read.
    ASSERT_EQ(script.GetRef(locked), 1);
    script.GetGlobal("kept");
    EXPECT_EQ(script.Equal(1, 2), 1);
    script.SetTop(0);
    ASSERT_EQ(script.GetRef(number), 1);
    EXPECT_EQ(script.GetObjectA(1).GetInteger(), 5);
    script.SetTop(0);

    script.PushNil();
    // nil always maps to one fixed reference, which can be read back like the others.
    EXPECT_EQ(script.Ref(1), ZSCRIPT_REFNIL);
    EXPECT_EQ(script.GetRef(ZSCRIPT_REFNIL), 1);
    EXPECT_TRUE(script.IsNil(1));
    script.SetTop(0);

    script.Unref(locked);
    EXPECT_EQ(script.GetRef(locked), 0);
    EXPECT_EQ(script.GetTop(), 0);

    // A weak reference lets its value go.
    script.NewTable();
    const int weak = script.Ref(0);
    // The weak reference was the only thing left pointing at the table, so a full collection
    // removes it.
    Run("collectgarbage()");
    EXPECT_EQ(script.GetRef(weak), 0);
    EXPECT_EQ(script.GetTop(), 0);
    EXPECT_EQ(script.GetRef(9999), 0);
}

TEST_F(ScriptTest, ObjectsReadAndWriteTables)
{
    Run("t = { x = 1, 'first' }");
    script.SetTop(0);
    ZScript::Object t = script.GetGlobal("t");
    EXPECT_EQ(t.GetStackIndex(), 1);
    EXPECT_EQ(t.GetParent(), &script);
    EXPECT_EQ(t.GetState(), script.GetState());
    EXPECT_NE(t.GetPointer(), nullptr);
    EXPECT_EQ(t.GetByName("x").GetInteger(), 1);
    EXPECT_STREQ(t.GetByIndex(1).GetString(), "first");
    EXPECT_TRUE(t.GetByName("absent").IsNil());
    EXPECT_TRUE(script.GetObjectA(2).GetByName("x").IsNil()); // not a table

    int object = 0;
    ZScript::Object sub = t.CreateTable("sub");
    sub.SetNumber("n", 4);
    sub.SetString("s", "text");
    sub.SetUserData("u", &object);
    // Dropping the stack slots does not lose the new table, because t holds it under "sub".
    script.SetTop(0);
    Run("rn = t.sub.n rs = t.sub.s");
    EXPECT_EQ(Global("rn"), "4");
    EXPECT_EQ(Global("rs"), "text");
    Run("return t.sub.u");
    EXPECT_EQ(script.GetObjectA(-1).GetUserData(), &object);

    // Name is the string one slot above.
    script.SetTop(0);
    script.PushNumber(1);
    script.PushString("label");
    EXPECT_STREQ(script.GetObjectA(1).Name(), "label");

    // Relative indices become absolute.
    ZScript::Object top = script.GetObjectA(-1);
    // The object was made from -1 when the top was 2. After this push, -1 would mean the nil in
    // slot 3, but the object still reads slot 2.
    script.PushNil();
    EXPECT_EQ(top.GetStackIndex(), 2);
    EXPECT_STREQ(top.GetString(), "label");
}
} // namespace
