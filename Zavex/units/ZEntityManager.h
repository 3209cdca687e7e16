#pragma once
// ZEntityManager: the object manager of entities (class id 22, "ent"). One class id covers the whole entity
// class tree: the manager makes the class of a sub-type (ENTID), clones an entity as the class of its
// sub-type and lists the sub-types with their display names. Its objects get object ids.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZEntity;

class ZAVEX_API ZEntityManager final : public ZTypedObjectManager<ZEntity>, public ZSingleton<ZEntityManager>
{
public:
    ZEntityManager();
    ~ZEntityManager() override;

    // A new entity of the class of sub-type param, with the sub-type stored, the class id 22 and one
    // reference for the caller; null when the allocation fails.
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // A new entity of the source's sub-type with the source's values, named name, or when name is null
    // "<description>_EID<counter>". Null for a source that is not an entity.
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;
    // Entry index of the sub-type list; false past its end.
    /* 10 */ bool GetInfo(int index, int* value, char** text) override;
};

template <> ZAVEX_API ZEntityManager* ZSingleton<ZEntityManager>::Instance;
