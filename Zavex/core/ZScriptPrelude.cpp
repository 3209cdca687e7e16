// The library that scripts see: Lua 5.1's base, string and math libraries under the global names of
// Lua 4.0, which the game's scripts are written against.
//
// - Nothing that reads files or loads code from outside: dofile, loadfile, load, loadstring,
//   newproxy (a script-made user datum must never pass for an engine object),
//   string.dump and the coroutine table are removed (no io, os, package or debug library is opened).
//   dostring runs text only.
// - Lua 4.0 names: _ALERT, _ERRORMESSAGE, call, dostring, foreach, foreachi, getglobal, setglobal, globals,
//   rawgettable, rawsettable, getn, tinsert, tremove (both keep the field "n"), sort, tag, settag, newtag,
//   copytagmethods, gettagmethod, settagmethod; strlen, strsub, strlower, strupper, strchar, strrep,
//   strbyte, ascii, format, strfind, gsub; abs, sin, cos, tan, asin, acos, atan, atan2 (in degrees), ceil,
//   floor, mod, frexp, ldexp, sqrt, min, max, log, log10, exp, deg, rad, random, randomseed and PI.
// - random and randomseed (and math.random, math.randomseed) run on the engine's generator, which the
//   engine's own random numbers share, as Lua 4.0 shared the C runtime's.
// - tostring, the string functions and format's "%s" write numbers with "%.16g" and tonumber reads decimal
//   text only, as Lua 4.0 did; the concatenation operator still writes numbers as Lua 5.1 does ("%.14g").
// - gsub's replacement function deletes the match when it gives nil; the prelude's own functions raise
//   their messages without a position in front of them, as Lua 4.0's library did.
// - The names Lua 5.1 adds (_G, string, math, pairs, ipairs, select, unpack, pcall, xpcall, the metatable
//   and environment functions, rawequal) are not visible to scripts; _VERSION says "Lua 4.0".
#include "core/ZScriptCompat.h"

#include "ZRand.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZScriptCompat {
namespace {
constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;

int Alert(lua_State* L)
{
    std::fputs(luaL_checkstring(L, 1), stderr);
    return 0;
}

// Lua 4.0's default error message function: hands "error: <message>\n" to _ALERT.
int ErrorMessageFunction(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TSTRING);
    lua_getfield(L, LUA_GLOBALSINDEX, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, "error: ");
        lua_pushvalue(L, 1);
        lua_pushstring(L, "\n");
        lua_concat(L, 3);
        lua_call(L, 1, 0);
    }
    return 0;
}

// Lua 4.0's error: raises the message as it stands. Lua 5.1's puts the caller's chunk and line in front,
// which the script's _ERRORMESSAGE would then receive.
// The engine's log still names the place (NoteErrorPlace).
int ErrorFunction(lua_State* L)
{
    lua_settop(L, 1);
    if (lua_type(L, 1) == LUA_TSTRING) {
        luaL_where(L, 1);
        NoteErrorPlace(L, lua_tostring(L, 2), lua_tostring(L, 1));
        lua_pop(L, 1);
    }
    return lua_error(L);
}

int GetNFunction(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnumber(L, GetN(L, 1));
    return 1;
}

void SetN(lua_State* L, int table, int n)
{
    lua_pushstring(L, "n");
    lua_pushnumber(L, n);
    lua_rawset(L, table);
}

// tinsert(t, [pos,] value): inserts the last argument at pos (default n + 1) and sets t.n to n + 1.
int TInsert(lua_State* L)
{
    const int value = lua_gettop(L);
    luaL_checktype(L, 1, LUA_TTABLE);
    int n = GetN(L, 1);
    const int pos = (value == 2) ? n + 1 : luaL_checkint(L, 2);
    SetN(L, 1, n + 1);
    for (; n >= pos; --n) {
        lua_rawgeti(L, 1, n);
        lua_rawseti(L, 1, n + 1);
    }
    lua_pushvalue(L, value);
    lua_rawseti(L, 1, pos);
    return 0;
}

// tremove(t [, pos]): removes and returns t[pos] (default the last element) and sets t.n to n - 1.
int TRemove(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int n = GetN(L, 1);
    int pos = luaL_optint(L, 2, n);
    if (n <= 0)
        return 0;
    lua_rawgeti(L, 1, pos);
    for (; pos < n; ++pos) {
        lua_rawgeti(L, 1, pos + 1);
        lua_rawseti(L, 1, pos);
    }
    SetN(L, 1, n - 1);
    lua_pushnil(L);
    lua_rawseti(L, 1, n);
    return 1;
}

