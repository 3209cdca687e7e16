/*
 * Lets code written for Lua 4.0's C interface and tag system run on a Lua 5.1 state. The registry
 * of each state holds its data: a Context for errors and budget, tag records, weak tables of
 * pointer boxes, references and unsaved marks. Prepare has to run first, as the tag, box and
 * reference functions expect those tables. Tag methods are kept in the records under their 4.0
 * names, and ApplyEvent carries them into metatables through adapters that restore the old
 * arguments. Scripts run through ProtectedCall, which limits their instructions and sends errors
 * to _ERRORMESSAGE and the engine log.
 */
#include "core/ZScriptCompat.h"

#include "core/ZLog.h"

extern "C" {
#include <lauxlib.h>
}

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace ZScriptCompat {
namespace {
// Registry keys: the addresses of these objects.
char s_contextKey;
char s_tagsKey;
// boxes[tag][pointer] is the full user datum that stands for that pointer under that tag; the
// inner tables have weak values, so an unused box can be collected.
char s_boxesKey;
char s_refsKey;
char s_freeRefsKey;
char s_weakRefsKey;
// An empty table used for its identity alone: no value a script can reach is raw-equal to it, so
// finding it in refs[r] reliably means a weak reference.
char s_weakMarkKey;
// Keys are the marked values themselves, held weakly, so a mark does not keep its value alive.
char s_unsavedKey;

// One per Lua state, built inside a full user datum that the registry anchors. Lua 5.1 does not
// move such blocks, so a pointer from GetContext stays usable across calls into Lua.
struct Context
{
    // Number of ProtectedCalls now running, nested ones included. Above zero there is a handler to
    // catch lua_error; at zero an error would reach Lua's panic function.
    int depth = 0;
    uint64_t budget = DefaultInstructionBudget; // instructions one outermost call may run
    uint64_t used = 0;                          // counted by the hook, by steps of hookStep
    // The hook interval now in force. It must match what was passed to lua_sethook, because
    // CountHook adds it to used each time it fires.
    int hookStep = 0;
    bool handled = false; // the message handler reported the error now unwinding
    std::string lastError;
    // Where the script's last error() call stood ("chunk:line: ") and the message it raised: the engine's
    // log names the place, the script's _ERRORMESSAGE gets the message alone.
    std::string errorWhere;
    std::string errorMessage;
};

// The lookup is raw and keyed by address, so it runs no metamethod and cannot clash with string or
// integer keys that others put in the registry. Pushes nil when there is no entry.
void PushRegistryEntry(lua_State* L, const char* key)
{
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Returns null when the state was not prepared, because lua_touserdata gives null for the nil
// entry; callers check for that.
Context* GetContext(lua_State* L)
{
    PushRegistryEntry(L, &s_contextKey);
    auto* context = static_cast<Context*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return context;
}

// Lua frees the block itself but knows nothing of the C++ object in it, so the destructor must run
// here or the strings' own memory would leak when the state closes.
int ContextGc(lua_State* L)
{
    static_cast<Context*>(lua_touserdata(L, 1))->~Context();
    return 0;
}

// Creates registry[key] = {} (with the given weak mode, or none) unless it exists.
void EnsureRegistryTable(lua_State* L, const char* key, const char* mode)
{
    PushRegistryEntry(L, key);
    const bool exists = lua_istable(L, -1);
    lua_pop(L, 1);
    if (exists)
        return;
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_newtable(L);
    if (mode) {
        lua_newtable(L);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Runs under lua_cpcall because nearly every step allocates and may raise an error. A context that
// is already there means the state is set up, so a second call leaves the tags and references
// alone.
int PrepareState(lua_State* L)
{
    PushRegistryEntry(L, &s_contextKey);
    const bool prepared = lua_isuserdata(L, -1);
    lua_pop(L, 1);
    if (prepared)
        return 0;

    lua_pushlightuserdata(L, &s_contextKey);
    void* block = lua_newuserdata(L, sizeof(Context));
    new (block) Context();
    lua_newtable(L);
    lua_pushcfunction(L, ContextGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // Tag records: tags[t] = { events = {}, mt = metatable of a user tag }; tags.last = the last tag.
    EnsureRegistryTable(L, &s_tagsKey, nullptr);
    PushRegistryEntry(L, &s_tagsKey);
    for (int tag = TypeUserData; tag < FirstUserTag; ++tag) {
        // The built-in tags get a record with an events table but no "mt", since their metatables
        // belong to the 5.1 types and PushCarrier finds them there.
        lua_newtable(L);
        lua_newtable(L);
        lua_setfield(L, -2, "events");
        lua_rawseti(L, -2, tag);
    }
    // With no user tag yet, last is one below FirstUserTag, so the first NewTag returns exactly
    // FirstUserTag and IsUserTag is false for every number until then.
    lua_pushnumber(L, FirstUserTag - 1);
    lua_setfield(L, -2, "last");
    lua_pop(L, 1);

    EnsureRegistryTable(L, &s_boxesKey, nullptr);
    EnsureRegistryTable(L, &s_refsKey, nullptr);
    EnsureRegistryTable(L, &s_freeRefsKey, nullptr);
    EnsureRegistryTable(L, &s_weakRefsKey, "v");
    EnsureRegistryTable(L, &s_weakMarkKey, nullptr);
    EnsureRegistryTable(L, &s_unsavedKey, "k");
    return 0;
}

// Handler of every protected call: reports through Lua's error message function at the point of the
// error, as Lua 4.0 did, and hands the message on.
int MessageHandler(lua_State* L)
{
    if (Context* context = GetContext(L))
        context->handled = true;
    // A library function that the prelude called for the script gets the prelude's position in front of
    // its message; Lua 4.0's messages had none.
    if (lua_type(L, 1) == LUA_TSTRING) {
        const char* message = lua_tostring(L, 1);
        constexpr char Prelude[] = "prelude:";
        if (std::strncmp(message, Prelude, sizeof(Prelude) - 1) == 0) {
            // Skips the line number and then needs ": " after it. "prelude:12: bad argument"
            // becomes "bad argument", while "prelude:12 x" is left as it is.
            const char* at = message + sizeof(Prelude) - 1;
            while (*at >= '0' && *at <= '9')
                ++at;
            if (at[0] == ':' && at[1] == ' ') {
                lua_pushstring(L, at + 2);
                lua_replace(L, 1);
            }
        }
    }
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        lua_pushstring(L, "_ERRORMESSAGE");
        // A raw read, so a missing _ERRORMESSAGE gives nil instead of running the nil tag's
        // "getglobal" method through the globals table's __index.
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, 1);
            // Its own protected call keeps a failing _ERRORMESSAGE from turning into an error
            // inside the handler, which would replace the original message with LUA_ERRERR. The
            // second error is dropped.
            if (lua_pcall(L, 1, 0, 0) != 0)
                lua_pop(L, 1);
        } else {
            lua_pop(L, 1);
        }
    }
    // Drops everything above the message, so the handler returns just that one value whichever
    // branch ran.
    lua_settop(L, 1);
    return 1;
}

// Keeps the message as the last error and hands it to the engine's error log, with the place of the
// error() call that raised it in front.
void RecordError(lua_State* L, const char* message)
{
    Context* context = GetContext(L);
    if (!context) {
        ZLog::ReportError("Script error: %s", message);
        return;
    }
    // The noted place is used only if its message is the one that arrived. With where "main:12: "
    // and message "no key" the log gets "main:12: no key"; an error from elsewhere is logged
    // without a place.
    const bool placed = !context->errorWhere.empty() && context->errorMessage == message;
    context->lastError = placed ? context->errorWhere + message : message;
    // Both are cleared even when unused, or a later error with the same text would be given this
    // old place.
    context->errorWhere.clear();
    context->errorMessage.clear();
    ZLog::ReportError("Script error: %s", context->lastError.c_str());
}

// Lua 4.0 tag methods: event names in Lua 4.0's order, and which events each built-in tag accepts.
constexpr const char* EventNames[] = {"gettable", "settable", "index",  "getglobal", "setglobal",
                                      "add",      "sub",      "mul",    "div",       "pow",
                                      "unm",      "lt",       "concat", "gc",        "function"};
constexpr int EventCount = 15;
// The values index both EventNames and the columns of ValidEvents, so the three must keep the same
// order and EventCount entries.
enum Event
{
    EvGettable,
    EvSettable,
    EvIndex,
    EvGetglobal,
    EvSetglobal,
    EvAdd,
    EvSub,
    EvMul,
    EvDiv,
    EvPow,
    EvUnm,
    EvLt,
    EvConcat,
    EvGc,
    EvFunction
};
// Rows follow the type codes and columns the Event values: for numbers "pow" may be set but "add"
// may not. User tags have no row, so SetTagMethod must test tag < FirstUserTag before reading it.
constexpr bool ValidEvents[FirstUserTag][EventCount] = {
    {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}, // user datum
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // nil
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, // number
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, // string
    {0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}, // table
    {1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, // function
};
// The 5.1 metamethod that carries an arithmetic, comparison or concatenation event.
const char* MetaName(int event)
{
    switch (event) {
    case EvAdd:
        return "__add";
    case EvSub:
        return "__sub";
    case EvMul:
        return "__mul";
    case EvDiv:
        return "__div";
    case EvPow:
        return "__pow";
    case EvUnm:
        return "__unm";
    case EvLt:
        return "__lt";
    case EvConcat:
        return "__concat";
    default:
        return nullptr;
    }
}

// Returns -1 for an unknown name, which callers turn into the "not a valid event name" message.
// The match is exact and case-sensitive.
int FindEvent(const char* name)
{
    for (int e = 0; e < EventCount; ++e)
        if (std::strcmp(EventNames[e], name) == 0)
            return e;
    return -1;
}

int LastTag(lua_State* L)
{
    PushRegistryEntry(L, &s_tagsKey);
    // This value stands if the tags table is missing, so the user tag checks then reject every
    // number.
    int last = FirstUserTag - 1;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "last");
        last = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return last;
}

// Pushes the record of a valid tag.
void PushTagRecord(lua_State* L, int tag)
{
    PushRegistryEntry(L, &s_tagsKey);
    lua_rawgeti(L, -1, tag);
    lua_remove(L, -2);
}

// Lua 4.0 arithmetic, comparison and concatenation methods receive the event name after the operands.
int BinaryEventAdapter(lua_State* L)
{
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 3, 1);
    return 1;
}

int UnaryEventAdapter(lua_State* L)
{
    // Lua 5.1 hands __unm its operand twice. Cutting to one value and pushing nil gives the method
    // (operand, nil, "unm").
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushnil(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 3, 1);
    return 1;
}

// The nil tag's "getglobal" (name, value) and "setglobal" (name, old value, new value) for globals that
// have no value, carried by the globals table's __index and __newindex.
int GlobalGetAdapter(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 2);
    lua_pushnil(L);
    lua_call(L, 2, 1);
    return 1;
}

// __newindex receives (globals table, name, new value) and the method gets (name, nil, new value).
// Lua stores nothing itself when __newindex is a function, so the global stays absent unless the
// method sets it raw.
int GlobalSetAdapter(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 2);
    lua_pushnil(L);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
    return 0;
}

