#pragma once
// ZPlugin: what a plug-in module hands the engine. Every module exports the C function ZavexPluginFunction,
// which stores a new plug-in object in *plugin and returns 0; the engine loads modules from its Plugins
// folder (ZPluginManager), keeps the plug-ins of major version 1 and asks each for its class descriptors.
// Declaration order is the slot order, binding for plug-ins; every operation but the destructor is the
// plug-in's. The fields belong to the layout plug-ins derive from; the engine neither reads nor writes them.
#include "ZExport.h"

#include <cstdint>
#include <vector>

class ZPluginClassDesc;

class ZAVEX_API ZPlugin
{
public:
    // A plug-in reports 0x10000 for version 1.0; the engine accepts major version 1 only.
    static constexpr uint32_t MajorVersionShift = 16;
    static constexpr uint32_t MajorVersion = 1;

    ZPlugin() = default;
    ZPlugin(const ZPlugin&) = delete;
    ZPlugin& operator=(const ZPlugin&) = delete;

    /* 0 */ virtual ~ZPlugin();
    // Major version in the high 16 bits, minor version in the low 16.
    /* 1 */ virtual uint32_t PluginVersion() = 0;
    /* 2 */ virtual unsigned long ClassCount() = 0;
    // For index below ClassCount: a new descriptor, which the caller owns, or null (that index is skipped).
    /* 3 */ virtual ZPluginClassDesc* GetClassDesc(unsigned long index) = 0;

    // Deletes the plug-in through its destructor.
    void Release() { delete this; }
    // Release for a pointer that may be null: a null plug-in is ignored.
    static void Release(ZPlugin* plugin)
    {
        if (plugin)
            plugin->Release();
    }

protected:
    uint32_t m_Reserved0 = 0;
    uint32_t m_Reserved1 = 0;
    std::vector<void*> m_Reserved2;
    uint32_t m_Reserved3 = 0;
};

// The entry of a plug-in module, looked up by this name. The declaration gives a module's definition C
// linkage and default visibility:
//     long ZavexPluginFunction(ZPlugin** plugin) { *plugin = new MyPlugin; return 0; }
// The engine ignores the result.
extern "C" ZAVEX_API long ZavexPluginFunction(ZPlugin** plugin);
using ZPluginFunction = long (*)(ZPlugin** plugin);
constexpr const char ZPluginEntryName[] = "ZavexPluginFunction";
