#pragma once
// ZObjectManager: the per-class object manager that the class farm reaches by class id. It creates objects of
// its class, holds the loaded ones under their names (one reference each, names unique without regard to
// case), loads a missing one from its object file and writes objects back as object files.
//
// An object file is a Lua script named "<object name>.<extension>", found only in the search paths of the
// manager's path kind, that leaves the object it made in the global "Loading_RetVal". Saved files call
// "CreateObject" (a Lua function of the start-up scripts) with one table whose first field is CLSID:
//     -- Object CLSID : 17
//
//     CreateObject{
//       CLSID = 17,
//       Name = "Rock", IsDescription = 0, Description = "Rock", prop_1 = {...}, ...   (ZObject::Save)
//     };
//
// Rules the loader keeps so that data cannot hurt the engine:
// - the global "Loading_RetVal" is saved and cleared before the file runs and restored afterwards, so a file
//   that sets nothing yields nothing (never an object left there by an earlier or an enclosing load);
// - the object taken is one the file made while it ran, or one this manager holds: a value that a file kept
//   in a global of its own from an earlier run (whose object may be freed by now) is refused unread;
// - a file that, while it runs, asks for its own object again (for instance as its own description) gets
//   nothing from that inner request instead of running again without end;
// - an object that is not of the manager's class, or that a failing file made, is refused (and given back
//   unless a manager holds it);
// - a name that could leave the search folders (absolute, a drive, a ".." component) or that does not fit
//   an object name (more than 63 characters) is refused, for loading and for saving.
//
// Exported with a fixed virtual order: declaration order below is the slot order. Main thread only.
#include "ZExport.h"
#include "core/ZTCLSID.h"
#include "core/ZTPath.h"

#include <string>
#include <vector>

class ZFile;
class ZObject;
struct ZObjectManagerRow;

class ZAVEX_API ZObjectManager
{
public:
    static constexpr size_t InitialCapacity = 32;

    // The manager of a row of the class farm's manager table.
    explicit ZObjectManager(const ZObjectManagerRow& row);
    ZObjectManager(ZTCLSID classId, const char* extension, ZTFILESYSPATH kind, bool idFlag);
    // A manager without object files (no extension, every search path).
    ZObjectManager(ZTCLSID classId, bool idFlag);
    ZObjectManager(const ZObjectManager&) = delete;
    ZObjectManager& operator=(const ZObjectManager&) = delete;

    // Releases every object held and leaves the class farm when it is registered there.
    /* 0 */ virtual ~ZObjectManager();
    // Releases every object held (RemoveAllObjects); returns its result.
    /* 1 */ virtual long UnloadAll();
    // Releases every object held and empties the manager; returns 1.
    /* 2 */ virtual long RemoveAllObjects();
    // A new object of the class with one reference for the caller, not held by the manager.
    /* 3 */ virtual ZObject* CreateObject(unsigned long param) = 0;
    // The held object of that name (case-insensitive) or the one loaded from its object file and then held;
    // one reference is added for the caller. Null when neither exists.
    /* 4 */ virtual ZObject* GetObject(const char* name);
    // A copy of source with one reference for the caller, not held by the manager.
    /* 5 */ virtual ZObject* CloneObject(ZObject* source, const char* name) = 0;
    // The object that the object file of that name makes, with one reference for the caller; it is not
    // added to the manager (a description the file handed to the manager stays held as well). Null when
    // the file is missing, fails, or yields no object of this class.
    /* 6 */ virtual ZObject* LoadObject(const char* name);
    // Does nothing in every manager.
    /* 7 */ virtual void Reserved7();
    // Writes the object file of object: the file "<name>.<extension>" in the first search path of the
    // manager's kind, calling functionName ("CreateObject" when null). False when nothing was written.
    /* 8 */ virtual bool Save(ZObject* object, const char* functionName);
    // Saves the held object of that name with no function name; false when there is none.
    /* 9 */ virtual bool SaveObject(const char* name);
    // Entry index of the class's sub-type table (sub-type and display name); false here.
    /* 10 */ virtual bool GetInfo(int index, int* value, char** text);

    // The first held object whose name equals name without regard to case (borrowed); index receives its
    // position when not null. Null for a null name or no match.
    ZObject* FindObject(const char* name, unsigned long* index = nullptr) const;
    // Holds obj, taking over the caller's reference. False (nothing taken) for null, for an object that is
    // held already, or when an object of the same name is held.
    bool AddObject(ZObject* obj);
    // True when this very object is held.
    bool HoldsObject(const ZObject* obj) const;
    unsigned long GetObjectCount() const { return static_cast<unsigned long>(m_Objects.size()); }
    ZObject* GetObjectAt(unsigned long index) const; // borrowed; null past the end

    ZTCLSID GetClassID() const { return m_ClassID; }
    bool GetIdFlag() const { return m_IdFlag; }
    ZTFILESYSPATH GetPath() const { return m_PathKind; }
    const char* GetFileExtension() const { return m_FileExtension; }

    // True when name may become an object file name: 1 to 63 characters, no control character, not
    // absolute, no drive and no ".." component. Subfolders below a search path are allowed.
    static bool IsSafeObjectName(const char* name);

protected:
    void SetPath(ZTFILESYSPATH kind) { m_PathKind = kind; }
    void SetFileExtension(const char* extension) { m_FileExtension = extension ? extension : ""; }
    // "<name>.<extension>".
    std::string ObjectFileName(const char* name) const;
    // Runs the object file and takes the object it leaves in "Loading_RetVal" (see the rules above); true
    // when the script ran without error. A manager with a loader of its own runs its files through this.
    bool RunObjectFile(const std::string& fileName, ZObject*& object);

    bool m_IdFlag;
    ZTCLSID m_ClassID;
    ZTFILESYSPATH m_PathKind;
    const char* m_FileExtension;
    std::vector<ZObject*> m_Objects;

private:
    // Lower-case names whose object files are running now.
    std::vector<std::string> m_Loading;

    friend class ZClassFarm;
};
