/*
 * Runs script text and offers a Lua 4.0 style stack on top of a Lua 5.1 state. DoFile and DoString
 * both end in DoBuffer, which loads the text and then calls it protected. Stack members check
 * indexes and stack room first, then act directly or, where a tag method or an error is possible,
 * lay out the operands and pass an Op function to CallOperation. The configuration getters and
 * setters use raw access and restore the stack top. An Object holds just an owner and a slot
 * number, so it is meaningful only while that slot keeps its value.
 */
#include "core/ZScript.h"

#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZScriptCompat.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstdio>
#include <cstring>
#include <string>

using namespace ZScriptCompat;

// The latest ZScript built with a state of its own takes this over; wrapping an existing state
// leaves it alone.
ZScript* ZScript::Script = nullptr;

namespace {
// The address of this variable, not its value, is the registry key, so no other key can clash with
// it.
char s_textCacheKey;

// Last resort: an error with no protected call to catch it ends the process (Lua's rule); say why first.
int Panic(lua_State* L)
{
    // Null when the error value is neither a string nor a number, for example a table; "?" is then
    // printed instead.
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "error: unprotected error in the script state: %s\n", message ? message : "?");
    ZLog::ReportError("Unprotected script error: %s", message ? message : "?");
    return 0;
}

// Makes room for n more values; a failure unwinds the running call or is logged.
bool Room(lua_State* L, int n)
{
    // Lua guarantees a C function only a few free slots and does not check pushes, so pushing
    // without this test could run past the stack.
    if (lua_checkstack(L, n))
        return true;
    RaiseOrReport(L, "stack overflow");
    return false;
}

// A stack slot (not a pseudo-index) that holds a value.
bool IsStackSlot(lua_State* L, int index)
{
    // In Lua 5.1 the registry index is the highest pseudo-index, so this one comparison also
    // excludes the globals, the environment and upvalues, none of which lua_remove or lua_insert
    // can handle.
    return index > LUA_REGISTRYINDEX && IsValidIndex(L, index);
}

// Operations that may run tag methods or raise; see CallOperation.
int OpGetTable(lua_State* L)
{
    // The operation sees its own stack frame: slot 1 is the table and slot 2 the key, as GetTable
    // laid them out.
    lua_gettable(L, 1);
    return 1;
}

int OpSetTable(lua_State* L)
{
    lua_settable(L, 1);
    return 0;
}