// Pushes the 5.1 metatable that carries the methods of tag, creating it when needed, or nothing (false)
// when the tag's events cannot be carried by a metatable (the table tag: untagged tables have no shared
// metatable in 5.1).
bool PushCarrier(lua_State* L, int tag)
{
    if (tag >= FirstUserTag) {
        // A user tag owns a metatable made by NewTag; it is shared by the tables and boxes that
        // carry the tag, so a change reaches them all at once.
        PushTagRecord(L, tag);
        lua_getfield(L, -1, "mt");
        lua_remove(L, -2);
        return true;
    }
    if (tag == TypeNil) {
        if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) {
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setmetatable(L, LUA_GLOBALSINDEX);
        }
        return true;
    }
    // One metatable per type: light user data, numbers, strings, functions.
    switch (tag) {
    // Any value of the type will do as a sample, because outside tables and full user data Lua 5.1
    // keeps one metatable per type. What is set here therefore affects every value of that type in
    // the state.
    case TypeUserData:
        lua_pushlightuserdata(L, nullptr);
        break;
    case TypeNumber:
        lua_pushnumber(L, 0);
        break;
    case TypeString:
        lua_pushstring(L, "");
        break;
    case TypeFunction:
        lua_pushcfunction(L, BinaryEventAdapter);
        break;
    default:
        return false;
    }
    if (!lua_getmetatable(L, -1)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, -3);
    }
    // Removes the sample value and leaves the metatable alone on the stack, as the other branches
    // do.
    lua_remove(L, -2);
    return true;
}

