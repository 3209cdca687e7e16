#pragma once
// ZPluginManager: the plug-ins of the engine and the class descriptors they offer, kept by ZPLUGIN_TYPE in
// the order of registration. LoadPlugins loads every "*.zp" module of a folder once at start-up, in sorted
// name order, so the first class of a type is the same on every run. A module is loaded by absolute path and
// never unloaded while the process runs (objects it made may outlive the manager); only a module without
// the entry ZavexPluginFunction is given back at once. Plug-ins of a major version other than 1 are refused.
// The facade owns the manager. Main thread only.
#include "ZExport.h"
#include "core/ZPLUGIN_TYPE.h"

#include <cstdint>
#include <string>
#include <vector>

class ZPlugin;
class ZPluginClassDesc;

class ZAVEX_API ZPluginManager
{
public:
    ZPluginManager() = default;
    ZPluginManager(const ZPluginManager&) = delete;
    ZPluginManager& operator=(const ZPluginManager&) = delete;

    // Releases every descriptor, then every plug-in object; the modules stay loaded.
    /* 0 */ virtual ~ZPluginManager();

    // Loads every "*.zp" module of the folder (an engine path; the trailing separator may be left out) and
    // adds the plug-in each one makes. A missing folder, a file the loader refuses and a refused plug-in are
    // skipped (the loader logs them). Always 0.
    unsigned long LoadPlugins(const char* folder);
    // 0 when the plug-in is accepted: the manager then owns it and its descriptors. E_FAIL for null or a
    // major version other than 1; a refused plug-in stays the caller's.
    long AddPlugin(ZPlugin* plugin);

    // The first descriptor of the type with that class id, or null. Borrowed.
    ZPluginClassDesc* FindPlugin(uint32_t classID, ZPLUGIN_TYPE type) const;
    // A new instance of that class (already the type's interface), or null when no descriptor of the type
    // has the id or its Create fails. The caller owns the instance.
    void* CreateInstance(uint32_t classID, ZPLUGIN_TYPE type) const;
    // A new instance made by the descriptor at that position of the type; null when the index is out of
    // range or Create fails. The caller owns the instance.
    void* CreateInstanceIndexed(unsigned long index, ZPLUGIN_TYPE type) const;
    // Number of descriptors of the type (0 for a type outside the three).
    unsigned long TypeCount(ZPLUGIN_TYPE type) const;
    // The class id of the descriptor at that position of the type; 0 when the index is out of range.
    uint32_t GetIndexedTypeID(ZPLUGIN_TYPE type, unsigned long index) const;
    // Number of accepted plug-ins.
    unsigned long PluginCount() const { return static_cast<unsigned long>(m_Plugins.size()); }

    // The Plugins folder beside the running program, as a path with a trailing separator; empty when the
    // program's path cannot be read.
    static std::string DefaultFolder();

private:
    const std::vector<ZPluginClassDesc*>* ListOf(ZPLUGIN_TYPE type) const;
    void* Create(ZPluginClassDesc* desc) const;

    std::vector<ZPlugin*> m_Plugins;                              // owned
    std::vector<ZPluginClassDesc*> m_Classes[ZPLUGIN_TYPE_COUNT]; // owned
};
