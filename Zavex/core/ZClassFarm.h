#pragma once
// ZClassFarm: the registry of object managers by class id, a lazily created singleton. Objects are created,
// found, loaded, cloned and saved by class id and name through the manager registered for the class; every
// member answers null, 0 or false for a class without a manager.
//
// Ownership: a registered manager is not owned while it is registered (the farm deletes only those still
// registered when it is destroyed); a manager that is deleted while registered leaves the farm by itself.
// GetObjectA and the Load/Clone/Create members hand the caller a reference to release.
//
// Object ids (32-bit): bits 0-8 the class id, bits 9-11 the low three bits of the unique id of the player that
// was active when the id was made (0 with no active player), bits 12-31 the low 20 bits of a running counter
// that only grows. Objects of classes whose manager has the id flag get one when they pass through the farm.
//
// The managers that exist are listed, in registration order, in the manager table (ZObjectManagerTable.h).
// Main thread only.
#include "ZExport.h"
#include "core/ZObjectManagerTable.h"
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
    ~ZClassFarm(); // Destroy

    // Empties the manager map (deleting nothing) and the id counter; returns 1.
    int Init();
    // Calls m's UnloadAll; when that gives non-zero, m is entered under its class id, replacing (without
    // deleting) any manager registered before under that id.
    void RegisterManager(ZObjectManager* m);
    // Removes the entry of the class id (of m's class id); the manager is not deleted.
    void ReleaseManager(ZTCLSID classId);
    void ReleaseManager(ZObjectManager* m);
    ZObjectManager* GetManager(ZTCLSID classId) const; // borrowed; null when none

    // Registers the manager of the table row of classId (created on first use); returns it, or null when the
    // class has no manager in the engine.
    ZObjectManager* RegisterManagerOf(ZTCLSID classId);
    // Registers the managers of every table row of that start-up stage, top to bottom.
    void RegisterManagers(ZMANAGERSTARTUP startup);

    // The manager's file extension (without the dot; borrowed); null when none.
    const char* GetObjectFileExtension(ZTCLSID classId) const;

    // The object of class classId named name, held or loaded by its manager, with one reference for the caller.
    // Null for a null or empty name. No object id is assigned here.
    ZObject* GetObjectA(ZTCLSID classId, const char* name);
    ZObject* GetObject(ZTCLSID classId, const char* name) { return GetObjectA(classId, name); }
    // A new object from the manager's CreateObject(param) (param selects the subclass where the manager makes
    // several), with a new object id when the manager has the id flag and the class id set. Not held by the
    // manager: the caller holds its only reference.
    ZObject* ForbidenCreateObject(ZTCLSID classId, unsigned long param);
    // Hands obj to the manager of its class id, which takes over the caller's reference unless it already
    // holds an object of that name (false then: the reference stays with the caller); a new object id when
    // the manager has the id flag, and the class id set again. False for null or a class without a manager.
    bool ForbidenAddObject(ZObject* obj);
    // A newly loaded object, not held by the manager, with one reference for the caller; a new object id when
    // the manager has the id flag.
    ZObject* LoadObject(ZTCLSID classId, const char* name);
    // A copy of the object of that name among those the manager holds (nothing is loaded; newName is not
    // used), with one reference for the caller and a new object id when the manager has the id flag.
    ZObject* CloneObject(ZTCLSID classId, const char* name, const char* newName);
    // A copy of obj made by the manager of obj's class (named newName where the manager names copies), with
    // one reference for the caller and a new object id when the manager has the id flag.
    ZObject* CloneObject(ZObject* obj, const char* newName);
    long GetObjectsCount(ZTCLSID classId) const;
    // Writes the object file of the held object of that name; false when nothing was written.
    bool SaveObject(ZTCLSID classId, const char* name);
    // Writes the object file of obj through the manager of its class; false when nothing was written.
    bool SaveObject(ZObject* obj);
    // Entry index of the manager's sub-type table; false when there is none.
    bool GetInfo(ZTCLSID classId, int index, int* value, char** text);
    // Every registered manager, in class-id order, releases the objects it holds.
    void RemoveAllManagerObjects();
    // Every registered manager, in class-id order, releases its objects, is deleted and leaves the map;
    // returns 1.
    int Destroy();

    // Called by a manager that is being deleted: the farm forgets it when it is registered. Does nothing when
    // no farm exists.
    static void ForgetManager(ZObjectManager* m);

    // Where new object ids take their player from: writes the active player's unique id and returns true,
    // or returns false when there is none (the id then carries player 0). Installed by the facade when
    // the library loads; without one every id carries player 0.
    typedef bool (*ActivePlayerSource)(unsigned long* id);
    static void SetActivePlayerSource(ActivePlayerSource source);

private:
    ZObjectManager* FindObjectManager(ZTCLSID classId) const;
    // The next object id of class classId.
    uint32_t CreateObjID(ZTCLSID classId);

    std::map<ZTCLSID, ZObjectManager*> m_Managers;
    uint32_t m_IdCounter;
};

template <> ZAVEX_API ZClassFarm* ZSingleton<ZClassFarm>::Instance;