// Pushes events[event] of tag's record.
void PushEvent(lua_State* L, int tag, int event)
{
    PushTagRecord(L, tag);
    lua_getfield(L, -1, "events");
    lua_getfield(L, -1, EventNames[event]);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

// Rebuilds the metamethods that carry event for tag from the stored Lua 4.0 methods.
void ApplyEvent(lua_State* L, int tag, int event)
{
    if (!PushCarrier(L, tag))
        return;
    const int carrier = lua_gettop(L);
    if (tag == TypeNil) {
        // For nil just these two events reach a metatable. Methods for the other events stay in
        // the record, where GetTagMethod can read them.
        if (event == EvGetglobal || event == EvSetglobal) {
            PushEvent(L, tag, event);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                lua_pushnil(L);
            } else {
                lua_pushcclosure(L, event == EvGetglobal ? GlobalGetAdapter : GlobalSetAdapter, 1);
            }
            lua_setfield(L, carrier, event == EvGetglobal ? "__index" : "__newindex");
        }
        lua_settop(L, carrier - 1);
        return;
    }
    // "gettable" and "index" share __index, so a change to either recomputes it from both.
    // Clearing "gettable" thus brings a stored "index" method back into effect.
    switch (event) {
    case EvGettable:
    case EvIndex:
        // "gettable" wins over "index"; on tables both run only for absent keys.
        PushEvent(L, tag, EvGettable);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            PushEvent(L, tag, EvIndex);
        }
        if (tag < FirstUserTag) {
            // A type's own __index (the string methods) is kept aside and comes back with no method.
            PushTagRecord(L, tag);
            lua_getfield(L, -1, "ownIndexKept");
            // Done once, on the first change for this type. Saving again later would store a
            // script's method as the type's own __index, and the string methods could no longer
            // come back.
            if (!lua_toboolean(L, -1)) {
                lua_pushboolean(L, 1);
                lua_setfield(L, -3, "ownIndexKept");
                lua_getfield(L, carrier, "__index");
                lua_setfield(L, -3, "ownIndex");
            }
            lua_pop(L, 1);
            // Here the stack holds the method and then the record. The chosen value replaces the
            // method's slot, leaving one value for the __index assignment below.
            if (lua_isnil(L, -2))
                lua_getfield(L, -1, "ownIndex");
            else
                lua_pushvalue(L, -2);
            lua_replace(L, -3);
            lua_pop(L, 1);
        }
        lua_setfield(L, carrier, "__index");
        break;
    case EvSettable:
        PushEvent(L, tag, EvSettable);
        lua_setfield(L, carrier, "__newindex");
        break;
    case EvFunction:
        PushEvent(L, tag, EvFunction);
        lua_setfield(L, carrier, "__call");
        break;
    case EvGc:
        PushEvent(L, tag, EvGc);
        lua_setfield(L, carrier, "__gc");
        break;
    default:
        if (const char* meta = MetaName(event)) {
            PushEvent(L, tag, event);
            if (!lua_isnil(L, -1)) {
                // The adapter captures the method and its 4.0 name. With no method the nil goes
                // straight into the metatable, so Lua raises its usual error for the operation.
                lua_pushstring(L, EventNames[event]);
                lua_pushcclosure(L, event == EvUnm ? UnaryEventAdapter : BinaryEventAdapter, 2);
            }
            lua_setfield(L, carrier, meta);
        }
        break;
    }
    lua_settop(L, carrier - 1);
}

