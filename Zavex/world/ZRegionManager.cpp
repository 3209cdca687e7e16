/*
 * Makes regions either by kind, with point properties, or by name, without them, and answers clone
 * requests by sharing the source.
 */
#include "world/ZRegionManager.h"

#include "core/ZObjectManagerTable.h"
#include "world/ZRegion.h"

#include <new>

template <> ZAVEX_API ZRegionManager* ZSingleton<ZRegionManager>::Instance = nullptr;

ZRegionManager::ZRegionManager()
    : ZTypedObjectManager<ZRegion>(*ZFindObjectManagerRow(ZRegion::ClassID))
{}

ZRegionManager::~ZRegionManager() = default;

ZObject* ZRegionManager::CreateObject(unsigned long param)
{
    ZRegion* region = new (std::nothrow) ZRegion(param);
    if (region)
        region->SetClassID(m_ClassID);
    return region;
}

ZObject* ZRegionManager::CloneObject(ZObject* source, const char*)
{
    ZRegion* region = dynamic_cast<ZRegion*>(source);
    if (!region)
        return nullptr;
    // Source and clone are one object, so a change through either pointer shows in both; the name
    // argument is ignored.
    region->AddRef();
    return region;
}

ZRegion* ZRegionManager::CreateRegionByName(const char* name)
{
    if (!name)
        return nullptr;
    ZRegion* region = new (std::nothrow) ZRegion();
    if (!region)
        return nullptr;
    // ZRegion() leaves ZObject's class id in place, so it is set here.
    region->SetClassID(m_ClassID);
    region->SetName(name);
    return region;
}
