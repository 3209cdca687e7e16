#pragma once
// Internal to the script binding: the layer that gives the engine's Lua 5.1 state the behaviour of the
// Lua 4.0 interface that ZScript offers. Not exported; only the ZScript*.cpp files include it.
//
// What it keeps in the state's registry (under the addresses of private statics, so no name can clash):
// the binding's context (protected-call depth, last error), the tag records and the interned tagged user
// data, the references, and the set of library tables that SaveText leaves out.
//
// Error discipline: Lua 5.1 raises errors with longjmp. Every function here that may raise keeps no C++
// object with a destructor alive at the point where it raises. A ZScript member that may raise runs
// directly when a protected call of the binding is active (the error then unwinds to that call, as in
// Lua 4.0) and through lua_pcall otherwise, so an error outside any call is logged instead of ending
// the process.
extern "C" {
#include <lua.h>
}

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZScriptCompat {
// Lua 4.0 type codes.
constexpr int TypeNone = -1;
constexpr int TypeUserData = 0;
constexpr int TypeNil = 1;
constexpr int TypeNumber = 2;
constexpr int TypeString = 3;
constexpr int TypeTable = 4;
constexpr int TypeFunction = 5;

// Lua 4.0 result codes of running a chunk or calling a function.
constexpr int ResultOk = 0;
constexpr int ResultRunError = 1;
constexpr int ResultFileError = 2;
constexpr int ResultSyntaxError = 3;
constexpr int ResultMemoryError = 4;
constexpr int ResultHandlerError = 5;

// Lua 4.0 tags: one per type (0 to 5, the type codes), user tags from FirstUserTag up.
constexpr int AnyTag = -1;
constexpr int NoTag = -2;
constexpr int FirstUserTag = 6;

// Deepest table nesting that SaveText writes (what its indentation buffer held).
constexpr int MaxSaveDepth = 126;

// --- context -----------------------------------------------------------------------------------------
// Sets up the registry entries of the binding (idempotent); called when a ZScript opens or wraps a state.
void Prepare(lua_State* L);
// True while a protected call of the binding runs on this state.
bool InProtectedCall(lua_State* L);
// Runs lua_pcall with the binding's message handler; the function and its arguments are on the stack as
// for lua_pcall. Returns the Lua 4.0 code; on failure the stack loses the function and the arguments and
// the error has been reported (see ReportError). nresults may be LUA_MULTRET.
int ProtectedCall(lua_State* L, int nargs, int nresults);
// Instructions that one outermost protected call may run before it is stopped with an error (a script that
// never ends must not hang the engine). Generous: about ten seconds of script.
constexpr uint64_t DefaultInstructionBudget = 2000000000ull;
void SetInstructionBudget(lua_State* L, uint64_t budget);
// Reports a script error: Lua's error message function (the global _ERRORMESSAGE, which by default hands
// "error: <message>" to _ALERT, standard error) and the engine's error log; the text is kept as the last
// error.
void ReportError(lua_State* L, const char* message);
// Notes where a script's error() call stands ("chunk:line: ") and the message it raises: when that message
// is reported, the engine's log and the last error carry the place in front, while Lua's error message
// function gets the message alone, as Lua 4.0's did.
void NoteErrorPlace(lua_State* L, const char* where, const char* message);
// The text of the last reported error ("" when none); valid until the next report.
const char* LastError(lua_State* L);
// Raises a Lua error with message when a protected call is active; otherwise reports it and returns.
void RaiseOrReport(lua_State* L, const char* message);
// Calls op on the nargs values on top, replacing them by its nresults results: directly inside a
// protected call (an error unwinds to it), else protected, when a failure is reported and leaves nresults
// nils. False when it failed.
bool CallOperation(lua_State* L, lua_CFunction op, int nargs, int nresults);
// Translates a Lua 5.1 status into the Lua 4.0 code.
int TranslateStatus(int status);

// --- values ------------------------------------------------------------------------------------------
// Absolute form of an acceptable stack index (pseudo-indices unchanged).
int AbsoluteIndex(lua_State* L, int index);
// True when index names a value on the stack or a pseudo-index.
bool IsValidIndex(lua_State* L, int index);
// Lua 4.0 type code of a value: true reads as a number, false as nil, every user datum as a user datum.
int TypeCode(lua_State* L, int index);
// Lua 4.0 name of a type code ("no value" for TypeNone).
const char* TypeName(int typeCode);
// Lua 4.0 number test: numbers, true, and strings holding a decimal number (no hexadecimal, inf or nan).
bool IsNumber(lua_State* L, int index);
// Lua 4.0 string test: strings and everything IsNumber accepts.
bool IsString(lua_State* L, int index);
// The value as a number (0 when it is none).
double ToNumber(lua_State* L, int index);
// The value as text. A number (or true) is converted in its stack slot to its "%.16g" text, as Lua 4.0
// did, so the text stays valid while the slot holds it. Null for other types. length may be null.
const char* ToString(lua_State* L, int index, size_t* length);
// "%.16g" text of a number, locale independent (as printf gives it in the C locale). Returns the length.
constexpr size_t NumberTextSize = 32;
size_t FormatNumber(double value, char (&text)[NumberTextSize]);
// The pointer of a user datum (light, or a tagged box), null otherwise.
void* ToUserData(lua_State* L, int index);
// A C function, seeing through the trampoline of C closures with upvalues.
lua_CFunction ToCFunction(lua_State* L, int index);
// Truncation toward zero to 32 bits; NaN, infinities and values out of range give INT32_MIN.
int32_t TruncateToInt32(double value);
// Lua 4.0 getn: the number field "n" when present, else the largest positive numeric key with a value.
int GetN(lua_State* L, int index);
// Pushes a C function with n upvalues taken from the stack; when called, the upvalues follow the actual
// arguments on its stack, as Lua 4.0 passed them.
void PushCClosure(lua_State* L, lua_CFunction fn, int n);

// --- tags --------------------------------------------------------------------------------------------
// The helpers below raise (or report, outside a protected call; see RaiseOrReport) Lua 4.0's messages for
// an invalid tag or event, and then return false or NoTag.
int Tag(lua_State* L, int index);
int NewTag(lua_State* L);
// Pops the function (or nil) on top and makes it the tag method of (tag, event).
bool SetTagMethod(lua_State* L, int tag, const char* event);
// Pushes the tag method of (tag, event), nil when none; nothing is pushed on failure.
bool GetTagMethod(lua_State* L, int tag, const char* event);
// Copies every tag method of tagfrom into tagto; returns tagto.
int CopyTagMethods(lua_State* L, int tagto, int tagfrom);
// Gives the table or user datum on top the tag (tables keep their identity; a user datum is replaced by
// the user datum of the same pointer with that tag).
bool SetTag(lua_State* L, int tag);
// Pushes p as a user datum of tag: 0 a light user datum, AnyTag the existing datum of p of any tag (else
// a light one), a user tag the interned datum of (p, tag).
bool PushUserTag(lua_State* L, void* p, int tag);

// --- references --------------------------------------------------------------------------------------
int Ref(lua_State* L, int lock);
int GetRef(lua_State* L, int ref);
void Unref(lua_State* L, int ref);

// --- chunks ------------------------------------------------------------------------------------------
// Loads a text chunk as a function on the stack, after the source pass below. A precompiled chunk is
// refused. Returns a Lua 5.1 status; on failure the message is pushed instead.
int LoadChunk(lua_State* L, const char* buffer, size_t size, const char* chunkName);
// The source pass: accepts the Lua 4.0 table constructor with an explicit list/record separator (", ;"
// and "{ ;") by blanking the separator 5.1 rejects. Returns true and fills out when it changed anything.
bool PassSource(const char* buffer, size_t size, std::string& out);

// --- library -----------------------------------------------------------------------------------------
// Opens base, string and math, removes what reaches files or loads code from outside, and adds the
// Lua 4.0 global names. Returns a Lua 5.1 status.
int OpenLibraries(lua_State* L);

// --- saving ------------------------------------------------------------------------------------------
// Writes every global variable as Lua text (the engine's table writer).
void WriteGlobals(lua_State* L, std::string& out);
// Marks the table on top as one SaveText leaves out (a library table); pops it.
void MarkUnsaved(lua_State* L);
bool IsUnsaved(lua_State* L, int index);
} // namespace ZScriptCompat