// Stores the function (or nil) on top as the method and applies it; pops it.
void StoreEvent(lua_State* L, int tag, int event)
{
    PushTagRecord(L, tag);
    lua_getfield(L, -1, "events");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, EventNames[event]);
    lua_pop(L, 3);
    ApplyEvent(L, tag, event);
}

bool IsValidTag(lua_State* L, int tag)
{
    return tag >= 0 && tag <= LastTag(L);
}

bool IsUserTag(lua_State* L, int tag)
{
    return tag >= FirstUserTag && tag <= LastTag(L);
}

// The box of a tagged user datum: a full user datum holding the pointer, with its tag's metatable.
bool IsBox(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    lua_getfield(L, -1, "__tag");
    const bool box = lua_isnumber(L, -1) != 0;
    lua_pop(L, 2);
    return box;
}

// Pushes the interned box of (p, tag), creating it when needed.
void PushBox(lua_State* L, void* p, int tag)
{
    PushRegistryEntry(L, &s_boxesKey);
    lua_rawgeti(L, -1, tag);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        // Weak values let an unreferenced box be collected; the next push of that pointer then
        // makes a new one.
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, tag);
    }
    lua_pushlightuserdata(L, p);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        auto* cell = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
        *cell = p;
        PushTagRecord(L, tag);
        lua_getfield(L, -1, "mt");
        lua_setmetatable(L, -3);
        lua_pop(L, 1);
        lua_pushlightuserdata(L, p);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    // The box takes the place of the boxes table and the per-tag table is popped, leaving just the
    // box.
    lua_replace(L, -3);
    lua_pop(L, 1);
}

// The existing box of p of any tag; false (nothing pushed) when there is none.
bool PushAnyBox(lua_State* L, void* p)
{
    const int last = LastTag(L);
    PushRegistryEntry(L, &s_boxesKey);
    for (int tag = FirstUserTag; tag <= last; ++tag) {
        lua_rawgeti(L, -1, tag);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, p);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) {
                lua_replace(L, -3);
                lua_pop(L, 1);
                return true;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return false;
}

// Lua 4.0 read numbers with the C runtime's strtod of its time: decimal only, surrounding spaces allowed.
bool ParseDecimal(const char* text, size_t length, double* value)
{
    size_t i = 0;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t start = i;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < length && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" fail.
    if (digits == 0)
        return false;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t exponentDigits = 0;
        while (j < length && std::isdigit(static_cast<unsigned char>(text[j]))) {
            ++j;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
        i = j;
    }
    const size_t end = i;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i != length)
        return false;
    if (value) {
        // std::from_chars takes neither a leading "+" nor surrounding spaces, so it is given just
        // the span between them. Unlike strtod it ignores the locale, so the decimal point is read
        // the same everywhere.
        const char* first = text + start;
        if (*first == '+')
            ++first;
        double parsed = 0;
        const auto result = std::from_chars(first, text + end, parsed);
        if (result.ec == std::errc::result_out_of_range)
            parsed = (*first == '-') ? -HUGE_VAL : HUGE_VAL; // strtod's overflow result
        *value = parsed;
    }
    return true;
}

// Lua 4.0 put a C closure's upvalues on the stack after the arguments. Upvalue 1 is the real
// function, 2 the count, and the rest the values: a closure over a and b called with x sees x, a,
// b.
int Trampoline(lua_State* L)
{
    const lua_CFunction fn = lua_tocfunction(L, lua_upvalueindex(1));
    const int count = static_cast<int>(lua_tonumber(L, lua_upvalueindex(2)));
    if (!lua_checkstack(L, count))
        return luaL_error(L, "stack overflow");
    for (int i = 1; i <= count; ++i)
        lua_pushvalue(L, lua_upvalueindex(2 + i));
    return fn(L);
}
} // namespace

// --- context -------------------------------------------------------------------------------------------

void Prepare(lua_State* L)
{
    if (lua_cpcall(L, PrepareState, nullptr) != 0)
        lua_pop(L, 1);
}

// Decides how errors leave the functions below: raised when true, reported when false.
bool InProtectedCall(lua_State* L)
{
    const Context* context = GetContext(L);
    return context && context->depth > 0;
}

// Counts the instructions of the outermost protected call and stops a script that runs past its budget.
// Once over, the hook fires at every instruction, so the error also escapes a script's own "call" with
// option "x" as soon as the script runs on.
void CountHook(lua_State* L, lua_Debug*)
{
    Context* context = GetContext(L);
    if (!context)
        return;
    // Counting goes in whole steps, so a script can overrun by up to one step: with steps of
    // 100000 and a budget of 250000 it stops at 300000. Time spent inside C functions is not
    // counted.
    context->used += static_cast<uint64_t>(context->hookStep);
    if (context->used <= context->budget)
        return;
    if (context->hookStep != 1) {
        context->hookStep = 1;
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    }
    // Lua's own formatter has no 64-bit integer option, hence the conversion to double; its %f
    // prints a whole number without a trail of zeros.
    luaL_error(L, "script stopped: it ran more than %f instructions without finishing",
               static_cast<double>(context->budget));
}

