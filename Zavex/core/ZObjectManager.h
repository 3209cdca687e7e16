#pragma once
// ZObjectManager: the abstract per-class object manager that the class farm reaches by class id. Declaration
// order is the slot order. Only the operations the class farm calls so far are declared here; the remaining
// slots (6 LoadObject, 7, 8 Save, 9 SaveObject, 10 GetInfo) and the manager's own fields are appended after
// them, in that order.
#include "ZExport.h"
#include "core/ZTCLSID.h"

class ZObject;

class ZAVEX_API ZObjectManager
{
public:
    ZObjectManager(ZTCLSID classId, bool idFlag) : m_IdFlag(idFlag), m_ClassID(classId) {}
    ZObjectManager(const ZObjectManager&) = delete;
    ZObjectManager& operator=(const ZObjectManager&) = delete;

    /* 0 */ virtual ~ZObjectManager() = default;
    // Releases every object held (RemoveAllObjects); returns its result.
    /* 1 */ virtual long UnloadAll() = 0;
    // Releases every object held and empties the manager; returns 1.
    /* 2 */ virtual long RemoveAllObjects() = 0;
    // A new object of the class with one reference for the caller, not held by the manager.
    /* 3 */ virtual ZObject* CreateObject(unsigned long param) = 0;
    // The held object of that name (case-insensitive) or the one loaded from its object file and then held;
    // one reference is added for the caller. Null when neither exists.
    /* 4 */ virtual ZObject* GetObject(const char* name) = 0;
    // A copy of source with one reference for the caller, not held by the manager.
    /* 5 */ virtual ZObject* CloneObject(ZObject* source, const char* name) = 0;

protected:
    bool m_IdFlag;
    ZTCLSID m_ClassID;

    friend class ZClassFarm;
};
