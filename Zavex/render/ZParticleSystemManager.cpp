/*
 * Turns a particle system name into a live object by running its file and checking what comes
 * back. LoadObject refuses bad names, notes the name as running, runs the file and then settles
 * who owns the returned reference. The list of running names is shared by nested calls, which is
 * how a file that requests itself is caught.
 */
#include "render/ZParticleSystemManager.h"

#include "core/ZClassFarm.h"
#include "core/ZLog.h"
#include "core/ZObjectManagerTable.h"
#include "render/ZResourceLog.h"

#include <algorithm>
#include <cctype>

template <> ZAVEX_API ZParticleSystemManager* ZSingleton<ZParticleSystemManager>::Instance = nullptr;

namespace {
const ZObjectManagerRow& SystemRow()
{
    static const ZObjectManagerRow fallback{
        ZParticleSystem::ClassID, "zps", ZFSP_PARTICLESYSTEMS, false, ZMS_ENGINE, nullptr};
    // The table's row wins; the static fallback gives the base constructor a valid reference when
    // the table has none.
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZParticleSystem::ClassID);
    return row ? *row : fallback;
}

std::string Lower(const char* text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

ZParticleSystemManager::ZParticleSystemManager()
    : ZTypedObjectManager<ZParticleSystem>(SystemRow())
{}

ZParticleSystemManager::~ZParticleSystemManager() = default;

ZObject* ZParticleSystemManager::LoadObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const std::string fileName = ObjectFileName(name);
    if (!IsSafeObjectName(name)) {
        // The refused name may be very long, so at most 300 characters of it reach the log.
        ZLog::ReportError("Can't load particle system : %.300s", fileName.c_str());
        return nullptr;
    }
    // Lower case makes "Fire" and "fire" count as the same running file.
    const std::string key = Lower(name);
    if (std::find(m_LoadingNames.begin(), m_LoadingNames.end(), key) != m_LoadingNames.end())
        return nullptr;

    m_LoadingNames.push_back(key);
    ZObject* object = nullptr;
    const bool ran = RunObjectFile(fileName, object);
    // Nested loads push and pop in pairs, so the last entry here is this call's own key.
    m_LoadingNames.pop_back();

    if (object && (!ran || object->GetClassID() != m_ClassID || !dynamic_cast<ZParticleSystem*>(object))) {
        // The file's reference is given back unless the object's own manager holds it.
        const ZObjectManager* owner = ZClassFarm::GetInstance().GetManager(object->GetClassID());
        if (!owner || !owner->HoldsObject(object))
            object->Release();
        object = nullptr;
    }
    if (!object) {
        ZLog::ReportError("Can't load particle system : %s", fileName.c_str());
        return nullptr;
    }
    // A system the file handed to this manager (a description) keeps the creation reference here; the caller
    // gets one of its own.
    if (HoldsObject(object))
        object->AddRef();
    ZResourceLogInfo("Loaded particle system : %s", fileName.c_str());
    return object;
}