// Expects the function and nargs arguments on top of the stack. Success leaves the results in
// their place; failure leaves nothing, as the message is recorded for LastError and popped.
int ProtectedCall(lua_State* L, int nargs, int nresults)
{
    // The index of the function, where the handler is slipped in below it. With three values on
    // the stack and nargs 2, the function is at 1; the handler takes 1 and the function moves to
    // 2.
    const int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, MessageHandler);
    lua_insert(L, base);
    Context* context = GetContext(L);
    bool wasHandled = false;
    if (context) {
        // Only the outermost call resets the count and installs the hook. Nested calls share its
        // budget, so a script gains no extra instructions by calling back through the engine.
        if (context->depth == 0) {
            constexpr int HookStep = 100000;
            context->used = 0;
            context->hookStep = HookStep;
            lua_sethook(L, CountHook, LUA_MASKCOUNT, HookStep);
        }
        ++context->depth;
        // The flag is saved and cleared for each level, then restored, so an error caught in an
        // inner call is not taken for one of the outer call.
        wasHandled = context->handled;
        context->handled = false;
    }
    const int status = lua_pcall(L, nargs, nresults, base);
    bool handled = false;
    if (context) {
        // The hook goes away with the outermost call, so Lua code run outside ProtectedCall is not
        // counted.
        if (--context->depth == 0)
            lua_sethook(L, nullptr, 0, 0);
        handled = context->handled;
        context->handled = wasHandled;
    }
    // The handler sits below the results or the message and has to go before the caller sees the
    // stack.
    lua_remove(L, base);
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        if (!message)
            message = "(error object is not a string)";
        // Lua does not run the handler for memory errors, so those arrive with handled false, and
        // ReportError calls _ERRORMESSAGE now.
        if (handled)
            RecordError(L, message);
        else
            ReportError(L, message);
        lua_pop(L, 1);
    }
    return TranslateStatus(status);
}

void ReportError(lua_State* L, const char* message)
{
    if (!message)
        message = "(error object is not a string)";
    if (lua_checkstack(L, 3)) {
        lua_pushstring(L, "_ERRORMESSAGE");
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_isfunction(L, -1)) {
            lua_pushstring(L, message);
            if (lua_pcall(L, 1, 0, 0) != 0)
                lua_pop(L, 1);
        } else {
            lua_pop(L, 1);
        }
    }
    RecordError(L, message);
}

// Expected just before the error is raised; RecordError later compares the text to decide whether
// the place belongs to it. Null pointers are stored as empty strings.
void NoteErrorPlace(lua_State* L, const char* where, const char* message)
{
    if (Context* context = GetContext(L)) {
        context->errorWhere = where ? where : "";
        context->errorMessage = message ? message : "";
    }
}

void SetInstructionBudget(lua_State* L, uint64_t budget)
{
    if (Context* context = GetContext(L))
        context->budget = budget;
}

// The pointer refers to the context's string, so the next recorded error may invalidate it.
const char* LastError(lua_State* L)
{
    const Context* context = GetContext(L);
    return context ? context->lastError.c_str() : "";
}

// Inside a protected call lua_error jumps away and this does not return, so callers need their
// stack and buffers in order beforehand. Outside one the error is only reported and control comes
// back.
void RaiseOrReport(lua_State* L, const char* message)
{
    if (InProtectedCall(L)) {
        lua_pushstring(L, message);
        lua_error(L);
    }
    ReportError(L, message);
}

// Runs op on the nargs values on top of the stack. Inside a protected call its errors pass on to
// that call; outside, they are caught and reported here.
bool CallOperation(lua_State* L, lua_CFunction op, int nargs, int nresults)
{
    lua_pushcfunction(L, op);
    lua_insert(L, -(nargs + 1));
    if (InProtectedCall(L)) {
        lua_call(L, nargs, nresults);
        return true;
    }
    if (ProtectedCall(L, nargs, nresults) == ResultOk)
        return true;
    // Nils stand in for the missing results, so the stack has the same height after failure as
    // after success.
    for (int i = 0; i < nresults; ++i)
        lua_pushnil(L);
    return false;
}

int TranslateStatus(int status)
{
    switch (status) {
    case 0:
        return ResultOk;
    case LUA_ERRRUN:
        return ResultRunError;
    case LUA_ERRSYNTAX:
        return ResultSyntaxError;
    case LUA_ERRMEM:
        return ResultMemoryError;
    case LUA_ERRERR:
        return ResultHandlerError;
    case LUA_ERRFILE:
        return ResultFileError;
    default:
        return ResultRunError;
    }
}

// --- values --------------------------------------------------------------------------------------------

