// The engine's script functions, registered in every state the engine opens. Through them the start-up
// scripts declare the search folders and object files create their objects, set their properties and fill
// their collections.
//
// Arguments are read by position; numbers become integers by truncation toward zero. Engine objects travel
// as light user data whose value is the object pointer. Arguments of the wrong types make a function do
// nothing (and return a null user datum where it returns a value); no Lua error is ever raised. An object
// argument must be a non-null light user datum: a null one (what a failed Z_CreateInstance returns) or any
// other kind of user datum is ignored.
#include "core/ZScript.h"

#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZObject.h"
#include "core/ZObjectLoadScope.h"

extern "C" {
#include <lua.h>
}

#include <cstdint>

namespace {
ZScript::Object Argument(long index)
{
    return ZScript::Script ? ZScript::Script->GetObjectA(index) : ZScript::Object();
}

// The engine object at argument index, or null.
ZObject* ObjectArgument(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
        return nullptr;
    return static_cast<ZObject*>(lua_touserdata(L, index));
}

// The script functions work on the engine's script object; another state gets the null results.
bool IsEngineState(lua_State* L)
{
    return ZScript::Script && ZScript::Script->GetState() == L;
}

int PushObject(lua_State* L, ZObject* object)
{
    if (IsEngineState(L)) {
        if (ZScript::Script)
            ZScript::Script->PushReturnValue(object);
    } else
        lua_pushlightuserdata(L, object);
    return 1;
}

ZTCLSID ClassArgument(const ZScript::Object& argument)
{
    return static_cast<ZTCLSID>(static_cast<int32_t>(argument.GetInteger()));
}

// A search path text that stays below the root folder: not absolute, no drive, no ".." component.
bool IsBelowRoot(const char* path)
{
    if (path[0] == '/' || path[0] == '\\')
        return false;
    const char* component = path;
    for (const char* p = path;; ++p) {
        if (*p == ':')
            return false;
        if (*p == 0 || *p == '/' || *p == '\\') {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == 0)
                return true;
            component = p + 1;
        }
    }
}

// Z_CreateInstance(classId, name [, param [, isDescription [, descriptionName]]]) -> object
int L_CreateInstance(lua_State* L)
{
    ZObject* object = nullptr;
    if (!IsEngineState(L))
        return PushObject(L, nullptr);
    const ZScript::Object classArgument = Argument(1);
    const ZScript::Object nameArgument = Argument(2);
    if (nameArgument.IsString() && classArgument.IsNumber()) {
        const ZTCLSID classId = ClassArgument(classArgument);
        const ZScript::Object paramArgument = Argument(3);
        const unsigned long param =
            paramArgument.IsNumber() ? static_cast<uint32_t>(static_cast<int32_t>(paramArgument.GetInteger())) : 0;
        ZClassFarm& farm = ZClassFarm::GetInstance();
        object = farm.ForbidenCreateObject(classId, param);
        // An object file's loader gives back what the file makes and does not hand over.
        ZObjectLoadScope::NoteCreated(object);
        if (object) {
            object->SetName(nameArgument.GetString());
            const ZScript::Object descriptionFlag = Argument(4);
            const bool isDescription = descriptionFlag.IsNumber() && descriptionFlag.GetInteger() != 0;
            const ZScript::Object descriptionArgument = Argument(5);
            const char* descriptionName = descriptionArgument.IsString() ? descriptionArgument.GetString() : nullptr;
            if (isDescription) {
                // The manager keeps the creation reference.
                object->SetIsDescription(1);
                farm.ForbidenAddObject(object);
                if (descriptionName) {
                    if (ZObject* description = farm.GetObjectA(classId, descriptionName)) {
                        object->SetDescription(description);
                        description->Release();
                    }
                }
            } else if (descriptionName) {
                object->SetIsDescription(0);
                // The object keeps the lookup's reference for as long as it lives (its manager may let the
                // description go first). A file that names its own object as description finds nothing here
                // while it loads, and the object stays its own description.
                if (ZObject* description = farm.GetObjectA(classId, descriptionName))
                    object->AdoptDescription(description);
            }
        }
    }
    return PushObject(L, object);
}

// Z_GetObject(classId, name) -> object (found or loaded, with one reference for the script)
int L_GetObject(lua_State* L)
{
    ZObject* object = nullptr;
    if (!IsEngineState(L))
        return PushObject(L, nullptr);
    const ZScript::Object classArgument = Argument(1);
    const ZScript::Object nameArgument = Argument(2);
    if (nameArgument.IsString() && classArgument.IsNumber())
        object = ZClassFarm::GetInstance().GetObjectA(ClassArgument(classArgument), nameArgument.GetString());
    return PushObject(L, object);
}

// Z_InsertObject(object, propertyName, type, objectName) -> object
int L_InsertObject(lua_State* L)
{
    ZObject* object = IsEngineState(L) ? ObjectArgument(L, 1) : nullptr;
    if (!object)
        return PushObject(L, nullptr);
    const ZScript::Object propertyArgument = Argument(2);
    const ZScript::Object nameArgument = Argument(4);
    if (!nameArgument.IsString() || !propertyArgument.IsString())
        return PushObject(L, nullptr);
    const char* propertyName = propertyArgument.GetString();
    object->CreateProperty(propertyName, ClassArgument(Argument(3)));
    object->InsertObject(propertyName, nameArgument.GetString(), nullptr);
    return PushObject(L, object);
}

// Z_SetProperty(object, propertyName, type, valueText)
int L_SetProperty(lua_State* L)
{
    ZObject* object = IsEngineState(L) ? ObjectArgument(L, 1) : nullptr;
    if (!object)
        return 0;
    const ZScript::Object propertyArgument = Argument(2);
    const ZScript::Object valueArgument = Argument(4);
    if (!valueArgument.IsString() || !propertyArgument.IsString())
        return 0;
    const char* propertyName = propertyArgument.GetString();
    object->CreateProperty(propertyName, ClassArgument(Argument(3)));
    object->SetProperty(propertyName, valueArgument.GetString());
    return 0;
}

// Z_AddPath(path, kind): a search folder or archive below the root folder.
int L_AddPath(lua_State* L)
{
    if (!IsEngineState(L))
        return 0;
    const ZScript::Object pathArgument = Argument(1);
    const ZScript::Object kindArgument = Argument(2);
    if (!pathArgument.IsString() || !kindArgument.IsNumber())
        return 0;
    const char* path = pathArgument.GetString();
    if (!IsBelowRoot(path)) {
        ZLog::ReportError("Refused search path outside the root folder: %.300s", path);
        return 0;
    }
    const auto kind = static_cast<ZTFILESYSPATH>(static_cast<int32_t>(kindArgument.GetInteger()));
    ZFileSystem::GetInstance().AddPath(ZFileSystem::Root(), path, kind);
    return 0;
}

// Z_DisableUnit(x): changes nothing.
int L_DisableUnit(lua_State*)
{
    if (ZScript::Script)
        (void)Argument(1).IsNumber();
    return 0;
}

struct ScriptFunction
{
    const char* Name;
    lua_CFunction Function;
};

// In registration order.
const ScriptFunction ZavexFunctions[] = {
    {"Z_CreateInstance", L_CreateInstance}, {"Z_GetObject", L_GetObject}, {"Z_InsertObject", L_InsertObject},
    {"Z_SetProperty", L_SetProperty},       {"Z_AddPath", L_AddPath},     {"Z_DisableUnit", L_DisableUnit},
};
} // namespace

void ZScript::RegisterZavexFunctions()
{
    for (const ScriptFunction& function : ZavexFunctions)
        Register(function.Name, function.Function);
}
