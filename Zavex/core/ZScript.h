#pragma once
// ZScript: the engine's Lua state and its Lua 4.0 interface. The engine and its scripts are written against
// Lua 4.0; the state is Lua 5.1, and this binding keeps the 4.0 behaviour they rely on:
// - type codes and result codes are Lua 4.0's (ZSCRIPT_T*, ZSCRIPT_ERR*); a run-time error is 1, and 2
//   only ever means that DoFile found no file;
// - no booleans: true reads as the number 1 (and as the text "1"), false as nil; PushBool pushes 1 or nil;
//   inside scripts "not" gives 1 or nil, as in 4.0;
// - engine objects reach scripts as light user data (PushReturnValue): one equal value per pointer, and a
//   null pointer stays a user datum;
// - numbers read as text are written with "%.16g";
// - tags and tag methods (NewTag, SetTag, SetTagMethod...) are carried by metatables: a user tag has one
//   metatable shared by its tables and by its tagged user data; "gettable"/"index" become __index,
//   "settable" __newindex, "function" __call, arithmetic, "lt" and "concat" the metamethods (called with
//   the event name as third argument, as 4.0 did); the nil tag's "getglobal"/"setglobal" apply to globals
//   that have no value. On tables, "gettable" and "settable" run only for absent keys, and methods of the
//   table tag (4) are kept but have no effect: Lua 5.1 has no hook for those;
// - chunks are text (a precompiled chunk is refused) and pass a token-level step that accepts Lua 4.0's
//   table constructor "{ list, ; record }", which SaveText writes, "%name" upvalues and "for k, v in t";
// - scripts see Lua 4.0's global library names (tinsert, getn, strsub, format, sin in degrees, random on
//   the engine's generator...); only the base, string and math libraries are opened, without the
//   functions that read files or load code from outside;
// - every chunk and every Call runs protected: an error goes to Lua's error message function
//   (_ERRORMESSAGE, which hands "error: <message>" to _ALERT, standard error) and to the engine's error
//   log, the call returns its code and the engine goes on. A script's error() message reaches
//   _ERRORMESSAGE as it stands; the log puts the chunk and line of the call in front. Members that can
//   raise an error (tag methods, comparisons, concatenation, Error) raise it into the running call when
//   one is active, and are otherwise run protected and logged.
// Known limits of Lua 5.1 against 4.0: a multiple assignment takes at most 197 variables (4.0 took 254);
// a function takes at most about 250 arguments; the concatenation operator and format's "%s" write numbers
// with "%.14g"; comparisons inside scripts still give true and false (the engine reads them as 1 and nil);
// names such as "true" or "in" are not accepted; the "lt" tag method does not run when one operand is a
// number, and "getglobal"/"setglobal" tag methods of user tags do not run (Lua 5.1 compares values of
// different types without a metamethod and has no hook on globals that hold a value). "%name" upvalues
// read the local's current value where 4.0 read the value it had when the closure was made.
//
// Main thread only. An Object does not own its stack slot: members that return an Object for a value they
// pushed leave it on the stack, and the caller pops it or restores the top.
extern "C" {
#include <lua.h>
}

#include "ZExport.h"
#include "core/ZTPath.h"

#include <cstddef>
#include <cstdint>

class ZFile;

// Lua 4.0 type codes.
enum : int
{
    ZSCRIPT_TNONE = -1,
    ZSCRIPT_TUSERDATA = 0,
    ZSCRIPT_TNIL = 1,
    ZSCRIPT_TNUMBER = 2,
    ZSCRIPT_TSTRING = 3,
    ZSCRIPT_TTABLE = 4,
    ZSCRIPT_TFUNCTION = 5,
};

// Lua 4.0 result codes of DoFile, DoBuffer, DoString and Call.
enum : int
{
    ZSCRIPT_OK = 0,
    ZSCRIPT_ERRRUN = 1,
    ZSCRIPT_ERRFILE = 2,
    ZSCRIPT_ERRSYNTAX = 3,
    ZSCRIPT_ERRMEM = 4,
    ZSCRIPT_ERRERR = 5,
};

// Lua 4.0 tags and references.
enum : int
{
    ZSCRIPT_ANYTAG = -1,
    ZSCRIPT_NOTAG = -2,
    ZSCRIPT_NOREF = -2,
    ZSCRIPT_REFNIL = -1,
};

class ZAVEX_API ZScript
{
public:
    // A handle to one value on the owner's stack, by absolute index.
    class ZAVEX_API Object
    {
    public:
        Object();
        Object(ZScript* owner, long index); // a relative (negative) index is made absolute

        lua_State* GetState() const;
        ZScript* GetParent() const { return m_Owner; }
        long GetStackIndex() const { return m_Index; }

        int GetType() const; // Lua 4.0 type code
        bool IsNil() const;
        bool IsTable() const;
        bool IsUserData() const;
        bool IsFunction() const;
        bool IsNull() const;   // no value at the index
        bool IsString() const; // strings and numbers
        bool IsNumber() const; // numbers, true, and strings holding a decimal number
        bool IsCFunction() const;

        float GetNumber() const;
        long GetInteger() const; // truncated toward zero; NaN and values beyond 32 bits give INT32_MIN
        // The value as text, owned by Lua: a number is turned into its "%.16g" text in its stack slot, so
        // the text stays valid while the slot holds it. Null for other types.
        const char* GetString() const;
        size_t StrLen() const;
        lua_CFunction GetCFunction() const;
        void* GetUserData() const;      // the pointer of a user datum, null otherwise
        const void* GetPointer() const; // identity of a table or function, null otherwise
        int Tag() const;
        // The string value one slot above this object's index.
        const char* Name() const;