int AbsoluteIndex(lua_State* L, int index)
{
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

bool IsValidIndex(lua_State* L, int index)
{
    if (index > 0)
        return index <= lua_gettop(L);
    // Zero is refused, and a negative index must not reach below the first value. Pseudo indices,
    // from LUA_REGISTRYINDEX downwards, count as valid.
    if (index > LUA_REGISTRYINDEX)
        return index != 0 && -index <= lua_gettop(L);
    return true;
}

int TypeCode(lua_State* L, int index)
{
    if (!IsValidIndex(L, index))
        return TypeNone;
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return TypeNil;
    case LUA_TBOOLEAN:
        // Lua 4.0 had no booleans: true passes as a number (1) and false as nil. IsNumber,
        // ToNumber and ToString treat true the same way.
        return lua_toboolean(L, index) ? TypeNumber : TypeNil;
    case LUA_TNUMBER:
        return TypeNumber;
    case LUA_TSTRING:
        return TypeString;
    case LUA_TTABLE:
        return TypeTable;
    case LUA_TFUNCTION:
        return TypeFunction;
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA:
    case LUA_TTHREAD:
        return TypeUserData;
    default:
        return TypeNone;
    }
}

const char* TypeName(int typeCode)
{
    static const char* const names[] = {"userdata", "nil", "number", "string", "table", "function"};
    if (typeCode < TypeUserData || typeCode > TypeFunction)
        return "no value";
    return names[typeCode];
}

bool IsNumber(lua_State* L, int index)
{
    if (!IsValidIndex(L, index))
        return false;
    switch (lua_type(L, index)) {
    case LUA_TNUMBER:
        return true;
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) != 0;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return ParseDecimal(text, length, nullptr);
    }
    default:
        return false;
    }
}

bool IsString(lua_State* L, int index)
{
    return (IsValidIndex(L, index) && lua_type(L, index) == LUA_TSTRING) || IsNumber(L, index);
}

double ToNumber(lua_State* L, int index)
{
    if (!IsValidIndex(L, index))
        return 0;
    switch (lua_type(L, index)) {
    case LUA_TNUMBER:
        return lua_tonumber(L, index);
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? 1 : 0;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        double value = 0;
        return ParseDecimal(text, length, &value) ? value : 0;
    }
    default:
        return 0;
    }
}

// A number or true is replaced by its text in the stack slot itself, so the returned pointer lasts
// as long as that slot holds the string. Do not use it on a key during lua_next, as the changed
// key would upset the traversal.
const char* ToString(lua_State* L, int index, size_t* length)
{
    if (length)
        *length = 0;
    if (!IsValidIndex(L, index))
        return nullptr;
    const int type = lua_type(L, index);
    const bool isTrue = type == LUA_TBOOLEAN && lua_toboolean(L, index);
    if (type == LUA_TNUMBER || isTrue) {
        const int slot = AbsoluteIndex(L, index);
        // A converted value needs a real stack slot to live in, so pseudo indices holding a number
        // or true give null.
        if (slot <= LUA_REGISTRYINDEX || !lua_checkstack(L, 1))
            return nullptr;
        char text[NumberTextSize];
        if (isTrue)
            std::strcpy(text, "1");
        else
            FormatNumber(lua_tonumber(L, slot), text);
        lua_pushstring(L, text);
        lua_replace(L, slot);
        return lua_tolstring(L, slot, length);
    }
    if (type == LUA_TSTRING)
        return lua_tolstring(L, index, length);
    return nullptr;
}

size_t FormatNumber(double value, char (&text)[NumberTextSize])
{
    // The same digits as "%.16g" but independent of the locale: 0.1 + 0.2 comes out as 0.3. One
    // byte of the buffer is held back for the terminator.
    const auto result = std::to_chars(text, text + NumberTextSize - 1, value, std::chars_format::general, 16);
    *result.ptr = '\0';
    return static_cast<size_t>(result.ptr - text);
}

void* ToUserData(lua_State* L, int index)
{
    if (!IsValidIndex(L, index))
        return nullptr;
    switch (lua_type(L, index)) {
    case LUA_TLIGHTUSERDATA:
        return lua_touserdata(L, index);
    case LUA_TUSERDATA:
        if (IsBox(L, index))
            return *static_cast<void**>(lua_touserdata(L, index));
        return lua_touserdata(L, index);
    default:
        return nullptr;
    }
}

lua_CFunction ToCFunction(lua_State* L, int index)
{
    if (!IsValidIndex(L, index))
        return nullptr;
    lua_CFunction fn = lua_tocfunction(L, index);
    // Closures made by PushCClosure all share Trampoline as their function, so the one the caller
    // registered is read from upvalue 1.
    if (fn == Trampoline && lua_getupvalue(L, index, 1)) {
        fn = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    return fn;
}

int32_t TruncateToInt32(double value)
{
    // Written as a negated range test so that NaN fails it too. 2147483648 and NaN both give
    // INT32_MIN, whereas a plain cast would be undefined behaviour; -3.7 gives -3.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A numeric "n" field wins, even if it disagrees with the contents. Otherwise the whole table is
// scanned for its largest positive numeric key, so keys 1, 2 and 10 give 10 and an empty table
// gives 0.
int GetN(lua_State* L, int index)
{
    if (!IsValidIndex(L, index) || !lua_istable(L, index))
        return 0;
    const int table = AbsoluteIndex(L, index);
    lua_pushstring(L, "n");
    lua_rawget(L, table);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        const double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return TruncateToInt32(n);
    }
    lua_pop(L, 1);
    double largest = 0;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // The type is tested first because lua_tonumber would also accept a string key such as
        // "12".
        if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) > largest)
            largest = lua_tonumber(L, -2);
        lua_pop(L, 1);
    }
    return TruncateToInt32(largest);
}

