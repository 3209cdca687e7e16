#pragma once
// ZClassFarm: the registry of object managers by class id, a lazily created singleton. Objects are found,
// loaded and cloned by class id and name through the manager registered for the class; a class without a
// manager answers null. The farm does not own a registered manager while it is registered.
// Only the members that object properties need are here so far: registration and lookup of managers, finding
// an object by name and cloning an object.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTCLSID.h"

#include <cstdint>
#include <map>

class ZObject;
class ZObjectManager;

class ZAVEX_API ZClassFarm : public ZSingleton<ZClassFarm>
{
public:
    ZClassFarm();
    ~ZClassFarm();

    // Empties the manager map and the id counter; returns 1.
    int Init();
    // Calls m's UnloadAll; when that gives non-zero, m is entered under its class id, replacing (without
    // deleting) any manager registered before under that id.
    void RegisterManager(ZObjectManager* m);
    void ReleaseManager(ZTCLSID classId);
    void ReleaseManager(ZObjectManager* m);
    ZObjectManager* GetManager(ZTCLSID classId); // borrowed; null when none

    // The object of class classId named name, held or loaded by its manager, with one reference for the caller
    // (who releases it). Null for a null or empty name or a class without a manager.
    ZObject* GetObjectA(ZTCLSID classId, const char* name);
    // A copy of obj made by the manager of obj's class, with one reference for the caller. Null for a null
    // object or a class without a manager.
    ZObject* CloneObject(ZObject* obj, const char* newName);

private:
    ZObjectManager* FindObjectManager(ZTCLSID classId);

    std::map<ZTCLSID, ZObjectManager*> m_Managers;
    uint32_t m_IdCounter;
};

template<> ZAVEX_API ZClassFarm* ZSingleton<ZClassFarm>::Instance;
