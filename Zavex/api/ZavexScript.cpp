// The Script family of the flat API: the engine's script state (ZScript::Script). Without a state the
// functions do nothing: files do not run (2) and objects are empty.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "core/ZScript.h"

#include <new>

long ZavexScriptInit()
try {
    delete ZScript::Script;
    // The constructor makes itself the engine's script object and runs "Data/Scripts/init.zls".
    ZScript* script = new (std::nothrow) ZScript(true);
    if (script)
        script->DoFile("Data/Scripts/addpath.zls", ZFSP_ROOT);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexScriptUninitialize()
try {
    delete ZScript::Script;
    ZScript::Script = nullptr;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

void ZavexScriptRegister(const char* name, lua_CFunction function)
try {
    if (ZScript::Script && name && function)
        ZScript::Script->Register(name, function);
} catch (...) {
    ZApiFailure(__func__);
}

long ZavexScriptProcessFile(char* file, ZTFILESYSPATH kind)
try {
    if (!ZScript::Script || !file)
        return ZSCRIPT_ERRFILE;
    return ZScript::Script->DoFile(file, kind);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

ZScript::Object ZavexScriptGetObject(long index)
try {
    return ZScript::Script ? ZScript::Script->GetObjectA(index) : ZScript::Object();
} catch (...) {
    return ZApiFailure(__func__, ZScript::Object());
}

ZScript::Object ZavexScriptGetGlobal(const char* name)
try {
    if (!ZScript::Script || !name)
        return ZScript::Object();
    return ZScript::Script->GetGlobal(name);
} catch (...) {
    return ZApiFailure(__func__, ZScript::Object());
}

long ZavexScriptPushUserData(void* data)
try {
    if (ZScript::Script)
        ZScript::Script->PushReturnValue(data);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexScriptPop()
try {
    if (ZScript::Script)
        ZScript::Script->Pop();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