// Takes the n values on top of the stack as upvalues. The two inserts put fn and n below them,
// giving fn, n, v1 to vn as Trampoline expects. Lua allows 255 upvalues, so n may be at most 253.
void PushCClosure(lua_State* L, lua_CFunction fn, int n)
{
    if (n <= 0) {
        lua_pushcclosure(L, fn, 0);
        return;
    }
    lua_pushcfunction(L, fn);
    lua_insert(L, -(n + 1));
    lua_pushnumber(L, n);
    lua_insert(L, -(n + 1));
    lua_pushcclosure(L, Trampoline, n + 2);
}

// --- tags ----------------------------------------------------------------------------------------------

int Tag(lua_State* L, int index)
{
    if (!IsValidIndex(L, index) || lua_type(L, index) == LUA_TNONE)
        return NoTag;
    const int type = lua_type(L, index);
    if ((type == LUA_TTABLE || type == LUA_TUSERDATA) && lua_getmetatable(L, index)) {
        lua_getfield(L, -1, "__tag");
        const int tag = lua_isnumber(L, -1) ? static_cast<int>(lua_tonumber(L, -1)) : -1;
        lua_pop(L, 2);
        if (tag >= FirstUserTag)
            return tag;
    }
    return TypeCode(L, index);
}

int NewTag(lua_State* L)
{
    const int tag = LastTag(L) + 1;
    PushRegistryEntry(L, &s_tagsKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_setfield(L, -2, "events");
    lua_newtable(L);
    lua_pushnumber(L, tag);
    // IsBox and Tag recognise tagged values by this field, so it must stay in the metatable for
    // the life of the tag.
    lua_setfield(L, -2, "__tag");
    lua_setfield(L, -2, "mt");
    lua_rawseti(L, -2, tag);
    lua_pushnumber(L, tag);
    lua_setfield(L, -2, "last");
    lua_pop(L, 1);
    return tag;
}

// Takes the new method, a function or nil, from the top of the stack and removes it whether or not
// the call succeeds. The tests run in order, so the row in ValidEvents is read only for a valid
// tag and event.
bool SetTagMethod(lua_State* L, int tag, const char* event)
{
    char message[128];
    const int e = event ? FindEvent(event) : -1;
    if (!IsValidTag(L, tag))
        std::snprintf(message, sizeof(message), "%d is not a valid tag", tag);
    else if (e < 0)
        std::snprintf(message, sizeof(message), "`%.50s' is not a valid event name", event ? event : "?");
    else if (e == EvGc && tag == TypeTable)
        std::snprintf(message, sizeof(message), "event `gc' for tables is deprecated");
    else if (tag < FirstUserTag && !ValidEvents[tag][e])
        std::snprintf(message, sizeof(message), "cannot change `%.20s' tag method for type `%.20s'", EventNames[e],
                      TypeName(tag));
    else if (!lua_isnil(L, -1) && !lua_isfunction(L, -1))
        std::snprintf(message, sizeof(message), "tag method must be a function (or nil)");
    else {
        StoreEvent(L, tag, e);
        return true;
    }
    lua_pop(L, 1);
    // The message sits in a local array and RaiseOrReport has Lua copy it before jumping, so
    // nothing here needs a destructor.
    RaiseOrReport(L, message);
    return false;
}

// Pushes the stored method itself, not the adapter in the metatable, or nil if none is set. On
// failure nothing is pushed.
bool GetTagMethod(lua_State* L, int tag, const char* event)
{
    char message[128];
    const int e = event ? FindEvent(event) : -1;
    if (!IsValidTag(L, tag))
        std::snprintf(message, sizeof(message), "%d is not a valid tag", tag);
    else if (e < 0)
        std::snprintf(message, sizeof(message), "`%.50s' is not a valid event name", event ? event : "?");
    else {
        PushEvent(L, tag, e);
        return true;
    }
    RaiseOrReport(L, message);
    return false;
}

// Events without a method in tagfrom are copied as nil, so they also clear what tagto had.
int CopyTagMethods(lua_State* L, int tagto, int tagfrom)
{
    if (!IsValidTag(L, tagto) || !IsValidTag(L, tagfrom)) {
        char message[64];
        std::snprintf(message, sizeof(message), "%d is not a valid tag", IsValidTag(L, tagto) ? tagfrom : tagto);
        RaiseOrReport(L, message);
        return NoTag;
    }
    for (int e = 0; e < EventCount; ++e) {
        PushEvent(L, tagfrom, e);
        StoreEvent(L, tagto, e);
    }
    return tagto;
}

// Works on the value on top of the stack. A table keeps its identity and changes metatable, while
// a pointer is replaced by another value, so earlier copies of it keep their old tag.
bool SetTag(lua_State* L, int tag)
{
    char message[128];
    const int type = lua_type(L, -1);
    if (type == LUA_TTABLE) {
        if (tag == TypeTable) {
            lua_pushnil(L);
            lua_setmetatable(L, -2);
            return true;
        }
        if (IsUserTag(L, tag)) {
            PushTagRecord(L, tag);
            lua_getfield(L, -1, "mt");
            lua_setmetatable(L, -3);
            lua_pop(L, 1);
            return true;
        }
        std::snprintf(message, sizeof(message), "%d is not a valid tag", tag);
    } else if (type == LUA_TLIGHTUSERDATA || (type == LUA_TUSERDATA && IsBox(L, -1))) {
        // Takes the bare pointer out of a light user datum or a box, so moving from one user tag
        // to another does not wrap a box in a box.
        void* p = ToUserData(L, -1);
        if (tag == TypeUserData) {
            lua_pop(L, 1);
            lua_pushlightuserdata(L, p);
            return true;
        }
        if (IsUserTag(L, tag)) {
            lua_pop(L, 1);
            PushBox(L, p, tag);
            return true;
        }
        std::snprintf(message, sizeof(message), "%d is not a valid tag", tag);
    } else {
        std::snprintf(message, sizeof(message), "cannot change the tag of a %.20s", TypeName(TypeCode(L, -1)));
    }
    RaiseOrReport(L, message);
    return false;
}

bool PushUserTag(lua_State* L, void* p, int tag)
{
    if (tag == TypeUserData) {
        lua_pushlightuserdata(L, p);
        return true;
    }
    if (tag == AnyTag) {
        // With AnyTag an existing box keeps its tag; a pointer that has none goes out as plain
        // light user data.
        if (!PushAnyBox(L, p))
            lua_pushlightuserdata(L, p);
        return true;
    }
    if (IsUserTag(L, tag)) {
        PushBox(L, p, tag);
        return true;
    }
    char message[64];
    std::snprintf(message, sizeof(message), "invalid tag for a userdata (%d)", tag);
    RaiseOrReport(L, message);
    return false;
}

// --- references ----------------------------------------------------------------------------------------
// refs[r] holds the value of a locked reference, or the weak mark for a weak one whose value sits in
// weakRefs[r]; refs.top is the highest number handed out and freeRefs lists numbers to hand out again.

int Ref(lua_State* L, int lock)
{
    // Nil gets the fixed number LUA_REFNIL, because a nil in refs[r] means the number is free.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return LUA_REFNIL;
    }
    const int value = lua_gettop(L);
    PushRegistryEntry(L, &s_refsKey);
    const int refs = lua_gettop(L);
    PushRegistryEntry(L, &s_freeRefsKey);
    int ref = 0;
    // The free list is filled and emptied at its end only, so it has no holes and its length is
    // exact.
    const int freeCount = static_cast<int>(lua_objlen(L, -1));
    if (freeCount > 0) {
        lua_rawgeti(L, -1, freeCount);
        ref = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawseti(L, -2, freeCount);
    } else {
        lua_getfield(L, refs, "top");
        // A missing "top" reads as 0, so the first reference is 1; after Unref(1) the next Ref
        // returns 1 again.
        ref = static_cast<int>(lua_tonumber(L, -1)) + 1;
        lua_pop(L, 1);
        lua_pushnumber(L, ref);
        lua_setfield(L, refs, "top");
    }
    lua_pop(L, 1);
    if (lock) {
        lua_pushvalue(L, value);
        lua_rawseti(L, refs, ref);
    } else {
        PushRegistryEntry(L, &s_weakMarkKey);
        lua_rawseti(L, refs, ref);
        PushRegistryEntry(L, &s_weakRefsKey);
        lua_pushvalue(L, value);
        lua_rawseti(L, -2, ref);
        lua_pop(L, 1);
    }
    lua_settop(L, value - 1);
    return ref;
}