int OpGetGlobal(lua_State* L)
{
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

int OpSetGlobal(lua_State* L)
{
    lua_settable(L, LUA_GLOBALSINDEX);
    return 0;
}

int OpConcat(lua_State* L)
{
    // The frame holds nothing but the operands, so its top is the number of values to join.
    lua_concat(L, lua_gettop(L));
    return 1;
}

int OpLessThan(lua_State* L)
{
    lua_pushboolean(L, lua_lessthan(L, 1, 2));
    return 1;
}

int OpNext(lua_State* L)
{
    // lua_next pushes nothing at the end of a table. Two nils keep the result count at 2, and a
    // nil key can only mean the end, because no table entry has one.
    if (lua_next(L, 1))
        return 2;
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
}

// Pushes the global `table` when it is a table (true), else nothing.
bool PushConfigTable(lua_State* L, const char* table)
{
    if (!table || !lua_checkstack(L, 4))
        return false;
    lua_pushstring(L, table);
    // Raw access runs no script code, so configuration can be read without a protected call.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1))
        return true;
    // The value that is not a table must go, since callers take false to mean that the stack is
    // unchanged.
    lua_pop(L, 1);
    return false;
}

// Pushes the field key of the configuration table (nil when it is missing).
bool PushConfigField(lua_State* L, const char* table, const char* key)
{
    if (!key || !PushConfigTable(L, table))
        return false;
    lua_pushstring(L, key);
    // The value replaces the key on top and the table stays beneath it; callers drop both by
    // restoring their saved top.
    lua_rawget(L, -2);
    return true;
}

// Sets the field key of the configuration table from the value on top (popped), creating the table.
void StoreConfigField(lua_State* L, const char* table, const char* key)
{
    // The new table is stored through a second reference, so either way the stack is now the value
    // with the table above it.
    if (!PushConfigTable(L, table)) {
        lua_newtable(L);
        lua_pushstring(L, table);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_pushstring(L, key);
    // With the key pushed, the value is third from the top. It is copied so that rawset can
    // consume the copy; the final pop removes the table and the original value.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}
} // namespace

// --- life ------------------------------------------------------------------------------------------------

ZScript::ZScript()
    : ZScript(true)
{}

ZScript::ZScript(bool openLibraries)
    : m_State(nullptr)
    , m_OwnsState(0)
{
    // Set before any script runs, so functions called from the start script already find this
    // object.
    Script = this;
    m_State = luaL_newstate();
    if (!m_State)
        return;
    m_OwnsState = 1;
    // Installed before any other work on the state, so that an early unprotected error is still
    // reported.
    lua_atpanic(m_State, Panic);
    Prepare(m_State);
    if (openLibraries)
        OpenLibraries(m_State);
    RegisterZavexFunctions();
    // Comes after registration because the start script may call the engine's functions. The
    // result is ignored, so a missing file does not stop construction.
    DoFile("Data/Scripts/init.zls", ZFSP_ROOT);
}

ZScript::ZScript(lua_State* state)
    : m_State(state)
    , m_OwnsState(0)
{
    if (m_State)
        Prepare(m_State);
}

ZScript::~ZScript()
{
    // lua_close runs pending finalizers, so m_State and Script are cleared only after it returns.
    if (m_OwnsState && m_State)
        lua_close(m_State);
    m_State = nullptr;
    if (Script == this)
        Script = nullptr;
}

// --- files and text --------------------------------------------------------------------------------------

long ZScript::DoFile(const char* name, ZTFILESYSPATH kind)
{
    ZFileSystem* fs = ZFileSystem::GetInstancePtr();
    ZFile* file = fs ? fs->Create() : nullptr;
    // A missing file system or file object gives the same code as a file that cannot be opened.
    if (!file)
        return ZSCRIPT_ERRFILE;
    file->SetPathFilter(kind);
    long result = ZSCRIPT_ERRFILE;
    if (name && file->Open(name, ZFM_READ)) {
        // The position reached by seeking to the far end serves as the length of the text.
        file->Seek(ZFile::MaxLength, ZFS_SET);
        const long length = file->Tell();
        // The leading "@" tells Lua that the name is a file name, so messages begin with the path
        // and line instead of quoting source text.
        const std::string chunkName = std::string("@") + name;
        const int top = lua_gettop(m_State);
        result = DoBuffer(static_cast<const char*>(file->GetDataPtr()), static_cast<size_t>(length), chunkName.c_str());
        // Drops whatever the chunk returned: with 2 values before and 3 results, the top goes from
        // 5 back to 2.
        lua_settop(m_State, top);
        // The text was read straight from the file's own data, so the file stays open until
        // DoBuffer is done.
        file->Close();
    }
    fs->Destroy(file);
    return result;
}

int ZScript::DoBuffer(const char* buffer, size_t size, const char* name)
{
    if (!Room(m_State, 2))
        return ZSCRIPT_ERRMEM;
    const int status = LoadChunk(m_State, buffer, size, name);
    // A failed load leaves its message on the stack, which is logged and popped. The status needs
    // translating because the numbering differs: Lua 5.1's run-time error is 2, which here is
    // ZSCRIPT_ERRFILE.
    if (status != 0) {
        ReportError(m_State, lua_tostring(m_State, -1));
        lua_pop(m_State, 1);
        return TranslateStatus(status);
    }
    return ProtectedCall(m_State, 0, LUA_MULTRET);
}

int ZScript::DoString(const char* text)
{
    if (!text)
        return ZSCRIPT_OK;
    // The text doubles as the chunk name, so an error message quotes the start of the source.
    return DoBuffer(text, std::strlen(text), text);
}

bool ZScript::SaveText(ZFile* file)
{
    if (!file)
        return false;
    std::string text;
    // All the text is built before the file is opened, so the file is not touched until there is
    // something complete to write.
    WriteGlobals(m_State, text);
    if (!file->Open(ZFM_WRITE))
        return false;
    const bool written = file->Write(text.data(), static_cast<long>(text.size())) == text.size();
    file->Close();
    // A short write fails even if the file reports success; that report is asked for only after
    // Close.
    return written && file->LastSaveSucceeded();
}

// --- configuration ---------------------------------------------------------------------------------------

float ZScript::ConfigGetReal(const char* table, const char* key, double defaultValue)
{
    const int top = lua_gettop(m_State);
    double value = defaultValue;
    // A missing field reads as nil, which is not a number, so the default survives.
    if (PushConfigField(m_State, table, key) && ZScriptCompat::IsNumber(m_State, -1))
        value = ToNumber(m_State, -1);
    lua_settop(m_State, top);
    // Narrowing to float rounds large whole numbers: 16777217 comes back as 16777216.
    // ConfigGetInteger avoids this step.
    return static_cast<float>(value);
}

long ZScript::ConfigGetInteger(const char* table, const char* key, long defaultValue)
{
    const int top = lua_gettop(m_State);
    long value = defaultValue;
    // Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. The default is returned as passed,
    // without this conversion.
    if (PushConfigField(m_State, table, key) && ZScriptCompat::IsNumber(m_State, -1))
        value = TruncateToInt32(ToNumber(m_State, -1));
    lua_settop(m_State, top);
    return value;
}

const char* ZScript::ConfigGetString(const char* table, const char* key, const char* defaultValue)
{
    lua_State* L = m_State;
    const int top = lua_gettop(L);
    const char* value = defaultValue;
    if (PushConfigField(L, table, key)) {
        if (lua_type(L, -1) == LUA_TSTRING) {
            value = lua_tostring(L, -1); // the table keeps the string
        } else if (ZScriptCompat::IsString(L, -1)) {
            // A number reads as its text, which a cache keeps alive for as long as the state.
            ZScriptCompat::ToString(L, -1, nullptr);
            // Only the stack copy was converted and the field is still a number, so without the
            // cache nothing would hold the text once the top is restored.
            lua_pushlightuserdata(L, &s_textCacheKey);
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                lua_newtable(L);
                lua_pushlightuserdata(L, &s_textCacheKey);
                lua_pushvalue(L, -2);
                lua_rawset(L, LUA_REGISTRYINDEX);
            }
            // The text itself is the key, so reading the same number again reuses its entry and
            // the cache grows only with distinct texts.
            lua_pushvalue(L, -2);
            lua_pushboolean(L, 1);
            lua_rawset(L, -3);
            lua_pop(L, 1);
            value = lua_tostring(L, -1);
        }
    }
    lua_settop(L, top);
    return value;
}

void ZScript::ConfigSetInteger(const char* table, const char* key, long value)
{
    // A double holds every 32-bit integer exactly, so nothing is lost in that range.
    ConfigSetReal(table, key, static_cast<double>(value));
}

void ZScript::ConfigSetReal(const char* table, const char* key, double value)
{
    if (!table || !key || !lua_checkstack(m_State, 6))
        return;
    const int top = lua_gettop(m_State);
    lua_pushnumber(m_State, value);
    StoreConfigField(m_State, table, key);
    lua_settop(m_State, top);
}

void ZScript::ConfigSetString(const char* table, const char* key, const char* value)
{
    if (!table || !key || !lua_checkstack(m_State, 6))
        return;
    const int top = lua_gettop(m_State);
    // Pushing nil for a null value would delete the field; an empty string keeps it present.
    lua_pushstring(m_State, value ? value : "");
    StoreConfigField(m_State, table, key);
    lua_settop(m_State, top);
}

// --- functions -------------------------------------------------------------------------------------------

void ZScript::Register(const char* name, lua_CFunction f)
{
    if (!name || !f)
        return;
    // The function goes on the stack first because SetGlobal takes its value from the top and
    // removes it.
    PushCFunction(f);
    SetGlobal(name);
}

// --- the Lua 4.0 stack interface -------------------------------------------------------------------------

int ZScript::GetTop() const
{
    return lua_gettop(m_State);
}

void ZScript::SetTop(int index)
{
    const int top = lua_gettop(m_State);
    // Negative targets count from the top: with 5 values, -1 keeps all 5 and -2 leaves 4. A target
    // below the bottom becomes 0.
    int target = index >= 0 ? index : top + index + 1;
    if (target < 0)
        target = 0;
    // Only growth needs room; lua_settop fills the new slots with nil.
    if (target > top && !Room(m_State, target - top))
        return;
    lua_settop(m_State, target);
}

void ZScript::PushValue(int index)
{
    if (!Room(m_State, 1))
        return;
    // An invalid index still pushes one nil, so the caller's later pops stay balanced.
    if (IsValidIndex(m_State, index))
        lua_pushvalue(m_State, index);
    else
        lua_pushnil(m_State);
}

void ZScript::Remove(int index)
{
    if (IsStackSlot(m_State, index))
        lua_remove(m_State, index);
}

void ZScript::Insert(int index)
{
    if (IsStackSlot(m_State, index))
        lua_insert(m_State, index);
}

int ZScript::StackSpace() const
{
    // Measures against Lua's fixed limit, not the memory now allocated: with a limit of 8000 and
    // 10 slots in use, the result is 7990.
    return LUAI_MAXCSTACK - lua_gettop(m_State);
}

int ZScript::Equal(int index1, int index2) const
{
    // An index without a value equals nothing, not even itself.
    if (!IsValidIndex(m_State, index1) || !IsValidIndex(m_State, index2))
        return 0;
    return lua_rawequal(m_State, index1, index2);
}

int ZScript::LessThan(int index1, int index2)
{
    if (!IsValidIndex(m_State, index1) || !IsValidIndex(m_State, index2) || !Room(m_State, 3))
        return 0;
    // Both indexes are fixed before the first push, which would shift relative ones: with 4
    // values, -2 means slot 3, but after one push it would mean slot 4.
    const int a = AbsoluteIndex(m_State, index1);
    const int b = AbsoluteIndex(m_State, index2);
    lua_pushvalue(m_State, a);
    lua_pushvalue(m_State, b);
    CallOperation(m_State, OpLessThan, 2, 1);
    const int result = lua_toboolean(m_State, -1);
    lua_pop(m_State, 1);
    return result;
}

void ZScript::PushNil()
{
    if (Room(m_State, 1))
        lua_pushnil(m_State);
}

void ZScript::PushNumber(double n)
{
    if (Room(m_State, 1))
        lua_pushnumber(m_State, n);
}

void ZScript::PushLString(const char* s, size_t length)
{
    if (!Room(m_State, 1))
        return;
    // Null pushes nil whatever the length; otherwise the length decides, so embedded zero bytes
    // are kept.
    if (s)
        lua_pushlstring(m_State, s, length);
    else
        lua_pushnil(m_State);
}

void ZScript::PushString(const char* s)
{
    if (Room(m_State, 1))
        lua_pushstring(m_State, s); // null pushes nil
}

void ZScript::PushCClosure(lua_CFunction fn, int n)
{
    // The n upvalues must already be on the stack. A refused call leaves them there.
    if (n < 0 || n > 250 || n > lua_gettop(m_State) || !Room(m_State, 3))
        return;
    ZScriptCompat::PushCClosure(m_State, fn, n);
}

void ZScript::PushUserTag(void* p, int tag)
{
    if (Room(m_State, 4) && !ZScriptCompat::PushUserTag(m_State, p, tag))
        lua_pushnil(m_State);
}

void ZScript::PushCFunction(lua_CFunction fn)
{
    if (Room(m_State, 1))
        lua_pushcclosure(m_State, fn, 0);
}

void ZScript::GetTable(int index)
{
    if (!IsValidIndex(m_State, index) || lua_gettop(m_State) < 1 || !Room(m_State, 3))
        return;
    // Slides the table under the key: a stack of t, k becomes t, t, k, and the call turns it into
    // t, v. The absolute index is worked out before the push moves the top.
    lua_pushvalue(m_State, AbsoluteIndex(m_State, index));
    lua_insert(m_State, -2);
    CallOperation(m_State, OpGetTable, 2, 1);
}

void ZScript::RawGet(int index)
{
    if (lua_gettop(m_State) < 1)
        return;
    if (IsValidIndex(m_State, index) && lua_istable(m_State, index)) {
        lua_rawget(m_State, index);
    } else {
        // The key is replaced by nil, so the stack ends at the same height as after a successful
        // read.
        lua_pop(m_State, 1);
        lua_pushnil(m_State);
    }
}

void ZScript::RawGetI(int index, int n)
{
    if (!Room(m_State, 1))
        return;
    if (IsValidIndex(m_State, index) && lua_istable(m_State, index))
        lua_rawgeti(m_State, index, n);
    else
        lua_pushnil(m_State);
}

void ZScript::GetTagMethod(int tag, const char* event)
{
    if (Room(m_State, 6) && !ZScriptCompat::GetTagMethod(m_State, tag, event))
        lua_pushnil(m_State);
}

int ZScript::GetRef(int ref)
{
    if (!Room(m_State, 4))
        return 0;
    return ZScriptCompat::GetRef(m_State, ref);
}

void ZScript::SetGlobal(const char* name)
{
    if (!name || lua_gettop(m_State) < 1 || !Room(m_State, 3)) {
        // A null name still consumes the value, so the stack ends as it would after a normal
        // store.
        if (!name)
            Pop();
        return;
    }
    lua_pushstring(m_State, name);
    // Moves the name under the value, the key-then-value order that lua_settable expects.
    lua_insert(m_State, -2);
    CallOperation(m_State, OpSetGlobal, 2, 0);
}

void ZScript::SetTable(int index)
{
    if (lua_gettop(m_State) < 2 || !IsValidIndex(m_State, index) || !Room(m_State, 3))
        return;
    lua_pushvalue(m_State, AbsoluteIndex(m_State, index));
    // The stack k, v, t becomes t, k, v; the call takes all three and returns nothing, so key and
    // value are consumed.
    lua_insert(m_State, -3);
    CallOperation(m_State, OpSetTable, 3, 0);
}

void ZScript::RawSet(int index)
{
    if (lua_gettop(m_State) < 2)
        return;
    // lua_rawset raises an error on a nil key, and outside a protected call that would end the
    // process, so such a pair is simply dropped.
    if (IsValidIndex(m_State, index) && lua_istable(m_State, index) && !lua_isnil(m_State, -2))
        lua_rawset(m_State, index);
    else
        lua_pop(m_State, 2);
}

void ZScript::RawSetI(int index, int n)
{
    if (lua_gettop(m_State) < 1)
        return;
    if (IsValidIndex(m_State, index) && lua_istable(m_State, index))
        lua_rawseti(m_State, index, n);
    else
        lua_pop(m_State, 1);
}

void ZScript::SetGlobals()
{
    if (lua_gettop(m_State) < 1)
        return;
    // A value that is not a table is discarded, leaving the globals as they were. In Lua 5.1,
    // functions that already exist keep the environment they were created with.
    if (lua_istable(m_State, -1))
        lua_replace(m_State, LUA_GLOBALSINDEX);
    else
        lua_pop(m_State, 1);
}

void ZScript::SetTagMethod(int tag, const char* event)
{
    if (lua_gettop(m_State) < 1)
        return;
    if (Room(m_State, 8))
        ZScriptCompat::SetTagMethod(m_State, tag, event);
    else
        lua_pop(m_State, 1);
}

int ZScript::Ref(int lock)
{
    if (lua_gettop(m_State) < 1 || !Room(m_State, 4))
        return ZSCRIPT_NOREF;
    return ZScriptCompat::Ref(m_State, lock);
}

int ZScript::Call(int nargs, int nresults)
{
    // The function lies beneath its arguments, so 2 arguments need at least 3 values on the stack.
    if (nargs < 0 || lua_gettop(m_State) < nargs + 1 || !Room(m_State, 2))
        return ZSCRIPT_ERRRUN;
    return ProtectedCall(m_State, nargs, nresults);
}

void ZScript::RawCall(int nargs, int nresults)
{
    if (nargs < 0 || lua_gettop(m_State) < nargs + 1)
        return;
    // Inside a protected call an error can unwind to its handler. With none running, lua_call
    // would end in Panic, so the protected path is used.
    if (InProtectedCall(m_State))
        lua_call(m_State, nargs, nresults);
    else
        Call(nargs, nresults);
}

int ZScript::NewTag()
{
    if (!Room(m_State, 6))
        return ZSCRIPT_NOTAG;
    return ZScriptCompat::NewTag(m_State);
}

int ZScript::CopyTagMethods(int tagto, int tagfrom)
{
    if (!Room(m_State, 8))
        return ZSCRIPT_NOTAG;
    return ZScriptCompat::CopyTagMethods(m_State, tagto, tagfrom);
}

void ZScript::SetTag(int tag)
{
    if (lua_gettop(m_State) >= 1 && Room(m_State, 6))
        ZScriptCompat::SetTag(m_State, tag);
}

void ZScript::Error(const char* message)
{
    // lua_error does not return, so the report below is reached only when no call is running.
    if (InProtectedCall(m_State)) {
        if (message)
            lua_pushstring(m_State, message);
        else
            lua_pushnil(m_State);
        lua_error(m_State);
    }
    if (message)
        ReportError(m_State, message);
}

void ZScript::Unref(int ref)
{
    if (Room(m_State, 4))
        ZScriptCompat::Unref(m_State, ref);
}

int ZScript::Next(int index)
{
    if (lua_gettop(m_State) < 1)
        return 0;
    // An unusable table consumes the key and returns 0, which a loop sees as the normal end.
    if (!IsValidIndex(m_State, index) || !lua_istable(m_State, index) || !Room(m_State, 3)) {
        lua_pop(m_State, 1);
        return 0;
    }
    lua_pushvalue(m_State, AbsoluteIndex(m_State, index));
    lua_insert(m_State, -2);
    // Protected because lua_next raises an error for a key that is not in the table. The key is
    // replaced by the next key and its value; the caller pops the value and keeps the key for the
    // next round, starting from nil.
    CallOperation(m_State, OpNext, 2, 2);
    if (lua_isnil(m_State, -2)) {
        lua_pop(m_State, 2);
        return 0;
    }
    return 1;
}

int ZScript::GetN(int index)
{
    if (!Room(m_State, 3))
        return 0;
    return ZScriptCompat::GetN(m_State, index);
}

void ZScript::Concat(int n)
{
    if (n < 0 || n > lua_gettop(m_State) || !Room(m_State, 2))
        return;
    // Joining nothing still yields one value, as lua_concat does. With n at 1 the single value is
    // left as it is.
    if (n == 0) {
        lua_pushstring(m_State, "");
        return;
    }
    CallOperation(m_State, OpConcat, n, 1);
}

// --- the other members -----------------------------------------------------------------------------------

ZScript::Object ZScript::GetObjectA(long index)
{
    return Object(this, index);
}

void ZScript::PushObject(Object object)
{
    // Only the slot number is used, so the object must belong to this ZScript.
    PushValue(static_cast<int>(object.GetStackIndex()));
}

ZScript::Object ZScript::GetGlobal(const char* name)
{
    if (Room(m_State, 3)) {
        lua_pushstring(m_State, name ? name : "");
        // Goes through a protected operation because a global without a value may run a
        // "getglobal" tag method.
        CallOperation(m_State, OpGetGlobal, 1, 1);
    }
    return Object(this, lua_gettop(m_State));
}

ZScript::Object ZScript::GetGlobals()
{
    // Pushes the live table, not a copy, so changes made through the Object are seen by scripts.
    if (Room(m_State, 1))
        lua_pushvalue(m_State, LUA_GLOBALSINDEX);
    return Object(this, lua_gettop(m_State));
}

ZScript::Object ZScript::NewTable()
{
    if (Room(m_State, 1))
        lua_newtable(m_State);
    return Object(this, lua_gettop(m_State));
}

void ZScript::PushBool(bool b)
{
    if (b)
        PushNumber(1);
    else
        PushNil();
}

void ZScript::Pop()
{
    Pop(1);
}

void ZScript::Pop(long n)
{
    const int top = lua_gettop(m_State);
    if (n <= 0)
        return;
    // Popping more than there is empties the stack: 5 from 3 gives 0. The comparison is made on
    // the long, so a huge n is never narrowed to int.
    lua_settop(m_State, n >= top ? 0 : top - static_cast<int>(n));
}

void ZScript::PushUserData(void* p)
{
    if (Room(m_State, 1))
        lua_pushlightuserdata(m_State, p);
}

void ZScript::PushReturnValue(void* p)
{
    if (Room(m_State, 1))
        lua_pushlightuserdata(m_State, p);
}

long ZScript::CloneTag(long tag)
{
    // The fresh tag must exist first, since the methods are copied onto it.
    const int clone = NewTag();
    if (clone == ZSCRIPT_NOTAG)
        return ZSCRIPT_NOTAG;
    return CopyTagMethods(clone, static_cast<int>(tag));
}

const char* ZScript::Name(long index) const
{
    return TypeName(TypeCode(m_State, static_cast<int>(index)));
}

bool ZScript::IsFunction(long index) const
{
    return TypeCode(m_State, static_cast<int>(index)) == ZSCRIPT_TFUNCTION;
}

bool ZScript::IsTable(long index) const
{
    return TypeCode(m_State, static_cast<int>(index)) == ZSCRIPT_TTABLE;
}

bool ZScript::IsUserData(long index) const
{
    return TypeCode(m_State, static_cast<int>(index)) == ZSCRIPT_TUSERDATA;
}

bool ZScript::IsNil(long index) const
{
    return TypeCode(m_State, static_cast<int>(index)) == ZSCRIPT_TNIL;
}

bool ZScript::IsNull(long index) const
{
    return TypeCode(m_State, static_cast<int>(index)) == ZSCRIPT_TNONE;
}

bool ZScript::IsString(long index) const
{
    return ZScriptCompat::IsString(m_State, static_cast<int>(index));
}

void ZScript::SetInstructionBudget(uint64_t instructions)
{
    ZScriptCompat::SetInstructionBudget(m_State, instructions);
}

const char* ZScript::GetLastError() const
{
    return LastError(m_State);
}

// --- ZScript::Object -------------------------------------------------------------------------------------

ZScript::Object::Object()
    : m_Owner(nullptr)
    , m_Index(0)
{}

ZScript::Object::Object(ZScript* owner, long index)
    : m_Owner(owner)
    , m_Index(static_cast<int32_t>(index))
{
    // A relative index is resolved at once, because later pushes would make it name another slot:
    // with 4 values, -1 is stored as 4. Pseudo-indexes do not depend on the top and are kept as
    // given.
    if (m_Owner && m_Owner->m_State && index < 0 && index > LUA_REGISTRYINDEX)
        m_Index = AbsoluteIndex(m_Owner->m_State, static_cast<int>(index));
}

lua_State* ZScript::Object::GetState() const
{
    // Null for a default-constructed Object; the accessors test for it and return a neutral value.
    return m_Owner ? m_Owner->m_State : nullptr;
}

int ZScript::Object::GetType() const
{
    lua_State* L = GetState();
    return L ? TypeCode(L, m_Index) : ZSCRIPT_TNONE;
}

bool ZScript::Object::IsNil() const
{
    return GetType() == ZSCRIPT_TNIL;
}

bool ZScript::Object::IsTable() const
{
    return GetType() == ZSCRIPT_TTABLE;
}

bool ZScript::Object::IsUserData() const
{
    return GetType() == ZSCRIPT_TUSERDATA;
}

bool ZScript::Object::IsFunction() const
{
    return GetType() == ZSCRIPT_TFUNCTION;
}

bool ZScript::Object::IsNull() const
{
    return GetType() == ZSCRIPT_TNONE;
}

bool ZScript::Object::IsString() const
{
    lua_State* L = GetState();
    return L && ZScriptCompat::IsString(L, m_Index);
}

bool ZScript::Object::IsNumber() const
{
    lua_State* L = GetState();
    return L && ZScriptCompat::IsNumber(L, m_Index);
}

bool ZScript::Object::IsCFunction() const
{
    lua_State* L = GetState();
    return L && IsValidIndex(L, m_Index) && lua_iscfunction(L, m_Index);
}

float ZScript::Object::GetNumber() const
{
    lua_State* L = GetState();
    return L ? static_cast<float>(ToNumber(L, m_Index)) : 0.0f;
}

long ZScript::Object::GetInteger() const
{
    lua_State* L = GetState();
    // Converts from the double, not through GetNumber, so whole numbers beyond float precision
    // survive.
    return L ? TruncateToInt32(ToNumber(L, m_Index)) : 0;
}

const char* ZScript::Object::GetString() const
{
    lua_State* L = GetState();
    // Since a number is rewritten in its slot, calling this on a key during a Next loop would
    // upset the iteration.
    return L ? ZScriptCompat::ToString(L, m_Index, nullptr) : nullptr;
}

size_t ZScript::Object::StrLen() const
{
    lua_State* L = GetState();
    size_t length = 0;
    if (L)
        ZScriptCompat::ToString(L, m_Index, &length);
    // Measuring also turns a number into text in its slot. The length stays 0 when there is no
    // text.
    return length;
}

lua_CFunction ZScript::Object::GetCFunction() const
{
    lua_State* L = GetState();
    return L ? ToCFunction(L, m_Index) : nullptr;
}

void* ZScript::Object::GetUserData() const
{
    lua_State* L = GetState();
    return L ? ToUserData(L, m_Index) : nullptr;
}

const void* ZScript::Object::GetPointer() const
{
    lua_State* L = GetState();
    if (!L || !IsValidIndex(L, m_Index))
        return nullptr;
    const int type = lua_type(L, m_Index);
    // lua_topointer would also answer for user data; those are left to GetUserData.
    return (type == LUA_TTABLE || type == LUA_TFUNCTION) ? lua_topointer(L, m_Index) : nullptr;
}

int ZScript::Object::Tag() const
{
    lua_State* L = GetState();
    return L ? ZScriptCompat::Tag(L, m_Index) : ZSCRIPT_NOTAG;
}

const char* ZScript::Object::Name() const
{
    lua_State* L = GetState();
    if (!L || m_Index <= 0)
        return nullptr;
    // An object at slot 3 reads slot 4. Pseudo-indexes and 0 are rejected above because they have
    // no slot above them.
    return ZScriptCompat::ToString(L, m_Index + 1, nullptr);
}

ZScript::Object ZScript::Object::GetByName(const char* key) const
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, 2))
        return Object(m_Owner, L ? lua_gettop(L) : 0);
    if (key && IsValidIndex(L, m_Index) && lua_istable(L, m_Index)) {
        lua_pushstring(L, key);
        // The stored index is absolute, so it still names the table after the key has been pushed.
        lua_rawget(L, m_Index);
    } else {
        lua_pushnil(L);
    }
    return Object(m_Owner, lua_gettop(L));
}

