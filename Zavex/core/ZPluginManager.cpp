/*
 * Turns plug-in modules into lists of class descriptors, and descriptors into instances.
 * LoadPlugins finds the modules of a folder, calls their entry function and passes the plug-in it
 * gets to AddPlugin, which files the descriptors in one list per type. Lookup and creation reach
 * those lists through ListOf, which rejects a type out of range. List positions are the indices
 * callers pass; registration appends, so earlier indices stay valid.
 */
#include "core/ZPluginManager.h"

#include "ZDynamicLibrary.h"
#include "ZFileIO.h"
#include "ZWinTypes.h"
#include "core/ZPlugin.h"
#include "core/ZPluginClassDesc.h"

#include <filesystem>
#include <system_error>

namespace {
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The module's path for the loader: resolved without regard to case and made absolute, so the loader never
// searches for it. Empty when the file cannot be resolved.
std::string AbsoluteModulePath(const std::string& enginePath)
{
    std::string resolved;
    if (!ZPlatformResolve(enginePath.c_str(), resolved))
        return std::string();
    // The error_code form reports a failure in error instead of throwing, so a bad path is skipped
    // and the folder scan goes on.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(resolved, error);
    if (error)
        return std::string();
    return absolute.lexically_normal().string();
}
} // namespace

ZPluginManager::~ZPluginManager()
{
    // Descriptors go first, while the plug-in objects that handed them out still exist. Both kinds
    // run module code when they are destroyed, so the modules must still be loaded here.
    for (std::vector<ZPluginClassDesc*>& list : m_Classes) {
        for (ZPluginClassDesc* desc : list)
            ZPluginClassDesc::Release(desc);
        list.clear();
    }
    for (ZPlugin* plugin : m_Plugins)
        ZPlugin::Release(plugin);
    m_Plugins.clear();
}

unsigned long ZPluginManager::LoadPlugins(const char* folder)
{
    if (!folder || !folder[0])
        return 0;
    std::string prefix(folder);
    if (!IsSeparator(prefix.back()))
        prefix += '\\';

    ZFindData found{};
    intptr_t search = ZPlatformFindFirst((prefix + "*.zp").c_str(), &found);
    if (search == ZFIND_NONE)
        return 0;
    do {
        // In a do-while loop continue jumps to the ZPlatformFindNext condition, so a skipped entry
        // still advances the search.
        if (found.folder)
            continue;
        const std::string path = AbsoluteModulePath(prefix + found.name);
        if (path.empty())
            continue;
        ZDynamicLibrary module;
        if (!module.Load(path.c_str()))
            continue;
        auto entry = reinterpret_cast<ZPluginFunction>(module.GetSymbol(ZPluginEntryName));
        if (!entry) {
            module.Unload();
            continue;
        }
        // From here on the module stays loaded for the life of the process, whatever becomes of its plug-in.
        ZPlugin* plugin = nullptr;
        entry(&plugin);
        // AddPlugin takes ownership exactly when it returns 0, so this release cannot free a
        // plug-in that m_Plugins holds.
        if (plugin && AddPlugin(plugin) != 0)
            ZPlugin::Release(plugin); // refused: nobody else will ever hold it
    } while (ZPlatformFindNext(search, &found));
    ZPlatformFindClose(search);
    return 0;
}

long ZPluginManager::AddPlugin(ZPlugin* plugin)
{
    if (!plugin)
        return E_FAIL;
    // The version is tested before anything is stored, so a refusal leaves the manager unchanged.
    if ((plugin->PluginVersion() >> ZPlugin::MajorVersionShift) != ZPlugin::MajorVersion)
        return E_FAIL;
    m_Plugins.push_back(plugin);
    const unsigned long count = plugin->ClassCount();
    for (unsigned long index = 0; index < count; ++index) {
        ZPluginClassDesc* desc = plugin->GetClassDesc(index);
        if (!desc)
            continue;
        // The type comes from plug-in code and becomes an array index, hence the range check. It
        // is read once so that the tested value is the one used.
        const ZPLUGIN_TYPE type = desc->PluginType();
        if (type >= 0 && type < ZPLUGIN_TYPE_COUNT)
            m_Classes[type].push_back(desc);
        else
            ZPluginClassDesc::Release(desc); // not registered; the manager was given it all the same
    }
    return 0;
}

const std::vector<ZPluginClassDesc*>* ZPluginManager::ListOf(ZPLUGIN_TYPE type) const
{
    if (type < 0 || type >= ZPLUGIN_TYPE_COUNT)
        return nullptr;
    return &m_Classes[type];
}

void* ZPluginManager::Create(ZPluginClassDesc* desc) const
{
    void* instance = nullptr;
    // A null desc is what FindPlugin gives for an unknown class, so CreateInstance can pass its
    // result on untested.
    if (!desc || desc->Create(&instance) != 1)
        return nullptr;
    return instance;
}

ZPluginClassDesc* ZPluginManager::FindPlugin(uint32_t classID, ZPLUGIN_TYPE type) const
{
    const std::vector<ZPluginClassDesc*>* list = ListOf(type);
    if (!list)
        return nullptr;
    // The first match in registration order wins. A later descriptor with the same type and id can
    // be reached by index but not by id.
    for (ZPluginClassDesc* desc : *list)
        if (desc->PluginClassID() == classID)
            return desc;
    return nullptr;
}

void* ZPluginManager::CreateInstance(uint32_t classID, ZPLUGIN_TYPE type) const
{
    return Create(FindPlugin(classID, type));
}

void* ZPluginManager::CreateInstanceIndexed(unsigned long index, ZPLUGIN_TYPE type) const
{
    const std::vector<ZPluginClassDesc*>* list = ListOf(type);
    if (!list || index >= list->size())
        return nullptr;
    return Create((*list)[index]);
}

unsigned long ZPluginManager::TypeCount(ZPLUGIN_TYPE type) const
{
    const std::vector<ZPluginClassDesc*>* list = ListOf(type);
    return list ? static_cast<unsigned long>(list->size()) : 0;
}

uint32_t ZPluginManager::GetIndexedTypeID(ZPLUGIN_TYPE type, unsigned long index) const
{
    const std::vector<ZPluginClassDesc*>* list = ListOf(type);
    if (!list || index >= list->size())
        return 0;
    return (*list)[index]->PluginClassID();
}

std::string ZPluginManager::DefaultFolder()
{
    char program[4096];
    if (!ZPlatformProgramPath(program, sizeof program))
        return std::string();
    std::string folder(program);
    size_t last = folder.find_last_of("\\/");
    if (last == std::string::npos)
        return std::string();
    const char separator = folder[last];
    // The separator at last is kept and also ends the result, so "/opt/game/run" gives
    // "/opt/game/Plugins/".
    folder.resize(last + 1);
    folder += "Plugins";
    folder += separator;
    return folder;
}