int TagFunction(lua_State* L)
{
    luaL_checkany(L, 1);
    lua_pushnumber(L, Tag(L, 1));
    return 1;
}

int SetTagFunction(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int tag = luaL_checkint(L, 2);
    lua_pushvalue(L, 1);
    SetTag(L, tag);
    return 1;
}

int NewTagFunction(lua_State* L)
{
    lua_pushnumber(L, NewTag(L));
    return 1;
}

int CopyTagMethodsFunction(lua_State* L)
{
    lua_pushnumber(L, CopyTagMethods(L, luaL_checkint(L, 1), luaL_checkint(L, 2)));
    return 1;
}

// settagmethod(tag, event, f) returns the method it replaces.
int SetTagMethodFunction(lua_State* L)
{
    const int tag = luaL_checkint(L, 1);
    const char* event = luaL_checkstring(L, 2);
    luaL_argcheck(L, lua_isfunction(L, 3) || lua_isnil(L, 3), 3, "function or nil expected");
    if (std::strcmp(event, "gc") == 0)
        return luaL_error(L, "deprecated use: cannot set the `gc' tag method from Lua");
    GetTagMethod(L, tag, event);
    lua_pushvalue(L, 3);
    SetTagMethod(L, tag, event);
    return 1;
}

int GetTagMethodFunction(lua_State* L)
{
    const int tag = luaL_checkint(L, 1);
    const char* event = luaL_checkstring(L, 2);
    if (std::strcmp(event, "gc") == 0)
        return luaL_error(L, "deprecated use: cannot get the `gc' tag method from Lua");
    GetTagMethod(L, tag, event);
    return 1;
}

int GetGlobalFunction(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, luaL_checkstring(L, 1));
    return 1;
}

int SetGlobalFunction(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
    return 0;
}

// globals([t]) returns the table of globals and, given a table, makes it the table of globals (of the
// chunks loaded from then on; a running function keeps the table it was loaded with).
int GlobalsFunction(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    if (!lua_isnone(L, 1)) {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_pushvalue(L, 1);
        lua_replace(L, LUA_GLOBALSINDEX);
    }
    return 1;
}

