#pragma once
// ZPluginClassDesc: a plug-in's descriptor of one class it can create. The plug-in manager owns every
// descriptor a plug-in hands it and releases it when the manager is destroyed. Declaration order is the slot
// order, binding for plug-ins; every operation but the destructor is the plug-in's.
#include "ZExport.h"
#include "core/ZPLUGIN_TYPE.h"

#include <cstdint>

class ZAVEX_API ZPluginClassDesc
{
public:
    ZPluginClassDesc() = default;
    ZPluginClassDesc(const ZPluginClassDesc&) = delete;
    ZPluginClassDesc& operator=(const ZPluginClassDesc&) = delete;

    /* 0 */ virtual ~ZPluginClassDesc();
    /* 1 */ virtual int PublicPlugin() = 0;
    // 1 on success with a new instance in *instance, already converted to the interface of the class's type
    // (ZGeometryIO*, ZRenderDriver*); any other value is a failure. The caller owns the instance.
    /* 2 */ virtual int Create(void** instance) = 0;
    /* 3 */ virtual int CreateDlg(void** dialog) = 0;
    /* 4 */ virtual ZPLUGIN_TYPE PluginType() = 0;
    // Identifies the class among the classes of all plug-ins.
    /* 5 */ virtual uint32_t PluginClassID() = 0;
    /* 6 */ virtual const char* PluginName() = 0;
    /* 7 */ virtual const char* AuthorName() = 0;

    // Deletes the descriptor through its destructor.
    void Release() { delete this; }
    // Release for a pointer that may be null: a null descriptor is ignored.
    static void Release(ZPluginClassDesc* desc)
    {
        if (desc)
            desc->Release();
    }
};