// Pushes the value and returns 1, or pushes nothing and returns 0 for a number that is free, not
// positive, or weak with its value collected. LUA_REFNIL is negative, so it must be handled before
// the range test.
int GetRef(lua_State* L, int ref)
{
    if (ref == LUA_REFNIL) {
        lua_pushnil(L);
        return 1;
    }
    if (ref <= 0)
        return 0;
    PushRegistryEntry(L, &s_refsKey);
    lua_rawgeti(L, -1, ref);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    PushRegistryEntry(L, &s_weakMarkKey);
    const bool weak = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
    if (!weak)
        return 1;
    lua_pop(L, 1);
    PushRegistryEntry(L, &s_weakRefsKey);
    lua_rawgeti(L, -1, ref);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) { // collected
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

void Unref(lua_State* L, int ref)
{
    if (ref <= 0)
        return;
    PushRegistryEntry(L, &s_refsKey);
    lua_rawgeti(L, -1, ref);
    // Releasing a number twice must do nothing: listed twice as free, it would be handed to two
    // holders. A weak reference whose value was collected still has its mark here, so its number
    // can be reused.
    const bool live = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!live) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    lua_rawseti(L, -2, ref);
    lua_pop(L, 1);
    // The weak entry goes too, or it would outlive the reference it belonged to.
    PushRegistryEntry(L, &s_weakRefsKey);
    lua_pushnil(L);
    lua_rawseti(L, -2, ref);
    lua_pop(L, 1);
    PushRegistryEntry(L, &s_freeRefsKey);
    lua_pushnumber(L, ref);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 1);
}

// --- saving --------------------------------------------------------------------------------------------

void MarkUnsaved(lua_State* L)
{
    PushRegistryEntry(L, &s_unsavedKey);
    lua_insert(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool IsUnsaved(lua_State* L, int index)
{
    // Fixed before the table is pushed, which would otherwise shift a negative index by one.
    const int value = AbsoluteIndex(L, index);
    PushRegistryEntry(L, &s_unsavedKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, value);
    lua_rawget(L, -2);
    const bool unsaved = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    return unsaved;
}
} // namespace ZScriptCompat