        // Pushes the field key (or element i) of this table, read without tag methods (nil when this is not
        // a table); returns an Object for it.
        Object GetByName(const char* key) const;
        Object GetByIndex(long i) const;
        // Creates a table, stores it as field key of this table (with tag methods) and returns an Object for
        // it; the new table stays on the stack.
        Object CreateTable(const char* key) const;
        // Set field key of this table (with tag methods). SetUserData stores a light user datum (tag 0).
        void SetNumber(const char* key, double value) const;
        void SetString(const char* key, const char* value) const;
        void SetUserData(const char* key, void* value) const;

    private:
        void SetField(const char* key) const; // pops the value on top into field key

        ZScript* m_Owner;
        int32_t m_Index;
    };

    // The engine's script object: set by every ZScript that opens a state; cleared when it is destroyed.
    static ZScript* Script;

    // Opens a new state (with the base, string and math libraries and the Lua 4.0 names when
    // openLibraries), registers the engine's script functions and runs "Data/Scripts/init.zls" from the
    // root folder.
    ZScript();
    explicit ZScript(bool openLibraries);
    // Wraps an existing state without owning it; runs nothing.
    explicit ZScript(lua_State* state);
    ~ZScript(); // closes the state when it owns it
    ZScript(const ZScript&) = delete;
    ZScript& operator=(const ZScript&) = delete;

    lua_State* GetState() const { return m_State; }

    // Runs a file found through the file system in the search paths of kind (0: all paths). Returns 0, 2
    // when the file does not open, or the code of running it (the stack is left as it was).
    long DoFile(const char* name, ZTFILESYSPATH kind);

    // Configuration store: field key of the global table `table`, read and written without tag methods.
    // A global that is not a table counts as missing: getters return the default, setters replace it with
    // a new table.
    float ConfigGetReal(const char* table, const char* key, double defaultValue);
    long ConfigGetInteger(const char* table, const char* key, long defaultValue);
    // Text owned by Lua; a number field is read as its "%.16g" text. Valid while the state lives.
    const char* ConfigGetString(const char* table, const char* key, const char* defaultValue);
    void ConfigSetInteger(const char* table, const char* key, long value);
    void ConfigSetReal(const char* table, const char* key, double value);
    void ConfigSetString(const char* table, const char* key, const char* value);

    // Writes every global variable as Lua text into file (opened for writing under its own name); true
    // when the file was written.
    bool SaveText(ZFile* file);

    // Registers the engine's script functions.
    void RegisterZavexFunctions();
    // Stores f as the global name.
    void Register(const char* name, lua_CFunction f);

    // The Lua 4.0 stack interface (lua_gettop, lua_settop...).
    int GetTop() const;
    void SetTop(int index);
    void PushValue(int index);
    void Remove(int index);
    void Insert(int index);
    int StackSpace() const;
    int Equal(int index1, int index2) const; // raw equality, as Lua 4.0 compared
    int LessThan(int index1, int index2);
    void PushNil();
    void PushNumber(double n);
    void PushLString(const char* s, size_t length);
    void PushString(const char* s);
    void PushCClosure(lua_CFunction fn, int n); // the n upvalues follow the arguments when fn is called
    void PushUserTag(void* p, int tag);
    void PushCFunction(lua_CFunction fn);
    void GetTable(int index);
    void RawGet(int index);
    void RawGetI(int index, int n);
    void GetTagMethod(int tag, const char* event);
    int GetRef(int ref);
    void SetGlobal(const char* name);
    void SetTable(int index);
    void RawSet(int index);
    void RawSetI(int index, int n);
    void SetGlobals();
    void SetTagMethod(int tag, const char* event);
    int Ref(int lock);
    int Call(int nargs, int nresults);
    void RawCall(int nargs, int nresults); // unprotected inside a call; protected when none is running
    // Run a chunk protected; its results stay on the stack, as Lua 4.0 left them.
    int DoString(const char* text);
    int DoBuffer(const char* buffer, size_t size, const char* name);
    int NewTag();
    int CopyTagMethods(int tagto, int tagfrom);
    void SetTag(int tag);
    void Error(const char* message); // unwinds the running call; logged when none is running
    void Unref(int ref);
    int Next(int index);
    int GetN(int index);
    void Concat(int n);

    Object GetObjectA(long index);
    void PushObject(Object object);
    Object GetGlobal(const char* name);
    Object GetGlobals();
    Object NewTable();
    void PushBool(bool b);
    void Pop();
    void Pop(long n);
    void PushUserData(void* p);    // a light user datum
    void PushReturnValue(void* p); // an engine object: the same value for the same pointer, null included
    long CloneTag(long tag);
    const char* Name(long index) const; // Lua 4.0 type name of the value
    bool IsFunction(long index) const;
    bool IsTable(long index) const;
    bool IsUserData(long index) const;
    bool IsNil(long index) const;
    bool IsNull(long index) const;
    bool IsString(long index) const;

    // The message of the last script error reported on this state ("" when none).
    const char* GetLastError() const;
    // Instructions one outermost chunk or Call may run before it is stopped with an error; by default
    // generous (about ten seconds), so a script that never ends cannot hang the engine.
    void SetInstructionBudget(uint64_t instructions);

private:
    lua_State* m_State;
    int32_t m_OwnsState;
};
