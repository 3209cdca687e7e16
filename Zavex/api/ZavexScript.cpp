// The Script family of the flat API: the engine's script state (ZScript::Script). Without a state the
// functions do nothing: files do not run (2) and objects are empty.
#include "api/ZavexAPI.h"

#include "core/ZScript.h"

#include <new>

long ZavexScriptInit()
{
    delete ZScript::Script;
    // The constructor makes itself the engine's script object and runs "Data/Scripts/init.zls".
    ZScript* script = new (std::nothrow) ZScript(true);
    if (script)
        script->DoFile("Data/Scripts/addpath.zls", ZFSP_ROOT);
    return 0;
}

long ZavexScriptUninitialize()
{
    delete ZScript::Script;
    ZScript::Script = nullptr;
    return 0;
}

void ZavexScriptRegister(const char* name, lua_CFunction function)
{
    if (ZScript::Script && name && function)
        ZScript::Script->Register(name, function);
}

long ZavexScriptProcessFile(char* file, ZTFILESYSPATH kind)
{
    if (!ZScript::Script || !file)
        return ZSCRIPT_ERRFILE;
    return ZScript::Script->DoFile(file, kind);
}

ZScript::Object ZavexScriptGetObject(long index)
{
    return ZScript::Script ? ZScript::Script->GetObjectA(index) : ZScript::Object();
}

ZScript::Object ZavexScriptGetGlobal(const char* name)
{
    if (!ZScript::Script || !name)
        return ZScript::Object();
    return ZScript::Script->GetGlobal(name);
}

long ZavexScriptPushUserData(void* data)
{
    if (ZScript::Script)
        ZScript::Script->PushReturnValue(data);
    return 0;
}

long ZavexScriptPop()
{
    if (ZScript::Script)
        ZScript::Script->Pop();
    return 0;
}