ZScript::Object ZScript::Object::GetByIndex(long i) const
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, 2))
        return Object(m_Owner, L ? lua_gettop(L) : 0);
    // Lua lists start at 1, and an absent element reads as nil, so one value is pushed in every
    // case here.
    if (IsValidIndex(L, m_Index) && lua_istable(L, m_Index))
        lua_rawgeti(L, m_Index, static_cast<int>(i));
    else
        lua_pushnil(L);
    return Object(m_Owner, lua_gettop(L));
}

ZScript::Object ZScript::Object::CreateTable(const char* key) const
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, 4))
        return Object(m_Owner, L ? lua_gettop(L) : 0);
    lua_newtable(L);
    // SetField consumes this second reference and leaves the first for the returned Object. If
    // this object is not a table, the new table is still returned but is stored nowhere.
    lua_pushvalue(L, -1);
    SetField(key);
    return Object(m_Owner, lua_gettop(L));
}

void ZScript::Object::SetNumber(const char* key, double value) const
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, 4))
        return;
    lua_pushnumber(L, value);
    SetField(key);
}

void ZScript::Object::SetString(const char* key, const char* value) const
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, 4))
        return;
    // A null value pushes nil, and assigning nil removes a plain field, unlike ConfigSetString.
    lua_pushstring(L, value);
    SetField(key);
}

void ZScript::Object::SetUserData(const char* key, void* value) const
{
    lua_State* L = GetState();
    if (!L || !lua_checkstack(L, 4))
        return;
    lua_pushlightuserdata(L, value);
    SetField(key);
}

void ZScript::Object::SetField(const char* key) const
{
    lua_State* L = GetState();
    if (!key || !IsValidIndex(L, m_Index) || !lua_istable(L, m_Index)) {
        // The value is removed even when it cannot be stored, so callers need no cleanup of their
        // own.
        lua_pop(L, 1);
        return;
    }
    // Builds the order OpSetTable needs from a value already on top: v becomes v, t, k, v, and
    // removing the lowest leaves t, k, v.
    lua_pushvalue(L, m_Index);
    lua_pushstring(L, key);
    lua_pushvalue(L, -3);
    lua_remove(L, -4);
    CallOperation(L, OpSetTable, 3, 0);
}