// dostring(s [, name]) runs text s; returns its results (a null user datum when there are none), or nil
// and the kind of error.
int DoStringFunction(lua_State* L)
{
    static const char* const errorNames[] = {"ok",           "run-time error", "file error",
                                             "syntax error", "memory error",   "error in error handling"};
    const int top = lua_gettop(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    if (length > 0 && text[0] == '\033')
        return luaL_error(L, "`dostring' cannot run pre-compiled code");
    const char* name = luaL_optstring(L, 2, text);
    int result = ResultOk;
    const int status = LoadChunk(L, text, length, name);
    if (status != 0) {
        ReportError(L, lua_tostring(L, -1));
        lua_pop(L, 1);
        result = TranslateStatus(status);
    } else {
        result = ProtectedCall(L, 0, LUA_MULTRET);
    }
    if (result != ResultOk) {
        lua_settop(L, top);
        lua_pushnil(L);
        lua_pushstring(L, errorNames[result]);
        return 2;
    }
    if (lua_gettop(L) > top)
        return lua_gettop(L) - top;
    lua_pushlightuserdata(L, nullptr);
    return 1;
}

int ToStringFunction(lua_State* L)
{
    luaL_checkany(L, 1);
    if (lua_type(L, 1) == LUA_TNUMBER) {
        char text[NumberTextSize];
        const size_t length = FormatNumber(lua_tonumber(L, 1), text);
        lua_pushlstring(L, text, length);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int ToNumberFunction(lua_State* L)
{
    if (luaL_optint(L, 2, 10) == 10) {
        luaL_checkany(L, 1);
        if (IsNumber(L, 1))
            lua_pushnumber(L, ToNumber(L, 1));
        else
            lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// collectgarbage() or collectgarbage(limit), as Lua 4.0 called it, collects; option names work as in 5.1.
int CollectGarbageFunction(lua_State* L)
{
    if (lua_isnoneornil(L, 1) || lua_type(L, 1) == LUA_TNUMBER) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return 0;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int Sin(lua_State* L)
{
    lua_pushnumber(L, std::sin(luaL_checknumber(L, 1) * RadiansPerDegree));
    return 1;
}

int Cos(lua_State* L)
{
    lua_pushnumber(L, std::cos(luaL_checknumber(L, 1) * RadiansPerDegree));
    return 1;
}

int Tan(lua_State* L)
{
    lua_pushnumber(L, std::tan(luaL_checknumber(L, 1) * RadiansPerDegree));
    return 1;
}

int Asin(lua_State* L)
{
    lua_pushnumber(L, std::asin(luaL_checknumber(L, 1)) / RadiansPerDegree);
    return 1;
}

int Acos(lua_State* L)
{
    lua_pushnumber(L, std::acos(luaL_checknumber(L, 1)) / RadiansPerDegree);
    return 1;
}

int Atan(lua_State* L)
{
    lua_pushnumber(L, std::atan(luaL_checknumber(L, 1)) / RadiansPerDegree);
    return 1;
}

int Atan2(lua_State* L)
{
    lua_pushnumber(L, std::atan2(luaL_checknumber(L, 1), luaL_checknumber(L, 2)) / RadiansPerDegree);
    return 1;
}

// random() in [0, 1), random(u) in 1..u, random(l, u) in l..u, from the engine's generator.
int Random(lua_State* L)
{
    const double r = static_cast<double>(ZRand() % ZRAND_MAX) / static_cast<double>(ZRAND_MAX);
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, r);
        break;
    case 1: {
        const int upper = luaL_checkint(L, 1);
        luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
        lua_pushnumber(L, static_cast<int>(r * upper) + 1);
        break;
    }
    case 2: {
        const int lower = luaL_checkint(L, 1);
        const int upper = luaL_checkint(L, 2);
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        lua_pushnumber(L, static_cast<int>(r * (static_cast<double>(upper) - lower + 1)) + lower);
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int RandomSeed(lua_State* L)
{
    ZSRand(static_cast<unsigned int>(luaL_checkint(L, 1)));
    return 0;
}

// Calls the library function in upvalue 1 in this frame (so its messages name the function as the script
// called it) after turning the numbers among the arguments flagged in upvalue 2 (bit i - 1 for argument
// i) into their "%.16g" text: Lua 4.0's string functions measured numbers with that format.
int NumbersAsText(lua_State* L)
{
    const auto mask = static_cast<unsigned>(lua_tointeger(L, lua_upvalueindex(2)));
    const int top = lua_gettop(L);
    for (int i = 1; i <= top && i <= 31; ++i)
        if (((mask >> (i - 1)) & 1u) && lua_type(L, i) == LUA_TNUMBER)
            ToString(L, i, nullptr);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// format: numbers given for "%s" become "%.16g" text first.
int FormatFunction(lua_State* L)
{
    size_t length = 0;
    const char* spec = luaL_checklstring(L, 1, &length);
    int argument = 1;
    for (size_t i = 0; i < length; ++i) {
        if (spec[i] != '%')
            continue;
        if (++i < length && spec[i] == '%')
            continue;
        while (i < length && std::strchr("-+ #0123456789.", spec[i]))
            ++i;
        ++argument;
        if (i < length && (spec[i] == 's' || spec[i] == 'q') && lua_type(L, argument) == LUA_TNUMBER)
            ToString(L, argument, nullptr);
    }
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// The replacement function of gsub as Lua 4.0 used it: nil (or false) deletes the match, a number is
// written with "%.16g".
int GsubReplacement(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    if (lua_isnil(L, -1) || (lua_isboolean(L, -1) && !lua_toboolean(L, -1)))
        lua_pushliteral(L, "");
    else if (lua_type(L, -1) == LUA_TNUMBER)
        ToString(L, -1, nullptr);
    return 1;
}

int GsubFunction(lua_State* L)
{
    if (lua_isfunction(L, 3)) {
        lua_pushvalue(L, 3);
        lua_pushcclosure(L, GsubReplacement, 1);
        lua_replace(L, 3);
    }
    return NumbersAsText(L);
}

// Lua 4.0 functions written in Lua. `getn`, `rawget` and friends are the prelude's own.
constexpr char LuaPrelude[] = R"lua(
local getn, rawget, rawset, next, type, error = getn, rawget, rawset, next, type, error
local xpcall, unpack, select, strfind, globals, floor = xpcall, unpack, select, strfind, globals, floor
local strgsub = gsub

-- A library function called from here (call(error, ...), foreach(t, error)) would put this chunk's
-- position in front of its message; Lua 4.0's messages had none.
local function clean(message)
  if type(message) == "string" then return (strgsub(message, "^prelude:%d+: ", "")) end
  return message
end

function foreach(t, f)
  if type(t) ~= "table" then error("bad argument #1 to `foreach' (table expected)", 0) end
  if type(f) ~= "function" then error("bad argument #2 to `foreach' (function expected)", 0) end
  local k, v = next(t, nil)
  while k ~= nil do
    local r = f(k, v)
    if r ~= nil then return r end
    k, v = next(t, k)
  end
end

function foreachi(t, f)
  if type(t) ~= "table" then error("bad argument #1 to `foreachi' (table expected)", 0) end
  if type(f) ~= "function" then error("bad argument #2 to `foreachi' (function expected)", 0) end
  for i = 1, getn(t) do
    local r = f(i, rawget(t, i))
    if r ~= nil then return r end
  end
end

-- Heap sort of t[1..getn(t)]; comp(a, b) answers "a before b" (any value but nil and false is yes).
function sort(t, comp)
  if type(t) ~= "table" then error("bad argument #1 to `sort' (table expected)", 0) end
  if comp ~= nil and type(comp) ~= "function" then
    error("bad argument #2 to `sort' (function expected)", 0)
  end
  local before = comp or function(a, b) return a < b end
  local n = getn(t)
  local function sift(first, last)
    local root = first
    while 2 * root <= last do
      local child = 2 * root
      if child < last and before(rawget(t, child), rawget(t, child + 1)) then child = child + 1 end
      if before(rawget(t, root), rawget(t, child)) then
        local v = rawget(t, root)
        rawset(t, root, rawget(t, child))
        rawset(t, child, v)
        root = child
      else
        return
      end
    end
  end
  for first = floor(n / 2), 1, -1 do sift(first, n) end
  for last = n, 2, -1 do
    local v = rawget(t, 1)
    rawset(t, 1, rawget(t, last))
    rawset(t, last, v)
    sift(1, last - 1)
  end
end

local function pack(...) return { n = select("#", ...), ... } end

-- call(f, args [, options [, handler]]): calls f with args[1..getn(args)]. With option "x" an error
-- gives nil instead of propagating. A handler given (even nil, which silences the error) replaces
-- _ERRORMESSAGE during the call.
function call(f, args, options, ...)
  if type(args) ~= "table" then error("bad argument #2 to `call' (table expected)", 0) end
  local n = getn(args)
  local catch = type(options) == "string" and strfind(options, "x", 1, 1) ~= nil
  local setHandler = select("#", ...) > 0
  if not catch and not setHandler then return f(unpack(args, 1, n)) end
  local g = globals()
  local saved = rawget(g, "_ERRORMESSAGE")
  if setHandler then rawset(g, "_ERRORMESSAGE", (...)) end
  local function report(message)
    message = clean(message)
    local h = rawget(g, "_ERRORMESSAGE")
    if type(h) == "function" and type(message) == "string" then h(message) end
    return message
  end
  local r = pack(xpcall(function() return f(unpack(args, 1, n)) end, report))
  if setHandler then rawset(g, "_ERRORMESSAGE", saved) end
  if r[1] then return unpack(r, 2, r.n) end
  if catch then return nil end
  error(r[2], 0)
end
)lua";

void Register(lua_State* L, const char* name, lua_CFunction fn)
{
    lua_pushcfunction(L, fn);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

// Global name = library[field].
void Alias(lua_State* L, const char* library, const char* field, const char* name)
{
    lua_getfield(L, LUA_GLOBALSINDEX, library);
    lua_getfield(L, -1, field);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
    lua_pop(L, 1);
}

// Replaces the global name by fn with the old function as its upvalue.
void Wrap(lua_State* L, const char* name, lua_CFunction fn)
{
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void Remove(lua_State* L, const char* table, const char* name)
{
    if (table) {
        lua_getfield(L, LUA_GLOBALSINDEX, table);
        lua_pushnil(L);
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
    } else {
        lua_pushnil(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
}

int OpenLibrariesInState(lua_State* L)
{
    static const luaL_Reg libraries[] = {
        {"", luaopen_base}, {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}};
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }

    for (const char* name : {"dofile", "loadfile", "load", "loadstring", "coroutine", "newproxy"})
        Remove(L, nullptr, name);
    Remove(L, LUA_STRLIBNAME, "dump");

    // Library tables (and the table of globals itself, reachable as _G) are not saved by SaveText.
    for (const char* name : {LUA_STRLIBNAME, LUA_MATHLIBNAME}) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        MarkUnsaved(L);
    }
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    MarkUnsaved(L);

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_MATHLIBNAME);
    lua_pushcfunction(L, Random);
    lua_setfield(L, -2, "random");
    lua_pushcfunction(L, RandomSeed);
    lua_setfield(L, -2, "randomseed");
    lua_pop(L, 1);

    Wrap(L, "tostring", ToStringFunction);
    Wrap(L, "tonumber", ToNumberFunction);
    Wrap(L, "collectgarbage", CollectGarbageFunction);

    static const luaL_Reg functions[] = {
        {"_ALERT", Alert},
        {"_ERRORMESSAGE", ErrorMessageFunction},
        {"error", ErrorFunction},
        {"getn", GetNFunction},
        {"tinsert", TInsert},
        {"tremove", TRemove},
        {"tag", TagFunction},
        {"settag", SetTagFunction},
        {"newtag", NewTagFunction},
        {"copytagmethods", CopyTagMethodsFunction},
        {"settagmethod", SetTagMethodFunction},
        {"gettagmethod", GetTagMethodFunction},
        {"getglobal", GetGlobalFunction},
        {"setglobal", SetGlobalFunction},
        {"globals", GlobalsFunction},
        {"dostring", DoStringFunction},
        {"sin", Sin},
        {"cos", Cos},
        {"tan", Tan},
        {"asin", Asin},
        {"acos", Acos},
        {"atan", Atan},
        {"atan2", Atan2},
        {"random", Random},
        {"randomseed", RandomSeed},
    };
    for (const luaL_Reg& function : functions)
        Register(L, function.name, function.func);

    Alias(L, "_G", "rawget", "rawgettable");
    Alias(L, "_G", "rawset", "rawsettable");
    static const char* const stringNames[][2] = {{"len", "strlen"},     {"sub", "strsub"},   {"lower", "strlower"},
                                                 {"upper", "strupper"}, {"char", "strchar"}, {"rep", "strrep"},
                                                 {"byte", "strbyte"},   {"byte", "ascii"},   {"format", "format"},
                                                 {"find", "strfind"},   {"gsub", "gsub"}};
    for (const auto& name : stringNames)
        Alias(L, LUA_STRLIBNAME, name[0], name[1]);
    // Arguments that Lua 4.0's string functions read as text: the subject, and for strfind and gsub the
    // pattern and the replacement.
    static const struct
    {
        const char* name;
        unsigned textArguments;
        lua_CFunction wrapper;
    } textFunctions[] = {
        {"strlen", 1u, NumbersAsText},   {"strsub", 1u, NumbersAsText},  {"strlower", 1u, NumbersAsText},
        {"strupper", 1u, NumbersAsText}, {"strrep", 1u, NumbersAsText},  {"strbyte", 1u, NumbersAsText},
        {"ascii", 1u, NumbersAsText},    {"strfind", 3u, NumbersAsText}, {"gsub", 7u, GsubFunction},
        {"format", 0u, FormatFunction},
    };
    for (const auto& function : textFunctions) {
        lua_getfield(L, LUA_GLOBALSINDEX, function.name);
        lua_pushinteger(L, static_cast<lua_Integer>(function.textArguments));
        lua_pushcclosure(L, function.wrapper, 2);
        lua_setfield(L, LUA_GLOBALSINDEX, function.name);
    }
    static const char* const mathNames[][2] = {
        {"abs", "abs"},     {"ceil", "ceil"}, {"floor", "floor"}, {"fmod", "mod"}, {"frexp", "frexp"},
        {"ldexp", "ldexp"}, {"sqrt", "sqrt"}, {"min", "min"},     {"max", "max"},  {"log", "log"},
        {"log10", "log10"}, {"exp", "exp"},   {"deg", "deg"},     {"rad", "rad"},  {"pi", "PI"}};
    for (const auto& name : mathNames)
        Alias(L, LUA_MATHLIBNAME, name[0], name[1]);

    if (luaL_loadbuffer(L, LuaPrelude, sizeof(LuaPrelude) - 1, "=prelude") != 0)
        return lua_error(L);
    lua_call(L, 0, 0);

    // What Lua 5.1 adds to the globals stays out of the scripts' sight; the prelude and the aliases above
    // keep what they need.
    for (const char* name : {"_G", LUA_STRLIBNAME, LUA_MATHLIBNAME, "pairs", "ipairs", "select", "unpack", "xpcall",
                             "pcall", "setmetatable", "getmetatable", "getfenv", "setfenv", "rawequal"})
        Remove(L, nullptr, name);
    lua_pushliteral(L, "Lua 4.0");
    lua_setfield(L, LUA_GLOBALSINDEX, "_VERSION");
    return 0;
}
} // namespace

int OpenLibraries(lua_State* L)
{
    const int status = lua_cpcall(L, OpenLibrariesInState, nullptr);
    if (status != 0) {
        ReportError(L, lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return status;
}
} // namespace ZScriptCompat
