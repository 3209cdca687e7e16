/*
 * Connects the generic object manager interface to the entity factory functions. Creating and
 * cloning forward to the factory and then stamp the manager's class id on the result, while the
 * sub-type listing is passed straight through.
 */
#include "units/ZEntityManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZEntity.h"
#include "units/ZEntityFactory.h"

template <> ZAVEX_API ZEntityManager* ZSingleton<ZEntityManager>::Instance = nullptr;

// Row 22 must exist in the manager table, because the lookup result is dereferenced at once.
ZEntityManager::ZEntityManager()
    : ZTypedObjectManager<ZEntity>(*ZFindObjectManagerRow(22))
{}

ZEntityManager::~ZEntityManager() = default;

ZObject* ZEntityManager::CreateObject(unsigned long param)
{
    ZEntity* entity = CreateEntityByType(static_cast<ENTID>(static_cast<int32_t>(param)));
    if (entity)
        entity->SetClassID(m_ClassID);
    return entity;
}

ZObject* ZEntityManager::CloneObject(ZObject* source, const char* name)
{
    // A null source also ends here, since the cast of null yields null.
    ZEntity* entity = dynamic_cast<ZEntity*>(source);
    if (!entity)
        return nullptr;
    ZEntity* copy = CloneEntity(entity, name);
    if (copy)
        copy->SetClassID(m_ClassID);
    return copy;
}

bool ZEntityManager::GetInfo(int index, int* value, char** text)
{
    return GetEntityTypeInfo(index, value, text);
}
