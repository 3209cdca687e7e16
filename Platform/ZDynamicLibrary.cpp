/*
 * Wraps dlopen, dlsym and dlclose around one held handle, logging each outcome with the module's
 * path. Load must succeed before GetSymbol can find anything, and Unload must come before another
 * Load. IsModuleLoaded stands apart and touches no object's state.
 */
#include "ZDynamicLibrary.h"

#include "ZPlatformLog.h"

#include <dlfcn.h>

namespace {
// dlerror hands over its message once and clears it, so this must directly follow the failed call.
const char* LoaderMessage()
{
    const char* message = dlerror();
    return message ? message : "no message";
}
} // namespace

bool ZDynamicLibrary::Load(const char* absolutePath)
{
    // Refuses even the same path again, since overwriting the handle would lose the reference it
    // stands for.
    if (m_Handle) {
        ZPlatformReport("Module %s not loaded: %s is still held", absolutePath ? absolutePath : "(null)",
                        m_Path.c_str());
        return false;
    }
    if (!absolutePath || absolutePath[0] != '/') {
        ZPlatformReport("Module %s not loaded: the path is not absolute", absolutePath ? absolutePath : "(null)");
        return false;
    }
    dlerror(); // forget an older message
    void* handle = dlopen(absolutePath, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ZPlatformReport("Can't load module %s: %s", absolutePath, LoaderMessage());
        return false;
    }
    m_Handle = handle;
    m_Path = absolutePath;
    ZPlatformNote("Loaded module %s", absolutePath);
    return true;
}

void* ZDynamicLibrary::GetSymbol(const char* name) const
{
    if (!m_Handle || !name)
        return nullptr;
    dlerror();
    void* address = dlsym(m_Handle, name);
    // A symbol whose address is null counts as missing.
    if (!address) {
        ZPlatformReport("Module %s has no symbol %s: %s", m_Path.c_str(), name, LoaderMessage());
        return nullptr;
    }
    return address;
}

void ZDynamicLibrary::Unload()
{
    if (!m_Handle)
        return;
    dlerror();
    if (dlclose(m_Handle) != 0)
        ZPlatformReport("Can't unload module %s: %s", m_Path.c_str(), LoaderMessage());
    else
        ZPlatformNote("Unloaded module %s", m_Path.c_str());
    // Cleared even when dlclose fails, so the object can load again; m_Path keeps the last path.
    m_Handle = nullptr;
}

bool ZDynamicLibrary::IsModuleLoaded(const char* absolutePath)
{
    if (!absolutePath || absolutePath[0] != '/')
        return false;
    void* handle = dlopen(absolutePath, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        // Not being loaded is an ordinary answer here, so the loader's message is discarded.
        dlerror();
        return false;
    }
    dlclose(handle); // balances the reference RTLD_NOLOAD took
    return true;
}
