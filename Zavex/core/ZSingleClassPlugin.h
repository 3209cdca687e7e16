#pragma once
// ZSingleClassPlugin<Importer>: the plug-in object of a geometry module that offers one class, a
// ZGeometryIO importer (Importer: default-constructible, derived from ZGeometryIO). It reports the module's
// version and one descriptor, whose Create hands out a new Importer as a ZGeometryIO*; the descriptor is
// public, has no dialog and names "Ember Line" as its author. A module's entry is then one line:
//     long ZavexPluginFunction(ZPlugin** plugin)
//     {
//         return ZSingleClassPlugin<MyImporter>::Create(plugin, MyClassID, MyVersion, "My importer");
//     }
// Header only: each module instantiates it for its own importer. Nothing here throws; a failed allocation
// gives null (no plug-in, no descriptor, no importer).
#include "core/ZGeometryIO.h"
#include "core/ZPLUGIN_TYPE.h"
#include "core/ZPlugin.h"
#include "core/ZPluginClassDesc.h"

#include <cstdint>
#include <new>

template <class Importer> class ZSingleClassPlugin : public ZPlugin
{
public:
    // The name must outlive the plug-in (a literal).
    ZSingleClassPlugin(uint32_t classId, uint32_t version, const char* name)
        : m_ClassID(classId)
        , m_Version(version)
        , m_Name(name)
    {}

    // The body of a module's entry: a new plug-in in *plugin (null when out of memory); always 0, as the
    // engine ignores the result. A null plugin is ignored.
    static long Create(ZPlugin** plugin, uint32_t classId, uint32_t version, const char* name) noexcept
    {
        if (plugin)
            *plugin = new (std::nothrow) ZSingleClassPlugin(classId, version, name);
        return 0;
    }

    /* 1 */ uint32_t PluginVersion() override { return m_Version; }
    /* 2 */ unsigned long ClassCount() override { return 1; }
    /* 3 */ ZPluginClassDesc* GetClassDesc(unsigned long index) override
    {
        return index == 0 ? new (std::nothrow) Desc(m_ClassID, m_Name) : nullptr;
    }

private:
    class Desc : public ZPluginClassDesc
    {
    public:
        Desc(uint32_t classId, const char* name)
            : m_ClassID(classId)
            , m_Name(name)
        {}

        /* 1 */ int PublicPlugin() override { return 1; }
        /* 2 */ int Create(void** instance) override
        {
            if (!instance)
                return 0;
            ZGeometryIO* importer = new (std::nothrow) Importer();
            *instance = importer;
            return importer ? 1 : 0;
        }
        /* 3 */ int CreateDlg(void**) override { return 0; }
        /* 4 */ ZPLUGIN_TYPE PluginType() override { return ZPLUGIN_GEOMETRY_IO; }
        /* 5 */ uint32_t PluginClassID() override { return m_ClassID; }
        /* 6 */ const char* PluginName() override { return m_Name; }
        /* 7 */ const char* AuthorName() override { return "Ember Line"; }

    private:
        uint32_t m_ClassID;
        const char* m_Name;
    };

public:
    // The descriptor's class, for a module that names its own.
    using ClassDesc = Desc;

private:
    uint32_t m_ClassID;
    uint32_t m_Version;
    const char* m_Name;
};
