#pragma once
// ZDynamicLibrary: the engine's one boundary to the system's module loader. A module is loaded by absolute
// path only (never searched for in the library path or the current folder), with every symbol bound at load
// (RTLD_NOW) and kept private to the module (RTLD_LOCAL). Each load, each failure and the loader's own
// message go to the error log. Destroying the object leaves the module loaded; only Unload gives it back.
#include "ZExport.h"

#include <string>

class ZAVEX_API ZDynamicLibrary
{
public:
    ZDynamicLibrary() = default;
    ZDynamicLibrary(const ZDynamicLibrary&) = delete;
    ZDynamicLibrary& operator=(const ZDynamicLibrary&) = delete;

    // Loads the module at the absolute POSIX path; false (logged) when the path is relative, another
    // module is already held, or the loader refuses the file.
    bool Load(const char* absolutePath);
    // The address of the exported symbol, null (logged) when the module has none or none is loaded.
    void* GetSymbol(const char* name) const;
    // Gives the module back to the loader (which unloads it when nothing else holds it).
    void Unload();

    bool IsLoaded() const { return m_Handle != nullptr; }
    const std::string& GetPath() const { return m_Path; }

    // True when the module at the absolute path is loaded in the process now; loads nothing.
    static bool IsModuleLoaded(const char* absolutePath);

private:
    std::string m_Path;
    void* m_Handle = nullptr;
};
